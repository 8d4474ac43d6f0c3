// The codes of a LAN game's set-up: looking for hosts, entering a battle,
// the players' data and fleets, and the answers to requests between
// machines.
#pragma once

#include "model/Types.h"

namespace Marevane {

namespace LanCode {
enum Code : MessageCode {
    HostSearch = 5,          // who hosts a battle? (and the host's answer)
    EntryRequest = 14,       // a side asks to enter the host's battle
    EntryAnswer = 15,        // the host's answer to an entry
    EntryAccepted = 16,      // the side enters as a player
    EntryRefused = 17,       // the host refused; the reason is the second code
    AudienceAccepted = 18,   // the side enters as a watcher
    PlayersFull = 19,        // the battle has all its players
    WatchingProhibited = 22, // the battle takes no watchers
    BattleData = 23,         // the host's battle data goes with the answer
    RuleMismatch = 24,       // the sides' rules differ
    Accepted = 26,           // a request is accepted
    Rejected = 27,           // a request is rejected
    Agreed = 32,             // the other side wants a replay too
    Declined = 33,           // the other side wants no replay, or the host stopped choosing
    PlayerDataFailed = 41,   // the player's data could not be set
    Fleet = 54,              // a side's fleet
    TeamsChosen = 58,        // the host's choice of teams
    FleetsReady = 60,        // every fleet is in; the battle may start
    FleetRejected = 62,      // the host refused a fleet; 116 as the second code: ships on closed panels
    Cancelled = 64,          // the host broke off the loading
    NameLengthInvalid = 121, // the player name is too short or too long
    NameTaken = 122,         // another player has that name
};
} // namespace LanCode

} // namespace Marevane
