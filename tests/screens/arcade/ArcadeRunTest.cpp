// A whole arcade run in the real screen flow, met as a player meets it:
// Arcade Mode chosen on the title with the mouse, the Command Mode set to
// Auto and the easiest level chosen, then each stage's caption, the fleet
// placed by mouse clicks, a battle the computer plays on both sides and the
// result screen, up to the credits after the fifth stage and back to the
// title. A lost stage is fought again through Replay, as a player would.
#include "tests/screens/battleflow/BattleFlowFixture.h"

#include "gui/Popups.h"
#include "gui/SelectionList.h"
#include "gui/Widgets.h"
#include "model/Random.h"
#include "model/TurnManager.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/panes/ShipProfileItems.h"
#include "screens/battle/panes/ShipSelectionScene.h"
#include "screens/battle/sequences/BattleEndSequence.h"
#include "screens/battle/sequences/BattleResultScene.h"
#include "screens/battle/sequences/BattleSequence.h"
#include "screens/battle/sequences/BattleSequenceOnServer.h"
#include "screens/battle/sequences/FleetFormationSequence.h"
#include "screens/setup/ArcadeStageScreen.h"
#include "screens/setup/GameOverScreen.h"
#include "screens/setup/PlayerCreationScreen.h"
#include "screens/setup/PlayerSettingsScreen.h"
#include "screens/setup/TitleScreen.h"
#include "tests/screens/kit/ViewInput.h"

#include <QComboBox>
#include <QPointer>

#include <algorithm>
#include <string>
#include <vector>

namespace Marevane::Testing {
namespace {

// Under this seed the local side loses the first stage, wins it on the
// replay and wins the rest (six battles), so the run meets a replay as well.
// Both sides play at the level chosen, so a lost fifth stage (which has no
// replay) ends the run on the game over screen instead: a change in the
// computer's play that gives such a run, or one that takes long, calls for
// another seed.
constexpr std::uint32_t ArcadeSeed = 1;
// A stage is fought until one fleet is gone, forty rounds and more on the
// larger maps: the run goes at 1/1000 of the screens' timing.
constexpr double ArcadePace = 0.001;
// The five stages and the replays of lost ones, with room for a run that
// loses more often; one that needs more is stuck.
constexpr int ArcadeBattleLimit = 15;
constexpr int ArcadeVerdictTimeoutMs = 120000;

class ArcadeRunTest : public PlayedBattleTest {
  protected:
    void SetUp() override
    {
        PlayedBattleTest::SetUp();
        // Every screen the run stands on, in order.
        const auto note = [this] {
            if (Current() != nullptr) path.push_back(Current()->GetType());
        };
        QObject::connect(Manager(), &CSequenceManager::NewSequenceSet, &watcher, note);
        QObject::connect(Manager(), &CSequenceManager::SequenceChanged, &watcher, note);
    }
    bool IsOnPath(int type) const { return std::find(path.begin(), path.end(), type) != path.end(); }

    static QGraphicsView* ViewOf(const QGraphicsScene* scene)
    {
        return scene->views().isEmpty() ? nullptr : scene->views().first();
    }
    static void ClickMiddle(QGraphicsView* view)
    {
        ClickInView(view, view->mapToScene(view->viewport()->rect().center()));
    }

    // Title → Start → Arcade Mode → a name with the Command Mode on Auto →
    // Next → the easiest level → Start: the first stage's caption.
    void StartArcadeOnAuto()
    {
        auto* title = SceneOf<CTitleScene>(SceneSlot::Title);
        ASSERT_NE(title, nullptr);
        ASSERT_EQ(Current()->GetType(), SequenceType::Title);
        Press(ViewOf(title), title->GetTopList()->GetItems().at(0));
        ASSERT_TRUE(WaitUntil([title] { return title->GetCurrentList() == title->GetModeList(); }));
        CTitleMenu* arcadeButton = title->GetModeList()->GetItems().at(0);
        ASSERT_EQ(arcadeButton->GetMode(), static_cast<std::uint32_t>(GameModeArcade));
        ASSERT_TRUE(WaitUntil([arcadeButton] { return arcadeButton->isVisible(); }));
        Settle();
        Press(ViewOf(title), arcadeButton);
        ASSERT_TRUE(WaitFor<CPlayerSettingsSequence>());
        EXPECT_EQ(Rules()->GetInfo().Rule, GameModeArcade);

        auto* settings = SceneOf<CPlayerSettingsScene>(SceneSlot::PlayerSettings);
        ASSERT_NE(settings, nullptr);
        settings->GetNameBox()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(settings->GetNameBox(), QStringLiteral("Tester"));
        QComboBox* mode = settings->GetCommandModeBox();
        ASSERT_TRUE(mode->isVisible());
        mode->setCurrentIndex(mode->findData(static_cast<int>(UnitAuto)));
        ASSERT_EQ(mode->currentText(), QStringLiteral("Auto"));
        Press(ViewOf(settings), settings->GetNextButton());
        ASSERT_TRUE(WaitFor<CPlayerCreationSequence>());

        auto* levels = SceneOf<CComputerLevelScene>(SceneSlot::ComputerLevel);
        ASSERT_NE(levels, nullptr);
        levels->GetLevelBox()->setCurrentIndex(0);
        ASSERT_EQ(levels->GetLevelBox()->currentData().toInt(), static_cast<int>(ComputerAI::ModeVeryEasy));
        Press(ViewOf(levels), levels->GetStartButton());
        ASSERT_TRUE(WaitFor<CArcadeStageSequence>());
        EXPECT_EQ(Rules()->GetInfo().ComputerLevel, ComputerAI::ModeVeryEasy);
        player = Units()->GetLocalUnit();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->GetUnitType(), static_cast<std::uint32_t>(UnitAuto));
        EXPECT_EQ(Units()->CountUnits(), 2u);
    }

    // The stage's caption with its map, cut short by a click, leads to the
    // fleet formation.
    void PassCaption(int stage)
    {
        // At a fast pace the caption may already have gone on by itself.
        ASSERT_TRUE(WaitUntil([] {
            return Current() != nullptr && (Current()->GetType() == SequenceType::ArcadeStage ||
                                            Current()->GetType() == SequenceType::FleetFormation);
        }));
        auto* caption = SceneOf<CArcadeStageScene>(SceneSlot::ArcadeStage);
        ASSERT_NE(caption, nullptr);
        const auto size = static_cast<std::uint32_t>(stage + 4);
        EXPECT_EQ(caption->GetTitleText(), QStringLiteral("Stage %1").arg(stage));
        EXPECT_EQ(caption->GetCaptionText(), QStringLiteral("Map  %1x%1").arg(size));
        EXPECT_EQ(Rules()->GetInfo().Map.Size, MapPos(size, size));
        EXPECT_EQ(control->GetBoard()->GetRows(), size);
        if (Current()->GetType() == SequenceType::ArcadeStage && caption->IsShowing()) {
            QGraphicsView* view = ViewOf(caption);
            ASSERT_NE(view, nullptr);
            ClickMiddle(view);
        }
    }

    // A card of the ship list clicked, then a free sea panel of the map,
    // for each ship of the fleet; OK and the confirmation.
    void PlaceFleetByMouse()
    {
        ASSERT_NO_FATAL_FAILURE(WaitForFormation());
        const std::vector<CPanel*> sea = OpenSeaPanels();
        const auto fleet = static_cast<std::size_t>(Rules()->GetInfo().FleetSize);
        ASSERT_GE(sea.size(), fleet);
        ASSERT_EQ(player->ShipCount(), 0u);
        // Spread over the map, a panel apart where the sea allows it.
        std::vector<CPanel*> targets;
        for (std::size_t i = 0; i < fleet; ++i) targets.push_back(sea[i * (sea.size() / fleet)]);
        PlayedBattleTest::PlaceFleetByMouse(targets, fleet, PanelReach::ScrollTo);
    }

    // The credits roll, ended by a click while a page stands, leads back
    // to the title with the run's sides gone.
    void EndCredits()
    {
        ASSERT_TRUE(
            WaitUntil([] { return Current() != nullptr && Current()->GetType() == SequenceType::Credits; }));
        EXPECT_TRUE(Logged("PlayBgm " + std::to_string(Sound::BgmSymphonyFinale)));
        auto* credits = SceneOf<CCreditsScene>(SceneSlot::Credits);
        ASSERT_NE(credits, nullptr);
        QGraphicsView* view = ViewOf(credits);
        ASSERT_NE(view, nullptr);
        const bool isAtTitle = LoopUntil(
            [view] {
                if (Current() != nullptr && Current()->GetType() == SequenceType::Credits) ClickMiddle(view);
                return Manager()->GetCurrentIndex() == 0 && !Manager()->IsChanging();
            },
            20000);
        ASSERT_TRUE(isAtTitle);
        ASSERT_TRUE(Idle());
        EXPECT_FALSE(IsOnPath(SequenceType::GameOver));
        EXPECT_EQ(Current()->GetType(), SequenceType::Title);
        EXPECT_EQ(Units()->CountUnits(), 0u);
        EXPECT_EQ(control->GetBoard()->GetRows(), 5u);
    }

    QObject watcher;
    std::vector<int> path;
};

TEST_F(ArcadeRunTest, OnAutoTheRunGoesThroughTheFiveStagesBattlesToTheCredits)
{
    ScopedTimeScale pace(ArcadePace);
    SeedRandom(ArcadeSeed);
    ASSERT_NO_FATAL_FAILURE(StartArcadeOnAuto());
    int stage = 1;
    int battles = 0;
    bool isCaptionDue = true;
    std::string outcomes;
    for (;;) {
        ASSERT_LT(battles, ArcadeBattleLimit)
            << "the run is stuck at stage " << stage << " after " << outcomes;
        SCOPED_TRACE(testing::Message() << "stage " << stage << ", battle " << battles + 1);
        if (isCaptionDue) {
            ASSERT_NO_FATAL_FAILURE(PassCaption(stage));
        }
        ASSERT_NO_FATAL_FAILURE(PlaceFleetByMouse());
        // The stage's caption comes before its first battle only.
        EXPECT_EQ(IsOnPath(SequenceType::ArcadeStage), isCaptionDue);
        path.clear();
        ASSERT_NO_FATAL_FAILURE(PlayToTheVerdict(ArcadeVerdictTimeoutMs));
        ++battles;
        // The rival as well as the player's side played at the level chosen.
        for (const CUnit* unit : Units()->GetPlayingUnits())
            EXPECT_EQ(unit->GetLevel(), ComputerAI::ModeVeryEasy);
        // A replay is fought on the same stage's map.
        EXPECT_EQ(control->GetBoard()->GetMap().Id, static_cast<std::uint32_t>(stage));
        auto* result = SceneOf<CBattleResultScene>(SceneSlot::BattleResult);
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(result->IsArcadeMode());
        const bool isWon = player->GetStatistics(0)[StatVictory] != 0;
        outcomes += isWon ? 'W' : 'L';
        if (isWon && stage == 5) {
            // No stage is left: Exit closes the run with the credits.
            EXPECT_FALSE(result->IsNextStageShown());
            EXPECT_FALSE(result->IsReplayShown());
            Press(result->GetView(), result->GetExitButton());
            break;
        }
        if (isWon) {
            ASSERT_TRUE(result->IsNextStageShown());
            EXPECT_FALSE(result->IsReplayShown());
            Press(result->GetView(), result->GetNextStageButton());
            ++stage;
            isCaptionDue = true;
        } else {
            // A lost stage is fought again from its fleet formation, without its caption.
            ASSERT_TRUE(result->IsReplayShown());
            EXPECT_FALSE(result->IsNextStageShown());
            Press(result->GetView(), result->GetReplayButton());
            isCaptionDue = false;
        }
    }
    ASSERT_NO_FATAL_FAILURE(EndCredits());
    RecordProperty("outcomes", outcomes);
}

} // namespace
} // namespace Marevane::Testing
