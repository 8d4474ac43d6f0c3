/*
 * Drives CNetworkMonitor, which on each pass reads packets from the host's client connections, or
 * from a client's link to the host, and re-emits each one as DataReceived with its code. The
 * MonitorWorld fixture wires a server with two attached clients and a turn manager over one local
 * and two remote sides. It also builds monitors whose Stopped and DataReceived signals are logged
 * in order as strings. Poll calls the ReceiveData slot directly, so each call is exactly one pass
 * and no event loop is needed. Cases cover which connections each mode reads, failures that stop
 * the monitor, and receivers that change mode, stop, delete or throw mid-pass; one test runs the
 * real timer and the last uses loopback sockets.
 */
#include "net/NetworkMonitor.h"
#include "TcpLoopback.h"
#include "model/BattleCodes.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "model/Player.h"
#include "model/TurnManager.h"
#include "tests/net/InMemoryTransport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Marevane;

namespace {

// QObject connections and the timer need a QCoreApplication. One is created on first use and lives
// for the whole process, with argc and argv static because Qt keeps references to them.
void EnsureApp()
{
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "network-monitor-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// A turn manager whose Update does nothing and which only holds the log cache pointer it is given,
// so the tests alone decide the units and the current unit.
class CTestTurnManager : public CTurnManager {
  public:
    void Update(MessageCode) override {}
    void SetLogCache(CLogger* logger) override { m_logger = logger; }
    CLogger* GetLogCache() const override { return m_logger; }

  private:
    CLogger* m_logger = nullptr;
};

// As these tests use it, origin 0 marks a side played here and origin 1 a side played from a
// client; HostId ties a side to the connection attached under that id.
std::unique_ptr<CUnit> MakeUnit(std::uint32_t id, std::uint32_t type, std::uint32_t origin,
                                std::uint64_t hostId)
{
    UnitProfile profile(id, type, origin, L"SIDE", L"");
    profile.HostId = hostId;
    return std::make_unique<CPlayer>(profile, nullptr);
}

Packet Encoded(const Message& message)
{
    return CPacketConverter::GetInstance().Encode(message);
}

// A packet whose authentication tag no longer fits its payload.
Packet Forged(MessageCode code)
{
    Packet packet = Encoded(MakeMessage(code));
    packet.back() = static_cast<char>(packet.back() ^ 0x5A);
    return packet;
}

constexpr std::uint64_t HostA = 101;
constexpr std::uint64_t HostB = 102;
constexpr std::uint64_t HostLocal = 103;

// The host with a local side and two sides played from clients, or a
// client of the host; a monitor whose reports are written down in order
// ("D58" for DataReceived(58), "S" for Stopped).
struct MonitorWorld {
    CInMemoryTcpServer server;
    CInMemoryTcpClient clientA;
    CInMemoryTcpClient clientB;
    CTestTurnManager turns;
    // No client is attached under HostLocal, so the local side never has a connection of its own.
    std::unique_ptr<CUnit> local = MakeUnit(1, UnitManual, 0, HostLocal);
    std::unique_ptr<CUnit> remoteA = MakeUnit(2, UnitManual, 1, HostA);
    std::unique_ptr<CUnit> remoteB = MakeUnit(3, UnitManual, 1, HostB);
    Socket socketA = InvalidSocket;
    std::vector<std::string> reports;

    MonitorWorld()
    {
        EnsureApp();
        socketA = server.Attach(clientA, HostA);
        server.Attach(clientB, HostB);
        // The sides are listed local, A, B; remote-mode passes visit the connections in this
        // order.
        turns.SetUnits({local.get(), remoteA.get(), remoteB.get()});
    }

    std::unique_ptr<CNetworkMonitor> Watch(CTcpServer* host, CTcpClient* client, MonitoringMode mode)
    {
        auto monitor = std::make_unique<CNetworkMonitor>(host, client, &turns);
        QObject::connect(monitor.get(), &CNetworkMonitor::Stopped, [this] { reports.push_back("S"); });
        QObject::connect(monitor.get(), &CNetworkMonitor::DataReceived,
                         [this](MessageCode code) { reports.push_back("D" + std::to_string(code)); });
        monitor->SetMode(mode);
        return monitor;
    }

    // One timer tick, without waiting for it.
    static void Poll(CNetworkMonitor& monitor)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(&monitor, "ReceiveData", Qt::DirectConnection));
    }

    // The host sends to the client that stands for it.
    void SendToClient(const Packet& packet) { server.GetModule().Send(socketA, packet); }
};

struct MonitorTest : ::testing::Test, MonitorWorld {};

using Reports = std::vector<std::string>;

// One row of the host-side mode table: which side is current, what the single pass must report and
// how many of A's packets it leaves unread.
struct HostCase {
    const char* Name;
    MonitoringMode Mode;
    std::uint32_t CurrentId; // 0: between turns
    Reports Expected;
    std::size_t LeftFromA; // packets of side A still waiting afterwards
};

TEST_F(MonitorTest, HostReadsWhatTheModeNames)
{
    // A always sends one CommandSent, and B sends TurnState only in the two remote modes. The
    // current modes read only the current side's connection, and only when that side is remote, so
    // A's packet stays unread when the local side is current or between turns. With B current,
    // nothing has arrived from B. Host-only and an unknown mode read nothing on a host without a
    // client.
    const std::vector<HostCase> cases = {
        {"current remote, mode 0", MonitorCurrentAndHost, 2, {"D53"}, 0},
        {"current remote, mode 2", MonitorCurrent, 2, {"D53"}, 0},
        {"current remote, mode 4", MonitorCurrentOnly, 2, {"D53"}, 0},
        {"current local, mode 2", MonitorCurrent, 1, {}, 1},
        {"current local, mode 0", MonitorCurrentAndHost, 1, {}, 1},
        {"current B with nothing sent", MonitorCurrent, 3, {}, 1},
        {"between turns", MonitorCurrent, 0, {}, 1},
        {"every remote, mode 3", MonitorRemote, 1, {"D53", "D58"}, 0},
        {"every remote, mode 1", MonitorRemoteAndHost, 1, {"D53", "D58"}, 0},
        {"client only, mode 5", MonitorHost, 2, {}, 1},
        {"unknown mode", 6, 2, {}, 1},
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each row gets its own server, clients and manager, so packets left by one row cannot be
        // read in the next; only the report log is shared, and it is cleared.
        CInMemoryTcpServer host;
        CInMemoryTcpClient a;
        CInMemoryTcpClient b;
        host.Attach(a, HostA);
        host.Attach(b, HostB);
        CTestTurnManager manager;
        // With CurrentId 0 the manager gets no units at all, which is how the between-turns row is
        // set up.
        if (c.CurrentId != 0) {
            manager.SetUnits({local.get(), remoteA.get(), remoteB.get()});
            manager.SetCurrentUnitById(c.CurrentId);
        }
        a.SendCode(BattleCode::CommandSent);
        if (c.Mode == MonitorRemote || c.Mode == MonitorRemoteAndHost) b.SendCode(BattleCode::TurnState);
        reports.clear();
        CNetworkMonitor monitor(&host, nullptr, &manager);
        QObject::connect(&monitor, &CNetworkMonitor::DataReceived,
                         [this](MessageCode code) { reports.push_back("D" + std::to_string(code)); });
        monitor.SetMode(c.Mode);
        Poll(monitor);
        EXPECT_EQ(reports, c.Expected);
        std::size_t left = 0;
        while (host.ReceiveFrom(HostA) == NetCode::ReadComplete) ++left;
        EXPECT_EQ(left, c.LeftFromA);
    }
}

TEST_F(MonitorTest, EveryRemoteSideIsReportedWithItsUnitInListOrder)
{
    // B sends before A, yet the reports come out A then B, each with its own unit. The pass walks
    // the turn manager's side list, not the order in which packets arrived.
    clientB.SendCode(BattleCode::ScoreRound);
    clientA.SendCode(BattleCode::TurnState);
    std::vector<CUnit*> units;
    auto monitor = Watch(&server, nullptr, MonitorRemote);
    // GetLastUnit, read inside the receiver, names the side whose packet is being reported.
    QObject::connect(monitor.get(), &CNetworkMonitor::DataReceived,
                     [&] { units.push_back(monitor->GetLastUnit()); });
    Poll(*monitor);
    EXPECT_EQ(reports, (Reports{"D58", "D59"}));
    EXPECT_EQ(units, (std::vector<CUnit*>{remoteA.get(), remoteB.get()}));
}

TEST_F(MonitorTest, OnePacketPerConnectionPerTick)
{
    // Both packets wait on A; the first pass takes only CommandSent and the Fleet packet waits for
    // the second.
    clientA.SendCode(BattleCode::CommandSent);
    clientA.SendCode(LanCode::Fleet);
    auto monitor = Watch(&server, nullptr, MonitorRemote);
    Poll(*monitor);
    EXPECT_EQ(reports, (Reports{"D53"}));
    Poll(*monitor);
    EXPECT_EQ(reports, (Reports{"D53", "D54"}));
}

TEST_F(MonitorTest, ClientReadsTheHostInTheModesThatNameIt)
{
    // On the client side only the modes that name the host read the host's packet. In the other
    // modes it stays waiting, as CountWaiting shows, and it is drained before the next row.
    const std::vector<std::pair<MonitoringMode, bool>> cases = {
        {MonitorCurrentAndHost, true}, {MonitorRemoteAndHost, true}, {MonitorCurrent, false},
        {MonitorRemote, false},        {MonitorCurrentOnly, false},  {MonitorHost, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        reports.clear();
        clientA.ClearReceivedData();
        SendToClient(Encoded(MakeMessage(BattleCode::TurnState)));
        auto monitor = Watch(nullptr, &clientA, c.first);
        Poll(*monitor);
        EXPECT_EQ(reports, c.second ? Reports{"D58"} : Reports{});
        EXPECT_EQ(clientA.CountWaiting(), c.second ? 0u : 1u);
        while (clientA.CountWaiting() != 0) clientA.Receive();
    }
}

TEST_F(MonitorTest, EveryKindIsReportedByItsCode)
{
    ProgressMessage progress;
    progress.Code = LanCode::PlayerDataFailed;
    EntryMessage entry(LanCode::EntryAnswer);
    FleetEditMessage fleet;
    ResultMessage result;
    result.Code = BattleCode::CommandSuccess;
    const std::vector<std::pair<Packet, MessageCode>> cases = {
        {Encoded(MakeMessage(BattleCode::TurnState)), BattleCode::TurnState},
        {CPacketConverter::GetInstance().Encode(progress), LanCode::PlayerDataFailed},
        {CPacketConverter::GetInstance().Encode(entry), LanCode::EntryAnswer},
        {CPacketConverter::GetInstance().Encode(fleet), LanCode::Fleet},
        {CPacketConverter::GetInstance().Encode(result), BattleCode::CommandSuccess},
    };
    auto onClient = Watch(nullptr, &clientA, MonitorHost);
    auto onHost = Watch(&server, nullptr, MonitorRemote);
    // Each record kind goes once from host to client and once from client A to host, and both
    // monitors must report it by the code the record carries.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        const Reports expected{"D" + std::to_string(c.second)};
        reports.clear();
        SendToClient(c.first);
        Poll(*onClient);
        EXPECT_EQ(reports, expected);
        reports.clear();
        clientA.Send(c.first);
        Poll(*onHost);
        EXPECT_EQ(reports, expected);
    }
}

TEST_F(MonitorTest, NothingYetReportsNothingButNamesTheUnit)
{
    // With nothing waiting no report is made, yet the pass still steps through both remote sides,
    // so the last unit it names is B.
    auto monitor = Watch(&server, nullptr, MonitorRemote);
    Poll(*monitor);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(monitor->GetLastUnit(), remoteB.get());
}

// Break damages a fresh world before the monitor is built; OnClient picks whether the monitor
// watches the server or client A.
struct BreakCase {
    const char* Name;
    MonitoringMode Mode;
    bool OnClient;
    std::function<void(MonitorWorld&)> Break;
};

// Each way a connection can fail is reported once, as a stop and then 124,
// and ends the pass.
TEST_F(MonitorTest, BrokenConnectionIsReportedOnceAndStops)
{
    // The failures covered: a broken link, a socket removed on the server, a peer sending the
    // closed or disconnected code, a packet whose tag does not check, bytes that are no packet,
    // and a packet cut short.
    const std::vector<BreakCase> cases = {
        {"host: peer gone", MonitorRemote, false, [](MonitorWorld& t) { t.clientA.Break(); }},
        {"host: both peers gone", MonitorRemote, false,
         [](MonitorWorld& t) {
             t.clientA.Break();
             t.clientB.Break();
         }},
        {"host: current side gone", MonitorCurrent, false,
         [](MonitorWorld& t) {
             t.turns.SetCurrentUnitById(2);
             t.clientA.Break();
         }},
        {"host: side without a connection", MonitorRemote, false,
         [](MonitorWorld& t) { t.server.Disconnect(t.socketA); }},
        {"host: side leaves with code 4", MonitorRemote, false,
         [](MonitorWorld& t) { t.clientA.SendCode(NetCode::ConnectionClosed); }},
        {"host: side sends 124", MonitorRemote, false,
         [](MonitorWorld& t) { t.clientA.SendCode(NetCode::Disconnected); }},
        {"host: forged packet", MonitorRemote, false, [](MonitorWorld& t) { t.clientA.Send(Forged(53)); }},
        {"host: garbage", MonitorCurrent, false,
         [](MonitorWorld& t) {
             t.turns.SetCurrentUnitById(2);
             t.clientA.Send(Packet(40, '\x07'));
         }},
        {"client: host gone", MonitorHost, true, [](MonitorWorld& t) { t.clientA.Break(); }},
        {"client: forged packet", MonitorHost, true, [](MonitorWorld& t) { t.SendToClient(Forged(58)); }},
        {"client: cut packet", MonitorHost, true,
         [](MonitorWorld& t) { t.SendToClient(Encoded(MakeMessage(BattleCode::TurnState)).substr(0, 30)); }},
        {"client: host sends 124", MonitorHost, true,
         [](MonitorWorld& t) { t.SendToClient(Encoded(MakeMessage(NetCode::Disconnected))); }},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MonitorWorld t;
        // A packet that waits behind the failure is not read in that pass.
        t.clientB.SendCode(BattleCode::ScoreRound);
        c.Break(t);
        auto monitor =
            c.OnClient ? t.Watch(nullptr, &t.clientA, c.Mode) : t.Watch(&t.server, nullptr, c.Mode);
        // The monitor is started first so the test can see the failure stop it: Stopped comes
        // before DataReceived(124), and IsRunning turns false.
        monitor->Start();
        ASSERT_TRUE(monitor->IsRunning());
        Poll(*monitor);
        EXPECT_EQ(t.reports, (Reports{"S", "D124"}));
        EXPECT_FALSE(monitor->IsRunning());
        // In remote mode A is visited first, so the pass ends on A: the last unit is A, and B's
        // packet is still waiting on the server.
        if (!c.OnClient && c.Mode == MonitorRemote) {
            EXPECT_EQ(monitor->GetLastUnit(), t.remoteA.get());
            EXPECT_EQ(t.server.ReceiveFrom(HostB), NetCode::ReadComplete);
        }
    }
}

TEST_F(MonitorTest, ModeSetDuringAPassTakesEffectAtTheNextTick)
{
    clientA.SendCode(BattleCode::CommandSent);
    clientB.SendCode(BattleCode::ScoreRound);
    clientA.SendCode(LanCode::Fleet);
    auto monitor = Watch(&server, nullptr, MonitorRemote);
    // The receiver switches to host-only at each report, yet the running pass keeps its mode and
    // still reads B. The next pass, in the new mode, leaves A's Fleet packet unread.
    QObject::connect(monitor.get(), &CNetworkMonitor::DataReceived, [&] { monitor->SetMode(MonitorHost); });
    Poll(*monitor);
    EXPECT_EQ(reports, (Reports{"D53", "D59"}));
    EXPECT_EQ(monitor->GetMode(), MonitorHost);
    Poll(*monitor);
    EXPECT_EQ(reports, (Reports{"D53", "D59"}));
}

TEST_F(MonitorTest, StopDuringAPassEndsIt)
{
    clientA.SendCode(BattleCode::CommandSent);
    clientB.SendCode(BattleCode::ScoreRound);
    auto monitor = Watch(&server, nullptr, MonitorRemote);
    monitor->Start();
    // Stop runs inside the first report, so Stopped follows that report and B's packet is left for
    // later.
    QObject::connect(monitor.get(), &CNetworkMonitor::DataReceived, monitor.get(), &CNetworkMonitor::Stop);
    Poll(*monitor);
    EXPECT_EQ(reports, (Reports{"D53", "S"}));
    EXPECT_FALSE(monitor->IsRunning());
    EXPECT_EQ(server.ReceiveFrom(HostB), NetCode::ReadComplete);
}

TEST_F(MonitorTest, MonitorDeletedByAReceiverEndsThePass)
{
    clientA.SendCode(BattleCode::CommandSent);
    clientB.SendCode(BattleCode::ScoreRound);
    auto* monitor = Watch(&server, nullptr, MonitorRemote).release();
    // The receiver deletes the monitor in the middle of the pass; the pass reads nothing more, so
    // B's packet is still waiting.
    QObject::connect(monitor, &CNetworkMonitor::DataReceived, [monitor] { delete monitor; });
    Poll(*monitor);
    EXPECT_EQ(reports, (Reports{"D53"}));
    EXPECT_EQ(server.ReceiveFrom(HostB), NetCode::ReadComplete);
}

TEST_F(MonitorTest, ThrowingReceiverDoesNotEscapeThePass)
{
    clientA.SendCode(BattleCode::CommandSent);
    auto monitor = Watch(&server, nullptr, MonitorRemote);
    QObject::connect(monitor.get(), &CNetworkMonitor::DataReceived,
                     [] { throw std::runtime_error("receiver"); });
    // The receiver's exception stays inside the pass: Poll returns normally, and the logging
    // receiver, connected earlier in Watch, has still recorded the report.
    EXPECT_NO_THROW(Poll(*monitor));
    EXPECT_EQ(reports, (Reports{"D53"}));
}

TEST_F(MonitorTest, StartAndStop)
{
    auto monitor = Watch(&server, nullptr, MonitorRemote);
    EXPECT_FALSE(monitor->IsRunning());
    EXPECT_EQ(monitor->GetMode(), MonitorRemote);
    monitor->Start();
    EXPECT_TRUE(monitor->IsRunning());
    monitor->Stop();
    EXPECT_FALSE(monitor->IsRunning());
    EXPECT_EQ(reports, (Reports{"S"}));
    // After a failure a sequence that goes on starts it again.
    monitor->Start();
    EXPECT_TRUE(monitor->IsRunning());
}

TEST_F(MonitorTest, TimerDeliversAPacketAndAFailure)
{
    SendToClient(Encoded(MakeMessage(BattleCode::TurnState)));
    auto monitor = Watch(nullptr, &clientA, MonitorHost);
    // Here the real timer drives the passes. The receiver breaks A's link after the first packet,
    // so a later tick meets the failure, and Stopped asks the loop to quit. The same pass still
    // emits DataReceived(124) before exec returns, and the five-second single shot only ends the
    // loop if no failure is ever seen.
    QEventLoop loop;
    QObject::connect(monitor.get(), &CNetworkMonitor::Stopped, &loop, &QEventLoop::quit);
    QObject::connect(monitor.get(), &CNetworkMonitor::DataReceived, [&](MessageCode code) {
        if (code == BattleCode::TurnState) clientA.Break();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    monitor->Start();
    loop.exec();
    EXPECT_EQ(reports, (Reports{"D58", "S", "D124"}));
    EXPECT_FALSE(monitor->IsRunning());
}

TEST_F(MonitorTest, OwnUnitIsTheFirstLocalHumanElseTheLastLocalSide)
{
    auto autoOne = MakeUnit(4, UnitAuto, 0, 201);
    auto autoTwo = MakeUnit(5, UnitAuto, 0, 202);
    auto humanOne = MakeUnit(6, UnitManual, 0, 203);
    auto humanTwo = MakeUnit(7, UnitManual, 0, 204);
    struct Case {
        std::vector<CUnit*> Units;
        CUnit* Expected;
    };
    // The first manual local side wins over an earlier auto side and a later manual one. With only
    // auto local sides the last local one is chosen, and with no local side the result is null. A
    // monitor without a server, or without a turn manager, has no own unit.
    const std::vector<Case> cases = {
        {{remoteA.get(), autoOne.get(), humanOne.get(), humanTwo.get()}, humanOne.get()},
        {{autoOne.get(), remoteA.get(), autoTwo.get()}, autoTwo.get()},
        {{remoteA.get(), remoteB.get()}, nullptr},
    };
    for (const Case& c : cases) {
        CTestTurnManager manager;
        manager.SetUnits(c.Units);
        EXPECT_EQ(CNetworkMonitor(&server, nullptr, &manager).GetOwnUnit(), c.Expected);
        EXPECT_EQ(CNetworkMonitor(nullptr, &clientA, &manager).GetOwnUnit(), nullptr);
    }
    EXPECT_EQ(CNetworkMonitor(&server, nullptr, nullptr).GetOwnUnit(), nullptr);
}

TEST_F(MonitorTest, ClientReportsWithTheOwnUnit)
{
    SendToClient(Encoded(MakeMessage(BattleCode::TurnState)));
    // Given both a server and client A in host-only mode, the monitor reads the packet from A and
    // reports it with the own unit, the local manual side.
    auto monitor = Watch(&server, &clientA, MonitorHost);
    Poll(*monitor);
    EXPECT_EQ(reports, (Reports{"D58"}));
    EXPECT_EQ(monitor->GetLastUnit(), local.get());
}

// Over real loopback connections a forged packet has been taken off the
// stream whole when its decoding fails; it still ends the connection's
// watch.
TEST(MonitorSocketTest, ForgedPacketsFromEitherEndAreBrokenConnections)
{
    EnsureApp();
    using namespace Marevane::Testing;
    // A raw connection enters as side A, and a regular client enters as B at another loopback
    // address. B's entry is accepted and its answer read, so only the forged packets are left to
    // arrive.
    CSocketTcpServer server;
    const std::uint16_t port = ListenOnLoopback(server);
    auto peer = EnterRaw(server, port, HostA, "127.0.0.1");
    ASSERT_TRUE(peer);
    CSocketTcpClient client;
    Enter(server, client, port, HostB, UnitManual, "127.0.0.2");
    EntryMessage answer = server.GetWaitingEntryMessage();
    ASSERT_TRUE(server.AcceptEntry(answer));
    ASSERT_EQ(ReceiveOnClient(client), NetCode::ReadComplete);

    auto remote = MakeUnit(2, UnitManual, 1, HostA);
    CTestTurnManager turns;
    turns.SetUnits({remote.get()});
    std::vector<std::string> reports;
    auto record = [&reports](CNetworkMonitor& monitor) {
        QObject::connect(&monitor, &CNetworkMonitor::Stopped, [&reports] { reports.push_back("S"); });
        QObject::connect(&monitor, &CNetworkMonitor::DataReceived,
                         [&reports](MessageCode code) { reports.push_back("D" + std::to_string(code)); });
    };
    // Over real sockets the bytes arrive later, so the pass is repeated until something is logged
    // or WaitUntil gives up.
    const auto pollUntilReported = [&reports](CNetworkMonitor& monitor) {
        return WaitUntil([&] {
            QMetaObject::invokeMethod(&monitor, "ReceiveData", Qt::DirectConnection);
            return !reports.empty();
        });
    };

    CNetworkMonitor onHost(&server, nullptr, &turns);
    record(onHost);
    onHost.SetMode(MonitorRemote);
    ASSERT_TRUE(peer->Send(Forged(53)));
    ASSERT_TRUE(pollUntilReported(onHost));
    EXPECT_EQ(reports, (Reports{"S", "D124"}));

    reports.clear();
    // The client monitor works without a turn manager, and a forged packet from the host stops it
    // the same way.
    CNetworkMonitor onClient(nullptr, &client, nullptr);
    record(onClient);
    onClient.SetMode(MonitorHost);
    ASSERT_TRUE(server.GetModule().Send(server.FindSocket(HostB), Forged(58)));
    ASSERT_TRUE(pollUntilReported(onClient));
    EXPECT_EQ(reports, (Reports{"S", "D124"}));
}

} // namespace
