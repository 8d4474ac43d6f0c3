/*
 * Turns float samples into 16-bit values and encodes them block by block into the ADPCM layout of
 * audio/Adpcm.h, one channel block at a time. For each channel block, encodeBest is given two
 * callbacks: residualSteps proposes first step sizes for a predictor, and trial codes the whole
 * block with one predictor and first step while replaying the decoder, returning the squared
 * error. encodeAdpcm cuts a sample's blocks into contiguous ranges and encodes them on up to the
 * asked number of threads. Each range writes its own blocks of one shared output buffer, so no
 * locking is needed.
 */
#include "AdpcmEncoder.h"

#include "audio/Adpcm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace Marevane {
namespace SoundTool {

namespace {

using namespace Daz::Adpcm;

// trial seeds its history from the first two samples of a block and codes only the rest, so a
// block has kBlockFrames - 2 codes, packed two to a byte.
constexpr int kCodes = kBlockFrames - 2;

int toSample(float value)
{
    // The value is clamped to -1..1 before scaling, so 0.5 gives lround(16383.5) = 16384 and -1.0
    // gives -32767; -32768 is never produced here.
    const float clamped = value < -1.0f ? -1.0f : value > 1.0f ? 1.0f : value;
    return static_cast<int>(std::lround(clamped * 32767.0f));
}

// Codes for one predictor and first step, tracking the decoder exactly; gives
// the squared error of the decoded samples.
long long trial(const int* samples, int p, int firstStep, unsigned char* codes)
{
    int older = samples[0];
    int newer = samples[1];
    int step = firstStep;
    long long error = 0;
    // Nibbles are ORed into place below, so the code bytes must start cleared.
    std::memset(codes, 0, kCodes / 2);
    for (int i = 0; i < kCodes; ++i) {
        const int predicted = predict(p, newer, older);
        const int wanted = samples[i + 2];
        // Nearest code; the clamp to 16 bits only ever moves a sample towards the wanted one.
        const int diff = wanted - predicted;
        // Rounds diff / step to the nearest code, with halves going away from zero: diff 10 with
        // step 4 gives (10 + 2) / 4 = 3, and diff -10 gives -3.
        const int rounded = (diff >= 0 ? diff + step / 2 : diff - step / 2) / step;
        const int code = std::max(-8, std::min(7, rounded));
        const int sample = std::max(-32768, std::min(32767, predicted + code * step));
        // The code becomes its two's-complement nibble, so -3 becomes 13 and 7 stays 7; the even
        // index goes in the low half of the byte.
        const int nibble = code & 15;
        error += static_cast<long long>(sample - wanted) * (sample - wanted);
        codes[i / 2] |= static_cast<unsigned char>(i % 2 == 0 ? nibble : nibble << 4);
        older = newer;
        newer = sample;
        // The step adapts from the nibble just chosen, so the next sample is rounded with the step
        // the decoder will then hold.
        step = adaptStep(nibble, step);
    }
    return error;
}

// A few first steps sized from the opening residual, in rising order.
int residualSteps(const int* samples, int p, int* steps)
{
    // The residual is the prediction error of the first coded sample, for this predictor.
    const int residual = std::abs(samples[2] - predict(p, samples[1], samples[0]));
    int count = 0;
    for (int shift = 3; shift >= 1; --shift) {
        // Shifts 3, 2 and 1 give residual / 8, / 4 and / 2 within kMinStep..16384; residual 800
        // gives 100, 200, 400. Equal neighbours from the clamp are kept once (residual 0 gives
        // only kMinStep), so the count is 1 to 3 and steps needs room for three.
        const int step = std::min(16384, std::max(kMinStep, residual >> shift));
        if (count == 0 || step != steps[count - 1]) steps[count++] = step;
    }
    return count;
}

} // namespace

void encodeAdpcmChannel(const float* in, int stride, int frames, unsigned char* block)
{
    // The buffer is zero-filled, so a short last block is coded as silence after its frames.
    int samples[kBlockFrames] = {};
    frames = std::min(frames, kBlockFrames);
    for (int i = 0; i < frames; ++i) samples[i] = toSample(in[i * stride]);
    encodeBest(samples, residualSteps, trial, block);
}

std::vector<unsigned char> encodeAdpcm(const Daz::SampleInfo& info, const std::vector<float>& samples,
                                       int threads)
{
    const int channels = info.channels;
    const int frames = static_cast<int>(samples.size()) / channels;
    std::vector<unsigned char> data(static_cast<std::size_t>(info.getDataBytes()));
    auto encodeRange = [&](int first, int last) {
        for (int b = first; b < last; ++b) {
            const int start = b * kBlockFrames;
            // The last block may hold fewer frames; std::max(0, count) below turns a block with no
            // samples left into an all-silent one.
            const int count = std::min(kBlockFrames, frames - start);
            for (int c = 0; c < channels; ++c) {
                // Samples are interleaved, so channel c starts at start * channels + c and steps
                // by channels; each channel fills its own kChannelBlockBytes slice of block b.
                encodeAdpcmChannel(samples.data() + static_cast<std::size_t>(start) * channels + c, channels,
                                   std::max(0, count),
                                   data.data() + static_cast<std::size_t>(b) * info.blockBytes +
                                       c * kChannelBlockBytes);
            }
        }
    };
    // There is at most one thread per 1024 blocks, plus one: 3000 blocks with 8 asked gives 3000 /
    // 1024 + 1 = 3 threads; 0 or fewer asked gives 1.
    threads = std::max(1, std::min(threads, info.blocks / 1024 + 1));
    std::vector<std::thread> workers;
    // The share rounds up, so 3000 blocks on 3 threads gives 1000 each; the ranges are clamped to
    // info.blocks, so the last one may be shorter or empty.
    const int share = (info.blocks + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        workers.emplace_back(encodeRange, std::min(info.blocks, t * share),
                             std::min(info.blocks, (t + 1) * share));
    }
    // The calling thread encodes the first range itself, then joins the workers, so every block is
    // written before data is returned.
    encodeRange(0, std::min(info.blocks, share));
    for (std::thread& worker : workers) worker.join();
    return data;
}

} // namespace SoundTool
} // namespace Marevane
