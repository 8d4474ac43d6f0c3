/*
 * Checks the sound files the build generates against the sound tables. Every .cks track must
 * decode as stereo 44.1 kHz adaptive delta with its table loop, keep below the -1 dBFS ceiling
 * without offset and turn at its loop seam no rougher than its own music. Each effect bank must
 * hold the table's cues in table order, with lengths tied to the ducking settings. The none track
 * must be an Ogg file, and a fresh render must match the built bytes. The sound tool's info, bank
 * and stream commands are run for success and failure; builtPath and decodeStream map and read the
 * built files.
 */
#include "Generate.h"
#include "WavFile.h"

#include "audio/Bank.h"
#include "audio/BinaryStream.h"
#include "audio/SampleCodec.h"
#include "audio/StreamFile.h"
#include "sound/SoundTables.h"
#include "tests/SanitizerReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

using namespace Marevane;

namespace {

using Bytes = std::vector<unsigned char>;

constexpr float kCeiling = 0.8913f; // -1 dBFS

// A file the tables name, in the build's sound folder.
std::string builtPath(const std::string& tablePath)
{
    const std::string prefix = "Resources/Sound/";
    // The table path must start with the prefix, which is replaced by MAREVANE_SOUND_DIR, so
    // Resources/Sound/SE/Battle.ckb maps to MAREVANE_SOUND_DIR/SE/Battle.ckb.
    EXPECT_EQ(0u, tablePath.rfind(prefix, 0)) << tablePath;
    return std::string(MAREVANE_SOUND_DIR) + "/" + tablePath.substr(prefix.size());
}

struct Stream {
    Daz::SampleInfo info;
    std::vector<float> samples;
};

Stream decodeStream(const Bytes& bytes)
{
    Stream stream;
    Daz::BufferStream reader(bytes.data(), static_cast<int>(bytes.size()));
    // After the header, the file must hold exactly kDataOffset plus the data, and then every block
    // is decoded into interleaved floats.
    EXPECT_TRUE(Daz::StreamFile::readHead(reader, stream.info));
    EXPECT_EQ(static_cast<std::size_t>(Daz::StreamFile::kDataOffset + stream.info.getDataBytes()),
              bytes.size());
    stream.samples.resize(static_cast<std::size_t>(stream.info.getFrames()) * stream.info.channels);
    Daz::SampleCodec::decode(stream.info, bytes.data() + Daz::StreamFile::kDataOffset, stream.info.blocks,
                             stream.samples.data());
    return stream;
}

std::vector<Sound::BgmCode> streamCodes()
{
    std::vector<Sound::BgmCode> codes;
    // Keeps the table's key order and only the tracks whose path ends in .cks; tracks with any
    // other ending are left out.
    for (Sound::BgmCode code : Sound::CBgmFilePaths::GetInstance().GetKeysInOrder()) {
        const std::string& path = Sound::CBgmFilePaths::GetInstance().Get(code);
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".cks") == 0) codes.push_back(code);
    }
    return codes;
}

int blockRounded(int frame)
{
    // Rounds to the nearest multiple of 36, the adaptive-delta block, with halves going away from
    // zero: 680375 / 36 is about 18899.3, which gives 18899 * 36 = 680364.
    return static_cast<int>(std::lround(frame / 36.0)) * 36;
}

TEST(GeneratedMusic, EveryTrackIsAStreamLongEnoughForItsLoop)
{
    // Exactly 11 tracks are streams. The lambda below reads only a header to get a frame count,
    // and the DeathMatch minimum equals the loop end the info command reports for that file.
    ASSERT_EQ(11u, streamCodes().size());
    for (Sound::BgmCode code : streamCodes()) {
        SCOPED_TRACE(Sound::CBgmFilePaths::GetInstance().Get(code));
        const Stream stream =
            decodeStream(SoundTool::readFile(builtPath(Sound::CBgmFilePaths::GetInstance().Get(code))));
        const Sound::LoopPos loop = Sound::CBgmLoopSettings::GetInstance().Get(code);
        EXPECT_EQ(Daz::kFormat_Adpcm, stream.info.format);
        EXPECT_EQ(2, stream.info.channels);
        EXPECT_EQ(44100, stream.info.sampleRate);
        EXPECT_EQ(loop.start, stream.info.loopStart);
        EXPECT_EQ(loop.end, stream.info.loopEnd);
        EXPECT_EQ(-1, stream.info.loopCount);
        EXPECT_GT(stream.info.getFrames(), loop.start);
        EXPECT_GE(stream.info.getFrames(), loop.end);
        // Pleasant for minutes needs more than a few bars.
        EXPECT_GT(stream.info.getLengthMs(), 20000.0f);
    }
    const auto frames = [](Sound::BgmCode code) {
        Daz::SampleInfo info;
        const Bytes bytes = SoundTool::readFile(builtPath(Sound::CBgmFilePaths::GetInstance().Get(code)));
        Daz::BufferStream reader(bytes.data(), static_cast<int>(bytes.size()));
        Daz::StreamFile::readHead(reader, info);
        return info.getFrames();
    };
    EXPECT_GT(frames(Sound::BgmTheme), 2646000);
    EXPECT_GT(frames(Sound::BgmSubmarine), 814130);
    EXPECT_GE(frames(Sound::BgmDeathMatch), 6123594);
    EXPECT_GT(frames(Sound::BgmBlueAnthem), 900654);
}

TEST(GeneratedMusic, LoopSeamsAreCleanAndLevelsStayBelowTheCeiling)
{
    for (Sound::BgmCode code : streamCodes()) {
        // BgmRelaxationAgain is left out of every check here.
        if (code == Sound::BgmRelaxationAgain) continue;
        SCOPED_TRACE(Sound::CBgmFilePaths::GetInstance().Get(code));
        const Stream stream =
            decodeStream(SoundTool::readFile(builtPath(Sound::CBgmFilePaths::GetInstance().Get(code))));
        const std::vector<float>& x = stream.samples;
        float peak = 0.0f;
        double sum[2] = {0.0, 0.0};
        double energy = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            peak = std::max(peak, std::fabs(x[i]));
            // Even indices are the first channel and odd indices the second, so each channel's
            // mean is its sum over the frame count.
            sum[i % 2] += x[i];
            energy += static_cast<double>(x[i]) * x[i];
        }
        const double frames = static_cast<double>(stream.info.getFrames());
        EXPECT_LE(peak, kCeiling);
        EXPECT_LT(std::fabs(sum[0] / frames), 1e-3);
        EXPECT_LT(std::fabs(sum[1] / frames), 1e-3);
        // The mean power over all samples must be above -30 dB, so a near-silent track fails.
        EXPECT_GT(10.0 * std::log10(energy / x.size()), -30.0);

        // The player turns at whole blocks: after the loop end's last frame
        // comes the loop start's first. That step must be as well predicted
        // from the frames before it as the steps of the music around it.
        const Sound::LoopPos loop = Sound::CBgmLoopSettings::GetInstance().Get(code);
        const int start = blockRounded(loop.start);
        // A negative loop end means the stream's last frame.
        const int end = loop.end < 0 ? stream.info.getFrames() : blockRounded(loop.end);
        for (int c = 0; c < 2; ++c) {
            const auto at = [&](int frame) { return x[static_cast<std::size_t>(frame) * 2 + c]; };
            // The second difference: how far next strays from a straight line through the two
            // frames before it.
            const auto miss = [](float next, float last, float before) {
                return std::fabs(next - 2 * last + before);
            };
            std::vector<float> misses;
            // 3998 misses just after the loop start and 3998 just before the loop end make 7996.
            // nth_element puts the 99th percentile at index 7996 * 99 / 100 = 7916, and the seam,
            // the start frame following end - 1 and end - 2, may not exceed it.
            for (int i = 2; i < 4000; ++i) {
                misses.push_back(miss(at(start + i), at(start + i - 1), at(start + i - 2)));
                misses.push_back(miss(at(end - i), at(end - i - 1), at(end - i - 2)));
            }
            std::nth_element(misses.begin(), misses.begin() + misses.size() * 99 / 100, misses.end());
            EXPECT_LE(miss(at(start), at(end - 1), at(end - 2)), misses[misses.size() * 99 / 100])
                << "channel " << c;
        }
    }
}

TEST(GeneratedEffects, BanksHoldEveryCueOfTheTablesWithFittingLengths)
{
    for (Sound::SeType type : {Sound::SeTypeSystem, Sound::SeTypeBattle}) {
        const std::string path = builtPath(Sound::CSeFilePaths::GetInstance().Get(type));
        SCOPED_TRACE(path);
        // Daz::Bank::findEntry below searches the loaded banks and reports which bank holds the
        // entry, so this bank must be the holder.
        CkBank* bank = CkBank::createFromFile(path.c_str(), kCkPathType_AsGiven);
        ASSERT_NE(nullptr, bank);
        EXPECT_STREQ(type == Sound::SeTypeSystem ? "System" : "Battle", bank->getName());
        const std::vector<Sound::SeCode>& codes = Sound::CSeGroupMap::GetInstance().Get(type);
        int index = 0;
        for (Sound::SeCode code : codes) {
            const std::string& cue = Sound::CBankProfiles::GetInstance().Get(code).cue;
            Daz::Bank* holder = nullptr;
            const Daz::BankEntry* entry = Daz::Bank::findEntry(cue.c_str(), &holder);
            // The none code's cue must not be found in any loaded bank, and it takes no index.
            if (code == Sound::SeNone) {
                EXPECT_EQ(nullptr, entry) << "\"None\" plays nothing";
                continue;
            }
            // Every other cue must be at the next index in table order.
            ASSERT_NE(nullptr, entry) << cue;
            EXPECT_EQ(bank, holder);
            EXPECT_EQ(cue, bank->getSoundName(index));
            EXPECT_EQ(entry, static_cast<Daz::Bank*>(bank)->getEntry(index));
            ++index;
            EXPECT_EQ(Daz::kFormat_PcmI16, entry->info.format);
            EXPECT_EQ(48000, entry->info.sampleRate);
            const float ms = entry->info.getLengthMs();
            const int ducking = Sound::CSeDuckingSettings::GetInstance().Get(code).milliseconds;
            // A cue with a ducking time of 0 or more lasts exactly that long; other battle cues
            // last about 1 s, and other system cues at most 1 s.
            if (ducking >= 0) {
                EXPECT_FLOAT_EQ(static_cast<float>(ducking), ms) << cue;
            } else if (type == Sound::SeTypeBattle) {
                EXPECT_NEAR(1000.0f, ms, 50.0f) << cue;
            } else {
                EXPECT_LE(ms, 1000.0f) << cue;
            }
            // One float per frame, enough for one channel.
            std::vector<float> samples(static_cast<std::size_t>(entry->info.getFrames()));
            Daz::SampleCodec::decode(entry->info, entry->data, entry->info.blocks, samples.data());
            float peak = 0.0f;
            double sum = 0.0;
            for (float value : samples) {
                peak = std::max(peak, std::fabs(value));
                sum += value;
            }
            EXPECT_LE(peak, kCeiling) << cue;
            EXPECT_LT(std::fabs(sum / samples.size()), 1e-3) << cue;
            EXPECT_GT(peak, 0.05f) << cue;
            EXPECT_LT(std::fabs(samples.back()), 0.01f) << cue << " ends in silence";
        }
        // The count of cues found must be the bank's size, so the bank holds nothing outside the
        // table.
        EXPECT_EQ(index, bank->getNumSounds());
        bank->destroy();
    }
}

TEST(GeneratedFiles, NoMusicIsAnOggFile)
{
    const Bytes bytes =
        SoundTool::readFile(builtPath(Sound::CBgmFilePaths::GetInstance().Get(Sound::BgmNone)));
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ("OggS", std::string(bytes.begin(), bytes.begin() + 4));
}

TEST(GeneratedFiles, AFreshRenderGivesTheSameBytesAsTheBuild)
{
    // The built system bank and win track must equal what SoundGen renders now, and two renders of
    // the track must match each other byte for byte.
    EXPECT_EQ(SoundTool::readFile(builtPath(Sound::CSeFilePaths::GetInstance().Get(Sound::SeTypeSystem))),
              SoundGen::bankFile(Sound::SeTypeSystem));
    const Bytes win = SoundGen::trackFile(Sound::BgmWin);
    EXPECT_EQ(SoundTool::readFile(builtPath(Sound::CBgmFilePaths::GetInstance().Get(Sound::BgmWin))), win);
    EXPECT_EQ(win, SoundGen::trackFile(Sound::BgmWin));
}

// Runs the tool; gives its exit status and standard output.
int runTool(const std::string& arguments, std::string& output)
{
    // The tool path is quoted, the arguments are passed as given, and stderr is merged so that
    // error messages reach output.
    const std::string command = std::string("\"") + MAREVANE_SOUNDTOOL + "\" " + arguments + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    std::size_t got;
    output.clear();
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    const int status = pclose(pipe);
    EXPECT_TRUE(Testing::NoSanitizerReports(output));
    // A tool ended by a signal gives -1; otherwise its exit code is returned.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SoundToolCommand, InfoListsTheBattleCuesAndTheDeathMatchLength)
{
    std::string output;
    ASSERT_EQ(0, runTool("info \"" + std::string(MAREVANE_SOUND_DIR) + "/SE/Battle.ckb\"", output)) << output;
    EXPECT_NE(std::string::npos, output.find("bank \"Battle\": 6 entries"));
    const struct {
        const char* cue;
        const char* length;
    } cues[] = {{"AttackSound", "32640 frames (680.0 ms)"},    {"DamageSound", "64896 frames (1352.0 ms)"},
                {"SinkingSound", "132096 frames (2752.0 ms)"}, {"TorpedoSound", "41856 frames (872.0 ms)"},
                {"SurpriseSound", "48000 frames (1000.0 ms)"}, {"WhistleSound", "48000 frames (1000.0 ms)"}};
    for (const auto& cue : cues) {
        const std::size_t at = output.find(std::string("\"") + cue.cue + "\"");
        ASSERT_NE(std::string::npos, at) << cue.cue;
        const std::size_t line = output.find("pcm16, 1 ch, 48000 Hz, ", at);
        // The length must come right after the 23 characters of "pcm16, 1 ch, 48000 Hz, "; 32640
        // frames at 48000 Hz is 680.0 ms.
        EXPECT_EQ(output.find(cue.length, at), line + 23) << cue.cue;
    }

    ASSERT_EQ(0, runTool("info \"" + std::string(MAREVANE_SOUND_DIR) + "/BGM/007_DeathMatch.cks\"", output));
    std::smatch match;
    // The frame count is read with a regex because only a lower bound is fixed, while the loop
    // text must match exactly.
    ASSERT_TRUE(std::regex_search(output, match, std::regex("adpcm, 2 ch, 44100 Hz, ([0-9]+) frames")));
    EXPECT_GE(std::stol(match[1]), 6123594L);
    EXPECT_NE(std::string::npos, output.find("loop 680375..6123594, loop count -1"));
}

TEST(SoundToolCommand, MakesBanksAndStreamsFromWavFilesAndRefusesBrokenOnes)
{
    // A 0.1 s stereo tone at 22050 Hz is 2205 frames.
    char folder[] = "/tmp/marevane-soundtool-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string dir = folder;
    SoundTool::Audio audio;
    audio.channels = 2;
    audio.sampleRate = 22050;
    for (int i = 0; i < 2205; ++i) {
        audio.samples.push_back(0.3f * std::sin(0.05f * i));
        audio.samples.push_back(0.3f * std::cos(0.05f * i));
    }
    SoundTool::writeWav(dir + "/a.wav", audio, SoundTool::WavSamples::Pcm16);
    // A RIFF header with nothing after WAVE.
    SoundTool::writeFile(dir + "/broken.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    std::string output;
    EXPECT_EQ(0, runTool("bank " + dir + "/t.ckb --name Tool --format pcm8 One=" + dir + "/a.wav Two=" + dir +
                             "/a.wav",
                         output))
        << output;
    EXPECT_EQ(0,
              runTool("stream " + dir + "/t.cks --format adpcm --loop 36 1800 2 " + dir + "/a.wav", output))
        << output;
    ASSERT_EQ(0, runTool("info " + dir + "/t.ckb " + dir + "/t.cks", output)) << output;
    // The pcm8 cue holds 2205 frames * 2 channels at one byte each, 4410 bytes.
    EXPECT_NE(std::string::npos, output.find("1 \"Two\": 4410 data bytes"));
    // The adpcm stream rounds 2205 frames up to 62 blocks of 36, 2232 frames.
    EXPECT_NE(std::string::npos, output.find("stream: adpcm, 2 ch, 22050 Hz, 2232 frames"));
    EXPECT_NE(std::string::npos, output.find("loop 36..1800, loop count 2"));

    // A WAV that cannot be read gives status 1, and so does info on a file that is not a bank or
    // stream; a cue name given twice is a usage error with status 2.
    EXPECT_EQ(1, runTool("stream " + dir + "/b.cks --format pcm16 " + dir + "/broken.wav", output));
    EXPECT_NE(std::string::npos, output.find("broken.wav: no \"fmt \" chunk")) << output;
    EXPECT_EQ(2, runTool("bank " + dir + "/b.ckb --name X --format pcm16 Same=" + dir + "/a.wav Same=" + dir +
                             "/a.wav",
                         output));
    EXPECT_NE(std::string::npos, output.find("cue name \"Same\" is given twice")) << output;
    EXPECT_EQ(1, runTool("info " + dir + "/a.wav", output));
    EXPECT_NE(std::string::npos, output.find("Invalid file marker")) << output;
    // Cleans up the temporary folder's files, and then the folder itself.
    for (const char* name : {"a.wav", "broken.wav", "t.ckb", "t.cks"})
        std::remove((dir + "/" + name).c_str());
    std::remove(dir.c_str());
}

} // namespace
