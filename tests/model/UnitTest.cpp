/*
 * Tests CUnit, one side of a battle, on the shared UnitFixture board. The tests cover whether a
 * side counts as defeated, active and able to act, how it answers the battle's message codes, how
 * its statistics records add up, and how host ids, ships, the flagship, human readers and the
 * computer brain behave. Units come from MakeUnit and ships from Place, which numbers a side's
 * ships 1, 2, 3 in placement order. The units are then driven through OnMessage in the order a
 * battle sends codes. The brain tests swap the brain factory and restore it before later units are
 * made.
 */
#include "UnitTestFixture.h"

#include "model/BattleCodes.h"
#include "model/CodeTables.h"
#include "model/Computer.h"
#include "model/RefusalCodes.h"
#include "model/Score.h"
#include "model/Timer.h"
#include "model/Torpedo.h"

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace Marevane::Testing {
namespace {

// --- state tests --------------------------------------------------------------

struct StateCase {
    // One row: a label, a setup callback run on a fresh unit 0, and the three expected answers.
    const char* name;
    std::function<void(UnitFixture&, CUnit&)> arrange;
    bool defeated;
    bool active;
    bool canAct;
};

// Lets gtest print a row by its label.
void PrintTo(const StateCase& c, std::ostream* out)
{
    *out << c.name;
}

// The using declarations make the fixture's protected Place, rules and Sink reachable from the
// free callbacks below, which get them by casting the fixture back to UnitState.
class UnitState : public UnitFixture, public ::testing::WithParamInterface<StateCase> {
  public:
    using UnitFixture::Place;
    using UnitFixture::rules;
    using UnitFixture::Sink;
};

// Declared here because the table refers to it before its definition.
void TwoShips(UnitFixture& f, CUnit& unit);

// A side can be defeated yet still active and able to act, as when its flagship is sunk or its
// oilers hold little fuel.
const std::vector<StateCase> kStates = {
    {"Fleet", TwoShips, false, true, true},
    {"Watching",
     [](UnitFixture& f, CUnit& u) {
         TwoShips(f, u);
         u.SetUnitType(UnitWatching);
     },
     true, false, false},
    {"Resigned",
     [](UnitFixture& f, CUnit& u) {
         TwoShips(f, u);
         u.SetResigned(true);
     },
     true, false, false},
    {"TimedOut",
     [](UnitFixture& f, CUnit& u) {
         TwoShips(f, u);
         u.SetTimedOut(true);
     },
     true, false, false},
    {"FlagshipSunk",
     [](UnitFixture& f, CUnit& u) {
         TwoShips(f, u);
         // The battleship, placed first as ship 1, is made flagship and then sunk.
         u.SetFlagship(1);
         UnitState::Sink(*u.GetShip(1));
     },
     true, true, true},
    {"EveryShipSunk",
     [](UnitFixture& f, CUnit& u) {
         TwoShips(f, u);
         UnitState::Sink(*u.GetShip(1));
         UnitState::Sink(*u.GetShip(2));
     },
     true, false, false},
    {"NoShips", [](UnitFixture&, CUnit&) {}, true, false, false},
    {"OilersBelowAttackCost",
     [](UnitFixture& f, CUnit& u) {
         // The cast is sound because the test passes itself as the fixture.
         auto& s = static_cast<UnitState&>(f);
         // Place returns the ship, so its fuel is set on the same line. Both oilers keep some
         // fuel, yet the side is expected to be defeated.
         s.Place(u, ShipTypeOiler, 2, 2).GetProfile().Fp = 40;
         s.Place(u, ShipTypeOiler, 4, 4).GetProfile().Fp = 49;
     },
     true, true, true},
    {"OilersWithoutFuel",
     [](UnitFixture& f, CUnit& u) {
         auto& s = static_cast<UnitState&>(f);
         // With the rules' FpPercentage at 0, one fuelled oiler leaves the side undefeated.
         s.rules.FpPercentage = 0;
         s.Place(u, ShipTypeOiler, 2, 2);
     },
     false, true, true},
    {"OilerInFuelShortage",
     [](UnitFixture& f, CUnit& u) {
         auto& s = static_cast<UnitState&>(f);
         CShip& oiler = s.Place(u, ShipTypeOiler, 2, 2);
         // Condition and Status both carry the shortage; the side is then defeated and still
         // active, but it cannot act.
         oiler.GetProfile().Condition = ShipStatusFuelShortage;
         oiler.GetProfile().Status = ShipStatusFuelShortage;
     },
     true, true, false},
    {"OilerAndSunkBattleship",
     [](UnitFixture& f, CUnit& u) {
         auto& s = static_cast<UnitState&>(f);
         // A sunk battleship beside a live oiler does not defeat the side.
         UnitState::Sink(s.Place(u, ShipTypeBattleship, 3, 3));
         s.Place(u, ShipTypeOiler, 2, 2);
     },
     false, true, true},
    {"OnlyFuelLessBattleship",
     [](UnitFixture& f, CUnit& u) {
         auto& s = static_cast<UnitState&>(f);
         // A battleship without fuel keeps the side undefeated and active, but the side cannot
         // act.
         s.Place(u, ShipTypeBattleship, 3, 3).GetProfile().Fp = 0;
     },
     false, true, false},
};

void TwoShips(UnitFixture& f, CUnit& unit)
{
    // The same cast back to UnitState as in the table's callbacks.
    auto& s = static_cast<UnitState&>(f);
    s.Place(unit, ShipTypeBattleship, 3, 3);
    s.Place(unit, ShipTypeDestroyer, 3, 4);
}

TEST_P(UnitState, DefeatedActiveAndAbleToAct)
{
    // Unit 0 is made fresh for each row, so rows share no state.
    CUnit& unit = MakeUnit(0);
    GetParam().arrange(*this, unit);
    EXPECT_EQ(unit.IsDefeated(), GetParam().defeated);
    EXPECT_EQ(unit.IsActive(), GetParam().active);
    EXPECT_EQ(unit.CanAct(), GetParam().canAct);
}

INSTANTIATE_TEST_SUITE_P(Units, UnitState, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return info.param.name; });

// A sunk ship that can come back keeps a side busy while reinforcing is open.
TEST_F(UnitFixture, SunkShipThatCanReturnKeepsTheSideActing)
{
    CUnit& unit = MakeUnit(0);
    CShip& battleship = Place(unit, ShipTypeBattleship, 3, 3);
    CShip& destroyer = Place(unit, ShipTypeDestroyer, 3, 4);
    // The battleship has no fuel and the destroyer has no weapons and is sunk; with nothing to
    // reinforce, the side cannot act.
    battleship.GetProfile().Fp = 0;
    destroyer.GetProfile().WeaponStock = 0;
    Sink(destroyer);
    At(1, 1)->AddKnownUnit(0);
    EXPECT_FALSE(unit.CanAct());

    // One reinforcement left lets the sunk destroyer return, so the side can act; by round 21 that
    // no longer holds.
    unit.SetReinforcementsLeft(1);
    EXPECT_TRUE(unit.CanAct());
    SetRound(21);
    EXPECT_FALSE(unit.CanAct());
}

// --- the battle's messages -------------------------------------------------------

class MessageSequence : public UnitFixture {
  protected:
    void SetUp() override
    {
        // Runs the base SetUp first, so the board and unit list exist before units are made.
        UnitFixture::SetUp();
        // Side A holds ship 1, a destroyer; ship 2, an oiler beside it; and ship 3, a submarine.
        // Side B's battleship sits next to the destroyer.
        CUnit& a = MakeUnit(0);
        Place(a, ShipTypeDestroyer, 3, 3);
        Place(a, ShipTypeOiler, 3, 4);
        Place(a, ShipTypeSubmarine, 5, 5);
        CUnit& b = MakeUnit(1);
        Place(b, ShipTypeBattleship, 2, 3);
    }
    // A and B index the fixture's units in the order MakeUnit added them.
    CUnit& A() { return *units[0]; }
    CUnit& B() { return *units[1]; }
};

TEST_F(MessageSequence, BattleStartTurnActionTurnEndReport)
{
    // A command set before the battle is wiped when BattleStarts arrives.
    A().SetCommandInput(Command(CommandAttack, 1, DirectionNorth));
    A().OnMessage(BattleCode::BattleStarts);
    const ActionStatistics& stats = A().GetStatistics();
    // The battle start fills the statistics from A's three ships.
    EXPECT_EQ(stats[StatMinesHeld], 2u);
    EXPECT_EQ(stats[StatHp], 5u);
    EXPECT_EQ(stats[StatMaxHp], 5u);
    EXPECT_EQ(stats[StatFp], 350u);
    EXPECT_EQ(stats[StatMaxFp], 350u);
    EXPECT_EQ(A().GetCommandInput().Command, static_cast<std::uint32_t>(CommandNone));

    // TurnStarts copies the round into the statistics and empties the action list.
    SetRound(3);
    A().OnMessage(BattleCode::TurnStarts);
    EXPECT_EQ(stats[StatRound], 3u);
    EXPECT_TRUE(A().GetActions().empty());

    // The destroyer fires at the battleship next to it.
    A().SetCommandInput(Command(CommandTorpedo, 1, 0, 0, MapPos(2, 3)));
    // Firing counts one torpedo and costs 20 fuel: 350 falls to 330.
    ASSERT_EQ(A().ExecuteCommand(All()), 87u);
    EXPECT_EQ(stats[StatTorpedoes], 1u);
    EXPECT_EQ(stats[StatFp], 330u);

    // AfterAction resolves the explosion against B and lets the oiler refuel the destroyer.
    A().OnMessage(BattleCode::AfterAction);
    // The explosion is recorded as a turn effect and hits the battleship.
    ASSERT_EQ(A().GetActions().size(), 2u);
    EXPECT_EQ(A().GetActions()[1].Kind, 2u);
    EXPECT_EQ(A().GetActions()[1].Command, static_cast<std::uint32_t>(CommandTorpedo));
    EXPECT_EQ(B().GetShip(1)->GetProfile().Hp, 2);
    EXPECT_EQ(A().CountTorpedoes(), 0u);
    // The oiler next to the destroyer has topped it up.
    EXPECT_EQ(A().GetShip(1)->GetProfile().Fp, 100u);
    EXPECT_EQ(stats[StatRefuels], 1u);
    // The 20 given matches the 20 the torpedo cost.
    EXPECT_EQ(stats[StatFpGiven], 20u);
    EXPECT_FALSE(A().IsResigned());

    A().OnMessage(BattleCode::TurnEnds);
    A().OnMessage(BattleCode::ReportFinished);
    // Ending the turn and the report leaves ships afloat while the side has not resigned.
    EXPECT_FALSE(A().GetShip(1)->IsSinking());

    // A side that left sinks with its ships at the next report end.
    A().SetResigned(true);
    A().OnMessage(BattleCode::ReportFinished);
    // Every ship is sinking and none counts as alive.
    for (const auto& [id, ship] : A().GetShips()) EXPECT_TRUE(ship->IsSinking()) << id;
    EXPECT_EQ(A().CountAliveShips(), 0u);
}

TEST_F(MessageSequence, SideThatCanNoLongerFightResignsAfterItsAction)
{
    // Only the oiler is left and it cannot pay for an attack.
    Sink(*A().GetShip(1));
    Sink(*A().GetShip(3));
    // Ships 1 and 3 are sunk and the oiler, ship 2, has 30 fuel; AfterAction then marks the side
    // resigned.
    A().GetShip(2)->GetProfile().Fp = 30;
    A().OnMessage(BattleCode::AfterAction);
    EXPECT_TRUE(A().IsResigned());
}

TEST_F(MessageSequence, TorpedoesAdvanceAtTurnEnd)
{
    // The target lies past B, so the torpedo is still travelling when the turn ends.
    A().SetCommandInput(Command(CommandTorpedo, 1, 0, 0, MapPos(5, 3)));
    ASSERT_EQ(A().ExecuteCommand(All()), 87u);
    // TurnEnds moves it one panel, from the destroyer at (3, 3) to (4, 3).
    A().OnMessage(BattleCode::TurnEnds);
    const auto torpedoes = A().GetTorpedoes();
    ASSERT_EQ(torpedoes.size(), 1u);
    EXPECT_EQ(torpedoes[0]->GetCurrentPanel(), At(4, 3));
}

// --- statistics ---------------------------------------------------------------------

TEST_F(UnitFixture, AccumulateScoreSumsIntoTheRightRecords)
{
    CUnit& solo = MakeUnit(0);
    CUnit& mate = MakeUnit(1);
    // Record 0 is the current battle; records 1 to 3 accumulate over battles.
    ActionStatistics& current = solo.GetStatistics(0);
    current[StatAttacks] = 4;
    current[StatHits] = 2;
    current[StatNearMisses] = 8;
    current.Time = 500;

    // AccumulateScore scores record 0 from its counters, 13 for these, and adds it into record 1,
    // counting one battle and carrying hits and time.
    solo.AccumulateScore();
    EXPECT_DOUBLE_EQ(current.Score, 13.0);
    EXPECT_DOUBLE_EQ(solo.GetStatistics(1).Score, 13.0);
    EXPECT_EQ(solo.GetStatistics(1)[StatHits], 2u);
    EXPECT_EQ(solo.GetStatistics(1)[StatBattles], 1u);
    EXPECT_EQ(solo.GetStatistics(1).Time, 500u);
    // While the side is solo, record 2 counts the battle and record 3 does not.
    EXPECT_EQ(solo.GetStatistics(2)[StatBattles], 1u);
    EXPECT_EQ(solo.GetStatistics(3)[StatBattles], 0u);

    // With a mate, a second accumulation doubles record 1 (hits 4, score 26), and record 3 counts
    // one battle.
    solo.JoinTeam(mate);
    solo.AccumulateScore();
    EXPECT_EQ(solo.GetStatistics(1)[StatBattles], 2u);
    EXPECT_EQ(solo.GetStatistics(1)[StatHits], 4u);
    EXPECT_DOUBLE_EQ(solo.GetStatistics(1).Score, 26.0);
    EXPECT_EQ(solo.GetStatistics(3)[StatBattles], 1u);

    // ClearStatistics empties only record 0.
    solo.ClearStatistics();
    EXPECT_EQ(solo.GetStatistics(0)[StatHits], 0u);
    EXPECT_EQ(solo.GetStatistics(1)[StatHits], 4u);

    // The score is taken at the battle's end message.
    current[StatHits] = 2;
    current[StatAttacks] = 4;
    current[StatNearMisses] = 8;
    // The ScoreRound message accumulates the same counters again, making record 1's third battle.
    solo.OnMessage(BattleCode::ScoreRound);
    EXPECT_EQ(solo.GetStatistics(1)[StatBattles], 3u);
}

TEST(AddStatistics, AddsCountersAndCountsTheRecord)
{
    ActionStatistics target;
    ActionStatistics source;
    // Counter k holds k + 1, so two additions give 2(k + 1), e.g. 6 for k = 2. StatBattles instead
    // counts the additions themselves, 2. Time and Score add up too: 14 and 3.0.
    for (std::size_t k = 0; k < StatCount; ++k) source[k] = static_cast<std::uint32_t>(k + 1);
    source.Time = 7;
    source.Score = 1.5;
    AddStatistics(target, source);
    AddStatistics(target, source);
    for (std::size_t k = 0; k < StatCount; ++k) {
        if (k == StatBattles) continue;
        EXPECT_EQ(target[k], 2 * (k + 1)) << k;
    }
    EXPECT_EQ(target[StatBattles], 2u);
    EXPECT_EQ(target.Time, 14u);
    EXPECT_DOUBLE_EQ(target.Score, 3.0);
}

TEST_F(UnitFixture, UpdateStatisticsSumsEveryShipSunkOrNot)
{
    CUnit& unit = MakeUnit(0);
    CShip& a = Place(unit, ShipTypeBattleship, 1, 1);
    CShip& b = Place(unit, ShipTypeDestroyer, 2, 2);
    // Counters are set on each ship's profile, and b is sunk before the sum.
    a.GetProfile().Statistics[ShipStatAttacks] = 3;
    b.GetProfile().Statistics[ShipStatAttacks] = 4;
    b.GetProfile().Statistics[ShipStatOwnMineHits] = 1;
    b.GetProfile().Statistics[ShipStatFlagshipChanges] = 2;
    b.GetProfile().Statistics[ShipStatPanelsExplored] = 5;
    Sink(b);
    SetRound(4);
    // UpdateStatistics adds ship counters over every ship, sunk or not (3 + 4 = 7 attacks). HP
    // comes only from the battleship still afloat, 3, and the round is copied.
    unit.UpdateStatistics();
    const ActionStatistics& stats = unit.GetStatistics();
    EXPECT_EQ(stats[StatAttacks], 7u);
    EXPECT_EQ(stats[StatOwnMineHits], 1u);
    EXPECT_EQ(stats[StatFlagshipChanges], 2u);
    EXPECT_EQ(stats[StatPanelsExplored], 5u);
    EXPECT_EQ(stats[StatHp], 3u);
    EXPECT_EQ(stats[StatRound], 4u);
}

// The time the side's clock ran is taken when its turn's result is told,
// so a battle that ends with that turn counts it: a time-up the whole
// limit, a command the time taken. The battle's end adds it to every play.
TEST_F(UnitFixture, TheTurnsResultTakesTheTimeTheClockRan)
{
    // Polls every millisecond and gives up after ten seconds, returning false so the ASSERT fails
    // instead of the test hanging.
    const auto waitUntil = [](const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    constexpr std::int64_t ShortLimit = 120;
    // Each result code gets a new unit whose id is the current unit count.
    for (MessageCode code : {BattleCode::TimeUp, BattleCode::CommandSuccess, BattleCode::NothingToCommand}) {
        SCOPED_TRACE(code);
        CUnit& unit = MakeUnit(static_cast<std::uint32_t>(units.size()));
        Place(unit, ShipTypeBattleship, 1, 1);
        CTimer& clock = unit.GetTimer();
        const bool isTimeUp = code == BattleCode::TimeUp;
        // A short limit lets TimeUp run the clock out; the long one must not run out before Stop.
        clock.Reset(isTimeUp ? ShortLimit : 600000);
        clock.Launch();
        unit.OnMessage(BattleCode::TurnStarts);
        clock.Start();
        if (isTimeUp) {
            // The clock stops itself once its short limit is spent.
            ASSERT_TRUE(waitUntil([&] { return !clock.IsRunning(); }));
        } else {
            // The remaining limit dropping below its start shows time ran before Stop.
            ASSERT_TRUE(waitUntil([&] { return clock.GetTimeLimit() < 600000; }));
            clock.Stop();
        }
        // ran is at least the short limit after a time-up and at least 1 otherwise.
        const std::int64_t ran = clock.GetTotalElapsed();
        ASSERT_GE(ran, isTimeUp ? ShortLimit : 1);
        EXPECT_EQ(unit.GetStatistics().Time, 0u) << "counted before the turn's result";

        // The result message sets record 0's time to exactly ran, and ScoreRound then carries it
        // into record 1.
        unit.OnMessage(code);
        EXPECT_EQ(unit.GetStatistics().Time, static_cast<std::uint64_t>(ran));
        unit.OnMessage(BattleCode::ScoreRound);
        EXPECT_EQ(unit.GetStatistics(1).Time, static_cast<std::uint64_t>(ran));
        // Halt ends this clock before the next unit's run.
        clock.Halt();
    }
}

TEST_F(UnitFixture, TotalsCountSunkShipsOnce)
{
    CUnit& unit = MakeUnit(0);
    // Two battleships; the sunk one still holds 10 fuel.
    Place(unit, ShipTypeBattleship, 1, 1).GetProfile().Fp = 40;
    CShip& sunk = Place(unit, ShipTypeBattleship, 2, 2);
    sunk.GetProfile().Fp = 10;
    Sink(sunk);
    // HP counts only the live ship, 3 of a maximum of 6, so the rate is 0.5. The live ship shows B
    // on its panel, and the sunk ship's panel shows an ideographic space.
    EXPECT_EQ(unit.GetWeightedFp(), 90u);
    EXPECT_EQ(unit.GetTotalHp(), 3u);
    EXPECT_EQ(unit.GetTotalMaxHp(), 6u);
    EXPECT_DOUBLE_EQ(unit.GetHpRate(), 0.5);
    EXPECT_EQ(unit.CountAliveShips(), 1u);
    EXPECT_EQ(unit.GetShipCodeOnPanel(At(1, 1)), L"B");
    EXPECT_EQ(unit.GetShipCodeOnPanel(At(2, 2)), L"\u3000");
}

// --- identity, ships and decisions -----------------------------------------------------

TEST_F(UnitFixture, HostIdsAreNeverZeroAndDistinct)
{
    CUnit& a = MakeUnit(0);
    CUnit& b = MakeUnit(1);
    CUnit& c = MakeUnit(2);
    // MakeUnit gives each side a non-zero host id of its own.
    EXPECT_NE(a.GetHostId(), 0u);
    EXPECT_NE(a.GetHostId(), b.GetHostId());
    EXPECT_FALSE(a.IsTeamMate(b));

    // JoinTeam works both ways, and a third side stays outside.
    a.JoinTeam(b);
    EXPECT_TRUE(a.IsTeamMate(b));
    EXPECT_TRUE(b.IsTeamMate(a));
    EXPECT_FALSE(a.IsTeamMate(c));
    EXPECT_FALSE(c.IsTeamMate(a));

    // Joining oneself does not make a side its own mate; ClearTeam then ends the team with b.
    a.JoinTeam(a);
    EXPECT_FALSE(a.IsTeamMate(a));
    a.ClearTeam();
    EXPECT_FALSE(a.IsTeamMate(b));
}

// Two programs in the same state (one started like the other, or a heap
// laid out alike, as under ThreadSanitizer) make their first side at the same
// place: their host ids must still differ, or the host takes the second
// machine for the first one connecting twice.
TEST_F(UnitFixture, ProgramsInTheSameStateMakeDifferentHostIds)
{
    const UnitProfile profile(0, UnitManual, HostClient, L"Twin", L"", "127.0.0.1", 0);
    // The pipe carries the child's two values back to the parent.
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Built after the fork, so both processes build it from the same state.
    const CPlayer made(profile, &board);
    // The second value, the object's address, only labels a failure by showing whether both were
    // built at the same place.
    const std::uint64_t ids[2] = {made.GetHostId(), reinterpret_cast<std::uintptr_t>(&made)};
    if (child == 0) {
        const bool written = write(channel[1], ids, sizeof ids) == static_cast<ssize_t>(sizeof ids);
        // _exit leaves the child without running exit handlers; the status reports whether all 16
        // bytes were written.
        _exit(written ? 0 : 1);
    }
    // The parent closes its write end, so only the child writes on the pipe.
    close(channel[1]);
    // Zeroed, so a short read cannot pass as data; the size check below catches it.
    std::uint64_t twin[2] = {};
    const ssize_t read = ::read(channel[0], twin, sizeof twin);
    close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(read, static_cast<ssize_t>(sizeof twin));
    EXPECT_NE(twin[0], 0u);
    // The child's id must be non-zero and differ from the parent's.
    EXPECT_NE(twin[0], ids[0]) << "both made at the same place: " << (twin[1] == ids[1]);
}

TEST_F(UnitFixture, GetShipThrowsTheMapText)
{
    CUnit& unit = MakeUnit(0);
    try {
        // GetShip with an id no ship holds throws std::out_of_range with this exact text;
        // GetReinforceCost throws the same type.
        unit.GetShip(3);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid unordered_map<K, T> key");
    }
    EXPECT_THROW(unit.GetReinforceCost(3), std::out_of_range);
}

TEST_F(UnitFixture, FlagshipFollowsSetFlagship)
{
    CUnit& unit = MakeUnit(0);
    CShip& one = Place(unit, ShipTypeBattleship, 1, 1);
    CShip& two = Place(unit, ShipTypeDestroyer, 2, 2);
    // Ship 2 becomes the flagship, and ship 1 is not marked.
    unit.SetFlagship(2);
    EXPECT_EQ(unit.GetFlagship(), &two);
    EXPECT_TRUE(unit.IsFlagship(2));
    EXPECT_FALSE(one.GetProfile().IsFlagship);
    // An id with no ship clears the flagship entirely, leaving FlagshipId at 0.
    unit.SetFlagship(7);
    EXPECT_FALSE(unit.HasFlagship());
    EXPECT_FALSE(two.GetProfile().IsFlagship);
    EXPECT_EQ(unit.GetProfile().FlagshipId, 0u);

    unit.SetFlagship(1);
    // On this side ChooseFlagship clears the flagship set just before.
    unit.ChooseFlagship(); // a human picks on screen
    EXPECT_FALSE(unit.HasFlagship());
    EXPECT_FALSE(one.GetProfile().IsFlagship);
}

TEST_F(UnitFixture, UpdateShipsSkipsForeignAndUnknownProfiles)
{
    CUnit& unit = MakeUnit(0);
    CShip& ship = Place(unit, ShipTypeBattleship, 1, 1);

    // Each copy differs in one way: another side's UnitId, an unknown ShipId, or a position off
    // the board. UpdateShips skips all three without throwing, leaving hp 3 and the ship at (1,
    // 1).
    ShipProfile foreign = ship.GetProfile();
    foreign.UnitId = 1;
    foreign.Hp = 1;
    ShipProfile unknown = ship.GetProfile();
    unknown.ShipId = 9;
    ShipProfile offBoard = ship.GetProfile();
    offBoard.Pos = MapPos(4000000000u, 2);
    ShipProfile moved = ship.GetProfile();
    moved.Pos = MapPos(4, 4);
    moved.Fp = 55;
    moved.IsFlagship = true;

    EXPECT_NO_THROW(unit.UpdateShips({foreign, unknown, offBoard}));
    EXPECT_EQ(ship.GetProfile().Hp, 3);
    EXPECT_EQ(ship.GetCurrentPanel(), At(1, 1));
    EXPECT_EQ(ship.GetProfile().Pos, MapPos(1, 1));

    // A matching profile moves the ship, records (1, 1) as its previous panel, and takes the new
    // fuel and flagship mark.
    unit.UpdateShips({moved});
    EXPECT_EQ(ship.GetCurrentPanel(), At(4, 4));
    EXPECT_EQ(ship.GetPreviousPanel(), At(1, 1));
    EXPECT_EQ(ship.GetProfile().Fp, 55u);
    EXPECT_TRUE(unit.IsFlagship(1));
}

TEST_F(UnitFixture, ShipsAreWalkedByIdAndPanelQueriesSkipSunkShips)
{
    CUnit& unit = MakeUnit(0);
    // The fixture's ships vector owns these and the unit keeps pointers; ship 3 is added before
    // ship 1 to check ordering.
    CShip& three = *new CBattleShip(0, 3, At(1, 1), rules);
    ships.emplace_back(&three);
    CShip& one = *new CBattleShip(0, 1, At(1, 1), rules);
    ships.emplace_back(&one);
    unit.AddShip(3, &three);
    unit.AddShip(1, &one);
    // GetShips is ordered by id, so ship 1 comes first.
    EXPECT_EQ(unit.GetShips().begin()->first, 1u);
    // Both ships share (1, 1). The lookup returns ship 1 while it is afloat and ship 3 once ship 1
    // sinks.
    EXPECT_EQ(unit.FindShipOnPanel(At(1, 1)), &one);
    // The second argument is a ship to ignore: with one ignored, three still occupies the panel.
    EXPECT_TRUE(unit.IsPanelOccupied(At(1, 1), &one));
    Sink(one);
    EXPECT_EQ(unit.FindShipOnPanel(At(1, 1)), &three);
    // With three ignored after one sank, nothing occupies the panel, so a sunk ship holds no
    // panel.
    EXPECT_FALSE(unit.IsPanelOccupied(At(1, 1), &three));
    // GetShipsIf with an empty filter yields only the ship afloat.
    EXPECT_EQ(unit.GetShipsIf({}).size(), 1u);
    unit.RemoveAllShips();
    EXPECT_EQ(unit.ShipCount(), 0u);
}

TEST_F(UnitFixture, HumanPlacementReadsOneNumber)
{
    CUnit& here = MakeUnit(0);
    EXPECT_EQ(here.ChooseShipPosition(ShipTypeBattleship), MapPos(0, 0)); // no console attached
    // The reader's number splits into tens and units: 37 gives x 3 and y 7.
    here.SetNumberReader([](CUnit&) { return 37u; });
    EXPECT_EQ(here.ChooseShipPosition(ShipTypeBattleship), MapPos(3, 7));

    UnitProfile remote(1, UnitManual, 1, L"far", L"");
    // A unit on host 1 is not read here: its reader is never called, and placement stays at (0,
    // 0).
    CPlayer there(remote, &board);
    bool asked = false;
    there.SetNumberReader([&asked](CUnit&) {
        asked = true;
        return 37u;
    });
    EXPECT_EQ(there.ChooseShipPosition(ShipTypeBattleship), MapPos(0, 0));
    EXPECT_FALSE(asked);
}

TEST_F(UnitFixture, HumanCommandComesFromTheInstalledReader)
{
    CUnit& unit = MakeUnit(4);
    unit.DecideCommand(); // nothing installed: nothing happens
    EXPECT_EQ(unit.GetCommandInput().Command, static_cast<std::uint32_t>(CommandNone));
    // The reader sets the command, and DecideCommand stamps the unit's own id, 4, into it.
    unit.SetCommandReader([](CUnit& self) { self.SetCommandInput(Command(CommandPass, 1, DirectionNorth)); });
    unit.DecideCommand();
    EXPECT_EQ(unit.GetCommandInput().Command, static_cast<std::uint32_t>(CommandPass));
    EXPECT_EQ(unit.GetCommandInput().UnitId, 4u);
}

TEST_F(UnitFixture, ResetForgetsTheBattle)
{
    CUnit& unit = MakeUnit(0);
    Place(unit, ShipTypeBattleship, 1, 1);
    unit.SetResigned(true);
    unit.SetTimedOut(true);
    unit.GetStatistics(0)[StatHits] = 3;
    unit.GetStatistics(1)[StatHits] = 3;
    // A limit of 0 lets the check see Reset restore DefaultTimeLimit.
    unit.GetTimer().SetTimeLimit(0);
    // Reset drops the ships, both flags and record 0 but keeps record 1.
    unit.Reset();
    EXPECT_EQ(unit.ShipCount(), 0u);
    EXPECT_FALSE(unit.IsResigned());
    EXPECT_FALSE(unit.IsTimedOut());
    EXPECT_EQ(unit.GetStatistics(0)[StatHits], 0u);
    EXPECT_EQ(unit.GetStatistics(1)[StatHits], 3u);
    EXPECT_EQ(unit.GetTimer().GetTimeLimit(), CUnit::DefaultTimeLimit);
}

// --- the computer's brain ------------------------------------------------------------------

TEST_F(UnitFixture, BrainComesAndGoesWithTheType)
{
    // An Auto unit has a brain; switching to Manual drops it, and a profile with Auto brings it
    // back.
    CUnit& unit = MakeUnit(0, UnitAuto);
    EXPECT_NE(unit.GetBrain(), nullptr);
    unit.SetUnitType(UnitManual);
    EXPECT_EQ(unit.GetBrain(), nullptr);
    UnitProfile profile = unit.GetProfile();
    profile.Type = UnitAuto;
    unit.SetProfile(profile);
    EXPECT_NE(unit.GetBrain(), nullptr);
}

// Test brain that logs each call into the test's vector: 1000 for Think, 2000 for Reset, and the
// code itself for Update.
class RecordingBrain : public ComputerAI::CComputerAI {
  public:
    explicit RecordingBrain(std::vector<MessageCode>& codes) : m_codes(codes) {}
    // Returns an attack by ship 7 with no unit id; the unit fills the id in.
    CommandInput Think() override
    {
        m_codes.push_back(1000);
        CommandInput attack;
        attack.Command = CommandAttack;
        attack.ShipId = 7;
        return attack;
    }
    void ChooseFlagship() override {}
    MapPos ChooseShipPosition(ShipType) override { return MapPos(2, 2); }
    MapPos ChooseRandomShipPosition() override { return MapPos(4, 4); }
    void Update(MessageCode code) override { m_codes.push_back(code); }
    void Reset() override { m_codes.push_back(2000); }

  private:
    std::vector<MessageCode>& m_codes;
};

TEST_F(UnitFixture, InstalledBrainIsCalledByItsUnit)
{
    std::vector<MessageCode> codes;
    // SetComputerAIFactory returns the factory it replaced; that factory is put back once both
    // units exist.
    auto previous = ComputerAI::SetComputerAIFactory(
        [&codes](CUnit&) { return std::make_unique<RecordingBrain>(codes); });
    CUnit& normal = MakeUnit(0, UnitAuto);
    // A CComputer made directly at easy level also receives the recording brain.
    units.push_back(std::make_unique<CComputer>(
        UnitProfile(1, UnitAuto, 0, L"easy", L"", "", ComputerAI::ModeEasy), &board));
    CUnit& easy = *units.back();
    ComputerAI::SetComputerAIFactory(previous);

    normal.OnMessage(BattleCode::TurnStarts);
    normal.DecideCommand();
    // The brain's answer is the command; the unit marks it as its own.
    EXPECT_EQ(normal.GetCommandInput().Command, static_cast<std::uint32_t>(CommandAttack));
    EXPECT_EQ(normal.GetCommandInput().ShipId, 7u);
    EXPECT_EQ(normal.GetCommandInput().UnitId, normal.GetId());
    normal.Reset();
    // The log shows the order of calls: Update for the turn-start message, then Think, then Reset.
    EXPECT_EQ(codes, (std::vector<MessageCode>{51, 1000, 2000}));
    EXPECT_EQ(normal.ChooseShipPosition(ShipTypeBattleship), MapPos(2, 2));
    // The normal unit places through ChooseShipPosition at (2, 2); the easy one goes through
    // ChooseRandomShipPosition at (4, 4).
    EXPECT_EQ(easy.ChooseShipPosition(ShipTypeBattleship), MapPos(4, 4));

    // With the factory restored, new computers get the plain brain again.
    CUnit& plain = MakeUnit(2, UnitAuto);
    // After the restore, a new Auto unit's brain is a CPlainComputerAI.
    EXPECT_NE(dynamic_cast<ComputerAI::CPlainComputerAI*>(plain.GetBrain()), nullptr);
}

// Two plain brains play each other: every command they give passes the check
// and the ship, and the battle moves on.
TEST_F(UnitFixture, PlainBrainOnlyGivesLegalCommands)
{
    // Twenty seeds, each rebuilding the 5 by 5 board and both sides from scratch.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        // Units go before the ships they point to.
        units.clear();
        ships.clear();
        board.Build(MapData(5, 5));
        CUnit& a = MakeUnit(0, UnitAuto);
        CUnit& b = MakeUnit(1, UnitAuto);
        // The map has its random reefs, shallows, fog and high waves; the
        // brains choose where their ships go.
        auto place = [this](CUnit& unit, ShipType type) {
            const MapPos pos = unit.ChooseShipPosition(type);
            Place(unit, type, pos.x, pos.y);
        };
        // A fields four ships and B three, each at the position its brain chose.
        for (ShipType type : {ShipTypeBattleship, ShipTypeDestroyer, ShipTypeSubmarine, ShipTypeOiler})
            place(a, type);
        for (ShipType type : {ShipTypeBattleship, ShipTypeSubmarine, ShipTypeDestroyer}) place(b, type);
        a.ChooseFlagship();
        b.ChooseFlagship();
        // The plain brain picks a flagship for its side.
        EXPECT_TRUE(a.HasFlagship());
        for (CUnit* unit : All()) {
            // Every unit gets one reinforcement and knows every sea panel; GetSeaPanels yields
            // const panels, hence the cast.
            unit->SetReinforcementsLeft(1);
            for (const CPanel& panel : board.GetSeaPanels())
                const_cast<CPanel&>(panel).AddKnownUnit(unit->GetId());
            unit->OnMessage(BattleCode::BattleStarts);
        }
        std::set<std::uint32_t> commands;
        for (std::uint32_t round = 1; round <= 12; ++round) {
            SetRound(round);
            for (CUnit* unit : All()) {
                // Each unit's turn follows the battle's order: TurnStarts, decide, execute,
                // AfterAction, ReportFinished, TurnEnds.
                unit->OnMessage(BattleCode::TurnStarts);
                unit->DecideCommand();
                const MessageCode result = unit->ExecuteCommand(All());
                // An error code would mean the check or the ship refused a command the brain gave.
                EXPECT_FALSE(IsErrorCode(result))
                    << "code " << result << " for command " << unit->GetCommandInput().Command;
                commands.insert(unit->GetCommandInput().Command);
                unit->OnMessage(BattleCode::AfterAction);
                unit->OnMessage(BattleCode::ReportFinished);
                unit->OnMessage(BattleCode::TurnEnds);
            }
        }
        // At least two different commands over twelve rounds shows the brain does more than repeat
        // one command.
        EXPECT_GE(commands.size(), 2u);
    }
}

TEST_F(UnitFixture, PlainBrainPassesAfterTooManyRefusals)
{
    CUnit& unit = MakeUnit(0, UnitAuto);
    Place(unit, ShipTypeBattleship, 3, 3);
    // MaxRefusals + 1 refusals take the brain past its limit.
    for (std::uint32_t i = 0; i <= ComputerAI::CPlainComputerAI::MaxRefusals; ++i)
        unit.OnMessage(RefusalCode::InvalidDirection);
    unit.DecideCommand();
    EXPECT_EQ(unit.GetCommandInput().Command, static_cast<std::uint32_t>(CommandPass));
    // After a new turn it gives something other than Pass.
    unit.OnMessage(BattleCode::TurnStarts);
    unit.DecideCommand();
    EXPECT_NE(unit.GetCommandInput().Command, static_cast<std::uint32_t>(CommandPass));
}

TEST_F(UnitFixture, PlainBrainPlacesOnFreePanels)
{
    CUnit& unit = MakeUnit(0, UnitAuto);
    // Six placements on one side, each landing on an existing panel that none of the side's ships
    // holds yet.
    for (std::uint32_t i = 0; i < 6; ++i) {
        const MapPos pos = unit.ChooseShipPosition(ShipTypeBattleship);
        ASSERT_NE(At(pos.x, pos.y), nullptr);
        EXPECT_FALSE(unit.IsPanelOccupied(At(pos.x, pos.y), nullptr));
        Place(unit, ShipTypeBattleship, pos.x, pos.y);
    }
}

} // namespace
} // namespace Marevane::Testing
