// The command writers of the decision engine. Each writes only a command the
// unit's check accepts: the ship may give it, the direction is one the
// command takes, and the target panel is on the board and free where it must
// be. A writer that cannot answers false and writes nothing.
#include "ai/DecisionEngine.h"

#include "ai/TaskRandom.h"
#include "model/CommandableDirection.h"
#include "model/Directions.h"
#include "model/Panel.h"
#include "model/Ship.h"
#include "model/Unit.h"

#include <algorithm>
#include <cstdlib>

namespace Marevane::ComputerAI {

namespace {

// Looks up the directions the command table allows for the command and answers whether this one is
// among them. Each writer checks this so that it never sends a direction that the unit's check
// would refuse.
bool TakesDirection(CommandCode command, Direction direction)
{
    const std::vector<Direction>& allowed = CCommandableDirection::GetInstance().Get(command);
    return std::find(allowed.begin(), allowed.end(), direction) != allowed.end();
}

// Boundary panels mark the board's edge and are not play, and a null panel also fails. Callers
// therefore need no separate null test.
bool IsPlayPanel(const CPanel* panel)
{
    return panel != nullptr && panel->GetType() != PanelBoundary;
}

// Rounded-up division: Ceil(7, 3) is 3 and Ceil(6, 3) is 2. A zero divisor answers a itself, so a
// ship whose MoveRange is 0 does not divide by zero.
std::uint32_t Ceil(std::uint32_t a, std::uint32_t b)
{
    return b == 0 ? a : (a + b - 1) / b;
}

} // namespace

// Chooses one axis and a landing toward the panel but writes nothing. The move never goes
// diagonally, so a far panel is reached over several turns, one axis at a time.
bool CDecisionEngine::PlanMove(const CShip& ship, const CPanel* panel, MovePlan& plan)
{
    const CPanel* from = ship.GetCurrentPanel();
    CUnit& unit = *GetUnit();
    if (from == nullptr || panel == nullptr ||
        !unit.CanShipExecuteCommand(ship.GetShipId(), Marevane::CommandMove))
        return false;
    const std::uint32_t bound = ship.GetConfig().MoveRange;
    const std::int64_t dr = static_cast<std::int64_t>(panel->GetX()) - from->GetX();
    const std::int64_t dc = static_cast<std::int64_t>(panel->GetY()) - from->GetY();
    const auto ar = static_cast<std::uint32_t>(std::llabs(dr));
    const auto ac = static_cast<std::uint32_t>(std::llabs(dc));
    const std::uint32_t rowMoves = Ceil(ar, bound);
    const std::uint32_t columnMoves = Ceil(ac, bound);

    Direction direction = DirectionNone;
    std::uint32_t offset = 0;
    // Takes the axis that needs more moves. For example, from (2,2) to (7,4) with bound 3,
    // rowMoves is 2 and columnMoves is 1, so the row axis is taken with offset 5. A tie is split
    // by a coin flip, and dr of 0 forces the column axis.
    if (dr == 0 || rowMoves < columnMoves) {
        direction = GetColumnDirection(dc);
        offset = ac;
    } else if (dc != 0 && rowMoves == columnMoves && !TaskRandomCoin()) {
        direction = GetColumnDirection(dc);
        offset = ac;
    } else {
        direction = GetRowDirection(dr);
        offset = ar;
    }
    // An offset of 0 comes only when the ship already stands on the panel.
    if (offset == 0 || !TakesDirection(Marevane::CommandMove, direction)) return false;

    // Within the bound and what the fuel pays; a landing panel that an own
    // ship holds or that is not open water would be refused, so stop short.
    std::uint32_t distance = std::min({offset, bound, ship.GetMoveRange()});
    const CPanel* landing = nullptr;
    // Walks down from the farthest allowed distance to the first landing that is open play water
    // not held by another own ship. If distance 3 is blocked, it tries 2, then 1, and reaching 0
    // means no step is possible.
    for (; distance >= 1; --distance) {
        landing = from->GetPanelAlong(direction, distance);
        if (IsPlayPanel(landing) && landing->IsPassable() && !IsOwnShipOn(landing, &ship)) break;
    }
    if (distance == 0) return false;
    // Target keeps the panel aimed at, while Landing is where this step ends. The written command
    // names Target together with the step's Distance.
    plan.Way = direction;
    plan.Distance = distance;
    plan.Landing = landing;
    plan.Target = panel;
    return true;
}

bool CDecisionEngine::WriteMove(const CShip& ship, const MovePlan& plan)
{
    // A plan that PlanMove never filled has a null Target or a Distance of 0, so it is refused
    // here.
    if (plan.Target == nullptr || plan.Distance == 0) return false;
    CommandInput input;
    input.Command = Marevane::CommandMove;
    input.ShipId = ship.GetShipId();
    input.ShipType = ship.GetType();
    input.Direction = plan.Way;
    input.Distance = plan.Distance;
    input.Target = plan.Target->GetPos();
    Write(input, "CommandMove");
    return true;
}

bool CDecisionEngine::CommandMove(const CShip& ship, const CPanel* panel)
{
    MovePlan plan;
    // The && short-circuits, so nothing is written when planning fails.
    return PlanMove(ship, panel, plan) && WriteMove(ship, plan);
}

bool CDecisionEngine::WriteAttackCommand(const CShip& ship, Direction direction)
{
    const CPanel* from = ship.GetCurrentPanel();
    CUnit& unit = *GetUnit();
    // Only the neighbouring panel in the given direction can be attacked, which is why Distance is
    // 0 below.
    if (from == nullptr || !unit.CanShipExecuteCommand(ship.GetShipId(), CommandAttack) ||
        !TakesDirection(CommandAttack, direction))
        return false;
    const CPanel* target = from->GetNeighbor(direction);
    // A neighbour lookup that answers the ship's own panel is refused.
    if (!IsPlayPanel(target) || target == from) return false;
    CommandInput input;
    input.Command = CommandAttack;
    input.ShipId = ship.GetShipId();
    input.ShipType = ship.GetType();
    input.Direction = direction;
    input.Distance = 0;
    input.Target = target->GetPos();
    Write(input, "CommandAttack");
    return true;
}

bool CDecisionEngine::CommandAttackAt(const CShip& ship, const CPanel* panel)
{
    const CPanel* from = ship.GetCurrentPanel();
    if (from == nullptr || panel == nullptr) return false;
    // Turns the target panel into a direction from its offset. Only a panel that is exactly the
    // neighbour in that direction passes, so a farther panel on the same line fails.
    const Direction direction = GetOffsetDirection(from->GetOffsetTo(panel->GetPos()));
    if (from->GetNeighbor(direction) != panel) return false;
    return WriteAttackCommand(ship, direction);
}

bool CDecisionEngine::CommandMine(const CShip& ship, Direction direction)
{
    const CPanel* from = ship.GetCurrentPanel();
    CUnit& unit = *GetUnit();
    if (from == nullptr || !unit.CanShipExecuteCommand(ship.GetShipId(), Marevane::CommandMine) ||
        !TakesDirection(Marevane::CommandMine, direction))
        return false;
    // The mine goes on the neighbouring panel in the given direction, and that panel only has to
    // be a play panel.
    const CPanel* target = from->GetNeighbor(direction);
    if (!IsPlayPanel(target)) return false;
    CommandInput input;
    input.Command = Marevane::CommandMine;
    input.ShipId = ship.GetShipId();
    input.ShipType = ship.GetType();
    input.Direction = direction;
    input.Target = target->GetPos();
    Write(input, "CommandMine");
    return true;
}

bool CDecisionEngine::CommandTorpedo(const CShip& ship, const CPanel* panel)
{
    const CPanel* from = ship.GetCurrentPanel();
    CUnit& unit = *GetUnit();
    // The torpedo may target any play panel other than the ship's own. It is refused only while
    // the unit's torpedo count is above CUnit::TorpedoLimit.
    if (from == nullptr || !IsPlayPanel(panel) || panel == from ||
        !unit.CanShipExecuteCommand(ship.GetShipId(), Marevane::CommandTorpedo) ||
        unit.CountTorpedoes() > CUnit::TorpedoLimit)
        return false;
    CommandInput input;
    input.Command = Marevane::CommandTorpedo;
    input.ShipId = ship.GetShipId();
    input.ShipType = ship.GetType();
    // Distance is the board distance from the firing ship to the target panel.
    input.Distance = from->GetDistance(*panel);
    input.Target = panel->GetPos();
    Write(input, "CommandTorpedo");
    return true;
}

bool CDecisionEngine::CommandReinforce(const CShip& ship, const CPanel* panel)
{
    CUnit& unit = *GetUnit();
    // The target must be passable water that this unit knows and that no other non-sinking own
    // ship holds.
    if (!IsPlayPanel(panel) || !panel->IsPassable() || !panel->IsKnownBy(unit.GetId()) ||
        IsOwnShipOn(panel, &ship) ||
        !unit.CanShipExecuteCommand(ship.GetShipId(), Marevane::CommandReinforce))
        return false;
    CommandInput input;
    input.Command = Marevane::CommandReinforce;
    input.ShipId = ship.GetShipId();
    input.ShipType = ship.GetType();
    // A ship with no current panel reports a distance of 0.
    input.Distance = ship.GetCurrentPanel() != nullptr ? ship.GetCurrentPanel()->GetDistance(*panel) : 0;
    input.Target = panel->GetPos();
    Write(input, "CommandReinforce");
    return true;
}

bool CDecisionEngine::CommandRefuel(const CShip& oiler, const CShip& ship)
{
    if (oiler.IsSinking() || ship.IsSinking() || !oiler.GetConfig().CanRefuel) return false;
    CommandInput input;
    input.Command = Marevane::CommandRefuel;
    input.ShipId = oiler.GetShipId();
    input.ShipType = oiler.GetType();
    // The receiving ship's id travels in the Direction field.
    input.Direction = ship.GetShipId();
    // The unit may refuse a refuel order (its oilers refuel their neighbours
    // by themselves after every action). A refused order is not given again
    // in the same turn, so the search moves on to another plan. The last
    // order is this run's choice so far, else the one the unit was refused.
    const CommandInput& last = m_written ? m_choice : GetUnit()->GetCommandInput();
    // A RetryCount above 0 means this run is a reconsideration after a refused order, so an
    // identical refuel order is skipped.
    if (GetSharedData()->RetryCount > 0 && last.Command == input.Command && last.ShipId == input.ShipId &&
        last.Direction == input.Direction)
        return false;
    Write(input, "CommandRefuel");
    return true;
}

bool CDecisionEngine::CommandChangeFlagship(const CShip& flagship, const CPanel* panel)
{
    CUnit& unit = *GetUnit();
    // The target panel must hold another own ship, and the flag passes to that ship.
    if (!IsPlayPanel(panel) || panel == flagship.GetCurrentPanel() ||
        !unit.CanShipExecuteCommand(flagship.GetShipId(), Marevane::CommandChangeFlagship) ||
        !IsOwnShipOn(panel, &flagship))
        return false;
    CommandInput input;
    input.Command = Marevane::CommandChangeFlagship;
    input.ShipId = flagship.GetShipId();
    input.ShipType = flagship.GetType();
    input.Target = panel->GetPos();
    Write(input, "CommandChangeFlagship");
    return true;
}

} // namespace Marevane::ComputerAI
