// System Config closed by its OK over a battle that asked for no change
// meanwhile: what OK saved is in force (the music's volume, the settings
// file, the folder the result screen saves the log into), and the battle
// goes on where it was, the keys back on its map.
#include "tests/screens/battleflow/ConfigOverBattle.h"

#include "model/settings/SystemConfig.h"

#include <QTemporaryDir>

namespace Marevane::Testing {
namespace {

using ConfigOkOverBattleTest = ConfigOverBattleTest;

TEST_F(ConfigOkOverBattleTest, WhatOkSavedIsInForceAndTheBattleGoesOnWithTheKeysOnItsMap)
{
    ASSERT_NO_FATAL_FAILURE(StartABattleOfComputers(1));
    // The first turn waits for its end, its prompt taking the keys.
    ASSERT_TRUE(map->GetActionConfirmation()->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), map->GetView());
    const auto turn = [this] { return turns->GetPlayOrder().Round * 10 + turns->GetPlayOrder().Position; };
    const std::uint32_t first = turn();

    QTemporaryDir otherLogs;
    ASSERT_TRUE(otherLogs.isValid());
    CSystemConfigScene* config = OpenSystemConfigFromMenu(*control);
    ASSERT_NE(config, nullptr);
    ASSERT_NO_FATAL_FAILURE(TypeInto(config, config->GetBgmBox(), QStringLiteral("40")));
    ASSERT_NO_FATAL_FAILURE(TypeInto(config, config->GetLogPathEdit(), otherLogs.path()));
    log.clear();
    ASSERT_NO_FATAL_FAILURE(PressConfigOk(config));
    ASSERT_TRUE(
        WaitUntil([this] { return Current() == play.data() && !Manager()->IsChanging(); }, ChangeTimeoutMs));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), BattleStack());
    EXPECT_FALSE(Manager()->HasWaitingChange());

    // In force: the settings, their file, and the music at the new volume
    // with no older one put back.
    EXPECT_EQ(CSystemConfig::GetInstance().BGM, 40);
    EXPECT_EQ(LogPathText(CSystemConfig::GetInstance().LogPath), otherLogs.path());
    const QString saved = SettingsFile();
    EXPECT_TRUE(saved.contains(QStringLiteral("BGM=40"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("LogPath=") + otherLogs.path())) << saved.toStdString();
    EXPECT_FALSE(Logged("BgmVolume 80"));

    // Where it was: the same turn, its prompt still up, answered by the
    // player's Return on whatever has the keys.
    EXPECT_EQ(turn(), first);
    EXPECT_TRUE(map->GetActionConfirmation()->isVisible());
    QWidget* keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys, map->GetView());
    QTest::keyClick(keys, Qt::Key_Return);
    ASSERT_TRUE(LoopUntil([&] { return turn() != first; }, ChangeTimeoutMs));

    // On to the verdict; the log goes into the folder OK saved.
    hold.isHeld = false;
    ASSERT_TRUE(AnswerPromptsToTheVerdict(VerdictTimeoutMs));
    ASSERT_TRUE(WaitFor<CBattleEndSequence>());
    CBattleResultScene* result = ExpectTheResultOfTheBattle();
    ASSERT_NE(result, nullptr);
    ASSERT_NO_FATAL_FAILURE(SaveTheLog(result));
    EXPECT_EQ(LogsIn(otherLogs.path()).size(), 1);
    EXPECT_TRUE(LogsIn(logFolder.path()).isEmpty());
}

} // namespace
} // namespace Marevane::Testing
