/*
 * Turns the result records of a battle into log text, keeps that text, and saves it to a file. Log
 * sends time-up, command and nothing-to-command records to AddEventLog, which writes a header
 * (position mark, round, turn and time), then the command's lines, any torpedo results and the
 * end-of-turn changes. Each such line also goes into the CLogCache together with the ship it
 * concerns. A battle-end record adds a result block and two sets of statistics. AddTurnState
 * clears the cache and keeps the board text, and GetLogFileBytes interleaves board texts with log
 * texts for SaveLogFileInto, which never replaces an existing file.
 */
#include "model/Logger.h"

#include "model/BattleCodes.h"
#include "model/FileSave.h"
#include "model/TextUtil.h"
#include "model/Timer.h"
#include "model/settings/SystemConfig.h"
#include "model/texts/NameTables.h"
#include "model/texts/StatisticsTexts.h"

#include <cerrno>

namespace Marevane {

namespace {

// Position marks; BuildPositionMarks alternates these two between the sides.
const QString DiamondBlack = QString(QChar(0x25C6));
const QString DiamondWhite = QString(QChar(0x25C7));

// A name or a farewell: whoever sent it, no control character of it
// reaches the log, a screen or the terminal.
QString Text(const std::wstring& text)
{
    return QString::fromStdWString(EscapeControlCharacters(text));
}

QString PanelText(const MapPos& pos)
{
    // Example: (3, 7) gives R3C7, with x as the row number and y as the column.
    return QStringLiteral("R") + QString::number(pos.x) + QStringLiteral("C") + QString::number(pos.y);
}

QString GetShipName(std::uint32_t type)
{
    return CGUIShipNames::GetInstance().Get(static_cast<ShipType>(type));
}

QString GetDirectionName(std::uint32_t direction)
{
    return CGUIDirectionNames::GetInstance().Get(static_cast<Direction>(direction));
}

bool IsSideMissing(const ActionInfo& action, std::uint32_t unitId)
{
    // Callers test this before Ships.at(unitId), so that at is only reached for a listed side.
    return action.Ships.find(unitId) == action.Ships.end();
}

// Sides write their files with LF line ends only.
QByteArray ToFileBytes(const QString& text)
{
    QString copy = text;
    // Only CR LF pairs are changed; a lone CR stays in the text.
    copy.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return copy.toUtf8();
}

// A folder as the start of a file's path; empty: the working directory.
QString WithSlash(QString folder)
{
    // Example: "logs" becomes "logs/", "logs/" stays as it is, and an empty folder stays empty, so
    // the path is relative.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

} // namespace

// --- CLogCache ----------------------------------------------------------------

CLogCache::CLogCache(QObject* parent) : QObject(parent)
{
    m_ships.reserve(20);
    m_lines.reserve(20);
}

void CLogCache::Add(const ShipProfile* ship, const QString& line)
{
    // The ship is copied into the optional, so the cache points into no record; a null ship is
    // stored as nullopt, which keeps m_ships and m_lines index for index.
    m_ships.push_back(ship ? std::optional<ShipProfile>(*ship) : std::nullopt);
    m_lines.push_back(line);
}

void CLogCache::Clear()
{
    m_ships.clear();
    m_lines.clear();
}

const ShipProfile* CLogCache::GetShip(std::size_t i) const
{
    const auto& ship = m_ships.at(i);
    // at throws for an index past the end; the pointer returned stays valid only until the next
    // Add or Clear, since push_back may move the vector's elements.
    return ship ? &*ship : nullptr;
}

// --- CLoggerImpl ------------------------------------------------------------

struct CLoggerImpl::Context {
    // A reference, so a Context lives no longer than the record it describes.
    const ResultMessage& Record;
    QString Name;
    std::uint32_t SenderId = 0;
    const ActionInfo* Primary = nullptr;
    // Points into an action of the record or at Fallback in the same Context.
    const ShipProfile* Ship = nullptr;
    ShipProfile Fallback; // stands for a ship the action does not list
};

CLoggerImpl::CLoggerImpl(QObject* parent)
    : QObject(parent), m_cache(new CLogCache(this)), m_marks(5, DiamondBlack),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    m_logTexts.reserve(200);
    m_boardTexts.reserve(200);
    m_statisticsTexts.reserve(8);
    // GetLogText and SaveLogFileInto look these texts up with at, so their keys must stay as
    // written here.
    m_errorTexts[QStringLiteral("no_log")] = tr("There is no log now.");
    m_errorTexts[QStringLiteral("no_number")] = tr("The log of this number does not exist.");
    m_errorTexts[QStringLiteral("invalid_format")] = tr("The specified value is invalid.");
}

CLoggerImpl::~CLoggerImpl() = default;

void CLoggerImpl::Log(MessageCode code, const ResultMessage& record)
{
    // Every other code adds nothing to the log.
    switch (code) {
    case BattleCode::TimeUp:
    case BattleCode::CommandSuccess:
    case BattleCode::NothingToCommand:
        AddEventLog(record);
        break;
    case BattleCode::BattleEnds:
        AddBattleEndLog(record);
        break;
    default:
        break;
    }
}

void CLoggerImpl::AddEventLog(const ResultMessage& record)
{
    // Direct callers may pass a battle-end record here; it gets the same handling Log gives it.
    if (record.Code == BattleCode::BattleEnds) {
        AddBattleEndLog(record);
        return;
    }
    m_logTexts.push_back(MakeEventText(record));
}

void CLoggerImpl::AddTurnState(const ProgressMessage& state)
{
    // The cache therefore only holds the lines written since the latest turn state.
    m_cache->Clear();
    // A peer's board text keeps its lines and loses every other control.
    m_boardTexts.push_back(EscapeControlCharacters(state.BoardText, true));
    m_turnStates.push_back(state);
}

const QString& CLoggerImpl::GetLogText(unsigned k) const
{
    // k counts back from the newest entry: with three texts, k = 1 gives the last and k = 3 the
    // first, while k = 4 gives the no_number text. An empty log is reported before k = 0 is.
    if (m_logTexts.empty()) return m_errorTexts.at(QStringLiteral("no_log"));
    if (k == 0) return m_errorTexts.at(QStringLiteral("invalid_format"));
    if (k > m_logTexts.size()) return m_errorTexts.at(QStringLiteral("no_number"));
    return m_logTexts[m_logTexts.size() - k];
}

void CLoggerImpl::Clear()
{
    m_cache->Clear();
    // m_marks and m_unitCount stay, but they are rebuilt with the first event afterwards, because
    // m_logTexts is empty then.
    m_turnStates.clear();
    m_logTexts.clear();
    m_boardTexts.clear();
    m_statisticsTexts.clear();
    m_lastResigner.reset();
}

void CLoggerImpl::BuildPositionMarks(std::uint32_t senderId, std::size_t count)
{
    m_unitCount = count;
    // Only battles with more than two sides reserve more room, 100 entries per side.
    if (count > 2) {
        m_logTexts.reserve(count * 100);
        m_boardTexts.reserve(count * 100);
    }
    // Resizes only when growing; marks past count keep the values they had before.
    if (m_marks.size() < count + 1) m_marks.resize(count + 1, DiamondBlack);
    m_marks[0] = QStringLiteral("*");
    const QString pair = DiamondBlack + DiamondWhite;
    for (std::size_t i = 1; i <= count; ++i)
        m_marks[i] = pair.at(static_cast<int>((senderId % 2 + i - 1) % 2));
}

void CLoggerImpl::AddCacheLine(const ShipProfile* ship, const QString& line)
{
    m_cache->Add(ship, line);
}

QString CLoggerImpl::MakeShipLabel(const ShipProfile& ship, bool withNumber) const
{
    const QString type = GetShipName(ship.Type);
    if (!withNumber) return type;
    const QString no = tr("No.");
    // An untranslated "No." gives "No.12 " and then the type; a translated one gives the number,
    // the word and the type with no spaces between them.
    if (no == QStringLiteral("No.")) return no + QString::number(ship.ShipId) + QStringLiteral(" ") + type;
    return QString::number(ship.ShipId) + no + type;
}

QString CLoggerImpl::MakeSunkText(const ShipProfile& ship) const
{
    // A flagship is named by type alone, without its number.
    if (ship.IsFlagship) return tr("The Flagship ") + MakeShipLabel(ship, false) + tr(" sunk.");
    return MakeShipLabel(ship, true) + tr(" sunk.");
}

QString CLoggerImpl::MakeHeader(const ResultMessage& record) const
{
    const QString roundWord = tr("Round");
    const QString turnWord = tr("Turn");
    // The round and the turn each choose word order by their own translation; the time text
    // follows the round's choice.
    const bool english = roundWord == QStringLiteral("Round");
    const QString round = english ? roundWord + QString::number(record.Order.Round) + QStringLiteral(" ")
                                  : QString::number(record.Order.Round) + roundWord;
    const QString turn = turnWord == QStringLiteral("Turn")
                             ? turnWord + QString::number(record.Order.Position) + QStringLiteral(" ")
                             : QString::number(record.Order.Position) + turnWord;
    const QString mark =
        record.Order.Position < m_marks.size() ? m_marks[record.Order.Position] : m_marks.front();
    CTimer timer(static_cast<std::int64_t>(record.Time));
    return mark + round + turn + tr("(Time ") + GetTimeSpanText(&timer, !english) + QStringLiteral(")") +
           QStringLiteral(":\n");
}

QString CLoggerImpl::MakeEventText(const ResultMessage& record)
{
    // The marks are built once per log, from the first event's sender and number of sides.
    if (m_logTexts.empty()) BuildPositionMarks(record.Sender.Id, record.Units.size());
    Context context{record, Text(record.Sender.Name), record.Sender.Id, record.GetPrimaryAction(), nullptr,
                    {}};
    // A time-up record's command is a pass; one received naming a ship
    // command still gets a ship to talk about.
    if (context.Primary && context.Primary->Command != CommandResign) {
        // For a time-up record no ship is looked up, so the fallback below is used.
        if (record.Code != BattleCode::TimeUp)
            context.Ship = context.Primary->FindShipProfile(context.SenderId, context.Primary->ShipId);
        if (!context.Ship) {
            // The fallback takes the sender's unit id and the action's ship id and type; its other
            // fields keep their defaults.
            context.Fallback.UnitId = context.SenderId;
            context.Fallback.ShipId = context.Primary->ShipId;
            context.Fallback.Type = context.Primary->ShipType;
            context.Ship = &context.Fallback;
        }
    }
    // AddBattleEndLog uses this to pick out which side says the farewell.
    if (context.Primary && context.Primary->Command == CommandResign) m_lastResigner = context.SenderId;
    QString text = MakeHeader(record) + MakeBody(context);
    // Torpedo and turn-end lines need a primary action; without one only the header and the body
    // are written.
    if (context.Primary) text += MakeTorpedoText(context) + MakeTurnEndText(context);
    return text;
}

QString CLoggerImpl::MakeBody(const Context& context)
{
    const ResultMessage& record = context.Record;
    const QString& name = context.Name;
    const ShipProfile* ship = context.Ship;
    // No primary action gives CommandNone, which leads past the switch to the code-based lines at
    // the end.
    const std::uint32_t command = context.Primary ? context.Primary->Command : CommandNone;
    // Dereferences ship, which MakeEventText sets whenever there is a primary action whose command
    // is not a resignation.
    auto shipLine = [&](const QString& tail) {
        const QString line = name + tr("'s ") + MakeShipLabel(*ship, true) + tail;
        AddCacheLine(ship, line);
        return line;
    };
    auto plainLine = [&](const QString& line) {
        AddCacheLine(nullptr, line);
        return line;
    };
    auto hitMine = [&]() {
        // Only the first entry of MineHits is checked: a mine that exploded with the sender as its
        // victim.
        const MineProfile& mine = ship->MineHits[0];
        return mine.VictimUnitId == context.SenderId && mine.IsExploded;
    };

    switch (command) {
    case CommandAttack: {
        const QString line = name + tr(" attacked on the Panel ") + PanelText(context.Primary->Target) +
                             tr(".", "attacked panel");
        AddCacheLine(ship, line);
        return line + QStringLiteral("\n") + MakeAttackResultText(context, *context.Primary);
    }
    case CommandMove: {
        // A hidden ship's line leaves out direction and distance.
        const bool hidden = ship->Status == ShipStatusStealth ||
                            (ship->Config.CanStealth && ship->Condition == 5 && ship->PendingStatus == 5);
        QString text =
            hidden ? shipLine(tr(" moved."))
                   : shipLine(tr(" moved to ") + GetDirectionName(context.Primary->Direction) + tr(" by ") +
                              QString::number(context.Primary->Distance) + tr(" panels."));
        if (hitMine()) {
            QString line = tr("But it hit mine(s) during moving. ");
            // LastEvent 3 is the case that adds the sunk text, here with flagship wording when it
            // applies.
            if (ship->LastEvent == 3) line += MakeSunkText(*ship);
            AddCacheLine(ship, line);
            text += QStringLiteral("\n") + line;
        }
        if (ship->LastEvent == 5) {
            const QString line = tr("But it found a reef during moving.");
            AddCacheLine(ship, line);
            text += QStringLiteral("\n") + line;
        }
        return text;
    }
    case CommandMine:
        return shipLine(tr(" laid a mine."));
    case CommandTorpedo:
        return shipLine(tr(" fire a torpedo."));
    case CommandReinforce: {
        const QString first = name + tr(" sent a ship as reinforcement.");
        AddCacheLine(ship, first);
        QString text = first;
        if (hitMine()) {
            QString line = tr("But it hit mine(s) at the destination. ");
            // Unlike MakeSunkText, this sunk text never uses flagship wording and leaves out the
            // ship number.
            if (ship->LastEvent == 3) line += MakeShipLabel(*ship, false) + tr(" sunk.");
            AddCacheLine(ship, line);
            text += QStringLiteral("\n") + line;
        }
        return text;
    }
    case CommandRefuel:
        return shipLine(tr(" refueled."));
    case CommandResign:
        return plainLine(name + tr(" resigned."));
    case CommandChangeFlagship: {
        const QString line = name + tr(" changed the flagship.");
        AddCacheLine(ship, line);
        return line;
    }
    default:
        break;
    }
    // These are checked in this order, and only after no command case returned; a NothingToCommand
    // record without the Lost code gets the generic line, and any other record gets an empty body.
    if (record.Code == BattleCode::TimeUp) return plainLine(name + tr("'s time is up."));
    if (record.Code == BattleCode::NothingToCommand && record.SecondCode == OutcomeCode::Lost)
        return plainLine(name + tr(" has already lost."));
    if (record.Code == BattleCode::NothingToCommand)
        return plainLine(name + tr(" had nothing to do for being unable to input a command."));
    return QString();
}

QString CLoggerImpl::MakeAttackResultText(const Context& context, const ActionInfo& action)
{
    QString text;
    // An action that lists no ships adds no result lines.
    if (action.Ships.empty()) return text;
    const UnitProfile& sender = context.Record.Sender;
    for (const UnitProfile& side : context.Record.Units) {
        // The sender and its teammates, matched by HostId in TeamMates, are never reported as
        // targets.
        if (side.Id == sender.Id || sender.TeamMates.count(side.HostId)) continue;
        // A side the action does not list took no part in it.
        if (IsSideMissing(action, side.Id)) continue;
        const auto& ships = action.Ships.at(side.Id);
        const QString sideName = Text(side.Name);
        const ShipProfile* hit = nullptr;
        // Only the first ship with LastEvent 2 or 3 is reported for each side; any later hit ships
        // are not mentioned.
        for (const ShipProfile& ship : ships) {
            if (ship.Type != ShipTypeNone && (ship.LastEvent == 2 || ship.LastEvent == 3)) {
                hit = &ship;
                break;
            }
        }
        if (!hit) {
            const QString line = tr("This attack didn't hit ") + sideName + tr("'s ship.");
            AddCacheLine(nullptr, line);
            text += QStringLiteral("\n") + line;
        } else {
            QString line = tr("This attack hit ") + sideName + tr("'s ship. ");
            if (hit->LastEvent == 3) {
                if (hit->IsFlagship) line += tr("The Flagship ");
                line += MakeShipLabel(*hit, false) + tr(" was sunk.");
            }
            AddCacheLine(hit, line);
            text += QStringLiteral("\n") + line;
        }
        // A splash line is written for each listed ship with LastEvent 4 that is not in stealth.
        for (const ShipProfile& ship : ships) {
            if (ship.Type == ShipTypeNone || ship.Status == ShipStatusStealth || ship.LastEvent != 4)
                continue;
            const QString line = sideName + tr("'s ") + MakeShipLabel(ship, true) + tr(" found a splash.");
            AddCacheLine(&ship, line);
            text += QStringLiteral("\n") + line;
        }
    }
    return text;
}

QString CLoggerImpl::MakeTorpedoText(const Context& context)
{
    QString text;
    // Only torpedo commands among these actions add lines, each one followed by its own hit
    // results.
    for (const ActionInfo* action : context.Record.GetActions(2)) {
        if (action->Command != CommandTorpedo) continue;
        const QString line = context.Name + tr("'s torpedo exploded on the panel ") +
                             PanelText(action->Target) + tr(".", "torpedo exploded");
        AddCacheLine(nullptr, line);
        text += QStringLiteral("\n") + line + MakeAttackResultText(context, *action);
    }
    return text;
}

QString CLoggerImpl::MakeTurnEndText(const Context& context)
{
    const ResultMessage& record = context.Record;
    const QString& name = context.Name;
    QStringList lines;
    for (const ActionInfo* action : record.GetActions(3)) {
        if (IsSideMissing(*action, context.SenderId)) continue;
        for (const ShipProfile& ship : action->Ships.at(context.SenderId)) {
            if (ship.Type == ShipTypeNone) continue;
            QString line;
            switch (ship.PendingStatus) {
            case 1:
                line = name + tr("'s ") + MakeShipLabel(ship, true) + tr(" dived.");
                break;
            case 2:
                line = name + tr("'s ") + MakeShipLabel(ship, true) + tr(" surfaced.");
                break;
            case 5:
                line = name + tr("'s ") + MakeShipLabel(ship, true) + tr(" ran out of fuel. ");
                // Condition 5 adds the sunk text after the fuel line.
                if (ship.Condition == 5) line += MakeSunkText(ship);
                break;
            default:
                // continue here moves on to the next ship, so other statuses add no line and no
                // cache entry.
                continue;
            }
            AddCacheLine(&ship, line);
            lines << line;
        }
    }
    const bool resignedNow = context.Primary && context.Primary->Command == CommandResign;
    // This is left out when the resignation is this record's own command, because MakeBody has
    // already logged that.
    if (record.Sender.IsResigned && record.Code != BattleCode::NothingToCommand && !resignedNow) {
        const QString line =
            name +
            tr(" ended up resigning in order to lose the right to win and the ability to continue combat "
               "any more.");
        AddCacheLine(nullptr, line);
        lines << line;
    }
    if (record.SecondCode == OutcomeCode::OutOfFuel) {
        const QString line = tr("All players ran out of fuel.");
        AddCacheLine(nullptr, line);
        lines << line;
    }
    if (lines.isEmpty()) return QString();
    // A blank line separates the turn-end lines from the lines before them.
    return QStringLiteral("\n\n") + lines.join(QStringLiteral("\n"));
}

QString CLoggerImpl::MakeWinners(const ResultMessage& record) const
{
    QString winners = Text(record.Sender.Name);
    if (record.Sender.TeamMates.empty()) return winners;
    for (const UnitProfile& side : record.Units) {
        // Teammates are joined with " & " in the order of record.Units, for example "A & C".
        if (side.Id != record.Sender.Id && record.Sender.TeamMates.count(side.HostId)) {
            winners += QStringLiteral(" & ") + Text(side.Name);
        }
    }
    return winners;
}

QString CLoggerImpl::MakeStatisticsText(const QString& name, const ActionStatistics& stats) const
{
    QString text = QStringLiteral("[") + name + tr("'s Battle Statistics]") + QStringLiteral("\n");
    const auto lines = GetStatisticsText(stats);
    // Lines are paired by index; lines beyond the shorter list are dropped.
    const auto count = std::min(lines.first.size(), lines.second.size());
    for (int i = 0; i < count; ++i) text += lines.first.at(i) + lines.second.at(i) + QStringLiteral("\n");
    return text;
}

void CLoggerImpl::AddBattleEndLog(const ResultMessage& record)
{
    const QString winners = MakeWinners(record);
    QString block = QStringLiteral("\n") + tr("Battle End: ");
    // The result counts as undecided only when the sender has no name and SecondCode is 0.
    const bool decided = !record.Sender.Name.empty() || record.SecondCode != 0;
    if (record.SecondCode == OutcomeCode::OnPoints) {
        block += winners + tr(" wins on points!") + QStringLiteral("\n");
        for (std::size_t i = 0; i < record.Units.size(); ++i) {
            // Scores go two to a line: with four sides the layout is "A  B", a line break, then "C
            // D".
            if (i > 0) block += i % 2 ? QStringLiteral("  ") : QStringLiteral("\n");
            const UnitProfile& side = record.Units[i];
            // Score is printed with up to six significant digits.
            block += Text(side.Name) + tr("'s Score = ") + QString::number(side.Statistics[0].Score, 'g', 6) +
                     tr(" pts");
        }
    } else if (record.SecondCode == OutcomeCode::Draw) {
        block += tr("Draw.");
    } else if (!decided) {
        // Broken off before the mission decided anything.
        block += tr("Undecided.");
    } else {
        block += winners + tr(" wins!");
    }

    const MessageCode second = record.SecondCode;
    const QString farewell = Text(record.Command.Text);
    // The farewell block needs one of these three codes and a non-empty text: 85 adds "Poet!", 84
    // and 85 add the salutation exchange, and all three end with the death line.
    if ((second == 84 || second == 85 || second == 86) && !farewell.isEmpty()) {
        for (const UnitProfile& side : record.Units) {
            if (side.Id == record.Sender.Id) continue;
            // Only the side that resigned says farewell; without a logged
            // resignation, the sides marked resigned.
            if (m_lastResigner ? side.Id != *m_lastResigner : !side.IsResigned) continue;
            const QString name = Text(side.Name);
            block += QStringLiteral("\n") + name + QStringLiteral("\"") + farewell + QStringLiteral("\" ");
            if (second == 85) block += tr("Poet!");
            if (second == 84 || second == 85) {
                block += QStringLiteral("\n") + winners + QStringLiteral("\"Salve!\" ") + name +
                         QStringLiteral("\"Vale!\" ");
            }
            block += name + tr(" died.");
        }
    }
    // The whole result is one log entry, so GetLogText(1) returns it.
    m_logTexts.push_back(block);

    // Statistics are kept apart from the log texts and written after all of them; each later
    // battle end appends one more set.
    m_statisticsTexts.push_back(QStringLiteral("\n\n") + tr("<<The Current Battle Statistics>>"));
    for (const UnitProfile& side : record.Units) {
        m_statisticsTexts.push_back(QStringLiteral("\n") +
                                    MakeStatisticsText(Text(side.Name), side.Statistics[0]));
    }
    m_statisticsTexts.push_back(QStringLiteral("\n\n") + tr("<<The All Play Statistics>>"));
    for (const UnitProfile& side : record.Units) {
        m_statisticsTexts.push_back(QStringLiteral("\n") +
                                    MakeStatisticsText(Text(side.Name), side.Statistics[1]));
    }
}

QString CLoggerImpl::LogFolder(const QString& setting)
{
    // The folder the checks accepted, by the same rule.
    return WithSlash(MeantLogFolder(setting));
}

bool CLoggerImpl::SaveLogFile(const QString& prefix)
{
    // The LogPath setting goes through LogPathText and then, in the other overload, through
    // MeantLogFolder.
    return SaveLogFile(prefix, LogPathText(CSystemConfig::GetInstance().LogPath));
}

QByteArray CLoggerImpl::GetLogFileBytes() const
{
    QByteArray bytes;
    const auto write = [&bytes](const QString& text) { bytes += ToFileBytes(text); };
    // cursor pairs board text k with log text k, and i counts entries within a round. Example with
    // m_unitCount 2 and texts A, B, C: "A\n", "B\n\n", "C\n". With a count of 0 or 1, every entry
    // is followed by a blank line.
    std::size_t cursor = 0;
    std::size_t i = 1;
    for (const QString& text : m_logTexts) {
        if (cursor < m_boardTexts.size()) {
            // An empty board text is passed over, so later turns keep theirs.
            if (!m_boardTexts[cursor].empty()) write(QString::fromStdWString(m_boardTexts[cursor]));
            ++cursor;
        }
        if (i < m_unitCount) {
            write(text + QStringLiteral("\n"));
            ++i;
        } else {
            write(text + QStringLiteral("\n\n"));
            i = 1;
        }
    }
    // Board texts beyond the number of log texts are never written.
    for (const QString& text : m_statisticsTexts) write(text);
    return bytes;
}

bool CLoggerImpl::SaveLogFile(const QString& prefix, const QString& folder)
{
    return SaveLogFileInto(prefix, MeantLogFolder(folder));
}

bool CLoggerImpl::SaveLogFileInto(const QString& prefix, const QString& folder)
{
    const QByteArray bytes = GetLogFileBytes();
    // The bytes are empty only when the log and the statistics hold no text at all.
    if (bytes.isEmpty()) {
        // An empty file would only look like a lost log.
        m_saveError = m_errorTexts.at(QStringLiteral("no_log"));
        return false;
    }
    // Example: folder "logs" and prefix "game" give "logs/game-" followed by 14 time digits and
    // then ".log".
    const QString stem = WithSlash(folder) + prefix + QStringLiteral("-") +
                         m_clock().toString(QStringLiteral("yyyyMMddhhmmss"));
    // A name already taken gets a suffix: a saved log is never replaced.
    for (int n = 1; n < 1000; ++n) {
        const QString path = n == 1
                                 ? stem + QStringLiteral(".log")
                                 : stem + QStringLiteral("-") + QString::number(n) + QStringLiteral(".log");
        const FileSaveResult saved = SaveWholeFile(path, bytes, FileSaveMode::KeepExisting);
        if (saved) {
            // On success only m_savedPath changes; m_saveError is set only by a failure.
            m_savedPath = path;
            return true;
        }
        if (saved.Error == EEXIST && n < 999) continue;
        // The folder comes from the settings file: shown by the rule of names.
        m_saveError = Text(path.toStdWString()) + QStringLiteral(": ") + saved.Reason;
        return false;
    }
    // Not reached: the pass with n = 999 returns in every case.
    return false;
}

} // namespace Marevane

#include "moc_Logger.cpp"
