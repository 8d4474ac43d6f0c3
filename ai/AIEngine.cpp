/*
 * Shared helpers for the computer engines: reads of the owning unit, the board and the result log,
 * plus reads and writes on the virtual game and shared data that each engine is handed after it is
 * built. Plan lookups, target setting and the opponent list throw std::out_of_range while no
 * virtual game is set, and the ranking of active ships also needs the shared data and its target;
 * the rule values instead fall back to fixed defaults. The ranking helpers order the side's ships
 * either by their plan priority against the shared target or, for sinking ships, by hit points and
 * the attacks their fuel still pays.
 */
#include "ai/AIEngine.h"
#include "ai/ShipChecks.h"

#include "ai/AISharedData.h"
#include "ai/VirtualGame.h"
#include "model/Board.h"
#include "model/Errors.h"
#include "model/Panel.h"
#include "model/ResultManager.h"
#include "model/Score.h"
#include "model/Ship.h"
#include "model/Unit.h"

#include <algorithm>
#include <stdexcept>

namespace Marevane::ComputerAI {

namespace {

// Enough fuel and no shortage for an attack, a move or a torpedo; a type
// without fuel always qualifies.
bool HasMeans(const CShip& ship)
{
    if (!ship.IsFpInUse()) return true;
    if (ship.IsFuelShortage()) return false;
    const ShipProfile& p = ship.GetProfile();
    return CanPay(p.Config.AttackFp, p.Fp) || CanPay(p.Config.MoveFp, p.Fp) || ship.CanFireTorpedo();
}

} // namespace

CAIEngine::CAIEngine(CUnit* unit, CBoard* board, CResultManager* results)
    : m_unit(unit), m_board(board), m_results(results)
{
}

CAIEngine::~CAIEngine() = default;

// Takes entries k down to 1, with k the unit's level plus 20 capped at the log count. Level 5 with
// a 12-entry log gives k = 12; with 40 entries, k = 25. A level of -20 or lower yields an empty
// list.
std::vector<const ResultMessage*> CAIEngine::GetLog() const
{
    std::vector<const ResultMessage*> records;
    if (m_unit == nullptr || m_results == nullptr) return records;
    const std::int32_t wanted = m_unit->GetLevel() + 20;
    if (wanted <= 0) return records;
    const unsigned k = std::min(static_cast<unsigned>(wanted), m_results->GetLogCount());
    records.reserve(k);
    for (unsigned i = k; i >= 1; --i) records.push_back(&m_results->GetLog(i));
    return records;
}

// Throws std::out_of_range when the opponent's table holds no record for the ship, as it does when
// the game is missing.
PlanRecord& CAIEngine::GetPlan(std::uint32_t opponentId, std::uint32_t shipId) const
{
    PlanTable& plans = GetPlans(opponentId);
    auto it = plans.find(shipId);
    if (it == plans.end()) throw std::out_of_range(MissingKeyText);
    return it->second;
}

// The table is the virtual player's own, so writes through it change the assessments the other
// engines read.
CAIEngine::PlanTable& CAIEngine::GetPlans(std::uint32_t opponentId) const
{
    if (m_game == nullptr) throw std::out_of_range(MissingKeyText);
    return m_game->GetPlayer(opponentId)->GetAssessments();
}

void CAIEngine::SetTarget(std::uint32_t opponentId) const
{
    if (m_game == nullptr) throw std::out_of_range(MissingKeyText);
    CVirtualPlayer* player = m_game->GetPlayer(opponentId);
    // Without shared data the call only checks that the game exists and then changes nothing.
    if (m_shared != nullptr) m_shared->Target = player;
}

void CAIEngine::SortPlanQueue() const
{
    if (m_shared == nullptr) return;
    // Ascending, so the lowest priority number leads the queue. std::sort is not stable, so plans
    // with equal priority come in no fixed order.
    std::sort(m_shared->PlanQueue.begin(), m_shared->PlanQueue.end(),
              [](const PlanRecord* a, const PlanRecord* b) { return a->Priority < b->Priority; });
}

std::vector<CShip*> CAIEngine::GetActiveShipsRanked() const
{
    std::vector<CShip*> ships;
    if (m_unit == nullptr) return ships;
    ships.reserve(m_unit->ShipCount());
    // A ship counts when it is afloat and either has the means to act or still carries mines to
    // lay.
    for (const auto& [id, ship] : m_unit->GetShips()) {
        if (ship->IsSinking()) continue;
        const bool mines = ship->GetConfig().CanLayMine && ship->GetProfile().WeaponStock > 0;
        if (HasMeans(*ship) || mines) ships.push_back(ship);
    }
    if (ships.empty()) return ships;
    // The target is only needed once there is a ship to rank, so a side with no active ship
    // returns before this check.
    if (m_shared == nullptr || m_shared->Target == nullptr) throw std::out_of_range(MissingKeyText);
    const std::uint32_t target = m_shared->Target->GetUnitId();
    // Look every plan up first, so a missing one throws before any sorting.
    std::map<const CShip*, std::uint32_t> priority;
    for (CShip* ship : ships) priority[ship] = GetPlan(target, ship->GetShipId()).Priority;
    std::sort(ships.begin(), ships.end(),
              [&priority](const CShip* a, const CShip* b) { return priority[a] < priority[b]; });
    return ships;
}

// Sinking ships that still have the means to act, with the strongest first.
std::vector<CShip*> CAIEngine::GetSinkingShipsRanked() const
{
    std::vector<CShip*> ships;
    if (m_unit == nullptr) return ships;
    ships.reserve(m_unit->ShipCount());
    for (const auto& [id, ship] : m_unit->GetShips()) {
        if (ship->IsSinking() && HasMeans(*ship)) ships.push_back(ship);
    }
    // A type whose attack costs nothing pays any number of attacks; it is
    // counted as 0 rather than divided by zero.
    auto attacks = [](const CShip* ship) {
        const std::uint32_t cost = ship->GetConfig().AttackFp;
        // For example, 10 fuel at 3 per attack gives 3 attacks.
        return cost == 0 ? 0u : ship->GetProfile().Fp / cost;
    };
    auto hp = [](const CShip* ship) { return ship->GetConfig().Hp; };
    // Without a game both rule values default to 1, so the ranking goes by hit points. With a game
    // it goes by attacks first only when the first rule value is at least 2 and the second is 0 or
    // below.
    const bool byHp = m_game == nullptr || GetRuleValue1() < 2 || GetRuleValue2() > 0;
    std::sort(ships.begin(), ships.end(), [&](const CShip* a, const CShip* b) {
        if (byHp) {
            if (hp(a) != hp(b)) return hp(a) > hp(b);
            return attacks(a) > attacks(b);
        }
        if (attacks(a) != attacks(b)) return attacks(a) > attacks(b);
        return hp(a) > hp(b);
    });
    return ships;
}

std::vector<CPanel*> CAIEngine::GetKnownFreePanels() const
{
    std::vector<CPanel*> panels;
    if (m_unit == nullptr || m_board == nullptr) return panels;
    ActionStatistics& stats = m_unit->GetStatistics();
    // The score is recomputed on the unit's statistics as a side effect, before the panel count is
    // read from them.
    stats.Score = CalculateScore(stats);
    panels.reserve(stats[StatPanelCount]);
    for (CSeaPanel& panel : m_board->GetSeaPanels()) {
        if (!panel.IsPassable()) continue;
        // A panel counts as known when it is revealed to all or known to this unit in particular.
        if (!panel.IsRevealed() && !panel.IsKnownBy(m_unit->GetId())) continue;
        bool taken = false;
        for (const auto& [id, ship] : m_unit->GetShips()) {
            // Only afloat ships block a panel, so the panel of a sinking own ship is returned as
            // free.
            if (!ship->IsSinking() && ship->GetCurrentPanel() == &panel) taken = true;
        }
        if (!taken) panels.push_back(&panel);
    }
    return panels;
}

std::vector<CVirtualPlayer*>& CAIEngine::GetOpponents() const
{
    if (m_game == nullptr) throw std::out_of_range(MissingKeyText);
    // This hands out a mutable reference; SortOpponents in the assessment engine overwrites the
    // list through it.
    return m_game->GetFirstList();
}

std::int32_t CAIEngine::GetRuleValue1() const
{
    // The defaults used without a game are 1 for the three rule values and 0 for the phase.
    return m_game != nullptr ? m_game->GetInferenceTable().GetRivals().AttackScore : 1;
}

std::int32_t CAIEngine::GetRuleValue2() const
{
    return m_game != nullptr ? m_game->GetInferenceTable().GetRivals().HealthScore : 1;
}

std::int32_t CAIEngine::GetBalance() const
{
    return m_game != nullptr ? m_game->GetInferenceTable().GetRivals().Stance : 1;
}

std::int32_t CAIEngine::GetPhase() const
{
    return m_game != nullptr ? m_game->GetInferenceTable().GetRivals().Phase : 0;
}

} // namespace Marevane::ComputerAI
