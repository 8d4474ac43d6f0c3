// LAN play as players meet it: several real programs, each in a folder of
// its own, on one X display and the loopback network, driven by keyboard
// only. The host listens on 127.0.0.1; each client leaves from an address of
// its own (127.0.0.2, ...), as separate machines would. The windows cover
// each other, so a program is raised before it is typed into or looked at.
// Every step leaves a screenshot under the build folder.
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "net/PacketConverter.h"
#include "net/PosixSocket.h"
#include "net/Serializer.h"
#include "net/SocketTcpClient.h"
#include "net/SocketTcpServer.h"
#include "tests/screens/kit/ProgramDriver.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace {

using Marevane::Testing::PanelShare;
using Marevane::Testing::PictureDifference;
using Marevane::Testing::ProgramDriver;
using Marevane::Testing::WaitForProgram;
using Marevane::Testing::XDoTool;

// A port for the game's TCP listener and discovery datagrams that nobody
// uses now, below the kernel's range for outgoing connections and below the
// ports the offscreen network tests draw.
quint16 FreePort()
{
    std::random_device seed;
    std::mt19937 engine(seed());
    std::uniform_int_distribution<int> pick(12000, 19000);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = static_cast<quint16>(pick(engine));
        QTcpServer listener;
        QUdpSocket datagrams;
        if (listener.listen(QHostAddress::Any, port) && datagrams.bind(QHostAddress::Any, port)) return port;
    }
    return 0;
}

// The program's sockets that listen on the port: TCP listeners and datagram
// sockets, from the kernel's tables.
int Listeners(const ProgramDriver& program, quint16 port)
{
    const QString proc = QStringLiteral("/proc/") + QString::number(program.Process().processId());
    std::set<QString> own;
    const QDir fds(proc + QStringLiteral("/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        const QString name = target.mid(target.lastIndexOf(QLatin1Char('/')) + 1);
        if (name.startsWith(QStringLiteral("socket:["))) own.insert(name.mid(8).chopped(1));
    }
    int count = 0;
    for (const QString& table : {QStringLiteral("tcp"), QStringLiteral("udp")}) {
        QFile file(proc + QStringLiteral("/net/") + table);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines.mid(1)) {
            const QStringList fields = line.simplified().split(QLatin1Char(' '));
            if (fields.size() < 10) continue;
            const bool onPort = fields[1].section(QLatin1Char(':'), 1).toUInt(nullptr, 16) == port;
            const bool listens = table == QStringLiteral("udp") || fields[3] == QStringLiteral("0A");
            if (onPort && listens && own.count(fields[9]) != 0) ++count;
        }
    }
    return count;
}

QStringList Repeat(const QString& key, int count)
{
    QStringList keys;
    for (int i = 0; i < count; ++i) keys << key;
    return keys;
}

// Pixels of the area (every other one) within a small distance of the colour.
int CountNear(const QImage& image, const QRect& area, const QColor& colour)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); y += 2) {
        for (int x = inside.left(); x <= inside.right(); x += 2) {
            const QColor pixel(image.pixel(x, y));
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                30)
                ++count;
        }
    }
    return count;
}

// The connection screen: the Select button of its first or second row, at
// the bottom of the list's view, in the buttons' colour.
bool HasSelectButton(const QImage& shown, int row)
{
    const QRect area = row == 0 ? QRect(20, 384, 295, 14) : QRect(315, 384, 380, 14);
    return CountNear(shown, area, QColor(55, 95, 185)) > 60;
}

// The connection screen: the Select button of its first row has the keys,
// the light line of its focus frame along the button's top.
bool HasFocusedSelectButton(const QImage& shown)
{
    for (int y = 355; y < std::min(402, shown.height()); ++y) {
        int run = 0;
        for (int x = 20; x < std::min(315, shown.width()); ++x) {
            const QColor pixel(shown.pixel(x, y));
            run = pixel.red() > 200 && pixel.green() > 200 && pixel.blue() > 200 ? run + 1 : 0;
            if (run > 50) return true;
        }
    }
    return false;
}

// The address box of the connection screen (light grey or white) is there.
bool IsConnectionScreen(const QImage& shown)
{
    return CountNear(shown, QRect(150, 195, 190, 16), QColor(180, 180, 180)) +
               CountNear(shown, QRect(150, 195, 190, 16), QColor(255, 255, 255)) >
           300;
}

// Fleet formation: its help pane, bottom right, in the deep panel colour.
bool IsFleetFormation(const QImage& shown)
{
    return CountNear(shown, QRect(shown.width() - 30, shown.height() - 30, 20, 20), QColor(5, 40, 120)) > 90;
}

// The title: the big white letters of its logo across the middle of the
// window, below the compass.
bool IsTitle(const QImage& shown)
{
    const QRect band(shown.width() / 2 - 280, 185, 560, 60);
    return CountNear(shown, band, QColor(240, 245, 255)) > 1500;
}

// The lines of a saved battle log that tell what was done and how it ended:
// the same on every side. The turn headers are left out (their marks and
// times are each side's own), and so are the statistics after the end.
QStringList BattleLines(const QString& log)
{
    static const QRegularExpression header(QStringLiteral("Round\\d+ Turn\\d+ \\(Time"));
    QStringList lines;
    bool isStarted = false;
    for (const QString& raw : log.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (header.match(line).hasMatch()) {
            isStarted = true;
            continue;
        }
        if (!isStarted && !line.startsWith(QStringLiteral("Battle End:"))) continue;
        if (line.isEmpty()) continue;
        lines << line;
        if (line.startsWith(QStringLiteral("Battle End:"))) break;
    }
    return lines;
}

class LanPlayTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        port = FreePort();
        ASSERT_NE(port, 0);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        shotFolder = QStringLiteral(MAREVANE_SHOT_DIR "/") + QString::fromUtf8(test->name());
    }

    // A program named for its screenshots; a client leaves from its own
    // loopback address.
    ProgramDriver& Launch(const QString& name, const QString& clientAddress = QString())
    {
        auto program = std::make_unique<ProgramDriver>(QStringLiteral(MAREVANE_PROGRAM), shotFolder);
        program->SetEnvironment(QStringLiteral("MAREVANE_BROADCAST_ADDRESS"),
                                QStringLiteral("127.255.255.255"));
        program->SetEnvironment(QStringLiteral("MAREVANE_CLIENT_ADDRESS"), clientAddress);
        program->SetEnvironment(QStringLiteral("MAREVANE_SEED"), QStringLiteral("1"));
        programs.push_back({name, std::move(program)});
        ProgramDriver& driver = *programs.back().second;
        EXPECT_TRUE(driver.Start()) << name.toStdString();
        return driver;
    }

    QString NameOf(const ProgramDriver& program) const
    {
        for (const auto& entry : programs)
            if (entry.second.get() == &program) return entry.first;
        return QString();
    }

    // Brings the program's window to the front and gives it the keyboard.
    void Use(const ProgramDriver& program)
    {
        XDoTool({QStringLiteral("windowraise"), program.Window()});
        program.Focus();
    }

    // Keys to the program, then its window changes and settles.
    ::testing::AssertionResult Step(ProgramDriver& program, const QStringList& keys, const QString& shot)
    {
        Use(program);
        return program.Step(keys, NameOf(program) + QLatin1Char('-') + shot);
    }

    // The program's window changed since it was last seen (it may have
    // changed meanwhile behind another window).
    ::testing::AssertionResult Changed(ProgramDriver& program, const QString& shot, int timeoutMs = 20000)
    {
        Use(program);
        if (!program.WaitForChange(timeoutMs)) {
            program.Grab().save(
                program.ShotPath(NameOf(program) + QLatin1Char('-') + shot + QStringLiteral("-timeout")));
            return ::testing::AssertionFailure()
                   << NameOf(program).toStdString() << ": no change for " << shot.toStdString();
        }
        program.Shot(NameOf(program) + QLatin1Char('-') + shot);
        return ::testing::AssertionSuccess();
    }

    // Keys that leave the picture alone but for the focus: settles, saves.
    ::testing::AssertionResult Keys(ProgramDriver& program, const QStringList& keys, const QString& shot)
    {
        Use(program);
        program.Keys(keys);
        if (!program.WaitForSettled())
            return ::testing::AssertionFailure() << NameOf(program).toStdString() << ": not settled";
        program.Shot(NameOf(program) + QLatin1Char('-') + shot);
        return ::testing::AssertionSuccess();
    }

    enum class Mode { Single, Tag, Watch };

    // From the title through the player settings (named, in the network mode
    // `network` Downs below "Server", with `players` Downs in the number of
    // players and `manRivals` rivals made "MAN") and the rule settings (with
    // `audience` false, "Permission For Audience" turned "OFF") to the
    // connection screen.
    ::testing::AssertionResult ToConnectionScreen(ProgramDriver& program, const QString& name, Mode mode,
                                                  int network, int players = 0, int manRivals = 0,
                                                  bool audience = true)
    {
        QStringList titleKeys = {QStringLiteral("Down")};
        if (mode == Mode::Watch) titleKeys << QStringLiteral("Down");
        if (auto result = Step(program, {QStringLiteral("Return")}, QStringLiteral("01-modes")); !result)
            return result;
        if (auto result = Step(program, titleKeys, QStringLiteral("02-mode-focused")); !result) return result;
        if (mode != Mode::Watch) {
            if (auto result = Step(program, {QStringLiteral("Return")}, QStringLiteral("03-versus")); !result)
                return result;
            if (mode == Mode::Tag) {
                if (auto result = Step(program, {QStringLiteral("Down")}, QStringLiteral("04-tag-focused"));
                    !result)
                    return result;
            }
        }
        if (auto result = Step(program, {QStringLiteral("Return")}, QStringLiteral("05-player-settings"));
            !result)
            return result;
        program.TypeText(name);
        // Name, command mode, network mode, the number of players, then the
        // rivals that play from elsewhere.
        QStringList keys = {QStringLiteral("Tab"), QStringLiteral("Tab")};
        keys += Repeat(QStringLiteral("Down"), network);
        keys << QStringLiteral("Tab");
        keys += Repeat(QStringLiteral("Down"), players);
        for (int i = 0; i < manRivals; ++i) keys << QStringLiteral("Tab") << QStringLiteral("Up");
        if (mode == Mode::Watch) keys.clear();
        if (auto result = Keys(program, keys, QStringLiteral("06-player-settings-filled")); !result)
            return result;
        // Back to the name box, where Return is Next.
        keys = mode == Mode::Watch ? QStringList() : Repeat(QStringLiteral("shift+Tab"), 3 + manRivals);
        keys << QStringLiteral("Return");
        // An audience has no rules to set.
        if (mode != Mode::Watch) {
            if (auto result = Step(program, keys, QStringLiteral("07-rule-settings")); !result) return result;
            // From the computer level past the rows and the first buttons to
            // Next; the audience's box is the fifth stop.
            keys = Repeat(QStringLiteral("Tab"), 5);
            if (!audience) keys << QStringLiteral("Down");
            keys += Repeat(QStringLiteral("Tab"), 3);
            keys << QStringLiteral("space");
        }
        // The focus moving over the buttons changes the picture too: the
        // next keys wait for the connection screen itself.
        Use(program);
        program.Keys(keys);
        return WaitForPicture(program, IsConnectionScreen, QStringLiteral("08-connection"));
    }

    // Waits until the program's settled picture meets the condition.
    ::testing::AssertionResult WaitForPicture(ProgramDriver& program,
                                              const std::function<bool(const QImage&)>& isMet,
                                              const QString& shot, int timeoutMs = 30000)
    {
        Use(program);
        const auto check = [&] { return program.WaitForSettled(2000) && isMet(program.Shown()); };
        if (!WaitForProgram(check, timeoutMs)) {
            program.Grab().save(
                program.ShotPath(NameOf(program) + QLatin1Char('-') + shot + QStringLiteral("-timeout")));
            return ::testing::AssertionFailure()
                   << NameOf(program).toStdString() << ": no " << shot.toStdString();
        }
        program.Shot(NameOf(program) + QLatin1Char('-') + shot);
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult AtFleetFormation(ProgramDriver& program, const QString& shot)
    {
        return WaitForPicture(program, IsFleetFormation, shot);
    }

    // The connection screen lists a row (0 or 1) that can be selected.
    ::testing::AssertionResult Listed(ProgramDriver& program, int row, const QString& shot)
    {
        return WaitForPicture(
            program, [row](const QImage& shown) { return HasSelectButton(shown, row); }, shot);
    }

    // The windows of the program that show (its menus are windows of their own).
    static int VisibleWindows(ProgramDriver& program)
    {
        const QString found =
            XDoTool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), QString::number(program.Process().processId()),
                     QStringLiteral("--name"), QStringLiteral(".*")});
        return found.isEmpty() ? 0 : static_cast<int>(found.split(QLatin1Char('\n')).size());
    }

    // Three destroyers along the first row, R1C1, R1C3 and R1C5: the card
    // taken with Return, the map's pointer moved to the corner and on, the
    // ship placed with Return (again, while the map has not taken it); then
    // OK and "Yes".
    ::testing::AssertionResult FormFleet(ProgramDriver& program, const QString& shot)
    {
        if (auto result = Step(program, {QStringLiteral("Down")}, shot + QStringLiteral("-card")); !result)
            return result;
        for (int ship = 0; ship < 3; ++ship) {
            QStringList pointer = {QStringLiteral("Return"), QStringLiteral("Left"), QStringLiteral("Up")};
            pointer += Repeat(QStringLiteral("Right"), 2 * ship);
            Use(program);
            program.Keys(pointer);
            if (!program.WaitForSettled()) return ::testing::AssertionFailure() << "not settled";
            bool placed = false;
            for (int attempt = 0; attempt < 3 && !placed; ++attempt) {
                program.Keys({QStringLiteral("Return")});
                placed = program.WaitForChange(4000);
            }
            if (!placed)
                return ::testing::AssertionFailure() << NameOf(program).toStdString() << ": ship not placed";
            program.Shot(NameOf(program) + QLatin1Char('-') + shot + QStringLiteral("-ship") +
                         QString::number(ship + 1));
        }
        if (auto result = Step(program, {QStringLiteral("Return")}, shot + QStringLiteral("-question"));
            !result)
            return result;
        return Step(program, {QStringLiteral("Return")}, shot + QStringLiteral("-sent"));
    }

    // Number 1 opens the first ship's menu on the program's turn; before it
    // the map only notes that no command can be given now. The key is sent
    // again only once the window has settled: a slow program's menu may
    // still be opening, and a key more would go to it. The menu counts once
    // it is drawn: a window mapped and not yet painted shows the map under
    // it, and the question that follows would then be the only change seen.
    ::testing::AssertionResult OpenFirstShipMenu(ProgramDriver& program, int timeoutMs)
    {
        Use(program);
        const int windows = VisibleWindows(program);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            const QImage before = program.Grab();
            program.Keys({QStringLiteral("1")});
            if (!QTest::qWaitFor([&] { return VisibleWindows(program) > windows; }, 1000)) {
                (void)program.WaitForSettled();
                if (VisibleWindows(program) <= windows) continue;
            }
            if (!WaitForProgram([&] { return PictureDifference(program.Grab(), before) > 1500; }, timeoutMs))
                return ::testing::AssertionFailure()
                       << NameOf(program).toStdString() << ": the ship's menu is not drawn";
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << NameOf(program).toStdString() << ": no ship's menu";
    }

    // The first ship's menu, the command's key, then "Yes".
    ::testing::AssertionResult Command(ProgramDriver& program, const QString& key, const QString& shot,
                                       int timeoutMs = 20000)
    {
        if (auto result = OpenFirstShipMenu(program, timeoutMs); !result) return result;
        return Answer(program, key, shot);
    }

    // The questions the map has asked so far (each comes with its notice).
    static int CountQuestions(const ProgramDriver& program)
    {
        return CountShown(program, QStringLiteral("Do you resign?")) +
               CountShown(program, QStringLiteral("Do you pass your turn?")) +
               CountShown(program, QStringLiteral("Is this panel the target?"));
    }

    // A key to the open menu (refocusing the main window would close it),
    // then "Yes" to the question it asks (up to it from "No" on a resignation).
    ::testing::AssertionResult Answer(ProgramDriver& program, const QString& key, const QString& shot)
    {
        // The question's choice keeps moving: its notice and a change are enough.
        const QImage before = program.Grab();
        const int questions = CountQuestions(program);
        const int resignations = CountShown(program, QStringLiteral("Do you resign?"));
        program.Keys({key});
        if (!WaitForProgram(
                [&] {
                    return CountQuestions(program) > questions &&
                           PictureDifference(program.Grab(), before) > 1500;
                },
                10000))
            return ::testing::AssertionFailure()
                   << NameOf(program).toStdString() << ": no question after " << key.toStdString();
        program.Grab().save(program.ShotPath(NameOf(program) + QLatin1Char('-') + shot));
        if (CountShown(program, QStringLiteral("Do you resign?")) > resignations)
            program.Keys({QStringLiteral("Up")});
        program.Keys({QStringLiteral("Return")});
        return ::testing::AssertionSuccess();
    }

    // The last shown text that contains the part (empty if none).
    static QString LastShown(const ProgramDriver& program, const QString& part)
    {
        const QStringList texts = program.ShownTexts();
        const auto found = std::find_if(texts.rbegin(), texts.rend(),
                                        [&](const QString& text) { return text.contains(part); });
        return found == texts.rend() ? QString() : *found;
    }

    // How many shown texts contain the part.
    static int CountShown(const ProgramDriver& program, const QString& part)
    {
        const QStringList texts = program.ShownTexts();
        return static_cast<int>(std::count_if(texts.begin(), texts.end(),
                                              [&](const QString& text) { return text.contains(part); }));
    }

    ::testing::AssertionResult AtResult(ProgramDriver& program, const QString& shot, int timeoutMs = 20000)
    {
        return WaitForPicture(
            program, [](const QImage& shown) { return PanelShare(shown) > 65; }, shot, timeoutMs);
    }

    static QStringList LogFiles(const ProgramDriver& program)
    {
        return QDir(program.LogFolder())
            .entryList({QStringLiteral("Marevane-*.log")}, QDir::Files, QDir::Name);
    }

    // On the result screen: "Save Log" (after the statistics toggle, which
    // has the focus); the log is written. Answers its text.
    QString SaveLog(ProgramDriver& program, const QString& shot)
    {
        const int before = static_cast<int>(LogFiles(program).size());
        Use(program);
        program.Keys({QStringLiteral("Tab"), QStringLiteral("space")});
        if (!WaitForProgram([&] { return LogFiles(program).size() > before; }, 10000)) return QString();
        (void)program.WaitForSettled();
        program.Shot(NameOf(program) + QLatin1Char('-') + shot);
        QString text;
        (void)WaitForProgram(
            [&] {
                text = ProgramDriver::ReadFile(
                    QDir(program.LogFolder()).filePath(LogFiles(program).constLast()));
                return text.contains(QStringLiteral("Battle End:"));
            },
            5000);
        return text;
    }

    // Both fleets formed, and both players start the battle when asked.
    ::testing::AssertionResult StartTheBattle(ProgramDriver& host, ProgramDriver& client,
                                              const QString& prefix)
    {
        const QString startPrompt = QStringLiteral("to start this battle.");
        const std::map<ProgramDriver*, int> startPrompts = {{&host, CountShown(host, startPrompt)},
                                                            {&client, CountShown(client, startPrompt)}};
        if (auto result = FormFleet(host, prefix + QStringLiteral("20-fleet")); !result) return result;
        if (auto result = FormFleet(client, prefix + QStringLiteral("20-fleet")); !result) return result;
        // Both are asked to start, once both fleets are in (the formation
        // stays a while after its question has gone).
        for (ProgramDriver* program : {&host, &client}) {
            Use(*program);
            if (!WaitForProgram([&] { return CountShown(*program, startPrompt) > startPrompts.at(program); },
                                60000))
                return ::testing::AssertionFailure()
                       << NameOf(*program).toStdString() << ": not asked to start";
            if (!program->WaitForSettled())
                return ::testing::AssertionFailure() << NameOf(*program).toStdString() << ": not settled";
            program->Shot(NameOf(*program) + QLatin1Char('-') + prefix + QStringLiteral("21-start-question"));
            if (auto result =
                    Step(*program, {QStringLiteral("Return")}, prefix + QStringLiteral("21-battle"));
                !result)
                return result;
        }
        return ::testing::AssertionSuccess();
    }

    // Either side may move first, as the first turn's notice tells: on the
    // host's turn it moves, then the client resigns on its own; both show
    // the result. `clientTurns`: the turns the client had seen start before.
    ::testing::AssertionResult TheClientResigns(ProgramDriver& host, ProgramDriver& client,
                                                const QString& prefix, int clientTurns)
    {
        const QString turnStarts = QStringLiteral("'s turn starts.");
        const QString turnEndPrompt = QStringLiteral("then your turn ends.");
        const QString turnEndsText = QStringLiteral("'s turn ends.");
        const auto failure = [](const char* what) { return ::testing::AssertionFailure() << what; };
        if (!WaitForProgram([&] { return CountShown(client, turnStarts) > clientTurns; }, 30000))
            return failure("client: no turn starts");
        if (LastShown(client, turnStarts).contains(QStringLiteral("Host's turn starts."))) {
            // No pass on the first turn: the first ship moves a row down,
            // once the menu has gone and the map asks for the panel.
            const QString targetNotice = QStringLiteral("Please select a target panel.");
            const int targetNotices = CountShown(host, targetNotice);
            if (auto result = OpenFirstShipMenu(host, 20000); !result) return result;
            host.Keys({QStringLiteral("m")});
            if (!WaitForProgram([&] { return CountShown(host, targetNotice) > targetNotices; }, 10000))
                return failure("host: no target asked for");
            if (!host.WaitForSettled()) return failure("host: not settled");
            host.Shot(QStringLiteral("host-") + prefix + QStringLiteral("22-move"));
            host.Keys({QStringLiteral("Down")});
            if (!host.WaitForSettled()) return failure("host: not settled");
            const int prompts = CountShown(host, turnEndPrompt);
            const int turnEnds = CountShown(host, turnEndsText);
            if (auto result =
                    Answer(host, QStringLiteral("Return"), prefix + QStringLiteral("22-move-question"));
                !result)
                return result;
            // Moved: the map asks to end the turn.
            if (!WaitForProgram([&] { return CountShown(host, turnEndPrompt) > prompts; }, 20000))
                return failure("host: not asked to end the turn");
            host.Grab().save(host.ShotPath(QStringLiteral("host-") + prefix + QStringLiteral("22-moved")));
            host.Keys({QStringLiteral("Return")});
            if (!WaitForProgram([&] { return CountShown(host, turnEndsText) > turnEnds; }, 20000))
                return failure("host: its turn did not end");
            host.Grab().save(
                host.ShotPath(QStringLiteral("host-") + prefix + QStringLiteral("22-turn-ended")));
        }
        if (auto result = OpenFirstShipMenu(client, 20000); !result) return result;
        if (auto result = Answer(client, QStringLiteral("r"), prefix + QStringLiteral("23-resign-question"));
            !result)
            return result;
        if (auto result = AtResult(client, prefix + QStringLiteral("24-result")); !result) return result;
        return AtResult(host, prefix + QStringLiteral("24-result"));
    }

    // When the audience selects the host: while the host waits for the
    // guest, or once host and guest have selected each other.
    enum class AudienceSelects { Early, Late };

    // Host (Versus, Single, two players, the rival "MAN") and client ("Guest",
    // typing the host's address) connect, select each other and reach
    // fleet formation; an audience, when given, enters while the host waits
    // for the guest, selects the host early or late, is told it watches and
    // is taken along.
    ::testing::AssertionResult HostAndClientAtFleetFormation(ProgramDriver& host, ProgramDriver& client,
                                                             ProgramDriver* audience = nullptr,
                                                             AudienceSelects when = AudienceSelects::Early)
    {
        if (auto result = ToConnectionScreen(host, QStringLiteral("Host"), Mode::Single, 0, 0, 1); !result)
            return result;
        if (auto result = Connect(host, false); !result) return result;
        if (auto result = ToConnectionScreen(client, QStringLiteral("Guest"), Mode::Single, 1); !result)
            return result;
        if (auto result = Connect(client, true); !result) return result;

        // The host lists the client's entry, and the keys go to its Select
        // button once the message of the entry is up.
        if (auto result = Listed(host, 0, QStringLiteral("11-entry-listed")); !result) return result;
        if (auto result = Step(host, {QStringLiteral("space")}, QStringLiteral("12-selected")); !result)
            return result;

        if (audience != nullptr) {
            if (auto result = ToConnectionScreen(*audience, QStringLiteral("Watcher"), Mode::Watch, 0);
                !result)
                return result;
            if (auto result = Connect(*audience, true); !result) return result;
            if (auto result = Listed(*audience, 0, QStringLiteral("11-host-listed")); !result) return result;
            if (when == AudienceSelects::Early) {
                if (auto result = Step(*audience, {QStringLiteral("space")}, QStringLiteral("12-selected"));
                    !result)
                    return result;
            }
        }

        if (auto result = Listed(client, 0, QStringLiteral("11-host-listed")); !result) return result;
        if (auto result = Step(client, {QStringLiteral("space")}, QStringLiteral("12-selected")); !result)
            return result;

        if (auto result = AtFleetFormation(host, QStringLiteral("13-fleet-formation")); !result)
            return result;
        if (auto result = AtFleetFormation(client, QStringLiteral("13-fleet-formation")); !result)
            return result;
        if (audience != nullptr) {
            // Host and guest are matched and gone on: the host has made the
            // audience its watcher and sent it the battle's data already.
            if (when == AudienceSelects::Late) {
                if (auto result = Step(*audience, {QStringLiteral("space")}, QStringLiteral("12-selected"));
                    !result)
                    return result;
            }
            if (!audience->WaitForShownText(
                    QStringLiteral("The server invited you as audience of their battle.")))
                return ::testing::AssertionFailure() << "the audience was not told it watches";
            // A late one loads while the players form their fleets; the
            // battle on its map tells that it came along.
            if (when == AudienceSelects::Early) {
                if (auto result = AtFleetFormation(*audience, QStringLiteral("13-fleet-formation")); !result)
                    return result;
            }
        }
        // The row the host selected was the guest's.
        if (!host.WaitForShownText(QStringLiteral("Guest responded a request for battle with you.")))
            return ::testing::AssertionFailure() << "the host was not answered by the guest";

        return ::testing::AssertionSuccess();
    }

    // A scripted peer's next packet: its code, or 0 after the time.
    static Marevane::MessageCode NextCode(Marevane::CSocketTcpClient& peer, int timeoutMs = 5000)
    {
        Marevane::MessageCode code = 0;
        (void)WaitForProgram(
            [&] {
                const Marevane::MessageCode result = peer.Receive();
                if (result == Marevane::NetCode::ReadComplete) code = peer.GetReceivedData().Code;
                if (result == Marevane::NetCode::Disconnected) code = Marevane::NetCode::Disconnected;
                return code != 0;
            },
            timeoutMs);
        return code;
    }

    // A click on the Select button of the connection screen's first row,
    // which the list scrolls into sight; the pointer goes back to the menu bar.
    ::testing::AssertionResult ClickSelect(ProgramDriver& program, const QString& shot)
    {
        Use(program);
        XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), program.Window(),
                 QStringLiteral("262"), QStringLiteral("375")});
        XDoTool({QStringLiteral("click"), QStringLiteral("1")});
        XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), program.Window(),
                 QStringLiteral("700"), QStringLiteral("8")});
        if (!program.WaitForChange()) return ::testing::AssertionFailure() << "no change after the click";
        program.Shot(NameOf(program) + QLatin1Char('-') + shot);
        return ::testing::AssertionSuccess();
    }

    // On a client's connection screen: the test's port, then Detect.
    ::testing::AssertionResult Detect(ProgramDriver& program)
    {
        Use(program);
        program.Keys({QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
        program.TypeText(QString::number(port));
        program.Keys({QStringLiteral("Tab"), QStringLiteral("Tab")});
        if (!program.WaitForSettled()) return ::testing::AssertionFailure() << "not settled";
        program.Shot(NameOf(program) + QStringLiteral("-09-port"));
        return Step(program, {QStringLiteral("space")}, QStringLiteral("10-detecting"));
    }

    // On the connection screen: the address (a client's), the test's port,
    // then Connect.
    ::testing::AssertionResult Connect(ProgramDriver& program, bool isClient)
    {
        QStringList keys;
        if (isClient)
            keys << QStringLiteral("ctrl+a");
        else
            keys << QStringLiteral("shift+Tab");
        Use(program);
        program.Keys(keys);
        if (isClient) {
            program.TypeText(QStringLiteral("127.0.0.1"));
            program.Keys({QStringLiteral("Tab")});
        }
        program.Keys({QStringLiteral("ctrl+a")});
        program.TypeText(QString::number(port));
        program.Keys({QStringLiteral("Tab")});
        if (!program.WaitForSettled()) return ::testing::AssertionFailure() << "not settled";
        program.Shot(NameOf(program) + QStringLiteral("-09-address-and-port"));
        return Step(program, {QStringLiteral("space")}, QStringLiteral("10-connecting"));
    }

    void TearDown() override
    {
        for (auto& entry : programs) {
            // What each program last told its user, and its warnings,
            // explain a failed step.
            if (HasFailure()) {
                const auto tail = [](const QStringList& lines) {
                    return lines.mid(std::max(0, static_cast<int>(lines.size()) - 12))
                        .join(QLatin1Char('\n'));
                };
                QStringList others;
                for (const QString& line : entry.second->StandardError().split(QLatin1Char('\n')))
                    if (!line.startsWith(QLatin1String("marevane.screen.text:"))) others << line;
                std::printf("Last texts shown by %s:\n%s\nIts other output:\n%s\n", qPrintable(entry.first),
                            qPrintable(tail(entry.second->ShownTexts())), qPrintable(tail(others)));
            }
            const QStringList faults = entry.second->StandardErrorFaults();
            EXPECT_TRUE(faults.isEmpty()) << entry.first.toStdString() << ":\n"
                                          << entry.second->StandardError().toStdString();
        }
        programs.clear();
    }

    quint16 port = 0;
    QString shotFolder;
    std::vector<std::pair<QString, std::unique_ptr<ProgramDriver>>> programs;
};

// Host, client and an audience: two battles. The replay after the first is
// asked for by the host, which opens System Config before the client asks;
// after the second the client exits and the host's replay is refused.
TEST_F(LanPlayTest, HostAndClientPlayTwoBattlesAndTheReplayIsRefusedWhenTheClientExits)
{
    ProgramDriver& host = Launch(QStringLiteral("host"));
    ProgramDriver& client = Launch(QStringLiteral("client"), QStringLiteral("127.0.0.2"));
    // It watches the first battle and chooses "Watch Again" only once the
    // second is under way.
    ProgramDriver& audience = Launch(QStringLiteral("audience"), QStringLiteral("127.0.0.4"));
    ASSERT_FALSE(HasFailure());
    const QString turnStarts = QStringLiteral("'s turn starts.");
    const QString header = QStringLiteral("header: ");
    int audienceTurns = 0;
    int audienceResults = 0;
    int hostTurns = 0;
    int clientTurns = 0;

    ASSERT_TRUE(HostAndClientAtFleetFormation(host, client, &audience));

    for (int battle = 1; battle <= 2; ++battle) {
        const QString prefix = QString::number(battle) + QLatin1Char('-');
        ASSERT_TRUE(StartTheBattle(host, client, prefix));
        if (battle == 2) {
            // The replay has begun without the audience; now it asks to watch
            // ("Watch Again" after the statistics toggle and "Save Log").
            ASSERT_TRUE(WaitForProgram([&] { return CountShown(host, turnStarts) > hostTurns; }, 20000));
            Use(audience);
            audience.Keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
            EXPECT_TRUE(audience.WaitForShownText(QStringLiteral("Request for a \"Replay\" is accepted.")));
        }
        // The audience follows the battle: a turn starts on its map.
        ASSERT_TRUE(WaitForProgram([&] { return CountShown(audience, turnStarts) > audienceTurns; }, 30000));
        Use(audience);
        ASSERT_TRUE(audience.WaitForSettled());
        audience.Shot(QStringLiteral("audience-") + prefix + QStringLiteral("21-watching"));
        ASSERT_TRUE(TheClientResigns(host, client, prefix, clientTurns));
        // The audience reaches the same end.
        ASSERT_TRUE(WaitForProgram([&] { return CountShown(audience, header) > audienceResults; }, 30000));
        EXPECT_TRUE(AtResult(audience, prefix + QStringLiteral("24-result")));
        audienceTurns = CountShown(audience, turnStarts);
        clientTurns = CountShown(client, turnStarts);
        audienceResults = CountShown(audience, header);
        hostTurns = CountShown(host, turnStarts);

        // Both logs tell the same battle and the same end.
        const QString hostLog = SaveLog(host, prefix + QStringLiteral("25-log-saved"));
        const QString clientLog = SaveLog(client, prefix + QStringLiteral("25-log-saved"));
        const QStringList hostLines = BattleLines(hostLog);
        ASSERT_FALSE(hostLines.isEmpty()) << hostLog.toStdString();
        EXPECT_TRUE(hostLines.constLast().startsWith(QStringLiteral("Battle End: Host wins")))
            << hostLog.toStdString();
        EXPECT_GT(hostLines.size(), 1) << hostLog.toStdString();
        EXPECT_EQ(hostLines, BattleLines(clientLog)) << hostLog.toStdString() << "\n---\n"
                                                     << clientLog.toStdString();

        if (battle == 1) {
            // "Replay" has the keys after the log: both play again. The host
            // asks first and opens System Config from the menu meanwhile
            // (Alt+S, C; the menu is a window of its own), then leaves it by
            // its Cancel, the twelfth stop from its first box: the result
            // went on under Config and comes back as it was left, still
            // waiting, its lists not made again. The client's Replay then
            // completes the consent.
            Use(host);
            host.Keys({QStringLiteral("space")});
            ASSERT_TRUE(host.WaitForShownText(QStringLiteral("Wait until all players select a \"Replay\"")));
            ASSERT_TRUE(host.WaitForSettled());
            const QImage asked = host.Shown();
            const int headers = CountShown(host, header);
            const int windows = VisibleWindows(host);
            host.Keys({QStringLiteral("alt+s")});
            ASSERT_TRUE(WaitForProgram([&] { return VisibleWindows(host) > windows; }, 10000))
                << "no System menu";
            host.Keys({QStringLiteral("c")});
            ASSERT_TRUE(Changed(host, prefix + QStringLiteral("26-config")));
            ASSERT_TRUE(
                Keys(host, Repeat(QStringLiteral("Tab"), 11), prefix + QStringLiteral("26-cancel-focused")));
            host.Keys({QStringLiteral("space")});
            ASSERT_TRUE(WaitForPicture(
                host, [&](const QImage& shown) { return PictureDifference(shown, asked) < 1500; },
                prefix + QStringLiteral("26-result-again")))
                << "differs by " << PictureDifference(host.Shown(), asked);
            EXPECT_EQ(CountShown(host, header), headers);
            Use(client);
            client.Keys({QStringLiteral("space")});
            ASSERT_TRUE(AtFleetFormation(host, prefix + QStringLiteral("26-replayed")));
            ASSERT_TRUE(AtFleetFormation(client, prefix + QStringLiteral("26-replayed")));
            for (ProgramDriver* program : {&host, &client})
                EXPECT_TRUE(
                    program->WaitForShownText(QStringLiteral("Request for a \"Replay\" is accepted.")))
                    << NameOf(*program).toStdString();
        } else {
            // The client exits ("Exit" follows "Replay"); the host's replay is refused.
            Use(client);
            client.Keys({QStringLiteral("Tab"), QStringLiteral("space")});
            Use(host);
            host.Keys({QStringLiteral("space")});
            ASSERT_TRUE(WaitForPicture(client, IsTitle, prefix + QStringLiteral("27-title")));
            ASSERT_TRUE(WaitForPicture(host, IsTitle, prefix + QStringLiteral("27-title")));
            EXPECT_TRUE(client.WaitForShownText(QStringLiteral("\"Exit\" is selected.")));
            EXPECT_TRUE(host.WaitForShownText(QStringLiteral("Request for a \"Replay\" is rejected.")));
        }
    }
}

// A host that takes no audience refuses one while its guest waits to be
// selected, and tells its user why. The notice of the audience's connection
// goes with its Cancel: the keys are the guest row's again, and the host
// selects its guest with them.
TEST_F(LanPlayTest, TheHostRefusesAnAudienceAndSelectsItsGuestAfterwards)
{
    ProgramDriver& host = Launch(QStringLiteral("host"));
    ProgramDriver& client = Launch(QStringLiteral("client"), QStringLiteral("127.0.0.2"));
    ProgramDriver& audience = Launch(QStringLiteral("audience"), QStringLiteral("127.0.0.4"));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(ToConnectionScreen(host, QStringLiteral("Host"), Mode::Single, 0, 0, 1, false));
    ASSERT_TRUE(Connect(host, false));
    ASSERT_TRUE(ToConnectionScreen(client, QStringLiteral("Guest"), Mode::Single, 1));
    ASSERT_TRUE(Connect(client, true));
    ASSERT_TRUE(Listed(host, 0, QStringLiteral("11-entry-listed")));

    ASSERT_TRUE(ToConnectionScreen(audience, QStringLiteral("Watcher"), Mode::Watch, 0));
    ASSERT_TRUE(Connect(audience, true));
    EXPECT_TRUE(audience.WaitForShownText(QStringLiteral("Watching this battle is prohibited.")));
    ASSERT_TRUE(host.WaitForShownText(
        QStringLiteral("Entry from the client has been rejected.\\nWatching this battle is prohibited.")));
    // Once the notices have gone, the keys are the guest row's again.
    ASSERT_TRUE(WaitForPicture(host, HasFocusedSelectButton, QStringLiteral("12-audience-refused")));

    ASSERT_TRUE(Step(host, {QStringLiteral("space")}, QStringLiteral("13-selected")));
    ASSERT_TRUE(Listed(client, 0, QStringLiteral("11-host-listed")));
    ASSERT_TRUE(Step(client, {QStringLiteral("space")}, QStringLiteral("12-selected")));
    ASSERT_TRUE(AtFleetFormation(host, QStringLiteral("14-fleet-formation")));
    ASSERT_TRUE(AtFleetFormation(client, QStringLiteral("13-fleet-formation")));
    EXPECT_TRUE(host.WaitForShownText(QStringLiteral("Guest responded a request for battle with you.")));
}

// A scripted host sends battle data whose map no board can lay. The client
// refuses it and says so, and keeps what it had: it enters again with the
// same entry, its own rules and side, not the data's.
TEST_F(LanPlayTest, AClientKeepsItsRulesAndSideWhenTheBattleDataCannotBeUsed)
{
    ProgramDriver& client = Launch(QStringLiteral("client"), QStringLiteral("127.0.0.2"));
    ASSERT_FALSE(HasFailure());
    Marevane::CSocketTcpServer host;
    host.SetPort(port);
    host.SetListenAddress("127.0.0.1");
    host.Listen();
    // The client's entry, once it has connected and sent it.
    const auto awaitEntry = [&host] {
        Marevane::EntryMessage entry;
        (void)WaitForProgram(
            [&] {
                host.Accept();
                if (host.ReceiveEntry() != Marevane::LanCode::EntryRequest) return false;
                entry = host.GetWaitingEntryMessage();
                return true;
            },
            20000);
        return entry;
    };
    const auto bytes = [](const Marevane::EntryMessage& entry) {
        return Marevane::CSerializer::GetInstance().Serialize(entry);
    };

    ASSERT_TRUE(ToConnectionScreen(client, QStringLiteral("Guest"), Mode::Single, 1));
    ASSERT_TRUE(Connect(client, true));
    const Marevane::EntryMessage entry = awaitEntry();
    ASSERT_EQ(entry.Sender.Name, L"Guest");
    const std::uint64_t guestId = entry.Sender.HostId;
    Marevane::EntryMessage answer(Marevane::LanCode::EntryRequest);
    answer.SecondCode = Marevane::LanCode::EntryAccepted;
    answer.Rules = entry.Rules;
    answer.Sender = Marevane::UnitProfile(0, Marevane::UnitManual, Marevane::HostServer, L"Host", L"");
    answer.Sender.HostId = 0x4242;
    answer.Entry = entry.Sender;
    ASSERT_TRUE(host.AcceptEntry(answer));
    ASSERT_TRUE(Listed(client, 0, QStringLiteral("11-host-listed")));
    ASSERT_TRUE(Step(client, {QStringLiteral("space")}, QStringLiteral("12-selected")));
    ASSERT_TRUE(WaitForProgram(
        [&] {
            return host.ReceiveFrom(guestId) == Marevane::NetCode::ReadComplete &&
                   host.GetReceivedCode(guestId) == Marevane::LanCode::Accepted;
        },
        10000));
    Marevane::EntryMessage accepted = host.GetEntryMessage(guestId);
    accepted.Code = Marevane::LanCode::EntryAccepted;
    ASSERT_TRUE(host.SendEntryMessageToId(guestId, accepted));

    // Other rules on a map of 2 rows, and the guest renamed.
    Marevane::EntryMessage data(Marevane::LanCode::BattleData);
    data.Rules = entry.Rules;
    data.Rules.Map.Size = Marevane::MapPos(2, 5);
    data.Rules.TimeLimit += 60000;
    Marevane::UnitProfile hostSide = answer.Sender;
    hostSide.Id = 0;
    Marevane::UnitProfile guest = entry.Sender;
    guest.Id = 1;
    guest.Name = L"Renamed";
    data.Units = {hostSide, guest};
    ASSERT_TRUE(host.SendEntryMessageToId(guestId, data));
    ASSERT_TRUE(client.WaitForShownText(QStringLiteral("Battle data from the server could not be loaded.")));
    Use(client);
    ASSERT_TRUE(client.WaitForSettled());
    client.Shot(QStringLiteral("client-13-data-refused"));

    // The keys are still on the connection button, which reads "Connect".
    host.Reset();
    host.Listen();
    ASSERT_TRUE(Step(client, {QStringLiteral("space")}, QStringLiteral("14-connecting-again")));
    const Marevane::EntryMessage again = awaitEntry();
    EXPECT_EQ(again.Sender.Name, L"Guest");
    EXPECT_EQ(again.Rules.TimeLimit, entry.Rules.TimeLimit);
    EXPECT_TRUE(bytes(again) == bytes(entry)) << "the entry changed";
    EXPECT_TRUE(client.WaitForShownText(QStringLiteral("Now connecting to server.")));
}

TEST_F(LanPlayTest, TheHostEndsTheBattleAndStaysWhenTheClientIsKilled)
{
    ProgramDriver& host = Launch(QStringLiteral("host"));
    ProgramDriver& client = Launch(QStringLiteral("client"), QStringLiteral("127.0.0.2"));
    ProgramDriver& audience = Launch(QStringLiteral("audience"), QStringLiteral("127.0.0.4"));
    ASSERT_FALSE(HasFailure());
    // The audience asks to watch only once host and guest are matched.
    ASSERT_TRUE(HostAndClientAtFleetFormation(host, client, &audience, AudienceSelects::Late));
    // Nobody is admitted or answered past the connection screen.
    EXPECT_EQ(Listeners(host, port), 0);
    EXPECT_EQ(Listeners(client, port), 0);
    ASSERT_TRUE(FormFleet(host, QStringLiteral("20-fleet")));
    ASSERT_TRUE(FormFleet(client, QStringLiteral("20-fleet")));
    for (ProgramDriver* program : {&host, &client}) {
        Use(*program);
        (void)program->WaitForChange(8000);
        ASSERT_TRUE(program->WaitForSettled());
        ASSERT_TRUE(Step(*program, {QStringLiteral("Return")}, QStringLiteral("21-battle")));
    }
    // The audience watches the battle without being asked anything.
    ASSERT_TRUE(audience.WaitForShownText(QStringLiteral("Host's turn starts."), 20000));
    Use(audience);
    ASSERT_TRUE(audience.WaitForSettled());
    audience.Shot(QStringLiteral("audience-21-watching"));
    // The host's turn: its ship's menu opens; then the client dies.
    ASSERT_TRUE(OpenFirstShipMenu(host, 20000));
    host.Keys({QStringLiteral("Escape")});
    const int shownBeforeKill = static_cast<int>(host.ShownTexts().size());
    QElapsedTimer clock;
    clock.start();
    client.Kill();
    ASSERT_TRUE(host.WaitForChange(8000));
    host.Shot(QStringLiteral("host-22-failure"));
    // The map tells of the failure; the result screen says the battle ended.
    EXPECT_TRUE(host.WaitForShownText(
        QStringLiteral("notice: Invalid Disconnection.\\nEither host may have operated this program "
                       "incorrectly.\\nThis battle will end."),
        8000));
    ASSERT_TRUE(host.WaitForShownText(QStringLiteral("header: \\nThis battle ended."), 8000));
    const qint64 toText = clock.elapsed();
    ASSERT_TRUE(AtResult(host, QStringLiteral("23-result"), 8000));
    const qint64 toPicture = clock.elapsed();
    std::printf(
        "[ measured ] kill to \"This battle ended.\": %lld ms, to the settled result screen: %lld ms\n",
        static_cast<long long>(toText), static_cast<long long>(toPicture));
    // The lost client ended the battle at once, not a clock: the host's turn
    // had not ended before the failure was told.
    const QStringList afterKill = host.ShownTexts().mid(shownBeforeKill);
    const auto failure = std::find_if(afterKill.begin(), afterKill.end(), [](const QString& text) {
        return text.startsWith(QStringLiteral("notice: Invalid Disconnection."));
    });
    ASSERT_NE(failure, afterKill.end()) << afterKill.join(QLatin1Char('\n')).toStdString();
    for (auto text = afterKill.begin(); text != failure; ++text)
        EXPECT_FALSE(text->contains(QStringLiteral("turn ends"), Qt::CaseInsensitive)) << text->toStdString();
    // Still there, and still answering the keys: the log can be saved.
    const int logs = static_cast<int>(LogFiles(host).size());
    Use(host);
    host.Keys({QStringLiteral("Tab"), QStringLiteral("space")});
    ASSERT_TRUE(WaitForProgram([&] { return static_cast<int>(LogFiles(host).size()) > logs; }, 10000));
    EXPECT_EQ(host.Process().state(), QProcess::Running);
    // The log ends as after any other end: the end line and the statistics.
    QString log;
    EXPECT_TRUE(WaitForProgram(
        [&] {
            log = ProgramDriver::ReadFile(QDir(host.LogFolder()).filePath(LogFiles(host).constLast()));
            return log.contains(QStringLiteral("<<The All Play Statistics>>"));
        },
        5000))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Battle End: Undecided."))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[Guest's Battle Statistics]"))) << log.toStdString();
    // The audience is told too, and its battle ends the same way.
    EXPECT_TRUE(audience.WaitForShownText(QStringLiteral("header: \\nThis battle ended."), 10000));
    EXPECT_TRUE(AtResult(audience, QStringLiteral("23-result")));
    EXPECT_EQ(audience.Process().state(), QProcess::Running);
}

TEST_F(LanPlayTest, ThreeProgramsChooseTagTeamsAndAnAudienceEnters)
{
    ProgramDriver& host = Launch(QStringLiteral("host"));
    ProgramDriver& alpha = Launch(QStringLiteral("alpha"), QStringLiteral("127.0.0.2"));
    ProgramDriver& bravo = Launch(QStringLiteral("bravo"), QStringLiteral("127.0.0.3"));
    ProgramDriver& audience = Launch(QStringLiteral("audience"), QStringLiteral("127.0.0.4"));
    ASSERT_FALSE(HasFailure());

    // Three players: two rivals from elsewhere.
    ASSERT_TRUE(ToConnectionScreen(host, QStringLiteral("Host"), Mode::Tag, 0, 1, 2));
    ASSERT_TRUE(Connect(host, false));

    // A machine that enters, leaves before it is selected and comes back at
    // once is admitted again, and leaves no row behind when it goes.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Marevane::CSocketTcpClient ghost;
        ghost.SetAddress("127.0.0.1");
        ghost.SetPort(port);
        ghost.SetLocalAddress("127.0.0.5");
        ASSERT_TRUE(ghost.Connect());
        ASSERT_EQ(NextCode(ghost), 1U) << "attempt " << attempt;
        Marevane::EntryMessage entry(Marevane::LanCode::EntryRequest);
        entry.IsPlayer = true;
        entry.Sender = Marevane::UnitProfile(0, Marevane::UnitManual, Marevane::HostClient, L"Ghost", L"");
        entry.Sender.HostId = 0x6057;
        entry.Units = {entry.Sender};
        ASSERT_TRUE(ghost.Send(Marevane::CPacketConverter::GetInstance().Encode(entry)));
        ASSERT_EQ(NextCode(ghost), 15U) << "attempt " << attempt;
        ghost.Disconnect();
    }
    ASSERT_TRUE(WaitForProgram(
        [&] { return CountShown(host, QStringLiteral("Ghost disconnected from this server.")) == 2; }, 5000));
    ASSERT_TRUE(WaitForPicture(
        host, [](const QImage& shown) { return !HasSelectButton(shown, 0); },
        QStringLiteral("10-ghost-gone")));

    ASSERT_TRUE(ToConnectionScreen(alpha, QStringLiteral("Alpha"), Mode::Tag, 1));
    ASSERT_TRUE(Connect(alpha, true));
    ASSERT_TRUE(Listed(host, 0, QStringLiteral("11-alpha-listed")));
    ASSERT_TRUE(Step(host, {QStringLiteral("space")}, QStringLiteral("12-alpha-selected")));

    // The audience is listed, but cannot be selected.
    ASSERT_TRUE(ToConnectionScreen(audience, QStringLiteral("Watcher"), Mode::Watch, 0));
    ASSERT_TRUE(Connect(audience, true));
    ASSERT_TRUE(Listed(audience, 0, QStringLiteral("11-host-listed")));
    ASSERT_TRUE(Step(audience, {QStringLiteral("space")}, QStringLiteral("12-selected")));

    // Bravo finds the host on its port by "Detect", while a peer holds a
    // connection open without a word and junk floods the port, and asks
    // for the battle through the row found. Its row is the third on the
    // host, below the view: once the host has listed it, it has the keys.
    ASSERT_TRUE(ToConnectionScreen(bravo, QStringLiteral("Bravo"), Mode::Tag, 1));
    QTcpSocket silent;
    silent.bind(QHostAddress(QStringLiteral("127.0.0.9")));
    silent.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(silent.waitForConnected(5000));
    QUdpSocket flood;
    const QByteArray junk(100, 'j');
    QTimer flooding;
    QElapsedTimer floodClock;
    QObject::connect(&flooding, &QTimer::timeout, [&] {
        // 2,000 datagrams a second for five seconds.
        if (floodClock.elapsed() > 5000) return;
        for (int i = 0; i < 20; ++i) flood.writeDatagram(junk, QHostAddress::LocalHost, port);
    });
    const int entries = CountShown(host, QStringLiteral("Entry from the client has been accepted."));
    floodClock.start();
    flooding.start(10);
    ASSERT_TRUE(Detect(bravo));
    ASSERT_TRUE(Listed(bravo, 0, QStringLiteral("11-host-found")));
    EXPECT_TRUE(bravo.WaitForShownText(QStringLiteral("The server has been found."), 8000));
    silent.abort();
    // The keys stay on "Detect": the row found is clicked.
    ASSERT_TRUE(ClickSelect(bravo, QStringLiteral("12-selected")));
    EXPECT_TRUE(bravo.WaitForShownText(QStringLiteral("Now connecting to server.")));
    ASSERT_TRUE(WaitForProgram(
        [&] {
            return CountShown(host, QStringLiteral("Entry from the client has been accepted.")) > entries;
        },
        10000));
    flooding.stop();
    ASSERT_TRUE(Step(host, {QStringLiteral("space")}, QStringLiteral("13-bravo-selected")));

    ASSERT_TRUE(Listed(alpha, 0, QStringLiteral("11-host-listed")));
    ASSERT_TRUE(Step(alpha, {QStringLiteral("space")}, QStringLiteral("12-selected")));

    // Each player leaves its mate to chance ("Select at Random" has the keys).
    // The host's list scrolls to its newest row, address box and all: the
    // screen is told by its text before its picture is looked at.
    for (ProgramDriver* program : {&host, &alpha, &bravo}) {
        ASSERT_TRUE(program->WaitForShownText(QStringLiteral("message: Select the member of your team.")))
            << NameOf(*program).toStdString();
        ASSERT_TRUE(WaitForPicture(
            *program, [](const QImage& shown) { return !IsConnectionScreen(shown); },
            QStringLiteral("20-tag-team")));
        ASSERT_TRUE(Step(*program, {QStringLiteral("space")}, QStringLiteral("21-chosen")));
    }
    for (ProgramDriver* program : {&host, &alpha, &bravo, &audience}) {
        ASSERT_TRUE(AtFleetFormation(*program, QStringLiteral("22-fleet-formation")));
        EXPECT_TRUE(program->WaitForShownText(QStringLiteral("All tag teams were formed.")))
            << NameOf(*program).toStdString();
    }
    // The audience was told it watches, and forms no fleet.
    EXPECT_TRUE(
        audience.WaitForShownText(QStringLiteral("The server invited you as audience of their battle.")));
    EXPECT_TRUE(audience.WaitForShownText(QStringLiteral("message: You are now audience.")));
}

} // namespace

int main(int argc, char** argv)
{
    ProgramDriver::PlatformForTests();
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
