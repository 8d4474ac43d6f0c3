/*
 * Implements the host's TCP server: Accept takes pending connections into a waiting queue, limited
 * by each address's share of new connections and by a queue size tied to the descriptor limit, and
 * answers each with a welcome or a refusal; Receive and ReceiveFrom read whole packets into each
 * connection's block. Every table is keyed by socket number and guarded by the base class's
 * recursive mutex, while each Connection is held by shared_ptr so that writes can run outside that
 * lock. RemoveSocket forgets a socket in every table, and its descriptor closes only when the last
 * holder of the Connection lets go. Listen must run before Accept can take anything.
 */
#include "net/SocketTcpServer.h"

#include "model/NetCodes.h"
#include "net/PosixSocket.h"

#include <QtDebug>

#include <algorithm>
#include <iostream>
#include <mutex>

namespace Marevane {

// Runs when the last shared_ptr to the connection is released; Abort, set by Accept when the
// waiting queue has no room, chooses a reset over an ordinary close.
CSocketTcpServer::Connection::~Connection()
{
    if (Abort)
        AbortSocket(Handle);
    else
        CloseSocket(Handle);
}

// Find takes the server's lock only to look the socket up; the write itself holds just the
// connection's own Writing mutex, and an unknown socket gives a null connection, which Write turns
// into false.
bool CSocketTcpServerModule::Send(Socket socket, const Packet& packet)
{
    if (socket == InvalidSocket) return false;
    return m_server.Write(m_server.Find(socket), packet);
}

void CSocketTcpServerModule::Listen(const std::string& address, std::uint16_t port)
{
    // A second call must not leave the first listener open.
    StopListening();
    m_listener = OpenListener(address, port);
}

void CSocketTcpServerModule::StopListening()
{
    if (m_listener >= 0) CloseSocket(m_listener);
    m_listener = -1;
}

std::uint16_t CSocketTcpServerModule::GetListeningPort() const
{
    return GetBoundPort(m_listener);
}

CSocketTcpServer::CSocketTcpServer() = default;

CSocketTcpServer::~CSocketTcpServer()
{
    try {
        // Reset closes and writes to every connection, so anything it throws is caught here rather
        // than leaving the destructor.
        Reset();
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
    }
}

void CSocketTcpServer::SetPort(std::uint16_t port)
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    m_port = StoredPort(port);
}

std::uint16_t CSocketTcpServer::GetPort() const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    return m_port;
}

void CSocketTcpServer::SetListenAddress(std::string address)
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    m_listenAddress = std::move(address);
}

void CSocketTcpServer::Listen()
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    m_module.Listen(m_listenAddress, PortInUse(m_port));
    // Reached only when the listener opened, so a failed Listen leaves the closing flag as
    // CloseAll set it.
    m_closing = false;
}

void CSocketTcpServer::StopListening()
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    m_module.StopListening();
}

bool CSocketTcpServer::IsListening() const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    return m_module.GetListener() >= 0;
}

std::uint16_t CSocketTcpServer::GetListeningPort() const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    return m_module.GetListeningPort();
}

void CSocketTcpServer::SetDeadlines(std::chrono::milliseconds packet, std::chrono::milliseconds entry)
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    m_packetDeadline = packet;
    m_entryDeadline = entry;
}

void CSocketTcpServer::CloseAll()
{
    // These shared_ptrs keep every descriptor open after the tables are cleared, until the
    // goodbyes below have been written; the descriptors close when this vector is destroyed at the
    // end of the call.
    std::vector<ConnectionPtr> told;
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        m_closing = true;
        m_module.StopListening();
        // Every connection, entered or still waiting for its answer, hears
        // that the host has gone; left open it would never know.
        for (const auto& entry : m_connections) told.push_back(entry.second);
        // Every table that names a socket is emptied: the numbers of closed
        // sockets are handed to the next connections.
        m_connections.clear();
        m_entered.clear();
        m_waiting.clear();
        m_pending.clear();
        m_confirmed.clear();
        m_confirmedSockets.clear();
        m_addressSocket.clear();
        m_refused.clear();
        m_current = InvalidSocket;
    }
    // Outside the lock: a peer that does not read holds nobody up but this
    // call, and only until the write deadline.
    const Packet goodbye = CPacketConverter::GetInstance().Encode(MakeMessage(NetCode::ConnectionClosed));
    for (const ConnectionPtr& connection : told) {
        // A failed goodbye is ignored; shutting the socket down afterwards makes any read or write
        // still holding the connection fail.
        Write(connection, goodbye);
        ShutdownSocket(connection->Handle);
    }
}

void CSocketTcpServer::Reset()
{
    // Each connection's received block lives in its Connection, so dropping the connections here
    // also forgets what they sent.
    CloseAll();
}

void CSocketTcpServer::SetClosing(bool closing)
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    m_closing = closing;
}

bool CSocketTcpServer::IsClosing() const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    return m_closing;
}

std::size_t CSocketTcpServer::Accept()
{
    std::vector<ConnectionPtr> welcomed;
    std::vector<ConnectionPtr> refused;
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        const Clock::time_point now = Now();
        // Whoever has spoken by now is not taken for silent below.
        ReadWaiting(now);
        ForgetFullShares(now);
        // Computed once per poll, so every connection taken in this poll is checked against the
        // same limit.
        const std::size_t most = WaitingLimit();
        for (std::size_t taken = 0; taken < AcceptsPerPoll; ++taken) {
            // The first connection is always attempted; after that the poll stops once taking
            // connections has used up AcceptTimePerPoll, e.g. a first accept that takes 5 ms ends
            // the loop after one connection.
            if (taken > 0 && Now() - now >= AcceptTimePerPoll) break;
            std::string address;
            std::uint16_t port = 0;
            bool outOfDescriptors = false;
            const int handle = AcceptConnection(m_module.GetListener(), address, port, &outOfDescriptors);
            if (handle < 0) {
                // A silent connection gives its descriptor to the next one.
                if (outOfDescriptors && DropForRoom(now)) continue;
                break;
            }
            // Checked before a Connection exists, so a connection over its address's share is
            // reset with nothing read from it and nothing written to it.
            if (!TakeConnectionShare(address, now)) {
                AbortSocket(handle);
                continue;
            }
            auto connection = std::make_shared<Connection>(handle, address, port, now);
            // Must come before the address check below: a client that left its waiting connection
            // and reconnected would otherwise be refused as a second connection.
            DropAbandonedWait(address, now);
            if (m_refuseSecondConnection && IsAddressConnected(address) != 0) {
                // Kept out of every table; it hears the refusal after the lock is released and
                // closes when the refused vector is destroyed at the end of Accept.
                refused.push_back(std::move(connection));
                continue;
            }
            // Resets silent waiting connections one by one until there is room or none is left to
            // drop.
            while (m_waiting.size() >= most && DropForRoom(now)) {
            }
            if (m_waiting.size() >= most) {
                // The connection is released at the continue, and its destructor resets it rather
                // than closing it.
                connection->Abort = true;
                continue;
            }
            const Socket socket = handle;
            m_connections[socket] = connection;
            m_waiting.push_back(socket);
            // Records this connection as its address's current one, so that the next connection
            // from the same address is refused while this one is known.
            m_addressSocket[address] = socket;
            welcomed.push_back(std::move(connection));
        }
    }
    // A new connection's buffer is empty: these writes do not wait.
    Message refusal = MakeMessage(NetCode::ConnectRefused);
    refusal.SecondCode = NetCode::SecondConnection;
    CPacketConverter& converter = CPacketConverter::GetInstance();
    if (!refused.empty()) {
        const Packet packet = converter.Encode(refusal);
        for (const ConnectionPtr& connection : refused) Write(connection, packet);
    }
    if (!welcomed.empty()) {
        const Packet packet = converter.Encode(MakeMessage(NetCode::Connected));
        for (const ConnectionPtr& connection : welcomed) Write(connection, packet);
    }
    // Counts only the connections that joined the waiting queue, not the refused or reset ones.
    return welcomed.size();
}

void CSocketTcpServer::SetMostWaiting(std::size_t most)
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    // Clamped to between 1 and MostWaitingConnections: 0 becomes 1, and 10000 becomes 512.
    m_mostWaiting = std::max<std::size_t>(1, std::min(most, MostWaitingConnections));
}

void CSocketTcpServer::SetClock(std::function<Clock::time_point()> clock)
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    m_clock = std::move(clock);
}

CSocketTcpServer::Clock::time_point CSocketTcpServer::Now() const
{
    return m_clock ? m_clock() : Clock::now();
}

std::size_t CSocketTcpServer::WaitingLimit() const
{
    // Half of GetDescriptorLimit(), capped by m_mostWaiting and never below 1; e.g. a limit of 256
    // allows at most 128 waiting connections even when m_mostWaiting is 512.
    return std::max<std::size_t>(1, std::min(m_mostWaiting, GetDescriptorLimit() / 2));
}

void CSocketTcpServer::DropAbandonedWait(const std::string& address, Clock::time_point now)
{
    // A client that gave up waiting for the welcome says goodbye and
    // connects again at once: its first connection, read as the entry wait
    // reads it, is gone, and the new one is no second connection.
    const auto owner = m_addressSocket.find(address);
    if (owner == m_addressSocket.end()) return;
    const Socket socket = owner->second;
    // Only a connection still waiting for its entry is polled here; one that has already entered
    // is left alone.
    if (std::find(m_waiting.begin(), m_waiting.end(), socket) == m_waiting.end()) return;
    const ConnectionPtr connection = Find(socket);
    // Reads it now as if it were readable and not crowded; when that shows it said goodbye,
    // closed, or let its entry deadline pass, it is removed, which frees its address for the new
    // connection.
    if (connection && !PollWaiting(*connection, now, true, false)) RemoveSocket(socket, true);
}

void CSocketTcpServer::ForgetFullShares(Clock::time_point now)
{
    // A share untouched for a whole second has refilled to ConnectionsPerAddress, the same as a
    // new entry, so erasing it changes nothing; the sweep runs only once more than 64 addresses
    // are tracked.
    if (m_shares.size() <= 64) return;
    for (auto it = m_shares.begin(); it != m_shares.end();)
        it = now - it->second.Counted >= std::chrono::seconds(1) ? m_shares.erase(it) : std::next(it);
}

bool CSocketTcpServer::TakeConnectionShare(const std::string& address, Clock::time_point now)
{
    constexpr double share = ConnectionsPerAddress;
    auto it = m_shares.find(address);
    // A new address starts with a full share, so it may open 16 connections at once, and a 17th in
    // the same instant is refused.
    if (it == m_shares.end()) it = m_shares.emplace(address, ConnectionShare{share, now}).first;
    ConnectionShare& entry = it->second;
    const std::chrono::duration<double> elapsed = now - entry.Counted;
    entry.Left = std::min(share, entry.Left + elapsed.count() * share);
    entry.Counted = now;
    if (entry.Left < 1.0) return false;
    entry.Left -= 1.0;
    return true;
}

CSocketTcpServer::ConnectionPtr CSocketTcpServer::Find(Socket socket) const
{
    // The mutex is recursive, so methods that already hold the lock can call Find.
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    auto it = m_connections.find(socket);
    return it == m_connections.end() ? nullptr : it->second;
}

bool CSocketTcpServer::Write(const ConnectionPtr& connection, const Packet& packet)
{
    std::chrono::milliseconds deadline;
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        // Only the deadline is read under the server's lock; the write itself runs without it, so
        // a slow peer holds up only its own writers.
        deadline = m_packetDeadline;
    }
    return Write(connection, packet, deadline);
}

bool CSocketTcpServer::Write(const ConnectionPtr& connection, const Packet& packet,
                             std::chrono::milliseconds deadline)
{
    if (!connection) return false;
    // Serializes writes to one connection so that the bytes of two packets never interleave on the
    // stream.
    std::lock_guard<std::mutex> writing(connection->Writing);
    return SendAll(connection->Handle, packet.data(), packet.size(), deadline);
}

bool CSocketTcpServer::SendCode(Socket socket, MessageCode code, MessageCode reason)
{
    Message message = MakeMessage(code);
    message.SecondCode = reason;
    return SendMessageToSocket(socket, message);
}

bool CSocketTcpServer::SendEntryMessage(Socket socket, const EntryMessage& message)
{
    if (socket == InvalidSocket) return false;
    return m_module.Send(socket, CPacketConverter::GetInstance().Encode(message));
}

bool CSocketTcpServer::SendEntryMessageToId(std::uint64_t hostId, const EntryMessage& message)
{
    return SendEntryMessage(FindSocket(hostId), message);
}

bool CSocketTcpServer::SendToAll(const Packet& packet)
{
    std::vector<std::pair<Socket, ConnectionPtr>> targets;
    // Sides that are entered but not yet confirmed decide the result; a confirmed side that fails
    // is still disconnected but does not make the result false.
    std::vector<bool> counts;
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        for (const auto& entry : m_entered) {
            auto it = m_connections.find(entry.second);
            if (it == m_connections.end()) continue;
            targets.emplace_back(entry.second, it->second);
            // A confirmed side that is lost is the network monitor's news.
            counts.push_back(m_confirmed.count(entry.first) == 0);
        }
    }
    bool result = true;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (Write(targets[i].second, packet)) continue;
        if (counts[i]) result = false;
        // Only the connection that failed, not a newer one under its number.
        if (Find(targets[i].first) == targets[i].second) Disconnect(targets[i].first);
    }
    return result;
}

void CSocketTcpServer::Disconnect(Socket socket)
{
    if (socket == InvalidSocket) return;
    ConnectionPtr connection;
    {
        std::lock_guard<std::recursive_mutex> lock(GetMutex());
        connection = Find(socket);
        if (!connection) return;
        // Forgotten without a shutdown, so the goodbye below can still be written before the
        // socket is shut down.
        RemoveSocket(socket, false);
    }
    // Told outside the lock; the descriptor closes when the last holder lets go.
    Write(connection, CPacketConverter::GetInstance().Encode(MakeMessage(NetCode::ConnectionClosed)));
    ShutdownSocket(connection->Handle);
}

void CSocketTcpServer::RemoveSocket(Socket socket, bool shutDown)
{
    // Each table that maps host ids to sockets may name this socket, so each is scanned by value.
    if (m_current == socket) m_current = InvalidSocket;
    for (auto* table : {&m_entered, &m_pending, &m_confirmed}) {
        for (auto it = table->begin(); it != table->end();) {
            it = it->second == socket ? table->erase(it) : std::next(it);
        }
    }
    m_confirmedSockets.erase(std::remove(m_confirmedSockets.begin(), m_confirmedSockets.end(), socket),
                             m_confirmedSockets.end());
    m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), socket), m_waiting.end());
    // Must run before the erase below, since ForgetPeer finds the address through the connection
    // still in m_connections.
    ForgetPeer(socket);
    auto it = m_connections.find(socket);
    if (it == m_connections.end()) return;
    // Reads and writes that still hold it fail from now on.
    if (shutDown) ShutdownSocket(it->second->Handle);
    m_connections.erase(it);
}

bool CSocketTcpServer::ForgetPeer(Socket socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end()) return false;
    auto owner = m_addressSocket.find(it->second->Address);
    // Erased only when the address still points to this socket, so a newer connection from the
    // same address keeps its entry.
    if (owner != m_addressSocket.end() && owner->second == socket) m_addressSocket.erase(owner);
    return true;
}

std::size_t CSocketTcpServer::IsAddressConnected(const std::string& address) const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    // Returns 0 or 1: an address counts as connected while it holds a connection or has been
    // refused for a second one.
    return m_addressSocket.count(address) != 0 || m_refused.count(address) != 0 ? 1 : 0;
}

std::size_t CSocketTcpServer::CountWaitingConnections() const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    return m_waiting.size();
}

std::size_t CSocketTcpServer::CountConnections() const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    return m_connections.size();
}

bool CSocketTcpServer::IsConfirmed(std::uint64_t hostId) const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    return m_confirmed.count(hostId) != 0;
}

bool CSocketTcpServer::IsPending(std::uint64_t hostId) const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    return m_pending.count(hostId) != 0;
}

Socket CSocketTcpServer::GetCurrentSocket() const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    return m_current;
}

Socket CSocketTcpServer::FindSocket(std::uint64_t hostId) const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    auto it = m_entered.find(hostId);
    return it == m_entered.end() ? InvalidSocket : it->second;
}

std::vector<Socket> CSocketTcpServer::GetSockets() const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    // A copy of the confirmed sockets only; sides that are merely entered or pending are not
    // listed.
    return m_confirmedSockets;
}

std::string CSocketTcpServer::GetClientAddress(std::uint64_t hostId) const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    const ConnectionPtr connection = Find(FindSocket(hostId));
    // An id with no entered connection gives an empty address.
    return connection ? connection->Address : std::string();
}

std::uint16_t CSocketTcpServer::GetClientPort(std::uint64_t hostId) const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    const ConnectionPtr connection = Find(FindSocket(hostId));
    return connection ? connection->Port : 0;
}

const std::string& CSocketTcpServer::GetLocalAddress()
{
    static std::string address;
    // Every call empties and refills the same static string, so a reference kept from an earlier
    // call shows the latest result.
    address.clear();
    QueryLocalAddress(address);
    return address;
}

bool CSocketTcpServer::IsLocalAddress(const std::string& address)
{
    // The IPv4 loopback address counts as local without querying; a query that throws
    // std::runtime_error counts as not local.
    if (address == "127.0.0.1") return true;
    try {
        return address == GetLocalAddress();
    } catch (const std::runtime_error&) {
        return false;
    }
}

ReceivedData CSocketTcpServer::GetClientData(Socket socket) const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    const ConnectionPtr connection = Find(socket);
    return connection ? connection->Data : ReceivedData();
}

MessageCode CSocketTcpServer::ReadPacket(Connection& connection)
{
    Packet packet;
    // Poll returns ReadNothing while a packet is only partly in, and the reader keeps those bytes
    // for the next call; the packet deadline is read here without a lock of its own, and Receive
    // calls this while holding the server's lock.
    const MessageCode result = connection.Reader.Poll(connection.Handle, packet, m_packetDeadline);
    if (result != NetCode::ReadComplete) return result;
    // Whatever the cipher or the serializer make of a peer's bytes stays
    // here: a packet that cannot be read is a broken connection.
    try {
        // Decoding overwrites the connection's block, so the previous packet's data is replaced
        // only once a whole packet has arrived.
        CPacketConverter::GetInstance().Decode(connection.Data, packet);
    } catch (const std::exception& error) {
        qWarning("TCP server: a packet from %s could not be read: %s", connection.Address.c_str(),
                 error.what());
        return NetCode::Disconnected;
    } catch (...) {
        qWarning("TCP server: a packet from %s could not be read", connection.Address.c_str());
        return NetCode::Disconnected;
    }
    return NetCode::ReadComplete;
}

MessageCode CSocketTcpServer::Receive(Socket socket)
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    const ConnectionPtr connection = Find(socket);
    if (!connection) return NetCode::Disconnected;
    const MessageCode result = ReadPacket(*connection);
    if (result == NetCode::Disconnected) {
        // A broken stream or an undecodable packet removes and shuts down the connection here, so
        // the caller only needs to check the returned code.
        RemoveSocket(socket);
        return NetCode::Disconnected;
    }
    if (result != NetCode::ReadComplete) return result;
    // Marks the last socket that delivered a whole packet, for GetCurrentSocket.
    m_current = socket;
    // A peer that leaves says so with a plain code 4.
    const ReceivedData& data = connection->Data;
    if (data.Kind == KindMessage &&
        (data.Plain.Code == NetCode::ConnectionClosed || data.Plain.Code == NetCode::Disconnected))
        RemoveSocket(socket);
    return NetCode::ReadComplete;
}

MessageCode CSocketTcpServer::ReceiveFrom(std::uint64_t hostId)
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    const Socket socket = FindSocket(hostId);
    // A side without a connection reads as a broken one.
    return socket == InvalidSocket ? NetCode::Disconnected : Receive(socket);
}

MessageCode CSocketTcpServer::GetReceivedCode(std::uint64_t hostId) const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    const ConnectionPtr connection = Find(FindSocket(hostId));
    // An unknown id or a forgotten connection reads as Disconnected.
    return connection ? connection->Data.Code : NetCode::Disconnected;
}

Message CSocketTcpServer::GetReceivedMessage(std::uint64_t hostId) const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    const ConnectionPtr connection = Find(FindSocket(hostId));
    return connection ? connection->Data.GetMessage() : Message();
}

EntryMessage CSocketTcpServer::GetEntryMessage(std::uint64_t hostId) const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    const ConnectionPtr connection = Find(FindSocket(hostId));
    return connection ? connection->Data.Entry : EntryMessage();
}

FleetEditMessage CSocketTcpServer::GetFleetEditMessage(std::uint64_t hostId) const
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    const ConnectionPtr connection = Find(FindSocket(hostId));
    if (connection) return connection->Data.FleetEdit;
    FleetEditMessage none;
    // The empty answer is put through Reset, so it matches the state Reset defines rather than a
    // default-constructed one.
    none.Reset();
    return none;
}

void CSocketTcpServer::ClearReceivedMessage(std::uint64_t hostId)
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    // Clears only the block of an entered side; an unknown id is ignored.
    if (const ConnectionPtr connection = Find(FindSocket(hostId))) connection->Data.Clear();
}

} // namespace Marevane
