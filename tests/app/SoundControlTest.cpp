// The game's sound control on the real sound managers (the engine on the
// dummy output, so nothing is heard) and the generated banks and music.
#include "app/SoundControl.h"
#include "app/GameControl.h"
#include "app/MainWindow.h"
#include "audio/CkMixer.h"
#include "audio/EngineGraph.h"
#include "audio/GraphOutput.h"
#include "sound/BgmManager.h"
#include "sound/SeManager.h"
#include "sound/SoundManager.h"
#include "tests/app/AppTestSupport.h"
#include "tests/gui/ItemsTestSupport.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

using namespace Marevane;

namespace {

class SoundControlTest : public Testing::AppTest {
  protected:
    void SetUp() override
    {
        // SetUp runs the base setup first; TearDown undoes the steps in the reverse order.
        AppTest::SetUp();
        // The tables' paths start with Resources/Sound/.
        Sound::CSoundManager::SetFileFolder(
            std::filesystem::path(MAREVANE_SOUND_DIR).parent_path().parent_path().string());
    }
    void TearDown() override
    {
        // The control is destroyed before the sound folder is cleared and before the base
        // teardown, the reverse of the order SetUp used.
        control.reset();
        Sound::CSoundManager::SetFileFolder("");
        AppTest::TearDown();
    }

    // Because the ASSERT sits in a void helper, a failure ends only Start, and the calling test
    // goes on with its next line.
    void Start()
    {
        control = CreateSoundControl();
        control->Start();
        ASSERT_TRUE(Sound::CSoundManager::GetInstance()->IsEngineRunning());
    }

    // The managers are looked up on every call, not kept, because Stop ends their instances, as
    // the Stop test checks.
    static Sound::CBgmManager* Bgm() { return Sound::CBgmManager::GetInstance(); }
    static Sound::CSeManager* Se() { return Sound::CSeManager::GetInstance(); }

    std::unique_ptr<CSoundControl> control;
};

// Traced through the settings: Sound 0 gives a master volume of 0, and BGM 30 gives 0.3. SE 140
// gives an effect volume of 1.0, held at full. The SE mute zeroes the effect mixer but leaves that
// volume at 1.0.
TEST_F(SoundControlTest, TheManagersStartWithTheVolumesAndMutesOfTheSettings)
{
    CSystemConfig& settings = CSystemConfig::GetInstance();
    settings.Sound = 0;
    settings.BGM = 30;
    settings.SE = 140;
    settings.MuteSE = true;
    Start();
    EXPECT_EQ(0.0f, CkMixer::masterMixer()->getVolume());
    EXPECT_FLOAT_EQ(0.3f, Bgm()->GetMixer()->getVolume());
    EXPECT_FLOAT_EQ(1.0f, Se()->GetVolume());
    EXPECT_EQ(0.0f, Se()->GetMixer()->getVolume());
}

// The recorder collects only the codes that reach the items' own player. While the managers run,
// an effect goes to the effect manager and the recorder stays empty. After Stop, the same call
// lands in the recorder.
TEST_F(SoundControlTest, StopTearsTheManagersDownAndGivesTheItemsTheirPlayerBack)
{
    Testing::SoundRecorder recorder;
    Start();
    control->LoadSe(Sound::SeTypeSystem);
    PlaySoundEffect(Sound::SeDefaultPointed);
    EXPECT_EQ(Sound::SeDefaultPointed, Se()->GetLastId());
    EXPECT_TRUE(Se()->IsPlaying(Sound::SeDefaultPointed));
    EXPECT_TRUE(recorder.Codes().empty());

    control->Stop();
    EXPECT_FALSE(Sound::CSeManager::HasInstance());
    EXPECT_FALSE(Sound::CBgmManager::HasInstance());
    EXPECT_FALSE(Sound::CSoundManager::HasInstance());
    PlaySoundEffect(Sound::SeDefaultSelected);
    EXPECT_EQ(std::vector<Sound::SeCode>{Sound::SeDefaultSelected}, recorder.Codes());
    // Stopped, the control does nothing and builds nothing again.
    control->PlaySe(Sound::SeDefaultSelected, true);
    control->PlayBgm(Sound::BgmTheme);
    control->SetMasterVolume(50);
    // One check on the sound manager covers all four calls. Any of them rebuilding the managers
    // would bring its instance back.
    EXPECT_FALSE(Sound::CSoundManager::HasInstance());
}

TEST_F(SoundControlTest, TheSoundMenuReachesTheManagers)
{
    // With SE at 60, switching effects back on must restore 0.6, the settings value, not full
    // volume.
    CSystemConfig::GetInstance().SE = 60;
    Start();
    CMainWindow window(control.get());
    const auto action = [&window](const char* name) { return window.FindAction(QString::fromLatin1(name)); };

    // Each action toggles, so its second trigger undoes the first.
    action("actionBgm")->trigger();
    EXPECT_TRUE(Bgm()->IsMute());
    EXPECT_EQ(0.0f, Bgm()->GetMixer()->getVolume());
    action("actionBgm")->trigger();
    EXPECT_FALSE(Bgm()->IsMute());
    EXPECT_FLOAT_EQ(0.8f, Bgm()->GetMixer()->getVolume());

    action("actionSe")->trigger();
    EXPECT_EQ(0.0f, Se()->GetMixer()->getVolume());
    action("actionSe")->trigger();
    EXPECT_FLOAT_EQ(0.6f, Se()->GetMixer()->getVolume()); // back, not left silent

    action("actionMute")->trigger();
    EXPECT_EQ(0.0f, CkMixer::masterMixer()->getVolume());
    action("actionMute")->trigger();
    EXPECT_EQ(1.0f, CkMixer::masterMixer()->getVolume());
}

TEST_F(SoundControlTest, TheTitleThemeLoadsOnceAndKeepsPlayingWhenTheTitleComesBack)
{
    Start();
    control->PlayBgm(Sound::BgmTheme);
    CkSound* theme = Bgm()->GetCurrentSound();
    ASSERT_NE(nullptr, theme);
    EXPECT_EQ(Sound::BgmTheme, Bgm()->GetCurrentId());
    // Asking for the music already playing keeps the same sound object, so nothing is loaded
    // twice.
    control->PlayBgm(Sound::BgmTheme);
    EXPECT_EQ(theme, Bgm()->GetCurrentSound());
    // Still loading, it has nothing to fade: it goes at once.
    control->StopBgm();
    EXPECT_EQ(nullptr, Bgm()->GetCurrentSound());
}

TEST_F(SoundControlTest, TheMusicThatClosesABattlePlaysOnceWithoutFades)
{
    Start();
    control->PlayBgm(Sound::BgmTheme);
    EXPECT_TRUE(Bgm()->IsLoopEnabled());
    // Win follows Loss's place in the loop without a fade, so each code replaces the one before it
    // directly.
    for (const Sound::BgmCode code : {Sound::BgmWin, Sound::BgmLoss}) {
        control->PlayBgmOnce(code);
        EXPECT_EQ(code, Bgm()->GetCurrentId());
        EXPECT_NE(nullptr, Bgm()->GetCurrentSound());
        EXPECT_FALSE(Bgm()->IsFadeInEnabled());
        EXPECT_FALSE(Bgm()->IsFadeOutEnabled());
        EXPECT_FALSE(Bgm()->IsLoopEnabled());
    }
    // The next screen's music fades and loops again.
    control->PlayBgm(Sound::BgmTheme);
    EXPECT_TRUE(Bgm()->IsFadeInEnabled());
    EXPECT_TRUE(Bgm()->IsLoopEnabled());
}

TEST_F(SoundControlTest, TheMusicCountsAsPlayingFromItsPlayToItsStop)
{
    // A control that was never started reports no music.
    EXPECT_FALSE(CreateSoundControl()->IsBgmPlaying());
    Start();
    EXPECT_FALSE(control->IsBgmPlaying());
    control->PlayBgm(Sound::BgmTheme);
    EXPECT_TRUE(control->IsBgmPlaying());
    // Still loading, it goes at once.
    control->StopBgm();
    EXPECT_FALSE(control->IsBgmPlaying());
}

TEST_F(SoundControlTest, GameControlTearsTheSoundDownWithItself)
{
    {
        // Constructing the game control brings the sound managers up. Leaving the block must take
        // them down, the master mixer included.
        CGameControl game;
        EXPECT_TRUE(Sound::CSoundManager::HasInstance());
        EXPECT_TRUE(Sound::CSeManager::HasInstance());
    }
    EXPECT_FALSE(Sound::CSoundManager::HasInstance());
    EXPECT_EQ(nullptr, CkMixer::masterMixer());
}

TEST_F(SoundControlTest, WithTheDummyOutputTheGameStillRendersACaptureInStepWithTheClock)
{
    ASSERT_EQ("dummy", qEnvironmentVariable("MAREVANE_AUDIO_OUTPUT"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("capture.f32"));
    qputenv("MAREVANE_AUDIO_CAPTURE", path.toLocal8Bit());
    // The destructor removes the capture variable on every exit from the test, a failed ASSERT
    // included.
    struct Unset {
        ~Unset() { qunsetenv("MAREVANE_AUDIO_CAPTURE"); }
    } unset;
    QElapsedTimer wallClock;
    wallClock.start();
    Start();
    control->LoadSe(Sound::SeTypeSystem);
    control->PlaySe(Sound::SeDefaultSelected, false);
    const Daz::GraphOutput* output = Daz::EngineGraph::get()->getOutput();
    const int blockFrames = output->getBlockFrames();
    // A fifth of a second rendered holds the effect's start.
    ASSERT_TRUE(Testing::WaitUntil([output, blockFrames] {
        // 48000 / 5 = 9600 frames, a fifth of a second at 48 000 frames per second.
        return output->getBlockCount() * blockFrames >= 48000 / 5;
    })) << output->getBlockCount()
        << " blocks rendered";
    control->Stop();
    const qint64 elapsedMs = wallClock.elapsed();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The capture holds raw floats. A trailing partial float is dropped by the integer division.
    std::vector<float> samples(static_cast<std::size_t>(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    // The samples are counted two to a frame, so half the float count is the number of frames.
    ASSERT_GE(samples.size() / 2, static_cast<std::size_t>(48000 / 5));
    // Rendered as time passes, not ahead of it.
    EXPECT_LE(static_cast<qint64>(samples.size() / 2), elapsedMs * 48 + blockFrames);
    float peak = 0.0f;
    for (float sample : samples) peak = std::max(peak, std::fabs(sample));
    // A peak above 0.01 shows the effect really reached the capture, not just silence.
    EXPECT_GT(peak, 0.01f);
}

} // namespace
