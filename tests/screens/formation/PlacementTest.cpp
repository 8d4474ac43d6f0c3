// Ships put on the battle map before a battle: the drop and its refusals,
// clicks and keys while a placement is pending, the flagship list and the
// two confirmations.
#include "gui/Popups.h"
#include "gui/SelectionList.h"
#include "model/Panel.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/map/TimerBar.h"
#include "tests/screens/kit/ScreenTest.h"
#include "tests/screens/kit/ViewInput.h"

#include <QDrag>
#include <QPointer>

#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>

#include <array>
#include <memory>
#include <optional>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// Fixture for the map scene alone, without any sequence: a 5x5 world with a three-ship fleet, side
// 0 as the player, and a view so that mouse drags and drop sources work as in the program.
class PlacementTest : public ScreenTest {
  protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        world.Rules().GetInfo().FleetSize = 3;
        world.Rules().GetInfo().Map.Size = MapPos(5, 5);
        // The scene is made before the view that shows it; as members the view is declared later,
        // so it is destroyed first.
        scene = std::make_unique<CGameMapScene>(&world.Board());
        view = std::make_unique<CGameMapView>(scene.get());
        view->resize(640, 480);
        // Factory, placement rules and player must all be set before any placement; the rules
        // supply both the fleet limit and the valid panel range.
        scene->SetShipFactory(&world.ShipFactory());
        scene->SetPlacementRules(&world.Rules().GetInfo());
        scene->SetPlayer(Own());
        Activate(*scene);
    }

    CUnit* Own() const { return world.Side(0); }
    CPanelIcon* IconAt(std::uint32_t row, std::uint32_t column) const
    {
        return scene->GetPanelIcon(world.Panel(row, column));
    }
    // Scene coordinates of the centre of a panel's icon, the point a player would aim at.
    QPointF CentreOf(std::uint32_t row, std::uint32_t column) const
    {
        const CPanelIcon* icon = IconAt(row, column);
        return icon->mapToScene(QRectF(icon->GetRect()).center());
    }
    // A drop as the view would deliver it; no source means another program's drag.
    void Drop(const QPointF& at, std::uint32_t type, std::uint32_t unitId, std::uint32_t shipId,
              bool isOwnDrag = true)
    {
        // Ship id 0 asks for a new ship; a nonzero id moves that placed ship, as the move and
        // full-fleet cases show. The unit id picks the side, and only the player's own side is
        // placed.
        std::unique_ptr<QMimeData> data(CShipIcon::MakeDragData(type, unitId, shipId));
        QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
        drop.setScenePos(at);
        drop.setMimeData(data.get());
        drop.setSource(isOwnDrag ? view.get() : nullptr);
        // Copy is offered and proposed, the action these drops are made with.
        drop.setPossibleActions(Qt::CopyAction);
        drop.setProposedAction(Qt::CopyAction);
        QCoreApplication::sendEvent(scene.get(), &drop);
    }
    // A player's press on the icon and a move past the drag distance: the
    // drag the view started, or null.
    QPointer<QDrag> StartDrag(const CShipIcon* icon)
    {
        const QPointF from = icon->sceneBoundingRect().center();
        PressInView(view.get(), from);
        // The move goes 6 pixels past the platform's drag distance, so the view surely starts a
        // drag.
        MoveInView(view.get(), from + QPointF(QApplication::startDragDistance() + 6, 0));
        // A started drag is a child of the viewport; findChild gives null when none started.
        return view->viewport()->findChild<QDrag*>();
    }
    // The drop the platform would make of that drag over the panel, with
    // the drag's own data, and the button let go there.
    void DropDrag(const QDrag* drag, std::uint32_t row, std::uint32_t column)
    {
        QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
        drop.setScenePos(CentreOf(row, column));
        drop.setMimeData(drag->mimeData());
        // The viewport is the source here, the widget the started drag belongs to.
        drop.setSource(view->viewport());
        drop.setPossibleActions(Qt::CopyAction);
        drop.setProposedAction(Qt::CopyAction);
        QCoreApplication::sendEvent(scene.get(), &drop);
        // Releasing the button at the target ends the press that began the drag.
        ReleaseInView(view.get(), CentreOf(row, column));
    }
    QString Notice() const
    {
        const CNotificationBar* bar = scene->GetNotificationBar();
        // A hidden bar reads as an empty text, so a case expecting no notice compares with an
        // empty QString.
        return bar->isVisible() ? bar->GetText() : QString();
    }

    CBattleWorld world{{5, 5, 2, 0, 1, false}};
    std::unique_ptr<CGameMapScene> scene;
    std::unique_ptr<CGameMapView> view;
};

struct DropCase {
    const char* name;
    // Without a position the drop goes to scene point (1,1), which lies on no panel icon.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> at; // none: off the map
    std::uint32_t type;
    std::uint32_t shipId;
    std::uint32_t side;
    bool isOwnDrag;
    // The player's ship count after the drop; each case starts with one battleship at R2C2.
    std::size_t ships; // after the drop
    QString notice;
    QString message;
};

// One placed battleship at R2C2 is restored before every case; each row then checks the ship
// count, the notice bar and the message a single drop gives.
TEST_F(PlacementTest, DropTable)
{
    // The same refusal covers the ring around the map, a point on no panel and, in a later test, a
    // hidden reef.
    const QString outOfRange = QStringLiteral("This is out of range of valid panels (R1C1 - R5C5)");
    const DropCase cases[] = {
        {"valid", std::make_pair(2u, 3u), ShipTypeDestroyer, 0, 0, true, 2, QString(),
         "As No.2 ship, the Destroyer has been placed at R2C3."},
        {"move", std::make_pair(4u, 4u), ShipTypeBattleship, 1, 0, true, 1, QString(),
         "As No.1 ship, the Battleship has been replaced at R4C4."},
        {"ring", std::make_pair(0u, 3u), ShipTypeDestroyer, 0, 0, true, 1, outOfRange, QString()},
        {"off the map", std::nullopt, ShipTypeDestroyer, 0, 0, true, 1, outOfRange, QString()},
        {"own ship", std::make_pair(2u, 2u), ShipTypeDestroyer, 0, 0, true, 1,
         "Other ship has been already placed on this panel.", QString()},
        {"same panel", std::make_pair(2u, 2u), ShipTypeBattleship, 1, 0, true, 1,
         "Changing position of this ship has been canceled.", QString()},
        {"other side", std::make_pair(3u, 3u), ShipTypeDestroyer, 0, 1, true, 1, QString(), QString()},
        {"other program", std::make_pair(3u, 3u), ShipTypeDestroyer, 0, 0, false, 1, QString(), QString()},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the same ships, fresh icons, a hidden notice bar and a new spy, so
        // nothing carries over between rows.
        world.ShipFactory().RemoveShipsOf(Own());
        world.PutShip(0, ShipTypeBattleship, 2, 2);
        scene->BuildShipIcons();
        scene->GetNotificationBar()->Hide();
        SignalSpy messages(scene.get(), &CGameMapScene::MessageSent);
        const QPointF at = c.at ? CentreOf(c.at->first, c.at->second) : QPointF(1, 1);
        // Other side and other program are both ignored silently: no ship, no notice and no
        // message.
        Drop(at, c.type, c.side, c.shipId, c.isOwnDrag);
        EXPECT_EQ(Own()->ShipCount(), c.ships);
        EXPECT_EQ(Notice(), c.notice);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty());
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0][0].toString(), c.message);
        }
        // No drop, accepted or refused, leaves a placement pending.
        EXPECT_FALSE(scene->IsPlacementPending());
    }
}

// A placed ship is dragged by the mouse to a free panel: the press and the
// moves reach the view as a player's do; the drop the platform would make
// of that drag is handed to the scene with the drag's own data.
TEST_F(PlacementTest, APlacedShipDraggedByTheMouseMovesToTheFreePanel)
{
    world.PutShip(0, ShipTypeBattleship, 2, 2);
    world.PutShip(0, ShipTypeDestroyer, 3, 3);
    scene->BuildShipIcons();
    view->show();
    SignalSpy messages(scene.get(), &CGameMapScene::MessageSent);
    CShipIcon* icon = scene->GetShipIcon(Own()->GetShip(1));
    ASSERT_NE(icon, nullptr);
    QPointer<QDrag> drag = StartDrag(icon);
    ASSERT_FALSE(drag.isNull()) << "the placed ship's drag did not start";
    ASSERT_NE(drag->mimeData(), nullptr);
    // While a placed ship is being dragged the scene counts it as a pending placement and marks
    // the targets.
    EXPECT_TRUE(scene->IsPlacementPending());
    EXPECT_FALSE(IconAt(2, 2)->IsSelectable()) << "its own panel is no target";
    EXPECT_FALSE(IconAt(3, 3)->IsSelectable()) << "nor a panel of another ship";
    EXPECT_TRUE(IconAt(4, 4)->IsSelectable());
    DropDrag(drag, 4, 4);

    // A move keeps the count at two; the ship changes panel and the message says replaced instead
    // of placed.
    EXPECT_EQ(Own()->ShipCount(), 2u);
    EXPECT_EQ(Own()->GetShip(1)->GetCurrentPanel(), world.Panel(4, 4));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), "As No.1 ship, the Battleship has been replaced at R4C4.");
    // Once the drag is over the icons stand on their new panels.
    ASSERT_TRUE(WaitUntil([&drag] { return drag.isNull(); }));
    // Alone on its panel, the moved ship's icon stands exactly on the panel icon's position, with
    // no spread.
    ASSERT_TRUE(WaitUntil([this] {
        const CShipIcon* moved = scene->GetShipIcon(Own()->GetShip(1));
        return moved != nullptr && moved->pos() == IconAt(4, 4)->pos();
    }));
    EXPECT_FALSE(scene->IsPlacementPending());
}

TEST_F(PlacementTest, OilerFirstIsNotPlacedAndSaysNothing)
{
    SignalSpy messages(scene.get(), &CGameMapScene::MessageSent);
    // An oiler dropped while no ship is placed yet is ignored with neither notice nor message.
    Drop(CentreOf(3, 3), ShipTypeOiler, 0, 0);
    EXPECT_EQ(Own()->ShipCount(), 0u);
    EXPECT_EQ(Notice(), QString());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PlacementTest, NoShipPastTheFleetLimit)
{
    // Three new destroyers on R1C1 to R1C3 fill the fleet of three.
    for (std::uint32_t column = 1; column <= 3; ++column) Drop(CentreOf(1, column), ShipTypeDestroyer, 0, 0);
    ASSERT_EQ(Own()->ShipCount(), 3u);
    // A fourth new ship is refused with a notice.
    Drop(CentreOf(1, 4), ShipTypeDestroyer, 0, 0);
    EXPECT_EQ(Own()->ShipCount(), 3u);
    EXPECT_EQ(Notice(), "No more ships can be placed in this fleet.");
    // Moving a ship of a full fleet is still fine.
    Drop(CentreOf(5, 5), ShipTypeDestroyer, 0, 3);
    EXPECT_EQ(Own()->GetShip(3)->GetCurrentPanel(), world.Panel(5, 5));
}

TEST_F(PlacementTest, PendingPlacementHighlightsFreePanelsAndAClickPlaces)
{
    world.PutShip(0, ShipTypeBattleship, 2, 2);
    scene->BuildShipIcons();
    // A card made outside the scene only carries a ship type and unit id; ChangeToPositionable
    // starts a pending placement from it.
    CShipIcon card(ShipTypeSubmarine, Own()->GetId(), QPoint());
    scene->ChangeToPositionable(&card);
    ASSERT_TRUE(scene->IsPlacementPending());
    // Every inner panel but the one the own battleship stands on.
    EXPECT_EQ(scene->GetPositionablePanels().size(), 24);
    // 25 inner panels less the battleship's own gives the 24; the ring around the map is never a
    // target.
    EXPECT_FALSE(IconAt(2, 2)->IsSelectable());
    EXPECT_TRUE(IconAt(4, 1)->IsSelectable());
    EXPECT_EQ(Notice(), "Please select a panel on which the ship is placed.");

    // Hovering a selectable panel while placing shows which ship is waiting to be placed.
    Hover(IconAt(4, 1), true);
    ASSERT_TRUE(scene->GetTooltip()->isVisible());
    EXPECT_EQ(scene->GetTooltip()->GetText(), "Now Selected: Submarine");

    SignalSpy changed(scene.get(), &CGameMapScene::ShipDataChanged);
    // A click on a selectable panel places the ship, returns true, hides the tooltip and emits
    // ShipDataChanged once.
    EXPECT_TRUE(scene->PlaceByClick(IconAt(4, 1)));
    EXPECT_FALSE(scene->GetTooltip()->isVisible());
    ASSERT_EQ(Own()->ShipCount(), 2u);
    EXPECT_EQ(Own()->GetShip(2)->GetType(), ShipTypeSubmarine);
    EXPECT_EQ(Own()->GetShip(2)->GetCurrentPanel(), world.Panel(4, 1));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(scene->IsPlacementPending());
    EXPECT_FALSE(IconAt(4, 1)->IsSelectable());
    // With no placement pending a click places nothing and returns false.
    EXPECT_FALSE(scene->PlaceByClick(IconAt(4, 2)));
}

TEST_F(PlacementTest, TheNowSelectedTooltipLeavesTheColumnLettersAndItsPanelInSight)
{
    CShipIcon card(ShipTypeSubmarine, Own()->GetId(), QPoint());
    scene->ChangeToPositionable(&card);
    ASSERT_TRUE(scene->IsPlacementPending());
    // The letters stand one panel above the first row.
    QRectF letters;
    for (std::uint32_t column = 1; column <= 5; ++column) {
        const QRectF first = IconAt(1, column)->sceneBoundingRect();
        // Each first-row panel rectangle is moved up by its own height to cover the letter above
        // it.
        letters |= first.translated(0, -first.height());
    }
    // First-row panels at the left, middle and right edges, plus an inner panel, so every way the
    // tooltip can be placed is checked.
    for (const auto& [row, column] : {std::pair{1u, 1u}, {1u, 3u}, {1u, 5u}, {3u, 2u}}) {
        Hover(IconAt(row, column), true);
        const CTooltip* tooltip = scene->GetTooltip();
        ASSERT_TRUE(tooltip->isVisible());
        ASSERT_EQ(tooltip->GetText(), "Now Selected: Submarine");
        const QRectF box = tooltip->sceneBoundingRect();
        EXPECT_FALSE(box.intersects(letters)) << "R" << row << "C" << column;
        EXPECT_FALSE(box.intersects(IconAt(row, column)->sceneBoundingRect())) << "R" << row << "C" << column;
        if (row == 1 && column == 3)
            SaveScreenRender(*scene, QStringLiteral("formation/now-selected-first-row"));
        // Hover ends before the next panel, so each case starts with the tooltip hidden.
        Hover(IconAt(row, column), false);
    }
}

// A reef the player has not seen yet looks like any unknown panel, but is
// left out of the highlight: Return on it refuses, the next panel places.
TEST_F(PlacementTest, ReturnOnAHiddenReefRefusesAndKeepsThePlacement)
{
    // R2C1 becomes a reef that is not yet known to the player.
    world.Panel(2, 1)->SetType(PanelReef);
    CShipIcon card(ShipTypeDestroyer, Own()->GetId(), QPoint());
    scene->ChangeToPositionable(&card);
    ASSERT_TRUE(scene->IsPlacementPending());
    EXPECT_FALSE(IconAt(2, 1)->IsSelectable());
    EXPECT_FALSE(IconAt(2, 1)->IsKnown());

    // The first arrow points at R1C1, Down then moves to R2C1.
    PressKey(*scene, Qt::Key_Right);
    PressKey(*scene, Qt::Key_Down);
    ASSERT_EQ(scene->GetPointedPanel(), world.Panel(2, 1));
    // No tooltip on a panel that is not selectable, even while a ship is waiting.
    EXPECT_FALSE(scene->GetTooltip()->isVisible());
    PressKey(*scene, Qt::Key_Return);
    EXPECT_EQ(Own()->ShipCount(), 0u);
    // The reef gets the same out-of-range notice as a panel off the map, and the placement stays
    // pending.
    EXPECT_EQ(Notice(), "This is out of range of valid panels (R1C1 - R5C5)");
    EXPECT_TRUE(scene->IsPlacementPending());
    EXPECT_TRUE(IconAt(2, 2)->IsSelectable());

    // Right from R2C1 reaches R2C2, a selectable panel, where Return places the destroyer as ship
    // 1.
    PressKey(*scene, Qt::Key_Right);
    ASSERT_EQ(scene->GetPointedPanel(), world.Panel(2, 2));
    EXPECT_EQ(scene->GetTooltip()->GetText(), "Now Selected: Destroyer");
    PressKey(*scene, Qt::Key_Return);
    ASSERT_EQ(Own()->ShipCount(), 1u);
    EXPECT_EQ(Own()->GetShip(1)->GetCurrentPanel(), world.Panel(2, 2));
    EXPECT_FALSE(scene->IsPlacementPending());
}

TEST_F(PlacementTest, NoPlacementForAnotherSide)
{
    // A card for side 1 while side 0 is the player starts no placement.
    CShipIcon card(ShipTypeSubmarine, world.Side(1)->GetId(), QPoint());
    scene->ChangeToPositionable(&card);
    EXPECT_FALSE(scene->IsPlacementPending());
}

// Placing follows the spread of ships sharing a panel. An
// audience machine sees every side: a ship placed on a rival's panel
// spreads the two by quarters, moved away it leaves each alone.
TEST_F(PlacementTest, AShipPlacedOnARivalsPanelIsSpreadAndMovedAwayLeavesEachAlone)
{
    CShip* own = world.PutShip(0, ShipTypeBattleship, 2, 2);
    scene->SetUnits(world.Sides());
    // Switching the player to a watcher lets the scene show both sides' ships on the map.
    scene->SetPlayer(world.AddWatcher());
    CUnit* rivals = world.Side(1);
    // A missing icon gives -1000,-1000, which no expected offset matches, so a lost icon fails the
    // check plainly.
    const auto offset = [this](const CShip* ship) {
        const CShipIcon* icon = scene->GetShipIcon(ship);
        return icon != nullptr ? (icon->pos() - scene->GetPanelIcon(ship->GetCurrentPanel())->pos()).toPoint()
                               : QPoint(-1000, -1000);
    };
    // Ship id 0 places a new rival destroyer on the panel the own battleship holds; the two then
    // sit 8 pixels left and right of the centre.
    ASSERT_TRUE(scene->PlaceShip(rivals, 0, ShipTypeDestroyer, world.Panel(2, 2)));
    CShip* rival = rivals->GetShip(1);
    EXPECT_EQ(offset(own), QPoint(-8, 0));
    EXPECT_EQ(offset(rival), QPoint(8, 0));

    // Moving the rival's ship 1 away leaves each ship alone on its panel, both back at offset
    // zero.
    ASSERT_TRUE(scene->PlaceShip(rivals, 1, ShipTypeDestroyer, world.Panel(4, 4)));
    EXPECT_EQ(offset(own), QPoint(0, 0));
    EXPECT_EQ(offset(rival), QPoint(0, 0));

    // A third side's ship and the rival back: three on the panel.
    ASSERT_TRUE(scene->PlaceShip(rivals, 1, ShipTypeDestroyer, world.Panel(2, 2)));
    CUnit* third = world.AddSide(2, UnitManual, L"Cid");
    // The three-side list has to be given to the scene so the third side's ship gets an icon.
    scene->SetUnits({world.Side(0), rivals, third});
    ASSERT_TRUE(scene->PlaceShip(third, 0, ShipTypeSubmarine, world.Panel(2, 2)));
    // With three ships on one panel they take quarters: the two earlier ones move to the top row
    // and the third goes bottom left.
    EXPECT_EQ(offset(own), QPoint(-8, -8));
    EXPECT_EQ(offset(rival), QPoint(8, -8));
    EXPECT_EQ(offset(third->GetShip(1)), QPoint(-8, 8));
}

// The player's own sunk ship takes no room: the battleship the mouse drags
// onto its panel stands in the middle of it.
TEST_F(PlacementTest, AShipDraggedOntoThePanelOfASunkShipStandsInItsMiddle)
{
    world.PutShip(0, ShipTypeBattleship, 2, 2);
    CShip* sunk = world.PutShip(0, ShipTypeDestroyer, 4, 4);
    // The destroyer is sinking, so it no longer occupies R4C4 for placement.
    CBattleWorld::SetStatus(sunk, ShipStatusSinking);
    scene->BuildShipIcons();
    view->show();
    CShipIcon* icon = scene->GetShipIcon(Own()->GetShip(1));
    ASSERT_NE(icon, nullptr);
    QPointer<QDrag> drag = StartDrag(icon);
    ASSERT_FALSE(drag.isNull()) << "the placed ship's drag did not start";
    EXPECT_TRUE(IconAt(4, 4)->IsSelectable()) << "a sunk ship holds no panel";
    DropDrag(drag, 4, 4);

    EXPECT_EQ(Own()->GetShip(1)->GetCurrentPanel(), world.Panel(4, 4));
    ASSERT_TRUE(WaitUntil([&drag] { return drag.isNull(); }));
    ASSERT_TRUE(WaitUntil([this] {
        const CShipIcon* moved = scene->GetShipIcon(Own()->GetShip(1));
        return moved != nullptr && moved->pos() == IconAt(4, 4)->pos();
    }));
    // The sunk ship's icon stays on its panel, fully transparent.
    EXPECT_DOUBLE_EQ(scene->GetShipIcon(sunk)->opacity(), 0.0);
}

// Three ships on R1C1 to R1C3 fill the fleet, the state both confirmations start from.
class ConfirmationTest : public PlacementTest {
  protected:
    void SetUp() override
    {
        PlacementTest::SetUp();
        world.PutShip(0, ShipTypeBattleship, 1, 1);
        world.PutShip(0, ShipTypeDestroyer, 1, 2);
        world.PutShip(0, ShipTypeSubmarine, 1, 3);
        scene->BuildShipIcons();
    }
};

TEST_F(ConfirmationTest, FlagshipChosenByKeyboard)
{
    SignalSpy notified(scene.get(), &CGameScene::Notified);
    // The flagship list shows one row per ship, numbered and named as "2. Destroyer".
    scene->ConfirmFlagship();
    CSelectionListItem* list = scene->GetSelectionList();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(list->GetRows()[1]->text(), "2. Destroyer");
    EXPECT_EQ(Notice(), "Select your flagship from the fleet.");
    // Down from the first row selects the second, so Return makes ship 2 the flagship and closes
    // the list.
    PressKey(*scene, Qt::Key_Down);
    PressKey(*scene, Qt::Key_Return);
    EXPECT_EQ(Own()->GetFlagship(), Own()->GetShip(2));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(sounds.Count(Sound::SeDefaultSelected), 1);
    // Then the request: Return accepts.
    ASSERT_TRUE(scene->GetInputConfirmation()->isVisible());
    EXPECT_EQ(Notice(), "Is it OK?");
    // Return on the request accepts: Notified carries 26, the whistle-free next-step sound plays,
    // and the flagship stays.
    PressKey(*scene, Qt::Key_Return);
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(notified[0][0].toUInt(), 26u);
    EXPECT_EQ(sounds.Count(Sound::SeNextStep), 1);
    EXPECT_EQ(Own()->GetFlagship(), Own()->GetShip(2));
}

TEST_F(ConfirmationTest, DecliningTheRequestDropsTheFlagship)
{
    SignalSpy notified(scene.get(), &CGameScene::Notified);
    scene->ConfirmFlagship();
    // Return on the list's first row makes ship 1 the flagship before the request appears.
    PressKey(*scene, Qt::Key_Return);
    ASSERT_TRUE(Own()->HasFlagship());
    // Escape on the request declines: the flagship is dropped, Notified carries 27 and the notice
    // is cleared.
    PressKey(*scene, Qt::Key_Escape);
    EXPECT_FALSE(Own()->HasFlagship());
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(notified[0][0].toUInt(), 27u);
    EXPECT_EQ(Notice(), QString());
}

TEST_F(ConfirmationTest, CancellingTheFlagshipListRejects)
{
    SignalSpy notified(scene.get(), &CGameScene::Notified);
    scene->ConfirmFlagship();
    // Escape on the list itself also emits 27, the same code as declining the request, with the
    // cancel sound.
    PressKey(*scene, Qt::Key_Escape);
    EXPECT_FALSE(scene->GetSelectionList()->isVisible());
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(notified[0][0].toUInt(), 27u);
    EXPECT_EQ(sounds.Count(Sound::SeDefaultCanceled), 1);
}

TEST_F(ConfirmationTest, StartPromptComesBackAndStartsOnce)
{
    SignalSpy notified(scene.get(), &CGameScene::Notified);
    SignalSpy messages(scene.get(), &CGameMapScene::MessageSent);
    scene->ConfirmBattleStart();
    CConfirmationItem* prompt = scene->GetActionConfirmation();
    ASSERT_TRUE(prompt->isVisible());
    EXPECT_EQ(prompt->GetOkText(), "Start Battle");
    EXPECT_TRUE(Notice().endsWith("Press \"Start Battle\" or Enter key to start this battle."));
    EXPECT_EQ(scene->GetTurnInfoBar()->GetText(), "Confirmation of Start");
    // Escape does not close this prompt, and nothing is notified.
    PressKey(*scene, Qt::Key_Escape);
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_TRUE(notified.isEmpty());
    // The second Return hits a prompt already answered: one notification of 68 and one whistle.
    PressKey(*scene, Qt::Key_Return);
    PressKey(*scene, Qt::Key_Return);
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(notified[0][0].toUInt(), 68u);
    EXPECT_EQ(sounds.Count(Sound::SeWhistle), 1);
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_EQ(Notice(), QString());
    // Asked again, the question is not told to the message pane again.
    EXPECT_EQ(messages.size(), 1);
}

struct StartCase {
    const char* name;
    bool isWatcher;                                               // this machine's own side only watches
    std::array<std::pair<std::uint32_t, std::uint32_t>, 2> sides; // type and origin of each side
    // Whether the start prompt is expected; when it is not, the start is notified at once without
    // a whistle.
    bool isAsked;
};

// A watcher starts at once while a human plays some side, here or from a
// client (even one that left its side to the computer): the players confirm.
TEST_F(ConfirmationTest, TheStartIsAskedOnlyWhereNoPlayerConfirmsIt)
{
    const StartCase cases[] = {
        {"watcher, a side by hand on the host",
         true,
         {{{UnitManual, HostServer}, {UnitAuto, HostServer}}},
         false},
        {"watcher, a side by hand from a client",
         true,
         {{{UnitAuto, HostServer}, {UnitManual, HostClient}}},
         false},
        {"watcher, a computer side from a client",
         true,
         {{{UnitAuto, HostServer}, {UnitAuto, HostClient}}},
         false},
        {"watcher, computers on the host only",
         true,
         {{{UnitAuto, HostServer}, {UnitAuto, HostServer}}},
         true},
        {"player on the host, a rival from a client",
         false,
         {{{UnitManual, HostServer}, {UnitAuto, HostClient}}},
         true},
    };
    // One watcher is added for all cases; each case only changes the two sides' type and origin.
    CUnit* watcher = world.AddWatcher();
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.sides.size(); ++i) {
            CUnit* side = world.Side(i);
            // Type and origin are rewritten on both sides before a fresh scene reads them.
            side->SetUnitType(c.sides[i].first);
            UnitProfile profile = side->GetProfile();
            profile.OriginFlag = c.sides[i].second;
            side->SetProfile(profile);
        }
        // Every case gets a new scene and view, so no prompt or notice from an earlier case
        // carries over.
        scene = std::make_unique<CGameMapScene>(&world.Board());
        view = std::make_unique<CGameMapView>(scene.get());
        scene->SetUnits(world.Sides());
        scene->SetPlayer(c.isWatcher ? watcher : Own());
        Activate(*scene);
        SignalSpy notified(scene.get(), &CGameScene::Notified);
        SignalSpy told(scene.get(), &CGameMapScene::MessageSent);
        scene->ConfirmBattleStart();
        EXPECT_EQ(scene->GetActionConfirmation()->isVisible(), c.isAsked);
        // A notice appears only with the prompt, and the question goes to the message pane just
        // once.
        EXPECT_EQ(Notice().isEmpty(), !c.isAsked) << Notice().toStdString();
        EXPECT_EQ(told.size(), c.isAsked ? 1 : 0);
        if (c.isAsked) {
            EXPECT_TRUE(notified.isEmpty());
        } else {
            ASSERT_EQ(notified.size(), 1);
            EXPECT_EQ(notified[0][0].toUInt(), 68u);
            // A start without asking plays no whistle, unlike a start answered from the prompt.
            EXPECT_EQ(sounds.Count(Sound::SeWhistle), 0);
        }
    }
}

} // namespace
