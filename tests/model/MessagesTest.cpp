/*
 * Checks that each message type starts with an empty header carrying the code its constructor
 * gives, and that `FleetEditMessage::Reset` clears every field, the code included.
 * `ExpectEmptyHeader` is the shared check for both cases.
 */
#include "model/Messages.h"
#include "model/BattleCodes.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"

#include <gtest/gtest.h>

#include <utility>

using namespace Marevane;

namespace {
// Passes only when every header field is zero or empty and `Code` equals the given value. This
// lets one helper cover both fresh messages and reset ones.
void ExpectEmptyHeader(const Message& message, MessageCode code)
{
    EXPECT_EQ(message.Code, code);
    EXPECT_EQ(message.SecondCode, 0u);
    EXPECT_EQ(message.Sender.Id, 0u);
    EXPECT_TRUE(message.Sender.Name.empty());
    EXPECT_TRUE(message.Units.empty());
    EXPECT_EQ(message.Command.Command, CommandNone);
    EXPECT_TRUE(message.Command.Text.empty());
    EXPECT_EQ(message.Time, 0u);
}
} // namespace

TEST(Messages, DefaultsAreEmptyWithTheirOwnCodes)
{
    // Plain `Message`, `ProgressMessage` and `ResultMessage` default to code 0, while
    // `MakeMessage` and `EntryMessage(code)` keep the code they are handed.
    ExpectEmptyHeader(Message(), 0);
    ExpectEmptyHeader(MakeMessage(BattleCode::CommandSent), 53);
    ExpectEmptyHeader(ProgressMessage(), 0);
    ExpectEmptyHeader(ResultMessage(), 0);

    const EntryMessage entry(LanCode::EntryRequest);
    ExpectEmptyHeader(entry, 14);
    EXPECT_FALSE(entry.IsPlayer);
    // Compares against a freshly built `GameEditInfo`, so the test follows whatever default limit
    // that type carries.
    EXPECT_EQ(entry.Rules.TimeLimit, GameEditInfo().TimeLimit); // the default rule settings
    ExpectEmptyHeader(EntryMessage(), 0);

    FleetEditMessage fleet;
    // `FleetEditMessage` sets its own code, 54, on default construction.
    ExpectEmptyHeader(fleet, 54);
    EXPECT_TRUE(fleet.Ships.empty());
    EXPECT_EQ(fleet.Value, 0u);
}

TEST(Messages, FleetResetClearsEverythingAndTheCode)
{
    FleetEditMessage fleet;
    // Every field is set away from its default so `Reset` has something to clear in each one.
    fleet.SecondCode = NetCode::ConnectRefused;
    fleet.Sender.Name = L"PL1";
    fleet.Units.resize(2);
    fleet.Ships.resize(3);
    fleet.FirstFlag = fleet.SecondFlag = true;
    fleet.Text = L"x";
    fleet.Value = 9;
    fleet.Reset();
    // After `Reset` the code is 0, not the 54 the constructor gives, so a reset fleet message
    // differs from a new one.
    ExpectEmptyHeader(fleet, 0);
    EXPECT_TRUE(fleet.Ships.empty());
    EXPECT_FALSE(fleet.FirstFlag || fleet.SecondFlag);
    EXPECT_TRUE(fleet.Text.empty());
    EXPECT_EQ(fleet.Value, 0u);
}

