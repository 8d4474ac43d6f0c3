// System Config opened from the menu over the result screen of a network
// battle, in the real screen flow, this machine the host or the client of a
// scripted peer on loopback. The exchange of "Replay" requests goes on under
// Config and after it: the result comes back as it was (its notice, its
// keys, no tune again), a replay agreed meanwhile waits for Config to close
// and then goes back to the fleet formation with the same rules.
#include "tests/screens/netbattle/NetBattleFixture.h"

#include "gui/Widgets.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "model/ScreenCodes.h"
#include "net/NetworkMonitor.h"
#include "screens/battle/sequences/BattleEndSequence.h"
#include "screens/battle/sequences/BattleResultScene.h"
#include "screens/battle/sequences/FleetFormationSequence.h"
#include "screens/setup/SystemConfigScreen.h"
#include "tests/screens/setup/SystemConfigFromMenu.h"

#include <QPointer>
#include <QtTest/qtestkeyboard.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Marevane::Testing {
namespace {

enum class Role { Host, Client };
enum class Close { Cancel, Ok };

const char* NameOf(Role role)
{
    return role == Role::Host ? "Host" : "Client";
}

class CountingTurnManager : public CStandInTurnManager {
  public:
    void Reset() override
    {
        ++resets;
        CStandInTurnManager::Reset();
    }
    int resets = 0;
};

class ResultUnderConfigTest : public BattleFlowTest {
  protected:
    // Holds back the result's delayed step while `isHeld`, so that Config
    // comes and goes around it however quick the machine is.
    class StepHold : public QObject {
      public:
        explicit StepHold(ResultUnderConfigTest& test) : m_test(test) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            return isHeld && event->type() == QEvent::Timer && !m_test.end.isNull() &&
                   watched == &m_test.end->GetStepTimer();
        }
        bool isHeld = false;

      private:
        ResultUnderConfigTest& m_test;
    };

    void SetUp() override
    {
        BattleFlowTest::SetUp();
        control->GetMainWindow()->resize(1024, 640);
        QCoreApplication::instance()->installEventFilter(&hold);
    }
    void TearDown() override
    {
        QCoreApplication::instance()->removeEventFilter(&hold);
        peer.Disconnect();
        host.reset();
        BattleFlowTest::TearDown();
    }

    // This machine as the host or the client, joined to its peer; the
    // fleet formation, the battle over it and the result on top. The host
    // lost the battle, the client won it.
    void ReachResult(Role as)
    {
        role = as;
        // The scenes are made first: the rule settings' scene, as it is
        // made, puts the rules back to their defaults.
        Manager()->Push(new StandIn::CStandInSequence(SequenceType::RuleSettings, ModuleFlag::SceneSetUp));
        ASSERT_TRUE(Idle());
        // Rules that the title's reset would not leave.
        Rules()->SetRule(GameModeVersus | GameModeSingle, MapPos(6, 6));
        GameEditInfo& info = Rules()->GetInfo();
        info.PlayerCount = 2;
        info.PlayerTypes = {UnitManual, UnitManual};
        info.TeamCount = 1;
        info.TimeLimit = 300000;
        control->GetBoard()->Build(info.Map);
        if (role == Role::Host) {
            me = Units()->CreateLocalUnit(UnitManual, HostServer, L"Host", L"");
            UnitProfile guest(Units()->GetNextUnitNumber(), UnitManual, HostClient, L"Guest", L"");
            guest.HostId = GuestHostId;
            Units()->CreateUnit(guest);
            const std::uint16_t port = ListenOnFreePort(*control->GetTcpServer());
            ASSERT_TRUE(EnterAsGuest(*control->GetTcpServer(), peer, port, info));
        } else {
            host = std::make_unique<ScriptedHost>(info);
            me = Units()->CreateLocalUnit(UnitManual, HostClient, L"Guest", L"");
            me->SetHostId(GuestHostId);
            Units()->CreateUnits({host->world.Local()->GetProfile(), host->world.Guest()->GetProfile()});
            ASSERT_TRUE(EnterAsGuest(host->world.server, *control->GetTcpClient(), host->port, info));
        }
        rules = info;
        sides = Units()->GetUnits();
        ASSERT_EQ(sides.size(), 2u);
        for (CUnit* side : sides) side->GetStatistics(0)[StatVictory] = (side == me) == IsWinner() ? 1 : 0;

        Manager()->Push(CreateSequence(SequenceType::FleetFormation));
        ASSERT_TRUE(WaitFor<CFleetFormationSequence>());
        formation = qobject_cast<CFleetFormationSequence*>(Current());
        ASSERT_NO_FATAL_FAILURE(EndBattle());
    }

    // Another battle over the formation has ended: its result on view.
    void EndBattle()
    {
        Manager()->Push(new StandIn::CStandInSequence(SequenceType::Battle, ModuleFlag::SceneSetUp));
        ASSERT_TRUE(Idle());
        // The battle's turn manager hands over its sides (a reset empties it).
        turns.TakeSides(sides);
        const int tunes = CountLogged(Tune());
        Manager()->Push(new CBattleEndSequence(formation, &turns));
        ASSERT_TRUE(WaitFor<CBattleEndSequence>());
        end = qobject_cast<CBattleEndSequence*>(Current());
        result = SceneOf<CBattleResultScene>(SceneSlot::BattleResult);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(CountLogged(Tune()), tunes + 1);
    }

    bool IsWinner() const { return role == Role::Client; }
    std::string Tune() const { return IsWinner() ? "PlayBgmOnce 10" : "PlayBgmOnce 11"; }

    void ClickReplay() { ASSERT_TRUE(ClickWidgetInView(result->GetView(), result->GetReplayButton())); }

    // The peer's player chooses "Replay" after this one did: a client asks
    // the host; a host asks its client too and, its client's request in,
    // tells it the replay is agreed.
    void PeerAsksForReplay()
    {
        if (role == Role::Host) {
            ASSERT_TRUE(peer.SendCode(ScreenCode::Replay));
            return;
        }
        ASSERT_TRUE(host->world.server.SendCodeToUnit(*host->world.Guest(), ScreenCode::Replay));
        ASSERT_TRUE(host->world.server.SendCodeToUnit(*host->world.Guest(), LanCode::Agreed));
    }

    // What this machine sent the peer so far.
    void ReadPeer()
    {
        if (role == Role::Host) {
            while (peer.Receive() == NetCode::ReadComplete) sent.push_back(peer.GetReceivedData().Code);
            return;
        }
        CSocketTcpServer& server = host->world.server;
        while (server.ReceiveFrom(GuestHostId) == NetCode::ReadComplete)
            sent.push_back(server.GetReceivedCode(GuestHostId));
    }
    // The next code this machine sends the peer, 0 when none comes.
    MessageCode NextSent()
    {
        WaitUntil([this] {
            ReadPeer();
            return sent.size() > seen;
        });
        return sent.size() > seen ? sent[seen++] : MessageCode{0};
    }
    // Nothing more was sent.
    bool SentNothingMore()
    {
        Settle();
        ReadPeer();
        return sent.size() == seen;
    }

    bool WaitForResultAgain()
    {
        return WaitUntil([this] { return Current() == end.data() && !Manager()->IsChanging(); },
                         ChangeTimeoutMs) &&
               Idle();
    }
    static void CloseConfig(CSystemConfigScene* config, Close close)
    {
        if (close == Close::Cancel) {
            ASSERT_NO_FATAL_FAILURE(PressSystemConfigCancel(config));
            return;
        }
        ASSERT_NE(config, nullptr);
        ASSERT_TRUE(ClickWidgetInView(config->GetView(), config->GetOkButton()));
    }

    bool ShowsTheWaitForOthers() const
    {
        return result->GetMessageBar()->isVisible() && result->GetCancelItem()->isVisible() &&
               result->GetMessageBar()->GetText().contains(
                   QStringLiteral("Wait until all players select a \"Replay\""));
    }

    // The replay has gone back to the formation: this battle's rules and
    // sides, the connection kept; the peer told as it would be.
    void ExpectTheReplayInTheFormation(int replays)
    {
        ASSERT_TRUE(WaitUntil([this] { return Current() == formation.data() && !Manager()->IsChanging(); },
                              ScaledMs(3000) + ChangeTimeoutMs))
            << "on screen type " << Current()->GetType();
        ASSERT_TRUE(Idle());
        EXPECT_TRUE(end.isNull());
        EXPECT_EQ(Manager()->GetSequenceCount(), 3);
        EXPECT_EQ(turns.resets, replays);
        const GameEditInfo& now = Rules()->GetInfo();
        EXPECT_EQ(now.Rule, rules.Rule);
        EXPECT_EQ(now.Map.Size, rules.Map.Size);
        EXPECT_EQ(now.TimeLimit, rules.TimeLimit);
        EXPECT_EQ(now.TeamCount, rules.TeamCount);
        EXPECT_EQ(now.PlayerTypes, rules.PlayerTypes);
        EXPECT_EQ(control->GetBoard()->GetMap().Size, rules.Map.Size);
        EXPECT_EQ(Units()->GetLocalUnit(), me);
        EXPECT_EQ(Units()->GetUnits(), sides);
        if (role == Role::Host) {
            EXPECT_EQ(NextSent(), LanCode::Agreed);
            EXPECT_NE(control->GetTcpServer()->FindSocket(GuestHostId), InvalidSocket);
        } else {
            EXPECT_TRUE(control->GetTcpClient()->IsConnected());
        }
        EXPECT_TRUE(SentNothingMore());
    }

    StepHold hold{*this};
    Role role = Role::Host;
    CSocketTcpClient peer;
    std::unique_ptr<ScriptedHost> host;
    CountingTurnManager turns;
    GameEditInfo rules;
    CUnit* me = nullptr;
    std::vector<CUnit*> sides;
    QPointer<CFleetFormationSequence> formation;
    QPointer<CBattleEndSequence> end;
    CBattleResultScene* result = nullptr;
    std::vector<MessageCode> sent;
    std::size_t seen = 0;
};

// --- A replay asked for, Config opened and closed, then the peer's ----------

class ReplayAfterConfigTest : public ResultUnderConfigTest,
                              public ::testing::WithParamInterface<std::tuple<Role, Close>> {};

TEST_P(ReplayAfterConfigTest, TheRequestStaysAndThePeersReplayLeadsBothToTheFormation)
{
    const auto [as, close] = GetParam();
    ASSERT_NO_FATAL_FAILURE(ReachResult(as));
    ASSERT_NO_FATAL_FAILURE(ClickReplay());
    EXPECT_EQ(NextSent(), ScreenCode::Replay);
    ASSERT_TRUE(ShowsTheWaitForOthers());

    CSystemConfigScene* config = OpenSystemConfigFromMenu(*control);
    ASSERT_NE(config, nullptr);
    // Still waiting for the peer under Config.
    ASSERT_NE(end->GetNetworkMonitor(), nullptr);
    EXPECT_TRUE(end->GetNetworkMonitor()->IsRunning());
    ASSERT_NO_FATAL_FAILURE(CloseConfig(config, close));
    ASSERT_TRUE(WaitForResultAgain());

    // The result as it was left: the wait for the others, its monitor, its
    // tune played once.
    EXPECT_TRUE(ShowsTheWaitForOthers());
    EXPECT_FALSE(result->GetReplayButton()->isEnabled());
    ASSERT_NE(end->GetNetworkMonitor(), nullptr);
    EXPECT_TRUE(end->GetNetworkMonitor()->IsRunning());
    EXPECT_EQ(CountLogged(Tune()), 1);

    ASSERT_NO_FATAL_FAILURE(PeerAsksForReplay());
    ASSERT_NO_FATAL_FAILURE(ExpectTheReplayInTheFormation(1));
    EXPECT_EQ(CountLogged(Tune()), 1);
}

INSTANTIATE_TEST_SUITE_P(BothSides, ReplayAfterConfigTest,
                         ::testing::Combine(::testing::Values(Role::Host, Role::Client),
                                            ::testing::Values(Close::Cancel, Close::Ok)),
                         [](const ::testing::TestParamInfo<std::tuple<Role, Close>>& info) {
                             return std::string(NameOf(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) == Close::Cancel ? "Cancels" : "PressesOk");
                         });

// --- The replay agreed around Config ---------------------------------------

class ReplayAgreedUnderConfigTest : public ResultUnderConfigTest,
                                    public ::testing::WithParamInterface<Role> {};

// One replay after another over the same connection, Config on view at a
// different moment of each: the agreement comes under Config and its step
// runs there, or Config closes before the step; or Config opens while the
// agreement's notice shows. Config stays until it is closed; the replay
// follows it, never the result again.
TEST_P(ReplayAgreedUnderConfigTest, TheReplayWaitsForConfigToClose)
{
    enum class Moment { AgreedUnderConfigStepUnderConfig, AgreedUnderConfigStepAfterIt, AgreedBeforeConfig };
    const struct {
        const char* name;
        Moment moment;
    } cases[] = {
        {"agreed under Config, its step run there", Moment::AgreedUnderConfigStepUnderConfig},
        {"agreed under Config, closed before its step", Moment::AgreedUnderConfigStepAfterIt},
        {"Config opened on the agreement's notice", Moment::AgreedBeforeConfig},
    };
    ASSERT_NO_FATAL_FAILURE(ReachResult(GetParam()));
    int replays = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (replays > 0) {
            ASSERT_NO_FATAL_FAILURE(EndBattle());
        }
        const int tunes = CountLogged(Tune());
        hold.isHeld = true;
        ASSERT_NO_FATAL_FAILURE(ClickReplay());
        EXPECT_EQ(NextSent(), ScreenCode::Replay);
        const auto agree = [this] {
            ASSERT_NO_FATAL_FAILURE(PeerAsksForReplay());
            ASSERT_TRUE(WaitUntil([this] { return end->IsLeaving(); }));
            EXPECT_TRUE(end->IsStepPending());
        };
        if (row.moment == Moment::AgreedBeforeConfig) {
            ASSERT_NO_FATAL_FAILURE(agree());
        }
        CSystemConfigScene* config = OpenSystemConfigFromMenu(*control);
        ASSERT_NE(config, nullptr);
        if (row.moment != Moment::AgreedBeforeConfig) {
            ASSERT_NO_FATAL_FAILURE(agree());
        }
        EXPECT_TRUE(end->IsStepPending());

        if (row.moment == Moment::AgreedUnderConfigStepAfterIt) {
            ASSERT_NO_FATAL_FAILURE(CloseConfig(config, Close::Cancel));
            ASSERT_TRUE(WaitForResultAgain());
            EXPECT_TRUE(end->IsStepPending());
            EXPECT_EQ(turns.resets, replays);
            hold.isHeld = false;
            ASSERT_NO_FATAL_FAILURE(ExpectTheReplayInTheFormation(++replays));
        } else {
            hold.isHeld = false;
            ASSERT_TRUE(WaitUntil([] { return Manager()->HasWaitingChange(); }));
            ASSERT_TRUE(Idle());
            EXPECT_EQ(Current()->GetType(), SequenceType::SystemConfig);
            EXPECT_TRUE(config->GetView()->isVisible());
            EXPECT_EQ(turns.resets, replays + 1);
            // Closed, Config gives way to the formation, the result not
            // shown again on the way.
            int resultShown = 0;
            const QObject watch;
            QObject::connect(Manager(), &CSequenceManager::SequenceChanged, &watch,
                             [&] { resultShown += Current() == end.data() ? 1 : 0; });
            ASSERT_NO_FATAL_FAILURE(CloseConfig(config, Close::Cancel));
            ASSERT_NO_FATAL_FAILURE(ExpectTheReplayInTheFormation(++replays));
            EXPECT_EQ(resultShown, 0);
        }
        EXPECT_EQ(CountLogged(Tune()), tunes);
    }
}

INSTANTIATE_TEST_SUITE_P(BothSides, ReplayAgreedUnderConfigTest, ::testing::Values(Role::Host, Role::Client),
                         [](const ::testing::TestParamInfo<Role>& info) { return NameOf(info.param); });

// --- The keys after Config --------------------------------------------------

class ResultKeysAfterConfigTest : public ResultUnderConfigTest, public ::testing::WithParamInterface<Role> {};

// The player shows every play's statistics and tabs to "Replay", opens
// Config and closes it: the statistics still show every play, the keys are
// on "Replay", Tab and Shift+Tab move among the choices and Return asks for
// the replay.
TEST_P(ResultKeysAfterConfigTest, TheKeysStayWhereThePlayerLeftThem)
{
    ASSERT_NO_FATAL_FAILURE(ReachResult(GetParam()));
    const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
        Settle();
    };
    ASSERT_EQ(QApplication::focusWidget(), result->GetView());
    ASSERT_TRUE(result->GetToggleButton()->hasFocus());
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
    ASSERT_TRUE(result->IsAllPlayShown());
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
    ASSERT_TRUE(result->GetReplayButton()->hasFocus());

    CSystemConfigScene* config = OpenSystemConfigFromMenu(*control);
    ASSERT_NE(config, nullptr);
    ASSERT_NO_FATAL_FAILURE(CloseConfig(config, Close::Cancel));
    ASSERT_TRUE(WaitForResultAgain());

    EXPECT_TRUE(result->IsAllPlayShown());
    EXPECT_EQ(QApplication::focusWidget(), result->GetView());
    EXPECT_TRUE(result->GetReplayButton()->hasFocus());
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
    EXPECT_TRUE(result->GetExitButton()->hasFocus());
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab, Qt::ShiftModifier));
    ASSERT_TRUE(result->GetReplayButton()->hasFocus());
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
    EXPECT_EQ(NextSent(), ScreenCode::Replay);
    EXPECT_TRUE(ShowsTheWaitForOthers());

    ASSERT_NO_FATAL_FAILURE(PeerAsksForReplay());
    ASSERT_NO_FATAL_FAILURE(ExpectTheReplayInTheFormation(1));
}

INSTANTIATE_TEST_SUITE_P(BothSides, ResultKeysAfterConfigTest, ::testing::Values(Role::Host, Role::Client),
                         [](const ::testing::TestParamInfo<Role>& info) { return NameOf(info.param); });

} // namespace
} // namespace Marevane::Testing
