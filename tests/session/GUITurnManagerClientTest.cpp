/*
 * Drives a client-side turn manager against a host through the in-memory network battle harness,
 * checking what the client sends, what it logs and when it breaks the connection. Each fixture
 * test seeds the random source, sets up the paired host and client managers and records every code
 * the client's notifier reports. RunToClientsTurn then plays both machines forward until the
 * client's own side holds the turn in round 2. Packets the driver would not make are built from
 * the host's state, altered on purpose and pushed straight through the host's socket module, after
 * which the client's Update is called with a code. Reports and time-outs posted from other threads
 * take effect only once Qt's event loop is pumped.
 */
#include "NetworkBattle.h"

#include "model/BattleCodes.h"
#include "model/MessageBuilder.h"
#include "model/NetCodes.h"
#include "model/Random.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace Marevane;
using namespace Marevane::Testing;
using namespace std::chrono_literals;

namespace {

class ClientTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A fixed seed gives every test the same battle, so states such as the client's turn in
        // round 2 are reached the same way on each run.
        SeedRandom(9);
        battle.SetUp(20);
        // Every code the client reports is kept in order, so a test can check both what was
        // reported and how often.
        client.SetNotifier([this](MessageCode code) { notified.push_back(code); });
    }

    // Plays on until it is the client's side's turn in round 2, on both
    // machines, before the side decides.
    void RunToClientsTurn()
    {
        // The hold condition is set before RunUntil so the harness can consult it while stepping;
        // it turns true once the client's round reaches 2.
        battle.holdClient = [this] { return client.GetPlayOrder().Round >= 2; };
        // ASSERT_TRUE in a void helper returns only from the helper, so a caller that must stop on
        // failure wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(battle.RunUntil([this] {
            // Both machines must agree: the client's current unit is its local side and the host's
            // current unit is that same side seen as the guest, so neither one is a step ahead of
            // the other.
            return client.IsTurnRunning() && client.GetCurrentUnit() == battle.client.Local() &&
                   host.GetCurrentUnit() == battle.host.Guest() && host.GetPlayOrder().Round >= 2;
        }));
    }

    // The host sends a packet the driver did not make; the client takes it.
    void Deliver(const Packet& packet)
    {
        CInMemoryTcpServer& server = battle.host.server;
        // Sending through the host's socket module skips the host manager, so the packet reaches
        // the client exactly as built.
        ASSERT_TRUE(server.GetModule().Send(server.FindSocket(GuestHostId), packet));
        // The packet must be read in full first, because Update works on the data Receive left
        // behind.
        ASSERT_EQ(battle.client.client.Receive(), NetCode::ReadComplete);
        // Update gets the code of the packet just read, as the client's own receive loop would
        // pass it.
        client.Update(battle.client.client.GetReceivedData().Code);
    }

    // Runs queued Qt events now, so reports and time-outs the client posted to its owning thread
    // take effect.
    static void ProcessEvents() { QCoreApplication::processEvents(); }

    // host and client below are references into this battle; members are initialized in
    // declaration order, so it must come first.
    NetworkBattle battle;
    CGUITurnManagerOnServer& host = battle.host.manager;
    CGUITurnManagerOnClient& client = battle.client.manager;
    std::vector<MessageCode> notified;
};

} // namespace

TEST_F(ClientTest, ALostHostEndsTheLogWithTheEndLineAndTheStatisticsOnce)
{
    RunToClientsTurn();
    CLoggerImpl& log = battle.client.logger.GetImpl();
    // The count before the loss, so only what the disconnect adds is measured.
    const std::size_t events = log.GetLogCount();
    client.Update(NetCode::Disconnected);
    // The same loss reported a second time must add no further line.
    client.Update(NetCode::Disconnected);
    ASSERT_EQ(log.GetLogCount(), events + 1);
    EXPECT_EQ(log.GetLogText(1), QStringLiteral("\nBattle End: Undecided."));
    ASSERT_FALSE(log.GetStatisticsTexts().empty());
    // The statistics open with their header line.
    EXPECT_EQ(log.GetStatisticsTexts().front(), QStringLiteral("\n\n<<The Current Battle Statistics>>"));
}

// Each case takes a real progress message built by the host, breaks one rule the client relies on,
// and checks that the client rejects the message as a whole: it disconnects, keeps its fleets,
// order and timer unchanged, and reports only later on its own thread.
TEST_F(ClientTest, CorruptedTurnStatesBreakTheConnectionWithoutChangingAnything)
{
    using Mutation = std::function<void(ProgressMessage&)>;
    struct Case {
        const char* name;
        MessageCode code;
        Mutation corrupt;
    };
    const Case cases[] = {
        {"71 with an unknown unit id", 71, [](ProgressMessage& s) { s.Ships[7] = s.Ships.begin()->second; }},
        {"71 without a side's fleet", 71, [](ProgressMessage& s) { s.Ships.erase(s.Ships.begin()); }},
        {"71 with an unknown ship", 71,
         [](ProgressMessage& s) { s.Ships.begin()->second.front().ShipId = 40; }},
        {"71 with a ship of another side", 71,
         [](ProgressMessage& s) { s.Ships.begin()->second.front().UnitId = 1 - s.Ships.begin()->first; }},
        {"58 with too few sides", 58, [](ProgressMessage& s) { s.Units.pop_back(); }},
        {"58 with sides out of place", 58, [](ProgressMessage& s) { std::swap(s.Units[0], s.Units[1]); }},
        {"51 beyond the turn order", 51, [](ProgressMessage& s) { s.Order.Position = 3; }},
        {"51 of another map size", 51, [](ProgressMessage& s) { s.Map.Size = MapPos(9, 9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh battle for each case, since a rejected message leaves the client disconnected.
        NetworkBattle broken;
        // Reseeding before each SetUp gives every case the same starting battle.
        SeedRandom(9);
        broken.SetUp(20);
        std::vector<MessageCode> reports;
        broken.client.manager.SetNotifier([&](MessageCode code) { reports.push_back(code); });
        // The predicate captures broken by reference, so it reads the live round each time the
        // harness calls it.
        broken.holdClient = [&] { return broken.client.manager.GetPlayOrder().Round >= 2; };
        ASSERT_TRUE(broken.RunUntil([&] {
            return broken.client.manager.GetPlayOrder().Round >= 2 &&
                   broken.client.manager.GetCurrentUnit() == broken.client.Local();
        }));

        // Built from the host's real state for the case's code, so only the mutated field is
        // invalid.
        ProgressMessage state = broken.host.manager.BuildProgressMessage(c.code);
        c.corrupt(state);
        // Snapshots taken before delivery; the client must still hold exactly these after
        // rejecting the message.
        const auto fleets = FleetsOf(broken.client.manager.GetUnits());
        const PlayOrder order = broken.client.manager.GetPlayOrder();
        CInMemoryTcpServer& server = broken.host.server;
        ASSERT_TRUE(server.GetModule().Send(server.FindSocket(GuestHostId),
                                            CPacketConverter::GetInstance().Encode(state)));
        ASSERT_EQ(broken.client.client.Receive(), NetCode::ReadComplete);
        // Rejection must show as a disconnect, not as an exception leaving Update.
        EXPECT_NO_THROW(broken.client.manager.Update(c.code));

        EXPECT_TRUE(broken.client.manager.IsDisconnected());
        EXPECT_EQ(FleetsOf(broken.client.manager.GetUnits()), fleets);
        EXPECT_EQ(broken.client.manager.GetPlayOrder().Round, order.Round);
        EXPECT_EQ(broken.client.manager.GetPlayOrder().Position, order.Position);
        // The rejected state must not have started the local side's timer.
        EXPECT_FALSE(broken.client.Local()->GetTimer().IsRunning());
        EXPECT_TRUE(reports.empty()) << "reported on the owning thread, after the call";
        QCoreApplication::processEvents();
        // Once the queue is pumped, exactly one report arrives, with code 124.
        EXPECT_EQ(reports, std::vector<MessageCode>{124});

        // Nothing that arrives afterwards is used.
        broken.client.manager.Update(c.code);
        // After the disconnect, neither the same code again nor a turn start may report anything
        // or touch the fleets.
        broken.client.manager.Update(BattleCode::TurnStarts);
        QCoreApplication::processEvents();
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_EQ(FleetsOf(broken.client.manager.GetUnits()), fleets);
    }
}

TEST_F(ClientTest, ResultFromAnUnknownSideBreaksTheConnection)
{
    RunToClientsTurn();
    ResultMessage record;
    record.Code = BattleCode::CommandSuccess;
    // Id 5 names none of the battle's sides.
    record.Sender.Id = 5;
    // An unknown sender must add no log line.
    const std::size_t logged = battle.client.logger->GetLogCount();
    Deliver(CPacketConverter::GetInstance().Encode(record));
    EXPECT_TRUE(client.IsDisconnected());
    EXPECT_EQ(battle.client.logger->GetLogCount(), logged);
}

TEST_F(ClientTest, TimeOutOnTheTimersThreadIsSentOnceFromTheOwningThread)
{
    RunToClientsTurn();
    CInMemoryTcpClient& connection = battle.client.client;
    const std::size_t sent = connection.CountSent();

    // Two posts from a foreign thread; join guarantees both are done, so any send made on that
    // thread would already be counted.
    std::thread timerThread([this] {
        client.PostTimeOut();
        client.PostTimeOut();
    });
    timerThread.join();
    EXPECT_EQ(connection.CountSent(), sent) << "nothing is sent from the timer's thread";

    // Across this pump, the later post and the second pump, only one time-out may go out in all.
    ProcessEvents();
    client.PostTimeOut();
    ProcessEvents();
    EXPECT_EQ(connection.CountSent(), sent + 1);

    CUnit* guest = battle.host.Guest();
    // The host reads exactly one message from the guest, with code 10, and nothing after it.
    ASSERT_EQ(battle.host.server.ReceiveFromUnit(*guest), NetCode::ReadComplete);
    EXPECT_EQ(battle.host.server.GetReceivedCodeOfUnit(*guest), 10u);
    EXPECT_EQ(battle.host.server.ReceiveFromUnit(*guest), NetCode::ReadNothing);

    // The host ends the side's turn with its time-out, and the client hears it.
    battle.HostStep(10);
    battle.PumpClient();
    EXPECT_TRUE(guest->IsTimedOut());
    EXPECT_TRUE(battle.client.Local()->IsTimedOut());
    EXPECT_EQ(battle.client.results.GetLatestLog().Code, 10u);
    EXPECT_EQ(battle.client.logger->GetLogText(1), battle.host.logger->GetLogText(1));
}

TEST_F(ClientTest, LocalTimersTimeOutReachesTheHostAsCode10Once)
{
    RunToClientsTurn();
    CTimer& timer = battle.client.Local()->GetTimer();
    // The smallest nonzero limit makes the timer expire almost at once on its own.
    timer.SetTimeLimit(1);
    timer.Restart();

    CUnit* guest = battle.host.Guest();
    CInMemoryTcpServer& server = battle.host.server;
    std::vector<MessageCode> received;
    // Five seconds bound the wait, so a missing send fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (received.empty() && std::chrono::steady_clock::now() < deadline) {
        // Events are pumped first in each pass, because the time-out only reaches the connection
        // when its queued event runs.
        ProcessEvents();
        if (server.ReceiveFromUnit(*guest) == NetCode::ReadComplete)
            received.push_back(server.GetReceivedCodeOfUnit(*guest));
        // The poll interval of this wait for the message.
        std::this_thread::sleep_for(2ms);
    }
    // Exactly one code 10 reached the host, and the timer has stopped.
    ASSERT_EQ(received, std::vector<MessageCode>{10});
    EXPECT_FALSE(timer.IsRunning());
    ProcessEvents();
    // A further pump must not send a second time-out.
    EXPECT_EQ(server.ReceiveFromUnit(*guest), NetCode::ReadNothing);
}

TEST_F(ClientTest, DestroyedManagerSendsNothingForALateTimeOut)
{
    // Built outside the battle harness: a manager with its own connection, destroyed after posting
    // a time-out but before the event loop runs.
    CInMemoryTcpClient connection;
    auto manager = std::make_unique<CGUITurnManagerOnClient>(&connection);
    CInMemoryTcpServer server;
    // Attaching the connection with host id 1 gives a send somewhere to go, so a count of zero
    // really means nothing was sent.
    server.Attach(connection, 1);
    manager->PostTimeOut();
    manager.reset();
    ProcessEvents();
    EXPECT_EQ(connection.CountSent(), 0u);
}

TEST_F(ClientTest, ClientSendsItsCommandsAndCodesToTheHost)
{
    RunToClientsTurn();
    CUnit* local = battle.client.Local();
    CUnit* guest = battle.host.Guest();
    CInMemoryTcpServer& server = battle.host.server;
    // Reads one message the host got from the guest, or an empty message with code 0 when nothing
    // arrived, so a missing send shows as code 0.
    auto next = [&] {
        return server.ReceiveFromUnit(*guest) == NetCode::ReadComplete
                   ? server.GetReceivedMessageOfUnit(*guest)
                   : MakeMessage(0);
    };

    CommandInput pass;
    pass.Command = CommandPass;
    pass.Direction = DirectionEast;
    local->SetCommandInput(pass);
    client.Update(BattleCode::CommandSent);
    const Message command = next();
    EXPECT_EQ(command.Code, BattleCode::CommandSent);
    EXPECT_EQ(command.Sender.HostId, GuestHostId);
    EXPECT_EQ(command.Command.Command, CommandPass);
    EXPECT_EQ(command.Command.Direction, DirectionEast);
    // Time carries the local timer's limit.
    EXPECT_EQ(command.Time, static_cast<std::uint64_t>(local->GetTimer().GetTimeLimit()));

    client.Update(BattleCode::StartConfirmed);
    EXPECT_EQ(next().Code, 68u);
    client.Update(BattleCode::EndOfTurnCheck);
    EXPECT_EQ(next().Code, 69u) << "the side's own turn";
    client.Update(BattleCode::AfterAction);
    client.Update(BattleCode::ReportFinished);
    // Neither AfterAction nor ReportFinished may send anything, so the queue is empty and next
    // answers code 0.
    EXPECT_EQ(next().Code, 0u);
}

TEST_F(ClientTest, NothingIsSentForAnotherSidesTurn)
{
    ASSERT_TRUE(battle.RunUntil(
        [this] { return client.IsTurnRunning() && client.GetCurrentUnit() != battle.client.Local(); }));
    const std::size_t sent = battle.client.client.CountSent();
    // Sent now, a command or a time-out would be read at the start of the
    // side's next turn and taken for that turn's.
    client.Update(BattleCode::CommandSent);
    client.PostTimeOut();
    ProcessEvents();
    client.Update(BattleCode::EndOfTurnCheck);
    // None of the three attempts may reach the connection.
    EXPECT_EQ(battle.client.client.CountSent(), sent);
}

// Each case corrupts the start state the host builds for code 45; the client must disconnect
// without starting a turn and without throwing.
TEST(ClientStart, BattleDataThatCannotBeUsedBreaksTheConnection)
{
    using Mutation = std::function<void(ProgressMessage&)>;
    struct Case {
        const char* name;
        Mutation corrupt;
    };
    const Case cases[] = {
        {"a map below 3 by 3", [](ProgressMessage& s) { s.Map.Size = MapPos(2, 5); }},
        {"the empty map", [](ProgressMessage& s) { s.Map.Size = MapPos(0, 0); }},
        {"a map beyond the board's reach", [](ProgressMessage& s) { s.Map.Size = MapPos(5, 300); }},
        {"a turn order naming a stranger", [](ProgressMessage& s) { s.TurnOrder.back() = 9; }},
        {"a side twice", [](ProgressMessage& s) { s.Units.push_back(s.Units.front()); }},
        {"a nameless side", [](ProgressMessage& s) { s.Units.front().Name.clear(); }},
        {"a fleet on a panel off the map",
         [](ProgressMessage& s) { s.Ships.begin()->second.front().Pos.x = 9; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRandom(4);
        NetworkBattle battle;
        battle.SetUp();
        ProgressMessage state = battle.host.manager.BuildProgressMessage(45);
        c.corrupt(state);
        CInMemoryTcpServer& server = battle.host.server;
        // The send result is not asserted; the Receive below must still find a complete packet.
        server.GetModule().Send(server.FindSocket(GuestHostId),
                                CPacketConverter::GetInstance().Encode(state));
        ASSERT_EQ(battle.client.client.Receive(), NetCode::ReadComplete);
        CGUITurnManagerOnClient& client = battle.client.manager;
        EXPECT_NO_THROW(client.Update(BattleCode::BattleStarts));
        EXPECT_TRUE(client.IsDisconnected());
        EXPECT_FALSE(client.IsTurnRunning());
    }
}

// Two start states differ only in their play order: with 0, 0 the client must neither run a turn
// nor apply the ships, with 1, 1 it must do both.
TEST(ClientStart, JoiningBeforeTheFirstTurnDoesNotApplyTheState)
{
    struct Case {
        PlayOrder order;
        bool running;
    };
    for (const Case& c : {Case{PlayOrder{0, 0}, false}, Case{PlayOrder{1, 1}, true}}) {
        SeedRandom(4);
        NetworkBattle battle;
        battle.SetUp();
        battle.host.manager.Update(BattleCode::BattleStarts);
        ASSERT_EQ(battle.client.client.Receive(), NetCode::ReadComplete); // the host's own, set aside
        ProgressMessage state = battle.host.manager.BuildProgressMessage(45);
        state.Order = c.order;
        for (auto& fleet : state.Ships) {
            // Hp 1 on every ship marks the received state, so seeing it on the client proves the
            // state was applied.
            for (ShipProfile& ship : fleet.second) ship.Hp = 1;
        }
        CInMemoryTcpServer& server = battle.host.server;
        server.GetModule().Send(server.FindSocket(GuestHostId),
                                CPacketConverter::GetInstance().Encode(state));
        ASSERT_EQ(battle.client.client.Receive(), NetCode::ReadComplete);
        CGUITurnManagerOnClient& client = battle.client.manager;
        client.Update(BattleCode::BattleStarts);

        ASSERT_FALSE(client.IsDisconnected());
        EXPECT_EQ(client.IsTurnRunning(), c.running);
        EXPECT_EQ(client.GetUnits().size(), 2u);
        const CShip* ship = client.GetUnits().front()->GetShip(1);
        EXPECT_EQ(ship->GetProfile().Hp == 1, c.running) << "the received state is applied only in a turn";
    }
}

TEST_F(ClientTest, TheClientsOwnSideKeepsTheLevelItsRulesGaveIt)
{
    // The client's fleet formation gave its side on Auto the level of its
    // own rules; the host's copy of that side knows none.
    battle.client.Local()->SetLevel(ComputerAI::ModeExtreme);
    // Stops the test here if the helper's own assertion failed.
    ASSERT_NO_FATAL_FAILURE(RunToClientsTurn());
    // The host's list and its turn states replaced the profile, not the level.
    EXPECT_EQ(battle.client.Local()->GetLevel(), ComputerAI::ModeExtreme);
    // The host's copy of the side, and every other side on the client, stay at level 0.
    EXPECT_EQ(battle.host.Guest()->GetLevel(), 0);
    for (const CUnit* unit : client.GetUnits()) {
        if (unit != battle.client.Local()) {
            EXPECT_EQ(unit->GetLevel(), 0);
        }
    }
}
