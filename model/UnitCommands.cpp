// How a side's command input becomes a change of the battle: the check that
// every command passes whatever its source, the executors of each command, the
// action records and the automatic refuel after each action.
#include "model/Unit.h"

#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/CodeTables.h"
#include "model/CommandableDirection.h"
#include "model/Directions.h"
#include "model/Panel.h"
#include "model/RefusalCodes.h"
#include "model/Ship.h"
#include "model/TextUtil.h"
#include "model/Timer.h"
#include "model/Torpedo.h"

#include <algorithm>
#include <cstdlib>

namespace Marevane {

namespace {

// Directions a command may take. Commands that walk nothing (Pass, Refuel,
// codes without an executor) still need some direction, but never one the
// walkers do not know.
bool IsDirectionAllowed(std::uint32_t command, std::uint32_t direction)
{
    // The table lists, for each command, the directions it accepts. An empty list means no walker,
    // so any value from North through Center passes and numbers outside that range are refused.
    const std::vector<Direction>& allowed =
        CCommandableDirection::GetInstance().Get(static_cast<CommandCode>(command));
    if (allowed.empty()) return direction >= DirectionNorth && direction <= DirectionCenter;
    return std::find(allowed.begin(), allowed.end(), static_cast<Direction>(direction)) != allowed.end();
}

// Manhattan distance from a panel to a position: the sum of the absolute x and y differences. Both
// coordinates are widened to signed 64-bit first so the unsigned subtraction cannot wrap; e.g.
// panel (2,5) to position (6,1) gives 4 + 4 = 8.
std::uint32_t Distance(const CPanel& a, const MapPos& b)
{
    const auto dx = static_cast<std::int64_t>(a.GetX()) - static_cast<std::int64_t>(b.x);
    const auto dy = static_cast<std::int64_t>(a.GetY()) - static_cast<std::int64_t>(b.y);
    return static_cast<std::uint32_t>(std::llabs(dx) + std::llabs(dy));
}

// Compares other with the neighbour that center reports in each direction from North through
// SouthWest; the panel itself never counts as its own neighbour.
bool IsNeighbor(const CPanel& center, const CPanel* other)
{
    for (std::uint32_t d = DirectionNorth; d <= DirectionSouthWest; ++d) {
        if (center.GetNeighbor(static_cast<Direction>(d)) == other && other != &center) return true;
    }
    return false;
}

} // namespace

// The unit id is overwritten with this side's own, so a command stamped with another id still
// acts, and is recorded, for this side.
void CUnit::SetCommandInput(const CommandInput& input)
{
    m_command = input;
    m_command.UnitId = m_profile.Id;
}

// ShipId and UnitId are left as they were, so a later check still names the same ship.
void CUnit::ClearCommandInput()
{
    m_command.Command = CommandNone;
    m_command.ShipType = ShipTypeNone;
    m_command.Direction = DirectionNone;
    m_command.Distance = 0;
    m_command.Target = MapPos();
    m_command.Text.clear();
}

// Checks the stored command in a fixed order and may rewrite it. The clock is checked before
// resign, so an expired limit yields TimeUp even for a resign. A resign skips every ship check, so
// a side without a valid ship can still give up.
MessageCode CUnit::CheckCommandInput()
{
    CommandInput& input = m_command;
    auto it = m_ships.find(input.ShipId);
    CShip* ship = it == m_ships.end() ? nullptr : it->second;
    // ShipType is filled before any early return, so a passed or refused command still carries the
    // kind of ship named; an unknown id gives ShipTypeNone.
    input.ShipType = ship != nullptr ? ship->GetProfile().Type : ShipTypeNone;

    // An inactive side that sent nothing becomes a Pass and is accepted before the clock is even
    // looked at.
    if (!IsActive() && input.Command == CommandNone) {
        input.Command = CommandPass;
        return RefusalCode::InputValid;
    }
    // An expired limit replaces whatever was sent; ExecuteCommand then marks the side timed out.
    if (m_timer->HasLimit() && m_timer->GetTimeLimit() <= 0) {
        input.Command = CommandPass;
        return BattleCode::TimeUp;
    }
    // A side that cannot act has its command turned into Pass; only a resign gets past this point
    // regardless.
    if (input.Command != CommandResign && !CanAct()) {
        input.Command = CommandPass;
        return RefusalCode::InputValid;
    }
    if (input.Command == CommandNone) return RefusalCode::InvalidCommand;
    if (input.Command == CommandResign) {
        // The farewell goes into every log and onto every screen: whatever a
        // player or a peer typed, it carries no control character there.
        input.Text = EscapeControlCharacters(CutResignText(input.Text));
        return RefusalCode::InputValid;
    }
    if (ship == nullptr) return RefusalCode::InvalidShip;

    const MessageCode target = CheckTarget(*ship);
    if (target != RefusalCode::InputValid) return target;
    // Distance must lie from 1 up to the ship's MoveRange inclusive; e.g. with range 3, distances
    // 0 and 4 are refused.
    if (input.Command == CommandMove &&
        (input.Distance < 1 || input.Distance > ship->GetProfile().Config.MoveRange)) {
        return RefusalCode::InvalidDistance;
    }
    // The attacked panel is the neighbour in the given direction; a missing neighbour or a
    // boundary panel cannot be struck.
    if (input.Command == CommandAttack) {
        const CPanel* neighbor =
            ship->GetCurrentPanel()->GetNeighbor(static_cast<Direction>(input.Direction));
        if (neighbor == nullptr || neighbor->GetType() == PanelBoundary)
            return RefusalCode::InvalidAttackPanel;
    }
    // A sinking ship may only be reinforced. Because this comes after the target checks, a bad
    // target is reported before ShipSunk.
    if (ship->IsSinking() && input.Command != CommandReinforce) return RefusalCode::ShipSunk;

    // Target and Distance are derived from the ship's position only once every check has passed.
    CompleteCommandInput();
    return RefusalCode::InputValid;
}

// Targets arrive from the network and the console as they were typed: a
// position outside the ring or a direction the walkers do not know is refused
// before anything walks.
MessageCode CUnit::CheckTarget(const CShip& ship)
{
    const CommandInput& input = m_command;
    switch (input.Command) {
    case CommandTorpedo: {
        // A torpedo needs a play panel that is neither the boundary nor the firing ship's own
        // panel.
        const CPanel* panel = FindPlayPanel(input.Target);
        if (panel == nullptr || panel->GetType() == PanelBoundary || panel == ship.GetCurrentPanel())
            return RefusalCode::InvalidTorpedoPanel;
        return RefusalCode::InputValid;
    }
    case CommandReinforce: {
        const CPanel* panel = FindPlayPanel(input.Target);
        if (panel == nullptr || panel->GetType() == PanelBoundary) return RefusalCode::PanelNotPassable;
        return RefusalCode::InputValid;
    }
    case CommandChangeFlagship: {
        const CPanel* panel = FindPlayPanel(input.Target);
        if (panel == nullptr || panel->GetType() == PanelBoundary) return RefusalCode::InvalidShip;
        // Handing the flag to itself would only cost fuel.
        if (IsFlagship(ship.GetProfile().ShipId) && panel == ship.GetCurrentPanel())
            return RefusalCode::InvalidShip;
        return RefusalCode::InputValid;
    }
    // Every other command is aimed by direction: DirectionNone is refused outright, and any other
    // value must be in the table for that command.
    default:
        if (input.Direction == DirectionNone || !IsDirectionAllowed(input.Command, input.Direction))
            return RefusalCode::InvalidDirection;
        return RefusalCode::InputValid;
    }
}

// Derives target and distance from the ship's panel and the command. It returns quietly, leaving
// the input partly filled, when the ship, its panel, the direction or the panel walked to is
// missing.
void CUnit::CompleteCommandInput()
{
    CommandInput& input = m_command;
    auto it = m_ships.find(input.ShipId);
    CShip* ship = it == m_ships.end() ? nullptr : it->second;
    input.ShipType = ship != nullptr ? ship->GetProfile().Type : ShipTypeNone;
    if (ship == nullptr || ship->GetCurrentPanel() == nullptr) return;
    const CPanel& from = *ship->GetCurrentPanel();

    switch (input.Command) {
    // Attack and mine act on the adjacent panel; its position becomes the target and the distance
    // is measured to it.
    case CommandAttack:
    case CommandMine: {
        if (!IsDirectionAllowed(input.Command, input.Direction)) return;
        const CPanel* neighbor = from.GetNeighbor(static_cast<Direction>(input.Direction));
        if (neighbor == nullptr) return;
        input.Target = neighbor->GetPos();
        input.Distance = Distance(from, input.Target);
        input.UnitId = m_profile.Id;
        break;
    }
    // For a move, the target is the panel reached by walking Distance panels along the direction;
    // Distance itself is kept as sent.
    case CommandMove: {
        if (!IsDirectionAllowed(input.Command, input.Direction)) return;
        const CPanel* destination = from.GetPanelAlong(static_cast<Direction>(input.Direction),
                                                       static_cast<std::int32_t>(input.Distance));
        if (destination == nullptr) return;
        input.Target = destination->GetPos();
        input.UnitId = m_profile.Id;
        break;
    }
    // A torpedo already has its target; only the distance to it is filled in.
    case CommandTorpedo:
        input.Distance = Distance(from, input.Target);
        break;
    default:
        break;
    }
}

// After the check, the command becomes a timeout, a resign, a pass, or a call to the executor for
// the command. A refused check returns at once and leaves no action record.
MessageCode CUnit::ExecuteCommand(const std::vector<CUnit*>& units)
{
    MessageCode result = CheckCommandInput();
    // TimeUp is not a refusal here: it falls through so the timeout is applied and recorded.
    if (result != RefusalCode::InputValid && result != BattleCode::TimeUp) return result;

    if (result == BattleCode::TimeUp) {
        m_timer->SetTimeLimit(0);
        m_profile.IsTimedOut = true;
    } else if (m_command.Command == CommandResign) {
        m_profile.IsResigned = true;
        UpdateStatistics();
        result = BattleCode::CommandSuccess;
    } else if (!IsActive() || m_command.Command == CommandPass) {
        result = BattleCode::NothingToCommand;
    } else {
        // The check refuses an unknown ship for every command that reaches this branch, so GetShip
        // finds it.
        CShip& ship = *GetShip(m_command.ShipId);
        switch (m_command.Command) {
        case CommandAttack:
            result = ExecuteAttack(ship, units);
            break;
        case CommandMove:
            result = ExecuteMove(ship);
            break;
        case CommandMine:
            result = ExecuteMine(ship);
            break;
        case CommandTorpedo:
            result = ExecuteTorpedo(ship, units);
            break;
        case CommandReinforce:
            result = ExecuteReinforce(ship);
            break;
        case CommandChangeFlagship:
            result = ExecuteChangeFlagship(ship);
            break;
        default:
            result = RefusalCode::InvalidInput;
            break;
        }
    }

    // Only what ends the turn is an action: a refused change of flagship
    // (119, 120, 83) is no failure by its code, yet nothing was done.
    if (IsResultCode(result)) RecordAction(1, units);
    return result;
}

// This side is refreshed first, and again if it is also in units.
void CUnit::UpdateAllTotals(const std::vector<CUnit*>& units)
{
    UpdateFpTotals();
    UpdateStatistics();
    for (CUnit* unit : units) {
        if (unit == nullptr) continue;
        unit->UpdateFpTotals();
        unit->UpdateStatistics();
    }
}

// Refuses before moving when fuel is short, when the end panel is missing or a boundary, or when
// another afloat own ship stands there. The move itself may stop early, and the ship then steps
// back off any own ship's panel.
MessageCode CUnit::ExecuteMove(CShip& ship)
{
    if (!ship.CanExecuteCommand(CommandMove)) return RefusalCode::MoveNoFuel;

    const auto direction = static_cast<Direction>(m_command.Direction);
    const auto distance = m_command.Distance;
    const CPanel* destination =
        ship.GetCurrentPanel()->GetPanelAlong(direction, static_cast<std::int32_t>(distance));
    if (destination == nullptr || destination->GetType() == PanelBoundary)
        return RefusalCode::CannotMoveThere;

    // Only afloat ships block; a sinking own ship's panel may be shared.
    std::vector<const CPanel*> taken;
    for (const auto& [id, other] : m_ships) {
        if (other != &ship && !other->IsSinking()) taken.push_back(other->GetCurrentPanel());
    }
    auto isTaken = [&taken](const CPanel* panel) {
        return std::find(taken.begin(), taken.end(), panel) != taken.end();
    };
    if (isTaken(destination)) return RefusalCode::PanelTaken;

    // The outcome of Move is what is returned, even if the ship is stepped back afterwards.
    const MessageCode result = ship.Move(direction, distance);

    // A walk cut short (reef, high wave, mine) may end on a panel of an own
    // ship; the ship backs off along its own track, which it came over.
    const Direction back = GetOppositeDirection(direction);
    // At most distance steps back, one panel each against the direction, stopping at a missing or
    // impassable panel. The ship may therefore still share a panel afterwards. E.g. a 3-panel move
    // cut after 2 on an own ship ends 1 panel out if that panel is free.
    for (std::uint32_t step = 0; step < distance && isTaken(ship.GetCurrentPanel()); ++step) {
        CPanel* previous = ship.GetCurrentPanel()->GetNeighbor(back);
        if (previous == nullptr || !previous->IsPassable()) break;
        ship.SetPanel(previous);
    }

    UpdateFpTotals();
    UpdateStatistics();
    return result;
}

// Every afloat ship of every active side in units is a possible hit, and the ship strikes the
// neighbour in the command's direction.
MessageCode CUnit::ExecuteAttack(CShip& ship, const std::vector<CUnit*>& units)
{
    if (!ship.CanExecuteCommand(CommandAttack)) return RefusalCode::AttackNoFuel;
    std::vector<CShip*> candidates;
    for (CUnit* unit : units) {
        if (unit == nullptr || !unit->IsActive()) continue;
        for (const auto& [id, other] : unit->m_ships) {
            if (!other->IsSinking()) candidates.push_back(other);
        }
    }
    CPanel* target = ship.GetCurrentPanel()->GetNeighbor(static_cast<Direction>(m_command.Direction));
    const MessageCode result = ship.Attack(candidates, target);
    // A fuel refusal changes nothing, so totals are left alone; every other outcome refreshes all
    // sides.
    if (result == RefusalCode::AttackNoFuel) return result;
    UpdateAllTotals(units);
    return result;
}

// Whatever LayMine returns is passed on; statistics are refreshed only on success.
MessageCode CUnit::ExecuteMine(CShip& ship)
{
    CPanel* target = ship.GetCurrentPanel()->GetNeighbor(static_cast<Direction>(m_command.Direction));
    const MessageCode result = ship.LayMine(target);
    if (result == BattleCode::CommandSuccess) UpdateStatistics();
    return result;
}

// Checked in order: ability to fire, stock, fuel, then the count already out against TorpedoLimit.
// Unlike an attack, sinking ships stay among the candidates.
MessageCode CUnit::ExecuteTorpedo(CShip& ship, const std::vector<CUnit*>& units)
{
    if (!ship.GetConfig().CanFireTorpedo) return RefusalCode::CannotFireTorpedo;
    if (ship.GetProfile().WeaponStock <= 0) return RefusalCode::NoTorpedoesLeft;
    if (!ship.CanExecuteCommand(CommandTorpedo)) return RefusalCode::TorpedoNoFuel;
    if (CountTorpedoes() > TorpedoLimit) return RefusalCode::TooManyTorpedoes;

    std::vector<CShip*> candidates;
    for (CUnit* unit : units) {
        if (unit == nullptr || !unit->IsActive()) continue;
        for (const auto& [id, other] : unit->m_ships) candidates.push_back(other);
    }
    CPanel* target = FindPlayPanel(m_command.Target);
    const MessageCode result = ship.FireTorpedo(candidates, target);
    if (result != BattleCode::CommandSuccess) return result;

    UpdateAllTotals(units);
    // The ship's torpedo statistic, read after the refresh, serves as a count: the newest torpedo
    // is taken at index fired - 1 (3 gives 2). Its direction replaces the command's, so the action
    // record shows where it went.
    const std::uint32_t fired = ship.GetProfile().Statistics[ShipStatTorpedoes];
    if (fired != 0) {
        if (auto launched = ship.GetTorpedo(fired - 1))
            m_command.Direction = launched->GetProfile().Direction;
    }
    return BattleCode::CommandSuccess;
}

// Side checks come first (reinforcements left, not defeated, round not past LastReinforceRound).
// Then the ship must be sinking and able to act. Then the return panel must exist, be known to
// this side, be passable and not be held by another ship.
MessageCode CUnit::ExecuteReinforce(CShip& ship)
{
    if (m_profile.ReinforcementsLeft == 0 || IsDefeated()) return RefusalCode::NoReinforcements;
    const std::uint32_t round = GetCurrentRound();
    if (round > LastReinforceRound) return RefusalCode::TooLateToReinforce;
    if (!ship.IsSinking()) return RefusalCode::NotSunk;
    if (!ship.CanAct()) return RefusalCode::ReinforceNoFuel;

    CPanel* panel = FindPlayPanel(m_command.Target);
    if (panel == nullptr) return RefusalCode::PanelNotPassable;
    if (!panel->IsKnownBy(m_profile.Id)) return RefusalCode::PanelUnknownToUnit;
    if (!panel->IsPassable()) return RefusalCode::PanelNotPassable;
    if (IsPanelOccupied(panel, &ship)) return RefusalCode::ReturnPanelTaken;

    const MessageCode result = ship.Reinforce(panel, round);
    if (result != BattleCode::CommandSuccess) return result;

    // The reinforcement count drops only after Reinforce succeeds, so a refused return costs none;
    // statistics row 0 then takes the side's current mine total.
    m_profile.ReinforcementsLeft -= 1;
    m_profile.Statistics[0][StatMinesHeld] = GetMineTotal();
    UpdateFpTotals();
    UpdateStatistics();
    return BattleCode::CommandSuccess;
}

// The candidate is looked up before the flagship check, but a non-flagship is reported first, then
// a missing candidate, then a sunk one.
MessageCode CUnit::ExecuteChangeFlagship(CShip& ship)
{
    const CPanel* panel = FindPlayPanel(m_command.Target);
    CShip* candidate = FindShipOnPanel(panel);
    if (candidate == nullptr && panel != nullptr) {
        // A sunk ship of the side on that panel is a choice, just a wrong one.
        for (const auto& [id, other] : m_ships) {
            if (other != &ship && other->GetCurrentPanel() == panel) {
                candidate = other;
                break;
            }
        }
    }
    if (!IsFlagship(ship.GetProfile().ShipId)) return RefusalCode::NotTheFlagship;
    if (candidate == nullptr) return RefusalCode::InvalidShip;
    if (candidate->IsSinking()) return RefusalCode::FlagshipCandidateSunk;

    // The number of flagship changes so far, from statistics row 0, is handed to ChangeFlagship;
    // on success the side's FlagshipId follows the candidate.
    const MessageCode result = ship.ChangeFlagship(candidate, m_profile.Statistics[0][StatFlagshipChanges]);
    if (result == BattleCode::CommandSuccess) {
        m_profile.FlagshipId = candidate->GetProfile().ShipId;
        UpdateFpTotals();
        UpdateStatistics();
    }
    return result;
}

// Asks whether the named ship could take a command now; the id must name a ship of this side.
// Plain commands are asked for one use, reinforce for the current round, and a flag change for the
// number of changes so far. A flag change also needs at least two ships afloat, counting the
// flagship. Any other code gives false.
bool CUnit::CanShipExecuteCommand(std::uint32_t shipId, std::uint32_t command) const
{
    const CShip& ship = *GetShip(shipId);
    switch (command) {
    case CommandAttack:
    case CommandMove:
    case CommandMine:
    case CommandTorpedo:
    case CommandRefuel:
        return ship.CanExecute(static_cast<CommandCode>(command), 1);
    case CommandReinforce:
        return CanReinforceNow() && ship.CanExecute(CommandReinforce, GetCurrentRound());
    case CommandChangeFlagship: {
        if (!IsFlagship(shipId)) return false;
        if (!ship.CanExecute(CommandChangeFlagship, m_profile.Statistics[0][StatFlagshipChanges]))
            return false;
        std::uint32_t afloat = 0;
        for (const auto& [id, other] : m_ships) {
            if (!other->IsSinking()) ++afloat;
        }
        return afloat > 1;
    }
    default:
        return false;
    }
}

// The cost depends on the current round; the id must name a ship of this side.
std::uint32_t CUnit::GetReinforceCost(std::uint32_t shipId) const
{
    return GetShip(shipId)->GetReinforcementCost(GetCurrentRound());
}

// Kind 2 moves every ship's pending records into this side's list. Kinds 1 and 3 add one record
// built from the current command plus a profile snapshot of every ship. Any other kind is ignored.
void CUnit::RecordAction(std::uint32_t kind, const std::vector<CUnit*>& units)
{
    if (kind == 2) {
        for (const auto& [id, ship] : m_ships) {
            for (ActionInfo& result : ship->TakePendingActions()) m_actions.push_back(std::move(result));
        }
        return;
    }
    if (kind != 1 && kind != 3) return;

    ActionInfo info;
    info.Kind = kind;
    info.Command = m_command.Command;
    info.UnitId = m_profile.Id;
    info.ShipId = m_command.ShipId;
    info.ShipType = m_command.ShipType;
    info.Direction = m_command.Direction;
    info.Distance = m_command.Distance;
    info.Target = m_command.Target;
    // This side's ships are listed under its own id and left untouched; ships of other sides are
    // grouped by the UnitId in their profile.
    std::vector<ShipProfile>& own = info.Ships[m_profile.Id];
    for (const auto& [id, ship] : m_ships) own.push_back(ship->GetProfile());
    for (CUnit* unit : units) {
        if (unit == nullptr || unit == this) continue;
        for (const auto& [id, ship] : unit->m_ships) {
            info.Ships[ship->GetProfile().UnitId].push_back(ship->GetProfile());
            // What the action did to them is recorded now; the next action
            // starts from a clean slate.
            ship->GetProfile().LastEvent = 0;
            ship->GetProfile().PendingStatus = 0;
            ship->GetProfile().FpChange = 0;
        }
    }
    m_actions.push_back(std::move(info));
}

// The oiler must be able to refuel, be afloat, have fuel in use with FP above 0, and stand on a
// panel. Receivers are this side's afloat non-oiler ships on a neighbouring panel, except
// stealthed ships able to stealth.
MessageCode CUnit::RefuelFrom(CShip* oiler)
{
    if (oiler == nullptr || !oiler->GetProfile().Config.CanRefuel) return RefusalCode::CannotRefuel;
    if (oiler->IsSinking()) return RefusalCode::ShipSunk;
    if (oiler->IsFuelShortage() || !oiler->IsFpInUse() || oiler->GetProfile().Fp == 0)
        return RefusalCode::RefuelNoFuel;
    if (oiler->GetCurrentPanel() == nullptr) return RefusalCode::NothingToRefuel;

    // Walked by ship id, so equal needs keep the id order.
    std::vector<CShip*> targets;
    for (const auto& [id, ship] : m_ships) {
        if (ship == oiler || ship->IsSinking() || ship->GetProfile().Type == ShipTypeOiler) continue;
        if (!IsNeighbor(*oiler->GetCurrentPanel(), ship->GetCurrentPanel())) continue;
        if (ship->HasStatus(ShipStatusStealth) && ship->GetProfile().Config.CanStealth) continue;
        targets.push_back(ship);
    }
    if (targets.empty()) return RefusalCode::NothingToRefuel;

    // Need is capacity minus current FP, clamped to 0; e.g. capacity 10 with 7 left gives 3, and
    // with 12 gives 0. Sorting puts the greatest need first.
    auto missing = [](const CShip* ship) {
        const std::uint32_t capacity = ship->GetProfile().Config.Fp;
        return ship->GetProfile().Fp >= capacity ? 0u : capacity - ship->GetProfile().Fp;
    };
    std::stable_sort(targets.begin(), targets.end(),
                     [&missing](const CShip* a, const CShip* b) { return missing(a) > missing(b); });

    const MessageCode result = oiler->Refuel(targets);
    if (result == BattleCode::CommandSuccess) {
        UpdateFpTotals();
        UpdateStatistics();
    }
    return result;
}

} // namespace Marevane
