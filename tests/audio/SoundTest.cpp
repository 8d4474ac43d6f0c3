/*
 * Exercises the engine's sound objects through their public factories and the fixture's render
 * helpers. It covers stream and bank creation with their error logs, pan and pitch, volume,
 * chaining, pausing, seeking, 3D gain, virtual stops and deferred deletion. Sample data is written
 * as marker ramps in which each frame holds its own 1-based index, so a rendered left value scaled
 * back to 16 bits names the source frame it came from. Streams need refill() before their length
 * or readiness shows, and CkUpdate() between steps lets queued state changes take effect.
 */
#include "audio/BankSound.h"
#include "audio/CkCustomStream.h"
#include "audio/CkEffectBus.h"
#include "audio/CkMixer.h"
#include "audio/Deletable.h"
#include "audio/EffectBus.h"
#include "audio/Pan.h"
#include "audio/StreamSound.h"

#include "SoundFixture.h"

#include <functional>

using namespace Daz;

namespace {

// Builds bank and stream files in the fixture's folder from marked samples. This lets tests check
// which frames came out, and in what order.
class SoundTest : public SoundFixture {
  protected:
    // A bank "Bank" of mono 48 kHz marked samples named by their lengths.
    CkBank* loadBank(const std::vector<std::pair<std::string, int>>& samples, int channels = 1)
    {
        // Every sample's bytes go into data before any entry is made, because entries keep
        // pointers into data and a later push_back could reallocate and leave them dangling.
        std::vector<Bytes> data;
        std::vector<BankSample> entries;
        for (const auto& sample : samples) {
            std::vector<std::int16_t> frames;
            // Each marker is repeated once per channel, so the frames of a stereo sample are
            // interleaved with the same value on both sides.
            for (std::int16_t m : markers(sample.second))
                for (int c = 0; c < channels; ++c) frames.push_back(m);
            data.push_back(pcm16Bytes(frames));
        }
        for (std::size_t i = 0; i < samples.size(); ++i)
            entries.push_back({samples[i].first.c_str(),
                               SampleCodec::makeInfo(kFormat_PcmI16, channels, 48000, samples[i].second),
                               data[i].data(), static_cast<std::uint32_t>(data[i].size())});
        // The counter gives each bank a fresh file name, so several loadBank calls in one test do
        // not overwrite each other, although every bank carries the internal name "Bank".
        const std::string path =
            folder.write("bank" + std::to_string(++m_banks) + ".ckb", bankBytes("Bank", entries));
        return CkBank::createFromFile(path.c_str(), kCkPathType_AsGiven);
    }

    // A marked mono 48 kHz stream file of `frames` frames.
    std::string writeStream(const std::string& name, int frames, int first = 1)
    {
        // Markers are shifted so the first frame holds `first`: with first 1001 and 200 frames,
        // the values run 1001..1200.
        std::vector<std::int16_t> samples = markers(frames);
        for (std::int16_t& s : samples) s = static_cast<std::int16_t>(s + first - 1);
        const Bytes data = pcm16Bytes(samples);
        return folder.write(
            name, streamBytes(SampleCodec::makeInfo(kFormat_PcmI16, 1, 48000, frames), data.data()));
    }

    // Inclusive range, so frames(1, 3) is {1, 2, 3}; it is empty when from is greater than to.
    static std::vector<int> frames(int from, int to)
    {
        std::vector<int> out;
        for (int f = from; f <= to; ++f) out.push_back(f);
        return out;
    }

    // Counts the banks this fixture has written; it is used only to make file names unique.
    int m_banks = 0;
};

TEST_F(SoundTest, StreamFactoryChecksTheFileAndChoosesByExtension)
{
    const std::string cks = writeStream("music.cks", 100);
    // Ten filler bytes sit in front of the embedded stream, so it starts at offset 10 and packSize
    // is 10 plus the inner stream's size.
    Bytes embedded(10, 'J');
    const Bytes inner =
        streamBytes(SampleCodec::makeInfo(kFormat_PcmI16, 1, 48000, 4), pcm16Bytes(markers(4)).data());
    embedded.insert(embedded.end(), inner.begin(), inner.end());
    const std::string pack = folder.write("pack.bin", embedded);
    const int packSize = static_cast<int>(embedded.size());
    const std::string upper =
        folder.write("MUSIC.CKS", streamBytes(SampleCodec::makeInfo(kFormat_PcmI16, 1, 48000, 4),
                                              pcm16Bytes(markers(4)).data()));
    // Only the extension matters for these cases: the zero bytes are never parsed, because
    // creation gives up or warns first.
    const std::string ogg = folder.write("music.OGG", Bytes(100, 0));
    const std::string wav = folder.write("music.wav", Bytes(100, 0));
    // This path is never written, so opening it must fail.
    const std::string missing = folder.file("none.cks");

    struct Case {
        const char* name;
        std::function<CkSound*()> create;
        // Any other value is the length the sound must report after refill().
        int length; // -2: no sound
        std::vector<LogLine> lines;
    };
    // Worked cases: a length of 0 reads to the end of the file; an offset equal to packSize leaves
    // no bytes; offset 10 with length packSize - 9 ends one byte past the file. The "cks"
    // extension matches in any case, Ogg needs lower case, and .wav yields null with no log.
    const Case cases[] = {
        {"the path's extension", [&] { return CkSound::createFromStream(cks.c_str(), 0); }, 100, {}},
        {"upper-case cks", [&] { return CkSound::createFromStream(upper.c_str(), 0); }, 4, {}},
        {"embedded with its extension",
         [&] { return CkSound::createFromStream(pack.c_str(), 0, 10, packSize - 10, "cks"); },
         4,
         {}},
        {"embedded to the end of the file",
         [&] { return CkSound::createFromStream(pack.c_str(), 0, 10, 0, "CKS"); },
         4,
         {}},
        {"embedded without an extension",
         [&] { return CkSound::createFromStream(pack.c_str(), 0, 10, 0); },
         -2,
         {{kCkLog_Error, "File extension must be specified for embedded stream file \"" + pack + "\""}}},
        {"missing file",
         [&] { return CkSound::createFromStream(missing.c_str(), 0); },
         -2,
         {{kCkLog_Error, "Stream file \"" + missing + "\" could not be opened"}}},
        {"offset at the size",
         [&] { return CkSound::createFromStream(pack.c_str(), 0, packSize, 0, "cks"); },
         -2,
         {{kCkLog_Error,
           "Invalid offset " + std::to_string(packSize) + " for stream file \"" + pack + "\""}}},
        {"negative offset",
         [&] { return CkSound::createFromStream(pack.c_str(), 0, -1, 0, "cks"); },
         -2,
         {{kCkLog_Error, "Invalid offset -1 for stream file \"" + pack + "\""}}},
        {"length past the end",
         [&] { return CkSound::createFromStream(pack.c_str(), 0, 10, packSize - 9, "cks"); },
         -2,
         {{kCkLog_Error,
           "Invalid length " + std::to_string(packSize - 9) + " for stream file \"" + pack + "\""}}},
        {"upper-case ogg",
         [&] { return CkSound::createFromStream(ogg.c_str(), 0); },
         -2,
         {{kCkLog_Warning,
           "Stream file \"" + ogg +
               "\" has the extension \"OGG\"; Ogg Vorbis streams need \"ogg\" in lower case"}}},
        {"another extension", [&] { return CkSound::createFromStream(wav.c_str(), 0); }, -2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared for each case so that only the lines this case produced are compared.
        log.lines().clear();
        CkSound* sound = c.create();
        EXPECT_EQ(c.lines, log.lines());
        if (c.length == -2) {
            EXPECT_EQ(nullptr, sound);
            continue;
        }
        ASSERT_NE(nullptr, sound);
        // A stream's length reads -1 until its buffer has been filled.
        EXPECT_EQ(-1, sound->getLength());
        refill();
        EXPECT_EQ(c.length, sound->getLength());
        sound->destroy();
    }
}

TEST_F(SoundTest, BankFactoryFindsSamplesInTheGivenBankOrInAny)
{
    CkBank* first = loadBank({{"A", 10}, {"Shared", 20}});
    CkBank* second = loadBank({{"Shared", 30}});
    ASSERT_TRUE(first && second);
    // With no bank given, the sample is taken from the most recently loaded bank holding that
    // name, which here is the 30-frame "Shared".
    CkSound* newest = CkSound::createFromBank(nullptr, "Shared");
    CkSound* own = CkSound::createFromBank(first, "Shared");
    ASSERT_TRUE(newest && own);
    EXPECT_EQ(30, newest->getLength());
    EXPECT_EQ(20, own->getLength());
    // Each bank counts the sounds made from it: one each, so the sum is 2.
    EXPECT_EQ(2, static_cast<Bank*>(first)->getSoundCount() + static_cast<Bank*>(second)->getSoundCount());
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(nullptr, CkSound::createFromBank(second, "A"));
    // Names match case-sensitively, so "a" is not found although "A" exists in the first bank.
    EXPECT_EQ(nullptr, CkSound::createFromBank(nullptr, "a"));
    EXPECT_EQ((std::vector<LogLine>{{kCkLog_Error, "Could not find sample \"A\""},
                                    {kCkLog_Error, "Could not find sample \"a\""}}),
              log.lines());
    own->destroy();
    // Destroying the sound takes the first bank's count back from 1 to 0.
    EXPECT_EQ(0, static_cast<Bank*>(first)->getSoundCount());
}

TEST_F(SoundTest, PlayingABufferingStreamWaitsForItOnce)
{
    CkSound* sound = CkSound::createFromStream(writeStream("s.cks", 500).c_str(), 0);
    ASSERT_NE(nullptr, sound);
    EXPECT_FALSE(sound->isReady());
    // Playing a stream that is not ready is deferred: it neither starts nor becomes ready yet.
    playAtUnitGain(sound);
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_FALSE(sound->isReady());
    // Two updates while waiting still log the info line only once.
    CkUpdate();
    CkUpdate();
    EXPECT_EQ((std::vector<LogLine>{{kCkLog_Info, "sound is not ready; will delay until it is"}}),
              log.lines());

    // Once data is buffered, the next update starts the deferred play.
    refill();
    CkUpdate();
    EXPECT_TRUE(sound->isReady());
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_EQ(frames(1, 500), playOut(sound));
    // The wait produced no further log lines.
    EXPECT_EQ(1u, log.lines().size());
}

TEST_F(SoundTest, PanAndMatrixFollowThePanRules)
{
    loadBank({{"Mono", 10}});
    loadBank({{"Stereo", 10}}, 2);
    CkSound* mono = CkSound::createFromBank(nullptr, "Mono");
    CkSound* stereo = CkSound::createFromBank(nullptr, "Stereo");
    ASSERT_TRUE(mono && stereo);

    // Pan is clamped to [-1, 1].
    mono->setPan(2.0f);
    EXPECT_EQ(1.0f, mono->getPan());
    mono->setPan(-7.0f);
    EXPECT_EQ(-1.0f, mono->getPan());
    for (CkSound* sound : {mono, stereo}) {
        const bool isStereo = sound == stereo;
        for (float pan : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) {
            SCOPED_TRACE(std::to_string(pan) + (isStereo ? " stereo" : " mono"));
            float gains[4];
            Pan::toGains(pan, isStereo, gains);
            sound->setPan(pan);
            float ll, lr, rl, rr;
            sound->getPanMatrix(ll, lr, rl, rr);
            // The matrix reads gains in the order 0, 2, 1, 3, so getPanMatrix's lr and rl come
            // from gains[2] and gains[1].
            EXPECT_EQ((std::vector<float>{gains[0], gains[2], gains[1], gains[3]}),
                      (std::vector<float>{ll, lr, rl, rr}));
            // The matrix read back as a pan.
            sound->setPanMatrix(ll, lr, rl, rr);
            // Converting the matrix back to a pan is only approximate, hence the 1e-4 tolerance.
            EXPECT_NEAR(pan, sound->getPan(), 1e-4);
        }
        // Setting a pan after a matrix restores the exact value.
        sound->setPan(0.3f);
        EXPECT_EQ(0.3f, sound->getPan());
    }
    // Left out = L ll + R rl: a stereo sound with its channels swapped.
    stereo->setPanMatrix(0.0f, 1.0f, 1.0f, 0.0f);
    float gains[4];
    static_cast<Sound*>(stereo)->getOutputGains(gains);
    EXPECT_EQ((std::vector<float>{0.0f, 1.0f, 1.0f, 0.0f}), std::vector<float>(gains, gains + 4));
}

TEST_F(SoundTest, PitchShiftIsSpeedInHalftonesAndSpeedScalesTheRate)
{
    loadBank({{"S", 480}});
    CkSound* sound = CkSound::createFromBank(nullptr, "S");
    // One octave of 12 halftones doubles the speed, and -12 halves it.
    sound->setPitchShift(12.0f);
    EXPECT_EQ(2.0f, sound->getSpeed());
    EXPECT_EQ(12.0f, sound->getPitchShift());
    sound->setPitchShift(-12.0f);
    EXPECT_EQ(0.5f, sound->getSpeed());
    // setSpeed replaces the speed that the pitch shift set.
    sound->setSpeed(2.0f);
    playAtUnitGain(sound);
    // Twice the speed: 480 frames end within the first 240 output frames.
    pump();
    // isPlaying shows the end only after the update that processes the stop.
    CkUpdate();
    EXPECT_FALSE(sound->isPlaying());
}

TEST_F(SoundTest, VolumeAndPanComeFromTheSampleInfoUnlessSet)
{
    SampleInfo info = SampleCodec::makeInfo(kFormat_PcmI16, 1, 48000, 4);
    // Raw sample-info values: volume is divided by 65535 and pan by 32767, so these read back as
    // about 0.50001 and -0.50002.
    info.volume = 32768;
    info.pan = -16384;
    const Bytes data = pcm16Bytes(markers(4));
    // The 8 bytes are 4 mono frames of 2 bytes each.
    CkBank* bank = CkBank::createFromFile(
        folder.write("v.ckb", bankBytes("V", {{"Quiet", info, data.data(), 8}})).c_str(),
        kCkPathType_AsGiven);
    ASSERT_NE(nullptr, bank);
    CkSound* fromFile = CkSound::createFromBank(bank, "Quiet");
    CkSound* ownVolume = CkSound::createFromBank(bank, "Quiet");
    // An explicit volume overrides only the volume; the pan still comes from the file, as the
    // later check shows.
    ownVolume->setVolume(0.25f);
    CkUpdate();
    EXPECT_FLOAT_EQ(32768.0f / 65535.0f, fromFile->getVolume());
    EXPECT_FLOAT_EQ(-16384.0f / 32767.0f, fromFile->getPan());
    EXPECT_EQ(0.25f, ownVolume->getVolume());
    EXPECT_FLOAT_EQ(-16384.0f / 32767.0f, ownVolume->getPan());

    CkMixer* se = CkMixer::createNamed("SE");
    fromFile->setMixer(se);
    se->setVolume(0.5f);
    // Mixed volume is the mixer's volume times the sound's: 0.5 × 32768/65535, about 0.25.
    EXPECT_FLOAT_EQ(0.5f * 32768.0f / 65535.0f, fromFile->getMixedVolume());
    fromFile->destroy();
    se->destroy();
}

TEST_F(SoundTest, AChainedSoundStartsRightAfterTheEndWithoutAGap)
{
    loadBank({{"First", 300}});
    CkSound* first = CkSound::createFromBank(nullptr, "First");
    CkSound* second = CkSound::createFromStream(writeStream("second.cks", 200, 1001).c_str(), 0);
    CkSound* third = CkSound::createFromStream(writeStream("third.cks", 100, 2001).c_str(), 0);
    // The streams are filled before they are chained and played, so the chain has data the moment
    // it reaches them.
    refill();
    first->setNextSound(second);
    second->setNextSound(third);
    EXPECT_EQ(second, first->getNextSound());
    // Unit left-to-left gain for the chained streams keeps their left output equal to their
    // markers.
    for (CkSound* sound : {second, third}) sound->setPanMatrix(1.0f, 0.0f, 0.0f, 1.0f);
    playAtUnitGain(first);

    // Expected order is 1..300, then 1001..1200, then 2001..2100: 600 frames with no gap.
    std::vector<int> expected = frames(1, 300);
    for (int f : frames(1001, 1200)) expected.push_back(f);
    for (int f : frames(2001, 2100)) expected.push_back(f);
    std::vector<int> left;
    for (int block = 0; block < 6; ++block) {
        refill();
        CkUpdate();
        // The second sound started inside block 1 and plays through block 2.
        if (block == 2) {
            EXPECT_TRUE(second->isPlaying());
        }
        const std::vector<float> out = pump();
        for (std::size_t i = 0; i < out.size(); i += 2)
            left.push_back(static_cast<int>(std::lround(out[i] * 32767.0f)));
    }
    // Both vectors are padded to 610 values, so the 10 frames after the chain must be silent
    // zeros, and a short render shows up as zeros where markers are expected.
    left.resize(expected.size() + 10);
    expected.resize(expected.size() + 10);
    EXPECT_EQ(expected, left);
    CkUpdate();
    EXPECT_FALSE(first->isPlaying());
    EXPECT_FALSE(third->isPlaying());
    EXPECT_EQ(std::vector<LogLine>{}, log.lines());

    // Destroying a sound takes it out of every chain.
    second->destroy();
    EXPECT_EQ(nullptr, first->getNextSound());
}

// A custom stream whose frames each hold their 1-based index on every channel. It hands out at
// most 7 frames per read, so the engine has to call read repeatedly to fill a buffer.
class FakeStream : public CkCustomStream {
  public:
    FakeStream(int channels, int rate, int frames) : m_channels(channels), m_rate(rate), m_frames(frames) {}
    void init() override {}
    bool isFailed() const override { return false; }
    int getChannels() const override { return m_channels; }
    int getSampleRate() const override { return m_rate; }
    int getLength() const override { return m_frames; }
    // Marks its frames, and hands out at most 7 at a time.
    int read(short* buffer, int frames) override
    {
        // For example, at position 296 of 300, a request for 10 frames gives 7 and then, on the
        // next call, 4.
        int n = frames < 7 ? frames : 7;
        if (n > m_frames - m_pos) n = m_frames - m_pos;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < m_channels; ++c)
                buffer[i * m_channels + c] = static_cast<short>(m_pos + i + 1);
        m_pos += n;
        return n;
    }
    bool isAtEnd() const override { return m_pos >= m_frames; }
    void setPlayPosition(int frame) override { m_pos = frame; }
    int getPlayPosition() const override { return m_pos; }

  private:
    int m_channels;
    int m_rate;
    int m_frames;
    int m_pos = 0;
};

TEST_F(SoundTest, CustomStreamsAreCheckedAndPlayed)
{
    struct Case {
        int channels;
        int rate;
        const char* line;
    };
    // Channel counts must be 1 or 2, and rates must lie from 1 to 48000.
    const Case cases[] = {
        {3, 48000, "Custom stream has 3 channels; streams must have 1 or 2."},
        {0, 48000, "Custom stream has 0 channels; streams must have 1 or 2."},
        {1, 48001, "Custom stream has illegal sample rate (48001); must be between 1 and 48000"},
        {2, 0, "Custom stream has illegal sample rate (0); must be between 1 and 48000"},
    };
    for (const Case& c : cases) {
        log.lines().clear();
        // Creation still returns a sound; a bad format shows only after refill, as a failed state
        // and one error line.
        CkSound* sound = CustomStreamSound::create(new FakeStream(c.channels, c.rate, 10));
        refill();
        EXPECT_TRUE(sound->isFailed());
        EXPECT_EQ((std::vector<LogLine>{{kCkLog_Error, c.line}}), log.lines());
        sound->destroy();
    }

    log.lines().clear();
    CkSound* custom = CustomStreamSound::create(new FakeStream(1, 48000, 300));
    refill();
    EXPECT_EQ(300, custom->getLength());
    playAtUnitGain(custom);
    // The 7-frame reads still deliver all 300 frames, in order.
    EXPECT_EQ(frames(1, 300), playOut(custom));
    // Chaining works only between bank sounds and the engine's own streams; the link is made all the same.
    loadBank({{"S", 10}});
    CkSound* bankSound = CkSound::createFromBank(nullptr, "S");
    bankSound->setNextSound(custom);
    EXPECT_EQ(custom, bankSound->getNextSound());
    EXPECT_EQ((std::vector<LogLine>{
                  {kCkLog_Error,
                   "setNextSound() does not work with streams in formats other than .cks or Ogg Vorbis."}}),
              log.lines());
}

TEST_F(SoundTest, PausingKeepsThePlaceAndResumingGoesOnFromIt)
{
    loadBank({{"S", 1000}});
    CkSound* sound = CkSound::createFromBank(nullptr, "S");
    CkMixer* se = CkMixer::createNamed("SE");
    sound->setMixer(se);
    playAtUnitGain(sound);
    // Part of the sound is collected here; the rest is appended after the pauses, so the two parts
    // must join without a lost or repeated frame.
    std::vector<int> left = playOut(sound, 1);
    sound->setPaused(true);
    EXPECT_TRUE(sound->isPaused());
    // A paused sound still counts as playing.
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_TRUE(playOut(sound, 2).empty());
    sound->setPaused(false);
    se->setPaused(true);
    // Pausing the mixer reaches the sound through its mixed pause state, while its own pause flag
    // stays false.
    EXPECT_TRUE(sound->getMixedPauseState());
    EXPECT_FALSE(sound->isPaused());
    EXPECT_TRUE(playOut(sound, 2).empty());
    se->setPaused(false);
    for (int f : playOut(sound)) left.push_back(f);
    EXPECT_EQ(frames(1, 1000), left);
    sound->destroy();
    se->destroy();
}

TEST_F(SoundTest, AReplayRightAfterTheEndIsNotEndedByTheLateReport)
{
    loadBank({{"S", 100}});
    CkSound* sound = CkSound::createFromBank(nullptr, "S");
    playAtUnitGain(sound);
    pump(); // plays to the end; the node reports the stop of play 1
    // The replay is issued before the update that handles the stale stop report from play 1, and
    // it must still play all 100 frames.
    sound->play();
    CkUpdate();
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_EQ(frames(1, 100), playOut(sound));
    EXPECT_FALSE(sound->isPlaying());
}

TEST_F(SoundTest, PlayPositionsSeekBankSoundsAtOnceAndStreamsOnceTheyCan)
{
    loadBank({{"S", 1000}});
    CkSound* bankSound = CkSound::createFromBank(nullptr, "S");
    bankSound->setPlayPositionMs(10.0f); // 480 frames at 48 kHz
    playAtUnitGain(bankSound);
    // Position 480 is zero-based, so the first frame heard holds marker 481.
    EXPECT_EQ(frames(481, 1000), playOut(bankSound));

    CkSound* stream = CkSound::createFromStream(writeStream("s.cks", 1000).c_str(), 0);
    // A seek on a stream that is not yet buffered is held back: the position reads 0 until refill
    // and update apply it.
    stream->setPlayPosition(700);
    EXPECT_EQ(0, stream->getPlayPosition());
    refill();
    CkUpdate();
    playAtUnitGain(stream);
    EXPECT_EQ(frames(701, 1000), playOut(stream));

    // Loop points stay while a stream plays.
    playAtUnitGain(stream);
    refill();
    CkUpdate();
    ASSERT_TRUE(stream->isPlaying());
    log.lines().clear();
    stream->setLoop(10, 20);
    int start, end;
    stream->getLoop(start, end);
    // The loop is left at its previous values of 0 and -1 because the sound is playing.
    EXPECT_EQ(0, start);
    EXPECT_EQ(-1, end);
    EXPECT_EQ((std::vector<LogLine>{{kCkLog_Error, "Can't set loop points on a playing stream"}}),
              log.lines());
}

TEST_F(SoundTest, DestroyingABankStopsItsSoundsAndTheyPlayNoMore)
{
    // "Long" lasts a full second at 48 kHz, so it is still playing after one pump.
    CkBank* bank = loadBank({{"Long", 48000}, {"Short", 10}});
    CkSound* playing = CkSound::createFromBank(bank, "Long");
    CkSound* idle = CkSound::createFromBank(bank, "Short");
    loadBank({{"Other", 10}});
    CkSound* before = CkSound::createFromBank(nullptr, "Other");
    // The chain crosses banks: a sound of another bank links to one of the bank about to be
    // destroyed.
    before->setNextSound(idle);
    playAtUnitGain(playing);
    pump();
    CkUpdate();
    ASSERT_TRUE(playing->isPlaying());

    log.lines().clear();
    bank->destroy();
    EXPECT_EQ((std::vector<LogLine>{{kCkLog_Error, "Stopping sound; bank has been unloaded"}}), log.lines());
    // A sound of another bank no longer chains to one whose memory is gone.
    EXPECT_EQ(nullptr, before->getNextSound());
    // The render side lets go of the bank memory before it is freed.
    pump();
    CkUpdate();
    EXPECT_FALSE(playing->isPlaying());
    // No object is left waiting in the deletion list.
    EXPECT_EQ(0, DeletionList::getCount());

    log.lines().clear();
    idle->play();
    EXPECT_EQ((std::vector<LogLine>{{kCkLog_Error, "Could not play sound; bank has been unloaded"}}),
              log.lines());
    EXPECT_FALSE(idle->isPlaying());
    // The length stays readable after the bank is gone.
    EXPECT_EQ(10, idle->getLength());

    // Nor is it chained to afresh: it would start in freed memory when the first one ends.
    // The link it would have replaced is undone all the same.
    CkSound* replaced = CkSound::createFromBank(nullptr, "Other");
    // A link is set first, so that the failing call below can be seen to undo it.
    before->setNextSound(replaced);
    log.lines().clear();
    before->setNextSound(idle);
    EXPECT_EQ((std::vector<LogLine>{{kCkLog_Error, "Could not set next sound; bank has been unloaded"}}),
              log.lines());
    EXPECT_EQ(nullptr, before->getNextSound());
    playAtUnitGain(before);
    // "before" plays only its own 10 frames and chains to nothing.
    EXPECT_EQ(frames(1, 10), playOut(before));
    EXPECT_FALSE(idle->isPlaying());
    EXPECT_FALSE(replaced->isPlaying());
}

TEST_F(SoundTest, ADestroyedSoundIsDeletedOnceTheRenderSideLetsGo)
{
    loadBank({{"S", 48000}});
    CkSound* sound = CkSound::createFromBank(nullptr, "S");
    CkEffectBus* bus = CkEffectBus::createEffectBus();
    sound->setEffectBus(bus);
    playAtUnitGain(sound);
    pump();
    CkUpdate();
    // The node pointer is taken while the sound is alive, to check where the node's output is
    // routed.
    const auto* node = &static_cast<GraphSound*>(sound)->getNode();
    EXPECT_EQ(static_cast<EffectBus*>(bus)->getInputNode(), node->getOutputMix());
    // Without a bus the node feeds the graph root.
    sound->setEffectBus(nullptr);
    pump();
    EXPECT_EQ(EngineGraph::get(), node->getOutputMix());
    // The bus is reattached so that destroy must also take the sound out of the bus's members.
    sound->setEffectBus(bus);

    const int sounds = Sound::getCount();
    sound->destroy();
    EXPECT_EQ(sounds - 1, Sound::getCount());
    EXPECT_EQ(nullptr, static_cast<EffectBus*>(bus)->getFirstMember());
    pump();
    CkUpdate();
    // After the render side has run, the destroyed sound's node no longer holds anything in the
    // deletion list.
    EXPECT_EQ(0, DeletionList::getCount());
    bus->destroy();
}

// Fake time in nanoseconds; it starts at 1 and advances only when the test adds to it.
std::int64_t g_fakeNs = 1;
std::int64_t fakeClock()
{
    return g_fakeNs;
}

TEST_F(SoundTest, ThreeDimensionalSoundsFadeWithDistanceAndFarOnesStopWhenTheirTimeRunsOut)
{
    // With the fake clock installed, virtual-sound timing depends only on g_fakeNs.
    EngineClock::set(&fakeClock);
    loadBank({{"S", 48000}});
    CkSound* sound = CkSound::createFromBank(nullptr, "S");
    auto* sound3d = static_cast<Sound*>(sound);
    sound->set3dEnabled(true);
    struct Case {
        float x, y, z;
        float gain;
        bool isVirtual;
    };
    // Distances of 0.5 and 1 give full gain; 100, whether straight ahead or at (0, 60, 80), gives
    // 0 and makes the sound virtual; 10 falls on the curve and stays audible.
    const Case cases[] = {
        {0.0f, 0.0f, 0.5f, 1.0f, false},  {0.0f, 0.0f, 1.0f, 1.0f, false},  {0.0f, 0.0f, 100.0f, 0.0f, true},
        {0.0f, 60.0f, 80.0f, 0.0f, true}, {0.0f, 0.0f, 10.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        sound->set3dPosition(c.x, c.y, c.z);
        sound->play();
        if (c.z == 10.0f) {
            // The inverse square curve from 1 at distance 1 to 0 at 100.
            const double a = -1.0 / (1.0 / 10000.0 - 1.0);
            EXPECT_NEAR(a / 100.0 + 1.0 - a, sound3d->get3dGain(), 1e-6);
        } else {
            EXPECT_EQ(c.gain, sound3d->get3dGain());
        }
        EXPECT_EQ(c.isVirtual, sound->isVirtual());
    }
    // Straight ahead there is no side; to the side there is all of it.
    sound->set3dPosition(0.0f, 0.0f, 5.0f);
    CkUpdate();
    EXPECT_EQ(0.0f, sound3d->get3dPan());
    sound->set3dPosition(5.0f, 0.0f, 0.0f);
    CkUpdate();
    EXPECT_NEAR(1.0f, std::fabs(sound3d->get3dPan()), 1e-6);

    // A virtual sound of 1 s, its last half looped twice more, plays on for 2 s.
    sound->setLoop(24000, -1);
    sound->setLoopCount(2);
    sound->set3dPosition(0.0f, 0.0f, 200.0f);
    sound->play();
    ASSERT_TRUE(sound->isVirtual());
    // 2000 ms is the whole 48000 frames (1 s) plus two more passes of the 24000-frame loop (0.5 s
    // each).
    EXPECT_FLOAT_EQ(2000.0f, sound3d->getVirtualStopMs());
    // At 1999 ms the virtual sound is still running; 2 ms later, at 2001 ms, it has stopped.
    g_fakeNs += 1999000000;
    CkUpdate();
    EXPECT_TRUE(sound->isPlaying());
    g_fakeNs += 2000000;
    CkUpdate();
    EXPECT_FALSE(sound->isPlaying());
}

// A .cks of stereo 16-bit frames at 48 kHz comes out of the engine as its
// samples at the stereo centre gains of 0.5: no resampling, no rounding.
TEST_F(SoundTest, AStereoStreamRendersItsSamplesAtTheCentreGains)
{
    std::vector<std::int16_t> samples;
    // A fixed-seed linear congruential sequence gives the same noise on every run; each sample is
    // the top 16 bits of the 32-bit state.
    std::uint32_t seed = 12345;
    // That is 9600 values, or 4800 stereo frames.
    for (int i = 0; i < 2 * 4800; ++i) {
        seed = seed * 1664525u + 1013904223u;
        samples.push_back(static_cast<std::int16_t>(seed >> 16));
    }
    const Bytes data = pcm16Bytes(samples);
    const std::string path = folder.write(
        "noise.cks", streamBytes(SampleCodec::makeInfo(kFormat_PcmI16, 2, 48000, 4800), data.data()));
    CkSound* sound = CkSound::createFromStream(path.c_str(), 0);
    refill();
    sound->play();
    std::vector<float> out;
    // Enough blocks are rendered to cover all samples plus trailing output, which the size check
    // confirms.
    for (int block = 0; block < 21; ++block) {
        refill();
        CkUpdate();
        const std::vector<float> part = pump();
        out.insert(out.end(), part.begin(), part.end());
    }
    ASSERT_GE(out.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Exact float equality holds because there is no resampling: sample × kFromI16 × 0.5.
        ASSERT_EQ(static_cast<float>(samples[i]) * Pcm::kFromI16 * 0.5f, out[i]) << i;
    }
    // The first value after the stream's end is silence.
    EXPECT_EQ(0.0f, out[samples.size()]);
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
