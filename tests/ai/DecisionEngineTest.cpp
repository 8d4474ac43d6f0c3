// The decision engine on the small battle of BattleFixture: dispatch by
// decision kind, reconsideration and its retry limit, the commands each
// strategy writes, and the final resign or pass.
#include "DecisionFixture.h"

#include "ai/DecisionEngine.h"
#include "model/BattleCodes.h"
#include "model/CodeTables.h"

#include <algorithm>
#include <map>
#include <string>

namespace Marevane::ComputerAI::Testing {
namespace {

// Records the strategies Dispatch and Reconsider choose; every strategy but
// the simple move and the resign or pass fails at once unless told to run.
class RecordingEngine : public CDecisionEngine {
  public:
    using CDecisionEngine::CDecisionEngine;

    // Names of the strategies entered, in call order, including those reached again through
    // Reconsider.
    std::vector<std::string> ran;
    // When true, every recorded strategy except MoveSimply and ResignOrPass hands straight back to
    // Reconsider, so each counts as having failed.
    bool failing = false;

    // Reconsider picks the next strategy and dispatches it, which brings control back here while
    // failing is set. The recursion ends only where Reconsider does nothing, at its retry limit of
    // 31.
    void Note(const char* name, ShipList& ships)
    {
        ran.emplace_back(name);
        if (failing) Reconsider(ships);
    }
    void EvaluateMainCommand(ShipList& s) override { Note("EvaluateMainCommand", s); }
    void ChooseRangeCommand(ShipList& s) override { Note("ChooseRangeCommand", s); }
    void Approach(ShipList& s) override { Note("Approach", s); }
    void Escape(ShipList& s) override { Note("Escape", s); }
    void Cover(ShipList& s) override { Note("Cover", s); }
    void MoveForRefuelling(ShipList& s, CShip*) override { Note("MoveForRefuelling", s); }
    void RefuelPartner(ShipList& s) override { Note("RefuelPartner", s); }
    void RefuelForDefence(ShipList& s) override { Note("RefuelForDefence", s); }
    void LayMineTrap(ShipList& s) override { Note("LayMineTrap", s); }
    // Takes its list by value, so Note records against this local copy.
    void LayMineNearFlagship(ShipList s) override { Note("LayMineNearFlagship", s); }
    // LayMine receives directions and no ship list, so Reconsider gets an empty list from here.
    void LayMine(const std::vector<Direction>&) override
    {
        ShipList none;
        Note("LayMine", none);
    }
    void CommandAroundFlagship(ShipList& s) override { Note("CommandAroundFlagship", s); }
    void RescueSinkingShip(ShipList& s) override { Note("RescueSinkingShip", s); }
    void DefendSinkingShip(ShipList& s) override { Note("DefendSinkingShip", s); }
    // MoveSimply and ResignOrPass call through to the real engine, so a command is written even
    // while failing is set.
    void MoveSimply(ShipList& s) override
    {
        ran.emplace_back("MoveSimply");
        CDecisionEngine::MoveSimply(s);
    }
    void ResignOrPass() override
    {
        ran.emplace_back("ResignOrPass");
        CDecisionEngine::ResignOrPass();
    }
};

using DecisionDispatchTest = DecisionTestBase<RecordingEngine>;

// Kinds 1 to 24, and the unknown 99, must each enter their strategy first. Kinds 3, 8, 21 to 23
// and 99 all map to the plain move. Only front() is checked, because the real MoveSimply or
// ResignOrPass may run after the first entry.
TEST_F(DecisionDispatchTest, EachKindRunsItsStrategy)
{
    const std::map<std::uint32_t, std::string> table = {
        {1, "EvaluateMainCommand"},
        {2, "EvaluateMainCommand"},
        {3, "MoveSimply"},
        {4, "Approach"},
        {5, "Escape"},
        {6, "Cover"},
        {7, "MoveForRefuelling"},
        {8, "MoveSimply"},
        {9, "LayMineTrap"},
        {10, "LayMineNearFlagship"},
        {11, "LayMine"},
        {12, "ChooseRangeCommand"},
        {13, "ChooseRangeCommand"},
        {14, "ChooseRangeCommand"},
        {15, "ChooseRangeCommand"},
        {16, "DefendSinkingShip"},
        {17, "RescueSinkingShip"},
        {18, "DefendSinkingShip"},
        {19, "RefuelPartner"},
        {20, "RefuelForDefence"},
        {21, "MoveSimply"},
        {22, "MoveSimply"},
        {23, "MoveSimply"},
        {24, "CommandAroundFlagship"},
        {99, "MoveSimply"},
    };
    for (const auto& [kind, strategy] : table) {
        engine->ran.clear();
        shared.DecisionKind = kind;
        // Each kind gets a freshly ranked list, since a strategy run can rebuild the list it is
        // handed.
        CDecisionEngine::ShipList ships = engine->GetActiveShipsRanked();
        engine->Dispatch(ships);
        ASSERT_FALSE(engine->ran.empty()) << "kind " << kind;
        EXPECT_EQ(engine->ran.front(), strategy) << "kind " << kind;
    }
}

// Every failure reconsiders until RetryCount reaches 31, where Reconsider stops. The trace then
// holds ErrorOverRetryCountLimit, and a single real plain move writes the command, which the unit
// accepts.
TEST_F(DecisionDispatchTest, AlwaysFailingStrategyEndsInOnePlainMoveAfterThirtyOneRetries)
{
    engine->failing = true;
    shared.DecisionKind = 1;
    engine->Run();
    const auto& trace = engine->GetTrace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "Reconsider"), 31);
    EXPECT_EQ(shared.RetryCount, 31u);
    EXPECT_EQ(engine->ran.back(), "MoveSimply");
    EXPECT_EQ(std::count(engine->ran.begin(), engine->ran.end(), "MoveSimply"), 1);
    EXPECT_NE(std::find(trace.begin(), trace.end(), "ErrorOverRetryCountLimit"), trace.end());
    EXPECT_TRUE(engine->HasWritten());
    ExpectAccepted();
}

// With plans queued for Ann and for Cid, one Reconsider counts one retry and leaves one plan
// queued. It takes Cid's player as the target and 5 as the kind, so Escape runs once. The empty
// list it was given comes back holding both own ships.
TEST_F(DecisionDispatchTest, ReconsiderTakesTheNextQueuedPlan)
{
    Queue(ann->GetId(), 1, 2);
    Queue(cid->GetId(), 2, 5);
    shared.DecisionKind = 2;
    CDecisionEngine::ShipList ships;
    engine->Reconsider(ships);
    EXPECT_EQ(shared.RetryCount, 1u);
    EXPECT_EQ(shared.PlanQueue.size(), 1u);
    EXPECT_EQ(shared.Target, game->GetPlayer(cid->GetId()));
    EXPECT_EQ(shared.DecisionKind, 5u);
    EXPECT_EQ(engine->ran, std::vector<std::string>{"Escape"});
    EXPECT_EQ(ships.size(), com->GetShips().size()) << "the list is rebuilt";
}

// With nothing queued, the fallback is kind 3, the plain move. Once no ship can act and no
// reinforcements are left, the fallback becomes kind 21 and MoveForRefuelling runs instead.
TEST_F(DecisionDispatchTest, ReconsiderWithEmptyQueueChoosesPlainMoveOrRefuellingMove)
{
    shared.DecisionKind = 2;
    CDecisionEngine::ShipList ships;
    engine->Reconsider(ships);
    EXPECT_EQ(shared.DecisionKind, 3u);

    // No ship left that can act, and none to bring back.
    com->SetReinforcementsLeft(0);
    SinkAll(com);
    engine->ran.clear();
    engine->Reconsider(ships);
    EXPECT_EQ(shared.DecisionKind, 21u);
    EXPECT_EQ(engine->ran, std::vector<std::string>{"MoveForRefuelling"});
}

// Reconsider returns at once, counting nothing, when no target is set or when RetryCount is
// already 31. In neither case does a strategy run.
TEST_F(DecisionDispatchTest, ReconsiderWithoutTargetOrPastTheLimitDoesNothing)
{
    CDecisionEngine::ShipList ships;
    shared.Target = nullptr;
    engine->Reconsider(ships);
    EXPECT_EQ(shared.RetryCount, 0u);

    shared.Target = game->GetPlayer(ann->GetId());
    shared.RetryCount = 31;
    engine->Reconsider(ships);
    EXPECT_EQ(shared.RetryCount, 31u);
    EXPECT_TRUE(engine->ran.empty());
}

// Run checks whether the unit can act before any search: with every ship sunk and no
// reinforcements, it goes straight to ResignOrPass. Bea is still a team mate and the computer's
// picture of its own fleet is untouched, so, as in the MateUnableNotBeaten row below, it passes.
TEST_F(DecisionDispatchTest, UnitThatCannotActResignsOrPassesWithoutSearching)
{
    com->SetReinforcementsLeft(0);
    SinkAll(com);
    engine->Run();
    EXPECT_EQ(engine->ran, std::vector<std::string>{"ResignOrPass"});
    EXPECT_EQ(Choice().Command, static_cast<std::uint32_t>(CommandPass));
    ExpectAccepted();
}

// --- real strategies ---------------------------------------------------------

using DecisionStrategyTest = DecisionTestBase<CDecisionEngine>;

using EveryKindTest = FreshDecisionTest<std::uint32_t>;

// Ann's assessment plans are given the same kind, so strategies that read those plans see it too.
// Whatever the kind, Run must write a command the unit accepts.
TEST_P(EveryKindTest, EndsInACommandTheUnitAccepts)
{
    const std::uint32_t kind = GetParam();
    for (auto& [shipId, plan] : game->GetPlayer(ann->GetId())->GetAssessments()) plan.Kind = kind;
    shared.DecisionKind = kind;
    engine->Run();
    EXPECT_TRUE(engine->HasWritten());
    ExpectAccepted();
}

// Range(1u, 25u) yields kinds 1 to 24, leaving out its end.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryKindTest, ::testing::Range(1u, 25u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return "Kind" + std::to_string(info.param);
                         });

// Ann's ship 1, pinned at (2,2), touches both own ships at (1,1) and (1,2). The evaluation attacks
// there without reconsidering, so the kind stays 2.
TEST_F(DecisionStrategyTest, MainEvaluationAttacksALocatedEnemyNextToIt)
{
    Locate(ann, 1, 2, 2);
    shared.DecisionKind = 2;
    engine->Run();
    const CommandInput& input = Choice();
    EXPECT_EQ(input.Command, static_cast<std::uint32_t>(CommandAttack));
    EXPECT_EQ(input.Target, MapPos(2, 2));
    EXPECT_EQ(shared.DecisionKind, 2u);
    ExpectAccepted();
}

struct SpareCase {
    const char* Name;
    std::uint32_t BattleshipSpare;
    std::uint32_t DestroyerSpare;
    std::uint32_t Attacker;
};

void PrintTo(const SpareCase& c, std::ostream* os)
{
    *os << c.Name;
}

using TwoAttackersTest = FreshDecisionTest<SpareCase>;

TEST_P(TwoAttackersTest, TheOneKeepingMoreFuelAttacksAnEnemyNextToBoth)
{
    // Both own ships stand next to (2,2), where Ann's battleship is pinned.
    const SpareCase& row = GetParam();
    Locate(ann, 1, 2, 2);
    // Fp is set to the ship's own attack cost plus the row's spare, so after attacking one ship
    // keeps 30 and the other 10. The ship that keeps 30 must be the attacker.
    for (const auto& [id, spare] : {std::pair{1u, row.BattleshipSpare}, std::pair{2u, row.DestroyerSpare}}) {
        CShip* ship = com->GetShip(id);
        ship->GetProfile().Fp = ship->GetConfig().AttackFp + spare;
    }
    shared.DecisionKind = 2;
    engine->Run();
    const CommandInput& input = Choice();
    // ASSERT ends the case if the choice is not an attack, since ShipId and Target are only
    // checked for an attack.
    ASSERT_EQ(input.Command, static_cast<std::uint32_t>(CommandAttack));
    EXPECT_EQ(input.ShipId, row.Attacker);
    EXPECT_EQ(input.Target, MapPos(2, 2));
    ExpectAccepted();
}

INSTANTIATE_TEST_SUITE_P(Table, TwoAttackersTest,
                         ::testing::Values(SpareCase{"BattleshipKeepsMore", 30, 10, 1u},
                                           SpareCase{"DestroyerKeepsMore", 10, 30, 2u}),
                         [](const auto& info) { return std::string(info.param.Name); });

// (2,3) touches the destroyer at (1,2) diagonally but not the battleship at (1,1). With Cid's
// estimated hit points at 1, a single hit sinks that ship, so the destroyer attacks it ahead of
// any pair scored against Ann.
TEST_F(DecisionStrategyTest, AShipOneHitSinksIsAttackedBeforeTheBestScoringPair)
{
    // Ann's battleship may be on two panels next to the own battleship; Cid's
    // destroyer, down to its last hit point, is pinned next to the destroyer.
    LocateAmong(ann, 1, {MapPos(2, 1), MapPos(2, 2)});
    Locate(cid, 2, 2, 3);
    EstimateHp(cid, 2, 1);
    shared.DecisionKind = 2;
    engine->Run();
    const CommandInput& input = Choice();
    ASSERT_EQ(input.Command, static_cast<std::uint32_t>(CommandAttack));
    EXPECT_EQ(input.ShipId, 2u);
    EXPECT_EQ(input.Target, MapPos(2, 3));
    ExpectAccepted();
}

struct PursuitCase {
    const char* Name;
    std::int32_t Mode;
    std::uint32_t BattleshipSpare;
    std::uint32_t DestroyerSpare;
    bool DestroyerReady;
    std::uint32_t Attacker;
};

void PrintTo(const PursuitCase& c, std::ostream* os)
{
    *os << c.Name;
}

using PursuitTest = FreshDecisionTest<PursuitCase>;

TEST_P(PursuitTest, SendsTheShipKeepingMoreFuelUnlessAnotherIsReadyToStrike)
{
    // Ann's battleship is far off and not pinned: no pair, a pursuit. A ship
    // whose plan has a target beside it and little damage ranks first from
    // NORMAL on, whatever fuel it keeps.
    const PursuitCase& row = GetParam();
    // The level goes straight into the profile, as SetLevel in ComputerFixture does.
    UnitProfile profile = com->GetProfile();
    profile.Level = static_cast<std::uint32_t>(row.Mode);
    com->SetProfile(profile);
    LocateAmong(ann, 1, {MapPos(5, 4), MapPos(5, 5), MapPos(6, 5)});
    for (const auto& [id, spare] : {std::pair{1u, row.BattleshipSpare}, std::pair{2u, row.DestroyerSpare}}) {
        CShip* ship = com->GetShip(id);
        ship->GetProfile().Fp = ship->GetConfig().AttackFp + spare;
    }
    // Only the destroyer's plan against Ann is marked ready, with 3 hit points.
    // NormalDestroyerReady then picks the destroyer even though the battleship keeps more fuel,
    // while EasyIgnoresReadiness keeps the battleship.
    Plan(ann->GetId(), 2).HasAdjacentTarget = row.DestroyerReady;
    if (row.DestroyerReady) Plan(ann->GetId(), 2).HitPoints = 3;
    // With a result in the log the choice is drawn no more.
    Play(ann, Pass());
    ASSERT_FALSE(engine->GetLog().empty());
    shared.DecisionKind = 1;
    engine->Run();
    // The kind stays 1: the pursuit attack comes from the main evaluation, not from a reconsidered
    // plan.
    EXPECT_EQ(shared.DecisionKind, 1u);
    const CommandInput& input = Choice();
    ASSERT_EQ(input.Command, static_cast<std::uint32_t>(CommandAttack));
    EXPECT_EQ(input.ShipId, row.Attacker);
    ExpectAccepted();
}

INSTANTIATE_TEST_SUITE_P(
    Table, PursuitTest,
    ::testing::Values(PursuitCase{"EasyBattleshipKeepsMore", ModeEasy, 30, 10, false, 1u},
                      PursuitCase{"EasyDestroyerKeepsMore", ModeEasy, 10, 30, false, 2u},
                      PursuitCase{"NormalBattleshipKeepsMore", ModeNormal, 30, 10, false, 1u},
                      PursuitCase{"NormalDestroyerKeepsMore", ModeNormal, 10, 30, false, 2u},
                      PursuitCase{"NormalDestroyerReady", ModeNormal, 30, 10, true, 2u},
                      PursuitCase{"EasyIgnoresReadiness", ModeEasy, 30, 10, true, 1u}),
    [](const auto& info) { return std::string(info.param.Name); });

using PursuitSeedTest = FreshDecisionTest<std::uint32_t>;

TEST_P(PursuitSeedTest, DoesNotStrikeTheSamePanelTwiceRunning)
{
    // Only the destroyer can pay an attack; Ann may be on any of three
    // panels south of it.
    const std::vector<MapPos> around{MapPos(2, 1), MapPos(2, 2), MapPos(2, 3)};
    SeedRandom(GetParam());
    // With ship 1's fuel emptied, only the destroyer can pay for an attack.
    com->GetShip(1)->GetProfile().Fp = 0;
    LocateAmong(ann, 1, around);
    shared.DecisionKind = 1;
    engine->Run();
    const CommandInput first = Choice();
    ASSERT_EQ(first.Command, static_cast<std::uint32_t>(CommandAttack));
    // Executing the first attack and storing its result plus the closing 52, as Play does, puts
    // the strike into the log the engine reads on the next turn.
    com->SetCommandInput(first);
    const MessageCode code = com->ExecuteCommand(All());
    ASSERT_FALSE(IsErrorCode(code));
    results.Record(code, com, All());
    results.Record(52, com, All());

    // A new turn starts before the second decision. The second target must be a different one of
    // the three believed panels.
    com->OnMessage(BattleCode::TurnStarts);
    shared.DecisionKind = 1;
    engine->Run();
    const CommandInput second = Choice();
    ASSERT_EQ(second.Command, static_cast<std::uint32_t>(CommandAttack));
    EXPECT_NE(second.Target, first.Target);
    EXPECT_NE(std::find(around.begin(), around.end(), second.Target), around.end());
    ExpectAccepted();
}

// Seeds 1 to 6 vary the draw among the three panels.
INSTANTIATE_TEST_SUITE_P(Seeds, PursuitSeedTest, ::testing::Range(1u, 7u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

// Makes the protected comparison and its input type public for the table test.
class PursuitRankingEngine : public CDecisionEngine {
  public:
    using CDecisionEngine::CDecisionEngine;
    using CDecisionEngine::PrefersPursuit;
    using CDecisionEngine::PursuitChoice;
};

// One side of the pairwise comparison; reserve is what stays after the
// attack, and a cheap side attacks with the ship whose attack costs less.
struct PursuitSide {
    std::uint32_t Class = 5;
    std::uint32_t Reach = 2;
    std::uint32_t HitPoints = 3;
    std::uint32_t Position = 2;
    std::uint32_t Reserve = 10;
    std::uint32_t WordZ = 1;
    bool Ready = false;
    bool Cheap = true;
};

// Keeps: PrefersPursuit is never true across all trials. Prefers: always true. Draws: true close
// to one time in four.
enum class Verdict { Keeps, Prefers, Draws };

struct RankingCase {
    const char* Name;
    std::int32_t Level;
    bool LowFuel;
    PursuitSide N;
    PursuitSide C;
    Verdict Expected;
};

void PrintTo(const RankingCase& c, std::ostream* os)
{
    *os << c.Name;
}

class PursuitRankingTest : public DecisionTestBase<PursuitRankingEngine>,
                           public ::testing::WithParamInterface<RankingCase> {
  protected:
    // Picks the ship with the lower AttackFp as the cheap one, whichever id it has. ReserveWord is
    // set to that attacker's attack cost plus the side's Reserve, so Reserve 10 means 10 left
    // after the attack.
    PursuitRankingEngine::PursuitChoice Make(const PursuitSide& side)
    {
        CShip* cheap = com->GetShip(1);
        CShip* dear = com->GetShip(2);
        if (dear->GetConfig().AttackFp < cheap->GetConfig().AttackFp) std::swap(cheap, dear);
        PursuitRankingEngine::PursuitChoice choice;
        choice.Attacker = side.Cheap ? cheap : dear;
        choice.Class = side.Class;
        choice.Reach = side.Reach;
        choice.HitPoints = side.HitPoints;
        choice.Facts.PositionWord = side.Position;
        choice.Facts.ReserveWord = choice.Attacker->GetConfig().AttackFp + side.Reserve;
        choice.Facts.WordZ = side.WordZ;
        choice.Facts.FlagD = side.Ready;
        return choice;
    }
};

// Each step of the comparison decides or lets the next one look; what none
// decides is left to a 25 % draw of the seeded engine.
TEST_P(PursuitRankingTest, EachStepDecidesOrFallsThroughToTheDraw)
{
    const RankingCase& row = GetParam();
    // The row's level is written into the rivals' Phase; the rows use 0 and 2.
    game->GetInferenceTable().GetRivals().Phase = row.Level;
    // LowFuel empties every own ship; otherwise each ship gets its full configured fuel. That fuel
    // must be nonzero, or the low-fuel rows would test nothing.
    for (const auto& [id, ship] : com->GetShips()) {
        ASSERT_NE(ship->GetConfig().Fp, 0u);
        ship->GetProfile().Fp = row.LowFuel ? 0 : ship->GetConfig().Fp;
    }
    // The two ships' attack costs must differ, or Make could not tell the cheap attacker from the
    // dear one.
    ASSERT_NE(com->GetShip(1)->GetConfig().AttackFp, com->GetShip(2)->GetConfig().AttackFp);
    const auto n = Make(row.N);
    const auto c = Make(row.C);
    // Seed 7 and 400 trials make the counts repeatable. A draw must give between 61 and 139
    // preferences, around the expected 100.
    SeedRandom(7);
    constexpr int Trials = 400;
    int preferred = 0;
    for (int i = 0; i < Trials; ++i) preferred += engine->PrefersPursuit(n, c) ? 1 : 0;
    switch (row.Expected) {
    case Verdict::Keeps:
        EXPECT_EQ(preferred, 0);
        break;
    case Verdict::Prefers:
        EXPECT_EQ(preferred, Trials);
        break;
    case Verdict::Draws:
        EXPECT_GT(preferred, Trials / 4 - 40);
        EXPECT_LT(preferred, Trials / 4 + 40);
        break;
    }
}

// Both sides alike unless a row changes one.
constexpr PursuitSide Alike{};

// Copies the side and sets one uint32 field through a pointer to member. Calls can nest, as
// With(With(...)) does, and the result is still a compile-time value.
constexpr PursuitSide With(PursuitSide side, std::uint32_t PursuitSide::*field, std::uint32_t value)
{
    side.*field = value;
    return side;
}

constexpr PursuitSide Ready(PursuitSide side)
{
    side.Ready = true;
    return side;
}

constexpr PursuitSide Dear(PursuitSide side)
{
    side.Cheap = false;
    return side;
}

// Class 0 rows check readiness, position and hit points, each against an otherwise equal
// class-zero side.
constexpr PursuitSide ClassZero = With(Alike, &PursuitSide::Class, 0);

// At level 0, a lower class wins and a higher one loses, and hit points decide (4 beats 3, 2
// loses). A longer reach wins, and at equal reach more reserve wins. A shorter reach, or less
// reserve on its own, falls through to the draw, while a shorter reach with more reserve still
// wins. At level 2, low fuel makes the cheaper attack win. With fuel left, more reserve wins
// unless WordZ is larger, and equal reserve wins with a smaller WordZ.
INSTANTIATE_TEST_SUITE_P(
    Table, PursuitRankingTest,
    ::testing::Values(
        RankingCase{"LowerClass", 0, false, With(Alike, &PursuitSide::Class, 4), Alike, Verdict::Prefers},
        RankingCase{"HigherClass", 0, false, With(Alike, &PursuitSide::Class, 6), Alike, Verdict::Keeps},
        RankingCase{"ClassZeroReady", 0, false, Ready(ClassZero), ClassZero, Verdict::Prefers},
        RankingCase{"ClassZeroOnlyTheOtherReady", 0, false, ClassZero, Ready(ClassZero), Verdict::Keeps},
        RankingCase{"ClassZeroNearer", 0, false, With(ClassZero, &PursuitSide::Position, 1), ClassZero,
                    Verdict::Prefers},
        RankingCase{"ClassZeroFartherFallsThrough", 0, false, With(ClassZero, &PursuitSide::Position, 3),
                    ClassZero, Verdict::Draws},
        RankingCase{"ClassZeroFartherWithMoreHitPoints", 0, false,
                    With(With(ClassZero, &PursuitSide::Position, 3), &PursuitSide::HitPoints, 4), ClassZero,
                    Verdict::Prefers},
        RankingCase{"MoreHitPoints", 0, false, With(Alike, &PursuitSide::HitPoints, 4), Alike,
                    Verdict::Prefers},
        RankingCase{"FewerHitPoints", 0, false, With(Alike, &PursuitSide::HitPoints, 2), Alike,
                    Verdict::Keeps},
        RankingCase{"LongerReach", 0, false, With(Alike, &PursuitSide::Reach, 3), Alike, Verdict::Prefers},
        RankingCase{"SameReachMoreReserve", 0, false, With(Alike, &PursuitSide::Reserve, 11), Alike,
                    Verdict::Prefers},
        RankingCase{"ShorterReachFallsThrough", 0, false, With(Alike, &PursuitSide::Reach, 1), Alike,
                    Verdict::Draws},
        RankingCase{"ShorterReachMoreReserve", 0, false,
                    With(With(Alike, &PursuitSide::Reach, 1), &PursuitSide::Reserve, 11), Alike,
                    Verdict::Prefers},
        RankingCase{"LessReserveFallsThrough", 0, false, With(Alike, &PursuitSide::Reserve, 9), Alike,
                    Verdict::Draws},
        RankingCase{"LowFuelCheaperAttack", 2, true, Alike, Dear(Alike), Verdict::Prefers},
        RankingCase{"LowFuelDearerAttack", 2, true, Dear(Alike), Alike, Verdict::Keeps},
        RankingCase{"FuelLeftGoesOnToTheReserve", 2, false, With(Dear(Alike), &PursuitSide::Reach, 1), Alike,
                    Verdict::Draws},
        RankingCase{"MoreReserveNoMoreCloseTargets", 2, false,
                    With(With(Alike, &PursuitSide::Reach, 1), &PursuitSide::Reserve, 11), Alike,
                    Verdict::Prefers},
        RankingCase{"MoreReserveMoreCloseTargetsFallsThrough", 2, false,
                    With(With(With(Alike, &PursuitSide::Reach, 1), &PursuitSide::Reserve, 11),
                         &PursuitSide::WordZ, 2),
                    Alike, Verdict::Draws},
        RankingCase{"SameReserveFewerCloseTargets", 2, false, With(Alike, &PursuitSide::WordZ, 0), Alike,
                    Verdict::Prefers},
        RankingCase{"SameReserveMoreCloseTargetsFallsThrough", 2, false, With(Alike, &PursuitSide::WordZ, 2),
                    Alike, Verdict::Draws}),
    [](const auto& info) { return std::string(info.param.Name); });

struct EscapeCase {
    const char* Name;
    std::vector<MapPos> Ann;
    bool Moves;
};

void PrintTo(const EscapeCase& c, std::ostream* os)
{
    *os << c.Name;
}

using EscapeTest = FreshDecisionTest<EscapeCase>;

// Ann has all but found the battleship. Believed at (3,1) she reaches only
// part of the board; believed on four panels in the middle rows, with a
// move range of 5 she reaches all of it, and the escape falls back on
// another command.
TEST_P(EscapeTest, NeverMovesIntoTheReachOfAnEnemyThatIsNearlyFound)
{
    const EscapeCase& row = GetParam();
    LocateAmong(ann, 1, row.Ann);
    PlanRecord& plan = Plan(ann->GetId(), 1);
    // Ann's plan for ship 1 marks her as close with one candidate left, and kind 5 sends the
    // decision to Escape.
    plan.IsClose = true;
    plan.CandidateCount = 1;
    plan.Kind = 5;
    shared.DecisionKind = 5;
    engine->Run();
    const CommandInput input = Choice();
    EXPECT_EQ(input.Command == CommandMove, row.Moves) << "command " << input.Command;
    ExpectAccepted();
    // Only a move is checked for distance: each panel Ann is believed on must lie farther than her
    // move range plus one from the battleship's panel.
    if (input.Command != CommandMove) return;
    const std::uint32_t reach = ann->GetShip(1)->GetConfig().MoveRange + 1;
    for (const MapPos& pos : row.Ann)
        EXPECT_GT(com->GetShip(1)->GetCurrentPanel()->GetDistance(*board.GetPanel(pos)), reach);
}

// OnePanel must move. FourPanels leaves no panel out of reach, so another command is written
// instead.
INSTANTIATE_TEST_SUITE_P(
    Table, EscapeTest,
    ::testing::Values(EscapeCase{"OnePanel", {MapPos(3, 1)}, true},
                      EscapeCase{
                          "FourPanels", {MapPos(3, 1), MapPos(3, 2), MapPos(4, 1), MapPos(4, 2)}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DecisionStrategyTest, RangeChoiceWithoutAnEnemyInRangeAimsAtOneTheGamePlacesSomewhere)
{
    // No own ship's plan lists an enemy in range: the aim of kind 12 goes
    // for Cid's battleship, pinned far off, with a torpedo.
    Locate(cid, 1, 5, 5);
    shared.DecisionKind = 12;
    engine->Run();
    // The kind stays 12, so the torpedo comes from the range choice itself rather than from a
    // fallback.
    EXPECT_EQ(shared.DecisionKind, 12u);
    EXPECT_EQ(Choice().Command, static_cast<std::uint32_t>(CommandTorpedo));
    EXPECT_EQ(Choice().ShipId, 2u) << "only the destroyer carries torpedoes";
    EXPECT_EQ(Choice().Target, MapPos(5, 5));
    ExpectAccepted();
}

TEST_F(DecisionStrategyTest, RangeChoiceWithAnEnemyInRangeAttacksItWhenNextToTheShip)
{
    // The battleship's plan lists Cid's battleship, pinned next to it.
    Locate(cid, 1, 2, 2);
    Plan(cid->GetId(), 1).TargetCandidates[1] = 1;
    shared.DecisionKind = 13;
    engine->Run();
    // Kind 13 keeps its own strategy and attacks (2,2), which touches the battleship at (1,1).
    EXPECT_EQ(shared.DecisionKind, 13u);
    EXPECT_EQ(Choice().Command, static_cast<std::uint32_t>(CommandAttack));
    EXPECT_EQ(Choice().Target, MapPos(2, 2));
    ExpectAccepted();
}

TEST_F(DecisionStrategyTest, ApproachHeadsForALocatedEnemy)
{
    // (5,1) lies straight south of the battleship at (1,1), so an approach starts with a move
    // south.
    Locate(ann, 1, 5, 1);
    for (auto& [shipId, plan] : game->GetPlayer(ann->GetId())->GetAssessments()) plan.Kind = 4;
    shared.DecisionKind = 4;
    engine->Run();
    const CommandInput& input = Choice();
    ASSERT_EQ(input.Command, static_cast<std::uint32_t>(CommandMove));
    EXPECT_EQ(input.Direction, static_cast<std::uint32_t>(DirectionSouth));
    ExpectAccepted();
}

TEST_F(DecisionStrategyTest, FlagshipHandsTheFlagToAnotherShip)
{
    // With ship 1 as flagship, kind 24 moves the flag to the only other ship, which the command
    // addresses by its panel (1,2).
    com->SetFlagship(1);
    shared.DecisionKind = 24;
    engine->Run();
    const CommandInput& input = Choice();
    ASSERT_EQ(input.Command, static_cast<std::uint32_t>(CommandChangeFlagship));
    EXPECT_EQ(input.Target, MapPos(1, 2));
    ExpectAccepted();
    // Afterwards the destroyer is the flagship.
    EXPECT_EQ(com->GetFlagship(), com->GetShip(2));
}

TEST_F(DecisionStrategyTest, EmptySinkingListEndsInResignOrPassWithoutSearching)
{
    // No sunk ship: the sinking-ship strategies of kinds 16 to 18 hand the
    // turn to the final resign or pass, which passes while ships can act.
    for (std::uint32_t kind : {16u, 17u, 18u}) {
        // Each kind runs from a cleared trace, so the counts cover that run alone.
        SCOPED_TRACE("kind " + std::to_string(kind));
        shared.DecisionKind = kind;
        engine->ClearTrace();
        engine->Run();
        const auto& trace = engine->GetTrace();
        EXPECT_NE(std::find(trace.begin(), trace.end(), "ResignOrPass"), trace.end());
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "Reconsider"), 0);
        EXPECT_EQ(Choice().Command, static_cast<std::uint32_t>(CommandPass));
        ExpectAccepted();
    }
}

TEST_F(DecisionStrategyTest, SunkShipIsBroughtBackNextToAGuard)
{
    // The destroyer is sunk; the battleship is damaged and lightly threatened.
    CShip* destroyer = com->GetShip(2);
    // Hit points 0 and ShipStatusSinking make the destroyer the ship to bring back.
    destroyer->GetProfile().Hp = 0;
    destroyer->SetStatus(ShipStatusSinking);
    CShip* battleship = com->GetShip(1);
    battleship->GetProfile().Hp = 2;
    // Ann has nearly found it: a light threat.
    Plan(ann->GetId(), 1).IsClose = true;
    Plan(ann->GetId(), 1).CandidateCount = 1;
    // Each corner panel from (1,1) to (2,2) gets the computer side's id added as a known unit.
    for (std::uint32_t row = 1; row <= 2; ++row) {
        for (std::uint32_t column = 1; column <= 2; ++column)
            board.GetPanel(row, column)->AddKnownUnit(com->GetId());
    }
    // RescueSinkingShip is called directly with the sunk destroyer, without going through
    // dispatch. It must reinforce onto a panel within two of the battleship.
    CDecisionEngine::ShipList sunk{destroyer};
    engine->RescueSinkingShip(sunk);
    const CommandInput& input = Choice();
    ASSERT_EQ(input.Command, static_cast<std::uint32_t>(CommandReinforce));
    EXPECT_EQ(board.GetPanel(input.Target)->GetDistance(*battleship->GetCurrentPanel()) <= 2, true);
    ExpectAccepted();
}

using MineKindTest = FreshDecisionTest<std::uint32_t>;

TEST_P(MineKindTest, LaysAMine)
{
    // Kinds 9 to 11 must each end in a mine command.
    shared.DecisionKind = GetParam();
    engine->Run();
    EXPECT_EQ(Choice().Command, static_cast<std::uint32_t>(CommandMine));
    ExpectAccepted();
}

INSTANTIATE_TEST_SUITE_P(Kinds, MineKindTest, ::testing::Values(9u, 10u, 11u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return "Kind" + std::to_string(info.param);
                         });

struct ResignCase {
    const char* name;
    bool mates;
    // Written into the rivals' Stance. With -6, a lone side with no rival afloat resigns; with 1,
    // it passes.
    std::int32_t stance;
    bool rivalsAfloat;
    bool beaten;
    bool canAct;
    std::uint32_t command;
};

void PrintTo(const ResignCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResignOrPassTest : public FreshDecisionTest<ResignCase> {
  protected:
    // The computer's picture of the side has every ship sunk.
    void SinkInPicture(CUnit* unit)
    {
        // Marks every tracked ship profile in the computer's picture of the side as sinking, in
        // both status and condition. The units' own ships are not touched.
        for (const auto& [id, board] : game->GetPlayer(unit->GetId())->GetShipBoards()) {
            auto* profile = const_cast<ShipProfile*>(board->GetTrackedProfile());
            profile->Status = ShipStatusSinking;
            profile->Condition = ShipStatusSinking;
        }
    }
};

// A side resigns only with nothing left to fight for: alone, far behind and
// without a rival afloat; or, with a team mate, beaten and unable to act.
// Otherwise it passes, able or not.
TEST_P(ResignOrPassTest, ResignsOnlyWithNothingLeftToFightFor)
{
    const ResignCase& row = GetParam();
    // Clearing the team drops Bea, leaving the side alone.
    if (!row.mates) com->ClearTeam();
    game->GetInferenceTable().GetRivals().Stance = row.stance;
    if (!row.rivalsAfloat) {
        SinkInPicture(ann);
        SinkInPicture(cid);
    }
    if (row.beaten) SinkInPicture(com);
    if (!row.canAct) {
        com->SetReinforcementsLeft(0);
        SinkAll(com);
    }
    // CanAct follows the real fleet, separate from the picture; the MateBeatenInPictureButAble row
    // relies on this.
    ASSERT_EQ(com->CanAct(), row.canAct);
    engine->ResignOrPass();
    EXPECT_TRUE(engine->HasWritten());
    EXPECT_EQ(Choice().Command, row.command);
    ExpectAccepted();
}

// Only two rows resign: alone at -6 with every rival sunk in the picture, and with a mate when the
// own side is sunk in the picture and cannot act.
INSTANTIATE_TEST_SUITE_P(
    Table, ResignOrPassTest,
    ::testing::Values(ResignCase{"AbleWithMate", true, 1, true, false, true, CommandPass},
                      ResignCase{"AloneBehindNoRival", false, -6, false, false, true, CommandResign},
                      ResignCase{"AloneBehindRivalAfloat", false, -6, true, false, true, CommandPass},
                      ResignCase{"AloneEvenNoRival", false, 1, false, false, true, CommandPass},
                      ResignCase{"MateBeatenUnable", true, 1, true, true, false, CommandResign},
                      ResignCase{"MateBeatenInPictureButAble", true, 1, true, true, true, CommandPass},
                      ResignCase{"MateUnableNotBeaten", true, 1, true, false, false, CommandPass}),
    [](const ::testing::TestParamInfo<ResignCase>& info) { return std::string(info.param.name); });

TEST_F(DecisionStrategyTest, MoveWriterRefusesTheShipsOwnPanelAndStopsShortOfOwnShips)
{
    CShip* battleship = com->GetShip(1);
    // A move to the ship's own panel writes nothing.
    EXPECT_FALSE(engine->CommandMove(*battleship, battleship->GetCurrentPanel()));
    // The destroyer stands at (1,2): a move east from (1,1) cannot land there.
    EXPECT_FALSE(engine->CommandMove(*battleship, board.GetPanel(1, 2)));
    // (4,1) lies three panels straight south of (1,1).
    ASSERT_TRUE(engine->CommandMove(*battleship, board.GetPanel(4, 1)));
    EXPECT_EQ(Choice().Direction, static_cast<std::uint32_t>(DirectionSouth));
    EXPECT_EQ(Choice().Distance, 3u);
    ExpectAccepted();
}

TEST_F(DecisionStrategyTest, MoveWriterDrawsTheAxisWhenBothNeedTheSameMoves)
{
    // From (1,1) to (3,3) with a bound of 4: one move on either axis.
    CShip* battleship = com->GetShip(1);
    std::map<std::uint32_t, int> seen;
    // With forty calls, both directions are all but certain to appear if the axis is really drawn.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(engine->CommandMove(*battleship, board.GetPanel(3, 3)));
        seen[Choice().Direction] += 1;
    }
    EXPECT_GT(seen[DirectionSouth], 0);
    EXPECT_GT(seen[DirectionEast], 0);
}

TEST_F(DecisionStrategyTest, VeryEasyNeverFiresTorpedoesAndSixInFlightIsTheLimit)
{
    // The destroyer (id 2) carries torpedoes.
    EXPECT_TRUE(CDecisionEngine::CanFireTorpedo(*com, 2));
    UnitProfile profile = com->GetProfile();
    profile.Level = static_cast<std::uint32_t>(ModeVeryEasy);
    com->SetProfile(profile);
    EXPECT_FALSE(CDecisionEngine::CanFireTorpedo(*com, 2));
    profile.Level = static_cast<std::uint32_t>(ModeEasy);
    com->SetProfile(profile);
    EXPECT_TRUE(CDecisionEngine::CanFireTorpedo(*com, 2));
    // Ship 9 does not exist, so the lookup throws with MissingKeyText.
    ExpectMissingKey([&] { CDecisionEngine::CanFireTorpedo(*com, 9); }, "unknown ship");
}

// Makes the protected safety check and route cost public for the tests.
class SafetyEngine : public CDecisionEngine {
  public:
    using CDecisionEngine::CDecisionEngine;
    using CDecisionEngine::KeepsSafety;
    using CDecisionEngine::RouteCost;
};
using EscapeSafetyTest = DecisionTestBase<SafetyEngine>;

// The others believe the battleship is somewhere in the two north-east rows
// of three. Three panels east is free by the plain estimate (no axis beyond
// three) but takes every believed panel off the board, so nothing is left to
// hide among; four panels south costs extra fuel by both estimates but keeps
// them all. The escape ranks its panels by the plain estimate below NORMAL
// and by the simulated one from NORMAL on.
TEST_F(EscapeSafetyTest, RouteCostIsPlainBelowNormalAndSimulatedFromNormalOn)
{
    LocateAmong(com, 1, {MapPos(1, 4), MapPos(1, 5), MapPos(1, 6), MapPos(2, 4), MapPos(2, 5), MapPos(2, 6)});
    const CShip& battleship = *com->GetShip(1);
    const CPanel* east = board.GetPanel(1, 4);
    const CPanel* south = board.GetPanel(5, 1);
    // VERY EASY and EASY must rank east as cheaper; NORMAL and EXTREME must rank south as cheaper.
    for (const auto& [mode, eastCheaper] : {std::pair{ModeVeryEasy, true}, std::pair{ModeEasy, true},
                                            std::pair{ModeNormal, false}, std::pair{ModeExtreme, false}}) {
        UnitProfile profile = com->GetProfile();
        profile.Level = static_cast<std::uint32_t>(mode);
        com->SetProfile(profile);
        EXPECT_EQ(engine->RouteCost(battleship, east) < engine->RouteCost(battleship, south), eastCheaper)
            << "Mode " << mode << ": east " << engine->RouteCost(battleship, east) << ", south "
            << engine->RouteCost(battleship, south);
    }
    // Costing the routes leaves all six believed panels in the picture.
    EXPECT_EQ(game->GetOwnShipBoard(1)->GetCandidateCount(), 6u);
}

TEST_F(EscapeSafetyTest, AMoveIsSafeWhenTheOthersKeepAsManyPanelsToFindTheShipOn)
{
    // The others believe the battleship is on one of four panels in the
    // north-west corner. A move south keeps all four in their picture; a
    // move north pushes two of them off the board.
    LocateAmong(com, 1, {MapPos(1, 1), MapPos(1, 2), MapPos(2, 1), MapPos(2, 2)});
    CShip& battleship = *com->GetShip(1);
    CDecisionEngine::MovePlan south;
    // PlanMove fills the south plan for a move from (1,1) to (3,1).
    ASSERT_TRUE(engine->PlanMove(battleship, board.GetPanel(3, 1), south));
    EXPECT_EQ(south.Way, DirectionSouth);
    EXPECT_TRUE(engine->KeepsSafety(battleship, south));
    // The north plan copies the south one, changing only the way and setting a distance of 1.
    CDecisionEngine::MovePlan north = south;
    north.Way = DirectionNorth;
    north.Distance = 1;
    EXPECT_FALSE(engine->KeepsSafety(battleship, north));
    // The simulation leaves the picture as it was.
    EXPECT_EQ(game->GetOwnShipBoard(1)->GetCandidateCount(), 4u);
}

class RefiningEngine : public CDecisionEngine {
  public:
    using CDecisionEngine::CDecisionEngine;
    using CDecisionEngine::RefineRangeTarget;
};
using RangeRefinementTest = DecisionTestBase<RefiningEngine>;

TEST_F(RangeRefinementTest, RefinedAimPrefersALinePanelAnotherEnemyMayBeOn)
{
    // The aim is (4,4), one of Ann's two possible panels; no torpedo runs.
    LocateAmong(ann, 1, {MapPos(4, 4), MapPos(4, 5)});
    const CVirtualBoard* chosen = game->GetPlayer(ann->GetId())->GetBoard(1);
    const CPanel* aim = board.GetPanel(4, 4);
    // Both own ships go into the list. The destroyer is passed by reference as the firing ship and
    // must come back unchanged.
    CDecisionEngine::ShipList list{com->GetShip(1), com->GetShip(2)};
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SeedRandom(seed);
        CShip* ship = com->GetShip(2);
        // Cid's battleship may be on (4,1), in line with the aim.
        Locate(cid, 1, 4, 1);
        std::vector<const CVirtualBoard*> candidates{chosen, game->GetPlayer(cid->GetId())->GetBoard(1)};
        // With Cid's board among the candidates, the aim moves to (4,1), on row 4 with (4,4), for
        // every seed.
        EXPECT_EQ(engine->RefineRangeTarget(list, candidates, chosen, ship, aim), board.GetPanel(4, 1));
        EXPECT_EQ(ship, com->GetShip(2));

        // Without another enemy in line, any panel in line with the aim.
        candidates.pop_back();
        // With only Ann's board left, the result varies by seed but stays on row 4 or column 4 and
        // is never the aim itself.
        const CPanel* p = engine->RefineRangeTarget(list, candidates, chosen, ship, aim);
        EXPECT_NE(p, aim);
        EXPECT_TRUE(p->GetX() == 4 || p->GetY() == 4) << p->GetX() << "," << p->GetY();
    }
}

TEST(DecisionRangeTest, KeysClassesAndTable)
{
    // With -1 and 5 as the last pair, 0 against 0 gives false and 0 against 2 gives true. All four
    // zero leaves the result to a draw: over 200 tries with seed 5 it must win between 61 and 139
    // times.
    EXPECT_FALSE(CompareRangeKeys(0, 0, -1, 5));
    EXPECT_TRUE(CompareRangeKeys(0, 2, -1, 5));
    SeedRandom(5);
    int wins = 0;
    for (int i = 0; i < 200; ++i) wins += CompareRangeKeys(0, 0, 0, 0) ? 1 : 0;
    EXPECT_GT(wins, 60);
    EXPECT_LT(wins, 140);

    // A reach of 3 is short, 4 and 5 are medium, and 6 is long.
    EXPECT_EQ(RangeClassOf(3), L"short");
    EXPECT_EQ(RangeClassOf(4), L"medium");
    EXPECT_EQ(RangeClassOf(5), L"medium");
    EXPECT_EQ(RangeClassOf(6), L"long");
    // Chances are looked up by class and outcome; long with narrow gives 0. An unknown class such
    // as near throws with MissingKeyText.
    EXPECT_EQ(RangeRefinementChance(L"short", L"hit"), 5u);
    EXPECT_EQ(RangeRefinementChance(L"long", L"hit"), 30u);
    EXPECT_EQ(RangeRefinementChance(L"long", L"narrow"), 0u);
    try {
        RangeRefinementChance(L"near", L"hit");
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), MissingKeyText);
    }
}

} // namespace
} // namespace Marevane::ComputerAI::Testing
