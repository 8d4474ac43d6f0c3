#include "screens/battle/sequences/BattleSequenceOnClient.h"

#include "app/SequenceMakers.h"
#include "app/SoundControl.h"
#include "gui/ScreenTiming.h"
#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/CodeTables.h"
#include "model/NetCodes.h"
#include "model/Unit.h"
#include "net/NetworkMonitor.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/battle/panes/PlayerStatusScene.h"
#include "screens/battle/sequences/BattleSequence.h"
#include "screens/battle/sequences/CommandResultReport.h"
#include "session/GUITurnManager.h"

namespace Marevane {

CBattleSequenceOnClient::CBattleSequenceOnClient(CBattleSequence* pBattle,
                                                 CGUITurnManagerOnClient* pTurnManager)
    : CPlaySequence(pBattle, pTurnManager, Flags), m_clientTurnManager(pTurnManager)
{
}

CBattleSequenceOnClient::~CBattleSequenceOnClient()
{
    // The turn manager belongs to the battle sequence and may outlive this.
    if (m_battle != nullptr && m_clientTurnManager != nullptr) m_clientTurnManager->SetNotifier(nullptr);
}

void CBattleSequenceOnClient::Init()
{
    m_isLeaving = false;
    m_isSoundStarted = false;
    m_monitor = std::make_unique<CNetworkMonitor>(nullptr, GetModule<TcpClientModule>(), m_turnManager);
    m_monitor->SetMode(MonitorHost);
    WireCodes();
    // What the host sent that cannot be used breaks the battle off as a lost
    // connection does.
    QPointer<CBattleSequenceOnClient> self(this);
    m_clientTurnManager->SetNotifier([self](MessageCode code) {
        if (self != nullptr) self->Update(code);
    });

    SetInstalled();
    const bool isUnderWay = m_turnManager->IsTurnRunning() && !m_turnManager->IsGameDecided();
    Update(isUnderWay ? BattleCode::BattleRejoined : BattleCode::BattleStarts);
}

void CBattleSequenceOnClient::Dispatch(MessageCode code)
{
    // The host keeps the rules; here a failure is only shown.
    if (IsErrorCode(code) && code != NetCode::Disconnected) {
        UpdateMap(code);
        return;
    }
    switch (code) {
    case BattleCode::BattleStarts:
    case BattleCode::BattleRejoined:
        EnterBattle(code);
        break;
    case BattleCode::TimeUp:
    case BattleCode::CommandSuccess:
    case BattleCode::NothingToCommand:
        ShowResult(code);
        break;
    case BattleCode::BattleEnds:
        EndBattle();
        break;
    case BattleCode::TurnStarts:
        StartTurn();
        break;
    case BattleCode::TurnEnds:
    case BattleCode::ShipsRefreshed:
    case BattleCode::TurnEndState:
        m_turnManager->Update(code);
        UpdateMap(code);
        break;
    case BattleCode::CommandSent:
        UpdateMap(BattleCode::CommandSent);
        m_turnManager->Update(BattleCode::CommandSent);
        break;
    case BattleCode::TurnState:
        m_turnManager->Update(code);
        break;
    case BattleCode::ReportFinished:
        FinishReport();
        break;
    case BattleCode::StartConfirmed:
        ConfirmStart();
        break;
    case BattleCode::EndOfTurnCheck:
        m_turnManager->Update(BattleCode::EndOfTurnCheck);
        if (CMessageScene* messages = GetMessageScene()) messages->EnablePageControl();
        break;
    case NetCode::Disconnected:
        Disconnect();
        break;
    default:
        break;
    }
}

void CBattleSequenceOnClient::EnterBattle(MessageCode code)
{
    if (CGameMapScene* map = GetMapScene()) {
        map->SetUnits(m_turnManager->GetUnits());
        map->Update(code);
    }
    // A battle under way has no start to confirm: the host's turns come at
    // once, and its sound plays from now on.
    if (code != BattleCode::BattleRejoined) return;
    StartMonitor();
    StartSoundOnce();
}

void CBattleSequenceOnClient::ShowResult(MessageCode code)
{
    if (code == BattleCode::TimeUp) UpdateMap(BattleCode::TimeUp);
    m_turnManager->Update(code);
    if (m_turnManager->IsDisconnected()) return;
    StartReport(code, ResultLine(code, m_turnManager->GetCurrentUnit(), QStringLiteral("\n")));
}

void CBattleSequenceOnClient::StartTurn()
{
    m_turnManager->Update(BattleCode::TurnStarts);
    if (m_turnManager->IsDisconnected()) return;
    ShowTurnStart();
    // The first turn this machine sees, also of a battle joined under way.
    StartSoundOnce();
}

void CBattleSequenceOnClient::FinishReport()
{
    m_turnManager->Update(BattleCode::ReportFinished);
    // The lines are shown: the local side, when it is its turn, may end it.
    UpdateMap(BattleCode::ShipsRefreshed);
}

void CBattleSequenceOnClient::ConfirmStart()
{
    m_turnManager->Update(BattleCode::StartConfirmed);
    UpdateMap(BattleCode::StartConfirmed);
    StartMonitor();
}

void CBattleSequenceOnClient::StartMonitor()
{
    if (m_monitor != nullptr && !m_monitor->IsRunning()) m_monitor->Start();
}

void CBattleSequenceOnClient::EndBattle()
{
    if (m_monitor != nullptr) m_monitor->Stop();
    StopBattleSound();
    m_turnManager->Update(BattleCode::BattleEnds);
    Leave(ScreenTiming::Leave);
}

void CBattleSequenceOnClient::StartSoundOnce()
{
    if (m_isSoundStarted) return;
    m_isSoundStarted = true;
    // The host's choice when it is known here; otherwise one of the battle tracks.
    StartBattleSound(true);
}

} // namespace Marevane

#include "moc_BattleSequenceOnClient.cpp"
