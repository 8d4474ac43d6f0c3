// Ships that share a panel on the battle map: the icons of the ships that
// are neither sinking nor sunk are spread by quarters of an icon, in the
// order of the icons, as weapons sharing a panel are, and stay spread as
// the view changes and as ShipDataChanged tells the scene of a change.
#include "model/Panel.h"
#include "model/Ship.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/map/ShipIcon.h"
#include "tests/screens/kit/ScreenTest.h"

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

class ShipSpreadTest : public ScreenTest {
  protected:
    // Where the ship's icon stands, from the top-left corner of its panel's icon.
    QPoint OffsetOf(const CShip* ship) const
    {
        const CShipIcon* icon = scene->GetShipIcon(ship);
        if (icon == nullptr) return QPoint(-1000, -1000);
        return (icon->pos() - scene->GetPanelIcon(ship->GetCurrentPanel())->pos()).toPoint();
    }

    // The map of an audience machine, which sees every side.
    void ShowToAudience()
    {
        scene = std::make_unique<CGameMapScene>(&world.Board());
        scene->SetUnits(world.Sides());
        scene->SetPlayer(world.AddWatcher());
    }

    CBattleWorld world{{5, 5, 4, 0, 1, false}};
    std::unique_ptr<CGameMapScene> scene;
};

// An audience sees every side: four ships on one panel take the four
// quarters, two share the width, a lone ship stands on its panel.
TEST_F(ShipSpreadTest, ShipsSharingAPanelTakeQuartersInTheOrderOfTheirIcons)
{
    CShip* a = world.PutShip(0, ShipTypeBattleship, 3, 3);
    CShip* e = world.PutShip(0, ShipTypeDestroyer, 1, 1);
    CShip* b = world.PutShip(1, ShipTypeDestroyer, 3, 3);
    CShip* f = world.PutShip(1, ShipTypeBattleship, 1, 1);
    CShip* c = world.PutShip(2, ShipTypeSubmarine, 3, 3);
    CShip* g = world.PutShip(2, ShipTypeDestroyer, 5, 5);
    CShip* d = world.PutShip(3, ShipTypeBattleship, 3, 3);
    // A stealthed submarine is half seen, and still takes its room.
    CBattleWorld::SetStatus(c, ShipStatusStealth);
    ShowToAudience();
    ASSERT_EQ(scene->GetShipIcons().size(), 7u);

    EXPECT_EQ(OffsetOf(a), QPoint(-8, -8));
    EXPECT_EQ(OffsetOf(b), QPoint(8, -8));
    EXPECT_EQ(OffsetOf(c), QPoint(-8, 8));
    EXPECT_EQ(OffsetOf(d), QPoint(8, 8));
    EXPECT_EQ(OffsetOf(e), QPoint(-8, 0));
    EXPECT_EQ(OffsetOf(f), QPoint(8, 0));
    EXPECT_EQ(OffsetOf(g), QPoint(0, 0));
    // The rule, for any icon size: a quarter of it.
    const QSize icon = scene->GetShipIcon(a)->GetPixmap().size();
    EXPECT_EQ(OffsetOf(a), CGameMapScene::SpreadOffset(0, 4, icon, false));
    EXPECT_EQ(OffsetOf(d), CGameMapScene::SpreadOffset(3, 4, icon, false));

    // The view grows and the map moves: the spread goes with it.
    CGameMapView view(scene.get());
    view.resize(900, 700);
    scene->AdjustViewPosition(view.size());
    EXPECT_EQ(OffsetOf(a), QPoint(-8, -8));
    EXPECT_EQ(OffsetOf(d), QPoint(8, 8));
    EXPECT_EQ(OffsetOf(f), QPoint(8, 0));
    EXPECT_EQ(OffsetOf(g), QPoint(0, 0));
}

// A sinking or sunk ship takes no room: the ships left share the panel
// as if it were not there.
TEST_F(ShipSpreadTest, ASinkingOrSunkShipDoesNotCount)
{
    CShip* sunk = world.PutShip(0, ShipTypeBattleship, 2, 2);
    CShip* afloat = world.PutShip(1, ShipTypeDestroyer, 2, 2);
    CShip* second = world.PutShip(2, ShipTypeDestroyer, 4, 4);
    CShip* sinking = world.PutShip(3, ShipTypeBattleship, 4, 4);
    CShip* third = world.PutShip(0, ShipTypeDestroyer, 4, 4);
    CBattleWorld::SetStatus(sunk, ShipStatusSinking);
    CBattleWorld::SetStatus(sinking, ShipStatusSinking);
    ShowToAudience();

    EXPECT_EQ(OffsetOf(afloat), QPoint(0, 0));
    // Icon order: side 0's destroyer, then side 2's.
    EXPECT_EQ(OffsetOf(third), QPoint(-8, 0));
    EXPECT_EQ(OffsetOf(second), QPoint(8, 0));
    EXPECT_DOUBLE_EQ(scene->GetShipIcon(sunk)->opacity(), 0.0);
    EXPECT_DOUBLE_EQ(scene->GetShipIcon(sinking)->opacity(), 0.0);
}

// ShipDataChanged reaches the scene's own UpdateShipData: whatever changed
// the fleets, the icons follow and spread anew.
TEST_F(ShipSpreadTest, ShipDataChangedMovesTheIconsAndSpreadsThemAnew)
{
    CShip* own = world.PutShip(0, ShipTypeBattleship, 2, 2);
    CShip* rival = world.PutShip(1, ShipTypeDestroyer, 4, 4);
    scene = std::make_unique<CGameMapScene>(&world.Board());
    scene->SetUnits(world.Sides());
    scene->SetPlayer(world.Side(0));
    CShipIcon* icon = scene->GetShipIcon(own);
    ASSERT_NE(icon, nullptr);

    // Moved behind the scene's back, the icon stays until it is told.
    own->SetPanel(world.Panel(3, 5));
    EXPECT_EQ(icon->pos(), scene->GetPanelIcon(world.Panel(2, 2))->pos());
    emit scene->ShipDataChanged();
    EXPECT_EQ(icon->pos(), scene->GetPanelIcon(world.Panel(3, 5))->pos());

    // On an audience machine, a rival moved onto that panel shares it.
    scene->SetPlayer(world.AddWatcher());
    rival->SetPanel(world.Panel(3, 5));
    emit scene->ShipDataChanged();
    EXPECT_EQ(OffsetOf(own), QPoint(-8, 0));
    EXPECT_EQ(OffsetOf(rival), QPoint(8, 0));
    // And gone again, the panel is the ship's alone.
    rival->SetPanel(world.Panel(1, 1));
    emit scene->ShipDataChanged();
    EXPECT_EQ(OffsetOf(own), QPoint(0, 0));
    EXPECT_EQ(OffsetOf(rival), QPoint(0, 0));
}

} // namespace
