/*
 * Runs the fleet formation screen. Init takes the map, ship selection, message and help scenes
 * from the scene set, and ConnectScenes wires their signals to each other and to Update, which
 * acts on message codes. On confirmation, a client sends its fleet to the host and polls its TCP
 * client in WaitUntilDataLoaded. The other side starts one CPlayerEdit task for each other side
 * that is not watching, and WaitForRivalData polls until every fleet is made. Battle codes push
 * the battle sequence; Back, cancel and disconnect codes undo the set-up through CancelProcess and
 * return to the previous screen. m_isConfirmed and m_isLeaving keep a code from acting twice.
 */
#include "screens/battle/sequences/FleetFormationSequence.h"

#include "app/GameView.h"
#include "app/SequenceMakers.h"
#include "app/SequenceManager.h"
#include "app/SoundControl.h"
#include "gui/Popups.h"
#include "gui/ScreenTiming.h"
#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/GameEdit.h"
#include "model/LanCodes.h"
#include "model/Messages.h"
#include "model/NetCodes.h"
#include "model/RefusalCodes.h"
#include "model/ScreenCodes.h"
#include "model/Ship.h"
#include "model/ShipFactory.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "model/texts/MessageTexts.h"
#include "net/AudienceManager.h"
#include "net/PacketConverter.h"
#include "net/SocketTcpClient.h"
#include "net/SocketTcpServer.h"
#include "screens/battle/map/FleetLimit.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/map/TimerBar.h"
#include "screens/battle/panes/HelpScene.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/battle/panes/ShipSelectionScene.h"
#include "session/PlayerEdit.h"
#include "sound/BgmManager.h"

#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <exception>

namespace Marevane {

namespace {

// A side whose profile OriginFlag equals this value counts as a client, both for IsClient and for
// the flag handed to each CPlayerEdit.
constexpr std::uint32_t ClientHost = 1;
// When the game edit has this mission, OK confirms a flagship instead of sending the plain confirm
// request.
constexpr MissionType FlagshipMission = 0x10000004;

// The pauses of the rivals' set-up at the screens' speed.
PlayerEditPauses ScaledPauses()
{
    PlayerEditPauses pauses;
    pauses.Placed = std::chrono::milliseconds(ScreenTiming::Scaled(500));
    pauses.Ready = std::chrono::milliseconds(ScreenTiming::Scaled(1000));
    return pauses;
}

void PlayFormationMusic()
{
    // If the formation track is already playing and not fading out, it is left running, not
    // restarted. Fading is enabled only when the manager instance exists, but PlayBgm is called
    // either way.
    if (Sound::CBgmManager::HasInstance()) {
        Sound::CBgmManager* bgm = Sound::CBgmManager::GetInstance();
        if (bgm->GetCurrentId() == Sound::BgmSubmarine && bgm->GetCurrentSound() != nullptr &&
            !bgm->IsStopping())
            return;
        bgm->SetFadeInEnabled(true);
        bgm->SetFadeOutEnabled(true);
    }
    GetScreenSound()->PlayBgm(Sound::BgmSubmarine);
}

} // namespace

CFleetFormationSequence::CFleetFormationSequence() : CGameSequence(SequenceType::FleetFormation)
{
    setObjectName(QStringLiteral("FleetFormationSequence"));
    SetModuleFlags(Modules);
    // Init connects the timeout to one of the two waits, chosen by the side's role.
    m_pollTimer.setInterval(ScreenTiming::Scaled(ScreenTiming::Poll));
    m_stepTimer.setSingleShot(true);
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        // The step is moved out and the member cleared before it runs, so a step that calls After
        // keeps its new step. Any exception is logged and not passed into the event loop.
        std::function<void()> step = std::move(m_step);
        m_step = nullptr;
        try {
            if (step) step();
        } catch (const std::exception& error) {
            qWarning("A step of fleet formation failed: %s", error.what());
        }
    });
}

CFleetFormationSequence::~CFleetFormationSequence()
{
    m_pollTimer.stop();
    m_stepTimer.stop();
    // The tasks are cancelled and waited for before the factories go.
    m_edits.clear();
}

// --- helpers ------------------------------------------------------------------

CTcpClient* CFleetFormationSequence::GetTcpClient() const
{
    // Null when the sequence lacks the module; callers check for it.
    return HasModule(TcpClientModule) ? GetModule<TcpClientModule>() : nullptr;
}

CUnitFactory* CFleetFormationSequence::GetUnitFactory() const
{
    return HasModule(UnitFactoryModule) ? GetModule<UnitFactoryModule>() : nullptr;
}

bool CFleetFormationSequence::IsClient() const
{
    const CUnit* me = GetMyUnit();
    // Without a unit, this side is not treated as a client.
    return me != nullptr && me->GetProfile().OriginFlag == ClientHost;
}

bool CFleetFormationSequence::IsWatching() const
{
    const CUnit* me = GetMyUnit();
    // No unit at all counts as watching.
    return me == nullptr || me->GetUnitType() == UnitWatching;
}

std::uint32_t CFleetFormationSequence::GetFleetLimit() const
{
    // Without game edit rules the limit is 0, and the instructions then say 0 ships.
    if (!HasModule(GameEditModule)) return 0;
    return FleetLimit(GetGameEdit()->GetInfo(), GetMyUnit());
}

void CFleetFormationSequence::AddMessage(const QString& text)
{
    if (m_messages != nullptr) m_messages->Add(text);
}

void CFleetFormationSequence::After(int ms, std::function<void()> step)
{
    // Only one step can be pending, so a second call before the timeout replaces the first step.
    // The delay is scaled to the screen speed.
    m_step = std::move(step);
    m_stepTimer.start(ScreenTiming::Scaled(ms));
}

void CFleetFormationSequence::StopSteps()
{
    m_stepTimer.stop();
    m_step = nullptr;
    m_pollTimer.stop();
}

void CFleetFormationSequence::ReturnToPrevious()
{
    CSequenceManager* manager = CSequenceManager::GetInstance();
    // The screen below this one, by itself: a change still under way cannot
    // take the flow one screen too far.
    const int own = manager->IndexOf(this);
    // If this sequence is not found, the current index stands in for its own. The screen taken is
    // the one just below it.
    CGameSequence* previous = manager->GetSequence((own >= 0 ? own : manager->GetCurrentIndex()) - 1);
    if (previous == nullptr) {
        qWarning("Fleet formation has no screen to go back to");
        // Clearing the flag lets a later Back or failure code try to leave again.
        m_isLeaving = false;
        return;
    }
    try {
        manager->ReturnTo(previous);
    } catch (const std::exception& error) {
        qWarning("Fleet formation could not be left: %s", error.what());
        m_isLeaving = false;
    }
}

// --- set-up -------------------------------------------------------------------

void CFleetFormationSequence::Init()
{
    // Missing scenes leave their members null, and every later use checks for that.
    const SceneSet* scenes = HasModule(SceneSetModule) ? GetSceneSet() : nullptr;
    if (scenes != nullptr) {
        m_map = scenes->Get<CGameMapScene>(SceneSlot::GameMap);
        m_shipSelection = scenes->Get<CShipSelectionScene>(SceneSlot::ShipSelection);
        m_messages = scenes->Get<CMessageScene>(SceneSlot::Message);
        m_help = scenes->Get<CHelpScene>(SceneSlot::Help);
    }
    CUnit* me = GetMyUnit();
    if (me != nullptr && HasModule(GameEditModule)) me->SetLevel(GetGameEdit()->GetComputerLevel());
    if (m_map != nullptr) {
        // Only a client resets the map here.
        if (IsClient()) m_map->Init();
        if (HasModule(ShipFactoryModule)) m_map->SetShipFactory(GetShipFactory());
        if (HasModule(GameEditModule)) m_map->SetPlacementRules(&GetGameEdit()->GetInfo());
        if (me != nullptr) m_map->SetPlayer(me);
    }
    if (m_shipSelection != nullptr) {
        // SetUp is given the address of this member list, so it is refilled in place rather than
        // replaced.
        m_playerList.clear();
        if (m_map != nullptr)
            for (CUnit* unit : m_map->GetUnits()) m_playerList.append(unit);
        m_shipSelection->SetUp(&m_playerList, me);
    }
    ConnectScenes();
    // The role is read once here, so it must be settled before Init runs.
    if (IsClient())
        connect(&m_pollTimer, &QTimer::timeout, this, &CFleetFormationSequence::WaitUntilDataLoaded);
    else
        connect(&m_pollTimer, &QTimer::timeout, this, &CFleetFormationSequence::WaitForRivalData);
    SetInstalled();
}

void CFleetFormationSequence::ConnectScenes()
{
    // Unique connections keep a repeated ConnectScenes from delivering a signal twice.
    const auto unique = Qt::UniqueConnection;
    if (m_map != nullptr) {
        connect(m_map, &CGameScene::Notified, this, qOverload<MessageCode>(&CFleetFormationSequence::Update),
                unique);
        if (m_messages != nullptr) {
            connect(m_map, &CGameMapScene::MessageSent, m_messages, qOverload<QString>(&CMessageScene::Add),
                    unique);
            connect(m_map, &CGameMapScene::MessageDeleted, m_messages, &CMessageScene::Clear, unique);
        }
        if (m_help != nullptr)
            connect(m_map, qOverload<const CPanelIcon*, const CShipIcon*>(&CGameMapScene::PanelHovered),
                    m_help, qOverload<const CPanelIcon*, const CShipIcon*>(&CHelpScene::Set), unique);
    }
    // The rest needs the ship selection scene, and everything after the next check also needs the
    // map.
    if (m_shipSelection == nullptr) return;
    if (m_help != nullptr)
        connect(m_shipSelection, &CSideScene::ItemHovered, m_help,
                qOverload<const CShipIcon*>(&CHelpScene::Set), unique);
    connect(m_shipSelection, &CShipSelectionScene::PrevButtonPushed, this,
            qOverload<MessageCode>(&CFleetFormationSequence::Update), unique);
    connect(m_shipSelection, &CShipSelectionScene::ResetButtonPushed, this,
            &CFleetFormationSequence::PrintResetMessage, unique);
    if (m_map == nullptr) return;
    connect(m_map, &CGameMapScene::ShipDataChanged, m_shipSelection, &CShipSelectionScene::UpdateAll, unique);
    // Picking a ship in the list, starting a drag and ending a drag all switch the map to placing
    // mode.
    for (auto signal : {&CShipSelectionScene::ShipProfileSelected, &CShipSelectionScene::ShipDragStarted,
                        &CShipSelectionScene::ShipDragStopped})
        connect(m_shipSelection, signal, m_map, &CGameMapScene::ChangeToPositionable, unique);
    // Reset clears the map's ship data, and PrintResetMessage (connected above) rewrites the
    // messages.
    connect(m_shipSelection, &CShipSelectionScene::ResetButtonPushed, m_map, &CGameMapScene::InitShipData,
            unique);
    // The flagship mission decides what OK asks the map to do.
    const bool isFlagshipMission = HasModule(GameEditModule) && GetGameEdit()->HasMission(FlagshipMission);
    if (isFlagshipMission)
        connect(m_shipSelection, &CShipSelectionScene::OkButtonPushed, m_map, &CGameMapScene::ConfirmFlagship,
                unique);
    else
        connect(m_shipSelection, &CShipSelectionScene::OkButtonPushed, m_map,
                qOverload<>(&CGameMapScene::ConfirmRequest), unique);
}

void CFleetFormationSequence::Start()
{
    // Back from System Config, the formation goes on where it was: the
    // ships placed stay, a fleet sent still waits for the rivals, its music
    // plays on and the keys stay where they were (on "Is it OK?", say).
    if (CSequenceManager::GetInstance()->IsBackFromOverlay() && !m_isLeaving) {
        ShowViews();
        return;
    }
    // A fresh entry drops any pending step and poll and clears both flags.
    StopSteps();
    m_isConfirmed = false;
    m_isLeaving = false;
    if (m_shipSelection != nullptr) {
        // Signals blocked when the battle was pushed are unblocked here.
        m_shipSelection->blockSignals(false);
        m_shipSelection->UpdateAll();
    }
    if (m_map != nullptr && m_map->GetTurnInfoBar() != nullptr)
        m_map->GetTurnInfoBar()->Show(QPixmap(QStringLiteral(":/Resources/FormationOfFleetLabel.png")));
    Show();
    PlayFormationMusic();

    // A watcher picks no ships. A TurnState already received leads straight to the battle;
    // anything else is handled as a confirmation, so the wait starts at once.
    if (IsWatching()) {
        if (m_messages != nullptr) {
            m_messages->Clear();
            m_messages->Add(tr("You are now audience.") + QStringLiteral("\n"));
        }
        const CTcpClient* client = GetTcpClient();
        const bool hasState = client != nullptr && client->GetReceivedMessage().Code == BattleCode::TurnState;
        Update(hasState ? MessageCode{BattleCode::TurnState} : MessageCode{LanCode::Accepted});
        return;
    }
    if (m_messages == nullptr) return;
    const QString ships = tr(" ships you operate. ");
    // The English prefix is added only when the phrase comes back untranslated; a translated
    // phrase stands alone.
    const QString prefix = ships == QLatin1String(" ships you operate. ") ? tr("Select ") : QString();
    m_messages->Clear();
    m_messages->Add(
        prefix + QString::number(GetFleetLimit()) + ships +
            tr("You can drag & drop a ship icon or click an item of the Ship List to select them.") +
            QStringLiteral("\n") +
            tr("It is permitted to select same types of ships. But Oiler cannot be selected as "
               "first ship(No.1 ship).") +
            QStringLiteral("\n"),
        false);
}

void CFleetFormationSequence::ShowViews()
{
    // Shows the views without moving keyboard focus, which lets a return from an overlay keep the
    // keys where they were.
    if (m_messages != nullptr) m_messages->HidePageControl();
    if (m_map != nullptr && m_map->GetView() != nullptr) m_map->GetView()->Show();
    if (m_messages != nullptr && m_messages->GetView() != nullptr) {
        m_messages->GetView()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_messages->GetView()->Show();
    }
    if (m_shipSelection != nullptr && m_shipSelection->GetView() != nullptr)
        m_shipSelection->GetView()->Show();
    show();
    // The qualified calls run the CGameScene version even where a scene overrides it.
    if (m_map != nullptr) m_map->CGameScene::AdjustViewPosition();
    if (m_messages != nullptr) m_messages->CGameScene::AdjustViewPosition();
}

void CFleetFormationSequence::Show()
{
    ShowViews();
    if (m_shipSelection != nullptr && m_shipSelection->GetView() != nullptr)
        m_shipSelection->GetView()->setFocus();
}

void CFleetFormationSequence::Hide()
{
    hide();
}

// --- the flow -----------------------------------------------------------------

void CFleetFormationSequence::Update(MessageCode code)
{
    try {
        switch (code) {
        case LanCode::Accepted: {
            // Return and a click both confirm; only the first counts.
            if (m_isConfirmed || m_isLeaving) return;
            // Locks the placed ships so they cannot be selected or dragged while the fleets are
            // exchanged.
            m_isConfirmed = true;
            if (m_map != nullptr) {
                for (CShipIcon* icon : m_map->GetShipIcons()) {
                    icon->setFlag(QGraphicsItem::ItemIsSelectable, false);
                    icon->SetDraggable(false);
                }
            }
            if (!IsWatching())
                AddMessage(QStringLiteral("\n") + tr("Selecting your ships has been finished."));
            if (IsClient()) {
                SendFleetDataToServer();
                return;
            }
            // A non-zero team count picks the network wait message.
            const bool isNetwork = HasModule(GameEditModule) && GetGameEdit()->GetInfo().TeamCount != 0;
            AddMessage(isNetwork ? tr("Wait for receiving client's data of fleet...")
                                 : tr("Now creating rival's data of fleet..."));
            // After a short pause the rivals' tasks start, and polling for their fleets begins.
            After(ScreenTiming::ShortPause, [this] {
                RunEditTaskAsServer();
                m_pollTimer.start();
            });
            return;
        }
        case LanCode::Rejected:
            // The host refused the confirm request, so the button works again for another try.
            if (m_shipSelection != nullptr) m_shipSelection->SetButtonEnabled(true);
            return;
        case ScreenCode::Back:
            // Setting the flag before CancelProcess keeps a repeated Back from undoing the set-up
            // twice.
            if (m_isLeaving) return;
            m_isLeaving = true;
            CancelProcess();
            ReturnToPrevious();
            return;
        case BattleCode::BattleStarts:
        case BattleCode::TurnState:
        case LanCode::FleetsReady: {
            if (m_isLeaving) return;
            // Any of these three codes starts the battle. The flag makes sure only the first one
            // pushes a battle.
            m_isLeaving = true;
            StopSteps();
            if (m_shipSelection != nullptr) {
                m_shipSelection->clearFocus();
                // Blocked so the list's buttons cannot reach Update while the battle runs; Start
                // unblocks them.
                m_shipSelection->blockSignals(true);
            }
            CGameSequence* battle = CreateSequence(SequenceType::Battle);
            try {
                // Under System Config, the battle waits for it to close.
                CSequenceManager::GetInstance()->Push(battle, this);
            } catch (const std::exception& error) {
                qWarning("The battle could not be started: %s", error.what());
                // If the push throws, the battle sequence is deleted here, and clearing the flag
                // allows another try.
                delete battle;
                m_isLeaving = false;
            }
            return;
        }
        case LanCode::FleetRejected: {
            // Read before the reset below, while the refusal is still the last data received.
            const QString closed = ClosedPanelsNotice();
            if (HasModule(ShipFactoryModule) && GetMyUnit() != nullptr)
                GetShipFactory()->RemoveShipsOf(GetMyUnit());
            m_isConfirmed = false;
            if (m_map != nullptr) m_map->Init();
            if (m_shipSelection != nullptr) m_shipSelection->UpdateAll();
            QString text = tr("Your ship data is not processed correctly.") + QStringLiteral("\n");
            if (!closed.isEmpty()) {
                text += closed + QStringLiteral("\n");
                if (m_map != nullptr)
                    m_map->GetNotificationBar()->Show(closed,
                                                      ScreenTiming::Scaled(ScreenTiming::FailureNotice));
            }
            AddMessage(text + tr("Retry selecting your ships again."));
            return;
        }
        case NetCode::ConnectionClosed:
        case LanCode::Cancelled:
        case NetCode::Disconnected: {
            if (m_isLeaving) return;
            m_isLeaving = true;
            CancelProcess();
            // ConnectionClosed is shown with the Disconnected message.
            const QString text =
                CGUICore::GetErrorMessage(code == NetCode::ConnectionClosed ? NetCode::Disconnected : code) +
                QStringLiteral("\n") + tr("It goes back to previous process...");
            if (m_map != nullptr)
                m_map->GetNotificationBar()->Show(text, ScreenTiming::Scaled(ScreenTiming::FailureNotice));
            AddMessage(text);
            // The screen is left after a pause, while the notice stays on screen.
            After(ScreenTiming::LeaveAfterFailure, [this] { ReturnToPrevious(); });
            return;
        }
        default:
            return;
        }
    } catch (const std::exception& error) {
        // Any failure while handling a code is logged, and the screen stays as it is.
        qWarning("Fleet formation could not handle code %u: %s", static_cast<unsigned>(code), error.what());
    }
}

QString CFleetFormationSequence::ClosedPanelsNotice() const
{
    // The host names the ships it refused for its map's panels: special
    // panels stay hidden from this side until the battle starts.
    const CTcpClient* client = GetTcpClient();
    if (client == nullptr) return QString();
    const ReceivedData& data = client->GetReceivedData();
    // Only a fleet-edit reply refused with PanelNotPassable names panels.
    if (data.Kind != KindFleetEdit || data.FleetEdit.SecondCode != RefusalCode::PanelNotPassable)
        return QString();
    QStringList panels;
    for (const ShipProfile& ship : data.FleetEdit.Ships) {
        const QString label = CGameMapScene::PanelLabel(ship.Pos.x, ship.Pos.y);
        // Each panel label is listed once, even when two ships stand on the same panel.
        if (!panels.contains(label)) panels << label;
    }
    if (panels.isEmpty()) return QString();
    return tr("The server's map has no panel for a ship at %1.").arg(panels.join(QStringLiteral(", ")));
}

void CFleetFormationSequence::PrintResetMessage()
{
    // Start clears the messages and rewrites the instructions, and the deletion note is then
    // appended.
    Start();
    AddMessage(tr("Ship data has been deleted."));
}

void CFleetFormationSequence::RunEditTaskAsServer()
{
    CUnitFactory* factory = GetUnitFactory();
    // With a module missing no task starts. m_edits is then empty, so the first poll finds all
    // tasks done and sends FleetsReady.
    if (factory == nullptr || !HasModule(GameEditModule) || !HasModule(GameMapModule) ||
        !HasModule(ShipFactoryModule))
        return;
    CTcpServer* server = HasModule(TcpServerModule) ? GetTcpServer() : nullptr;
    // The sides are final now: every computer this machine plays goes into
    // the battle at the strength the rules hold, whatever level the set-up
    // made or left it at (default sides, a stage or a cancel before). The
    // level is set before its task places the fleet, which reads it too.
    factory->SetComputerLevel(GetGameEdit()->GetComputerLevel());
    const std::vector<CUnit*> units = factory->GetUnits();
    const CUnit* me = GetMyUnit();
    m_edits.clear();
    // This side's own unit is expected to be among the units, so one less is reserved.
    m_edits.reserve(units.empty() ? 0 : units.size() - 1);
    for (CUnit* unit : units) {
        // Null entries, this side's own unit and watchers get no task.
        if (unit == nullptr || unit == me || unit->GetUnitType() == UnitWatching) continue;
        auto edit = std::make_unique<CPlayerEdit>(static_cast<UnitType>(unit->GetUnitType()),
                                                  unit->GetProfile().OriginFlag == ClientHost, *GetGameEdit(),
                                                  *GetGameMap(), *factory, *GetShipFactory(), server,
                                                  unit->GetProfile(), ScaledPauses());
        // The side exists already: its task prepares the fleet.
        edit->SetUnit(unit);
        edit->StartCreateUnit();
        m_edits.push_back(std::move(edit));
    }
}

void CFleetFormationSequence::WaitForRivalData()
{
    try {
        // Over an empty list all_of is true, so no tasks means ready at once.
        const bool isDone =
            std::all_of(m_edits.begin(), m_edits.end(),
                        [](const std::unique_ptr<CPlayerEdit>& edit) { return edit->IsUnitCreated(0); });
        if (!isDone) return;
        m_pollTimer.stop();
        for (const std::unique_ptr<CPlayerEdit>& edit : m_edits) {
            // Each fleet is collected, and any exception from polling or collecting goes to the
            // catch below.
            edit->TakeUnit();
            edit->GetCreationResult();
        }
        m_edits.clear();
    } catch (const std::exception& error) {
        qWarning("A rival's fleet could not be made: %s", error.what());
        m_pollTimer.stop();
        m_edits.clear();
        // The clients are told the formation is cancelled. Handling Disconnected here then undoes
        // the set-up and leaves the screen.
        if (HasModule(TcpServerModule))
            GetTcpServer()->SendToAll(
                CPacketConverter::GetInstance().Encode(MakeMessage(LanCode::Cancelled)));
        Update(NetCode::Disconnected);
        return;
    }
    Update(LanCode::FleetsReady);
}

void CFleetFormationSequence::WaitUntilDataLoaded()
{
    CTcpClient* client = GetTcpClient();
    if (client == nullptr) return;
    MessageCode code = client->Receive();
    // A complete read is dispatched by the code of the message received.
    if (code == NetCode::ReadComplete) code = client->GetReceivedMessage().Code;
    switch (code) {
    case BattleCode::BattleStarts:
    case BattleCode::TurnState:
    case LanCode::FleetRejected:
    case NetCode::Disconnected:
    // The host cancelling or closing ends the wait as a disconnection does.
    case LanCode::Cancelled:
    case NetCode::ConnectionClosed:
        // Polling stops before Update, so no further receive happens after the wait has ended.
        m_pollTimer.stop();
        Update(code);
        return;
    default:
        return;
    }
}

void CFleetFormationSequence::SendFleetDataToServer()
{
    CTcpClient* client = GetTcpClient();
    CUnit* me = GetMyUnit();
    // A watcher sends nothing and only waits for the host.
    if (IsWatching()) {
        AddMessage(
            tr("Now loading battle data from the server.\nWait until all players finish preparing..."));
        After(ScreenTiming::ShortPause, [this] { m_pollTimer.start(); });
        return;
    }
    FleetEditMessage message;
    // me is not null here, because a missing unit counts as watching and returned above.
    message.Sender = me->GetProfile();
    // Ship ids are read from 1 up to the first one missing. Example: with ships 1, 2 and 4, only 1
    // and 2 are sent.
    for (std::uint32_t id = 1; me->HasShip(id); ++id) message.Ships.push_back(me->GetShip(id)->GetProfile());
    const bool isSent = client != nullptr && client->Send(CPacketConverter::GetInstance().Encode(message));
    if (!isSent) {
        AddMessage(tr("Your ship data cannot be sent. Network may be disconnected."));
        // A failed send is handled as a disconnection, which leaves the screen.
        Update(NetCode::Disconnected);
        return;
    }
    AddMessage(tr("Now loading battle data from the server. Wait until other players finish preparing..."));
    After(ScreenTiming::ShortPause, [this] { m_pollTimer.start(); });
}

void CFleetFormationSequence::CancelProcess()
{
    StopSteps();
    // Waits for the rivals' tasks to wind down before their objects change.
    m_edits.clear();
    if (HasModule(ShipFactoryModule)) GetShipFactory()->Clear();
    if (m_map != nullptr) m_map->Init();
    CUnitFactory* factory = GetUnitFactory();
    // The non-client side stops the audience, resets a socket server and resets the teams. A
    // client clears its received data, sends ConnectionClosed, disconnects a socket client and
    // keeps only its own unit.
    if (!IsClient()) {
        if (HasModule(AudienceManagerModule)) GetModule<AudienceManagerModule>()->Stop();
        if (HasModule(TcpServerModule)) {
            if (auto* server = dynamic_cast<CSocketTcpServer*>(GetTcpServer())) server->Reset();
        }
        if (factory != nullptr) factory->ResetTeams();
        return;
    }
    if (CTcpClient* client = GetTcpClient()) {
        client->ClearReceivedData();
        client->SendCode(NetCode::ConnectionClosed);
        if (auto* socket = dynamic_cast<CSocketTcpClient*>(client)) socket->Disconnect();
    }
    if (factory != nullptr) {
        factory->RemoveOtherUnits();
        factory->ArrangeUnits();
    }
}

void RegisterFleetFormationSequence()
{
    // Lets the sequence manager create this screen for the FleetFormation type.
    SetSequenceMaker(SequenceType::FleetFormation,
                     [](const SequenceArgs&) -> CGameSequence* { return new CFleetFormationSequence; });
}

} // namespace Marevane

#include "moc_FleetFormationSequence.cpp"
