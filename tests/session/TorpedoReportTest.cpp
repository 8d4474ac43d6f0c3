// When a torpedo's explosion is told: it goes off where the torpedoes
// advance (after its side's action, or at any turn end), and its result joins
// the firing side's records at that side's next action, so the log names the
// side whose torpedo it was.
#include "NetworkBattle.h"

#include "model/Random.h"

#include <gtest/gtest.h>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

class TorpedoReport : public ::testing::Test {
  protected:
    void SetUp() override
    {
        EnsureApp();
        SeedRandom(3);
        CResultManager::GetInstance().Clear();
        MapData map = world.rules.GetInfo().Map;
        map.SpecialPanelCount = 0;
        world.board.Build(map);
        firer = world.units.CreateLocalUnit(UnitManual, 0, L"AAA", L"");
        target =
            world.units.CreateUnit(UnitProfile(world.units.GetNextUnitNumber(), UnitManual, 0, L"BBB", L""));
        world.Place(*firer, {{ShipTypeSubmarine, MapPos(1, 1)}, {ShipTypeBattleship, MapPos(5, 5)}});
        world.Place(*target, {{ShipTypeBattleship, MapPos(1, 4)}, {ShipTypeDestroyer, MapPos(4, 1)}});
        world.Wire();
        world.manager.Update(BattleCode::BattleStarts);
    }

    // One turn as the battle screens play it; answers the side that acted.
    CUnit* PlayTurn(std::uint32_t command, MapPos aim = MapPos())
    {
        CGUITurnManagerOnServer& manager = world.manager;
        manager.Update(BattleCode::TurnStarts);
        CUnit* unit = manager.GetCurrentUnit();
        CommandInput input;
        input.Command = command;
        input.UnitId = unit->GetId();
        input.ShipId = 1;
        input.Direction = command == CommandPass ? DirectionNorth : DirectionNone;
        input.Target = aim;
        unit->SetCommandInput(input);
        manager.Update(BattleCode::CommandSent);
        const MessageCode result = unit->ExecuteCommand(manager.GetCurrentUnitEntry());
        manager.Update(BattleCode::AfterAction);
        manager.Update(result);
        manager.Update(BattleCode::ReportFinished);
        return unit;
    }

    int TargetHp() const { return target->GetShip(1)->GetProfile().Hp; }
    QString LatestText() const { return world.logger->GetLogText(1); }

    HostWorld world;
    CUnit* firer = nullptr;
    CUnit* target = nullptr;
};

} // namespace

TEST_F(TorpedoReport, AnExplosionAtATurnEndIsToldAtTheFiringSidesNextActionUnderItsName)
{
    const QString told = "AAA's torpedo exploded on the panel R1C4.\nThis attack hit BBB's ship. ";
    // The turn order is shuffled; the firing side's turn comes after the target's.
    while (PlayTurn(CommandPass) != target) world.manager.Update(BattleCode::TurnEnds);
    world.manager.Update(BattleCode::TurnEnds);

    // Fired three panels away: one panel after the action, one at each turn end.
    ASSERT_EQ(PlayTurn(CommandTorpedo, MapPos(1, 4)), firer);
    world.manager.Update(BattleCode::TurnEnds);
    EXPECT_EQ(TargetHp(), 3);
    ASSERT_EQ(PlayTurn(CommandPass), target);
    EXPECT_EQ(TargetHp(), 3);
    world.manager.Update(BattleCode::TurnEnds);
    EXPECT_EQ(TargetHp(), 2);
    EXPECT_FALSE(LatestText().contains("torpedo exploded"));

    ASSERT_EQ(PlayTurn(CommandPass), firer);
    EXPECT_TRUE(LatestText().contains(told)) << LatestText().toStdString();
    const ResultMessage& record = CResultManager::GetInstance().GetLatestLog();
    ASSERT_EQ(record.GetActions(2).size(), 1u);
    EXPECT_EQ(record.GetActions(2)[0]->UnitId, firer->GetId());
    world.manager.Update(BattleCode::TurnEnds);

    // Told once.
    PlayTurn(CommandPass);
    world.manager.Update(BattleCode::TurnEnds);
    PlayTurn(CommandPass);
    EXPECT_FALSE(LatestText().contains("torpedo exploded"));
    EXPECT_FALSE(world.logger->GetLogText(2).contains("torpedo exploded"));
}
