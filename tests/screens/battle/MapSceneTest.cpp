// The battle map scene: the grid with its invisible ring, the labels, the
// ship icons each machine may see, the layout in a view of any size, the
// spread of weapons sharing a panel and what the side knows of the panels.
#include "gui/Popups.h"
#include "gui/ResourcePools.h"
#include "gui/SelectionList.h"
#include "model/Board.h"
#include "model/Panel.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/map/TimerBar.h"
#include "screens/battle/map/WeaponIcons.h"
#include "tests/screens/kit/LayoutCheck.h"
#include "tests/screens/kit/ScreenTest.h"
#include "tests/screens/kit/WindowsAndLanguages.h"

#include <QResizeEvent>

#include <cmath>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// One board shape under test, in rows and columns of the inner grid; the scene adds a ring of one
// panel on every side, so a case of 3 by 3 gives the scene 5 by 5 panel icons.
struct GridCase {
    std::uint32_t rows, columns;
};

class MapGridTest : public ScreenTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(MapGridTest, TheGridHasItsRingHiddenAndLabelsForEveryRowAndColumn)
{
    const GridCase& c = GetParam();
    CBattleWorld world({c.rows, c.columns, 2, 1, 1, false});
    CGameMapScene scene(&world.Board());
    const QSize panel(32, 32);

    // Every panel of the board, ring included, has exactly one icon: 3 by 3 gives 25 icons, 9 by 5
    // gives 11 times 7, that is 77.
    ASSERT_EQ(scene.GetPanelIcons().size(), static_cast<int>((c.rows + 2) * (c.columns + 2)));
    int boundary = 0;
    for (CPanelIcon* icon : scene.GetPanelIcons()) {
        const CPanel* p = icon->GetPanel();
        // The two look-ups run both ways, panel to icon and icon to panel, and must agree for each
        // icon.
        EXPECT_EQ(scene.GetPanelIcon(p), icon);
        EXPECT_EQ(scene.GetPanelOf(icon), p);
        // The panel's Y picks the column and its X the row: a panel with X 2 and Y 3 stands 96
        // pixels right of and 64 pixels below the origin, and panel 0,0 stands on the origin
        // itself.
        EXPECT_EQ(icon->pos(), QPointF(scene.GetOrigin().x() + static_cast<int>(p->GetY()) * panel.width(),
                                       scene.GetOrigin().y() + static_cast<int>(p->GetX()) * panel.height()));
        // Inner panels are drawn and take only the left button; hover is checked only for the
        // ring.
        if (p->GetType() != PanelBoundary) {
            EXPECT_TRUE(icon->isVisible());
            EXPECT_EQ(icon->acceptedMouseButtons(), Qt::LeftButton);
            continue;
        }
        // The ring stays in the scene as hidden icons that take no clicks and no hover, so a
        // player can neither see nor pick it.
        ++boundary;
        EXPECT_FALSE(icon->isVisible());
        EXPECT_EQ(icon->acceptedMouseButtons(), Qt::NoButton);
        EXPECT_FALSE(icon->acceptHoverEvents());
    }
    // The ring's count follows from the totals: for 9 by 5 it is 77 icons less 45 inner ones,
    // which is 2 times 14 plus the 4 corners, 32.
    EXPECT_EQ(boundary, static_cast<int>(2 * (c.rows + c.columns) + 4));

    // The grid with its ring is centred in the layer, which has the size of
    // the largest board's.
    const QRect layer = scene.GetLayer()->boundingRect().toRect();
    // The layer keeps 11 by 12 panels whatever the board, 352 by 384 pixels with 32-pixel panels.
    EXPECT_EQ(layer.size(), QSize(11 * panel.width(), 12 * panel.height()));
    // Centring uses integer arithmetic, multiplying before halving: with the layer's left at 0 and
    // 5 columns, 1 plus 176 less 32 times 7 over 2 (112) gives 65; with 3 columns, 1 plus 176 less
    // 80 gives 97.
    EXPECT_EQ(
        scene.GetOrigin(),
        QPoint(layer.left() + 1 + layer.width() / 2 - panel.width() * static_cast<int>(c.columns + 2) / 2,
               layer.top() + 1 + layer.height() / 2 - panel.height() * static_cast<int>(c.rows + 2) / 2));

    // The labels are expected rows first, then columns, numbered from 1: a 3 by 3 board gives R1,
    // R2, R3, C1, C2, C3.
    QStringList expected;
    for (std::uint32_t r = 1; r <= c.rows; ++r) expected << QStringLiteral("R%1").arg(r);
    for (std::uint32_t col = 1; col <= c.columns; ++col) expected << QStringLiteral("C%1").arg(col);
    EXPECT_EQ(scene.GetLayer()->GetLabels(), expected);
    // Eight legend items, read elsewhere in this suite as four pairs of a picture and its label.
    EXPECT_EQ(scene.GetLegendItems().size(), 8u);
}

// Three square boards at the least, middle and greatest sizes, and one that is taller than wide,
// where rows and columns could be swapped unnoticed.
INSTANTIATE_TEST_SUITE_P(Sizes, MapGridTest,
                         ::testing::Values(GridCase{3, 3}, GridCase{5, 5}, GridCase{9, 9}, GridCase{9, 5}));

using MapSceneTest = ScreenTest;

// A size is refused when either side falls outside the allowed range, and the refusal changes
// neither the board nor the icons.
TEST_F(MapSceneTest, ASizeOutsideThreeToNineIsRefusedBeforeAnythingIsBuilt)
{
    CBattleWorld world({5, 5, 2, 1, 1, false});
    CGameMapScene scene(&world.Board());
    // Two rows is below the range, ten columns above it, and twelve by twelve above it both ways.
    for (MapSize size : {MapSize{2, 5}, MapSize{5, 10}, MapSize{12, 12}}) {
        EXPECT_FALSE(scene.Resize(size));
        EXPECT_EQ(world.Board().GetRows(), 5u);
        // 49 is the 5 by 5 grid with its ring, 7 by 7, left as it was.
        EXPECT_EQ(scene.GetPanelIcons().size(), 49);
    }
    // A size of 3 by 4 is accepted and rebuilds the icons at once: 5 times 6 with the ring.
    ASSERT_TRUE(scene.Resize({3, 4}));
    EXPECT_EQ(scene.GetPanelIcons().size(), 5 * 6);

    // A board too large to show is shown empty rather than drawn off the map.
    CBattleWorld large({12, 12, 2, 1, 1, false});
    // The scene is built straight onto a 12 by 12 world rather than resized, and takes the other
    // path: no board shown and no icons at all.
    CGameMapScene refused(&large.Board());
    EXPECT_FALSE(refused.IsBoardShown());
    EXPECT_TRUE(refused.GetPanelIcons().isEmpty());
}

// The screens around the map lay the board anew (from map data, or by a
// plain resize) without asking the scene: it lets go of the freed panels
// and stands on the new grid at once.
TEST_F(MapSceneTest, ABoardLaidAnewAtAnotherSizeIsFollowedAtOnce)
{
    CBattleWorld world({5, 5, 2, 0, 1, false});
    CBoard& board = world.Board();
    CGameMapScene scene(&board);
    CGameMapView view(&scene);
    view.resize(640, 480);
    // Checks that every panel the board now holds, ring included, has an icon that points back to
    // it, and that the layer size and label count follow the new size. A fatal failure inside this
    // lambda ends only the lambda, not the test, which the trace string makes visible.
    const auto expectOnBoard = [&scene, &board](const char* how) {
        SCOPED_TRACE(how);
        const std::uint32_t rows = board.GetRows();
        const std::uint32_t columns = board.GetColumns();
        ASSERT_EQ(scene.GetPanelIcons().size(), static_cast<int>((rows + 2) * (columns + 2)));
        for (std::uint32_t r = 0; r < rows + 2; ++r)
            for (std::uint32_t c = 0; c < columns + 2; ++c) {
                const CPanelIcon* icon = scene.GetPanelIcon(board.GetPanel(r, c));
                ASSERT_NE(icon, nullptr) << r << "," << c;
                EXPECT_EQ(icon->GetPanel(), board.GetPanel(r, c));
            }
        EXPECT_EQ(scene.GetLayer()->boundingRect().size().toSize(), CGameMapScene::LayerSize());
        EXPECT_EQ(scene.GetLayer()->GetLabels().size(), static_cast<int>(rows + columns));
    };
    // Three builds from map data in turn, larger, unequal and back to the first size, so the scene
    // must both grow and shrink without being asked.
    for (const MapPos size : {MapPos(9, 9), MapPos(3, 7), MapPos(5, 5)}) {
        MapData map;
        map.Size = size;
        board.Build(map);
        expectOnBoard("built");
    }
    // The second way of laying the board anew: a plain resize, not a build.
    board.Resize(8, 4);
    expectOnBoard("resized");
    // Laid again at the same size, the panels stay and so do their icons.
    const CPanelIcon* before = scene.GetPanelIcon(board.GetPanel(1, 1));
    MapData same;
    same.Size = MapPos(8, 4);
    board.Build(same);
    EXPECT_EQ(scene.GetPanelIcon(board.GetPanel(1, 1)), before);
}

// The map keeps its sizes: the background 11 panels and 64 pixels
// wide and 11 panels high, the layer 11 by 12 panels, whatever the board,
// and so does the view's smallest width.
TEST_F(MapSceneTest, TheBackgroundAndTheLayerKeepTheirSizesOnEveryBoard)
{
    // The panel size comes from the resource pool, and the next line pins it: 416 is 11 times 32
    // plus 64, and 352 is 11 times 32.
    const QSize panel = CPanelResourcePool::GetInstance().GetPanelSize();
    EXPECT_EQ(CGameMapScene::BackgroundSize(), QSize(11 * panel.width() + 64, 11 * panel.height()));
    EXPECT_EQ(CGameMapScene::LayerSize(), QSize(11 * panel.width(), 12 * panel.height()));
    EXPECT_EQ(CGameMapScene::BackgroundSize(), QSize(416, 352));
    CBattleWorld world({5, 5, 2, 0, 1, false});
    // All 49 sizes from the smallest to the largest side, each with a fresh scene on the resized
    // board.
    for (std::uint32_t rows = MinMapSide; rows <= MaxMapSide; ++rows)
        for (std::uint32_t columns = MinMapSide; columns <= MaxMapSide; ++columns) {
            SCOPED_TRACE(testing::Message() << rows << "x" << columns);
            world.Board().Resize(rows, columns);
            // Built without a view, and in the smallest view.
            CGameMapScene scene(&world.Board());
            EXPECT_EQ(scene.GetBackground()->rect().size().toSize(), CGameMapScene::BackgroundSize());
            EXPECT_EQ(scene.GetLayer()->boundingRect().size().toSize(), CGameMapScene::LayerSize());
            // Background and layer both begin under the turn bar, at its height, not at the
            // scene's top.
            EXPECT_EQ(scene.GetBackground()->rect().top(), CTurnInfoBar::Height);
            EXPECT_EQ(scene.GetLayer()->boundingRect().top(), CTurnInfoBar::Height);
            EXPECT_EQ(scene.sceneRect().width(), CGameMapScene::BackgroundSize().width());
            CGameMapView view(&scene);
            EXPECT_EQ(view.minimumSize(), QSize(416, 380));
            view.resize(view.minimumSize());
            // Laid out for the smallest view, the scene rect matches the view exactly while the
            // view's minimum and the layer's size stay as they were.
            scene.AdjustViewPosition(view.size());
            EXPECT_EQ(view.minimumSize(), QSize(416, 380));
            EXPECT_EQ(scene.GetLayer()->boundingRect().size().toSize(), CGameMapScene::LayerSize());
            EXPECT_EQ(scene.sceneRect(), QRectF(0, 0, 416, 380));
        }
}

// Every size from 3 to 9 each way, in the smallest view the battle gives
// the map and in larger ones: the grid, its row and column labels and the
// legend stand apart and inside what the view shows.
TEST_F(MapSceneTest, EveryMapSizeLaysOutWithoutOverlap)
{
    // One scene is resized again and again rather than built anew, so what a previous size left
    // behind would show in the next one.
    CBattleWorld world({5, 5, 2, 0, 1, false});
    CGameMapScene scene(&world.Board());
    CGameMapView view(&scene);
    const QSize panel = CPanelResourcePool::GetInstance().GetPanelSize();
    for (const QSize size : {QSize(416, 380), QSize(640, 480), QSize(976, 833)}) {
        view.resize(size);
        for (std::uint32_t rows = MinMapSide; rows <= MaxMapSide; ++rows)
            for (std::uint32_t columns = MinMapSide; columns <= MaxMapSide; ++columns) {
                SCOPED_TRACE(testing::Message()
                             << rows << "x" << columns << " in " << size.width() << "x" << size.height());
                // Resize alone does not place the items for the view; the layout for the view's
                // size comes from the next call.
                ASSERT_TRUE(scene.Resize({rows, columns}));
                scene.AdjustViewPosition(view.size());
                EXPECT_EQ(view.size(), size);
                EXPECT_EQ(scene.sceneRect(), QRectF(QPointF(0, 0), QSizeF(size)));
                // The inner grid widened by the labels' row and column.
                QRectF grid;
                // The union of the inner icons is the playing grid: 9 rows by 5 columns gives 160
                // by 288 pixels.
                for (CPanelIcon* icon : scene.GetPanelIcons())
                    if (!icon->IsBoundary()) grid |= icon->sceneBoundingRect();
                ASSERT_EQ(grid.size().toSize(), QSize(panel.width() * static_cast<int>(columns),
                                                      panel.height() * static_cast<int>(rows)));
                // Row labels take one panel to the left of the grid and column labels one panel
                // above it, so the grid is widened up and left by one panel each way.
                const QRectF labelled = grid.adjusted(-panel.width(), -panel.height(), 0, 0);
                EXPECT_TRUE(scene.GetLayer()->sceneBoundingRect().contains(labelled));
                ASSERT_EQ(scene.GetLegendItems().size(), 8u);
                QRectF legend;
                for (const QGraphicsItem* item : scene.GetLegendItems()) legend |= item->sceneBoundingRect();
                // The legend must clear the labels, begin right of the grid, start at the first
                // row with one pixel to spare, and, with the labels, fit in the scene rect.
                EXPECT_FALSE(legend.intersects(labelled)) << "legend over the grid";
                EXPECT_GT(legend.left(), grid.right());
                EXPECT_LE(legend.top(), grid.top() + 1) << "the legend starts at the first row";
                EXPECT_TRUE(scene.sceneRect().contains(labelled | legend))
                    << Describe(labelled | legend).toStdString();
                EXPECT_FALSE(scene.GetTurnInfoBar()->sceneBoundingRect().intersects(labelled));
                // Labels under their pictures only where the board leaves no room beside them.
                EXPECT_EQ(scene.IsLegendStacked(), columns == MaxMapSide);
                // Legend items come as picture then label, so even indices are pictures. Stacked,
                // a label starts where its picture ends below it; side by side, it starts 4 pixels
                // right of it.
                for (std::size_t i = 0; i + 1 < scene.GetLegendItems().size(); i += 2) {
                    const QRectF picture = scene.GetLegendItems()[i]->sceneBoundingRect();
                    const QRectF label = scene.GetLegendItems()[i + 1]->sceneBoundingRect();
                    EXPECT_FALSE(picture.intersects(label)) << i;
                    if (scene.IsLegendStacked()) {
                        EXPECT_EQ(label.top(), picture.bottom()) << i;
                    } else {
                        EXPECT_EQ(label.left(), picture.right() + 4) << i;
                    }
                }
                // Where the view leaves room beside it, the grid with its ring is centred.
                const QRectF ring =
                    grid.adjusted(-panel.width(), -panel.height(), panel.width(), panel.height());
                // Centring is checked only in views at least 640 wide; in the smallest, 416 wide,
                // nothing is asserted about it.
                if (size.width() >= 640) {
                    EXPECT_LE(std::abs(ring.center().x() - size.width() / 2.0), 1.0);
                }
            }
    }
}

// The question before the battle, on every map in the views the battle
// window gives the map (its smallest, and those of larger windows): the
// notice and its buttons stand inside the view and leave the column
// letters in sight.
TEST_F(MapSceneTest, TheStartQuestionLeavesTheColumnLettersInSight)
{
    // Square maps of four sizes, the two unequal extremes and one between, each in the smallest
    // view and in two larger ones.
    const MapSize maps[] = {{3, 3}, {5, 5}, {7, 7}, {9, 9}, {9, 3}, {3, 9}, {8, 6}};
    const QSize views[] = {{416, 380}, {603, 380}, {820, 463}};
    const auto Shown = [](const QRectF& rect) { return Describe(rect).toStdString(); };
    for (const MapSize& map : maps) {
        for (const QSize& size : views) {
            const QString name = QStringLiteral("battle/start-question-%1x%2-in-%3x%4")
                                     .arg(map.rows)
                                     .arg(map.columns)
                                     .arg(size.width())
                                     .arg(size.height());
            SCOPED_TRACE(name.toStdString());
            // A fresh world per case with three ships a side, with side 0 as the player.
            CBattleWorld world({map.rows, map.columns, 2, 3, 1, false});
            CGameMapScene scene(&world.Board());
            scene.SetUnits(world.Sides());
            scene.SetPlayer(world.Side(0));
            CGameMapView view(&scene);
            view.resize(size);
            view.show();
            Settle();
            // Settling before and after lets the layout follow the view's size before the question
            // is placed, and the question be placed before it is measured.
            scene.ConfirmBattleStart();
            Settle();
            // What the viewport shows, mapped into scene coordinates, is what the notice and
            // question must fit in, with one pixel of play each way.
            const QRectF seen = view.mapToScene(view.viewport()->rect()).boundingRect();
            const QRectF letters = scene.GetLayer()->ColumnLabelArea();
            const QRectF notice = scene.GetNotificationBar()->sceneBoundingRect();
            const QRectF question = scene.GetActionConfirmation()->sceneBoundingRect();
            ASSERT_TRUE(scene.GetNotificationBar()->isVisible());
            ASSERT_TRUE(scene.GetActionConfirmation()->isVisible());
            EXPECT_FALSE(notice.intersects(letters)) << Shown(notice) << " over " << Shown(letters);
            EXPECT_FALSE(question.intersects(letters)) << Shown(question) << " over " << Shown(letters);
            EXPECT_FALSE(notice.intersects(question)) << Shown(notice) << " over " << Shown(question);
            EXPECT_TRUE(seen.adjusted(-1, -1, 1, 1).contains(notice))
                << Shown(notice) << " in " << Shown(seen);
            EXPECT_TRUE(seen.adjusted(-1, -1, 1, 1).contains(question))
                << Shown(question) << " in " << Shown(seen);
            // The render is kept for looking at; unlike other renders in this suite, its result is
            // not checked.
            SaveScreenRender(view, name);
        }
    }
}

// The question before the battle, its answers made in English: asked after
// a switch to Japanese, and left open while the language is switched back
// and forth, its answers read in the language chosen last.
TEST_F(MapSceneTest, TheStartQuestionAnswersInTheLanguageChosenLast)
{
    CBattleWorld world({5, 5, 2, 3, 1, false});
    CGameMapScene scene(&world.Board());
    scene.SetUnits(world.Sides());
    scene.SetPlayer(world.Side(0));
    CGameMapView view(&scene);
    view.show();
    Settle();
    const CConfirmationItem* question = scene.GetActionConfirmation();
    // Reads the first answer and the cancel answer as one string joined by a slash.
    const auto answers = [question] {
        return question->GetRows().front()->text() + QLatin1Char('/') + question->GetCancelRow()->text();
    };
    // Asks the translator for the same two source strings in their contexts, so the expected text
    // is whatever the installed language gives.
    const auto translated = [] {
        return QCoreApplication::translate("Marevane::CGameMapScene", "Start Battle") + QLatin1Char('/') +
               QCoreApplication::translate("CConfirmationItem", "No");
    };
    const QString english = QStringLiteral("Start Battle/No");
    {
        // Japanese is installed for this block only; leaving the block switches back.
        const ScopedLanguage japanese(true);
        ASSERT_TRUE(japanese.IsInstalled());
        Settle();
        // The translations must differ from the English, or the test would pass without any
        // language change having reached the answers.
        ASSERT_NE(translated(), english);
        scene.ConfirmBattleStart();
        Settle();
        ASSERT_TRUE(question->isVisible());
        ASSERT_FALSE(question->GetRows().isEmpty());
        EXPECT_EQ(answers(), translated());
        SaveScreenRender(view, QStringLiteral("battle/start-question-ja"));
    }
    // After the block the question is still open, and its answers must have gone back to English
    // without being asked again.
    Settle();
    EXPECT_EQ(answers(), english);
    {
        // A second switch while the question stays open: the answers follow it again.
        const ScopedLanguage japanese(true);
        Settle();
        EXPECT_EQ(answers(), translated());
    }
    EXPECT_TRUE(question->isVisible());
}

// Hovering a panel is told twice: with the ship shown on it, and alone.
TEST_F(MapSceneTest, HoveringAPanelIsToldWithItsShipAndAlone)
{
    CBattleWorld world({5, 5, 2, 1, 1, false});
    CGameMapScene scene(&world.Board());
    scene.SetUnits(world.Sides());
    scene.SetPlayer(world.Side(0));
    std::vector<std::pair<const CPanelIcon*, const CShipIcon*>> withShip;
    std::vector<const CPanelIcon*> alone;
    // The signal has two overloads; each is caught into its own list so that one hover can be seen
    // to send both.
    QObject::connect(
        &scene, qOverload<const CPanelIcon*, const CShipIcon*>(&CGameMapScene::PanelHovered),
        [&withShip](const CPanelIcon* panel, const CShipIcon* ship) { withShip.emplace_back(panel, ship); });
    QObject::connect(&scene, qOverload<const CPanelIcon*>(&CGameMapScene::PanelHovered),
                     [&alone](const CPanelIcon* panel) { alone.push_back(panel); });
    CPanelIcon* occupied = scene.GetPanelIcon(world.Ship(0, 1)->GetCurrentPanel());
    // An empty panel is taken from the far corner, unless the ship stands there, when the other
    // corner is used.
    CPanelIcon* empty = scene.GetPanelIcon(
        world.Panel(5, 5) == world.Ship(0, 1)->GetCurrentPanel() ? world.Panel(1, 1) : world.Panel(5, 5));
    Hover(occupied, true);
    Hover(empty, true);
    // Each of the two hovers reports once with its ship, the empty panel with none, in the order
    // of the hovers.
    ASSERT_EQ(withShip.size(), 2u);
    EXPECT_EQ(withShip[0].first, occupied);
    EXPECT_EQ(withShip[0].second, scene.GetShipIcon(world.Ship(0, 1)));
    EXPECT_EQ(withShip[1],
              std::make_pair(static_cast<const CPanelIcon*>(empty), static_cast<const CShipIcon*>(nullptr)));
    EXPECT_EQ(alone, (std::vector<const CPanelIcon*>{occupied, empty}));
}

TEST_F(MapSceneTest, APlayerSeesOnlyItsOwnShipsAndAWatcherSeesEverySide)
{
    // Four sides of three ships each on a 6 by 6 board.
    CBattleWorld world({6, 6, 4, 3, 5, false});
    CGameMapScene scene(&world.Board());
    scene.SetUnits(world.Sides());

    // A side as player gets icons only for its own three ships, without the player mark, each
    // standing where its panel's icon stands.
    scene.SetPlayer(world.Side(1));
    ASSERT_EQ(scene.GetShipIcons().size(), 3u);
    for (CShipIcon* icon : scene.GetShipIcons()) {
        EXPECT_EQ(icon->GetUnitId(), 1u);
        EXPECT_FALSE(icon->IsPlayerMarkShown());
        EXPECT_EQ(icon->pos(), scene.GetPanelIcon(icon->GetShip()->GetCurrentPanel())->pos());
    }

    // A watcher gets every side's icons, twelve, all marked, with image pattern 1 for even unit
    // ids and 0 for odd ones.
    CUnit* watcher = world.AddWatcher();
    scene.SetPlayer(watcher);
    ASSERT_EQ(scene.GetShipIcons().size(), 12u);
    for (CShipIcon* icon : scene.GetShipIcons()) {
        EXPECT_TRUE(icon->IsPlayerMarkShown());
        EXPECT_EQ(icon->GetImagePattern(), icon->GetUnitId() % 2 == 0 ? 1 : 0) << icon->GetUnitId();
    }
    // For a watcher no panel is left unknown unless it is one that is always shown.
    for (CPanelIcon* icon : scene.GetPanelIcons()) EXPECT_TRUE(icon->IsKnown() || icon->IsAlwaysShown());
}

TEST_F(MapSceneTest, ShipLookUpsAnswerNoneForWhatTheSideDoesNotHold)
{
    CBattleWorld world({5, 5, 2, 2, 1, false});
    CGameMapScene scene(&world.Board());
    scene.SetUnits(world.Sides());
    scene.SetPlayer(world.Side(0));
    // Ship look-up by id gives none for an id the side lacks and for no side at all.
    EXPECT_EQ(CGameMapScene::GetShip(world.Side(0), 7), nullptr);
    EXPECT_EQ(CGameMapScene::GetShip(nullptr, 1), nullptr);
    EXPECT_EQ(CGameMapScene::GetShip(world.Side(0), 2), world.Ship(0, 2));
    // Minus one stands for the player's side in this look-up; an id beyond the sides gives none.
    EXPECT_EQ(scene.GetUnit(-1), world.Side(0));
    EXPECT_EQ(scene.GetUnit(1), world.Side(1));
    EXPECT_EQ(scene.GetUnit(5), nullptr);
    // Ship icons exist only for the player's own ships, so even an existing rival ship has none;
    // by id, the icon is found on the player's side.
    EXPECT_EQ(scene.GetShipIcon(world.Ship(1, 1)), nullptr) << "the rival's ships have no icons";
    ASSERT_NE(scene.GetShipIcon(2u), nullptr);
    EXPECT_EQ(scene.GetShipIcon(2u)->GetShip(), world.Ship(0, 2));
}

TEST_F(MapSceneTest, AViewOfNoSizeTellsNothingAndALargerOneMovesThePanelsByTheChangeOfOrigin)
{
    CBattleWorld world({5, 5, 2, 2, 1, false});
    CGameMapScene scene(&world.Board());
    scene.SetUnits(world.Sides());
    scene.SetPlayer(world.Side(0));
    CGameMapView view(&scene);
    std::vector<QSize> told;
    QObject::connect(&view, &CGameMapView::NotifyOfResize,
                     [&told](const QSize& size) { told.push_back(size); });

    // Resize events with no width or no height are swallowed: nothing is told to listeners.
    for (QSize empty : {QSize(0, 400), QSize(500, 0)}) {
        QResizeEvent event(empty, QSize(416, 380));
        QCoreApplication::sendEvent(view.viewport(), &event);
    }
    EXPECT_TRUE(told.empty());

    // Lays the scene out for 600 by 500 first, so positions can be compared before and after the
    // view grows.
    scene.AdjustViewPosition(QSize(600, 500));
    const QPoint before = scene.GetOrigin();
    std::vector<QPointF> panels;
    for (CPanelIcon* icon : scene.GetPanelIcons()) panels.push_back(icon->pos());
    const QPointF legend = scene.GetLegendItems().front()->pos();

    // Growing from 600 by 500 to 900 by 700 moves the origin by half the growth, 150 and 100, and
    // every panel icon and the legend by the same amount; ships follow their panels and the scene
    // rect takes the new size.
    QResizeEvent larger(QSize(900, 700), QSize(600, 500));
    QCoreApplication::sendEvent(view.viewport(), &larger);
    ASSERT_EQ(told, std::vector<QSize>{QSize(900, 700)});
    const QPoint change = scene.GetOrigin() - before;
    EXPECT_EQ(change, QPoint(150, 100));
    for (int i = 0; i < scene.GetPanelIcons().size(); ++i)
        EXPECT_EQ(scene.GetPanelIcons()[i]->pos(), panels[static_cast<std::size_t>(i)] + QPointF(change));
    EXPECT_EQ(scene.GetLegendItems().front()->pos(), legend + QPointF(change));
    for (CShipIcon* icon : scene.GetShipIcons())
        EXPECT_EQ(icon->pos(), scene.GetPanelIcon(icon->GetShip()->GetCurrentPanel())->pos());
    EXPECT_EQ(scene.sceneRect(), QRectF(0, 0, 900, 700));
}

TEST_F(MapSceneTest, ARebuildDuringADragWaitsUntilTheDragIsOver)
{
    CBattleWorld world({5, 5, 2, 2, 1, false});
    CGameMapScene scene(&world.Board());
    scene.SetUnits(world.Sides());
    scene.SetPlayer(world.Side(0));
    // The guarded pointer turns null once the icon is destroyed, which shows when the icon goes.
    QPointer<CShipIcon> dragged = scene.GetShipIcons().front();
    // A drag is started by hand, without mouse events.
    emit dragged->DragStarted(dragged);
    // Both rebuilds run during the drag; the dragged icon must survive them and settling the
    // events afterwards.
    scene.Rebuild();
    scene.InitShipData();
    Settle();
    EXPECT_NE(dragged, nullptr) << "the drag source outlives its drag";
    // Ending the drag does not destroy the icon within the emit; it goes afterwards, while the
    // wait lets events run, and the rebuilt scene holds two icons of its own.
    emit dragged->DragStopped(nullptr);
    EXPECT_NE(dragged, nullptr);
    ASSERT_TRUE(WaitUntil([&dragged] { return dragged == nullptr; }));
    EXPECT_EQ(scene.GetShipIcons().size(), 2u);
}

// Index k of an icon among count icons sharing a panel, whether a ship stands there, and the
// offset expected from the panel's position.
struct SpreadCase {
    int k, count;
    bool underShip;
    QPoint offset;
};

class SpreadTest : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(SpreadTest, IconsSharingAPanelAreSpreadByQuarters)
{
    const SpreadCase& c = GetParam();
    // With 32-pixel panels a quarter is 8 pixels. One icon stays centred; two go left and right;
    // three or four take the corners in the order top left, top right, bottom left, bottom right;
    // a fifth wraps back to top left; under a ship each is lowered by 8, so the second of four
    // goes from 8,-8 to 8,0.
    EXPECT_EQ(CGameMapScene::SpreadOffset(c.k, c.count, QSize(32, 32), c.underShip), c.offset);
}

INSTANTIATE_TEST_SUITE_P(Offsets, SpreadTest,
                         ::testing::Values(SpreadCase{0, 1, false, {0, 0}}, SpreadCase{0, 1, true, {0, 8}},
                                           SpreadCase{0, 2, false, {-8, 0}}, SpreadCase{1, 2, false, {8, 0}},
                                           SpreadCase{0, 3, false, {-8, -8}},
                                           SpreadCase{1, 3, false, {8, -8}}, SpreadCase{2, 3, false, {-8, 8}},
                                           SpreadCase{3, 4, false, {8, 8}}, SpreadCase{1, 4, true, {8, 0}},
                                           SpreadCase{4, 5, false, {-8, -8}}));

TEST_F(MapSceneTest, TorpedoesAndMinesOnOnePanelAreSpreadAndThoseUnderAShipLowered)
{
    CBattleWorld world({5, 5, 2, 0, 1, false});
    CShip* sub1 = world.PutShip(0, ShipTypeSubmarine, 3, 1);
    CShip* sub2 = world.PutShip(1, ShipTypeSubmarine, 3, 5);
    CShip* destroyer = world.PutShip(0, ShipTypeDestroyer, 1, 1);
    CShip* rival = world.PutShip(1, ShipTypeDestroyer, 1, 5);
    CGameMapScene scene(&world.Board());
    scene.SetUnits(world.Sides());
    scene.SetPlayer(world.AddWatcher());

    // Two torpedoes fired in one direction; at firing both stand on the submarine's panel with the
    // submarine, so they spread as two under a ship, -8,8 and 8,8.
    CTorpedoIcon* first = scene.AddTorpedoIcon(world.FireTorpedo(sub1, world.Panel(3, 5)));
    CTorpedoIcon* second = scene.AddTorpedoIcon(world.FireTorpedo(sub1, world.Panel(3, 5)));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both stand on the submarine's panel with the submarine.
    const QPointF at = scene.GetPanelIcon(world.Panel(3, 1))->pos();
    EXPECT_EQ(first->pos(), at + QPointF(-8, 8));
    EXPECT_EQ(second->pos(), at + QPointF(8, 8));
    // A torpedo under a ship is also drawn partly transparent.
    EXPECT_DOUBLE_EQ(first->opacity(), 0.6);

    // Three mines on one panel from two sides; rebuilding the weapon icons spreads them as three
    // on a panel without a ship, and keeps both torpedo icons.
    MineProfile* mine1 = world.LayMine(destroyer, world.Panel(2, 2));
    MineProfile* mine2 = world.LayMine(destroyer, world.Panel(2, 2));
    MineProfile* mine3 = world.LayMine(rival, world.Panel(2, 2));
    scene.RebuildWeaponIcons();
    ASSERT_EQ(scene.GetMineIcons().size(), 3);
    ASSERT_EQ(scene.GetTorpedoIcons().size(), 2);
    const QPointF mines = scene.GetPanelIcon(world.Panel(2, 2))->pos();
    EXPECT_EQ(scene.GetMineIcons()[0]->pos(), mines + QPointF(-8, -8));
    EXPECT_EQ(scene.GetMineIcons()[1]->pos(), mines + QPointF(8, -8));
    EXPECT_EQ(scene.GetMineIcons()[2]->pos(), mines + QPointF(-8, 8));
    ASSERT_TRUE(mine1 && mine2 && mine3);
    (void)sub2;
}

// One case: the panel's type, whether it is open to all, which sides have found it, and whether
// the player's side should know it.
struct KnowledgeCase {
    const char* name;
    PanelType type;
    bool isRevealed;
    bool knownByPlayer;
    bool knownByOther;
    bool isKnown;
};

class PanelKnowledgeTest : public ScreenTest, public ::testing::WithParamInterface<KnowledgeCase> {};

TEST_P(PanelKnowledgeTest, APanelShowsItsTypeExactlyWhenTheSideMayKnowIt)
{
    const KnowledgeCase& c = GetParam();
    CBattleWorld world({4, 4, 2, 0, 1, false});
    // The boundary case takes a ring panel, whose type is left as it is; the others take an inner
    // panel given the case's type.
    CPanel* panel = c.type == PanelBoundary ? world.Panel(0, 2) : world.Panel(2, 2);
    if (c.type != PanelBoundary) panel->SetType(c.type);
    panel->SetRevealed(c.isRevealed);
    if (c.knownByPlayer) panel->AddKnownUnit(world.Side(0)->GetId());
    if (c.knownByOther) panel->AddKnownUnit(world.Side(1)->GetId());

    CGameMapScene scene(&world.Board());
    scene.SetUnits(world.Sides());
    scene.SetPlayer(world.Side(0));
    scene.UpdatePanelData();
    CPanelIcon* icon = scene.GetPanelIcon(panel);
    EXPECT_EQ(icon->IsKnown(), c.isKnown) << c.name;
    // An unknown panel is drawn with the unknown picture, compared by the pixmap's cache key; a
    // boundary keeps its own picture.
    const PanelType shown = c.isKnown || c.type == PanelBoundary ? c.type : PanelUnknown;
    EXPECT_EQ(icon->GetPixmap().cacheKey(), CPanelResourcePool::GetInstance().Get(shown).cacheKey())
        << c.name;

    // On an audience machine the side whose turn it is decides.
    CStandInTurnManager turns;
    // For a watcher, the side whose turn it is, side 1 here, decides: a panel is known when it is
    // on the ring, open to all, or found by that side.
    turns.TakeSides(world.Sides());
    turns.SetCurrent(world.Side(1)->GetId());
    scene.SetTurnManager(&turns);
    scene.SetPlayer(world.AddWatcher());
    scene.UpdatePanelData();
    EXPECT_EQ(icon->IsKnown(), c.type == PanelBoundary || c.isRevealed || c.knownByOther) << c.name;
}

// Fog found by the other side is unknown to the player but known on the audience machine in that
// side's turn; plain sea is known to neither.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelKnowledgeTest,
    ::testing::Values(KnowledgeCase{"unknown reef", PanelReef, false, false, false, false},
                      KnowledgeCase{"reef the player found", PanelReef, false, true, false, true},
                      KnowledgeCase{"fog another side found", PanelFog, false, false, true, false},
                      KnowledgeCase{"shallow open to all", PanelShallow, true, false, false, true},
                      KnowledgeCase{"boundary", PanelBoundary, false, false, false, true},
                      KnowledgeCase{"plain sea", PanelSea, false, false, false, false}),
    [](const ::testing::TestParamInfo<KnowledgeCase>& info) { return "Case" + std::to_string(info.index); });

} // namespace

// The model frees a torpedo once it has gone off, while its icon is still
// on the map: the next torpedo's icon must not read it, and it goes.
TEST_F(MapSceneTest, TheIconOfATorpedoTheModelFreedGoesWhenTheNextIsAdded)
{
    CBattleWorld world({5, 5, 2, 0, 1, false});
    CShip* sub = world.PutShip(0, ShipTypeSubmarine, 3, 1);
    world.PutShip(1, ShipTypeSubmarine, 3, 5);
    CGameMapScene scene(&world.Board());
    scene.SetUnits(world.Sides());
    scene.SetPlayer(world.AddWatcher());

    // The first torpedo's icon is added while the torpedo still exists.
    CTorpedo* first = world.FireTorpedo(sub, world.Panel(3, 5));
    ASSERT_NE(scene.AddTorpedoIcon(first), nullptr);
    CTorpedo* second = world.FireTorpedo(sub, world.Panel(3, 5));
    ASSERT_NE(second, nullptr);
    // The first torpedo goes off and is removed from its submarine, which frees it in the model
    // while its icon still stands on the map.
    ASSERT_TRUE(first->Explode());
    ASSERT_TRUE(first->IsFinished());
    sub->RemoveFinishedTorpedoes();
    // Adding the next icon drops the stale one, leaving a single icon that holds the second
    // torpedo.
    ASSERT_NE(scene.AddTorpedoIcon(second), nullptr);
    ASSERT_EQ(scene.GetTorpedoIcons().size(), 1);
    EXPECT_EQ(scene.GetTorpedoIcons().front()->GetTorpedo(), second);
}
