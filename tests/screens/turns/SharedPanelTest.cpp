// Ships that share a panel through a battle, as an audience machine shows
// every side: a move onto a rival's panel spreads the two icons by the
// quarter-offset rule once the move is shown, a move away and a sinking
// bring the ship left back to the middle of its panel, and a sunk ship
// reinforced onto a rival's panel spreads them again.
#include "model/BattleCodes.h"
#include "model/Panel.h"
#include "model/Ship.h"
#include "model/Unit.h"
#include "screens/battle/map/EffectAnimations.h"
#include "screens/battle/map/MoveAnimations.h"
#include "tests/screens/turns/TurnsFixture.h"

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

class SharedPanelTest : public TurnsTest {
  protected:
    void SetUp() override
    {
        TurnsTest::SetUp();
        SetAnimation(true);
        scene->SetPlayer(world.AddWatcher());
        scene->Update(BattleCode::BattleStarts);
        ASSERT_EQ(scene->GetShipIcons().size(), 4u);
    }

    // Where the ship's icon stands, from the top-left corner of its panel's icon.
    QPoint OffsetOf(const CShip* ship) const
    {
        const CShipIcon* icon = scene->GetShipIcon(ship);
        if (icon == nullptr) return QPoint(-1000, -1000);
        return (icon->pos() - scene->GetPanelIcon(ship->GetCurrentPanel())->pos()).toPoint();
    }
    // Every effect of the map has ended and its follow-up has run.
    bool Shown() const
    {
        return WaitUntil([this] { return scene->CountRunningAnimations() == 0 && !scene->HasPendingStep(); },
                         5000);
    }
    // The side's move as its result is shown: the first line of the report.
    void ShowMove(CUnit* side, CShip* ship, std::uint32_t direction)
    {
        ASSERT_EQ(ship->Move(direction, 1), BattleCode::CommandSuccess);
        turns.SetCurrent(side->GetId());
        Command(side, CommandMove, ship, direction);
        const ShipProfile line = ship->GetProfile();
        scene->Update(BattleCode::CommandSuccess, &line);
        ASSERT_TRUE(Shown());
    }
};

TEST_F(SharedPanelTest, AMoveOntoARivalsPanelSpreadsBothAndAMoveAwayBringsThemBack)
{
    ASSERT_EQ(OffsetOf(battleship), QPoint(0, 0));
    ASSERT_EQ(OffsetOf(destroyer), QPoint(0, 0));

    // Bea's destroyer, east of Ann's battleship, comes onto its panel.
    ASSERT_NO_FATAL_FAILURE(ShowMove(Bea(), destroyer, DirectionWest));
    ASSERT_EQ(destroyer->GetCurrentPanel(), world.Panel(3, 3));
    // In the order of the icons: Ann's ships come first.
    EXPECT_EQ(OffsetOf(battleship), QPoint(-8, 0));
    EXPECT_EQ(OffsetOf(destroyer), QPoint(8, 0));
    EXPECT_EQ(OffsetOf(submarine), QPoint(0, 0));

    // Ann's battleship leaves: each stands alone again.
    ASSERT_NO_FATAL_FAILURE(ShowMove(Ann(), battleship, DirectionNorth));
    EXPECT_EQ(battleship->GetCurrentPanel(), world.Panel(2, 3));
    EXPECT_EQ(OffsetOf(battleship), QPoint(0, 0));
    EXPECT_EQ(OffsetOf(destroyer), QPoint(0, 0));
}

TEST_F(SharedPanelTest, ASunkShipLeavesItsPanelToTheShipLeft)
{
    ASSERT_NO_FATAL_FAILURE(ShowMove(Bea(), destroyer, DirectionWest));
    ASSERT_EQ(OffsetOf(destroyer), QPoint(8, 0));

    // The report's line of the sinking: the destroyer sinks where it is shown.
    CBattleWorld::SetStatus(destroyer, ShipStatusSinking);
    ShipProfile line = destroyer->GetProfile();
    line.LastEvent = 3;
    scene->Update(BattleCode::RefreshDisplay, &line);
    const QList<CSinkingAnimation*> sinking = scene->findChildren<CSinkingAnimation*>();
    ASSERT_EQ(sinking.size(), 1);
    EXPECT_EQ(sinking.front()->GetSinkingIcon(), scene->GetShipIcon(destroyer));
    EXPECT_EQ(OffsetOf(destroyer), QPoint(8, 0));
    ASSERT_TRUE(Shown());

    // Gone, it takes no room: the battleship has its panel to itself.
    EXPECT_DOUBLE_EQ(scene->GetShipIcon(destroyer)->opacity(), 0.0);
    EXPECT_EQ(OffsetOf(battleship), QPoint(0, 0));
    // And stays so when the report ends and the ships are refreshed.
    scene->Update(BattleCode::ShipsRefreshed);
    EXPECT_EQ(OffsetOf(battleship), QPoint(0, 0));
}

TEST_F(SharedPanelTest, AShipReinforcedOntoARivalsPanelSpreadsThem)
{
    CBattleWorld::SetStatus(destroyer, ShipStatusSinking);
    scene->Update(BattleCode::ShipsRefreshed);
    ASSERT_DOUBLE_EQ(scene->GetShipIcon(destroyer)->opacity(), 0.0);
    ASSERT_EQ(OffsetOf(battleship), QPoint(0, 0));

    CPanel* target = world.Panel(3, 3);
    target->AddKnownUnit(Bea()->GetId());
    ASSERT_EQ(destroyer->Reinforce(target, 1), BattleCode::CommandSuccess);
    turns.SetCurrent(Bea()->GetId());
    Command(Bea(), CommandReinforce, destroyer, 0, target->GetPos());
    const ShipProfile line = destroyer->GetProfile();
    scene->Update(BattleCode::CommandSuccess, &line);
    ASSERT_TRUE(Shown());

    EXPECT_DOUBLE_EQ(scene->GetShipIcon(destroyer)->opacity(), 1.0);
    EXPECT_EQ(OffsetOf(battleship), QPoint(-8, 0));
    EXPECT_EQ(OffsetOf(destroyer), QPoint(8, 0));
}

} // namespace
