/*
 * Checks the sound tool's bank and stream writers against the engine's readers and codecs. A bank
 * assembled byte by byte must load through Daz::BankImage and must equal what makeBank writes for
 * the same two samples. Tool banks in every format must find cues by name and by index and decode
 * above a signal-to-noise floor, and a tool stream must carry its loop through
 * StreamFile::readHead. The tool's ADPCM encoder is compared with the engine's for quality, for
 * independence from the worker count and for fixed output hashes. tone, decodeAll and snrDb build
 * the signals, decode whole samples and measure the error.
 */
#include "AdpcmEncoder.h"
#include "SoundFiles.h"

#include "audio/Adpcm.h"
#include "audio/BankFile.h"
#include "audio/BinaryStream.h"
#include "audio/SampleCodec.h"
#include "audio/StreamFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace Marevane::SoundTool;

namespace {

using Bytes = std::vector<unsigned char>;

// Builds interleaved float audio frame by frame, with channel c at hz * (c + 1), so in stereo the
// second channel is an octave above the first and swapped channels would not match.
Audio tone(int channels, int rate, int frames, double hz, float level = 0.5f)
{
    Audio audio;
    audio.channels = channels;
    audio.sampleRate = rate;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            audio.samples.push_back(
                level * static_cast<float>(std::sin(2.0 * 3.14159265358979 * hz * (c + 1) * i / rate)));
        }
    }
    return audio;
}

// Decodes all info.blocks blocks into getFrames() * channels floats and expects the codec to
// report exactly getFrames() frames, so a short decode fails rather than leaving trailing zeros to
// be compared.
std::vector<float> decodeAll(const Daz::SampleInfo& info, const unsigned char* data)
{
    std::vector<float> out(static_cast<std::size_t>(info.getFrames()) * info.channels);
    EXPECT_EQ(info.getFrames(), Daz::SampleCodec::decode(info, data, info.blocks, out.data()));
    return out;
}

// Ten times log10 of signal energy over error energy, taken over wanted's length only, so got must
// be at least that long; error energy at 1/1000 of the signal gives 30 dB. An exact match has zero
// error, and the ratio becomes infinite, which passes any lower bound.
double snrDb(const std::vector<float>& wanted, const std::vector<float>& got)
{
    double signal = 0.0;
    double noise = 0.0;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        signal += wanted[i] * wanted[i];
        noise += (wanted[i] - got[i]) * (wanted[i] - got[i]);
    }
    return 10.0 * std::log10(signal / noise);
}

// One 2-frame 16-bit mono sample, "Tick" in bank "Blip", byte by byte from the
// file layout rather than from any writer.
const Bytes kHandBank = {
    'c', 'k', 'm', 'k', 8, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0,
    // Bank record: name, table reference, reserved, entry count, reserved.
    'B', 'l', 'i', 'p', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // Entry: name, then the sample info: PCM16, mono, 48000 Hz, 2 blocks of 2 bytes
    // and 1 frame, volume 1, pan 0, loop 0..-1 count 0, padding.
    'T', 'i', 'c', 'k', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 0x80, 0xBB, 2, 0, 0, 0, 2, 0, 1, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,
    // Data length, data reference, reserved.
    4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // The two samples: 4660 and -2.
    0x34, 0x12, 0xFE, 0xFF};

// The entry found by name must also be entry 0, and the two stored integers decode as value /
// 32767, so 4660 becomes about 0.1422.
TEST(HandAssembledBank, LoadsThroughTheEngineReader)
{
    Daz::BankImage image;
    ASSERT_TRUE(image.process(kHandBank.data(), static_cast<int>(kHandBank.size())));
    EXPECT_STREQ("Blip", image.getName());
    ASSERT_EQ(1, image.getNumEntries());
    const Daz::BankEntry* entry = image.findEntry("Tick");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(entry, image.getEntry(0));
    EXPECT_EQ(Daz::kFormat_PcmI16, entry->info.format);
    EXPECT_EQ(48000, entry->info.sampleRate);
    EXPECT_EQ(2, entry->info.getFrames());
    EXPECT_EQ(-1, entry->info.loopEnd);
    EXPECT_EQ(4u, entry->dataBytes);
    const std::vector<float> samples = decodeAll(entry->info, entry->data);
    EXPECT_FLOAT_EQ(4660.0f / 32767.0f, samples[0]);
    EXPECT_FLOAT_EQ(-2.0f / 32767.0f, samples[1]);
}

// Given the same two values as floats, the tool must encode them back to 4660 and -2 and reproduce
// kHandBank exactly; describe must also parse the bytes and print the cue and its format line.
TEST(HandAssembledBank, IsWhatTheToolWritesForTheSameSound)
{
    Audio audio;
    audio.sampleRate = 48000;
    audio.samples = {4660.0f / 32767.0f, -2.0f / 32767.0f};
    EXPECT_EQ(kHandBank, makeBank("Blip", {{"Tick", audio}}, Daz::kFormat_PcmI16));
    bool ok = false;
    const std::string text = describe(kHandBank, ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(std::string::npos, text.find("\"Tick\""));
    EXPECT_NE(std::string::npos, text.find("pcm16, 1 ch, 48000 Hz, 2 frames"));
}

// The SNR floors go from lossless float down to adaptive delta. The cues differ in channels, rate
// and length, and the last name is exactly 31 characters, the longest length
// RefusesNamesTheFileCannotHold lets through.
TEST(ToolBank, CuesAreFoundByNameAndIndexAndDecodeInEveryFormat)
{
    const struct {
        const char* format;
        double minimumSnrDb;
    } formats[] = {{"pcm16", 80.0}, {"pcm8", 35.0}, {"float", 140.0}, {"adpcm", 25.0}};
    const std::vector<Cue> cues = {{"Low", tone(1, 48000, 1000, 220.0)},
                                   {"StereoHigh", tone(2, 44100, 777, 1000.0)},
                                   {"ThirtyOneCharactersLongCueName1", tone(1, 22050, 36, 440.0)}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.format);
        const Bytes bank = makeBank("Test", cues, parseFormat(f.format));
        Daz::BankImage image;
        ASSERT_TRUE(image.process(bank.data(), static_cast<int>(bank.size())));
        ASSERT_EQ(3, image.getNumEntries());
        for (int i = 0; i < 3; ++i) {
            const Daz::BankEntry* entry = image.findEntry(cues[i].name.c_str());
            ASSERT_NE(nullptr, entry) << cues[i].name;
            EXPECT_EQ(image.getEntry(i), entry);
            EXPECT_EQ(cues[i].audio.sampleRate, entry->info.sampleRate);
            EXPECT_EQ(cues[i].audio.channels, entry->info.channels);
            // Adaptive delta rounds up to whole blocks of 36 frames.
            const int frames = entry->info.getFrames();
            // The 1000-frame cue rounds up to 28 blocks of 36, which is 1008 frames, and the
            // 36-frame cue fills exactly one block; in every format the count must not fall short
            // and must not exceed a block more.
            EXPECT_GE(frames, cues[i].audio.frames());
            EXPECT_LT(frames, cues[i].audio.frames() + 36);
            std::vector<float> decoded = decodeAll(entry->info, entry->data);
            // Decoded padding past the source frames is cut off, so only real audio is compared.
            decoded.resize(cues[i].audio.samples.size());
            EXPECT_GT(snrDb(cues[i].audio.samples, decoded), f.minimumSnrDb);
        }
        EXPECT_EQ(nullptr, image.findEntry("Missing"));
    }
}

// Duplicate cue names, 32-character or empty cue names and a 32-character bank name must each
// throw UsageError with the given words; a makeBank call that returns records a failure.
// parseFormat refuses an unknown format name.
TEST(ToolBank, RefusesNamesTheFileCannotHold)
{
    const Audio audio = tone(1, 8000, 10, 100.0);
    const struct {
        std::string bank;
        std::vector<std::string> cues;
        const char* message;
    } cases[] = {
        {"Bank", {"A", "A"}, "given twice"},
        {"Bank", {std::string(32, 'x')}, "1 to 31 characters"},
        {"Bank", {""}, "1 to 31 characters"},
        {std::string(32, 'b'), {"A"}, "longer than 31"},
    };
    for (const auto& c : cases) {
        std::vector<Cue> cues;
        for (const std::string& name : c.cues) cues.push_back({name, audio});
        try {
            makeBank(c.bank, cues, Daz::kFormat_PcmI16);
            ADD_FAILURE() << c.message;
        } catch (const UsageError& error) {
            EXPECT_NE(std::string::npos, std::string(error.what()).find(c.message)) << error.what();
        }
    }
    EXPECT_THROW(parseFormat("mp3"), UsageError);
}

// One second of stereo audio at 44100 Hz is exactly 1225 ADPCM blocks of 36 frames. The header
// leaves the reader at kDataOffset, and the file holds nothing past offset plus data.
TEST(ToolStream, LoadsThroughTheStreamReaderWithItsLoop)
{
    const Audio audio = tone(2, 44100, 44100, 440.0);
    Loop loop;
    loop.start = 1000;
    loop.end = 40000;
    loop.count = -1;
    const Bytes bytes = makeStream(audio, Daz::kFormat_Adpcm, loop);
    Daz::BufferStream stream(bytes.data(), static_cast<int>(bytes.size()));
    Daz::SampleInfo info;
    ASSERT_TRUE(Daz::StreamFile::readHead(stream, info));
    EXPECT_EQ(Daz::StreamFile::kDataOffset, stream.getPos());
    EXPECT_EQ(Daz::kFormat_Adpcm, info.format);
    EXPECT_EQ(2, info.channels);
    EXPECT_EQ(44100, info.sampleRate);
    EXPECT_EQ(1225, info.blocks);
    EXPECT_EQ(1000, info.loopStart);
    EXPECT_EQ(40000, info.loopEnd);
    EXPECT_EQ(-1, info.loopCount);
    ASSERT_EQ(static_cast<std::size_t>(Daz::StreamFile::kDataOffset + info.getDataBytes()), bytes.size());
    const std::vector<float> decoded = decodeAll(info, bytes.data() + Daz::StreamFile::kDataOffset);
    EXPECT_GT(snrDb(audio.samples, decoded), 25.0);

    // A loop end past the 44100 frames is refused, and so is one before the loop start at 1000.
    loop.end = 50000;
    EXPECT_THROW(makeStream(audio, Daz::kFormat_Adpcm, loop), UsageError);
    loop.end = 500;
    EXPECT_THROW(makeStream(audio, Daz::kFormat_Adpcm, loop), UsageError);
}

// 400 whole blocks of a tone with irregular noise added: every seventh sample gets it in full, the
// rest get half of it inverted. The tool encoder must give identical bytes with 1 and 3 workers,
// and its SNR may fall at most 1.5 dB below the engine encoder's and must stay above 25 dB.
TEST(AdpcmEncoder, KeepsPaceWithTheEngineEncoderAndIgnoresTheWorkerCount)
{
    Audio audio = tone(2, 44100, 36 * 400, 523.25, 0.6f);
    for (std::size_t i = 0; i < audio.samples.size(); ++i) {
        audio.samples[i] += 0.2f * static_cast<float>(std::sin(0.37 * i)) * (i % 7 == 0 ? 1.0f : -0.5f);
    }
    const Daz::SampleInfo info = Daz::SampleCodec::makeInfo(Daz::kFormat_Adpcm, 2, 44100, audio.frames());
    const Bytes ours = encodeAdpcm(info, audio.samples, 1);
    EXPECT_EQ(ours, encodeAdpcm(info, audio.samples, 3));
    Bytes engine(static_cast<std::size_t>(info.getDataBytes()));
    ASSERT_TRUE(Daz::SampleCodec::encode(info, audio.samples.data(), audio.frames(), engine.data()));
    const double oursDb = snrDb(audio.samples, decodeAll(info, ours.data()));
    EXPECT_GT(oursDb, snrDb(audio.samples, decodeAll(info, engine.data())) - 1.5);
    EXPECT_GT(oursDb, 25.0);
}

// A stereo signal of integers only (no rounding of a maths library in it): a
// triangle whose period changes every ten blocks, with a loud noise burst now
// and then, and a short last block.
std::vector<std::int16_t> encoderTestSignal(int frames)
{
    std::vector<std::int16_t> out;
    std::uint32_t noise = 1;
    for (int i = 0; i < frames; ++i) {
        // The period steps through 40, 65, ... 240 frames and changes every 360 frames, that is
        // every ten 36-frame blocks.
        const int period = 40 + (i / 360) % 9 * 25;
        const int phase = i % period;
        // The triangle starts at -12000 at phase 0 and rises to about +12000 at half the period,
        // for example exactly 12000 for a period of 40.
        const int triangle = (phase < period / 2 ? phase : period - phase) * 4 * 12000 / period - 12000;
        // A 32-bit linear congruential step; unsigned wraparound makes the sequence the same on
        // every platform.
        noise = noise * 1664525u + 1013904223u;
        // In every fourth run of 900 frames, noise >> 17 (0 to 32767) minus 16384 adds a burst in
        // -16384..16383, and the sum is clamped to the 16-bit range.
        const int burst = (i / 900) % 4 == 3 ? static_cast<int>(noise >> 17) - 16384 : 0;
        out.push_back(static_cast<std::int16_t>(std::max(-32768, std::min(32767, triangle + burst))));
        // The second channel is a third of the inverted triangle and never has a burst.
        out.push_back(static_cast<std::int16_t>(-triangle / 3));
    }
    return out;
}

// 64-bit FNV-1a: each byte is XORed in, then the hash is multiplied by the FNV prime, starting
// from the offset basis.
std::uint64_t fnv1a(const Bytes& bytes)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

// Both encoders share their search for the best block; what they write stays
// what they wrote before it was shared.
TEST(AdpcmEncoders, WriteTheSameBytesAsEver)
{
    // 100 whole blocks plus a last block of 20 frames.
    const int frames = 36 * 100 + 20;
    const std::vector<std::int16_t> in = encoderTestSignal(frames);
    std::vector<float> floats;
    for (std::int16_t sample : in) floats.push_back(sample / 32767.0f);
    Bytes engine, tool;
    // The two channels' blocks sit one after the other in the buffer, and each encoder fills both
    // halves before the buffer is appended.
    unsigned char block[2 * Daz::Adpcm::kChannelBlockBytes];
    for (int start = 0; start < frames; start += Daz::Adpcm::kBlockFrames) {
        const int count = std::min(Daz::Adpcm::kBlockFrames, frames - start);
        // The engine encodes count interleaved 16-bit frames of both channels at once; for the
        // 20-frame last block it still writes the full buffer.
        Daz::Adpcm::encodeBlock(in.data() + 2 * start, count, 2, block);
        engine.insert(engine.end(), block, block + sizeof block);
        for (int c = 0; c < 2; ++c) {
            // The tool encodes each channel on its own, from floats at stride 2 that are the same
            // integers divided by 32767, into that channel's half.
            encodeAdpcmChannel(floats.data() + 2 * start + c, 2, count,
                               block + c * Daz::Adpcm::kChannelBlockBytes);
        }
        tool.insert(tool.end(), block, block + sizeof block);
    }
    // The fixed hashes pin each encoder's exact bytes, so any change to the shared block search
    // that alters output fails here.
    EXPECT_EQ(fnv1a(engine), 0x0ab5fcbb60a20877ull);
    EXPECT_EQ(fnv1a(tool), 0xb06f18f996da6dd6ull);
}

} // namespace
