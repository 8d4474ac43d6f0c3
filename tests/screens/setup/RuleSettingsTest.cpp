#include "app/GameView.h"
#include "gui/Widgets.h"
#include "model/Board.h"
#include "model/LanCodes.h"
#include "model/UnitFactory.h"
#include "screens/setup/NetworkConnectionScene.h"
#include "screens/setup/RuleSettingsScreen.h"
#include "tests/screens/kit/ViewInput.h"
#include "tests/screens/setup/ScreensTestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalSpy>

#include <optional>
#include <sstream>
#include <string>

using namespace Marevane;

namespace {

class RuleSettingsTest : public Testing::ScreensTest {
  protected:
    // The rule settings of a game of that mode with that many network rivals.
    // A local side on that end of the network (a client has one network player).
    CRuleSettingsScene* Open(std::uint32_t mode, std::uint32_t networkPlayers = 0, std::uint32_t players = 2,
                             std::uint32_t host = HostServer)
    {
        Rules()->SetRule(mode, MapPos(5, 5));
        GameEditInfo& info = Rules()->GetInfo();
        info.TeamCount = networkPlayers;
        info.PlayerCount = players;
        info.PlayerTypes = std::vector<std::uint32_t>(players, UnitAuto);
        info.PlayerTypes.front() = UnitManual;
        control->GetUnitFactory()->CreateLocalUnit(UnitManual, host, L"Tester", L"");
        Manager()->Push(CreateSequence(SequenceType::RuleSettings));
        EXPECT_TRUE(WaitForType(SequenceType::RuleSettings));
        return SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings);
    }

    CGameView* View() const { return SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings)->GetView(); }

    // A click in the middle of a widget of the rule settings, brought into view first.
    static void Press(QGraphicsView* view, QWidget* widget)
    {
        std::optional<QPointF> at = Testing::SceneCentre(widget);
        ASSERT_TRUE(at.has_value());
        // Scrolled up or down only, as the pane's scroll bar does.
        view->ensureVisible(QRectF(*at, QSizeF(1, 1)), 0);
        at = Testing::SceneCentre(widget);
        Testing::ClickInView(view, *at);
        Testing::Settle();
    }
    // The box's list opened with a click and the item taken with another.
    void Choose(QComboBox* box, int index)
    {
        const QString fault = Testing::ChooseInView(View(), box, index);
        ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
        Testing::Settle();
    }
    // The number typed over the box's text after a click into it.
    void Enter(QSpinBox* box, int value)
    {
        ASSERT_NO_FATAL_FAILURE(Press(View(), box));
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::number(value));
        QTest::keyClick(box, Qt::Key_Tab);
        Testing::Settle();
        ASSERT_EQ(box->value(), value);
    }
};

TEST_F(RuleSettingsTest, TheModeDecidesTheMissionsTheAudienceAndWhatDeathMatchesFix)
{
    const struct {
        std::uint32_t mode;
        std::uint32_t networkPlayers;
        int missions;
        bool isAudienceOn;
        bool isLevelEnabled;
    } table[] = {
        {0x0C, 0, 8, false, true},  // no rescue kinds
        {0x14, 0, 16, false, true}, // every mission
        {0x0C, 1, 7, true, true},   // no pullout against a person
        {0x14, 1, 14, true, true},  {0x4C, 0, 8, false, false},
    };
    int shot = 0;
    for (const auto& row : table) {
        SCOPED_TRACE(row.mode * 10 + row.networkPlayers);
        CRuleSettingsScene* scene = Open(row.mode, row.networkPlayers);
        ASSERT_NE(scene, nullptr);
        CRuleSettingsCollection* basic = scene->GetBasic();
        EXPECT_EQ(basic->GetMissionBox()->count(), row.missions);
        EXPECT_EQ(basic->GetAudienceBox()->currentData().toBool(), row.isAudienceOn);
        EXPECT_EQ(basic->GetLevelBox()->isEnabled(), row.isLevelEnabled);
        EXPECT_EQ(basic->GetTimeLimitBox()->isEnabled(), row.isLevelEnabled);
        ShootWindow(QStringLiteral("rule-settings-%1").arg(shot++));
        scene->GetButtons()->GetPrevButton()->click();
        ASSERT_TRUE(WaitForType(SequenceType::Title));
        control->GetUnitFactory()->Clear();
    }
}

TEST_F(RuleSettingsTest, TheRoundLimitFollowsTheMapSizeAndTheMission)
{
    CRuleSettingsCollection* basic = Open(0x0C)->GetBasic();
    const struct {
        int rows;
        int columns;
        int rounds;
    } table[] = {{9, 5, 21}, {9, 9, 27}, {3, 3, 11}, {5, 5, 15}};
    for (const auto& row : table) {
        basic->GetRowBox()->setValue(row.rows);
        basic->GetColumnBox()->setValue(row.columns);
        EXPECT_EQ(basic->GetRoundLimitBox()->value(), row.rounds) << row.rows << "x" << row.columns;
    }
    EXPECT_FALSE(basic->GetRoundLimitBox()->isEnabled());
    basic->GetMissionBox()->setCurrentIndex(basic->GetMissionBox()->findData(0x50000011u));
    EXPECT_TRUE(basic->GetRoundLimitBox()->isEnabled());
}

TEST_F(RuleSettingsTest, TheBasicRowsAreWrittenIntoTheRules)
{
    CRuleSettingsCollection* basic = Open(0x0C, 0, 3)->GetBasic();
    const struct {
        int level;
        int minutes;
        std::int32_t computerLevel;
        std::uint32_t timeLimit;
    } table[] = {{3, 0, 10, 0}, {0, 600, -10, 36000000}, {5, 20, 30, 1200000}};
    for (const auto& row : table) {
        basic->GetLevelBox()->setCurrentIndex(row.level);
        basic->GetTimeLimitBox()->setValue(row.minutes);
        GameEditInfo info = Rules()->GetInfo();
        basic->Apply(info);
        EXPECT_EQ(info.ComputerLevel, row.computerLevel);
        EXPECT_EQ(info.TimeLimit, row.timeLimit);
    }
    // A pullout with three players: player 0 alone against the others.
    basic->GetMissionBox()->setCurrentIndex(basic->GetMissionBox()->findData(0x70000030u));
    basic->GetRowBox()->setValue(7);
    basic->GetAudienceBox()->setCurrentIndex(0);
    GameEditInfo info = Rules()->GetInfo();
    basic->Apply(info);
    EXPECT_EQ(info.Mission, 0x70000030u);
    EXPECT_EQ(info.Map.Size, MapPos(7, 5));
    EXPECT_TRUE(info.IsTeamVersus);
    EXPECT_EQ(info.Teams, (std::vector<std::set<std::uint32_t>>{{1, 2}}));
}

TEST_F(RuleSettingsTest, ADeathMatchKeepsItsLevelAndTime)
{
    CRuleSettingsCollection* basic = Open(0x4C)->GetBasic();
    basic->GetLevelBox()->setCurrentIndex(0);
    GameEditInfo info = Rules()->GetInfo();
    basic->Apply(info);
    EXPECT_EQ(info.ComputerLevel, ComputerAI::ModeExtreme);
    EXPECT_EQ(info.TimeLimit, 20000u);
}

TEST_F(RuleSettingsTest, TheAdvancedRulesShowWhatTheRulesHoldAndWriteWhatTheUserSees)
{
    CRuleSettingsScene* scene = Open(0x0C);
    CSettingsButtonCollection* buttons = scene->GetButtons();
    CAdvancedRuleSettingsCollection* advanced = scene->GetAdvanced();
    QSignalSpy opened(buttons, &CSettingsButtonCollection::AdvSettingButtonClicked);
    scene->GetBasic()->GetRowBox()->setValue(3);
    scene->GetBasic()->GetColumnBox()->setValue(3);
    buttons->GetAdvancedButton()->click();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_TRUE(advanced->isVisible());
    EXPECT_FALSE(buttons->GetAdvancedButton()->graphicsProxyWidget()->isVisible());
    EXPECT_TRUE(buttons->GetDefaultButton()->graphicsProxyWidget()->isVisible());
    // The basic rows reached the rules first; a 3 by 3 map holds at most 9 ships.
    EXPECT_EQ(Rules()->GetInfo().Map.Size, MapPos(3, 3));
    EXPECT_EQ(advanced->GetFleetSizeBox()->maximum(), 9);
    scene->GetBasic()->GetRowBox()->setValue(4);
    EXPECT_EQ(advanced->GetFleetSizeBox()->maximum(), 12);
    ShootWindow(QStringLiteral("rule-settings-advanced"));

    // Fuel of 1 to 29 is unlimited, whether the field was left or not.
    advanced->GetFuelPointBox()->setValue(12);
    advanced->GetPanelEffectBox()->setCurrentIndex(1);
    advanced->GetLogPageBox()->setValue(7);
    scene->UpdateAll();
    const GameEditInfo& info = Rules()->GetInfo();
    EXPECT_EQ(info.FpPercentage, 0u);
    EXPECT_FALSE(info.IsPanelEffectEnabled);
    EXPECT_EQ(info.ReserveFleetSize, 7u); // the log pages
    // On a generated map the panel effects are switched off in the map record too.
    EXPECT_EQ(info.Map.SpecialPanelCount, 0);
    EXPECT_EQ(info.Map.MaxFogs, -1);
    advanced->GetFuelPointBox()->setValue(30);
    emit advanced->GetFuelPointBox()->editingFinished();
    EXPECT_EQ(advanced->GetFuelPointBox()->value(), 30);

    // Default brings the default rules back and closes the panel; opened
    // again, the boxes show them, while the ON/OFF boxes keep what the user
    // last chose: they are never loaded from the rules.
    ASSERT_NO_FATAL_FAILURE(Choose(advanced->GetStealthModeBox(), 1));
    ASSERT_NO_FATAL_FAILURE(Press(View(), buttons->GetDefaultButton()));
    EXPECT_FALSE(advanced->isVisible());
    EXPECT_TRUE(buttons->GetAdvancedButton()->graphicsProxyWidget()->isVisible());
    EXPECT_TRUE(Rules()->GetInfo().IsPanelEffectEnabled);
    EXPECT_TRUE(Rules()->GetInfo().IsStealthEnabled);
    EXPECT_EQ(Rules()->GetInfo().ReserveFleetSize, 1u);
    ASSERT_NO_FATAL_FAILURE(Press(View(), buttons->GetAdvancedButton()));
    EXPECT_EQ(advanced->GetPanelEffectBox()->currentData().toBool(), false);
    EXPECT_EQ(advanced->GetStealthModeBox()->currentData().toBool(), false);
    EXPECT_EQ(advanced->GetLogPageBox()->value(), 1);
    EXPECT_EQ(advanced->GetFuelPointBox()->value(), static_cast<int>(Rules()->GetInfo().FpPercentage));
    // What the boxes show is what Next writes.
    scene->UpdateAll();
    EXPECT_FALSE(Rules()->GetInfo().IsPanelEffectEnabled);
    EXPECT_FALSE(Rules()->GetInfo().IsStealthEnabled);
}

// The fleet size and fuel points of the advanced panel come from the map
// size each time the panel opens; while it is open, a new size changes only
// the fleet size's limit, and Next writes what the panel shows.
// The buttons are pressed with the mouse.
TEST_F(RuleSettingsTest, TheAdvancedPanelComputesFleetAndFuelFromTheMapSize)
{
    const struct {
        int rows, columns, fleet, fuel;
    } cases[] = {{9, 9, 5, 120}, {3, 3, 3, 80},  {3, 9, 4, 105}, {9, 3, 4, 105},
                 {7, 7, 4, 110}, {6, 5, 4, 102}, {5, 5, 3, 100}};
    CRuleSettingsScene* scene = Open(0x0C);
    CGameView* view = scene->GetView();
    ASSERT_NE(view, nullptr);
    const auto press = [view](QWidget* button) {
        view->ensureVisible(button->graphicsProxyWidget());
        Testing::ClickInView(view, button->graphicsProxyWidget());
    };
    CAdvancedRuleSettingsCollection* advanced = scene->GetAdvanced();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << "x" << c.columns);
        scene->GetBasic()->GetRowBox()->setValue(c.rows);
        scene->GetBasic()->GetColumnBox()->setValue(c.columns);
        press(scene->GetButtons()->GetAdvancedButton());
        ASSERT_TRUE(advanced->isVisible());
        EXPECT_EQ(advanced->GetFleetSizeBox()->value(), c.fleet);
        EXPECT_EQ(advanced->GetFuelPointBox()->value(), c.fuel);
        press(scene->GetButtons()->GetDefaultButton());
        ASSERT_FALSE(advanced->isVisible());
    }
    // Open at 5 by 5, the panel keeps its values while the size changes
    // under it: only the fleet size's limit follows (a value above a smaller
    // limit comes down to it).
    press(scene->GetButtons()->GetAdvancedButton());
    ASSERT_TRUE(advanced->isVisible());
    advanced->GetFuelPointBox()->setValue(150);
    scene->GetBasic()->GetRowBox()->setValue(9);
    scene->GetBasic()->GetColumnBox()->setValue(9);
    EXPECT_EQ(advanced->GetFleetSizeBox()->maximum(), 20);
    EXPECT_EQ(advanced->GetFleetSizeBox()->value(), 3);
    EXPECT_EQ(advanced->GetFuelPointBox()->value(), 150);
    advanced->GetFleetSizeBox()->setValue(12);
    scene->GetBasic()->GetRowBox()->setValue(3);
    scene->GetBasic()->GetColumnBox()->setValue(3);
    EXPECT_EQ(advanced->GetFleetSizeBox()->maximum(), 9);
    EXPECT_EQ(advanced->GetFleetSizeBox()->value(), 9);
    EXPECT_EQ(advanced->GetFuelPointBox()->value(), 150);
    scene->GetBasic()->GetRowBox()->setValue(9);
    scene->GetBasic()->GetColumnBox()->setValue(9);
    EXPECT_EQ(advanced->GetFleetSizeBox()->value(), 9);
    press(scene->GetButtons()->GetNextButton());
    ASSERT_TRUE(WaitForType(SequenceType::FleetFormation));
    EXPECT_EQ(Rules()->GetInfo().Map.Size, MapPos(9, 9));
    EXPECT_EQ(Rules()->GetInfo().FleetSize, 9u);
    EXPECT_EQ(Rules()->GetInfo().FpPercentage, 150u);
}

// The boxes start from the start values of their rows, not from the rules last
// stored: a death match shows its EXTREME level and, disabled, the time
// limit's 20 and the 3 by 3 map's 11 rounds. Back from the fleet formation
// they show what the player left, and the next game starts over from the
// start values. The player works the boxes with the mouse and keys.
TEST_F(RuleSettingsTest, TheBoxesStartFromTheirOwnStartValuesNotFromTheRulesLastStored)
{
    const struct {
        std::uint32_t mode;
        int level;
        bool isLevelEnabled;
        int rows;
        int rounds;
    } table[] = {{0x4C, 5, false, 3, 11}, {0x0C, 2, true, 5, 15}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.mode);
        Rules()->GetInfo().ComputerLevel = ComputerAI::ModeNormal; // as the title leaves it
        CRuleSettingsScene* scene = Open(row.mode);
        CRuleSettingsCollection* basic = scene->GetBasic();
        EXPECT_EQ(basic->GetLevelBox()->currentIndex(), row.level);
        EXPECT_EQ(basic->GetLevelBox()->isEnabled(), row.isLevelEnabled);
        EXPECT_EQ(basic->GetTimeLimitBox()->value(), 20);
        EXPECT_EQ(basic->GetTimeLimitBox()->text(), QStringLiteral("20"));
        EXPECT_EQ(basic->GetTimeLimitBox()->isEnabled(), row.isLevelEnabled);
        EXPECT_EQ(basic->GetRowBox()->value(), row.rows);
        EXPECT_EQ(basic->GetColumnBox()->value(), row.rows);
        EXPECT_EQ(basic->GetRoundLimitBox()->value(), row.rounds);
        EXPECT_EQ(basic->GetMissionBox()->currentIndex(), 0);
        EXPECT_FALSE(basic->GetRoundLimitBox()->isEnabled());
        ShootWindow(QStringLiteral("rule-settings-start-%1").arg(row.mode, 0, 16));

        // Other choices reach the rules on Next.
        CGameView* view = scene->GetView();
        ASSERT_NE(view, nullptr);
        QComboBox* missions = basic->GetMissionBox();
        Testing::ClickInView(view, missions->graphicsProxyWidget());
        Testing::Settle();
        missions->hidePopup();
        missions->setFocus(Qt::OtherFocusReason);
        while (missions->currentData().toUInt() != 0x50000011u &&
               missions->currentIndex() + 1 < missions->count())
            Key(Qt::Key_Down);
        ASSERT_EQ(missions->currentData().toUInt(), 0x50000011u);
        EXPECT_TRUE(basic->GetRoundLimitBox()->isEnabled());
        basic->GetRowBox()->setValue(row.rows + 1);
        basic->GetRoundLimitBox()->setValue(40);
        if (row.isLevelEnabled) {
            basic->GetLevelBox()->setCurrentIndex(3);
            basic->GetTimeLimitBox()->setValue(5);
        }
        view->ensureVisible(scene->GetButtons()->GetNextButton()->graphicsProxyWidget());
        Testing::ClickInView(view, scene->GetButtons()->GetNextButton()->graphicsProxyWidget());
        ASSERT_TRUE(WaitForType(SequenceType::FleetFormation));
        const GameEditInfo stored = Rules()->GetInfo();
        EXPECT_EQ(stored.Mission, 0x50000011u);
        EXPECT_EQ(stored.DeadlineRounds, 40u);
        EXPECT_EQ(stored.TimeLimit, row.isLevelEnabled ? 300000u : 20000u);
        EXPECT_EQ(stored.ComputerLevel, row.isLevelEnabled ? ComputerAI::ModeHard : ComputerAI::ModeExtreme);

        // Back from the fleet formation: what the player left, not the start values.
        Key(Qt::Key_Escape);
        ASSERT_TRUE(WaitForType(SequenceType::RuleSettings));
        ASSERT_EQ(SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings), scene);
        basic = scene->GetBasic();
        EXPECT_EQ(basic->GetMissionBox()->currentData().toUInt(), 0x50000011u);
        EXPECT_TRUE(basic->GetRoundLimitBox()->isEnabled());
        EXPECT_EQ(basic->GetRoundLimitBox()->value(), 40);
        EXPECT_EQ(basic->GetTimeLimitBox()->value(), row.isLevelEnabled ? 5 : 20);
        EXPECT_EQ(basic->GetRowBox()->value(), row.rows + 1);
        EXPECT_EQ(basic->GetLevelBox()->currentIndex(), row.isLevelEnabled ? 3 : 5);
        scene->GetButtons()->GetPrevButton()->click();
        ASSERT_TRUE(WaitForType(SequenceType::Title));
        control->GetUnitFactory()->Clear();
    }
}

TEST_F(RuleSettingsTest, NextGoesToTheFleetFormationOncePrevResetsTheRules)
{
    CRuleSettingsScene* scene = Open(0x0C);
    scene->GetBasic()->GetRowBox()->setValue(8);
    scene->GetButtons()->GetNextButton()->click();
    scene->GetButtons()->GetNextButton()->click();
    ASSERT_TRUE(WaitForType(SequenceType::FleetFormation));
    EXPECT_EQ(Manager()->GetSequenceCount(), 3);
    EXPECT_EQ(control->GetBoard()->GetMap().Size, MapPos(8, 5));
    // The fleet formation's stand-in goes back on Escape: the choices are still there.
    Key(Qt::Key_Escape);
    ASSERT_TRUE(WaitForType(SequenceType::RuleSettings));
    EXPECT_EQ(SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings)->GetBasic()->GetRowBox()->value(), 8);
    SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings)->GetButtons()->GetPrevButton()->click();
    ASSERT_TRUE(WaitForType(SequenceType::Title));
    EXPECT_EQ(Rules()->GetInfo().Map.Size, MapPos(5, 5));
    EXPECT_EQ(control->GetBoard()->GetMap().Size, MapPos(5, 5));
}

// The ways back to the rule settings once Next has left them.
enum class WayBack { FleetFormationBack, ToRuleSettings, TagTeamFallBack, ClientFleetFormationFallBack };

// The rules this screen decides, one line each, so a difference reads plainly.
std::string RulesText(const GameEditInfo& info)
{
    std::ostringstream text;
    const MapData& map = info.Map;
    text << "level " << info.ComputerLevel << "\nmission " << std::hex << info.Mission << std::dec << "\nmap "
         << map.Size.x << "x" << map.Size.y << " id " << map.Id << " panels " << map.SpecialPanelCount << " "
         << map.MaxReefs << " " << map.MaxShallows << " " << map.MaxFogs << " " << map.MaxHighWaves << " "
         << map.StageCode << " listed " << map.PanelTypes.size() << "\ntime " << info.TimeLimit << "\nrounds "
         << info.DeadlineRounds << "\naudience " << info.IsTeamVersus << "\npanel effect "
         << info.IsPanelEffectEnabled << "\nstealth " << info.IsStealthEnabled << "\nsurfacing "
         << info.SurfacingCycle << "\nfleet " << info.FleetSize << "\nreserve " << info.IsReinforcementAllowed
         << "\nfuel " << info.FpPercentage << "\nweapons " << info.DestroyerWeapons << " "
         << info.SubmarineWeapons << "\nlog pages " << info.ReserveFleetSize << "\nteams "
         << info.Teams.size() << "\n";
    return text.str();
}

class RuleSettingsReturnTest : public RuleSettingsTest {
  protected:
    // Next by the mouse; the screen it leads to.
    void Next(int type)
    {
        CRuleSettingsScene* scene = SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings);
        ASSERT_NO_FATAL_FAILURE(Press(scene->GetView(), scene->GetButtons()->GetNextButton()));
        ASSERT_TRUE(WaitForType(type));
    }

    // Back to the rule settings from the screen Next led to.
    void ComeBack(WayBack way)
    {
        switch (way) {
        case WayBack::FleetFormationBack:
            // The fleet formation's stand-in goes back as its Back does.
            Key(Qt::Key_Escape);
            break;
        case WayBack::ToRuleSettings: {
            auto* network = SceneOf<CNetworkConnectionScene>(SceneSlot::NetworkConnection);
            ASSERT_NE(network, nullptr);
            ASSERT_NO_FATAL_FAILURE(Press(network->GetView(), network->GetRuleSettingsButton()));
            break;
        }
        case WayBack::TagTeamFallBack: {
            // A client took part and the network screen handed over as when
            // the battle data has gone out; the client is gone by the time
            // the tag team screen listens (124), which falls back.
            UnitProfile guest(control->GetUnitFactory()->GetNextUnitNumber(), UnitManual, HostClient,
                              L"Guest", L"");
            guest.HostId = 0x52;
            control->GetUnitFactory()->CreateUnit(guest);
            Current()->Update(LanCode::BattleData);
            ASSERT_TRUE(WaitForType(SequenceType::TagTeamSelection));
            break;
        }
        case WayBack::ClientFleetFormationFallBack: {
            // The client takes the host's rules and map with the battle data
            // (all but its own level) and goes on to the fleet formation,
            // which goes back when the host leaves (its stand-in on Escape).
            GameEditInfo& info = Rules()->GetInfo();
            GameEditInfo host = info;
            host.Map = MapData(7, 7);
            host.Map.PanelTypes = {{MapPos(2, 2), PanelReef}};
            host.Mission = 0x10000002;
            host.IsPanelEffectEnabled = !info.IsPanelEffectEnabled;
            host.IsStealthEnabled = false;
            host.SurfacingCycle = 9;
            host.DestroyerWeapons = 7;
            host.FleetSize = 2;
            host.ComputerLevel = info.ComputerLevel;
            info = host;
            Current()->Update(LanCode::BattleData);
            ASSERT_TRUE(WaitForType(SequenceType::FleetFormation));
            Key(Qt::Key_Escape);
            break;
        }
        }
        ASSERT_TRUE(WaitForType(SequenceType::RuleSettings));
    }
};

// Every way back to the rule settings shows what the player left there (the
// advanced panel open or closed as it was), and Next without an edit stores
// the same rules as the first Next. A new game starts from the start values.
TEST_F(RuleSettingsReturnTest, EveryWayBackShowsWhatThePlayerLeftAndNextStoresItAgain)
{
    const struct {
        const char* name;
        std::uint32_t mode;
        std::uint32_t networkPlayers;
        std::uint32_t players;
        bool isAdvancedOpen;
        int nextType;
        WayBack way;
    } table[] = {
        {"fleet formation", 0x0C, 0, 2, true, SequenceType::FleetFormation, WayBack::FleetFormationBack},
        {"fleet formation, advanced closed", 0x0C, 0, 2, false, SequenceType::FleetFormation,
         WayBack::FleetFormationBack},
        {"network screen", 0x0C, 1, 2, true, SequenceType::NetworkConnection, WayBack::ToRuleSettings},
        {"tag team fall-back", 0x14, 1, 4, true, SequenceType::NetworkConnection, WayBack::TagTeamFallBack},
        {"client back from the host's battle, advanced closed", 0x0C, 1, 2, false,
         SequenceType::NetworkConnection, WayBack::ClientFleetFormationFallBack},
        {"client back from the host's battle", 0x0C, 1, 2, true, SequenceType::NetworkConnection,
         WayBack::ClientFleetFormationFallBack},
    };
    const std::int32_t veryHard = ComputerAI::ModeVeryHard;
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        Rules()->GetInfo().ComputerLevel = ComputerAI::ModeNormal; // as the title leaves it
        const std::uint32_t host = row.way == WayBack::ClientFleetFormationFallBack ? HostClient : HostServer;
        CRuleSettingsScene* scene = Open(row.mode, row.networkPlayers, row.players, host);
        ASSERT_NE(scene, nullptr);
        CRuleSettingsCollection* basic = scene->GetBasic();
        CAdvancedRuleSettingsCollection* advanced = scene->GetAdvanced();
        CSettingsButtonCollection* buttons = scene->GetButtons();
        ASSERT_NO_FATAL_FAILURE(Choose(basic->GetLevelBox(), 4));
        ASSERT_NO_FATAL_FAILURE(
            Choose(basic->GetMissionBox(), basic->GetMissionBox()->findData(0x50000012u)));
        ASSERT_NO_FATAL_FAILURE(Enter(basic->GetRowBox(), 6));
        ASSERT_NO_FATAL_FAILURE(Enter(basic->GetTimeLimitBox(), 45));
        ASSERT_NO_FATAL_FAILURE(Enter(basic->GetRoundLimitBox(), 40));
        if (row.isAdvancedOpen) {
            ASSERT_NO_FATAL_FAILURE(Press(View(), buttons->GetAdvancedButton()));
            ASSERT_TRUE(advanced->isVisible());
            ASSERT_NO_FATAL_FAILURE(Choose(advanced->GetPanelEffectBox(), 1));
            ASSERT_NO_FATAL_FAILURE(Enter(advanced->GetFleetSizeBox(), 5));
        }
        ASSERT_NO_FATAL_FAILURE(Next(row.nextType));
        const GameEditInfo first = Rules()->GetInfo();
        EXPECT_EQ(first.ComputerLevel, veryHard);
        EXPECT_EQ(first.Mission, 0x50000012u);
        EXPECT_EQ(first.Map.Size, MapPos(6, 5));
        EXPECT_EQ(first.TimeLimit, 45u * 60000u);
        EXPECT_EQ(first.DeadlineRounds, 40u);
        EXPECT_EQ(first.IsPanelEffectEnabled, !row.isAdvancedOpen);
        EXPECT_EQ(first.FleetSize, row.isAdvancedOpen ? 5u : 4u); // 4 from the 6 by 5 map

        ASSERT_NO_FATAL_FAILURE(ComeBack(row.way));
        ASSERT_EQ(SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings), scene);
        basic = scene->GetBasic();
        advanced = scene->GetAdvanced();
        buttons = scene->GetButtons();
        // The rules are those the screen left, a client's own included.
        EXPECT_EQ(RulesText(Rules()->GetInfo()), RulesText(first));
        // The pane is seen from its first row again, where the focus is.
        EXPECT_TRUE(basic->GetLevelBox()->hasFocus());
        const QRectF seen = View()->mapToScene(View()->viewport()->rect()).boundingRect();
        EXPECT_TRUE(seen.contains(basic->GetLevelBox()->graphicsProxyWidget()->sceneBoundingRect()));
        EXPECT_EQ(basic->GetLevelBox()->currentIndex(), 4);
        EXPECT_EQ(basic->GetMissionBox()->currentData().toUInt(), 0x50000012u);
        EXPECT_EQ(basic->GetRowBox()->value(), 6);
        EXPECT_EQ(basic->GetColumnBox()->value(), 5);
        EXPECT_EQ(basic->GetTimeLimitBox()->value(), 45);
        EXPECT_TRUE(basic->GetRoundLimitBox()->isEnabled());
        EXPECT_EQ(basic->GetRoundLimitBox()->value(), 40);
        EXPECT_EQ(advanced->isVisible(), row.isAdvancedOpen);
        EXPECT_EQ(buttons->GetAdvancedButton()->graphicsProxyWidget()->isVisible(), !row.isAdvancedOpen);
        EXPECT_EQ(buttons->GetDefaultButton()->graphicsProxyWidget()->isVisible(), row.isAdvancedOpen);
        if (row.isAdvancedOpen) {
            // The box shows what the rules hold.
            EXPECT_EQ(advanced->GetPanelEffectBox()->currentData().toBool(),
                      Rules()->GetInfo().IsPanelEffectEnabled);
            EXPECT_EQ(advanced->GetPanelEffectBox()->currentText(), QStringLiteral("OFF"));
            EXPECT_EQ(advanced->GetFleetSizeBox()->value(), 5);
        }
        ShootWindow(
            QStringLiteral("rule-settings-back-%1").arg(static_cast<int>(row.way) * 2 + row.isAdvancedOpen));

        // Next once more, without an edit: the same rules again.
        ASSERT_NO_FATAL_FAILURE(Next(row.nextType));
        EXPECT_EQ(RulesText(Rules()->GetInfo()), RulesText(first));

        // A new game from the title starts over from the start values.
        Manager()->ReturnTo(0);
        ASSERT_TRUE(WaitForType(SequenceType::Title));
        control->GetUnitFactory()->Clear();
        scene = Open(row.mode, row.networkPlayers, row.players, host);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->GetBasic()->GetMissionBox()->currentIndex(), 0);
        EXPECT_EQ(scene->GetBasic()->GetTimeLimitBox()->value(), 20);
        EXPECT_EQ(scene->GetBasic()->GetRowBox()->value(), 5);
        EXPECT_FALSE(scene->GetAdvanced()->isVisible());
        EXPECT_EQ(scene->GetAdvanced()->GetPanelEffectBox()->currentData().toBool(), true);
        Manager()->ReturnTo(0);
        ASSERT_TRUE(WaitForType(SequenceType::Title));
        control->GetUnitFactory()->Clear();
    }
}

TEST_F(RuleSettingsTest, NetworkRivalsAndTagMatchesLeadToTheirScreens)
{
    const struct {
        std::uint32_t mode;
        std::uint32_t networkPlayers;
        int type;
    } table[] = {{0x0C, 1, SequenceType::NetworkConnection}, {0x14, 0, SequenceType::TagTeamSelection}};
    for (const auto& row : table) {
        Open(row.mode, row.networkPlayers, row.mode == 0x14 ? 4 : 2)->GetButtons()->GetNextButton()->click();
        EXPECT_TRUE(WaitForType(row.type));
        Manager()->ReturnTo(0);
        ASSERT_TRUE(WaitForType(SequenceType::Title));
        control->GetUnitFactory()->Clear();
    }
}

} // namespace

namespace {

TEST_F(RuleSettingsTest, TabGoesThroughTheRowsInReadingOrderToNextAndEachShowsItsFocus)
{
    CRuleSettingsScene* scene = Open(0x0C);
    CRuleSettingsCollection* basic = scene->GetBasic();
    CSettingsButtonCollection* buttons = scene->GetButtons();
    EXPECT_TRUE(basic->GetLevelBox()->hasFocus());
    // The round limit is off for this mission and the Default button hidden.
    const std::vector<QWidget*> order = {basic->GetMissionBox(),   basic->GetRowBox(),
                                         basic->GetColumnBox(),    basic->GetTimeLimitBox(),
                                         basic->GetAudienceBox(),  buttons->GetAdvancedButton(),
                                         buttons->GetPrevButton(), buttons->GetNextButton()};
    // Each row shows that it has the focus: it looks other than before.
    std::vector<QImage> unfocused;
    for (QWidget* widget : order) unfocused.push_back(widget->grab().toImage());
    for (std::size_t i = 0; i < order.size(); ++i) {
        Key(Qt::Key_Tab);
        EXPECT_TRUE(order[i]->hasFocus()) << i;
        EXPECT_NE(order[i]->grab().toImage(), unfocused[i])
            << i << " " << order[i]->metaObject()->className();
    }
    Key(Qt::Key_Space);
    ASSERT_TRUE(WaitForType(SequenceType::FleetFormation));
}

} // namespace
