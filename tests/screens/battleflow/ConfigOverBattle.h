// System Config over a battle in the real screen flow, of two computers or
// of the player against computers. What would take the battle further
// before the test is ready waits for it: the end of a turn is held while the
// test says so, and the player's own turn waits for its command, its clock
// running out when the test says so. Config, or the status detail screen
// under it, is then on view before the battle goes on, however slow the
// machine is with the fades.
#pragma once

#include "tests/screens/battleflow/BattleFlowFixture.h"
#include "tests/screens/setup/SystemConfigFromMenu.h"

#include "gui/Widgets.h"
#include "model/Logger.h"
#include "model/Timer.h"
#include "model/Unit.h"
#include "screens/battle/map/CommandInputManager.h"
#include "screens/battle/panes/PlayerStatusScene.h"
#include "screens/battle/sequences/BattleResultScene.h"
#include "screens/battle/sequences/StatusDetailSequence.h"
#include "screens/setup/SystemConfigScreen.h"

#include <QDir>
#include <QFile>
#include <QtTest/QTest>

#include <functional>

#include <iterator>
#include <string>
#include <vector>

namespace Marevane::Testing {

class ConfigOverBattleTest : public PlayedBattleTest {
  protected:
    using Names = std::vector<std::string>;
    // Long enough for a battle of two computers on a 5 by 5 map at 1/20
    // speed, whose turns end by themselves under Config.
    static constexpr int VerdictTimeoutMs = 90000;

    // Holds back the ticks of the map's end-of-turn countdown while
    // `isHeld`: the turn waits for the player's answer to its prompt, or
    // for the test to let the countdown run out.
    class TurnEndHold : public QObject {
      public:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            return isHeld && event->type() == QEvent::Timer && countdown != nullptr &&
                   watched->parent() == countdown;
        }
        bool isHeld = false;
        QPointer<QObject> countdown;
    };

    void SetUp() override
    {
        PlayedBattleTest::SetUp();
        QCoreApplication::instance()->installEventFilter(&hold);
    }
    void TearDown() override
    {
        QCoreApplication::instance()->removeEventFilter(&hold);
        PlayedBattleTest::TearDown();
    }

    // The map's countdown to the end of a turn.
    CScheduledExecution* TurnEnd() const
    {
        return map->findChild<CScheduledExecution*>(QString(), Qt::FindDirectChildrenOnly);
    }

    // The sides of `types` on a 5 by 5 map (Alice of the first type, then
    // computers), the battle decided after `rounds` rounds: the rule
    // settings' Next, the fleet placed by the mouse, OK, Yes, and the start
    // confirmed by Return.
    void StartABattle(const std::vector<std::uint32_t>& types, std::uint32_t rounds)
    {
        SeedRandom(5);
        Rules()->SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
        Rules()->GetInfo().PlayerTypes = types;
        Rules()->GetInfo().PlayerCount = static_cast<std::uint32_t>(types.size());
        player = Units()->CreateLocalUnit(types.front(), HostServer, L"Alice", L"");
        const wchar_t* const names[] = {L"Bob", L"Carol", L"Dave"};
        for (std::size_t i = 1; i < types.size() && i <= std::size(names); ++i) {
            CUnit* side = Units()->CreateComputerUnit(HostServer, names[i - 1], 0);
            if (i == 1) computer = side;
        }
        ASSERT_NO_FATAL_FAILURE(OpenFormationFromTheRules());
        Rules()->GetInfo().Mission = MissionDeadline;
        Rules()->GetInfo().DeadlineRounds = rounds;
        ASSERT_NO_FATAL_FAILURE(
            PlaceFleetByMouse(OpenSeaPanels(), Rules()->GetInfo().FleetSize, PanelReach::ScrollTo));
        ASSERT_TRUE(WaitFor<CBattleSequenceOnServer>(ChangeTimeoutMs));
        play = qobject_cast<CBattleSequenceOnServer*>(Current());
        battle = qobject_cast<CBattleSequence*>(Manager()->GetPrevSequence());
        ASSERT_NE(battle, nullptr);
        turns = battle->GetTurnManager();
        ASSERT_EQ(turns->GetUnits().size(), types.size());
        hold.countdown = TurnEnd();
        ASSERT_FALSE(hold.countdown.isNull());
        ASSERT_TRUE(WaitUntil([this] { return map->GetActionConfirmation()->isVisible(); }));
        Activate(*map);
        PressKey(*map, Qt::Key_Return);
        ASSERT_TRUE(play->IsBattleStarted());
    }

    // Two computers; answers once the end of the first turn is held.
    void StartABattleOfComputers(std::uint32_t rounds)
    {
        hold.isHeld = true;
        ASSERT_NO_FATAL_FAILURE(StartABattle({UnitAuto, UnitAuto}, rounds));
        ASSERT_TRUE(WaitUntil([this] { return TurnEnd()->IsStopPending(); }, ChangeTimeoutMs));
        ASSERT_TRUE(Idle());
    }

    // The player against computers; answers once the player's own turn
    // waits for its command (the computer may move first), its clock running.
    void StartABattleOfThePlayer(std::uint32_t computers, std::uint32_t rounds)
    {
        std::vector<std::uint32_t> types{UnitManual};
        types.resize(computers + 1, UnitAuto);
        ASSERT_NO_FATAL_FAILURE(StartABattle(types, rounds));
        ASSERT_TRUE(LoopUntil(
            [this] {
                return turns->GetCurrentUnit() == player &&
                       map->GetInputManager()->GetState() == CCommandInputManager::StateWaitingPanel;
            },
            ChangeTimeoutMs));
        ASSERT_TRUE(player->GetTimer().IsStarted());
        ASSERT_TRUE(Idle());
    }

    // The player's clock runs out now, as if the player had let its time go by.
    void RunThePlayersClockOut() { player->GetTimer().SetTimeLimit(1); }

    // The status detail of the player's first ship, opened by a right click
    // on its card in the side pane, over the battle.
    void OpenStatusDetail()
    {
        auto* status = SceneOf<CPlayerStatusScene>(SceneSlot::PlayerStatus);
        ASSERT_NE(status, nullptr);
        const CShipProfileItem* card = status->FindCard(player, 1);
        ASSERT_NE(card, nullptr);
        status->GetView()->ensureVisible(card);
        ClickInView(status->GetView(), card, Qt::RightButton);
        ASSERT_TRUE(WaitFor<CStatusDetailSequence>(ChangeTimeoutMs));
        detail = Current();
    }

    static Names Stack()
    {
        Names names;
        for (int i = 0; i <= Manager()->GetMaxIndex(); ++i)
            names.emplace_back(Manager()->GetSequence(i)->metaObject()->className());
        return names;
    }
    static Names BattleStack()
    {
        return {"Marevane::CTitleSequence", "Marevane::CRuleSettingsSequence",
                "Marevane::CFleetFormationSequence", "Marevane::CBattleSequence",
                "Marevane::CBattleSequenceOnServer"};
    }
    static Names ResultStack()
    {
        return {"Marevane::CTitleSequence", "Marevane::CRuleSettingsSequence",
                "Marevane::CFleetFormationSequence", "Marevane::CBattleSequence",
                "Marevane::CBattleEndSequence"};
    }

    // Waits for the condition while Config, on view now, stays on view;
    // false when Config went first or the time ran out.
    static bool WaitUnderConfig(const std::function<bool()>& condition, int timeoutMs)
    {
        const QPointer<CGameSequence> config = Current();
        LoopUntil([&] { return Current() != config.data() || condition(); }, timeoutMs);
        return !config.isNull() && Current() == config.data() && condition();
    }

    // Config on view, with nothing of the battle over it.
    void ExpectConfigOnView(const CSystemConfigScene* config) const
    {
        ASSERT_NE(Current(), nullptr);
        EXPECT_EQ(Current()->GetType(), SequenceType::SystemConfig);
        EXPECT_TRUE(config->GetView()->isVisible());
        EXPECT_EQ(Stack().back(), "Marevane::CSystemConfigSequence");
    }

    // What a player types into a box of Config: clicked, its text chosen
    // whole and typed over.
    static void TypeInto(CSystemConfigScene* config, QWidget* box, const QString& text)
    {
        ASSERT_TRUE(ClickWidgetInView(config->GetView(), box));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, text);
        QTest::keyClick(focus, Qt::Key_Tab);
    }

    static void PressConfigOk(CSystemConfigScene* config)
    {
        ASSERT_TRUE(ClickWidgetInView(config->GetView(), config->GetOkButton()));
    }

    // The result screen of this battle: its header is the battle's last
    // lines, which tell its end.
    CBattleResultScene* ExpectTheResultOfTheBattle()
    {
        auto* result = SceneOf<CBattleResultScene>(SceneSlot::BattleResult);
        EXPECT_NE(result, nullptr);
        if (result == nullptr) return nullptr;
        EXPECT_TRUE(turns->IsGameDecided());
        EXPECT_EQ(result->GetTurnManager(), turns);
        const QString end = turns->GetLogCache()->GetImpl().GetLogText(1);
        EXPECT_TRUE(end.contains(QStringLiteral("Battle End: "))) << end.toStdString();
        EXPECT_EQ(result->GetHeader()->toPlainText(), end);
        return result;
    }

    // Save Log on the result screen, by the mouse: the logs each folder holds then.
    static QStringList LogsIn(const QString& folder)
    {
        return QDir(folder).entryList({QStringLiteral("Marevane-*.log")}, QDir::Files);
    }
    static void SaveTheLog(CBattleResultScene* result)
    {
        ASSERT_TRUE(ClickWidgetInView(result->GetView(), result->GetSaveLogButton()));
        EXPECT_FALSE(result->GetSaveLogButton()->isEnabled());
    }

    // The saved settings file, as a text.
    QString SettingsFile() const
    {
        QFile file(folder.filePath(QStringLiteral("Marevane.ini")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TurnEndHold hold;
    QPointer<CBattleSequence> battle;
    QPointer<CGameSequence> detail;
};

} // namespace Marevane::Testing
