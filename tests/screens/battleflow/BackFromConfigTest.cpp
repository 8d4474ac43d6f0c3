// System Config opened from the menu over the screens of a match and closed
// with a click on its Cancel, as a player meets it: the keys go on where
// they were (Return answers the fleet's "Is it OK?", a number opens a
// ship's menu, Space presses the status detail's button), the set-up
// screens' pane keeps the help it showed, and the battle's music and the
// status detail's page are as they were; the LAN connection screen keeps
// its row's keys too.
#include "tests/screens/battleflow/BattleFlowFixture.h"
#include "tests/screens/battleflow/PaneCrossing.h"
#include "tests/screens/setup/SystemConfigFromMenu.h"

#include "gui/Collections.h"
#include "screens/battle/map/CommandInputManager.h"
#include "screens/battle/map/CommandMenu.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/battle/panes/PlayerStatusScene.h"
#include "screens/battle/panes/StatusDetailScene.h"
#include "screens/battle/panes/StatusLists.h"
#include "screens/battle/sequences/StatusDetailSequence.h"
#include "screens/setup/NetworkConnectionScene.h"
#include "screens/setup/NetworkConnectionSequence.h"
#include "screens/setup/PlayerSettingsScreen.h"
#include "screens/setup/RuleSettingsScreen.h"

#include <QPointer>

#include <algorithm>
#include <optional>
#include <string>

namespace Marevane::Testing {
namespace {

class BackFromConfigTest : public PointedBattleTest {
  protected:
    // Config from the menu over the screen on view, then its Cancel
    // clicked: the same screen again, at rest.
    void OpenAndCancelConfig()
    {
        const QPointer<CGameSequence> below = Current();
        CSystemConfigScene* config = OpenSystemConfigFromMenu(*control);
        ASSERT_NE(config, nullptr);
        // Past the step where Config's music would have taken over.
        ASSERT_TRUE(WaitPastSystemConfigMusicStep());
        ASSERT_NO_FATAL_FAILURE(PressSystemConfigCancel(config));
        ASSERT_TRUE(WaitUntil([&] { return Current() == below.data() && !Manager()->IsChanging(); },
                              ChangeTimeoutMs));
        ASSERT_TRUE(Idle());
    }

    // A key as a player types it: to whatever has the focus.
    static void KeyToFocus(Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key);
        Settle();
    }

    // The last track asked for, empty when none was.
    std::string LastMusic() const
    {
        const auto last = std::find_if(
            log.rbegin(), log.rend(), [](const std::string& call) { return call.rfind("PlayBgm ", 0) == 0; });
        return last != log.rend() ? *last : std::string();
    }

    // The battle of a single match, started, on the player's first turn.
    void ToThePlayersTurn()
    {
        ASSERT_NO_FATAL_FAILURE(PlaceFleetOfASingleMatch(UnitManual));
        ASSERT_TRUE(WaitFor<CBattleSequenceOnServer>(20000));
        play = qobject_cast<CBattleSequenceOnServer*>(Current());
        auto* battle = qobject_cast<CBattleSequence*>(Manager()->GetPrevSequence());
        ASSERT_NE(battle, nullptr);
        ASSERT_TRUE(WaitUntil([this] { return map->GetActionConfirmation()->isVisible(); }));
        Activate(*map);
        PressKey(*map, Qt::Key_Return);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return battle->GetTurnManager()->GetCurrentUnit() == player &&
                       map->GetInputManager()->GetState() == CCommandInputManager::StateWaitingPanel;
            },
            20000));
        battleMusic = "PlayBgm " + std::to_string(control->GetBoard()->GetMusicCode());
        ASSERT_EQ(LastMusic(), battleMusic);
    }

    std::string battleMusic;
};

// The fleet placed and OK pressed: "Is it OK?". Config opened and
// cancelled, Return answers it.
TEST_F(BackFromConfigTest, ReturnAnswersTheFleetsQuestion)
{
    ASSERT_NO_FATAL_FAILURE(OpenFormationOfASingleMatch(UnitManual));
    ASSERT_NO_FATAL_FAILURE(
        PlaceShipsAndPressOk(OpenSeaPanels(), Rules()->GetInfo().FleetSize, PanelReach::ScrollTo));
    ASSERT_NO_FATAL_FAILURE(OpenAndCancelConfig());
    EXPECT_TRUE(map->GetInputConfirmation()->isVisible());
    EXPECT_FALSE(formation->IsConfirmed());
    KeyToFocus(Qt::Key_Return);
    EXPECT_TRUE(formation->IsConfirmed());
    ASSERT_TRUE(WaitFor<CBattleSequenceOnServer>(20000));
}

// On the player's turn: Config opened and cancelled, the battle's music
// plays on and the map takes the keys, a ship's number opening its menu.
TEST_F(BackFromConfigTest, TheBattleGoesOnWithItsMusicAndTheMapTakesTheKeys)
{
    ASSERT_NO_FATAL_FAILURE(ToThePlayersTurn());
    ASSERT_NO_FATAL_FAILURE(OpenAndCancelConfig());
    EXPECT_EQ(LastMusic(), battleMusic);
    KeyToFocus(Qt::Key_1);
    EXPECT_TRUE(map->GetCommandMenu()->isVisible());
}

// The status detail of the player's second ship, reached with its ">"
// button, the keys on ">": Config opened and cancelled, the same page
// stays (not made anew), the battle's music plays on, and Space presses ">".
TEST_F(BackFromConfigTest, TheStatusDetailKeepsItsPageAndItsButtonsKeys)
{
    ASSERT_NO_FATAL_FAILURE(ToThePlayersTurn());
    auto* status = SceneOf<CPlayerStatusScene>(SceneSlot::PlayerStatus);
    ASSERT_NE(status, nullptr);
    const CShipProfileItem* card = status->FindCard(player, 1);
    ASSERT_NE(card, nullptr);
    ClickInView(status->GetView(), card, Qt::RightButton);
    ASSERT_TRUE(WaitFor<CStatusDetailSequence>());
    auto* detail = qobject_cast<CStatusDetailSequence*>(Current());
    auto* page = SceneOf<CStatusDetailScene>(SceneSlot::StatusDetail);
    ASSERT_NE(page, nullptr);
    const auto shownShip = [detail] {
        return detail->GetTargetShip() != nullptr ? detail->GetTargetShip()->GetShipId() : 0u;
    };
    ASSERT_EQ(shownShip(), 1u);
    ASSERT_TRUE(ClickWidgetInView(page->GetView(), page->GetNextButton()));
    ASSERT_TRUE(WaitUntil([&] { return shownShip() == 2u; }));
    // The page made anew for ship 2: Tab brings the keys to its ">".
    for (int tab = 0; tab < 4 && !page->GetNextButton()->hasFocus(); ++tab) KeyToFocus(Qt::Key_Tab);
    ASSERT_TRUE(page->GetNextButton()->hasFocus());
    const QPointer<CShipStatusCollection> shown(page->GetShipStatusList());

    ASSERT_NO_FATAL_FAILURE(OpenAndCancelConfig());
    EXPECT_EQ(shownShip(), 2u);
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(LastMusic(), battleMusic);
    KeyToFocus(Qt::Key_Space);
    EXPECT_TRUE(WaitUntil([&] { return shownShip() == 3u; }));
}

// The pointer rests on a row of the player settings, then of the rule
// settings, whose help the pane shows: Config opened and cancelled, the
// pane shows the same lines, not the screen's first ones.
TEST_F(BackFromConfigTest, TheSetUpScreensPaneKeepsTheHelpItShowed)
{
    const auto expectTheHelpToStay = [this](QGraphicsView* view, QWidget* row) {
        const auto* item = qobject_cast<const CWidgetItem*>(row->graphicsProxyWidget());
        ASSERT_NE(item, nullptr);
        const std::optional<QPointF> at = SceneCentre(row);
        ASSERT_TRUE(at.has_value());
        PointTo(view, *at);
        const QString help = item->GetHelpText().split(QLatin1Char('\n')).front();
        ASSERT_TRUE(WaitUntil([&] { return HelpsAtRest(Pane()) && Pane()->GetShownTexts().contains(help); }))
            << Pane()->GetShownTexts().join(QLatin1Char('|')).toStdString();
        const QStringList shown = Pane()->GetShownTexts();
        ASSERT_NO_FATAL_FAILURE(OpenAndCancelConfig());
        ASSERT_TRUE(WaitUntil([this] { return HelpsAtRest(Pane()); }));
        EXPECT_EQ(Pane()->GetShownTexts(), shown);
    };
    Rules()->SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
    Manager()->Push(CreateSequence(SequenceType::PlayerSettings));
    ASSERT_TRUE(WaitFor<CPlayerSettingsSequence>());
    auto* players = SceneOf<CPlayerSettingsScene>(SceneSlot::PlayerSettings);
    ASSERT_NE(players, nullptr);
    {
        SCOPED_TRACE("player settings");
        expectTheHelpToStay(players->GetView(), players->GetNameBox());
    }
    QTest::keyClicks(players->GetNameBox(), QStringLiteral("Alice"));
    QTest::keyClick(players->GetNameBox(), Qt::Key_Return);
    ASSERT_TRUE(WaitFor<CRuleSettingsSequence>());
    auto* rules = SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings);
    ASSERT_NE(rules, nullptr);
    {
        SCOPED_TRACE("rule settings");
        expectTheHelpToStay(rules->GetView(), rules->GetBasic()->GetTimeLimitBox());
    }
}

// A client's LAN connection screen with the keys on the port box: Config
// opened and cancelled, the pane shows its lines and Up goes to the port.
TEST_F(BackFromConfigTest, TheConnectionScreenKeepsTheKeysOnTheirRow)
{
    Units()->Clear();
    Units()->CreateLocalUnit(UnitManual, HostClient, L"Guest", L"");
    Rules()->SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
    Rules()->GetInfo().TeamCount = 1;
    Manager()->Push(new CNetworkConnectionSequence(nullptr, nullptr));
    ASSERT_TRUE(WaitFor<CNetworkConnectionSequence>());
    CNetworkConnectionScene* scene = qobject_cast<CNetworkConnectionSequence*>(Current())->GetScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(WaitUntil([this] { return HelpsAtRest(Pane()) && !Pane()->GetShownTexts().isEmpty(); }));
    ASSERT_TRUE(scene->GetAddressBox()->hasFocus());
    KeyToFocus(Qt::Key_Tab);
    ASSERT_TRUE(scene->GetPortBox()->hasFocus());
    const QStringList shown = Pane()->GetShownTexts();
    const int port = scene->GetPortBox()->value();

    ASSERT_NO_FATAL_FAILURE(OpenAndCancelConfig());
    ASSERT_TRUE(WaitUntil([this] { return HelpsAtRest(Pane()); }));
    EXPECT_EQ(Pane()->GetShownTexts(), shown);
    EXPECT_TRUE(scene->GetPortBox()->hasFocus());
    KeyToFocus(Qt::Key_Up);
    EXPECT_EQ(scene->GetPortBox()->value(), port + 1);
}

} // namespace
} // namespace Marevane::Testing
