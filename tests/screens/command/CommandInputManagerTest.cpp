// The command a player gathers click by click: direction, distance and
// target from the ship to the clicked panel, the refusals that leave the
// record as it was, and the steps of the input state.
#include "screens/battle/map/CommandInputManager.h"
#include "tests/screens/kit/BattleWorld.h"

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// One row of the table below: the command, the clicked panel's row and column, and the direction
// and distance the manager must derive from the destroyer standing at R3C3.
struct TargetCase {
    CommandCode command;
    std::uint32_t row, column;
    std::uint32_t direction, distance;
};

class InputTargetTest : public ::testing::TestWithParam<TargetCase> {};

// The calls go command, then ship, then panel, the only order the manager accepts; a panel given
// before either of the others throws, as the refusal test shows. Distance counts row steps plus
// column steps. R2C2 is one row up and one column left, so NorthWest at 2. R5C1 is two rows down
// and two columns left, so SouthWest at 4.
TEST_P(InputTargetTest, TheTargetPanelGivesDirectionDistanceAndPosition)
{
    const TargetCase& c = GetParam();
    CBattleWorld world({5, 5, 1, 0, 1, false});
    CShip* ship = world.PutShip(0, ShipTypeDestroyer, 3, 3);
    CCommandInputManager input;
    input.Set(c.command);
    input.Set(ship);
    input.Set(world.Panel(c.row, c.column));

    const CommandInput& record = input.GetCommand();
    EXPECT_EQ(record.Command, static_cast<std::uint32_t>(c.command));
    EXPECT_EQ(record.ShipId, ship->GetShipId());
    EXPECT_EQ(record.ShipType, static_cast<std::uint32_t>(ShipTypeDestroyer));
    EXPECT_EQ(record.Direction, c.direction);
    EXPECT_EQ(record.Distance, c.distance);
    EXPECT_EQ(record.Target, MapPos(c.row, c.column));
    EXPECT_EQ(input.GetPanel(), world.Panel(c.row, c.column));
}

// Rows grow southward, so R1C3 lies north of R3C3 at distance 2. A target on the ship's own panel,
// as for the mine, gives DirectionCenter and distance 0.
INSTANTIATE_TEST_SUITE_P(FromRowThreeColumnThree, InputTargetTest,
                         ::testing::Values(TargetCase{CommandMove, 3, 4, DirectionEast, 1},
                                           TargetCase{CommandMove, 1, 3, DirectionNorth, 2},
                                           TargetCase{CommandAttack, 2, 2, DirectionNorthWest, 2},
                                           TargetCase{CommandAttack, 4, 4, DirectionSouthEast, 2},
                                           TargetCase{CommandMine, 3, 3, DirectionCenter, 0},
                                           TargetCase{CommandTorpedo, 5, 1, DirectionSouthWest, 4}));

// A null ship is accepted for these two commands only; for Attack the same call throws. The panel
// is still stored, but the record's direction, distance and target keep their defaults, because
// there is no ship to measure from.
TEST(CommandInputManagerTest, ResignAndPassTakeAPanelWithoutShipAndKeepTheRestOfTheRecord)
{
    CBattleWorld world({5, 5, 1, 0, 1, false});
    for (CommandCode code : {CommandResign, CommandPass}) {
        CCommandInputManager input;
        input.Set(code);
        input.Set(static_cast<CShip*>(nullptr));
        input.Set(world.Panel(2, 4));
        EXPECT_EQ(input.GetShip(), nullptr);
        EXPECT_EQ(input.GetPanel(), world.Panel(2, 4));
        EXPECT_EQ(input.GetCommand().Direction, static_cast<std::uint32_t>(DirectionNone));
        EXPECT_EQ(input.GetCommand().Distance, 0u);
        EXPECT_EQ(input.GetCommand().Target, MapPos());
    }
}

TEST(CommandInputManagerTest, RefusalsNameTheMissingPieceAndChangeNothing)
{
    CBattleWorld world({5, 5, 1, 0, 1, false});
    CShip* ship = world.PutShip(0, ShipTypeBattleship, 3, 3);
    // Turns a step into the type and text of what it threw, or "none" when nothing was thrown; any
    // other exception type escapes the lambda and fails the test.
    auto message = [](const std::function<void()>& step) -> std::string {
        try {
            step();
        } catch (const std::invalid_argument& error) {
            return std::string("invalid_argument: ") + error.what();
        } catch (const std::runtime_error& error) {
            return std::string("runtime_error: ") + error.what();
        }
        return "none";
    };

    CCommandInputManager input;
    // The command check comes first: a panel given with neither command nor ship reports only the
    // missing command.
    EXPECT_EQ(message([&] { input.Set(world.Panel(3, 4)); }),
              "runtime_error: CCommandInputManager::Set(): Command data is not set yet.");
    input.Set(CommandAttack);
    // A null panel is called invalid even though the ship is also missing, so the panel check runs
    // before the ship check.
    EXPECT_EQ(message([&] { input.Set(static_cast<CPanel*>(nullptr)); }),
              "invalid_argument: CCommandInputManager::Set(): Invalid panel data.");
    EXPECT_EQ(message([&] { input.Set(world.Panel(3, 4)); }),
              "runtime_error: CCommandInputManager::Set(): Ship data is not set yet.");
    // Unlike Resign and Pass, Attack refuses a null ship, and with the same text as a panel given
    // before any ship.
    EXPECT_EQ(message([&] { input.Set(static_cast<CShip*>(nullptr)); }),
              "runtime_error: CCommandInputManager::Set(): Ship data is not set yet.");
    // None of the four refused calls stored anything.
    EXPECT_EQ(input.GetPanel(), nullptr);
    EXPECT_EQ(input.GetShip(), nullptr);
    EXPECT_EQ(input.GetCommand().Target, MapPos());

    // A good record survives a refused panel whole.
    input.Set(ship);
    // With command, ship and panel in place the record is complete: R3C4 lies East of R3C3 at
    // distance 1.
    input.Set(world.Panel(3, 4));
    EXPECT_EQ(message([&] { input.Set(static_cast<CPanel*>(nullptr)); }),
              "invalid_argument: CCommandInputManager::Set(): Invalid panel data.");
    EXPECT_EQ(input.GetPanel(), world.Panel(3, 4));
    EXPECT_EQ(input.GetCommand().Direction, static_cast<std::uint32_t>(DirectionEast));

    // Clear resets the record's fields as well as the stored pointers.
    input.Clear();
    EXPECT_EQ(input.GetShip(), nullptr);
    EXPECT_EQ(input.GetPanel(), nullptr);
    EXPECT_EQ(input.GetCommand().Command, static_cast<std::uint32_t>(CommandNone));
    EXPECT_EQ(input.GetCommand().ShipId, 0u);
    EXPECT_EQ(input.GetCommand().Direction, static_cast<std::uint32_t>(DirectionNone));
}

// Each state is tried on a fresh manager, so the result of one step never feeds the next.
// Advancing from TargetChosen wraps round to Disabled. Disabled neither advances nor steps back,
// and WaitingPanel is as far back as BackState goes.
TEST(CommandInputManagerTest, StatesAdvanceWrapToDisabledAndStepBackNoLowerThanWaiting)
{
    using Input = CCommandInputManager;
    const Input::State states[] = {Input::StateDisabled, Input::StateWaitingPanel, Input::StateMenuOpen,
                                   Input::StateCommandChosen, Input::StateTargetChosen};
    const Input::State advanced[] = {Input::StateDisabled, Input::StateMenuOpen, Input::StateCommandChosen,
                                     Input::StateTargetChosen, Input::StateDisabled};
    const Input::State backed[] = {Input::StateDisabled, Input::StateWaitingPanel, Input::StateWaitingPanel,
                                   Input::StateMenuOpen, Input::StateCommandChosen};
    for (std::size_t i = 0; i < std::size(states); ++i) {
        CCommandInputManager input;
        input.SetState(states[i]);
        input.AdvanceState();
        EXPECT_EQ(input.GetState(), advanced[i]) << "advance from " << states[i];
        input.SetState(states[i]);
        input.BackState();
        EXPECT_EQ(input.GetState(), backed[i]) << "back from " << states[i];
    }
    CCommandInputManager input;
    // Enabling lands on WaitingPanel and disabling on Disabled, without any AdvanceState call.
    input.SetEnabled(true);
    EXPECT_EQ(input.GetState(), Input::StateWaitingPanel);
    input.SetEnabled(false);
    EXPECT_EQ(input.GetState(), Input::StateDisabled);
}

} // namespace
