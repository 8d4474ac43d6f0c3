// marevane-bench-flood: the LAN layer under floods, on loopback.
//   Connect flood: another address opens 1,000 connections a second while
//   the host polls at its screen's pace (50 ms); the time a real client
//   takes from connecting to the host's answer to its entry.
//   Connect flood from many addresses: 1,000 connections a second, each from
//   an address of its own and kept open and silent, from another process (as
//   from other machines), at a file limit of 1,024 and at the highest the
//   system allows; the same entry time, and the host's memory, open files
//   and processor time.
//   Datagram flood: 10,000 junk datagrams (500 bytes) a second at the port a client or
//   a host listens on, while a host's answers arrive ten times a second;
//   how many of them are read, and how late a 10 ms timer of the same event
//   loop fires (the GUI's responsiveness).
//   marevane-bench-flood [ROUNDS] [--many-addresses]
//   (default 10 entries per connect flood; --many-addresses: only that flood)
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
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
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

// The host's poll as its connection screen makes it: take the pending
// connections, read the entries, answer the first that arrived; how long
// it took.
Clock::duration PollHost(CSocketTcpServer& server)
{
    const auto start = Clock::now();
    server.Accept();
    if (server.ReceiveEntry() == LanCode::EntryRequest) {
        EntryMessage answer = server.GetWaitingEntryMessage();
        try {
            server.AcceptEntry(answer);
        } catch (const std::exception&) {
        }
    }
    return Clock::now() - start;
}

// A real client from `from` connects and sends its entry once welcomed,
// while the host is polled (`poll`) every 50 ms; the time to the host's
// answer, or a negative one when it did not come within 10 s.
double EnterAsClient(std::uint16_t port, const std::string& from, std::uint64_t hostId,
                     const std::function<void()>& poll)
{
    CSocketTcpClient client;
    client.SetAddress("127.0.0.1");
    client.SetPort(port);
    client.SetLocalAddress(from);
    EntryMessage entry(LanCode::EntryRequest);
    entry.Entry.HostId = hostId;
    entry.Entry.Type = UnitManual;
    entry.Entry.Name = L"REAL";
    const auto start = Clock::now();
    client.Connect();
    while (Clock::now() < start + 10s) {
        poll();
        const MessageCode read = client.Receive();
        if (read == NetCode::ReadComplete && client.GetReceivedData().Code == NetCode::Connected)
            client.Send(CPacketConverter::GetInstance().Encode(entry));
        if (read == NetCode::ReadComplete && client.GetReceivedData().Code == LanCode::EntryAnswer)
            return Ms(Clock::now() - start);
        std::this_thread::sleep_for(50ms);
    }
    return -1;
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
    auto poll = [&] { longestPoll = std::max(longestPoll, PollHost(server)); };
    for (int i = 0; i < 6; ++i) {
        poll();
        std::this_thread::sleep_for(50ms);
    }
    const double took = EnterAsClient(port, "127.0.0.3", hostId, poll);
    stop = true;
    flood.join();
    return took;
}

// The option that runs the flood from many addresses in its own process.
constexpr const char* ManyAddressFloodProcess = "--many-address-flood-process";
// What the flooding process holds open at most, below the usual hard limit.
constexpr std::size_t MostHeldByFlood = 15000;

// The flooding process: 1,000 connections a second to the port, each from
// the next address of 127.10.0.0/16, each kept open and silent until the
// host closes it; stops when its standard input closes, and prints what it
// opened and held.
int RunManyAddressFlood(std::uint16_t port)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<int> held;
    std::size_t mostHeld = 0;
    long opened = 0;
    long failed = 0;
    const auto start = Clock::now();
    auto nextSweep = start + 100ms;
    for (long i = 0;; ++i) {
        std::this_thread::sleep_until(start + i * 1ms);
        char address[32];
        std::snprintf(address, sizeof address, "127.10.%ld.%ld", (i / 254) % 256, i % 254 + 1);
        std::string error;
        const int handle = OpenConnection("127.0.0.1", port, address, error);
        if (handle >= 0) {
            held.push_back(handle);
            ++opened;
        } else {
            ++failed;
        }
        mostHeld = std::max(mostHeld, held.size());
        if (Clock::now() < nextSweep) continue;
        nextSweep += 100ms;
        // Those the host closed or reset are let go; the oldest beyond what
        // this process may hold too.
        std::vector<pollfd> entries;
        entries.reserve(held.size() + 1);
        for (int h : held) entries.push_back(pollfd{h, POLLRDHUP, 0});
        entries.push_back(pollfd{0, POLLIN, 0});
        ::poll(entries.data(), entries.size(), 0);
        if (entries.back().revents != 0) break;
        std::vector<int> kept;
        kept.reserve(held.size());
        const std::size_t excess = held.size() > MostHeldByFlood ? held.size() - MostHeldByFlood : 0;
        for (std::size_t k = 0; k < held.size(); ++k) {
            if (k < excess || (entries[k].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0)
                CloseSocket(held[k]);
            else
                kept.push_back(held[k]);
        }
        held.swap(kept);
    }
    for (int handle : held) CloseSocket(handle);
    std::printf("  the flood opened %ld connections (%ld could not be made) and held up to %zu open\n",
                opened, failed, mostHeld);
    std::fflush(stdout);
    return 0;
}

// The flooding process, started with the port; closing its input stops it.
class FloodProcess {
  public:
    explicit FloodProcess(std::uint16_t port)
    {
        const std::string portText = std::to_string(port);
        int control[2] = {-1, -1};
        if (pipe(control) != 0) return;
        std::fflush(stdout);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(control[0], 0);
            // Nothing of the host's goes with it, the listener least of all.
            close_range(3, ~0u, 0);
            execl("/proc/self/exe", "marevane-bench-flood", ManyAddressFloodProcess, portText.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(control[0]);
        m_control = control[1];
    }
    ~FloodProcess()
    {
        if (m_control >= 0) close(m_control);
        if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    }
    FloodProcess(const FloodProcess&) = delete;
    FloodProcess& operator=(const FloodProcess&) = delete;

  private:
    pid_t m_pid = -1;
    int m_control = -1;
};

// The host's resident memory and open files, read through handles opened
// before the flood: a host out of descriptors could open nothing to count.
class HostUse {
  public:
    HostUse() : m_status(open("/proc/self/statm", O_RDONLY | O_CLOEXEC)), m_files(opendir("/proc/self/fd")) {}
    ~HostUse()
    {
        if (m_status >= 0) close(m_status);
        if (m_files) closedir(m_files);
    }
    HostUse(const HostUse&) = delete;
    HostUse& operator=(const HostUse&) = delete;

    double ResidentMb() const
    {
        char text[128] = {};
        if (m_status < 0 || pread(m_status, text, sizeof text - 1, 0) <= 0) return 0;
        unsigned long long size = 0, resident = 0;
        if (std::sscanf(text, "%llu %llu", &size, &resident) != 2) return 0;
        return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }
    std::size_t OpenFiles() const
    {
        if (!m_files) return 0;
        rewinddir(m_files);
        std::size_t count = 0;
        while (readdir(m_files)) ++count;
        return count > 3 ? count - 3 : 0; // ".", ".." and the listing's own
    }

  private:
    int m_status;
    DIR* m_files;
};

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct ManyAddressFigures {
    std::vector<double> Entries;
    int Missed = 0;
    Clock::duration LongestPoll{};
    double MemoryBefore = 0, MemoryWarm = 0, MemoryAfter = 0;
    std::size_t MostFiles = 0;
    std::size_t MostWaiting = 0;
    double ProcessorShare = 0;
};

// Real clients entering one after another, each from its own address, while
// the flood from many addresses runs; the host's file limit set as given.
ManyAddressFigures EnterAmidManyAddressFlood(rlim_t fileLimit, int rounds, Clock::duration warmUp)
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t hard = limit.rlim_max;
    limit.rlim_cur = std::min(fileLimit, hard);
    setrlimit(RLIMIT_NOFILE, &limit);
    ManyAddressFigures figures;
    {
        const HostUse use;
        CSocketTcpServer server;
        const std::uint16_t port = Listen(server);
        figures.MemoryBefore = use.ResidentMb();
        const double processorStart = ProcessorSeconds();
        const auto start = Clock::now();
        FloodProcess flood(port);
        auto nextCount = start;
        auto poll = [&] {
            figures.LongestPoll = std::max(figures.LongestPoll, PollHost(server));
            const auto now = Clock::now();
            figures.MostWaiting = std::max(figures.MostWaiting, server.CountWaitingConnections());
            if (now >= nextCount) {
                figures.MostFiles = std::max(figures.MostFiles, use.OpenFiles());
                nextCount = now + 1s;
            }
        };
        while (Clock::now() < start + warmUp) {
            poll();
            std::this_thread::sleep_for(50ms);
        }
        figures.MemoryWarm = use.ResidentMb();
        for (int round = 0; round < rounds; ++round) {
            const std::uint64_t hostId = 2000 + static_cast<std::uint64_t>(round);
            const double took =
                EnterAsClient(port, "127.0.1." + std::to_string(round % 250 + 1), hostId, poll);
            if (took < 0)
                ++figures.Missed;
            else
                figures.Entries.push_back(took);
            server.Disconnect(server.FindSocket(hostId));
            // The flood goes on a while before the next client.
            for (int i = 0; i < 10; ++i) {
                poll();
                std::this_thread::sleep_for(50ms);
            }
        }
        figures.MemoryAfter = use.ResidentMb();
        figures.ProcessorShare = (ProcessorSeconds() - processorStart) /
                                 std::chrono::duration<double>(Clock::now() - start).count();
    }
    limit.rlim_cur = hard;
    setrlimit(RLIMIT_NOFILE, &limit);
    return figures;
}

// Prints the many-address flood at both file limits; whether the goal was met.
bool ReportManyAddressFlood(int rounds)
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    bool met = true;
    for (const rlim_t fileLimit : {rlim_t(1024), limit.rlim_max}) {
        std::printf("connect flood, 1,000 connections a second from many addresses, each kept open and "
                    "silent, host's file limit %llu, host polled every 50 ms\n",
                    static_cast<unsigned long long>(fileLimit));
        ManyAddressFigures figures = EnterAmidManyAddressFlood(fileLimit, rounds, 10s);
        std::vector<double>& entries = figures.Entries;
        std::sort(entries.begin(), entries.end());
        if (!entries.empty()) {
            std::printf("  client entered: %zu of %d; median %.0f ms, longest %.0f ms\n", entries.size(),
                        rounds, entries[entries.size() / 2], entries.back());
        }
        std::printf(
            "  not entered within 10 s: %d; longest host poll %.1f ms; waiting connections at most %zu\n",
            figures.Missed, Ms(figures.LongestPoll), figures.MostWaiting);
        std::printf("  host: memory %.1f MB before, %.1f MB after 10 s of flood, %.1f MB at the end; open "
                    "files at most %zu; processor %.0f %% of a core\n",
                    figures.MemoryBefore, figures.MemoryWarm, figures.MemoryAfter, figures.MostFiles,
                    figures.ProcessorShare * 100);
        const bool entryMet = figures.Missed == 0 && !entries.empty() && entries.back() <= 1000.0;
        std::printf("  goal (every entry within 1 s): %s\n", entryMet ? "met" : "NOT met");
        met = met && entryMet;
    }
    return met;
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
    if (argc > 2 && std::strcmp(argv[1], ManyAddressFloodProcess) == 0)
        return RunManyAddressFlood(static_cast<std::uint16_t>(std::atoi(argv[2])));
    QCoreApplication application(argc, argv);
    int rounds = 10;
    bool onlyManyAddresses = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--many-addresses") == 0)
            onlyManyAddresses = true;
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    if (onlyManyAddresses) return ReportManyAddressFlood(rounds) ? 0 : 1;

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
    ReportManyAddressFlood(rounds);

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
