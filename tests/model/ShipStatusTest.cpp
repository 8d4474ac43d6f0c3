// The stealth and status machine and the turn events that drive it.
#include "ShipTestBoard.h"
#include "model/BattleCodes.h"
#include "model/RefusalCodes.h"

#include <gtest/gtest.h>

using namespace Marevane;
using Marevane::Testing::ShipTestBoard;

namespace {

// What a unit does around one move: the action, its after-action and turn-end
// events, then the report end that shows the new status.
void MoveAndReport(CShip& ship, Direction direction, std::uint32_t distance)
{
    // The steps come in the order a turn delivers them. The tests read the status after the last
    // one, the report end.
    ASSERT_EQ(ship.Move(direction, distance), 87u);
    ship.OnMessage(BattleCode::AfterAction);
    ship.OnMessage(BattleCode::ShipTurnEnds);
    ship.OnMessage(BattleCode::ReportFinished);
}

} // namespace

// Fog lies at (2,3). Moving east from (2,2) enters it and hides the battleship; one more step to
// (2,4) shows the ship again.
TEST(ShipStatus, FogHidesAnyShipUntilItLeaves)
{
    ShipTestBoard t;
    t.SetType(2, 3, PanelFog);
    CShip& ship = t.Add(ShipTypeBattleship, 1, 2, 2);
    MoveAndReport(ship, DirectionEast, 1);
    EXPECT_EQ(ship.GetProfile().Status, ShipStatusStealth);
    EXPECT_TRUE(ship.IsStealthed());

    MoveAndReport(ship, DirectionEast, 1);
    EXPECT_EQ(ship.GetProfile().Status, ShipStatusNormal);
}

// A submarine starts hidden. Shallow water at (2,3) turns that into StealthDisabled, and the next
// step to (2,4) hides it again.
TEST(ShipStatus, ShallowWaterUncoversASubmarineAndLeavingHidesItAgain)
{
    ShipTestBoard t;
    t.SetType(2, 3, PanelShallow);
    CShip& submarine = t.Add(ShipTypeSubmarine, 1, 2, 2);
    ASSERT_EQ(submarine.GetProfile().Status, ShipStatusStealth);

    MoveAndReport(submarine, DirectionEast, 1);
    EXPECT_EQ(submarine.GetProfile().Status, ShipStatusStealthDisabled);

    MoveAndReport(submarine, DirectionEast, 1);
    EXPECT_EQ(submarine.GetProfile().Status, ShipStatusStealth);
}

// Two steps east from (2,2) over plain sea leave the submarine's hidden status unchanged.
TEST(ShipStatus, AHiddenShipOnOpenSeaStaysHidden)
{
    ShipTestBoard t;
    CShip& submarine = t.Add(ShipTypeSubmarine, 1, 2, 2);
    MoveAndReport(submarine, DirectionEast, 2);
    EXPECT_EQ(submarine.GetProfile().Status, ShipStatusStealth);
}

// At 9 fuel the check sets pending status 5 and drops this hidden submarine's Hp to 0. The report
// end then sets the condition to sinking.
TEST(ShipStatus, TheFuelCheckSinksAHiddenSubmarine)
{
    ShipTestBoard t;
    CShip& submarine = t.Add(ShipTypeSubmarine, 1, 2, 2);
    submarine.GetProfile().Fp = 9;
    submarine.CheckFuel();
    EXPECT_EQ(submarine.GetProfile().PendingStatus, 5u);
    EXPECT_EQ(submarine.GetProfile().Hp, 0);
    EXPECT_TRUE(submarine.IsSinking());
    submarine.OnMessage(BattleCode::ReportFinished);
    EXPECT_EQ(submarine.GetProfile().Condition, ShipStatusSinking);
}

// The same 9 fuel only strands a battleship: pending status 5 and no sinking. After the report end
// it cannot act, both on open sea at (2,2) and in fog at (3,3).
TEST(ShipStatus, TheFuelCheckStrandsAShipOnTheSurface)
{
    ShipTestBoard t;
    t.SetType(3, 3, PanelFog);
    CShip& stranded = t.Add(ShipTypeBattleship, 1, 2, 2);
    CShip& hidden = t.Add(ShipTypeBattleship, 1, 3, 3);
    for (CShip* ship : {&stranded, &hidden}) {
        ship->GetProfile().Fp = 9;
        ship->CheckFuel();
        EXPECT_EQ(ship->GetProfile().PendingStatus, 5u);
        EXPECT_FALSE(ship->IsSinking());
        ship->OnMessage(BattleCode::ReportFinished);
        EXPECT_EQ(ship->GetProfile().Condition, ShipStatusFuelShortage);
        EXPECT_FALSE(ship->CanAct());
    }
    // Both ships share the shortage condition, but only the one on open sea shows it as its
    // status.
    EXPECT_EQ(stranded.GetProfile().Status, ShipStatusFuelShortage);
    // In fog the stranded ship shows as hidden.
    EXPECT_EQ(hidden.GetProfile().Status, ShipStatusStealth);

    // Nothing more happens to a ship already short of fuel.
    stranded.GetProfile().PendingStatus = 0;
    // A second check on a ship already short leaves the cleared pending status at 0.
    stranded.CheckFuel();
    EXPECT_EQ(stranded.GetProfile().PendingStatus, 0u);
}

// 5 + 30 = 35 fuel ends the shortage for both types. FpChange records the 30 and one update is
// queued.
TEST(ShipStatus, ReceivingFuelEndsAShortage)
{
    ShipTestBoard t;
    CShip& battleship = t.Add(ShipTypeBattleship, 1, 2, 2);
    CShip& submarine = t.Add(ShipTypeSubmarine, 1, 2, 3);
    for (CShip* ship : {&battleship, &submarine}) {
        ship->GetProfile().Fp = 5;
        ship->SetStatus(ShipStatusFuelShortage);
        ship->ReceiveFuel(30);
        EXPECT_EQ(ship->GetProfile().Fp, 35u);
        EXPECT_EQ(ship->GetProfile().FpChange, 30);
        EXPECT_EQ(ship->GetProfile().Condition, ShipStatusNormal);
        EXPECT_TRUE(ship->CanAct());
        EXPECT_EQ(ship->CountPendingUpdates(), 1u);
    }
    EXPECT_EQ(battleship.GetProfile().Status, ShipStatusNormal);
    // The submarine surfaces first and dives at the next status update.
    EXPECT_EQ(submarine.GetProfile().Status, ShipStatusStealthDisabled);
    // Pending status 1 is the later dive, applied here directly.
    EXPECT_EQ(submarine.GetProfile().PendingStatus, 1u);
    submarine.ApplyPendingStatus();
    EXPECT_EQ(submarine.GetProfile().Status, ShipStatusStealth);
}

// 2 + 3 = 5 fuel is still too little, so both the status and the condition stay at the shortage.
TEST(ShipStatus, TooLittleFuelKeepsTheShortage)
{
    ShipTestBoard t;
    CShip& ship = t.Add(ShipTypeBattleship, 1, 2, 2);
    ship.GetProfile().Fp = 2;
    ship.SetStatus(ShipStatusFuelShortage);
    ship.ReceiveFuel(3);
    EXPECT_EQ(ship.GetProfile().Status, ShipStatusFuelShortage);
    EXPECT_EQ(ship.GetProfile().Condition, ShipStatusFuelShortage);
}

// After a check at 9 fuel, 30 more (39 in all) cancels the pending status before the report end
// can apply it.
TEST(ShipStatus, FuelCancelsAPendingShortage)
{
    ShipTestBoard t;
    CShip& ship = t.Add(ShipTypeBattleship, 1, 2, 2);
    ship.GetProfile().Fp = 9;
    ship.CheckFuel();
    ship.ReceiveFuel(30);
    EXPECT_EQ(ship.GetProfile().PendingStatus, 0u);
    ship.OnMessage(BattleCode::ReportFinished);
    EXPECT_EQ(ship.GetProfile().Status, ShipStatusNormal);
    // Fuel never goes beyond the maximum.
    ship.ReceiveFuel(500);
    // The 500 is cut to the maximum of 100, so FpChange holds the 61 actually added to 39.
    EXPECT_EQ(ship.GetProfile().Fp, 100u);
    EXPECT_EQ(ship.GetProfile().FpChange, 61);
}

// SetStatus asked for normal keeps the shortage at 5 fuel and lifts it at 50. Asking for sinking
// changes only the condition, not the shown status.
TEST(ShipStatus, SetStatusLeavesAShortageOnlyWithFuel)
{
    ShipTestBoard t;
    CShip& ship = t.Add(ShipTypeBattleship, 1, 2, 2);
    ship.GetProfile().Fp = 5;
    ship.SetStatus(ShipStatusFuelShortage);
    ship.SetStatus(ShipStatusNormal);
    EXPECT_EQ(ship.GetProfile().Condition, ShipStatusFuelShortage);
    EXPECT_EQ(ship.GetProfile().Status, ShipStatusFuelShortage);

    ship.GetProfile().Fp = 50;
    ship.SetStatus(ShipStatusNormal);
    EXPECT_EQ(ship.GetProfile().Condition, ShipStatusNormal);
    EXPECT_EQ(ship.GetProfile().Status, ShipStatusNormal);

    ship.SetStatus(ShipStatusSinking);
    EXPECT_EQ(ship.GetProfile().Condition, ShipStatusSinking);
    EXPECT_EQ(ship.GetProfile().Status, ShipStatusNormal);
    EXPECT_TRUE(ship.IsSinking());
}

// Every per-turn field is set first, so the turn start can be seen to clear each one. The pending
// status is applied before the clearing, and on this fog panel it shows as hidden.
TEST(ShipStatus, TurnStartAppliesThenClears)
{
    ShipTestBoard t;
    t.SetType(2, 2, PanelFog);
    CShip& ship = t.Add(ShipTypeBattleship, 1, 2, 2);
    ShipProfile& profile = ship.GetProfile();
    profile.PendingStatus = 3;
    profile.LastEvent = 2;
    profile.FpChange = -5;
    profile.MineHits[1].IsPlaced = profile.MineHits[1].IsExploded = true;
    ship.QueueUpdate([] {});

    ship.OnMessage(BattleCode::TurnStarts);
    EXPECT_EQ(profile.Status, ShipStatusStealth);
    EXPECT_EQ(profile.PendingStatus, 0u);
    EXPECT_EQ(profile.LastEvent, 0u);
    EXPECT_EQ(profile.FpChange, 0);
    EXPECT_EQ(profile.MineHits[1].Number, NoNumber);
    EXPECT_FALSE(profile.MineHits[1].IsExploded);
    EXPECT_EQ(ship.CountPendingUpdates(), 0u);
}

// At battle start a side-3 ship on fog hides and makes its panel known to side 3.
TEST(ShipStatus, BattleStartHidesAShipBornInFog)
{
    ShipTestBoard t;
    t.SetType(2, 2, PanelFog);
    CShip& ship = t.Add(ShipTypeBattleship, 3, 2, 2);
    ship.OnMessage(BattleCode::BattleStarts);
    EXPECT_EQ(ship.GetProfile().Status, ShipStatusStealth);
    EXPECT_TRUE(t.At(2, 2)->IsKnownBy(3));
}

// Each turn end on a high wave takes 5 fuel: 100 → 95 gives FpChange −5. From 3 the fuel stops at
// 0, and FpChange grows only by the 3 taken, to −8. The queue runs once and is then empty.
TEST(ShipStatus, TurnEndRunsTheQueueAndTheHighWaveTakesFuel)
{
    ShipTestBoard t;
    t.SetType(2, 2, PanelHighWave);
    CShip& ship = t.Add(ShipTypeBattleship, 1, 2, 2);
    int runs = 0;
    ship.QueueUpdate([&runs] { ++runs; });
    ship.OnMessage(BattleCode::ShipTurnEnds);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ship.CountPendingUpdates(), 0u);
    EXPECT_EQ(ship.GetProfile().Fp, 95u);
    EXPECT_EQ(ship.GetProfile().FpChange, -5);

    ship.GetProfile().Fp = 3;
    ship.OnMessage(BattleCode::ShipTurnEnds);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ship.GetProfile().Fp, 0u);
    EXPECT_EQ(ship.GetProfile().FpChange, -8);

    // An empty function in the queue makes the turn end throw instead of being skipped.
    ship.QueueUpdate({});
    EXPECT_THROW(ship.OnMessage(BattleCode::ShipTurnEnds), std::bad_function_call);
}

TEST(ShipStatus, AfterActionClearsTheActionFields)
{
    ShipTestBoard t;
    CShip& ship = t.Add(ShipTypeBattleship, 1, 2, 2);
    ship.GetProfile().PendingStatus = 4;
    ship.GetProfile().LastEvent = 5;
    ship.GetProfile().FpChange = 12;
    ship.OnMessage(BattleCode::AfterAction);
    EXPECT_EQ(ship.GetProfile().PendingStatus, 0u);
    EXPECT_EQ(ship.GetProfile().LastEvent, 0u);
    EXPECT_EQ(ship.GetProfile().FpChange, 0);
    // Codes outside the turn events change nothing.
    ship.GetProfile().LastEvent = 5;
    // Codes that are not turn events leave LastEvent as it was set just before.
    ship.OnMessage(BattleCode::CommandSent);
    ship.OnMessage(RefusalCode::MoveNoFuel);
    EXPECT_EQ(ship.GetProfile().LastEvent, 5u);
}
