// The battle's own message codes: the steps the turn managers pass to the
// sides, ships, screens and the computer, and the results that close a turn.
// Their words for the player are in the message texts.
#pragma once

#include "model/Types.h"

namespace Marevane {

namespace BattleCode {
enum Code : MessageCode {
    TimeUp = 10,           // the side's think time ran out
    PlayersReady = 43,     // every side's data is set: the battle may be played
    BattleStarts = 45,     // the battle begins
    BattleRejoined = 46,   // a client or watcher joins a battle already under way
    BattleEnds = 47,       // the battle is over; the end record is made
    TurnStarts = 51,       // a side's turn begins
    TurnEnds = 52,         // a side's turn is over
    CommandSent = 53,      // a side gave its command
    RefreshDisplay = 56,   // the screens redraw the sides' state
    FollowUp = 57,         // an animation or notice that follows a result
    TurnState = 58,        // the host's turn state reaches a client
    ScoreRound = 59,       // the sides add up their score before the end record
    ResultRequest = 66,    // a client asks for the result of the current turn
    ReportFinished = 67,   // the result report is over; sides that left sink
    StartConfirmed = 68,   // the player saw the start and the first turn may run
    EndOfTurnCheck = 69,   // the turn manager checks whether the turn is over
    ShipsRefreshed = 70,   // the ships' state was brought up to date
    TurnEndState = 71,     // the host's state at the end of a turn
    BeforeAction = 72,     // a step before a command is carried out
    AfterAction = 73,      // a step after a command: refuel, marks, defeat
    ShipTurnEnds = 74,     // a side's ships close their part of the action
    CommandSuccess = 87,   // the command was carried out
    NothingToCommand = 89, // the side has nothing it can command, or passed
};
} // namespace BattleCode

// The second code of a battle record: how a turn or the battle ended.
namespace OutcomeCode {
enum Code : MessageCode {
    Outright = 0,      // the battle was won outright (or nothing to add)
    Lost = 11,         // the acting side has lost
    OutOfFuel = 12,    // no side can act for want of fuel
    Draw = 48,         // the mission ended in a draw
    OnPoints = 49,     // the mission was decided on points
    Farewell = 84,     // resigned with at most 10 characters of farewell
    Poet = 85,         // resigned with 11 to 20 characters
    LongFarewell = 86, // resigned with 21 or more
};
} // namespace OutcomeCode

// The codes that close a side's turn: time up, a command carried out, or
// nothing left to command.
constexpr bool IsResultCode(MessageCode code)
{
    return code == BattleCode::TimeUp || code == BattleCode::CommandSuccess ||
           code == BattleCode::NothingToCommand;
}

} // namespace Marevane
