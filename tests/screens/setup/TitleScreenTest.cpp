/*
 * Drives the title screen through the real screen flow that ScreensTest builds: keys go to
 * whatever holds the focus, mouse moves and clicks go to the scene's view, and each outcome is
 * read from the sequence manager, the game rules, the sound log and pictures of the window. Most
 * tests start on the title that SetUp has already waited for. TitleNotYetUpTest leaves Init to the
 * test itself, so that keys can arrive before the title exists. The last two tests check layout
 * from CTitleView's static BackgroundRect and the scene's AdjustViewPosition.
 */
#include "screens/setup/TitleScreen.h"
#include "screens/setup/PlayerSettingsScreen.h"
#include "tests/screens/kit/ViewInput.h"
#include "tests/screens/setup/ScreensTestSupport.h"
#include "tests/screens/setup/SystemConfigFromMenu.h"

#include <QSignalSpy>
#include <QWindow>

#include <algorithm>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

class TitleScreenTest : public Testing::ScreensTest {
  protected:
    // Null until the title has been made; the keys-before-the-title test relies on this.
    CTitleScene* Scene() const { return SceneOf<CTitleScene>(SceneSlot::Title); }
    // The button that has the focus, as its index in the current list.
    int FocusedIndex() const
    {
        // Reads whichever list is current, so after a list change the index refers to the new
        // list's buttons.
        const auto& items = Scene()->GetCurrentList()->GetItems();
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i)->hasFocus()) return i;
        }
        // Returned when no button in the current list has the focus, so a check against 0 or 1
        // fails rather than passing by chance.
        return -1;
    }
};

TEST_F(TitleScreenTest, TheKeyboardReachesASingleMatchAndTheModeIsStoredBeforeThePlayerSettings)
{
    ASSERT_NE(Scene(), nullptr);
    EXPECT_TRUE(Logged("PlayBgm 1"));
    ShootWindow(QStringLiteral("title"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Scene()->GetCurrentList(), Scene()->GetModeList());
    EXPECT_EQ(FocusedIndex(), 0);
    ShootWindow(QStringLiteral("title-modes"));
    Key(Qt::Key_Down);
    EXPECT_EQ(FocusedIndex(), 1);
    Key(Qt::Key_Return);
    EXPECT_EQ(Scene()->GetCurrentList(), Scene()->GetVersusList());

    // Escape goes back to the mode list at the button it was left on.
    log.clear();
    Key(Qt::Key_Escape);
    EXPECT_EQ(Scene()->GetCurrentList(), Scene()->GetModeList());
    EXPECT_EQ(FocusedIndex(), 1);
    EXPECT_TRUE(Logged("PlaySe 3"));
    Key(Qt::Key_Return);
    // The rules are set to arcade on a 7 by 7 map just before the last Return, so the checks below
    // show that choosing the match overwrites them.
    Rules()->SetRule(GameModeArcade, MapPos(7, 7));
    Key(Qt::Key_Return);
    ASSERT_TRUE(WaitForType(SequenceType::PlayerSettings));
    EXPECT_EQ(Rules()->GetInfo().Rule, GameModeVersus | GameModeSingle);
    EXPECT_EQ(Rules()->GetInfo().Map.Size, MapPos(5, 5));
    EXPECT_TRUE(Logged("StopBgm"));
}

// Escape at the top level has no list to go back to, so the current list stays the top list.
TEST_F(TitleScreenTest, EscapeOnTheTopListChangesNothingAndTheChordOpensTheDeathMatchList)
{
    Key(Qt::Key_Escape);
    EXPECT_EQ(Scene()->GetCurrentList(), Scene()->GetTopList());
    EXPECT_TRUE(Scene()->GetTopList()->isVisible());

    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    Key(Qt::Key_D, chord);
    EXPECT_EQ(Scene()->GetCurrentList(), Scene()->GetDeathMatchList());
    // A second chord leaves the death match list in place instead of toggling back.
    Key(Qt::Key_D, chord);
    EXPECT_EQ(Scene()->GetCurrentList(), Scene()->GetDeathMatchList());
    ShootWindow(QStringLiteral("title-death-match"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Scene()->GetCurrentList(), Scene()->GetDeathMatchModeList());
    Key(Qt::Key_Return);
    ASSERT_TRUE(WaitForType(SequenceType::PlayerSettings));
    // A death match is fought at the strongest level on a 3 by 3 map.
    EXPECT_EQ(Rules()->GetInfo().Rule, 0x4Cu);
    EXPECT_EQ(Rules()->GetInfo().Map.Size, MapPos(3, 3));
    EXPECT_EQ(Rules()->GetInfo().ComputerLevel, ComputerAI::ModeExtreme);
}

TEST_F(TitleScreenTest, SystemConfigurationLeavesTheRulesAloneAndPlaysItsMusic)
{
    Rules()->SetRule(GameModeArcade, MapPos(6, 6));
    // Counts MenuSelected emissions, so the test can check that one Return sends exactly one
    // selection.
    QSignalSpy selected(Scene(), &CTitleScene::MenuSelected);
    Key(Qt::Key_Return);
    // Three Downs from the first mode button reach the entry that leads to System Config, as the
    // wait below confirms.
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Down);
    log.clear();
    Key(Qt::Key_Return);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<MessageCode>(), 13);
    // The rules set before the choice survive, so this entry does not write them.
    EXPECT_EQ(Rules()->GetInfo().Rule, GameModeArcade);
    EXPECT_EQ(Rules()->GetInfo().Map.Size, MapPos(6, 6));
    ASSERT_TRUE(WaitForType(SequenceType::SystemConfig));
    EXPECT_TRUE(Logged("PlayBgm 2"));
    // The title's switch is the one: Config's own step finds the track playing and leaves it.
    ASSERT_TRUE(WaitPastSystemConfigMusicStep());
    ASSERT_EQ(Current()->GetType(), SequenceType::SystemConfig);
    EXPECT_EQ(static_cast<const CRecordingSound*>(control->GetSound())->GetPlayingBgm(),
              Sound::BgmRelaxation);
    // Counting rather than Logged shows that the track was started only once across the title's
    // switch and Config's own step.
    EXPECT_EQ(std::count(log.begin(), log.end(), "PlayBgm 2"), 1);
}

TEST_F(TitleScreenTest, AfterAGameTheTitleIsBackOnTheListLeftAndReturnShowsTheButtonBeforeChoosing)
{
    // Start, then Down and Return to open the versus list, then its second button to reach player
    // settings.
    Key(Qt::Key_Return);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    ASSERT_EQ(Scene()->GetCurrentList(), Scene()->GetVersusList());
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    ASSERT_TRUE(WaitForType(SequenceType::PlayerSettings));

    // As the result screen's Exit leaves a game.
    Manager()->ReturnTo(0);
    ASSERT_TRUE(WaitForType(SequenceType::Title));
    EXPECT_EQ(Scene()->GetCurrentList(), Scene()->GetVersusList());
    EXPECT_TRUE(Scene()->GetVersusList()->isVisible());
    EXPECT_FALSE(Scene()->GetTopList()->isVisible());
    // The first Return shows the button the keys were left on and chooses nothing.
    Key(Qt::Key_Return);
    // The keys are shown on the versus list's second button, the one chosen before the game.
    EXPECT_EQ(FocusedIndex(), 1);
    ASSERT_TRUE(Idle());
    // One sequence, still the title: the first Return only showed the button and pushed nothing.
    EXPECT_EQ(Manager()->GetSequenceCount(), 1);
    EXPECT_EQ(Current()->GetType(), SequenceType::Title);
    ShootWindow(QStringLiteral("title-after-a-game"));
    Key(Qt::Key_Escape);
    EXPECT_EQ(Scene()->GetCurrentList(), Scene()->GetModeList());
    EXPECT_EQ(FocusedIndex(), 1);
    // Up from the remembered index 1 reaches Arcade at index 0, which the final rule check
    // confirms.
    Key(Qt::Key_Up);
    EXPECT_EQ(FocusedIndex(), 0);
    Key(Qt::Key_Return);
    ASSERT_TRUE(WaitForType(SequenceType::PlayerSettings));
    EXPECT_EQ(Rules()->GetInfo().Rule, GameModeArcade);
}

// Back from a mode chosen with the mouse, the pointer resting on one button
// and the keys on another: the keyboard's frame stands around one button
// only, the one Return chooses.
TEST_F(TitleScreenTest, BackFromAModeOneButtonShowsTheKeyboardFrame)
{
    CGameView* view = Scene()->GetView();
    const QList<CTitleMenu*>& modes = Scene()->GetModeList()->GetItems();
    CTitleMenu* arcade = modes.at(0);
    CTitleMenu* versus = modes.at(1);
    Key(Qt::Key_Return);
    Key(Qt::Key_Down);
    // After Down the keyboard mark is on Versus while the pointer is about to rest on Arcade, so
    // the two marks sit on different buttons.
    ASSERT_TRUE(versus->IsKeyed());
    MoveInView(view, arcade->sceneBoundingRect().center(), Qt::NoButton);
    ClickInView(view, arcade);
    ASSERT_TRUE(WaitForType(SequenceType::PlayerSettings));
    auto* settings = SceneOf<CPlayerSettingsScene>(SceneSlot::PlayerSettings);
    const std::optional<QPointF> exit = SceneCentre(settings->GetExitButton());
    ASSERT_TRUE(exit.has_value());
    ClickInView(settings->GetView(), *exit);
    ASSERT_TRUE(WaitForType(SequenceType::Title));

    // The pointer is placed over Arcade again after the return, recreating the hover with the keys
    // left on Versus.
    MoveInView(view, arcade->sceneBoundingRect().center(), Qt::NoButton);
    Key(Qt::Key_Return);
    const QImage picture = Shoot(view, QStringLiteral("title-back-from-arcade"));
    // The frame's line, in the view's picture.
    const auto framePixels = [&picture, view](const CTitleMenu* button) {
        // Maps the button's scene rectangle into view pixels and clips it to the picture, so
        // pixelColor is never asked for a point outside the image.
        const QRect area = view->mapFromScene(button->sceneBoundingRect()).boundingRect() & picture.rect();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += picture.pixelColor(x, y) == QColor(255, 210, 90) ? 1 : 0;
        return count;
    };
    for (const CTitleMenu* button : modes) {
        const bool isVersus = button == versus;
        SCOPED_TRACE(modes.indexOf(const_cast<CTitleMenu*>(button)));
        EXPECT_EQ(button->IsKeyed(), isVersus);
        EXPECT_EQ(button->IsFramed(), isVersus);
        if (isVersus)
            EXPECT_GT(framePixels(button), button->rect().width());
        else
            EXPECT_EQ(framePixels(button), 0);
    }
    // The pointer still lights its own button.
    EXPECT_TRUE(arcade->IsHighlighted());
    // Return chooses the keyed button, Versus, and not Arcade under the pointer.
    Key(Qt::Key_Return);
    EXPECT_EQ(Scene()->GetCurrentList(), Scene()->GetVersusList());
}

TEST_F(TitleScreenTest, ArrangingAListAgainKeepsOneClickOneSignal)
{
    CTitleMenuList* list = Scene()->GetVersusList();
    QSignalSpy clicked(list, &CTitleMenuList::Clicked);
    // Arranging twice before a single activation; a count of one shows the items still reach
    // Clicked once each.
    list->Arrange();
    list->Arrange();
    list->GetItems().first()->Activate();
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(TitleScreenTest, ADoubleActivationPushesOneScreen)
{
    Key(Qt::Key_Return);
    CTitleMenu* arcade = Scene()->GetModeList()->GetItems().first();
    // Two activations before the change; two sequences, the title and player settings, show that
    // only one push happened.
    arcade->Activate();
    arcade->Activate();
    ASSERT_TRUE(WaitForType(SequenceType::PlayerSettings));
    EXPECT_EQ(Manager()->GetSequenceCount(), 2);
}

TEST_F(TitleScreenTest, InEveryWindowShapeTheMenusStandOnTheSeaBelowTheShipsAndInTheView)
{
    // The ships sit on the picture's horizon, 340 of its 600 rows down.
    constexpr int Horizon = 340;
    const QSize picture = CTitleView::PictureSize();
    // The Horizon constant counts rows of a 600-row picture, so the picture size is pinned first.
    ASSERT_EQ(picture, QSize(720, 600));
    CTitleScene* scene = Scene();
    for (const QSize size :
         {QSize(720, 601), QSize(1023, 601), QSize(1200, 829), QSize(1280, 939), QSize(900, 1000)}) {
        SCOPED_TRACE(size.width());
        scene->AdjustViewPosition(size);
        const QRect drawn = CTitleView::BackgroundRect(size, picture);
        // Scales the picture row to the drawn background; for example a drawn rectangle of (0,
        // -300, 1440, 1200) puts the horizon at -300 + 340 * 1200 / 600 = 380.
        const int horizon = drawn.top() + Horizon * drawn.height() / picture.height();
        for (const CTitleMenuList* list : {scene->GetTopList(), scene->GetModeList(), scene->GetVersusList(),
                                           scene->GetDeathMatchList(), scene->GetDeathMatchModeList()}) {
            const QRectF rect = list->mapRectToScene(list->rect());
            EXPECT_GT(rect.top(), horizon) << rect.top();
            EXPECT_LE(rect.bottom(), size.height()) << rect.bottom();
            // Each list is centred across the window to within one pixel.
            EXPECT_NEAR(rect.center().x(), size.width() / 2.0, 1);
        }
    }
}

// The window is up before the title: the first fade still covers an empty
// screen, and on a slow machine a player's keys come in then.
class TitleNotYetUpTest : public TitleScreenTest {
  protected:
    // Skips Init and the wait for Idle, so the test can act before the title exists.
    void SetUp() override
    {
        Testing::AppTest::SetUp();
        // Sound effects are dropped here; previousPlayer is still kept so the inherited TearDown
        // puts the old player back.
        previousPlayer = SetSoundEffectPlayer([](Sound::SeCode, bool) {});
        control = std::make_unique<CGameControl>(WithStandIns(Setup::MakeScreens()),
                                                 std::make_unique<Testing::CRecordingSound>(&log));
    }
};

TEST_F(TitleNotYetUpTest, KeysTypedBeforeTheTitleIsMadeReachItInOrder)
{
    control->Init();
    QApplication::setActiveWindow(control->GetMainWindow());
    QWindow* window = control->GetMainWindow()->windowHandle();
    ASSERT_NE(window, nullptr);
    // Init has run, yet the title scene does not exist yet.
    ASSERT_EQ(Scene(), nullptr);
    // Start, Versus, Single Match, through the window as the display sends them.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Return, Qt::Key_Return})
        QTest::keyClick(window, key);
    ASSERT_TRUE(WaitForType(SequenceType::PlayerSettings));
    EXPECT_EQ(Rules()->GetInfo().Rule, GameModeVersus | GameModeSingle);
    // Two sequences: the queued keys caused one push, to player settings.
    EXPECT_EQ(Manager()->GetSequenceCount(), 2);
}

TEST(TitleViewTest, TheBackgroundCoversTheViewKeepingItsShape)
{
    // Wider row: factors 1440/720 = 2 and 600/600 = 1; the larger one gives 1440 by 1200, and
    // (1200 - 600) / 2 cut above gives top -300. Much smaller row: factors 0.5 and 1/3 give 360 by
    // 300 with top -50.
    const struct {
        QSize exposed;
        QSize picture;
        QRect drawn;
    } table[] = {
        {{720, 600}, {720, 600}, {0, 0, 720, 600}},       // as it is
        {{1440, 600}, {720, 600}, {0, -300, 1440, 1200}}, // wider: grown by the larger factor, cut evenly
        {{720, 1200}, {720, 600}, {-360, 0, 1440, 1200}}, // taller: the same across
        {{710, 590}, {720, 600}, {-5, -5, 720, 600}},     // a little smaller: unscaled, centred
        {{360, 200}, {720, 600}, {0, -50, 360, 300}},     // much smaller: shrunk, centred
    };
    for (const auto& row : table) {
        // The exposed width is streamed so that a failure shows which row it came from.
        EXPECT_EQ(CTitleView::BackgroundRect(row.exposed, row.picture), row.drawn) << row.exposed.width();
    }
}

} // namespace
