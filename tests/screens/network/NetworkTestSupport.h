// The connection screen in the real screen flow, with a local side of the
// chosen kind, on a free loopback port, and the loopback peers a test
// scripts: a client that enters a host, and a host that admits a client.
#pragma once

#include "model/GameEdit.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "net/PosixSocket.h"
#include "net/SocketTcpClient.h"
#include "net/SocketTcpServer.h"
#include "net/UdpNetwork.h"
#include "screens/setup/NetworkConnectionSequence.h"
#include "tests/screens/kit/ScreenTest.h"
#include "tests/screens/setup/ScreensTestSupport.h"

#include "gui/Popups.h"
#include "gui/TextItems.h"
#include "gui/Widgets.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace Marevane::Testing {

// A port nobody uses now, for TCP and for the discovery datagrams. It is
// drawn below the kernel's range of ports for outgoing connections, so a
// connection made meanwhile cannot take it before the screen listens.
inline std::uint16_t FreePort()
{
    std::random_device seed;
    std::mt19937 engine(seed());
    std::uniform_int_distribution<int> pick(20000, 32000);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = static_cast<std::uint16_t>(pick(engine));
        try {
            const int listener = OpenListener("0.0.0.0", port);
            CloseSocket(listener);
            const int datagrams = OpenDatagramListener(port);
            if (datagrams < 0) continue;
            CloseSocket(datagrams);
            return port;
        } catch (const std::exception&) {
        }
    }
    return 0;
}

// This program's sockets that listen on the port: TCP listeners and
// datagram sockets, from the kernel's tables.
inline int CountListeners(std::uint16_t port)
{
    std::set<QString> own;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        const QString name = target.mid(target.lastIndexOf(QLatin1Char('/')) + 1);
        if (name.startsWith(QStringLiteral("socket:["))) own.insert(name.mid(8).chopped(1));
    }
    int count = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/udp"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const bool isTcp = QString::fromLatin1(table).endsWith(QStringLiteral("tcp"));
        const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines.mid(1)) {
            const QStringList fields = line.simplified().split(QLatin1Char(' '));
            if (fields.size() < 10) continue;
            const bool onPort = fields[1].section(QLatin1Char(':'), 1).toUInt(nullptr, 16) == port;
            const bool listens = !isTcp || fields[3] == QStringLiteral("0A");
            if (onPort && listens && own.count(fields[9]) != 0) ++count;
        }
    }
    return count;
}

// Waits on a condition while the event loop runs, looking at it after every
// short pass of the loop: under a flood the loop is never idle, and a pass
// that runs until the loop has nothing left would not end before the time
// is up.
template <class Condition> bool WaitAmidTraffic(Condition condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The poll step of a wait on the condition: lets the flooders run.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Junk datagrams from one loopback address to another's port at a rate, on
// a thread of their own, until stopped or the count is sent.
class DatagramFlood {
  public:
    // Each datagram `size` bytes: big enough that the system's buffer fills
    // within one poll of the screen's. With a `window`, no more than that
    // many are sent ahead of those the receiver reports taken (Taken): the
    // receiver is kept as busy as it can be, but a pause of its thread on a
    // loaded machine does not overflow its socket and drop what the test
    // sends among the junk.
    DatagramFlood(const std::string& from, const std::string& to, std::uint16_t port, int perSecond, int most,
                  std::size_t size = 500, int window = 0)
    {
        m_thread = std::thread([this, from, to, port, perSecond, most, size, window] {
            const int handle = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in near{};
            near.sin_family = AF_INET;
            inet_pton(AF_INET, from.c_str(), &near.sin_addr);
            sockaddr_in target{};
            target.sin_family = AF_INET;
            target.sin_port = htons(port);
            inet_pton(AF_INET, to.c_str(), &target.sin_addr);
            if (handle < 0 || bind(handle, reinterpret_cast<const sockaddr*>(&near), sizeof near) != 0) {
                if (handle >= 0) close(handle);
                return;
            }
            const std::string junk(size, 'j');
            const auto start = std::chrono::steady_clock::now();
            // A thousandth of a second's share at a time.
            for (int sent = 0, tick = 1; sent < most && !m_stop; ++tick) {
                for (const int due = std::min(most, perSecond * tick / 1000); sent < due && !m_stop; ++sent) {
                    if (window > 0) {
                        std::unique_lock<std::mutex> lock(m_lock);
                        m_takenChanged.wait(lock, [&] { return sent - m_taken < window || m_stop; });
                    }
                    sendto(handle, junk.data(), junk.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                           sizeof target);
                    m_sent = sent + 1;
                }
                std::this_thread::sleep_until(start + std::chrono::milliseconds(tick));
            }
            close(handle);
        });
    }
    ~DatagramFlood()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_takenChanged.notify_all();
        m_thread.join();
    }
    DatagramFlood(const DatagramFlood&) = delete;
    DatagramFlood& operator=(const DatagramFlood&) = delete;

    int CountSent() const { return m_sent; }
    // How many of the flood the receiver has taken so far.
    void Taken(std::uint64_t count)
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_taken = static_cast<int>(count);
        }
        m_takenChanged.notify_all();
    }

  private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sent{0};
    std::mutex m_lock;
    int m_taken = 0; // under m_lock
    std::condition_variable m_takenChanged;
    std::thread m_thread;
};

// A detection request broadcast from the source address, and the answer
// that comes back to it there within the time; none when nothing came.
inline std::optional<EntryMessage> Detect(const std::string& source, std::uint16_t port, int timeoutMs = 2000)
{
    const int answers = OpenDatagramListener(port, source);
    if (answers < 0) return std::nullopt;
    EntryMessage request(LanCode::HostSearch);
    request.IsPlayer = true;
    request.Sender = UnitProfile(0, UnitManual, HostClient, L"Seeker", L"");
    request.Sender.HostId = 0x5EE;
    const Packet packet = CPacketConverter::GetInstance().Encode(request);
    std::optional<EntryMessage> answer;
    if (CUdpModule::SendTo(GetBroadcastAddress(), port, packet.data(), packet.size(), source)) {
        WaitAmidTraffic(
            [&] {
                std::string bytes;
                std::string sender;
                if (ReceiveDatagram(answers, bytes, sender) != NetCode::ReadComplete) return false;
                ReceivedData data;
                CPacketConverter::GetInstance().Decode(data, bytes);
                answer = data.Entry;
                return true;
            },
            timeoutMs);
    }
    CloseSocket(answers);
    return answer;
}

// The texts of a row, joined by spaces.
inline QString RowText(const CConnectionListItem& row)
{
    QStringList texts;
    for (const CSimpleTextItem* text : row.GetTexts()) texts << text->text();
    return texts.join(QLatin1Char(' '));
}

class NetworkScreenTest : public ScreensTest {
  protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        SetBroadcastAddress("127.255.255.255");
        port = FreePort();
        ASSERT_NE(port, 0);
    }
    void TearDown() override
    {
        sequence = nullptr;
        scene = nullptr;
        ScreensTest::TearDown();
        SetBroadcastAddress("255.255.255.255");
    }

    // The local side (named "Host" on a server, "Guest" on a client) and, on
    // a server, one rival of the kind given per network player; then the
    // connection screen, with the test's port in its box.
    void Open(std::uint32_t host, std::uint32_t type = UnitManual, int networkPlayers = 1)
    {
        CUnitFactory* factory = control->GetUnitFactory();
        factory->Clear();
        CUnit* local = factory->CreateLocalUnit(type == UnitAuto ? UnitAuto : UnitManual, host,
                                                host == HostServer ? L"Host" : L"Guest", L"");
        local->SetUnitType(type);
        GameEditInfo& info = Rules()->GetInfo();
        if (host == HostServer) {
            std::vector<std::uint32_t> types = {type};
            for (int i = 0; i < networkPlayers; ++i) types.push_back(UnitManual);
            factory->CreateDefaultUnits(types);
            info.PlayerCount = static_cast<std::uint32_t>(types.size());
            info.PlayerTypes = types;
            info.TeamCount = static_cast<std::uint32_t>(networkPlayers);
        } else {
            info.TeamCount = 1;
        }
        sequence = new CNetworkConnectionSequence(nullptr, nullptr);
        Manager()->Push(sequence);
        ASSERT_TRUE(WaitForType(SequenceType::NetworkConnection));
        scene = sequence->GetScene();
        ASSERT_NE(scene, nullptr);
        scene->GetPortBox()->setValue(port);
    }

    // The profile a scripted peer enters with.
    static UnitProfile Profile(const std::wstring& name, std::uint32_t host, std::uint64_t hostId,
                               std::uint32_t type = UnitManual)
    {
        UnitProfile profile(0, type, host, name, L"");
        profile.HostId = hostId;
        return profile;
    }

    // Polls the client until a packet arrives; its code, or 0 on time-out.
    static MessageCode NextCode(CSocketTcpClient& client, int timeoutMs = 5000)
    {
        MessageCode code = 0;
        WaitUntil(
            [&] {
                const MessageCode result = client.Receive();
                if (result == NetCode::ReadComplete) code = client.GetReceivedData().Code;
                if (result == NetCode::Disconnected) code = NetCode::Disconnected;
                return code != 0;
            },
            timeoutMs);
        return code;
    }

    // A scripted client from the source address: connected and entered.
    bool Enter(CSocketTcpClient& client, const std::string& source, const UnitProfile& profile,
               const GameEditInfo& rules)
    {
        client.SetAddress("127.0.0.1");
        client.SetPort(port);
        client.SetLocalAddress(source);
        if (!client.Connect() || NextCode(client) != 1) return false;
        EntryMessage entry(LanCode::EntryRequest);
        entry.IsPlayer = profile.Type != UnitWatching;
        entry.Sender = profile;
        entry.Units = {profile};
        entry.Rules = rules;
        return client.Send(CPacketConverter::GetInstance().Encode(entry));
    }

    // The host's screen listening after a push on "Connect".
    void Listen()
    {
        scene->GetConnectButton()->click();
        ASSERT_TRUE(WaitUntil([this] { return control->GetTcpServer()->IsListening(); }));
    }

    std::uint16_t port = 0;
    CNetworkConnectionSequence* sequence = nullptr;
    CNetworkConnectionScene* scene = nullptr;
};

} // namespace Marevane::Testing
