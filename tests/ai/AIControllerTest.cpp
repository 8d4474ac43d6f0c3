/*
 * Tests the computer's controller: which units it accepts, and a full run on a worker thread. That
 * run's one Completed code reaches a receiver on the test's thread through a queued connection,
 * and there the side's command is handed over and checked.
 */
#include "ComputerFixture.h"

#include "ai/AIController.h"
#include "model/BattleCodes.h"
#include "model/CodeTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>

namespace Marevane::ComputerAI::Testing {

namespace {

QCoreApplication& App()
{
    // One application for every test in the program, built on first call; queued signals and
    // thread events need it, and its argc must outlive it.
    static int argc = 1;
    static char name[] = "ai-controller-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

} // namespace

class AIControllerTest : public ComputerFixture {};

TEST_F(AIControllerTest, OnlyAComputerUnitIsAccepted)
{
    const char* text = "CAIController::CAIController(): Computer Unit data is invalid.";
    // A null unit and ann's unit are both refused with the same message.
    for (CUnit* unit : {static_cast<CUnit*>(nullptr), ann}) {
        try {
            CAIController controller(unit);
            ADD_FAILURE() << "no exception";
        } catch (const CUnitDataError& error) {
            EXPECT_STREQ(error.what(), text);
        }
    }
    ann->SetUnitType(UnitWatching);
    EXPECT_THROW(CAIController{ann}, CUnitDataError);
    CAIController controller(com);
    EXPECT_EQ(controller.GetUnit(), com);
    // Without a parent it can be moved to another thread, as the next test does.
    EXPECT_EQ(controller.parent(), nullptr);
}

TEST_F(AIControllerTest, RunOnItsThreadCompletesWith53OnTheGuiThread)
{
    App();
    com->OnMessage(BattleCode::BattleStarts);
    com->OnMessage(BattleCode::TurnStarts);
    QObject receiver;
    std::vector<MessageCode> codes;
    bool onGuiThread = false;
    MessageCode checked = 0;

    // The command before the run, compared inside the slot to show the worker did not write it.
    const CommandInput before = com->GetCommandInput();
    auto* thread = new QThread;
    auto* controller = new CAIController(com);
    const std::shared_ptr<CComputerDecision> decision = controller->GetDecision();
    controller->moveToThread(thread);
    bool wasUntouched = false;
    bool isHandedOver = false;
    QObject::connect(thread, &QThread::started, controller, &CAIController::Run);
    QObject::connect(
        controller, &CAIController::Completed, &receiver,
        [&](MessageCode code) {
            codes.push_back(code);
            onGuiThread = QThread::currentThread() == receiver.thread();
            // The worker left the side alone; its command reaches the side here.
            const CommandInput& now = com->GetCommandInput();
            wasUntouched = now.Command == before.Command && now.ShipId == before.ShipId &&
                           now.Direction == before.Direction && now.Target == before.Target;
            isHandedOver = decision->HandOver();
            checked = com->CheckCommandInput();
        },
        // As the battle screen has it: the worker does not wait for the GUI.
        Qt::QueuedConnection);
    // The thread's event loop ends after the one run; the controller outlives it and is deleted
    // only once the thread has finished.
    QObject::connect(controller, &CAIController::Completed, thread, &QThread::quit);
    // The worker's last word, in an order ThreadSanitizer sees (Qt's own
    // locks, which end the thread, it does not): the controller may go then.
    std::atomic<bool> isOver{false};
    QObject::connect(
        thread, &QThread::finished, thread, [&isOver] { isOver = true; }, Qt::DirectConnection);
    thread->start();

    QElapsedTimer clock;
    clock.start();
    // The quit reaches the thread object through this thread's events.
    while (!isOver.load() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(isOver.load());
    // The finished signal comes from the thread before it has fully returned; wait joins it before
    // the objects are deleted.
    ASSERT_TRUE(thread->wait(5000));
    delete controller;
    delete thread;
    // Exactly one Completed, with CommandSent.
    EXPECT_EQ(codes, std::vector<MessageCode>{BattleCode::CommandSent});
    EXPECT_TRUE(onGuiThread);
    EXPECT_TRUE(wasUntouched);
    EXPECT_TRUE(isHandedOver);
    // A second HandOver finds nothing left.
    EXPECT_FALSE(decision->HandOver()) << "a command is handed over once";
    EXPECT_FALSE(IsErrorCode(checked)) << checked;
}

} // namespace Marevane::ComputerAI::Testing
