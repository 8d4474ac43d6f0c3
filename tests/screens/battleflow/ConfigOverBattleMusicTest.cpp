// System Config opened from the window's menu over a battle against the
// computer: the battle goes on under it, and so does its music. Config's own
// track comes only when no music plays once the track before has faded.
#include "tests/screens/battleflow/BattleFlowFixture.h"

#include "screens/setup/SystemConfigScreen.h"
#include "tests/screens/setup/SystemConfigFromMenu.h"

#include <string>

namespace Marevane::Testing {
namespace {

class ConfigOverBattleMusicTest : public PlayedBattleTest {
  protected:
    const CRecordingSound* Sound() const { return static_cast<const CRecordingSound*>(control->GetSound()); }
};

TEST_F(ConfigOverBattleMusicTest, TheBattlesTrackPlaysOnUnderConfigAndAfterItsCancel)
{
    ASSERT_NO_FATAL_FAILURE(PlaceFleetOfASingleMatch(UnitManual));
    ASSERT_TRUE(WaitFor<CBattleSequenceOnServer>(10000));
    const QPointer<CGameSequence> play = Current();
    const auto music = static_cast<Sound::BgmCode>(control->GetBoard()->GetMusicCode());
    ASSERT_NE(music, Sound::BgmNone);
    // The battle's track starts once the player has confirmed the start.
    ASSERT_TRUE(WaitUntil([this] { return map->GetActionConfirmation()->isVisible(); }, 10000));
    Activate(*map);
    PressKey(*map, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return Sound()->GetPlayingBgm() == music; }, 10000));
    // The rule settings before the battle played the track Config would bring.
    log.clear();

    CSystemConfigScene* config = OpenSystemConfigFromMenu(*control);
    ASSERT_NE(config, nullptr);
    ASSERT_TRUE(WaitPastSystemConfigMusicStep());
    // Config was on view when its step came.
    ASSERT_EQ(Current()->GetType(), SequenceType::SystemConfig);
    EXPECT_EQ(Sound()->GetPlayingBgm(), music);

    ASSERT_NO_FATAL_FAILURE(PressSystemConfigCancel(config));
    ASSERT_TRUE(
        WaitUntil([&] { return Current() == play.data() && !Manager()->IsChanging(); }, ChangeTimeoutMs));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Sound()->GetPlayingBgm(), music);
    EXPECT_FALSE(Logged("PlayBgm " + std::to_string(Sound::BgmRelaxation)));
    EXPECT_FALSE(Logged("StopBgm"));
}

} // namespace
} // namespace Marevane::Testing
