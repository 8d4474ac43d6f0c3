/*
 * Checks the background-music manager against rendered audio. Each test writes short tone tracks
 * through the fixture, drives Play, Stop, fades, ducks and mute, then moves time on with Run or
 * RunUntil. It then checks both the manager's reported state and the RMS level of the output in
 * 100 ms windows. The fixture counts every Stopped signal, so a missing or doubled stop shows as a
 * wrong count. Most fade tests also check that the engine's volume ramp returns to 40 ms once the
 * fade is over or the manager is gone.
 */
#include "ManagerFixture.h"

#include "audio/Sound.h"
#include "model/Random.h"

#include <cmath>
#include <functional>
#include <set>
#include <vector>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

using Sound::BgmCode;

// Every Rms check reads windows of this many frames, so window k covers k*100 to k*100+100 ms of a
// run; for example, 19*kWindow is 1900 to 2000 ms.
constexpr std::size_t kWindow = kRate / 10; // 100 ms of frames

class BgmManagerTest : public ManagerTest {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // Tests compare this count with the number of stops they expect, so a second Stopped for
        // the same track shows up as 2.
        QObject::connect(Bgm(), &Sound::CBgmManager::Stopped, [this] { ++stopped; });
    }

    static bool Sounding()
    {
        // True only when a current sound exists and the engine reports it playing; RunUntil uses
        // it to wait until loading has finished.
        return Bgm()->GetCurrentSound() != nullptr && Bgm()->GetCurrentSound()->isPlaying();
    }

    int stopped = 0;
};

// With fades off, a second Play emits the stop at once, before any time runs. The second check of
// stopped shows that loading the new track emits no further stop.
TEST_F(BgmManagerTest, PlayWhileATrackSoundsWithoutFadeStopsItOnceAndLoadsTheNewOneAtOnce)
{
    WriteTrack(Sound::BgmRelaxation);
    WriteTrack(Sound::BgmSubmarine);
    Bgm()->Play(Sound::BgmRelaxation);
    ASSERT_TRUE(RunUntil(Sounding));
    Bgm()->Play(Sound::BgmSubmarine);
    EXPECT_EQ(1, stopped);
    EXPECT_EQ(Sound::BgmSubmarine, Bgm()->GetCurrentId());
    EXPECT_NE(nullptr, Bgm()->GetCurrentSound());
    EXPECT_TRUE(Bgm()->IsLoading());
    EXPECT_FALSE(Bgm()->IsStopping());
    EXPECT_EQ(1, Daz::Sound::getCount());
    EXPECT_TRUE(RunUntil(Sounding));
    EXPECT_EQ(1, stopped);
}

// The Play at 298 starts a 2000 ms fade. The Play at 301 only replaces the track queued after it,
// so at 2000 ms the first sound is still current and no stop has come. out starts at the first
// Play, so its windows measure the fade.
TEST_F(BgmManagerTest, TwoPlaysDuringAFadeOutStartExactlyOneTrackTheNewestWhenTheFadeEnds)
{
    for (BgmCode code : {Sound::BgmRelaxation, Sound::BgmSubmarine, Sound::BgmBattlefrontSamba})
        WriteTrack(code);
    Bgm()->SetFadeOutEnabled(true);
    Bgm()->Play(Sound::BgmRelaxation);
    ASSERT_TRUE(RunUntil(Sounding));
    CkSound* first = Bgm()->GetCurrentSound();

    std::vector<float> out;
    const auto run = [&](int ms) {
        const std::vector<float> part = Run(ms);
        out.insert(out.end(), part.begin(), part.end());
    };
    Bgm()->Play(Sound::BgmSubmarine);
    EXPECT_TRUE(Bgm()->IsStopping());
    run(1000);
    Bgm()->Play(Sound::BgmBattlefrontSamba);
    run(1000);
    EXPECT_EQ(0, stopped);
    EXPECT_EQ(first, Bgm()->GetCurrentSound());
    // The fade takes its 2000 ms and 10 more.
    run(15);
    EXPECT_EQ(1, stopped);
    EXPECT_EQ(Sound::BgmBattlefrontSamba, Bgm()->GetCurrentId());
    EXPECT_EQ(1, Daz::Sound::getCount());
    EXPECT_TRUE(RunUntil(Sounding));
    EXPECT_EQ(1, stopped);
    // The old track faded: loud at the start of the fade, nearly gone at its end.
    EXPECT_LT(Rms(out, 19 * kWindow, kWindow), 0.1 * Rms(out, 0, kWindow));
    EXPECT_FLOAT_EQ(40.0f, CkGetVolumeRampMs());
}

// Case 11 going next to 0 shows that 11 is where PlayNext wraps. Case 10 going to 11 shows that 11
// is not skipped. PlayPrev from 0 stays at 0 instead of wrapping.
TEST_F(BgmManagerTest, PlayNextWrapsToZeroAndPlayPrevStopsAtZero)
{
    struct Case {
        std::uint32_t from;
        bool next;
        std::uint32_t to;
    };
    for (const Case& c : {Case{11, true, 0}, Case{0, false, 0}, Case{5, true, 6}, Case{5, false, 4},
                          Case{1, false, 0}, Case{10, true, 11}}) {
        SCOPED_TRACE(c.from);
        Bgm()->Stop();
        // Stop first, so each case starts with no current sound and only the id differs.
        Bgm()->SetCurrentId(static_cast<BgmCode>(c.from));
        c.next ? Bgm()->PlayNext() : Bgm()->PlayPrev();
        EXPECT_EQ(c.to, Bgm()->GetCurrentId());
    }
}

// A duck of 0.8 on a volume of 0.5 gives a mixer of 0.4. The second duck, begun at 200 ms, lasts
// to 700 ms. The first ends at 500 ms, but the level stays down while one duck is still pending.
// The checks at 695 and 705 ms bracket the end.
TEST_F(BgmManagerTest, TwoDucks200MsApartHoldTheMusicDownUntil700Ms)
{
    Bgm()->SetVolume(0.5f);
    Bgm()->ApplySideChain(500, 0.8f);
    EXPECT_FLOAT_EQ(0.4f, BgmMixer());
    Run(200);
    Bgm()->ApplySideChain(500, 0.8f);
    Run(300); // the first one ends
    EXPECT_FLOAT_EQ(0.4f, BgmMixer());
    EXPECT_EQ(1, Bgm()->GetPendingDucks());
    Run(195);
    EXPECT_FLOAT_EQ(0.4f, BgmMixer());
    Run(10);
    EXPECT_FLOAT_EQ(0.5f, BgmMixer());
    EXPECT_EQ(0, Bgm()->GetPendingDucks());
    EXPECT_FLOAT_EQ(0.5f, Bgm()->GetVolume());
}

// Muting sets the mixer to 0 even in the middle of a duck. When the duck ends at 500 ms it does
// not raise the level while muted. Unmuting restores the stored 0.5, not the ducked 0.4.
TEST_F(BgmManagerTest, MutedDuringADuckTheMusicStaysSilentWhenTheDuckEnds)
{
    Bgm()->SetVolume(0.5f);
    Bgm()->ApplySideChain(500, 0.8f);
    Run(100);
    Bgm()->SetMute(true);
    EXPECT_EQ(0.0f, BgmMixer());
    Run(500);
    EXPECT_EQ(0, Bgm()->GetPendingDucks());
    EXPECT_EQ(0.0f, BgmMixer());
    Bgm()->SetMute(false);
    EXPECT_FLOAT_EQ(0.5f, BgmMixer());
}

TEST_F(BgmManagerTest, ChangeMixerVolumeClampsAndLeavesTheStoredVolume)
{
    // The final check of GetVolume shows that the stored volume after this call is 0.5.
    Bgm()->SetVolume(50);
    // 250 is clamped to a mixer of 1.0, and -3 below is clamped to 0. Neither call changes the
    // stored volume, which SetMute(false) then applies again.
    Bgm()->ChangeMixerVolume(250);
    EXPECT_EQ(1.0f, BgmMixer());
    Bgm()->ChangeMixerVolume(-3);
    EXPECT_EQ(0.0f, BgmMixer());
    EXPECT_FLOAT_EQ(0.5f, Bgm()->GetVolume());
    Bgm()->SetMute(false);
    EXPECT_FLOAT_EQ(0.5f, BgmMixer());
}

// The fade-in rises from silence over its 2 s: the music starts at 0 and
// the mixer goes up behind the play with the ramp as long as the fade.
TEST_F(BgmManagerTest, AFadeInRisesSteadilyOverTwoSeconds)
{
    WriteTrack(Sound::BgmRelaxation, 1000, 0.5f);
    Bgm()->SetFadeInEnabled(true);
    Bgm()->SetLoopEnabled(true);
    Bgm()->Play(Sound::BgmRelaxation);
    // With looping on, the tone keeps sounding for the whole 2600 ms run.
    const std::vector<float> out = Run(2600);

    // Window 20 (2000 to 2100 ms) is just after the fade, taken as the full level.
    const double full = Rms(out, 20 * kWindow, kWindow);
    EXPECT_NEAR(full, SteadyRms(0.5), 0.01);
    EXPECT_LT(Rms(out, 0, kWindow), 0.1 * full);
    // The ramp is set so the tone's gain (0.7071 for a centred mono track)
    // is reached at the end of the fade; up to there it rises.
    for (std::size_t k = 1; k < 20; ++k) {
        const double before = Rms(out, (k - 1) * kWindow, kWindow);
        if (before < 0.97 * full) {
            EXPECT_GT(Rms(out, k * kWindow, kWindow), before + 0.005) << "window " << k;
        } else {
            EXPECT_NEAR(Rms(out, k * kWindow, kWindow), full, 0.005) << "window " << k;
        }
    }
    // Windows 12 and 17 are still under 95% and 97% of full, so the rise is spread over the whole
    // 2 s and does not finish early.
    EXPECT_LT(Rms(out, 12 * kWindow, kWindow), 0.95 * full);
    EXPECT_LT(Rms(out, 17 * kWindow, kWindow), 0.97 * full);
    // Once risen, the ramp is the engine's usual one again.
    EXPECT_FLOAT_EQ(40.0f, CkGetVolumeRampMs());
    EXPECT_EQ(1.0f, BgmMixer());
    EXPECT_NEAR(Rms(out, 25 * kWindow, kWindow), SteadyRms(0.5), 0.005);
}

TEST_F(BgmManagerTest, WithoutFadeInTheMusicIsFullFromItsStart)
{
    WriteTrack(Sound::BgmRelaxation, 1000, 0.5f);
    Bgm()->Play(Sound::BgmRelaxation);
    // Window 1 (100 to 200 ms) is already at the steady level.
    const std::vector<float> out = Run(300);
    EXPECT_NEAR(Rms(out, kWindow, kWindow), SteadyRms(0.5), 0.005);
}

TEST_F(BgmManagerTest, AVolumeSetDuringAFadeOutIsKeptAfterIt)
{
    WriteTrack(Sound::BgmRelaxation);
    Bgm()->SetFadeOutEnabled(true);
    Bgm()->Play(Sound::BgmRelaxation);
    ASSERT_TRUE(RunUntil(Sounding));
    Bgm()->Stop();
    Run(500);
    Bgm()->SetVolume(0.3f);
    // During a fade-out the mixer reads 0, so the new volume is stored but not yet applied. After
    // the 2100 ms total, the stop comes and 0.3 is applied.
    EXPECT_EQ(0.0f, BgmMixer()); // still fading out
    Run(1600);
    EXPECT_EQ(1, stopped);
    EXPECT_EQ(nullptr, Bgm()->GetCurrentSound());
    EXPECT_FLOAT_EQ(0.3f, Bgm()->GetVolume());
    EXPECT_FLOAT_EQ(0.3f, BgmMixer());
    EXPECT_FLOAT_EQ(40.0f, CkGetVolumeRampMs());
}

TEST_F(BgmManagerTest, AStreamThatFailsToLoadIsGivenUpWithOneWarning)
{
    // 64 bytes of 'x' are not a loadable stream. Play still sets a current sound at once, and
    // within 300 ms the manager drops it.
    WriteFile(Sound::CBgmFilePaths::GetInstance().Get(Sound::BgmRelaxation), Bytes(64, 'x'));
    Bgm()->Play(Sound::BgmRelaxation);
    ASSERT_NE(nullptr, Bgm()->GetCurrentSound());
    Run(300);
    EXPECT_FALSE(Bgm()->IsLoading());
    EXPECT_EQ(nullptr, Bgm()->GetCurrentSound());
    EXPECT_EQ(0, Daz::Sound::getCount());
    // The second 300 ms checks that the failure is not warned about again: there is still exactly
    // one message, and it names the track's file.
    Run(300);
    ASSERT_EQ(1u, QtMessages().size());
    EXPECT_NE(std::string::npos, QtMessages()[0].find("002_Relaxation.cks")) << QtMessages()[0];
    // The next track plays as usual.
    WriteTrack(Sound::BgmSubmarine);
    Bgm()->Play(Sound::BgmSubmarine);
    EXPECT_TRUE(RunUntil(Sounding));
}

TEST_F(BgmManagerTest, ALoopedTrackGoesOnAndAnUnloopedOneEndsAndStaysCurrent)
{
    // The track is 500 ms long, so window 13 (1300 to 1400 ms) of a 1500 ms run is loud only if
    // the track loops. Each pass ends with Stop, and both passes emit Stopped, including the one
    // whose track had already ended.
    WriteTrack(Sound::BgmRelaxation, 500);
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop);
        Bgm()->SetLoopEnabled(loop);
        Bgm()->Play(Sound::BgmRelaxation);
        const std::vector<float> out = Run(1500);
        EXPECT_EQ(loop, Rms(out, 13 * kWindow, kWindow) > SteadyRms(0.5) / 2);
        ASSERT_NE(nullptr, Bgm()->GetCurrentSound());
        EXPECT_EQ(loop ? -1 : 0, Bgm()->GetCurrentSound()->getLoopCount());
        Bgm()->Stop();
    }
    EXPECT_EQ(2, stopped);
}

TEST_F(BgmManagerTest, ARandomTrackComesFromTheGroupAndAnEmptyGroupKeepsTheCurrentOne)
{
    // A fixed seed keeps the draws repeatable. Forty draws from the battle group give only ids 1
    // and 5. An unknown type, 99, leaves the current id as it was.
    SeedRandom(7);
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 40; ++i) {
        Bgm()->SetIdAtRandom(Sound::BgmTypeBattle);
        seen.insert(Bgm()->GetCurrentId());
    }
    EXPECT_EQ((std::set<std::uint32_t>{1, 5}), seen);
    Bgm()->SetCurrentId(Sound::BgmWin);
    Bgm()->SetIdAtRandom(static_cast<Sound::BgmType>(99));
    EXPECT_EQ(Sound::BgmWin, Bgm()->GetCurrentId());
    seen.clear();
    for (int i = 0; i < 200; ++i) {
        Bgm()->SetIdAtRandom();
        seen.insert(Bgm()->GetCurrentId());
    }
    // In 200 draws with no group, nine distinct ids came up, from 1 to 9, so 0, 10 and 11 never
    // came up.
    EXPECT_EQ(9u, seen.size());
    EXPECT_EQ(1u, *seen.begin());
    EXPECT_EQ(9u, *seen.rbegin());
}

TEST_F(BgmManagerTest, AManagerGoneMidFadeGivesTheEngineItsUsualRampBack)
{
    WriteTrack(Sound::BgmRelaxation);
    Bgm()->SetFadeInEnabled(true);
    Bgm()->Play(Sound::BgmRelaxation);
    Run(200);
    // The fade's ramp: the tone's gain of 0.7071 moved in 2000 ms.
    EXPECT_NEAR(2000.0f / std::sqrt(0.5f), CkGetVolumeRampMs(), 1.0f);
    Sound::CBgmManager::DestroyInstance();
    EXPECT_FLOAT_EQ(40.0f, CkGetVolumeRampMs());
    EXPECT_EQ(0, Daz::Sound::getCount());
}

TEST_F(BgmManagerTest, AFadeOutLastsTheTimeAskedWhateverTheTracksGain)
{
    WriteTrack(Sound::BgmRelaxation, 1000, 0.5f);
    Bgm()->SetLoopEnabled(true);
    Bgm()->SetFadeOutEnabled(true);
    Bgm()->Play(Sound::BgmRelaxation);
    ASSERT_TRUE(RunUntil(Sounding));
    // Stopping while the looped tone is at its steady level means the fade starts from full.
    Run(300);
    Bgm()->Stop();
    const std::vector<float> out = Run(2100);
    const double start = Rms(out, 0, kWindow);
    ASSERT_GT(start, 0.1);
    // Three quarters through, a quarter of the level is left; at the end, none.
    EXPECT_NEAR(Rms(out, 15 * kWindow, kWindow), 0.22 * start, 0.08 * start);
    EXPECT_LT(Rms(out, 19 * kWindow, kWindow), 0.1 * start);
    EXPECT_EQ(1, stopped);
    EXPECT_FLOAT_EQ(40.0f, CkGetVolumeRampMs());
}

// Whether music is on, for a screen that would otherwise start its own: a
// track counts from its load to its end or its stop, and while it fades
// out only when another is to follow it.
TEST_F(BgmManagerTest, IsPlayingFromTheLoadToTheStopOrTheEndOfAOnceThroughTrack)
{
    WriteTrack(Sound::BgmRelaxation, 500);
    WriteTrack(Sound::BgmSubmarine, 500);
    WriteFile(Sound::CBgmFilePaths::GetInstance().Get(Sound::BgmLoss), Bytes(64, 'x'));
    const auto play = [this](bool isFadeIn, bool isFadeOut, bool isLoop) {
        Bgm()->SetFadeInEnabled(isFadeIn);
        Bgm()->SetFadeOutEnabled(isFadeOut);
        Bgm()->SetLoopEnabled(isLoop);
        Bgm()->Play(Sound::BgmRelaxation);
        return RunUntil(Sounding);
    };
    // A looped track, faded for 500 ms of its 2000 ms fade-out, so it is still stopping when the
    // lambda returns.
    const auto fadingOut = [this, play] {
        if (!play(false, true, true)) return false;
        Run(100);
        Bgm()->Stop();
        Run(500);
        return Bgm()->IsStopping();
    };
    struct Case {
        const char* state;
        // Brings the manager there; false when it did not get there.
        std::function<bool()> reach;
        bool isPlaying;
    };
    const std::vector<Case> cases = {
        {"no track", [] { return Bgm()->GetCurrentSound() == nullptr; }, false},
        {"loading",
         [] {
             Bgm()->Play(Sound::BgmRelaxation);
             return Bgm()->IsLoading();
         },
         true},
        {"fading in",
         [this, play] {
             if (!play(true, true, true)) return false;
             Run(100);
             // Only the fade's ramp is above 1000 ms; the usual ramp is 40 ms.
             return !Bgm()->IsLoading() && CkGetVolumeRampMs() > 1000.0f;
         },
         true},
        {"playing looped past the track's length",
         [this, play] {
             // 1200 ms is past the 500 ms track, so a loop must have taken place.
             if (!play(false, false, true)) return false;
             Run(1200);
             return Sounding();
         },
         true},
        {"stopped without a fade",
         [play] {
             if (!play(false, false, true)) return false;
             Bgm()->Stop();
             return Bgm()->GetCurrentSound() == nullptr;
         },
         false},
        {"fading out with nothing after it", fadingOut, false},
        {"fading out with another track to follow",
         [fadingOut] {
             if (!fadingOut()) return false;
             Bgm()->Play(Sound::BgmSubmarine);
             return Bgm()->IsStopping() && Bgm()->GetCurrentId() == Sound::BgmSubmarine;
         },
         true},
        {"the faded track gone and the next one loading",
         [this, fadingOut] {
             if (!fadingOut()) return false;
             Bgm()->Play(Sound::BgmSubmarine);
             return RunUntil([] { return !Bgm()->IsStopping(); }) && Bgm()->IsLoading();
         },
         true},
        {"a once-through track at its end",
         [this, play] {
             if (!play(false, false, false)) return false;
             return RunUntil([] { return !Sounding(); }) && Bgm()->GetCurrentSound() != nullptr;
         },
         false},
        {"a track that failed to load",
         [this] {
             // The junk file written at 530 makes this load fail.
             Bgm()->Play(Sound::BgmLoss);
             Run(300);
             return Bgm()->GetCurrentSound() == nullptr;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Each state from a new manager, with no flag left from the one before.
        Sound::CBgmManager::DestroyInstance();
        // reach returns false when the state was not reached. The ASSERT then reports a failed
        // setup instead of a wrong IsPlaying value.
        ASSERT_TRUE(c.reach());
        EXPECT_EQ(c.isPlaying, Bgm()->IsPlaying());
    }
}

} // namespace
