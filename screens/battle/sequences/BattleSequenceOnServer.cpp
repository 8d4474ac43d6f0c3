#include "screens/battle/sequences/BattleSequenceOnServer.h"

#include "app/SequenceMakers.h"
#include "app/SoundControl.h"
#include "gui/ScreenTiming.h"
#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/CodeTables.h"
#include "model/GameEdit.h"
#include "model/NetCodes.h"
#include "model/TurnManager.h"
#include "model/Unit.h"
#include "net/NetworkMonitor.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/battle/panes/PlayerStatusScene.h"
#include "screens/battle/sequences/BattleSequence.h"
#include "screens/battle/sequences/CommandResultReport.h"

#include <algorithm>

namespace Marevane {

namespace {

bool IsPlayedByHand(const CUnit* unit)
{
    return unit != nullptr && unit->GetUnitType() == UnitManual;
}

} // namespace

CBattleSequenceOnServer::CBattleSequenceOnServer(CBattleSequence* pBattle, CTurnManager* pTurnManager)
    : CPlaySequence(pBattle, pTurnManager, Flags)
{
}

void CBattleSequenceOnServer::Init()
{
    CGameEdit* rules = GetGameEdit();
    CGameMapScene* map = GetMapScene();
    CPlayerStatusScene* status = GetStatusScene();
    m_confirmed.clear();
    m_isBattleStarted = false;
    m_isLeaving = false;
    m_phase = TurnPhase::Ending;

    if (rules->GetInfo().TeamCount != 0) {
        m_monitor = std::make_unique<CNetworkMonitor>(GetTcpServer(), nullptr, m_turnManager);
    } else if (status != nullptr && m_battle != nullptr) {
        const auto& units = m_turnManager->GetUnits();
        if (std::none_of(units.begin(), units.end(), IsPlayedByHand))
            status->SetUp(&m_battle->GetPlayerList(), nullptr);
    }

    WireCodes();

    if (map != nullptr && (!m_turnManager->IsTurnRunning() || m_turnManager->IsGameDecided()))
        map->Update(BattleCode::BattleStarts);
    SetInstalled();
}

void CBattleSequenceOnServer::Dispatch(MessageCode code)
{
    if (IsErrorCode(code) && code != NetCode::Disconnected) {
        m_turnManager->Update(code);
        UpdateMap(code, nullptr);
        return;
    }
    switch (code) {
    case BattleCode::TimeUp:
    case BattleCode::CommandSuccess:
    case BattleCode::NothingToCommand:
        ShowResult(code, false);
        break;
    case BattleCode::TurnStarts:
        StartTurn();
        break;
    case BattleCode::TurnEnds:
        m_turnManager->Update(code);
        UpdateMap(code);
        break;
    case BattleCode::CommandSent:
        SendCommand();
        break;
    case BattleCode::ReportFinished:
        FinishReport();
        break;
    case BattleCode::StartConfirmed:
        ConfirmStart();
        break;
    case BattleCode::EndOfTurnCheck:
        Proceed(BattleCode::TurnEnds);
        break;
    case NetCode::Disconnected:
        Disconnect();
        break;
    default:
        break;
    }
}

bool CBattleSequenceOnServer::IsDropped(MessageCode code) const
{
    if (m_monitor == nullptr || sender() != m_monitor.get()) return false;
    // A client speaks for its own side, in its own turn, with what a client
    // sends: its command or its time-up while the side is to move, its end
    // of the turn once the result was shown, and its start confirmation.
    const bool isOwnTurn = m_monitor->GetLastUnit() == m_turnManager->GetCurrentUnit();
    switch (code) {
    case BattleCode::StartConfirmed:
    case NetCode::Disconnected:
        return false;
    case BattleCode::TimeUp:
    case BattleCode::CommandSent:
        return !isOwnTurn || m_phase != TurnPhase::Commanding;
    case BattleCode::EndOfTurnCheck:
        return !isOwnTurn || m_phase != TurnPhase::Ending;
    default:
        return true;
    }
}

MessageCode CBattleSequenceOnServer::ExecuteCommand()
{
    return m_turnManager->CarryOutCommand();
}

void CBattleSequenceOnServer::ShowResult(MessageCode code, bool isCarriedOut)
{
    m_phase = TurnPhase::Reporting;
    if (code == BattleCode::TimeUp) {
        UpdateMap(BattleCode::TimeUp);
        // The side's time-out is recorded once: by its command when that
        // found the time up, else here.
        if (!isCarriedOut) {
            m_turnManager->Update(BattleCode::CommandSent);
            ExecuteCommand();
        }
    }
    m_turnManager->Update(BattleCode::AfterAction);
    m_turnManager->Update(code);

    StartReport(code, ResultLine(code, m_turnManager->GetCurrentUnit(), QString()));
}

void CBattleSequenceOnServer::StartTurn()
{
    m_phase = TurnPhase::Commanding;
    m_turnManager->Update(BattleCode::TurnStarts);
    ShowTurnStart();
    CUnit* unit = m_turnManager->GetCurrentUnit();
    // A side out of play passes at once.
    if (unit != nullptr && !unit->IsActive()) Proceed(ExecuteCommand());
}

void CBattleSequenceOnServer::SendCommand()
{
    // A command that arrives while a result is shown is not this turn's.
    if (m_report->IsRunning() || !m_isBattleStarted) return;
    UpdateMap(BattleCode::CommandSent);
    m_turnManager->Update(BattleCode::CommandSent);
    // A refusal leaves the turn to the side's next try or its clock.
    const MessageCode result = ExecuteCommand();
    if (result == BattleCode::TimeUp) {
        ShowResult(result, true);
        return;
    }
    Proceed(result);
}

void CBattleSequenceOnServer::FinishReport()
{
    if (m_turnManager->IsGameDecided()) {
        StopBattleSound();
        if (m_monitor != nullptr) m_monitor->Stop();
        m_turnManager->Update(BattleCode::BattleEnds);
        Leave(ScreenTiming::Leave);
        return;
    }
    m_phase = TurnPhase::Ending;
    m_turnManager->Update(BattleCode::ReportFinished);
    UpdateMap(BattleCode::ShipsRefreshed);
    if (CMessageScene* messages = GetMessageScene()) messages->EnablePageControl();
}

void CBattleSequenceOnServer::ConfirmStart()
{
    if (sender() != nullptr && sender() == GetMapScene()) {
        m_turnManager->Update(BattleCode::StartConfirmed);
        UpdateMap(BattleCode::StartConfirmed);
    }
    WaitForBattleStart();
}

void CBattleSequenceOnServer::WaitForBattleStart()
{
    if (m_isBattleStarted || m_isLeaving) return;
    if (m_monitor != nullptr) {
        if (!m_monitor->IsRunning()) {
            m_monitor->SetMode(MonitorRemote);
            m_monitor->Start();
            return;
        }
        CUnit* last = m_monitor->GetLastUnit();
        if (IsNetworkClient(last)) m_confirmed.insert(last);
        std::size_t clients = 0;
        for (const CUnit* unit : m_turnManager->GetUnits()) clients += IsNetworkClient(unit) ? 1 : 0;
        if (clients > 0 && m_confirmed.size() < clients) return;
        // The monitor keeps reading every client, so that one lost during
        // another side's turn ends the battle at once; what a client sends
        // out of its turn is dropped in Update.
        m_confirmed.clear();
    }
    m_isBattleStarted = true;
    // The battle sequence chose the music.
    StartBattleSound(false);
    Proceed(BattleCode::TurnStarts);
}

} // namespace Marevane

#include "moc_BattleSequenceOnServer.cpp"
