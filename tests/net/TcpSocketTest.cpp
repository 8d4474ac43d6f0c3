/*
 * Exercises the TCP layer on loopback: how ports are stored and defaulted, how binding fails, and
 * how single reads and the packet reader report nothing, part, whole or a lost connection. Socket
 * tests build a Pipe, write from its near end and poll the non-blocking far end, retrying through
 * WaitUntil. Frames carry a marker byte and an eight-byte little-endian length that counts the
 * whole frame, head included.
 */
#include "model/NetCodes.h"
#include "net/PacketStream.h"
#include "net/PosixSocket.h"
#include "tests/net/TcpLoopback.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Marevane;
using namespace Marevane::Testing;
using namespace std::chrono_literals;

namespace {

// A frame of `size` bytes: the length head, then a filler that names it.
std::string Frame(std::uint64_t size, char fill)
{
    // Size must be at least 9 for the head to fit. For size 300 the head is 1, 0x2C, 0x01 and six
    // zeros, then 291 filler bytes follow.
    std::string bytes(static_cast<std::size_t>(size), fill);
    bytes[0] = 1;
    for (int i = 0; i < 8; ++i) bytes[1 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return bytes;
}

// Two ends of one loopback connection, both non-blocking.
struct Pipe {
    int listener = -1;
    int near = -1;
    int far = -1;

    Pipe()
    {
        // The probe only finds a free loopback port, then frees it for the listener opened below.
        CSocketTcpServer probe;
        const std::uint16_t port = ListenOnLoopback(probe);
        probe.StopListening();
        listener = OpenListener("127.0.0.1", port);
        std::string error;
        near = OpenConnection("127.0.0.1", port, "", error);
        std::string address;
        std::uint16_t peerPort = 0;
        // The connect does not wait for the accept, so accepting is retried until the pending
        // connection shows up.
        WaitUntil([&] { return (far = AcceptConnection(listener, address, peerPort)) >= 0; });
    }
    ~Pipe()
    {
        // Tests that close an end themselves set it to -1, so that descriptor number is not closed
        // here a second time.
        CloseSocket(near);
        CloseSocket(far);
        CloseSocket(listener);
    }
    void Write(const std::string& bytes) const
    {
        ASSERT_TRUE(SendAll(near, bytes.data(), bytes.size(), 1000ms));
    }
};

// Polls the far end until a packet is complete or the connection failed.
MessageCode ReadPacket(const Pipe& pipe, CPacketReader& reader, std::string& packet,
                       std::chrono::milliseconds deadline = 2000ms)
{
    MessageCode result = NetCode::ReadNothing;
    // ReadNothing is returned both for no data and for a packet still incomplete, and it is the
    // only result that keeps polling.
    WaitUntil([&] { return (result = reader.Poll(pipe.far, packet, deadline)) != NetCode::ReadNothing; });
    return result;
}

} // namespace

TEST(TcpPorts, LowPortsAreKeptAsZeroAndZeroMeansTheDefault)
{
    struct Case {
        std::uint16_t Set, Stored, Used;
    };
    // Below 1024 a port is stored as 0, and PortInUse turns 0 into 18543; from 1024 up the port is
    // kept. So 80 is stored as 0 and used as 18543.
    for (const Case& c : {Case{0, 0, 18543}, Case{80, 0, 18543}, Case{1023, 0, 18543}, Case{1024, 1024, 1024},
                          Case{40000, 40000, 40000}}) {
        CSocketTcpServer server;
        CSocketTcpClient client;
        server.SetPort(c.Set);
        client.SetPort(c.Set);
        EXPECT_EQ(server.GetPort(), c.Stored) << c.Set;
        EXPECT_EQ(client.GetPort(), c.Stored) << c.Set;
        EXPECT_EQ(PortInUse(server.GetPort()), c.Used) << c.Set;
    }
}

TEST(TcpPorts, ServerListensOnTheDefaultPortWhenNoneIsSet)
{
    CSocketTcpServer server;
    server.SetListenAddress("127.0.0.1");
    // 1023 is stored as 0, so Listen takes the default port; failing to bind it skips the test.
    server.SetPort(1023);
    try {
        server.Listen();
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "the default port is taken on this machine";
    }
    EXPECT_EQ(server.GetListeningPort(), DefaultPort);
}

TEST(TcpPorts, ListeningOnATakenPortFails)
{
    CSocketTcpServer first;
    const std::uint16_t port = ListenOnLoopback(first);
    CSocketTcpServer second;
    second.SetListenAddress("127.0.0.1");
    second.SetPort(port);
    try {
        second.Listen();
        FAIL() << "a taken port was reported as listening";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "ListenFailedException: bind() error!");
    }
    EXPECT_FALSE(second.IsListening());
}

TEST(TcpSocket, SingleReadsTellNothingPartAndWhole)
{
    Pipe pipe;
    char buffer[8] = {};
    std::size_t received = 0;
    // ReceiveSome adds to the buffer from offset received and completes only when all 8 bytes are
    // in: 3 bytes, and then a read with nothing new, both stay ReadPartial, and 3 + 5 completes.
    EXPECT_EQ(ReceiveSome(pipe.far, buffer, sizeof buffer, received), NetCode::ReadNothing);
    pipe.Write("abc");
    ASSERT_TRUE(WaitReadable(pipe.far, 1000ms));
    EXPECT_EQ(ReceiveSome(pipe.far, buffer, sizeof buffer, received), NetCode::ReadPartial);
    EXPECT_EQ(received, 3u);
    EXPECT_EQ(ReceiveSome(pipe.far, buffer, sizeof buffer, received),
              NetCode::ReadPartial); // nothing new yet
    pipe.Write("defgh");
    ASSERT_TRUE(WaitReadable(pipe.far, 1000ms));
    EXPECT_EQ(ReceiveSome(pipe.far, buffer, sizeof buffer, received), NetCode::ReadComplete);
    EXPECT_EQ(std::string(buffer, 8), "abcdefgh");

    // End of stream from the closed near end reads as Disconnected; received is reset so the read
    // starts afresh.
    CloseSocket(pipe.near);
    pipe.near = -1;
    received = 0;
    ASSERT_TRUE(WaitReadable(pipe.far, 1000ms));
    EXPECT_EQ(ReceiveSome(pipe.far, buffer, sizeof buffer, received), NetCode::Disconnected);
}

TEST(TcpSocket, PacketsSplitAcrossReadsAreJoined)
{
    Pipe pipe;
    const std::string packet = Frame(5000, 'p');
    CPacketReader reader;
    std::string read;
    EXPECT_EQ(reader.Poll(pipe.far, read), NetCode::ReadNothing);
    // Part of the head first, the rest of the head and some body later,
    // then the remainder: each poll keeps what came and waits for nothing.
    for (const auto& part : {std::pair<std::size_t, std::size_t>{0, 5}, {5, 100}, {105, 4895}}) {
        pipe.Write(packet.substr(part.first, part.second));
        ASSERT_TRUE(WaitReadable(pipe.far, 1000ms));
        if (part.first + part.second < packet.size()) {
            EXPECT_EQ(reader.Poll(pipe.far, read), NetCode::ReadNothing);
            EXPECT_TRUE(reader.HasPartial());
        }
    }
    EXPECT_EQ(ReadPacket(pipe, reader, read), NetCode::ReadComplete);
    EXPECT_EQ(read, packet);
    EXPECT_FALSE(reader.HasPartial());
    EXPECT_EQ(reader.Poll(pipe.far, read), NetCode::ReadNothing);
}

TEST(TcpSocket, SeveralPacketsInOneWriteAreReadOneByOne)
{
    Pipe pipe;
    const std::string first = Frame(64, 'a');
    const std::string second = Frame(300, 'b');
    const std::string third = Frame(70000, 'c');
    // One write holds all three frames, so the reader must keep the bytes past each frame for the
    // next poll.
    pipe.Write(first + second + third);
    CPacketReader reader;
    std::string read;
    for (const std::string* expected : {&first, &second, &third}) {
        ASSERT_EQ(ReadPacket(pipe, reader, read), NetCode::ReadComplete);
        EXPECT_EQ(read, *expected);
    }
    EXPECT_EQ(reader.Poll(pipe.far, read), NetCode::ReadNothing);
}

TEST(TcpSocket, ImpossibleLengthsAndStalledPacketsFail)
{
    // Declared lengths of 0, 63 and one past MaxPacketSize, each on the same 64 bytes sent, must
    // make the reader give up.
    for (const std::uint64_t size : {std::uint64_t(0), std::uint64_t(63), MaxPacketSize + 1}) {
        Pipe pipe;
        std::string head = Frame(64, 'x');
        for (int i = 0; i < 8; ++i) head[1 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        pipe.Write(head);
        CPacketReader reader;
        std::string read;
        EXPECT_EQ(ReadPacket(pipe, reader, read), NetCode::Disconnected) << size;
    }
    // A packet that does not complete within the deadline of its first
    // byte, however its bytes trickle in.
    Pipe pipe;
    const std::string packet = Frame(200, 's');
    CPacketReader reader;
    std::string read;
    MessageCode result = NetCode::ReadNothing;
    std::size_t sent = 0;
    // One byte every 2 ms against a 30 ms deadline: by about the fifteenth byte the first is too
    // old, well before the bound of 150.
    while (sent < 150 && result == NetCode::ReadNothing) {
        pipe.Write(packet.substr(sent++, 1));
        // The bytes trickle in on purpose: a slow sender is what is tested.
        std::this_thread::sleep_for(2ms);
        result = reader.Poll(pipe.far, read, 30ms);
    }
    EXPECT_EQ(result, NetCode::Disconnected);
    // Given up while bytes still came, not when they stopped.
    EXPECT_LT(sent, 150u);
}

TEST(TcpSocket, WritingToAClosedPeerFailsWithoutKillingTheProgram)
{
    Pipe pipe;
    CloseSocket(pipe.far);
    pipe.far = -1;
    const std::string bytes = Frame(1000, 'w');
    // Early writes can land in the send buffer before the peer's close is noticed, so SendAll is
    // retried until one fails.
    EXPECT_TRUE(WaitUntil([&] { return !SendAll(pipe.near, bytes.data(), bytes.size(), 100ms); }));
}

TEST(TcpSocket, ErrorTextsComeFromTheSystem)
{
    EXPECT_FALSE(GetSocketErrorText(ECONNREFUSED).empty());
    EXPECT_NE(GetSocketErrorText(ECONNREFUSED), GetSocketErrorText(ETIMEDOUT));
}
