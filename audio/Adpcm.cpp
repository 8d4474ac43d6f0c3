/*
 * Decodes and encodes the 4-bit adaptive delta blocks. Each nibble is a signed count of steps
 * added to a prediction made from the two previous samples, and the step then grows or shrinks by
 * the adaptation table. Decoding runs State::next over the 34 nibbles that follow the two stored
 * samples. Encoding tries every predictor with every power-of-two first step, picks each nibble by
 * simulating the decoder, and keeps the combination with the least squared error. The encoder's
 * error therefore measures exactly what decoding will give.
 */
#include "audio/Adpcm.h"

#include "audio/FileFormat.h"

#include <cstring>

namespace Daz {
namespace Adpcm {

const int kCoefficient1[kPredictors] = {256, 512, 0, 192, 240, 460, 392};
const int kCoefficient2[kPredictors] = {0, -256, 0, 64, 0, -208, -232};
const int kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

namespace {

// The first two of the 36 frames are stored whole in the header, so 34 codes follow.
constexpr int kCodes = kBlockFrames - 2;

// One step of the decoder: the sample for code c, then the next step.
struct State {
    int older;
    int newer;
    int step;

    int next(int p, int c)
    {
        // Nibbles 0 to 7 are positive and 8 to 15 stand for -8 to -1; for example, 13 gives -3.
        const int signedCode = c < 8 ? c : c - 16;
        int sample = predict(p, newer, older) + signedCode * step;
        // The sample is clamped to the 16-bit range before it becomes history for the next
        // prediction.
        sample = sample < -32768 ? -32768 : sample > 32767 ? 32767 : sample;
        older = newer;
        newer = sample;
        // The step adapts on the raw nibble, not the signed value.
        step = adaptStep(c, step);
        return sample;
    }
};

int clampCode(int value)
{
    return value < -8 ? -8 : value > 7 ? 7 : value;
}

// The code whose decoded sample lies nearest the wanted one.
int chooseCode(const State& state, int p, int wanted)
{
    const int diff = wanted - predict(p, state.newer, state.older);
    // The division truncates toward zero: a diff of 100 with step 32 gives 3, so candidates 2, 3
    // and 4 are tried. An estimate of 9 clamps both bounds to 7, leaving one candidate.
    int code = state.step != 0 ? diff / state.step : 0;
    int best = clampCode(code);
    long long bestError = -1;
    for (int candidate = clampCode(code - 1); candidate <= clampCode(code + 1); ++candidate) {
        State trial = state;
        // Each candidate is tried on a copy, so the real state does not advance. The mask turns a
        // signed code into its nibble: -3 & 15 is 13.
        const long long error = trial.next(p, candidate & 15) - wanted;
        // A strict comparison keeps the lower candidate when errors tie.
        if (bestError < 0 || error * error < bestError) {
            bestError = error * error;
            best = candidate;
        }
    }
    return best & 15;
}

// Every power of two from the least step up.
int allSteps(const int*, int, int* steps)
{
    int count = 0;
    // The samples and predictor are ignored. From 16 up to 16384 there are 11 steps, exactly
    // kMaxTrialSteps.
    for (int step = kMinStep; step <= 16384; step *= 2) steps[count++] = step;
    return count;
}

// Encodes with one predictor and first step; gives the squared error.
long long encodeWith(const int* samples, int p, int step, unsigned char* codes)
{
    State state{samples[0], samples[1], step};
    long long total = 0;
    // The buffer is zeroed because nibbles are ORed into it.
    std::memset(codes, 0, kCodes / 2);
    for (int i = 0; i < kCodes; ++i) {
        const int code = chooseCode(state, p, samples[i + 2]);
        const long long error = state.next(p, code) - samples[i + 2];
        total += error * error;
        // Even codes take the low nibble and odd codes the high one, the order in which
        // decodeChannel reads them.
        codes[i / 2] |= static_cast<unsigned char>(i % 2 == 0 ? code : code << 4);
    }
    return total;
}

} // namespace

int decodeChannel(const unsigned char* block, std::int16_t* out, int stride)
{
    const int p = block[0];
    // An unknown predictor would index past the coefficient tables, so the block is written as
    // silence instead.
    if (p >= kPredictors) {
        for (int i = 0; i < kBlockFrames; ++i) out[i * stride] = 0;
        return kBlockFrames;
    }
    // Byte 0 is the predictor, bytes 1 to 2 the step, 3 to 4 the older sample, 5 to 6 the newer
    // one, and the 17 code bytes from 7 fill the 24.
    State state{LittleEndian::i16(block + 3), LittleEndian::i16(block + 5), LittleEndian::i16(block + 1)};
    out[0] = static_cast<std::int16_t>(state.older);
    out[stride] = static_cast<std::int16_t>(state.newer);
    int frame = 2;
    for (int i = 0; i < kCodes / 2; ++i) {
        const int byte = block[7 + i];
        out[frame++ * stride] = static_cast<std::int16_t>(state.next(p, byte & 15));
        out[frame++ * stride] = static_cast<std::int16_t>(state.next(p, byte >> 4));
    }
    return frame;
}

int decodeBlock(const unsigned char* block, int channels, std::int16_t* out)
{
    // A channel count outside 1 to 2 writes nothing and answers 0 frames.
    if (channels < 1 || channels > kMaxChannels) return 0;
    // Starting channel c at out + c with a stride equal to the count interleaves them: for stereo,
    // left goes to even slots and right to odd.
    for (int c = 0; c < channels; ++c) decodeChannel(block + c * kChannelBlockBytes, out + c, channels);
    return kBlockFrames;
}

void encodeBest(const int* samples, TrialSteps steps, Trial trial, unsigned char* block)
{
    unsigned char codes[kCodes / 2];
    unsigned char bestCodes[kCodes / 2] = {};
    long long bestError = -1;
    int bestP = 0;
    int bestStep = kMinStep;
    int candidates[kMaxTrialSteps];
    for (int p = 0; p < kPredictors; ++p) {
        const int count = steps(samples, p, candidates);
        for (int i = 0; i < count; ++i) {
            const long long error = trial(samples, p, candidates[i], codes);
            if (bestError < 0 || error < bestError) {
                bestError = error;
                bestP = p;
                bestStep = candidates[i];
                std::memcpy(bestCodes, codes, sizeof codes);
            }
        }
    }
    block[0] = static_cast<unsigned char>(bestP);
    LittleEndian::put16(block + 1, static_cast<std::uint16_t>(bestStep));
    // The first two samples are stored truncated to 16 bits; samples read from the 16-bit input
    // always fit.
    LittleEndian::put16(block + 3, static_cast<std::uint16_t>(samples[0]));
    LittleEndian::put16(block + 5, static_cast<std::uint16_t>(samples[1]));
    std::memcpy(block + 7, bestCodes, sizeof bestCodes);
}

void encodeChannel(const std::int16_t* in, int stride, int frames, unsigned char* block)
{
    // The array is zero-filled and frames is capped at 36, so a short final block is padded with
    // silence.
    int samples[kBlockFrames] = {};
    if (frames > kBlockFrames) frames = kBlockFrames;
    for (int i = 0; i < frames; ++i) samples[i] = in[i * stride];
    encodeBest(samples, allSteps, encodeWith, block);
}

void encodeBlock(const std::int16_t* in, int frames, int channels, unsigned char* block)
{
    // Channels past the second are not encoded.
    for (int c = 0; c < channels && c < kMaxChannels; ++c) {
        encodeChannel(in + c, channels, frames, block + c * kChannelBlockBytes);
    }
}

} // namespace Adpcm
} // namespace Daz
