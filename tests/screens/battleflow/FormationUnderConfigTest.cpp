// System Config opened from the menu once the player has sent the fleet,
// while the formation still waits for the computer's: Config stays on view
// until the player closes it, the battle then comes straight after it with
// no Config left below it, and the fleet in the battle is the one placed.
// Config closed before the rival is ready, the formation still waits and
// starts the battle by itself.
#include "tests/screens/battleflow/BattleFlowFixture.h"

#include "model/Random.h"
#include "model/Ship.h"
#include "screens/setup/RuleSettingsScreen.h"
#include "screens/setup/SystemConfigScreen.h"
#include "tests/screens/setup/SystemConfigFromMenu.h"

#include <string>
#include <utility>
#include <vector>

namespace Marevane::Testing {
namespace {

using Names = std::vector<std::string>;
using Fleet = std::vector<std::pair<std::uint32_t, const CPanel*>>;

class FormationUnderConfigTest : public PlayedBattleTest {
  protected:
    // Holds back the ticks of the formation's poll while `isHeld`: the
    // rival's fleet, made meanwhile, is taken up only once the test lets
    // it, however quick or slow the machine is with Config's fades.
    class PollHold : public QObject {
      public:
        explicit PollHold(FormationUnderConfigTest& test) : m_test(test) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            return isHeld && event->type() == QEvent::Timer && !m_test.formation.isNull() &&
                   watched == &m_test.formation->GetPollTimer();
        }
        bool isHeld = true;

      private:
        FormationUnderConfigTest& m_test;
    };

    void SetUp() override
    {
        PlayedBattleTest::SetUp();
        QCoreApplication::instance()->installEventFilter(&hold);
    }
    void TearDown() override
    {
        QCoreApplication::instance()->removeEventFilter(&hold);
        PlayedBattleTest::TearDown();
    }

    // From the rule settings' Next to the fleet placed by the mouse, OK
    // and Yes: the formation goes on to have the rival's fleet made.
    void ConfirmTheFleet()
    {
        ASSERT_NO_FATAL_FAILURE(PlaceFleetOfASingleMatch(UnitManual));
        placed = PlayersFleet();
        ASSERT_EQ(placed.size(), Rules()->GetInfo().FleetSize);
    }

    Fleet PlayersFleet() const
    {
        Fleet fleet;
        for (std::uint32_t id = 1; player->HasShip(id); ++id)
            fleet.emplace_back(player->GetShip(id)->GetType(), player->GetShip(id)->GetCurrentPanel());
        return fleet;
    }

    static Names Stack()
    {
        Names names;
        for (int i = 0; i <= Manager()->GetMaxIndex(); ++i)
            names.emplace_back(Manager()->GetSequence(i)->metaObject()->className());
        return names;
    }

    // The battle on the formation, its play on top; the fleet the player placed.
    void ExpectTheBattleWithTheFleetPlaced()
    {
        EXPECT_EQ(Stack(), (Names{"Marevane::CTitleSequence", "Marevane::CRuleSettingsSequence",
                                  "Marevane::CFleetFormationSequence", "Marevane::CBattleSequence",
                                  "Marevane::CBattleSequenceOnServer"}));
        EXPECT_EQ(PlayersFleet(), placed);
        EXPECT_EQ(computer->ShipCount(), placed.size());
    }

    PollHold hold{*this};
    Fleet placed;
};

TEST_F(FormationUnderConfigTest, ConfigOpenedWhileTheRivalIsMadeStaysAndClosedLeadsStraightToTheBattle)
{
    ASSERT_NO_FATAL_FAILURE(ConfirmTheFleet());
    CSystemConfigScene* config = OpenSystemConfigFromMenu(*control);
    ASSERT_NE(config, nullptr);
    const QPointer<CGameSequence> configScreen = Current();

    // The rival's fleet is ready while Config is on view: the battle waits.
    hold.isHeld = false;
    ASSERT_TRUE(WaitUntil([this] { return formation->IsLeaving(); }, ChangeTimeoutMs));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Current(), configScreen.data());
    EXPECT_TRUE(Manager()->HasWaitingChange());
    EXPECT_TRUE(config->GetView()->isVisible());

    // Closed, Config gives way to the battle, the formation not shown again.
    int formationShown = 0;
    const auto note = [&] { formationShown += Current() == formation.data() ? 1 : 0; };
    const QMetaObject::Connection moved =
        QObject::connect(Manager(), &CSequenceManager::SequenceChanged, note);
    ASSERT_NO_FATAL_FAILURE(PressSystemConfigCancel(config));
    ASSERT_TRUE(WaitFor<CBattleSequenceOnServer>(ChangeTimeoutMs));
    QObject::disconnect(moved);
    EXPECT_EQ(formationShown, 0);
    ExpectTheBattleWithTheFleetPlaced();

    // Config opened again in the battle goes back to the battle.
    const QPointer<CGameSequence> play = Current();
    const QPointer<CGameSequence> battle = Manager()->GetPrevSequence();
    config = OpenSystemConfigFromMenu(*control);
    ASSERT_NE(config, nullptr);
    ASSERT_NO_FATAL_FAILURE(PressSystemConfigCancel(config));
    ASSERT_TRUE(
        WaitUntil([&] { return Current() == play.data() && !Manager()->IsChanging(); }, ChangeTimeoutMs));
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(battle.isNull());
    EXPECT_EQ(Current(), play.data());
    ExpectTheBattleWithTheFleetPlaced();
}

TEST_F(FormationUnderConfigTest, ConfigClosedBeforeTheRivalIsReadyLeavesTheFleetSentAndTheBattleComesByItself)
{
    ASSERT_NO_FATAL_FAILURE(ConfirmTheFleet());
    CSystemConfigScene* config = OpenSystemConfigFromMenu(*control);
    ASSERT_NE(config, nullptr);
    ASSERT_NO_FATAL_FAILURE(PressSystemConfigCancel(config));
    ASSERT_TRUE(WaitFor<CFleetFormationSequence>(ChangeTimeoutMs));
    // Back where it was: the fleet sent, still waiting for the rival.
    EXPECT_EQ(Current(), formation.data());
    EXPECT_TRUE(formation->IsConfirmed());
    EXPECT_FALSE(formation->IsLeaving());
    EXPECT_EQ(PlayersFleet(), placed);

    hold.isHeld = false;
    ASSERT_TRUE(WaitFor<CBattleSequenceOnServer>(ChangeTimeoutMs));
    ExpectTheBattleWithTheFleetPlaced();
}

} // namespace
} // namespace Marevane::Testing
