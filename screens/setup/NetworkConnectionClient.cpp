// A client's half of the connection flow, the audience's included.
#include "gui/ScreenTiming.h"
#include "model/Board.h"
#include "model/Errors.h"
#include "model/GameEdit.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "model/ScreenCodes.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "model/texts/MessageTexts.h"
#include "net/PacketConverter.h"
#include "net/PosixSocket.h"
#include "net/SocketTcpClient.h"
#include "net/UdpNetwork.h"
#include "screens/setup/NetworkConnectionSequence.h"

#include <chrono>
#include <exception>

namespace Marevane {

namespace {

// An attempt to connect lasts this long before it is made again.
constexpr int AttemptMs = 2000;
// Counted after the first attempt, so a client that never comes alive gets five attempts in all
// before the failure is shown.
constexpr int MaxRetries = 4;
// Detection requests go out every this many ticks while no host is listed,
// and detection ends after this long.
constexpr int RequestTicks = 15;
// Detection goes on while the ticks times Poll stay within this value.
constexpr int DetectionMs = 5000;
// How long one detection tick may spend reading the answers waiting.
constexpr std::chrono::milliseconds AnswersBudget{10};

} // namespace

void CNetworkConnectionSequence::ClientStartConnecting()
{
    // Nothing happens while an attempt is already running or when there is no client; the tick
    // count restarts with each new attempt.
    if (m_connectionTimer.isActive() || m_client == nullptr) return;
    m_client->Connect();
    m_connectionTicks = 0;
    m_connectionTimer.start();
}

void CNetworkConnectionSequence::ClientWaitForConnection()
{
    if (m_client == nullptr) return;
    // The length of one attempt in ticks: AttemptMs divided by the fast poll interval, rounded
    // down.
    const int attemptTicks = AttemptMs / ScreenTiming::FastPoll;
    m_scene->ShowConnectionMessage(tr("Now connecting to server. Please wait a while..."), 0);
    // Once the client is alive, both counters are cleared, and every later tick reads its answers.
    if (m_client->IsAlive()) {
        m_connectionTicks = 0;
        m_connectionRetries = 0;
        m_isConnected = true;
        HandleAnswers();
        return;
    }
    // After a connection was seen, a dead client skips the rest of the attempt and goes straight
    // to a retry.
    if (m_connectionTicks < attemptTicks && !m_isConnected) {
        ++m_connectionTicks;
        return;
    }
    m_connectionTicks = 0;
    m_isConnected = false;
    if (m_connectionRetries < MaxRetries) {
        ++m_connectionRetries;
        // A retry drops the old connection before opening a new one.
        m_client->Disconnect();
        m_client->Connect();
        return;
    }
    m_connectionRetries = 0;
    // The last retry has failed: the error is shown and the flow goes back to the connect step.
    CloseConnection(CGUICore::GetErrorMessage(NetCode::ConnectFailed));
    BackToConnect();
}

void CNetworkConnectionSequence::HandleAnswers()
{
    // Reads from TCP while the client is alive, and from UDP otherwise.
    const bool overTcp = IsClientAlive(m_client);
    MessageCode code = overTcp ? m_client->Receive() : m_udp->Receive();
    // ReadComplete is replaced by the packet's own code, and any other result passes through as it
    // is; UDP with no data gives 0, which the switch ignores.
    if (code == NetCode::ReadComplete) {
        if (overTcp) {
            code = m_client->GetReceivedData().Code;
        } else {
            const ReceivedData* data = m_udp->GetLastData();
            code = data != nullptr ? data->Code : 0;
        }
    }
    HandleAnswer(code, overTcp);
}

void CNetworkConnectionSequence::DrainDetectionAnswers()
{
    // Over TCP a single read is made per tick.
    if (IsClientAlive(m_client)) {
        HandleAnswers();
        return;
    }
    // Every answer waiting is read, so that a busy port cannot bury them.
    const auto end = std::chrono::steady_clock::now() + AnswersBudget;
    // The loop stops when the 10 ms budget is spent, when an answer stops detection, or when a
    // read gives neither a packet nor Disconnected.
    do {
        MessageCode code = m_udp->Receive();
        if (code == NetCode::ReadComplete) {
            const ReceivedData* data = m_udp->GetLastData();
            code = data != nullptr ? data->Code : 0;
        } else if (code != NetCode::Disconnected) {
            // ReadNothing, or any other result, ends the drain at once.
            return;
        }
        HandleAnswer(code, false);
    } while (m_detectionTimer.isActive() && std::chrono::steady_clock::now() < end);
}

void CNetworkConnectionSequence::WatchHost()
{
    // Only while nothing else reads the connection: entered, not asking.
    if (m_client == nullptr || !IsClient() || m_heldCode != 0) {
        m_hostWatchTimer.stop();
        return;
    }
    // While another step reads the connection, this tick leaves it alone but keeps watching.
    if (m_connectionTimer.isActive() || m_confirmationTimer.isActive() || m_battleDataTimer.isActive() ||
        IsStepPending())
        return;
    const MessageCode result = m_client->Receive();
    if (result == NetCode::ReadNothing) return;
    const MessageCode code = result == NetCode::ReadComplete ? m_client->GetReceivedData().Code : result;
    if (code == NetCode::ConnectionClosed || code == NetCode::Disconnected) {
        StopAllTimers();
        CloseConnection(tr("The server closed this network connection.\nPlease confirm your settings and "
                           "retry to connect."));
        return;
    }
    // Refusals are handled at once rather than held.
    if (code == NetCode::ConnectRefused || code == LanCode::EntryRefused) {
        HandleAnswer(code, true);
        return;
    }
    // The host may speak first: it makes the clients it did not choose its
    // audience and sends them its invitation and the battle's data at once.
    // The packet waits, unread by anyone else, for the step that asks for
    // it once this side selects the host; the rest stays on the connection.
    m_heldCode = code;
    m_hostWatchTimer.stop();
}

MessageCode CNetworkConnectionSequence::ReceiveFromHost()
{
    // A held code is served first and only once; it is cleared so that the next call reads the
    // connection.
    const MessageCode held = m_heldCode;
    m_heldCode = 0;
    if (held != 0) return held;
    const MessageCode result = m_client->Receive();
    return result == NetCode::ReadComplete ? m_client->GetReceivedData().Code : result;
}

void CNetworkConnectionSequence::HandleAnswer(MessageCode code, bool overTcp)
{
    const CUnit* local = GetMyUnit();
    switch (code) {
    case NetCode::Connected:
        // The entry is sent, and a player who was already accepted only as audience is told so.
        if (SendEntry() && IsLocalPlayer() &&
            m_client->GetReceivedMessage().SecondCode == LanCode::AudienceAccepted) {
            m_scene->ShowMessage(
                tr("Entry from you has been accepted by the server.\nBut you are audience in "
                   "this battle."),
                ScreenTiming::FailureNotice);
        }
        break;
    case NetCode::ConnectRefused:
        StopAllTimers();
        CloseConnection(tr("Network Connection Refused.\nYou are refused to connect by this server.\nPlease "
                           "confirm your settings and retry to connect."));
        break;
    case NetCode::ConnectionClosed:
        StopAllTimers();
        CloseConnection(
            tr("The server closed this network connection.\nPlease confirm your settings and retry "
               "to connect."));
        break;
    case LanCode::HostSearch: {
        const ReceivedData* data = m_udp->GetLastData();
        const std::string* sender = m_udp->GetLastSender();
        // Only UDP announcements of the entry kind that come with a sender are listed; ones from a
        // HostClient origin, or carrying this side's own host id, are skipped.
        if (overTcp || data == nullptr || sender == nullptr || data->Kind != KindEntry) break;
        EntryMessage entry = data->Entry;
        if (entry.Sender.OriginFlag == HostClient) break;
        if (local != nullptr && entry.Sender.HostId == local->GetHostId()) break;
        // The host is reached where its announcement came from.
        entry.Sender.Address = *sender;
        m_scene->Add(entry);
        break;
    }
    case LanCode::EntryAnswer: {
        EntryMessage entry = m_client->GetReceivedData().Entry;
        // The host is reached where this connection went.
        if (!m_client->GetAddress().empty()) entry.Sender.Address = m_client->GetAddress();
        entry.Sender.Port = m_client->GetPort();
        m_scene->Add(entry);
        m_connectionTimer.stop();
        // Until the host is asked, its leaving is noticed here.
        m_heldCode = 0;
        m_hostWatchTimer.start();
        // A pending selection waiting on this signal now sends its request.
        emit Connected();
        m_scene->ShowMessage(tr("Entry from you has been accepted by the server.\nCheck server's data and "
                                "rule settings, then push "
                                "\"Select\" if you want to battle the server.\n\nNotice: The rule settings "
                                "of the server are prior "
                                "to those of the client when there is mismatched condition."),
                             ScreenTiming::LongMessage);
        break;
    }
    case LanCode::EntryRefused: {
        StopAllTimers();
        const ReceivedData* data = overTcp ? &m_client->GetReceivedData() : m_udp->GetLastData();
        // The detail comes from the TCP data or the last UDP data, and is 0 when there is none.
        const MessageCode detail = data != nullptr ? data->GetMessage().SecondCode : 0;
        QString text = CGUICore::GetErrorMessage(LanCode::EntryRefused) + QStringLiteral("\n") +
                       CGUICore::GetErrorMessage(detail);
        if (detail == LanCode::NameLengthInvalid || detail == LanCode::NameTaken)
            text += QStringLiteral("\n") + tr("Please change your name.");
        CloseConnection(text);
        break;
    }
    case NetCode::InvalidPacket:
        // An invalid packet is answered by sending the entry again.
        SendEntry();
        break;
    case NetCode::Disconnected:
        StopAllTimers();
        CloseConnection(CGUICore::GetErrorMessage(NetCode::Disconnected));
        break;
    case NetCode::IncompatiblePacket:
        // An incompatible packet over UDP is ignored, since it comes from detection traffic.
        if (overTcp) {
            StopAllTimers();
            CloseConnection(CGUICore::GetErrorMessage(NetCode::IncompatiblePacket));
        }
        break;
    default:
        break;
    }
}

bool CNetworkConnectionSequence::SendEntry()
{
    const CUnit* local = GetMyUnit();
    if (local == nullptr || m_client == nullptr) return false;
    EntryMessage entry(LanCode::EntryRequest);
    entry.Rules = GetGameEdit()->GetInfo();
    entry.IsPlayer = local->GetUnitType() != UnitWatching;
    entry.Sender = local->GetProfile();
    entry.Units = {local->GetProfile()};
    // After an AudienceAccepted answer, the entry goes out as audience even for a player.
    if (entry.IsPlayer && m_client->GetReceivedMessage().SecondCode == LanCode::AudienceAccepted) {
        entry.IsPlayer = false;
        entry.Sender.Type = UnitWatching;
    }
    // A failed send closes the connection and returns false, so the Connected case shows no
    // message.
    if (m_client->Send(CPacketConverter::GetInstance().Encode(entry))) return true;
    StopAllTimers();
    CloseConnection(
        tr("Entry data has not been sent.\nNetwork may be disconnected unexpectedly.\nPlease retry to "
           "connect."));
    return false;
}

void CNetworkConnectionSequence::ClientDetectServer()
{
    // The first tick opens the port; later ticks drain the answers and count.
    if (!m_detectionTimer.isActive()) {
        // Afresh on the port now chosen: late answers to an earlier
        // detection are not taken for hosts that are there now.
        m_udp->Open();
        m_detectionTimer.start();
        m_detectionTicks = 0;
        m_scene->ShowMessage(tr("Now detecting servers automatically..."), 4900);
    } else {
        DrainDetectionAnswers();
        ++m_detectionTicks;
    }
    if (!m_detectionTimer.isActive()) return; // an answer closed the connection
    // A request goes out on tick 0 and every 15 ticks after, but only while no host is listed:
    // ticks 0, 15, 30 and so on.
    if (m_scene->GetRows().empty() && m_detectionTicks % RequestTicks == 0) {
        const CUnit* local = GetMyUnit();
        EntryMessage request(LanCode::HostSearch);
        request.Rules = GetGameEdit()->GetInfo();
        if (local != nullptr) {
            request.IsPlayer = local->GetUnitType() != UnitWatching;
            request.Sender = local->GetProfile();
        }
        const Packet packet = CPacketConverter::GetInstance().Encode(request);
        if (!CUdpModule::SendTo(GetBroadcastAddress(), PortInUse(m_udp->GetPort()), packet.data(),
                                packet.size(), m_clientAddress)) {
            m_scene->ShowMessage(tr("The detection is not complete."), ScreenTiming::FailureNotice);
            m_detectionTimer.stop();
            m_udp->Close();
            return;
        }
    }
    // Detection continues until its time has passed, unless a confirmation wait is already
    // running.
    if (ScreenTiming::Poll * m_detectionTicks <= DetectionMs && !m_confirmationTimer.isActive()) return;
    m_detectionTimer.stop();
    m_detectionTicks = 0;
    m_udp->Close();
    // A running confirmation means a row was chosen during detection, so no summary message is
    // shown.
    if (m_confirmationTimer.isActive()) return;
    if (!m_scene->GetRows().empty()) {
        ShowRuleConfigDetail(nullptr);
        m_scene->ShowMessage(tr("The server has been found.\nCheck server's data and rule settings, then "
                                "push \"Select\" if you "
                                "want to battle the server.\n\nNotice: The rule settings of the server are "
                                "prior to those of the "
                                "client when there is mismatched condition."),
                             ScreenTiming::LongMessage);
    } else {
        m_scene->ShowMessage(tr("The server has not been found.\nA server need to be ready before your "
                                "detection.\nPlease wait for a while and retry to detect."),
                             4000);
    }
}

void CNetworkConnectionSequence::ClientSelectItem(UnitHash hash)
{
    m_selectedPlayers.push_back(hash);
    m_scene->ChangeConnectionState(DisconnectState);
    m_scene->SetSelectable(false);
    // A hash of 0 sends no request and goes straight to waiting for confirmation.
    if (hash == 0) {
        m_confirmationTimer.start();
        return;
    }
    // A row found by detection: the request goes out once this side has
    // entered (at once when it already has).
    if (IsClientAlive(m_client)) {
        SendRequest();
        return;
    }
    // Any earlier pending link is dropped, so that only one request follows the next Connected.
    disconnect(m_onConnected);
    m_onConnected = connect(this, &CNetworkConnectionSequence::Connected, this, [this] {
        disconnect(m_onConnected);
        SendRequest();
    });
    ClientStartConnecting();
}

void CNetworkConnectionSequence::SendRequest()
{
    // The host's answer to the entry, asking for the battle.
    EntryMessage request = m_client->GetReceivedData().Entry;
    request.Code = LanCode::Accepted;
    if (!m_client->Send(CPacketConverter::GetInstance().Encode(request))) {
        CloseConnection();
        return;
    }
    m_confirmationTimer.start();
}

void CNetworkConnectionSequence::ClientWaitForConfirmation()
{
    m_scene->ShowConnectionMessage(tr("Wait until other players select a competitor/competitors..."),
                                   ScreenTiming::FailureNotice);
    // A packet held by WatchHost is taken before the connection is read.
    switch (ReceiveFromHost()) {
    case LanCode::EntryAccepted:
        m_confirmationTimer.stop();
        m_scene->ShowMessage(
            tr("This server responded a request for battle with you.\nNow Loading player and "
               "settings data..."),
            ScreenTiming::FailureNotice);
        // The battle data wait begins once the notice's time has passed.
        ScheduleStep(ScreenTiming::FailureNotice, [this] { m_battleDataTimer.start(); });
        break;
    case LanCode::EntryRefused: {
        StopAllTimers();
        const EntryMessage entry = m_client->GetReceivedData().Entry;
        m_scene->Remove(entry.Sender.HostId);
        CloseConnection(CGUICore::GetErrorMessage(LanCode::EntryRefused) + QStringLiteral("\n") +
                        CGUICore::GetErrorMessage(entry.SecondCode) +
                        tr("This server refused a request for battle with you."));
        break;
    }
    case LanCode::AudienceAccepted: {
        m_confirmationTimer.stop();
        QString text =
            IsLocalPlayer() ? tr("This server refused a request for battle with you.\n") : QString();
        text += tr(
            "The server invited you as audience of their battle.\nNow Loading player and settings data...");
        m_scene->ShowMessage(text, ScreenTiming::FailureNotice);
        // Setting the type drops any computer brain the side had.
        if (CUnit* local = GetMyUnit()) local->SetUnitType(UnitWatching);
        ScheduleStep(ScreenTiming::FailureNotice, [this] { m_battleDataTimer.start(); });
        break;
    }
    case LanCode::Declined:
        ClientCancelSelecting();
        break;
    case NetCode::Disconnected:
        StopAllTimers();
        CloseConnection(tr("The server closed this network connection.\nPlease retry to connect or choose a "
                           "different server."));
        break;
    default:
        break;
    }
}

void CNetworkConnectionSequence::ClientPrepareForBattle()
{
    switch (ReceiveFromHost()) {
    case LanCode::BattleData: {
        m_battleDataTimer.stop();
        const EntryMessage data = m_client->GetReceivedData().Entry;
        // ApplyBattleData throws on bad data, and then nothing has been changed.
        try {
            ApplyBattleData(data);
        } catch (const std::exception& error) {
            qWarning("The battle data could not be used: %s", error.what());
            CloseConnection(tr("Battle data from the server could not be loaded.\nPlease retry to connect."));
            return;
        }
        SetComplete();
        m_scene->ShowMessage(tr("Battle data has been loaded from the server. It goes on next step..."),
                             ScreenTiming::FailureNotice);
        // After the pause, the connection is checked again before moving on to the battle step.
        ScheduleStep(ScreenTiming::Leave, [this] {
            if (!IsClientAlive(m_client)) {
                CloseConnection(CGUICore::GetErrorMessage(NetCode::Disconnected));
                return;
            }
            Update(LanCode::BattleData);
        });
        break;
    }
    case LanCode::Declined:
        ClientCancelSelecting();
        break;
    case NetCode::Disconnected:
        m_scene->ShowMessage(CGUICore::GetErrorMessage(NetCode::Disconnected), ScreenTiming::FailureNotice);
        StopAllTimers();
        CloseConnection();
        break;
    default:
        break;
    }
}

void CNetworkConnectionSequence::ApplyBattleData(const EntryMessage& data)
{
    // Whole or not at all: every check comes before the first change, so a
    // refused record leaves the sides, the rules and the map as they were.
    const MapPos size = data.Rules.Map.Size;
    // The map size is checked first, before anything is changed.
    if (!CBoard::IsValidSize(size.x, size.y))
        throw CPanelRangeError(
            "CNetworkConnectionSequence::ApplyBattleData(): The map size is out of range.");
    GameEditInfo rules = data.Rules;
    GameEditInfo& info = GetGameEdit()->GetInfo();
    // The local computer level is kept in place of the host's.
    rules.ComputerLevel = info.ComputerLevel;
    // Checks the whole list before it changes a side.
    GetModule<UnitFactoryModule>()->CreateUnits(data.Units);
    info = std::move(rules);
    // The host's size only: its special panels are its own until the
    // battle starts, when its turn state brings its map. The fleet is
    // formed on open sea, where no panel the host accepts is refused.
    GetGameMap()->Resize(size.x, size.y);
}

void CNetworkConnectionSequence::ClientCancelSelecting()
{
    m_confirmationTimer.stop();
    m_battleDataTimer.stop();
    CancelStep();
    m_scene->SetSelectable(true);
    // With no rows listed, the state goes back to connect.
    m_scene->ChangeConnectionState(m_scene->GetRows().empty() ? ConnectState : DisconnectState);
    m_scene->ShowMessage(tr("The current process has been canceled by the server.\nPlease select again."),
                         ScreenTiming::FailureNotice);
}

} // namespace Marevane
