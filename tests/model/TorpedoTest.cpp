// Torpedo paths, explosions, and how finished torpedoes leave their ship.
#include "ShipTestBoard.h"

#include "model/BattleCodes.h"
#include "model/Errors.h"
#include "model/Torpedo.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Marevane;
using Marevane::Testing::ShipTestBoard;

namespace {

// Steps the torpedo until it stands on its target panel and returns its position after each step,
// with the launch panel left out. The maxSteps cap ends the loop when a torpedo never arrives, so
// a wrong path fails an expectation instead of hanging the test.
std::vector<MapPos> Path(CTorpedo& torpedo, int maxSteps = 20)
{
    std::vector<MapPos> path;
    // The target check runs before each step, so a torpedo that already stands on its target
    // yields an empty path.
    for (int i = 0; i < maxSteps && torpedo.GetCurrentPanel() != torpedo.GetTargetPanel(); ++i) {
        torpedo.Step();
        path.push_back(torpedo.GetProfile().CurrentPos);
    }
    return path;
}

} // namespace

TEST(TorpedoPath, TheLongerAxisFirstThenTheCoinOnATie)
{
    // Launch R2C2, target R5C3: three rows against one column, so the first two steps go south to
    // R4C2. One row and one column are then left, a tie, and the coin decides. True takes the row
    // first (R5C2, then R5C3); false takes the column first (R4C3, then R5C3).
    for (bool coin : {true, false}) {
        ShipTestBoard t;
        CShip& ship = t.Add(ShipTypeSubmarine, 1, 2, 2);
        CTorpedo torpedo(&ship, t.At(2, 2), t.At(5, 3));
        torpedo.SetCoin([coin] { return coin; });
        const std::vector<MapPos> expected = coin ? std::vector<MapPos>{{3, 2}, {4, 2}, {5, 2}, {5, 3}}
                                                  : std::vector<MapPos>{{3, 2}, {4, 2}, {4, 3}, {5, 3}};
        EXPECT_EQ(Path(torpedo), expected) << "coin " << coin;
        // Direction follows the last step. The column step that ends the true path faces east; the
        // row step that ends the false path faces south.
        EXPECT_EQ(torpedo.GetProfile().Direction, coin ? DirectionEast : DirectionSouth);
    }
}

TEST(TorpedoPath, RunsAlongTheEdgeWithoutEnteringTheRing)
{
    ShipTestBoard t;
    CShip& ship = t.Add(ShipTypeSubmarine, 1, 1, 1);
    CTorpedo torpedo(&ship, t.At(1, 1), t.At(1, 4));
    // The coin throws if it is asked, so this run proves that no coin is drawn while only one axis
    // is left.
    torpedo.SetCoin([]() -> bool { throw std::logic_error("no tie on a straight run"); });
    EXPECT_EQ(Path(torpedo), (std::vector<MapPos>{{1, 2}, {1, 3}, {1, 4}}));

    // No coin is set here. The run goes down column 7 from row 1 to row 7, only row steps, so it
    // ends facing south.
    CTorpedo back(&ship, t.At(1, 7), t.At(7, 7));
    EXPECT_EQ(Path(back).back(), MapPos(7, 7));
    EXPECT_EQ(back.GetProfile().Direction, DirectionSouth);
}

TEST(TorpedoPath, StartsAtLaunchAndStopsAtTheTarget)
{
    ShipTestBoard t;
    CShip& ship = t.Add(ShipTypeSubmarine, 1, 3, 3);
    CTorpedo torpedo(&ship, t.At(3, 3), t.At(3, 4));
    EXPECT_EQ(torpedo.GetCurrentPanel(), t.At(3, 3));
    // Before its first step the torpedo stands on its launch panel with DirectionCenter.
    EXPECT_EQ(torpedo.GetProfile().Direction, DirectionCenter);
    EXPECT_EQ(torpedo.GetProfile().CurrentPos, MapPos(3, 3));
    torpedo.Step();
    // The first step reaches the adjacent target. The second step leaves the torpedo there, and
    // IsAtEnd reports the arrival.
    torpedo.Step();
    EXPECT_EQ(torpedo.GetCurrentPanel(), t.At(3, 4));
    EXPECT_EQ(torpedo.GetProfile().Direction, DirectionEast);
    EXPECT_TRUE(torpedo.IsAtEnd());
}

TEST(TorpedoPath, RefusesTheShipsOwnPanelAndTheRing)
{
    ShipTestBoard t;
    CShip& ship = t.Add(ShipTypeSubmarine, 1, 3, 3);
    // Four cases throw CPanelRangeError: a target equal to the launch, a target on row 0, a launch
    // on row 0 and a null target.
    EXPECT_THROW(CTorpedo(&ship, t.At(3, 3), t.At(3, 3)), CPanelRangeError);
    EXPECT_THROW(CTorpedo(&ship, t.At(3, 3), t.At(0, 3)), CPanelRangeError);
    EXPECT_THROW(CTorpedo(&ship, t.At(0, 3), t.At(3, 4)), CPanelRangeError);
    EXPECT_THROW(CTorpedo(&ship, t.At(3, 3), nullptr), CPanelRangeError);
}

TEST(TorpedoFire, LaunchesNumberedTorpedoesAndPays)
{
    ShipTestBoard t;
    CShip& submarine = t.Add(ShipTypeSubmarine, 1, 3, 3);
    // The two launches take the submarine's defaults to 60 FP and a stock of 1. The explosion test
    // below shows 80 FP after one launch, so each launch costs 20 FP and one torpedo.
    EXPECT_EQ(submarine.FireTorpedo({}, t.At(3, 6)), 87u);
    EXPECT_EQ(submarine.FireTorpedo({}, t.At(6, 3)), 87u);
    const ShipProfile& profile = submarine.GetProfile();
    EXPECT_EQ(profile.WeaponStock, 1);
    EXPECT_EQ(profile.Fp, 60u);
    EXPECT_EQ(profile.Statistics[ShipStatTorpedoes], 2u);
    EXPECT_EQ(submarine.GetTorpedoCount(), 2u);
    // Torpedoes are numbered from 0 in launch order, so the second launch is number 1, and
    // GetTorpedo finds it by that number.
    ASSERT_NE(submarine.GetTorpedo(1), nullptr);
    EXPECT_EQ(submarine.GetTorpedo(1)->GetProfile().TargetPos, MapPos(6, 3));
    EXPECT_EQ(submarine.GetTorpedo(1)->GetProfile().Number, 1u);
    EXPECT_EQ(submarine.GetTorpedo(0)->GetProfile().LaunchPos, MapPos(3, 3));
    // An invalid target is thrown as CPanelRangeError rather than answered with a code.
    EXPECT_THROW(submarine.FireTorpedo({}, t.At(3, 3)), CPanelRangeError);
}

TEST(TorpedoFire, Refusals)
{
    ShipTestBoard t;
    CShip& battleship = t.Add(ShipTypeBattleship, 1, 3, 3);
    CShip& submarine = t.Add(ShipTypeSubmarine, 1, 4, 4);
    // The battleship gets its own answer before its fuel or stock is looked at.
    EXPECT_EQ(battleship.FireTorpedo({}, t.At(3, 5)), 108u);
    submarine.GetProfile().Fp = 19;
    // 19 FP is refused, one below the 20 FP a launch takes.
    EXPECT_EQ(submarine.FireTorpedo({}, t.At(3, 5)), 78u);
    submarine.GetProfile().WeaponStock = 0;
    // With stock and fuel both short the answer changes to 110, so the stock is checked ahead of
    // the fuel.
    EXPECT_EQ(submarine.FireTorpedo({}, t.At(3, 5)), 110u);
    // A refused launch neither creates a torpedo nor spends fuel.
    EXPECT_EQ(submarine.GetTorpedoCount(), 0u);
    EXPECT_EQ(submarine.GetProfile().Fp, 19u);
}

TEST(TorpedoExplosion, HitsLikeAnAttackAndExplodesOnce)
{
    ShipTestBoard t;
    CShip& submarine = t.Add(ShipTypeSubmarine, 1, 2, 2);
    CShip& target = t.Add(ShipTypeBattleship, 2, 2, 5);
    CShip& beside = t.Add(ShipTypeDestroyer, 3, 3, 6);
    // The battleship stands three columns east on the same row, so three steps reach it.
    ASSERT_EQ(submarine.FireTorpedo(t.All(), t.At(2, 5)), 87u);
    CTorpedo& torpedo = *submarine.GetTorpedo(0);

    // Each AfterAction message moves the ship's torpedoes one step. The third step lands on the
    // target panel, and the torpedo explodes there.
    for (int i = 0; i < 3; ++i) submarine.OnMessage(BattleCode::AfterAction);
    EXPECT_TRUE(torpedo.IsFinished());
    EXPECT_EQ(target.GetProfile().Hp, 2);
    // The target and the destroyer on the diagonal neighbour R3C6 are given different LastEvent
    // values, so the blast reaches past the target panel.
    EXPECT_EQ(target.GetProfile().LastEvent, 2u);
    EXPECT_EQ(beside.GetProfile().LastEvent, 4u);
    EXPECT_EQ(submarine.GetProfile().Statistics[ShipStatHits], 1u);
    // The torpedo costs no second attack's fuel.
    EXPECT_EQ(submarine.GetProfile().Fp, 80u);

    const ActionInfo& result = torpedo.GetResult();
    EXPECT_EQ(result.Kind, 2u);
    EXPECT_EQ(result.Command, CommandTorpedo);
    EXPECT_EQ(result.Target, MapPos(2, 5));
    EXPECT_EQ(result.UnitId, 1u);
    // Ships is keyed by unit id: unit 1 holds the launching submarine, unit 2 the hit battleship
    // at Hp 2, and unit 3 the neighbouring destroyer.
    ASSERT_EQ(result.Ships.count(1), 1u);
    EXPECT_EQ(result.Ships.at(1).size(), 1u);
    ASSERT_EQ(result.Ships.count(2), 1u);
    EXPECT_EQ(result.Ships.at(2)[0].Hp, 2);
    EXPECT_EQ(result.Ships.count(3), 1u);

    // A second Explode returns false, and a further AfterAction neither hits again nor adds to the
    // attack count.
    EXPECT_FALSE(torpedo.Explode());
    submarine.OnMessage(BattleCode::AfterAction);
    EXPECT_EQ(target.GetProfile().Hp, 2);
    EXPECT_EQ(submarine.GetProfile().Statistics[ShipStatAttacks], 1u);
}

TEST(TorpedoExplosion, StopsEarlyOnAReefOrALiveMine)
{
    ShipTestBoard t;
    // The reef at R2C4 lies on the submarine's run along row 2, and the foreign mine at R4C3 lies
    // on the destroyer's run along row 4.
    t.SetType(2, 4, PanelReef);
    MineProfile& mine = t.LayForeignMine(4, 3);
    CShip& submarine = t.Add(ShipTypeSubmarine, 1, 2, 2);
    CShip& destroyer = t.Add(ShipTypeDestroyer, 1, 4, 2);
    ASSERT_EQ(submarine.FireTorpedo({}, t.At(2, 6)), 87u);
    ASSERT_EQ(destroyer.FireTorpedo({}, t.At(4, 6)), 87u);
    // Two rounds of steps bring the submarine's torpedo from R2C3 onto the reef. The destroyer's
    // torpedo reaches the mine on its first step.
    for (int i = 0; i < 2; ++i) {
        submarine.OnMessage(BattleCode::AfterAction);
        destroyer.OnMessage(BattleCode::AfterAction);
    }
    EXPECT_TRUE(submarine.GetTorpedo(0)->IsFinished());
    // The explosion is placed on the reef panel itself, not on the last open panel before it.
    EXPECT_EQ(submarine.GetTorpedo(0)->GetResult().Target, MapPos(2, 4));
    EXPECT_TRUE(destroyer.GetTorpedo(0)->IsFinished());
    EXPECT_EQ(destroyer.GetTorpedo(0)->GetResult().Target, MapPos(4, 3));
    // The explosion clears the mine it ran into.
    EXPECT_TRUE(mine.IsExploded);
    EXPECT_EQ(destroyer.GetProfile().Statistics[ShipStatOtherMinesCleared], 1u);
}

TEST(TorpedoCleanup, ResultsAreCollectedOnceAndFreeTheLimit)
{
    ShipTestBoard t;
    // The config is copied and changed before the ship is added, so the ship starts with these
    // values.
    ShipConfigSet config = t.Config(ShipTypeSubmarine);
    config.WeaponStock = 9;
    config.Fp = 0;
    CShip& submarine = t.Add(config, 1, 2, 2);
    CShip& target = t.Add(ShipTypeBattleship, 2, 2, 3);
    // The first target is next to the launch panel, so one step ends that torpedo. The second,
    // aimed at R6C5, is still running after that step.
    ASSERT_EQ(submarine.FireTorpedo({&target}, t.At(2, 3)), 87u);
    ASSERT_EQ(submarine.FireTorpedo({&target}, t.At(6, 5)), 87u);
    EXPECT_EQ(submarine.GetTorpedoCount(), 2u);

    submarine.OnMessage(BattleCode::AfterAction);
    // The finished torpedo no longer counts as in flight, even before its
    // result is collected.
    EXPECT_EQ(submarine.GetTorpedoCount(), 1u);
    EXPECT_EQ(submarine.GetTorpedoes().size(), 1u);
    EXPECT_EQ(submarine.GetTorpedoResults().size(), 1u);

    // TakePendingActions hands over each collected result once and drops the finished torpedo, so
    // GetAllTorpedoes and GetTorpedo no longer show it.
    const std::vector<ActionInfo> pending = submarine.TakePendingActions();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].Target, MapPos(2, 3));
    EXPECT_TRUE(submarine.TakePendingActions().empty());
    EXPECT_EQ(submarine.GetAllTorpedoes().size(), 1u);
    EXPECT_EQ(submarine.GetTorpedo(0), nullptr);
    EXPECT_EQ(target.GetProfile().Hp, 2);

    // Numbers go on from the torpedoes fired, not from those kept.
    ASSERT_EQ(submarine.FireTorpedo({}, t.At(5, 5)), 87u);
    // The third launch gets number 2, although only torpedo 1 is still kept.
    EXPECT_NE(submarine.GetTorpedo(2), nullptr);
    EXPECT_EQ(submarine.GetTorpedoCount(), 2u);
}

TEST(TorpedoCleanup, RemovingKeepsRunningTorpedoes)
{
    ShipTestBoard t;
    CShip& submarine = t.Add(ShipTypeSubmarine, 1, 2, 2);
    submarine.FireTorpedo({}, t.At(6, 5));
    submarine.OnMessage(BattleCode::AfterAction);
    // After one step the torpedo towards R6C5 is still running, so removal keeps it, and since
    // none had finished, no result waits.
    submarine.RemoveFinishedTorpedoes();
    EXPECT_EQ(submarine.GetTorpedoCount(), 1u);
    EXPECT_TRUE(submarine.GetTorpedoResults().empty());
}

TEST(TorpedoSync, RebuildsUpdatesAndDropsTorpedoesFromTheHost)
{
    ShipTestBoard t;
    CShip& submarine = t.Add(ShipTypeSubmarine, 1, 2, 2);
    // This profile is built the way the host would send one: torpedo 4 of unit 1's ship 1, on its
    // way from R2C2 to R6C2 and now at R3C2.
    TorpedoProfile profile;
    profile.Number = 4;
    profile.UnitId = 1;
    profile.ShipId = 1;
    profile.ShipType = ShipTypeSubmarine;
    profile.LaunchPos = MapPos(2, 2);
    profile.CurrentPos = MapPos(3, 2);
    profile.TargetPos = MapPos(6, 2);
    profile.Direction = DirectionSouth;
    TorpedoProfile other = profile;
    other.ShipId = 2;

    // Only the profile whose ShipId matches this ship is taken; other carries ship 2 and is left
    // out.
    submarine.SyncTorpedoes({profile, other});
    ASSERT_NE(submarine.GetTorpedo(4), nullptr);
    EXPECT_EQ(submarine.GetAllTorpedoes().size(), 1u);
    EXPECT_EQ(submarine.GetTorpedo(4)->GetCurrentPanel(), t.At(3, 2));
    EXPECT_EQ(submarine.GetTorpedo(4)->GetTargetPanel(), t.At(6, 2));

    profile.CurrentPos = MapPos(4, 2);
    // Syncing a number that is already known updates that torpedo in place instead of adding a
    // second one.
    submarine.SyncTorpedo(profile);
    EXPECT_EQ(submarine.GetTorpedo(4)->GetCurrentPanel(), t.At(4, 2));
    EXPECT_EQ(submarine.GetTorpedoProfiles().at(0).CurrentPos, MapPos(4, 2));

    // Gone from the host's list: gone here.
    submarine.SyncTorpedoes({other});
    EXPECT_TRUE(submarine.GetAllTorpedoes().empty());
}

TEST(TorpedoSync, AProfileOffTheBoardIsRefusedAtOnce)
{
    ShipTestBoard t;
    CShip& submarine = t.Add(ShipTypeSubmarine, 1, 2, 2);
    TorpedoProfile profile;
    profile.UnitId = 1;
    profile.ShipId = 1;
    profile.LaunchPos = MapPos(2, 2);
    profile.CurrentPos = MapPos(2, 2);
    // A target far beyond the board.
    profile.TargetPos = MapPos(4000000000u, 4000000000u);

    // A walk towards the far target would never end: the test's time-out
    // guards that.
    EXPECT_THROW(submarine.SyncTorpedo(profile), CPanelRangeError);
    EXPECT_TRUE(submarine.GetAllTorpedoes().empty());

    profile.TargetPos = MapPos(0, 3); // on the ring
    // Building a torpedo straight from a profile applies the same range check that SyncTorpedo
    // does.
    EXPECT_THROW(CTorpedo(&submarine, profile), CPanelRangeError);

    // A known torpedo keeps its state when an update is refused.
    profile.TargetPos = MapPos(5, 5);
    // Number is left at its default of 0, so this torpedo is found as GetTorpedo(0).
    submarine.SyncTorpedo(profile);
    TorpedoProfile bad = profile;
    bad.CurrentPos = MapPos(8, 1);
    // R8C1 fails the range check, and the stored position stays at R2C2.
    EXPECT_THROW(submarine.SyncTorpedo(bad), CPanelRangeError);
    EXPECT_EQ(submarine.GetTorpedo(0)->GetProfile().CurrentPos, MapPos(2, 2));
}
