/*
 * Renders the audio graph into clamped float stereo blocks, optionally appends each block to a
 * capture file, and paces the threads that drive it. render measures the previous block's timing,
 * splits the request into chunks no larger than the pool allows, and renders each chunk in fixed
 * or float arithmetic before capturing it. Pacer compares the frames handed out with the time
 * elapsed since an anchor on the engine clock. The dummy output runs such a paced thread without a
 * device, while the pumped output renders only when its holder calls pump. Rendering only happens
 * while running, so start must come first.
 */
#include "audio/GraphOutput.h"

#include "audio/AudioNode.h"
#include "audio/FileStream.h"
#include "audio/Log.h"
#include "audio/Memory.h"
#include "audio/System.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace Daz {

namespace {

// A chain of sounds that end at once could hand over without end; a block
// takes at most this many follow-up passes.
constexpr int kMaxFollowUpPasses = 64;

} // namespace

int GraphOutput::blockFramesFor(float audioUpdateMs)
{
    // Rounds the block length to whole frames; for example, 10 ms at a rate of 48000 gives 480
    // frames.
    return static_cast<int>(std::round(audioUpdateMs * 0.001f * static_cast<float>(System::kSampleRate)));
}

int GraphOutput::blockBytesFor(int frames)
{
    // Each frame is two floats, or 8 bytes, and adding 15 before dividing rounds up to a multiple
    // of 16: 441 frames give 3528 bytes, which becomes 3536.
    return (frames * 8 + 15) / 16 * 16;
}

double GraphOutput::framesToMs(long long frames)
{
    return static_cast<double>(frames) * 1000.0 / System::kSampleRate;
}

std::int64_t GraphOutput::framesToNs(long long frames)
{
    // Whole seconds apart: frames × 10^9 would overflow after some 53 hours of output.
    const long long rate = System::kSampleRate;
    // The remainder term stays below the rate times 10^9, so it cannot overflow. For example,
    // 100000 frames at 48000 give 2000000000 + 4000×10^9/48000, which is 2083333333 ns.
    return frames / rate * 1000000000LL + frames % rate * 1000000000LL / rate;
}

// A block of zero or fewer frames is raised to one, so the block length is always positive.
GraphOutput::GraphOutput(int blockFrames) : m_blockFrames(blockFrames > 0 ? blockFrames : 1) {}

GraphOutput::~GraphOutput()
{
    closeCapture();
}

void GraphOutput::setPreRenderCallback(Callback callback, void* arg)
{
    m_preRender = callback;
    m_preRenderArg = arg;
}

void GraphOutput::setPostRenderCallback(Callback callback, void* arg)
{
    m_postRender = callback;
    m_postRenderArg = arg;
}

bool GraphOutput::start()
{
    // A second start keeps the running device and still reports success.
    if (m_running.load()) return true;
    // Running first: a device thread renders only while it is set.
    m_running = true;
    if (!startDevice()) {
        m_running = false;
        return false;
    }
    return true;
}

void GraphOutput::stop()
{
    if (m_running.load()) {
        m_running = false;
        stopDevice();
    }
    // The statistics are reset even when the output was already stopped, so the next start
    // measures its load afresh.
    m_load = 0.0f;
    m_renderTimes.clear();
    m_intervals.clear();
    m_renderTimer.stop();
    m_intervalTimer.stop();
}

bool GraphOutput::openCapture(const char* path)
{
    // Mode "wb" truncates an existing file. A failed open leaves any current capture untouched.
    auto* capture = new FileStream(path, FileStream::kWrite);
    if (!capture->isValid()) {
        delete capture;
        Log::error("Could not open capture file \"%s\"", path ? path : "");
        return false;
    }
    FileStream* previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_captureLock);
        previous = m_capture;
        m_capture = capture;
    }
    // The old capture is closed only after the swap, so the chunks after the swap go to the new
    // file.
    endCapture(previous, nullptr);
    return true;
}

void GraphOutput::closeCapture()
{
    FileStream* capture = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_captureLock);
        capture = m_capture;
        m_capture = nullptr;
    }
    endCapture(capture, nullptr);
}

void GraphOutput::endCapture(FileStream* capture, const char* warning)
{
    if (!capture) return;
    // Closed and told outside the lock: the log calls out of the engine.
    capture->close();
    const int error = capture->getError();
    delete capture;
    if (error != 0) {
        char text[128];
        Log::error("Capture failed (%s); closing file", strerror_r(error, text, sizeof text));
    } else if (warning) {
        Log::warning("%s", warning);
    }
}

bool GraphOutput::isCapturing() const
{
    std::lock_guard<std::mutex> lock(m_captureLock);
    return m_capture != nullptr;
}

void GraphOutput::capture(const float* samples, int frames)
{
    FileStream* ended = nullptr;
    const char* warning = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_captureLock);
        if (!m_capture) return;
        // Each frame takes 8 bytes, so 480 frames take 3840; the check ends the capture before the
        // int position could pass INT_MAX.
        const int bytes = frames * 2 * static_cast<int>(sizeof(float));
        if (m_capture->getPos() > INT_MAX - bytes) {
            warning = "Capture file is full; closing file";
        } else if (m_capture->write(samples, bytes) == bytes && m_capture->flush()) {
            // Each block reaches the system as it is written, so a full disk
            // is told at once rather than lost with a buffer at the close.
            return;
        }
        // A failed write or flush detaches the stream under the lock, and it is logged and closed
        // outside the lock.
        ended = m_capture;
        m_capture = nullptr;
    }
    endCapture(ended, warning);
}

void GraphOutput::render(float* out, int frames)
{
    // The render timer was stopped at the end of the previous call, so its elapsed time is that
    // render's duration. The interval timer has run since the previous call began. A 2 ms average
    // render over a 10 ms average interval gives a load of 0.2.
    m_renderTimes.add(m_renderTimer.getElapsedMs());
    m_intervals.add(m_intervalTimer.getElapsedMs());
    const float interval = m_intervals.getAverage();
    m_load = interval > 0.0f ? m_renderTimes.getAverage() / interval : 0.0f;
    m_intervalTimer.reset();
    m_intervalTimer.start();
    m_renderTimer.stop();
    m_renderTimer.reset();
    m_renderTimer.start();

    RenderContext& context = RenderContext::get();
    context.renderTimer = &m_renderTimer;
    if (m_preRender) m_preRender(m_preRenderArg);
    // With a pool limit of 256, a 1024-frame request renders as four chunks; without a pool it is
    // one chunk, and renderChunk leaves it silent.
    const int chunkFrames = context.pool ? context.pool->getMaxFrames() : frames;
    for (int done = 0; done < frames;) {
        const int chunk = frames - done < chunkFrames ? frames - done : chunkFrames;
        // Frames are interleaved in pairs, so chunk offsets advance two floats per frame.
        float* dest = out + 2 * done;
        if (context.fixedPoint)
            renderChunk<Fixed>(dest, chunk);
        else
            renderChunk<float>(dest, chunk);
        // The chunk is captured after clamping, so the file holds the same samples as out.
        capture(dest, chunk);
        done += chunk;
    }
    if (m_postRender) m_postRender(m_postRenderArg);
    context.renderTimer = nullptr;
    m_renderTimer.stop();
    ++m_blocks;
}

template <typename S> void GraphOutput::renderChunk(float* out, int frames)
{
    const RenderContext& context = RenderContext::get();
    const Kernels<S>& kernels = context.kernels<S>();
    MixBuffer sum;
    if (m_root && context.pool) {
        bool due = false;
        // The first pass renders with false; each follow-up pass renders with true while some
        // sound reports a chained one due, for at most 64 passes. A follow-up is added into the
        // sum, or becomes the sum when nothing has rendered yet.
        sum = m_root->renderAs<S>(frames, false, due);
        // Sounds chained to ones that ended in this block start in it too.
        for (int pass = 0; due && pass < kMaxFollowUpPasses; ++pass) {
            due = false;
            MixBuffer more = m_root->renderAs<S>(frames, true, due);
            if (!more) continue;
            if (sum)
                kernels.add(sum.samples<S>(), more.samples<S>(), 2 * frames);
            else
                sum = std::move(more);
        }
    }
    // With no root, no pool or nothing rendered, the chunk is silent.
    if (!sum) {
        std::memset(out, 0, sizeof(float) * 2 * static_cast<std::size_t>(frames));
        return;
    }
    S* samples = sum.samples<S>();
    bool clipped;
    // The float path clamps straight into out; the fixed path clamps in place and then converts.
    if constexpr (std::is_same<S, float>::value) {
        clipped = kernels.clamp(samples, out, 2 * frames);
    } else {
        clipped = kernels.clamp(samples, samples, 2 * frames);
        kernels.toFloat(samples, out, 2 * frames);
    }
    // The clip flag stays set until clearClipped.
    if (clipped) m_clipped = true;
}

// ---- pacing

namespace {

// A thread held up longer than this is not caught up with.
constexpr std::int64_t kCatchUpNs = 250000000;

} // namespace

Pacer::Pacer(long long leadFrames) : m_leadNs(GraphOutput::framesToNs(leadFrames)) {}

void Pacer::restart()
{
    m_anchorNs = EngineClock::nowNs();
    m_written = 0;
}

void Pacer::followDevice()
{
    // The anchor is placed so that aheadNs equals the lead at this moment.
    m_anchorNs = EngineClock::nowNs() - (GraphOutput::framesToNs(m_written) - m_leadNs);
}

std::int64_t Pacer::aheadNs() const
{
    // For example, 4800 frames written at 48000 are 100 ms; 60 ms after the anchor, the blocks are
    // 40 ms ahead.
    return GraphOutput::framesToNs(m_written) - (EngineClock::nowNs() - m_anchorNs);
}

void Pacer::wait(std::unique_lock<std::mutex>& lock, Condition& wake, const bool& stop)
{
    while (!stop) {
        const std::int64_t ahead = aheadNs();
        // Beyond 250 ms behind, the pacer restarts from now instead of rendering a burst of
        // blocks.
        if (ahead < -kCatchUpNs) {
            // Far behind (the machine stalled): start afresh.
            restart();
            return;
        }
        // With a lead of 0 and 10 ms ahead, the thread sleeps 10 ms. The loop then measures again,
        // because a wake or a stop may cut the sleep short.
        if (ahead <= m_leadNs) return;
        // Measured again after the wait, so a clock set by a test is followed too.
        wake.waitUntil(lock, std::chrono::steady_clock::now() + std::chrono::nanoseconds(ahead - m_leadNs));
    }
}

// ---- the dummy output

std::atomic<bool> GraphOutputDummy::s_exists{false};

GraphOutputDummy* GraphOutputDummy::create(int blockFrames, bool withThread)
{
    // The exchange lets only one caller through. A later failure deletes the output, and its
    // destructor clears the flag.
    if (s_exists.exchange(true)) return nullptr;
    GraphOutputDummy* output = new GraphOutputDummy(blockFrames, withThread);
    if (!output) {
        s_exists = false;
        return nullptr;
    }
    if (withThread && !output->m_block) {
        delete output;
        return nullptr;
    }
    return output;
}

GraphOutputDummy::GraphOutputDummy(int blockFrames, bool withThread)
    : GraphOutput(blockFrames), m_withThread(withThread), m_thread(&GraphOutputDummy::threadEntry)
{
    // The block exists only with a thread; without one startDevice does nothing and no block is
    // rendered.
    if (withThread) m_block = static_cast<float*>(Memory::allocAligned(blockBytesFor(getBlockFrames()), 16));
}

GraphOutputDummy::~GraphOutputDummy()
{
    // The thread is joined before its block is freed.
    stop();
    Memory::free(m_block);
    s_exists = false;
}

bool GraphOutputDummy::startDevice()
{
    if (!m_withThread) return true;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The flag is cleared before the thread starts, so a previous stop does not end the new
        // thread at once.
        m_stop = false;
    }
    return m_thread.start(this);
}

void GraphOutputDummy::stopDevice()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    // The signal follows the flag, so a pacer wait wakes and sees the stop before the join.
    m_wake.signal();
    m_thread.join();
}

unsigned GraphOutputDummy::threadEntry(void* arg)
{
    static_cast<GraphOutputDummy*>(arg)->run();
    return 0;
}

void GraphOutputDummy::run()
{
    const int frames = getBlockFrames();
    m_pacer.restart();
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stop) {
        // The lock is released while rendering, so stopDevice can set the flag. The frames are
        // counted even when no render happens, so the pace holds.
        lock.unlock();
        if (isRunning()) render(m_block, frames);
        m_pacer.add(frames);
        lock.lock();
        m_pacer.wait(lock, m_wake, m_stop);
    }
}

// ---- the pumped output

bool GraphOutputPumped::pump(float* out, int frames)
{
    // Nothing is rendered before start or after stop.
    if (!isRunning()) return false;
    render(out, frames);
    return true;
}

} // namespace Daz
