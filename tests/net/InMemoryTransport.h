// A host and its clients joined inside one process: packets wait in queues
// instead of sockets. It behaves as the socket transport does where the
// battle model can tell (codes of reads, entry admission, disconnection on a
// failed send) and lets tests break connections and close the host at will.
// Safe to use from set-up tasks on other threads.
#pragma once

#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "net/NetErrors.h"
#include "net/TcpClient.h"
#include "net/TcpServer.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Marevane {

// Both directions of one connection.
class CInMemoryLink {
  public:
    // Packets are appended at the back and taken from the front, so each direction stays in order.
    // Push ignores m_open, which lets Disconnect queue its ConnectionClosed message just before it
    // closes the link.
    void Push(bool toServer, Packet packet)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        (toServer ? m_toServer : m_toClient).push_back(std::move(packet));
    }
    // An empty queue gives nullopt whether or not the link is open; callers ask IsOpen to tell
    // "nothing yet" from "gone".
    std::optional<Packet> Pop(bool toServer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto& queue = toServer ? m_toServer : m_toClient;
        if (queue.empty()) return std::nullopt;
        Packet packet = std::move(queue.front());
        queue.pop_front();
        return packet;
    }
    std::size_t Count(bool toServer) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return (toServer ? m_toServer : m_toClient).size();
    }
    // Only the flag changes: packets already queued stay readable, so the other end first drains
    // them and only then sees the closed link.
    void Close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
    }
    bool IsOpen() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_open;
    }

  private:
    mutable std::mutex m_mutex;
    std::deque<Packet> m_toServer;
    std::deque<Packet> m_toClient;
    bool m_open = true;
};

// Talks to a CInMemoryTcpServer through a shared CInMemoryLink that the server installs with
// SetLink; before that, Send fails and Receive reports Disconnected.
class CInMemoryTcpClient : public CTcpClient {
  public:
    using CTcpClient::Send;

    // Fails without queuing when there is no link or the link is closed; m_sent counts only
    // packets that were actually queued.
    bool Send(const Packet& packet) override
    {
        std::shared_ptr<CInMemoryLink> link = GetLink();
        if (!link || !link->IsOpen()) return false;
        link->Push(true, packet);
        ++m_sent;
        return true;
    }

    MessageCode Receive() override
    {
        std::shared_ptr<CInMemoryLink> link = GetLink();
        if (!link) return NetCode::Disconnected;
        std::optional<Packet> packet = link->Pop(false);
        // A closed link is reported only once its queue is empty, so a ConnectionClosed pushed by
        // the server's Disconnect is read first and Disconnected comes on the next call.
        if (!packet) return link->IsOpen() ? NetCode::ReadNothing : NetCode::Disconnected;
        CPacketConverter::GetInstance().Decode(GetReceivedData(), *packet);
        // Refused, closed, entry failed or broken: the host is done with us.
        const MessageCode code = GetReceivedData().Code;
        // Closing here makes later Sends fail and, once the queue drains, Receive return
        // Disconnected, as the socket transport does after the host ends the connection.
        if (code == NetCode::ConnectRefused || code == NetCode::ConnectionClosed ||
            code == LanCode::EntryRefused || code == NetCode::Disconnected)
            link->Close();
        return NetCode::ReadComplete;
    }

    // The connection fails as a pulled cable does: both ends read 124.
    void Break()
    {
        // Unlike the server's Disconnect, no ConnectionClosed packet is queued; the server's next
        // Read finds an empty, closed link, removes the connection and returns Disconnected.
        if (std::shared_ptr<CInMemoryLink> link = GetLink()) link->Close();
    }

    bool IsConnected() const
    {
        std::shared_ptr<CInMemoryLink> link = GetLink();
        return link && link->IsOpen();
    }
    std::size_t CountWaiting() const
    {
        std::shared_ptr<CInMemoryLink> link = GetLink();
        // Counts packets queued towards this client that Receive has not taken yet.
        return link ? link->Count(false) : 0;
    }
    // Packets this client has sent so far.
    std::size_t CountSent() const { return m_sent; }
    // Packets this client has sent that the server has not read yet.
    std::size_t CountUnread() const
    {
        std::shared_ptr<CInMemoryLink> link = GetLink();
        return link ? link->Count(true) : 0;
    }

  private:
    friend class CInMemoryTcpServer;

    std::shared_ptr<CInMemoryLink> GetLink() const
    {
        // The shared_ptr is copied under the lock, so a concurrent SetLink from the server's Open
        // cannot free the link while a caller still uses it.
        std::lock_guard<std::mutex> lock(m_linkMutex);
        return m_link;
    }
    void SetLink(std::shared_ptr<CInMemoryLink> link)
    {
        std::lock_guard<std::mutex> lock(m_linkMutex);
        m_link = std::move(link);
    }

    mutable std::mutex m_linkMutex;
    std::shared_ptr<CInMemoryLink> m_link;
    std::size_t m_sent = 0;
};

// Socket handles are plain counters. A connection goes from m_waiting (owes its entry) to
// m_entered (host id known, after AcceptEntry or Attach) and into m_confirmed (reached by
// GetSockets). Every member locks the recursive server mutex, so public methods can call Send,
// FindSocket or Disconnect while already holding it.
class CInMemoryTcpServer : public CTcpServer, private CTcpServerModule {
  public:
    // Connects a client as a new connection waiting for its entry; the
    // client is told code 1.
    Socket Connect(CInMemoryTcpClient& client, const std::string& address = "192.0.2.10",
                   std::uint16_t port = 40000)
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        const Socket socket = Open(client, address, port);
        // Queued before Connected is sent, so ReceiveEntry can read this connection's entry once
        // the client answers the Connected message.
        m_waiting.push_back(socket);
        Send(socket, CPacketConverter::GetInstance().Encode(MakeMessage(NetCode::Connected)));
        return socket;
    }

    // Connects a client that has already entered and been confirmed as the
    // side with this host id; nothing is sent to it.
    Socket Attach(CInMemoryTcpClient& client, std::uint64_t hostId, const std::string& address = "192.0.2.10",
                  std::uint16_t port = 40000)
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        const Socket socket = Open(client, address, port);
        // Attach skips the waiting queue and ConfirmEntry: the socket is entered and confirmed at
        // once.
        m_entered[hostId] = socket;
        m_confirmed.push_back(socket);
        return socket;
    }

    // A side that entered becomes one that per-socket sending reaches.
    void ConfirmEntry(std::uint64_t hostId) override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        // An unknown host id is ignored, and a socket already confirmed is not added a second
        // time.
        auto it = m_entered.find(hostId);
        if (it == m_entered.end()) return;
        if (std::find(m_confirmed.begin(), m_confirmed.end(), it->second) == m_confirmed.end()) {
            m_confirmed.push_back(it->second);
        }
    }

    void SetClosing(bool closing)
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        m_closing = closing;
    }

    // Sends fail towards this socket from now on (the peer is gone but the
    // host has not noticed yet).
    void FailSendsTo(Socket socket)
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        m_failing.push_back(socket);
    }

    std::size_t CountWaitingConnections() const
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        return m_waiting.size();
    }
    bool IsConnected(Socket socket) const
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        return m_connections.count(socket) != 0;
    }

    CTcpServerModule& GetModule() override { return *this; }

    bool IsClosing() const override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        return m_closing;
    }

    bool SendToAll(const Packet& packet) override
    {
        std::vector<Socket> failed;
        bool result = true;
        {
            std::lock_guard<std::recursive_mutex> lock(GetMutex());
            // Every entered side is sent to, confirmed or not. Only a failure towards an
            // unconfirmed side makes the result false; failures towards confirmed sides are just
            // disconnected.
            for (const auto& entry : m_entered) {
                if (Send(entry.second, packet)) continue;
                failed.push_back(entry.second);
                if (std::find(m_confirmed.begin(), m_confirmed.end(), entry.second) == m_confirmed.end()) {
                    result = false;
                }
            }
        }
        // Disconnect erases from m_entered, so failures are collected first and disconnected after
        // the loop; erasing inside the loop would invalidate the iterator.
        for (Socket socket : failed) Disconnect(socket);
        return result;
    }

    void Disconnect(Socket socket) override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        auto it = m_connections.find(socket);
        // An unknown socket is ignored. Remove also drops the stored Received data, unlike a close
        // the peer starts, which Read handles.
        if (it == m_connections.end()) return;
        if (it->second.Link->IsOpen()) {
            it->second.Link->Push(
                false, CPacketConverter::GetInstance().Encode(MakeMessage(NetCode::ConnectionClosed)));
        }
        it->second.Link->Close();
        Remove(socket);
    }

    Socket FindSocket(std::uint64_t hostId) const override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        auto it = m_entered.find(hostId);
        return it == m_entered.end() ? InvalidSocket : it->second;
    }

    std::vector<Socket> GetSockets() const override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        // Returns a copy: entered sides that are not yet confirmed are left out.
        return m_confirmed;
    }

    MessageCode ReceiveFrom(std::uint64_t hostId) override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        const Socket socket = FindSocket(hostId);
        // An unknown host id gives Disconnected without any read.
        return socket == InvalidSocket ? NetCode::Disconnected : Read(socket);
    }

    MessageCode GetReceivedCode(std::uint64_t hostId) const override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        const Connection* connection = Find(FindSocket(hostId));
        return connection ? connection->Received.Code : NetCode::Disconnected;
    }

    Message GetReceivedMessage(std::uint64_t hostId) const override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        const Connection* connection = Find(FindSocket(hostId));
        return connection ? connection->Received.GetMessage() : Message();
    }

    EntryMessage GetEntryMessage(std::uint64_t hostId) const override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        const Connection* connection = Find(FindSocket(hostId));
        return connection ? connection->Received.Entry : EntryMessage();
    }

    FleetEditMessage GetFleetEditMessage(std::uint64_t hostId) const override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        const Connection* connection = Find(FindSocket(hostId));
        if (connection) return connection->Received.FleetEdit;
        // With no connection the result is a reset FleetEditMessage rather than a
        // default-constructed one.
        FleetEditMessage none;
        none.Reset();
        return none;
    }

    void ClearReceivedMessage(std::uint64_t hostId) override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        if (Connection* connection = Find(FindSocket(hostId))) connection->Received.Clear();
    }

    MessageCode ReceiveEntry() override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        // Only the front of the queue is read; later connections wait until the front is accepted,
        // rejected or gone. A front whose link is closed and empty is removed by Read, so the next
        // call moves on to the one behind it.
        if (m_waiting.empty()) return NetCode::ReadNothing;
        const Socket socket = m_waiting.front();
        const MessageCode result = Read(socket);
        if (result != NetCode::ReadComplete) return result;
        // On a complete read the caller gets the packet's own code, so the entry request is told
        // apart from other traffic.
        return m_connections.at(socket).Received.Code;
    }

    EntryMessage GetWaitingEntryMessage() const override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        const Connection* connection = m_waiting.empty() ? nullptr : Find(m_waiting.front());
        return connection ? connection->Received.Entry : EntryMessage();
    }

    bool AcceptEntry(EntryMessage& answer) override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        if (m_waiting.empty()) return false;
        const Socket socket = m_waiting.front();
        // The code is set before the checks, but RejectEntry overwrites it with EntryRefused on
        // either failure.
        answer.Code = LanCode::EntryAnswer;
        if (answer.Entry.Type == UnitWatching && m_connections.at(socket).Address == "127.0.0.1") {
            RejectEntry(answer, NetCode::SecondConnection);
            throw CConnectionRejectedException();
        }
        // If the answer cannot be sent, the connection is rejected and removed before the
        // exception is thrown; RejectEntry's own send to the same socket fails as well.
        if (!Send(socket, CPacketConverter::GetInstance().Encode(answer))) {
            RejectEntry(answer, NetCode::Disconnected);
            throw CConnectionFailedException();
        }
        m_waiting.pop_front();
        // emplace does not replace a host id that is already entered. The side is reachable by
        // FindSocket but not by GetSockets until ConfirmEntry.
        m_entered.emplace(answer.Entry.HostId, socket);
        return true;
    }

    bool RejectEntry(EntryMessage& answer, MessageCode reason) override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        if (m_waiting.empty()) return false;
        const Socket socket = m_waiting.front();
        // Popped before sending, and closed and removed whether or not the send succeeds; the
        // return value reports only the send.
        m_waiting.pop_front();
        answer.Code = LanCode::EntryRefused;
        answer.SecondCode = reason;
        const bool sent = Send(socket, CPacketConverter::GetInstance().Encode(answer));
        auto it = m_connections.find(socket);
        if (it != m_connections.end()) it->second.Link->Close();
        Remove(socket);
        return sent;
    }

    std::string GetClientAddress(std::uint64_t hostId) const override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        const Connection* connection = Find(FindSocket(hostId));
        return connection ? connection->Address : std::string();
    }

    std::uint16_t GetClientPort(std::uint64_t hostId) const override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        const Connection* connection = Find(FindSocket(hostId));
        return connection ? connection->Port : 0;
    }

  private:
    struct Connection {
        std::shared_ptr<CInMemoryLink> Link;
        // The last packet decoded from this peer; a later read overwrites it.
        ReceivedData Received;
        std::string Address;
        std::uint16_t Port = 0;
    };

    bool Send(Socket socket, const Packet& packet) override
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        Connection* connection = Find(socket);
        if (!connection || !connection->Link->IsOpen()) return false;
        // Sockets named by FailSendsTo stay failing for the life of the server, even though their
        // link is still open.
        if (std::find(m_failing.begin(), m_failing.end(), socket) != m_failing.end()) return false;
        connection->Link->Push(false, packet);
        return true;
    }

    Socket Open(CInMemoryTcpClient& client, const std::string& address, std::uint16_t port)
    {
        auto link = std::make_shared<CInMemoryLink>();
        // Replaces any link the client held before. Socket numbers only grow, so a removed
        // connection's number is never reused. Callers hold the server lock.
        client.SetLink(link);
        const Socket socket = m_nextSocket++;
        m_connections[socket] = Connection{link, ReceivedData(), address, port};
        return socket;
    }

    MessageCode Read(Socket socket)
    {
        Connection* connection = Find(socket);
        if (!connection) return NetCode::Disconnected;
        std::optional<Packet> packet = connection->Link->Pop(true);
        if (!packet) {
            // Empty and open means nothing yet; empty and closed means the peer broke the link, so
            // the connection and its data go.
            if (connection->Link->IsOpen()) return NetCode::ReadNothing;
            Remove(socket);
            return NetCode::Disconnected;
        }
        CPacketConverter::GetInstance().Decode(connection->Received, *packet);
        const MessageCode code = connection->Received.Plain.Code;
        // Only plain messages count: a client that says ConnectionClosed or Disconnected leaves
        // every queue but keeps its Connection, so ReceiveEntry's m_connections.at(socket) still
        // finds it. The next Read on that socket sees an empty, closed link and removes it.
        if (connection->Received.Kind == KindMessage &&
            (code == NetCode::ConnectionClosed || code == NetCode::Disconnected)) {
            connection->Link->Close();
            RemoveKeepingData(socket);
        }
        return NetCode::ReadComplete;
    }

    Connection* Find(Socket socket)
    {
        auto it = m_connections.find(socket);
        return it == m_connections.end() ? nullptr : &it->second;
    }
    const Connection* Find(Socket socket) const
    {
        auto it = m_connections.find(socket);
        return it == m_connections.end() ? nullptr : &it->second;
    }

    // The peer's last packet stays readable until the next read.
    void RemoveKeepingData(Socket socket)
    {
        // Every host id mapped to this socket is erased, not only the first.
        for (auto it = m_entered.begin(); it != m_entered.end();) {
            it = it->second == socket ? m_entered.erase(it) : std::next(it);
        }
        m_confirmed.erase(std::remove(m_confirmed.begin(), m_confirmed.end(), socket), m_confirmed.end());
        m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), socket), m_waiting.end());
    }
    void Remove(Socket socket)
    {
        RemoveKeepingData(socket);
        m_connections.erase(socket);
    }

    Socket m_nextSocket = 3;
    std::map<Socket, Connection> m_connections;
    // The front connection is the only one that ReceiveEntry, AcceptEntry and RejectEntry act on.
    std::deque<Socket> m_waiting;
    // Host id to socket for sides that entered through AcceptEntry or Attach.
    std::map<std::uint64_t, Socket> m_entered;
    // The sides that GetSockets returns and that SendToAll counts as confirmed.
    std::vector<Socket> m_confirmed;
    std::vector<Socket> m_failing;
    bool m_closing = false;
};

} // namespace Marevane
