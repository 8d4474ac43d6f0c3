// The game as a player meets it: the real program in a folder of its own,
// on an X display, driven through xdotool by keyboard, and by mouse where a
// player clicks. Each step waits for the window to change and settle, and
// leaves a screenshot under the build folder: the menus, a fleet placed by
// keys, a battle given up on the first turn, the result with its saved log,
// the way back to the title, and the System Config's log folder.
#include "tests/model/settings/TypedIniValues.h"
#include "tests/screens/kit/ProgramDriver.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <iostream>

namespace {

using Marevane::Testing::PanelShare;
using Marevane::Testing::PictureDifference;
using Marevane::Testing::ProgramDriver;
using Marevane::Testing::WaitForProgram;
using Marevane::Testing::XDoTool;

// Share of warm pixels, in percent: the title's sunset has many, the
// screens of a battle next to none.
int WarmShare(const QImage& image)
{
    int warm = 0;
    int all = 0;
    for (int y = 40; y < image.height(); y += 8) {
        for (int x = 0; x < image.width(); x += 8) {
            const QRgb pixel = image.pixel(x, y);
            ++all;
            if (qRed(pixel) > qBlue(pixel) + 60) ++warm;
        }
    }
    return all == 0 ? 0 : warm * 100 / all;
}

// Whether a window has been painted: an unpainted one is a single colour;
// a question's text brings many.
bool IsPainted(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    return colours.size() > 2;
}

// Closes the notices of the start (each a window of its own) with Return,
// and gives the main window the focus.
::testing::AssertionResult CloseStartNotices(ProgramDriver& game)
{
    for (const QString& window : game.TopWindows()) {
        if (window == game.Window()) continue;
        game.Focus(window);
        game.Keys({QStringLiteral("Return")});
        if (!WaitForProgram([&] { return !game.TopWindows().contains(window); }, 10000))
            return ::testing::AssertionFailure() << "a notice of the start stayed";
    }
    game.Focus();
    if (!game.WaitForSettled()) return ::testing::AssertionFailure() << "the window did not settle";
    return ::testing::AssertionSuccess();
}

// The files of the program's folder but its output, a save's temporary
// file among them.
QStringList FilesBesideTheSettings(const ProgramDriver& game)
{
    QStringList files = QDir(game.Folder()).entryList(QDir::Files | QDir::Hidden);
    files.removeAll(QStringLiteral("stderr.txt"));
    files.removeAll(QStringLiteral("stdout.txt"));
    return files;
}

class MenuFlowTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(game.Start()); }

    // The focused card taken with Return, the map's pointer moved by one key
    // (a small change), the ship placed with Return. The sea is drawn anew
    // each run and may hide a reef on the pointed panel: the map leaves it
    // out of the highlight and refuses it with a notice, so the pointer goes
    // one panel right, as a player would move on, and Return is tried there.
    ::testing::AssertionResult PlaceShip(const QString& pointerKey, const QString& name)
    {
        if (auto chosen = game.Step({QStringLiteral("Return")}, name + QStringLiteral("-chosen")); !chosen)
            return chosen;
        QString key = pointerKey;
        for (int attempt = 1; attempt <= 4; ++attempt) {
            const QString suffix = attempt == 1 ? QString() : QStringLiteral("-%1").arg(attempt);
            if (auto pointed = game.Step({key}, name + QStringLiteral("-pointed") + suffix, 20000, 200);
                !pointed)
                return pointed;
            const QImage before = game.Shown();
            game.Keys({QStringLiteral("Return")});
            if (game.WaitForChange(5000) && game.WaitForStill(800) &&
                PictureDifference(game.Shown(), before) > 1500) {
                if (attempt > 1)
                    std::cout << "the " << name.toStdString() << " went " << attempt - 1
                              << " panel(s) right of a refused one" << std::endl;
                game.Shot(name + QStringLiteral("-placed"));
                return ::testing::AssertionSuccess();
            }
            game.Shot(name + QStringLiteral("-refused") + suffix);
            key = QStringLiteral("Right");
        }
        return ::testing::AssertionFailure() << "the map did not place the " << name.toStdString();
    }

    // Number 1 opens the first ship's menu on the player's turn; before it,
    // the map only notes that no command can be given now. The key is sent
    // again only once the window has settled: a slow program's menu may
    // still be opening, and a key more would go to it. The menu counts once
    // it is drawn: a window mapped and not yet painted shows the map under
    // it, and the question that follows would then be the only change seen.
    ::testing::AssertionResult OpenFirstShipMenu(int timeoutMs = 30000)
    {
        const int windows = static_cast<int>(game.VisibleWindows().size());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            const QImage before = game.Grab();
            game.Keys({QStringLiteral("1")});
            if (!QTest::qWaitFor([&] { return game.VisibleWindows().size() > windows; }, 1500)) {
                (void)game.WaitForSettled();
                if (game.VisibleWindows().size() <= windows) continue;
            }
            if (WaitForProgram([&] { return PictureDifference(game.Grab(), before) > 1500; }, timeoutMs))
                return ::testing::AssertionSuccess();
            break;
        }
        game.Grab().save(game.ShotPath(QStringLiteral("20-ship-menu-timeout")));
        return ::testing::AssertionFailure() << "the ship's menu did not open";
    }

    // System Config opened from the keyboard (Alt+S, C; the menu is a
    // window of its own) and closed with its Cancel, the twelfth stop from
    // its first box: the screen below comes back as it was left, or, one
    // that went on under Config (a battle), as it is now.
    ::testing::AssertionResult ConfigOpenedAndCancelled(const QString& name, bool isGoingOn = false)
    {
        if (!game.WaitForSettled()) return ::testing::AssertionFailure() << "the screen did not settle";
        const QImage before = game.Grab();
        const int windows = static_cast<int>(game.VisibleWindows().size());
        game.Keys({QStringLiteral("alt+s")});
        if (!WaitForProgram([&] { return game.VisibleWindows().size() > windows; }, 10000))
            return ::testing::AssertionFailure() << "no System menu";
        game.Keys({QStringLiteral("c")});
        if (!WaitForProgram([&] { return PictureDifference(game.Grab(), before) > 1500; }, 20000))
            return ::testing::AssertionFailure() << "no System Config";
        if (!game.WaitForSettled()) return ::testing::AssertionFailure() << "Config did not settle";
        game.Shot(name + QStringLiteral("-config"));
        const QImage config = game.Shown();
        QStringList tabs;
        for (int i = 0; i < 11; ++i) tabs << QStringLiteral("Tab");
        game.Keys(tabs);
        game.Keys({QStringLiteral("space")});
        const bool isBack =
            isGoingOn
                ? WaitForProgram([&] { return PictureDifference(game.Grab(), config) > 1500; }, 20000) &&
                      game.WaitForSettled()
                : WaitForProgram([&] { return PictureDifference(game.Grab(), before) < 1500; }, 20000);
        game.Grab().save(game.ShotPath(name + QStringLiteral("-after-config")));
        if (!isBack)
            return ::testing::AssertionFailure()
                   << "the screen came back changed by " << PictureDifference(game.Grab(), before);
        return ::testing::AssertionSuccess();
    }

    QStringList LogFiles() const
    {
        return QDir(game.LogFolder()).entryList({QStringLiteral("Marevane-*.log")}, QDir::Files, QDir::Name);
    }

    ProgramDriver game{QStringLiteral(MAREVANE_PROGRAM), QStringLiteral(MAREVANE_SHOT_DIR)};
};

TEST_F(MenuFlowTest, FromTheTitleThroughABattleBackToTheTitleAndOutThroughTheSystemMenu)
{
    game.Shot(QStringLiteral("01-title"));
    ASSERT_TRUE(game.Step({QStringLiteral("Return")}, QStringLiteral("02-modes")));
    ASSERT_TRUE(game.Step({QStringLiteral("Down")}, QStringLiteral("03-versus-focused")));
    ASSERT_TRUE(game.Step({QStringLiteral("Return")}, QStringLiteral("04-versus")));
    ASSERT_TRUE(game.Step({QStringLiteral("Return")}, QStringLiteral("05-player-settings")));
    game.TypeText(QStringLiteral("Tester"));
    ASSERT_TRUE(game.WaitForSettled());
    game.Shot(QStringLiteral("06-name"));
    // Return in the name box is Next.
    ASSERT_TRUE(game.Step({QStringLiteral("Return")}, QStringLiteral("07-rule-settings")));
    // From the computer level past the rows and the first buttons to Next.
    QStringList tabs;
    for (int i = 0; i < 8; ++i) tabs << QStringLiteral("Tab");
    game.Keys(tabs);
    ASSERT_TRUE(game.WaitForSettled());
    game.Shot(QStringLiteral("08-rule-settings-next"));
    ASSERT_TRUE(game.Step({QStringLiteral("space")}, QStringLiteral("09-fleet-formation")));
    // The fleet formation has the help pane at the bottom right, in the deep panel colour.
    const QImage& shown = game.Shown();
    const QColor help(shown.pixel(shown.width() - 20, shown.height() - 20));
    EXPECT_LT(std::abs(help.red() - 5) + std::abs(help.green() - 40) + std::abs(help.blue() - 120), 20)
        << help.name().toStdString();

    // Three ships down the first column of the 5 by 5 sea (a hidden reef
    // moves one a column right): the first arrow puts the pointer on R1C1,
    // Down moves it a row. After each ship the list has the keyboard again.
    ASSERT_TRUE(game.Step({QStringLiteral("Down")}, QStringLiteral("10-destroyer-card")));
    ASSERT_TRUE(game.Step({QStringLiteral("Up")}, QStringLiteral("11-battleship-card")));
    ASSERT_TRUE(PlaceShip(QStringLiteral("Right"), QStringLiteral("12-battleship")));
    ASSERT_TRUE(game.Step({QStringLiteral("Down")}, QStringLiteral("13-destroyer-card")));
    ASSERT_TRUE(PlaceShip(QStringLiteral("Down"), QStringLiteral("14-destroyer")));
    ASSERT_TRUE(game.Step({QStringLiteral("Down")}, QStringLiteral("15-submarine-card")));
    ASSERT_TRUE(PlaceShip(QStringLiteral("Down"), QStringLiteral("16-submarine")));
    // Return is OK once the fleet is full, then "Yes", also after System
    // Config has been opened over the question and cancelled.
    ASSERT_TRUE(game.Step({QStringLiteral("Return")}, QStringLiteral("17-fleet-question")));
    ASSERT_TRUE(ConfigOpenedAndCancelled(QStringLiteral("17-fleet-question")));
    game.Keys({QStringLiteral("Return")});
    // The battle asks for its start and waits: its question is told once the
    // rival's fleet is made, which a busy machine may take a while over (the
    // window stays still meanwhile, and a Return then is lost).
    ASSERT_TRUE(game.WaitForShownText(QStringLiteral("Enter key to start this battle."), 60000));
    ASSERT_TRUE(game.WaitForStill(1000));
    game.Shot(QStringLiteral("18-start-question"));
    ASSERT_TRUE(game.Step({QStringLiteral("Return")}, QStringLiteral("19-battle")));

    // The computer may move first; then the first ship's menu, Resign, and
    // up from "No" to "Yes". The map still takes the keys after Config.
    ASSERT_TRUE(ConfigOpenedAndCancelled(QStringLiteral("19-battle"), true));
    ASSERT_TRUE(OpenFirstShipMenu());
    ASSERT_TRUE(game.WaitForSettled());
    game.Shot(QStringLiteral("20-ship-menu"));
    ASSERT_TRUE(game.Step({QStringLiteral("r")}, QStringLiteral("21-resign-question")));
    game.Keys({QStringLiteral("Up"), QStringLiteral("Return")});
    ASSERT_TRUE(WaitForProgram([this] { return PanelShare(game.Grab()) > 65; }, 20000));
    ASSERT_TRUE(game.WaitForStill(1000));
    game.Shot(QStringLiteral("22-result"));

    // The statistics toggle has the focus, so a stray Return loses nothing;
    // "Save Log" is next. Config opened and cancelled leaves them so.
    ASSERT_TRUE(ConfigOpenedAndCancelled(QStringLiteral("22-result")));
    EXPECT_TRUE(LogFiles().isEmpty());
    game.Keys({QStringLiteral("Return")});
    ASSERT_TRUE(game.WaitForSettled());
    EXPECT_TRUE(LogFiles().isEmpty());
    EXPECT_GT(PanelShare(game.Grab()), 65) << "the result is shown";
    game.Keys({QStringLiteral("Tab")});
    ASSERT_TRUE(game.Step({QStringLiteral("space")}, QStringLiteral("23-log-saved"), 20000, 200));
    ASSERT_TRUE(WaitForProgram([this] { return !LogFiles().isEmpty(); }, 10000));
    // The saved button gives the focus on to "Replay"; "Exit" is next.
    game.Keys({QStringLiteral("Tab"), QStringLiteral("space")});
    // The window keeps the size it started with: the sunset takes a smaller share.
    const bool isTitle = WaitForProgram([this] { return WarmShare(game.Grab()) >= 1; }, 20000);
    if (!isTitle) game.Grab().save(game.ShotPath(QStringLiteral("24-title-again-timeout")));
    ASSERT_TRUE(isTitle) << "warm share " << WarmShare(game.Grab());
    ASSERT_TRUE(game.WaitForSettled());
    game.Shot(QStringLiteral("24-title-again"));

    // Out through the System menu: Quit, then Yes.
    ASSERT_TRUE(game.Step({QStringLiteral("alt+s")}, QStringLiteral("25-system-menu")));
    game.Keys({QStringLiteral("q")});
    const QString question = game.FindWindow(QStringLiteral("^Quit Marevane$"));
    ASSERT_FALSE(question.isEmpty());
    ASSERT_TRUE(WaitForProgram([&] { return IsPainted(game.Grab(question)); }, 10000));
    game.Grab().save(game.ShotPath(QStringLiteral("26-quit-question")));
    game.Keys({QStringLiteral("alt+y")});
    EXPECT_TRUE(game.WaitForExit());
    EXPECT_TRUE(game.StandardErrorFaults().isEmpty()) << game.StandardError().toStdString();

    // One log, named by its time, telling the battle and both statistics.
    const QStringList logs = LogFiles();
    ASSERT_EQ(logs.size(), 1) << logs.join(' ').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Marevane-\\d{14}\\.log$")).match(logs.front()).hasMatch())
        << logs.front().toStdString();
    const QString text = ProgramDriver::ReadFile(QDir(game.LogFolder()).filePath(logs.front()));
    for (const char* part : {"Tester", "COM", "Tester resigned.", "Battle End:", " wins!",
                             "<<The Current Battle Statistics>>", "<<The All Play Statistics>>"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part << "\n" << text.toStdString();
    for (const char* block : {"[Tester's Battle Statistics]", "[COM's Battle Statistics]"})
        EXPECT_EQ(text.count(QLatin1String(block)), 2) << block;
}

// The OpenGL driver the program has loaded, as its memory map names it.
bool HasOpenGLDriver(const ProgramDriver& game)
{
    const QString maps =
        ProgramDriver::ReadFile(QStringLiteral("/proc/%1/maps").arg(game.Process().processId()));
    return maps.contains(QLatin1String("libGLX_mesa")) || maps.contains(QLatin1String("_dri.so")) ||
           maps.contains(QLatin1String("libgallium"));
}

TEST(MenuFlowOpenGLTest, StartedWithoutOpenGLTheMenuTurnsItOnForTheNextScreensAndTheirFieldsPaintCleanly)
{
    ProgramDriver game{QStringLiteral(MAREVANE_PROGRAM),
                       QStringLiteral(MAREVANE_SHOT_DIR "/opengl-from-menu")};
    game.SetIni(QStringLiteral("OpenGL"), QStringLiteral("false"));
    ASSERT_TRUE(game.Start());
    // Without OpenGL the start does not load the driver.
    EXPECT_FALSE(HasOpenGLDriver(game));
    game.Shot(QStringLiteral("01-title"));

    // Graphics > Enable OpenGL, then a screen not seen yet: its views are new.
    ASSERT_TRUE(game.Step({QStringLiteral("alt+g")}, QStringLiteral("02-graphics-menu"), 20000, 200));
    game.Keys({QStringLiteral("o")});
    ASSERT_TRUE(game.WaitForSettled());
    ASSERT_TRUE(game.Step({QStringLiteral("Return")}, QStringLiteral("03-modes")));
    ASSERT_TRUE(game.Step({QStringLiteral("Down")}, QStringLiteral("04-versus-focused")));
    ASSERT_TRUE(game.Step({QStringLiteral("Return")}, QStringLiteral("05-versus")));
    ASSERT_TRUE(game.Step({QStringLiteral("Return")}, QStringLiteral("06-player-settings")));
    EXPECT_TRUE(HasOpenGLDriver(game));
    // The name typed in, its cursor blinking a while.
    game.TypeText(QStringLiteral("Tester"));
    ASSERT_TRUE(game.WaitForStill(1200));
    game.Shot(QStringLiteral("07-name"));
    const QString errors = game.StandardError();
    EXPECT_FALSE(errors.contains(QLatin1String("OpenGL is not available"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QLatin1String("Unsupported composition mode"))) << errors.toStdString();
    EXPECT_TRUE(game.StandardErrorFaults().isEmpty()) << errors.toStdString();
    game.Kill();
}

// A settings file of about 1,800 bytes: the game's nine keys amid notes of
// the player's, which a save keeps.
QByteArray PaddedIni(const QString& logFolder)
{
    QByteArray text = "; The settings of Marevane. The game rewrites the keys of [SystemConfig]\n"
                      "; when a setting changes in its menus, and keeps every other line of this\n"
                      "; file as it stands: these notes, and the group below.\n"
                      ";\n"
                      "; Sound, BGM and SE are volumes from 0 to 100; MuteBGM, MuteSE, OpenGL and\n"
                      "; Animation are true or false; LogPath is the folder of the battle logs.\n"
                      "[SystemConfig]\n"
                      "Sound=0\nBGM=0\nSE=0\nMuteBGM=true\nMuteSE=true\nOpenGL=true\nAnimation=true\n"
                      "LogPath=" +
                      logFolder.toUtf8() + "\nLanguage=1\n\n[Notes]\n";
    for (int line = 1; text.size() < 1800; ++line)
        text += "Note" + QByteArray::number(line).rightJustified(2, '0') +
                "=kept by every save of the settings\n";
    return text;
}

// Under a 1 KB limit on file size (as `ulimit -f 1` sets), in a folder
// whose settings file is larger: the game starts (its OpenGL driver's
// shader cache, new in the program's own folder, cannot be written either)
// and shows its title; a setting changed from the menu cannot be saved, and
// the notice says why in the system's words, the file left byte for byte.
TEST(MenuFlowFileSizeLimitTest, TheGameStartsAndAChangedSettingIsToldUnsavedWithTheReasonAndTheFileKept)
{
    ProgramDriver game{QStringLiteral(MAREVANE_PROGRAM),
                       QStringLiteral(MAREVANE_SHOT_DIR "/file-size-limit")};
    const QByteArray ini = PaddedIni(game.LogFolder());
    ASSERT_GT(ini.size(), 1024);
    game.SetIniText(ini);
    game.SetFileSizeLimit(1024);
    // The OpenGL driver's shader cache goes to the program's own XDG cache,
    // new, so that the start writes to it rather than to the tests' shared one.
    game.SetEnvironment(QStringLiteral("MESA_SHADER_CACHE_DIR"), QString());
    game.SetEnvironment(QStringLiteral("MESA_SHADER_CACHE_DISABLE"), QString());
    ASSERT_TRUE(game.Start()) << game.StandardError().toStdString();
    game.Shot(QStringLiteral("01-title"));
    EXPECT_GE(WarmShare(game.Shown()), 1) << "not the title";
    // The settings are read under the limit (before, handing them to Qt
    // wrote them to a file in memory, which the limit refused); any other
    // notice of the start is closed first.
    EXPECT_FALSE(game.StandardError().contains(QLatin1String("could not be read")))
        << game.StandardError().toStdString();
    ASSERT_TRUE(CloseStartNotices(game));

    // Graphics > Enable Animation: the notice comes as a window of its own,
    // one the menu's was not.
    const int windows = static_cast<int>(game.TopWindows().size());
    ASSERT_TRUE(game.Step({QStringLiteral("alt+g")}, QStringLiteral("02-graphics-menu"), 20000, 200));
    QStringList withMenu;
    ASSERT_TRUE(WaitForProgram(
        [&] {
            withMenu = game.TopWindows();
            return withMenu.size() > windows;
        },
        10000));
    game.Keys({QStringLiteral("a")});
    QString notice;
    const bool shown = WaitForProgram(
        [&] {
            notice.clear();
            for (const QString& window : game.TopWindows())
                if (!withMenu.contains(window)) notice = window;
            return !notice.isEmpty() && IsPainted(game.Grab(notice));
        },
        20000);
    game.Grab(notice.isEmpty() ? game.Window() : notice).save(game.ShotPath(QStringLiteral("03-notice")));
    ASSERT_TRUE(shown) << game.StandardError().toStdString();
    // Its text as the program wrote it to its error output.
    ASSERT_TRUE(WaitForProgram(
        [&] { return game.StandardError().contains(QLatin1String("could not be saved")); }, 10000));
    const QStringList told =
        game.StandardError().split(QLatin1Char('\n')).filter(QStringLiteral("could not be saved"));
    ASSERT_EQ(told.size(), 1) << game.StandardError().toStdString();
    EXPECT_TRUE(told.front().contains(QLatin1String(": File too large"))) << told.front().toStdString();

    EXPECT_EQ(game.Process().state(), QProcess::Running);
    QFile file(game.FilePath(QStringLiteral("Marevane.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ini);
    // No temporary file of the save is left beside it.
    EXPECT_EQ(FilesBesideTheSettings(game), QStringList{QStringLiteral("Marevane.ini")});
    EXPECT_TRUE(game.StandardErrorFaults().isEmpty()) << game.StandardError().toStdString();
}

// A settings file with values the game cannot read (a list of two billion
// items, as a damaged disk or a value pasted from elsewhere may leave; a
// picture; a date and time in a zone no system has), in a group of a name
// in two scripts, after a comment: the game starts, names the keys at the
// start, and a setting changed from the menu changes its line alone.
// Before, Qt's reader threw at the first setting changed, the picture ended
// the game as it started (no application yet), and the date and time ended
// it at the save.
TEST(MenuFlowCorruptSettingsTest, TheGameStartsNamesTheKeyAndAChangedSettingKeepsEveryOtherByte)
{
    ProgramDriver game{QStringLiteral(MAREVANE_PROGRAM),
                       QStringLiteral(MAREVANE_SHOT_DIR "/corrupt-settings")};
    // A zone id naming a named pipe: a reader that opened it would wait for
    // a writer for ever.
    const QString pipe = game.FilePath(QStringLiteral("zone-pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QByteArray pipeZone =
        Marevane::Testing::DateTimeInZone(Marevane::Testing::ZoneIdOfFile(QFile::encodeName(pipe)));
    const QByteArray ini =
        "; my settings, Zo\xc3\xab's\r\n[SystemConfig]\r\n"
        "Sound=0\r\nBGM=0\r\nSE=0\r\nMuteBGM=true\r\nMuteSE=" +
        pipeZone + "\r\nOpenGL=true\r\nAnimation=true\r\nLogPath=" + game.LogFolder().toUtf8() +
        "\r\nLanguage=1\r\n\r\n[Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac]\r\nplayer=Zo\xc3\xab\r\n"
        "window=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\r\n"
        "icon=@Variant(\\0\\0\\0\\x41\\0\\0\\0\\0)\r\n"
        "zone=@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x8a\\xd2\\x5&T7\\x3\\0\\0\\0\\x4\\0x\\0y)\r\n"
        "when=a, @DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x8a\\xd2\\x5&T7\\x3\\0\\0\\0\\x4\\0x\\0y)\r\n"
        "pipe=" +
        pipeZone + "\r\ntype=" + Marevane::Testing::TypeByName(127, Marevane::Testing::NestedTypeName(5000)) +
        "\r\n";
    game.SetIniText(ini);
    ASSERT_TRUE(game.Start()) << game.StandardError().toStdString();
    // Only the setting the game could not read is named: the values of keys
    // it does not use are never read.
    const QString named = QStringLiteral("holds values the game could not read: \"MuteSE\" in group "
                                         "\"SystemConfig\". Each reads as if it were missing");
    ASSERT_TRUE(WaitForProgram([&] { return game.StandardError().contains(named); }, 20000))
        << game.StandardError().toStdString();
    game.Shot(QStringLiteral("01-start-notice"));
    ASSERT_TRUE(CloseStartNotices(game));
    game.Shot(QStringLiteral("02-title"));

    // Graphics > Enable Animation: the one line changes, nothing is told.
    ASSERT_TRUE(game.Step({QStringLiteral("alt+g")}, QStringLiteral("03-graphics-menu"), 20000, 200));
    game.Keys({QStringLiteral("a")});
    QByteArray after = ini;
    after.replace("Animation=true", "Animation=false");
    QByteArray text;
    const bool saved = WaitForProgram(
        [&] {
            QFile file(game.FilePath(QStringLiteral("Marevane.ini")));
            text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return text == after;
        },
        20000);
    EXPECT_TRUE(saved) << text.toStdString();
    ASSERT_TRUE(game.WaitForSettled());
    game.Shot(QStringLiteral("04-saved"));
    EXPECT_EQ(game.StandardError().count(named), 1) << game.StandardError().toStdString();
    EXPECT_FALSE(game.StandardError().contains(QLatin1String("saved"))) << game.StandardError().toStdString();
    EXPECT_EQ(game.Process().state(), QProcess::Running);
    EXPECT_EQ(FilesBesideTheSettings(game), QStringList{QStringLiteral("Marevane.ini")});
    EXPECT_TRUE(game.StandardErrorFaults().isEmpty()) << game.StandardError().toStdString();
}

// A click at a point of the program's main window; the pointer then goes
// back to the menu bar, away from the screens' rows.
void ClickAt(const ProgramDriver& game, int x, int y)
{
    XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), game.Window(), QString::number(x),
             QString::number(y)});
    XDoTool({QStringLiteral("click"), QStringLiteral("1")});
    XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), game.Window(), QStringLiteral("700"),
             QStringLiteral("8")});
}

// The notices the program has shown after its first `shown` texts, in a
// window or on a screen, one a line.
std::string NoticesAfter(const ProgramDriver& game, int shown = 0)
{
    const QStringList notices =
        game.ShownTexts().mid(shown).filter(QRegularExpression(QStringLiteral("^notice: ")));
    return notices.join(QLatin1Char('\n')).toStdString();
}

QByteArray SettingsText(const ProgramDriver& game)
{
    QFile file(game.FilePath(QStringLiteral("Marevane.ini")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where the System Config screen has the log path's line edit and OK, in
// the window as it starts (720 by 622).
constexpr int LogPathX = 575;
constexpr int LogPathY = 231;
constexpr int OkX = 400;
constexpr int OkY = 340;

// A log folder whose name holds the mark of a typed value ("@DateTime(",
// "@Variant(") is a name like any other: the start reads it without a word,
// OK on the System Config saves another such folder on its own line, and the
// next start reads that back. Before, the start named the value as one it
// could not read, and OK refused to save it as one that would not read back.
TEST(MenuFlowLogPathTest, AFolderNamedWithATypedValueMarkIsSavedInPlaceAndReadBackAtTheNextStart)
{
    ProgramDriver game{QStringLiteral(MAREVANE_PROGRAM), QStringLiteral(MAREVANE_SHOT_DIR "/log-path")};
    const QString first = game.FilePath(QStringLiteral("x @DateTime(1)"));
    const QString second = game.FilePath(QStringLiteral("y @Variant(2)"));
    ASSERT_TRUE(QDir().mkpath(first) && QDir().mkpath(second));
    const QByteArray ini = PaddedIni(first);
    game.SetIniText(ini);
    ASSERT_TRUE(game.Start()) << game.StandardError().toStdString();
    game.Shot(QStringLiteral("01-title"));
    EXPECT_EQ(NoticesAfter(game), "");
    ASSERT_TRUE(CloseStartNotices(game));

    // System > Config; the line edit's help names the folder read; its text
    // is replaced by typing, and OK takes it back to the title.
    ASSERT_TRUE(game.Step({QStringLiteral("alt+s")}, QStringLiteral("02-system-menu"), 20000, 200));
    ASSERT_TRUE(game.Step({QStringLiteral("c")}, QStringLiteral("03-config")));
    const QString help = QStringLiteral("message: Current Log Path: ");
    ClickAt(game, LogPathX, LogPathY);
    EXPECT_TRUE(game.WaitForShownText(help + first)) << game.ShownTexts().join('\n').toStdString();
    game.Keys({QStringLiteral("ctrl+a")});
    game.TypeText(second);
    ASSERT_TRUE(game.WaitForSettled());
    game.Shot(QStringLiteral("04-typed"));
    const int shown = static_cast<int>(game.ShownTexts().size());
    ClickAt(game, OkX, OkY);
    ASSERT_TRUE(game.WaitForChange());
    game.Shot(QStringLiteral("05-saved"));
    EXPECT_EQ(NoticesAfter(game, shown), "");
    QByteArray saved = ini;
    saved.replace("LogPath=" + first.toUtf8() + '\n', "LogPath=" + second.toUtf8() + '\n');
    EXPECT_EQ(SettingsText(game).toStdString(), saved.toStdString());
    EXPECT_EQ(FilesBesideTheSettings(game), QStringList{QStringLiteral("Marevane.ini")});

    // Out through System > Quit, Yes; then a start on the file as the game
    // left it (the driver writes the file anew at each start).
    ASSERT_TRUE(CloseStartNotices(game));
    ASSERT_TRUE(game.Step({QStringLiteral("alt+s")}, QStringLiteral("06-system-menu"), 20000, 200));
    game.Keys({QStringLiteral("q")});
    const QString question = game.FindWindow(QStringLiteral("^Quit Marevane$"));
    ASSERT_FALSE(question.isEmpty());
    ASSERT_TRUE(WaitForProgram([&] { return IsPainted(game.Grab(question)); }, 10000));
    game.Keys({QStringLiteral("alt+y")});
    ASSERT_TRUE(game.WaitForExit());
    EXPECT_TRUE(game.StandardErrorFaults().isEmpty()) << game.StandardError().toStdString();
    game.SetIniText(SettingsText(game));
    ASSERT_TRUE(game.Start()) << game.StandardError().toStdString();
    EXPECT_EQ(NoticesAfter(game), "");
    ASSERT_TRUE(CloseStartNotices(game));
    ASSERT_TRUE(game.Step({QStringLiteral("alt+s")}, QStringLiteral("07-system-menu"), 20000, 200));
    ASSERT_TRUE(game.Step({QStringLiteral("c")}, QStringLiteral("08-config-again")));
    // The pointer on the line edit brings its help.
    XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), game.Window(),
             QString::number(LogPathX), QString::number(LogPathY)});
    EXPECT_TRUE(game.WaitForShownText(help + second)) << game.ShownTexts().join('\n').toStdString();
    ASSERT_TRUE(game.WaitForSettled());
    game.Shot(QStringLiteral("09-log-path-help"));
    EXPECT_TRUE(game.StandardErrorFaults().isEmpty()) << game.StandardError().toStdString();
}

// Drives a tiny program in the game's place that writes `errorLine` to its
// error output and ends, without a window.
void DriveProgramThatWrites(const char* errorLine)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile program(folder.filePath(QStringLiteral("program")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write(QByteArray("#!/bin/sh\necho '") + errorLine + "' >&2\n");
    program.close();
    program.setPermissions(program.permissions() | QFile::ExeOwner);
    ProgramDriver driver(program.fileName(), folder.filePath(QStringLiteral("shots")));
    EXPECT_FALSE(driver.Start(10000));
    ASSERT_TRUE(WaitForProgram([&] { return driver.Process().state() == QProcess::NotRunning; }, 10000));
}

// A sanitizer's report of the driven program fails the test, though the
// test never looked at its output; other error output does not.
TEST(ProgramDriverTest, AReportOfTheDrivenProgramFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(DriveProgramThatWrites("WARNING: ThreadSanitizer: data race (pid=1)"),
                            "a sanitizer reported");
    EXPECT_NONFATAL_FAILURE(DriveProgramThatWrites("==1==ERROR: AddressSanitizer: heap-use-after-free"),
                            "a sanitizer reported");
    DriveProgramThatWrites("QOpenGLContext::makeCurrent() failed");
}

} // namespace

int main(int argc, char** argv)
{
    ProgramDriver::PlatformForTests();
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
