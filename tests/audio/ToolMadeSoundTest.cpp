// Banks and streams made by our sound tool and the generator, played by the engine.
#if defined(MAREVANE_SOUNDTOOL) && defined(MAREVANE_SOUND_DIR)

#include "SoundFixture.h"
#include "tests/SanitizerReports.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

using namespace Daz;

namespace {

const std::string kSoundDir = MAREVANE_SOUND_DIR;

// Reads the whole file into memory. If the file cannot be opened, the iterator starts at end and
// the result is empty, so the size checks that follow fail instead of reading past the end.
Bytes readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator stop the line being parsed as a function
    // declaration.
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Runs a command line and gives its exit status; its output is kept in
// `log` and must hold no sanitizer report.
int run(const std::string& command, const std::string& log)
{
    // Both stdout and stderr go to the log file so the sanitizer check can read them. The status
    // is std::system's own value, which is 0 when the command succeeds.
    const int status = std::system((command + " >" + log + " 2>&1").c_str());
    EXPECT_TRUE(Marevane::Testing::NoSanitizerReportsIn(log));
    return status;
}

// The 16-bit samples of a PCM WAV file, interleaved.
std::vector<std::int16_t> wavSamples(const Bytes& wav)
{
    std::vector<std::int16_t> samples;
    // RIFF chunks start at offset 12, after the "RIFF" tag, its size and "WAVE". Each chunk has an
    // 8-byte header: a 4-byte id, then a little-endian size.
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        const std::uint32_t size = LittleEndian::u32(&wav[at + 4]);
        if (std::equal(wav.begin() + static_cast<long>(at), wav.begin() + static_cast<long>(at) + 4,
                       "data")) {
            // The loop stops at whichever comes first, the declared chunk size or the end of the
            // file. A truncated data chunk gives only the samples that are present, and an odd
            // trailing byte is dropped.
            for (std::size_t i = at + 8; i + 2 <= at + 8 + size && i + 2 <= wav.size(); i += 2)
                samples.push_back(LittleEndian::i16(&wav[i]));
            break;
        }
        // Chunks are padded to an even length, so a chunk of size 17 moves the cursor by 8 + 17 +
        // 1 = 26 bytes.
        at += 8 + size + (size & 1);
    }
    return samples;
}

using ToolMadeSoundTest = SoundFixture;

TEST_F(ToolMadeSoundTest, TheGeneratedBanksLoadAndTheirCuesAreFoundByNameAndIndex)
{
    // The number of sounds in each bank must equal the number of cues listed, so an extra or
    // missing cue fails the bank.
    const std::map<std::string, std::vector<std::string>> banks = {
        {"SE/Battle.ckb",
         {"AttackSound", "DamageSound", "SinkingSound", "TorpedoSound", "SurpriseSound", "WhistleSound"}},
        {"SE/System.ckb",
         {"SystemDefaultSelected", "SystemDefaultPointed", "SystemDefaultCanceled", "SystemTitleSelected",
          "SystemTitleSubSelected", "SystemNextStep", "SystemWindowOpened", "SystemTimer",
          "SystemAlarmTimer"}},
    };
    for (const auto& entry : banks) {
        SCOPED_TRACE(entry.first);
        CkBank* bank = CkBank::createFromFile((kSoundDir + "/" + entry.first).c_str(), kCkPathType_AsGiven);
        ASSERT_NE(nullptr, bank);
        ASSERT_EQ(static_cast<int>(entry.second.size()), bank->getNumSounds());
        std::vector<std::string> names;
        for (int i = 0; i < bank->getNumSounds(); ++i) names.push_back(bank->getSoundName(i));
        for (const std::string& cue : entry.second) {
            SCOPED_TRACE(cue);
            EXPECT_NE(names.end(), std::find(names.begin(), names.end(), cue));
            // The cue is looked up by its name alone; no bank is passed.
            CkSound* sound = CkSound::createFromBank(nullptr, cue.c_str());
            ASSERT_NE(nullptr, sound);
            EXPECT_GT(sound->getLength(), 0);
            EXPECT_GT(sound->getSampleRate(), 0);
            // It plays to its end.
            sound->play();
            // Block 0 always runs, even before isPlaying reports anything. The 2000-block cap
            // makes a sound that never ends fail the test instead of hanging it.
            for (int block = 0; block < 2000 && (block == 0 || sound->isPlaying()); ++block) {
                pump();
                CkUpdate();
            }
            EXPECT_FALSE(sound->isPlaying());
            sound->destroy();
        }
    }
    // No load or play in any bank may have logged a line.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ToolMadeSoundTest, TheGeneratedMusicOpensWithItsLengthsAndLoops)
{
    std::vector<std::string> files;
    // If the folder is missing, the list stays empty and the count check fails. Names starting
    // with '.' are skipped, which covers "." and "..".
    if (DIR* dir = opendir((kSoundDir + "/BGM").c_str())) {
        while (dirent* item = readdir(dir))
            if (item->d_name[0] != '.') files.push_back(item->d_name);
        closedir(dir);
    }
    ASSERT_EQ(11u, files.size());
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        CkSound* sound = CkSound::createFromStream((kSoundDir + "/BGM/" + name).c_str(), kCkPathType_AsGiven);
        ASSERT_NE(nullptr, sound);
        refill();
        CkUpdate();
        EXPECT_FALSE(sound->isFailed());
        EXPECT_GT(sound->getLength(), 0);
        EXPECT_GE(sound->getChannels(), 1);
        // One file is checked in detail: its loop span and loop count must match these values, and
        // its length must reach at least the loop end.
        if (name == "007_DeathMatch.cks") {
            EXPECT_GE(sound->getLength(), 6123594);
            int start, end;
            sound->getLoop(start, end);
            EXPECT_EQ(680375, start);
            EXPECT_EQ(6123594, end);
            EXPECT_EQ(-1, sound->getLoopCount());
        }
        sound->destroy();
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ToolMadeSoundTest, PatchedGeneratedBanksFailCleanly)
{
    const Bytes valid = readBytes(kSoundDir + "/SE/Battle.ckb");
    // The file must be large enough that every offset patched below falls inside it.
    ASSERT_GT(valid.size(), 16u + BankImage::kRecordBytes + BankImage::kEntryBytes);
    constexpr int kInfo = 16 + BankImage::kRecordBytes + 32;
    // Each helper returns a closure, so a patch is only applied later, to its own copy.
    const auto put32 = [](int at, std::uint32_t v) {
        return [=](Bytes& b) { LittleEndian::put32(&b[at], v); };
    };
    const auto put16 = [](int at, std::uint16_t v) {
        return [=](Bytes& b) { LittleEndian::put16(&b[at], v); };
    };
    const auto put8 = [](int at, unsigned char v) { return [=](Bytes& b) { b[at] = v; }; };
    // Each patch changes a single field, except the last, which removes the final byte so the file
    // is truncated.
    const std::function<void(Bytes&)> patches[] = {
        put32(16 + 40, 0xffffffffu),
        put32(16 + 40, 0x7fffffffu),
        put16(kInfo + 8, 0),
        put16(kInfo + 10, 0),
        put32(kInfo + 4, 0x7fffffffu),
        put8(kInfo + 1, 3),
        put8(kInfo, 9),
        put16(kInfo + 2, 0),
        put32(kInfo + 28, 0xffffff00u),
        [](Bytes& b) { b.resize(b.size() - 1); },
    };
    int index = 0;
    for (const auto& patch : patches) {
        SCOPED_TRACE(index++);
        // Each patch starts from a fresh copy of the valid bytes, so patches never build on each
        // other.
        Bytes bytes = valid;
        patch(bytes);
        const std::string path = folder.write("patched.ckb", bytes);
        // The log is cleared before each attempt so the count of exactly two lines applies to this
        // file alone. The second of those lines must be the generic error.
        log.lines().clear();
        EXPECT_EQ(nullptr, CkBank::createFromFile(path.c_str(), kCkPathType_AsGiven));
        ASSERT_EQ(2u, log.lines().size());
        EXPECT_EQ((LogLine{kCkLog_Error, "Bank from file \"" + path + "\" could not be processed"}),
                  log.lines()[1]);
    }
}

// A .cks the tool made from a WAV comes out of the engine as the WAV's
// samples at the stereo centre gains of 0.5. The tool reads a 16-bit sample x
// as x / 32768 and writes it back scaled by 32767, which gives x again only
// below half scale, so the tones stay there.
TEST_F(ToolMadeSoundTest, AStreamMadeFromAWavRendersTheWavSampleForSample)
{
    const std::string wav = folder.file("in.wav");
    const std::string cks = folder.file("out.cks");
    // sox writes 0.25 s of 16-bit stereo at 48000 Hz: 12000 frames, which is 24000 interleaved
    // samples.
    ASSERT_EQ(0, run("sox -n -r 48000 -c 2 -b 16 " + wav + " synth 0.25 sine 440 sine 660 vol 0.45",
                     folder.file("sox.txt")))
        << "sox is missing: install sox (tools/install-deps)";
    ASSERT_EQ(0, run(std::string(MAREVANE_SOUNDTOOL) + " stream " + cks + " --format pcm16 " + wav,
                     folder.file("tool.txt")));
    const std::vector<std::int16_t> samples = wavSamples(readBytes(wav));
    ASSERT_EQ(2u * 12000u, samples.size());
    // A peak above 12000 shows the tones are well above silence.
    EXPECT_GT(*std::max_element(samples.begin(), samples.end()), 12000);

    CkSound* sound = CkSound::createFromStream(cks.c_str(), kCkPathType_AsGiven);
    ASSERT_NE(nullptr, sound);
    refill();
    sound->play();
    std::vector<float> out;
    // 51 pumped blocks must yield more output than the 24000 samples; the assertion after the loop
    // checks this.
    for (int block = 0; block < 51; ++block) {
        refill();
        CkUpdate();
        const std::vector<float> part = pump();
        out.insert(out.end(), part.begin(), part.end());
    }
    ASSERT_GT(out.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(static_cast<float>(samples[i]) * Pcm::kFromI16 * 0.5f, out[i]) << i;
    // The first sample after the stream ends must be silence.
    EXPECT_EQ(0.0f, out[samples.size()]);
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_TRUE(log.lines().empty());
}

} // namespace

#endif
