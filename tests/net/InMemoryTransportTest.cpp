/*
 * Exercises the in-memory TCP server and client pair. An entry request goes from client to server,
 * and the server accepts or rejects it; the client then reads the answer. Later tests attach
 * clients directly under host ids, skipping entry, to check how a failed broadcast is handled and
 * how a closing or broken peer reads on both ends. Each test builds its own server and clients, so
 * no state carries from one test to the next.
 */
#include "tests/net/InMemoryTransport.h"
#include "model/BattleCodes.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"

#include <gtest/gtest.h>

using namespace Marevane;

namespace {

EntryMessage MakeMemoryEntry(std::uint64_t hostId, std::uint32_t type)
{
    EntryMessage entry(LanCode::EntryRequest);
    entry.Entry.HostId = hostId;
    entry.Entry.Type = type;
    entry.Entry.Name = L"PL1";
    return entry;
}

} // namespace

TEST(InMemoryTransport, AcceptedEntryIsAnsweredAndEntered)
{
    CInMemoryTcpServer server;
    CInMemoryTcpClient client;
    // Connect delivers a first packet to the client at once, so the client can read a complete
    // packet before it sends anything.
    server.Connect(client, "192.0.2.7", 41000);
    ASSERT_EQ(client.Receive(), NetCode::ReadComplete);
    EXPECT_EQ(client.GetReceivedData().Code, 1u);

    EXPECT_EQ(server.ReceiveEntry(), NetCode::ReadNothing);
    ASSERT_TRUE(client.Send(CPacketConverter::GetInstance().Encode(MakeMemoryEntry(77, UnitManual))));
    ASSERT_EQ(server.ReceiveEntry(), 14u);
    EXPECT_EQ(server.GetWaitingEntryMessage().Entry.HostId, 77u);

    // The answer is a copy of the waiting request with its second code set. Accepting it empties
    // the waiting list and files the socket under host id 77 with the address and port given to
    // Connect.
    EntryMessage answer = server.GetWaitingEntryMessage();
    answer.SecondCode = LanCode::EntryAccepted;
    EXPECT_TRUE(server.AcceptEntry(answer));
    EXPECT_EQ(server.CountWaitingConnections(), 0u);
    EXPECT_NE(server.FindSocket(77), InvalidSocket);
    EXPECT_EQ(server.GetClientAddress(77), "192.0.2.7");
    EXPECT_EQ(server.GetClientPort(77), 41000);

    ASSERT_EQ(client.Receive(), NetCode::ReadComplete);
    EXPECT_EQ(client.GetReceivedData().Kind, KindEntry);
    EXPECT_EQ(client.GetReceivedData().Entry.Code, 15u);
    EXPECT_EQ(client.GetReceivedData().Entry.SecondCode, 16u);
}

TEST(InMemoryTransport, RefusedEntryClosesTheConnection)
{
    CInMemoryTcpServer server;
    CInMemoryTcpClient client;
    server.Connect(client);
    client.Receive();
    client.Send(CPacketConverter::GetInstance().Encode(MakeMemoryEntry(5, UnitWatching)));
    ASSERT_EQ(server.ReceiveEntry(), 14u);
    EntryMessage answer = server.GetWaitingEntryMessage();
    // Rejecting sends the answer with the refusal as second code and then closes. No socket is
    // filed for host 5, the client reads the answer and then Disconnected, and it can send no
    // more.
    EXPECT_TRUE(server.RejectEntry(answer, LanCode::WatchingProhibited));
    EXPECT_EQ(server.FindSocket(5), InvalidSocket);

    ASSERT_EQ(client.Receive(), NetCode::ReadComplete);
    EXPECT_EQ(client.GetReceivedData().Code, 17u);
    EXPECT_EQ(client.GetReceivedData().Entry.SecondCode, 22u);
    EXPECT_EQ(client.Receive(), NetCode::Disconnected);
    EXPECT_FALSE(client.SendCode(BattleCode::CommandSent));
}

TEST(InMemoryTransport, AudienceFromTheHostItselfIsRejected)
{
    CInMemoryTcpServer server;
    CInMemoryTcpClient client;
    server.Connect(client, "127.0.0.1");
    client.Send(CPacketConverter::GetInstance().Encode(MakeMemoryEntry(9, UnitWatching)));
    ASSERT_EQ(server.ReceiveEntry(), 14u);
    EntryMessage answer = server.GetWaitingEntryMessage();
    EXPECT_THROW(server.AcceptEntry(answer), CConnectionRejectedException);
    EXPECT_EQ(server.CountWaitingConnections(), 0u);
}

TEST(InMemoryTransport, SendToAllDisconnectsAFailedPeer)
{
    CInMemoryTcpServer server;
    CInMemoryTcpClient a;
    CInMemoryTcpClient b;
    server.Attach(a, 1);
    const Socket socketB = server.Attach(b, 2);
    // Only sends to B's socket fail. SendToAll still returns true, drops B and delivers the packet
    // to A exactly once.
    server.FailSendsTo(socketB);

    EXPECT_TRUE(server.SendToAll(CPacketConverter::GetInstance().Encode(MakeMessage(BattleCode::TurnState))));
    EXPECT_EQ(server.FindSocket(2), InvalidSocket);
    EXPECT_EQ(server.GetSockets().size(), 1u);
    ASSERT_EQ(a.Receive(), NetCode::ReadComplete);
    EXPECT_EQ(a.GetReceivedData().Code, 58u);
    EXPECT_EQ(a.Receive(), NetCode::ReadNothing);
}

TEST(InMemoryTransport, BrokenOrClosingPeerReadsAsFailed)
{
    CInMemoryTcpServer server;
    CInMemoryTcpClient a;
    CInMemoryTcpClient b;
    server.Attach(a, 1);
    server.Attach(b, 2);

    // A peer that sends the connection-closed code is read as a complete packet and then removed.
    // A broken peer reads as Disconnected on the server, which keeps that code for its host id,
    // and on its own end too.
    a.SendCode(NetCode::ConnectionClosed);
    EXPECT_EQ(server.ReceiveFrom(1), NetCode::ReadComplete);
    EXPECT_EQ(server.FindSocket(1), InvalidSocket);

    EXPECT_EQ(server.ReceiveFrom(2), NetCode::ReadNothing);
    b.Break();
    EXPECT_EQ(server.ReceiveFrom(2), NetCode::Disconnected);
    EXPECT_EQ(server.GetReceivedCode(2), NetCode::Disconnected);
    EXPECT_EQ(b.Receive(), NetCode::Disconnected);
}
