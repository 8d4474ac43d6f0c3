/*
 * Thin wrappers over POSIX sockets: IPv4-only name look-ups, non-blocking TCP connections and
 * listeners, reads that take only what has arrived, whole writes bound by a deadline, and UDP
 * datagrams. Every look-up goes through Resolve, and an AddressList frees its result on every exit
 * path. Handles go to the caller, who closes them later. Interrupted reads, writes, polls and
 * accepts are retried.
 */
#include "net/PosixSocket.h"

#include "model/NetCodes.h"
#include "net/PacketConverter.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <limits>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/socket.h>
#include <type_traits>
#include <unistd.h>

namespace Marevane {

namespace {

// Written before the look-up error text on the error stream.
const char* const AddressErrorText = "アドレス情報取得エラー: ";

// Packets go out whole in one write and the peer polls for them: waiting to
// gather more bytes would only delay each turn.
void SendAtOnce(int handle)
{
    const int on = 1;
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Reads the flags first so that setting O_NONBLOCK keeps the others; every caller closes the
// socket when this returns false.
bool SetNonBlocking(int handle)
{
    const int flags = fcntl(handle, F_GETFL, 0);
    return flags >= 0 && fcntl(handle, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The first IPv4 result of a look-up; the list is freed by the caller.
const addrinfo* FirstIpv4(const addrinfo* list)
{
    for (const addrinfo* item = list; item; item = item->ai_next) {
        if (item->ai_family == AF_INET) return item;
    }
    return nullptr;
}

// Owns a getaddrinfo result and frees it when its scope ends, so every early return and throw in
// the callers releases it.
struct AddressList {
    addrinfo* List = nullptr;
    ~AddressList()
    {
        if (List) freeaddrinfo(List);
    }
};

// 0 or the look-up's error code, already reported on the error stream.
int Resolve(const char* host, std::uint16_t port, int type, int flags, AddressList& result)
{
    // Only IPv4 is asked for, and a success without any IPv4 entry becomes EAI_FAMILY, so a 0
    // return always leaves an AF_INET entry and callers use FirstIpv4's result without a null
    // check.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = type;
    hints.ai_flags = flags;
    const std::string service = std::to_string(port);
    const int status = getaddrinfo(host, service.c_str(), &hints, &result.List);
    if (status == 0 && !FirstIpv4(result.List)) return EAI_FAMILY;
    return status;
}

std::string ResolveErrorText(int status)
{
    // With EAI_SYSTEM the real cause is in errno, so that text is used instead of the look-up's
    // own.
    return status == EAI_SYSTEM ? GetSocketErrorText(errno) : std::string(gai_strerror(status));
}

bool NumericAddress(const sockaddr* address, socklen_t length, std::string& text)
{
    char host[1025] = {};
    // NI_NUMERICHOST writes the address itself and never looks up a name.
    if (getnameinfo(address, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) return false;
    text = host;
    return true;
}

// The time left is worked out again on every pass, so interrupted polls do not stretch the total:
// with 3000 ms and an interruption at 1200 ms, the next poll waits 1800 ms.
bool WaitFor(int handle, short events, std::chrono::milliseconds timeout)
{
    pollfd entry{handle, events, 0};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int result = poll(&entry, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (result > 0) return true;
        if (result == 0) return false;
        if (errno != EINTR) return true; // let the next call report the failure
    }
}

} // namespace

std::string GetSocketErrorText(int error)
{
    char buffer[256] = {};
    // The GNU variant may return a static text instead of filling the buffer.
    const auto text = strerror_r(error, buffer, sizeof buffer);
    // The XSI strerror_r returns an int and fills the buffer, while the GNU one returns a pointer;
    // the type of text picks the branch at compile time.
    if constexpr (std::is_same_v<decltype(text), const int>) {
        return buffer;
    } else {
        return text ? std::string(text) : std::string(buffer);
    }
}

int OpenConnection(const std::string& host, std::uint16_t port, const std::string& localAddress,
                   std::string& error)
{
    AddressList addresses;
    const int status = Resolve(host.c_str(), port, SOCK_STREAM, 0, addresses);
    if (status != 0) {
        error = ResolveErrorText(status);
        std::cerr << AddressErrorText << error << std::endl;
        return -1;
    }
    const addrinfo* target = FirstIpv4(addresses.List);
    const int handle = socket(target->ai_family, target->ai_socktype, target->ai_protocol);
    if (handle < 0) {
        error = GetSocketErrorText(errno);
        return -1;
    }
    // The near end is bound before connect, which would otherwise choose a local address itself.
    if (!localAddress.empty()) {
        sockaddr_in near{};
        near.sin_family = AF_INET;
        if (inet_pton(AF_INET, localAddress.c_str(), &near.sin_addr) != 1 ||
            bind(handle, reinterpret_cast<const sockaddr*>(&near), sizeof near) != 0) {
            // inet_pton rejects malformed text without setting errno, so EINVAL is reported when
            // errno is 0.
            error = GetSocketErrorText(errno ? errno : EINVAL);
            close(handle);
            return -1;
        }
    }
    if (!SetNonBlocking(handle)) {
        error = GetSocketErrorText(errno);
        close(handle);
        return -1;
    }
    SendAtOnce(handle);
    // Completes later; a refusal surfaces on the first read or write.
    (void)connect(handle, target->ai_addr, target->ai_addrlen);
    return handle;
}

int OpenListener(const std::string& address, std::uint16_t port)
{
    AddressList addresses;
    // An empty address passes a null host, which with AI_PASSIVE gives the wildcard address of
    // every interface.
    const int status =
        Resolve(address.empty() ? nullptr : address.c_str(), port, SOCK_STREAM, AI_PASSIVE, addresses);
    if (status != 0) {
        std::cerr << AddressErrorText << ResolveErrorText(status) << std::endl;
        throw std::runtime_error("ListenFailedException: getaddrinfo() error!");
    }
    const addrinfo* target = FirstIpv4(addresses.List);
    const int handle = socket(target->ai_family, target->ai_socktype, target->ai_protocol);
    if (handle < 0) throw std::runtime_error("ListenFailedException: socket() error!");
    // A host that restarts soon after a battle must get its port back.
    const int on = 1;
    setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // A port that another program holds would otherwise leave a listener on
    // some other port, and the sides would wait for nothing.
    if (bind(handle, target->ai_addr, target->ai_addrlen) != 0) {
        close(handle);
        throw std::runtime_error("ListenFailedException: bind() error!");
    }
    // Either failure closes the socket, so a handle that is returned is always listening and
    // non-blocking.
    if (listen(handle, ListenBacklog) != 0 || !SetNonBlocking(handle)) {
        close(handle);
        throw std::runtime_error("ListenFailedException: listen() error!");
    }
    return handle;
}

// Reads the port back from the system, so a listener opened on port 0 reports the port the system
// chose.
std::uint16_t GetBoundPort(int handle)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (handle < 0 || getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

int AcceptConnection(int listener, std::string& address, std::uint16_t& port, bool* outOfDescriptors)
{
    if (outOfDescriptors) *outOfDescriptors = false;
    if (listener < 0) return -1;
    // EINTR and ECONNABORTED (a peer that gave up while queued) are retried, and EAGAIN means none
    // waits. A connection that cannot be made non-blocking, is not IPv4 or whose address cannot be
    // written is closed, and the next one is taken.
    for (;;) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int handle = accept(listener, reinterpret_cast<sockaddr*>(&peer), &length);
        if (handle < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (outOfDescriptors) *outOfDescriptors = errno == EMFILE || errno == ENFILE;
            return -1;
        }
        if (SetNonBlocking(handle) && peer.ss_family == AF_INET &&
            NumericAddress(reinterpret_cast<const sockaddr*>(&peer), length, address)) {
            port = ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
            SendAtOnce(handle);
            return handle;
        }
        CloseSocket(handle);
    }
}

std::size_t GetDescriptorLimit()
{
    rlimit limit{};
    // The size check keeps a limit wider than size_t from being cut short.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > std::numeric_limits<std::size_t>::max())
        return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(limit.rlim_cur);
}

std::vector<bool> FindReadable(const std::vector<int>& handles)
{
    std::vector<pollfd> entries;
    entries.reserve(handles.size());
    for (int handle : handles) entries.push_back(pollfd{handle, POLLIN, 0});
    int result;
    do {
        // A zero timeout never waits. poll skips negative descriptors and reports POLLERR and
        // POLLHUP even though only POLLIN is asked for, so failed sockets count as readable. A
        // result of 0 leaves every entry false.
        result = poll(entries.data(), static_cast<nfds_t>(entries.size()), 0);
    } while (result < 0 && errno == EINTR);
    std::vector<bool> readable(handles.size(), result < 0);
    for (std::size_t i = 0; result > 0 && i < entries.size(); ++i) readable[i] = entries[i].revents != 0;
    return readable;
}

MessageCode ReceiveSome(int handle, char* buffer, std::size_t size, std::size_t& received)
{
    if (handle < 0) return NetCode::Disconnected;
    if (received >= size) return NetCode::ReadComplete;
    ssize_t count;
    do {
        // Asks only for the bytes still missing, so it never takes bytes past the buffer: with
        // size 64 and 40 received, at most 24 are read.
        count = recv(handle, buffer + received, size - received, 0);
    } while (count < 0 && errno == EINTR);
    if (count > 0) {
        received += static_cast<std::size_t>(count);
        return received >= size ? NetCode::ReadComplete : NetCode::ReadPartial;
    }
    // An orderly close reads as no bytes: the peer is gone for good.
    if (count == 0) return NetCode::Disconnected;
    // EAGAIN after earlier bytes still reports ReadPartial, so the caller keeps what it has.
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return received > 0 ? NetCode::ReadPartial : NetCode::ReadNothing;
    return NetCode::Disconnected;
}

bool IsConnectionAlive(int handle)
{
    if (handle < 0) return false;
    char byte = 0;
    ssize_t count;
    do {
        // The peeked byte stays queued for the real read. EAGAIN means open or still connecting
        // with nothing waiting; any other error, such as a refusal or reset, means the connection
        // is gone.
        count = recv(handle, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    } while (count < 0 && errno == EINTR);
    if (count > 0) return true;
    if (count == 0) return false;
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

bool SendAll(int handle, const char* data, std::size_t size, std::chrono::milliseconds deadline)
{
    if (handle < 0) return false;
    // The deadline runs from the first send for the whole write. A send that writes 0 bytes falls
    // through to failure.
    const auto end = std::chrono::steady_clock::now() + deadline;
    std::size_t sent = 0;
    while (sent < size) {
        // A peer that has gone must not kill the program with SIGPIPE.
        const ssize_t count = send(handle, data + sent, size - sent, MSG_NOSIGNAL);
        if (count > 0) {
            sent += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A peer that stops reading is given the deadline for the whole
            // write, never for ever.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            // WaitFor gets only the time that is left, so several waits together never pass the
            // deadline.
            if (left.count() <= 0 || !WaitFor(handle, POLLOUT, left)) return false;
            continue;
        }
        return false;
    }
    return true;
}

bool WaitReadable(int handle, std::chrono::milliseconds timeout)
{
    return handle >= 0 && WaitFor(handle, POLLIN, timeout);
}

int OpenDatagramListener(std::uint16_t port, const std::string& address)
{
    // Binds to every interface unless an address is given; malformed text gives -1.
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    if (handle < 0) return -1;
    // Several programs of one machine may listen for the same announcements.
    const int on = 1;
    setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const int buffer = DatagramBufferBytes;
    setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in near{};
    near.sin_family = AF_INET;
    near.sin_addr.s_addr = htonl(INADDR_ANY);
    near.sin_port = htons(port);
    if (!address.empty() && inet_pton(AF_INET, address.c_str(), &near.sin_addr) != 1) {
        close(handle);
        return -1;
    }
    // An unbound or blocking socket would hang the first poll: none at all.
    if (bind(handle, reinterpret_cast<const sockaddr*>(&near), sizeof near) != 0 || !SetNonBlocking(handle)) {
        close(handle);
        return -1;
    }
    return handle;
}

int OpenBroadcastSender(const std::string& host, std::uint16_t port, std::string& target)
{
    AddressList addresses;
    const int status = Resolve(host.c_str(), port, SOCK_DGRAM, 0, addresses);
    if (status != 0) {
        std::cerr << AddressErrorText << ResolveErrorText(status) << std::endl;
        return -1;
    }
    const addrinfo* first = FirstIpv4(addresses.List);
    // The address is only kept as text, and the socket stays unconnected, so each send must name
    // its destination.
    if (!NumericAddress(first->ai_addr, first->ai_addrlen, target)) target.clear();
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    if (handle < 0) return -1;
    const int on = 1;
    setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    return handle;
}

MessageCode ReceiveDatagram(int handle, std::string& bytes, std::string& sender)
{
    if (handle < 0) return NetCode::Disconnected;
    char probe = 0;
    ssize_t size;
    do {
        // The real length of the waiting datagram, which stays queued.
        size = recv(handle, &probe, 1, MSG_PEEK | MSG_TRUNC);
    } while (size < 0 && errno == EINTR);
    if (size < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? NetCode::ReadNothing : NetCode::Disconnected;
    // Sized to the peeked length so recvfrom takes the datagram whole; an empty datagram still
    // yields ReadComplete with empty bytes.
    std::string data(static_cast<std::size_t>(size), '\0');
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    ssize_t count;
    do {
        count = recvfrom(handle, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? NetCode::ReadNothing : NetCode::Disconnected;
    data.resize(static_cast<std::size_t>(count));
    if (!NumericAddress(reinterpret_cast<const sockaddr*>(&from), length, sender)) sender.clear();
    bytes = std::move(data);
    return NetCode::ReadComplete;
}

// Each call uses its own socket, which is closed before returning. An invalid localAddress or a
// failed bind skips the send. True only when every byte went out in the one datagram.
bool SendDatagram(const std::string& host, std::uint16_t port, const char* data, std::size_t size,
                  const std::string& localAddress)
{
    AddressList addresses;
    const int status = Resolve(host.c_str(), port, SOCK_DGRAM, 0, addresses);
    if (status != 0) {
        std::cerr << AddressErrorText << ResolveErrorText(status) << std::endl;
        return false;
    }
    const addrinfo* target = FirstIpv4(addresses.List);
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    if (handle < 0) return false;
    const int on = 1;
    setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    bool sent = true;
    if (!localAddress.empty()) {
        sockaddr_in near{};
        near.sin_family = AF_INET;
        sent = inet_pton(AF_INET, localAddress.c_str(), &near.sin_addr) == 1 &&
               bind(handle, reinterpret_cast<const sockaddr*>(&near), sizeof near) == 0;
    }
    // A datagram goes out whole or not at all.
    ssize_t count = -1;
    while (sent) {
        count = sendto(handle, data, size, 0, target->ai_addr, target->ai_addrlen);
        if (count >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) break;
    }
    close(handle);
    return sent && count == static_cast<ssize_t>(size);
}

void ShutdownSocket(int handle)
{
    // Ends both directions but keeps the descriptor, which still has to be closed.
    if (handle >= 0) shutdown(handle, SHUT_RDWR);
}

void AbortSocket(int handle)
{
    if (handle < 0) return;
    // Linger on with a zero time makes close throw away unsent data and reset the connection.
    const linger reset{1, 0};
    setsockopt(handle, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(handle);
}

void CloseSocket(int handle)
{
    if (handle < 0) return;
    // shutdown acts on the connection itself, so the peer sees the end even while another
    // descriptor still refers to it.
    shutdown(handle, SHUT_RDWR);
    close(handle);
}

void QueryLocalAddress(std::string& text)
{
    AddressList addresses;
    // Resolves a fixed numeric address, connects a datagram socket to it and reads back the local
    // address the system chose; text changes only when all of these steps succeed.
    if (Resolve("192.0.2.4", DefaultPort, SOCK_DGRAM, 0, addresses) != 0) {
        throw std::runtime_error("GetLocalAddressFailedException: getaddrinfo() error!");
    }
    const addrinfo* target = FirstIpv4(addresses.List);
    const int handle = socket(target->ai_family, target->ai_socktype, target->ai_protocol);
    if (handle < 0) return;
    // Connecting a datagram socket sends nothing; it only picks the route.
    sockaddr_storage own{};
    socklen_t length = sizeof own;
    std::string found;
    if (connect(handle, target->ai_addr, target->ai_addrlen) == 0 &&
        getsockname(handle, reinterpret_cast<sockaddr*>(&own), &length) == 0 &&
        NumericAddress(reinterpret_cast<const sockaddr*>(&own), length, found)) {
        text = found;
    }
    close(handle);
}

} // namespace Marevane
