// Every answer of a side's command, from the check to the ship's operation,
// and the malformed inputs that arrive from the network or the console.
#include "UnitTestFixture.h"

#include "model/BattleCodes.h"
#include "model/CodeTables.h"
#include "model/CommandOffer.h"
#include "model/RefusalCodes.h"
#include "model/Timer.h"
#include "model/Torpedo.h"

#include <functional>

namespace Marevane::Testing {
namespace {

// Picks the entry point a table case drives: the full ExecuteCommand, CheckCommandInput alone, or
// RefuelFrom with the named ship.
enum class Act { Execute, Check, Refuel };

// A world of two sides. Side 0: battleship 1 (flagship) at R3C3, destroyer 2
// at R3C4, submarine 3 at R4C2, oiler 4 at R1C1, one reinforcement left.
// Side 1: a battleship at R1C5.
class CommandWorld : public UnitFixture {
  protected:
    // Side 0 is made before side 1, so units[0], reached through A(), is the side that every case
    // commands.
    void SetUp() override
    {
        UnitFixture::SetUp();
        CUnit& a = MakeUnit(0);
        Place(a, ShipTypeBattleship, 3, 3);
        Place(a, ShipTypeDestroyer, 3, 4);
        Place(a, ShipTypeSubmarine, 4, 2);
        Place(a, ShipTypeOiler, 1, 1);
        // Ship 1 holds the flag. The flagship-change cases need a flagship as the only ship
        // allowed to send that command.
        a.SetFlagship(1);
        // One reinforcement lets the reinforce cases get past the count check, except the case
        // that sets it to zero.
        a.SetReinforcementsLeft(1);
        CUnit& b = MakeUnit(1);
        Place(b, ShipTypeBattleship, 1, 5);
    }

    CUnit& A() { return *units[0]; }
    // GetShip's result is dereferenced without a check, so Ship may only be called with an id that
    // side 0 holds.
    CShip& Ship(std::uint32_t id) { return *A().GetShip(id); }
};

// Declared ahead so that CommandCase can hold an arrange callback that takes the table fixture.
class CommandTable;

// One row of the table: the command sent, the code it must produce, optional setup run first, and
// the entry point that is driven.
struct CommandCase {
    const char* name;
    CommandInput input;
    MessageCode expected;
    // Empty by default. The test body calls it only when it is set.
    std::function<void(CommandTable&)> arrange = {};
    Act act = Act::Execute;
};

// GoogleTest prints a failing parameter through PrintTo, so the report shows the case name instead
// of the struct's bytes.
void PrintTo(const CommandCase& c, std::ostream* out)
{
    *out << c.name;
}

// The using declarations, in the public section, let the case lambdas, written outside the class,
// call the fixture's helpers.
class CommandTable : public CommandWorld, public ::testing::WithParamInterface<CommandCase> {
  public:
    using CommandWorld::Command;
    using CommandWorld::SetRound;
    using CommandWorld::Sink;
    CShip& ShipOf(std::uint32_t id) { return Ship(id); }
    CUnit& Side() { return A(); }
    CPanel* Panel(std::uint32_t x, std::uint32_t y) { return At(x, y); }
    // Fires through the full SetCommandInput and ExecuteCommand path, so each launch is recorded
    // and counted like a real turn.
    MessageCode Fire(std::uint32_t shipId, MapPos target)
    {
        A().SetCommandInput(Command(CommandTorpedo, shipId, 0, 0, target));
        return A().ExecuteCommand(All());
    }
};

using W = CommandTable;

// Sinking ship 2 is the setup of the reinforce cases that must get past the not-sunk check.
void SinkDestroyer(W& w)
{
    W::Sink(w.ShipOf(2));
}

// Several rows send the same command and differ only in their setup, because fuel, stock, round
// and panel state decide which check answers first. The far rows of 4000000000 must be refused,
// not indexed.
const std::vector<CommandCase> kCases = {
    {"TimeUp", W::Command(CommandMove, 1, DirectionSouth, 1), BattleCode::TimeUp,
     [](W& w) { w.Side().GetTimer().SetTimeLimit(0); }},
    {"MoveWithoutFuel", W::Command(CommandMove, 1, DirectionSouth, 1), RefusalCode::MoveNoFuel,
     [](W& w) { w.ShipOf(1).GetProfile().Fp = 10; }},
    {"AttackWithoutFuel", W::Command(CommandAttack, 1, DirectionNorth), RefusalCode::AttackNoFuel,
     [](W& w) { w.ShipOf(1).GetProfile().Fp = 5; }},
    {"TorpedoWithoutFuel", W::Command(CommandTorpedo, 3, 0, 0, MapPos(1, 5)), RefusalCode::TorpedoNoFuel,
     [](W& w) { w.ShipOf(3).GetProfile().Fp = 17; }},
    {"EighthTorpedo", W::Command(CommandTorpedo, 3, 0, 0, MapPos(1, 5)), RefusalCode::TooManyTorpedoes,
     [](W& w) {
         // Stock and fuel are raised so that only the number in flight can stop the launches.
         w.ShipOf(3).GetProfile().WeaponStock = 8;
         w.ShipOf(3).GetProfile().Fp = 1000;
         // Seven torpedoes are in flight before the case's own command, which is then the eighth.
         for (int i = 0; i < 7; ++i) ASSERT_EQ(w.Fire(3, MapPos(1, 5)), 87u);
     }},
    {"ReinforceWithoutFuel", W::Command(CommandReinforce, 2, 0, 0, MapPos(5, 5)), RefusalCode::ReinforceNoFuel,
     [](W& w) {
         SinkDestroyer(w);
         // With the destroyer sunk and at 0 FP, fuel is the check that answers.
         w.ShipOf(2).GetProfile().Fp = 0;
     }},
    {"RefuelByOilerWithoutFuel", W::Command(CommandNone, 4), RefusalCode::RefuelNoFuel, [](W& w) { w.ShipOf(4).GetProfile().Fp = 0; },
     Act::Refuel},
    {"RefuelWithNobodyNear", W::Command(CommandNone, 4), RefusalCode::NothingToRefuel, {}, Act::Refuel},
    {"Move", W::Command(CommandMove, 1, DirectionSouth, 1), BattleCode::CommandSuccess},
    {"Pass", W::Command(CommandPass, 1, DirectionNorth), BattleCode::NothingToCommand},
    {"NothingLeftToDo", W::Command(CommandAttack, 1, DirectionNorth), BattleCode::NothingToCommand,
     [](W& w) {
         // No ship has fuel and the destroyer has no stock, so nothing is left to do. The attack
         // then answers NothingToCommand instead of its own fuel refusal.
         for (std::uint32_t id = 1; id <= 4; ++id) w.ShipOf(id).GetProfile().Fp = 0;
         w.ShipOf(2).GetProfile().WeaponStock = 0;
     }},
    {"CheckPasses", W::Command(CommandAttack, 1, DirectionNorth), RefusalCode::InputValid, {}, Act::Check},
    {"RefuelCommand", W::Command(CommandRefuel, 4, DirectionSouth), RefusalCode::InvalidInput},
    {"CodeAboveNine", W::Command(12, 1, DirectionNorth), RefusalCode::InvalidInput},
    {"NoCommand", W::Command(CommandNone, 1, DirectionNorth), RefusalCode::InvalidCommand},
    {"UnknownShip", W::Command(CommandAttack, 9, DirectionNorth), RefusalCode::InvalidShip},
    {"FlagshipToBoundary", W::Command(CommandChangeFlagship, 1, 0, 0, MapPos(0, 3)), RefusalCode::InvalidShip},
    {"FlagshipToItsOwnPanel", W::Command(CommandChangeFlagship, 1, 0, 0, MapPos(3, 3)), RefusalCode::InvalidShip},
    {"FlagshipToEmptyPanel", W::Command(CommandChangeFlagship, 1, 0, 0, MapPos(5, 5)), RefusalCode::InvalidShip},
    {"FlagshipToFarRow", W::Command(CommandChangeFlagship, 1, 0, 0, MapPos(4000000000u, 3)), RefusalCode::InvalidShip},
    {"SunkShipAttacks", W::Command(CommandAttack, 2, DirectionNorth), RefusalCode::ShipSunk, SinkDestroyer},
    {"AttackWithoutDirection", W::Command(CommandAttack, 1, DirectionNone), RefusalCode::InvalidDirection},
    {"AttackDirection12", W::Command(CommandAttack, 1, 12), RefusalCode::InvalidDirection},
    {"AttackOwnPanel", W::Command(CommandAttack, 1, DirectionCenter), RefusalCode::InvalidDirection},
    {"MoveOnTheSpot", W::Command(CommandMove, 1, DirectionCenter, 1), RefusalCode::InvalidDirection},
    {"MoveDiagonally", W::Command(CommandMove, 1, DirectionSouthEast, 1), RefusalCode::InvalidDirection},
    {"MineDirection12", W::Command(CommandMine, 2, 12), RefusalCode::InvalidDirection},
    {"PassWithoutDirection", W::Command(CommandPass, 1, DirectionNone), RefusalCode::InvalidDirection},
    {"MoveNowhere", W::Command(CommandMove, 1, DirectionSouth, 0), RefusalCode::InvalidDistance},
    {"MoveBeyondRange", W::Command(CommandMove, 1, DirectionSouth, 5), RefusalCode::InvalidDistance},
    {"MoveIntoRing", W::Command(CommandMove, 4, DirectionNorth, 1), RefusalCode::CannotMoveThere},
    {"MoveOntoOwnShip", W::Command(CommandMove, 1, DirectionEast, 1), RefusalCode::PanelTaken},
    {"AttackTheRing", W::Command(CommandAttack, 4, DirectionNorth), RefusalCode::InvalidAttackPanel},
    {"BattleshipTorpedo", W::Command(CommandTorpedo, 1, 0, 0, MapPos(1, 5)), RefusalCode::CannotFireTorpedo},
    {"TorpedoOwnPanel", W::Command(CommandTorpedo, 3, 0, 0, MapPos(4, 2)), RefusalCode::InvalidTorpedoPanel},
    {"TorpedoIntoRing", W::Command(CommandTorpedo, 3, 0, 0, MapPos(0, 2)), RefusalCode::InvalidTorpedoPanel},
    {"TorpedoFarRow", W::Command(CommandTorpedo, 3, 0, 0, MapPos(4000000000u, 1)), RefusalCode::InvalidTorpedoPanel},
    {"TorpedoWithoutStock", W::Command(CommandTorpedo, 3, 0, 0, MapPos(1, 5)), RefusalCode::NoTorpedoesLeft,
     [](W& w) { w.ShipOf(3).GetProfile().WeaponStock = 0; }},
    {"ReinforceAfloat", W::Command(CommandReinforce, 1, 0, 0, MapPos(5, 5)), RefusalCode::NotSunk},
    {"ReinforceNoneLeft", W::Command(CommandReinforce, 2, 0, 0, MapPos(5, 5)), RefusalCode::NoReinforcements,
     [](W& w) {
         SinkDestroyer(w);
         // Sunk but with no reinforcements left.
         w.Side().SetReinforcementsLeft(0);
     }},
    {"ReinforceRound21", W::Command(CommandReinforce, 2, 0, 0, MapPos(5, 5)), RefusalCode::TooLateToReinforce,
     [](W& w) {
         SinkDestroyer(w);
         // Round 21 is the first round in which reinforcing is refused;
         // ReinforceInRoundTwentyButNotTwentyOne below shows round 20 still allowed.
         W::SetRound(21);
     }},
    {"ReinforceOntoOwnShip", W::Command(CommandReinforce, 2, 0, 0, MapPos(3, 3)), RefusalCode::ReturnPanelTaken,
     [](W& w) {
         SinkDestroyer(w);
         // R3C3, where the battleship stands, is made known to side 0. This gets the case past the
         // unknown-panel check, so the taken panel is what gets refused.
         w.Panel(3, 3)->AddKnownUnit(0);
     }},
    {"ReinforceUnknownPanel", W::Command(CommandReinforce, 2, 0, 0, MapPos(5, 5)), RefusalCode::PanelUnknownToUnit, SinkDestroyer},
    {"ReinforceOntoReef", W::Command(CommandReinforce, 2, 0, 0, MapPos(5, 5)), RefusalCode::PanelNotPassable,
     [](W& w) {
         SinkDestroyer(w);
         w.Panel(5, 5)->SetType(PanelReef);
         // The panel is both known and a reef, so the passability check is the one that answers.
         w.Panel(5, 5)->AddKnownUnit(0);
     }},
    {"ReinforceFarRow", W::Command(CommandReinforce, 2, 0, 0, MapPos(4000000000u, 5)), RefusalCode::PanelNotPassable, SinkDestroyer},
    {"RefuelByBattleship", W::Command(CommandNone, 1), RefusalCode::CannotRefuel, {}, Act::Refuel},
    {"FlagshipFromOtherShip", W::Command(CommandChangeFlagship, 2, 0, 0, MapPos(3, 3)), RefusalCode::NotTheFlagship},
    {"FlagshipToSunkShip", W::Command(CommandChangeFlagship, 1, 0, 0, MapPos(4, 2)), RefusalCode::FlagshipCandidateSunk,
     [](W& w) { W::Sink(w.ShipOf(3)); }},
};

TEST_P(CommandTable, AnswersItsCode)
{
    const CommandCase& c = GetParam();
    if (c.arrange) c.arrange(*this);
    // Counted before the act, because arrange may already have recorded actions, as the seven
    // launches of EighthTorpedo do.
    const std::size_t recordedBefore = A().GetActions().size();

    // Stays 0 only if the switch meets an Act value it does not handle.
    MessageCode result = 0;
    switch (c.act) {
    case Act::Execute:
        A().SetCommandInput(c.input);
        result = A().ExecuteCommand(All());
        // Only what ends the turn is recorded: no refusal, 119 and 120 neither.
        EXPECT_EQ(A().GetActions().size() - recordedBefore, IsResultCode(result) ? 1u : 0u);
        break;
    case Act::Check:
        A().SetCommandInput(c.input);
        result = A().CheckCommandInput();
        break;
    case Act::Refuel:
        // Refuel cases skip the command input: the ship named by input.ShipId is handed straight
        // to RefuelFrom.
        result = A().RefuelFrom(A().GetShip(c.input.ShipId));
        break;
    }
    EXPECT_EQ(result, c.expected);
}

// Each instance is named after its case, so names must stay unique and be valid test-name
// characters.
INSTANTIATE_TEST_SUITE_P(Codes, CommandTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

// The host's check of a command from a network client: what the menu and its
// target panels offer the side passes (90); anything else is refused before a
// ship is asked.
class OfferTable;

// One row of the offer check, with the same shape as CommandCase but without an entry point.
struct OfferCase {
    const char* name;
    CommandInput input;
    MessageCode expected;
    std::function<void(OfferTable&)> arrange = {};
};

void PrintTo(const OfferCase& c, std::ostream* out)
{
    *out << c.name;
}

class OfferTable : public CommandWorld, public ::testing::WithParamInterface<OfferCase> {
  public:
    using CommandWorld::Command;
    using CommandWorld::Sink;
    CShip& ShipOf(std::uint32_t id) { return Ship(id); }
    CPanel* Panel(std::uint32_t x, std::uint32_t y) { return At(x, y); }
};

using O = OfferTable;

// Most failures collapse into InvalidInput here, while an unknown command, a sunk ship and another
// side's ship keep their own codes. MoveOverOwnShip passes because two steps east from R3C3 pass
// the destroyer at R3C4 and end on R3C5.
const std::vector<OfferCase> kOffers = {
    {"Attack", O::Command(CommandAttack, 1, DirectionNorth, 1), RefusalCode::InputValid},
    {"AttackDiagonally", O::Command(CommandAttack, 1, DirectionSouthWest, 2), RefusalCode::InputValid},
    {"AttackWithoutDirection", O::Command(CommandAttack, 1, DirectionNone), RefusalCode::InvalidInput},
    {"AttackDirection77", O::Command(CommandAttack, 1, 77), RefusalCode::InvalidInput},
    {"AttackTheRing", O::Command(CommandAttack, 4, DirectionNorth, 1), RefusalCode::InvalidInput},
    {"MoveOneSouth", O::Command(CommandMove, 1, DirectionSouth, 1), RefusalCode::InputValid},
    {"MoveOntoOwnShip", O::Command(CommandMove, 1, DirectionEast, 1), RefusalCode::InvalidInput},
    {"MoveOverOwnShip", O::Command(CommandMove, 1, DirectionEast, 2), RefusalCode::InputValid},
    {"MoveIntoRing", O::Command(CommandMove, 1, DirectionNorth, 3), RefusalCode::InvalidInput},
    {"MoveFarBeyondRange", O::Command(CommandMove, 1, DirectionSouth, 4000000000u),
     RefusalCode::InvalidInput},
    {"MoveBeyondAKnownReef", O::Command(CommandMove, 1, DirectionSouth, 2), RefusalCode::InvalidInput,
     [](O& w) {
         // A reef at R4C3 that side 0 knows of blocks the battleship's way south, so a move of two
         // is not offered.
         w.Panel(4, 3)->SetType(PanelReef);
         w.Panel(4, 3)->AddKnownUnit(0);
     }},
    {"MoveWithoutFuel", O::Command(CommandMove, 1, DirectionSouth, 1), RefusalCode::InvalidInput,
     [](O& w) { w.ShipOf(1).GetProfile().Fp = 10; }},
    {"Torpedo", O::Command(CommandTorpedo, 3, 0, 0, MapPos(1, 5)), RefusalCode::InputValid},
    {"TorpedoOwnPanel", O::Command(CommandTorpedo, 3, 0, 0, MapPos(4, 2)), RefusalCode::InvalidInput},
    {"TorpedoOffTheMap", O::Command(CommandTorpedo, 3, 0, 0, MapPos(40, 2)), RefusalCode::InvalidInput},
    {"TorpedoByBattleship", O::Command(CommandTorpedo, 1, 0, 0, MapPos(1, 5)), RefusalCode::InvalidInput},
    {"Mine", O::Command(CommandMine, 2, DirectionNorth, 1), RefusalCode::InputValid},
    {"MineByBattleship", O::Command(CommandMine, 1, DirectionNorth, 1), RefusalCode::InvalidInput},
    {"FlagshipChange", O::Command(CommandChangeFlagship, 1, 0, 0, MapPos(3, 4)), RefusalCode::InputValid},
    {"FlagshipFromOtherShip", O::Command(CommandChangeFlagship, 2, 0, 0, MapPos(4, 2)),
     RefusalCode::InvalidInput},
    {"FlagshipToSunkShip", O::Command(CommandChangeFlagship, 1, 0, 0, MapPos(4, 2)),
     RefusalCode::InvalidInput, [](O& w) { O::Sink(w.ShipOf(3)); }},
    {"FlagshipToOtherSide", O::Command(CommandChangeFlagship, 1, 0, 0, MapPos(1, 5)),
     RefusalCode::InvalidInput},
    {"FlagshipWithoutFuel", O::Command(CommandChangeFlagship, 1, 0, 0, MapPos(3, 4)),
     RefusalCode::InvalidInput, [](O& w) { w.ShipOf(1).GetProfile().Fp = 0; }},
    {"Reinforce", O::Command(CommandReinforce, 2, 0, 0, MapPos(5, 5)), RefusalCode::InputValid,
     [](O& w) {
         O::Sink(w.ShipOf(2));
         // The offer needs the return panel known to side 0; the next case leaves it unknown and
         // is refused.
         w.Panel(5, 5)->AddKnownUnit(0);
     }},
    {"ReinforceUnknownPanel", O::Command(CommandReinforce, 2, 0, 0, MapPos(5, 5)), RefusalCode::InvalidInput,
     [](O& w) { O::Sink(w.ShipOf(2)); }},
    {"ReinforceAfloat", O::Command(CommandReinforce, 1, 0, 0, MapPos(5, 5)), RefusalCode::InvalidInput},
    {"SunkShipAttacks", O::Command(CommandAttack, 2, DirectionNorth, 1), RefusalCode::ShipSunk,
     [](O& w) { O::Sink(w.ShipOf(2)); }},
    {"OtherSidesShip", O::Command(CommandAttack, 5, DirectionNorth, 1), RefusalCode::InvalidShip},
    {"NothingLeftToDo", O::Command(CommandAttack, 1, DirectionNorth, 1), RefusalCode::InvalidInput,
     [](O& w) {
         // Same empty state as NothingLeftToDo in the command table, but the offer check answers
         // InvalidInput instead.
         for (std::uint32_t id = 1; id <= 4; ++id) w.ShipOf(id).GetProfile().Fp = 0;
         w.ShipOf(2).GetProfile().WeaponStock = 0;
     }},
    {"Pass", O::Command(CommandPass, 1, DirectionNorth), RefusalCode::InputValid},
    {"Resign", O::Command(CommandResign, 0), RefusalCode::InputValid},
    {"NoCommand", O::Command(CommandNone, 1, DirectionNorth), RefusalCode::InvalidCommand},
    {"Refuel", O::Command(CommandRefuel, 4, DirectionSouth), RefusalCode::InvalidInput},
    {"CodeAboveNine", O::Command(4000000000u, 1, DirectionNorth), RefusalCode::InvalidInput},
};

TEST_P(OfferTable, AnswersWhatTheMenuOffers)
{
    const OfferCase& c = GetParam();
    if (c.arrange) c.arrange(*this);
    // The offer check runs first, on its own.
    EXPECT_EQ(CheckOfferedCommand(A(), c.input), c.expected);
    // What passes is carried out; the check alone changes nothing.
    if (c.expected != RefusalCode::InputValid) return;
    A().SetCommandInput(c.input);
    // A row that passes must then execute to a result code, so the menu never offers a command
    // that execution refuses.
    EXPECT_TRUE(IsResultCode(A().ExecuteCommand(All())));
}

INSTANTIATE_TEST_SUITE_P(Offers, OfferTable, ::testing::ValuesIn(kOffers),
                         [](const ::testing::TestParamInfo<OfferCase>& info) { return info.param.name; });

// A refusal leaves the ships where they were.
TEST_F(CommandWorld, RefusedMoveChangesNothing)
{
    // A full copy taken before the command, so the fuel can be compared after the refusal.
    const ShipProfile before = Ship(1).GetProfile();
    A().SetCommandInput(Command(CommandMove, 1, DirectionEast, 1));
    // The move east would land on the destroyer at R3C4.
    ASSERT_EQ(A().ExecuteCommand(All()), 102u);
    EXPECT_EQ(Ship(1).GetCurrentPanel(), At(3, 3));
    EXPECT_EQ(Ship(1).GetProfile().Fp, before.Fp);
    EXPECT_TRUE(A().GetActions().empty());
}

TEST_F(CommandWorld, TimeUpMarksTheSideAndRecordsAPass)
{
    // A limit of 0 leaves no time, so the command is never looked at.
    A().GetTimer().SetTimeLimit(0);
    A().SetCommandInput(Command(CommandAttack, 1, DirectionNorth));
    // The side is marked as timed out, and a pass is recorded in its name instead of the attack.
    ASSERT_EQ(A().ExecuteCommand(All()), 10u);
    EXPECT_TRUE(A().IsTimedOut());
    ASSERT_EQ(A().GetActions().size(), 1u);
    EXPECT_EQ(A().GetActions()[0].Command, static_cast<std::uint32_t>(CommandPass));
}

TEST_F(CommandWorld, ResignCutsALongFarewell)
{
    CommandInput input = Command(CommandResign, 0);
    input.Text = L"abcdefghijklmnopqrstuvwxy"; // 25 characters
    A().SetCommandInput(input);
    // Resigning is a result that ends the turn, so it returns 87.
    ASSERT_EQ(A().ExecuteCommand(All()), 87u);
    EXPECT_TRUE(A().IsResigned());
    // The 25 characters are cut to the first 20, and the fixed suffix is appended.
    EXPECT_EQ(A().GetCommandInput().Text, L"abcdefghijklmnopqrst...アバーッ！");

    // Exactly 20 characters stay whole; 21 is the first length that gets cut.
    EXPECT_EQ(CutResignText(L"abcdefghijklmnopqrst"), L"abcdefghijklmnopqrst");
    EXPECT_EQ(CutResignText(L"abcdefghijklmnopqrstu"), L"abcdefghijklmnopqrst...アバーッ！");
}

// The farewell a client or the console sent goes on, to the record, the
// clients and the log, with its control characters escaped.
TEST_F(CommandWorld, ResignEscapesTheControlCharactersOfTheFarewell)
{
    CommandInput input = Command(CommandResign, 0);
    input.Text = L"\x1b[2J\n◆Round9 X\a";
    A().SetCommandInput(input);
    ASSERT_EQ(A().ExecuteCommand(All()), 87u);
    // ESC, newline and bell become \x escapes in upper-case hex. Printable text, including
    // non-ASCII, stays as it is.
    EXPECT_EQ(A().GetCommandInput().Text, L"\\x1B[2J\\x0A◆Round9 X\\x07");

    // A direction override would show the log and the terminal "hacked!".
    input.Text = L"bye \u202E!dekcah";
    A().SetCommandInput(input);
    ASSERT_EQ(A().ExecuteCommand(All()), 87u);
    EXPECT_EQ(A().GetCommandInput().Text, L"bye \\u202E!dekcah");
}

TEST_F(CommandWorld, CheckCompletesTheTarget)
{
    // The battleship at R3C3 attacking north-east hits R2C4, one row and one column away, so the
    // distance is filled in as 2.
    A().SetCommandInput(Command(CommandAttack, 1, DirectionNorthEast));
    ASSERT_EQ(A().CheckCommandInput(), 90u);
    EXPECT_EQ(A().GetCommandInput().Target, MapPos(2, 4));
    EXPECT_EQ(A().GetCommandInput().Distance, 2u);
    EXPECT_EQ(A().GetCommandInput().ShipType, static_cast<std::uint32_t>(ShipTypeBattleship));

    // Two rows south of R3C3 is R5C3.
    A().SetCommandInput(Command(CommandMove, 1, DirectionSouth, 2));
    ASSERT_EQ(A().CheckCommandInput(), 90u);
    EXPECT_EQ(A().GetCommandInput().Target, MapPos(5, 3));

    A().SetCommandInput(Command(CommandTorpedo, 3, 0, 0, MapPos(1, 5)));
    ASSERT_EQ(A().CheckCommandInput(), 90u);
    // From the submarine at R4C2 to R1C5 is 3 rows plus 3 columns, a distance of 6.
    EXPECT_EQ(A().GetCommandInput().Distance, 6u);
}

// The seventh torpedo in flight may go, the eighth not; once torpedoes have
// exploded the side may fire again.
TEST_F(CommandWorld, TorpedoLimitFreesUpAfterExplosions)
{
    CShip& sub = Ship(3);
    sub.GetProfile().WeaponStock = 10;
    sub.GetProfile().Fp = 1000;
    auto fire = [this](MapPos target) {
        A().SetCommandInput(Command(CommandTorpedo, 3, 0, 0, target));
        return A().ExecuteCommand(All());
    };
    // R4C1 is next to the submarine at R4C2, so these six explode on the first step.
    for (int i = 0; i < 6; ++i) ASSERT_EQ(fire(MapPos(4, 1)), 87u) << i;
    EXPECT_EQ(A().CountTorpedoes(), 6u);
    // R5C5 lies four steps away, so this seventh torpedo is still in flight after the next step.
    EXPECT_EQ(fire(MapPos(5, 5)), 87u);
    EXPECT_EQ(A().CountTorpedoes(), 7u);
    // The eighth is refused while seven are in flight.
    EXPECT_EQ(fire(MapPos(5, 5)), 79u);

    // One step takes the six to their neighbouring target, where they explode.
    A().OnMessage(BattleCode::AfterAction);
    EXPECT_EQ(A().CountTorpedoes(), 1u);
    EXPECT_EQ(fire(MapPos(5, 5)), 87u);
    // The new torpedo stands on its launch panel R4C2 until its first step.
    EXPECT_EQ(A().CountTorpedoesOnPanel(At(4, 2)), 1u);
}

TEST_F(CommandWorld, ReinforceInRoundTwentyButNotTwentyOne)
{
    Sink(Ship(2));
    At(5, 5)->AddKnownUnit(0);
    A().SetCommandInput(Command(CommandReinforce, 2, 0, 0, MapPos(5, 5)));

    SetRound(21);
    // Refused in round 21: the ship stays sinking, and the input stays set for the retry below.
    EXPECT_EQ(A().ExecuteCommand(All()), 113u);
    EXPECT_TRUE(Ship(2).IsSinking());

    SetRound(20);
    // In round 20 the sunk destroyer may reinforce again.
    EXPECT_TRUE(A().CanShipExecuteCommand(2, CommandReinforce));
    EXPECT_EQ(A().ExecuteCommand(All()), 87u);
    EXPECT_FALSE(Ship(2).IsSinking());
    EXPECT_EQ(Ship(2).GetCurrentPanel(), At(5, 5));
    EXPECT_EQ(A().GetReinforcementsLeft(), 0u);
    // The side's held-mine count is read after the ship returns.
    EXPECT_EQ(A().GetStatistics()[StatMinesHeld], 2u);
}

TEST_F(CommandWorld, ChangeOfFlagshipMovesTheFlag)
{
    // Only the flagship may send the change.
    EXPECT_TRUE(A().CanShipExecuteCommand(1, CommandChangeFlagship));
    EXPECT_FALSE(A().CanShipExecuteCommand(2, CommandChangeFlagship));
    A().SetCommandInput(Command(CommandChangeFlagship, 1, 0, 0, MapPos(3, 4)));
    ASSERT_EQ(A().ExecuteCommand(All()), 87u);
    // The flag moves to the ship on R3C4, the destroyer, and the old flagship's mark is cleared.
    EXPECT_EQ(A().GetFlagship(), &Ship(2));
    EXPECT_TRUE(Ship(2).GetProfile().IsFlagship);
    EXPECT_FALSE(Ship(1).GetProfile().IsFlagship);
}

TEST_F(CommandWorld, CanShipExecuteCommandNeedsAKnownShip)
{
    // An unknown ship id throws out_of_range rather than returning false.
    EXPECT_THROW(A().CanShipExecuteCommand(9, CommandAttack), std::out_of_range);
    // Pass, resign and refuel are not commands the battleship can send; refuel is true for the
    // oiler.
    EXPECT_FALSE(A().CanShipExecuteCommand(1, CommandPass));
    EXPECT_FALSE(A().CanShipExecuteCommand(1, CommandResign));
    EXPECT_FALSE(A().CanShipExecuteCommand(1, CommandRefuel));
    EXPECT_TRUE(A().CanShipExecuteCommand(4, CommandRefuel));
}

// A move cut short on an own ship's panel backs off along its track.
TEST_F(CommandWorld, MoveStoppedOnOwnShipStepsBack)
{
    // A reef at R5C3 stops the battleship's move south at R4C3, where the
    // destroyer now stands.
    At(5, 3)->SetType(PanelReef);
    // The destroyer is moved to R4C3, the panel where the reef stops the battleship.
    A().GetShip(2)->SetPanel(At(4, 3));
    A().SetCommandInput(Command(CommandMove, 1, DirectionSouth, 2));
    // The move still returns 87, even though the ship ends where it started.
    ASSERT_EQ(A().ExecuteCommand(All()), 87u);
    EXPECT_EQ(Ship(1).GetCurrentPanel(), At(3, 3));
    // Both the panel and the profile's Pos go back to R3C3.
    EXPECT_EQ(Ship(1).GetProfile().Pos, MapPos(3, 3));
}

TEST_F(CommandWorld, RecordActionHoldsEverySidesShips)
{
    CUnit& b = *units[1];
    // The destroyer is moved to R2C4 so that a north-east attack reaches R1C5, where side 1's
    // battleship stands.
    A().GetShip(2)->SetPanel(At(2, 4));
    A().SetCommandInput(Command(CommandAttack, 2, DirectionNorthEast));
    ASSERT_EQ(A().ExecuteCommand(All()), 87u);

    ASSERT_EQ(A().GetActions().size(), 1u);
    const ActionInfo& info = A().GetActions()[0];
    EXPECT_EQ(info.Kind, 1u);
    EXPECT_EQ(info.Command, static_cast<std::uint32_t>(CommandAttack));
    EXPECT_EQ(info.UnitId, 0u);
    EXPECT_EQ(info.ShipId, 2u);
    EXPECT_EQ(info.ShipType, static_cast<std::uint32_t>(ShipTypeDestroyer));
    EXPECT_EQ(info.Direction, static_cast<std::uint32_t>(DirectionNorthEast));
    EXPECT_EQ(info.Distance, 2u);
    EXPECT_EQ(info.Target, MapPos(1, 5));
    ASSERT_EQ(info.Ships.size(), 2u);
    const auto& own = info.Ships.at(0);
    ASSERT_EQ(own.size(), 4u);
    // Side 0's four ships are listed in id order, 1 to 4.
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(own[i].ShipId, i + 1);
    ASSERT_EQ(info.Ships.at(1).size(), 1u);
    EXPECT_EQ(info.Ships.at(1)[0].Hp, 2);
    EXPECT_EQ(info.Ships.at(1)[0].LastEvent, 2u);
    // Recorded, then cleared for the next action.
    EXPECT_EQ(b.GetShip(1)->GetProfile().LastEvent, 0u);
    EXPECT_EQ(A().GetStatistics()[StatHits], 1u);
    // The hit side's statistics show Hp 2 for its single ship.
    EXPECT_EQ(b.GetStatistics()[StatHp], 2u);
}

TEST_F(CommandWorld, RefuelServesTheNeediestFirst)
{
    // The oiler at R3C2 touches the battleship (R3C3, lacks 40 FP) and the
    // submarine (R4C2, lacks 10). With 40 FP for a need of 50 the first in
    // line gets the full 30 and the rest is shared out after it.
    A().GetShip(4)->SetPanel(At(3, 2));
    // The battleship at 60 FP and the submarine at 90 FP, against the 100 FP the submarine ends
    // on.
    Ship(1).GetProfile().Fp = 60;
    Ship(3).GetProfile().Fp = 90;
    // Normal status keeps the submarine from being skipped; the next test shows that a stealthed
    // one is.
    Ship(3).GetProfile().Status = ShipStatusNormal;
    Ship(4).GetProfile().Fp = 40;
    ASSERT_EQ(A().RefuelFrom(&Ship(4)), 87u);
    // 30 to the battleship and 10 to the submarine spend the oiler's 40 FP exactly.
    EXPECT_EQ(Ship(1).GetProfile().Fp, 90u);
    EXPECT_EQ(Ship(3).GetProfile().Fp, 100u);
    EXPECT_EQ(A().GetStatistics()[StatRefuels], 1u);
    EXPECT_EQ(A().GetStatistics()[StatFpGiven], 40u);
}

TEST_F(CommandWorld, RefuelSkipsHiddenSubmarines)
{
    // At R4C1 the oiler touches the submarine at R4C2 and none of side 0's other ships.
    A().GetShip(4)->SetPanel(At(4, 1));
    Ship(3).GetProfile().Fp = 50;
    ASSERT_TRUE(Ship(3).HasStatus(ShipStatusStealth));
    // The only ship in reach is in stealth, so refuel answers 82 and moves no fuel.
    EXPECT_EQ(A().RefuelFrom(&Ship(4)), 82u);
    EXPECT_EQ(Ship(3).GetProfile().Fp, 50u);
}

} // namespace
} // namespace Marevane::Testing
