/*
 * Decides which commands a ship of a side may be given and on which panels, and checks a command
 * input against those decisions. IsCommandOffered gates a command on the state of the side and the
 * ship. ListOfferedTargets then builds the candidate panels and their fuel costs in one of three
 * ways: by walking outward in each allowed direction, by scanning the whole grid, or by listing
 * the side's other ships. CheckOfferedCommand runs the same gate and the same listing, then
 * accepts the input only if it matches one of the listed targets.
 */
#include "model/CommandOffer.h"

#include "model/Board.h"
#include "model/CommandableDirection.h"
#include "model/Panel.h"
#include "model/RefusalCodes.h"
#include "model/Ship.h"
#include "model/Unit.h"

#include <algorithm>

namespace Marevane {

namespace {

bool IsGone(const CShip& ship)
{
    // A ship counts as gone if it is marked sinking, or if its HP has fallen to zero or below.
    return ship.IsSinking() || ship.GetProfile().Hp <= 0;
}

bool IsShortOfFuel(const ShipProfile& profile)
{
    // Either of the two profile fields can mark a fuel shortage.
    return profile.Status == ShipStatusFuelShortage || profile.Condition == ShipStatusFuelShortage;
}

void AddDirectionalTargets(std::vector<OfferedTarget>& targets, const CUnit& side, const CShip& ship,
                           std::uint32_t command)
{
    const auto code = static_cast<CommandCode>(command);
    // A negative reach means no limit, so the walk then ends only at the boundary, at a known reef
    // for a move, or at the centre.
    const int reach = CCommandableDistance(&ship).Get(code);
    for (Direction direction : CCommandableDirection::GetInstance().Get(code)) {
        const CPanel* panel = ship.GetCurrentPanel();
        // The step number i goes into each target and into its cost. For example, with a reach of
        // 3, a move north whose second panel holds an own ship gives targets at steps 1 and 3
        // only.
        for (std::uint32_t i = 1; reach < 0 || i <= static_cast<std::uint32_t>(reach); ++i) {
            CPanel* next = panel->GetNeighbor(direction);
            // The ring ends a walk; the centre is the ship's own panel, once.
            if (next->GetType() == PanelBoundary) break;
            // A direction whose neighbour is the panel itself stands for the ship's own panel. It
            // is offered once, and then the walk stops.
            const bool isStill = next == panel;
            panel = next;
            if (command == CommandMove) {
                // A reef stops a move only if the side knows about it, so an unknown reef can be
                // offered as a move target.
                if (next->IsKnownBy(side.GetId()) && next->GetType() == PanelReef) break;
                // Own ships are passed over, not stopped at.
                if (side.IsPanelOccupied(next, &ship)) continue;
            }
            // Direction and step are stored so that CheckOfferedCommand can match a move, attack
            // or mine by direction and distance.
            targets.push_back({next, ship.GetCommandCost(command, i), direction, i});
            if (isStill) break;
        }
    }
}

void AddFlagshipTargets(std::vector<OfferedTarget>& targets, const CUnit& side)
{
    const CShip* flagship = side.GetFlagship();
    if (flagship == nullptr) return;
    // The cost depends on how many flagship changes the side has already made, taken from its
    // statistics.
    const std::uint32_t cost =
        flagship->GetCommandCost(CommandChangeFlagship, side.GetStatistics()[StatFlagshipChanges]);
    for (const auto& entry : side.GetShips()) {
        const CShip* ship = entry.second;
        // Every ship of the side that is not gone, not the current flagship, and on a panel
        // becomes a target. Such targets carry no direction and no step.
        if (IsGone(*ship) || ship == flagship || ship->GetCurrentPanel() == nullptr) continue;
        targets.push_back({ship->GetCurrentPanel(), cost, 0, 0});
    }
}

void AddWholeMapTargets(std::vector<OfferedTarget>& targets, const CUnit& side, const CShip& ship,
                        std::uint32_t command)
{
    const CBoard* board = side.GetBoard();
    if (board == nullptr) return;
    // A torpedo costs the same as one step to any panel, while a reinforcement's cost comes from
    // the side for this ship id.
    const std::uint32_t cost = command == CommandTorpedo ? ship.GetCommandCost(CommandTorpedo, 1)
                                                         : side.GetReinforceCost(ship.GetShipId());
    // Row by row, so the order is the map's.
    for (const std::vector<CPanel*>& row : board->GetGrid()) {
        for (CPanel* panel : row) {
            if (panel == nullptr || panel->GetType() == PanelBoundary) continue;
            if (command == CommandTorpedo) {
                // Every panel that is not boundary is a torpedo target, except the ship's own
                // panel.
                if (panel != ship.GetCurrentPanel()) targets.push_back({panel, cost, 0, 0});
                continue;
            }
            const PanelType known = panel->GetTypeKnownTo(side.GetId());
            // A reinforcement needs a panel the side knows and that is neither a reef, whether
            // known as one or actually one, nor occupied by any ship of the side.
            if (known == PanelUnknown || known == PanelReef || panel->GetType() == PanelReef ||
                side.IsPanelOccupied(panel, nullptr))
                continue;
            targets.push_back({panel, cost, 0, 0});
        }
    }
}

} // namespace

bool IsTargetedCommand(std::uint32_t command)
{
    switch (command) {
    case CommandAttack:
    case CommandMove:
    case CommandMine:
    case CommandTorpedo:
    case CommandReinforce:
    case CommandChangeFlagship:
        return true;
    default:
        return false;
    }
}

bool IsCommandOffered(const CUnit& side, const CShip& ship, std::uint32_t command)
{
    const std::uint32_t id = ship.GetShipId();
    // The ship must be the side's own object under that id, not just a ship that shares its id.
    if (!side.HasShip(id) || side.GetShip(id) != &ship) return false;
    // Reinforcement is checked before CanAct, so it is offered even when the side cannot act
    // otherwise. It needs a sinking ship and reinforcements left.
    if (command == CommandReinforce)
        return ship.IsSinking() && side.GetReinforcementsLeft() != 0 &&
               side.CanShipExecuteCommand(id, CommandReinforce);
    // The ship's own entries are there only while the side can act.
    if (!side.CanAct()) return false;
    const ShipConfigSet& config = ship.GetConfig();
    const ShipProfile& profile = ship.GetProfile();
    const bool isSinking = ship.IsSinking();
    const bool isShort = IsShortOfFuel(profile);
    switch (command) {
    case CommandAttack:
        // A fuel shortage blocks an attack only if attacks cost this ship type fuel.
        return !isSinking && !(isShort && config.AttackFp != 0) && ship.CanExecuteCommand(CommandAttack);
    case CommandMove:
        // A move needs no shortage, a nonzero move cost and a nonzero move range. If the type has
        // a fuel capacity, it also needs at least one move's worth of fuel.
        return !isSinking && !isShort && config.MoveFp != 0 &&
               !(config.Fp != 0 && profile.Fp < config.MoveFp) && ship.GetMoveRange() != 0;
    case CommandTorpedo:
        return config.WeaponStock != 0 && !isSinking && !(isShort && config.TorpedoFp != 0) &&
               ship.CanFireTorpedo();
    case CommandMine:
        // Mines need a weapon stock but have no fuel check here.
        return config.WeaponStock != 0 && !isSinking && ship.CanLayMine();
    case CommandChangeFlagship:
        // Only the current flagship is offered the change of flagship.
        return side.IsFlagship(id) && side.CanShipExecuteCommand(id, CommandChangeFlagship);
    default:
        return false;
    }
}

std::vector<OfferedTarget> ListOfferedTargets(const CUnit& side, const CShip& ship, std::uint32_t command)
{
    std::vector<OfferedTarget> targets;
    // A ship that is not on any panel gets no targets.
    if (ship.GetCurrentPanel() == nullptr) return targets;
    switch (command) {
    case CommandAttack:
    case CommandMove:
    case CommandMine:
        AddDirectionalTargets(targets, side, ship, command);
        break;
    case CommandTorpedo:
    case CommandReinforce:
        AddWholeMapTargets(targets, side, ship, command);
        break;
    case CommandChangeFlagship:
        AddFlagshipTargets(targets, side);
        break;
    default:
        break;
    }
    return targets;
}

MessageCode CheckOfferedCommand(const CUnit& side, const CommandInput& input)
{
    // Giving up or waiting is offered whatever the side's ships can do: it
    // harms nobody but the side.
    if (input.Command == CommandResign || input.Command == CommandPass) return RefusalCode::InputValid;
    // Checks run from the cheapest to the dearest, and the first one that fails gives the code.
    // For example, a sinking ship given anything but reinforce returns ShipSunk before the offer
    // checks run.
    if (input.Command == CommandNone) return RefusalCode::InvalidCommand;
    if (!IsTargetedCommand(input.Command)) return RefusalCode::InvalidInput;
    if (!side.HasShip(input.ShipId)) return RefusalCode::InvalidShip;
    const CShip& ship = *side.GetShip(input.ShipId);
    if (ship.IsSinking() && input.Command != CommandReinforce) return RefusalCode::ShipSunk;
    if (!IsCommandOffered(side, ship, input.Command)) return RefusalCode::InvalidInput;

    const std::vector<OfferedTarget> targets = ListOfferedTargets(side, ship, input.Command);
    const CBoard* board = side.GetBoard();
    // Without a board, no panel can be chosen, so torpedo, reinforce and flagship inputs then
    // never match a target.
    const CPanel* chosen = board != nullptr ? board->GetSeaPanel(input.Target) : nullptr;
    const bool isOffered = std::any_of(targets.begin(), targets.end(), [&](const OfferedTarget& target) {
        switch (input.Command) {
        case CommandAttack:
        case CommandMine:
            // Carried out on the neighbour in the direction, whatever the
            // distance says.
            return target.Direction == input.Direction && target.Step == 1;
        case CommandMove:
            // A move is accepted only if the step at which the walk offered that panel equals the
            // typed distance. A distance that lands on a skipped own-ship panel or past a known
            // reef therefore finds no target.
            return target.Direction == input.Direction && target.Step == input.Distance;
        default:
            // Torpedo, reinforce and flagship change are matched only by the panel chosen through
            // the input's target.
            return chosen != nullptr && target.Panel == chosen;
        }
    });
    return isOffered ? RefusalCode::InputValid : RefusalCode::InvalidInput;
}

} // namespace Marevane
