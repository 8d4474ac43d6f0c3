// The status detail screen and its lists: statistics rows of a side and a
// ship, a ship's status rows, the buttons and what they report, and the
// caption's clock that only reads the side's timer.
#include "model/Timer.h"
#include "model/TurnManager.h"
#include "screens/battle/map/TimerBar.h"
#include "screens/battle/panes/ShipProfileItems.h"
#include "screens/battle/panes/StatusDetailScene.h"
#include "screens/battle/panes/StatusLists.h"
#include "tests/screens/panes/PanesFixture.h"

#include "gui/ScreenTiming.h"
#include "gui/Style.h"
#include "gui/TextItems.h"
#include "gui/Widgets.h"

#include <QGraphicsTextItem>
#include <QtCore/qtestsupport_core.h>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// Collects the plain text of each text item in order and skips every other kind of item, so an
// index into the result counts text rows only.
QStringList Texts(const QList<QGraphicsItem*>& items)
{
    QStringList texts;
    for (QGraphicsItem* item : items)
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item)) texts << text->toPlainText();
    return texts;
}

// Fixture with profiles for two sides; each test builds its own lists or scene from them.
class StatusDetailTest : public PanesTest {
  protected:
    void SetUp() override
    {
        PanesTest::SetUp();
        MakeSides(2);
    }
};

// The current-battle list (false) has exactly one row fewer than the all-play list (true). With 1
// hit in 4 attacks the hit-rate value reads "25%)". A 0 maximum FP must not produce nan or inf
// text. In a 400-wide rect, labels sit at x 8 and values end within a pixel of x 392, an 8-pixel
// margin on each side.
TEST_F(StatusDetailTest, SideStatisticsOfTheBattleLeaveOutOneRow)
{
    ActionStatistics& battle = players[0]->GetStatistics(0);
    battle[StatAttacks] = 4;
    battle[StatHits] = 1;
    battle[StatMaxFp] = 0; // fuel not in use
    battle[StatFp] = 0;
    CStatsListCollection current(QRectF(0, 0, 400, 600));
    current.SetUnitStatistics(players[0], false);
    CStatsListCollection all(QRectF(0, 0, 400, 600));
    all.SetUnitStatistics(players[0], true);
    EXPECT_EQ(current.GetLabels().size() + 1, all.GetLabels().size());
    EXPECT_EQ(current.GetValues().size(), current.GetLabels().size());

    const QStringList values = Texts(current.GetValues());
    const QStringList labels = Texts(current.GetLabels());
    EXPECT_EQ(labels.first(), QStringLiteral("Attack Count: "));
    EXPECT_EQ(values[labels.indexOf(QStringLiteral("(Hit Rate: "))], QStringLiteral("25%)"));
    for (const QString& value : values) {
        EXPECT_FALSE(value.contains(QStringLiteral("nan"))) << value.toStdString();
        EXPECT_FALSE(value.contains(QStringLiteral("inf"))) << value.toStdString();
    }
    // Rows stack from the top, labels at the margin, values right-aligned.
    EXPECT_DOUBLE_EQ(current.GetLabels().first()->x(), 8);
    EXPECT_LT(current.GetLabels()[0]->y(), current.GetLabels()[1]->y());
    EXPECT_NEAR(current.GetValues().first()->x() + current.GetValues().first()->boundingRect().width(), 392,
                1);
}

// A ship's list has 18 rows with "Exploration Count: " last; the third value is the hit rate,
// where 2 hits in 2 attacks give "100%)".
TEST_F(StatusDetailTest, ShipStatisticsListEveryCounter)
{
    Profile(0, 2).Statistics[ShipStatAttacks] = 2;
    Profile(0, 2).Statistics[ShipStatHits] = 2;
    CStatsListCollection list(QRectF(0, 0, 400, 600));
    list.SetShipStatistics(Ship(0, 2));
    const QStringList labels = Texts(list.GetLabels());
    const QStringList values = Texts(list.GetValues());
    ASSERT_EQ(labels.size(), 18);
    EXPECT_EQ(labels.last(), QStringLiteral("Exploration Count: "));
    EXPECT_EQ(values[2], QStringLiteral("100%)"));
}

// SetUnit puts a down-pointing triangle (U+25BC) before the side's name in the title and
// overwrites the stored Score, so the -1 set here must change; the first label lies below the
// title.
TEST_F(StatusDetailTest, ResultListTitleOpensWithATriangleAndStoresTheScore)
{
    players[0]->GetStatistics(0)[StatSunk] = 2;
    players[0]->GetStatistics(0).Score = -1;
    CStatsListCollection list(QRectF(0, 0, 400, 600));
    list.SetUnit(players[0], false);
    auto* title = dynamic_cast<QGraphicsTextItem*>(list.GetHeadItem());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->toPlainText(), QString(QChar(0x25BC)) + QStringLiteral("Ann's Battle Statistics"));
    EXPECT_NE(players[0]->GetStatistics(0).Score, -1);
    EXPECT_GT(list.GetLabels().first()->y(), title->y());
}

// Expected ability text of one ship id, and whether that text is drawn in the disabled colour.
struct StatusCase {
    std::uint32_t shipId;
    const char* abilities;
    bool isGrey;
};

// Every ship type gets the same three labels. Only ship 1, whose ability text is "none", draws it
// grey. The panel value's first text is R1C plus the ship id, and the first label starts no more
// than one pixel above the head item's bottom edge.
TEST_F(StatusDetailTest, ShipStatusRowsOfEachShipType)
{
    const StatusCase cases[] = {
        {1, "none", true}, {2, "Torpedo, Mine", false}, {3, "Stealth, Torpedo", false}, {4, "Refuel", false}};
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.shipId);
        CShipStatusCollection list(QRectF(0, 0, 400, 600));
        list.SetShip(Ship(0, c.shipId));
        ASSERT_NE(list.GetHeadItem(), nullptr);
        EXPECT_EQ(Texts(list.GetLabels()),
                  (QStringList{QStringLiteral("Current Status: "), QStringLiteral("Current Panel: "),
                               QStringLiteral("Ship Ability: ")}));
        auto* ability = dynamic_cast<QGraphicsTextItem*>(list.GetValues()[2]);
        ASSERT_NE(ability, nullptr);
        EXPECT_EQ(ability->toPlainText(), QString::fromLatin1(c.abilities));
        EXPECT_EQ(ability->defaultTextColor() == DisabledTextColor, c.isGrey);
        // The panel row holds the coordinates, the picture and the name.
        const QStringList panel = Texts(list.GetValues()[1]->childItems());
        EXPECT_EQ(panel.first(), QStringLiteral("R1C%1").arg(c.shipId));
        EXPECT_GE(list.GetLabels().first()->y(),
                  list.GetHeadItem()->y() + list.GetHeadItem()->rect().height() - 1);
    }
}

// On the side view the first page has Prev disabled. Next, Close and Toggle report 30, 33 and 31
// in click order, with the selected, canceled and selected sounds. After Toggle the scene is in
// the all-play view, so a rebuild labels the toggle "Current Stats" and lists one row more than
// the current-battle list.
TEST_F(StatusDetailTest, SideViewButtonsReportTheirCodes)
{
    CStatusDetailScene scene;
    scene.CreateItems(players[0]);
    EXPECT_FALSE(scene.GetPrevButton()->isEnabled());
    EXPECT_TRUE(scene.GetNextButton()->isEnabled());
    EXPECT_EQ(scene.GetToggleButton()->text(), QStringLiteral("All Play Stats"));
    EXPECT_EQ(scene.GetCaptionBar()->GetText(), QStringLiteral("Player Status"));
    EXPECT_NE(scene.GetStatsList(), nullptr);
    EXPECT_EQ(scene.GetShipStatusList(), nullptr);

    SoundRecorder sounds;
    SignalSpy codes(&scene, &CStatusDetailScene::MenuSelected);
    scene.GetNextButton()->click();
    scene.GetCloseButton()->click();
    scene.GetToggleButton()->click();
    ASSERT_EQ(codes.size(), 3);
    EXPECT_EQ(codes[0][0].toUInt(), 30u);
    EXPECT_EQ(codes[1][0].toUInt(), 33u);
    EXPECT_EQ(codes[2][0].toUInt(), 31u);
    EXPECT_EQ(sounds.Codes(), (std::vector<Sound::SeCode>{Sound::SeDefaultSelected, Sound::SeDefaultCanceled,
                                                          Sound::SeDefaultSelected}));
    EXPECT_TRUE(scene.IsAllPlay());

    // Rebuilt by the sequence: the toggle names the other view.
    scene.CreateItems(players[0]);
    EXPECT_EQ(scene.GetToggleButton()->text(), QStringLiteral("Current Stats"));
    CStatsListCollection current(QRectF(0, 0, 400, 600));
    current.SetUnitStatistics(players[0], false);
    EXPECT_EQ(scene.GetStatsList()->GetLabels().size(), current.GetLabels().size() + 1);

    // While the sequence is busy nothing is reported.
    codes.clear();
    // While controls are disabled a click reports no code; once they are enabled again the same
    // click reports one.
    scene.SetControlEnabled(false);
    scene.GetCloseButton()->click();
    EXPECT_TRUE(codes.isEmpty());
    scene.SetControlEnabled(true);
    scene.GetCloseButton()->click();
    EXPECT_EQ(codes.size(), 1);
}

// For player 1's ships, Next is enabled for every ship but ship 4, while Prev is always enabled.
// The toggle is hidden, the caption reads "Ship Status", the head card points at the ship's own
// profile, the statistics list sits below the ship status list, and the name item shows the side's
// name.
TEST_F(StatusDetailTest, ShipViewOfTheLastShipHasNoNext)
{
    CStatusDetailScene scene;
    for (std::uint32_t id : {1u, 4u}) {
        scene.CreateItems(players[1], Ship(1, id));
        EXPECT_EQ(scene.GetNextButton()->isEnabled(), id != 4);
        EXPECT_TRUE(scene.GetPrevButton()->isEnabled());
        EXPECT_TRUE(scene.GetToggleButton()->isHidden());
        EXPECT_EQ(scene.GetCaptionBar()->GetText(), QStringLiteral("Ship Status"));
        ASSERT_NE(scene.GetShipStatusList(), nullptr);
        EXPECT_EQ(scene.GetShipStatusList()->GetHeadItem()->GetProfile(), &Profile(1, id));
        EXPECT_GT(scene.GetStatsList()->y(),
                  scene.GetShipStatusList()->y() + scene.GetShipStatusList()->rect().height());
        EXPECT_EQ(scene.GetNameItem()->toPlainText(), QStringLiteral("Bea"));
    }
}

// For a 600-pixel-wide view the content rect's right is 599, because a QRect's right() is left
// plus width minus 1. The button bar ends at the content width, the caption bar spans all 600
// pixels, and a size with zero width leaves the layout unchanged.
TEST_F(StatusDetailTest, ResizeKeepsTheButtonsAtTheRightEdge)
{
    CStatusDetailScene scene;
    scene.CreateItems(players[0], Ship(0, 1));
    scene.AdjustViewPosition(QSize(600, 700));
    EXPECT_EQ(scene.GetContentRect().right(), 599);
    QGraphicsRectItem* bar = scene.GetButtonBar();
    EXPECT_DOUBLE_EQ(bar->x() + bar->rect().width(), scene.GetContentRect().width());
    EXPECT_DOUBLE_EQ(scene.GetCaptionBar()->rect().width(), 600);
    EXPECT_GT(scene.GetStatsList()->rect().width(), 500);
    scene.AdjustViewPosition(QSize(0, 700)); // nothing for an empty view
    EXPECT_EQ(scene.GetContentRect().right(), 599);
}

// A turn manager that only names the side to move.
class NamingTurnManager : public CTurnManagerOnServer {
  public:
    // Update does nothing, so the turn manager's state changes only through the setters the test
    // calls.
    void Update(MessageCode) override {}
    void SetLogCache(CLogger*) override {}
    CLogger* GetLogCache() const override { return nullptr; }
    using CTurnManager::SetTimersStopped;
    using CTurnManager::SetTurnRunning;
};

// The battle's own caption: the INFO bar with the TIME bar of the side to
// move at its right edge. The screen reads that clock; it never starts it.
TEST_F(StatusDetailTest, CaptionClockReadsTheTimerWithoutRunningIt)
{
    // Player 0 is the side to move and its timer has a limit of 65000 and has not been started;
    // the TIME bar, which is a child of the caption bar, shows that limit as "0:01:05", one minute
    // and five seconds.
    NamingTurnManager turns;
    turns.SetUnits({players[0], players[1]});
    turns.SetCurrentUnitById(0);
    CTimer& timer = players[0]->GetTimer();
    timer.SetTimeLimit(65000);
    ASSERT_FALSE(timer.IsStarted());

    CStatusDetailScene scene;
    scene.SetTurnManager(&turns);
    scene.CreateItems(players[0]);
    ASSERT_NE(scene.GetTimeBar(), nullptr);
    EXPECT_EQ(scene.GetTimeBar()->parentItem(), scene.GetCaptionBar());
    EXPECT_EQ(scene.GetTimeBar()->GetTimer(), &timer);
    EXPECT_EQ(scene.GetTimeBar()->GetText(), QStringLiteral("0:01:05"));
    // Right-aligned on the caption bar, to the pixel.
    EXPECT_NEAR(scene.GetTimeBar()->sceneBoundingRect().right(),
                scene.GetCaptionBar()->sceneBoundingRect().right(), 1.0);
    EXPECT_EQ(scene.GetCaptionBar()->GetText(), QStringLiteral("Player Status"));
    // The bar is not ticking, and clearing the scene leaves the timer unstarted with its limit
    // unchanged.
    EXPECT_FALSE(scene.GetTimeBar()->IsTicking());
    scene.Clear();
    EXPECT_FALSE(timer.IsStarted());
    EXPECT_EQ(timer.GetTimeLimit(), 65000);

    // While a turn runs the bar keeps to the clock; once the timers are
    // stopped the caption is back.
    turns.SetTurnRunning(true);
    scene.CreateItems(players[0], Ship(0, 1));
    EXPECT_EQ(scene.GetCaptionBar()->GetText(), QString());
    turns.SetTimersStopped(true);
    scene.CreateItems(players[0], Ship(0, 1));
    EXPECT_EQ(scene.GetCaptionBar()->GetText(), QStringLiteral("Ship Status"));
}

} // namespace
