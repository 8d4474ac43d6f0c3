/*
 * These tests check CAudienceManager: its empty starting state, the service pointers given by its
 * setters, and the worker thread started through StartWorker. A test subclass fills the audience
 * under the manager's mutex and runs a worker that polls IsRunning. The worker sets a flag the
 * test owns once it is done. With that flag the tests show that Stop and the destructor wait for
 * the worker, that Stop empties the audience, and that a worker which throws still lets the
 * manager be destroyed.
 */
#include "net/AudienceManager.h"
#include "model/Board.h"
#include "model/GameEdit.h"
#include "model/TurnManager.h"
#include "model/UnitFactory.h"
#include "tests/net/InMemoryTransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace Marevane;

namespace {

// The update and log hooks do nothing, so this can serve as the source with no side effects.
class CSilentTurnManager : public CTurnManager {
  public:
    void Update(MessageCode) override {}
    void SetLogCache(CLogger*) override {}
    CLogger* GetLogCache() const override { return nullptr; }
};

// Gives the worker a task, as a subclass that serves an audience would.
class CWorkingAudienceManager : public CAudienceManager {
  public:
    // The flag is owned by the test and must outlive the manager and its worker.
    explicit CWorkingAudienceManager(std::atomic<bool>& ended) : m_ended(ended) {}
    // The worker uses this part of the object: it ends before this part goes.
    ~CWorkingAudienceManager() override { Stop(); }

    // Seats two watchers and runs until told to stop.
    bool Run()
    {
        {
            // The audience is filled under the manager's mutex, with keys 11 and 12 giving the
            // count of 2 that the test expects.
            std::lock_guard<std::mutex> lock(GetMutex());
            GetAudience()[11] = UnitProfile(5, UnitWatching, 1, L"W1", L"");
            GetAudience()[12] = UnitProfile(6, UnitWatching, 1, L"W2", L"");
        }
        // The test expects StartWorker to return false while a worker is already running.
        return StartWorker([this] {
            // A worker that idles until it is told to end.
            while (IsRunning()) std::this_thread::sleep_for(std::chrono::microseconds(100));
            // Setting the flag only after the loop ends lets the test see that the worker has
            // finished.
            m_ended = true;
        });
    }
    bool RunThrowing()
    {
        // The worker sets the flag before it throws, so the test can tell the body ran.
        return StartWorker([this] {
            m_ended = true;
            throw std::runtime_error("worker");
        });
    }

  private:
    std::atomic<bool>& m_ended;
};

struct Services {
    CGameEdit rules;
    CBoard board;
    // Board and rules are declared first, so they are built before units takes their addresses.
    CUnitFactory units{&board, &rules};
    CInMemoryTcpServer server;
    CSilentTurnManager turns;

    // Only addresses are handed over, so a Services must outlive any manager it was given to.
    void Give(CAudienceManager& manager)
    {
        manager.SetRules(&rules);
        manager.SetUnitFactory(&units);
        manager.SetServer(&server);
        manager.SetSource(&turns);
    }
};

TEST(AudienceManager, StartsEmptyAndIdle)
{
    CAudienceManager manager;
    EXPECT_EQ(manager.GetRules(), nullptr);
    EXPECT_EQ(manager.GetUnitFactory(), nullptr);
    EXPECT_EQ(manager.GetServer(), nullptr);
    EXPECT_EQ(manager.GetSource(), nullptr);
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_EQ(manager.CountAudience(), 0u);
}

TEST(AudienceManager, StopOnAManagerThatNeverRanKeepsTheServices)
{
    Services services;
    CAudienceManager manager;
    services.Give(manager);
    manager.Stop();
    // Calling Stop a second time on a manager that never ran must also do nothing harmful.
    manager.Stop();
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_EQ(manager.GetRules(), &services.rules);
    EXPECT_EQ(manager.GetUnitFactory(), &services.units);
    EXPECT_EQ(manager.GetServer(), &services.server);
    EXPECT_EQ(manager.GetSource(), &services.turns);
}

TEST(AudienceManager, NullSourceClearsTheSource)
{
    Services services;
    CAudienceManager manager;
    services.Give(manager);
    manager.SetSource(nullptr);
    EXPECT_EQ(manager.GetSource(), nullptr);
    EXPECT_EQ(manager.GetServer(), &services.server);
}

TEST(AudienceManager, StopEndsTheWorkerAndEmptiesTheAudience)
{
    std::atomic<bool> ended{false};
    CWorkingAudienceManager manager(ended);
    ASSERT_TRUE(manager.Run());
    EXPECT_TRUE(manager.IsRunning());
    EXPECT_EQ(manager.CountAudience(), 2u);
    // A second Run fails while the first worker is still running.
    EXPECT_FALSE(manager.Run());
    manager.Stop();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_EQ(manager.CountAudience(), 0u);
    // Once joined, a new worker may start.
    ended = false;
    ASSERT_TRUE(manager.Run());
    manager.Stop();
    EXPECT_TRUE(ended);
}

TEST(AudienceManager, DestroyingARunningManagerJoinsTheWorker)
{
    std::atomic<bool> ended{false};
    auto manager = std::make_unique<CWorkingAudienceManager>(ended);
    ASSERT_TRUE(manager->Run());
    // Reset runs the destructor, which calls Stop, so the flag must already be set when reset
    // returns.
    manager.reset();
    EXPECT_TRUE(ended);
}

TEST(AudienceManager, WorkerFailureStaysOnItsThread)
{
    std::atomic<bool> ended{false};
    {
        CWorkingAudienceManager manager(ended);
        ASSERT_TRUE(manager.RunThrowing());
    }
    EXPECT_TRUE(ended);
}

TEST(AudienceManager, StopsFromTwoThreadsJoinOnce)
{
    std::atomic<bool> ended{false};
    CWorkingAudienceManager manager(ended);
    ASSERT_TRUE(manager.Run());
    // Stop is called from two threads at once, and both calls must return with the worker ended.
    std::thread other([&manager] { manager.Stop(); });
    manager.Stop();
    other.join();
    EXPECT_FALSE(manager.IsRunning());
}

} // namespace
