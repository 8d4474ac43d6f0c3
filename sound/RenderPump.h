// Rendering the engine's sound by hand, ahead of real time: the sound tool
// asks the engine for a pumped output and pumps it on its manual clock, so
// that the capture file is written at once.
#pragma once

#include <vector>

namespace Marevane {
namespace Sound {

class CRenderPump {
  public:
    // Whether MAREVANE_AUDIO_OUTPUT asks for the dummy output.
    static bool IsDummyOutputAsked();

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

  private:
    std::vector<float> m_block;
};

} // namespace Sound
} // namespace Marevane
