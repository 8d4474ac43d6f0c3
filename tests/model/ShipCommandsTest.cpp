// Laying mines, reinforcing, refuelling, and mines received from the host.
#include "ShipTestBoard.h"

#include "model/Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Marevane;
using Marevane::Testing::ShipTestBoard;

TEST(ShipLayMine, LaysNumberedMinesUntilTheStockIsGone)
{
    ShipTestBoard t;
    // A destroyer of unit 1 at (2, 2) starts with a stock of two mines.
    CShip& destroyer = t.Add(ShipTypeDestroyer, 1, 2, 2);
    EXPECT_EQ(destroyer.LayMine(t.At(2, 3)), 87u);
    EXPECT_EQ(destroyer.LayMine(t.At(2, 2)), 87u);
    // Once the stock is 0, a third lay returns 107 and leaves (2, 1) without a mine.
    EXPECT_EQ(destroyer.LayMine(t.At(2, 1)), 107u);

    EXPECT_EQ(destroyer.GetProfile().WeaponStock, 0);
    EXPECT_EQ(destroyer.GetProfile().Statistics[ShipStatMinesLaid], 2u);
    EXPECT_EQ(destroyer.CountCarriedMines(), 0u);
    ASSERT_EQ(destroyer.GetMinesAt(MapPos(2, 3)).size(), 1u);
    // Mines are numbered 0, 1 in the order they are laid. The panel also records the mine under
    // the owner's id.
    EXPECT_EQ(destroyer.GetMinesAt(MapPos(2, 3))[0]->Number, 0u);
    EXPECT_EQ(destroyer.GetMinesAt(MapPos(2, 2))[0]->Number, 1u);
    EXPECT_TRUE(t.At(2, 3)->HasMineOf(1));
    EXPECT_TRUE(destroyer.GetMinesAt(MapPos(2, 1)).empty());
}

TEST(ShipLayMine, Refusals)
{
    ShipTestBoard t;
    CShip& battleship = t.Add(ShipTypeBattleship, 1, 2, 2);
    CShip& destroyer = t.Add(ShipTypeDestroyer, 1, 1, 1);
    // A battleship gets 105. Both panel (0, 1) and a null panel get 106 for the destroyer, and
    // neither refusal uses up stock or carried mines.
    EXPECT_EQ(battleship.LayMine(t.At(2, 3)), 105u);
    EXPECT_EQ(destroyer.LayMine(t.At(0, 1)), 106u);
    EXPECT_EQ(destroyer.LayMine(nullptr), 106u);
    EXPECT_EQ(destroyer.GetProfile().WeaponStock, 2);
    EXPECT_EQ(destroyer.CountCarriedMines(), 2u);
}

TEST(ShipLayMine, StockWithoutARecordGetsAFreshOne)
{
    ShipTestBoard t;
    CShip& destroyer = t.Add(ShipTypeDestroyer, 1, 2, 2);
    // The host's two laid mines took both records; the stock says one more.
    for (std::uint32_t n = 0; n < 2; ++n) {
        MineProfile mine(1, 1, ShipTypeDestroyer);
        mine.Number = n;
        mine.Pos = MapPos(3, 3 + n);
        mine.IsPlaced = true;
        destroyer.SyncMine(mine);
    }
    destroyer.GetProfile().WeaponStock = 1;
    destroyer.GetProfile().Statistics[ShipStatMinesLaid] = 2;
    ASSERT_EQ(destroyer.CountCarriedMines(), 0u);

    // With stock 1 left and no carried record, the lay creates a third record and numbers it 2,
    // after the synced ones.
    EXPECT_EQ(destroyer.LayMine(t.At(5, 5)), 87u);
    EXPECT_EQ(destroyer.GetMines().size(), 3u);
    ASSERT_EQ(destroyer.GetMinesAt(MapPos(5, 5)).size(), 1u);
    EXPECT_EQ(destroyer.GetMinesAt(MapPos(5, 5))[0]->Number, 2u);
}

TEST(ShipSyncMine, PlacesReceivedMinesAndTakesExplodedOnesOff)
{
    ShipTestBoard t;
    CShip& destroyer = t.Add(ShipTypeDestroyer, 1, 2, 2);
    MineProfile received(1, 1, ShipTypeDestroyer);
    received.Number = 0;
    received.Pos = MapPos(4, 4);
    received.IsPlaced = true;
    // A received placed mine goes onto its panel and also counts as a carried mine of the
    // destroyer.
    destroyer.SyncMine(received);
    EXPECT_TRUE(t.At(4, 4)->HasMineOf(1));
    EXPECT_EQ(destroyer.CountCarriedMines(), 1u);

    // The same mine again changes nothing on the panel.
    destroyer.SyncMine(received);
    EXPECT_EQ(t.At(4, 4)->GetMines().size(), 1u);

    received.IsExploded = true;
    received.VictimUnitId = 2;
    // An exploded sync takes the mine off the panel and updates the local copy, including the
    // victim's unit id.
    destroyer.SyncMine(received);
    EXPECT_FALSE(t.At(4, 4)->HasMine());
    EXPECT_TRUE(t.At(4, 4)->GetMines().empty());
    const MineProfile& local = destroyer.GetMines().front();
    EXPECT_TRUE(local.IsExploded);
    EXPECT_EQ(local.VictimUnitId, 2u);
}

TEST(ShipSyncMine, IgnoresOtherShipsAndRefusesPositionsOffTheMap)
{
    ShipTestBoard t;
    CShip& destroyer = t.Add(ShipTypeDestroyer, 1, 2, 2);
    // This profile differs from the destroyer's own in its second constructor argument, so the
    // sync is ignored.
    MineProfile foreign(1, 2, ShipTypeDestroyer);
    foreign.Number = 0;
    foreign.Pos = MapPos(4, 4);
    foreign.IsPlaced = true;
    destroyer.SyncMine(foreign);
    EXPECT_FALSE(t.At(4, 4)->HasMine());

    MineProfile far(1, 1, ShipTypeDestroyer);
    far.Number = 0;
    far.Pos = MapPos(4000000000u, 4);
    far.IsPlaced = true;
    // The off-map position throws CPanelRangeError, and the destroyer keeps both of its carried
    // mines.
    EXPECT_THROW(destroyer.SyncMine(far), CPanelRangeError);
    EXPECT_EQ(destroyer.CountCarriedMines(), 2u);
}

TEST(ShipReinforce, BringsASunkShipBack)
{
    ShipTestBoard t;
    CShip& destroyer = t.Add(ShipTypeDestroyer, 1, 2, 2);
    // One mine is laid first, so the restored stock of 2 and the two carried mines show that the
    // return refills both.
    destroyer.LayMine(t.At(2, 3));
    ShipProfile& profile = destroyer.GetProfile();
    profile.Hp = 0;
    profile.Condition = ShipStatusSinking;
    profile.Status = ShipStatusSinking;
    profile.WeaponStock = 0;
    // Reinforce needs a panel the ship has marked as known; unknown panels get 115, as shown
    // below.
    destroyer.MarkPanelKnown(t.At(5, 5));

    // In round 1, the return at (5, 5) leaves Fp at 66 and Hp at 2, resets both condition and
    // status to normal, moves the ship and adds one pending update.
    EXPECT_EQ(destroyer.Reinforce(t.At(5, 5), 1), 87u);
    EXPECT_EQ(profile.Fp, 66u);
    EXPECT_EQ(profile.Hp, 2);
    EXPECT_EQ(profile.Condition, ShipStatusNormal);
    EXPECT_EQ(profile.Status, ShipStatusNormal);
    EXPECT_EQ(profile.WeaponStock, 2);
    EXPECT_EQ(destroyer.CountCarriedMines(), 2u);
    EXPECT_EQ(profile.Pos, MapPos(5, 5));
    EXPECT_EQ(profile.Statistics[ShipStatReinforcements], 1u);
    EXPECT_EQ(destroyer.CountPendingUpdates(), 1u);
    EXPECT_FALSE(destroyer.IsSinking());
}

TEST(ShipReinforce, ReturnsUncoveredOnShallowsAndMeetsMines)
{
    ShipTestBoard t;
    t.SetType(4, 4, PanelShallow);
    CShip& submarine = t.Add(ShipTypeSubmarine, 1, 2, 2);
    submarine.GetProfile().Hp = 0;
    submarine.GetProfile().Condition = ShipStatusSinking;
    submarine.MarkPanelKnown(t.At(4, 4));
    EXPECT_EQ(submarine.Reinforce(t.At(4, 4), 1), 87u);
    // On shallows, the submarine comes back with stealth disabled and no pending update, unlike
    // the destroyer above.
    EXPECT_EQ(submarine.GetProfile().Status, ShipStatusStealthDisabled);
    EXPECT_EQ(submarine.CountPendingUpdates(), 0u);

    CShip& battleship = t.Add(ShipTypeBattleship, 1, 1, 1);
    battleship.GetProfile().Hp = 0;
    battleship.GetProfile().Condition = ShipStatusSinking;
    battleship.MarkPanelKnown(t.At(5, 5));
    t.LayForeignMine(5, 5);
    // Landing on another unit's mine still returns 87 and Hp 2, and the hit is counted in
    // ShipStatOtherMineHits.
    EXPECT_EQ(battleship.Reinforce(t.At(5, 5), 1), 87u);
    EXPECT_EQ(battleship.GetProfile().Hp, 2);
    EXPECT_EQ(battleship.GetProfile().Statistics[ShipStatOtherMineHits], 1u);
}

TEST(ShipReinforce, RefusalsChangeNothing)
{
    ShipTestBoard t;
    t.SetType(3, 3, PanelReef);
    CShip& ship = t.Add(ShipTypeBattleship, 1, 2, 2);
    ship.MarkPanelKnown(t.At(5, 5));
    ship.MarkPanelKnown(t.At(3, 3));
    // A ship that is not sinking gets 111.
    EXPECT_EQ(ship.Reinforce(t.At(5, 5), 1), 111u);

    ShipProfile& profile = ship.GetProfile();
    profile.Hp = 0;
    profile.Condition = ShipStatusSinking;
    // Panel (6, 6) was never marked known, so it gets 115; the known reef at (3, 3) gets 116.
    EXPECT_EQ(ship.Reinforce(t.At(6, 6), 1), 115u);
    EXPECT_EQ(ship.Reinforce(t.At(3, 3), 1), 116u);
    // From round 21 the return takes every FP and leaves nothing to act with.
    EXPECT_EQ(ship.Reinforce(t.At(5, 5), 21), 80u);
    // The round-21 refusal still leaves Fp at 100.
    EXPECT_EQ(profile.Fp, 100u);
    profile.Fp = 0;
    EXPECT_EQ(ship.Reinforce(t.At(5, 5), 1), 80u);
    // After the refusals, the ship is still sinking at (2, 2) and has no reinforcement counted.
    EXPECT_TRUE(ship.IsSinking());
    EXPECT_EQ(profile.Pos, MapPos(2, 2));
    EXPECT_EQ(profile.Statistics[ShipStatReinforcements], 0u);
}

// An oiler at (2, 2) refuels the ships beside it: a share by need when its
// fuel is short, no share above the rate.
struct RefuelShip {
    ShipType type;
    std::uint32_t row;
    std::uint32_t column;
    int fp; // before; -1 keeps the tank full
    std::uint32_t after;
};

struct RefuelCase {
    const char* name;
    int oilerFp; // -1 keeps the tank full
    std::vector<RefuelShip> ships;
    // Oiler fuel expected after refuelling; given is the expected ShipStatFpGiven count.
    std::uint32_t oilerAfter;
    std::uint32_t given;
};

class ShipRefuelShares : public ::testing::TestWithParam<RefuelCase> {};

TEST_P(ShipRefuelShares, EachShipGetsItsShare)
{
    const RefuelCase& c = GetParam();
    ShipTestBoard t;
    CShip& oiler = t.Add(ShipTypeOiler, 1, 2, 2);
    // Each ship's Fp is set after it is placed, overriding the full tank it starts with.
    if (c.oilerFp >= 0) oiler.GetProfile().Fp = static_cast<std::uint32_t>(c.oilerFp);
    std::vector<CShip*> ships;
    for (const RefuelShip& ship : c.ships) {
        ships.push_back(&t.Add(ship.type, 1, ship.row, ship.column));
        if (ship.fp >= 0) ships.back()->GetProfile().Fp = static_cast<std::uint32_t>(ship.fp);
    }

    EXPECT_EQ(oiler.Refuel(ships), 87u);
    for (std::size_t i = 0; i < ships.size(); ++i)
        EXPECT_EQ(ships[i]->GetProfile().Fp, c.ships[i].after) << i;
    EXPECT_EQ(oiler.GetProfile().Fp, c.oilerAfter);
    // A refuel counts once, however many ships it serves.
    EXPECT_EQ(oiler.GetProfile().Statistics[ShipStatRefuels], 1u);
    EXPECT_EQ(oiler.GetProfile().Statistics[ShipStatFpGiven], c.given);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShipRefuelShares,
    ::testing::Values(RefuelCase{"TooLittleFuelIsSharedByNeed",
                                 40,
                                 {{ShipTypeBattleship, 2, 3, 70, 90}, {ShipTypeDestroyer, 3, 2, 70, 90}},
                                 0,
                                 40},
                      // Budget 60 > 50: the empty ship's share 50 * 100 / 110 = 45 is capped
                      // at 30, which leaves 20 for a need of 10.
                      RefuelCase{"AShareAboveTheRateIsCapped",
                                 50,
                                 {{ShipTypeBattleship, 2, 3, 0, 30}, {ShipTypeDestroyer, 3, 2, 90, 100}},
                                 10,
                                 40},
                      RefuelCase{"AFullTankGivesEveryShipItsShare",
                                 -1,
                                 {{ShipTypeBattleship, 2, 3, 50, 80},
                                  {ShipTypeDestroyer, 3, 2, 90, 100},
                                  {ShipTypeDestroyer, 3, 3, -1, 100}},
                                 110,
                                 40}),
    [](const ::testing::TestParamInfo<RefuelCase>& info) { return std::string(info.param.name); });

TEST(ShipRefuel, Refusals)
{
    ShipTestBoard t;
    CShip& oiler = t.Add(ShipTypeOiler, 1, 2, 2);
    CShip& battleship = t.Add(ShipTypeBattleship, 1, 2, 3);
    // A battleship trying to refuel gets 117.
    EXPECT_EQ(battleship.Refuel({&oiler}), 117u);
    // With only a full battleship beside it, or with no ships at all, the oiler gets 82.
    EXPECT_EQ(oiler.Refuel({&battleship}), 82u);
    EXPECT_EQ(oiler.Refuel({}), 82u);
    battleship.GetProfile().Fp = 10;
    oiler.GetProfile().Condition = ShipStatusFuelShortage;
    // Both a fuel-shortage condition and Fp 0 get 81, and the battleship's Fp stays at 10.
    EXPECT_EQ(oiler.Refuel({&battleship}), 81u);
    oiler.GetProfile().Condition = ShipStatusNormal;
    oiler.GetProfile().Fp = 0;
    EXPECT_EQ(oiler.Refuel({&battleship}), 81u);
    EXPECT_EQ(battleship.GetProfile().Fp, 10u);
}
