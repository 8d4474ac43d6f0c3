// The host's half of the connection screen against scripted loopback
// clients: admission, listing, confirmation and the battle data.
#include "tests/screens/kit/ViewInput.h"
#include "tests/screens/network/NetworkTestSupport.h"
#include "tests/screens/setup/SystemConfigFromMenu.h"

#include "gui/SelectionList.h"
#include "model/Board.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "model/texts/MessageTexts.h"
#include "tests/screens/kit/ScreenRender.h"

#include <QPointer>
#include <QTimer>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <utility>

namespace Marevane::Testing {
namespace {

class NetworkServerTest : public NetworkScreenTest {
  protected:
    // The screen listening and one player "Guest" from 127.0.0.2, listed.
    void EnterGuest(CSocketTcpClient& guest)
    {
        Open(HostServer);
        ASSERT_NO_FATAL_FAILURE(Listen());
        ASSERT_TRUE(Enter(guest, "127.0.0.2", Profile(L"Guest", HostClient, guestId), Rules()->GetInfo()));
        ASSERT_EQ(NextCode(guest), 15U);
        ASSERT_TRUE(WaitUntil([this] { return scene->FindRow(guestId) != nullptr; }));
    }
    // The guest's request for the battle: its copy of the host's answer, 26.
    static bool Request(CSocketTcpClient& guest, MessageCode code = LanCode::Accepted)
    {
        EntryMessage request = guest.GetReceivedData().Entry;
        request.Code = code;
        return guest.Send(CPacketConverter::GetInstance().Encode(request));
    }

    const std::uint64_t guestId = 0x1234;
};

TEST_F(NetworkServerTest, AcceptsListsConfirmsAndSendsTheBattleData)
{
    CSocketTcpClient guest;
    ASSERT_NO_FATAL_FAILURE(EnterGuest(guest));
    EXPECT_EQ(guest.GetReceivedData().Entry.SecondCode, 16U);
    EXPECT_EQ(guest.GetReceivedData().Entry.Sender.Name, L"Host");
    const CConnectionListItem* row = scene->FindRow(guestId);
    EXPECT_TRUE(RowText(*row).startsWith(QStringLiteral("Player:  Guest Host:  Client Command:  Manual "
                                                        "IP Address:  127.0.0.2")));
    EXPECT_TRUE(RowText(*row).endsWith(QStringLiteral("Rule Condition:  Match")));
    EXPECT_EQ(sequence->GetEnteredClients().count(guestId), 1U);

    scene->FindRow(guestId)->GetSelectButton()->click();
    EXPECT_EQ(scene->GetState(), CancelState);
    EXPECT_TRUE(sequence->GetConfirmationTimer().isActive());
    ASSERT_TRUE(Request(guest));
    ASSERT_EQ(NextCode(guest), 16U);
    ASSERT_EQ(NextCode(guest), 23U);
    const EntryMessage data = guest.GetReceivedData().Entry;
    EXPECT_EQ(data.Rules.Map.Size.x, Rules()->GetInfo().Map.Size.x);
    std::wstring board;
    control->GetBoard()->ToText(board);
    EXPECT_EQ(data.Text, board);
    ASSERT_EQ(data.Units.size(), 2U);
    // The rival's place now holds the guest.
    EXPECT_EQ(data.Units[1].Name, L"Guest");
    EXPECT_EQ(data.Units[1].HostId, guestId);
    EXPECT_EQ(scene->GetState(), CompleteState);
    EXPECT_FALSE(scene->GetConnectButton()->isEnabled());
    EXPECT_TRUE(WaitForType(SequenceType::FleetFormation));
    // Nobody is admitted or answered past the connection screen.
    EXPECT_FALSE(control->GetTcpServer()->IsListening());
    EXPECT_EQ(CountListeners(port), 0);
}

// Holds back the screen's delayed steps (the send of the battle data, the
// leave after it) until the test lets one through: on a loaded machine a
// step that came due while the test was elsewhere would otherwise run
// before the test is ready for it.
class StepHold : public QObject {
  public:
    explicit StepHold(const QTimer& step) : m_step(&step)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~StepHold() override { QCoreApplication::instance()->removeEventFilter(this); }
    StepHold(const StepHold&) = delete;
    StepHold& operator=(const StepHold&) = delete;

    // The next step due runs; the one after it is held again.
    void LetNextThrough() { m_isNextLetThrough = true; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_step.data() || event->type() != QEvent::Timer) return false;
        // A held single shot ticks again.
        return !std::exchange(m_isNextLetThrough, false);
    }

  private:
    QPointer<const QTimer> m_step;
    bool m_isNextLetThrough = false;
};

// The data sent, the host's screen waits a moment before fleet formation.
// System Config opened from the menu in that moment: the screen's leave
// waits for it, and fleet formation comes as Config closes, where the
// guest already is, rather than the screen coming back done, with every
// button off.
TEST_F(NetworkServerTest, SystemConfigOpenedAsTheDataGoesOutLeadsOnToFleetFormationWhenClosed)
{
    CSocketTcpClient guest;
    ASSERT_NO_FATAL_FAILURE(EnterGuest(guest));
    StepHold hold(sequence->GetStepTimer());
    const std::optional<QPointF> select = SceneCentre(scene->FindRow(guestId)->GetSelectButton());
    ASSERT_TRUE(select.has_value());
    ClickInView(scene->GetView(), *select);
    ASSERT_TRUE(Request(guest));
    ASSERT_EQ(NextCode(guest), 16U);
    // The data goes out; the leave after it waits until Config is on view.
    hold.LetNextThrough();
    ASSERT_EQ(NextCode(guest), 23U);
    ASSERT_EQ(scene->GetState(), CompleteState);
    ASSERT_TRUE(sequence->IsStepPending());
    // The screen below asks to leave while Config is on view.
    ExpectTheChangeToWaitForConfig(
        *control, sequence,
        [&] {
            if (!sequence->IsStepPending()) return true;
            // Looked at once Config is on view: the leave comes due under it.
            hold.LetNextThrough();
            return false;
        },
        SequenceType::FleetFormation);
}

TEST_F(NetworkServerTest, AnswersEachKindOfEntry)
{
    Open(HostServer);
    ASSERT_NO_FATAL_FAILURE(Listen());
    Rules()->GetInfo().IsTeamVersus = false; // no audience
    GameEditInfo otherRules = Rules()->GetInfo();
    otherRules.Map.Size = MapPos(9, 9);
    struct Case {
        const char* what;
        std::wstring name;
        std::uint32_t type;
        const GameEditInfo* rules;
        MessageCode code;
        MessageCode second;
        const char* rowRule; // the row's rule line; none when refused
    };
    const Case cases[] = {
        {"mismatched rules", L"Mismatch", UnitManual, &otherRules, 15, 24, "Mismatch"},
        {"name too long", L"ABCDEFGHIJKLMNOPQR", UnitManual, &Rules()->GetInfo(), 17, 121, nullptr},
        {"name of the host", L"Host", UnitManual, &Rules()->GetInfo(), 17, 122, nullptr},
        {"audience not permitted", L"Watcher", UnitWatching, &Rules()->GetInfo(), 17, 22, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSocketTcpClient client;
        const std::uint64_t id = 0x500 + static_cast<std::uint64_t>(n);
        const std::string source = "127.0.0." + std::to_string(10 + n++);
        ASSERT_TRUE(Enter(client, source, Profile(c.name, HostClient, id, c.type), *c.rules));
        ASSERT_EQ(NextCode(client), c.code);
        EXPECT_EQ(client.GetReceivedData().Entry.SecondCode, c.second);
        if (c.rowRule != nullptr) {
            ASSERT_TRUE(WaitUntil([&] { return scene->FindRow(id) != nullptr; }));
            EXPECT_TRUE(RowText(*scene->FindRow(id)).endsWith(QString::fromLatin1(c.rowRule)));
        } else {
            Settle();
            EXPECT_EQ(scene->FindRow(id), nullptr);
        }
    }
    EXPECT_TRUE(scene->GetSubMessageBar()->GetText().startsWith(
                    QStringLiteral("Entry from the client has been rejected.")) ||
                scene->GetSubMessageBar()->GetText().isEmpty());
}

// A watcher the host takes none of is refused while a player waits to be
// selected. The host reads why, as it does for its other refusals; the
// Cancel shown under the notice of the watcher's connection goes with that
// notice, and neither a click where it stood nor the keys close the
// player's connection.
TEST_F(NetworkServerTest, ARefusedWatcherLeavesNoCancelBehindItsNotice)
{
    // Slow enough that the Cancel can be seen standing.
    const ScopedTimeScale scale(0.25);
    CSocketTcpClient guest;
    ASSERT_NO_FATAL_FAILURE(EnterGuest(guest));
    Rules()->GetInfo().IsTeamVersus = false; // no audience
    const CConfirmationItem* cancel = scene->GetCancelItem();
    ASSERT_FALSE(cancel->isVisible());

    CSocketTcpClient watcher;
    ASSERT_TRUE(
        Enter(watcher, "127.0.0.3", Profile(L"Watcher", HostClient, 0x77, UnitWatching), Rules()->GetInfo()));
    QPointF cancelAt;
    ASSERT_TRUE(WaitUntil([&] {
        if (cancel->isVisible()) cancelAt = cancel->GetRows().front()->sceneBoundingRect().center();
        return cancel->isVisible();
    }));
    ASSERT_EQ(NextCode(watcher), 17U);
    EXPECT_EQ(watcher.GetReceivedData().Entry.SecondCode, LanCode::WatchingProhibited);
    const QString told = QStringLiteral("Entry from the client has been rejected.\n") +
                         CGUICore::GetErrorMessage(LanCode::WatchingProhibited);
    EXPECT_TRUE(WaitUntil([&] { return scene->GetSubMessageBar()->GetText() == told; }))
        << scene->GetSubMessageBar()->GetText().toStdString();

    ASSERT_TRUE(WaitUntil([this] { return !scene->GetMessageBar()->isVisible(); }));
    EXPECT_FALSE(cancel->isVisible());
    // The keys went to the row that waits.
    EXPECT_TRUE(scene->FindRow(guestId)->GetSelectButton()->hasFocus());
    ClickInView(scene->GetView(), cancelAt);
    EXPECT_EQ(scene->GetState(), DisconnectState);
    ASSERT_NE(scene->FindRow(guestId), nullptr);

    // The player is still there to be selected, and goes on to the battle.
    const std::optional<QPointF> select = SceneCentre(scene->FindRow(guestId)->GetSelectButton());
    ASSERT_TRUE(select.has_value());
    ClickInView(scene->GetView(), *select);
    EXPECT_EQ(scene->GetState(), CancelState);
    ASSERT_TRUE(Request(guest));
    ASSERT_EQ(NextCode(guest), 16U);
    ASSERT_EQ(NextCode(guest), 23U);
    EXPECT_TRUE(WaitForType(SequenceType::FleetFormation));
}

TEST_F(NetworkServerTest, CancelInTheWaitBeforeTheDataSendsNoData)
{
    CSocketTcpClient guest;
    ASSERT_NO_FATAL_FAILURE(EnterGuest(guest));
    scene->FindRow(guestId)->GetSelectButton()->click();
    ASSERT_TRUE(Request(guest));
    ASSERT_EQ(NextCode(guest), 16U);
    ASSERT_TRUE(sequence->IsStepPending());
    scene->GetConnectButton()->click(); // reads "Cancel"
    EXPECT_FALSE(sequence->IsStepPending());
    EXPECT_EQ(NextCode(guest), 33U);
    EXPECT_NE(NextCode(guest, ScaledMs(5000)), 23U);
    EXPECT_EQ(scene->GetState(), DisconnectState);
    EXPECT_TRUE(scene->FindRow(guestId)->IsSelectable());
    EXPECT_EQ(Current(), sequence);
}

TEST_F(NetworkServerTest, AClientThatRefusesIsToldAndDropped)
{
    CSocketTcpClient guest;
    ASSERT_NO_FATAL_FAILURE(EnterGuest(guest));
    scene->FindRow(guestId)->GetSelectButton()->click();
    ASSERT_TRUE(Request(guest, 27));
    ASSERT_EQ(NextCode(guest), 17U);
    EXPECT_EQ(guest.GetReceivedData().Entry.SecondCode, 24U);
    ASSERT_TRUE(WaitUntil([this] { return scene->GetRows().empty(); }));
    EXPECT_EQ(scene->GetState(), ConnectState);
    EXPECT_FALSE(sequence->GetConfirmationTimer().isActive());
}

TEST_F(NetworkServerTest, AClientThatLeavesIsRemovedAndTheScreenGoesIdle)
{
    CSocketTcpClient guest;
    ASSERT_NO_FATAL_FAILURE(EnterGuest(guest));
    scene->FindRow(guestId)->GetSelectButton()->click();
    guest.Disconnect();
    ASSERT_TRUE(WaitUntil([this] { return scene->GetRows().empty(); }));
    EXPECT_EQ(scene->GetState(), ConnectState);
    EXPECT_FALSE(sequence->GetConnectionTimer().isActive());
    EXPECT_FALSE(sequence->GetConfirmationTimer().isActive());
    EXPECT_TRUE(sequence->GetSelectedPlayers().empty());
}

TEST_F(NetworkServerTest, AClientThatLeavesBeforeItIsSelectedIsDroppedAndMayEnterAgainAtOnce)
{
    Open(HostServer);
    ASSERT_NO_FATAL_FAILURE(Listen());
    auto guest = std::make_unique<CSocketTcpClient>();
    const UnitProfile profile = Profile(L"Guest", HostClient, guestId);
    ASSERT_TRUE(Enter(*guest, "127.0.0.2", profile, Rules()->GetInfo()));
    ASSERT_EQ(NextCode(*guest), 15U);
    ASSERT_TRUE(WaitUntil([this] { return scene->FindRow(guestId) != nullptr; }));
    // It says goodbye, or its program dies without a word.
    for (const bool saysGoodbye : {true, false}) {
        SCOPED_TRACE(saysGoodbye ? "disconnected" : "killed");
        if (saysGoodbye)
            guest->Disconnect();
        else
            ShutdownSocket(guest->GetSocket());
        ASSERT_TRUE(WaitUntil([this] { return scene->FindRow(guestId) == nullptr; }, 2000));
        EXPECT_TRUE(sequence->GetEnteredClients().empty());
        // The host still waits for entries.
        EXPECT_TRUE(sequence->GetConnectionTimer().isActive());
        EXPECT_EQ(scene->GetState(), DisconnectState);
        // The same machine and name come back at once.
        guest = std::make_unique<CSocketTcpClient>();
        ASSERT_TRUE(Enter(*guest, "127.0.0.2", profile, Rules()->GetInfo()));
        ASSERT_EQ(NextCode(*guest), 15U);
        EXPECT_EQ(guest->GetReceivedData().Entry.SecondCode, 16U);
        ASSERT_TRUE(WaitUntil([this] { return scene->FindRow(guestId) != nullptr; }));
        EXPECT_EQ(scene->GetRows().size(), 1U);
    }
}

TEST_F(NetworkServerTest, ANameGivenUpByACancelledSelectionIsFreeAgain)
{
    CSocketTcpClient guest;
    ASSERT_NO_FATAL_FAILURE(EnterGuest(guest));
    scene->FindRow(guestId)->GetSelectButton()->click();
    ASSERT_TRUE(Request(guest));
    ASSERT_EQ(NextCode(guest), 16U);
    // The guest held the rival's place while the data waited; the host
    // cancels, then closes and waits again.
    scene->GetConnectButton()->click(); // "Cancel"
    ASSERT_EQ(NextCode(guest), 33U);
    scene->GetConnectButton()->click(); // "Disconnect"
    ASSERT_EQ(NextCode(guest), 4U);
    ASSERT_TRUE(WaitUntil([this] { return !control->GetTcpServer()->IsListening(); }));
    ASSERT_NO_FATAL_FAILURE(Listen());
    CSocketTcpClient another;
    ASSERT_TRUE(Enter(another, "127.0.0.3", Profile(L"Guest", HostClient, 0x4321), Rules()->GetInfo()));
    ASSERT_EQ(NextCode(another), 15U);
    EXPECT_EQ(another.GetReceivedData().Entry.SecondCode, 16U);
}

TEST_F(NetworkServerTest, DiscoveryIsAnsweredWhileAConnectionWaitsForItsEntry)
{
    Open(HostServer);
    ASSERT_NO_FATAL_FAILURE(Listen());
    // A peer that connects and says nothing.
    CSocketTcpClient silent;
    silent.SetAddress("127.0.0.1");
    silent.SetPort(port);
    silent.SetLocalAddress("127.0.0.5");
    ASSERT_TRUE(silent.Connect());
    ASSERT_EQ(NextCode(silent), 1U);
    ASSERT_TRUE(WaitUntil([this] { return control->GetTcpServer()->CountWaitingConnections() == 1; }));
    const std::optional<EntryMessage> answer = Detect("127.0.0.6", port);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->Code, LanCode::HostSearch);
    EXPECT_EQ(answer->Sender.Name, L"Host");
}

TEST_F(NetworkServerTest, AConnectionThatWaitsForItsEntryIsToldOfOnce)
{
    // Slow enough that each notice can be seen standing.
    const ScopedTimeScale scale(0.25);
    Open(HostServer);
    ASSERT_NO_FATAL_FAILURE(Listen());
    const CNotificationBar* bar = scene->GetMessageBar();
    const QString idle = QStringLiteral("Now waiting for connection from clients...");
    ASSERT_TRUE(WaitUntil([&] { return bar->isVisible() && bar->GetText() == idle; }));
    // What the bar shows from now on, each change once.
    QStringList shown;
    auto watch = [&] {
        const QString now = bar->isVisible() ? bar->GetText() : QString();
        if (now != idle && (shown.isEmpty() || shown.back() != now)) shown << now;
    };
    CSocketTcpClient silent;
    silent.SetAddress("127.0.0.1");
    silent.SetPort(port);
    silent.SetLocalAddress("127.0.0.5");
    ASSERT_TRUE(silent.Connect());
    // The notices stand their time and go, though the connection still waits.
    EXPECT_TRUE(WaitUntil([&] {
        watch();
        return shown.size() >= 3 && shown.back().isEmpty();
    }));
    EXPECT_FALSE(WaitUntil(
        [&] {
            watch();
            return bar->isVisible();
        },
        ScaledMs(ScreenTiming::FailureNotice)));
    EXPECT_EQ(shown, QStringList({QStringLiteral("Server accepted the connection from a client."),
                                  QStringLiteral("Now waiting for entry from clients..."), QString()}));
    EXPECT_EQ(control->GetTcpServer()->CountWaitingConnections(), 1U);
}

TEST_F(NetworkServerTest, TheHostIsFoundUnderAFloodOfDatagramsAtItsPort)
{
    // The host's own poll, whose pace the flood is measured against.
    const ScopedTimeScale scale(1.0);
    Open(HostServer);
    ASSERT_NO_FATAL_FAILURE(Listen());
    // Ten thousand a second for ten seconds at most; over when the test is.
    // At most 256 ahead of the host's reads, a fraction of its socket's room.
    DatagramFlood flood("127.0.0.9", "127.0.0.1", port, 10000, 100000, 1000, 256);
    QTimer taken;
    QObject::connect(&taken, &QTimer::timeout, [&] { flood.Taken(sequence->GetUdp()->CountIgnored()); });
    taken.start(1);
    ASSERT_TRUE(WaitAmidTraffic([&] { return flood.CountSent() >= 2000; }, 5000));
    for (int attempt = 0; attempt < 8; ++attempt) {
        SCOPED_TRACE(attempt);
        const std::optional<EntryMessage> answer = Detect("127.0.0.6", port, 3000);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->Sender.Name, L"Host");
    }
}

TEST_F(NetworkServerTest, TheHostAnnouncesAndShowsThePortItListensOn)
{
    Open(HostServer);
    ASSERT_NO_FATAL_FAILURE(Listen());
    const std::optional<EntryMessage> answer = Detect("127.0.0.6", port);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->Sender.Port, port);
    EXPECT_TRUE(RowText(*scene->GetLocalRow()).contains(QString::number(port)))
        << RowText(*scene->GetLocalRow()).toStdString();
}

TEST_F(NetworkServerTest, DiscoveryMovesWithThePortAfterADisconnect)
{
    Open(HostServer);
    ASSERT_NO_FATAL_FAILURE(Listen());
    scene->GetConnectButton()->click(); // "Disconnect"
    ASSERT_TRUE(WaitUntil([this] { return !control->GetTcpServer()->IsListening(); }));
    const std::uint16_t first = port;
    std::uint16_t second = FreePort();
    while (second == first) second = FreePort();
    scene->GetPortBox()->setValue(second);
    ASSERT_NO_FATAL_FAILURE(Listen());
    EXPECT_TRUE(Detect("127.0.0.6", second).has_value());
    EXPECT_FALSE(Detect("127.0.0.6", first, ScaledMs(1000)).has_value());
    EXPECT_EQ(CountListeners(first), 0);
}

TEST_F(NetworkServerTest, TheListenerTakesOnlyTheProgramsOwnAddressWhenOneIsGiven)
{
    qputenv(CNetworkConnectionSequence::ClientAddressVariable, "127.0.0.10");
    Open(HostServer);
    qunsetenv(CNetworkConnectionSequence::ClientAddressVariable);
    ASSERT_NO_FATAL_FAILURE(Listen());
    struct Case {
        const char* target;
        MessageCode code;
    };
    for (const Case& c : {Case{"127.0.0.1", NetCode::Disconnected}, Case{"127.0.0.10", 1}}) {
        SCOPED_TRACE(c.target);
        CSocketTcpClient client;
        client.SetAddress(c.target);
        client.SetPort(port);
        client.SetLocalAddress("127.0.0.2");
        ASSERT_TRUE(client.Connect());
        EXPECT_EQ(NextCode(client), c.code);
    }
}

TEST_F(NetworkServerTest, AnEnteredClientThatLeavesUnselectedIsNoticed)
{
    // Two players are needed; the first is selected, the second leaves.
    Open(HostServer, UnitManual, 2);
    ASSERT_NO_FATAL_FAILURE(Listen());
    CSocketTcpClient first;
    CSocketTcpClient second;
    ASSERT_TRUE(Enter(first, "127.0.0.2", Profile(L"First", HostClient, 0x71), Rules()->GetInfo()));
    ASSERT_EQ(NextCode(first), 15U);
    ASSERT_TRUE(Enter(second, "127.0.0.3", Profile(L"Second", HostClient, 0x72), Rules()->GetInfo()));
    ASSERT_EQ(NextCode(second), 15U);
    ASSERT_TRUE(WaitUntil([this] { return scene->GetRows().size() == 2; }));
    scene->FindRow(0x71)->GetSelectButton()->click();
    // One selection of two: nothing is asked yet.
    EXPECT_FALSE(sequence->GetConfirmationTimer().isActive());
    scene->FindRow(0x72)->GetSelectButton()->click();
    EXPECT_TRUE(sequence->GetConfirmationTimer().isActive());
    second.Disconnect();
    ASSERT_TRUE(WaitUntil([this] { return scene->FindRow(0x72) == nullptr; }));
    EXPECT_NE(scene->FindRow(0x71), nullptr);
    EXPECT_TRUE(scene->GetMessageBar()->GetText().contains(QStringLiteral("Second")));
}

// A name refused for its characters: the client gets the code the protocol
// has for a name that cannot be used; the host reads the real reason.
TEST_F(NetworkServerTest, ANameRefusedForItsCharactersIsReportedByItsReason)
{
    Open(HostServer);
    ASSERT_NO_FATAL_FAILURE(Listen());
    const QString rejected = QStringLiteral("Entry from the client has been rejected.\n");
    const QString characters = QStringLiteral("The player name holds a character that cannot be used\n(a "
                                              "control, text-direction or invisible character).");
    const QString length = QStringLiteral("The length of your player name is invalid.");
    const QString blank = QStringLiteral("The player name shows nothing\n(only spaces or blank characters).");
    // Reasons alternate, so each row's text is its own.
    const struct {
        std::wstring name;
        QString reason;
    } table[] = {
        {L"Guest\x1b[2J", characters},    {L"ABCDEFGHIJKLMNOPQR", length},
        {L"\u202E!tseuG", characters},    {L"", length},
        {L"Gu\u200Best", characters},     {L"\u3164\u2800", blank},
        {L"Guest\u2060", characters},     {std::wstring(9, static_cast<wchar_t>(0x1F6A2)), length},
        {L"Guest\U000E0041", characters},
    };
    std::uint64_t id = 0x900;
    for (const auto& row : table) {
        SCOPED_TRACE(row.reason.toStdString());
        CSocketTcpClient client;
        ASSERT_TRUE(Enter(client, "127.0.0.2", Profile(row.name, HostClient, ++id), Rules()->GetInfo()));
        ASSERT_EQ(NextCode(client), 17U);
        EXPECT_EQ(client.GetReceivedData().Entry.SecondCode, 121U);
        ASSERT_TRUE(WaitUntil([&] { return scene->GetSubMessageBar()->GetText() == rejected + row.reason; }))
            << scene->GetSubMessageBar()->GetText().toStdString();
        EXPECT_EQ(scene->FindRow(id), nullptr);
    }
}

TEST_F(NetworkServerTest, TheScreenAsAPlayerSeesIt)
{
    Open(HostServer, UnitManual, 2);
    ASSERT_NO_FATAL_FAILURE(Listen());
    CSocketTcpClient first;
    CSocketTcpClient second;
    GameEditInfo otherRules = Rules()->GetInfo();
    otherRules.Map.Size = MapPos(7, 8);
    ASSERT_TRUE(Enter(first, "127.0.0.2", Profile(L"Guest", HostClient, 0x81), Rules()->GetInfo()));
    ASSERT_TRUE(Enter(second, "127.0.0.3", Profile(L"Visitor", HostClient, 0x82), otherRules));
    ASSERT_TRUE(WaitUntil([this] { return scene->GetRows().size() == 2; }));
    Settle();
    // The notice of the last entry would cover the rows.
    scene->GetMessageBar()->Hide();
    const QImage picture = ShootWindow(QStringLiteral("network-connection-host"));
    EXPECT_FALSE(picture.isNull());
    SaveScreenRender(*scene, QStringLiteral("network/network-connection-scene"));
}

} // namespace
} // namespace Marevane::Testing
