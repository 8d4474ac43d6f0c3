// Rendering the engine's sound by hand. The dummy output renders nothing of
// its own, so a program that wants its sound in the capture file asks the
// engine for a pumped output instead and pumps it: the sound tool ahead of
// real time on its manual clock, the game in step with the wall clock.
#pragma once

#include <QElapsedTimer>

#include <memory>
#include <vector>

class QTimer;

namespace Marevane {
namespace Sound {

class CRenderPump {
  public:
    // Whether MAREVANE_AUDIO_OUTPUT asks for the dummy output.
    static bool IsDummyOutputAsked();
    // Whether MAREVANE_AUDIO_CAPTURE names a file.
    static bool IsCaptureAsked();

    // The engine started from now on gets a pumped output, until this goes.
    // The engine goes first.
    CRenderPump();
    ~CRenderPump();
    CRenderPump(const CRenderPump&) = delete;
    CRenderPump& operator=(const CRenderPump&) = delete;

    // Once the engine runs: the frames of one block (0 without a pumped output).
    int GetBlockFrames() const;
    // Refills the streams, then renders one block; false when the engine
    // has no pumped output or it is stopped.
    bool PumpBlock();
    long long GetPumpedFrames() const { return m_pumpedFrames; }

    // From a Qt timer on the calling thread, renders the blocks the wall
    // clock has reached since this call, until StopPacing or the end.
    void StartPacing();
    void StopPacing();

  private:
    void CatchUp();

    std::vector<float> m_block;
    long long m_pumpedFrames = 0;
    std::unique_ptr<QTimer> m_timer;
    QElapsedTimer m_sinceStart;
    long long m_framesAtStart = 0;
};

} // namespace Sound
} // namespace Marevane
