/*
 * Checks the builders that turn battle state and lobby settings into messages. MakeProgressMessage
 * copies the sender's id and command input, one entry per unit and a ship list per unit.
 * MakeMessage yields a bare header for the sending unit. MakeEntryMessage copies the game rules
 * and the player flag, and it has an overload with a code argument and one without.
 */
#include "model/GameEdit.h"
#include "model/MessageBuilder.h"

#include "UnitTestFixture.h"
#include "model/BattleCodes.h"
#include "model/LanCodes.h"

#include <gtest/gtest.h>

using namespace Marevane;

namespace {

class MessageConstruction : public Testing::UnitFixture {};

} // namespace

TEST_F(MessageConstruction, TurnStateHoldsEverySideAndItsFleet)
{
    // Three units with two, one and three ships, so each per-unit ship list can be told apart by
    // its size.
    CUnit& first = MakeUnit(0);
    CUnit& second = MakeUnit(1);
    CUnit& third = MakeUnit(2);
    Place(first, ShipTypeBattleship, 1, 1);
    Place(first, ShipTypeDestroyer, 1, 2);
    Place(second, ShipTypeSubmarine, 2, 1);
    Place(third, ShipTypeBattleship, 3, 1);
    Place(third, ShipTypeOiler, 3, 2);
    Place(third, ShipTypeDestroyer, 3, 3);
    CommandInput resign;
    resign.Command = CommandResign;
    resign.Text = L"Farewell";
    second.SetCommandInput(resign);

    const ProgressMessage state = MakeProgressMessage(BattleCode::TurnStarts, second, All());
    EXPECT_EQ(state.Code, BattleCode::TurnStarts);
    EXPECT_EQ(state.SecondCode, 0u);
    EXPECT_EQ(state.Sender.Id, 1u);
    EXPECT_EQ(state.Command.Command, CommandResign);
    EXPECT_EQ(state.Command.Text, L"Farewell");
    ASSERT_EQ(state.Units.size(), 3u);
    EXPECT_EQ(state.Units[2].Id, 2u);
    ASSERT_EQ(state.Ships.size(), 3u);
    // Ships are keyed by unit id, and each list follows the ship ids of that unit.
    EXPECT_EQ(state.Ships.at(0).size(), 2u);
    EXPECT_EQ(state.Ships.at(1).size(), 1u);
    ASSERT_EQ(state.Ships.at(2).size(), 3u);
    EXPECT_EQ(state.Ships.at(2)[1].Type, ShipTypeOiler); // in ship-id order
}

TEST_F(MessageConstruction, HeadersAndEntries)
{
    CUnit& unit = MakeUnit(4);
    // A plain message carries the sender but no units, and its time stays 0.
    const Message command = MakeMessage(BattleCode::CommandSent, unit);
    EXPECT_EQ(command.Code, BattleCode::CommandSent);
    EXPECT_EQ(command.Sender.Id, 4u);
    EXPECT_TRUE(command.Units.empty());
    EXPECT_EQ(command.Time, 0u);

    CGameEdit rules;
    rules.GetInfo().TimeLimit = 30000;
    // Passing 0 as the code yields LanCode::EntryRequest, while an explicit code such as
    // WatchingProhibited is kept as given.
    const EntryMessage request = MakeEntryMessage(0, rules, false);
    EXPECT_EQ(request.Code, LanCode::EntryRequest);
    EXPECT_FALSE(request.IsPlayer);
    EXPECT_EQ(request.Rules.TimeLimit, 30000u);
    // The overload without a code argument uses code 14.
    EXPECT_EQ(MakeEntryMessage(rules, true).Code, 14u);
    EXPECT_TRUE(MakeEntryMessage(rules, true).IsPlayer);
    EXPECT_EQ(MakeEntryMessage(LanCode::WatchingProhibited, rules, false).Code, LanCode::WatchingProhibited);
}
