#include "screens/battle/map/ComputerTurnRunner.h"

#include "ai/AIController.h"
#include "model/Unit.h"

#include <QDebug>
#include <QThread>

#include <exception>
#include <utility>

namespace Marevane {

CComputerTurnRunner::CComputerTurnRunner(QObject* parent) : QObject(parent) {}

CComputerTurnRunner::~CComputerTurnRunner()
{
    Stop();
}

void CComputerTurnRunner::Start(CUnit* pUnit)
{
    if (pUnit == nullptr || pUnit->GetUnitType() != UnitAuto) return;
    Stop();
    auto* controller = new CAIController(pUnit);
    auto* thread = new QThread(this);
    controller->moveToThread(thread);
    const std::uint64_t decision = ++m_decisionCount;
    connect(thread, &QThread::started, controller, &CAIController::Run);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, controller, &QObject::deleteLater);
    // By name: no call object of ours then goes with the controller, which
    // ends on the worker's thread after the call here (an order kept by Qt's
    // own locks, which ThreadSanitizer does not see).
    connect(controller, SIGNAL(Completed(Marevane::MessageCode)), this,
            SLOT(OnCompleted(Marevane::MessageCode)), Qt::QueuedConnection);
    // The worker's loop ends as soon as the decision is made.
    connect(controller, &CAIController::Completed, thread, &QThread::quit, Qt::DirectConnection);
    m_thread = thread;
    m_result = controller->GetDecision();
    m_decision = decision;
    thread->start(QThread::InheritPriority);
}

void CComputerTurnRunner::Stop()
{
    m_decision = 0;
    if (m_thread != nullptr) {
        m_thread->requestInterruption();
        m_thread->quit();
        // The brain looks for the request between its engines: the wait is at
        // most the rest of one engine's work. The controller went with the
        // thread's end; the thread object goes on its own a little later.
        m_thread->wait();
        m_thread = nullptr;
    }
    // Whatever the ended decision chose never reaches the side.
    if (m_result != nullptr) m_result->Drop();
    m_result.reset();
}

QThread* CComputerTurnRunner::GetThread() const
{
    return m_thread;
}

bool CComputerTurnRunner::IsRunning() const
{
    return m_decision != 0 && m_thread != nullptr;
}

void CComputerTurnRunner::OnCompleted(MessageCode code)
{
    if (m_decision == 0 || m_result == nullptr) return;
    // Runs from the event loop: whatever the receivers throw ends here.
    try {
        // Nothing kept yet: the late call of a decision that was called off
        // once it had finished. (Its controller may be gone: sender() tells
        // nothing here.)
        if (!m_result->HandOver()) return;
        m_decision = 0;
        m_result.reset();
        emit Completed(code);
    } catch (const std::exception& error) {
        qWarning() << "The computer's command could not be handed on:" << error.what();
    }
}

} // namespace Marevane

#include "moc_ComputerTurnRunner.cpp"
