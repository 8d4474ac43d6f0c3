/*
 * Implements discovery on the listening side. CUdpModule holds the listening socket and the socket
 * towards the announced address, both through the POSIX helpers. CUdpNetwork puts a bounded queue
 * and a capped per-sender table on top of it. Drain moves datagrams off the socket into the queue,
 * checking only that their head gives their own length and that the per-sender and total limits
 * hold. Receive then takes them oldest first, and TakeDatagram decodes each one into its sender's
 * entry. Open calls Close first, so reopening drops everything queued and every sender found.
 */
#include "net/UdpNetwork.h"

#include "model/NetCodes.h"
#include "net/PosixSocket.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QSocketNotifier>

#include <functional>

namespace Marevane {

namespace {

// Calls back each time the socket has something to read.
class ReadableWatch : public QSocketNotifier {
  public:
    ReadableWatch(int socket, std::function<void()> onReadable)
        : QSocketNotifier(socket, QSocketNotifier::Read), m_onReadable(std::move(onReadable))
    {
    }

  protected:
    // Only socket-activity events reach the callback; every other event gets the notifier's own
    // handling, and returning true marks the activity as handled.
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::SockAct) return QSocketNotifier::event(event);
        m_onReadable();
        return true;
    }

  private:
    std::function<void()> m_onReadable;
};

// A function-local static is built on first use, so the getter and the setter always share this
// one string.
std::string& BroadcastAddress()
{
    static std::string address = "255.255.255.255";
    return address;
}
} // namespace

const std::string& GetBroadcastAddress()
{
    return BroadcastAddress();
}
void SetBroadcastAddress(std::string address)
{
    BroadcastAddress() = std::move(address);
}

CUdpModule::~CUdpModule()
{
    Close();
}

void CUdpModule::Open(const std::string& address, std::uint16_t port)
{
    // The old listener is closed before it is replaced, so reopening on another port or address
    // does not keep two descriptors.
    if (m_receiver >= 0) CloseSocket(m_receiver);
    m_receiver = OpenDatagramListener(port, address);
}

std::uint16_t CUdpModule::GetListeningPort() const
{
    return m_receiver >= 0 ? GetBoundPort(m_receiver) : 0;
}

void CUdpModule::OpenSender(const std::string& host, std::uint16_t port)
{
    if (m_sender >= 0) CloseSocket(m_sender);
    // m_destination is handed to the helper so that GetDestination can report the address it
    // resolved.
    m_sender = OpenBroadcastSender(host, port, m_destination);
}

void CUdpModule::Close()
{
    if (m_receiver >= 0) CloseSocket(m_receiver);
    if (m_sender >= 0) CloseSocket(m_sender);
    // Resetting to -1 makes IsOpen false and turns a second Close, such as the destructor's, into
    // a no-op.
    m_receiver = -1;
    m_sender = -1;
}

MessageCode CUdpModule::Receive(std::string& bytes, std::string& sender)
{
    if (m_receiver < 0) return NetCode::ConnectFailed;
    return ReceiveDatagram(m_receiver, bytes, sender);
}

bool CUdpModule::SendTo(const std::string& host, std::uint16_t port, const char* data, std::size_t size,
                        const std::string& localAddress)
{
    return SendDatagram(host, port, data, size, localAddress);
}

CUdpNetwork::CUdpNetwork(const std::string& address, std::uint16_t port)
{
    Configure(address, port);
}

CUdpNetwork::~CUdpNetwork()
{
    Close();
}

void CUdpNetwork::Configure(const std::string& address, std::uint16_t port)
{
    // m_port keeps StoredPort's result, and the socket is opened on PortInUse of it. An empty
    // address leaves any earlier sender as it was.
    m_port = StoredPort(port);
    m_address = address;
    if (!m_address.empty()) m_module.OpenSender(m_address, PortInUse(m_port));
}

void CUdpNetwork::SetPort(std::uint16_t port)
{
    m_port = StoredPort(port);
}

void CUdpNetwork::Open()
{
    Close();
    m_module.Open(m_listenAddress, PortInUse(m_port));
    // This records the address actually bound, so IsOpenAsConfigured sees a later SetListenAddress
    // as needing a reopen.
    m_openAddress = m_listenAddress;
    // Without a Qt event dispatcher no watch is made, and datagrams stay in the system buffer
    // until the caller's Receive drains them.
    if (!m_module.IsOpen() || QAbstractEventDispatcher::instance() == nullptr) return;
    m_watch = std::make_unique<ReadableWatch>(m_module.GetReceiver(), [this] {
        try {
            Drain(std::chrono::steady_clock::now() + DrainBudget);
        } catch (const std::exception& error) {
            // Out of memory at worst: the datagrams wait for the next read.
            qWarning("Discovery: datagrams could not be taken: %s", error.what());
        }
    });
}

bool CUdpNetwork::IsOpenAsConfigured() const
{
    return m_module.IsOpen() && m_module.GetListeningPort() == PortInUse(m_port) &&
           m_openAddress == m_listenAddress;
}

void CUdpNetwork::Close()
{
    // The watch goes before the socket it watches.
    m_watch.reset();
    // m_last and m_lastSender point into m_found, so they are nulled along with it. The three
    // sender tables are cleared together to stay in step.
    ClearQueue();
    m_found.clear();
    m_heard.clear();
    m_byAge.clear();
    m_last = nullptr;
    m_lastSender = nullptr;
    m_module.Close();
}

MessageCode CUdpNetwork::Receive()
{
    // The deadline is fixed once per call, so a run of rejected datagrams cannot stretch the call
    // past m_receiveBudget.
    const auto end = std::chrono::steady_clock::now() + m_receiveBudget;
    // What has waited longest comes first: those already queued, then what
    // the socket holds.
    for (;;) {
        if (m_queue.empty()) {
            const MessageCode state = Drain(end);
            // When nothing was queued, Drain's state is the answer: ReadNothing for an empty
            // socket, or its error code.
            if (m_queue.empty()) return state;
        }
        Datagram next = std::move(m_queue.front());
        m_queue.pop_front();
        auto count = m_queuedBySender.find(next.Sender);
        // The count is dropped as the datagram leaves the queue and erased at zero, which frees a
        // slot for that sender's next datagram.
        if (count != m_queuedBySender.end() && --count->second == 0) m_queuedBySender.erase(count);
        if (TakeDatagram(next.Bytes, next.Sender)) return NetCode::ReadComplete;
        // A rejected datagram does not end the call: the next one is tried until the budget runs
        // out.
        if (std::chrono::steady_clock::now() >= end) return NetCode::ReadNothing;
    }
}

MessageCode CUdpNetwork::Drain(std::chrono::steady_clock::time_point end)
{
    std::string packet;
    std::string sender;
    // The do-while reads at least once, even when the deadline has already passed.
    do {
        const MessageCode result = m_module.Receive(packet, sender);
        // ReadNothing from the socket ends the drain early, and error codes pass straight to the
        // caller.
        if (result != NetCode::ReadComplete) return result;
        Queue(std::move(packet), std::move(sender));
    } while (std::chrono::steady_clock::now() < end);
    return NetCode::ReadNothing;
}

void CUdpNetwork::Queue(std::string bytes, std::string sender)
{
    // Nothing is decrypted here: that waits for the reader.
    if (!IsSized(bytes) || m_queue.size() >= MaxQueued) {
        ++m_ignored;
        return;
    }
    // A new sender starts at zero here. With MaxQueuedPerSender 4, a sender's fifth datagram while
    // four wait is dropped and counted, while other senders still have room up to MaxQueued in
    // all.
    std::size_t& queued = m_queuedBySender[sender];
    if (queued >= MaxQueuedPerSender) {
        ++m_ignored;
        return;
    }
    ++queued;
    m_queue.push_back(Datagram{std::move(bytes), std::move(sender)});
}

void CUdpNetwork::ClearQueue()
{
    m_queue.clear();
    m_queuedBySender.clear();
}

bool CUdpNetwork::IsSized(const std::string& bytes)
{
    // Bytes shorter than the head cannot hold a size. Any exception from reading the head counts
    // as not sized.
    if (bytes.size() < CPacketConverter::HeadSize) return false;
    try {
        return CPacketConverter::GetInstance().GetPacketSize(bytes.data()) == bytes.size();
    } catch (...) {
        return false;
    }
}

bool CUdpNetwork::TakeDatagram(const std::string& bytes, const std::string& sender)
{
    // A datagram whose head does not give its own length is nobody's packet:
    // dropped before any decryption.
    if (!IsSized(bytes)) {
        ++m_ignored;
        return false;
    }
    CPacketConverter& converter = CPacketConverter::GetInstance();
    // Decoded aside first: a stranger's datagram must not appear as a host,
    // and a broken one must not change what its sender announced before.
    try {
        // A decode failure throws before any table is touched, so the sender's earlier entry stays
        // as it was.
        converter.Decode(m_scratch, bytes);
    } catch (...) {
        ++m_ignored;
        return false;
    }
    auto it = m_found.find(sender);
    if (it != m_found.end()) {
        // The sender's other slots keep what it sent before.
        m_scratch.MoveLastInto(it->second);
    }
    // This runs only for a new sender when the table is full. m_byAge is ordered by count, so
    // begin() is the sender heard from longest ago. For example, a 33rd sender evicts the one with
    // the smallest count.
    if (it == m_found.end() && m_found.size() >= MaxSenders) {
        // The sender heard from longest ago makes room; the last block is
        // never that one, it was just heard.
        auto oldest = m_byAge.begin();
        m_found.erase(oldest->second);
        m_heard.erase(oldest->second);
        m_byAge.erase(oldest);
    }
    if (it == m_found.end()) it = m_found.emplace(sender, std::move(m_scratch)).first;
    // The scratch block is emptied whether it was moved or merged, so the next decode starts
    // clean.
    m_scratch.Clear();
    auto heard = m_heard.find(sender);
    // The old age entry is removed before the new count is written, so m_byAge holds exactly one
    // entry per sender.
    if (heard != m_heard.end()) m_byAge.erase(heard->second);
    m_heard[sender] = ++m_clock;
    m_byAge[m_clock] = sender;
    // Pointers into std::map stay valid until that element is erased, which happens only on
    // eviction or Close.
    m_last = &it->second;
    m_lastSender = &it->first;
    return true;
}

} // namespace Marevane
