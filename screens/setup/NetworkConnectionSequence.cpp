// The parts of the connection flow both ends share, and the host's half.
#include "screens/setup/NetworkConnectionSequence.h"

#include "app/GameView.h"
#include "app/SequenceManager.h"
#include "gui/ScreenTiming.h"
#include "model/Board.h"
#include "model/Errors.h"
#include "model/GameEdit.h"
#include "model/LanCodes.h"
#include "model/Mission.h"
#include "model/NetCodes.h"
#include "model/ScreenCodes.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "model/texts/MessageTexts.h"
#include "model/texts/NameTables.h"
#include "model/texts/StatisticsTexts.h"
#include "net/NetErrors.h"
#include "net/PacketConverter.h"
#include "net/PosixSocket.h"
#include "net/SocketTcpClient.h"
#include "net/SocketTcpServer.h"
#include "net/UdpNetwork.h"
#include "screens/setup/HoverHelp.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <exception>

namespace Marevane {

namespace {

QString OnOff(bool isOn)
{
    return isOn ? CNetworkConnectionSequence::tr("ON") : CNetworkConnectionSequence::tr("OFF");
}

// How long one tick of the host may spend answering detection requests.
constexpr std::chrono::milliseconds DetectionReplyBudget{10};

} // namespace

// Builds the sequence with its own UDP module, which it owns through a unique_ptr. It sets each
// polling timer's interval and makes the step timer single-shot. Only the host-watch timer is
// connected here; the other timers are connected in Init. An empty or unset broadcast variable
// leaves the UDP module's broadcast address as it was. The client address is taken as is, so it
// may be empty.
CNetworkConnectionSequence::CNetworkConnectionSequence(CGameSequence* pPlayerSettings,
                                                       CGameSequence* pRuleSettings)
    : CSetupSequence(SequenceType::NetworkConnection, 0x7F), m_playerSettings(pPlayerSettings),
      m_ruleSettings(pRuleSettings), m_udp(std::make_unique<CUdpNetwork>())
{
    setObjectName(QStringLiteral("NetworkConnectionSequence"));
    // The connection timer polls at the fast rate. The confirmation, detection, battle-data and
    // host-watch timers poll at the normal rate.
    m_connectionTimer.setInterval(ScreenTiming::Scaled(ScreenTiming::FastPoll));
    m_confirmationTimer.setInterval(ScreenTiming::Scaled(ScreenTiming::Poll));
    m_detectionTimer.setInterval(ScreenTiming::Scaled(ScreenTiming::Poll));
    m_battleDataTimer.setInterval(ScreenTiming::Scaled(ScreenTiming::Poll));
    m_hostWatchTimer.setInterval(ScreenTiming::Scaled(ScreenTiming::Poll));
    // WatchHost runs inside Guard, so an exception it throws stops all polling and closes the
    // connection with the error text.
    connect(&m_hostWatchTimer, &QTimer::timeout, this,
            [this] { Guard("watching the host", [this] { WatchHost(); }); });
    m_stepTimer.setSingleShot(true);
    // The step is moved out of m_step and m_step is cleared before the step runs. This lets the
    // step call ScheduleStep for a follow-up. Clearing m_step after the call would throw that
    // follow-up away.
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        std::function<void()> step = std::move(m_step);
        m_step = nullptr;
        // A step that CancelStep already cleared is null here and does nothing.
        if (step) Guard("delayed step", step);
    });
    const QByteArray broadcast = qgetenv(BroadcastAddressVariable);
    if (!broadcast.isEmpty()) SetBroadcastAddress(broadcast.toStdString());
    // When this is empty, Init puts the machine's detected address in the local profile instead.
    m_clientAddress = qgetenv(ClientAddressVariable).toStdString();
}

// Stops the polling timers and drops any pending step, so none of their callbacks are left queued
// while the sequence is torn down.
CNetworkConnectionSequence::~CNetworkConnectionSequence()
{
    StopAllTimers();
    CancelStep();
}

// The side is read from the local unit's OriginFlag on each call. With no local unit, both
// IsClient and IsServer are false, so the slots that dispatch by side do nothing.
bool CNetworkConnectionSequence::IsClient() const
{
    const CUnit* unit = GetMyUnit();
    return unit != nullptr && unit->GetProfile().OriginFlag == HostClient;
}

bool CNetworkConnectionSequence::IsServer() const
{
    const CUnit* unit = GetMyUnit();
    return unit != nullptr && unit->GetProfile().OriginFlag == HostServer;
}

// True when a local unit exists and it is not a watcher.
bool CNetworkConnectionSequence::IsLocalPlayer() const
{
    const CUnit* unit = GetMyUnit();
    return unit != nullptr && unit->GetUnitType() != UnitWatching;
}

// Wraps every timer and scene callback. Any std::exception is logged with the step's name, all
// polling and the pending step stop, and, if the scene exists, the connection closes with the
// error text as the reason. Exceptions that do not derive from std::exception are not caught here.
void CNetworkConnectionSequence::Guard(const char* step, const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& error) {
        qWarning("Network connection, %s: %s", step, error.what());
        StopAllTimers();
        CancelStep();
        if (m_scene != nullptr)
            CloseConnection(tr("An unexpected error occurred.\n") + QString::fromUtf8(error.what()));
    }
}

// The step timer is not stopped here. Callers pair this with CancelStep when the pending step must
// go as well.
void CNetworkConnectionSequence::StopAllTimers()
{
    m_connectionTimer.stop();
    m_confirmationTimer.stop();
    m_detectionTimer.stop();
    m_battleDataTimer.stop();
    m_hostWatchTimer.stop();
}

// Only one step can wait at a time. Scheduling again replaces a step that has not fired yet and
// restarts the timer from zero.
void CNetworkConnectionSequence::ScheduleStep(int ms, std::function<void()> step)
{
    m_step = std::move(step);
    m_stepTimer.start(ScreenTiming::Scaled(ms));
}

void CNetworkConnectionSequence::CancelStep()
{
    m_stepTimer.stop();
    m_step = nullptr;
}

void CNetworkConnectionSequence::BackToConnect()
{
    if (m_scene != nullptr) m_scene->ChangeConnectionState(ConnectState);
}

// Fetches the scenes and modules and resets the state of each attempt. It then writes this
// machine's address into the local profile and wires the scene and the polling timers.
// dynamic_cast leaves a module pointer null when the registered module is not of the socket type,
// and later code checks that before use.
void CNetworkConnectionSequence::Init()
{
    m_scene = GetSceneSet()->Get<CNetworkConnectionScene>(SceneSlot::NetworkConnection);
    m_messageScene = GetSceneSet()->Get(SceneSlot::Message);
    m_server = HasModule(TcpServerModule) ? dynamic_cast<CSocketTcpServer*>(GetTcpServer()) : nullptr;
    m_client =
        HasModule(TcpClientModule) ? dynamic_cast<CSocketTcpClient*>(GetModule<TcpClientModule>()) : nullptr;
    CUnitFactory* factory = GetModule<UnitFactoryModule>();
    // A new attempt starts with no selections, confirmations, entered clients or rival snapshot.
    m_selectedPlayers.clear();
    m_confirmedPlayers.clear();
    m_enteredClients.clear();
    m_rivals.clear();
    m_detectionTicks = 0;
    m_connectionTicks = 0;
    m_connectionRetries = 0;
    m_isConnected = false;
    m_isEntryNoticeDue = false;
    m_heldCode = 0;

    if (CUnit* unit = GetMyUnit()) {
        UnitProfile profile = unit->GetProfile();
        try {
            if (profile.OriginFlag == HostClient) {
                // The client's profile shows the address from the environment when one is given,
                // else the detected local address.
                profile.Address =
                    m_clientAddress.empty() ? CSocketTcpClient::GetLocalAddress() : m_clientAddress;
                // The TCP client and the UDP listener both get m_clientAddress exactly as it is,
                // even when it is empty, while the profile holds the detected address.
                if (m_client != nullptr) m_client->SetLocalAddress(m_clientAddress);
                m_udp->SetListenAddress(m_clientAddress);
            } else if (m_server != nullptr) {
                // The host's profile carries the server's address and its current port;
                // UpdateLocalPort refreshes the port once listening starts.
                profile.Address = CSocketTcpServer::GetLocalAddress();
                profile.Port = m_server->GetPort();
                m_confirmedPlayers.reserve(GetGameEdit()->GetInfo().TeamCount);
            }
        } catch (const std::exception& error) {
            // An address lookup that throws is only logged. The profile is still written back with
            // the fields that were set before the throw.
            qWarning("This machine's address is unknown: %s", error.what());
        }
        unit->SetProfile(profile);
    }

    // The scene is given the edit, factory and network modules before CreateItems, so the items it
    // builds can read them.
    if (m_scene != nullptr) {
        m_scene->SetGameEdit(GetGameEdit());
        m_scene->SetUnitFactory(factory);
        m_scene->SetTcpServer(m_server);
        m_scene->SetTcpClient(m_client);
        m_scene->SetUdp(m_udp.get());
        m_scene->CreateItems();
        // A rival's rules may run longer than the pane: they stay while
        // the pointer goes there to scroll them.
        CHoverHelp* help = MakeHoverHelp([this](const QString& text) {
            if (text.isEmpty())
                ShowRuleConfigDetail(nullptr);
            else
                MessagePane::Show(m_messageScene, text);
        });
        // A hover over a row with no rule config offers an empty string, which the hover callback
        // turns back into the default guidance.
        connect(m_scene, &CNetworkConnectionScene::ItemHovered, help,
                [help](const GameEditInfo* pRuleConfig) {
                    help->Offer(pRuleConfig != nullptr ? GetRuleConfigText(*pRuleConfig) : QString());
                });
        connect(m_scene, &CNetworkConnectionScene::ItemSelected, this,
                &CNetworkConnectionSequence::SelectItem);
        connect(m_scene, &CNetworkConnectionScene::PlayerSettingsPushed, this,
                [this] { LeaveTo(m_playerSettings); });
        connect(m_scene, &CNetworkConnectionScene::RuleSettingsPushed, this,
                [this] { LeaveTo(m_ruleSettings); });
        connect(m_scene, &CNetworkConnectionScene::ConnectPushed, this,
                &CNetworkConnectionSequence::StartConnecting);
        connect(m_scene, &CNetworkConnectionScene::DetectPushed, this,
                &CNetworkConnectionSequence::DetectServer);
        connect(m_scene, &CNetworkConnectionScene::CancelPushed, this,
                &CNetworkConnectionSequence::CancelSelecting);
        // qOverload selects the CloseConnection without an argument for Disconnect, and the
        // QString one for ConnectionFailed, which carries the reason.
        connect(m_scene, &CNetworkConnectionScene::DisconnectPushed, this,
                qOverload<>(&CNetworkConnectionSequence::CloseConnection));
        connect(m_scene, &CNetworkConnectionScene::ConnectionFailed, this,
                qOverload<QString>(&CNetworkConnectionSequence::CloseConnection));
    }
    connect(&m_connectionTimer, &QTimer::timeout, this, &CNetworkConnectionSequence::WaitForConnection);
    connect(&m_confirmationTimer, &QTimer::timeout, this, &CNetworkConnectionSequence::WaitForConfirmation);
    // Detection ticks call DetectServer, which acts only on a client.
    connect(&m_detectionTimer, &QTimer::timeout, this, &CNetworkConnectionSequence::DetectServer);
    connect(&m_battleDataTimer, &QTimer::timeout, this, &CNetworkConnectionSequence::PrepareForBattle);
    SetInstalled();
}

void CNetworkConnectionSequence::Start()
{
    // Back from System Config the exchange with the peers never stopped:
    // the pane keeps its lines (a rival's rules read there), both views
    // show at once and the keys stay on their row.
    if (IsBackFromConfig()) {
        if (m_scene != nullptr && m_scene->GetView() != nullptr) m_scene->GetView()->Show();
        show();
        ShowMessageView();
        return;
    }
    // ResetLeaving is called on a fresh entry, because Update and LeaveTo return early whenever
    // BeginLeaving fails.
    ResetLeaving();
    Show();
    // A null config shows the default guidance chosen from the scene's state and row count.
    ShowRuleConfigDetail(nullptr);
}

// Runs after SecondViewDelay from Show, or directly when coming back from System Config.
void CNetworkConnectionSequence::ShowMessageView()
{
    CGameView* view = m_messageScene != nullptr ? m_messageScene->GetView() : nullptr;
    // Left meanwhile, the pane is another screen's.
    if (view == nullptr || !IsOnView()) return;
    view->Show();
    m_messageScene->AdjustViewPosition(view->size());
    ShowHelpPane(m_messageScene);
}

// The main view is shown and takes the keyboard at once. The message view follows after a scaled
// delay.
void CNetworkConnectionSequence::Show()
{
    if (m_scene != nullptr && m_scene->GetView() != nullptr) m_scene->GetView()->Show();
    QTimer::singleShot(ScreenTiming::Scaled(ScreenTiming::SecondViewDelay), this,
                       [this] { ShowMessageView(); });
    show();
    if (m_scene != nullptr && m_scene->GetView() != nullptr) {
        m_scene->GetView()->setFocus(Qt::OtherFocusReason);
        m_scene->FocusFirstWidget();
    }
}

// BattleData and Next go forward, and Back returns to the previous screen. Any other code is
// ignored. Timers and the pending step stop before the sequence is replaced, so none of them fires
// on a sequence that has been left.
void CNetworkConnectionSequence::Update(MessageCode code)
{
    if (code == LanCode::BattleData || code == ScreenCode::Next) {
        if (!BeginLeaving()) return;
        StopAllTimers();
        CancelStep();
        // The tag-team screen follows when the edit has the rule given by the combined versus and
        // tag mask; otherwise the next screen is fleet formation.
        const bool isTag = GetGameEdit()->HasRule(GameModeVersus | GameModeTag);
        ReplaceWithSequence(
            CreateSequence(isTag ? SequenceType::TagTeamSelection : SequenceType::FleetFormation));
    } else if (code == ScreenCode::Back) {
        if (!BeginLeaving()) return;
        StopAllTimers();
        CancelStep();
        // Only the Back path resets the network. Going forward keeps the connections for the next
        // screen.
        ResetNetwork();
        ReturnToPrevious();
    }
}

// Leaves for a settings screen. Discovery closes, the rivals' profiles are restored and the
// network is reset. A null target, or one the manager does not hold (index -1), falls back to the
// previous screen.
void CNetworkConnectionSequence::LeaveTo(CGameSequence* pTarget)
{
    if (!BeginLeaving()) return;
    StopAllTimers();
    CancelStep();
    if (m_udp != nullptr) m_udp->Close();
    RestoreRivals();
    ResetNetwork();
    const int index = pTarget != nullptr ? CSequenceManager::GetInstance()->IndexOf(pTarget) : -1;
    if (index >= 0)
        ReturnToIndex(index);
    else
        ReturnToPrevious();
}

// Builds the rule detail shown in the message pane. Lines after the first are indented four
// spaces, and pairs of items share a line, separated by four spaces. The round limit line appears
// only when the mission has all the MissionDeadline bits.
QString CNetworkConnectionSequence::GetRuleConfigText(const GameEditInfo& info)
{
    QString text = tr("Battle Rule Settings Detail\n    ");
    text +=
        tr("Mission: ") + CGUIMissionNames::GetInstance().GetName(info.Mission) + QStringLiteral("\n    ");
    text += tr("Map Size: Row=") + QString::number(info.Map.Size.x) + tr(" x Col=") +
            QString::number(info.Map.Size.y) + QStringLiteral("    ");
    // TimeLimit is in milliseconds and integer division truncates to whole minutes: 900000 gives
    // 15, and 90000 gives 1.
    text += tr("Time Limit: ") + QString::number(info.TimeLimit / 60000) + tr(" minutes    ");
    if (HasAllBits(info.Mission, MissionDeadline))
        text += tr("Round Limit: ") + QString::number(info.DeadlineRounds) + tr(" rounds\n    ");
    text += tr("Fuel Point: ") + QString::number(info.FpPercentage) + tr("FP\n    ");
    // Audience permission is read from IsTeamVersus, the same flag that decides whether watchers
    // may enter in AnswerDetectionRequest and HandleEntries.
    text += tr("Permission for Audience: ") + OnOff(info.IsTeamVersus) + QStringLiteral("    ");
    text += tr("Panel Effect System: ") + OnOff(info.IsPanelEffectEnabled) + QStringLiteral("\n    ");
    text += tr("Stealth Mode: ") + OnOff(info.IsStealthEnabled) + QStringLiteral("    ");
    text += tr("Surfacing Cycle: ") + QString::number(info.SurfacingCycle) + tr(" rounds\n    ");
    text += tr("Fleet Size: ") + QString::number(info.FleetSize) + tr(" ships    ");
    text += tr("Reserve Fleet Size: ") + QString::number(info.IsReinforcementAllowed) + tr(" ships\n    ");
    const CGUIShipNames& ships = CGUIShipNames::GetInstance();
    text += tr("The Number of ") + ships.Get(ShipTypeDestroyer) + tr(" Auxiliary Weapons: ") +
            QString::number(info.DestroyerWeapons) + tr(" times\n    ");
    text += tr("The Number of ") + ships.Get(ShipTypeSubmarine) + tr(" Auxiliary Weapons: ") +
            QString::number(info.SubmarineWeapons) + tr(" times\n");
    return text;
}

// A non-null config shows that rival's rules. Otherwise guidance is chosen. Before any enabled row
// exists, and outside the Disconnect and Cancel states, it tells how to connect, with the address
// and Detect hints for a client. Once rows exist, it tells how to select.
void CNetworkConnectionSequence::ShowRuleConfigDetail(const GameEditInfo* pRuleConfig)
{
    QString text;
    if (pRuleConfig != nullptr) {
        text = GetRuleConfigText(*pRuleConfig);
    } else {
        text = tr("Connect to the other player with the Network.\n\n");
        // With no scene, the state counts as Connect and the rows as zero, so the connect
        // instructions are shown.
        const ConnectButtonState state = m_scene != nullptr ? m_scene->GetState() : ConnectState;
        const int rows = m_scene != nullptr ? m_scene->CountEnabledItems() : 0;
        if (state != DisconnectState && state != CancelState && rows == 0) {
            text += tr("Push the \"Connect\" button once you are ready.\n");
            if (IsClient()) {
                text += tr("If you are a client's player, input a server IP address.\nYou can also push "
                           "\"Detect\" that is auto-detection of a server in the same network(LAN).\n");
            }
            text += tr("If not needed, you don't have to change the port number from the \"Default\" to the "
                       "other value.");
        } else {
            text += tr("Push the \"Select\" button once you decide the player you want to battle/watch.\n") +
                    tr("The rule settings of the server are prior to those of the client when there is "
                       "mismatched condition.") +
                    QStringLiteral("\n") +
                    tr("If there is the player who doesn't want to battle with you, the process will be "
                       "cancelled.");
        }
    }
    MessagePane::Show(m_messageScene, text);
}

// ---------------------------------------------------------------------------
// The slots, by side

void CNetworkConnectionSequence::StartConnecting()
{
    // On the host, listening starts only if it is not already running. A failure to listen closes
    // the connection with a port message and polling is not started. On the client, the client
    // path is taken instead.
    Guard("connecting", [this] {
        if (IsServer()) {
            if (m_server == nullptr) return;
            if (!m_server->IsListening()) {
                try {
                    m_server->SetListenAddress(m_clientAddress);
                    m_server->Listen();
                } catch (const std::exception& error) {
                    qWarning("The server cannot listen: %s", error.what());
                    CloseConnection(tr("The port cannot be used for waiting for clients.\nPlease select the "
                                       "other Port."));
                    return;
                }
            }
            // The profile and local row now show the port the server actually listens on.
            UpdateLocalPort();
            // Discovery moves with the port: a host found on another port
            // than it listens on would send clients astray. It listens on
            // every interface, where broadcasts arrive.
            m_udp->SetListenAddress(std::string());
            // The socket is reopened only when it is not already open with the settings just
            // given.
            if (!m_udp->IsOpenAsConfigured()) m_udp->Open();
            // From here, each connection tick runs ServerWaitForConnection.
            m_connectionTimer.start();
        } else if (IsClient()) {
            ClientStartConnecting();
        }
    });
}

void CNetworkConnectionSequence::WaitForConnection()
{
    Guard("waiting for connection", [this] {
        if (IsServer())
            ServerWaitForConnection();
        else if (IsClient())
            ClientWaitForConnection();
    });
}

void CNetworkConnectionSequence::DetectServer()
{
    Guard("detecting", [this] {
        if (IsClient()) ClientDetectServer();
    });
}

void CNetworkConnectionSequence::SelectItem(UnitHash hash)
{
    Guard("selecting", [this, hash] {
        if (IsServer())
            ServerSelectItem(hash);
        else if (IsClient())
            ClientSelectItem(hash);
    });
}

void CNetworkConnectionSequence::WaitForConfirmation()
{
    Guard("waiting for confirmation", [this] {
        if (IsServer())
            ServerWaitForConfirmation();
        else if (IsClient())
            ClientWaitForConfirmation();
    });
}

void CNetworkConnectionSequence::PrepareForBattle()
{
    Guard("loading", [this] {
        if (IsClient()) ClientPrepareForBattle();
    });
}

void CNetworkConnectionSequence::CancelSelecting()
{
    Guard("cancelling", [this] {
        if (IsServer())
            ServerCancelSelecting();
        else if (IsClient())
            ClientCancelSelecting();
    });
}

// Without a reason, the disconnection notice is short and the screen returns to Connect at once.
void CNetworkConnectionSequence::CloseConnection()
{
    CloseConnection(QString());
}

// Ends the current attempt on either side. It stops all polling and the pending step, drops the
// m_onConnected link, clears the list and closes discovery. The socket teardown is queued with a
// zero-delay single shot, so it runs after the current call returns. With a reason, the return to
// Connect and the reason's sub message wait ShortPause, and a later CancelStep can drop them.
void CNetworkConnectionSequence::CloseConnection(QString message)
{
    StopAllTimers();
    CancelStep();
    disconnect(m_onConnected);
    if (m_scene != nullptr) m_scene->Clear();
    // Nobody is found or answered on a closed screen.
    if (m_udp != nullptr) m_udp->Close();
    if (IsClient()) {
        m_selectedPlayers.clear();
        m_heldCode = 0;
        QTimer::singleShot(0, this, [this] {
            if (m_client != nullptr) {
                m_client->ClearReceivedData();
                if (m_client->IsConnected()) m_client->Disconnect();
            }
        });
    } else {
        // The host forgets every entry, selection and confirmation, restores the rivals' profiles
        // and removes the watching units added for this attempt.
        m_enteredClients.clear();
        m_selectedPlayers.clear();
        m_confirmedPlayers.clear();
        RestoreRivals();
        // Watchers added for this attempt go with it.
        if (CUnitFactory* factory = GetUnitFactory()) factory->RemoveWatchingUnits();
        QTimer::singleShot(0, this, [this] {
            if (m_server != nullptr) m_server->Reset();
        });
    }
    if (m_scene == nullptr) return;
    // A reason keeps the main notice up longer (DisconnectionWithReason) than a plain
    // disconnection (FailureNotice).
    m_scene->ShowMessage(tr("Network has been disconnected."), message.isEmpty()
                                                                   ? ScreenTiming::FailureNotice
                                                                   : ScreenTiming::DisconnectionWithReason);
    if (message.isEmpty()) {
        BackToConnect();
        return;
    }
    // The message is captured by value, so it outlives this call until the step runs.
    ScheduleStep(ScreenTiming::ShortPause, [this, message] {
        BackToConnect();
        m_scene->ShowSubMessage(message, ScreenTiming::LongMessage);
    });
}

// ---------------------------------------------------------------------------
// The host

void CNetworkConnectionSequence::ServerWaitForConnection()
{
    // Runs on each connection tick. The order is: drop clients that left, accept new sockets,
    // answer UDP detection, report progress, then read at most one entry.
    if (m_server == nullptr || m_scene == nullptr) return;
    // The waiting notice appears only while there is no pending socket, no connection and no
    // entered client.
    if (m_server->CountWaitingConnections() == 0 && m_server->CountConnections() == 0 &&
        m_enteredClients.empty())
        m_scene->ShowConnectionMessage(tr("Now waiting for connection from clients..."),
                                       ScreenTiming::FailureNotice);
    // A client that leaves before it is selected goes from the list at once,
    // before a new connection from its machine is taken, so that it may
    // enter again straight away; the host goes on waiting.
    if (!m_confirmationTimer.isActive() && !m_enteredClients.empty()) CheckLostClients(false);
    // The count of connections taken this tick; a non-zero count starts the once-only accepted
    // notice below.
    const std::size_t accepted = m_server->Accept();
    // A connection that waits for its entry must not hide the host.
    ReplyToDetection();
    // With no connection waiting for its entry, nothing is due and no entry is read.
    if (m_server->CountWaitingConnections() == 0) {
        m_isEntryNoticeDue = false;
        return;
    }
    // Each new connection is told once, and its wait for the entry once
    // after that has been read, not at every poll.
    if (accepted != 0) {
        m_scene->ShowConnectionMessage(tr("Server accepted the connection from a client."),
                                       ScreenTiming::FailureNotice);
        m_isEntryNoticeDue = true;
        // Example with ShortPause scaled to 500 ms: accepted at t, the polls before t+500 stay
        // silent, and the first poll after that shows the entry notice once and clears the flag.
        m_acceptedNotice.start();
    } else if (m_isEntryNoticeDue &&
               m_acceptedNotice.hasExpired(ScreenTiming::Scaled(ScreenTiming::ShortPause))) {
        m_scene->ShowConnectionMessage(tr("Now waiting for entry from clients..."),
                                       ScreenTiming::FailureNotice);
        m_isEntryNoticeDue = false;
    }
    HandleEntries();
}

// Drains queued detection requests for about 10 ms each tick. It stops at the first Receive that
// is not ReadComplete, so an empty queue returns at once. The do-while makes at least one read
// even if the budget has already run out.
void CNetworkConnectionSequence::ReplyToDetection()
{
    const auto end = std::chrono::steady_clock::now() + DetectionReplyBudget;
    do {
        if (m_udp->Receive() != NetCode::ReadComplete) return;
        const ReceivedData* data = m_udp->GetLastData();
        const std::string* sender = m_udp->GetLastSender();
        if (data != nullptr && sender != nullptr) AnswerDetectionRequest(*data, *sender);
    } while (std::chrono::steady_clock::now() < end);
}

// Only HostSearch entry packets are answered, and the host's own broadcast (same HostId) is
// skipped. A watcher is refused with WatchingProhibited unless audience is permitted. Otherwise
// the answer carries the host's profile and rules, echoes the request's IsPlayer and returns the
// requester's profile as Entry. It is sent to the sender's address on the port PortInUse gives for
// the UDP port.
void CNetworkConnectionSequence::AnswerDetectionRequest(const ReceivedData& data, const std::string& sender)
{
    if (data.Code != LanCode::HostSearch || data.Kind != KindEntry) return;
    const EntryMessage& request = data.Entry;
    const CUnit* local = GetMyUnit();
    if (local == nullptr || request.Sender.HostId == local->GetHostId()) return;
    const GameEditInfo& info = GetGameEdit()->GetInfo();
    EntryMessage answer;
    answer.Rules = info;
    if (request.Sender.Type != UnitWatching || info.IsTeamVersus) {
        answer.Code = LanCode::HostSearch;
        answer.SecondCode = LanCode::BattleData;
        answer.IsPlayer = request.IsPlayer;
        answer.Sender = local->GetProfile();
        answer.Entry = request.Sender;
    } else {
        answer.Code = LanCode::EntryRefused;
        answer.SecondCode = LanCode::WatchingProhibited;
    }
    const Packet packet = CPacketConverter::GetInstance().Encode(answer);
    CUdpModule::SendTo(sender, PortInUse(m_udp->GetPort()), packet.data(), packet.size());
}

// Reads one entry per tick from the sockets waiting for one. Closed or failed reads are rejected
// with their own code, and only the packet errors are also shown. A watcher is refused when
// audience is not permitted; any other entry goes through EvaluateEntry. Other codes wait for a
// later tick.
void CNetworkConnectionSequence::HandleEntries()
{
    const MessageCode code = m_server->ReceiveEntry();
    // The answer for a rejection is default-constructed; RejectEntry receives the code separately.
    EntryMessage answer;
    switch (code) {
    case NetCode::ConnectionClosed:
    case NetCode::InvalidPacket:
    case NetCode::Disconnected:
    case NetCode::IncompatiblePacket:
        m_server->RejectEntry(answer, code);
        if (code == NetCode::InvalidPacket || code == NetCode::IncompatiblePacket)
            m_scene->ShowSubMessage(CGUICore::GetMessage(code), ScreenTiming::FailureNotice);
        break;
    case LanCode::EntryRequest: {
        const EntryMessage entry = m_server->GetWaitingEntryMessage();
        if (entry.Sender.Type != UnitWatching || GetGameEdit()->GetInfo().IsTeamVersus) {
            if (EvaluateEntry(entry)) {
                m_scene->ShowMessage(
                    tr("Entry from the client has been accepted.\nCheck client's data and rule settings, "
                       "then "
                       "push \"Select\" if you want to battle the client.\n\nNotice: The rule settings of "
                       "the "
                       "server are prior to those of the client when there is mismatched condition."),
                    ScreenTiming::LongMessage);
            }
        } else {
            m_server->RejectEntry(answer, LanCode::WatchingProhibited);
            ShowRejectedEntry(CGUICore::GetErrorMessage(LanCode::WatchingProhibited));
        }
        break;
    }
    default:
        break;
    }
}

// Validates the entrant's profile and either accepts it, adding its row, or rejects it with a
// protocol code. All three name errors send NameLengthInvalid to the client, while the host shows
// a reason for each. A rejected or failed connection sends nothing back. The std::exception clause
// comes last, so each specific type listed before it is matched first.
bool CNetworkConnectionSequence::EvaluateEntry(const EntryMessage& entry)
{
    const GameEditInfo& info = GetGameEdit()->GetInfo();
    const UnitProfile& client = entry.Sender;
    const bool isPlayer = client.Type != UnitWatching;
    EntryMessage answer(LanCode::EntryRequest);
    answer.Rules = info;
    answer.IsPlayer = isPlayer;
    const int failureMs = ScreenTiming::FailureNotice;
    try {
        GetModule<UnitFactoryModule>()->ValidateUnitProfile(client, isPlayer);
        // A player whose rules differ is still accepted, with RuleMismatch, and the host's rules
        // prevail. A player with the same rules gets EntryAccepted, and a watcher gets
        // AudienceAccepted.
        answer.SecondCode = isPlayer ? (GetGameEdit()->IsSameRule(entry.Rules) ? LanCode::EntryAccepted
                                                                               : LanCode::RuleMismatch)
                                     : LanCode::AudienceAccepted;
        if (const CUnit* local = GetMyUnit()) answer.Sender = local->GetProfile();
        answer.Entry = client;
        m_server->AcceptEntry(answer);
    } catch (const CNameCharacterError&) {
        // The client is told what the protocol has for it; the host reads why.
        m_server->RejectEntry(answer, LanCode::NameLengthInvalid);
        ShowRejectedEntry(tr("The player name holds a character that cannot be used\n(a "
                             "control, text-direction or invisible character)."));
        return false;
    } catch (const CBlankNameError&) {
        m_server->RejectEntry(answer, LanCode::NameLengthInvalid);
        ShowRejectedEntry(tr("The player name shows nothing\n(only spaces or blank characters)."));
        return false;
    } catch (const CNameLengthError&) {
        m_server->RejectEntry(answer, LanCode::NameLengthInvalid);
        ShowRejectedEntry(CGUICore::GetErrorMessage(LanCode::NameLengthInvalid));
        return false;
    } catch (const CDuplicateNameError&) {
        m_server->RejectEntry(answer, LanCode::NameTaken);
        ShowRejectedEntry(CGUICore::GetErrorMessage(LanCode::NameTaken));
        return false;
    } catch (const CConnectionRejectedException&) {
        ShowRejectedEntry(CGUICore::GetErrorMessage(NetCode::SecondConnection));
        return false;
    } catch (const CConnectionFailedException&) {
        m_scene->ShowSubMessage(tr("Entry from the client has been canceled.\n") +
                                    CGUICore::GetErrorMessage(NetCode::Disconnected),
                                failureMs);
        return false;
    } catch (const std::exception&) {
        // A password of a bad length or a record the model refuses.
        m_server->RejectEntry(answer, NetCode::InvalidPacket);
        ShowRejectedEntry(CGUICore::GetErrorMessage(NetCode::InvalidPacket));
        return false;
    }
    // The row shows the address and port the server's socket sees, not the ones the client put in
    // its profile.
    EntryMessage kept = entry;
    kept.Sender.Address = m_server->GetClientAddress(client.HostId);
    kept.Sender.Port = m_server->GetClientPort(client.HostId);
    m_scene->Add(kept);
    // m_enteredClients is keyed by the client's HostId, which the later code compares with the
    // selected rows' hashes.
    m_enteredClients.insert(client.HostId);
    return true;
}

void CNetworkConnectionSequence::ShowRejectedEntry(const QString& reason)
{
    m_scene->ShowSubMessage(tr("Entry from the client has been rejected.\n") + reason,
                            ScreenTiming::FailureNotice);
}

// Queues the selection and moves to the Cancel state. Players are counted among the selected and
// the already confirmed. Once they reach TeamCount, further selection is locked and confirmation
// polling begins. Example with TeamCount 2: one confirmed player plus one new selection makes 2,
// which starts confirmation; a single selection keeps the rows selectable.
void CNetworkConnectionSequence::ServerSelectItem(UnitHash hash)
{
    m_selectedPlayers.push_back(hash);
    m_scene->ChangeConnectionState(CancelState);
    // Watchers never count toward the players the battle needs.
    auto isPlayer = [this](UnitHash h) {
        const UnitProfile* profile = m_scene->FindUnitProfile(h);
        return profile != nullptr && profile->Type != UnitWatching;
    };
    const auto players = std::count_if(m_selectedPlayers.begin(), m_selectedPlayers.end(), isPlayer) +
                         std::count_if(m_confirmedPlayers.begin(), m_confirmedPlayers.end(), isPlayer);
    if (static_cast<std::uint32_t>(players) >= GetGameEdit()->GetInfo().TeamCount) {
        m_scene->SetSelectable(false);
        m_confirmationTimer.start();
    }
}

// Handles only the front selection each tick. Entries no longer entered, because they left or
// already answered, are skipped, and an empty queue ends the selection. Accepted replies are
// confirmed back; a player is added to the confirmed list, and reaching TeamCount prepares the
// battle. A refusal or a lost connection removes that client. Any other code means no answer yet,
// so lost clients are checked instead.
void CNetworkConnectionSequence::ServerWaitForConfirmation()
{
    const int noticeMs = ScreenTiming::FailureNotice;
    m_scene->ShowConnectionMessage(tr("Wait until other players select a competitor/competitors..."),
                                   noticeMs);
    while (!m_selectedPlayers.empty() && m_enteredClients.count(m_selectedPlayers.front()) == 0)
        m_selectedPlayers.pop_front();
    if (m_selectedPlayers.empty()) {
        EndSelection(nullptr);
        return;
    }
    const UnitHash hash = m_selectedPlayers.front();
    const MessageCode result = m_server->ReceiveFrom(hash);
    // A Disconnected read takes precedence over whatever code was stored earlier for that hash.
    const MessageCode code =
        result == NetCode::Disconnected ? NetCode::Disconnected : m_server->GetReceivedCode(hash);
    switch (code) {
    case NetCode::ConnectionClosed:
    case NetCode::Disconnected:
        m_selectedPlayers.pop_front();
        EndSelection(&hash);
        m_scene->ShowMessage(CGUICore::GetMessage(code) + tr("\nPlease select the other player."), noticeMs);
        break;
    case LanCode::Accepted: {
        m_selectedPlayers.pop_front();
        EntryMessage answer = m_server->GetEntryMessage(hash);
        m_server->ClearReceivedMessage(hash);
        const UnitProfile* profile = m_scene->FindUnitProfile(hash);
        const bool isWatcher = profile != nullptr && profile->Type == UnitWatching;
        answer.Code = isWatcher ? LanCode::AudienceAccepted : LanCode::EntryAccepted;
        const QString name = profile != nullptr ? GetProfileName(*profile) : QString();
        // A confirmation that cannot be sent ends the selection and removes that client.
        if (!m_server->SendEntryMessageToId(hash, answer)) {
            EndSelection(&hash);
            m_scene->ShowMessage(
                tr("Confirmation Data has not been sent.\nConnection with this client will be closed..."),
                noticeMs);
            break;
        }
        // The response is announced only while the hash is still entered; erasing it also keeps
        // the skip loop above from asking again.
        if (m_enteredClients.erase(hash) != 0)
            m_scene->ShowMessage(name + tr(" responded a request for battle with you."), noticeMs);
        if (!isWatcher) {
            m_confirmedPlayers.push_back(hash);
            if (m_confirmedPlayers.size() >= GetGameEdit()->GetInfo().TeamCount) PrepareBattleData();
        }
        break;
    }
    case LanCode::Rejected: {
        m_selectedPlayers.pop_front();
        EntryMessage answer = m_server->GetEntryMessage(hash);
        m_server->ClearReceivedMessage(hash);
        answer.Code = LanCode::EntryRefused;
        answer.SecondCode = LanCode::RuleMismatch;
        m_server->SendEntryMessageToId(hash, answer);
        EndSelection(&hash);
        m_scene->ShowMessage(
            tr("This client refused a request for battle with you.\nThe client might have not been "
               "able to accept your rule settings or have selected the other rival.\nConnection "
               "with the client will be closed..."),
            ScreenTiming::LongMessage);
        break;
    }
    default:
        CheckLostClients();
        break;
    }
}

// Stops confirmation polling and, when given a hash, removes that client. Rows become selectable
// again, except the confirmed ones. The state becomes Connect when no row is left, else
// Disconnect.
void CNetworkConnectionSequence::EndSelection(const UnitHash* pClient)
{
    m_confirmationTimer.stop();
    if (pClient != nullptr) RemoveClient(*pClient);
    m_scene->SetSelectable(true);
    // A rival that already confirmed is not asked twice.
    for (UnitHash hash : m_confirmedPlayers) {
        if (CConnectionListItem* row = m_scene->FindRow(hash)) row->SetSelectable(false);
    }
    m_scene->ChangeConnectionState(m_scene->GetRows().empty() ? ConnectState : DisconnectState);
}

// Closes the client's socket, forgets its entry and removes its row, in that order. With goIdle
// and no row left, polling and the pending step stop and the screen returns to Connect.
void CNetworkConnectionSequence::RemoveClient(UnitHash hash, bool goIdle)
{
    m_server->Disconnect(m_server->FindSocket(hash));
    m_enteredClients.erase(hash);
    m_scene->Remove(hash);
    if (goIdle && m_scene->GetRows().empty()) {
        StopAllTimers();
        CancelStep();
        BackToConnect();
        m_selectedPlayers.clear();
    }
}

void CNetworkConnectionSequence::CheckLostClients(bool goIdle)
{
    // A copy is iterated because RemoveClient erases from m_enteredClients inside the loop, which
    // would invalidate a live iterator of the set.
    std::vector<UnitHash> watched(m_enteredClients.begin(), m_enteredClients.end());
    watched.insert(watched.end(), m_confirmedPlayers.begin(), m_confirmedPlayers.end());
    for (UnitHash hash : watched) {
        // A packet read here stays the side's last one, so a request that
        // arrives before the side is asked is still seen; a goodbye behind
        // it is read in the same pass.
        MessageCode result = m_server->ReceiveFrom(hash);
        // Up to four more packets are read while each read completes and the stored code is not 4,
        // so at most five reads per side per pass.
        for (int more = 0;
             more < 4 && result == NetCode::ReadComplete && m_server->GetReceivedCode(hash) != 4; ++more)
            result = m_server->ReceiveFrom(hash);
        // A side counts as lost only when its read reports Disconnected or its stored code is 4.
        // Any other side is kept.
        if (result != NetCode::Disconnected && m_server->GetReceivedCode(hash) != 4) continue;
        const UnitProfile* profile = m_scene->FindUnitProfile(hash);
        const QString name = profile != nullptr ? GetProfileName(*profile) : QString();
        m_scene->ShowMessage(name + tr(" disconnected from this server."), ScreenTiming::FailureNotice);
        m_selectedPlayers.erase(std::remove(m_selectedPlayers.begin(), m_selectedPlayers.end(), hash),
                                m_selectedPlayers.end());
        m_confirmedPlayers.erase(std::remove(m_confirmedPlayers.begin(), m_confirmedPlayers.end(), hash),
                                 m_confirmedPlayers.end());
        RemoveClient(hash, goIdle);
        // With goIdle the screen has already gone back to Connect here, so no further sides are
        // checked.
        if (goIdle && m_scene->GetRows().empty()) return;
    }
}

// Checks that every confirmed player is still pending or confirmed on the server; if any is not,
// the whole selection is cancelled. Otherwise it snapshots the rivals' profiles, fills the players
// and the remaining entered clients as audience, arranges the units and schedules the send after
// FailureNotice.
void CNetworkConnectionSequence::PrepareBattleData()
{
    m_confirmationTimer.stop();
    const auto registered =
        std::count_if(m_confirmedPlayers.begin(), m_confirmedPlayers.end(),
                      [this](UnitHash h) { return m_server->IsPending(h) || m_server->IsConfirmed(h); });
    if (static_cast<std::size_t>(registered) < m_confirmedPlayers.size()) {
        ServerCancelSelecting();
        m_scene->ShowMessage(tr("Not every selected player has entered this server.\nPlease select again."),
                             ScreenTiming::FailureNotice);
        return;
    }
    KeepRivals();
    m_scene->SetUpClientPlayers(m_confirmedPlayers);
    if (!m_enteredClients.empty()) {
        m_scene->SetUpAudience(m_enteredClients);
        m_enteredClients.clear();
    }
    GetModule<UnitFactoryModule>()->ArrangeUnits();
    ScheduleStep(ScreenTiming::FailureNotice, [this] { SendBattleData(); });
}

// Sends the rules, the host's profile, the map text and all unit profiles to every connection. A
// confirmed rival that left meanwhile, or a failed send, closes the connection. After sending,
// admission stops and, after the Leave delay, the screen moves on only if every confirmed rival
// still has a socket.
void CNetworkConnectionSequence::SendBattleData()
{
    // A rival that left while the data waited ends this attempt.
    for (UnitHash hash : m_confirmedPlayers) {
        const MessageCode result = m_server->ReceiveFrom(hash);
        if (result == NetCode::Disconnected || m_server->GetReceivedCode(hash) == 4) {
            const UnitProfile* profile = m_scene->FindUnitProfile(hash);
            CloseConnection((profile != nullptr ? GetProfileName(*profile) : QString()) +
                            tr(" disconnected from this server."));
            return;
        }
    }
    EntryMessage data(LanCode::BattleData);
    data.SecondCode = 0;
    data.Rules = GetGameEdit()->GetInfo();
    if (const CUnit* local = GetMyUnit()) data.Sender = local->GetProfile();
    GetGameMap()->ToText(data.Text);
    GetModule<UnitFactoryModule>()->GetUnitProfiles(data.Units);
    if (!m_server->SendToAll(CPacketConverter::GetInstance().Encode(data))) {
        CloseConnection();
        return;
    }
    // Discovery and listening close before the notice, so no new client is found or admitted while
    // the data is in flight.
    SetComplete();
    m_scene->ShowMessage(tr("Battle data is now ready. It goes on next step..."),
                         ScreenTiming::FailureNotice);
    ScheduleStep(ScreenTiming::Leave, [this] {
        for (UnitHash hash : m_confirmedPlayers) {
            if (m_server->FindSocket(hash) == InvalidSocket) {
                CloseConnection(tr("A player disconnected from this server before the battle."));
                return;
            }
        }
        Update(ScreenCode::Next);
    });
}

// Snapshots every unit's profile before the clients' profiles are set up, so RestoreRivals can
// write them back.
void CNetworkConnectionSequence::KeepRivals()
{
    m_rivals.clear();
    if (CUnitFactory* factory = GetUnitFactory()) {
        for (const CUnit* unit : factory->GetUnits()) m_rivals.push_back(unit->GetProfile());
    }
}

// An empty snapshot changes nothing. Clearing it afterwards makes a second call do nothing.
void CNetworkConnectionSequence::RestoreRivals()
{
    // A client that took a rival's place and went must not keep its name
    // there: the next one of that name would be refused as a duplicate.
    CUnitFactory* factory = GetUnitFactory();
    if (factory != nullptr) {
        for (const UnitProfile& profile : m_rivals) factory->UpdateUnitProfile(profile);
    }
    m_rivals.clear();
}

// Writes the server's port into the local profile only when it changed, then refreshes the local
// row.
void CNetworkConnectionSequence::UpdateLocalPort()
{
    CUnit* unit = GetMyUnit();
    if (unit == nullptr || m_server == nullptr) return;
    UnitProfile profile = unit->GetProfile();
    if (profile.Port == m_server->GetPort()) return;
    profile.Port = m_server->GetPort();
    unit->SetProfile(profile);
    if (m_scene != nullptr) m_scene->UpdateLocalRow();
}

// Used once the battle data is sent: no polling, discovery or listening remains, and the list is
// locked in the Complete state.
void CNetworkConnectionSequence::SetComplete()
{
    StopAllTimers();
    // The screen is done with finding and admitting: nobody new is heard.
    if (m_udp != nullptr) m_udp->Close();
    if (IsServer() && m_server != nullptr) m_server->StopListening();
    m_scene->SetSelectable(false);
    m_scene->ChangeConnectionState(CompleteState);
}

// Cancels on the host: each confirmed player is sent Declined, the rivals' profiles are restored,
// and all selections and confirmations are dropped. The rows become selectable again, and the
// state follows the row count as in EndSelection.
void CNetworkConnectionSequence::ServerCancelSelecting()
{
    m_confirmationTimer.stop();
    CancelStep();
    RestoreRivals();
    m_selectedPlayers.clear();
    for (UnitHash hash : m_confirmedPlayers)
        m_server->SendMessageToSocket(m_server->FindSocket(hash), MakeMessage(LanCode::Declined));
    m_confirmedPlayers.clear();
    m_scene->SetSelectable(true);
    m_scene->ChangeConnectionState(m_scene->GetRows().empty() ? ConnectState : DisconnectState);
    m_scene->ShowMessage(tr("You canceled the current process.\nPlease select again."),
                         ScreenTiming::FailureNotice);
}

} // namespace Marevane

#include "moc_NetworkConnectionSequence.cpp"
