// Runs a computer side's decision for one command on a thread of its own and
// hands the result back on the thread the runner lives in. One decision at a
// time: starting one calls off the one before and waits for it, since both
// would work on the side and draw from the shared random engine. Only the
// decision that runs now reports; one called off never does. Every thread
// the runner started has ended before the runner is gone. The worker never
// writes the side: the decision's command reaches the side on the runner's
// thread, just before Completed (CComputerDecision::HandOver), so the screens
// may read the side's command input while the computer thinks.
#pragma once

#include "model/Types.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>

class QThread;

namespace Marevane {

class CComputerDecision;
class CUnit;

class CComputerTurnRunner : public QObject {
    Q_OBJECT
  public:
    explicit CComputerTurnRunner(QObject* parent = nullptr);
    // Stops a running decision.
    ~CComputerTurnRunner() override;

    // Starts the side's decision on a new thread; nothing for a side the
    // computer does not play.
    void Start(CUnit* pUnit);
    // Calls the running decision off and waits for its thread, which ends
    // as soon as the brain next looks; the result is dropped.
    void Stop();

    // The running decision's thread, or null once it has ended or was stopped.
    QThread* GetThread() const;
    // A decision whose result is still to come.
    bool IsRunning() const;

  signals:
    // The running decision's code, once per decision, when its command has
    // become the side's command input.
    void Completed(Marevane::MessageCode code);

  private slots:
    // The running decision's Completed, queued from its worker.
    void OnCompleted(Marevane::MessageCode code);

  private:
    QPointer<QThread> m_thread;
    // Where the running decision leaves its command.
    std::shared_ptr<CComputerDecision> m_result;
    // The number of the running decision (0: none).
    std::uint64_t m_decision = 0;
    std::uint64_t m_decisionCount = 0;
};

} // namespace Marevane
