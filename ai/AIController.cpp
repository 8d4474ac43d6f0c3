#include "ai/AIController.h"

#include "model/BattleCodes.h"
#include "model/ComputerBrain.h"
#include "model/Errors.h"
#include "model/Unit.h"

#include <QMetaType>
#include <QThread>

#include <cstdio>
#include <exception>
#include <utility>

namespace Marevane {

void CComputerDecision::Keep(std::optional<CommandInput> choice)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_choice = std::move(choice);
}

bool CComputerDecision::HandOver()
{
    std::optional<CommandInput> choice;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        choice.swap(m_choice);
    }
    if (!choice) return false;
    m_unit->SetCommandInput(*choice);
    return true;
}

void CComputerDecision::Drop()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_choice.reset();
}

CAIController::CAIController(CUnit* pUnit, QObject*) : QObject(nullptr), m_unit(pUnit)
{
    // The code crosses threads in a queued connection.
    qRegisterMetaType<MessageCode>("MessageCode");
    qRegisterMetaType<MessageCode>("Marevane::MessageCode");
    if (m_unit == nullptr || m_unit->GetUnitType() != UnitAuto)
        throw CUnitDataError("CAIController::CAIController(): Computer Unit data is invalid.");
    m_decision = std::make_shared<CComputerDecision>(m_unit);
}

void CAIController::Run()
{
    const auto isCalledOff = [] { return QThread::currentThread()->isInterruptionRequested(); };
    // A turn called off before it began has nothing to decide or report.
    std::optional<CommandInput> choice;
    if (!isCalledOff()) choice = Decide();
    if (isCalledOff()) choice.reset();
    // Kept even when there is none: the lock marks the end of the worker's work.
    const bool isDecided = choice.has_value();
    m_decision->Keep(std::move(choice));
    if (isDecided) emit Completed(BattleCode::CommandSent);
}

CommandInput CAIController::Decide() const
{
    // No exception may leave the worker thread, and the turn must go on: a
    // decision that fails stands in with the plain brain's command.
    try {
        if (ComputerAI::CComputerAI* brain = m_unit->GetBrain()) return brain->Think();
        return ComputerAI::CPlainComputerAI(*m_unit).Think();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Computer decision failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Computer decision failed\n");
    }
    try {
        return ComputerAI::CPlainComputerAI(*m_unit).Think();
    } catch (...) {
    }
    // Even the plain brain failed: a pass, which the unit refuses or takes,
    // so that the turn goes on either way.
    CommandInput pass;
    pass.Command = CommandPass;
    return pass;
}

} // namespace Marevane

#include "moc_AIController.cpp"
