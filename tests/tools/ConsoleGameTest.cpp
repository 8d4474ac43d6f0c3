#include "ConsoleGame.h"

#include "model/BoardText.h"
#include "model/FileSave.h"
#include "model/Random.h"
#include "model/TextUtil.h"
#include "tests/model/ScopedVariable.h"
#include "tests/model/settings/LogFolderCases.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <cerrno>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

using namespace Marevane;

TEST(ConsoleOptions, TakeTheRulesAndRefuseWhatCannotBePlayed)
{
    struct Case {
        std::vector<std::string> args;
        const char* error; // the start of the reason, or null when accepted
    };
    const Case cases[] = {
        {{}, nullptr},
        {{"--size", "3x9", "--sides", "4", "--mission", "0x10000004", "--level", "hard", "--seed", "7"},
         nullptr},
        {{"--level", "-6", "--no-countdown", "--log-dir", "/tmp/x", "--plain-computer"}, nullptr},
        {{"--think-time", "3"}, nullptr},
        {{"--think-time", "0"}, "--think-time takes 1 to 86400"},
        {{"--think-time", "86401"}, "--think-time takes 1 to 86400"},
        {{"--think-time", "1m"}, "invalid think time"},
        {{"--size", "2x5"}, "--size takes 3 to 9"},
        {{"--size", "10x3"}, "--size takes 3 to 9"},
        {{"--size", "5"}, "--size takes RxC"},
        {{"--size", "5x"}, "invalid column count"},
        {{"--size", "-5x5"}, "invalid row count"},
        {{"--sides", "1"}, "--sides takes 2 to 4"},
        {{"--sides", "5"}, "--sides takes 2 to 4"},
        {{"--mission", "0x12345"}, "unknown mission code"},
        {{"--level", "7"}, "invalid level"},
        {{"--seed", "4294967296"}, "--seed takes a 32-bit number"},
        {{"--seed"}, "missing value for --seed"},
        {{"--speed", "3"}, "unknown option --speed"},
        {{"--help"}, ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args) joined += arg + " ";
        if (c.error == nullptr) {
            EXPECT_NO_THROW(ParseConsoleOptions(c.args)) << joined;
            continue;
        }
        try {
            ParseConsoleOptions(c.args);
            ADD_FAILURE() << joined << "was accepted";
        } catch (const ConsoleUsageError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << joined << ": " << error.what();
        }
    }
}

TEST(ConsoleOptions, ValuesReachTheOptions)
{
    const ConsoleOptions options =
        ParseConsoleOptions({"--size", "4X7", "--sides", "3", "--mission", "0x50000010", "--level", "extreme",
                             "--countdown", "--think-time", "90"});
    EXPECT_EQ(options.Rows, 4u);
    EXPECT_EQ(options.Columns, 7u);
    EXPECT_EQ(options.Sides, 3u);
    EXPECT_EQ(options.Mission, MissionType(0x50000010));
    EXPECT_EQ(options.Level, 30);
    EXPECT_EQ(options.Countdown, true);
    EXPECT_EQ(options.ThinkSeconds, 90u);
    EXPECT_FALSE(options.PlainComputer);
    EXPECT_FALSE(options.Seed.has_value());
}

namespace {

const std::wstring TimeLine = L"現在の残り時間: ";
const std::wstring TimeUp =
    L"時間切れです。このターンは終わりました。入力中のコマンドは使われません。Enter を押してください。";
// Save the cursor, up two lines to the time's line, ..., clear the rest of
// the line, restore the cursor.
const std::wstring Up = L"\x1b"
                        L"7\x1b[2A\r";
const std::wstring Back = L"\x1b[K\x1b"
                          L"8";

} // namespace

TEST(ConsoleCountdown, RedrawsTheTimeAboveThePromptAndLeavesTheInputLineAlone)
{
    CTimer timer(1200000);
    std::wostringstream out;
    std::mutex lock;
    CConsoleCountdown countdown(out, lock, true);

    countdown.OpenPrompt(L"Prompt", timer);
    EXPECT_EQ(out.str(), TimeLine + L"20分\nPrompt\n");
    out.str(L"");
    countdown.Tick(timer);
    EXPECT_EQ(out.str(), L""); // the same text is not drawn again
    timer.SetTimeLimit(65000);
    countdown.Tick(timer);
    EXPECT_EQ(out.str(), Up + TimeLine + L"1分5秒" + Back);

    out.str(L"");
    countdown.ClosePrompt();
    timer.SetTimeLimit(64000);
    countdown.Tick(timer);
    EXPECT_EQ(out.str(), L""); // no prompt, no line of its own to draw on
}

TEST(ConsoleCountdown, TellsTheTimeUpAtOnceAndOnlyOnce)
{
    for (const bool draw : {true, false}) {
        SCOPED_TRACE(draw);
        CTimer timer(1200000);
        std::wostringstream out;
        std::mutex lock;
        CConsoleCountdown countdown(out, lock, draw);
        countdown.OpenPrompt(L"Prompt", timer);
        out.str(L"");

        timer.SetTimeLimit(0);
        countdown.Tick(timer);
        countdown.Tick(timer);
        // Drawn over the time's line; else a line of its own.
        EXPECT_EQ(out.str(), draw ? Up + TimeUp + Back : L"\n" + TimeUp + L"\n");
    }
}

TEST(ConsoleCountdown, UndrawnShowsOnlyThePrompt)
{
    CTimer timer(1200000);
    std::wostringstream out;
    std::mutex lock;
    CConsoleCountdown countdown(out, lock, false);
    countdown.OpenPrompt(L"Prompt", timer);
    timer.SetTimeLimit(65000);
    countdown.Tick(timer);
    EXPECT_EQ(out.str(), L"Prompt\n");
}

namespace {

const std::wstring InputEnded = L"入力が終わりました。対戦を終了します。";
const std::wstring Interrupted = L"中断の指示を受けました。対戦を終了します。";
const std::wstring LogSaved = L"ログファイル: ";
const std::wstring LogFailed = L"ログファイルを書き込めませんでした: ";
const std::wstring LogKept = L"ログは代わりにこのファイルに残しました: ";
const std::wstring LogOnError = L"ログは標準エラー出力に書き出します。";
const std::wstring NothingLogged = L"まだ行動がないため、ログファイルは作りません。";

// Points the temporary folder (TMPDIR) at a folder of the test's while it
// lives, so that a log kept there is found and removed.
class CTemporaryFolder {
  public:
    QString Path() const { return m_dir.path(); }

  private:
    QTemporaryDir m_dir;
    Testing::CScopedVariable m_variable{"TMPDIR", QFile::encodeName(m_dir.path())};
};

// Every entry of a folder, hidden ones (a temporary file) included.
QStringList EntriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Set-up, an unknown command and a refused reinforcement, then commands
// over and over and a resignation.
std::wstring Script()
{
    std::wstring script = L"yes\nTester\ny\n11\n22\n33\nyes\nx\nf 1 1 1\n";
    for (int i = 0; i < 40; ++i) script += L"a 1 s 1\nm 1 e 1\nt 3 1 1\nl 1 2 2\n";
    return script + L"r I give up\n";
}

struct GameRun {
    int Status = -1;
    std::wstring Out;
    std::string Err;
};

// The map is size by size and the battle plays from the seed. `spoil`
// may break the output during the game, as a reader that went away does.
GameRun PlaySeeded(std::uint32_t seed, std::uint32_t size, const std::wstring& script, const QString& logDir,
                   InterruptionCheck interrupted = {}, std::function<void(std::wostream&)> spoil = {})
{
    SeedRandom(seed);
    ConsoleOptions options;
    options.Rows = size;
    options.Columns = size;
    options.LogDir = logDir;
    options.Countdown = false;
    options.Pauses = false;
    std::wistringstream in(script);
    std::wostringstream out;
    std::ostringstream err;
    GameRun run;
    if (spoil) {
        interrupted = [&out, spoil, check = std::move(interrupted)] {
            spoil(out);
            return check ? check() : 0;
        };
    }
    run.Status = RunConsoleGame(options, in, out, std::move(interrupted), err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

GameRun PlayGame(const std::wstring& script, const QString& logDir, InterruptionCheck interrupted = {},
                 std::function<void(std::wostream&)> spoil = {})
{
    return PlaySeeded(7, 3, script, logDir, std::move(interrupted), std::move(spoil));
}

QStringList LogsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("Marevane-*.log")}, QDir::Files);
}

bool Has(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::wistringstream in(text);
    for (std::wstring line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::wstring ReadLog(const QString& folder)
{
    const QStringList logs = LogsIn(folder);
    if (logs.size() != 1) return std::wstring();
    QFile log(folder + QStringLiteral("/") + logs[0]);
    if (!log.open(QIODevice::ReadOnly)) return std::wstring();
    return QString::fromUtf8(log.readAll()).toStdWString();
}

// A board as printed: the column header, the grid with a frame line above
// each row and the bottom frame, then the status box.
struct Board {
    std::vector<std::wstring> Grid;
    std::vector<std::wstring> Box;

    // The cell of a row and column, both from 1, as drawn between the bars.
    std::wstring Cell(std::size_t row, std::size_t column) const
    {
        const std::wstring& line = Grid.at(2 * row);
        std::size_t at = line.find(L'｜');
        for (std::size_t c = 1; c < column; ++c) at = line.find(L'｜', at + 1);
        const std::size_t next = line.find(L'｜', at + 1);
        return line.substr(at + 1, next - at - 1);
    }
};

// The boards of the lines from `first` on: each from its column header to
// the bottom frame of its status box.
std::vector<Board> BoardsIn(const std::vector<std::wstring>& lines, std::size_t first, std::size_t rows)
{
    std::vector<Board> boards;
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (lines[i].rfind(L"      C1 ", 0) != 0 || i + 2 * rows + 2 >= lines.size()) continue;
        Board board;
        board.Grid.assign(lines.begin() + i, lines.begin() + i + 2 * rows + 2);
        std::size_t j = i + 2 * rows + 2;
        for (; j < lines.size(); ++j) {
            board.Box.push_back(lines[j]);
            if (lines[j].rfind(L"   └", 0) == 0) break;
        }
        boards.push_back(board);
        i = j;
    }
    return boards;
}

// The boards drawn for the local side before its turns.
std::vector<Board> TurnBoards(const std::wstring& out, std::size_t rows)
{
    const std::vector<std::wstring> lines = Lines(out);
    std::vector<Board> boards;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(L"── Round ", 0) != 0) continue;
        const std::vector<Board> next = BoardsIn(lines, i + 1, rows);
        if (!next.empty()) boards.push_back(next.front());
    }
    return boards;
}

} // namespace

TEST(ConsoleGame, AWholeBattleEndsWithItsLogSaved)
{
    QTemporaryDir folder;
    const GameRun run = PlayGame(Script(), folder.path());
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(Has(run.Out, L"Verdict: "));
    ASSERT_EQ(LogsIn(folder.path()).size(), 1);
    EXPECT_TRUE(Has(run.Out, LogSaved + folder.path().toStdWString() + L"/Marevane-"));
}

TEST(ConsoleGame, RefusedCommandsSayWhy)
{
    QTemporaryDir folder;
    const GameRun run = PlayGame(Script(), folder.path());
    EXPECT_TRUE(Has(run.Out, L"\nInput of command type is invalid.\nコマンドを再入力してください。\n"));
    // A reinforcement refusal has no text of its own: its meaning stands in.
    EXPECT_TRUE(Has(run.Out, L"\nReinforce: ")) << "no reason for the refused reinforcement";
}

// A change of flagship from a ship that is not the flagship is refused and
// asked for again; the log does not tell of a change that was not made.
TEST(ConsoleGame, AChangeOfFlagshipFromAnotherShipIsRefusedNotLoggedAsMade)
{
    QTemporaryDir folder;
    const GameRun run = PlayGame(L"yes\nTester\ny\n11\n22\n33\nyes\nl 2 1 1\nr I give up\n", folder.path());
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(Has(run.Out, L"\nInput of ship number is invalid.\nコマンドを再入力してください。\n"));
    EXPECT_FALSE(Has(run.Out, L"changed the flagship"));
}

// The interruption is asked for before every decision; the battle begins
// after the computer side's set-up asked once.
TEST(ConsoleGame, AnInterruptionSavesTheLogOfABegunBattle)
{
    struct Case {
        int asksBeforeTheSignal;
        bool logSaved;
    };
    for (const Case& c : {Case{0, false}, Case{4, true}}) {
        SCOPED_TRACE(c.asksBeforeTheSignal);
        QTemporaryDir folder;
        int asks = 0;
        const GameRun run =
            PlayGame(Script(), folder.path(), [&] { return asks++ < c.asksBeforeTheSignal ? 0 : 2; });
        EXPECT_EQ(run.Status, ExitInterrupted);
        EXPECT_TRUE(Has(run.Out, Interrupted));
        EXPECT_FALSE(Has(run.Out, InputEnded));
        EXPECT_FALSE(Has(run.Out, L"Verdict: "));
        EXPECT_EQ(LogsIn(folder.path()).size(), c.logSaved ? 1 : 0);
        EXPECT_EQ(Has(run.Out, LogSaved + folder.path().toStdWString()), c.logSaved);
    }
}

TEST(ConsoleGame, InputEndingInTheBattleSavesTheLogSoFar)
{
    QTemporaryDir folder;
    const GameRun run = PlayGame(L"yes\nTester\ny\n11\n22\n33\nyes\na 1 s 1\n", folder.path());
    EXPECT_EQ(run.Status, ExitInputEnded);
    EXPECT_TRUE(Has(run.Out, InputEnded));
    EXPECT_EQ(LogsIn(folder.path()).size(), 1);

    // Ended before anyone acted: before, a 0-byte log was "saved".
    QTemporaryDir empty;
    const GameRun early = PlayGame(L"yes\nTester\ny\n11\n22\n33\nyes\n", empty.path());
    EXPECT_EQ(early.Status, ExitInputEnded);
    EXPECT_TRUE(Has(early.Out, NothingLogged));
    EXPECT_FALSE(Has(early.Out, LogSaved));
    EXPECT_TRUE(EntriesOf(empty.path()).isEmpty());
}

// The folder is checked before the battle; one that goes away during it
// still costs the log there, and the player learns where and why, and
// where the log was kept instead: the temporary folder.
TEST(ConsoleGame, ALogThatCannotBeSavedIsReportedWithPathAndReason)
{
    QTemporaryDir parent;
    CTemporaryFolder spare;
    const QString folder = parent.path() + QStringLiteral("/logs");
    ASSERT_TRUE(QDir().mkpath(folder));
    const GameRun run = PlayGame(Script(), folder, [&] {
        QDir(folder).removeRecursively();
        return 0;
    });
    EXPECT_EQ(run.Status, ExitLogNotSaved);
    EXPECT_TRUE(Has(run.Out, L"Verdict: "));
    EXPECT_FALSE(Has(run.Out, LogSaved));
    EXPECT_TRUE(Has(run.Out, LogFailed + folder.toStdWString() + L"/Marevane-")) << "no path";
    EXPECT_TRUE(Has(run.Out, L".log: No such file or directory\n")) << "no reason";
    EXPECT_TRUE(Has(run.Out, LogKept + spare.Path().toStdWString() + L"/Marevane-")) << "not kept";
    ASSERT_EQ(LogsIn(spare.Path()).size(), 1);
    QFile kept(spare.Path() + QStringLiteral("/") + LogsIn(spare.Path())[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().contains("Battle End: "));
}

// A disk that had 4 KB free: before, a 4,096-byte log cut mid-character
// was left, reported as "Unknown error".
TEST(ConsoleGame, AFullDiskLeavesNoFileSaysWhyAndKeepsTheLogInTheTemporaryFolder)
{
    QTemporaryDir folder;
    CTemporaryFolder spare;
    int saves = 0;
    SetFileSaveFault([&saves](FileSaveStep step, std::size_t offset) {
        if (step == FileSaveStep::Create) ++saves;
        return saves == 1 && step == FileSaveStep::Write && offset >= FileSaveChunk ? ENOSPC : 0;
    });
    const GameRun run = PlayGame(Script(), folder.path());
    SetFileSaveFault({});
    EXPECT_EQ(run.Status, ExitLogNotSaved);
    EXPECT_TRUE(Has(run.Out, LogFailed + folder.path().toStdWString() + L"/Marevane-"));
    EXPECT_TRUE(Has(run.Out, L".log: No space left on device\n"));
    EXPECT_TRUE(EntriesOf(folder.path()).isEmpty()) << EntriesOf(folder.path()).join(' ').toStdString();
    EXPECT_TRUE(Has(run.Out, LogKept + spare.Path().toStdWString() + L"/Marevane-"));
    EXPECT_EQ(LogsIn(spare.Path()).size(), 1);
    EXPECT_EQ(EntriesOf(spare.Path()).size(), 1);
}

// Nowhere to keep a file: the log goes to the error stream whole.
TEST(ConsoleGame, ALogNoFolderTakesIsWrittenToTheErrorStream)
{
    QTemporaryDir folder;
    CTemporaryFolder spare;
    SetFileSaveFault([](FileSaveStep step, std::size_t) { return step == FileSaveStep::Sync ? EIO : 0; });
    const GameRun run = PlayGame(Script(), folder.path());
    SetFileSaveFault({});
    EXPECT_EQ(run.Status, ExitLogNotSaved);
    EXPECT_TRUE(Has(run.Out, LogFailed + folder.path().toStdWString() + L"/Marevane-"));
    EXPECT_TRUE(Has(run.Out, LogFailed + spare.Path().toStdWString() + L"/Marevane-"));
    EXPECT_TRUE(Has(run.Out, L".log: Input/output error\n"));
    EXPECT_TRUE(Has(run.Out, LogOnError));
    EXPECT_TRUE(EntriesOf(folder.path()).isEmpty());
    EXPECT_TRUE(EntriesOf(spare.Path()).isEmpty());
    EXPECT_NE(run.Err.find("Battle End: "), std::string::npos);
    EXPECT_NE(run.Err.find("<<The All Play Statistics>>"), std::string::npos);
}

// SIGPIPE or SIGHUP: the output is gone; the log is saved all the same and
// the error stream says where.
TEST(ConsoleGame, WithTheOutputGoneTheErrorStreamTellsWhereTheLogIs)
{
    QTemporaryDir folder;
    int asks = 0;
    const GameRun run = PlayGame(
        Script(), folder.path(), [&] { return asks < 6 ? 0 : SIGPIPE; },
        [&asks](std::wostream& out) {
            if (++asks == 5) out.setstate(std::ios::badbit);
        });
    EXPECT_EQ(run.Status, ExitInterrupted);
    ASSERT_EQ(LogsIn(folder.path()).size(), 1);
    const std::string path = (folder.path() + QStringLiteral("/") + LogsIn(folder.path())[0]).toStdString();
    EXPECT_NE(run.Err.find("marevane-console: " + ToUtf8(LogSaved) + path), std::string::npos) << run.Err;
    EXPECT_FALSE(Has(run.Out, LogSaved));
}

// Stopped after the battle began but before anyone acted: no empty log.
TEST(ConsoleGame, NothingLoggedYetLeavesNoFile)
{
    QTemporaryDir folder;
    int asks = 0;
    const GameRun run = PlayGame(Script(), folder.path(), [&] { return asks++ < 1 ? 0 : SIGHUP; });
    EXPECT_EQ(run.Status, ExitInterrupted);
    EXPECT_TRUE(Has(run.Out, L"対戦開始！"));
    EXPECT_TRUE(Has(run.Out, NothingLogged));
    EXPECT_FALSE(Has(run.Out, LogSaved));
    EXPECT_TRUE(EntriesOf(folder.path()).isEmpty());
}

// A farewell typed on the console: its escape sequences, line breaks and
// bell are neither echoed raw nor logged.
TEST(ConsoleGame, ATypedFarewellCarriesNoControlCharacterToTheScreenOrTheLog)
{
    QTemporaryDir folder;
    std::wstring farewell = L"r \x1b[2J\x1b]0;pwned\a\r";
    farewell += L'\0';
    farewell += L"\u0085\x7f";
    std::wstring script = L"yes\nTester\ny\n11\n22\n33\nyes\n";
    script += farewell + L"\n";
    const GameRun run = PlayGame(script, folder.path());
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(Has(run.Out, L"\\x1B[2J\\x1B]0;pwned\\x07")) << "the farewell as shown";
    EXPECT_FALSE(Has(run.Out, L"\x1b[2J"));
    EXPECT_FALSE(Has(run.Out, L"\a"));
    ASSERT_EQ(LogsIn(folder.path()).size(), 1);
    QFile log(folder.path() + QStringLiteral("/") + LogsIn(folder.path())[0]);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    for (QChar c : text) {
        const ushort u = c.unicode();
        EXPECT_TRUE(u == '\n' || (u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0))) << u;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("\\x1B[2J\\x1B]0;pwned\\x07\\x0D\\x00\\x85\\x7F")))
        << text.toStdString();
}

// Seed 3 on a 5 by 5 map. COM's submarine lies stealthed at R4C4 and a reef
// at R1C4 is not yet found; COM lays a mine under Tester's oiler (R2C2) in
// round 2 and its submarine surfaces in round 4. Tester's destroyer at R1C5
// attacks the reef every turn, and its first attack finds it.
TEST(ConsoleGame, TheBoardBeforeACommandShowsOnlyWhatThePlayersSideSees)
{
    QTemporaryDir folder;
    std::wstring script = L"yes\nTester\ny\n15\n22\n33\nyes\n";
    for (int i = 0; i < 6; ++i) script += L"a 1 w 1\n";
    const GameRun run = PlaySeeded(3, 5, script + L"r I give up\n", folder.path());
    ASSERT_EQ(run.Status, 0);

    // The log keeps the whole battle: the seed set the battle up as told.
    const std::vector<Board> whole = BoardsIn(Lines(ReadLog(folder.path())), 0, 5);
    ASSERT_GE(whole.size(), 6u);
    EXPECT_EQ(whole.front().Cell(1, 4), L" ◆ ");
    EXPECT_EQ(whole.front().Cell(4, 4), L"1S3 ");
    EXPECT_EQ(whole.front().Box.size(), 7u) << "both fleets";
    EXPECT_EQ(whole[4].Cell(2, 2), L"0O2*") << "COM's mine";
    EXPECT_TRUE(Has(run.Out, L"COM's No.2 Destroyer laid a mine.\n"));
    EXPECT_TRUE(Has(run.Out, L"COM's No.3 Submarine surfaced.\n"));

    const std::vector<Board> boards = TurnBoards(run.Out, 5);
    ASSERT_EQ(boards.size(), 7u);
    for (std::size_t turn = 0; turn < boards.size(); ++turn) {
        SCOPED_TRACE(turn + 1);
        const Board& board = boards[turn];
        for (std::size_t row = 1; row <= 5; ++row) {
            for (std::size_t column = 1; column <= 5; ++column) {
                const std::wstring cell = board.Cell(row, column);
                EXPECT_EQ(ConsoleWidth(cell), 4u);
                // No ship of COM's, stealthed or surfaced, and no mine.
                EXPECT_NE(cell.front(), L'1') << row << column;
                EXPECT_EQ(cell.find_first_of(L"＊*"), std::wstring::npos) << row << column;
            }
        }
        EXPECT_EQ(board.Cell(2, 2), L"0O2 ");
        EXPECT_EQ(board.Cell(1, 4), turn == 0 ? L"　　" : L" ◆ ");
        EXPECT_EQ(board.Cell(1, 3), L"　　") << "a panel no ship of Tester's has met";

        // The sides, then Tester's ships alone.
        ASSERT_EQ(board.Box.size(), 5u);
        EXPECT_EQ(board.Box[1].rfind(L"   │■ Player0: Tester", 0), 0u);
        EXPECT_TRUE(Has(board.Box[1], L"□ Player1: COM"));
        EXPECT_EQ(board.Box[2].rfind(L"   │R1C5.[D] HP 2 / 2", 0), 0u);
        EXPECT_TRUE(Has(board.Box[2], L"R2C2.[O] HP 2 / 2"));
        EXPECT_EQ(board.Box[3].rfind(L"   │R3C3.[B] HP 3 / 3", 0), 0u);
        for (const std::wstring& line : board.Box) EXPECT_EQ(ConsoleWidth(line), 3u + 2 + 70 + 2);
    }
}

// A side left to the computer hides nothing from the one watching it.
TEST(ConsoleGame, ASideLeftToTheComputerShowsTheWholeBattle)
{
    QTemporaryDir folder;
    const GameRun run = PlaySeeded(3, 5, L"no\nTester\ny\nyes\n", folder.path());
    ASSERT_EQ(run.Status, 0);
    const std::vector<Board> boards = TurnBoards(run.Out, 5);
    ASSERT_FALSE(boards.empty());
    const Board& board = boards.front();
    EXPECT_EQ(board.Box.size(), 7u) << "both fleets";
    EXPECT_EQ(board.Cell(1, 4), L" ◆ ");
    EXPECT_TRUE(Has(board.Box[1], L"■ Player0: Tester"));
    bool rival = false;
    for (std::size_t row = 1; row <= 5; ++row)
        for (std::size_t column = 1; column <= 5; ++column)
            rival = rival || board.Cell(row, column)[0] == L'1';
    EXPECT_TRUE(rival) << "COM's ships";
}

// An attack and a mine reach the next panel only: a longer distance is
// refused and asked again instead of being dropped unseen; one left out
// is the next panel.
TEST(ConsoleGame, AnAttackOrAMineBeyondTheNextPanelIsRefusedAndAskedAgain)
{
    QTemporaryDir folder;
    const GameRun run = PlaySeeded(
        7, 3, L"yes\nTester\ny\n11\n22\n33\nyes\na 1 s 2\na 1 s\ni 1 e 3\ni 1 e 1\nr bye\n", folder.path());
    ASSERT_EQ(run.Status, 0);
    const std::wstring again = L"\nコマンドを再入力してください。\n";
    EXPECT_TRUE(Has(
        run.Out, L"\n攻撃は隣のパネルにしか届きません。距離は 1 と入力するか、省略してください。" + again));
    EXPECT_TRUE(
        Has(run.Out,
            L"\n機雷は隣か自分のパネルにしか置けません。距離は 1 と入力するか、省略してください。" + again));
    const std::wstring log = ReadLog(folder.path());
    EXPECT_TRUE(Has(log, L"Tester attacked on the Panel R2C1.\n"));
    EXPECT_EQ(log.find(L"Tester attacked"), log.rfind(L"Tester attacked")) << "one attack";
    EXPECT_TRUE(Has(log, L"Tester's No.1 Destroyer laid a mine.\n"));
    // Tester's own mine is on Tester's board.
    const std::vector<Board> boards = TurnBoards(run.Out, 3);
    ASSERT_EQ(boards.size(), 3u);
    EXPECT_EQ(boards[2].Cell(1, 2), L" ＊ ");
}

// The start's check takes the folder the name means, and names it: the
// one the log then lands in, or the name as written where none is meant.
// Before, it took "tb\" as written while the log went into a "tb" beside
// it, or failed after the whole battle where there was none.
TEST(ConsoleGame, TheLogLandsInTheFolderTheStartsCheckAccepted)
{
    for (const Testing::LogFolderCase& row : Testing::LogFolderCases()) {
        SCOPED_TRACE(row.What);
        const Testing::LogFolderLayout layout(row);
        ASSERT_TRUE(layout.IsValid());
        const LogFolderCheck check = CheckLogFolder(layout.Name());
        EXPECT_EQ(check.Folder, layout.Meant());
        EXPECT_EQ(check.Shown, QDir::cleanPath(layout.Meant()).toStdString());
        if (!layout.IsAccepted()) {
            EXPECT_EQ(check.Problem, "No such file or directory");
            continue;
        }
        EXPECT_EQ(check.Problem, "");
        const GameRun run = PlayGame(Script(), layout.Name());
        EXPECT_EQ(run.Status, 0) << ToUtf8(run.Out);
        EXPECT_TRUE(layout.HasOneLogInTheMeantFolder()) << layout.Logs().join(' ').toStdString();
        EXPECT_TRUE(Has(run.Out, LogSaved + QDir::cleanPath(layout.Meant()).toStdWString() + L"/Marevane-"));
    }
}

// The start's check settles the folder: one made or removed during the
// battle does not move the log. Before, the folder was worked out again
// when the log was written, and the log went into "tb\" made meanwhile,
// or into "tb" once the "tb\" the check accepted was gone.
TEST(ConsoleGame, AFolderMadeOrRemovedDuringTheBattleDoesNotMoveTheLog)
{
    struct Case {
        const char* what;
        std::vector<const char*> before; // the folders at the start
        const char* made;                // during the battle, unless null
        const char* removed;             // during the battle, unless null
        const char* logIn;               // null: the save fails and the log is kept in the temporary folder
    };
    const Case cases[] = {
        {"only tb at the start, tb\\ made", {"tb"}, "tb\\", nullptr, "tb"},
        {"both at the start, tb\\ removed", {"tb\\", "tb"}, nullptr, "tb\\", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        CTemporaryFolder spare;
        const auto path = [&root](const char* name) { return root.path() + QStringLiteral("/") + name; };
        for (const char* folder : c.before) ASSERT_TRUE(QDir(root.path()).mkdir(QString::fromUtf8(folder)));
        bool changed = false;
        const GameRun run = PlayGame(Script(), path("tb\\"), [&] {
            // At the first decision: after the check, before the log is written.
            if (!changed) {
                changed = c.made != nullptr ? QDir(root.path()).mkdir(QString::fromUtf8(c.made))
                                            : QDir(root.path()).rmdir(QString::fromUtf8(c.removed));
            }
            return 0;
        });
        EXPECT_TRUE(changed);
        EXPECT_TRUE(Has(run.Out, L"Verdict: "));
        if (c.logIn != nullptr) {
            EXPECT_EQ(run.Status, 0);
            EXPECT_EQ(LogsIn(path(c.logIn)).size(), 1) << ToUtf8(run.Out);
            EXPECT_TRUE(Has(run.Out, LogSaved + path(c.logIn).toStdWString() + L"/Marevane-"));
        } else {
            EXPECT_EQ(run.Status, ExitLogNotSaved);
            EXPECT_TRUE(Has(run.Out, LogFailed + path("tb\\").toStdWString() + L"/Marevane-"));
            EXPECT_TRUE(Has(run.Out, L".log: No such file or directory\n"));
            EXPECT_EQ(LogsIn(spare.Path()).size(), 1);
        }
        // None in the other folder.
        EXPECT_EQ(LogsIn(path("tb")).size() + LogsIn(path("tb\\")).size(), c.logIn != nullptr ? 1 : 0);
    }
}

// A folder the check refuses ends the game before it begins, named with
// the reason on the error stream.
TEST(ConsoleGame, ARefusedFolderEndsTheGameBeforeItBegins)
{
    QTemporaryDir root;
    CTemporaryFolder spare; // where a game played all the same would keep its log
    const QString missing = root.path() + QStringLiteral("/missing");
    const GameRun run = PlayGame(Script(), missing);
    EXPECT_EQ(run.Status, ExitUsage);
    EXPECT_EQ(run.Out, L"");
    EXPECT_EQ(run.Err, "marevane-console: battle logs cannot be written to " + missing.toStdString() +
                           ": No such file or directory\n");
}

TEST(LogFolderCheck, NamesWhatIsWrongWithTheFolder)
{
    QTemporaryDir parent;
    const QString file = parent.path() + QStringLiteral("/file");
    QFile(file).open(QIODevice::WriteOnly);
    const auto problem = [](const QString& name) { return CheckLogFolder(name).Problem; };
    const auto shown = [](const QString& name) { return CheckLogFolder(name).Shown; };
    EXPECT_EQ(problem(parent.path()), "");
    EXPECT_EQ(problem(parent.path() + QStringLiteral("/missing")), "No such file or directory");
    EXPECT_EQ(problem(file), "Not a directory");
    EXPECT_EQ(problem(file + QStringLiteral("/below")), "Not a directory");
    EXPECT_EQ(problem(QString()), ""); // the working directory
    EXPECT_EQ(shown(parent.path() + QStringLiteral("/./x/..")),
              QDir(parent.path()).canonicalPath().toStdString());
    // A LogPath of the settings with a NUL: before, the check took the
    // folder up to the NUL, and the save failed after the whole battle.
    const QString withNul = parent.path() + QChar(0) + QStringLiteral("x");
    EXPECT_EQ(problem(withNul), "the folder name holds a NUL character");
    EXPECT_EQ(shown(withNul), QDir(parent.path()).canonicalPath().toStdString() + "\\x00x");
    EXPECT_EQ(shown(parent.path() + QStringLiteral("/\x1b[2J")),
              QDir(parent.path()).canonicalPath().toStdString() + "/\\x1B[2J");
}
