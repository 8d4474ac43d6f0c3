#include "sound/RenderPump.h"

#include "audio/EngineGraph.h"
#include "audio/GraphOutput.h"
#include "audio/StreamFileThread.h"
#include "audio/System.h"
#include "audio/SystemLinux.h"

#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <exception>

namespace Marevane {
namespace Sound {

namespace {

constexpr int PacingPeriodMs = 10;

Daz::GraphOutputPumped* PumpedOutput()
{
    Daz::EngineGraph* graph = Daz::EngineGraph::get();
    return graph ? dynamic_cast<Daz::GraphOutputPumped*>(graph->getOutput()) : nullptr;
}

} // namespace

bool CRenderPump::IsDummyOutputAsked()
{
    const char* output = std::getenv("MAREVANE_AUDIO_OUTPUT");
    return output != nullptr && std::strcmp(output, "dummy") == 0;
}

bool CRenderPump::IsCaptureAsked()
{
    const char* path = std::getenv("MAREVANE_AUDIO_CAPTURE");
    return path != nullptr && *path != '\0';
}

CRenderPump::CRenderPump()
{
    Daz::OutputChoice pumped;
    pumped.kind = Daz::OutputChoice::kPumped;
    Daz::OutputChoice::setOverride(&pumped);
}

CRenderPump::~CRenderPump()
{
    StopPacing();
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
    m_block.resize(static_cast<std::size_t>(2 * frames));
    // Ahead of real time the stream file thread would fall behind.
    Daz::StreamList::fileUpdateAll();
    if (!output->pump(m_block.data(), frames)) return false;
    m_pumpedFrames += frames;
    return true;
}

void CRenderPump::StartPacing()
{
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
            try {
                CatchUp();
            } catch (const std::exception& error) {
                qWarning("The sound stops rendering: %s", error.what());
                StopPacing();
            }
        });
    }
    m_sinceStart.start();
    m_framesAtStart = m_pumpedFrames;
    m_timer->start(PacingPeriodMs);
}

void CRenderPump::StopPacing()
{
    if (m_timer) m_timer->stop();
}

void CRenderPump::CatchUp()
{
    const long long due =
        m_framesAtStart + m_sinceStart.nsecsElapsed() / 1000 * Daz::System::kSampleRate / 1000000;
    const int frames = GetBlockFrames();
    if (frames <= 0) return;
    while (m_pumpedFrames + frames <= due) {
        if (!PumpBlock()) return;
    }
}

} // namespace Sound
} // namespace Marevane
