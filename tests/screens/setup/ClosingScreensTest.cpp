#include "gui/ScreenTiming.h"
#include "gui/Widgets.h"
#include "model/Board.h"
#include "model/ScreenCodes.h"
#include "model/ShipFactory.h"
#include "model/UnitFactory.h"
#include "screens/setup/ArcadeStageScreen.h"
#include "screens/setup/GameOverScreen.h"
#include "screens/setup/PlayerCreationScreen.h"
#include "screens/setup/PlayerSettingsScreen.h"
#include "screens/setup/TitleScreen.h"
#include "sound/SoundTypes.h"
#include "tests/screens/setup/ScreensTestSupport.h"
#include "tests/screens/setup/SystemConfigFromMenu.h"

#include <QAbstractAnimation>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Marevane;

namespace {

class ClosingScreensTest : public Testing::ScreensTest {
  protected:
    // Holds back the ticks of the stage captions' clock and of the waits of
    // the game over and the credits while `isHeld`: a caption, the game over
    // or a credits page then stays until a key or until the test lets its
    // time run, however slow the machine, instead of racing the test's steps
    // (a game over gone by itself takes its scene with it).
    class ClockHold : public QObject {
      public:
        explicit ClockHold(ClosingScreensTest& test) : m_test(test) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (!isHeld || event->type() != QEvent::Timer) return false;
            CArcadeStageScene* stage = m_test.Stage();
            auto* gameOver = m_test.SceneOf<CGameOverScene>(SceneSlot::GameOver);
            auto* credits = m_test.SceneOf<CCreditsScene>(SceneSlot::Credits);
            return (stage != nullptr && watched == stage->GetCaptionTimer()) ||
                   (gameOver != nullptr && watched == gameOver->GetTimer()) ||
                   (credits != nullptr && watched == credits->GetTimer());
        }
        bool isHeld = true;

      private:
        ClosingScreensTest& m_test;
    };
    void SetUp() override
    {
        ScreensTest::SetUp();
        QCoreApplication::instance()->installEventFilter(&hold);
    }
    void TearDown() override
    {
        QCoreApplication::instance()->removeEventFilter(&hold);
        ScreensTest::TearDown();
    }

    // Title → Arcade → name → Next → the level → Start: the first stage.
    CArcadeStageSequence* StartArcade(int level)
    {
        Key(Qt::Key_Return);
        Key(Qt::Key_Return);
        EXPECT_TRUE(WaitForType(SequenceType::PlayerSettings));
        Type(QStringLiteral("Tester"));
        Key(Qt::Key_Return);
        EXPECT_TRUE(WaitForType(SequenceType::PlayerCreation));
        auto* levels = SceneOf<CComputerLevelScene>(SceneSlot::ComputerLevel);
        levels->GetLevelBox()->setCurrentIndex(level);
        ShootWindow(QStringLiteral("computer-level"));
        levels->GetStartButton()->click();
        EXPECT_TRUE(WaitForType(SequenceType::ArcadeStage));
        return qobject_cast<CArcadeStageSequence*>(Current());
    }
    CArcadeStageScene* Stage() const { return SceneOf<CArcadeStageScene>(SceneSlot::ArcadeStage); }
    ClockHold hold{*this};

    // The battle of the stage is won: its end asks for the next stage and goes back.
    void WinStage(CArcadeStageSequence* arcade)
    {
        ASSERT_TRUE(WaitForType(SequenceType::FleetFormation, 8000));
        arcade->Update(ScreenCode::Forward);
        Manager()->ReturnTo(arcade);
    }

    static std::string Music(Sound::BgmCode code)
    {
        return "PlayBgm " + std::to_string(static_cast<int>(code));
    }
    Sound::BgmCode PlayingMusic() const
    {
        return static_cast<const Testing::CRecordingSound*>(control->GetSound())->GetPlayingBgm();
    }
    // The last track asked for, empty when none was.
    std::string LastMusic() const
    {
        const auto last = std::find_if(
            log.rbegin(), log.rend(), [](const std::string& call) { return call.rfind("PlayBgm ", 0) == 0; });
        return last != log.rend() ? *last : std::string();
    }

    // The closing screens, each with what it shows while it waits.
    struct ClosingCase {
        const char* name;
        int type;
        SceneSlot slot;
        std::function<const CLogoItem*(CGameOverScene*)> shown;
    };
    // The case's screen pushed with its clock held and the log cleared;
    // its scene once on view, none when it did not come.
    CGameOverScene* Open(const ClosingCase& row)
    {
        hold.isHeld = true;
        log.clear();
        Manager()->Push(CreateSequence(row.type));
        if (!WaitForType(row.type)) return nullptr;
        return SceneOf<CGameOverScene>(row.slot);
    }
    static std::vector<ClosingCase> ClosingCases()
    {
        return {
            {"game over", SequenceType::GameOver, SceneSlot::GameOver,
             [](CGameOverScene* scene) -> const CLogoItem* { return scene->GetLogo(); }},
            {"credits", SequenceType::Credits, SceneSlot::Credits,
             [](CGameOverScene* scene) -> const CLogoItem* {
                 return static_cast<CCreditsScene*>(scene)->GetPages().at(0).at(0);
             }},
        };
    }
};

TEST_F(ClosingScreensTest, AnArcadeRunGoesThroughFiveStagesToTheCreditsAndTheTitle)
{
    CArcadeStageSequence* arcade = StartArcade(5);
    ASSERT_NE(arcade, nullptr);
    EXPECT_EQ(Rules()->GetInfo().ComputerLevel, ComputerAI::ModeExtreme);
    EXPECT_EQ(control->GetUnitFactory()->CountUnits(), 2u);
    for (int stage = 1; stage <= 5; ++stage) {
        SCOPED_TRACE(stage);
        ASSERT_TRUE(WaitForType(SequenceType::ArcadeStage));
        const QString size = QString::number(stage + 4);
        EXPECT_EQ(Stage()->GetTitleText(), QStringLiteral("Stage %1").arg(stage));
        EXPECT_EQ(Stage()->GetCaptionText(), QStringLiteral("Map  ") + size + QStringLiteral("x") + size);
        EXPECT_EQ(Rules()->GetInfo().Map.Size, MapPos(stage + 4, stage + 4));
        EXPECT_EQ(control->GetBoard()->GetMap().Size, MapPos(stage + 4, stage + 4));
        ShootWindow(QStringLiteral("arcade-stage-%1").arg(stage));
        // The first goes on by itself after its caption time; the others by a key.
        hold.isHeld = stage > 1;
        if (stage > 1) Key(Qt::Key_Return);
        WinStage(arcade);
        hold.isHeld = true;
    }
    ASSERT_TRUE(WaitForType(SequenceType::Credits));
    auto* credits = SceneOf<CCreditsScene>(SceneSlot::Credits);
    EXPECT_EQ(credits->GetCurrentPage(), 0u);
    EXPECT_TRUE(Logged("PlayBgm 9"));
    hold.isHeld = false;
    // Page by page, each in its turn, however long a busy machine takes.
    for (unsigned page = 1; page <= 3; ++page)
        ASSERT_TRUE(Testing::WaitUntil([credits, page] { return credits->GetCurrentPage() >= page; }, 10000))
            << "stopped at page " << credits->GetCurrentPage();
    ShootWindow(QStringLiteral("credits-page"));
    ASSERT_TRUE(Testing::WaitUntil([credits] { return credits->IsAtEnd(); }, 10000));
    // After an EXTREME run the secret message closes the roll.
    ASSERT_NE(credits->GetSecretMessage(), nullptr);
    Testing::WaitUntil([credits] { return credits->GetLogo()->opacity() > 0.99; });
    ShootWindow(QStringLiteral("credits-end"));
    ASSERT_TRUE(WaitForType(SequenceType::Title, 5000));
    EXPECT_EQ(Manager()->GetSequenceCount(), 1);
    EXPECT_EQ(control->GetUnitFactory()->CountUnits(), 0u);
}

TEST_F(ClosingScreensTest, ComingBackWithoutAWinShowsTheSameStage)
{
    CArcadeStageSequence* arcade = StartArcade(2);
    Key(Qt::Key_Return);
    ASSERT_TRUE(WaitForType(SequenceType::FleetFormation));
    // Back from the fleet formation: no battle was won.
    Key(Qt::Key_Escape);
    ASSERT_TRUE(WaitForType(SequenceType::ArcadeStage));
    EXPECT_EQ(arcade->GetStage(), 1u);
    EXPECT_EQ(Stage()->GetTitleText(), QStringLiteral("Stage 1"));
}

TEST_F(ClosingScreensTest, ACaptionSkippedTwiceGoesOnOnce)
{
    StartArcade(2);
    QSignalSpy finished(Stage(), &CArcadeStageScene::Finished);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    EXPECT_EQ(finished.count(), 1);
    ASSERT_TRUE(WaitForType(SequenceType::FleetFormation));
    EXPECT_EQ(Manager()->GetSequenceCount(), 5);
}

TEST_F(ClosingScreensTest, ALossEndsOnGameOverAndTheGameIsTornDown)
{
    StartArcade(1);
    Key(Qt::Key_Return);
    ASSERT_TRUE(WaitForType(SequenceType::FleetFormation));
    control->GetBoard()->Resize(8, 8);
    // The battle end of a lost arcade battle puts the game over in its place.
    Manager()->ReplaceWith(CreateSequence(SequenceType::GameOver));
    ASSERT_TRUE(WaitForType(SequenceType::GameOver));
    auto* scene = SceneOf<CGameOverScene>(SceneSlot::GameOver);
    QSignalSpy finished(scene, &CGameOverScene::Finished);
    EXPECT_TRUE(Testing::WaitUntil([scene] { return scene->GetLogo()->opacity() > 0.99; }, 2000))
        << scene->GetLogo()->opacity() << " " << scene->GetLogo()->isVisible() << " " << scene->IsWaiting();
    ShootWindow(QStringLiteral("game-over"));
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    EXPECT_EQ(finished.count(), 1);
    ASSERT_TRUE(WaitForType(SequenceType::Title));
    EXPECT_EQ(Manager()->GetSequenceCount(), 1);
    EXPECT_EQ(control->GetUnitFactory()->CountUnits(), 0u);
    EXPECT_EQ(control->GetBoard()->GetMap().Size, MapPos(5, 5));
    EXPECT_EQ(Rules()->GetInfo().Map.Size, MapPos(5, 5));
    EXPECT_EQ(Rules()->GetInfo().Rule, GameModeArcade);
}

TEST_F(ClosingScreensTest, TheCreditsEndOnceAndStartAtTheirFirstPageEachTime)
{
    Rules()->GetInfo().ComputerLevel = ComputerAI::ModeVeryHard;
    for (int roll = 0; roll < 2; ++roll) {
        SCOPED_TRACE(roll);
        hold.isHeld = true;
        Manager()->Push(CreateSequence(SequenceType::Credits));
        ASSERT_TRUE(WaitForType(SequenceType::Credits));
        auto* credits = SceneOf<CCreditsScene>(SceneSlot::Credits);
        const QPointer<CCreditsScene> shown(credits); // the pool may let it go after the roll
        EXPECT_EQ(credits->GetCurrentPage(), 0u);
        QSignalSpy finished(credits, &CCreditsScene::Finished);
        hold.isHeld = false;
        // The roll page by page, each in its turn, however long a busy
        // machine takes to draw them; then its end.
        const auto pages = static_cast<unsigned>(credits->GetPages().size());
        for (unsigned page = 1; page <= pages; ++page)
            ASSERT_TRUE(
                Testing::WaitUntil([credits, page] { return credits->GetCurrentPage() >= page; }, 10000))
                << "stopped at page " << credits->GetCurrentPage();
        ASSERT_TRUE(Testing::WaitUntil([credits] { return credits->IsAtEnd(); }, 10000));
        EXPECT_EQ(credits->GetSecretMessage(), nullptr);
        ASSERT_TRUE(WaitForType(SequenceType::Title));
        // No second end after the roll: its wait and fades run out first
        // (its timer is a member, not a child a timer wait would see).
        ASSERT_TRUE(Testing::WaitUntil([&shown] {
            return shown.isNull() ||
                   (!shown->IsWaiting() && shown->findChildren<QAbstractAnimation*>().isEmpty());
        }));
        EXPECT_EQ(finished.count(), 1);
    }
}

// The game over or the credits come to their end while System Config,
// opened from the menu, is on view: Config stays, with the music playing
// under it, and closing it leads to the title the screen was leaving for.
TEST_F(ClosingScreensTest, AClosingScreenEndedUnderSystemConfigGoesToTheTitleWhenConfigCloses)
{
    for (const ClosingCase& row : ClosingCases()) {
        SCOPED_TRACE(row.name);
        CGameOverScene* scene = Open(row);
        ASSERT_NE(scene, nullptr);
        QSignalSpy finished(scene, &CGameOverScene::Finished);
        CSystemConfigScene* config = Testing::OpenSystemConfigFromMenu(*control);
        ASSERT_NE(config, nullptr);
        const QPointer<CGameSequence> configScreen = Current();
        ASSERT_TRUE(Testing::WaitPastSystemConfigMusicStep());
        const Sound::BgmCode underConfig = PlayingMusic();
        ASSERT_NE(underConfig, Sound::BgmNone);
        const auto configMusic = static_cast<std::ptrdiff_t>(log.size());

        // The screen's time runs out behind Config.
        hold.isHeld = false;
        ASSERT_TRUE(Testing::WaitUntil([&finished] { return finished.count() > 0; }, 30000));
        ASSERT_TRUE(Idle());
        EXPECT_EQ(Current(), configScreen.data());
        EXPECT_TRUE(Manager()->HasWaitingChange());
        EXPECT_EQ(std::count(log.begin() + configMusic, log.end(), std::string("StopBgm")), 0)
            << "the music under Config was stopped";
        EXPECT_EQ(PlayingMusic(), underConfig);

        ASSERT_NO_FATAL_FAILURE(Testing::PressSystemConfigCancel(config));
        ASSERT_TRUE(WaitForType(SequenceType::Title));
        EXPECT_EQ(Manager()->GetSequenceCount(), 1);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(LastMusic(), Music(Sound::BgmTheme));
    }
}

// System Config opened and closed while the game over logo or a credits
// page is shown: the screen goes on from where it was, with its music and
// the keys back, and Return still ends it once.
TEST_F(ClosingScreensTest, AClosingScreenGoesOnWhereItWasWhenSystemConfigClosesBeforeItsEnd)
{
    for (const ClosingCase& row : ClosingCases()) {
        SCOPED_TRACE(row.name);
        CGameOverScene* scene = Open(row);
        ASSERT_NE(scene, nullptr);
        const CLogoItem* shown = row.shown(scene);
        ASSERT_TRUE(Testing::WaitUntil([&] { return shown->opacity() > 0.99 && scene->IsWaiting(); }));
        const std::string music = LastMusic();
        QSignalSpy finished(scene, &CGameOverScene::Finished);

        CSystemConfigScene* config = Testing::OpenSystemConfigFromMenu(*control);
        ASSERT_NE(config, nullptr);
        ASSERT_TRUE(Testing::WaitPastSystemConfigMusicStep());
        ASSERT_NO_FATAL_FAILURE(Testing::PressSystemConfigCancel(config));
        ASSERT_TRUE(WaitForType(row.type));
        Testing::Settle();
        EXPECT_TRUE(shown->isVisible());
        EXPECT_GT(shown->opacity(), 0.99);
        if (auto* credits = qobject_cast<CCreditsScene*>(scene)) {
            EXPECT_EQ(credits->GetCurrentPage(), 0u);
            // The credits' music went on under Config.
            EXPECT_EQ(LastMusic(), music);
            EXPECT_FALSE(Logged(Music(Sound::BgmRelaxation)));
            EXPECT_EQ(PlayingMusic(), Sound::BgmSymphonyFinale);
        }
        EXPECT_TRUE(scene->IsWaiting());

        Key(Qt::Key_Return);
        ASSERT_TRUE(WaitForType(SequenceType::Title));
        EXPECT_EQ(finished.count(), 1);
    }
}

// A closing screen's wait starts with the fade of its logo. A machine that
// stalls past the wait before the fade has taken a step still sees the logo
// fully shown before the screen ends: here the wait comes due at once, at a
// factor that makes it shorter than a step of the animation clock.
class ClosingLogoTest : public Testing::ShellTest {
  protected:
    void SetUp() override
    {
        Testing::ShellTest::SetUp();
        ScreenTiming::SetScale(0.0001);
    }
    void TearDown() override
    {
        ScreenTiming::SetScale(0.0);
        Testing::ShellTest::TearDown();
    }
};

TEST_F(ClosingLogoTest, TheScreenEndsOnlyOnceItsLogoIsFullyShown)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<CGameOverScene>()> make;
    } table[] = {
        {"game over", [] { return std::make_unique<CGameOverScene>(); }},
        // Its eight pages first, then the end picture.
        {"credits", [] { return std::make_unique<CCreditsScene>(); }},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<CGameOverScene> scene = row.make();
        scene->SetUp();
        std::vector<double> shownAtEnd;
        QObject::connect(scene.get(), &CGameOverScene::Finished, scene.get(),
                         [&shownAtEnd, logo = scene->GetLogo()] { shownAtEnd.push_back(logo->opacity()); });
        scene->StartShowing();
        ASSERT_TRUE(Testing::WaitUntil([&shownAtEnd] { return !shownAtEnd.empty(); }));
        EXPECT_GT(shownAtEnd.front(), 0.99);
        // Once its clock and fades have run out, it has ended once.
        ASSERT_TRUE(Testing::WaitUntil([&scene] {
            return !scene->IsWaiting() && scene->findChildren<QAbstractAnimation*>().isEmpty();
        }));
        EXPECT_EQ(shownAtEnd.size(), 1u);
    }
}

} // namespace
