// Why a command was refused: the codes the unit's checks and the ships'
// own operations return instead of carrying it out, and 116 also why the
// host refused a client's fleet. Which of them count as failures is
// IsErrorCode's to say (82, 83, 119 and 120 do not).
#pragma once

#include "model/Types.h"

namespace Marevane {

namespace RefusalCode {
enum Code : MessageCode {
    MoveNoFuel = 75,             // move: fuel shortage or FP below the move cost
    MoveTooFar = 76,             // move: no fuel for the extra cost of the distance
    AttackNoFuel = 77,           // attack: fuel shortage or FP below the attack cost
    TorpedoNoFuel = 78,          // torpedo: fuel shortage or FP below the cost
    TooManyTorpedoes = 79,       // torpedo: the side has too many in flight
    ReinforceNoFuel = 80,        // reinforce: the ship cannot pay for its return
    RefuelNoFuel = 81,           // refuel: the oiler has no fuel to give
    NothingToRefuel = 82,        // refuel: no ship to refuel
    FlagshipNoFuel = 83,         // change of flagship: not enough fuel
    CommandFailed = 88,          // the command failed; the player may retry
    InputValid = 90,             // the input passed its check (no refusal)
    InvalidInput = 95,           // a command without an executor
    InvalidCommand = 96,         // no command code
    InvalidShip = 97,            // not one of the side's ships, or no ship there
    ShipSunk = 98,               // the commanded ship is sunk
    InvalidDirection = 99,       // no direction
    InvalidDistance = 100,       // move distance outside the ship's range
    CannotMoveThere = 101,       // move: the destination is a boundary panel
    PanelTaken = 102,            // move: another ship of the side stands there
    CannotAttack = 103,          // the ship cannot attack
    InvalidAttackPanel = 104,    // attack: a boundary panel
    CannotLayMine = 105,         // the ship cannot lay mines
    InvalidMinePanel = 106,      // mine: not a panel a mine may go on
    NoMinesLeft = 107,           // mine: no weapon stock left
    CannotFireTorpedo = 108,     // the ship cannot fire torpedoes
    InvalidTorpedoPanel = 109,   // torpedo: a boundary panel or the ship's own
    NoTorpedoesLeft = 110,       // torpedo: no weapon stock left
    NotSunk = 111,               // reinforce: the ship is not sunk
    NoReinforcements = 112,      // reinforce: none left, or the side is defeated
    TooLateToReinforce = 113,    // reinforce: the round is above 20
    ReturnPanelTaken = 114,      // reinforce: a ship of the side stands there
    PanelUnknownToUnit = 115,    // reinforce: the side does not know the panel
    PanelNotPassable = 116,      // reinforce, or a fleet the host refused (62): a panel that takes no ship
    CannotRefuel = 117,          // refuel: the ship cannot refuel
    LastRefusal = 118,           // the last of the failure range that starts at 95
    NotTheFlagship = 119,        // change of flagship: the ship is not the flagship
    FlagshipCandidateSunk = 120, // change of flagship: the chosen ship is sunk
};
} // namespace RefusalCode

} // namespace Marevane
