// The 4-bit adaptive delta encoding: blocks of 36 frames, one 24-byte block
// per channel (left first), each opening with its predictor, step and first
// two samples. The tables are the published MS-ADPCM ones.
#pragma once

#include <cstdint>

namespace Daz {

namespace Adpcm {

constexpr int kBlockFrames = 36;
constexpr int kChannelBlockBytes = 24;
constexpr int kMaxChannels = 2;
constexpr int kPredictors = 7;
constexpr int kMinStep = 16;

extern const int kCoefficient1[kPredictors];
extern const int kCoefficient2[kPredictors];
extern const int kAdaptation[16];

// The sample predictor p expects after the two before it.
inline int predict(int p, int newer, int older)
{
    return (newer * kCoefficient1[p] + older * kCoefficient2[p]) / 256;
}
// The step after a code (its 4-bit nibble), kept as 16 bits as a stored step is.
inline int adaptStep(int nibble, int step)
{
    const int next =
        static_cast<std::int16_t>(static_cast<std::uint16_t>((kAdaptation[nibble] * step) / 256));
    return next < kMinStep ? kMinStep : next;
}

// One channel block into 36 frames written `stride` samples apart; gives the
// frames written. A block with an unknown predictor decodes as silence.
int decodeChannel(const unsigned char* block, std::int16_t* out, int stride);
// A whole block of 24 x channels bytes into 36 interleaved frames.
int decodeBlock(const unsigned char* block, int channels, std::int16_t* out);

// The search an encoder makes per channel block: the first steps to try with
// predictor p (their count, at most kMaxTrialSteps), and the codes of the 34
// samples after the first two with a predictor and first step (the squared
// error of their decoding).
constexpr int kMaxTrialSteps = 11;
using TrialSteps = int (*)(const int* samples, int p, int* steps);
using Trial = long long (*)(const int* samples, int p, int step, unsigned char* codes);
// Writes the channel block of 36 samples with the predictor and first step
// whose trial erred least, the first of equals.
void encodeBest(const int* samples, TrialSteps steps, Trial trial, unsigned char* block);

// Up to 36 frames read `stride` samples apart into one channel block; missing
// frames are silence. The predictor and first step are the ones that decode closest.
void encodeChannel(const std::int16_t* in, int stride, int frames, unsigned char* block);
// Up to 36 interleaved frames into one block of 24 x channels bytes.
void encodeBlock(const std::int16_t* in, int frames, int channels, unsigned char* block);

} // namespace Adpcm

} // namespace Daz
