/*
 * Runs the screen shown after a battle. It scores the local side, shows the result scene and acts
 * on its choices: replay, exit or next stage. Choices reach Choose through Update, either from the
 * scene's MenuSelected or from this code; once m_isLeaving is set, Choose ignores every later
 * choice. In a network battle a replay needs agreement: the sequence sends its choice and starts a
 * network monitor, and Answer either counts requests (on the host) or takes the host's verdict (on
 * a client). Delayed moves share one single-shot timer that holds one pending step, so a notice
 * can stay on screen before the next screen takes over.
 */
#include "screens/battle/sequences/BattleEndSequence.h"

#include "app/GameView.h"
#include "app/SequenceMakers.h"
#include "app/SequenceManager.h"
#include "app/SoundControl.h"
#include "gui/ScreenTiming.h"
#include "model/ArcadeMapList.h"
#include "model/Board.h"
#include "model/GameEdit.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "model/Score.h"
#include "model/ScreenCodes.h"
#include "model/ShipFactory.h"
#include "model/TurnManager.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "net/AudienceManager.h"
#include "net/NetworkMonitor.h"
#include "net/SocketTcpClient.h"
#include "net/SocketTcpServer.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/sequences/BattleResultScene.h"

#include <QHideEvent>
#include <QScrollBar>

#include <exception>

namespace Marevane {

namespace {

// A peer's exit, its closing the connection or losing it during the
// exchange rejects the replay.
MessageCode AsReplayAnswer(MessageCode code)
{
    const bool isGone =
        code == ScreenCode::Exit || code == NetCode::ConnectionClosed || code == NetCode::Disconnected;
    // Every other code passes through unchanged.
    return isGone ? LanCode::Declined : code;
}

} // namespace

CBattleEndSequence::CBattleEndSequence(CGameSequence* pReturnSequence, CTurnManager* pTurnManager)
    : CGameSequence(2), m_returnSequence(pReturnSequence), m_turnManager(pTurnManager)
{
    setObjectName(QStringLiteral("BattleEndSequence"));
    SetModuleFlags(Flags);
    m_step.setSingleShot(true);
    // The step is moved out and cleared before it runs, so a step that schedules another through
    // RunLater does not lose it. Exceptions are logged so that none leaves the timer's slot.
    connect(&m_step, &QTimer::timeout, this, [this] {
        std::function<void()> step = std::move(m_pendingStep);
        m_pendingStep = nullptr;
        if (!step) return;
        try {
            step();
        } catch (const std::exception& error) {
            qWarning("The battle end could not go on: %s", error.what());
        }
    });
}

CBattleEndSequence::~CBattleEndSequence()
{
    // Stopped first, so no step fires while the members are torn down.
    m_step.stop();
}

void CBattleEndSequence::Init()
{
    m_scene = GetSceneSet()->Get<CBattleResultScene>(SceneSlot::BattleResult);
    // UniqueConnection keeps a repeated Init from connecting twice; the cast picks the Update
    // overload that takes a MessageCode.
    if (m_scene != nullptr)
        connect(m_scene, &CBattleResultScene::MenuSelected, this,
                static_cast<void (CBattleEndSequence::*)(MessageCode)>(&CBattleEndSequence::Update),
                Qt::UniqueConnection);
    SetInstalled();
}

void CBattleEndSequence::Start()
{
    m_manager = CSequenceManager::GetInstance();
    // Back from System Config, the result goes on where it was: the replay
    // requests, the monitor (it polled all along), the notice, a step still
    // waiting and the keys stay, and nothing is played or drawn again.
    // Only a choice whose change was dropped meanwhile starts it afresh.
    if (m_manager->IsBackFromOverlay() && (!m_isLeaving || m_step.isActive())) {
        Show();
        return;
    }
    // A fresh entry drops any step left waiting and accepts choices again.
    m_step.stop();
    m_pendingStep = nullptr;
    m_isLeaving = false;
    // Each entry starts a fresh exchange.
    StopMonitor();
    m_monitor.reset();
    m_replayRequests.clear();

    // The audience manager is stopped and loses its source for the result screen.
    if (HasModule(AudienceManagerModule)) {
        CAudienceManager* audience = GetModule<AudienceManagerModule>();
        audience->Stop();
        audience->SetSource(nullptr);
    }
    CUnit* unit = GetMyUnit();
    if (unit != nullptr) {
        // The battle record's score is worked out once here and stored in the record.
        ActionStatistics& battle = unit->GetStatistics(0);
        battle.Score = CalculateScore(battle);
    }
    const bool isWatching = IsWatching();
    // A watcher always counts as won; ShowStageButtons still leaves the stage choice off for a
    // watcher.
    m_isWon = unit != nullptr && (unit->GetStatistics(0)[StatVictory] != 0 || isWatching);

    if (m_scene != nullptr) {
        m_scene->SetTurnManager(m_turnManager);
        m_scene->SetArcadeMode(GetGameEdit()->HasRule(GameModeArcade));
        m_scene->SetWatchMode(isWatching);
        m_scene->ShowStageButtons(HasNextStage(), m_isWon && !isWatching);
    }
    GetScreenSound()->PlayBgmOnce(m_isWon ? Sound::BgmWin : Sound::BgmLoss);
    Show();
    // Focus is set only on a fresh entry, not on a return from the overlay.
    if (m_scene != nullptr) m_scene->FocusFirstChoice();
}

void CBattleEndSequence::Show()
{
    if (m_scene != nullptr) {
        if (CGameView* view = m_scene->GetView()) {
            view->Show();
            const QScrollBar* bar = view->verticalScrollBar();
            const int barWidth = bar->isVisible() ? bar->width() : 0;
            // The scene is fitted to the view width less a visible scroll bar.
            m_scene->AdjustViewPosition(QSize(view->width() - barWidth, view->height()));
        }
    }
    show();
}

void CBattleEndSequence::Hide()
{
    hide();
}

void CBattleEndSequence::hideEvent(QHideEvent* event)
{
    // Covered by System Config, the screen goes on under it: a step runs,
    // and the change it asks for waits for Config to go.
    const bool isCovered = m_manager != nullptr && m_manager->IsCovered(this);
    // A spontaneous hide comes from the window system and keeps the step. Any other hide while not
    // covered cancels the pending move and lets choices be made again.
    if (!event->spontaneous() && !isCovered && m_step.isActive()) {
        m_step.stop();
        m_pendingStep = nullptr;
        m_isLeaving = false;
    }
    CGameSequence::hideEvent(event);
}

CGameMapScene* CBattleEndSequence::GetMapScene() const
{
    return HasModule(SceneSetModule) ? GetSceneSet()->Get<CGameMapScene>(SceneSlot::GameMap) : nullptr;
}

CUnit* CBattleEndSequence::GetLocalUnit() const
{
    return GetMyUnit();
}

bool CBattleEndSequence::IsNetworkBattle() const
{
    // Any team count other than zero marks a network battle.
    return GetGameEdit()->GetInfo().TeamCount != 0;
}

bool CBattleEndSequence::IsHost() const
{
    const CUnit* unit = GetMyUnit();
    // With no local unit the sequence acts as host; otherwise any origin other than HostClient is
    // the host.
    return unit == nullptr || unit->GetProfile().OriginFlag != HostClient;
}

bool CBattleEndSequence::IsWatching() const
{
    const CUnit* unit = GetMyUnit();
    return unit != nullptr && unit->GetUnitType() == UnitWatching;
}

bool CBattleEndSequence::HasNextStage() const
{
    if (!HasModule(GameMapModule)) return false;
    const std::uint32_t stage = GetGameMap()->GetMap().Id;
    // Looks up the arcade entry whose id follows this map's id; a next stage exists unless
    // IsRunOver says so.
    return !CArcadeMapList::IsRunOver(CArcadeMapList::GetInstance().Get(stage + 1));
}

void CBattleEndSequence::Update(MessageCode code)
{
    try {
        // isFromScene is true only when the result scene's signal triggered the call, not when
        // this code calls Update itself or the monitor does.
        Choose(code, sender() != nullptr && sender() == m_scene);
    } catch (const std::exception& error) {
        qWarning("The battle end could not carry out code %u: %s", static_cast<unsigned>(code), error.what());
    }
}

void CBattleEndSequence::Choose(MessageCode code, bool isFromScene)
{
    // Without a local unit, or once leaving has started, every code is ignored.
    if (GetMyUnit() == nullptr || m_isLeaving) return;
    switch (code) {
    case ScreenCode::Replay:
        Replay();
        break;
    case ScreenCode::Exit:
        Exit(isFromScene);
        break;
    case ScreenCode::Forward:
        NextStage();
        break;
    case LanCode::Agreed:
        // Agreement locks out further choices, and after the notice the battle is reset. Control
        // then returns to the sequence that started the battle, or to the title when there is
        // none.
        m_isLeaving = true;
        StopMonitor();
        if (m_scene != nullptr)
            m_scene->ShowMessage(tr("Request for a \"Replay\" is accepted.\nNow preparing for a replay..."),
                                 ScreenTiming::FailureNotice);
        RunLater(ScreenTiming::FailureNotice, [this] {
            ResetBattle();
            if (m_returnSequence != nullptr)
                CSequenceManager::GetInstance()->ReturnTo(m_returnSequence.data());
            else
                ResetToTitle();
        });
        break;
    case LanCode::Declined:
        RejectReplay();
        break;
    default:
        break;
    }
}

void CBattleEndSequence::Replay()
{
    // A local battle needs no agreement: the audience is told and the agreement is applied at
    // once.
    if (!IsNetworkBattle() && !IsWatching()) {
        SendToAudience(LanCode::Agreed);
        Update(LanCode::Agreed);
        return;
    }
    if (m_scene != nullptr) {
        if (IsWatching())
            m_scene->ShowRewatchGuidance();
        else
            m_scene->ShowReplayGuidance();
    }
    // If the choice cannot be sent, the replay is rejected straight away.
    if (!SendChoice(ScreenCode::Replay)) {
        RejectReplay();
        return;
    }
    StartMonitor();
}

void CBattleEndSequence::Exit(bool isFromScene)
{
    m_isLeaving = true;
    if (GetGameEdit()->HasRule(GameModeArcade)) {
        ResetBattle();
        // A won arcade run with no next stage goes to the credits; every other case goes to game
        // over.
        const int type = m_isWon && !HasNextStage() ? SequenceType::Credits : SequenceType::GameOver;
        CGameSequence* next = CreateSequence(type);
        try {
            CSequenceManager::GetInstance()->ReplaceWith(next);
        } catch (const std::exception& error) {
            qWarning("The closing screen could not be shown: %s", error.what());
            delete next;
            // The new screen is deleted and leaving is cleared, so the choice can be made again.
            m_isLeaving = false;
        }
        return;
    }
    // A replay request still waiting already told the others; otherwise
    // they learn of the exit before the connections close.
    if (IsNetworkBattle() && m_monitor == nullptr) SendChoice(ScreenCode::Exit);
    // StopMonitor keeps the object, so m_monitor stays set after a replay exchange has started on
    // this entry; in that case no exit notice is shown.
    if (isFromScene && m_scene != nullptr && m_monitor == nullptr)
        m_scene->ShowMessage(tr("\"Exit\" is selected.\nNow going back the Title..."),
                             ScreenTiming::FailureNotice);
    StopMonitor();
    // The connections close at once; the title follows after the notice delay.
    ShutDownNetwork();
    RunLater(ScreenTiming::FailureNotice, [this] { ResetToTitle(); });
}

void CBattleEndSequence::NextStage()
{
    if (!m_isWon) return;
    CSequenceManager* manager = CSequenceManager::GetInstance();
    CGameSequence* arcade = nullptr;
    // Searches from the highest index down, so the most recent arcade stage sequence is used.
    for (int i = manager->GetMaxIndex(); i >= 0 && arcade == nullptr; --i) {
        CGameSequence* sequence = manager->GetSequence(i);
        if (sequence != nullptr && sequence->GetType() == SequenceType::ArcadeStage) arcade = sequence;
    }
    if (arcade == nullptr) {
        qWarning("No arcade stage screen to go on to");
        return;
    }
    m_isLeaving = true;
    ResetBattle();
    // The stage screen moves on only when told that this stage was won.
    arcade->Update(ScreenCode::Forward);
    manager->ReturnTo(arcade);
}

void CBattleEndSequence::RejectReplay()
{
    m_isLeaving = true;
    StopMonitor();
    if (m_scene != nullptr)
        m_scene->ShowMessage(tr("Request for a \"Replay\" is rejected.\nNow going back the Title..."),
                             ScreenTiming::FailureNotice);
    // Exit is called directly rather than through Choose, which would ignore it now that
    // m_isLeaving is set. Passing false means no second notice is shown.
    RunLater(ScreenTiming::FailureNotice, [this] { Exit(false); });
}

void CBattleEndSequence::RunLater(int ms, std::function<void()> step)
{
    // A new step replaces any that is still waiting, and the timer restarts with the scaled delay.
    m_pendingStep = std::move(step);
    m_step.start(ScreenTiming::Scaled(ms));
}

void CBattleEndSequence::ResetBattle()
{
    if (m_turnManager != nullptr) m_turnManager->Reset();
    if (CGameMapScene* map = GetMapScene()) map->Init();
}

void CBattleEndSequence::ResetToTitle()
{
    ResetBattle();
    if (HasModule(ShipFactoryModule)) GetShipFactory()->Clear();
    if (HasModule(UnitFactoryModule)) GetModule<UnitFactoryModule>()->Clear();
    CGameEdit* rules = GetGameEdit();
    // The players, computer level and rules go back to the title's defaults, and the board is
    // resized to the map size those rules give.
    rules->ResetPlayers();
    rules->GetInfo().ComputerLevel = 0;
    rules->SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
    CBoard* board = GetGameMap();
    board->ResetPanels();
    board->Resize(rules->GetInfo().Map.Size.x, rules->GetInfo().Map.Size.y);
    try {
        CSequenceManager::GetInstance()->ReturnTo(0);
    } catch (const std::exception& error) {
        qWarning("The title could not be shown: %s", error.what());
    }
}

bool CBattleEndSequence::SendChoice(MessageCode code)
{
    // A client sends only to the host and reports whether that send worked.
    if (!IsHost()) {
        if (!HasModule(TcpClientModule)) return false;
        return GetModule<TcpClientModule>()->SendCode(code);
    }
    // Without a server only an exit counts as sent, so a replay is rejected while an exit still
    // goes ahead.
    if (!HasModule(TcpServerModule)) return code == ScreenCode::Exit;
    CTcpServer* server = GetTcpServer();
    bool isSent = true;
    for (CUnit* unit : GetModule<UnitFactoryModule>()->GetUnits()) {
        if (unit == nullptr || unit->GetProfile().OriginFlag != HostClient) continue;
        if (!server->SendCodeToUnit(*unit, code)) isSent = false;
    }
    // Every HostClient unit is tried even after a failure; an exit always reports success, so
    // leaving never waits on a failed send.
    return isSent || code == ScreenCode::Exit;
}

void CBattleEndSequence::StartMonitor()
{
    // At most one monitor runs per entry; Start resets it.
    if (m_monitor != nullptr) return;
    if (IsHost()) {
        if (!HasModule(TcpServerModule)) return;
        // The host watches its remote clients, and a client watches the host.
        m_monitor = std::make_unique<CNetworkMonitor>(GetTcpServer(), nullptr, m_turnManager);
        m_monitor->SetMode(MonitorRemote);
    } else {
        if (!HasModule(TcpClientModule)) return;
        m_monitor = std::make_unique<CNetworkMonitor>(nullptr, GetModule<TcpClientModule>(), m_turnManager);
        m_monitor->SetMode(MonitorHost);
    }
    connect(m_monitor.get(), &CNetworkMonitor::DataReceived, this, &CBattleEndSequence::ReceiveRequest);
    m_monitor->Start();
}

void CBattleEndSequence::StopMonitor()
{
    if (m_monitor == nullptr) return;
    // Disconnecting first means no ReceiveRequest arrives after the monitor stops.
    m_monitor->disconnect(this);
    m_monitor->Stop();
}

void CBattleEndSequence::ReceiveRequest(MessageCode code)
{
    try {
        Answer(code);
    } catch (const std::exception& error) {
        qWarning("The battle end could not take code %u: %s", static_cast<unsigned>(code), error.what());
    }
}

void CBattleEndSequence::Answer(MessageCode code)
{
    // Codes are ignored once leaving has started or when no exchange was started.
    if (m_isLeaving || m_monitor == nullptr) return;
    code = AsReplayAnswer(code);
    if (IsHost()) {
        if (code == ScreenCode::Replay) {
            // Each client counts once, however often it asks.
            if (CUnit* unit = m_monitor->GetLastUnit()) m_replayRequests.insert(unit->GetHostId());
            // With a TeamCount of 2, the second distinct client to ask brings agreement; a
            // repeated request from the first client does not.
            const std::size_t players = GetGameEdit()->GetInfo().TeamCount;
            if (m_replayRequests.size() < players) return;
            // A failed send of the agreement turns it into a decline.
            code = SendChoice(LanCode::Agreed) ? LanCode::Agreed : LanCode::Declined;
        } else if (code == LanCode::Declined) {
            SendChoice(LanCode::Declined);
        } else {
            // A client agrees only by asking for the replay itself: its
            // menu sends nothing else that the host would act on.
            return;
        }
    }
    // Only agreement or a decline ends the exchange; on a client these come from the host.
    if (code != LanCode::Agreed && code != LanCode::Declined) return;
    m_replayRequests.clear();
    SendToAudience(code);
    StopMonitor();
    Update(code);
}

void CBattleEndSequence::SendToAudience(MessageCode code)
{
    // Only a host that is not watching, in a team-versus game, relays the answer to its watchers.
    if (!IsHost() || IsWatching() || !GetGameEdit()->GetInfo().IsTeamVersus) return;
    if (!HasModule(TcpServerModule)) return;
    CTcpServer* server = GetTcpServer();
    for (CUnit* unit : GetModule<UnitFactoryModule>()->GetUnits()) {
        if (unit == nullptr || unit->GetUnitType() != UnitWatching) continue;
        const Socket socket = server->FindSocket(unit->GetHostId());
        if (socket == InvalidSocket) continue;
        // A watcher whose send fails is disconnected; the other watchers are still sent to.
        if (!server->SendMessageToSocket(socket, MakeMessage(code))) server->Disconnect(socket);
    }
}

void CBattleEndSequence::ShutDownNetwork()
{
    if (HasModule(TcpServerModule)) {
        // The server is reset; the client drops received data and disconnects if it is still
        // connected.
        if (auto* server = dynamic_cast<CSocketTcpServer*>(GetTcpServer())) server->Reset();
    }
    if (HasModule(TcpClientModule)) {
        CTcpClient* client = GetModule<TcpClientModule>();
        client->ClearReceivedData();
        auto* socketClient = dynamic_cast<CSocketTcpClient*>(client);
        if (socketClient != nullptr && socketClient->IsConnected()) socketClient->Disconnect();
    }
}

} // namespace Marevane

#include "moc_BattleEndSequence.cpp"
