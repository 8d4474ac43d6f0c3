// Runs one computer side's thinking for one command off the GUI thread. The
// battle screen makes one controller and one QThread per decision, moves the
// controller there and starts Run with the thread; Completed(53) then goes
// back to the GUI thread over a queued connection. A thread asked to stop
// (QThread::requestInterruption) ends its decision early and reports nothing.
//
// The worker never writes the side: the screens read it meanwhile (the side's
// command input too, in the follow-up of an animation). The brain answers its
// command, Run keeps it in the controller's CComputerDecision, and the GUI
// thread, once Completed has reached it, hands it over to the side.
#pragma once

#include "model/Records.h"
#include "model/Types.h"

#include <QObject>

#include <memory>
#include <mutex>
#include <optional>

namespace Marevane {

class CUnit;

// One decision's command on its way from the worker thread to its side. Both
// ends take the lock: whoever hands the command over or drops it sees all the
// worker wrote before it kept it (the brain's own data too). ThreadSanitizer
// sees that order as well, which it does not in the queued signal: Qt's own
// locks are not instrumented.
class CComputerDecision {
  public:
    explicit CComputerDecision(CUnit* pUnit) : m_unit(pUnit) {}

    // Worker thread, last of its work on the decision: the chosen command,
    // or none for a decision called off.
    void Keep(std::optional<CommandInput> choice);
    // The side's own thread: stores the kept command as the side's command
    // input and answers true; false when none was kept. Once only.
    bool HandOver();
    // The side's own thread, after the worker has ended: forgets the command.
    void Drop();

  private:
    CUnit* m_unit;
    std::mutex m_lock;
    std::optional<CommandInput> m_choice;
};

class CAIController : public QObject {
    Q_OBJECT

  public:
    // Throws CUnitDataError unless the unit is a computer side. The object
    // stays without a parent so that it can move to the worker thread; the
    // second argument is not used.
    CAIController(CUnit* pUnit, QObject* parent = nullptr);

    CUnit* GetUnit() const { return m_unit; }
    // Where Run leaves the command; it outlives the controller, which goes
    // with its thread.
    std::shared_ptr<CComputerDecision> GetDecision() const { return m_decision; }

  public slots:
    // Asks the unit's brain for a command, keeps it in the decision, then
    // emits Completed(53) once; a decision called off keeps nothing and
    // emits nothing.
    void Run();

  signals:
    void Completed(Marevane::MessageCode code);

  private:
    // The brain's command; a brain that fails is stood in for by the plain one.
    CommandInput Decide() const;

    CUnit* m_unit;
    std::shared_ptr<CComputerDecision> m_decision;
};

} // namespace Marevane
