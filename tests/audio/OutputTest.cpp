#include "audio/Ck.h"
#include "audio/CkEffectBus.h"
#include "audio/EffectBus.h"
#include "audio/EngineGraph.h"
#include "audio/GraphOutput.h"
#include "audio/GraphOutputAlsa.h"
#include "audio/Log.h"
#include "audio/MixBuffer.h"
#include "audio/Pan.h"
#include "audio/SourceNode.h"
#include "audio/SystemLinux.h"

#include "AudioTestSupport.h"
#include "LogCapture.h"
#include "SoundFixture.h"
#include "TestSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace Daz;

namespace {

// Every test starts the engine itself and leaves it stopped, with the
// environment and the output choice as it found them.
class OutputTest : public ::testing::Test {
  protected:
    void TearDown() override
    {
        CkShutdown();
        EngineClock::set(nullptr);
        OutputChoice::setOverride(nullptr);
        unsetenv("MAREVANE_AUDIO_OUTPUT");
        unsetenv("MAREVANE_AUDIO_CAPTURE");
        Log::set(kCkLog_All, nullptr);
    }

    bool start(CkConfig config = CkConfig())
    {
        config.logFunc = Log::getFunc();
        return CkInit(&config) != 0;
    }

    std::vector<LogLine> linesAt(int level) const
    {
        std::vector<LogLine> found;
        for (const LogLine& line : log.lines())
            if (line.level == level) found.push_back(line);
        return found;
    }

    static GraphOutputPumped* pumped()
    {
        return static_cast<GraphOutputPumped*>(EngineGraph::get()->getOutput());
    }

    LogCapture log;
};

TEST_F(OutputTest, TheBlockFollowsTheUpdatePeriod)
{
    struct Case {
        float ms;
        int frames;
        int bytes;
    };
    for (const Case& c : {Case{5.0f, 240, 1920}, Case{5.02f, 241, 1936}, Case{10.0f, 480, 3840}}) {
        EXPECT_EQ(c.frames, GraphOutput::blockFramesFor(c.ms)) << c.ms;
        EXPECT_EQ(c.bytes, GraphOutput::blockBytesFor(c.frames)) << c.ms;
    }
}

// The pace of a render thread is reckoned from every frame it has handed out
// since it started, so the count reaches days of output in a long session.
TEST_F(OutputTest, OutputTimeHoldsForDaysOfFrames)
{
    constexpr long long kHour = 3600LL * 48000;
    struct Case {
        long long frames;
        std::int64_t ns;
    };
    for (const Case& c :
         {Case{0, 0}, Case{1, 20833}, Case{240, 5000000}, Case{48000, 1000000000},
          Case{53 * kHour, 53 * 3600000000000LL}, Case{60 * kHour + 1, 60 * 3600000000000LL + 20833},
          Case{24 * 365 * kHour, 24 * 365 * 3600000000000LL}}) {
        EXPECT_EQ(c.ns, GraphOutput::framesToNs(c.frames)) << c.frames;
    }
}

TEST_F(OutputTest, TheOutputIsChosenByItsName)
{
    struct Case {
        const char* text;
        bool valid;
        OutputChoice::Kind kind;
        const char* device;
    };
    const Case cases[] = {
        {nullptr, true, OutputChoice::kAlsa, "default"},   {"", true, OutputChoice::kAlsa, "default"},
        {"alsa", true, OutputChoice::kAlsa, "default"},    {"alsa:null", true, OutputChoice::kAlsa, "null"},
        {"dummy", true, OutputChoice::kDummy, "default"},  {"alsa:", false, OutputChoice::kAlsa, "default"},
        {"pumped", false, OutputChoice::kAlsa, "default"}, {"pulse", false, OutputChoice::kAlsa, "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        OutputChoice choice;
        EXPECT_EQ(c.valid, OutputChoice::parse(c.text, choice));
        EXPECT_EQ(c.kind, choice.kind);
        EXPECT_STREQ(c.device, choice.device);
    }
}

TEST_F(OutputTest, StartUpBuildsTheEngineGraphAndShutdownTearsItDown)
{
    usePumpedOutput();
    ASSERT_TRUE(start());
    EngineGraph* graph = EngineGraph::get();
    ASSERT_NE(nullptr, graph);
    EXPECT_EQ(&graph->getQueue(), CommandQueue::get());
    EXPECT_EQ(graph->getGlobalBus(), CkEffectBus::getGlobalEffectBus());
    EXPECT_EQ(graph->getGlobalBus()->getBusNode(), graph->getOutput()->getRoot());
    EXPECT_EQ(graph, graph->getGlobalBus()->getInputNode()->getFirstInput());
    EXPECT_TRUE(graph->getOutput()->isRunning());
    EXPECT_FALSE(System::get()->rendersOnThread());
    ASSERT_NE(nullptr, MixBufferPool::get());
    EXPECT_EQ(960, MixBufferPool::get()->getCapacity());
    EXPECT_EQ(2, MixBufferPool::get()->getBufferCount());
    EXPECT_EQ(RenderContext::get().pool, MixBufferPool::get());

    CkShutdown();
    EXPECT_EQ(nullptr, EngineGraph::get());
    EXPECT_EQ(nullptr, CommandQueue::get());
    EXPECT_EQ(nullptr, MixBufferPool::get());
    EXPECT_EQ(nullptr, RenderContext::get().pool);
    EXPECT_EQ(nullptr, CkEffectBus::getGlobalEffectBus());
    EXPECT_EQ(nullptr, CkEffectBus::createEffectBus());
}

struct PipelineCase {
    int pipeline;
    bool fixedPoint;
};

TEST_F(OutputTest, APumpedToneComesOutAtItsLevelInBothPipelines)
{
    for (const PipelineCase& c : {PipelineCase{2, false}, PipelineCase{1, true}}) {
        SCOPED_TRACE(c.pipeline);
        usePumpedOutput();
        CkConfig config;
        config.pipeline = c.pipeline;
        ASSERT_TRUE(start(config));
        EXPECT_EQ(c.fixedPoint, RenderContext::get().fixedPoint);

        TestSource tone(1, 48000, -1, TestSource::sine(0.5f, 440.0f, 48000));
        SourceNode node(&tone);
        float gains[4];
        Pan::toGains(0.0f, false, gains);
        postPlay(node, &tone, EngineGraph::get(), gains);

        // A second of tone, a block at a time, as an output device would ask.
        std::vector<float> out(2 * 48000);
        for (int b = 0; b < 200; ++b) ASSERT_TRUE(pumped()->pump(out.data() + 2 * 240 * b, 240));
        double sum = 0.0;
        float peak = 0.0f;
        for (int j = 0; j < 48000; ++j) {
            sum += static_cast<double>(out[2 * j]) * out[2 * j];
            peak = std::fmax(peak, std::fabs(out[2 * j + 1]));
        }
        // A sine of amplitude 0.5 x 0.7071 has an RMS of a quarter.
        EXPECT_NEAR(0.25, std::sqrt(sum / 48000.0), 1e-4);
        EXPECT_NEAR(0.35355f, peak, 1e-3f);
        EXPECT_FALSE(pumped()->isClipped());
        EXPECT_EQ(200, pumped()->getBlockCount());

        CommandQueue::get()->postCommand(&node, SourceNode::kDetach);
        CkShutdown();
    }
}

TEST_F(OutputTest, ASuspendedEngineRendersNothingUntilResumed)
{
    usePumpedOutput();
    ASSERT_TRUE(start());
    std::vector<float> out(480, 5.0f);
    CkSuspend();
    EXPECT_FALSE(pumped()->pump(out.data(), 240));
    EXPECT_EQ(5.0f, out[0]);
    CkResume();
    EXPECT_TRUE(pumped()->pump(out.data(), 240));
    EXPECT_EQ(0.0f, out[0]);
}

TEST_F(OutputTest, ACaptureHoldsEveryRenderedFrame)
{
    const std::string path = ::testing::TempDir() + "marevane_capture.f32";
    setenv("MAREVANE_AUDIO_CAPTURE", path.c_str(), 1);
    usePumpedOutput();
    ASSERT_TRUE(start());
    TestSource ramp(1, 48000, -1, [](int frame, int) { return (frame % 1000) * 0.0005f; });
    SourceNode node(&ramp);
    postPlay(node, &ramp, EngineGraph::get());
    std::vector<float> rendered(2 * 240 * 10);
    for (int b = 0; b < 10; ++b) ASSERT_TRUE(pumped()->pump(rendered.data() + 2 * 240 * b, 240));
    CommandQueue::get()->postCommand(&node, SourceNode::kDetach);
    CkShutdown();

    std::ifstream file(path, std::ios::binary);
    std::vector<float> captured(rendered.size() + 1);
    file.read(reinterpret_cast<char*>(captured.data()), static_cast<std::streamsize>(captured.size() * 4));
    ASSERT_EQ(static_cast<std::streamsize>(rendered.size() * 4), file.gcount());
    captured.pop_back();
    EXPECT_EQ(rendered, captured);
    EXPECT_NEAR(0.4995f, rendered[2 * 999], 1e-6f);
    std::remove(path.c_str());
}

// A capture the disk takes nothing of (/dev/full: every write fails with
// ENOSPC) ends at the first block with the system's reason, once, and the
// output renders on; a block that would fail only at the close is not lost
// unsaid either.
TEST_F(OutputTest, ACaptureTheDiskCannotHoldEndsAtOnceWithTheSystemsReason)
{
    struct stat full {};
    if (stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) GTEST_SKIP() << "no /dev/full here";
    setenv("MAREVANE_AUDIO_CAPTURE", "/dev/full", 1);
    for (const int blocks : {1, 3}) {
        SCOPED_TRACE(blocks);
        log.lines().clear();
        usePumpedOutput();
        ASSERT_TRUE(start());
        ASSERT_TRUE(pumped()->isCapturing());
        std::vector<float> rendered(2 * 240);
        for (int b = 0; b < blocks; ++b) ASSERT_TRUE(pumped()->pump(rendered.data(), 240));
        EXPECT_FALSE(pumped()->isCapturing());
        CkShutdown();
        const std::vector<LogLine> expected{
            {kCkLog_Error, "Capture failed (No space left on device); closing file"}};
        EXPECT_EQ(expected, linesAt(kCkLog_Error));
    }
}

TEST_F(OutputTest, WithoutADeviceTheEngineRunsOnTheDummyOutputAfterOneWarning)
{
    struct Case {
        const char* output;
        int warnings;
    };
    for (const Case& c : {Case{"alsa:marevane_no_such_device", 1}, Case{"dummy", 0}}) {
        SCOPED_TRACE(c.output);
        log.lines().clear();
        setenv("MAREVANE_AUDIO_OUTPUT", c.output, 1);
        ASSERT_TRUE(start());
        // It renders on a thread of its own, as a device's output does.
        EXPECT_TRUE(System::get()->rendersOnThread());
        EXPECT_TRUE(EngineGraph::get()->getOutput()->hasThread());
        for (int i = 0; i < 5; ++i) CkUpdate();
        CkShutdown();
        const std::vector<LogLine> warnings = linesAt(kCkLog_Warning);
        ASSERT_EQ(static_cast<std::size_t>(c.warnings), warnings.size());
        if (c.warnings) {
            EXPECT_EQ(0u, warnings[0].text.find("Could not open audio device \"marevane_no_such_device\" ("));
            EXPECT_NE(std::string::npos, warnings[0].text.find("); using the dummy output"));
        }
        EXPECT_TRUE(linesAt(kCkLog_Error).empty());
    }
}

std::atomic<std::int64_t> g_clockNs{0};
std::int64_t testClock()
{
    return g_clockNs.load();
}

// The dummy output renders a block when the engine's clock reaches it, as a
// device takes it: a sound plays as long as it lasts, then ends, and what was
// rendered is in the capture.
TEST_F(OutputTest, WithoutADeviceSoundsPlayInStepWithTheClockAndEnd)
{
    TempFolder folder;
    const std::vector<std::int16_t> tone(2400, 8000); // 50 ms
    const Bytes data = pcm16Bytes(tone);
    const SampleInfo info = SampleCodec::makeInfo(kFormat_PcmI16, 1, 48000, 2400);
    const BankSample sample{"Click", info, data.data(), static_cast<std::uint32_t>(data.size())};
    const std::string bankPath = folder.write("click.ckb", bankBytes("Bank", {sample}));
    const std::string streamPath = folder.write("click.cks", streamBytes(info, data.data()));
    const std::string capturePath = folder.file("capture.f32");

    struct Case {
        const char* output;
        bool stream;
    };
    for (const Case& c :
         {Case{"alsa:marevane_no_such_device", false}, Case{"dummy", false}, Case{"dummy", true}}) {
        SCOPED_TRACE(std::string(c.output) + (c.stream ? " stream" : " bank"));
        setenv("MAREVANE_AUDIO_OUTPUT", c.output, 1);
        setenv("MAREVANE_AUDIO_CAPTURE", capturePath.c_str(), 1);
        g_clockNs = 1000000000;
        EngineClock::set(&testClock);
        ASSERT_TRUE(start());
        GraphOutput* output = EngineGraph::get()->getOutput();
        CkBank* bank = c.stream ? nullptr : CkBank::createFromFile(bankPath.c_str(), kCkPathType_AsGiven);
        CkSound* sound = c.stream ? CkSound::createFromStream(streamPath.c_str(), kCkPathType_AsGiven)
                                  : CkSound::createFromBank(bank, "Click");
        ASSERT_NE(nullptr, sound);
        // The stream file thread fills a stream on its own time.
        ASSERT_TRUE(waitFor([&] { return sound->isReady(); }));
        // While the clock stands, only the block due at the start is rendered.
        ASSERT_TRUE(waitFor([&] { return output->getBlockCount() == 1; }));
        sound->play();
        EXPECT_TRUE(sound->isPlaying());

        // A 5 ms block each time the clock reaches one: the sound starts with
        // block 1 and its 50 ms are not all rendered by block 9...
        g_clockNs += 45000000;
        ASSERT_TRUE(waitFor([&] { return output->getBlockCount() == 10; })) << output->getBlockCount();
        CkUpdate();
        EXPECT_TRUE(sound->isPlaying());
        // ...but are by block 11, whose update finds it ended.
        g_clockNs += 10000000;
        ASSERT_TRUE(waitFor([&] { return output->getBlockCount() == 12; })) << output->getBlockCount();
        CkUpdate();
        EXPECT_FALSE(sound->isPlaying());
        // A second lost (the machine stalled) is not rendered in a rush: the pace starts afresh.
        g_clockNs += 1000000000;
        ASSERT_TRUE(waitFor([&] { return output->getBlockCount() == 13; })) << output->getBlockCount();
        g_clockNs += 5000000;
        ASSERT_TRUE(waitFor([&] { return output->getBlockCount() == 14; })) << output->getBlockCount();

        sound->destroy();
        if (bank) bank->destroy();
        const long long blocks = output->getBlockCount();
        CkShutdown();
        EngineClock::set(nullptr);

        std::ifstream file(capturePath, std::ios::binary);
        std::vector<float> captured(static_cast<std::size_t>(2 * 240 * blocks) + 1);
        file.read(reinterpret_cast<char*>(captured.data()),
                  static_cast<std::streamsize>(captured.size() * 4));
        ASSERT_EQ(static_cast<std::streamsize>((captured.size() - 1) * 4), file.gcount());
        // Silence, the 50 ms of the sound from block 1 on, silence again.
        const auto heard = [&](std::size_t frame) { return captured[2 * frame] != 0.0f; };
        EXPECT_FALSE(heard(239));
        EXPECT_TRUE(heard(240));
        EXPECT_TRUE(heard(240 + 2399));
        EXPECT_FALSE(heard(240 + 2400));
        std::remove(capturePath.c_str());
    }
}

TEST_F(OutputTest, TheDummyOutputsOwnThreadRendersWhileRunning)
{
    GraphOutputDummy* dummy = GraphOutputDummy::create(240, true);
    ASSERT_NE(nullptr, dummy);
    EXPECT_EQ(nullptr, GraphOutputDummy::create(240, false)); // one at a time
    ASSERT_TRUE(dummy->start());
    EXPECT_TRUE(waitFor([&] { return dummy->getBlockCount() >= 1; }));
    dummy->stop();
    const long long blocks = dummy->getBlockCount();
    EXPECT_EQ(blocks, dummy->getBlockCount());
    delete dummy;
    GraphOutputDummy* again = GraphOutputDummy::create(240, false);
    EXPECT_NE(nullptr, again);
    delete again;
}

// ALSA's "null" device takes every block at once, with or without a sound
// card: the render thread keeps the device's buffer filled ahead of the
// engine's clock, and no further.
TEST_F(OutputTest, OnTheNullDeviceBlocksArePacedByTheClock)
{
    if (!AlsaPcm::probe("null")) GTEST_SKIP() << "ALSA's \"null\" device is not available here";
    setenv("MAREVANE_AUDIO_OUTPUT", "alsa:null", 1);
    g_clockNs = 1000000000;
    EngineClock::set(&testClock);
    ASSERT_TRUE(start());
    auto* output = dynamic_cast<GraphOutputAlsa*>(EngineGraph::get()->getOutput());
    ASSERT_NE(nullptr, output);
    EXPECT_TRUE(output->hasThread());
    EXPECT_TRUE(System::get()->rendersOnThread());
    EXPECT_TRUE(linesAt(kCkLog_Warning).empty());
    // After the silent block that primes it, the device's buffer is filled while the clock stands.
    const long long filled = output->getBufferFrames() / 240;
    ASSERT_GE(filled, 1);
    ASSERT_TRUE(waitFor([&] { return output->getBlockCount() == filled; })) << output->getBlockCount();
    const std::vector<std::string> names = threadNames();
    for (const char* name : {"CK render", "CK stream file", "CK async loader"})
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), name)) << name;

    // Commands reach the render thread without an update; a block follows each 5 ms of the clock.
    TestSource tone(1, 48000, -1, TestSource::constant(0.25f));
    SourceNode node(&tone);
    postPlay(node, &tone, EngineGraph::get());
    g_clockNs += 5000000;
    ASSERT_TRUE(waitFor([&] { return output->getBlockCount() == filled + 1; })) << output->getBlockCount();
    EXPECT_TRUE(waitFor([&] { return tone.getFramePos() == 240; })) << tone.getFramePos();
    g_clockNs += 50000000;
    ASSERT_TRUE(waitFor([&] { return output->getBlockCount() == filled + 11; })) << output->getBlockCount();
    EXPECT_TRUE(waitFor([&] { return tone.getFramePos() == 11 * 240; })) << tone.getFramePos();

    // A stop cuts the wait for the clock short, however long it would be.
    g_clockNs -= 3600000000000;
    CommandQueue::get()->postCommand(&node, SourceNode::kDetach);
    CkShutdown();
    EXPECT_FALSE(node.isAttached());
}

} // namespace
