// The message pane as the screens share it, met through the window as a
// player meets it: the pointer crossing the pane on each screen from the
// player settings to a battle leaves that screen's own lines, whatever the
// screens kept below watched; a help still waiting when its screen is left
// reaches no other screen; and System Config opened over a battle shows a
// row's help whole while the battle goes on, and gives the battle its lines
// back, those written meanwhile included, when it closes.
#include "tests/screens/battleflow/BattleFlowFixture.h"
#include "tests/screens/battleflow/PaneCrossing.h"
#include "tests/screens/setup/SystemConfigFromMenu.h"

#include "model/BattleCodes.h"
#include "screens/battle/map/CommandInputManager.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/setup/HoverHelp.h"
#include "screens/setup/PlayerSettingsScreen.h"
#include "screens/setup/RuleSettingsScreen.h"
#include "screens/setup/SystemConfigScreen.h"

#include <QAction>
#include <QScrollBar>

#include <functional>
#include <optional>

namespace Marevane::Testing {
namespace {

// Runs a step when the watched widget is hidden.
class HideWatch : public QObject {
  public:
    HideWatch(QObject* watched, std::function<void()> step) : m_step(std::move(step))
    {
        watched->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) m_step();
        return false;
    }

  private:
    std::function<void()> m_step;
};

class PanePointerTest : public PointedBattleTest {
  protected:
    // The screen's lines once they are all shown (the player settings
    // show none until a row is pointed at); the pane crossed then shows
    // them still.
    void ExpectTheLinesStay(QGraphicsView* away, const char* screen, bool hasLines = true)
    {
        SCOPED_TRACE(screen);
        ASSERT_TRUE(WaitUntil([this] { return HelpsAtRest(Pane()); }));
        const QStringList own = Pane()->GetShownTexts();
        EXPECT_EQ(own.join(QString()).trimmed().isEmpty(), !hasLines)
            << own.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(CrossThePane(Pane(), away), own);
    }

    // From the title's place to the rule settings as a player goes, the
    // pane crossed on the player settings.
    void OpenRuleSettings()
    {
        SeedRandom(5);
        Rules()->SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
        Manager()->Push(CreateSequence(SequenceType::PlayerSettings));
        ASSERT_TRUE(WaitFor<CPlayerSettingsSequence>());
        auto* settings = SceneOf<CPlayerSettingsScene>(SceneSlot::PlayerSettings);
        ASSERT_NE(settings, nullptr);
        settings->GetNameBox()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(settings->GetNameBox(), QStringLiteral("Alice"));
        ExpectTheLinesStay(settings->GetView(), "player settings", false);
        // In a versus match the computer level screen makes the sides and
        // gives way to the rule settings at once.
        Press(settings->GetView(), settings->GetNextButton());
        ASSERT_TRUE(WaitFor<CRuleSettingsSequence>());
        rules = SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings);
        ASSERT_NE(rules, nullptr);
        mapScene = SceneOf<CGameMapScene>(SceneSlot::GameMap);
        player = Units()->GetLocalUnit();
        ASSERT_NE(player, nullptr);
    }

    // The Mission help shown, then the pointer gone over a row below: the
    // help, longer than the pane, waits for the pointer to rest.
    void LeaveAHelpWaiting()
    {
        QGraphicsView* rows = rules->GetView();
        CRuleSettingsCollection* basic = rules->GetBasic();
        PointTo(rows, basic->GetLabel(1)->sceneBoundingRect().center());
        ASSERT_TRUE(WaitUntil([this] { return !Pane()->IsAdding(); }));
        ASSERT_TRUE(Pane()->HidesLines()) << "the Mission help fits the pane";
        PointTo(rows, basic->GetLabel(2)->sceneBoundingRect().center());
        const CHoverHelp* help = Current()->findChild<CHoverHelp*>();
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(help->IsWaiting());
    }

    CRuleSettingsScene* rules = nullptr;
    CGameMapScene* mapScene = nullptr;
};

TEST_F(PanePointerTest, EachScreensLinesStayWhenThePointerCrossesThePaneFromThePlayerSettingsToABattle)
{
    control->GetMainWindow()->resize(720, 600);
    ASSERT_NO_FATAL_FAILURE(OpenRuleSettings());
    ExpectTheLinesStay(mapScene->GetView(), "rule settings");
    // A long help read and left on the way to Next.
    PointTo(rules->GetView(), rules->GetBasic()->GetLabel(1)->sceneBoundingRect().center());
    ASSERT_TRUE(WaitUntil([this] { return !Pane()->IsAdding(); }));
    Press(rules->GetView(), rules->GetButtons()->GetNextButton());
    ASSERT_NO_FATAL_FAILURE(WaitForFormation());
    ExpectTheLinesStay(map->GetView(), "fleet formation");

    // The fleet placed by the mouse; the pane crossed while the player is
    // asked to confirm it.
    const std::vector<CPanel*> sea = OpenSeaPanels();
    const std::size_t fleet = Rules()->GetInfo().FleetSize;
    ASSERT_GE(sea.size(), fleet);
    const ShipType types[] = {ShipTypeBattleship, ShipTypeDestroyer, ShipTypeSubmarine, ShipTypeDestroyer,
                              ShipTypeSubmarine};
    ASSERT_LE(fleet, std::size(types));
    for (std::size_t i = 0; i < fleet; ++i) {
        Press(list->GetView(), list->GetCard(types[i]));
        const CPanelIcon* icon = map->GetPanelIcon(sea[i]);
        ASSERT_NE(icon, nullptr);
        map->GetView()->ensureVisible(icon);
        ClickInView(map->GetView(), icon->mapToScene(QRectF(icon->GetRect()).center()));
    }
    ASSERT_EQ(player->ShipCount(), fleet);
    Press(list->GetView(), list->GetOkButton());
    ASSERT_TRUE(WaitUntil([this] { return map->GetInputConfirmation()->isVisible(); }));
    ExpectTheLinesStay(list->GetView(), "confirmation of the fleet");
    Activate(*map);
    PressKey(*map, Qt::Key_Return);
    ASSERT_TRUE(formation->IsConfirmed());

    // The battle: at its start prompt, and on the player's turn.
    ASSERT_TRUE(WaitFor<CBattleSequenceOnServer>(20000));
    auto* battle = qobject_cast<CBattleSequence*>(Manager()->GetPrevSequence());
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(WaitUntil([this] { return map->GetActionConfirmation()->isVisible(); }));
    ExpectTheLinesStay(map->GetView(), "the battle's start");
    Activate(*map);
    PressKey(*map, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return battle->GetTurnManager()->GetCurrentUnit() == player &&
                   map->GetInputManager()->GetState() == CCommandInputManager::StateWaitingPanel;
        },
        20000));
    ExpectTheLinesStay(map->GetView(), "the player's turn");
}

// A help still waiting for the pointer to rest when its screen is left, by
// its own buttons or by System Config opened over it: nothing of it reaches
// the screen shown next, which keeps its own lines, and nothing watches
// the pane for it any more.
TEST_F(PanePointerTest, AHelpWaitingWhenItsScreenIsLeftReachesNoOtherScreen)
{
    const struct {
        const char* name;
        std::function<void()> leave;
        int type;
    } ways[] = {
        {"Next", [this] { Press(rules->GetView(), rules->GetButtons()->GetNextButton()); },
         SequenceType::FleetFormation},
        {"Prev", [this] { Press(rules->GetView(), rules->GetButtons()->GetPrevButton()); },
         SequenceType::PlayerSettings},
        {"System Config",
         [this] { control->GetMainWindow()->findChild<QAction*>(QStringLiteral("actionConfig"))->trigger(); },
         SequenceType::SystemConfig},
    };
    control->GetMainWindow()->resize(720, 600);
    // At the player's pace, so the help still waits while the screen changes.
    ScopedTimeScale realPace(1);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(OpenRuleSettings());
        CGameSequence* left = Current();
        // The rule settings' own line and the help left waiting.
        const QStringList ruleLines =
            QStringList(Pane()->GetShownTexts()) +
            rules->GetBasic()->GetWidgetItem(1)->GetHelpText().split(QLatin1Char('\n'));
        ASSERT_NO_FATAL_FAILURE(LeaveAHelpWaiting());
        // What the next screen showed as it started.
        std::optional<QStringList> started;
        const auto take = [&] {
            if (!started && Current()->GetType() == way.type) started = Pane()->GetShownTexts();
        };
        const QMetaObject::Connection pushed =
            QObject::connect(Manager(), &CSequenceManager::NewSequenceSet, take);
        const QMetaObject::Connection moved =
            QObject::connect(Manager(), &CSequenceManager::SequenceChanged, take);
        way.leave();
        ASSERT_TRUE(
            WaitUntil([&] { return Current()->GetType() == way.type && !Manager()->IsChanging(); }, 30000));
        ASSERT_TRUE(WaitUntil([this] { return HelpsAtRest(Pane()); }));
        Settle();
        QObject::disconnect(pushed);
        QObject::disconnect(moved);
        ASSERT_TRUE(started.has_value());
        const QStringList shown = Pane()->GetShownTexts();
        EXPECT_EQ(shown.mid(0, started->size()), *started) << shown.join(QLatin1Char('|')).toStdString();
        for (const QString& line : ruleLines) {
            if (!line.isEmpty()) {
                EXPECT_FALSE(shown.contains(line)) << line.toStdString();
            }
        }
        if (way.type == SequenceType::SystemConfig) {
            // Config's pane holds nothing until a row is pointed at.
            EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
        }
        if (Manager()->IndexOf(left) >= 0) {
            for (const CHoverHelp* help : left->findChildren<CHoverHelp*>()) EXPECT_FALSE(help->IsStarted());
        }
        // Asked by the screen on view: from Config too, which would make
        // any other change wait.
        Manager()->ReturnTo(0, Current());
        ASSERT_TRUE(
            WaitUntil([] { return Manager()->GetCurrentIndex() == 0 && !Manager()->IsChanging(); }, 30000));
        Units()->Clear();
    }
}

// System Config opened over a battle of two computers: the battle goes on
// behind it, but the pane shows only the help of the row the pointer rests
// on, from its first line. Closed, Config gives the pane back with the
// battle's lines, those written meanwhile included, and none of its own.
TEST_F(PanePointerTest, SystemConfigOverABattleReadsItsHelpWholeAndGivesTheBattleItsLinesBack)
{
    ASSERT_NO_FATAL_FAILURE(PlaceFleetOfASingleMatch(UnitAuto));
    ASSERT_TRUE(WaitFor<CBattleSequenceOnServer>(20000));
    auto* play = qobject_cast<CBattleSequenceOnServer*>(Current());
    ASSERT_TRUE(WaitUntil([this] { return map->GetActionConfirmation()->isVisible(); }));
    Activate(*map);
    PressKey(*map, Qt::Key_Return);
    // The first lines of the battle.
    ASSERT_TRUE(WaitUntil([this] { return Pane()->GetShownTexts().size() > 1; }, 30000));
    EXPECT_TRUE(Pane()->GetPageControl()->isVisible());

    CSystemConfigScene* config = OpenSystemConfigFromMenu(*control);
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(Pane()->IsCovered());
    EXPECT_TRUE(Pane()->GetShownTexts().isEmpty());
    EXPECT_FALSE(Pane()->GetPageControl()->isVisible());

    // The pointer rests on the BGM row's label.
    const QGraphicsItem* label = config->GetFirstCollection()->GetLabels().value(1);
    ASSERT_NE(label, nullptr);
    PointTo(config->GetView(), label->sceneBoundingRect().center());
    ASSERT_TRUE(WaitUntil([this] { return !Pane()->GetShownTexts().isEmpty() && !Pane()->IsAdding(); }));
    const QStringList help = Pane()->GetShownTexts();
    ASSERT_GT(help.size(), 1);
    // The battle goes on two turns meanwhile; the help stays whole, read
    // from its first line.
    const CTurnManager* turns =
        qobject_cast<CBattleSequence*>(Manager()->GetSequence(Manager()->IndexOf(play) - 1))
            ->GetTurnManager();
    const auto turn = [turns] { return turns->GetPlayOrder().Round * 10 + turns->GetPlayOrder().Position; };
    const std::uint32_t first = turn();
    ASSERT_TRUE(WaitUntil([&] { return turn() >= first + 2 && !Pane()->IsAdding(); }, 30000));
    Settle();
    EXPECT_EQ(Pane()->GetShownTexts(), help);
    EXPECT_EQ(Pane()->GetView()->verticalScrollBar()->value(), 0);

    // What the battle had written when Config went, and what the pane
    // showed as the battle came back.
    QStringList keptAtClose;
    QStringList shownAtReturn;
    HideWatch watch(Current(), [&] { keptAtClose = Pane()->GetKeptTexts(); });
    const QMetaObject::Connection back = QObject::connect(Manager(), &CSequenceManager::SequenceChanged, [&] {
        if (Current() == play) shownAtReturn = Pane()->GetShownTexts();
    });
    ASSERT_NO_FATAL_FAILURE(PressSystemConfigCancel(config));
    ASSERT_TRUE(WaitUntil([&] { return Current() == play && !Manager()->IsChanging(); }, 30000));
    QObject::disconnect(back);
    ASSERT_FALSE(keptAtClose.isEmpty());
    EXPECT_EQ(shownAtReturn, keptAtClose);
    for (const QString& line : help) EXPECT_FALSE(shownAtReturn.contains(line)) << line.toStdString();
    EXPECT_FALSE(Pane()->IsCovered());
    EXPECT_TRUE(Pane()->GetPageControl()->isVisible());
}

} // namespace
} // namespace Marevane::Testing
