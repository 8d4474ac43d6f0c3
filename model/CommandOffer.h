// What the command menu and its target panels offer a side now. The battle
// map builds its choices from it, and the host holds every command that
// comes from a network client against it before the command is carried out:
// a modified client gets no more than the menu would have given it.
#pragma once

#include "model/Records.h"
#include "model/Types.h"

#include <cstdint>
#include <vector>

namespace Marevane {

class CPanel;
class CShip;
class CUnit;

// A panel the side may pick as the target of a command, at its fuel cost.
struct OfferedTarget {
    CPanel* Panel = nullptr;
    std::uint32_t Cost = 0;
    // Along which direction and how many steps from the ship; 0 for the
    // commands that pick a panel anywhere on the map.
    std::uint32_t Direction = 0;
    std::uint32_t Step = 0;
};

// The commands a ship gives at a target the map marks (all but Resign and
// Pass, the side-wide ones, and the codes the menu has no entry for).
bool IsTargetedCommand(std::uint32_t command);

// Whether the menu opened on this ship enables the command: Attack, Move,
// Mine, Torpedo, Reinforce (the ship is sunk) or Change of Flagship.
bool IsCommandOffered(const CUnit& side, const CShip& ship, std::uint32_t command);

// The panels the map marks for the command of this ship, in the order it
// marks them: along each allowed direction for Attack, Move and Mine, row by
// row over the map for Torpedo and Reinforce, and the side's other afloat
// ships for Change of Flagship.
std::vector<OfferedTarget> ListOfferedTargets(const CUnit& side, const CShip& ship, std::uint32_t command);

// The check of a command from a network client: 90 when the side could have
// given it from its menu, else the refusal code that the side is sent.
MessageCode CheckOfferedCommand(const CUnit& side, const CommandInput& input);

} // namespace Marevane
