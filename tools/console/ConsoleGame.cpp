/*
 * Plays one battle between a person at the console and Sides minus one computer sides, then prints
 * the verdict and saves the log. RunConsoleGame builds a CConsoleGame whose Run checks the log
 * folder, sets up rules and board, and prepares each side. It then hands the battle to
 * CHostBattlePlay, with hooks that read the local side's commands and print each result. A
 * CConsoleCountdown shares the output mutex with Print, so the timer's callback can redraw the
 * remaining think time above the prompt without cutting into other output. An input end or a stop
 * is thrown as CConsoleInputEnded and ends Run with its own status, after the log of a started
 * battle is saved.
 */
#include "ConsoleGame.h"

#include "HostBattlePlay.h"

#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/CodeTables.h"
#include "model/Errors.h"
#include "model/GameEdit.h"
#include "model/Logger.h"
#include "model/Mission.h"
#include "model/RefusalCodes.h"
#include "model/ResultManager.h"
#include "model/ShipFactory.h"
#include "model/SideSight.h"
#include "model/TextUtil.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "model/settings/SystemConfig.h"
#include "model/texts/MessageTexts.h"
#include "session/GUITurnManager.h"
#include "session/PlayerEdit.h"
#include "tools/console/ConsoleInput.h"
#include "tools/console/PlayerEditConsole.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>

namespace Marevane {

const char* const ConsoleUsage =
    "usage: marevane-console [--size RxC] [--sides N] [--mission CODE] [--level L] [--seed S]\n"
    "                        [--think-time T] [--log-dir DIR] [--countdown | --no-countdown]\n"
    "                        [--plain-computer]\n"
    "  --size RxC       map rows and columns, 3 to 9 each (default 5x5)\n"
    "  --sides N        2 to 4 sides: yours and N-1 computer sides (default 2)\n"
    "  --mission CODE   mission code, decimal or 0x-hex (default 0x10000001)\n"
    "  --level L        computer strength: very-easy, easy, normal, hard, very-hard, extreme\n"
    "                   or -10, -6, 0, 10, 16, 30 (default normal)\n"
    "  --seed S         seed of the shared random engine (else MAREVANE_SEED or random)\n"
    "  --think-time T   each side's think time for the whole battle, 1 to 86400 seconds\n"
    "                   (default 1200)\n"
    "  --log-dir DIR    folder the battle log is written to (default: the settings' log folder,\n"
    "                   else the working directory); checked before the battle starts\n"
    "  --countdown      draw the remaining think time above the prompt even when the input\n"
    "                   is not a terminal (never into output that is not one)\n"
    "  --no-countdown   never draw it; the time running out is still told\n"
    "  --plain-computer computer sides play the plain brain that picks among the allowed\n"
    "                   commands, for comparison with the computer opponent\n"
    "Exit status: 0 after a whole battle with its log saved; 2 for bad options or a log folder\n"
    "that is missing or cannot be written; 3 when the input ended first; 4 on an error; 5 when\n"
    "the battle log could not be saved in its folder (it is then kept in the temporary folder,\n"
    "else written to standard error, and the message says where); 6 when Ctrl-C, Ctrl-\\,\n"
    "SIGTERM, SIGHUP or SIGPIPE stopped the program. With 3 and 6 the log of a battle that\n"
    "has begun is saved first. A log file appears whole or not at all.\n";

namespace {

// Texts shown at the console; a side's name is put in front of SideReadyText and YourTurnText.
const wchar_t* const PreparingText = L"対戦の準備をします。";
const wchar_t* const SideReadyText = L" の艦隊の配置が完了しました。";
const wchar_t* const BattleStartsText = L"対戦開始！";
const wchar_t* const YourTurnText = L" の番です。";
const wchar_t* const InputEndedText = L"入力が終わりました。対戦を終了します。";
const wchar_t* const InterruptedText = L"中断の指示を受けました。対戦を終了します。";
const wchar_t* const LogSavedText = L"ログファイル: ";
const wchar_t* const LogFailedText = L"ログファイルを書き込めませんでした: ";
const wchar_t* const LogKeptText = L"ログは代わりにこのファイルに残しました: ";
const wchar_t* const LogOnErrorText = L"ログは標準エラー出力に書き出します。";
const wchar_t* const NothingLoggedText = L"まだ行動がないため、ログファイルは作りません。";
const wchar_t* const CountdownText = L"現在の残り時間: ";
const wchar_t* const TimeUpText =
    L"時間切れです。このターンは終わりました。入力中のコマンドは使われません。Enter を押してください。";

// Terminal controls: save and restore the cursor, move it up two lines (from
// the input line to the time's line above the prompt), clear to the line's end.
const wchar_t* const SaveCursor = L"\x1b"
                                  L"7";
// The escape and the digit are separate literals, so the digit cannot be read as part of the hex
// escape.
const wchar_t* const RestoreCursor = L"\x1b"
                                     L"8";
const wchar_t* const UpToTimeLine = L"\x1b[2A\r";
const wchar_t* const ClearToEnd = L"\x1b[K";

// Waits at most this long between two looks at a set-up task.
constexpr unsigned TaskPollMs = 50;

// Takes a name, or the exact text std::to_string gives for a level's value, so "+10" or "010"
// match nothing. Anything else is a ConsoleUsageError.
std::int32_t ParseLevel(const std::string& text)
{
    static const std::pair<const char*, std::int32_t> names[] = {
        {"very-easy", ComputerAI::ModeVeryEasy}, {"easy", ComputerAI::ModeEasy},
        {"normal", ComputerAI::ModeNormal},      {"hard", ComputerAI::ModeHard},
        {"very-hard", ComputerAI::ModeVeryHard}, {"extreme", ComputerAI::ModeExtreme},
    };
    for (const auto& [name, level] : names) {
        if (text == name || text == std::to_string(level)) return level;
    }
    throw ConsoleUsageError("invalid level: " + text);
}

bool IsTimeUp(const CTimer& timer)
{
    // A timer without a limit never counts as timed out, however long it runs.
    return timer.HasLimit() && timer.GetTimeLimit() <= 0;
}

std::wstring Wide(const QString& text)
{
    return text.toStdWString();
}

// Holds one console battle's objects as members, so each game made in a process gets its own
// rules, board, factories and logger. The result manager is the shared exception, which Run
// clears.
class CConsoleGame {
  public:
    CConsoleGame(const ConsoleOptions& options, std::wistream& in, std::wostream& out,
                 InterruptionCheck interrupted, std::ostream& err)
        : m_options(options), m_in(in), m_out(out), m_err(err), m_interrupted(std::move(interrupted)),
          m_countdown(out, m_outputLock, options.Countdown.value_or(false)),
          m_shipFactory(&m_board, &m_rules), m_unitFactory(&m_board, &m_rules)
    {
    }

    int Run();

  private:
    void SetUpRules();
    PlayerEditPauses Pauses() const;
    // Runs a side's two set-up tasks: its unit, then its fleet.
    CUnit* Prepare(CPlayerEdit& edit);
    void CreateSides();
    void ReadCommand(CUnit& unit);
    void Play();
    void Decide(CUnit& unit, MessageCode lastCode);
    void PrintTurn();
    void PrintEnd();
    // The start's check of the log folder; false, told on the error
    // stream, when it refuses.
    bool AcceptLogFolder();
    int SaveLog(int status);
    void Print(const std::wstring& text);
    // Prints, and tells the error stream too when the output is gone (its
    // reader closed it, or the terminal hung up).
    void Report(const std::wstring& text);
    // Zero means no stop was asked for; without a check set, the game is never interrupted.
    int Interruption() const { return m_interrupted ? m_interrupted() : 0; }

    ConsoleOptions m_options;
    std::wistream& m_in;
    std::wostream& m_out;
    std::ostream& m_err;
    InterruptionCheck m_interrupted;
    // Kept by the countdown of the local side's timer: outlives the units.
    std::mutex m_outputLock;
    CConsoleCountdown m_countdown;
    CGameEdit m_rules;
    CBoard m_board;
    CShipFactory m_shipFactory;
    CUnitFactory m_unitFactory;
    CLogger m_logger;
    CGUITurnManagerOnServer m_manager{nullptr};
    std::unique_ptr<CHostBattlePlay> m_play;
    // The folder the start's check accepted, as it resolved the name: the
    // log goes there, never into a folder made since under another reading.
    QString m_logFolder;
    // The side played at the console, set by CreateSides and used by the Started hook, PrintTurn
    // and PrintEnd.
    CUnit* m_local = nullptr;
    // The code the local side's last human decision got, so that ReadCommand words its prompt for
    // a first command or for a refused one.
    MessageCode m_lastCode = BattleCode::TurnStarts;
    // Set by the Started hook. Only a battle that has started has its log saved when the input
    // ends or a stop comes.
    bool m_started = false;
};

void CConsoleGame::Print(const std::wstring& text)
{
    // The countdown takes the same mutex for its redraws, so a tick never writes in the middle of
    // this text.
    std::lock_guard<std::mutex> lock(m_outputLock);
    m_out << text << std::flush;
}

void CConsoleGame::Report(const std::wstring& message)
{
    // A folder of the settings may hold anything.
    const std::wstring text = EscapeControlCharacters(message);
    // Print takes and releases the lock itself, so the lock below is taken only after it is free
    // again.
    Print(text + L"\n");
    std::lock_guard<std::mutex> lock(m_outputLock);
    // The error stream is narrow, so the text goes there as UTF-8 bytes.
    if (!m_out.good()) m_err << "marevane-console: " << ToUtf8(text) << "\n" << std::flush;
}

void CConsoleGame::SetUpRules()
{
    // Rows 0 means no --size was given, and the rules keep their own map. SetRule passes the
    // current rule bits back and changes only the size.
    if (m_options.Rows != 0)
        m_rules.SetRule(m_rules.GetInfo().Rule, MapPos(m_options.Rows, m_options.Columns));
    GameEditInfo& info = m_rules.GetInfo();
    info.PlayerCount = m_options.Sides;
    if (m_options.Mission) info.Mission = *m_options.Mission;
    if (m_options.Level) info.ComputerLevel = *m_options.Level;
    // Mission and level are set before the derived settings are updated, and the think time after
    // that update, so it cannot replace the typed value. For example, 1200 seconds become a
    // TimeLimit of 1200000.
    m_rules.UpdateDerivedSettings();
    if (m_options.ThinkSeconds) info.TimeLimit = *m_options.ThinkSeconds * 1000u;
    // The board is built from the map the rules hold after these changes.
    m_board.Build(info.Map);
}

PlayerEditPauses CConsoleGame::Pauses() const
{
    // The edit's own pauses are used only when asked for; unset or false gives three zero pauses,
    // so set-up does not wait.
    if (m_options.Pauses.value_or(false)) return PlayerEditPauses();
    using std::chrono::milliseconds;
    return PlayerEditPauses{milliseconds(0), milliseconds(0), milliseconds(0)};
}

CUnit* CConsoleGame::Prepare(CPlayerEdit& edit)
{
    CUnit* unit = nullptr;
    // unit is overwritten on each pass, so the answer is the unit TakeUnit gave after the second
    // task.
    for (int task = 0; task < 2; ++task) {
        edit.StartCreateUnit();
        // Each call waits up to TaskPollMs, so the loop keeps looking in short waits until the
        // task is done; it has nothing else to do meanwhile.
        while (!edit.IsUnitCreated(TaskPollMs)) {
        }
        unit = edit.TakeUnit();
    }
    return unit;
}

void CConsoleGame::CreateSides()
{
    {
        // The console edit reads the local side's set-up from m_in and writes to m_out; it is gone
        // once the block ends.
        CPlayerEditConsole edit(UnitManual, false, m_rules, m_board, m_unitFactory, m_shipFactory, nullptr,
                                UnitProfile(), Pauses());
        edit.SetConsole(m_in, m_out);
        m_local = Prepare(edit);
    }
    // The local unit's commands are read through ReadCommand from here on.
    m_local->SetCommandReader([this](CUnit& unit) { ReadCommand(unit); });

    const std::uint32_t computers = m_options.Sides - 1;
    for (std::uint32_t i = 1; i <= computers; ++i) {
        // Checked before each computer side, since its set-up may take a while. A stop becomes
        // CConsoleInputEnded, which Run tells as an interruption.
        if (Interruption() != 0) throw CConsoleInputEnded();
        UnitProfile profile;
        // A single computer side is "COM"; three of them are "COM1", "COM2" and "COM3".
        profile.Name = computers == 1 ? L"COM" : L"COM" + std::to_wstring(i);
        CPlayerEdit edit(UnitAuto, false, m_rules, m_board, m_unitFactory, m_shipFactory, nullptr, profile,
                         Pauses());
        CUnit* unit = Prepare(edit);
        Print(unit->GetProfile().Name + SideReadyText + L"\n");
    }
}

// One typed command; a line that was not UTF-8, or a distance the command
// cannot take, is told and asked again.
void CConsoleGame::ReadCommand(CUnit& unit)
{
    // The first prompt is worded for m_lastCode; after an out-of-reach command, the next prompt is
    // worded for InvalidDistance.
    MessageCode promptCode = m_lastCode;
    for (;;) {
        m_countdown.OpenPrompt(CommandPromptText(promptCode), unit.GetTimer());
        std::wstring line;
        bool typed = false;
        // The prompt is closed on every way out, a throw included, so the countdown stops drawing
        // for a prompt that is gone.
        try {
            typed = ReadTypedLine(m_in, line);
        } catch (...) {
            m_countdown.ClosePrompt();
            throw;
        }
        m_countdown.ClosePrompt();
        if (!typed) {
            // A line that could not be read is told and asked for again with the same prompt.
            Print(BadInputText(line) + L"\n");
            continue;
        }
        const CommandInput input = ParseCommandText(CutCommandLine(line));
        // Once the time is up the line is dropped anyway: no asking again.
        if (const wchar_t* refusal = IsTimeUp(unit.GetTimer()) ? nullptr : OutOfReachText(input)) {
            Print(std::wstring(refusal) + L"\n");
            promptCode = RefusalCode::InvalidDistance;
            continue;
        }
        // Once stored in the unit, the command is carried out when the queued CommandSent is
        // stepped.
        unit.SetCommandInput(input);
        return;
    }
}

void CConsoleGame::PrintTurn()
{
    const PlayOrder& order = m_manager.GetPlayOrder();
    // A player sees what the battle window would show the side; a side the
    // computer plays hides nothing from the one watching it.
    const CSideSight sight =
        m_local->GetBrain() == nullptr ? CSideSight::Of(m_local) : CSideSight::Whole(m_local);
    std::wstring board;
    m_board.ToTurnText(board, m_manager.GetUnits(), sight);
    // PrintTurn runs only on the local side's turns, so the heading always names that side. The
    // round and position come from the manager's play order.
    Print(L"\n── Round " + std::to_wstring(order.Round) + L"  Turn " + std::to_wstring(order.Position) +
          L": " + m_local->GetProfile().Name + YourTurnText + L" ──\n" + board);
}

void CConsoleGame::Decide(CUnit& unit, MessageCode lastCode)
{
    // A computer side may think for a while; the stop asked for meanwhile
    // is taken before the next decision.
    if (Interruption() != 0) throw CConsoleInputEnded();
    // Computer sides decide at once: no board is printed and no timer runs for them.
    if (&unit != m_local) {
        unit.DecideCommand();
        return;
    }
    if (lastCode == BattleCode::TurnStarts) PrintTurn();
    if (unit.GetBrain() != nullptr) {
        // Played by the computer: no think time is counted, as for the others.
        unit.DecideCommand();
        return;
    }
    // A repeated command is preceded by the reason the last one was refused.
    if (lastCode != BattleCode::TurnStarts) Print(Wide(CGUICore::GetRefusalReason(lastCode)) + L"\n");
    m_lastCode = lastCode;
    CTimer& timer = unit.GetTimer();
    // Only the turn's first command gets the grace of a short remainder.
    if (lastCode == BattleCode::TurnStarts) {
        // Start is used at a turn's first command and Restart for each retry. The timer is stopped
        // on every way out, a throw included, so think time runs only while the player decides.
        timer.Start();
    } else {
        timer.Restart();
    }
    try {
        unit.DecideCommand();
    } catch (...) {
        timer.Stop();
        throw;
    }
    timer.Stop();
}

void CConsoleGame::Play()
{
    SetUpHostManager(m_manager, m_unitFactory.GetUnits(), m_rules, m_board, m_unitFactory, m_shipFactory,
                     m_logger);

    // IsCapped stays empty, so the console battle runs until the manager decides it.
    CHostBattlePlay::Hooks hooks;
    hooks.Started = [this] {
        m_started = true;
        if (m_local->GetBrain() == nullptr) {
            CTimer& timer = m_local->GetTimer();
            // Launched only when a person plays the local side; each tick goes to the countdown,
            // which takes the output mutex like Print.
            timer.LaunchWithCallback([this, &timer] { m_countdown.Tick(timer); });
        }
        Print(std::wstring(L"\n") + BattleStartsText + L"\n");
    };
    hooks.Decide = [this](CUnit& unit, MessageCode lastCode) { Decide(unit, lastCode); };
    // After each result, the logger's text for index 1 is printed, as PrintEnd also does after the
    // battle.
    hooks.Acted = [this](CUnit&, MessageCode) { Print(Wide(m_logger->GetLogText(1)) + L"\n"); };
    m_play = std::make_unique<CHostBattlePlay>(m_manager, hooks);
    // Returns once the battle has ended; a CConsoleInputEnded thrown from a hook passes up to Run.
    m_play->Run();
}

bool CConsoleGame::AcceptLogFolder()
{
    const LogFolderCheck check = CheckLogFolder(
        m_options.LogDir.isEmpty() ? LogPathText(CSystemConfig::GetInstance().LogPath) : m_options.LogDir);
    if (!check.Problem.empty()) {
        m_err << "marevane-console: battle logs cannot be written to " << check.Shown << ": " << check.Problem
              << "\n";
        m_err.flush();
        return false;
    }
    // Only the accepted, resolved folder is kept, and SaveLog writes into it.
    m_logFolder = check.Folder;
    return true;
}

// Answers the exit status: `status`, or ExitLogNotSaved when the log could
// not go into its folder. The log is then kept in the temporary folder, or
// when that fails too, written to the error stream; the messages name where.
int CConsoleGame::SaveLog(int status)
{
    const QByteArray bytes = m_logger->GetLogFileBytes();
    // An empty log means nothing was recorded, so no file is made and the caller's status stands.
    if (bytes.isEmpty()) {
        Report(NothingLoggedText);
        return status;
    }
    const QString prefix = QStringLiteral("Marevane");
    // Saved into the checked folder under the prefix "Marevane"; on success the caller's status
    // stands.
    if (m_logger->SaveLogFileInto(prefix, m_logFolder)) {
        Report(LogSavedText + Wide(QFileInfo(m_logger->GetSavedPath()).absoluteFilePath()));
        return status;
    }
    Report(LogFailedText + Wide(m_logger->GetSaveError()));
    const QString spare = QDir::tempPath();
    // Compares real paths, with an empty name meaning the working directory. The temporary folder
    // is then not tried a second time when it is the log folder itself.
    const auto same = [](const QString& a, const QString& b) {
        return QFileInfo(a.isEmpty() ? QStringLiteral(".") : a).canonicalFilePath() ==
               QFileInfo(b).canonicalFilePath();
    };
    if (!same(m_logFolder, spare)) {
        if (m_logger->SaveLogFileInto(prefix, spare)) {
            Report(LogKeptText + Wide(QFileInfo(m_logger->GetSavedPath()).absoluteFilePath()));
            // A log kept in the temporary folder still counts as not saved: ExitLogNotSaved
            // replaces the caller's status, even ExitInputEnded or ExitInterrupted.
            return ExitLogNotSaved;
        }
        Report(LogFailedText + Wide(m_logger->GetSaveError()));
    }
    Report(LogOnErrorText);
    // The raw bytes are written under the output lock, like every other write of the game.
    std::lock_guard<std::mutex> lock(m_outputLock);
    m_err.write(bytes.constData(), bytes.size());
    m_err.flush();
    return ExitLogNotSaved;
}

void CConsoleGame::PrintEnd()
{
    // The battle is over: nothing is hidden any more.
    std::wstring text;
    m_board.ToTurnText(text, m_manager.GetUnits(), CSideSight::Whole(m_local));
    text = L"\n" + text + Wide(m_logger->GetLogText(1)) + L"\n";
    // No round cap is passed, as the console battle has none.
    text += L"Verdict: " + m_play->GetVerdictText() + L"\n";
    Print(text);
}

int CConsoleGame::Run()
{
    // Before the battle, so that a bad folder does not cost a whole battle's log.
    if (!AcceptLogFolder()) return ExitUsage;
    int status = 0;
    // The records of an earlier battle in this process.
    CResultManager::GetInstance().Clear();
    try {
        SetUpRules();
        Print(std::wstring(PreparingText) + L"\n");
        CreateSides();
        Play();
        PrintEnd();
    } catch (const CConsoleInputEnded&) {
        // The timers stop first, so no countdown tick writes over the closing message.
        m_manager.StopTimers();
        // An interruption ends the input too; it is told as what it is.
        const bool interrupted = Interruption() != 0;
        Print(std::wstring(L"\n") + (interrupted ? InterruptedText : InputEndedText) + L"\n");
        status = interrupted ? ExitInterrupted : ExitInputEnded;
        // What was played so far is not lost.
        if (!m_started) return status;
    }
    // Also reached after a whole battle with status 0. Exceptions other than CConsoleInputEnded
    // leave Run without a log being saved.
    return SaveLog(status);
}

} // namespace

CConsoleCountdown::CConsoleCountdown(std::wostream& out, std::mutex& outputLock, bool draw)
    : m_out(out), m_lock(outputLock), m_draw(draw)
{
}

void CConsoleCountdown::OpenPrompt(const std::wstring& prompt, const CTimer& timer)
{
    // The time text is read before the lock is taken, so the timer is asked while the mutex is
    // still free.
    const std::wstring left = timer.GetTimeLimitText();
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_draw) {
        // The time line goes first and the prompt below it. Once the player's input line begins,
        // the time line is two lines up, where UpToTimeLine reaches.
        m_out << CountdownText << left << L"\n";
        m_shown = left;
    }
    m_out << prompt << std::endl;
    m_open = true;
    // Each new prompt may tell its own time-up once.
    m_timeUpTold = false;
}

void CConsoleCountdown::ClosePrompt()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_open = false;
}

void CConsoleCountdown::Tick(const CTimer& timer)
{
    const bool timeUp = IsTimeUp(timer);
    const std::wstring left = timer.GetTimeLimitText();
    std::lock_guard<std::mutex> lock(m_lock);
    // Redrawing in place needs drawing turned on and a prompt open, since only then are the line
    // positions known.
    const bool onTimeLine = m_draw && m_open;
    if (timeUp) {
        // Time up is told once per prompt: the first tick after it writes the message, and later
        // ticks return here.
        if (m_timeUpTold) return;
        m_timeUpTold = true;
        if (onTimeLine) {
            // With the prompt open, the message replaces the time line and the cursor returns to
            // the input; otherwise it is printed as a line of its own.
            m_out << SaveCursor << UpToTimeLine << TimeUpText << ClearToEnd << RestoreCursor << std::flush;
        } else {
            m_out << L"\n" << TimeUpText << std::endl;
        }
        return;
    }
    // A tick that leaves the text as last shown writes nothing.
    if (!onTimeLine || left == m_shown) return;
    m_shown = left;
    m_out << SaveCursor << UpToTimeLine << CountdownText << left << ClearToEnd << RestoreCursor << std::flush;
}

ConsoleOptions ParseConsoleOptions(const std::vector<std::string>& args)
{
    ConsoleOptions options;
    ReadToolOptions(args, [&options](const std::string& arg, const ToolOptionValue& value) {
        if (arg == "--size") {
            const MapPos size = ParseMapSize(value());
            options.Rows = size.x;
            options.Columns = size.y;
        } else if (arg == "--sides") {
            options.Sides = ParseSideCount(value());
        } else if (arg == "--mission") {
            const std::string text = value();
            const std::uint64_t code = ParseToolNumber(text, "mission code");
            const auto& codes = GetMissionCodes();
            // Only codes listed by GetMissionCodes are taken; any other number is refused with the
            // text as typed.
            if (std::find(codes.begin(), codes.end(), code) == codes.end())
                throw ConsoleUsageError("unknown mission code: " + text);
            options.Mission = static_cast<MissionType>(code);
        } else if (arg == "--level") {
            options.Level = ParseLevel(value());
        } else if (arg == "--seed") {
            options.Seed = ParseSeed(value());
        } else if (arg == "--think-time") {
            const std::string text = value();
            const std::uint64_t seconds = ParseToolNumber(text, "think time");
            // 0 and anything above 86400 seconds, one day, are refused.
            if (seconds < 1 || seconds > 86400)
                throw ConsoleUsageError("--think-time takes 1 to 86400 seconds");
            options.ThinkSeconds = static_cast<std::uint32_t>(seconds);
        } else if (arg == "--log-dir") {
            options.LogDir = QString::fromStdString(value());
        } else if (arg == "--countdown") {
            // Whichever of --countdown and --no-countdown comes last wins. With neither, Countdown
            // stays unset, which the countdown reads as false.
            options.Countdown = true;
        } else if (arg == "--no-countdown") {
            options.Countdown = false;
        } else if (arg == "--plain-computer") {
            options.PlainComputer = true;
        } else {
            return false;
        }
        return true;
    });
    return options;
}

int RunConsoleGame(const ConsoleOptions& options, std::wistream& in, std::wostream& out,
                   InterruptionCheck interrupted, std::ostream& err)
{
    // The game and every object it holds live only for this call.
    CConsoleGame game(options, in, out, std::move(interrupted), err);
    return game.Run();
}

} // namespace Marevane
