// A replay over the network needs everybody's consent: the host waits for
// each client's request, once per client, and a single exit or a lost
// connection rejects it for all; a client waits for the host's answer.
// The machines are joined in memory.
#include "gui/ScreenTiming.h"
#include "gui/Widgets.h"
#include "model/BattleCodes.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "model/ScreenCodes.h"
#include "tests/net/InMemoryTransport.h"
#include "tests/screens/battleend/FlowFixture.h"

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// Every code waiting for the client, in order.
std::vector<MessageCode> Drain(CInMemoryTcpClient& client)
{
    std::vector<MessageCode> codes;
    while (client.Receive() == NetCode::ReadComplete) codes.push_back(client.GetReceivedData().Code);
    return codes;
}

// The local side is the host, and two clients with host ids 100 and 101 talk to it through the
// in-memory server, so each test can speak for either client through ends[0] or ends[1].
class HostConsentTest : public FlowTest {
  protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        local = Units()->CreateLocalUnit(UnitManual, HostServer, L"Ann", L"");
        std::vector<CUnit*> sides{local};
        for (std::uint32_t k = 0; k < 2; ++k) {
            // Unit ids are k + 1, so 1 and 2; k == 0 makes Bea, k == 1 makes Cid.
            UnitProfile profile(k + 1, UnitManual, HostClient, k == 0 ? L"Bea" : L"Cid", L"",
                                "192.0.2." + std::to_string(k + 10), 0);
            profile.HostId = 100 + k;
            clients[k] = Units()->CreateUnit(profile);
            // Attach joins ends[k] to the client's host id and address, so what the host sends
            // that unit is what Drain later reads from ends[k].
            server.Attach(ends[k], profile.HostId, profile.Address);
            sides.push_back(clients[k]);
        }
        Rules()->GetInfo().TeamCount = 2;
        // The host comes first in the side order, then the two clients in the order they were
        // made.
        turnManager.TakeSides(sides);
        EndBattle();
        // The server module goes onto the end screen only after EndBattle has made it, so that
        // screen is the one that reads the clients.
        end->InstallModule<TcpServerModule>(&server);
    }

    void AskForReplay()
    {
        ResultScene()->GetReplayButton()->click();
        ASSERT_TRUE(ResultScene()->GetCancelItem()->isVisible());
        // Clicking Replay on the host shows the wait with its cancel item and sends each client
        // 28, the code the Replay button emits; draining it here lets the tests compare only the
        // codes that come later.
        for (CInMemoryTcpClient& client : ends) EXPECT_EQ(Drain(client), std::vector<MessageCode>{28});
    }
    // Waits until the host has read what the clients sent and handled it.
    void WaitUntilRead()
    {
        // Once neither end has unread data the host has read everything sent; Settle then lets it
        // act on what it read before the test checks the outcome.
        ASSERT_TRUE(WaitUntil([this] { return ends[0].CountUnread() == 0 && ends[1].CountUnread() == 0; }));
        Testing::Settle();
    }

    CInMemoryTcpServer server;
    CInMemoryTcpClient ends[2];
    CUnit* clients[2] = {nullptr, nullptr};
};

TEST_F(HostConsentTest, TheReplayStartsWhenEveryClientAskedOnce)
{
    AskForReplay();
    ends[0].SendCode(ScreenCode::Replay);
    ends[0].SendCode(ScreenCode::Replay); // asking twice counts once
    WaitUntilRead();
    // One client's consent, even sent twice, is not enough: the host stays on the end screen and
    // tells the other client nothing.
    EXPECT_EQ(Current(), end);
    EXPECT_EQ(Drain(ends[1]), std::vector<MessageCode>{});

    ends[1].SendCode(ScreenCode::Replay);
    // The second client's request completes the consent, so the host moves to formation, sends
    // both clients 32 and resets the turn manager once.
    ASSERT_TRUE(WaitForCurrent(formation));
    for (CInMemoryTcpClient& client : ends) EXPECT_EQ(Drain(client), std::vector<MessageCode>{32});
    EXPECT_EQ(turnManager.resets, 1);
}

// A client's menu offers only Replay and Exit: any other code it sends, the
// host's own answers among them, neither agrees for it nor ends the wait.
TEST_F(HostConsentTest, ACodeNoClientMenuSendsChangesNothing)
{
    AskForReplay();
    // Both clients send each code in turn, and every round checks that the host neither moved nor
    // began leaving nor answered anybody.
    for (MessageCode code : {MessageCode{LanCode::Agreed}, MessageCode{ScreenCode::Next},
                             MessageCode{ScreenCode::Forward}, MessageCode{BattleCode::BattleEnds}}) {
        SCOPED_TRACE(static_cast<unsigned>(code));
        ends[0].SendCode(code);
        ends[1].SendCode(code);
        WaitUntilRead();
        EXPECT_EQ(Current(), end);
        EXPECT_FALSE(end->IsLeaving());
        for (CInMemoryTcpClient& client : ends) EXPECT_EQ(Drain(client), std::vector<MessageCode>{});
    }
    // Both asking, the replay starts as ever.
    for (CInMemoryTcpClient& client : ends) client.SendCode(ScreenCode::Replay);
    ASSERT_TRUE(WaitForCurrent(formation));
    for (CInMemoryTcpClient& client : ends) EXPECT_EQ(Drain(client), std::vector<MessageCode>{32});
    EXPECT_EQ(turnManager.resets, 1);
}

TEST_F(HostConsentTest, OneExitRejectsTheReplayForEverybody)
{
    AskForReplay();
    ends[0].SendCode(ScreenCode::Replay);
    ends[1].SendCode(ScreenCode::Exit);
    // The host handles the Exit after it has been read, so the test waits for the message before
    // comparing its full text.
    ASSERT_TRUE(WaitUntil([this] { return Message().contains(QStringLiteral("rejected")); }));
    EXPECT_EQ(Message(),
              QStringLiteral("Request for a \"Replay\" is rejected.\nNow going back the Title..."));
    // Both clients get 33, the client that had already asked among them.
    for (CInMemoryTcpClient& client : ends) EXPECT_EQ(Drain(client), std::vector<MessageCode>{33});
    ASSERT_TRUE(WaitForType(SequenceType::Title));
    EXPECT_EQ(turnManager.resets, 1);
    // Going back to the title also removes every unit.
    EXPECT_TRUE(Units()->GetUnits().empty());
}

TEST_F(HostConsentTest, ALostConnectionRejectsTheReplay)
{
    AskForReplay();
    ends[0].SendCode(ScreenCode::Replay);
    // Break drops the connection without any code being sent, and the host treats that as a
    // refusal.
    ends[1].Break();
    ASSERT_TRUE(WaitUntil([this] { return Message().contains(QStringLiteral("rejected")); }));
    ASSERT_TRUE(WaitForType(SequenceType::Title));
}

TEST_F(HostConsentTest, CancellingTheWaitLeavesForTheTitle)
{
    AskForReplay();
    // The host's own cancel gives the cancel message, not the rejection one.
    ResultScene()->GetCancelItem()->SelectOk();
    EXPECT_EQ(Message(), QStringLiteral("\"Replay\" has been canceled.\nNow going back the Title..."));
    ASSERT_TRUE(WaitForType(SequenceType::Title));
}

// Here the local side is a client with host id 101 and the rival is a computer unit on the host,
// so the end screen waits for the host's answer.
class ClientConsentTest : public FlowTest {
  protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        local = Units()->CreateLocalUnit(UnitManual, HostClient, L"Bea", L"");
        local->SetHostId(101);
        rival = Units()->CreateComputerUnit(HostServer, L"Ann", 0);
        Rules()->GetInfo().TeamCount = 1;
        turnManager.TakeSides({rival, local});
        // Attaching own under id 101, the local unit's host id, lets host.SendCodeToUnit(*local)
        // reach own.
        host.Attach(own, 101);
        EndBattle();
        end->InstallModule<TcpClientModule>(&own);
    }

    CInMemoryTcpServer host;
    CInMemoryTcpClient own;
};

TEST_F(ClientConsentTest, TheHostsAcceptanceStartsTheReplay)
{
    ResultScene()->GetReplayButton()->click();
    // The host reads the client's request straight from socket 101 and finds the Replay button's
    // code.
    ASSERT_EQ(host.ReceiveFrom(101), NetCode::ReadComplete);
    EXPECT_EQ(host.GetReceivedCode(101), 28u);
    EXPECT_EQ(Current(), end);
    // Up to this answer the client stays on the end screen; 32 moves it to formation.
    ASSERT_TRUE(host.SendCodeToUnit(*local, 32));
    ASSERT_TRUE(WaitForCurrent(formation));
}

TEST_F(ClientConsentTest, TheHostsRejectionLeavesForTheTitle)
{
    ResultScene()->GetReplayButton()->click();
    ASSERT_TRUE(host.SendCodeToUnit(*local, 33));
    ASSERT_TRUE(WaitUntil([this] { return Message().contains(QStringLiteral("rejected")); }));
    ASSERT_TRUE(WaitForType(SequenceType::Title));
}

TEST_F(ClientConsentTest, TheHostClosingTheConnectionRejectsTheReplay)
{
    ResultScene()->GetReplayButton()->click();
    host.Disconnect(host.FindSocket(101)); // the host tells code 4 and closes
    ASSERT_TRUE(WaitUntil([this] { return Message().contains(QStringLiteral("rejected")); }));
    ASSERT_TRUE(WaitForType(SequenceType::Title));
}

} // namespace
