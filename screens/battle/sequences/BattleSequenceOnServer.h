// The play sequence of a battle on the machine that runs the rules: the
// host of a network battle and every battle without network. It is the
// hub of the battle's codes: the map scene, the result report and the
// network monitor report to its Update, which hands them to the turn
// manager, lets the current side carry out its command, shows the result
// lines and decides when the battle is left.
#pragma once

#include "screens/battle/sequences/PlaySequence.h"

#include <set>

namespace Marevane {

class CBattleSequenceOnServer : public CPlaySequence {
    Q_OBJECT
  public:
    static constexpr unsigned Flags = 0x1B;

    // Neither is owned; the battle sequence is returned to at the end.
    CBattleSequenceOnServer(CBattleSequence* pBattle, CTurnManager* pTurnManager);

    // The first turn has been started.
    bool IsBattleStarted() const { return m_isBattleStarted; }

  public slots:
    void Init() override;
    // Starts the first turn once every player confirmed the start.
    void WaitForBattleStart();

  private:
    void Dispatch(MessageCode code) override;
    // What a client sent that is not its to send now.
    bool IsDropped(MessageCode code) const override;
    // A turn's result; a time-up not yet carried out is carried out first.
    void ShowResult(MessageCode code, bool isCarriedOut);
    void StartTurn();
    void SendCommand();
    void FinishReport();
    void ConfirmStart();
    // The result of the current side's command, carried out now.
    MessageCode ExecuteCommand();

    // Where the current turn stands: waiting for the side's command, its
    // result being shown, or waiting for the end of the turn.
    enum class TurnPhase { Commanding, Reporting, Ending };

    // The clients that confirmed the start of this battle.
    std::set<const CUnit*> m_confirmed;
    bool m_isBattleStarted = false;
    TurnPhase m_phase = TurnPhase::Ending;
};

} // namespace Marevane
