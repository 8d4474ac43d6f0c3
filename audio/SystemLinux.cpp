/*
 * Chooses and opens the Linux audio output for the engine. OutputChoice::parse turns a text into
 * an output kind and an optional ALSA device name. OutputChoice::current prefers an override set
 * under a lock, and otherwise reads MAREVANE_AUDIO_OUTPUT. startup reads that choice and opens the
 * ALSA PCM early, falling back to the dummy output when it cannot. createOutput later hands the
 * opened PCM to the graph output and clears its own pointer. Suspend and resume stop and start the
 * engine graph.
 */
#include "audio/SystemLinux.h"

#include "audio/EngineGraph.h"
#include "audio/GraphOutput.h"
#include "audio/GraphOutputAlsa.h"
#include "audio/Log.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace Daz {

namespace {

std::mutex g_overrideLock;
bool g_hasOverride = false;
OutputChoice g_override;

} // namespace

bool OutputChoice::parse(const char* text, OutputChoice& choice)
{
    // The choice is reset first, so a failed parse leaves the default-constructed choice; null,
    // empty and "alsa" keep that default.
    choice = OutputChoice();
    if (!text || !*text || std::strcmp(text, "alsa") == 0) return true;
    if (std::strcmp(text, "dummy") == 0) {
        choice.kind = kDummy;
        return true;
    }
    // For "alsa:hw:1", "hw:1" is copied; the name must be non-empty and shorter than the buffer so
    // its terminator fits.
    if (std::strncmp(text, "alsa:", 5) == 0 && text[5] && std::strlen(text + 5) < sizeof choice.device) {
        std::strcpy(choice.device, text + 5);
        return true;
    }
    return false;
}

OutputChoice OutputChoice::current()
{
    {
        std::lock_guard<std::mutex> lock(g_overrideLock);
        // An override wins over the environment and is copied out while the lock is still held.
        if (g_hasOverride) return g_override;
    }
    OutputChoice choice;
    const char* text = std::getenv("MAREVANE_AUDIO_OUTPUT");
    if (!parse(text, choice))
        Log::warning("MAREVANE_AUDIO_OUTPUT \"%s\" names no output; using \"alsa\"", text);
    return choice;
}

void OutputChoice::setOverride(const OutputChoice* choice)
{
    std::lock_guard<std::mutex> lock(g_overrideLock);
    // Null clears the override, so current reads the environment again.
    g_hasOverride = choice != nullptr;
    if (choice) g_override = *choice;
}

System* System::create(const CkConfig& config)
{
    // With nothrow, a failed allocation returns null instead of throwing.
    return new (std::nothrow) SystemLinux(config);
}

SystemLinux::SystemLinux(const CkConfig& config) : System(config)
{
#if defined(__x86_64__) || defined(__i386__)
    m_simdSupported = __builtin_cpu_supports("sse2");
#endif
}

SystemLinux::~SystemLinux()
{
    // Non-null only when startup opened a PCM that createOutput never took, or shutdown never ran.
    delete m_pcm;
}

bool SystemLinux::startup()
{
    m_output = OutputChoice::current();
    const int blockFrames = GraphOutput::blockFramesFor(getConfig().audioUpdateMs);
    if (m_output.kind == OutputChoice::kAlsa) {
        const char* reason = "";
        m_pcm = AlsaPcm::open(m_output.device, blockFrames, &reason);
        if (!m_pcm) {
            // No sound card is no reason to stop the program: it runs on, silent.
            Log::warning("Could not open audio device \"%s\" (%s); using the dummy output", m_output.device,
                         reason);
            m_output.kind = OutputChoice::kDummy;
        }
    } else if (m_output.kind == OutputChoice::kDummy) {
        Log::info("using the dummy output; nothing will be heard");
    }
    // Always true: a missing device changes the output kind but is not a startup failure.
    return true;
}

GraphOutput* SystemLinux::createOutput(int blockFrames)
{
    GraphOutput* output = nullptr;
    switch (m_output.kind) {
    case OutputChoice::kAlsa:
        output = GraphOutputAlsa::create(m_pcm, blockFrames);
        // The output now owns the PCM; clearing the pointer keeps shutdown and the destructor from
        // deleting it too.
        m_pcm = nullptr;
        break;
    case OutputChoice::kDummy:
        output = GraphOutputDummy::create(blockFrames, true);
        break;
    case OutputChoice::kPumped:
        output = new GraphOutputPumped(blockFrames);
        break;
    }
    if (!output) return nullptr;
    if (const char* path = std::getenv("MAREVANE_AUDIO_CAPTURE")) {
        if (*path && output->openCapture(path)) Log::info("capturing the output to \"%s\"", path);
    }
    return output;
}

void SystemLinux::shutdown()
{
    // Frees only a PCM that was never handed to an output; the reset keeps the destructor from
    // deleting it again.
    delete m_pcm;
    m_pcm = nullptr;
}

void SystemLinux::platformSuspend()
{
    if (EngineGraph* graph = EngineGraph::get()) graph->stop();
}

void SystemLinux::platformResume()
{
    if (EngineGraph* graph = EngineGraph::get()) graph->start();
}

} // namespace Daz
