// A client's half of the connection screen against a scripted loopback
// host: connecting, entering, asking for the battle and loading its data.
#include "tests/screens/kit/ViewInput.h"
#include "tests/screens/network/NetworkTestSupport.h"
#include "tests/screens/setup/SystemConfigFromMenu.h"

#include "model/Board.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "model/Panel.h"
#include "model/Random.h"
#include "model/texts/MessageTexts.h"
#include "net/Serializer.h"

#include <QPointer>
#include <QtGlobal>

#include <atomic>
#include <optional>
#include <ostream>
#include <thread>

namespace Marevane::Testing {
namespace {

class NetworkClientTest : public NetworkScreenTest {
  protected:
    void TearDown() override
    {
        host.Reset();
        NetworkScreenTest::TearDown();
    }

    // The client's screen pushing "Connect" towards the scripted host.
    void Connect(std::uint32_t type = UnitManual)
    {
        Open(HostClient, type);
        host.SetPort(port);
        host.SetListenAddress("127.0.0.1");
        host.Listen();
        scene->GetAddressBox()->setText(QStringLiteral("127.0.0.1"));
        scene->GetConnectButton()->click();
        ASSERT_EQ(scene->GetState(), DisconnectState);
    }
    // The host accepts the connection and waits for the entry; its copy.
    EntryMessage AwaitEntry()
    {
        EntryMessage entry;
        WaitUntil([&] {
            host.Accept();
            if (host.ReceiveEntry() != 14) return false;
            entry = host.GetWaitingEntryMessage();
            return true;
        });
        return entry;
    }
    // The host's answer 15 with the second code.
    void Admit(const EntryMessage& entry, MessageCode second = LanCode::EntryAccepted)
    {
        EntryMessage answer(LanCode::EntryRequest);
        answer.SecondCode = second;
        answer.Rules = Rules()->GetInfo();
        answer.Sender = hostProfile;
        answer.Entry = entry.Sender;
        ASSERT_TRUE(host.AcceptEntry(answer));
    }
    // The code the guest sent last, once one arrived.
    MessageCode AwaitFromGuest(std::uint64_t guestId)
    {
        MessageCode code = 0;
        WaitUntil([&] {
            const MessageCode result = host.ReceiveFrom(guestId);
            if (result == NetCode::ReadComplete) code = host.GetReceivedCode(guestId);
            return code != 0;
        });
        return code;
    }

    // Connected, entered, the host's row selected and the host's answer
    // (16 accepted, 18 invited as audience) sent; the guest's entry.
    EntryMessage Answer(MessageCode code)
    {
        Connect();
        return AnswerEntry(code);
    }
    // The same from a screen that connects now.
    EntryMessage AnswerEntry(MessageCode code)
    {
        const EntryMessage entry = AwaitEntry();
        Admit(entry);
        EXPECT_TRUE(WaitUntil([this] { return scene->FindRow(0x4242) != nullptr; }));
        scene->FindRow(0x4242)->GetSelectButton()->click();
        EXPECT_EQ(AwaitFromGuest(entry.Sender.HostId), 26U);
        EntryMessage answer = host.GetEntryMessage(entry.Sender.HostId);
        answer.Code = code;
        EXPECT_TRUE(host.SendEntryMessageToId(entry.Sender.HostId, answer));
        return entry;
    }

    // What the client holds of the battle to come, as bytes: its rules, its
    // sides and its map.
    struct Held {
        std::string rules;
        std::string sides;
        std::wstring map;
    };
    Held Holding() const
    {
        EntryMessage rules;
        rules.Rules = Rules()->GetInfo();
        EntryMessage sides;
        control->GetUnitFactory()->GetUnitProfiles(sides.Units);
        Held held{
            CSerializer::GetInstance().Serialize(rules), CSerializer::GetInstance().Serialize(sides), {}};
        control->GetBoard()->ToText(held.map);
        return held;
    }

    CSocketTcpServer host;
    UnitProfile hostProfile = Profile(L"Host", HostServer, 0x4242);
};

TEST_F(NetworkClientTest, EntersAsksForTheBattleAndLoadsItsData)
{
    Connect();
    const EntryMessage entry = AwaitEntry();
    EXPECT_EQ(entry.Code, LanCode::EntryRequest);
    EXPECT_TRUE(entry.IsPlayer);
    EXPECT_EQ(entry.Sender.Name, L"Guest");
    ASSERT_EQ(entry.Units.size(), 1U);
    const std::uint64_t guestId = entry.Sender.HostId;
    Admit(entry);
    ASSERT_TRUE(WaitUntil([this] { return scene->FindRow(0x4242) != nullptr; }));
    EXPECT_FALSE(sequence->GetConnectionTimer().isActive());
    EXPECT_TRUE(RowText(*scene->FindRow(0x4242)).startsWith(QStringLiteral("Player:  Host Host:  Server")));

    scene->FindRow(0x4242)->GetSelectButton()->click();
    EXPECT_TRUE(sequence->GetConfirmationTimer().isActive());
    ASSERT_EQ(AwaitFromGuest(guestId), 26U);
    EntryMessage accepted = host.GetEntryMessage(guestId);
    accepted.Code = LanCode::EntryAccepted;
    ASSERT_TRUE(host.SendEntryMessageToId(guestId, accepted));
    ASSERT_TRUE(WaitUntil([this] { return sequence->GetBattleDataTimer().isActive(); }));

    // The battle data: other rules and map, both sides, the guest second.
    EntryMessage data(LanCode::BattleData);
    data.Rules = Rules()->GetInfo();
    data.Rules.Map.Size = MapPos(6, 7);
    data.Rules.ComputerLevel = 30;
    const std::int32_t level = Rules()->GetInfo().ComputerLevel;
    UnitProfile guest = entry.Sender;
    guest.Id = 1;
    UnitProfile hostSide = hostProfile;
    hostSide.Id = 0;
    data.Units = {hostSide, guest};
    ASSERT_TRUE(host.SendEntryMessageToId(guestId, data));
    ASSERT_TRUE(WaitUntil([this] { return scene->GetState() == CompleteState; }));
    CUnitFactory* factory = control->GetUnitFactory();
    EXPECT_EQ(factory->CountUnits(), 2U);
    EXPECT_EQ(factory->GetLocalUnit()->GetProfile().Id, 1U);
    EXPECT_EQ(factory->FindUnitByHost(0x4242)->GetProfile().Name, L"Host");
    EXPECT_EQ(Rules()->GetInfo().Map.Size.x, 6U);
    EXPECT_EQ(Rules()->GetInfo().ComputerLevel, level);
    EXPECT_TRUE(WaitForType(SequenceType::FleetFormation));
}

// The battle data loaded, the client's screen waits a moment before the
// next screen. System Config opened from the menu in that moment: the
// screen's leave waits for it, and fleet formation, or the choice of tag
// teams, comes as Config closes, where the host already is, rather than the
// screen coming back done, with every button off.
struct NextScreen {
    const char* name;
    std::uint32_t rule; // the host's, whole; none for its rules as they are
    int type;
};

void PrintTo(const NextScreen& screen, std::ostream* out)
{
    *out << screen.name;
}

class NetworkClientConfigTest : public NetworkClientTest, public ::testing::WithParamInterface<NextScreen> {};

TEST_P(NetworkClientConfigTest, SystemConfigOpenedAsTheDataIsLoadedLeadsOnToTheNextScreenWhenClosed)
{
    const EntryMessage entry = Answer(LanCode::EntryAccepted);
    ASSERT_TRUE(WaitUntil([this] { return sequence->GetBattleDataTimer().isActive(); }));
    // The wait before the leave at the player's pace, long enough to open
    // Config in on a busy machine.
    const ScopedTimeScale playersPace(1.0);
    EntryMessage data(LanCode::BattleData);
    data.Rules = Rules()->GetInfo();
    if (GetParam().rule != 0) data.Rules.Rule = GetParam().rule;
    UnitProfile hostSide = hostProfile;
    hostSide.Id = 0;
    UnitProfile guest = entry.Sender;
    guest.Id = 1;
    data.Units = {hostSide, guest};
    ASSERT_TRUE(host.SendEntryMessageToId(entry.Sender.HostId, data));
    ASSERT_TRUE(WaitUntil([this] { return scene->GetState() == CompleteState; }));
    ASSERT_TRUE(sequence->IsStepPending());
    // The screen below asks to leave while Config is on view.
    ExpectTheChangeToWaitForConfig(
        *control, sequence, [this] { return !sequence->IsStepPending(); }, GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Leaves, NetworkClientConfigTest,
                         ::testing::Values(NextScreen{"FleetFormation", 0, SequenceType::FleetFormation},
                                           NextScreen{"TagTeams", GameModeVersus | GameModeTag,
                                                      SequenceType::TagTeamSelection}),
                         [](const ::testing::TestParamInfo<NextScreen>& info) { return info.param.name; });

// The host's rules ask for many special panels; its board, built from them
// as its rule settings build it, has reefs that take no ship. The client
// forms its fleet on a map of the host's size that refuses none of the
// panels the host's map takes, and draws no special panel of its own.
TEST_F(NetworkClientTest, TheFleetIsFormedOnTheHostsSizeWhereEveryPanelTheHostTakesIsOpen)
{
    SeedRandom(7);
    const EntryMessage entry = Answer(LanCode::EntryAccepted);
    ASSERT_TRUE(WaitUntil([this] { return sequence->GetBattleDataTimer().isActive(); }));
    EntryMessage data(LanCode::BattleData);
    data.Rules = Rules()->GetInfo();
    data.Rules.Map.Size = MapPos(6, 7);
    data.Rules.IsPanelEffectEnabled = true;
    data.Rules.Map.SpecialPanelCount = 30;
    CBoard hostBoard;
    hostBoard.Build(data.Rules.Map);
    hostBoard.ToText(data.Text);
    std::vector<MapPos> hostReefs;
    for (const CSeaPanel& panel : hostBoard.GetSeaPanels())
        if (!panel.IsPassable()) hostReefs.push_back(panel.GetPos());
    ASSERT_FALSE(hostReefs.empty());
    UnitProfile guest = entry.Sender;
    guest.Id = 1;
    UnitProfile hostSide = hostProfile;
    hostSide.Id = 0;
    data.Units = {hostSide, guest};
    ASSERT_TRUE(host.SendEntryMessageToId(entry.Sender.HostId, data));
    ASSERT_TRUE(WaitUntil([this] { return scene->GetState() == CompleteState; }));

    const CBoard& board = *control->GetBoard();
    ASSERT_EQ(board.GetRows(), 6U);
    ASSERT_EQ(board.GetColumns(), 7U);
    for (const CSeaPanel& panel : hostBoard.GetSeaPanels()) {
        const CPanel* own = board.GetPanel(panel.GetPos());
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->GetType(), PanelSea) << own->GetPos().x << "," << own->GetPos().y;
        EXPECT_TRUE(own->IsPassable()) << own->GetPos().x << "," << own->GetPos().y;
    }
}

// Battle data with a map the board cannot lay is refused whole: the sides
// and rules it brings are not taken either, and the client may enter again.
TEST_F(NetworkClientTest, BattleDataWithAMapThatCannotBeLaidChangesNothing)
{
    Open(HostClient);
    host.SetPort(port);
    host.SetListenAddress("127.0.0.1");
    scene->GetAddressBox()->setText(QStringLiteral("127.0.0.1"));
    const CUnit* local = control->GetUnitFactory()->GetLocalUnit();
    const Held before = Holding();
    const QString failure =
        QStringLiteral("Battle data from the server could not be loaded.\nPlease retry to connect.");
    for (const MapPos size : {MapPos(2, 5), MapPos(5, 2), MapPos(0, 0), MapPos(CBoard::MaxSide + 1, 5)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        host.Listen();
        scene->GetConnectButton()->click();
        ASSERT_EQ(scene->GetState(), DisconnectState);
        const EntryMessage entry = AnswerEntry(LanCode::EntryAccepted);
        ASSERT_TRUE(WaitUntil([this] { return sequence->GetBattleDataTimer().isActive(); }));

        // Other rules, and the guest renamed in a place of its own.
        EntryMessage data(LanCode::BattleData);
        data.Rules = Rules()->GetInfo();
        data.Rules.Map.Size = size;
        data.Rules.TimeLimit += 60000;
        data.Rules.FleetSize += 1;
        UnitProfile hostSide = hostProfile;
        hostSide.Id = 0;
        UnitProfile guest = entry.Sender;
        guest.Id = 1;
        guest.Name = L"Renamed";
        data.Units = {hostSide, guest};
        ASSERT_TRUE(host.SendEntryMessageToId(entry.Sender.HostId, data));
        ASSERT_TRUE(WaitUntil([&] {
            return scene->GetState() == ConnectState && scene->GetSubMessageBar()->GetText() == failure;
        })) << scene->GetSubMessageBar()->GetText().toStdString();
        const Held after = Holding();
        EXPECT_TRUE(after.rules == before.rules) << "the rules changed";
        EXPECT_TRUE(after.sides == before.sides) << "the sides changed";
        EXPECT_TRUE(after.map == before.map) << "the map changed";
        EXPECT_EQ(control->GetUnitFactory()->GetLocalUnit(), local);
        EXPECT_EQ(Current(), sequence);
        host.Reset();
    }
}

// An audience entered but not yet selecting: the host has chosen its rival
// and sends its invitation (18) and the battle data (23) at once. Both wait
// until the audience selects the host, then lead it on.
TEST_F(NetworkClientTest, AnAudienceThatSelectsAfterTheHostsInvitationIsLedOnByIt)
{
    // A host takes no audience from its own address.
    qputenv(CNetworkConnectionSequence::ClientAddressVariable, "127.0.0.3");
    Connect(UnitWatching);
    qunsetenv(CNetworkConnectionSequence::ClientAddressVariable);
    const EntryMessage entry = AwaitEntry();
    ASSERT_FALSE(entry.IsPlayer);
    Admit(entry, LanCode::AudienceAccepted);
    ASSERT_TRUE(WaitUntil([this] { return scene->FindRow(0x4242) != nullptr; }));
    ASSERT_TRUE(sequence->GetHostWatchTimer().isActive());

    const std::uint64_t guestId = entry.Sender.HostId;
    EntryMessage invitation = entry;
    invitation.Code = LanCode::AudienceAccepted;
    invitation.SecondCode = LanCode::PlayersFull;
    ASSERT_TRUE(host.SendEntryMessageToId(guestId, invitation));
    EntryMessage data(LanCode::BattleData);
    data.Rules = Rules()->GetInfo();
    UnitProfile hostSide = hostProfile;
    hostSide.Id = 0;
    UnitProfile rival = Profile(L"Rival", HostClient, 0x5151);
    rival.Id = 1;
    UnitProfile watcher = entry.Sender;
    watcher.Id = 2;
    data.Units = {hostSide, rival, watcher};
    ASSERT_TRUE(host.SendEntryMessageToId(guestId, data));
    // The screen looks at its connection meanwhile, as it does until it
    // selects.
    QObject looker;
    int looks = 0;
    QObject::connect(&sequence->GetHostWatchTimer(), &QTimer::timeout, &looker, [&looks] { ++looks; });
    ASSERT_TRUE(WaitUntil([&] { return looks >= 3 || !sequence->GetHostWatchTimer().isActive(); }));
    EXPECT_EQ(scene->GetState(), DisconnectState);

    const std::optional<QPointF> select = SceneCentre(scene->FindRow(0x4242)->GetSelectButton());
    ASSERT_TRUE(select.has_value());
    ClickInView(scene->GetView(), *select);
    ASSERT_TRUE(WaitUntil([this] {
        return scene->GetMessageBar()->GetText().startsWith(
            QStringLiteral("The server invited you as audience of their battle."));
    }));
    ASSERT_TRUE(WaitUntil([this] { return scene->GetState() == CompleteState; }, 10000));
    EXPECT_EQ(control->GetUnitFactory()->CountUnits(), 3U);
    EXPECT_EQ(control->GetUnitFactory()->GetLocalUnit()->GetUnitType(), UnitWatching);
    EXPECT_TRUE(WaitForType(SequenceType::FleetFormation));
}

TEST_F(NetworkClientTest, AnEnteredClientNoticesTheHostLeavingBeforeItSelects)
{
    Open(HostClient);
    host.SetPort(port);
    host.SetListenAddress("127.0.0.1");
    scene->GetAddressBox()->setText(QStringLiteral("127.0.0.1"));
    // The host closes its screen, its program dies without a word, or it
    // drops the client with a reason (it takes no audience) and says why.
    enum class Leaving { Goodbye, Killed, Refusal };
    const QString closed = QStringLiteral("The server closed this network connection.");
    const QString refused = CGUICore::GetErrorMessage(LanCode::EntryRefused) + QStringLiteral("\n") +
                            CGUICore::GetErrorMessage(LanCode::WatchingProhibited);
    for (const auto& [leaving, text] :
         {std::pair{Leaving::Goodbye, closed}, std::pair{Leaving::Killed, closed},
          std::pair{Leaving::Refusal, refused}}) {
        SCOPED_TRACE(static_cast<int>(leaving));
        host.Listen();
        scene->GetConnectButton()->click();
        ASSERT_EQ(scene->GetState(), DisconnectState);
        const EntryMessage entry = AwaitEntry();
        Admit(entry);
        ASSERT_TRUE(WaitUntil([this] { return scene->FindRow(0x4242) != nullptr; }));
        const Socket guest = host.FindSocket(entry.Sender.HostId);
        if (leaving == Leaving::Goodbye) {
            host.CloseAll();
        } else if (leaving == Leaving::Killed) {
            ShutdownSocket(guest);
        } else {
            EntryMessage refusal = entry;
            refusal.Code = LanCode::EntryRefused;
            refusal.SecondCode = LanCode::WatchingProhibited;
            ASSERT_TRUE(host.SendEntryMessage(guest, refusal));
            host.Disconnect(guest);
        }
        ASSERT_TRUE(WaitUntil([this] { return scene->GetRows().empty(); }, 2000));
        ASSERT_TRUE(WaitUntil([this] { return scene->GetState() == ConnectState; }));
        ASSERT_TRUE(WaitUntil([this, &expected = text] {
            return scene->GetSubMessageBar()->GetText().startsWith(expected);
        })) << scene->GetSubMessageBar()->GetText().toStdString();
        EXPECT_FALSE(sequence->GetHostWatchTimer().isActive());
        host.Reset();
    }
}

TEST_F(NetworkClientTest, ARefusedNameAsksForAnotherName)
{
    Connect();
    AwaitEntry();
    EntryMessage answer;
    host.RejectEntry(answer, LanCode::NameLengthInvalid);
    ASSERT_TRUE(WaitUntil([this] { return !scene->GetSubMessageBar()->GetText().isEmpty(); }));
    EXPECT_TRUE(scene->GetSubMessageBar()->GetText().endsWith(QStringLiteral("\nPlease change your name.")));
    EXPECT_TRUE(
        scene->GetSubMessageBar()->GetText().startsWith(CGUICore::GetErrorMessage(LanCode::EntryRefused)));
    EXPECT_EQ(scene->GetState(), ConnectState);
    EXPECT_FALSE(sequence->GetConnectionTimer().isActive());
}

TEST_F(NetworkClientTest, GivesUpAfterFiveAttemptsWithoutAHost)
{
    Open(HostClient);
    scene->GetAddressBox()->setText(QStringLiteral("127.0.0.1"));
    scene->GetConnectButton()->click();
    // Five refused attempts take a while on a busy machine under the sanitizers.
    ASSERT_TRUE(WaitUntil([this] { return !scene->GetSubMessageBar()->GetText().isEmpty(); }, 20000));
    EXPECT_EQ(scene->GetSubMessageBar()->GetText(), CGUICore::GetErrorMessage(NetCode::ConnectFailed));
    EXPECT_EQ(scene->GetState(), ConnectState);
    EXPECT_FALSE(sequence->GetConnectionTimer().isActive());
}

TEST_F(NetworkClientTest, APlayerInvitedAsAudienceWatches)
{
    Answer(18);
    ASSERT_TRUE(WaitUntil([this] { return sequence->IsStepPending(); }));
    EXPECT_EQ(control->GetUnitFactory()->GetLocalUnit()->GetUnitType(), UnitWatching);
    EXPECT_TRUE(scene->GetMessageBar()->GetText().startsWith(
        QStringLiteral("This server refused a request for battle with you.\nThe server invited you")));
}

TEST_F(NetworkClientTest, TheHostsCancelMakesTheRowSelectableAgain)
{
    const EntryMessage entry = Answer(16);
    ASSERT_TRUE(WaitUntil([this] { return sequence->GetBattleDataTimer().isActive(); }));
    ASSERT_TRUE(
        host.SendMessageToSocket(host.FindSocket(entry.Sender.HostId), MakeMessage(LanCode::Declined)));
    ASSERT_TRUE(WaitUntil([this] { return scene->FindRow(0x4242)->IsSelectable(); }));
    EXPECT_FALSE(sequence->GetBattleDataTimer().isActive());
    EXPECT_EQ(scene->GetState(), DisconnectState);
}

TEST_F(NetworkClientTest, LeavingDuringTheWaitDropsTheLoadingStep)
{
    Answer(16);
    ASSERT_TRUE(WaitUntil([this] { return sequence->IsStepPending(); }));
    // "Disconnect" while the loading waits.
    scene->GetConnectButton()->click();
    EXPECT_FALSE(sequence->IsStepPending());
    ASSERT_TRUE(WaitUntilTimersIdle(sequence));
    EXPECT_FALSE(sequence->GetBattleDataTimer().isActive());
    EXPECT_EQ(scene->GetState(), ConnectState);
}

TEST_F(NetworkClientTest, DetectionListsTheHostsThatAnswerOnly)
{
    Open(HostClient);
    scene->GetDetectButton()->click();
    ASSERT_TRUE(sequence->GetDetectionTimer().isActive());
    EXPECT_EQ(scene->GetMessageBar()->GetText(), QStringLiteral("Now detecting servers automatically..."));
    // Another client's request and a host's announcement.
    EntryMessage request(LanCode::HostSearch);
    request.Sender = Profile(L"Other", HostClient, 0x77);
    EntryMessage announcement(LanCode::HostSearch);
    announcement.SecondCode = LanCode::BattleData;
    announcement.Sender = hostProfile;
    announcement.Rules = Rules()->GetInfo();
    for (const EntryMessage* message : {&request, &announcement}) {
        const Packet packet = CPacketConverter::GetInstance().Encode(*message);
        ASSERT_TRUE(CUdpModule::SendTo("127.0.0.1", port, packet.data(), packet.size()));
    }
    ASSERT_TRUE(WaitUntil([this] { return !sequence->GetDetectionTimer().isActive(); }));
    ASSERT_EQ(scene->GetRows().size(), 1U);
    EXPECT_EQ(scene->GetRows()[0].first, 0x4242U);
    EXPECT_EQ(scene->GetRows()[0].second->GetProfile()->Address, "127.0.0.1");
    EXPECT_TRUE(scene->GetMessageBar()->GetText().startsWith(QStringLiteral("The server has been found.")));
    ShootWindow(QStringLiteral("network-connection-client"));
}

TEST_F(NetworkClientTest, AnAnswerThatComesAfterTheDetectionListsNoHost)
{
    Open(HostClient);
    scene->GetDetectButton()->click();
    ASSERT_TRUE(WaitUntil([this] { return !sequence->GetDetectionTimer().isActive(); }));
    EXPECT_FALSE(sequence->GetUdp()->IsOpen());
    EXPECT_EQ(CountListeners(port), 0);
    // A host that answers late, then quits.
    EntryMessage announcement(LanCode::HostSearch);
    announcement.SecondCode = LanCode::BattleData;
    announcement.Sender = hostProfile;
    const Packet packet = CPacketConverter::GetInstance().Encode(announcement);
    CUdpModule::SendTo("127.0.0.1", port, packet.data(), packet.size(), "127.0.0.8");
    scene->GetDetectButton()->click();
    ASSERT_TRUE(WaitUntil([this] { return !sequence->GetDetectionTimer().isActive(); }));
    EXPECT_TRUE(scene->GetRows().empty());
    EXPECT_TRUE(
        scene->GetMessageBar()->GetText().startsWith(QStringLiteral("The server has not been found.")));
}

TEST_F(NetworkClientTest, DetectionListensOnTheClientsOwnAddressWhenOneIsGiven)
{
    qputenv(CNetworkConnectionSequence::ClientAddressVariable, "127.0.0.7");
    Open(HostClient);
    qunsetenv(CNetworkConnectionSequence::ClientAddressVariable);
    scene->GetDetectButton()->click();
    ASSERT_TRUE(sequence->GetDetectionTimer().isActive());
    // An answer to this machine's other address is not for this client.
    struct Case {
        const char* from;
        const char* to;
        std::uint64_t hostId;
    };
    for (const Case& c : {Case{"127.0.0.8", "127.0.0.1", 0x81}, Case{"127.0.0.9", "127.0.0.7", 0x82}}) {
        EntryMessage announcement(LanCode::HostSearch);
        announcement.SecondCode = LanCode::BattleData;
        announcement.Sender = Profile(L"Host" + std::to_wstring(c.hostId), HostServer, c.hostId);
        const Packet packet = CPacketConverter::GetInstance().Encode(announcement);
        ASSERT_TRUE(CUdpModule::SendTo(c.to, port, packet.data(), packet.size(), c.from));
    }
    ASSERT_TRUE(WaitUntil([this] { return !sequence->GetDetectionTimer().isActive(); }));
    ASSERT_EQ(scene->GetRows().size(), 1U);
    EXPECT_EQ(scene->GetRows()[0].first, 0x82U);
}

TEST_F(NetworkClientTest, DetectionFindsTheHostUnderAFloodOfDatagramsAtItsPort)
{
    // The client's own poll, whose pace the flood is measured against.
    const ScopedTimeScale scale(1.0);
    qputenv(CNetworkConnectionSequence::ClientAddressVariable, "127.0.0.7");
    Open(HostClient);
    qunsetenv(CNetworkConnectionSequence::ClientAddressVariable);
    // A host on a thread of its own answers every request from the client,
    // at its next poll as the host's screen does.
    EntryMessage announcement(LanCode::HostSearch);
    announcement.SecondCode = LanCode::BattleData;
    announcement.Sender = hostProfile;
    announcement.Rules = Rules()->GetInfo();
    const Packet packet = CPacketConverter::GetInstance().Encode(announcement);
    const int hostSocket = OpenDatagramListener(port);
    ASSERT_GE(hostSocket, 0);
    std::atomic<bool> stop{false};
    std::atomic<int> requests{0};
    std::thread answering([&] {
        while (!stop) {
            std::string bytes;
            std::string sender;
            if (!WaitReadable(hostSocket, std::chrono::milliseconds(10)) ||
                ReceiveDatagram(hostSocket, bytes, sender) != NetCode::ReadComplete || sender != "127.0.0.7")
                continue;
            ++requests;
            // A real host answers at its next poll, not at once: the pacing is the point.
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            SendDatagram(sender, port, packet.data(), packet.size(), "127.0.0.1");
        }
    });
    {
        // Ten thousand a second for ten seconds at most; over when the test is.
        const DatagramFlood flood("127.0.0.9", "127.0.0.7", port, 10000, 100000);
        ASSERT_TRUE(WaitAmidTraffic([&] { return flood.CountSent() >= 2000; }, 5000));
        scene->GetDetectButton()->click();
        EXPECT_TRUE(WaitAmidTraffic([this] { return !scene->GetRows().empty(); }, 6000))
            << requests << " requests answered";
    }
    stop = true;
    answering.join();
    CloseSocket(hostSocket);
    ASSERT_EQ(scene->GetRows().size(), 1U);
    EXPECT_EQ(scene->GetRows()[0].first, 0x4242U);
    EXPECT_GT(sequence->GetUdp()->CountIgnored(), 0U);
}

TEST_F(NetworkClientTest, DetectionWithoutHostsSaysSo)
{
    Open(HostClient);
    scene->GetDetectButton()->click();
    ASSERT_TRUE(WaitUntil([this] { return !sequence->GetDetectionTimer().isActive(); }));
    EXPECT_TRUE(scene->GetRows().empty());
    EXPECT_TRUE(
        scene->GetMessageBar()->GetText().startsWith(QStringLiteral("The server has not been found.")));
}

} // namespace
} // namespace Marevane::Testing
