/*
 * Renders the engine's sound block by block on demand: the constructor makes the next engine start
 * with a pumped output, and each PumpBlock refills the streams and renders one block into a buffer
 * kept between calls.
 */
#include "sound/RenderPump.h"

#include "audio/EngineGraph.h"
#include "audio/GraphOutput.h"
#include "audio/StreamFileThread.h"
#include "audio/SystemLinux.h"

#include <cstdlib>
#include <cstring>

namespace Marevane {
namespace Sound {

namespace {

Daz::GraphOutputPumped* PumpedOutput()
{
    Daz::EngineGraph* graph = Daz::EngineGraph::get();
    // Null when there is no engine or its output is of another kind, so every caller below copes
    // without a pumped output.
    return graph ? dynamic_cast<Daz::GraphOutputPumped*>(graph->getOutput()) : nullptr;
}

} // namespace

bool CRenderPump::IsDummyOutputAsked()
{
    const char* output = std::getenv("MAREVANE_AUDIO_OUTPUT");
    return output != nullptr && std::strcmp(output, "dummy") == 0;
}

CRenderPump::CRenderPump()
{
    Daz::OutputChoice pumped;
    pumped.kind = Daz::OutputChoice::kPumped;
    Daz::OutputChoice::setOverride(&pumped);
}

CRenderPump::~CRenderPump()
{
    Daz::OutputChoice::setOverride(nullptr);
}

int CRenderPump::GetBlockFrames() const
{
    const Daz::GraphOutputPumped* output = PumpedOutput();
    return output ? output->getBlockFrames() : 0;
}

bool CRenderPump::PumpBlock()
{
    Daz::GraphOutputPumped* output = PumpedOutput();
    if (!output) return false;
    const int frames = output->getBlockFrames();
    // Two floats per frame; the buffer is reused, so resizing only allocates when a block grows.
    m_block.resize(static_cast<std::size_t>(2 * frames));
    // Ahead of real time the stream file thread would fall behind.
    Daz::StreamList::fileUpdateAll();
    return output->pump(m_block.data(), frames);
}

} // namespace Sound
} // namespace Marevane
