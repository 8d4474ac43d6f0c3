// The battle screens in the real screen flow: game control with the set-up
// and battle screens, a sound control that writes down the calls, and two
// sides (the player and the computer) with fleets on a 5 by 5 map.
#pragma once

#include "app/GameControl.h"
#include "app/MainWindow.h"
#include "app/SequenceMakers.h"
#include "app/SequenceManager.h"
#include "gui/Popups.h"
#include "gui/SelectionList.h"
#include "gui/Widgets.h"
#include "model/Board.h"
#include "model/GameEdit.h"
#include "model/Panel.h"
#include "model/Random.h"
#include "model/ShipFactory.h"
#include "model/Timer.h"
#include "model/TurnManager.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "model/settings/SystemConfig.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/battle/panes/ShipProfileItems.h"
#include "screens/battle/panes/ShipSelectionScene.h"
#include "screens/battle/sequences/BattleEndSequence.h"
#include "screens/battle/sequences/BattleScreens.h"
#include "screens/battle/sequences/BattleSequence.h"
#include "screens/battle/sequences/BattleSequenceOnServer.h"
#include "screens/battle/sequences/FleetFormationSequence.h"
#include "screens/setup/RuleSettingsScreen.h"
#include "screens/setup/SetupScreens.h"
#include "tests/app/RecordingSound.h"
#include "tests/app/ScreensIdle.h"
#include "tests/screens/kit/ScreenTest.h"
#include "tests/screens/kit/ViewInput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Marevane::Testing {

class BattleFlowTest : public ScreenTest {
  protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        CIniManager::GetInstance().SetFilePath(folder.filePath(QStringLiteral("Marevane.ini")));
        GameScreens screens = Setup::MakeScreens();
        Battle::AddScreens(screens);
        control = std::make_unique<CGameControl>(WithStandIns(std::move(screens)),
                                                 std::make_unique<CRecordingSound>(&log));
        control->Init();
        QApplication::setActiveWindow(control->GetMainWindow());
        ASSERT_TRUE(Idle());
    }
    void TearDown() override
    {
        control.reset();
        ClearSequenceMakers();
        CSequenceManager::Shutdown();
        CIniManager::GetInstance().SetFilePath(QString());
        ScreenTest::TearDown();
    }

    static CSequenceManager* Manager() { return CSequenceManager::GetInstance(); }
    static CGameSequence* Current() { return Manager()->GetCurrentSequence(); }
    CGameEdit* Rules() const { return control->GetGameEdit(); }
    CUnitFactory* Units() const { return control->GetUnitFactory(); }
    template <class Scene> Scene* SceneOf(SceneSlot slot) const
    {
        return qobject_cast<Scene*>(control->GetScenePool()->GetScene(slot));
    }

    static bool Idle() { return WaitForScreensIdle(); }
    template <class Sequence> bool WaitFor(int timeoutMs = 5000)
    {
        return WaitUntil([] { return qobject_cast<Sequence*>(Current()) != nullptr; }, timeoutMs) && Idle();
    }

    // A single match of the player against the computer on a 5 by 5 map
    // (or the size given), each side with a battleship, a destroyer and a
    // submarine.
    void PrepareBattle(std::uint32_t rule = GameModeVersus | GameModeSingle, MapPos size = MapPos(5, 5))
    {
        Rules()->SetRule(rule, size);
        control->GetBoard()->Build(Rules()->GetInfo().Map);
        player = Units()->CreateLocalUnit(UnitManual, HostServer, L"Alice", L"");
        computer = Units()->CreateComputerUnit(HostServer, L"Bob", 0);
        CShipFactory* ships = control->GetShipFactory();
        std::vector<CPanel*> sea;
        for (CSeaPanel& panel : control->GetBoard()->GetSeaPanels())
            if (panel.IsPassable() && panel.GetType() == PanelSea) sea.push_back(&panel);
        ASSERT_GE(sea.size(), 6u);
        for (std::uint32_t type = 1; type <= 3; ++type) {
            ships->CreateShip(player, type, sea[type - 1]);
            ships->CreateShip(computer, type, sea[sea.size() - type]);
        }
        log.clear();
    }

    // The screen a battle sits on (the fleet formation's place), then the
    // battle sequence over it; waits for its play sequence.
    CGameSequence* PushBattle()
    {
        below = new StandIn::CStandInSequence(SequenceType::FleetFormation, ModuleFlag::SceneSetUp);
        Manager()->Push(below);
        Idle();
        CGameSequence* battle = CreateSequence(SequenceType::Battle);
        Manager()->Push(battle);
        return battle;
    }

    int CountLogged(const std::string& call) const
    {
        return static_cast<int>(std::count(log.begin(), log.end(), call));
    }
    bool Logged(const std::string& call) const { return CountLogged(call) > 0; }

    QTemporaryDir folder;
    std::vector<std::string> log;
    std::unique_ptr<CGameControl> control;
    CUnit* player = nullptr;
    CUnit* computer = nullptr;
    CGameSequence* below = nullptr;
};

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

// Whole battles met as a player meets them, in a window of a common size,
// with the battle logs written to a folder of the test's own.
class PlayedBattleTest : public BattleFlowTest {
  protected:
    void SetUp() override
    {
        BattleFlowTest::SetUp();
        ASSERT_TRUE(logFolder.isValid());
        CSystemConfig::GetInstance().LogPath = logFolder.path().toStdWString();
        control->GetMainWindow()->resize(1024, 640);
    }

    // The fleet formation with its map and ship list.
    void WaitForFormation()
    {
        ASSERT_TRUE(WaitFor<CFleetFormationSequence>());
        formation = qobject_cast<CFleetFormationSequence*>(Current());
        map = SceneOf<CGameMapScene>(SceneSlot::GameMap);
        list = SceneOf<CShipSelectionScene>(SceneSlot::ShipSelection);
        ASSERT_NE(map, nullptr);
        ASSERT_NE(list, nullptr);
    }

    // The map's open sea panels, row by row.
    std::vector<CPanel*> OpenSeaPanels() const
    {
        const CBoard* board = control->GetBoard();
        std::vector<CPanel*> sea;
        for (std::uint32_t row = 1; row <= board->GetRows(); ++row)
            for (std::uint32_t column = 1; column <= board->GetColumns(); ++column) {
                CPanel* panel = board->GetPanel(row, column);
                if (panel != nullptr && panel->IsPassable() && panel->GetType() == PanelSea)
                    sea.push_back(panel);
            }
        return sea;
    }

    static void Press(QGraphicsView* view, QWidget* button)
    {
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(ClickWidgetInView(view, button))
            << button->metaObject()->className() << " is not on a scene";
    }
    static void Press(QGraphicsView* view, const QGraphicsItem* item)
    {
        ASSERT_NE(view, nullptr);
        view->ensureVisible(item);
        ClickInView(view, item);
    }

    // Whether the map is scrolled to each panel before its click, or must
    // show the panel as it stands (then the ship is seen to land on it).
    enum class PanelReach { ScrollTo, InView };

    // A card of the ship list clicked, then a panel of the map, for the
    // first ships of the fleet; OK, and the question "Is it OK?" shows.
    void PlaceShipsAndPressOk(const std::vector<CPanel*>& targets, std::size_t fleet, PanelReach reach)
    {
        const ShipType types[] = {ShipTypeBattleship, ShipTypeDestroyer, ShipTypeSubmarine, ShipTypeDestroyer,
                                  ShipTypeSubmarine};
        ASSERT_LE(fleet, std::size(types));
        ASSERT_GE(targets.size(), fleet);
        CGameView* mapView = map->GetView();
        ASSERT_NE(mapView, nullptr);
        for (std::size_t i = 0; i < fleet; ++i) {
            const CShipProfileItem* card = list->GetCard(types[i]);
            ASSERT_NE(card, nullptr);
            Press(list->GetView(), card);
            ASSERT_TRUE(map->IsPlacementPending()) << "ship " << i + 1;
            const CPanelIcon* icon = map->GetPanelIcon(targets[i]);
            ASSERT_NE(icon, nullptr);
            if (reach == PanelReach::ScrollTo) mapView->ensureVisible(icon);
            const QPointF at = icon->mapToScene(QRectF(icon->GetRect()).center());
            if (reach == PanelReach::InView) {
                EXPECT_TRUE(mapView->viewport()->rect().contains(ViewPoint(mapView, at)))
                    << "panel " << targets[i]->GetX() << "," << targets[i]->GetY()
                    << " lies outside the map's view";
            }
            ClickInView(mapView, at);
            const auto count = static_cast<std::uint32_t>(i + 1);
            ASSERT_EQ(player->ShipCount(), count);
            if (reach == PanelReach::InView) {
                EXPECT_EQ(player->GetShip(count)->GetCurrentPanel(), targets[i]);
            }
        }
        ASSERT_TRUE(list->GetOkButton()->isEnabled());
        Press(list->GetView(), list->GetOkButton());
        ASSERT_TRUE(WaitUntil([this] { return map->GetInputConfirmation()->isVisible(); }));
    }

    // The same, and the question answered.
    void PlaceFleetByMouse(const std::vector<CPanel*>& targets, std::size_t fleet, PanelReach reach)
    {
        ASSERT_NO_FATAL_FAILURE(PlaceShipsAndPressOk(targets, fleet, reach));
        Activate(*map);
        PressKey(*map, Qt::Key_Return);
        EXPECT_TRUE(formation->IsConfirmed());
    }

    // The rule settings on the stack, their Next pressed: the fleet formation.
    void OpenFormationFromTheRules()
    {
        Manager()->Push(CreateSequence(SequenceType::RuleSettings));
        ASSERT_TRUE(WaitFor<CRuleSettingsSequence>());
        auto* settings = SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings);
        ASSERT_NE(settings, nullptr);
        Press(settings->GetView(), settings->GetButtons()->GetNextButton());
        ASSERT_NO_FATAL_FAILURE(WaitForFormation());
    }

    // A single match on a 5 by 5 map of the player, of the type given,
    // against the computer: the rule settings' Next to the fleet formation.
    void OpenFormationOfASingleMatch(std::uint32_t localType)
    {
        SeedRandom(5);
        Rules()->SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
        Rules()->GetInfo().PlayerTypes = {localType, UnitAuto};
        player = Units()->CreateLocalUnit(localType, HostServer, L"Alice", L"");
        computer = Units()->CreateComputerUnit(HostServer, L"Bob", 0);
        ASSERT_NO_FATAL_FAILURE(OpenFormationFromTheRules());
    }

    // The same, then the fleet placed by the mouse, OK and Yes.
    void PlaceFleetOfASingleMatch(std::uint32_t localType)
    {
        ASSERT_NO_FATAL_FAILURE(OpenFormationOfASingleMatch(localType));
        ASSERT_NO_FATAL_FAILURE(
            PlaceFleetByMouse(OpenSeaPanels(), Rules()->GetInfo().FleetSize, PanelReach::ScrollTo));
    }

    // The end-of-turn prompts answered with Return, as a player watching
    // the computers would; true once the battle has handed on its verdict.
    bool AnswerPromptsToTheVerdict(int timeoutMs)
    {
        return LoopUntil(
            [this] {
                if (!play.isNull() && Current() == play.data() && map->GetActionConfirmation()->isVisible())
                    PressKey(*map, Qt::Key_Return);
                return qobject_cast<CBattleEndSequence*>(Current()) != nullptr;
            },
            timeoutMs);
    }

    // From the battle's start, with the start confirmed as a prompt too, up
    // to the result screen.
    void PlayToTheVerdict(int timeoutMs)
    {
        ASSERT_TRUE(WaitFor<CBattleSequenceOnServer>(10000));
        play = qobject_cast<CBattleSequenceOnServer*>(Current());
        auto* battle = qobject_cast<CBattleSequence*>(Manager()->GetPrevSequence());
        ASSERT_NE(battle, nullptr);
        turns = battle->GetTurnManager();
        ASSERT_TRUE(AnswerPromptsToTheVerdict(timeoutMs))
            << "no verdict after " << turns->GetPlayOrder().Round << " rounds";
        ASSERT_TRUE(WaitFor<CBattleEndSequence>());
        EXPECT_TRUE(turns->IsGameDecided());
    }

    QTemporaryDir logFolder;
    QPointer<CFleetFormationSequence> formation;
    QPointer<CBattleSequenceOnServer> play;
    const CTurnManager* turns = nullptr;
    CGameMapScene* map = nullptr;
    CShipSelectionScene* list = nullptr;
};

// A battle's screens met by the pointer, which starts on the window's
// corner: Qt drops a move to where it last saw the pointer, so the place an
// earlier test of the run left it would hover nothing. The message pane is
// the one the screens share.
class PointedBattleTest : public PlayedBattleTest {
  protected:
    void SetUp() override
    {
        PlayedBattleTest::SetUp();
        PointTo(control->GetMainWindow(), QPoint(0, 0));
    }

    CMessageScene* Pane() const { return SceneOf<CMessageScene>(SceneSlot::Message); }
};

} // namespace Marevane::Testing
