// A battle of two computers that goes on under System Config: its end, and
// the close of a status detail screen a report asks for, wait for Config.
// Config stays on view until the player closes it; then comes what the
// player would have met without it, and only that: the result screen of
// the battle, or the battle going on without the status detail.
#include "tests/screens/battleflow/ConfigOverBattle.h"

#include "gui/ScreenFadeAnimation.h"
#include "screens/battle/sequences/BattleEndSequence.h"

#include <QTemporaryDir>

namespace Marevane::Testing {
namespace {

// How the player closes Config, and so which log folder is in force after it.
struct Closing {
    const char* name;
    bool isOk;
};

void PrintTo(const Closing& closing, std::ostream* out)
{
    *out << closing.name;
}

class BattleEndUnderConfigTest : public ConfigOverBattleTest,
                                 public ::testing::WithParamInterface<Closing> {};

TEST_P(BattleEndUnderConfigTest, ConfigStaysUntilClosedThenTheResultOfTheBattleComes)
{
    ASSERT_NO_FATAL_FAILURE(StartABattleOfComputers(1));
    QTemporaryDir otherLogs;
    ASSERT_TRUE(otherLogs.isValid());
    CSystemConfigScene* config = OpenSystemConfigFromMenu(*control);
    ASSERT_NE(config, nullptr);
    const QPointer<CGameSequence> configScreen = Current();
    ASSERT_NO_FATAL_FAILURE(TypeInto(config, config->GetLogPathEdit(), otherLogs.path()));

    // The battle plays on to its end under Config, and its way to the
    // result screen waits.
    hold.isHeld = false;
    ASSERT_TRUE(WaitUnderConfig([this] { return turns->IsGameDecided() && Manager()->HasWaitingChange(); },
                                VerdictTimeoutMs));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Current(), configScreen.data());
    ExpectConfigOnView(config);

    if (GetParam().isOk) {
        ASSERT_NO_FATAL_FAILURE(PressConfigOk(config));
    } else {
        ASSERT_NO_FATAL_FAILURE(PressSystemConfigCancel(config));
    }
    ASSERT_TRUE(WaitFor<CBattleEndSequence>(ChangeTimeoutMs));
    EXPECT_EQ(Stack(), ResultStack());
    CBattleResultScene* result = ExpectTheResultOfTheBattle();
    ASSERT_NE(result, nullptr);

    // The log goes where the settings in force say: the folder OK saved,
    // or the one Cancel kept.
    ASSERT_NO_FATAL_FAILURE(SaveTheLog(result));
    const QString kept = GetParam().isOk ? otherLogs.path() : logFolder.path();
    const QString left = GetParam().isOk ? logFolder.path() : otherLogs.path();
    EXPECT_EQ(LogsIn(kept).size(), 1);
    EXPECT_TRUE(LogsIn(left).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Closed, BattleEndUnderConfigTest,
                         ::testing::Values(Closing{"ByCancel", false}, Closing{"ByOk", true}),
                         [](const ::testing::TestParamInfo<Closing>& info) { return info.param.name; });

using StatusDetailUnderConfigTest = ConfigOverBattleTest;

// The player's status detail opened in the player's turn, Config over it,
// and the player's clock runs out: the report of the time-up closes the
// detail, which waits for Config. Closed, Config gives way to the battle,
// the detail gone, and the two computers left play on.
TEST_F(StatusDetailUnderConfigTest, ADetailAReportClosedIsGoneWhenConfigClosesAndTheBattleGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(StartABattleOfThePlayer(2, 2));
    ASSERT_NO_FATAL_FAILURE(OpenStatusDetail());
    CSystemConfigScene* config = OpenSystemConfigFromMenu(*control);
    ASSERT_NE(config, nullptr);

    RunThePlayersClockOut();
    ASSERT_TRUE(WaitUnderConfig([] { return Manager()->WaitingChangeCount() == 1; }, ChangeTimeoutMs));
    // The battle goes no further than this turn meanwhile.
    hold.isHeld = true;
    ASSERT_TRUE(Idle());
    ExpectConfigOnView(config);
    EXPECT_FALSE(detail.isNull());
    EXPECT_TRUE(player->IsTimedOut());
    EXPECT_FALSE(turns->IsGameDecided());

    ASSERT_NO_FATAL_FAILURE(PressSystemConfigCancel(config));
    ASSERT_TRUE(
        WaitUntil([this] { return Current() == play.data() && !Manager()->IsChanging(); }, ChangeTimeoutMs));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), BattleStack());
    EXPECT_TRUE(detail.isNull());

    hold.isHeld = false;
    ASSERT_TRUE(AnswerPromptsToTheVerdict(VerdictTimeoutMs));
    ASSERT_TRUE(WaitFor<CBattleEndSequence>());
    EXPECT_EQ(Stack(), ResultStack());
    ExpectTheResultOfTheBattle();
}

// The detail's close and then the battle's end, the time-up deciding it,
// both wait for Config. Closed, Config gives way to the result screen in
// one change: the player is shown neither the battle nor the detail on the
// way.
TEST_F(StatusDetailUnderConfigTest, ItsCloseAndTheBattlesEndBothWaitingLeadStraightToTheResult)
{
    ASSERT_NO_FATAL_FAILURE(StartABattleOfThePlayer(1, 3));
    ASSERT_NO_FATAL_FAILURE(OpenStatusDetail());
    CSystemConfigScene* config = OpenSystemConfigFromMenu(*control);
    ASSERT_NE(config, nullptr);

    // Out of time, the player loses the battle.
    RunThePlayersClockOut();
    ASSERT_TRUE(WaitUnderConfig(
        [this] { return turns->IsGameDecided() && Manager()->WaitingChangeCount() == 2; }, VerdictTimeoutMs));
    ASSERT_TRUE(Idle());
    ExpectConfigOnView(config);

    // The screen on view at the end of each change from here, and every
    // screen made current on the way.
    Names shown;
    Names made;
    const auto note = [](Names& names) {
        return [&names] { names.emplace_back(Current()->metaObject()->className()); };
    };
    const QMetaObject::Connection ended =
        QObject::connect(Manager()->GetFade(), &CAnimation::Finished, [&shown] {
            if (auto* sequence = qobject_cast<CGameSequence*>(Manager()->GetLayout()->currentWidget()))
                shown.emplace_back(sequence->metaObject()->className());
        });
    const QMetaObject::Connection moved =
        QObject::connect(Manager(), &CSequenceManager::SequenceChanged, note(made));
    const QMetaObject::Connection added =
        QObject::connect(Manager(), &CSequenceManager::NewSequenceSet, note(made));
    ASSERT_NO_FATAL_FAILURE(PressSystemConfigCancel(config));
    ASSERT_TRUE(WaitFor<CBattleEndSequence>(ChangeTimeoutMs));
    QObject::disconnect(ended);
    QObject::disconnect(moved);
    QObject::disconnect(added);

    EXPECT_EQ(shown, Names{"Marevane::CBattleEndSequence"});
    for (const std::string& name : made) {
        EXPECT_NE(name, "Marevane::CStatusDetailSequence");
        EXPECT_NE(name, "Marevane::CSystemConfigSequence");
    }
    EXPECT_EQ(std::count(made.begin(), made.end(), std::string("Marevane::CBattleEndSequence")), 1);
    EXPECT_EQ(Stack(), ResultStack());
    EXPECT_TRUE(detail.isNull());
    ExpectTheResultOfTheBattle();
}

} // namespace
} // namespace Marevane::Testing
