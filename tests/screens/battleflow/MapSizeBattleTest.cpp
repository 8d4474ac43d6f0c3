// One quick battle on each of several map sizes, in the real screen flow at
// 1/20 speed, met as a player meets it: the size typed into the rule
// settings screen (the map preview follows it), the advanced panel opened
// and Next pressed with the mouse, the fleet placed by mouse clicks on the
// ship list and on the map, the computer playing the local side to the
// verdict, and Exit back to the title for the next size.
#include "tests/screens/battleflow/BattleFlowFixture.h"

#include "gui/Popups.h"
#include "gui/SelectionList.h"
#include "gui/Widgets.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "model/Panel.h"
#include "model/Random.h"
#include "model/TurnManager.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/map/TimerBar.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/battle/panes/ShipProfileItems.h"
#include "screens/battle/panes/ShipSelectionScene.h"
#include "screens/battle/sequences/BattleEndSequence.h"
#include "screens/battle/sequences/BattleResultScene.h"
#include "screens/battle/sequences/BattleSequence.h"
#include "screens/battle/sequences/BattleSequenceOnServer.h"
#include "screens/battle/sequences/FleetFormationSequence.h"
#include "screens/setup/PlayerSettingsScreen.h"
#include "screens/setup/RuleSettingsScreen.h"
#include "tests/screens/kit/ViewInput.h"

#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QPointer>

namespace Marevane::Testing {
namespace {

constexpr std::uint32_t SizeBattleSeed = 20;
constexpr int SizeVerdictTimeoutMs = 60000;
// A round limit of one round: the sea control mission decided by it.
constexpr MissionType RoundLimitSeaControl = 0x50000011;

struct SizeCase {
    std::uint32_t rows, columns;
    int fleet, fuel; // what the advanced panel computes for the size
};

class MapSizeBattleTest : public PlayedBattleTest {
  protected:
    // Typed over the box's text, as a player enters a number.
    static void Enter(QAbstractSpinBox* box, int value)
    {
        box->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::number(value));
        QTest::keyClick(box, Qt::Key_Tab);
    }
    // The rule settings screen of a single match with the rival and the
    // local side both played by the computer; the size and a round limit
    // of one round are entered there, Next leads to the fleet formation.
    void EnterRules(const SizeCase& c)
    {
        SeedRandom(SizeBattleSeed);
        Rules()->SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
        Rules()->GetInfo().PlayerTypes = {UnitAuto, UnitAuto};
        player = Units()->CreateLocalUnit(UnitAuto, HostServer, L"Alice", L"");
        computer = Units()->CreateComputerUnit(HostServer, L"Bob", 0);
        Manager()->Push(CreateSequence(SequenceType::RuleSettings));
        ASSERT_TRUE(WaitFor<CRuleSettingsSequence>());
        auto* settings = SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings);
        ASSERT_NE(settings, nullptr);
        CGameView* view = settings->GetView();
        ASSERT_NE(view, nullptr);
        map = SceneOf<CGameMapScene>(SceneSlot::GameMap);
        ASSERT_NE(map, nullptr);
        // The screen's caption in the map's turn bar; no log pages below.
        const QGraphicsPixmapItem* caption = map->GetTurnInfoBar()->GetMessageImage();
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->pixmap().size(),
                  QPixmap(QStringLiteral(":/Resources/BattleRuleSettingsLabel.png")).size());
        auto* messages = SceneOf<CMessageScene>(SceneSlot::Message);
        ASSERT_NE(messages, nullptr);
        EXPECT_FALSE(messages->GetPageControl()->isVisible());

        Enter(settings->GetBasic()->GetRowBox(), static_cast<int>(c.rows));
        Enter(settings->GetBasic()->GetColumnBox(), static_cast<int>(c.columns));
        // The preview stands on the board at the new size.
        ExpectMapOnBoard(c);

        QComboBox* missions = settings->GetBasic()->GetMissionBox();
        missions->setCurrentIndex(missions->findData(static_cast<uint>(RoundLimitSeaControl)));
        Enter(settings->GetBasic()->GetRoundLimitBox(), 1);
        Press(view, settings->GetButtons()->GetAdvancedButton());
        ASSERT_TRUE(settings->GetAdvanced()->isVisible());
        EXPECT_EQ(settings->GetAdvanced()->GetFleetSizeBox()->value(), c.fleet);
        EXPECT_EQ(settings->GetAdvanced()->GetFuelPointBox()->value(), c.fuel);
        Press(view, settings->GetButtons()->GetNextButton());

        ASSERT_TRUE(WaitFor<CFleetFormationSequence>());
        formation = qobject_cast<CFleetFormationSequence*>(Current());
        const GameEditInfo& info = Rules()->GetInfo();
        EXPECT_EQ(info.Map.Size, MapPos(c.rows, c.columns));
        EXPECT_EQ(info.FleetSize, static_cast<std::uint32_t>(c.fleet));
        EXPECT_EQ(info.FpPercentage, static_cast<std::uint32_t>(c.fuel));
        EXPECT_EQ(info.Mission, RoundLimitSeaControl);
        EXPECT_EQ(info.DeadlineRounds, 1u);
        list = SceneOf<CShipSelectionScene>(SceneSlot::ShipSelection);
        ASSERT_NE(list, nullptr);
    }

    // Every panel icon stands on a panel of the board as it is now, and
    // the panels a player clicks lie inside the map's view.
    void ExpectMapOnBoard(const SizeCase& c)
    {
        const CBoard* board = control->GetBoard();
        ASSERT_EQ(board->GetRows(), c.rows);
        ASSERT_EQ(board->GetColumns(), c.columns);
        ASSERT_EQ(map->GetPanelIcons().size(), static_cast<int>((c.rows + 2) * (c.columns + 2)));
        for (std::uint32_t row = 0; row < c.rows + 2; ++row)
            for (std::uint32_t column = 0; column < c.columns + 2; ++column)
                ASSERT_NE(map->GetPanelIcon(board->GetPanel(row, column)), nullptr) << row << "," << column;
        // The layer and the window keep their sizes whatever the board's.
        EXPECT_EQ(map->GetLayer()->boundingRect().size().toSize(), CGameMapScene::LayerSize());
        EXPECT_EQ(control->GetMainWindow()->size(), control->GetMainWindow()->GetChosenSize());
    }

    // Corners first: the panels farthest apart show that every click lands.
    std::vector<CPanel*> Targets(const SizeCase& c) const
    {
        std::vector<CPanel*> panels;
        const auto add = [this, &panels](std::uint32_t row, std::uint32_t column) {
            CPanel* panel = control->GetBoard()->GetPanel(row, column);
            if (panel != nullptr && panel->IsPassable() && panel->GetType() == PanelSea &&
                std::find(panels.begin(), panels.end(), panel) == panels.end())
                panels.push_back(panel);
        };
        add(1, 1);
        add(c.rows, c.columns);
        add(1, c.columns);
        add(c.rows, 1);
        for (std::uint32_t row = 1; row <= c.rows; ++row)
            for (std::uint32_t column = 1; column <= c.columns; ++column) add(row, column);
        return panels;
    }

    // Every click lands where it aims, the map as it stands.
    void PlaceFleetByMouse(const SizeCase& c)
    {
        PlayedBattleTest::PlaceFleetByMouse(Targets(c), static_cast<std::size_t>(c.fleet),
                                            PanelReach::InView);
    }

    // The start confirmed as well: one round to the verdict.
    void PlayToTheVerdict()
    {
        PlayedBattleTest::PlayToTheVerdict(SizeVerdictTimeoutMs);
        EXPECT_EQ(turns->GetPlayOrder().Round, 1u);
    }

    void ExitToTitle()
    {
        auto* result = SceneOf<CBattleResultScene>(SceneSlot::BattleResult);
        ASSERT_NE(result, nullptr);
        Press(result->GetView(), result->GetExitButton());
        ASSERT_TRUE(WaitUntil([] { return Manager()->GetCurrentIndex() == 0 && !Manager()->IsChanging(); },
                              ScaledMs(3000) + 10000));
        ASSERT_TRUE(Idle());
        EXPECT_EQ(Units()->CountUnits(), 0u);
    }
};

// One program for the table: the screens of one run meet every size in
// turn, as a player going back to the title between battles does.
TEST_F(MapSizeBattleTest, EachSizeEnteredOnTheRuleScreenLaysOutAndPlaysToTheVerdict)
{
    const SizeCase sizes[] = {
        {3, 3, 3, 80}, {3, 9, 4, 105}, {9, 3, 4, 105}, {7, 7, 4, 110}, {9, 9, 5, 120},
    };
    for (const SizeCase& c : sizes) {
        SCOPED_TRACE(testing::Message() << c.rows << "x" << c.columns);
        ASSERT_NO_FATAL_FAILURE(EnterRules(c));
        ExpectMapOnBoard(c);
        ASSERT_NO_FATAL_FAILURE(PlaceFleetByMouse(c));
        ASSERT_NO_FATAL_FAILURE(PlayToTheVerdict());
        EXPECT_EQ(computer->ShipCount(), static_cast<std::uint32_t>(c.fleet));
        ASSERT_NO_FATAL_FAILURE(ExitToTitle());
    }
}

// A board left at another size (an arcade stage, a network host's map)
// is brought to the size the rule screen's boxes show as the screen opens.
TEST_F(MapSizeBattleTest, TheRuleScreenBringsTheBoardToItsBoxesOnEntry)
{
    control->GetBoard()->Resize(8, 6);
    Rules()->SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
    Units()->CreateLocalUnit(UnitManual, HostServer, L"Alice", L"");
    Manager()->Push(CreateSequence(SequenceType::RuleSettings));
    ASSERT_TRUE(WaitFor<CRuleSettingsSequence>());
    map = SceneOf<CGameMapScene>(SceneSlot::GameMap);
    ASSERT_NE(map, nullptr);
    ExpectMapOnBoard({5, 5, 3, 100});
}

// So is a network client's board back from the host's battle: the host's
// rules and map came with the battle data, the host left during the fleet
// formation, and the rule screen shows and holds the client's own size again.
TEST_F(MapSizeBattleTest, AClientBackFromTheHostsBattleFindsItsOwnMapSize)
{
    Rules()->SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
    Rules()->GetInfo().TeamCount = 1;
    Units()->CreateLocalUnit(UnitManual, HostClient, L"Alice", L"");
    Manager()->Push(CreateSequence(SequenceType::RuleSettings));
    ASSERT_TRUE(WaitFor<CRuleSettingsSequence>());
    map = SceneOf<CGameMapScene>(SceneSlot::GameMap);
    auto* settings = SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(settings, nullptr);
    Enter(settings->GetBasic()->GetRowBox(), 6);
    Press(settings->GetView(), settings->GetButtons()->GetNextButton());
    ASSERT_TRUE(WaitUntil([] { return Current()->GetType() == SequenceType::NetworkConnection; }));
    ASSERT_TRUE(Idle());

    // What the battle data does on a client, then on to the fleet formation.
    GameEditInfo& info = Rules()->GetInfo();
    info.Map = MapData(8, 7);
    control->GetBoard()->Build(info.Map);
    Current()->Update(LanCode::BattleData);
    ASSERT_NO_FATAL_FAILURE(WaitForFormation());
    ASSERT_EQ(control->GetBoard()->GetRows(), 8u);
    // The host leaves: the fleet formation goes back (a network game has no Prev).
    EXPECT_FALSE(list->GetPrevButton()->isEnabled());
    Current()->Update(NetCode::Disconnected);
    ASSERT_TRUE(WaitFor<CRuleSettingsSequence>());
    EXPECT_EQ(settings->GetBasic()->GetRowBox()->value(), 6);
    EXPECT_EQ(Rules()->GetInfo().Map.Size, MapPos(6, 5));
    ExpectMapOnBoard({6, 5, 4, 102});
}

// The battle log's page control belongs to the battle: the player and
// rule settings screens show the message pane without it.
TEST_F(MapSizeBattleTest, TheSettingsScreensHideTheLogPageControl)
{
    Rules()->SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
    Manager()->Push(CreateSequence(SequenceType::PlayerSettings));
    ASSERT_TRUE(WaitFor<CPlayerSettingsSequence>());
    auto* messages = SceneOf<CMessageScene>(SceneSlot::Message);
    ASSERT_NE(messages, nullptr);
    EXPECT_FALSE(messages->GetPageControl()->isVisible());

    messages->ShowPageControl();
    Units()->CreateLocalUnit(UnitManual, HostServer, L"Alice", L"");
    Manager()->Push(CreateSequence(SequenceType::RuleSettings));
    ASSERT_TRUE(WaitFor<CRuleSettingsSequence>());
    EXPECT_FALSE(messages->GetPageControl()->isVisible());

    // Back on the player settings with Prev.
    messages->ShowPageControl();
    auto* settings = SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings);
    ASSERT_NE(settings, nullptr);
    Press(settings->GetView(), settings->GetButtons()->GetPrevButton());
    ASSERT_TRUE(WaitFor<CPlayerSettingsSequence>());
    EXPECT_FALSE(messages->GetPageControl()->isVisible());
}

} // namespace
} // namespace Marevane::Testing
