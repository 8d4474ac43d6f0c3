/*
 * Tests the CTimer countdown, its helpers SplitMilliseconds and CountdownCue, and the Qt-driven
 * CScheduledExecution. Each timer shares a CFakeClock whose time moves only through Advance. The
 * timer's worker waits through WaitFor, which blocks on the timer's own condition variable until
 * the wait's condition holds or the fake deadline passes. The fixture's Advance moves the clock
 * and then polls until Settled reports the worker waiting again for a time still ahead, or until
 * the timer stops running. Every check after it therefore sees that step fully taken.
 */
#include "model/Timer.h"

#include "model/BattleCodes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <vector>

using namespace Marevane;
using namespace std::chrono_literals;

namespace {

// A clock whose time moves only when the test says so. It also tells when
// the worker loop has caught up: waiting for a time still ahead, with
// nothing else to wake it.
class CFakeClock : public CTimerClock {
  public:
    TimePoint Now() override
    {
        std::lock_guard<std::mutex> own(m_own);
        return m_now;
    }

    // Records the timer's mutex and condition variable so Advance can lock and wake them, and
    // notes the calling thread for TakeWaiters. The deadline is in fake time and the wait has no
    // real timeout, so only a notify can end it. The result tells the caller whether the condition
    // held or the time ran out.
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                 std::chrono::milliseconds timeout, const std::function<bool()>& done) override
    {
        TimePoint deadline;
        {
            std::lock_guard<std::mutex> own(m_own);
            m_timerMutex = lock.mutex();
            m_wake = &wake;
            m_waiters.insert(std::this_thread::get_id());
            deadline = m_now + timeout;
        }
        while (!done() && Now() < deadline) {
            // The caller holds the timer's lock here, and Settled needs that lock. So Settled can
            // see m_waiting as true only once wait has released the lock and the thread is really
            // blocked.
            SetWaiting(true, deadline, &done);
            wake.wait(lock);
            SetWaiting(false, deadline, nullptr);
        }
        return done();
    }

    // With no registered waiter the time simply moves. Otherwise it changes under the timer's
    // mutex, so the change cannot fall between the worker's check of Now and its wait, which would
    // lose the wake-up.
    void Advance(std::chrono::milliseconds step)
    {
        std::mutex* timerMutex = nullptr;
        std::condition_variable* wake = nullptr;
        {
            std::lock_guard<std::mutex> own(m_own);
            timerMutex = m_timerMutex;
            wake = m_wake;
        }
        if (timerMutex == nullptr) {
            std::lock_guard<std::mutex> own(m_own);
            m_now += step;
            return;
        }
        std::lock_guard<std::mutex> timer(*timerMutex);
        {
            std::lock_guard<std::mutex> own(m_own);
            m_now += step;
        }
        wake->notify_all();
    }

    // Takes the timer's mutex before m_own, the same order WaitFor uses. While that mutex is held,
    // m_done points at the worker's live condition.
    bool Settled()
    {
        std::mutex* timerMutex = nullptr;
        {
            std::lock_guard<std::mutex> own(m_own);
            timerMutex = m_timerMutex;
        }
        if (timerMutex == nullptr) return false;
        std::lock_guard<std::mutex> timer(*timerMutex);
        std::lock_guard<std::mutex> own(m_own);
        return m_waiting && m_deadline > m_now && !(*m_done)();
    }

    // Threads that have waited on this clock since the last call.
    std::set<std::thread::id> TakeWaiters()
    {
        std::lock_guard<std::mutex> own(m_own);
        std::set<std::thread::id> waiters;
        waiters.swap(m_waiters);
        return waiters;
    }

  private:
    void SetWaiting(bool waiting, TimePoint deadline, const std::function<bool()>* done)
    {
        std::lock_guard<std::mutex> own(m_own);
        m_waiting = waiting;
        m_deadline = deadline;
        m_done = done;
    }

    std::mutex m_own;
    TimePoint m_now{};
    // m_own guards every field. m_timerMutex and m_wake belong to the last WaitFor and stay null
    // until the first one.
    std::mutex* m_timerMutex = nullptr;
    std::condition_variable* m_wake = nullptr;
    bool m_waiting = false;
    TimePoint m_deadline{};
    const std::function<bool()>* m_done = nullptr;
    std::set<std::thread::id> m_waiters;
};

// Polls in real time for up to 5 s and returns false on timeout, so a stuck worker fails an ASSERT
// instead of hanging the run.
template <typename Condition> bool WaitUntil(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // The poll interval of this wait on a condition.
        std::this_thread::sleep_for(100us);
    }
    return true;
}

// Reads the "Threads:" line of /proc/self/status, and gives -1 when that line is missing.
int ThreadCount()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "Threads:") {
            int count = 0;
            status >> count;
            return count;
        }
    }
    return -1;
}

class TimerTest : public ::testing::Test {
  protected:
    std::unique_ptr<CTimer> MakeTimer(std::int64_t limitMs)
    {
        return std::make_unique<CTimer>(limitMs, clock);
    }

    // Moves the clock and waits until the worker has taken the step.
    void Advance(CTimer& timer, std::chrono::milliseconds step)
    {
        clock->Advance(step);
        // A stopped timer also ends the wait, since a step that times it out leaves no worker
        // waiting.
        ASSERT_TRUE(WaitUntil([&] { return clock->Settled() || !timer.IsRunning(); }));
    }

    void Settle(CTimer& timer)
    {
        ASSERT_TRUE(WaitUntil([&] { return clock->Settled() || !timer.IsRunning(); }));
    }

    std::shared_ptr<CFakeClock> clock = std::make_shared<CFakeClock>();
};

} // namespace

// The parts are truncated: 3723999 ms is 1 h 2 min 3.999 s, so the seconds come out as 3. Hours do
// not wrap at 24, so 90061000 ms gives 25 h.
TEST(SplitMilliseconds, SplitsIntoHoursMinutesSeconds)
{
    struct Case {
        std::uint64_t ms;
        std::uint64_t h, m, s;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {999, 0, 0, 0}, {90000, 0, 1, 30}, {3723999, 1, 2, 3}, {90061000, 25, 1, 1},
    };
    for (const Case& c : cases) {
        const TimeSpan span = SplitMilliseconds(c.ms);
        EXPECT_EQ(span.Hours, c.h) << c.ms;
        EXPECT_EQ(span.Minutes, c.m) << c.ms;
        EXPECT_EQ(span.Seconds, c.s) << c.ms;
    }
}

// Only a step that reaches or crosses 120000, 60000, 30000 or 15000 ms gives a cue; starting on
// the line counts, as in 60000 → 59900. Other steps give {0, 0}. A step from 61000 to 29000
// crosses both 60000 and 30000, and the 60000 cue wins.
TEST(TimerCue, CountdownCuesPerStep)
{
    struct Case {
        std::int64_t previous, next;
        TimerCue cue;
    };
    const Case cases[] = {
        {61000, 59900, {9, 1}},   {60000, 59900, {9, 1}}, {60100, 60000, {9, 1}},  {130000, 119900, {8, 1}},
        {120000, 119900, {8, 1}}, {30500, 29900, {9, 2}}, {30000, 29999, {9, 2}},  {15050, 14950, {9, 3}},
        {15000, 14900, {9, 3}},   {59000, 58900, {0, 0}}, {100000, 99900, {0, 0}}, {14000, 13900, {0, 0}},
        {200, 0, {0, 0}},         {61000, 29000, {9, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTimer::CountdownCue(c.previous, c.next), c.cue) << c.previous << "->" << c.next;
}

// Start lifts a remaining time under 60000 up to 60000, but never above the initial limit (50000
// stays 50000) and never from 0. Restart leaves 45000 as it is.
TEST_F(TimerTest, StartGivesAMinuteOfGraceAndRestartDoesNot)
{
    struct Case {
        std::int64_t initial, remaining;
        bool restart;
        std::int64_t expected;
    };
    const Case cases[] = {
        {300000, 45000, false, 60000}, {50000, 45000, false, 50000},  {300000, 45000, true, 45000},
        {300000, 0, false, 0},         {300000, 70000, false, 70000}, {300000, 59999, true, 59999},
    };
    for (const Case& c : cases) {
        auto timer = MakeTimer(c.initial);
        timer->SetTimeLimit(c.remaining);
        c.restart ? timer->Restart() : timer->Start();
        EXPECT_EQ(timer->GetTimeLimit(), c.expected) << c.initial << " " << c.remaining << " " << c.restart;
    }
}

// Capping sets the initial limit and lowers the remaining time to it only if it is above (capping
// to 200000 keeps 50000). Setting clamps into 0 up to the initial limit, so 200000 becomes 100000
// and −5 becomes 0.
TEST_F(TimerTest, CapAndSetTimeLimitKeepRemainingWithinInitialLimit)
{
    auto timer = MakeTimer(300000);
    struct Step {
        bool cap;
        std::int64_t ms;
        std::int64_t initial, remaining;
    };
    const Step steps[] = {
        {true, 100000, 100000, 100000}, {false, 200000, 100000, 100000}, {false, 50000, 100000, 50000},
        {true, 200000, 200000, 50000},  {true, 20000, 20000, 20000},     {false, -5, 20000, 0},
    };
    for (const Step& s : steps) {
        s.cap ? timer->CapTimeLimit(s.ms) : timer->SetTimeLimit(s.ms);
        EXPECT_EQ(timer->GetInitialLimit(), s.initial) << s.cap << " " << s.ms;
        EXPECT_EQ(timer->GetTimeLimit(), s.remaining) << s.cap << " " << s.ms;
    }
}

// A 1000 ms limit takes two 600 ms steps: 400 is left after the first, and the second ends at 0
// while the elapsed total keeps the full 1200. The later clock step and the destruction add no
// second time-out.
TEST_F(TimerTest, TimesOutOnceWithCodeTen)
{
    auto timer = MakeTimer(1000);
    std::mutex mutex;
    std::vector<MessageCode> codes;
    timer->SetTimeOutCallback([&](MessageCode code) {
        std::lock_guard<std::mutex> lock(mutex);
        codes.push_back(code);
    });
    timer->Launch();
    timer->Start();
    EXPECT_TRUE(timer->IsStarted()); // counts at once, however late the worker begins
    Settle(*timer);
    Advance(*timer, 600ms);
    EXPECT_EQ(timer->GetTimeLimit(), 400);
    Advance(*timer, 600ms);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !codes.empty();
    }));
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_FALSE(timer->IsStarted());
    EXPECT_EQ(timer->GetTimeLimit(), 0);
    EXPECT_EQ(timer->GetTotalElapsed(), 1200);
    clock->Advance(1000ms);
    timer.reset();
    EXPECT_EQ(codes, std::vector<MessageCode>{BattleCode::TimeUp});
}

// A remaining time of 0 gets no grace at Start, so the first 100 ms step times out.
TEST_F(TimerTest, NothingLeftTimesOutAtTheNextStep)
{
    auto timer = MakeTimer(300000);
    std::atomic<int> timeOuts{0};
    timer->SetTimeOutCallback([&](MessageCode) { ++timeOuts; });
    timer->SetTimeLimit(0);
    timer->Launch();
    timer->Start();
    EXPECT_EQ(timer->GetTimeLimit(), 0);
    Settle(*timer);
    Advance(*timer, 100ms);
    ASSERT_TRUE(WaitUntil([&] { return timeOuts == 1; }));
}

// 61000 − 1100 = 59900 crosses 60000, so the loop stores the {9, 1} cue only when cues are on.
TEST_F(TimerTest, LoopWritesTheCueOnlyWhenCuesAreEnabled)
{
    for (bool enabled : {false, true}) {
        auto timer = MakeTimer(300000);
        timer->SetTimeLimit(61000);
        timer->EnableCues(enabled);
        timer->Launch();
        timer->Start();
        Settle(*timer);
        Advance(*timer, 1100ms);
        EXPECT_EQ(timer->GetTimeLimit(), 59900);
        EXPECT_EQ(timer->GetCue(), (enabled ? TimerCue{9, 1} : TimerCue{})) << enabled;
        timer->ClearCue();
        EXPECT_EQ(timer->GetCue(), TimerCue{});
    }
}

// 100 + 2400 ms of counting leave 297500, even though the pause held back the second tick. Stop
// books 2500 as the lap, and the 1000 ms while stopped count for nothing. 500 more after Restart
// leave 297000, with 3000 elapsed.
TEST_F(TimerTest, StopAccountsTheStretchAndPauseOnlySilencesTicks)
{
    auto timer = MakeTimer(300000);
    std::atomic<int> ticks{0};
    timer->LaunchWithCallback([&] { ++ticks; });
    timer->Start();
    Settle(*timer);
    Advance(*timer, 100ms);
    EXPECT_EQ(ticks, 1);
    timer->Pause();
    Advance(*timer, 2400ms);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer->GetTimeLimit(), 297500);
    timer->Stop();
    EXPECT_EQ(timer->GetLastLap(), 2500);
    Advance(*timer, 1000ms);
    EXPECT_EQ(timer->GetTimeLimit(), 297500);
    timer->Restart();
    Settle(*timer);
    Advance(*timer, 500ms);
    timer->Stop();
    EXPECT_EQ(timer->GetTimeLimit(), 297000);
    EXPECT_EQ(timer->GetTotalElapsed(), 3000);
}

TEST_F(TimerTest, CallbacksRunWithoutTheLockAndMayFail)
{
    // A callback that reads the timer would deadlock if it ran under the lock.
    auto timer = MakeTimer(200);
    std::atomic<int> ticks{0};
    std::atomic<std::int64_t> seenAtTimeOut{-1};
    timer->SetTimeOutCallback([&](MessageCode) { seenAtTimeOut = timer->GetTimeLimit(); });
    timer->LaunchWithCallback([&] {
        ++ticks;
        (void)timer->GetTimeLimit();
        throw std::runtime_error("tick failed");
    });
    timer->Start();
    Settle(*timer);
    Advance(*timer, 100ms);
    Advance(*timer, 100ms);
    ASSERT_TRUE(WaitUntil([&] { return seenAtTimeOut == 0; }));
    // Two ticks show that the first tick's exception did not end the loop.
    EXPECT_EQ(ticks, 2);
}

TEST_F(TimerTest, EmptyCallbacksDoNothing)
{
    auto quiet = MakeTimer(100);
    quiet->SetTimeOutCallback(nullptr);
    quiet->LaunchWithCallback(nullptr);
    quiet->Start();
    Settle(*quiet);
    Advance(*quiet, 100ms);
    EXPECT_TRUE(WaitUntil([&] { return !quiet->IsRunning(); }));
}

TEST_F(TimerTest, HaltAndDestructionNeverWaitForTime)
{
    // The fake clock never moves here: a loop that slept instead of waking
    // on the change would keep the destructor waiting.
    auto timer = MakeTimer(300000);
    timer->Launch();
    timer->Start();
    Settle(*timer);
    timer->Halt();
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_FALSE(timer->IsStarted());
    timer->Launch();
    timer->Start();
    Settle(*timer);
    auto done = std::async(std::launch::async, [&] { timer.reset(); });
    EXPECT_EQ(done.wait_for(5s), std::future_status::ready);
}

// Over 200 cycles, each 100 ms step leaves 900 ms, is waited for by one thread and ticks on one
// thread. After the last cycle the process has as many threads as before.
TEST_F(TimerTest, EveryResetLaunchHaltCycleRunsOneLoopAndLeaksNoThread)
{
    std::thread([] {}).join(); // sanitizers start a helper thread with the first thread
    const int threadsBefore = ThreadCount();
    auto timer = MakeTimer(1000);
    std::mutex mutex;
    std::set<std::thread::id> tickThreads;
    for (int cycle = 0; cycle < 200; ++cycle) {
        timer->Reset(1000);
        timer->LaunchWithCallback([&] {
            std::lock_guard<std::mutex> lock(mutex);
            tickThreads.insert(std::this_thread::get_id());
        });
        timer->Start();
        ASSERT_TRUE(timer->IsStarted()) << cycle;
        Settle(*timer);
        // Empties the set so the next count holds only the threads that waited for this step.
        clock->TakeWaiters();
        Advance(*timer, 100ms);
        EXPECT_EQ(timer->GetTimeLimit(), 900) << cycle;
        EXPECT_EQ(clock->TakeWaiters().size(), 1u) << cycle;
        {
            std::lock_guard<std::mutex> lock(mutex);
            EXPECT_EQ(tickThreads.size(), 1u) << cycle;
            tickThreads.clear();
        }
        if (cycle % 2 == 0) timer->Halt(); // odd cycles leave the loop to Reset and Launch
    }
    timer.reset();
    EXPECT_EQ(ThreadCount(), threadsBefore);
}

// After relaunching mid-count, the next step has one waiter, so the old loop no longer waits.
// 300000 − 2 × 1000 = 298000 shows the count went on.
TEST_F(TimerTest, RelaunchWhileCountingKeepsCountingOnANewLoop)
{
    auto timer = MakeTimer(300000);
    timer->Launch();
    timer->Start();
    Settle(*timer);
    Advance(*timer, 1000ms);
    timer->Launch();
    Settle(*timer);
    clock->TakeWaiters();
    Advance(*timer, 1000ms);
    const auto second = clock->TakeWaiters();
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(timer->GetTimeLimit(), 298000);
}

// With no limit, Stop takes the 700 ms lap straight from the clock without any worker step, and
// the remaining time stays 0.
TEST_F(TimerTest, WithoutLimitOnlyMeasuresTime)
{
    auto timer = MakeTimer(0);
    timer->Launch();
    timer->Start();
    EXPECT_TRUE(timer->IsStarted());
    clock->Advance(700ms);
    timer->Stop();
    EXPECT_FALSE(timer->HasLimit());
    EXPECT_EQ(timer->GetLastLap(), 700);
    EXPECT_EQ(timer->GetTotalElapsed(), 700);
    EXPECT_EQ(timer->GetTimeLimit(), 0);
}

// 3605000 ms is 1 h 0 min 5 s and 90000 ms is 1 min 30 s; each text leaves out its zero parts.
TEST_F(TimerTest, RemainingTimeTextLeavesOutZeroParts)
{
    auto timer = MakeTimer(3605000);
    EXPECT_EQ(timer->GetTimeLimitText(), L"1\u6642\u95935\u79d2");
    timer->SetTimeLimit(90000);
    EXPECT_EQ(timer->GetTimeLimitText(), L"1\u520630\u79d2");
}

namespace {
// One QCoreApplication serves the whole test process. argc and argv are static because the
// application keeps referring to them.
QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "timer-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}
} // namespace

// With no interval set, Run starts neither a count nor a stop, and no signal comes even after the
// events are processed.
TEST(ScheduledExecution, RunWithZeroIntervalsStartsNothing)
{
    App();
    CScheduledExecution execution(31);
    int emitted = 0;
    QObject::connect(&execution, &CScheduledExecution::Counted, [&](MessageCode) { ++emitted; });
    QObject::connect(&execution, &CScheduledExecution::Stopped, [&](MessageCode) { ++emitted; });
    execution.Run();
    EXPECT_FALSE(execution.IsCounting());
    EXPECT_FALSE(execution.IsStopPending());
    QCoreApplication::processEvents();
    EXPECT_EQ(emitted, 0);
}

// A 1 ms stop interval ends the run. It emits the code 31 given at construction and calls the stop
// action once.
TEST(ScheduledExecution, StopTimerStopsOnceAndClearEmptiesIt)
{
    App();
    CScheduledExecution execution(31);
    std::vector<MessageCode> stopped;
    int stopActions = 0;
    QObject::connect(&execution, &CScheduledExecution::Stopped,
                     [&](MessageCode code) { stopped.push_back(code); });
    execution.SetStopAction([&] { ++stopActions; });
    execution.SetCountInterval(1000000);
    execution.SetStopInterval(1);
    execution.Run();
    EXPECT_TRUE(execution.IsCounting());
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        return !stopped.empty();
    }));
    EXPECT_EQ(stopped, std::vector<MessageCode>{31});
    EXPECT_EQ(stopActions, 1);
    EXPECT_FALSE(execution.IsCounting());

    execution.Run();
    execution.Clear(); // stops the pending run first
    EXPECT_EQ(stopActions, 2);
    EXPECT_EQ(execution.GetCountInterval(), 0);
    EXPECT_EQ(execution.GetStopInterval(), 0);
    execution.Stop(); // the cleared, empty stop action does nothing
    EXPECT_EQ(stopActions, 2);
    // Stopped came three times: from the first run, from the stop inside Clear, and from the final
    // Stop, which emits although its action is empty.
    EXPECT_EQ(stopped.size(), 3u);
}
