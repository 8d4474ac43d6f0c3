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
#include "screens/battle/BattleEndSequence.h"
#include "screens/battle/BattleResultScene.h"
#include "screens/battle/BattleSequence.h"
#include "screens/battle/BattleSequenceOnServer.h"
#include "screens/battle/FleetFormationSequence.h"
#include "screens/battle/GameMapScene.h"
#include "screens/battle/ShipProfileItems.h"
#include "screens/battle/ShipSelectionScene.h"
#include "screens/setup/ArcadeStageScreen.h"
#include "screens/setup/GameOverScreen.h"
#include "screens/setup/PlayerCreationScreen.h"
#include "screens/setup/PlayerSettingsScreen.h"
#include "screens/setup/TitleScreen.h"
#include "tests/screens/kit/ViewInput.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace Marevane::Testing {
namespace {

// Under this seed the local side loses the first stage once and wins the
// rest (six battles), so the run meets a replay as well. A change in the
// computer's play gives another run, with more replays maybe; one that
// takes long calls for another seed.
constexpr std::uint32_t ArcadeSeed = 66;
// A stage is fought until one fleet is gone, forty rounds and more on the
// larger maps: the run goes at 1/1000 of the screens' timing.
constexpr double ArcadePace = 0.001;
// The five stages and the replays of lost ones, with room for a run that
// loses more often; one that needs more is stuck.
constexpr int ArcadeBattleLimit = 15;
constexpr int ArcadeVerdictTimeoutMs = 120000;

// Runs the event loop until the condition holds, waking at each event as
// the program's own loop does: Qt Test's waits sleep 10 ms between rounds,
// and a battle made of millisecond timers crawls under them.
template <class Condition> bool LoopUntil(Condition condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(5);
    while (!condition()) {
        if (clock.elapsed() >= timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

class ArcadeRunTest : public BattleFlowTest {
  protected:
    void SetUp() override
    {
        BattleFlowTest::SetUp();
        ASSERT_TRUE(logFolder.isValid());
        CSystemConfig::GetInstance().LogPath = logFolder.path().toStdWString();
        control->GetMainWindow()->resize(1024, 640);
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
    static void PressWidget(QGraphicsView* view, QWidget* button)
    {
        ASSERT_NE(view, nullptr);
        std::optional<QPointF> at = SceneCentre(button);
        ASSERT_TRUE(at.has_value()) << button->metaObject()->className() << " is not on a scene";
        view->ensureVisible(QRectF(*at, QSizeF(1, 1)));
        // A screen may move its buttons as it scrolls (the result screen keeps them in sight).
        at = SceneCentre(button);
        ASSERT_TRUE(at.has_value());
        ClickInView(view, *at);
    }
    static void PressItem(QGraphicsView* view, const QGraphicsItem* item)
    {
        ASSERT_NE(view, nullptr);
        view->ensureVisible(item);
        ClickInView(view, item);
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
        PressItem(ViewOf(title), title->GetTopList()->GetItems().at(0));
        ASSERT_TRUE(WaitUntil([title] { return title->GetCurrentList() == title->GetModeList(); }));
        CTitleMenu* arcadeButton = title->GetModeList()->GetItems().at(0);
        ASSERT_EQ(arcadeButton->GetMode(), static_cast<std::uint32_t>(GameModeArcade));
        ASSERT_TRUE(WaitUntil([arcadeButton] { return arcadeButton->isVisible(); }));
        Settle();
        PressItem(ViewOf(title), arcadeButton);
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
        PressWidget(ViewOf(settings), settings->GetNextButton());
        ASSERT_TRUE(WaitFor<CPlayerCreationSequence>());

        auto* levels = SceneOf<CComputerLevelScene>(SceneSlot::ComputerLevel);
        ASSERT_NE(levels, nullptr);
        levels->GetLevelBox()->setCurrentIndex(0);
        ASSERT_EQ(levels->GetLevelBox()->currentData().toInt(), static_cast<int>(ComputerAI::ModeVeryEasy));
        PressWidget(ViewOf(levels), levels->GetStartButton());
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
        ASSERT_TRUE(WaitFor<CFleetFormationSequence>());
        formation = qobject_cast<CFleetFormationSequence*>(Current());
        map = SceneOf<CGameMapScene>(SceneSlot::GameMap);
        list = SceneOf<CShipSelectionScene>(SceneSlot::ShipSelection);
        ASSERT_NE(map, nullptr);
        ASSERT_NE(list, nullptr);
        const CBoard* board = control->GetBoard();
        std::vector<CPanel*> sea;
        for (std::uint32_t row = 1; row <= board->GetRows(); ++row)
            for (std::uint32_t column = 1; column <= board->GetColumns(); ++column) {
                CPanel* panel = board->GetPanel(row, column);
                if (panel != nullptr && panel->IsPassable() && panel->GetType() == PanelSea)
                    sea.push_back(panel);
            }
        const ShipType types[] = {ShipTypeBattleship, ShipTypeDestroyer, ShipTypeSubmarine, ShipTypeDestroyer,
                                  ShipTypeSubmarine};
        const auto fleet = static_cast<std::size_t>(Rules()->GetInfo().FleetSize);
        ASSERT_LE(fleet, std::size(types));
        ASSERT_GE(sea.size(), fleet);
        CGameView* mapView = map->GetView();
        ASSERT_NE(mapView, nullptr);
        ASSERT_EQ(player->ShipCount(), 0u);
        for (std::size_t i = 0; i < fleet; ++i) {
            const CShipProfileItem* card = list->GetCard(types[i]);
            ASSERT_NE(card, nullptr);
            PressItem(list->GetView(), card);
            ASSERT_TRUE(map->IsPlacementPending()) << "ship " << i + 1;
            // Spread over the map, a panel apart where the sea allows it.
            CPanel* target = sea[i * (sea.size() / fleet)];
            const CPanelIcon* icon = map->GetPanelIcon(target);
            ASSERT_NE(icon, nullptr);
            mapView->ensureVisible(icon);
            ClickInView(mapView, icon->mapToScene(QRectF(icon->GetRect()).center()));
            ASSERT_EQ(player->ShipCount(), static_cast<std::uint32_t>(i + 1));
        }
        ASSERT_TRUE(list->GetOkButton()->isEnabled());
        PressWidget(list->GetView(), list->GetOkButton());
        ASSERT_TRUE(WaitUntil([this] { return map->GetInputConfirmation()->isVisible(); }));
        Activate(*map);
        PressKey(*map, Qt::Key_Return);
        EXPECT_TRUE(formation->IsConfirmed());
    }

    // The end-of-turn prompts answered with Return, as a player watching
    // the computers would, up to the result screen.
    void PlayToTheVerdict()
    {
        ASSERT_TRUE(WaitFor<CBattleSequenceOnServer>(10000));
        play = qobject_cast<CBattleSequenceOnServer*>(Current());
        auto* battle = qobject_cast<CBattleSequence*>(Manager()->GetPrevSequence());
        ASSERT_NE(battle, nullptr);
        const CTurnManager* turns = battle->GetTurnManager();
        const bool isOver = LoopUntil(
            [this] {
                if (!play.isNull() && Current() == play.data() && map->GetActionConfirmation()->isVisible())
                    PressKey(*map, Qt::Key_Return);
                return qobject_cast<CBattleEndSequence*>(Current()) != nullptr;
            },
            ArcadeVerdictTimeoutMs);
        ASSERT_TRUE(isOver) << "no verdict after " << turns->GetPlayOrder().Round << " rounds";
        ASSERT_TRUE(WaitFor<CBattleEndSequence>());
        EXPECT_TRUE(turns->IsGameDecided());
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

    QTemporaryDir logFolder;
    QObject watcher;
    std::vector<int> path;
    QPointer<CFleetFormationSequence> formation;
    QPointer<CBattleSequenceOnServer> play;
    CGameMapScene* map = nullptr;
    CShipSelectionScene* list = nullptr;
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
        ASSERT_NO_FATAL_FAILURE(PlayToTheVerdict());
        ++battles;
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
            PressWidget(result->GetView(), result->GetExitButton());
            break;
        }
        if (isWon) {
            ASSERT_TRUE(result->IsNextStageShown());
            EXPECT_FALSE(result->IsReplayShown());
            PressWidget(result->GetView(), result->GetNextStageButton());
            ++stage;
            isCaptionDue = true;
        } else {
            // A lost stage is fought again from its fleet formation, without its caption.
            ASSERT_TRUE(result->IsReplayShown());
            EXPECT_FALSE(result->IsNextStageShown());
            PressWidget(result->GetView(), result->GetReplayButton());
            isCaptionDue = false;
        }
    }
    ASSERT_NO_FATAL_FAILURE(EndCredits());
    RecordProperty("outcomes", outcomes);
}

} // namespace
} // namespace Marevane::Testing
