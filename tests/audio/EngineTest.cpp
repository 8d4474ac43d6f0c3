/*
 * Tests the start, stop and configuration checks of the audio engine's entry points CkInit,
 * CkUpdate, CkSuspend, CkResume and CkShutdown. Before each test the fixture selects the pumped
 * output. Afterwards it shuts the engine down, clears that output override and restores the log to
 * all levels with no sink, so a test that fails midway leaves nothing running. Configurations take
 * their log function from Log::getFunc(), the lines are read back from the log member, and linesAt
 * picks them by level. Table-driven tests shut the engine down after each row, so every CkInit
 * starts on a stopped engine.
 */
#include "audio/Ck.h"
#include "audio/CommandQueue.h"
#include "audio/Deletable.h"
#include "audio/Log.h"
#include "audio/System.h"

#include "AudioTestSupport.h"
#include "CountingAllocator.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Daz;

namespace {

// Every test leaves the engine stopped and the log at its defaults. The
// engine renders to a pumped output, never to the machine's sound card.
class EngineTest : public ::testing::Test {
  protected:
    // Every start-up in these tests renders to the pumped output.
    void SetUp() override { usePumpedOutput(); }
    void TearDown() override
    {
        CkShutdown();
        OutputChoice::setOverride(nullptr);
        // Restores the mask to every level and removes any sink, since a CkInit with its own
        // configuration can change both.
        Log::set(kCkLog_All, nullptr);
    }

    // A configuration whose log lines land in `log`.
    CkConfig capturedConfig() const
    {
        CkConfig config;
        config.logFunc = Log::getFunc();
        return config;
    }

    // Returns, in their original order, the captured lines at exactly this level.
    std::vector<LogLine> linesAt(int level) const
    {
        std::vector<LogLine> found;
        for (const LogLine& line : log.lines())
            if (line.level == level) found.push_back(line);
        return found;
    }

    LogCapture log;
};

TEST_F(EngineTest, ConfigDefaults)
{
    CkConfig config;
    EXPECT_EQ(nullptr, config.allocFunc);
    EXPECT_EQ(nullptr, config.freeFunc);
    // The default mask is 7, the same value SecondInitIgnoresItsConfiguration expects the log to
    // keep.
    EXPECT_EQ(7u, config.logMask);
    EXPECT_EQ(nullptr, config.logFunc);
    EXPECT_EQ(5.0f, config.audioUpdateMs);
    EXPECT_EQ(500.0f, config.streamBufferMs);
    EXPECT_EQ(100.0f, config.streamFileUpdateMs);
    EXPECT_EQ(500, config.maxAudioTasks);
    EXPECT_EQ(0.8f, config.renderLoadLimit);
    EXPECT_EQ(2, config.pipeline);
}

// One row of the table: how to spoil a configuration, how to tell the default came back, and, when
// given, the exact warning text.
struct InvalidCase {
    const char* name;
    std::function<void(CkConfig&)> spoil;
    std::function<bool(const CkConfig&)> restored;
    const char* line; // null: the text is not checked
};

TEST_F(EngineTest, EveryInvalidValueIsReplacedWithItsWarning)
{
    const std::vector<InvalidCase> cases = {
        {"audioUpdateMs 0", [](CkConfig& c) { c.audioUpdateMs = 0.0f; },
         [](const CkConfig& c) { return c.audioUpdateMs == 5.0f; },
         "Config.audioUpdateMs set to invalid value (0.000000); setting to default (5.000000) instead."},
        {"streamBufferMs -1", [](CkConfig& c) { c.streamBufferMs = -1.0f; },
         [](const CkConfig& c) { return c.streamBufferMs == 500.0f; },
         "Config.streamBufferMs set to invalid value (-1.000000); setting to default (500.000000) instead."},
        {"streamFileUpdateMs -0.5", [](CkConfig& c) { c.streamFileUpdateMs = -0.5f; },
         [](const CkConfig& c) { return c.streamFileUpdateMs == 100.0f; },
         "Config.streamFileUpdateMs set to invalid value (-0.500000); setting to default (100.000000) "
         "instead."},
        {"maxAudioTasks 9", [](CkConfig& c) { c.maxAudioTasks = 9; },
         [](const CkConfig& c) { return c.maxAudioTasks == 500; },
         "Config.maxAudioTasks set to invalid value (9); setting to default (500) instead."},
        {"maxAudioTasks -3", [](CkConfig& c) { c.maxAudioTasks = -3; },
         [](const CkConfig& c) { return c.maxAudioTasks == 500; },
         "Config.maxAudioTasks set to invalid value (-3); setting to default (500) instead."},
        // Not a number compares false both ways; it must not slip through as a period.
        {"audioUpdateMs NaN", [](CkConfig& c) { c.audioUpdateMs = std::numeric_limits<float>::quiet_NaN(); },
         [](const CkConfig& c) { return c.audioUpdateMs == 5.0f; }, nullptr},
    };
    for (const InvalidCase& test : cases) {
        SCOPED_TRACE(test.name);
        log.lines().clear();
        CkConfig config = capturedConfig();
        test.spoil(config);
        // An invalid value does not make CkInit fail. The value is replaced both in the caller's
        // configuration and in the engine's own copy.
        ASSERT_NE(0, CkInit(&config));
        EXPECT_TRUE(test.restored(config));
        EXPECT_TRUE(test.restored(System::get()->getConfig()));
        const std::vector<LogLine> errors = linesAt(kCkLog_Error);
        // Each single bad value yields exactly one error-level line.
        ASSERT_EQ(1u, errors.size());
        if (test.line) {
            EXPECT_EQ(test.line, errors[0].text);
        }
        CkShutdown();
    }
}

TEST_F(EngineTest, SeveralInvalidValuesWarnInFieldOrderAndTheLowestTaskCountIsAccepted)
{
    CkConfig config = capturedConfig();
    config.audioUpdateMs = 0.0f;
    config.streamBufferMs = -1.0f;
    // 9 is refused, while 10, used in the second half, is the lowest count accepted.
    config.maxAudioTasks = 9;
    ASSERT_NE(0, CkInit(&config));
    const std::vector<LogLine> errors = linesAt(kCkLog_Error);
    // The warnings come in the order of the fields, whatever order the bad values were set in.
    ASSERT_EQ(3u, errors.size());
    EXPECT_EQ(0u, errors[0].text.find("Config.audioUpdateMs"));
    EXPECT_EQ(0u, errors[1].text.find("Config.streamBufferMs"));
    EXPECT_EQ(0u, errors[2].text.find("Config.maxAudioTasks"));
    // The command queue's capacity follows maxAudioTasks: the default 500 after the refused 9, and
    // 10 when that is given.
    EXPECT_EQ(500, CommandQueue::get()->getCapacity());
    CkShutdown();

    log.lines().clear();
    config = capturedConfig();
    config.maxAudioTasks = 10;
    config.renderLoadLimit = -4.0f; // not checked
    ASSERT_NE(0, CkInit(&config));
    EXPECT_TRUE(linesAt(kCkLog_Error).empty());
    EXPECT_EQ(10, CommandQueue::get()->getCapacity());
    // renderLoadLimit is passed through as given, even when negative.
    EXPECT_EQ(-4.0f, System::get()->getConfig().renderLoadLimit);
}

TEST_F(EngineTest, PipelineChoiceIsLogged)
{
    struct Case {
        int pipeline;
        int fixedPoint;
        const char* line;
    };
    // Pipeline 2, the default, picks floating point. 0 and 1 force floating and fixed point, and
    // the log then says the default was overridden.
    const Case cases[] = {
        {2, 0, "using floating-point pipeline "},
        {0, 0, "using floating-point pipeline (overriding default)"},
        {1, 1, "using fixed-point pipeline (overriding default)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.pipeline);
        log.lines().clear();
        CkConfig config = capturedConfig();
        config.pipeline = test.pipeline;
        ASSERT_NE(0, CkInit(&config));
        EXPECT_EQ(test.fixedPoint, System::get()->getFixedPoint());
        bool found = false;
        // The whole line must match, including the trailing space of the default case.
        for (const LogLine& line : linesAt(kCkLog_Info)) found = found || line.text == test.line;
        EXPECT_TRUE(found);
        CkShutdown();
    }
}

TEST_F(EngineTest, SecondInitIgnoresItsConfiguration)
{
    CkConfig config = capturedConfig();
    config.maxAudioTasks = 64;
    ASSERT_NE(0, CkInit(&config));
    System* system = System::get();

    CkConfig other;
    other.maxAudioTasks = 1; // would be replaced with a warning if it were looked at
    other.logMask = 0;
    log.lines().clear();
    // A second CkInit on a running engine still returns success. It keeps the first System, its
    // configuration and the log mask, leaves the given configuration untouched and logs nothing.
    EXPECT_NE(0, CkInit(&other));
    EXPECT_EQ(system, System::get());
    EXPECT_EQ(64, System::get()->getConfig().maxAudioTasks);
    EXPECT_EQ(1, other.maxAudioTasks);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(7u, Log::getMask());
}

TEST_F(EngineTest, CallsWithoutARunningEngineLogErrorsAndDoNothing)
{
    // With no sink, log lines go to standard output, prefixed with "CK ERROR: ".
    Log::set(kCkLog_All, nullptr);
    ::testing::internal::CaptureStdout();
    // CkShutdown without an engine prints nothing, unlike the three calls after it.
    CkShutdown();
    CkUpdate();
    CkSuspend();
    CkResume();
    EXPECT_EQ("CK ERROR: You must call CkInit() before calling CkUpdate()!\n"
              "CK ERROR: You must call CkInit() before calling CkSuspend()!\n"
              "CK ERROR: You must call CkInit() before calling CkResume()!\n",
              ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(nullptr, System::get());
}

TEST_F(EngineTest, AfterShutdownTheEngineBehavesAsBeforeInit)
{
    CkConfig config = capturedConfig();
    ASSERT_NE(0, CkInit(&config));
    CkShutdown();
    EXPECT_EQ(nullptr, System::get());
    EXPECT_EQ(nullptr, CommandQueue::get());
    log.lines().clear();
    CkUpdate();
    ASSERT_EQ(1u, log.lines().size());
    // Through the sink, the line arrives without the prefix and at error level.
    EXPECT_EQ((LogLine{kCkLog_Error, "You must call CkInit() before calling CkUpdate()!"}), log.lines()[0]);
}

TEST_F(EngineTest, LogMaskAndSinkApplyFromInit)
{
    CkConfig config = capturedConfig();
    config.logMask = kCkLog_Error;
    config.audioUpdateMs = -2.0f;
    ::testing::internal::CaptureStdout();
    ASSERT_NE(0, CkInit(&config));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, out.find("CK ")); // only the banner
    // The mask keeps only errors, so the one captured line is the audioUpdateMs warning.
    ASSERT_EQ(1u, log.lines().size());
    EXPECT_EQ(kCkLog_Error, log.lines()[0].level);
}

TEST_F(EngineTest, SuspendTwiceThenResumeOnceLeavesTheEngineRunning)
{
    CkConfig config = capturedConfig();
    ASSERT_NE(0, CkInit(&config));
    // Suspends are not counted: one resume undoes two suspends.
    CkSuspend();
    CkSuspend();
    EXPECT_TRUE(System::get()->isSuspended());
    CkResume();
    EXPECT_FALSE(System::get()->isSuspended());
    ASSERT_NE(nullptr, System::get());
    // CkUpdate after the resume runs and logs no error.
    CkUpdate();
    EXPECT_TRUE(linesAt(kCkLog_Error).empty());
}

// Records, in order, the command numbers it is asked to execute.
struct CommandRecorder : CommandObject {
    std::vector<int> seen;
    void execute(int command, CommandArg, CommandArg) override { seen.push_back(command); }
};

// Counts destructions in a static, so the test can see that a posted destroy was carried out.
struct Doomed : Deletable {
    static int deleted;
    ~Doomed() override { ++deleted; }
};
int Doomed::deleted = 0;

TEST_F(EngineTest, UpdateSuspendAndShutdownCarryOutQueuedCommands)
{
    CkConfig config = capturedConfig();
    ASSERT_NE(0, CkInit(&config));
    CommandRecorder recorder;
    // Command 1 is run by CkUpdate and 2 by CkSuspend; 3 and the queued destroy are run by
    // CkShutdown.
    CommandQueue::get()->postCommand(&recorder, 1);
    CkUpdate();
    CommandQueue::get()->postCommand(&recorder, 2);
    CkSuspend();
    CommandQueue::get()->postCommand(&recorder, 3);
    Doomed::deleted = 0;
    CommandQueue::get()->postDestroy(new Doomed);
    CkShutdown();
    EXPECT_EQ((std::vector<int>{1, 2, 3}), recorder.seen);
    EXPECT_EQ(1, Doomed::deleted);
}

TEST_F(EngineTest, TheProgramsMemoryPairServesOnlyWhenBothAreGiven)
{
    CountingAllocs::allocs = CountingAllocs::frees = 0;
    CkConfig config = capturedConfig();
    config.allocFunc = &CountingAllocs::alloc;
    // With alloc given but no free, the engine makes no allocation through the program's function.
    ASSERT_NE(0, CkInit(&config));
    EXPECT_EQ(0, CountingAllocs::allocs);
    CkShutdown();

    config.freeFunc = &CountingAllocs::free;
    ASSERT_NE(0, CkInit(&config));
    EXPECT_GT(CountingAllocs::allocs, 0); // the command ring
    CkShutdown();
    // Shutdown frees everything that was allocated through the pair.
    EXPECT_EQ(CountingAllocs::allocs, CountingAllocs::frees);
}

TEST_F(EngineTest, NullConfigurationStartsWithDefaults)
{
    // A null configuration is accepted and the engine starts with the defaults.
    ASSERT_NE(0, CkInit(nullptr));
    EXPECT_EQ(500, System::get()->getConfig().maxAudioTasks);
}

TEST_F(EngineTest, VolumeRampTimeHasNoBounds)
{
    EXPECT_EQ(40.0f, CkGetVolumeRampMs());
    // Any value is stored, even a negative one. The default 40 is set back afterwards, since
    // TearDown does not reset it.
    CkSetVolumeRampMs(-3.5f);
    EXPECT_EQ(-3.5f, CkGetVolumeRampMs());
    CkSetVolumeRampMs(40.0f);
}

} // namespace
