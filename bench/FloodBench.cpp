// marevane-bench-flood: the LAN layer under floods, on loopback.
//   Connect flood: another address opens 1,000 connections a second while
//   the host polls at its screen's pace (50 ms); the time a real client
//   takes from connecting to the host's answer to its entry.
//   Datagram flood: 10,000 junk datagrams (500 bytes) a second at the port a client or
//   a host listens on, while a host's answers arrive ten times a second;
//   how many of them are read, and how late a 10 ms timer of the same event
//   loop fires (the GUI's responsiveness).
//   marevane-bench-flood [ROUNDS]   (default 10 entries per connect flood)
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "net/PacketConverter.h"
#include "net/PosixSocket.h"
#include "net/SocketTcpClient.h"
#include "net/SocketTcpServer.h"
#include "net/UdpNetwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>
#include <vector>

using namespace Marevane;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

std::uint16_t Listen(CSocketTcpServer& server)
{
    server.SetListenAddress("127.0.0.1");
    for (unsigned port = 40000 + static_cast<unsigned>(getpid()) % 5000; port < 65000; port += 7) {
        server.SetPort(static_cast<std::uint16_t>(port));
        try {
            server.Listen();
            return static_cast<std::uint16_t>(port);
        } catch (const std::exception&) {
        }
    }
    return 0;
}

// One entry of a real client amid the flood; its time, or a negative one
// when it did not get in within 10 s.
double EnterAmidConnectFlood(std::uint64_t hostId, Clock::duration& longestPoll)
{
    CSocketTcpServer server;
    const std::uint16_t port = Listen(server);
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        std::deque<int> held;
        const auto start = Clock::now();
        for (int i = 0; !stop; ++i) {
            std::this_thread::sleep_until(start + i * 1ms);
            std::string error;
            held.push_back(OpenConnection("127.0.0.1", port, "127.0.0.2", error));
            if (held.size() > 100) {
                CloseSocket(held.front());
                held.pop_front();
            }
        }
        for (int handle : held) CloseSocket(handle);
    });
    // The host polls while the flood fills up.
    auto poll = [&] {
        const auto start = Clock::now();
        server.Accept();
        if (server.ReceiveEntry() == LanCode::EntryRequest) {
            EntryMessage answer = server.GetWaitingEntryMessage();
            try {
                server.AcceptEntry(answer);
            } catch (const std::exception&) {
            }
        }
        longestPoll = std::max(longestPoll, Clock::now() - start);
    };
    for (int i = 0; i < 6; ++i) {
        poll();
        std::this_thread::sleep_for(50ms);
    }
    CSocketTcpClient client;
    client.SetAddress("127.0.0.1");
    client.SetPort(port);
    client.SetLocalAddress("127.0.0.3");
    const auto start = Clock::now();
    client.Connect();
    EntryMessage entry(LanCode::EntryRequest);
    entry.Entry.HostId = hostId;
    entry.Entry.Type = UnitManual;
    entry.Entry.Name = L"REAL";
    double took = -1;
    while (Clock::now() < start + 10s) {
        poll();
        const MessageCode read = client.Receive();
        if (read == NetCode::ReadComplete && client.GetReceivedData().Code == NetCode::Connected)
            client.Send(CPacketConverter::GetInstance().Encode(entry));
        if (read == NetCode::ReadComplete && client.GetReceivedData().Code == LanCode::EntryAnswer) {
            took = Ms(Clock::now() - start);
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    stop = true;
    flood.join();
    return took;
}

int SendingSocket(const char* from)
{
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in near{};
    near.sin_family = AF_INET;
    inet_pton(AF_INET, from, &near.sin_addr);
    bind(handle, reinterpret_cast<const sockaddr*>(&near), sizeof near);
    return handle;
}

void SendTo(int handle, const char* to, std::uint16_t port, const std::string& bytes)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    inet_pton(AF_INET, to, &target.sin_addr);
    sendto(handle, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
}

struct DatagramFigures {
    int Sent = 0;
    int Read = 0;
    // How late each beat of a 10 ms timer came.
    std::vector<double> LateMs;
};

// Five seconds of the flood at a listener polled every `tick`, as the
// screens poll it (reading for 10 ms at most).
DatagramFigures ReadAmidDatagramFlood(const char* listenAt, std::chrono::milliseconds tick)
{
    const std::uint16_t port = static_cast<std::uint16_t>(41000 + getpid() % 9000);
    CUdpNetwork network;
    network.SetPort(port);
    network.SetListenAddress(listenAt);
    network.Open();
    EntryMessage announcement(LanCode::HostSearch);
    announcement.Sender.Name = L"HOST";
    const std::string packet = CPacketConverter::GetInstance().Encode(announcement);
    DatagramFigures figures;
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread senders([&] {
        const int junkSocket = SendingSocket("127.0.0.9");
        const int hostSocket = SendingSocket("127.0.0.8");
        const std::string junk(500, 'j');
        const auto start = Clock::now();
        for (int ms = 1; !stop; ++ms) {
            for (int i = 0; i < 10; ++i) SendTo(junkSocket, listenAt, port, junk);
            if (ms % 100 == 50) {
                SendTo(hostSocket, listenAt, port, packet);
                ++sent;
            }
            std::this_thread::sleep_until(start + ms * 1ms);
        }
        close(junkSocket);
        close(hostSocket);
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const auto end = Clock::now() + 10ms;
        while (Clock::now() < end && network.Receive() == NetCode::ReadComplete) {
            if (*network.GetLastSender() == "127.0.0.8") ++figures.Read;
        }
    });
    poll.start(static_cast<int>(tick.count()));
    QElapsedTimer since;
    since.start();
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        figures.LateMs.push_back(std::max(0.0, since.nsecsElapsed() / 1e6 - 10.0));
        since.restart();
    });
    beat.start(10);
    QTimer::singleShot(5000, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    stop = true;
    senders.join();
    // What came in the last tick is read too.
    while (network.Receive() == NetCode::ReadComplete) {
        if (*network.GetLastSender() == "127.0.0.8") ++figures.Read;
    }
    figures.Sent = sent;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    std::vector<double> entries;
    Clock::duration longestPoll{};
    int missed = 0;
    for (int round = 0; round < rounds; ++round) {
        const double took = EnterAmidConnectFlood(1000 + static_cast<std::uint64_t>(round), longestPoll);
        if (took < 0)
            ++missed;
        else
            entries.push_back(took);
    }
    std::sort(entries.begin(), entries.end());
    std::printf("connect flood, 1,000 connections a second from another address, host polled every 50 ms\n");
    if (!entries.empty()) {
        std::printf("  client entered: %zu of %d; median %.0f ms, longest %.0f ms\n", entries.size(), rounds,
                    entries[entries.size() / 2], entries.back());
    }
    std::printf("  not entered within 10 s: %d; longest host poll %.1f ms\n", missed, Ms(longestPoll));
    const bool entryMet = missed == 0 && !entries.empty() && entries.back() <= 1000.0;
    std::printf("  goal (every entry within 1 s): %s\n", entryMet ? "met" : "NOT met");

    bool datagramsMet = true;
    struct Case {
        const char* what;
        const char* address;
        std::chrono::milliseconds tick;
    };
    for (const Case& c :
         {Case{"client's port", "127.0.0.7", 100ms}, Case{"host's port", "127.0.0.1", 50ms}}) {
        const DatagramFigures figures = ReadAmidDatagramFlood(c.address, c.tick);
        std::printf("datagram flood, 10,000 junk datagrams a second at the %s, polled every %lld ms\n",
                    c.what, static_cast<long long>(c.tick.count()));
        std::vector<double> late = figures.LateMs;
        std::sort(late.begin(), late.end());
        std::printf("  host's datagrams read: %d of %d; a 10 ms timer of the same loop fired late by "
                    "%.1f ms (median), %.1f ms (99th percentile), %.1f ms (most)\n",
                    figures.Read, figures.Sent, late[late.size() / 2], late[late.size() * 99 / 100],
                    late.back());
        datagramsMet = datagramsMet && figures.Read == figures.Sent;
    }
    std::printf("  goal (every datagram of the host read): %s\n", datagramsMet ? "met" : "NOT met");
    return 0;
}
