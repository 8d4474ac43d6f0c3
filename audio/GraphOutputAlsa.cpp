/*
 * Opens an ALSA playback device in float or 16-bit stereo and feeds it from a render thread of its
 * own. AlsaPcm::open configures the device and records its buffer size, which becomes the pacer's
 * lead. startDevice prepares the device, writes one silent block and starts the thread. The thread
 * renders, writes and paces until stopDevice sets the flag under the lock, signals, joins and
 * drops pending frames. Pacing follows the device when writes had to wait, and the clock
 * otherwise.
 */
#include "audio/GraphOutputAlsa.h"

#include "audio/Log.h"
#include "audio/Memory.h"
#include "audio/System.h"

#include <alsa/asoundlib.h>
#include <cerrno>
#include <cstring>

namespace Daz {

namespace {

// Blocks of buffer the device is asked to keep.
constexpr int kBufferBlocks = 4;

// alsa-lib writes its own complaints to standard error; the engine reports
// failures through its log instead.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa()
{
    // The static initialiser runs once, so the handler is installed only on the first open or
    // probe.
    static const bool silenced = (snd_lib_error_set_handler(&quietAlsa), true);
    (void)silenced;
}

} // namespace

// ---- the device

AlsaPcm* AlsaPcm::open(const char* name, int blockFrames, const char** reason)
{
    silenceAlsa();
    snd_pcm_t* handle = nullptr;
    // A non-blocking open fails at once on a busy device; writes then return -EAGAIN instead of
    // blocking, and write bounds its own waits.
    int result = snd_pcm_open(&handle, name, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (result < 0) {
        *reason = snd_strerror(result);
        return nullptr;
    }
    // The latency covers four blocks: 480 frames give 1920 frames, or 40000 µs at 48000. The long
    // long keeps the product from overflowing.
    const unsigned latencyUs = static_cast<unsigned>(static_cast<long long>(blockFrames) * kBufferBlocks *
                                                     1000000 / System::kSampleRate);
    bool isFloat = true;
    // Float is tried first, then 16-bit; both use two interleaved channels and allow resampling.
    result = snd_pcm_set_params(handle, SND_PCM_FORMAT_FLOAT_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
                                System::kSampleRate, 1, latencyUs);
    if (result < 0) {
        isFloat = false;
        result = snd_pcm_set_params(handle, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
                                    System::kSampleRate, 1, latencyUs);
    }
    if (result < 0) {
        *reason = snd_strerror(result);
        snd_pcm_close(handle);
        return nullptr;
    }
    snd_pcm_uframes_t bufferFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;
    // If the buffer cannot be read back, the requested four blocks are assumed.
    if (snd_pcm_get_params(handle, &bufferFrames, &periodFrames) < 0 || bufferFrames == 0)
        bufferFrames = static_cast<snd_pcm_uframes_t>(blockFrames) * kBufferBlocks;
    AlsaPcm* pcm = new AlsaPcm(handle, isFloat, static_cast<int>(bufferFrames));
    if (!pcm) {
        *reason = "out of memory";
        snd_pcm_close(handle);
    }
    return pcm;
}

bool AlsaPcm::probe(const char* name)
{
    silenceAlsa();
    snd_pcm_t* handle = nullptr;
    if (snd_pcm_open(&handle, name, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    snd_pcm_close(handle);
    return true;
}

AlsaPcm::~AlsaPcm()
{
    snd_pcm_close(m_handle);
}

// ---- the output

GraphOutputAlsa* GraphOutputAlsa::create(AlsaPcm* pcm, int blockFrames)
{
    GraphOutputAlsa* output = new GraphOutputAlsa(pcm, blockFrames);
    if (!output) {
        delete pcm;
        return nullptr;
    }
    // Deleting the output also deletes the device through its destructor.
    if (!output->m_block || (!pcm->isFloat() && !output->m_block16)) {
        delete output;
        return nullptr;
    }
    return output;
}

GraphOutputAlsa::GraphOutputAlsa(AlsaPcm* pcm, int blockFrames)
    : GraphOutput(blockFrames), m_pcm(pcm), m_thread(&GraphOutputAlsa::threadEntry),
      m_pacer(pcm->getBufferFrames())
{
    m_thread.setName("CK render");
    m_block = static_cast<float*>(Memory::allocAligned(blockBytesFor(getBlockFrames()), 16));
    if (!pcm->isFloat())
        m_block16 = static_cast<short*>(
            Memory::alloc(sizeof(short) * 2 * static_cast<std::size_t>(getBlockFrames())));
}

GraphOutputAlsa::~GraphOutputAlsa()
{
    stop();
    delete m_pcm;
    Memory::free(m_block);
    Memory::free(m_block16);
}

bool GraphOutputAlsa::startDevice()
{
    // A device that failed is tried afresh at each start.
    m_failed = false;
    // A failed prepare is only warned about; a write that fails later marks the device failed.
    int result = snd_pcm_prepare(m_pcm->getHandle());
    if (result < 0) Log::warning("Could not prepare the audio device (%s)", snd_strerror(result));
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = false;
    }
    // One silent block first, so the device has something while the first one renders.
    std::memset(m_block, 0, sizeof(float) * 2 * static_cast<std::size_t>(getBlockFrames()));
    // The pacer restarts before the silent block, so that block counts toward the lead.
    m_pacer.restart();
    write(getBlockFrames());
    return m_thread.start(this);
}

void GraphOutputAlsa::stopDevice()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.signal();
    m_thread.join();
    // Pending frames are dropped only after the join, so no write from the thread overlaps the
    // drop.
    snd_pcm_drop(m_pcm->getHandle());
}

unsigned GraphOutputAlsa::threadEntry(void* arg)
{
    static_cast<GraphOutputAlsa*>(arg)->run();
    return 0;
}

void GraphOutputAlsa::run()
{
    const int frames = getBlockFrames();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_stop) return;
        }
        // Between a stop and the join the block goes out silent, never stale.
        if (isRunning())
            render(m_block, frames);
        else
            std::memset(m_block, 0, sizeof(float) * 2 * static_cast<std::size_t>(frames));
        write(frames);
        pace();
    }
}

void GraphOutputAlsa::write(int frames)
{
    // The frames are counted even when the device has failed, so rendering keeps the clock's pace
    // without sound.
    m_pacer.add(frames);
    if (m_failed) return;
    snd_pcm_t* handle = m_pcm->getHandle();
    const void* data = m_block;
    int frameBytes = 2 * static_cast<int>(sizeof(float));
    if (!m_pcm->isFloat()) {
        // For example, 0.5 scales to 16383.5, which truncates to 16383.
        for (int i = 0; i < 2 * frames; ++i) m_block16[i] = static_cast<short>(m_block[i] * 32767.0f);
        data = m_block16;
        frameBytes = 2 * static_cast<int>(sizeof(short));
    }
    // For example, a 480-frame block lasts 10 ms at 48000, which gives 11 ms.
    const int waitMs = static_cast<int>(framesToMs(frames)) + 1;
    // A device that stays full for this long takes nothing: the rest of the block is dropped.
    int waitsLeft = kBufferBlocks + 1;
    for (int done = 0; done < frames;) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_stop) return;
        }
        const snd_pcm_sframes_t result =
            snd_pcm_writei(handle, static_cast<const char*>(data) + done * frameBytes,
                           static_cast<snd_pcm_uframes_t>(frames - done));
        if (result > 0) {
            done += static_cast<int>(result);
            waitsLeft = kBufferBlocks + 1;
        } else if (result == 0 || result == -EAGAIN) {
            // Full: the device keeps the pace. The wait is bounded, so a stop is seen.
            m_deviceWaited = true;
            // Waits left starts at five, so the sixth wait in a row with no progress drops the
            // rest of the block.
            if (--waitsLeft < 0) return;
            snd_pcm_wait(handle, waitMs);
        } else if (snd_pcm_recover(handle, static_cast<int>(result), 1) < 0) {
            Log::error("Audio device failed (%s); rendering goes on without sound",
                       snd_strerror(static_cast<int>(result)));
            // The device stays failed until the next start clears the flag.
            m_failed = true;
            return;
        }
    }
}

void GraphOutputAlsa::pace()
{
    if (m_deviceWaited) {
        m_deviceWaited = false;
        // Writes that had to wait already kept the device's pace, so the clock is moved to match
        // it instead of waiting.
        m_pacer.followDevice();
        return;
    }
    std::unique_lock<std::mutex> lock(m_lock);
    m_pacer.wait(lock, m_wake, m_stop);
}

} // namespace Daz
