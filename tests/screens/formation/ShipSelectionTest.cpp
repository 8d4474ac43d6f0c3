// The ship list: which cards and buttons are on for a fleet, the keys, and
// the one rule that sets the size of a fleet.
#include "app/SideScene.h"
#include "gui/Widgets.h"
#include "screens/battle/map/FleetLimit.h"
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/panes/ShipProfileItems.h"
#include "screens/battle/panes/ShipSelectionScene.h"
#include "tests/screens/kit/ScreenRender.h"
#include "tests/screens/kit/ScreenTest.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QScrollBar>

// Lets QVariant carry the icon pointer, so the argument a SignalSpy records for
// ShipProfileSelected can be read back with value<const CShipIcon*>() in the Return test.
Q_DECLARE_METATYPE(const Marevane::CShipIcon*)

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// One row of the fleet-limit table: the rule bits, player count, map size and per-side fleet size
// written into GameEditInfo, whether side 0 shares a team with side 1, and the limit FleetLimit
// must answer.
struct LimitCase {
    std::uint32_t rule;
    std::uint32_t players;
    std::uint32_t rows;
    std::uint32_t columns;
    std::uint32_t fleet;
    bool hasTeamMate;
    std::uint32_t limit;
};

TEST(FleetLimit, FollowsTheRulesAndTheTeam)
{
    // Tag matches are played in versus mode, so the tag rows carry both bits; the last row, with
    // GameModeTag alone, expects the plain fleet size.
    const std::uint32_t tag = GameModeVersus | GameModeTag;
    // Traced from the rows: a lone side in a 4-player tag match with fleets of 3 gets 3 + 3 = 6;
    // on a 2x2 map that 6 is cut to the 4 panels; with a team mate, or with only 2 players, it
    // stays 3.
    const LimitCase cases[] = {
        {GameModeVersus | GameModeSingle, 2, 5, 5, 3, false, 3},
        {GameModeVersus | GameModeSingle, 4, 5, 5, 2, false, 2},
        // A side alone in a tag match commands the missing partners' fleets.
        {tag, 4, 5, 5, 3, false, 6},
        {tag, 3, 5, 5, 3, false, 6},
        {tag | GameModeSingle, 4, 5, 5, 3, false, 6},
        {tag, 4, 5, 5, 3, true, 3},
        // Never more ships than panels, never fewer than one fleet.
        {tag, 4, 2, 2, 3, false, 4},
        {tag, 2, 5, 5, 3, false, 3},
        {GameModeTag, 4, 5, 5, 3, false, 3},
    };
    for (const LimitCase& c : cases) {
        // The world's own board is held to at least 3x3, while rules.Map.Size keeps the real 2x2;
        // the row expecting 4 therefore shows that the panel cap follows the rules, not the
        // world's board.
        CBattleWorld world({c.rows < 3 ? 3u : c.rows, c.columns < 3 ? 3u : c.columns, 2, 0, 1, false});
        GameEditInfo rules;
        rules.Rule = c.rule;
        rules.PlayerCount = c.players;
        rules.FleetSize = c.fleet;
        rules.Map.Size = MapPos(c.rows, c.columns);
        // Joining side 1's team is what turns the partnerless case (6) back into a single fleet
        // (3).
        if (c.hasTeamMate) world.Side(0)->JoinTeam(*world.Side(1));
        EXPECT_EQ(FleetLimit(rules, world.Side(0)), c.limit)
            << "rule " << c.rule << ", " << c.players << " players, " << c.rows << "x" << c.columns;
    }
}

// Each test starts with two sides, no ships on side 0 (Reset begins off), fleets of 3, and side 0
// as the side the scene serves.
class ShipSelectionTest : public ScreenTest {
  protected:
    // The scene is given the address of rules, so rules is filled before the scene is built, and
    // later edits to rules (as in the Prev test) reach the same scene; UpdateAll runs last so the
    // cards and buttons match the fleet before any check.
    void SetUp() override
    {
        ScreenTest::SetUp();
        rules.FleetSize = 3;
        scene = std::make_unique<CShipSelectionScene>(&rules);
        view = std::make_unique<QGraphicsView>(scene.get());
        players = {world.Side(0), world.Side(1)};
        scene->SetUp(&players, world.Side(0));
        Activate(*scene);
        scene->UpdateAll();
    }

    bool IsEnabled(ShipType type) const { return scene->GetCard(type)->isEnabled(); }
    // The flags follow the order of CShipSelectionScene::ShipTypes; the expected vectors read it
    // as battleship, destroyer, submarine, oiler.
    std::vector<bool> CardsEnabled() const
    {
        std::vector<bool> enabled;
        for (ShipType type : CShipSelectionScene::ShipTypes) enabled.push_back(IsEnabled(type));
        return enabled;
    }
    // Every ship goes to row 1 of side 0, so each call needs its own column; the scene is
    // refreshed at once because the checks read cards and buttons straight after.
    void Place(std::uint32_t type, std::uint32_t column)
    {
        world.PutShip(0, type, 1, column);
        scene->UpdateAll();
    }

    CBattleWorld world{{5, 5, 2, 0, 1, false}};
    GameEditInfo rules;
    QVector<CUnit*> players;
    std::unique_ptr<CShipSelectionScene> scene;
    std::unique_ptr<QGraphicsView> view;
};

// With a limit of 3: one ship turns the oiler card and Reset on; the third ship fills the fleet,
// so every card goes off and OK comes on.
TEST_F(ShipSelectionTest, CardsAndButtonsFollowTheFleet)
{
    EXPECT_EQ(scene->GetFleetLimit(), 3u);
    // No oiler as the first ship; nothing to confirm or take back yet.
    EXPECT_EQ(CardsEnabled(), (std::vector<bool>{true, true, true, false}));
    EXPECT_FALSE(scene->GetOkButton()->isEnabled());
    EXPECT_FALSE(scene->GetResetButton()->isEnabled());
    EXPECT_TRUE(scene->GetPrevButton()->isEnabled());

    Place(ShipTypeSubmarine, 1);
    EXPECT_EQ(CardsEnabled(), (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(scene->GetOkButton()->isEnabled());
    EXPECT_TRUE(scene->GetResetButton()->isEnabled());

    Place(ShipTypeOiler, 2);
    Place(ShipTypeBattleship, 3);
    EXPECT_EQ(CardsEnabled(), (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(scene->GetOkButton()->isEnabled());
}

// TeamCount stands here for the number of network players. Each case is checked twice: through
// SetButtonEnabled on the running scene and on a freshly built scene, so both paths must agree;
// Prev is on only for a single versus game with no network players.
TEST_F(ShipSelectionTest, PrevOnlyOutsideArcadeAndNetwork)
{
    const struct {
        std::uint32_t rule;
        std::uint32_t networkPlayers;
        bool prev;
    } cases[] = {{GameModeVersus | GameModeSingle, 0, true},
                 {GameModeArcade, 0, false},
                 {GameModeVersus | GameModeSingle, 1, false}};
    for (const auto& c : cases) {
        rules.Rule = c.rule;
        rules.TeamCount = c.networkPlayers;
        scene->SetButtonEnabled(true);
        EXPECT_EQ(scene->GetPrevButton()->isEnabled(), c.prev) << c.rule << " " << c.networkPlayers;
        CShipSelectionScene fresh(&rules);
        EXPECT_EQ(fresh.GetPrevButton()->isEnabled(), c.prev) << c.rule << " " << c.networkPlayers;
    }
}

TEST_F(ShipSelectionTest, WatcherChoosesNothing)
{
    // The watcher is a unit but not one of the world's sides, and the scene is set up with it as
    // its own unit.
    CUnit* watcher = world.AddWatcher();
    scene->SetUp(&players, watcher);
    scene->UpdateAll();
    EXPECT_EQ(CardsEnabled(), (std::vector<bool>{false, false, false, false}));
    for (CPushButton* button : {scene->GetOkButton(), scene->GetResetButton(), scene->GetPrevButton()})
        EXPECT_FALSE(button->isEnabled());
}

// Focus starts on the battleship. Right then Down reaches the submarine; another Down stays there
// because the oiler card is off; Left then lands on the destroyer; Escape leaves no card and no
// scene item focused.
TEST_F(ShipSelectionTest, ArrowsWalkTheEnabledCards)
{
    EXPECT_EQ(scene->GetFocusedType(), ShipTypeBattleship);
    EXPECT_TRUE(scene->GetCard(ShipTypeBattleship)->hasFocus());
    PressKey(*scene, Qt::Key_Right);
    PressKey(*scene, Qt::Key_Down);
    EXPECT_EQ(scene->GetFocusedType(), ShipTypeSubmarine);
    // The oiler is off: the focus stays on the last enabled card.
    PressKey(*scene, Qt::Key_Down);
    EXPECT_EQ(scene->GetFocusedType(), ShipTypeSubmarine);
    PressKey(*scene, Qt::Key_Left);
    EXPECT_EQ(scene->GetFocusedType(), ShipTypeDestroyer);
    EXPECT_TRUE(scene->GetCard(ShipTypeDestroyer)->hasFocus());
    PressKey(*scene, Qt::Key_Escape);
    EXPECT_EQ(scene->GetFocusedType(), ShipTypeNone);
    EXPECT_EQ(scene->focusItem(), nullptr);
}

// Down moves the focus from the battleship to the destroyer; Return then picks that type for the
// scene's own side and does not confirm the fleet.
TEST_F(ShipSelectionTest, ReturnChoosesTheFocusedShipType)
{
    SignalSpy selected(scene.get(), &CShipSelectionScene::ShipProfileSelected);
    SignalSpy ok(scene.get(), &CShipSelectionScene::OkButtonPushed);
    PressKey(*scene, Qt::Key_Down);
    PressKey(*scene, Qt::Key_Return);
    ASSERT_EQ(selected.size(), 1);
    const auto* icon = selected[0][0].value<const CShipIcon*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetShipType(), ShipTypeDestroyer);
    EXPECT_EQ(icon->GetUnitId(), world.Side(0)->GetId());
    EXPECT_TRUE(ok.isEmpty());
}

// The fleet is full after three ships. The first key confirms and turns OK and Reset off, so the
// Enter after it finds nothing to press: one signal and one sound.
TEST_F(ShipSelectionTest, ReturnConfirmsOnceLikeAClick)
{
    Place(ShipTypeBattleship, 1);
    Place(ShipTypeDestroyer, 2);
    Place(ShipTypeSubmarine, 3);
    SignalSpy ok(scene.get(), &CShipSelectionScene::OkButtonPushed);
    PressKey(*scene, Qt::Key_Return);
    PressKey(*scene, Qt::Key_Enter);
    EXPECT_EQ(ok.size(), 1);
    EXPECT_FALSE(scene->GetOkButton()->isEnabled());
    EXPECT_FALSE(scene->GetResetButton()->isEnabled());
    EXPECT_EQ(sounds.Count(Sound::SeTitleSubSelected), 1);
}

// R does nothing while the fleet is empty, the same state in which Reset is off.
TEST_F(ShipSelectionTest, RResetsOnlyWithShips)
{
    SignalSpy reset(scene.get(), &CShipSelectionScene::ResetButtonPushed);
    PressKey(*scene, Qt::Key_R);
    EXPECT_TRUE(reset.isEmpty());
    Place(ShipTypeBattleship, 1);
    PressKey(*scene, Qt::Key_R);
    EXPECT_EQ(reset.size(), 1);
}

// At its base size the side view needs a vertical scroll bar. The buttons sit in a row widget
// embedded through a proxy, so the lambda maps each button into its window, then through that
// window's proxy into the scene; Reset's right edge must end at least 2 pixels left of the
// viewport's edge. The view is scrolled to the bottom before the render so the buttons are in it.
TEST_F(ShipSelectionTest, InTheNarrowPanelResetEndsClearOfTheScrollBar)
{
    Place(ShipTypeBattleship, 1);
    CSideView side(scene.get());
    side.resize(CSideView::BaseWidth, CSideView::BaseHeight);
    side.show();
    Settle();
    ASSERT_TRUE(side.verticalScrollBar()->isVisible());
    // OK and Reset stand in one embedded row, Prev alone.
    const auto right = [](CPushButton* button) {
        const QRect inRow(button->mapTo(button->window(), QPoint(0, 0)), button->size());
        return button->window()->graphicsProxyWidget()->mapRectToScene(QRectF(inRow)).right();
    };
    // The scroll bar begins where the viewport ends; a gap of background is left.
    EXPECT_LE(side.mapFromScene(QPointF(right(scene->GetResetButton()), 0)).x(),
              side.viewport()->width() - 2);
    EXPECT_GT(scene->GetOkButton()->width(), 100);
    EXPECT_EQ(scene->GetOkButton()->width(), scene->GetResetButton()->width());
    side.verticalScrollBar()->setValue(side.verticalScrollBar()->maximum());
    Settle();
    SaveScreenRender(side, QStringLiteral("formation/ship-list-narrow"));
}

// Six Tab presses from the battleship. A focused card is logged by its type number; otherwise the
// focused proxy's inner focus widget, or the proxy's widget, is read as a button by its text. OK
// is passed over because one ship of three leaves it off.
TEST_F(ShipSelectionTest, TabWalksCardsThenButtons)
{
    Place(ShipTypeBattleship, 1);
    // battleship (focused) -> destroyer -> submarine -> oiler -> Reset -> Prev -> battleship
    std::vector<QString> seen;
    for (int i = 0; i < 6; ++i) {
        PressKey(*scene, Qt::Key_Tab);
        if (scene->GetFocusedType() != ShipTypeNone) {
            seen.push_back(QString::number(scene->GetFocusedType()));
        } else {
            auto* proxy = qobject_cast<QGraphicsProxyWidget*>(scene->focusItem()->toGraphicsObject());
            ASSERT_NE(proxy, nullptr);
            seen.push_back(qobject_cast<QPushButton*>(proxy->widget()->focusWidget() != nullptr
                                                          ? proxy->widget()->focusWidget()
                                                          : proxy->widget())
                               ->text());
        }
    }
    EXPECT_EQ(seen, (std::vector<QString>{"2", "3", "4", "Reset", "Prev", "1"}));
}

} // namespace
