// The computer's turn when it is called off while its brain is deep in an
// engine and does not look at the request: a new turn, a pass after
// refusals and the end of the battle wait for it, and its decision is never
// reported.
#include "model/BattleCodes.h"
#include "model/RefusalCodes.h"
#include "model/Unit.h"
#include "tests/screens/turns/TurnsFixture.h"

#include <QCoreApplication>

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

    void Think() override
    {
        const int now = ++Thinking;
        int most = MostThinking.load();
        while (now > most && !MostThinking.compare_exchange_weak(most, now)) {
        }
        // Thinking that ignores a stop request for a while is what these tests put the runner through.
        std::this_thread::sleep_for(std::chrono::milliseconds(ThinkMs.load()));
        CommandInput choice;
        choice.Command = Choice.load();
        m_owner.SetCommandInput(choice);
        ++Decisions;
        --Thinking;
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

} // namespace
