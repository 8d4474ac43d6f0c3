/*
 * Keeps the battle's history in one process-wide manager. Record is driven by battle event codes:
 * it fills the record under way from the acting unit and every side, stores it when a turn ends
 * and builds an end record when the battle ends. StartBattle opens the history with every fleet's
 * ships. Stored records sit in a vector grown in blocks of RecordsPerBlock, and lookups go by
 * position in it: GetLog counts back from the newest, and the neighbour lookups place the record
 * under way one past the last stored.
 */
#include "model/ResultManager.h"

#include "model/Arbiter.h"
#include "model/BattleCodes.h"
#include "model/CodeTables.h"
#include "model/Ship.h"
#include "model/Timer.h"
#include "model/Unit.h"

#include <functional>
#include <stdexcept>

namespace Marevane {

namespace {

const char* const GetLogRangeError = "GetLog range_error";

// A null side gets a default profile, so Units keeps one entry for each position in the units
// list.
UnitProfile ProfileOf(const CUnit* unit)
{
    return unit ? unit->GetProfile() : UnitProfile{};
}

} // namespace

// Counts the text's wide characters: 10 or fewer give Farewell, 11 to 20 give Poet (so a
// 15-character text is Poet), and anything longer gives LongFarewell.
MessageCode GetFarewellCode(const std::wstring& text)
{
    if (text.size() <= 10) return OutcomeCode::Farewell;
    if (text.size() <= 20) return OutcomeCode::Poet;
    return OutcomeCode::LongFarewell;
}

CResultManager& CResultManager::GetInstance()
{
    // A function-local static, made on the first call and shared by every caller after it.
    static CResultManager instance;
    return instance;
}

CResultManager::CResultManager() = default;

CResultManager::~CResultManager() = default;

void CResultManager::Record(MessageCode code, CUnit* unit, const std::vector<CUnit*>& units)
{
    switch (code) {
    case BattleCode::BattleStarts:
        // Room for RecordsPerBlock records per pair of sides, with an odd count rounded up: three
        // sides reserve 2 × 150 = 300 records, two sides 150. Only the units of the record under
        // way are cleared.
        m_logs.reserve((units.size() + 1) / 2 * RecordsPerBlock);
        m_current.Units.clear();
        break;
    case BattleCode::TimeUp:
        // The time kept is the acting unit's timer limit, or 0 with no unit.
        m_current.Time = unit ? static_cast<std::uint64_t>(unit->GetTimer().GetTimeLimit()) : 0;
        FillFrom(unit, units);
        m_current.Code = BattleCode::TimeUp;
        break;
    case BattleCode::CommandSuccess:
    case BattleCode::NothingToCommand:
        m_current.Time = unit ? static_cast<std::uint64_t>(unit->GetTimer().GetTimeLimit()) : 0;
        Fill(code, unit, units);
        break;
    case BattleCode::TurnEnds:
        // The record is stored whatever its code, and the reset keeps the play order, so the next
        // turn's record carries on from where the battle stands.
        Store();
        ResetCurrent();
        break;
    case BattleCode::BattleEnds:
        // A battle that ends at a turn's result stores that turn here; one
        // that ends between turns, or on a refused command, has nothing
        // more to store.
        if (m_current.Code != 0 && !IsErrorCode(m_current.Code)) Store();
        ResetCurrent();
        BuildEndRecord(units);
        break;
    default:
        // A failure only marks the record under way with its sender and code. GetLatestLog and the
        // battle-end check both pass over a record whose code is an error.
        if (IsErrorCode(code) && unit) {
            m_current.Sender = unit->GetProfile();
            m_current.Code = code;
        }
        break;
    }
}

bool CResultManager::FillFrom(CUnit* unit, const std::vector<CUnit*>& units)
{
    m_current.Units.clear();
    m_current.Units.reserve(units.size());
    for (const CUnit* side : units) m_current.Units.push_back(ProfileOf(side));
    m_current.Sender = ProfileOf(unit);
    m_current.Actions = unit ? unit->GetActions() : std::vector<ActionInfo>{};
    if (!unit || unit->GetCommandInput().Command != CommandResign) return false;
    m_current.SecondCode = GetFarewellCode(unit->GetCommandInput().Text);
    m_current.Command.Text = unit->GetCommandInput().Text;
    return true;
}

// Every side's ship statuses are refreshed, with no early exit. When no side has a ship able to
// act and every side is still active, the result becomes OutOfFuel. An inactive sender keeps Lost,
// because its side makes everyoneActive false.
void CResultManager::Fill(MessageCode code, CUnit* unit, const std::vector<CUnit*>& units)
{
    const bool resigned = FillFrom(unit, units);
    m_current.Code = code;
    // The farewell code of a resignation stays: the log and the end record
    // read it, and a side that resigned is never active.
    if (resigned || !unit) return;
    if (!unit->IsActive()) m_current.SecondCode = OutcomeCode::Lost;
    bool anyoneCanAct = false;
    bool everyoneActive = true;
    for (CUnit* side : units) {
        if (!side) continue;
        if (side->RefreshShipStatuses()) anyoneCanAct = true;
        if (!side->IsActive()) everyoneActive = false;
    }
    if (!anyoneCanAct && everyoneActive) m_current.SecondCode = OutcomeCode::OutOfFuel;
}

// The flag is cleared first, so an empty history, or a latest record whose primary action is not a
// resignation, leaves it false for BuildEndRecord.
void CResultManager::TakeOverResignation()
{
    m_tookOverResignation = false;
    if (m_logs.empty()) return;
    const ResultMessage& latest = m_logs.back();
    const ActionInfo* primary = latest.GetPrimaryAction();
    if (!primary || primary->Command != CommandResign) return;
    m_current.SecondCode = latest.SecondCode;
    m_current.Command.Text = latest.Command.Text;
    m_tookOverResignation = true;
}

void CResultManager::BuildEndRecord(const std::vector<CUnit*>& units)
{
    // Each side first gets ScoreRound, and then the arbiter's mission names the winner. The second
    // code is the farewell taken over from a resignation, or else the mission's judgement, or 0
    // when there is no winner.
    for (CUnit* side : units) {
        if (side) side->OnMessage(BattleCode::ScoreRound);
    }
    const CMissionCriteria* mission = m_arbiter ? &m_arbiter->GetMission() : nullptr;
    CUnit* winner = mission ? mission->GetWinner() : nullptr;
    if (winner) {
        FillFrom(winner, units);
    } else {
        // Undecided (aborted or broken off): nobody sends the end record.
        FillFrom(nullptr, units);
    }
    m_current.Code = BattleCode::BattleEnds;
    // A battle broken off undecided has no winner to bid the farewell to.
    m_tookOverResignation = false;
    if (winner) TakeOverResignation();
    if (!m_tookOverResignation) m_current.SecondCode = winner ? mission->GetJudgement() : 0;
}

void CResultManager::Store()
{
    // Capacity grows by RecordsPerBlock at a time. Each growth moves the records, so references
    // and pointers taken earlier from GetLog, GetRecentLogs or the neighbour lookups stop pointing
    // at them.
    if (m_logs.size() == m_logs.capacity()) m_logs.reserve(m_logs.capacity() + RecordsPerBlock);
    m_logs.push_back(m_current);
}

void CResultManager::ResetCurrent()
{
    const PlayOrder order = m_current.Order;
    m_current = ResultMessage{};
    m_current.Order = order;
}

void CResultManager::StartBattle(CUnit* unit, const std::vector<CUnit*>& units)
{
    ResetCurrent();
    m_current.Sender = ProfileOf(unit);
    for (const CUnit* side : units) m_current.Units.push_back(ProfileOf(side));
    ActionInfo fleets;
    for (const CUnit* side : units) {
        if (!side) continue;
        std::vector<ShipProfile>& ships = fleets.Ships[side->GetProfile().Id];
        for (const auto& entry : side->GetShips()) ships.push_back(entry.second->GetProfile());
    }
    m_current.Actions.push_back(std::move(fleets));
}

void CResultManager::Clear()
{
    // Swapping with an empty vector gives the storage back, which clear() would keep.
    std::vector<ResultMessage>().swap(m_logs);
    m_arbiter = nullptr;
    m_current = ResultMessage{};
    m_tookOverResignation = false;
}

void CResultManager::SetCurrentLog(const ResultMessage& record)
{
    m_current = record;
}

const ResultMessage& CResultManager::GetLog(unsigned k) const
{
    // k counts back from the newest: with five stored records, k = 1 reads index 4 and k = 5 reads
    // index 0.
    if (k == 0 || k > m_logs.size()) throw std::range_error(GetLogRangeError);
    return m_logs[m_logs.size() - k];
}

const ResultMessage& CResultManager::GetLatestLog() const
{
    // Throws through GetLog when the record under way holds no result and nothing is stored yet.
    if (m_current.Code != 0 && !IsErrorCode(m_current.Code)) return m_current;
    return GetLog(1);
}

std::vector<const ResultMessage*> CResultManager::GetRecentLogs() const
{
    std::vector<const ResultMessage*> recent;
    if (m_logs.empty()) return recent;
    // Takes as many records as the latest stored one lists units, capped at the count: with three
    // units and ten records, indices 7, 8 and 9 come back.
    const std::size_t n = std::min(m_logs.back().Units.size(), m_logs.size());
    for (std::size_t i = m_logs.size() - n; i < m_logs.size(); ++i) recent.push_back(&m_logs[i]);
    return recent;
}

std::vector<const ActionInfo*> CResultManager::GetTurnEffectActions(const ResultMessage& record)
{
    std::vector<const ActionInfo*> actions = record.GetActions(2);
    for (const ActionInfo* action : record.GetActions(3)) actions.push_back(action);
    return actions;
}

std::ptrdiff_t CResultManager::IndexOf(const ResultMessage& record) const
{
    // The record under way stands at index size, so its previous neighbour is the latest stored
    // record and it has no next one.
    if (&record == &m_current) return static_cast<std::ptrdiff_t>(m_logs.size());
    // Only addresses inside the storage are the manager's own records.
    const std::less<const ResultMessage*> before;
    // std::less gives a total order even for addresses outside the vector, where the built-in < is
    // not defined.
    if (m_logs.empty() || before(&record, m_logs.data()) || !before(&record, m_logs.data() + m_logs.size())) {
        return -1;
    }
    return &record - m_logs.data();
}

const ResultMessage* CResultManager::GetPreviousLog(const ResultMessage& record) const
{
    const std::ptrdiff_t i = IndexOf(record);
    // Index 0 (the oldest record) and -1 (a record not held here) both give null.
    return i > 0 ? &m_logs[static_cast<std::size_t>(i - 1)] : nullptr;
}

const ResultMessage* CResultManager::GetNextLog(const ResultMessage& record) const
{
    const std::ptrdiff_t i = IndexOf(record);
    if (i < 0 || static_cast<std::size_t>(i) + 1 >= m_logs.size()) return nullptr;
    return &m_logs[static_cast<std::size_t>(i + 1)];
}

} // namespace Marevane
