/*
 * Runs the turns of a battle: which units take part, who opposes whom, the order they act in, and
 * when their think time runs short. SetUnits and EnsureTurnOrder keep the turn order holding
 * exactly the listed unit ids. Start builds the opponent and team tables, orders the turns, resets
 * statistics, prepares the board, resets and launches each unit's timer, and hands the units to
 * the arbiter and the result manager. NextTurn advances the round and position and picks the
 * current unit, and CarryOutCommand has that unit act against its opponents. The server variant
 * shuffles the order, alternating opponents where it can.
 */
#include "model/TurnManager.h"

#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/CodeTables.h"
#include "model/Errors.h"
#include "model/GameEdit.h"
#include "model/Random.h"
#include "model/ResultManager.h"
#include "model/Ship.h"
#include "model/ShipFactory.h"
#include "model/Timer.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"

#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>

namespace Marevane {

CTurnManager::CTurnManager() : m_results(&CResultManager::GetInstance())
{
    m_units.reserve(4);
}

CTurnManager::~CTurnManager()
{
    ForgetArbiter();
}

void CTurnManager::ForgetArbiter()
{
    // The result manager outlives every battle; it must not keep an arbiter
    // that goes with this manager.
    if (m_results && m_arbiter && m_results->GetArbiter() == m_arbiter.get()) m_results->SetArbiter(nullptr);
}

std::int64_t CTurnManager::ShuffleTurnOrder()
{
    // The base version leaves the order as listed and answers -1, the same answer the server
    // variant gives when there are no units.
    return -1;
}

void CTurnManager::SetUnits(const std::vector<CUnit*>& units)
{
    m_units = units;
    EnsureTurnOrder();
    // The first listed unit becomes current only when no unit is current yet.
    if (!m_current && !m_units.empty()) m_current = m_units.front();
}

void CTurnManager::CreateArbiter(CGameEdit* rules)
{
    m_rules = rules;
    // Without rules the mission is sea control. The new arbiter is fully built before the old one
    // is unhooked from the result manager and replaced.
    auto arbiter = std::make_unique<CArbiter>();
    arbiter->SetRules(rules);
    arbiter->SetMission(rules ? rules->GetInfo().Mission : MissionSeaControl);
    ForgetArbiter();
    m_arbiter = std::move(arbiter);
}

CUnit* CTurnManager::FindUnit(std::uint32_t id) const
{
    for (CUnit* unit : m_units) {
        if (unit && unit->GetId() == id) return unit;
    }
    return nullptr;
}

void CTurnManager::EnsureTurnOrder()
{
    std::multiset<std::uint32_t> listed;
    for (CUnit* unit : m_units) {
        if (unit) listed.insert(unit->GetId());
    }
    const std::multiset<std::uint32_t> ordered(m_turnOrder.begin(), m_turnOrder.end());
    // Compared as multisets, so a shuffled order with the same ids is kept. Any change in the ids,
    // duplicates included, rebuilds the order in listed order: order 3,1,2 survives, but adding
    // unit 4 gives 1,2,3,4.
    if (listed == ordered) return;
    m_turnOrder.clear();
    for (CUnit* unit : m_units) {
        if (unit) m_turnOrder.push_back(unit->GetId());
    }
}

const std::vector<CUnit*>& CTurnManager::GetOpponents(std::uint32_t unitId) const
{
    auto it = m_opponents.find(unitId);
    // A unit with no entry, as before BuildOpponents has run, throws out_of_range.
    if (it == m_opponents.end()) throw std::out_of_range(MissingKeyText);
    return it->second;
}

const std::vector<CUnit*>& CTurnManager::GetCurrentUnitEntry() const
{
    if (!m_current) throw std::out_of_range(MissingKeyText);
    return GetOpponents(m_current->GetId());
}

MessageCode CTurnManager::CarryOutCommand()
{
    if (!m_current) return BattleCode::NothingToCommand;
    return AsTurnOutcome(m_current->ExecuteCommand(GetCurrentUnitEntry()));
}

bool CTurnManager::IsGameDecided() const
{
    // Stopped timers count as decided whatever the mission says.
    return m_timersStopped || (m_arbiter && m_arbiter->GetMission().GetWinner() != nullptr);
}

void CTurnManager::SetCurrentUnitById(std::uint32_t id)
{
    // An id no listed unit has leaves the current unit as it is.
    if (CUnit* unit = FindUnit(id)) m_current = unit;
}

bool CTurnManager::IsUnderTimePressure() const
{
    // Needs rules, and HasRule must accept the versus and death-match mode flags.
    if (!m_rules || !m_rules->HasRule(GameModeVersus | GameModeDeathMatch)) return false;
    for (CUnit* unit : m_units) {
        // A side without ships has lost nothing to time pressure.
        if (!unit || unit->GetShips().empty()) continue;
        // A side at or below half its total max hp brings pressure: 40 of 80 does, 41 does not.
        // Halving is integer, so a max of 81 gives 40.
        if (unit->GetTotalHp() <= unit->GetTotalMaxHp() / 2) return true;
    }
    if (!m_board) return false;
    // Otherwise pressure starts once the round reaches rows + columns + 1, which is round 19 on an
    // 8-by-10 board. Both sides are widened first.
    return static_cast<std::uint64_t>(m_order.Round) >=
           static_cast<std::uint64_t>(m_board->GetRows()) + 1 + m_board->GetColumns();
}

void CTurnManager::ApplyTimePressure()
{
    if (!IsUnderTimePressure()) return;
    // Caps each timer's limit and remainder at half the rule limit on every turn while pressure
    // lasts; capping again at the same value changes nothing.
    const std::int64_t limit = m_rules->GetInfo().TimeLimit / 2;
    for (CUnit* unit : m_units) {
        if (unit) unit->GetTimer().CapTimeLimit(limit);
    }
}

void CTurnManager::BuildOpponents()
{
    m_opponents.clear();
    m_teamGroups.clear();
    for (CUnit* unit : m_units) {
        if (!unit) continue;
        auto inserted = m_opponents.emplace(unit->GetId(), std::vector<CUnit*>{});
        // For duplicate ids, only the first unit with that id gets an entry.
        if (!inserted.second) continue;
        auto& entry = inserted.first->second;
        entry.reserve(m_units.size() - 1);
        for (CUnit* other : m_units) {
            if (other && other != unit && !unit->IsTeamMate(*other)) entry.push_back(other);
        }
    }
    // Team groups exist only when some side has team mates.
    const bool anyTeam = std::any_of(m_units.begin(), m_units.end(),
                                     [](const CUnit* unit) { return unit && unit->HasTeamMates(); });
    // Groups are indexed like m_units, and a null slot gets an empty group. Each group holds every
    // unit that IsTeamMate accepts, with the unit itself tested too.
    if (!anyTeam) return;
    for (CUnit* unit : m_units) {
        std::vector<CUnit*> group;
        if (unit) {
            for (CUnit* other : m_units) {
                if (other && unit->IsTeamMate(*other)) group.push_back(other);
            }
        }
        m_teamGroups.push_back(std::move(group));
    }
}

void CTurnManager::Start()
{
    m_turnRunning = false;
    m_timersStopped = false;
    // The opponent table must be built before ShuffleTurnOrder, which reads it.
    BuildOpponents();
    ShuffleTurnOrder();

    // Used for exploration statistics; it is 0 without a board.
    const std::uint32_t panels = m_board ? m_board->GetRows() * m_board->GetColumns() : 0;
    for (CUnit* unit : m_units) {
        if (!unit) continue;
        ActionStatistics& stats = unit->GetStatistics();
        stats = ActionStatistics{};
        stats[StatPanelsExplored] = 0;
        stats[StatPanelCount] = panels;
    }

    if (m_board && m_rules) {
        if (!m_rules->GetInfo().IsPanelEffectEnabled) {
            // Without panel effects the battle is fought on plain sea, except
            // for the fixed panels of a stage map.
            MapData plain = m_board->GetMap();
            // A map with id 0 loses its panel types, while special panels are dropped for every
            // map.
            if (plain.Id == 0) plain.PanelTypes.clear();
            plain.SpecialPanelCount = 0;
            m_board->Build(plain, m_units);
        } else {
            // Drawn once per board build, never under a ship.
            m_board->PlacePanelEffects(m_units);
        }
    }

    const std::int64_t limit = m_rules ? static_cast<std::int64_t>(m_rules->GetInfo().TimeLimit) : 0;
    for (CUnit* unit : m_units) {
        if (!unit) continue;
        // Every unit gets a fresh timer and a new loop; without a positive limit no loop thread
        // starts.
        unit->GetTimer().Reset(limit);
        unit->GetTimer().Launch();
    }

    if (m_arbiter) {
        m_arbiter->SetRules(m_rules);
        m_arbiter->SetPlayOrder(&m_order);
        m_arbiter->StartBattle(m_units);
    }
    if (m_results) {
        // The arbiter, or null, is handed over before StartBattle so the result manager sees this
        // battle's arbiter.
        m_results->SetArbiter(m_arbiter.get());
        m_results->StartBattle(m_current, m_units);
    }
}

void CTurnManager::Reset()
{
    // Where a fresh manager starts: the next turn is round 1, position 1.
    m_current = nullptr;
    m_order = PlayOrder{};
    m_turnRunning = false;
    m_timersStopped = false;
    if (m_results) m_results->Clear();
    if (m_board) m_board->ResetPanels();
    if (m_arbiter) m_arbiter->GetMission().ClearVerdict();
    if (m_shipFactory) m_shipFactory->Clear();
    // Units are reset only while the unit factory has units. The list is dropped either way, and
    // no unit is deleted here.
    if (m_unitFactory && !m_unitFactory->GetUnits().empty()) {
        for (CUnit* unit : m_units) {
            if (unit) unit->Reset();
        }
    }
    m_units.clear();
    m_turnOrder.clear();
    m_opponents.clear();
    m_teamGroups.clear();
}

void CTurnManager::StopTimers()
{
    for (CUnit* unit : m_units) {
        // Halt only; each loop thread is joined later by Launch or by the timer's destructor.
        if (unit) unit->GetTimer().Halt();
    }
}

void CTurnManager::NextTurn()
{
    EnsureTurnOrder();
    // Round 0 means no turn yet, so the first call gives round 1, position 1. With 3 ids, position
    // 3 wraps to position 1 of the next round. The round stops rising at the uint32 maximum.
    if (m_order.Round == 0) {
        m_order.Round = 1;
        m_order.Position = 1;
    } else {
        ++m_order.Position;
        if (m_order.Position > m_turnOrder.size()) {
            m_order.Position = 1;
            if (m_order.Round < std::numeric_limits<std::uint32_t>::max()) ++m_order.Round;
        }
    }
    // With an empty order the current unit stays as it is.
    if (!m_turnOrder.empty()) SetCurrentUnitById(m_turnOrder[m_order.Position - 1]);
    if (m_results) m_results->SetPlayOrder(m_order);
    m_turnRunning = true;
    // Checked after the round advances, so pressure can begin on the first turn of the round that
    // reaches the mark.
    ApplyTimePressure();
}

std::int64_t CTurnManagerOnServer::ShuffleTurnOrder()
{
    std::vector<std::uint32_t> order;
    for (CUnit* unit : GetUnits()) {
        if (unit) order.push_back(unit->GetId());
    }
    const std::size_t n = order.size();
    if (n == 0) return -1;
    auto draw = [](std::size_t low, std::size_t high) {
        return static_cast<std::size_t>(
            RandomUInt(static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high)));
    };
    // The first slot is drawn at random. Each later slot is drawn from the remaining units that
    // oppose the previous one, or from any remaining unit if none does. Teams A1,A2 against B1,B2
    // starting with A2 give A2, a B, then A1, then the other B.
    if (HasTeamGroups() && HasOpponents() && n >= 3) {
        std::swap(order[0], order[draw(0, n - 1)]);
        for (std::size_t k = 1; k < n; ++k) {
            const auto& opponents = GetOpponents(order[k - 1]);
            std::vector<std::size_t> candidates;
            for (std::size_t j = k; j < n; ++j) {
                const bool isOpponent =
                    std::any_of(opponents.begin(), opponents.end(),
                                [&](const CUnit* unit) { return unit->GetId() == order[j]; });
                if (isOpponent) candidates.push_back(j);
            }
            const std::size_t j =
                candidates.empty() ? draw(k, n - 1) : candidates[draw(0, candidates.size() - 1)];
            std::swap(order[k], order[j]);
        }
    } else {
        // Each slot k swaps with one drawn from k to n-1.
        for (std::size_t k = 0; k + 1 < n; ++k) std::swap(order[k], order[draw(k, n - 1)]);
    }
    SetTurnOrder(order);
    const std::uint32_t position = GetPlayOrder().Position;
    // The current unit is the one at the current position, clamped to the order's length; before
    // any turn, when the position is 0, it is the first.
    SetCurrentUnitById(order[position == 0 ? 0 : std::min<std::size_t>(position, n) - 1]);
    return order[0];
}

} // namespace Marevane
