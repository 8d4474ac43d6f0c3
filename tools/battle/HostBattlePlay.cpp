/*
 * Plays one battle on a CGUITurnManagerOnServer by keeping a queue of message codes, m_pending,
 * which Run drains one code at a time through Step. Run first sends the start codes. After that,
 * each Step tells the manager a code and queues the one that follows. A turn start asks the side
 * for a command through Decide, and the command it sends is carried out. A refusal sends the same
 * side back to Decide, while a result goes on through the report and end-of-turn codes to the next
 * turn start. The battle ends when the manager finds it decided or the IsCapped hook answers true,
 * and GetWinner and GetVerdictText then read the arbiter's mission.
 */
#include "HostBattlePlay.h"

#include "model/BattleCodes.h"
#include "model/CodeTables.h"
#include "model/Mission.h"
#include "model/NetCodes.h"
#include "model/ResultManager.h"
#include "model/Unit.h"

#include <string>

namespace Marevane {

void SetUpHostManager(CGUITurnManagerOnServer& manager, const std::vector<CUnit*>& units, CGameEdit& rules,
                      CBoard& board, CUnitFactory& unitFactory, CShipFactory& shipFactory, CLogger& logger)
{
    manager.SetUnits(units);
    manager.CreateArbiter(&rules);
    manager.SetBoard(&board);
    manager.SetUnitFactory(&unitFactory);
    manager.SetShipFactory(&shipFactory);
    // The result manager is the shared instance, not one made for this battle; the console game
    // clears it before it plays.
    manager.SetResultManager(&CResultManager::GetInstance());
    manager.SetLogCache(&logger);
}

CHostBattlePlay::CHostBattlePlay(CGUITurnManagerOnServer& manager, Hooks hooks)
    : m_manager(manager), m_hooks(std::move(hooks))
{
}

void CHostBattlePlay::Run()
{
    // The start codes go out only when nothing is queued and the battle has not ended. A Run
    // called again while codes are still queued goes on from them instead of starting over.
    if (m_pending.empty() && !m_ended) {
        m_manager.Update(BattleCode::BattleStarts);
        m_manager.Update(BattleCode::StartConfirmed);
        if (m_hooks.Started) m_hooks.Started();
        m_pending.push_back(BattleCode::TurnStarts);
    }
    // Step may queue further codes, so the loop runs until the queue is empty or a ReportFinished
    // step has ended the battle.
    while (!m_ended && !m_pending.empty()) {
        const MessageCode code = m_pending.front();
        m_pending.pop_front();
        Step(code);
    }
}

void CHostBattlePlay::Decide(CUnit& unit, MessageCode lastCode)
{
    if (m_hooks.Decide) {
        m_hooks.Decide(unit, lastCode);
    } else {
        unit.DecideCommand();
    }
    // Whichever way the command was stored, the queued CommandSent is the step that carries it
    // out.
    m_pending.push_back(BattleCode::CommandSent);
}

void CHostBattlePlay::Step(MessageCode code)
{
    CUnit* unit = m_manager.GetCurrentUnit();
    // Disconnected counts as an error code but is kept out of this path. It reaches the switch,
    // whose default queues nothing, so Run returns with the battle not ended.
    if (IsErrorCode(code) && code != NetCode::Disconnected) {
        // Refused: the side gives its command again.
        m_manager.Update(code);
        // The manager hears the refusal first. The same side then decides again with the refusing
        // code as lastCode, and Decide queues a fresh CommandSent.
        if (unit) Decide(*unit, code);
        return;
    }
    switch (code) {
    case BattleCode::TimeUp:
    case BattleCode::CommandSuccess:
    case BattleCode::NothingToCommand:
        // A time-out found by the side's command was recorded by it.
        if (code == BattleCode::TimeUp && !m_isCarriedOut) {
            m_manager.Update(BattleCode::CommandSent);
            m_manager.CarryOutCommand();
        }
        m_isCarriedOut = false;
        m_manager.Update(BattleCode::AfterAction);
        m_manager.Update(code);
        // Counts one per result of any side; refused attempts do not count.
        ++m_turns;
        if (m_hooks.Acted) m_hooks.Acted(*unit, code);
        m_pending.push_back(BattleCode::ReportFinished);
        break;
    case BattleCode::TurnStarts:
        m_manager.Update(BattleCode::TurnStarts);
        unit = m_manager.GetCurrentUnit();
        if (!unit->IsActive()) {
            // A side out of play passes at once.
            m_pending.push_back(m_manager.CarryOutCommand());
            m_isCarriedOut = true;
        } else {
            Decide(*unit, BattleCode::TurnStarts);
        }
        break;
    case BattleCode::TurnEnds:
        m_manager.Update(BattleCode::TurnEnds);
        m_pending.push_back(BattleCode::TurnStarts);
        break;
    case BattleCode::CommandSent:
        m_manager.Update(BattleCode::CommandSent);
        // A result or a refusal: a refused command is given again.
        m_pending.push_back(m_manager.CarryOutCommand());
        m_isCarriedOut = true;
        break;
    case BattleCode::ReportFinished:
        if (m_manager.IsGameDecided() || (m_hooks.IsCapped && m_hooks.IsCapped())) {
            // A battle the manager decided in the turn the cap was reached counts as decided.
            // m_capped then stays false and GetWinner can still name a winner.
            m_capped = !m_manager.IsGameDecided();
            m_manager.Update(BattleCode::BattleEnds);
            m_ended = true;
        } else {
            m_manager.Update(BattleCode::ReportFinished);
            m_pending.push_back(BattleCode::EndOfTurnCheck);
        }
        break;
    case BattleCode::EndOfTurnCheck:
        m_pending.push_back(BattleCode::TurnEnds);
        break;
    default:
        break;
    }
}

const CUnit* CHostBattlePlay::GetWinner() const
{
    const CArbiter* arbiter = m_manager.GetArbiter();
    // A capped battle answers null even when the mission holds a winner, and so does a draw.
    if (m_capped || arbiter == nullptr || arbiter->GetMission().GetJudgement() == OutcomeCode::Draw)
        return nullptr;
    return arbiter->GetMission().GetWinner();
}

std::wstring CHostBattlePlay::GetVerdictText(std::uint32_t roundCap) const
{
    // roundCap appears only in this text; the default 0 prints "round cap 0".
    if (m_capped) return L"undecided: round cap " + std::to_wstring(roundCap) + L" reached";
    const CArbiter* arbiter = m_manager.GetArbiter();
    const CUnit* winner = arbiter ? arbiter->GetMission().GetWinner() : nullptr;
    if (!winner) return L"undecided";
    // Example: winner "A" with team mate "C" among the manager's units gives "A & C", and with
    // OnPoints the text is "A & C wins on points".
    std::wstring names = winner->GetProfile().Name;
    for (CUnit* unit : m_manager.GetUnits()) {
        if (unit && unit != winner && winner->IsTeamMate(*unit)) names += L" & " + unit->GetProfile().Name;
    }
    switch (arbiter->GetMission().GetJudgement()) {
    case OutcomeCode::Draw:
        // A draw still has a winner in the mission, named here as the first side.
        return L"draw (first side " + names + L")";
    case OutcomeCode::OnPoints:
        return names + L" wins on points";
    default:
        return names + L" wins";
    }
}

} // namespace Marevane
