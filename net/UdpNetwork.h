// Finding the machines that host a battle: a host broadcasts its entry
// announcement as one datagram carrying an ordinary packet, and a client
// listening on the game port keeps the last announcement of every sender.
// Nothing here runs on its own; the connection screen opens, polls and
// closes it.
#pragma once

#include "model/NetCodes.h"
#include "net/PacketConverter.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;

namespace Marevane {

// Where announcements go: "255.255.255.255" unless set otherwise (tests
// keep them on the loopback network).
const std::string& GetBroadcastAddress();
void SetBroadcastAddress(std::string address);

// The listening socket and the socket towards the announced address.
class CUdpModule {
  public:
    CUdpModule() = default;
    virtual ~CUdpModule();

    CUdpModule(const CUdpModule&) = delete;
    CUdpModule& operator=(const CUdpModule&) = delete;

    // Listens on the port, on every interface when the address is empty,
    // else only on that address.
    void Open(const std::string& address, std::uint16_t port);
    void OpenSender(const std::string& host, std::uint16_t port);
    void Close();
    bool IsOpen() const { return m_receiver >= 0; }
    // The listening socket's descriptor; -1 when not open.
    int GetReceiver() const { return m_receiver; }
    bool IsSenderOpen() const { return m_sender >= 0; }
    // The port the listening socket is bound to; 0 when not open.
    std::uint16_t GetListeningPort() const;
    // The numeric address OpenSender resolved.
    const std::string& GetDestination() const { return m_destination; }

    // The next datagram whole, and who sent it: NetCode::ReadNothing, NetCode::ReadComplete,
    // NetCode::Disconnected, or NetCode::ConnectFailed when the module is not open.
    MessageCode Receive(std::string& bytes, std::string& sender);

    // One datagram to host:port; a non-empty `localAddress` sends from it.
    static bool SendTo(const std::string& host, std::uint16_t port, const char* data, std::size_t size,
                       const std::string& localAddress = std::string());

  private:
    int m_receiver = -1;
    int m_sender = -1;
    std::string m_destination;
};

class CUdpNetwork {
  public:
    // What Receive answers when the network is not open.
    // The senders kept at most; the one heard from longest ago makes room.
    static constexpr std::size_t MaxSenders = 32;
    // How long one Receive may go on skipping strangers' datagrams: a flood
    // is drained as fast as it comes, and the caller's tick stays short.
    static constexpr std::chrono::milliseconds ReceiveBudget{5};
    // How long one drain between the caller's reads may take.
    static constexpr std::chrono::milliseconds DrainBudget{2};
    // Datagrams taken off the socket and not yet read, of one sender and of
    // all: one sender's flood cannot crowd out another's announcement.
    static constexpr std::size_t MaxQueuedPerSender = 4;
    static constexpr std::size_t MaxQueued = 256;

    explicit CUdpNetwork(const std::string& address = std::string(), std::uint16_t port = 0);
    virtual ~CUdpNetwork();

    CUdpNetwork(const CUdpNetwork&) = delete;
    CUdpNetwork& operator=(const CUdpNetwork&) = delete;

    // Keeps the port (below 1024: 0, the default) and the address, and
    // opens the sender towards a non-empty address.
    void Configure(const std::string& address, std::uint16_t port);
    void SetPort(std::uint16_t port);
    std::uint16_t GetPort() const { return m_port; }
    const std::string& GetAddress() const { return m_address; }

    // Where the listening socket is bound (empty: every interface). A
    // client that leaves from an address of its own listens there only.
    void SetListenAddress(std::string address) { m_listenAddress = std::move(address); }
    const std::string& GetListenAddress() const { return m_listenAddress; }
    // Starts listening on the port, afresh: what the old socket held is
    // dropped. Under an event loop the socket is then drained whenever
    // datagrams arrive, not only when the caller reads: the system's buffer
    // never overflows between the caller's polls and drops what it waits
    // for.
    void Open();
    bool IsOpen() const { return m_module.IsOpen(); }
    // Open on the port and address now configured.
    bool IsOpenAsConfigured() const;
    // Forgets every sender and closes both sockets.
    void Close();

    // Reads one announcement into its sender's block: NetCode::ReadNothing,
    // NetCode::ReadComplete, NetCode::Disconnected or NetCode::ConnectFailed. A datagram that is not a packet
    // of ours is dropped and counted, and the next one is read.
    MessageCode Receive();
    // Takes the datagrams waiting on the socket, until the time is up,
    // into the queue Receive reads; those that cannot be packets of ours
    // and those over their sender's share are dropped and counted. The
    // socket's state: NetCode::ReadNothing once it is empty or the time is
    // up, NetCode::Disconnected or NetCode::ConnectFailed.
    MessageCode Drain(std::chrono::steady_clock::time_point end);
    std::size_t CountQueued() const { return m_queue.size(); }
    // The time one Receive may take (ReceiveBudget unless set); a test on a
    // slow machine gives it room so that it checks the drain, not the clock.
    void SetReceiveBudget(std::chrono::milliseconds budget) { m_receiveBudget = budget; }
    // Keeps one datagram under its sender when it is a packet of ours;
    // false (and counted) when it is not. Throws nothing.
    bool TakeDatagram(const std::string& bytes, const std::string& sender);
    // Datagrams dropped since the network was made.
    std::uint64_t CountIgnored() const { return m_ignored; }

    CUdpModule& GetModule() { return m_module; }
    // Sender address text to its last announcement.
    const std::map<std::string, ReceivedData>& GetFoundServers() const { return m_found; }
    // The block the last read filled and its sender; null before the first.
    const ReceivedData* GetLastData() const { return m_last; }
    const std::string* GetLastSender() const { return m_lastSender; }

  private:
    struct Datagram {
        std::string Bytes;
        std::string Sender;
    };
    // Whether the bytes give their own length in a packet's head.
    static bool IsSized(const std::string& bytes);
    void Queue(std::string bytes, std::string sender);
    void ClearQueue();

    CUdpModule m_module;
    std::unique_ptr<QSocketNotifier> m_watch;
    std::deque<Datagram> m_queue;
    std::map<std::string, std::size_t> m_queuedBySender;
    std::string m_address;
    std::string m_listenAddress;
    std::string m_openAddress;
    std::uint16_t m_port = 0;
    std::map<std::string, ReceivedData> m_found;
    // When each sender was last heard, as a running count, both ways.
    std::map<std::string, std::uint64_t> m_heard;
    std::map<std::uint64_t, std::string> m_byAge;
    std::uint64_t m_clock = 0;
    std::uint64_t m_ignored = 0;
    ReceivedData m_scratch;
    const ReceivedData* m_last = nullptr;
    const std::string* m_lastSender = nullptr;
    std::chrono::milliseconds m_receiveBudget = ReceiveBudget;
};

} // namespace Marevane
