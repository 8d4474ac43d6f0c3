/*
 * Tests the engine's threading helpers: Thread start, join and naming; MovingAverage; Timer; the
 * stream file thread's period and its per-pass walk over StreamList; AsyncLoader range reads and
 * queue dropping; and DeletionList's deferred deletion. Work on other threads is observed through
 * global atomics, counters and hasThread, with waitFor polling until a condition holds or gives
 * up.
 */
#include "audio/Thread.h"
#include "audio/AsyncLoader.h"
#include "audio/Deletable.h"
#include "audio/StreamFileThread.h"

#include "AudioTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace Daz;

namespace {

// The flag is global and is left true by tests that release their workers, so each test that waits
// on it resets it first.
std::atomic<bool> g_release{false};

unsigned waitForRelease(void*)
{
    // A worker that idles until the test releases it.
    while (!g_release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A recognisable value, so the tests can see that getResult passes on the function's return.
    return 7;
}

TEST(ThreadTest, ANamedThreadShowsItsNameAndAnUnnamedOneRunsToo)
{
    g_release = false;
    Thread named(&waitForRelease);
    named.setName("CK test worker");
    Thread unnamed(&waitForRelease);
    ASSERT_TRUE(named.start(nullptr));
    ASSERT_TRUE(unnamed.start(nullptr));
    EXPECT_TRUE(named.isRunning());
    // The check polls because the name may appear only once the thread is running.
    EXPECT_TRUE(waitFor([] { return hasThread("CK test worker"); }));
    g_release = true;
    named.join();
    unnamed.join();
    EXPECT_FALSE(named.isRunning());
    EXPECT_EQ(7u, named.getResult());
    EXPECT_EQ(7u, unnamed.getResult());
    // A thread that was never named reports a null name.
    EXPECT_EQ(nullptr, unnamed.getName());
}

TEST(ThreadTest, JoiningAThreadThatNeverStartedReturnsAtOnce)
{
    Thread idle(&waitForRelease);
    // The thread was never started, so join does not wait on g_release.
    idle.join();
    EXPECT_FALSE(idle.isRunning());
}

TEST(ThreadTest, AMovingAverageKeepsTheLastValues)
{
    MovingAverage<50> average;
    EXPECT_EQ(0.0f, average.getAverage());
    for (int i = 0; i < 10; ++i) average.add(2.0f);
    EXPECT_EQ(2.0f, average.getAverage());
    for (int i = 0; i < 50; ++i) average.add(4.0f);
    // After 50 fours fill the 50-value window, none of the earlier twos remain.
    EXPECT_EQ(4.0f, average.getAverage());
    EXPECT_EQ(50, average.getCount());
    average.clear();
    EXPECT_EQ(0, average.getCount());
}

TEST(ThreadTest, ATimerCountsOnlyWhileRunning)
{
    Timer timer;
    EXPECT_EQ(0.0f, timer.getElapsedMs());
    timer.start();
    // Real time passes: the timer measures it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    timer.stop();
    const float stopped = timer.getElapsedMs();
    EXPECT_GT(stopped, 0.0f);
    // Real time passes again: a stopped timer must not count it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(stopped, timer.getElapsedMs());
    timer.reset();
    EXPECT_EQ(0.0f, timer.getElapsedMs());
}

TEST(StreamFileThreadTest, ThePeriodIsRoundedToWholeMilliseconds)
{
    struct Case {
        float ms;
        int period;
    };
    // The period is rounded half up: 0.4 gives 0, while 0.5 gives 1 and 99.5 gives 100.
    for (const Case& c : {Case{100.0f, 100}, Case{0.4f, 0}, Case{0.5f, 1}, Case{99.5f, 100}}) {
        EXPECT_EQ(c.period, StreamFileThread::periodFor(c.ms)) << c.ms;
    }
}

// Joins StreamList on construction and leaves it on destruction, so its list membership lasts as
// long as the object. Each update appends its id to a shared vector.
class CountingStream : public StreamListMember {
  public:
    explicit CountingStream(std::vector<int>& order, int id) : m_order(order), m_id(id)
    {
        StreamList::add(this);
    }
    ~CountingStream() override { StreamList::remove(this); }
    void fileUpdate() override
    {
        m_order.push_back(m_id); // under the list lock
        ++updates;
    }
    // Atomic because the stream thread increments it while the test thread reads it.
    std::atomic<int> updates{0};

  private:
    std::vector<int>& m_order;
    int m_id;
};

TEST(StreamFileThreadTest, EachPassRefillsEveryStreamInListOrder)
{
    std::vector<int> order;
    CountingStream first(order, 1);
    CountingStream second(order, 2);
    EXPECT_EQ(2, StreamList::getCount());
    StreamFileThread thread(0.4f); // back to back
    thread.start();
    EXPECT_TRUE(hasThread("CK stream file") || waitFor([] { return hasThread("CK stream file"); }));
    // Each pass visits first and then second, so three updates of second mean at least six
    // entries.
    EXPECT_TRUE(waitFor([&] { return second.updates.load() >= 3; }));
    thread.stop();
    EXPECT_FALSE(thread.isRunning());
    ASSERT_GE(order.size(), 6u);
    // Entries are checked in pairs; a single trailing entry is skipped.
    for (std::size_t i = 0; i + 1 < order.size(); i += 2) {
        EXPECT_EQ(1, order[i]);
        EXPECT_EQ(2, order[i + 1]);
    }
}

TEST(StreamFileThreadTest, AStopDoesNotWaitOutTheSleep)
{
    // A one-minute period, so a pass that has finished would sleep long enough for the stop to
    // hang.
    StreamFileThread thread(60000.0f);
    thread.start();
    EXPECT_TRUE(waitFor([&] { return thread.getPassCount() >= 1; }));
    thread.stop(); // would hang for a minute if the pause were a plain sleep
    EXPECT_FALSE(thread.isRunning());
}

struct LoadResult {
    // Atomics, because the callback runs on the loader thread while the test polls.
    std::atomic<int> calls{0};
    std::atomic<bool> success{false};
};

void recordLoad(bool success, void* user)
{
    LoadResult* result = static_cast<LoadResult*>(user);
    // Success is stored before calls is bumped, so a waiter that sees calls reach 1 also sees the
    // final success.
    result->success = success;
    ++result->calls;
}

TEST(AsyncLoaderTest, ReadsARangeOrReportsAMissingFileOnce)
{
    const std::string path = ::testing::TempDir() + "loader_range.bin";
    {
        std::ofstream file(path, std::ios::binary);
        file << "0123456789";
    }
    AsyncLoader loader;
    loader.start();
    EXPECT_TRUE(waitFor([] { return hasThread("CK async loader"); }));

    char buffer[4] = {'x', 'x', 'x', 'x'};
    LoadResult found;
    // Reading from offset 3 for 4 bytes of "0123456789" gives "3456".
    ASSERT_TRUE(loader.load(path.c_str(), kCkPathType_AsGiven, 3, 4, buffer, &recordLoad, &found));
    EXPECT_TRUE(waitFor([&] { return found.calls.load() == 1; }));
    EXPECT_TRUE(found.success);
    EXPECT_EQ(std::string("3456"), std::string(buffer, 4));

    char untouched[4] = {'x', 'x', 'x', 'x'};
    LoadResult missing;
    ASSERT_TRUE(loader.load((path + ".missing").c_str(), kCkPathType_AsGiven, 0, 4, untouched, &recordLoad,
                            &missing));
    EXPECT_TRUE(waitFor([&] { return missing.calls.load() == 1; }));
    EXPECT_FALSE(missing.success);
    // A failed load leaves the buffer as it was.
    EXPECT_EQ(std::string("xxxx"), std::string(untouched, 4));

    LoadResult tooLong;
    char spare[16];
    // Offset 8 leaves only 2 of the 16 requested bytes, so the load fails.
    ASSERT_TRUE(loader.load(path.c_str(), kCkPathType_AsGiven, 8, 16, spare, &recordLoad, &tooLong));
    EXPECT_TRUE(waitFor([&] { return tooLong.calls.load() == 1; }));
    EXPECT_FALSE(tooLong.success);
    loader.stop();
    // Even after stop, the missing file was reported exactly once.
    EXPECT_EQ(1, missing.calls.load());
    std::remove(path.c_str());
}

TEST(AsyncLoaderTest, StoppingDropsQueuedRequestsUnreported)
{
    AsyncLoader loader; // never started: its requests stay queued
    LoadResult result;
    char buffer[4];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(loader.load("/nonexistent", kCkPathType_AsGiven, 0, 4, buffer, &recordLoad, &result));
    EXPECT_EQ(3, loader.getQueuedCount());
    loader.stop();
    EXPECT_EQ(0, loader.getQueuedCount());
    EXPECT_EQ(0, result.calls.load());
}

struct Tracked : Deletable {
    // The reference counts destructions, and the ready flag decides whether update may delete the
    // object.
    explicit Tracked(bool ready, int& deleted) : m_ready(ready), m_deleted(deleted) {}
    ~Tracked() override { ++m_deleted; }
    bool isReadyToDelete() const override { return m_ready; }
    bool m_ready;
    int& m_deleted;
};

TEST(DeletionListTest, OnlyReadyObjectsGoAndShutdownDoesNotWaitForeverForTheRest)
{
    LogCapture log;
    int deleted = 0;
    DeletionList::add(new Tracked(true, deleted));
    DeletionList::add(new Tracked(false, deleted));
    // Only the ready object is deleted.
    DeletionList::update();
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(1, DeletionList::getCount());
    // drain deletes the object that is still unready anyway and logs one warning with the count.
    DeletionList::drain(50);
    EXPECT_EQ(2, deleted);
    EXPECT_EQ(0, DeletionList::getCount());
    ASSERT_EQ(1u, log.lines().size());
    EXPECT_EQ((LogLine{kCkLog_Warning, "1 engine objects were still in use at shutdown; deleting them"}),
              log.lines()[0]);
}

} // namespace
