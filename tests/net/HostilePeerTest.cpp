// Hostile peers on loopback while the host admits sides: whatever one peer
// does, every poll and Accept returns at once (the host never waits for a
// peer), only that peer's connection ends, and a legitimate client that
// connects meanwhile is admitted.
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "net/PosixSocket.h"
#include "tests/net/TcpLoopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <poll.h>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Marevane;
using namespace Marevane::Testing;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t LegitimateId = 500;
// Short deadlines keep the tests quick; the behaviour is the same at 3 s.
constexpr auto PacketDeadlineInTests = 300ms;
constexpr auto EntryDeadlineInTests = 400ms;
// What "returns at once" means here, with room for a loaded machine. Under
// the sanitizers our code runs several times slower (their test time-outs
// grow fourfold too); a host that waited for a peer would still wait for a
// whole deadline, far beyond either bound.
#ifdef MAREVANE_SANITIZED
constexpr auto MostPerCall = 80ms;
#else
constexpr auto MostPerCall = 20ms;
#endif
static_assert(MostPerCall * 3 < PacketDeadlineInTests, "a wait for a peer must exceed the bound");

// A raw connection from its own loopback address that can do anything.
struct Peer {
    int Handle = -1;
    Peer(std::uint16_t port, const std::string& from)
    {
        std::string error;
        Handle = OpenConnection("127.0.0.1", port, from, error);
    }
    ~Peer() { Close(); }
    void Write(const std::string& bytes) const { SendAll(Handle, bytes.data(), bytes.size(), 1000ms); }
    void Close()
    {
        CloseSocket(Handle);
        Handle = -1;
    }
};

std::string EntryPacket(std::uint64_t hostId)
{
    return CPacketConverter::GetInstance().Encode(MakeEntry(hostId, UnitManual));
}

std::string Head(std::uint64_t total)
{
    std::string head(64, 'h');
    head[0] = 1;
    for (int i = 0; i < 8; ++i) head[1 + i] = static_cast<char>(total >> (8 * i));
    head[9] = 1;
    head[10] = 41;
    for (int i = 11; i < 18; ++i) head[i] = 0;
    return head;
}

// What a hostile peer does while the host admits sides; it runs on a
// thread of its own and stops when `stop` turns true.
struct Behaviour {
    const char* Name;
    std::function<void(std::uint16_t port, const std::atomic<bool>& stop)> Act;
    // Connections it opens that must all end.
    int Connections = 1;
};

void SleepUnless(const std::atomic<bool>& stop, std::chrono::milliseconds duration)
{
    const auto end = Clock::now() + duration;
    // The peer stalls on purpose; a stop ends the stall early.
    while (!stop && Clock::now() < end) std::this_thread::sleep_for(1ms);
}

std::vector<Behaviour> Behaviours()
{
    return {
        {"slow peer, one byte per 150 ms",
         [](std::uint16_t port, const std::atomic<bool>& stop) {
             Peer peer(port, "127.0.0.9");
             const std::string packet = EntryPacket(901);
             for (std::size_t i = 0; i < packet.size() && !stop; ++i) {
                 peer.Write(packet.substr(i, 1));
                 SleepUnless(stop, 150ms);
             }
         }},
        {"silent peer",
         [](std::uint16_t port, const std::atomic<bool>& stop) {
             Peer peer(port, "127.0.0.9");
             SleepUnless(stop, 5000ms);
         }},
        {"oversized length, then silence",
         [](std::uint16_t port, const std::atomic<bool>& stop) {
             Peer peer(port, "127.0.0.9");
             peer.Write(Head(MaxPacketSize));
             SleepUnless(stop, 5000ms);
         }},
        {"length beyond any packet",
         [](std::uint16_t port, const std::atomic<bool>& stop) {
             Peer peer(port, "127.0.0.9");
             peer.Write(Head(~0ull));
             SleepUnless(stop, 5000ms);
         }},
        {"garbage bytes",
         [](std::uint16_t port, const std::atomic<bool>& stop) {
             Peer peer(port, "127.0.0.9");
             std::mt19937 random(7);
             std::string garbage(5000, '\0');
             for (char& c : garbage) c = static_cast<char>(random());
             peer.Write(garbage);
             SleepUnless(stop, 5000ms);
         }},
        {"well-framed packet with garbage content",
         [](std::uint16_t port, const std::atomic<bool>& stop) {
             Peer peer(port, "127.0.0.9");
             std::string packet = EntryPacket(902);
             std::mt19937 random(11);
             for (std::size_t i = 18; i < packet.size(); ++i) packet[i] = static_cast<char>(random());
             peer.Write(packet);
             SleepUnless(stop, 5000ms);
         }},
        {"peer that closes mid-packet",
         [](std::uint16_t port, const std::atomic<bool>& stop) {
             Peer peer(port, "127.0.0.9");
             const std::string packet = EntryPacket(903);
             peer.Write(packet.substr(0, packet.size() / 2));
             SleepUnless(stop, 50ms);
             peer.Close();
             SleepUnless(stop, 5000ms);
         }},
        {"200 connections opened and dropped at once",
         [](std::uint16_t port, const std::atomic<bool>& stop) {
             std::vector<std::unique_ptr<Peer>> peers;
             for (int i = 0; i < 200; ++i) {
                 peers.push_back(std::make_unique<Peer>(port, "127.0.1." + std::to_string(i + 1)));
             }
             peers.clear();
             SleepUnless(stop, 5000ms);
         },
         200},
    };
}

struct Measured {
    Clock::duration LongestPoll{};
    Clock::duration LongestAccept{};
    bool Admitted = false;
    std::size_t LeftWaiting = 0;
    std::size_t LeftConnections = 0;
    std::vector<std::uint64_t> Entered;
};

// One run: the admission task polls entries on a thread of its own under
// the server's lock, as the set-up task does; this thread accepts and asks
// whether the host is closing, as the screens do; the hostile peer acts;
// meanwhile a legitimate client joins.
Measured RunAmidHostility(const Behaviour& behaviour)
{
    CSocketTcpServer server;
    server.SetDeadlines(PacketDeadlineInTests, EntryDeadlineInTests);
    const std::uint16_t port = ListenOnLoopback(server);

    std::atomic<bool> stop{false};
    std::mutex measuredMutex;
    Measured measured;
    auto longest = [&measuredMutex](Clock::duration& slot, Clock::duration spent) {
        std::lock_guard<std::mutex> lock(measuredMutex);
        slot = std::max(slot, spent);
    };

    std::thread admission([&] {
        while (!stop) {
            const auto start = Clock::now();
            {
                std::lock_guard<std::recursive_mutex> lock(server.GetMutex());
                if (server.ReceiveEntry() == 14) {
                    EntryMessage answer = server.GetWaitingEntryMessage();
                    try {
                        server.AcceptEntry(answer);
                    } catch (const std::exception&) {
                    }
                }
            }
            longest(measured.LongestPoll, Clock::now() - start);
            // Polls at the pace of the game's own loop, whose delays are measured.
            std::this_thread::sleep_for(1ms);
        }
    });
    std::thread hostile([&] { behaviour.Act(port, stop); });

    CSocketTcpClient client;
    client.SetAddress("127.0.0.1");
    client.SetPort(port);
    client.SetLocalAddress("127.0.0.2");
    bool connected = false;
    bool entered = false;
    const auto begun = Clock::now();
    const auto giveUp = begun + 8s;
    // After the admission, long enough for every hostile connection to
    // have met its deadline.
    const auto settle = PacketDeadlineInTests + EntryDeadlineInTests + 300ms;
    auto admittedAt = giveUp;
    while (Clock::now() < giveUp && (!measured.Admitted || Clock::now() < admittedAt + settle)) {
        auto start = Clock::now();
        server.Accept();
        longest(measured.LongestAccept, Clock::now() - start);
        start = Clock::now();
        (void)server.IsClosing();
        longest(measured.LongestAccept, Clock::now() - start);

        // The legitimate client joins once the hostile peer has begun.
        if (!connected && Clock::now() > begun + 50ms) connected = client.Connect();
        if (connected && !measured.Admitted) {
            const MessageCode read = client.Receive();
            if (read == NetCode::ReadComplete && client.GetReceivedData().Code == NetCode::Connected &&
                !entered) {
                entered = client.Send(EntryPacket(LegitimateId));
            } else if (read == NetCode::ReadComplete &&
                       client.GetReceivedData().Code == LanCode::EntryAnswer) {
                measured.Admitted = true;
                admittedAt = Clock::now();
            }
        }
        // Polls at the pace of the game's own loop, whose delays are measured.
        std::this_thread::sleep_for(1ms);
    }
    stop = true;
    admission.join();
    hostile.join();
    measured.LeftWaiting = server.CountWaitingConnections();
    measured.LeftConnections = server.CountConnections();
    if (server.FindSocket(LegitimateId) != InvalidSocket) measured.Entered.push_back(LegitimateId);
    return measured;
}

class HostilePeer : public ::testing::TestWithParam<Behaviour> {};

void PrintTo(const Behaviour& behaviour, std::ostream* out)
{
    *out << behaviour.Name;
}

std::string TestName(const ::testing::TestParamInfo<Behaviour>& info)
{
    std::string name;
    for (const char* c = info.param.Name; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

} // namespace

TEST_P(HostilePeer, LeavesTheHostResponsiveEndsOnlyItsConnectionAndAdmitsOthers)
{
    // The scheduler of a busy machine can hold up a run now and then; a host
    // that really waits for a peer is slow in every run.
    Measured measured = RunAmidHostility(GetParam());
    for (int retry = 0;
         retry < 2 && (measured.LongestPoll >= MostPerCall || measured.LongestAccept >= MostPerCall);
         ++retry) {
        measured = RunAmidHostility(GetParam());
    }
    EXPECT_LT(measured.LongestPoll, MostPerCall);
    EXPECT_LT(measured.LongestAccept, MostPerCall);
    EXPECT_TRUE(measured.Admitted);
    EXPECT_EQ(measured.Entered, std::vector<std::uint64_t>{LegitimateId});
    // The hostile connections are gone; the legitimate side alone is left.
    EXPECT_EQ(measured.LeftWaiting, 0u);
    EXPECT_EQ(measured.LeftConnections, 1u);
}

INSTANTIATE_TEST_SUITE_P(Each, HostilePeer, ::testing::ValuesIn(Behaviours()), TestName);

namespace {

// The host screen's poll: it accepts and reads the entries this often.
constexpr auto ScreenPoll = 50ms;

// Whether the connection's handshake is complete.
bool IsConnected(int handle)
{
    pollfd writable{handle, POLLOUT, 0};
    return poll(&writable, 1, 0) == 1 && (writable.revents & POLLOUT) != 0;
}

// Opens connections to the port from one address, each left to the host;
// only the last hundred are held open, as a script that cares for nothing
// but the rate does.
struct ConnectionFlood {
    ConnectionFlood(std::uint16_t port, std::string from) : Port(port), From(std::move(from)) {}
    ~ConnectionFlood()
    {
        for (int handle : Held) CloseSocket(handle);
    }
    // Opens that many more; true once each has its handshake complete, so
    // that the host finds them all at its next poll.
    bool Open(int count)
    {
        std::vector<int> opened;
        for (int i = 0; i < count; ++i) {
            std::string error;
            opened.push_back(OpenConnection("127.0.0.1", Port, From, error));
            Held.push_back(opened.back());
            ++Opened;
        }
        const bool isComplete =
            WaitUntil([&] { return std::all_of(opened.begin(), opened.end(), IsConnected); });
        while (Held.size() > 100) {
            CloseSocket(Held.front());
            Held.pop_front();
        }
        return isComplete;
    }
    const std::uint16_t Port;
    const std::string From;
    std::deque<int> Held;
    int Opened = 0;
};

// Whether a connection is answered with a packet (its code), reset without
// a word (NetCode::Disconnected), or neither yet (0).
MessageCode FirstAnswer(int handle, CPacketReader& reader)
{
    Packet packet;
    const MessageCode read = reader.Poll(handle, packet, 1000ms);
    if (read == NetCode::Disconnected) return NetCode::Disconnected;
    if (read != NetCode::ReadComplete) return 0;
    ReceivedData data;
    CPacketConverter::GetInstance().Decode(data, packet);
    return data.Code;
}

} // namespace

TEST(ConnectFlood, AClientEntersWhileAnotherAddressOpensAThousandConnectionsASecond)
{
    // The host's time moves a screen poll at each poll, however slow the
    // machine, and the flood keeps its rate in that time: a thousand
    // connections a second, fifty between two polls.
    Clock::time_point now = Clock::now();
    CSocketTcpServer server;
    server.SetClock([&now] { return now; });
    const std::uint16_t port = ListenOnLoopback(server);
    constexpr int PerPoll = static_cast<int>(1000 * ScreenPoll / 1s);
    ConnectionFlood flood(port, "127.0.0.2");
    // The client comes once the flood has filled what the host holds.
    ASSERT_TRUE(flood.Open(200));

    CSocketTcpClient client;
    client.SetAddress("127.0.0.1");
    client.SetPort(port);
    client.SetLocalAddress("127.0.0.3");
    ASSERT_TRUE(client.Connect());
    bool sent = false;
    bool admitted = false;
    // The goal: in a second of the host's time.
    constexpr int MostPolls = static_cast<int>(1s / ScreenPoll);
    int polls = 0;
    while (!admitted && polls < MostPolls) {
        ASSERT_TRUE(flood.Open(PerPoll)) << "the host left no room for the flood's handshakes";
        now += ScreenPoll;
        ++polls;
        server.Accept();
        if (server.ReceiveEntry() == LanCode::EntryRequest &&
            server.GetWaitingEntryMessage().Entry.HostId == LegitimateId) {
            EntryMessage answer = server.GetWaitingEntryMessage();
            server.AcceptEntry(answer);
        }
        const MessageCode read = client.Receive();
        if (read == NetCode::ReadComplete && client.GetReceivedData().Code == NetCode::Connected && !sent)
            sent = client.Send(EntryPacket(LegitimateId));
        admitted = read == NetCode::ReadComplete && client.GetReceivedData().Code == LanCode::EntryAnswer;
    }
    RecordProperty("entered_after_polls", polls);
    EXPECT_TRUE(admitted) << "after " << polls << " polls and " << flood.Opened << " flooding connections";
    EXPECT_NE(server.FindSocket(LegitimateId), InvalidSocket);
    // The flooding address holds one connection at most, waiting for an
    // entry that never comes.
    EXPECT_LE(server.CountConnections(), 2u);
}

TEST(ConnectFlood, OneAddressIsAnsweredUpToItsShareAndTheRestIsResetUnread)
{
    CSocketTcpServer server;
    // The address's share does not fill up again however many polls the
    // host takes for them.
    const auto frozen = Clock::now();
    server.SetClock([frozen] { return frozen; });
    const std::uint16_t port = ListenOnLoopback(server);
    constexpr int Opened = CSocketTcpServer::ConnectionsPerAddress + 24;
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < Opened; ++i) peers.push_back(std::make_unique<Peer>(port, "127.0.0.4"));
    Peer other(port, "127.0.0.5");
    // Every handshake is complete before the host's first poll.
    ASSERT_TRUE(WaitUntil([&] {
        return IsConnected(other.Handle) && std::all_of(peers.begin(), peers.end(), [](const auto& peer) {
                   return IsConnected(peer->Handle);
               });
    }));

    // A poll takes what its time allows; as many polls as it takes.
    std::vector<CPacketReader> readers(peers.size());
    std::vector<MessageCode> answers(peers.size(), 0);
    CPacketReader otherReader;
    MessageCode otherAnswer = 0;
    std::size_t welcomed = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            welcomed += server.Accept();
            bool all = true;
            for (std::size_t i = 0; i < peers.size(); ++i) {
                if (answers[i] == 0) answers[i] = FirstAnswer(peers[i]->Handle, readers[i]);
                all = all && answers[i] != 0;
            }
            if (otherAnswer == 0) otherAnswer = FirstAnswer(other.Handle, otherReader);
            return all && otherAnswer != 0;
        },
        20s));
    EXPECT_EQ(welcomed, 2u);
    // The first waits for its entry, the next are told the machine is
    // already connected, the rest hear nothing.
    EXPECT_EQ(std::count(answers.begin(), answers.end(), NetCode::Connected), 1);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), NetCode::ConnectRefused),
              CSocketTcpServer::ConnectionsPerAddress - 1);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), NetCode::Disconnected),
              Opened - CSocketTcpServer::ConnectionsPerAddress);
    // Another machine is not held back by it.
    EXPECT_EQ(otherAnswer, NetCode::Connected);
    EXPECT_EQ(server.CountWaitingConnections(), 2u);
}

namespace {

// A host whose clock the test moves, with a short queue of connections
// that owe their entry.
struct CrowdedHost {
    explicit CrowdedHost(std::size_t mostWaiting) : most(mostWaiting)
    {
        server.SetClock([this] { return now; });
        server.SetMostWaiting(most);
        // Real time does not end a packet begun here, however slow the machine.
        server.SetDeadlines(60s, CSocketTcpServer::EntryDeadline);
        port = ListenOnLoopback(server);
    }
    // A silent peer from an address of its own, once the host has taken it.
    Peer& Connect(const std::string& from)
    {
        peers.push_back(std::make_unique<Peer>(port, from));
        const bool taken = WaitUntil([&] { return server.Accept() > 0; }, 20s);
        EXPECT_TRUE(taken) << from;
        EXPECT_LE(server.CountWaitingConnections(), most);
        return *peers.back();
    }
    bool Holds(const std::string& from) const { return server.IsAddressConnected(from) != 0; }

    const std::size_t most;
    Clock::time_point now = Clock::now();
    CSocketTcpServer server;
    std::uint16_t port = 0;
    std::vector<std::unique_ptr<Peer>> peers;
};

std::string FloodAddress(int i)
{
    return "127.20." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

} // namespace

// Many addresses, one silent connection each: the queue stays within its
// bounds, the oldest silent connections make room, one that has begun its
// entry stays, and a real client still enters.
TEST(ConnectFlood, SilentConnectionsFromManyAddressesAreCappedOldestFirstAndAClientStillEnters)
{
    CrowdedHost host(64);
    constexpr int Flood = 300;
    constexpr int Speaking = 5;
    for (int i = 0; i < Flood; ++i) {
        Peer& peer = host.Connect(FloodAddress(i));
        if (i == Speaking) peer.Write(EntryPacket(LegitimateId + 1).substr(0, 10));
        host.now += 10ms;
    }
    for (int i = 0; i < Flood; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.Holds(FloodAddress(i)), i == Speaking || i >= Flood - 63);
    }
    // A dropped connection is closed.
    CPacketReader reader;
    EXPECT_TRUE(
        WaitUntil([&] { return FirstAnswer(host.peers.front()->Handle, reader) == NetCode::Disconnected; }));

    CSocketTcpClient client;
    Enter(host.server, client, host.port, LegitimateId, UnitManual, "127.0.0.3");
    EXPECT_LE(host.server.CountWaitingConnections(), 64u);
    ASSERT_EQ(host.server.GetWaitingEntryMessage().Entry.HostId, LegitimateId);
    EntryMessage answer = host.server.GetWaitingEntryMessage();
    ASSERT_TRUE(host.server.AcceptEntry(answer));
    ASSERT_EQ(ReceiveOnClient(client), NetCode::ReadComplete);
    EXPECT_EQ(client.GetReceivedData().Code, LanCode::EntryAnswer);
    EXPECT_TRUE(host.Holds(FloodAddress(Speaking)));
}

// A silent connection keeps its whole entry deadline on a quiet host; once
// half the queue is taken, it goes after a short silence, and one that has
// begun its entry does not.
TEST(ConnectFlood, ASilentConnectionIsCutShortOnlyInACrowdedQueue)
{
    CrowdedHost host(8);
    for (int i = 0; i < 3; ++i) host.Connect(FloodAddress(i));
    host.now += 5s;
    EXPECT_EQ(host.server.ReceiveEntry(), NetCode::ReadNothing);
    EXPECT_EQ(host.server.CountWaitingConnections(), 3u);

    for (int i = 3; i < 7; ++i) host.Connect(FloodAddress(i));
    host.Connect(FloodAddress(7)).Write(EntryPacket(LegitimateId).substr(0, 10));
    EXPECT_EQ(host.server.ReceiveEntry(), NetCode::ReadNothing);
    // The three of five seconds' silence are gone, the new ones stay.
    EXPECT_EQ(host.server.CountWaitingConnections(), 5u);
    EXPECT_FALSE(host.Holds(FloodAddress(0)));
    EXPECT_TRUE(host.Holds(FloodAddress(3)));

    host.now += CSocketTcpServer::SilentDeadline + 1ms;
    EXPECT_EQ(host.server.ReceiveEntry(), NetCode::ReadNothing);
    EXPECT_EQ(host.server.CountWaitingConnections(), 1u);
    EXPECT_TRUE(host.Holds(FloodAddress(7)));
}

// Who makes room when the queue is full: the oldest connection that has
// been silent past its grace, else the oldest whose entry has not arrived;
// when every entry has arrived, the newcomer is reset.
TEST(ConnectFlood, AFullQueueMakesRoomFromItsSilentThenItsUnfinishedConnections)
{
    enum Kind { Silent, Begun, Arrived };
    struct Member {
        Kind What;
        // Host time that passes after it connected.
        std::chrono::milliseconds Then;
    };
    struct Case {
        const char* Name;
        std::vector<Member> Queue;
        // The member that goes, or -1 for the newcomer.
        int Dropped;
    };
    const auto grace = CSocketTcpServer::SilenceGrace;
    const Case cases[] = {
        {"the oldest silent one", {{Silent, 0ms}, {Silent, 0ms}, {Silent, grace}}, 0},
        {"a silent one past its grace before an older begun one",
         {{Begun, 0ms}, {Silent, grace}, {Begun, 0ms}},
         1},
        {"a silent one in its grace after the oldest begun one",
         {{Begun, 0ms}, {Begun, grace}, {Silent, grace / 2}},
         0},
        {"the newcomer when every entry has arrived", {{Arrived, 0ms}, {Arrived, 0ms}, {Arrived, grace}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CrowdedHost host(c.Queue.size());
        for (std::size_t i = 0; i < c.Queue.size(); ++i) {
            Peer& peer = host.Connect(FloodAddress(static_cast<int>(i)));
            const std::string entry = EntryPacket(LegitimateId + i);
            if (c.Queue[i].What == Begun) peer.Write(entry.substr(0, 10));
            if (c.Queue[i].What == Arrived) peer.Write(entry);
            host.now += c.Queue[i].Then;
        }
        host.server.ReceiveEntry();
        const std::string newcomer = FloodAddress(static_cast<int>(c.Queue.size()));
        host.peers.push_back(std::make_unique<Peer>(host.port, newcomer));
        CPacketReader reader;
        MessageCode answer = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                host.server.Accept();
                return (answer = FirstAnswer(host.peers.back()->Handle, reader)) != 0;
            },
            20s));
        EXPECT_EQ(answer, c.Dropped < 0 ? NetCode::Disconnected : NetCode::Connected);
        EXPECT_EQ(host.server.CountWaitingConnections(), c.Queue.size());
        for (std::size_t i = 0; i < c.Queue.size(); ++i)
            EXPECT_EQ(host.Holds(FloodAddress(static_cast<int>(i))), static_cast<int>(i) != c.Dropped) << i;
    }
}
