/*
 * Tests the battle logger: the English sentence it writes for each kind of record, the header and
 * mark of each entry, the per-line ship cache, the end-of-battle block with farewells and scores,
 * and the escaping of control and invisible characters from names and texts. Records come from
 * small helpers around one shape: two sides, one acting ship, and each side's ships kept per unit
 * id in the action. Logs are numbered from the newest, so GetLogText(1) is the last entry added.
 * The file tests share a fixture with a fixed clock, so file names and error texts are known in
 * advance. They use the fault hook from FileSave to make writes fail as on a full disk.
 */
#include "model/Logger.h"
#include "model/BattleCodes.h"
#include "model/FileSave.h"
#include "model/TextUtil.h"
#include "model/settings/SystemConfig.h"
#include "tests/model/settings/LogFolderCases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

using namespace Marevane;

namespace {

// The host id is set apart because team mates are matched by it: TeamMates of {200} names the
// second side here, and {300} the third.
UnitProfile Side(std::uint32_t id, const std::wstring& name, std::uint64_t host)
{
    UnitProfile side(id, UnitAuto, 0, name, L"");
    side.HostId = host;
    return side;
}

// A live ship with 3 hit points and normal status and condition; cases set LastEvent, MineHits,
// PendingStatus or the flagship flag on top.
ShipProfile Ship(std::uint32_t unit, std::uint32_t id, ShipType type)
{
    ShipProfile ship;
    ship.UnitId = unit;
    ship.ShipId = id;
    ship.Type = type;
    ship.Status = ShipStatusNormal;
    ship.Condition = ShipStatusNormal;
    ship.Hp = 3;
    return ship;
}

// A record of two sides, Alice (0) and Bob (1), in round 2, turn 1, whose
// kind-1 action is Alice's command with her destroyer No.1.
ResultMessage Record(std::uint32_t command, MessageCode code = BattleCode::CommandSuccess)
{
    ResultMessage record;
    record.Code = code;
    record.Units = {Side(0, L"Alice", 100), Side(1, L"Bob", 200)};
    record.Sender = record.Units[0];
    record.Order = {2, 1};
    record.Time = 90000;
    ActionInfo action;
    action.Kind = 1;
    action.Command = command;
    action.UnitId = 0;
    action.ShipId = 1;
    action.ShipType = ShipTypeDestroyer;
    action.Direction = DirectionNorth;
    action.Distance = 2;
    action.Target = MapPos(3, 4);
    // Ships is keyed by unit id; Own and Bobs index into it, and a case may erase a key to leave a
    // side out.
    action.Ships[0] = {Ship(0, 1, ShipTypeDestroyer)};
    action.Ships[1] = {Ship(1, 1, ShipTypeBattleship), Ship(1, 2, ShipTypeSubmarine)};
    record.Actions.push_back(action);
    return record;
}

// Returned by reference so a case can change the acting ship before the record is logged.
ShipProfile& Own(ResultMessage& record)
{
    return record.Actions[0].Ships[0][0];
}

ShipProfile& Bobs(ResultMessage& record, std::size_t i)
{
    return record.Actions[0].Ships[1][i];
}

// The event text without its header line.
QString Body(CLoggerImpl& logger, const ResultMessage& record)
{
    // The header ends at the first ":\n"; everything after it is the sentence text the cases
    // compare.
    const QString text = logger.MakeEventText(record);
    return text.mid(text.indexOf(QStringLiteral(":\n")) + 2);
}

// Make builds the record when the case runs, so every case starts from a fresh Record and changes
// only its own copy.
struct SentenceCase {
    const char* Name;
    std::function<ResultMessage()> Make;
    const char* Expected;
};

} // namespace

TEST(Logger, SentencePerCommand)
{
    // Each case varies only the command, the code, or a field of one ship, and the expected text
    // is matched exactly, trailing spaces included.
    const std::vector<SentenceCase> cases = {
        {"attack hit",
         [] {
             auto r = Record(CommandAttack);
             Bobs(r, 1).LastEvent = 2;
             return r;
         },
         "Alice attacked on the Panel R3C4.\n\nThis attack hit Bob's ship. "},
        {"attack miss with a splash",
         [] {
             auto r = Record(CommandAttack);
             // Whether the attack hit follows the other side's ship's LastEvent: 2 in the case
             // above gives the hit clause, 4 here the miss with a splash, 3 below the sinking.
             Bobs(r, 0).LastEvent = 4;
             return r;
         },
         "Alice attacked on the Panel R3C4.\n\nThis attack didn't hit Bob's ship.\nBob's No.1 Battleship "
         "found a "
         "splash."},
        {"attack sinks the flagship",
         [] {
             auto r = Record(CommandAttack);
             Bobs(r, 0).LastEvent = 3;
             Bobs(r, 0).IsFlagship = true;
             return r;
         },
         "Alice attacked on the Panel R3C4.\n\nThis attack hit Bob's ship. The Flagship Battleship was "
         "sunk."},
        {"move seen", [] { return Record(CommandMove); },
         "Alice's No.1 Destroyer moved to North by 2 panels."},
        {"move hidden",
         [] {
             auto r = Record(CommandMove);
             // With the acting ship in stealth, the sentence leaves out direction and distance.
             Own(r).Status = ShipStatusStealth;
             return r;
         },
         "Alice's No.1 Destroyer moved."},
        {"move into a mine",
         [] {
             auto r = Record(CommandMove);
             // The mine hit names the mover's own side as victim, and LastEvent 3 adds the
             // sinking.
             Own(r).MineHits[0].VictimUnitId = 0;
             Own(r).MineHits[0].IsExploded = true;
             Own(r).LastEvent = 3;
             return r;
         },
         "Alice's No.1 Destroyer moved to North by 2 panels.\nBut it hit mine(s) during moving. No.1 "
         "Destroyer "
         "sunk."},
        {"move stopped by a reef",
         [] {
             auto r = Record(CommandMove);
             Own(r).LastEvent = 5;
             return r;
         },
         "Alice's No.1 Destroyer moved to North by 2 panels.\nBut it found a reef during moving."},
        {"mine", [] { return Record(CommandMine); }, "Alice's No.1 Destroyer laid a mine."},
        {"torpedo", [] { return Record(CommandTorpedo); }, "Alice's No.1 Destroyer fire a torpedo."},
        {"reinforce onto a mine",
         [] {
             auto r = Record(CommandReinforce);
             Own(r).MineHits[0].VictimUnitId = 0;
             Own(r).MineHits[0].IsExploded = true;
             Own(r).LastEvent = 3;
             return r;
         },
         "Alice sent a ship as reinforcement.\nBut it hit mine(s) at the destination. Destroyer sunk."},
        {"resign",
         [] {
             auto r = Record(CommandResign);
             // The resign sentence needs the sender marked resigned, not only the command.
             r.Sender.IsResigned = true;
             return r;
         },
         "Alice resigned."},
        {"change of flagship", [] { return Record(CommandChangeFlagship); }, "Alice changed the flagship."},
        {"time up", [] { return Record(CommandPass, 10); }, "Alice's time is up."},
        {"pass", [] { return Record(CommandPass, 89); },
         "Alice had nothing to do for being unable to input a command."},
        {"already lost",
         [] {
             // Same pass code as the case above; SecondCode Lost turns the sentence into the
             // already-lost one.
             auto r = Record(CommandPass, 89);
             r.SecondCode = OutcomeCode::Lost;
             return r;
         },
         "Alice has already lost."},
        {"torpedo exploding at turn end",
         [] {
             auto r = Record(CommandPass, 89);
             // A kind-2 action after the main one adds the torpedo's explosion at its target, then
             // the hit clause from the hit ship's LastEvent.
             ActionInfo blast;
             blast.Kind = 2;
             blast.Command = CommandTorpedo;
             blast.Target = MapPos(2, 2);
             blast.Ships[1] = {Ship(1, 2, ShipTypeSubmarine)};
             blast.Ships[1][0].LastEvent = 2;
             r.Actions.push_back(blast);
             return r;
         },
         "Alice had nothing to do for being unable to input a command.\nAlice's torpedo exploded on the "
         "panel "
         "R2C2.\nThis attack hit Bob's ship. "},
        {"turn-end changes",
         [] {
             auto r = Record(CommandMine);
             ActionInfo end;
             // A kind-3 action lists turn-end changes. PendingStatus 1 gives "dived".
             // PendingStatus and Condition 5 give "ran out of fuel", and the flagship flag adds
             // its sinking. SecondCode OutOfFuel adds the closing line.
             end.Kind = 3;
             end.Ships[0] = {Ship(0, 1, ShipTypeDestroyer), Ship(0, 2, ShipTypeSubmarine),
                             Ship(0, 3, ShipTypeOiler)};
             end.Ships[0][1].PendingStatus = 1;
             end.Ships[0][2].PendingStatus = 5;
             end.Ships[0][2].Condition = 5;
             end.Ships[0][2].IsFlagship = true;
             r.Actions.push_back(end);
             r.SecondCode = OutcomeCode::OutOfFuel;
             return r;
         },
         "Alice's No.1 Destroyer laid a mine.\n\nAlice's No.2 Submarine dived.\nAlice's No.3 Oiler ran out "
         "of "
         "fuel. The Flagship Oiler sunk.\nAll players ran out of fuel."},
    };
    // A fresh logger per case keeps earlier entries out of the next case's text.
    for (const auto& c : cases) {
        CLoggerImpl logger;
        EXPECT_EQ(Body(logger, c.Make()).toStdString(), c.Expected) << c.Name;
    }
}

TEST(Logger, HeaderNamesRoundTurnAndMarks)
{
    CLoggerImpl logger;
    ResultMessage record = Record(CommandMine);
    logger.AddEventLog(record);
    const QString text = logger.GetLogText(1);
    // The header opens with U+25C6 for round 2, turn 1 of side 0.
    EXPECT_TRUE(text.startsWith(QString(QChar(0x25C6)) + QStringLiteral("Round2 Turn1 (Time ")))
        << text.toStdString();
    // ":\n" closes the header, the same mark Body cuts at.
    EXPECT_TRUE(text.contains(QStringLiteral("):\n")));

    // Turn 2 of a side with an odd id gets the other mark.
    record.Order = {2, 2};
    logger.AddEventLog(record);
    // Index 1 already shows the newer entry, so numbering counts from the last one added.
    EXPECT_TRUE(logger.GetLogText(1).startsWith(QString(QChar(0x25C7))));
}

TEST(Logger, CacheKeepsCopiesOfTheShipsOfEachLine)
{
    CLoggerImpl logger;
    // The record lives on the heap so that reset really frees it before the cache is read.
    auto record = std::make_unique<ResultMessage>(Record(CommandAttack));
    Bobs(*record, 0).LastEvent = 3;
    logger.AddEventLog(*record);
    record.reset(); // the record may move or go; the cache must not care

    const CLogCache& cache = logger.GetCache();
    // One attack gives two cache lines, one per ship named: the acting ship first, then the hit
    // one, each with the fields it had when logged.
    ASSERT_EQ(cache.GetCount(), 2u);
    ASSERT_NE(cache.GetShip(0), nullptr);
    EXPECT_EQ(cache.GetShip(0)->UnitId, 0u); // the attacker
    ASSERT_NE(cache.GetShip(1), nullptr);
    EXPECT_EQ(cache.GetShip(1)->UnitId, 1u); // the ship that was hit
    EXPECT_EQ(cache.GetShip(1)->LastEvent, 3u);

    // A new turn state empties the cache; the reference from GetCache still reads the live cache.
    logger.AddTurnState(ProgressMessage());
    EXPECT_EQ(cache.GetCount(), 0u);
}

TEST(Logger, SideMissingFromTheActionIsSkipped)
{
    CLoggerImpl logger;
    ResultMessage record = Record(CommandAttack);
    record.Units.push_back(Side(2, L"Carol", 300)); // Carol's ships are not in the action
    ActionInfo end;
    end.Kind = 3; // and no side at all here
    record.Actions.push_back(end);
    // The logger must skip a side it cannot find in the action, and a kind-3 action with no sides
    // at all, rather than throw.
    EXPECT_NO_THROW(logger.AddEventLog(record));
    EXPECT_FALSE(logger.GetLogText(1).contains(QStringLiteral("Carol")));
}

TEST(Logger, TeamMatesAreNotReportedAsTargets)
{
    CLoggerImpl logger;
    ResultMessage record = Record(CommandAttack);
    record.Sender.TeamMates = {200}; // Bob is on Alice's team
    // Units[0] gets the same team list so both copies of the first side agree.
    record.Units[0] = record.Sender;
    // With the target side a team mate, nothing about its ships follows the attack line, only the
    // line's newline.
    EXPECT_EQ(Body(logger, record).toStdString(), "Alice attacked on the Panel R3C4.\n");
}

TEST(Logger, GetLogTextAnswersErrorTexts)
{
    CLoggerImpl logger;
    // With no entries both 0 and 1 give the empty-log text; only once an entry exists are 0 and a
    // too-large number told apart.
    EXPECT_EQ(logger.GetLogText(0).toStdString(), "There is no log now.");
    EXPECT_EQ(logger.GetLogText(1).toStdString(), "There is no log now.");
    logger.AddEventLog(Record(CommandMine));
    EXPECT_EQ(logger.GetLogText(0).toStdString(), "The specified value is invalid.");
    EXPECT_EQ(logger.GetLogText(2).toStdString(), "The log of this number does not exist.");
    EXPECT_TRUE(logger.GetLogText(1).endsWith(QStringLiteral("laid a mine.")));
    // Clear removes every entry, which brings back the empty-log answer.
    logger.Clear();
    EXPECT_EQ(logger.GetLogText(1).toStdString(), "There is no log now.");
}

namespace {

ResultMessage EndRecord(MessageCode second)
{
    // Four sides with distinct scores, the first side as sender, and the given second code.
    ResultMessage record;
    record.Code = BattleCode::BattleEnds;
    record.SecondCode = second;
    record.Units = {Side(0, L"Alice", 100), Side(1, L"Bob", 200), Side(2, L"Carol", 300),
                    Side(3, L"Dave", 400)};
    // A fraction, a whole number and a negative score show how each is printed: 12.5, 3 and -1
    // appear with no padding or trailing zeros.
    record.Units[0].Statistics[0].Score = 12.5;
    record.Units[1].Statistics[0].Score = 3;
    record.Units[2].Statistics[0].Score = 7.25;
    record.Units[3].Statistics[0].Score = -1;
    record.Sender = record.Units[0];
    return record;
}

} // namespace

TEST(Logger, EndBlockByJudgement)
{
    struct Case {
        const char* Name;
        MessageCode Second;
        bool Team;
        const char* Expected;
    };
    const std::vector<Case> cases = {
        {"wins", 0, false, "\nBattle End: Alice wins!"},
        {"team wins", 0, true, "\nBattle End: Alice & Carol wins!"},
        {"draw", 48, false, "\nBattle End: Draw."},
        {"on points", 49, false,
         "\nBattle End: Alice wins on points!\nAlice's Score = 12.5 pts  Bob's Score = 3 pts\nCarol's Score "
         "= 7.25 "
         "pts  Dave's Score = -1 pts"},
    };
    for (const auto& c : cases) {
        CLoggerImpl logger;
        ResultMessage record = EndRecord(c.Second);
        // 300 is the third side's host id, so the winner line joins that side to the sender's
        // name.
        if (c.Team) record.Sender.TeamMates = {300};
        // The end record goes in through Log with code 47 rather than AddEventLog, and becomes
        // entry 1.
        logger.Log(47, record);
        EXPECT_EQ(logger.GetLogText(1).toStdString(), c.Expected) << c.Name;
        // Two statistics texts plus two per side: 2 + 2 × 4 = 10 here.
        EXPECT_EQ(logger.GetStatisticsTexts().size(), 2u + 2u * record.Units.size()) << c.Name;
    }
}

TEST(Logger, EndBlockOfAnUndecidedBattleNamesNoWinner)
{
    CLoggerImpl logger;
    ResultMessage record = EndRecord(0);
    // A default sender names nobody, so a code 0 ending reads as undecided instead of a win.
    record.Sender = UnitProfile();
    logger.Log(47, record);
    EXPECT_EQ(logger.GetLogText(1).toStdString(), "\nBattle End: Undecided.");
}

TEST(Logger, FarewellOfTheResignedSideOnly)
{
    CLoggerImpl logger;
    // Bob resigned with 15 characters; Carol and Dave did not.
    ResultMessage resign = Record(CommandResign);
    resign.Units = EndRecord(0).Units;
    // The resignation is logged before the end record, and the end block then speaks for that
    // resigned side.
    resign.Sender = resign.Units[1];
    resign.Actions[0].UnitId = 1;
    logger.AddEventLog(resign);

    ResultMessage end = EndRecord(85);
    // The 15-character farewell under code 85 gives the "Poet!" line and then the closing
    // exchange.
    end.Command.Text = L"Farewell, dear!";
    logger.Log(47, end);
    EXPECT_EQ(
        logger.GetLogText(1).toStdString(),
        "\nBattle End: Alice wins!\nBob\"Farewell, dear!\" Poet!\nAlice\"Salve!\" Bob\"Vale!\" Bob died.");
}

TEST(Logger, FarewellLinesByLength)
{
    struct Case {
        MessageCode Second;
        const char* Tail;
    };
    const std::vector<Case> cases = {
        {84, "\nBob\"Bye\" \nAlice\"Salve!\" Bob\"Vale!\" Bob died."},
        {86, "\nBob\"Bye\" Bob died."},
    };
    // Two codes with the same three-character farewell: 84 keeps the exchange line, 86 ends right
    // after the farewell.
    for (const auto& c : cases) {
        CLoggerImpl logger;
        ResultMessage end = EndRecord(c.Second);
        // Only two sides remain, so the resigned second side is the only one that can speak.
        end.Units.resize(2);
        end.Units[1].IsResigned = true; // no resignation logged: the resigned side speaks
        end.Command.Text = L"Bye";
        logger.Log(47, end);
        EXPECT_EQ(logger.GetLogText(1).toStdString(), std::string("\nBattle End: Alice wins!") + c.Tail);
    }
}

// Names and a farewell as a peer may send them: no control character
// reaches the log's texts, and no forged line starts in them.
TEST(Logger, ControlCharactersOfNamesAndFarewellsAreEscaped)
{
    // The farewell carries an escape sequence, a newline followed by a fake round header, a bell,
    // and an emoji with its variation selector.
    const std::wstring farewell = L"\x1b[2J\n◆Round9 X\a\u2764\uFE0F";
    CLoggerImpl logger;
    ResultMessage resign = Record(CommandResign);
    resign.Units = EndRecord(0).Units;
    resign.Units.resize(2);
    // The name mixes C0 controls, a NUL added apart because a literal would end at it, DEL, C1
    // controls, and invisible format characters inside and beyond the BMP.
    std::wstring name = L"B\x1b]0;pwned\a\r\nob";
    name += L'\0';
    name += L"\x7f\u0085\u009b\u061C\u2060\U000E0041";
    resign.Units[1].Name = name;
    resign.Sender = resign.Units[1];
    resign.Actions[0].UnitId = 1;
    logger.AddEventLog(resign);
    ResultMessage end = EndRecord(85);
    end.Units = resign.Units;
    end.Command.Text = farewell;
    logger.Log(47, end);

    const QString bob =
        QStringLiteral("B\\x1B]0;pwned\\x07\\x0D\\x0Aob\\x00\\x7F\\x85\\x9B\\u061C\\u2060\\U000E0041");
    const QString said = QStringLiteral("\\x1B[2J\\x0A◆Round9 X\\x07❤\\uFE0F");
    EXPECT_TRUE(logger.GetLogText(2).contains(bob + QStringLiteral(" resigned")))
        << logger.GetLogText(2).toStdString();
    EXPECT_EQ(logger.GetLogText(1), QStringLiteral("\nBattle End: Alice wins!\n") + bob +
                                        QStringLiteral("\"") + said +
                                        QStringLiteral("\" Poet!\nAlice\"Salve!\" ") + bob +
                                        QStringLiteral("\"Vale!\" ") + bob + QStringLiteral(" died."));
    // A text passes if it has no control character other than the line feed; it is read by code
    // point, so characters beyond the BMP are checked whole.
    const auto clean = [](const QString& text) {
        for (uint c : text.toUcs4()) {
            if (c != '\n' && IsControlCharacter(c)) return false;
        }
        return true;
    };
    // Every log entry, statistics text and cache line is checked, since the names reach each of
    // them.
    for (unsigned k = 1; k <= logger.GetLogCount(); ++k) {
        const QString text = logger.GetLogText(k);
        EXPECT_TRUE(clean(text)) << text.toStdString();
        // A literal newline before the fake header would start a line of its own; escaped, it
        // stays inside the farewell.
        EXPECT_FALSE(text.contains(QStringLiteral("\n◆Round9"))) << "a forged line: " << text.toStdString();
    }
    for (const QString& text : logger.GetStatisticsTexts()) EXPECT_TRUE(clean(text)) << text.toStdString();
    for (std::size_t i = 0; i < logger.GetCache().GetCount(); ++i)
        EXPECT_TRUE(clean(logger.GetCache().GetLine(i))) << logger.GetCache().GetLine(i).toStdString();
}

namespace {

class LogFile : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A fixed clock makes every saved file name and error text predictable.
        m_logger.SetClock([] { return QDateTime(QDate(2031, 4, 5), QTime(6, 7, 8)); });
    }

    // Four turns of two sides, each after a turn state of its own.
    void PlayTwoRounds(const std::vector<std::wstring>& boards)
    {
        // Text i falls in round i / 2 + 1 and turn i % 2 + 1: i = 0..3 gives 1-1, 1-2, 2-1, 2-2.
        // Each text follows a turn state of its own, whose board is empty where the list runs
        // short.
        for (std::size_t i = 0; i < 4; ++i) {
            ProgressMessage state;
            state.BoardText = i < boards.size() ? boards[i] : std::wstring();
            m_logger.AddTurnState(state);
            ResultMessage record = Record(CommandMine);
            record.Order = {static_cast<std::uint32_t>(i / 2 + 1), static_cast<std::uint32_t>(i % 2 + 1)};
            m_logger.AddEventLog(record);
        }
        ResultMessage end = EndRecord(0);
        // The end block keeps only the two sides that played.
        end.Units.resize(2);
        m_logger.Log(47, end);
    }

    QByteArray Read(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir m_dir;
    CLoggerImpl m_logger;
};

} // namespace

TEST_F(LogFile, NamedByDateAndNeverReplaced)
{
    PlayTwoRounds({});
    ASSERT_TRUE(m_logger.SaveLogFile(QStringLiteral("Marevane"), m_dir.path()));
    const QString first = m_logger.GetSavedPath();
    // The file name is the prefix, a dash and the clock's timestamp, placed in the folder given.
    EXPECT_EQ(first, m_dir.path() + QStringLiteral("/Marevane-20310405060708.log"));
    const QByteArray content = Read(first);

    // A second save in the same second keeps the first file.
    ASSERT_TRUE(m_logger.SaveLogFile(QStringLiteral("Marevane"), m_dir.path()));
    // A taken name gets "-2" before the extension instead of being replaced, and the first file
    // keeps its bytes.
    EXPECT_EQ(m_logger.GetSavedPath(), m_dir.path() + QStringLiteral("/Marevane-20310405060708-2.log"));
    EXPECT_EQ(Read(first), content);
    EXPECT_EQ(Read(m_logger.GetSavedPath()), content);
}

TEST_F(LogFile, Utf8WithoutBomWithLfAndBlankLinePerRound)
{
    PlayTwoRounds({L"board 1\r\n", L"board 2\n", L"board ★3\n", L"board 4\n"});
    ASSERT_TRUE(m_logger.SaveLogFile(QStringLiteral("Marevane"), m_dir.path()));
    const QByteArray bytes = Read(m_logger.GetSavedPath());
    ASSERT_GE(bytes.size(), 3);
    // No UTF-8 byte order mark at the start.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // The CRLF ending the first board comes out as LF.
    EXPECT_FALSE(bytes.contains('\r'));
    const QString text = QString::fromUtf8(bytes);
    EXPECT_TRUE(text.startsWith(QStringLiteral("board 1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("board ★3\n")));
    // Two sides: every second text closes its round with a blank line.
    EXPECT_EQ(text.count(QStringLiteral("laid a mine.\nboard")), 2);
    // Texts 1 and 3 are followed directly by a board. Text 2, which ends round 1, is followed by a
    // blank line and then the third board. Text 4 is followed by the end block.
    EXPECT_EQ(text.count(QStringLiteral("laid a mine.\n\nboard")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("\nBattle End: Alice wins!\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<<The All Play Statistics>>")));
}

TEST_F(LogFile, EmptyBoardTextIsSkipped)
{
    PlayTwoRounds({L"board 1\n", L"", L"board 3\n", L"board 4\n"});
    ASSERT_TRUE(m_logger.SaveLogFile(QStringLiteral("Marevane"), m_dir.path()));
    const QString text = QString::fromUtf8(Read(m_logger.GetSavedPath()));
    // Turn 3 still gets its own board; the pairing does not shift.
    EXPECT_TRUE(text.contains(QStringLiteral("laid a mine.\n\nboard 3\n")));
    // The empty second board writes nothing, yet the blank line after text 2 and the board before
    // text 4 stay in place.
    EXPECT_TRUE(text.contains(QStringLiteral("laid a mine.\nboard 4\n")));
}

TEST_F(LogFile, FolderSettingWithOrWithoutItsLastSlash)
{
    // An empty setting stays empty; any other gets exactly one trailing slash.
    EXPECT_EQ(CLoggerImpl::LogFolder(QString()), QString());
    EXPECT_EQ(CLoggerImpl::LogFolder(QStringLiteral("logs")), QStringLiteral("logs/"));
    EXPECT_EQ(CLoggerImpl::LogFolder(QStringLiteral("logs/")), QStringLiteral("logs/"));

    PlayTwoRounds({});
    const QString withSlash = m_dir.path() + QStringLiteral("/");
    ASSERT_TRUE(m_logger.SaveLogFile(QStringLiteral("Marevane"), withSlash));
    // A trailing slash given to SaveLogFile adds no extra folder: the file lands directly in the
    // temporary one.
    EXPECT_EQ(QFileInfo(m_logger.GetSavedPath()).absolutePath(), QFileInfo(m_dir.path()).absoluteFilePath());
}

// The log goes into the folder the checks accepted: before, a backslash
// was always read as '/', and a log meant for the folder "tb\" went into
// a "tb" beside it, or failed where there was none.
TEST_F(LogFile, TheLogLandsInTheFolderTheNameMeans)
{
    PlayTwoRounds({});
    // Each row builds its own folder layout; MeantLogFolder must agree with it, and SaveLogFile
    // must succeed exactly on accepted rows.
    for (const Testing::LogFolderCase& row : Testing::LogFolderCases()) {
        SCOPED_TRACE(row.What);
        const Testing::LogFolderLayout layout(row);
        ASSERT_TRUE(layout.IsValid());
        EXPECT_EQ(MeantLogFolder(layout.Name()), layout.Meant());
        const bool saved = m_logger.SaveLogFile(QStringLiteral("Marevane"), layout.Name());
        EXPECT_EQ(saved, layout.IsAccepted()) << m_logger.GetSaveError().toStdString();
        if (saved) {
            EXPECT_TRUE(layout.HasOneLogInTheMeantFolder()) << layout.Logs().join(' ').toStdString();
        } else {
            EXPECT_TRUE(layout.Logs().isEmpty());
            // A refused folder is reported as the name given, plus the file name and the system's
            // reason.
            EXPECT_EQ(m_logger.GetSaveError(),
                      layout.Name() +
                          QStringLiteral("/Marevane-20310405060708.log: No such file or directory"));
        }
    }
}

// A folder a check resolved is written into as named: the rule is not
// applied again, so a "logs\old" gone since does not send the log into
// a "logs/old" beside it.
TEST_F(LogFile, AResolvedFolderIsWrittenIntoAsNamed)
{
    PlayTwoRounds({});
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("logs/old")));
    const QString name = m_dir.path() + QStringLiteral("/logs\\old");
    // SaveLogFileInto takes the name as it stands: no folder is literally named "logs\old", so the
    // save fails and logs/old stays empty.
    EXPECT_FALSE(m_logger.SaveLogFileInto(QStringLiteral("Marevane"), name));
    EXPECT_EQ(m_logger.GetSaveError(),
              name + QStringLiteral("/Marevane-20310405060708.log: No such file or directory"));
    EXPECT_TRUE(QDir(m_dir.path() + QStringLiteral("/logs/old")).isEmpty());
    // The name read by the rule means "logs/old".
    ASSERT_TRUE(m_logger.SaveLogFile(QStringLiteral("Marevane"), name));
    // SaveLogFile reads the same name by the rule and writes into logs/old.
    EXPECT_EQ(m_logger.GetSavedPath(),
              m_dir.path() + QStringLiteral("/logs/old/Marevane-20310405060708.log"));
}

// The settings' folder is the one named, a U+FEFF at the start of a folder
// under the working directory included: Qt's conversion of a wide string
// would drop it as a byte order mark, and the log would go elsewhere.
TEST_F(LogFile, TheSettingsFolderIsTheOneNamed)
{
    PlayTwoRounds({});
    // The folder name starts with U+FEFF; the temporary folder becomes the working directory so
    // the relative setting resolves inside it.
    const QString folder = QChar(0xFEFF) + QStringLiteral("logs");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(folder));
    const QString was = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    // The settings object is shared by all tests, so the setting is cleared and the working
    // directory put back before any assertion can end the test early.
    CSystemConfig::GetInstance().LogPath = folder.toStdWString();
    const bool saved = m_logger.SaveLogFile(QStringLiteral("Marevane"));
    CSystemConfig::GetInstance().LogPath.clear();
    QDir::setCurrent(was);
    ASSERT_TRUE(saved) << m_logger.GetSaveError().toStdString();
    // Exactly one file sits in the folder whose name keeps its U+FEFF.
    EXPECT_EQ(QDir(m_dir.filePath(folder)).entryList(QDir::Files).size(), 1);
}

TEST_F(LogFile, UnwritableFolderGivesFalseWithPathAndReason)
{
    PlayTwoRounds({});
    const QString folder = m_dir.path() + QStringLiteral("/missing/deeper");
    EXPECT_FALSE(m_logger.SaveLogFile(QStringLiteral("Marevane"), folder));
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(m_logger.GetSavedPath().isEmpty());
    const QString error = m_logger.GetSaveError();
    // The error names the full path it tried, down to the timestamped file name.
    EXPECT_TRUE(error.startsWith(folder + QStringLiteral("/Marevane-"))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral(".log: No such file or directory"))) << error.toStdString();
}

TEST_F(LogFile, APeersBoardTextKeepsItsLinesWithoutItsControls)
{
    // The first board mixes a fullwidth bar, ESC, a square and CRLF; the second mixes a C1 CSI and
    // a bell.
    PlayTwoRounds({L"R1｜\x1b[2J■\r\n", L"R2｜\u009b31m\a\n", L"board 3\n", L"board 4\n"});
    ASSERT_TRUE(m_logger.SaveLogFile(QStringLiteral("Marevane"), m_dir.path()));
    const QByteArray bytes = Read(m_logger.GetSavedPath());
    // Controls become escape text while the line break stays a real LF, with the entry header on
    // the next line.
    EXPECT_TRUE(bytes.startsWith(QStringLiteral("R1｜\\x1B[2J■\n◆Round1 Turn1").toUtf8()))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(QStringLiteral("R2｜\\x9B31m\\x07\n◇Round1 Turn2").toUtf8()))
        << bytes.toStdString();
    // Multi-byte UTF-8 bytes are all 0x80 or above and pass this check, so it only catches raw C0
    // controls and DEL; the C1 character is covered by the expectation above.
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        EXPECT_TRUE(u == '\n' || (u >= 0x20 && u != 0x7F)) << int(u);
    }
}

TEST_F(LogFile, NothingLoggedWritesNoFile)
{
    ProgressMessage state;
    state.BoardText = L"board 1\n";
    m_logger.AddTurnState(state);
    // A turn state alone adds no entry, so there are no bytes to write.
    EXPECT_TRUE(m_logger.GetLogFileBytes().isEmpty());
    EXPECT_FALSE(m_logger.SaveLogFile(QStringLiteral("Marevane"), m_dir.path()));
    // Saving then fails with the empty-log text instead of a system reason, and nothing is
    // created.
    EXPECT_EQ(m_logger.GetSaveError(), QStringLiteral("There is no log now."));
    EXPECT_TRUE(m_logger.GetSavedPath().isEmpty());
    EXPECT_TRUE(
        QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(LogFile, TheFileHoldsExactlyTheBytesOfTheLog)
{
    PlayTwoRounds({L"board 1\n", L"board 2\n"});
    ASSERT_TRUE(m_logger.SaveLogFile(QStringLiteral("Marevane"), m_dir.path()));
    // The file holds the logger's bytes as they are, with nothing added or converted on writing.
    EXPECT_EQ(Read(m_logger.GetSavedPath()), m_logger.GetLogFileBytes());
}

// A disk that had 4 KB free: before, a 4,096-byte file cut mid-character
// stayed, reported as "Unknown error"; now nothing stays and the system's
// reason is given.
TEST_F(LogFile, AFullDiskLeavesNoFileAndSaysWhy)
{
    std::vector<std::wstring> boards;
    for (int i = 0; i < 4; ++i) {
        std::wstring board;
        // Forty lines per board of mostly three-byte characters push the log past two chunks, so a
        // cut after one chunk falls mid-file.
        for (int line = 0; line < 40; ++line) board += L"R1｜◆◇■□ 提督の艦隊\n";
        boards.push_back(board);
    }
    PlayTwoRounds(boards);
    ASSERT_GT(m_logger.GetLogFileBytes().size(), 2 * static_cast<int>(FileSaveChunk));
    // The hook fails every write from the given offset on: 0 fails the first write, FileSaveChunk
    // lets one chunk through and fails the next.
    for (std::size_t free : {std::size_t(0), FileSaveChunk}) {
        SetFileSaveFault([free](FileSaveStep step, std::size_t offset) {
            return step == FileSaveStep::Write && offset >= free ? ENOSPC : 0;
        });
        EXPECT_FALSE(m_logger.SaveLogFile(QStringLiteral("Marevane"), m_dir.path()));
        SetFileSaveFault({});
        // Both rounds expect the name without "-2", which holds only because a failed save leaves
        // nothing behind to take the name.
        EXPECT_EQ(m_logger.GetSaveError(),
                  m_dir.path() + QStringLiteral("/Marevane-20310405060708.log: No space left on device"));
        EXPECT_TRUE(m_logger.GetSavedPath().isEmpty());
        EXPECT_TRUE(
            QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
    // Room again: the same log is saved whole.
    ASSERT_TRUE(m_logger.SaveLogFile(QStringLiteral("Marevane"), m_dir.path()));
    // With the hook cleared, the same log is written whole.
    EXPECT_EQ(Read(m_logger.GetSavedPath()), m_logger.GetLogFileBytes());
}

// A folder named in the settings file with a character that turns text
// around (U+202E) or drives a terminal (ESC) is named escaped in the reason
// the result screen shows.
TEST_F(LogFile, AFolderThatCannotTakeTheLogIsNamedEscaped)
{
    PlayTwoRounds({L"board 1\n"});
    // The folder name ends with U+202E and an ESC sequence, and no such folder exists.
    const QString folder = m_dir.path() + QStringLiteral("/gone") + QChar(0x202E) + QStringLiteral("\x1b[2J");
    EXPECT_FALSE(m_logger.SaveLogFile(QStringLiteral("Marevane"), folder));
    // Both characters appear escaped in the error; the rest of the path is as given.
    EXPECT_EQ(
        m_logger.GetSaveError(),
        m_dir.path() +
            QStringLiteral("/gone\\u202E\\x1B[2J/Marevane-20310405060708.log: No such file or directory"));
}

TEST(Logger, ReceivedRecordsWithUnknownShipsAreLoggedWithoutCrashing)
{
    struct Case {
        const char* Name;
        std::function<ResultMessage()> Make;
        const char* Expected;
    };
    // Code 10 with a move or mine command still gives that command's sentence.
    const std::vector<Case> cases = {
        {"time up naming a move", [] { return Record(CommandMove, 10); },
         "Alice's No.1 Destroyer moved to North by 2 panels."},
        {"time up naming a mine", [] { return Record(CommandMine, 10); },
         "Alice's No.1 Destroyer laid a mine."},
        {"move of a ship the action does not list",
         [] {
             auto r = Record(CommandMove);
             // A ship id the action does not list is still named, from the action's own id and
             // type.
             r.Actions[0].ShipId = 9;
             return r;
         },
         "Alice's No.9 Destroyer moved to North by 2 panels."},
        {"reinforce by a side the action does not list",
         [] {
             auto r = Record(CommandReinforce);
             // Erasing the sender's ship list leaves the reinforce sentence with no mine clause.
             r.Actions[0].Ships.erase(0);
             return r;
         },
         "Alice sent a ship as reinforcement."},
    };
    for (const auto& c : cases) {
        CLoggerImpl logger;
        EXPECT_EQ(Body(logger, c.Make()).toStdString(), c.Expected) << c.Name;
    }
}
