// The computer's turn when it is called off while its brain is deep in an
// engine and does not look at the request: a new turn, a pass after
// refusals and the end of the battle wait for it, and its decision is never
// reported. And the side that the computer thinks for, which the screens go
// on reading meanwhile: the worker leaves it alone.
#include "model/BattleCodes.h"
#include "model/RefusalCodes.h"
#include "model/Unit.h"
#include "tests/screens/turns/TurnsFixture.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// Thinks for ThinkMs (read as it starts) without looking at a stop request,
// as the real brain does inside an engine, then chooses Choice; counts the
// decisions that think at the same time.
class CDeafBrain : public CTestBrain {
  public:
    using CTestBrain::CTestBrain;
    static inline std::atomic<int> ThinkMs{0};
    static inline std::atomic<std::uint32_t> Choice{CommandPass};
    static inline std::atomic<int> Thinking{0};
    static inline std::atomic<int> MostThinking{0};
    static inline std::atomic<int> Decisions{0};

    CommandInput Think() override
    {
        const int now = ++Thinking;
        int most = MostThinking.load();
        while (now > most && !MostThinking.compare_exchange_weak(most, now)) {
        }
        // Thinking that ignores a stop request for a while is what these tests put the runner through.
        std::this_thread::sleep_for(std::chrono::milliseconds(ThinkMs.load()));
        CommandInput choice;
        choice.Command = Choice.load();
        ++Decisions;
        --Thinking;
        return choice;
    }
};

class DeafComputerTest : public TurnsTest {
  protected:
    void SetUp() override
    {
        TurnsTest::SetUp();
        CDeafBrain::ThinkMs = 0;
        CDeafBrain::Choice = CommandPass;
        CDeafBrain::Thinking = 0;
        CDeafBrain::MostThinking = 0;
        CDeafBrain::Decisions = 0;
        // The fixture puts its own factory back afterwards.
        ComputerAI::SetComputerAIFactory([](CUnit& owner) { return std::make_unique<CDeafBrain>(owner); });
        MakeComputer(Ann());
    }
    static bool IsThinking() { return CDeafBrain::Thinking.load() > 0; }
};

TEST_F(DeafComputerTest, ATurnStartedAgainWaitsForTheDecisionItCallsOff)
{
    CDeafBrain::ThinkMs = 300;
    scene->Update(BattleCode::TurnStarts);
    ASSERT_TRUE(WaitUntil(IsThinking, 3000));
    CDeafBrain::ThinkMs = 10;
    scene->Update(BattleCode::TurnStarts);

    ASSERT_TRUE(WaitUntil(
        [&] { return CountReported(BattleCode::CommandSent) == 1 && scene->GetComputerThread() == nullptr; },
        3000));
    // Two decisions on one side and one random engine never run at once.
    EXPECT_EQ(CDeafBrain::MostThinking.load(), 1);
    EXPECT_EQ(CDeafBrain::Decisions.load(), 2);
    EXPECT_EQ(Reported(), std::vector<MessageCode>{BattleCode::CommandSent});
}

TEST_F(DeafComputerTest, LeavingTheBattleWaitsForTheComputerAndDropsItsDecision)
{
    CDeafBrain::ThinkMs = 200;
    scene->Update(BattleCode::TurnStarts);
    ASSERT_TRUE(WaitUntil(IsThinking, 3000));

    scene->Init();
    // The battle's sides may go now: nothing thinks on them any more.
    EXPECT_FALSE(IsThinking());
    EXPECT_EQ(CDeafBrain::Decisions.load(), 1);
    EXPECT_EQ(scene->GetComputerThread(), nullptr);
    EXPECT_FALSE(scene->IsComputerTurnRunning());
    // Whatever the ended thread posted has arrived by now.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Reported().empty());
}

TEST_F(DeafComputerTest, ASideThatPassesAfterRefusalsKeepsItsPass)
{
    const MessageCode refusal = RefusalCode::MoveNoFuel;
    scene->Update(BattleCode::TurnStarts);
    scene->Update(refusal);
    CDeafBrain::ThinkMs = 200;
    CDeafBrain::Choice = CommandMove;
    scene->Update(refusal);
    ASSERT_TRUE(WaitUntil(IsThinking, 3000));

    scene->Update(refusal);
    ASSERT_TRUE(WaitUntil([&] { return !IsThinking() && scene->GetComputerThread() == nullptr; }, 3000));
    // The pass is what the battle carries out: the called-off choice came before it.
    EXPECT_EQ(Ann()->GetCommandInput().Command, static_cast<std::uint32_t>(CommandPass));
    EXPECT_EQ(Reported(), std::vector<MessageCode>{BattleCode::CommandSent});
}

// The follow-up of an animation reads the command of the side whose turn it
// is, and may run while that side's computer thinks (it did in the arcade
// run). The computer's worker once stored its choice in the side itself, and
// ThreadSanitizer reported that write against the follow-up's read: this
// test failed under it. No event is handled until the follow-up has run, so
// nothing orders the two threads but what the turn does itself; the real
// plain brain decides.
TEST_F(TurnsTest, TheSideKeepsItsCommandUntilTheComputersDecisionIsHandedOver)
{
    ComputerAI::SetComputerAIFactory({});
    MakeComputer(Ann());
    // The side's last command: a move no brain would choose (too far).
    CommandInput last;
    last.Command = CommandMove;
    last.ShipId = battleship->GetShipId();
    last.Direction = DirectionNorth;
    last.Distance = 99;
    Ann()->SetCommandInput(last);

    scene->Update(BattleCode::TurnStarts);
    QThread* thread = scene->GetComputerThread();
    ASSERT_NE(thread, nullptr);
    // Blocks without handling events, so nothing else runs meanwhile; the
    // decision takes its time under ThreadSanitizer.
    ASSERT_TRUE(thread->wait(10000));
    ASSERT_TRUE(thread->isFinished());

    scene->Update(BattleCode::FollowUp);
    EXPECT_EQ(Ann()->GetCommandInput().Distance, 99u) << "the decision is not the side's yet";
    EXPECT_TRUE(Reported().empty());

    ASSERT_TRUE(WaitUntil([&] { return CountReported(BattleCode::CommandSent) == 1; }, 3000));
    // Handed over on this thread, just before the report.
    EXPECT_NE(Ann()->GetCommandInput().Distance, 99u);
    EXPECT_NE(Ann()->GetCommandInput().Command, static_cast<std::uint32_t>(CommandNone));
    EXPECT_EQ(Ann()->GetCommandInput().UnitId, Ann()->GetId());
    ASSERT_TRUE(WaitUntilQuiet());
    EXPECT_EQ(Reported(), std::vector<MessageCode>{BattleCode::CommandSent});
}

} // namespace
