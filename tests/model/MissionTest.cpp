/*
 * Tests the chains of mission criteria that `CArbiter::SetMission` builds, the static
 * `IsBattleContinuing` check, and the verdicts `Judge` and `IsOver` reach. A verdict consists of
 * the winner, the judgement and the `StatVictory` mark on the winning team. The `Missions` fixture
 * builds sides that each have one battleship. It changes their state through resignation
 * (`Defeat`), the `StatSunk` score and empty fuel. Rules must reach a criterion, either through
 * the arbiter or through `SetRules`, before deadline checks can use `DeadlineRounds`. Pullout
 * chains also need `StartBattle` to collect their watched sides.
 */
#include "model/Mission.h"
#include "model/Arbiter.h"
#include "model/GameEdit.h"

#include "UnitTestFixture.h"
#include "model/BattleCodes.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

using namespace Marevane;

namespace {

// Walks from the top criterion down `GetSubCriteria`. Each link is named by its dynamic type and
// followed by its own code in upper-case hex, with links joined by ">", for example
// "Deadline(50000010)>SeaControl(10000001)". An unlisted type prints "?", so the comparisons fail
// visibly.
std::string Describe(const CMissionCriteria* criteria)
{
    std::ostringstream out;
    for (const CMissionCriteria* c = criteria; c; c = c->GetSubCriteria()) {
        if (c != criteria) out << ">";
        if (dynamic_cast<const CRescueMission*>(c)) {
            out << "Rescue";
        } else if (dynamic_cast<const CPulloutMission*>(c)) {
            out << "Pullout";
        } else if (dynamic_cast<const CDeadlineMission*>(c)) {
            out << "Deadline";
        } else if (dynamic_cast<const CSurvivalMission*>(c)) {
            out << "Survival";
        } else if (dynamic_cast<const CFlagshipMission*>(c)) {
            out << "Flagship";
        } else if (dynamic_cast<const CWipeoutMission*>(c)) {
            out << "Wipeout";
        } else if (dynamic_cast<const CSeaControlMission*>(c)) {
            out << "SeaControl";
        } else {
            out << "?";
        }
        // A link's code can differ from the requested one, so the code is read from each link
        // rather than from the request.
        out << "(" << std::hex << std::uppercase << c->GetMissionCode() << ")";
    }
    return out.str();
}

class Missions : public Testing::UnitFixture {
  protected:
    // Sides 0..n-1, each with one battleship of its own.
    std::vector<CUnit*> Sides(std::uint32_t n)
    {
        for (std::uint32_t id = 0; id < n; ++id) {
            // Host ids start at 100 so they never coincide with unit ids 0..n-1.
            CUnit& unit = MakeUnit(id, UnitAuto);
            unit.SetHostId(100 + id);
            // Placement arguments are id % 5 + 1 and id / 5 + 1. For example, side 6 gets 2 and 2,
            // so up to five sides share the second argument before it increases.
            Place(unit, ShipTypeBattleship, id % 5 + 1, id / 5 + 1);
        }
        return All();
    }

    // Resigning is the defeat these tests use. `Score` writes `StatSunk`, and `Marked` reads the
    // `StatVictory` flag that a verdict sets.
    static void Defeat(CUnit* unit) { unit->SetResigned(true); }
    static void Score(CUnit* unit, std::uint32_t points) { unit->GetStatistics()[StatSunk] = points; }
    static bool Marked(const CUnit* unit) { return unit->GetStatistics()[StatVictory] == 1; }
    // Out of fuel: afloat and undefeated, but nothing left to do.
    void Stall(CUnit* unit)
    {
        // Every ship is emptied, so the side stays undefeated but can no longer act.
        for (auto& entry : unit->GetShips()) {
            entry.second->GetProfile().Fp = 0;
            entry.second->GetProfile().Condition = ShipStatusFuelShortage;
        }
    }

    // Default play order for tests whose verdict does not depend on round or position.
    PlayOrder order{1, 1};
};

} // namespace

// Each row pairs a requested code with the chain it must produce. Lower links carry their own
// codes, which may differ from the request; for example, 10000002 yields Flagship(10000004).
TEST(MissionChains, EveryCodeBuildsItsChain)
{
    const std::vector<std::pair<MissionType, std::string>> rows = {
        {0x10000001, "SeaControl(10000001)"},
        {0x10000002, "Flagship(10000004)"},
        {0x10000004, "Flagship(10000004)"},
        {0x20000020, "SeaControl(10000001)"},
        {0x50000010, "Deadline(50000010)>SeaControl(10000001)"},
        {0x50000011, "Deadline(50000011)>SeaControl(10000001)"},
        {0x50000012, "Deadline(50000012)>Wipeout(10000002)"},
        {0x50000014, "Deadline(50000014)>Flagship(50000014)"},
        {0x50000015, "Deadline(50000015)>Flagship(50000015)>SeaControl(10000001)"},
        {0x70000030, "Pullout(70000030)>Survival(20000020)"},
        {0x50000008, "Rescue(50000008)>SeaControl(10000001)"},
        {0x50000009, "Rescue(50000009)>SeaControl(10000001)"},
        {0x5000000A, "Rescue(5000000A)>Wipeout(10000002)"},
        {0x5000000C, "Rescue(5000000C)>Flagship(10000004)"},
        {0x50000019, "Rescue(50000019)>Deadline(50000019)>SeaControl(10000001)"},
        {0x5000001A, "Rescue(5000001A)>Deadline(5000001A)>Wipeout(10000002)"},
        {0x5000001C, "Rescue(5000001C)>Deadline(5000001C)>Flagship(5000001C)"},
        {0x5000001D, "Rescue(5000001D)>Deadline(5000001D)>Flagship(5000001D)>SeaControl(10000001)"},
        {0x70000038, "Rescue(70000038)>Pullout(70000030)>Survival(20000020)"},
        // Codes that name no mission, a client's included, play as sea control.
        {0x00000000, "SeaControl(10000001)"},
        {0x50000000, "SeaControl(10000001)"},
        {0x50000001, "SeaControl(10000001)"},
        {0x12345678, "SeaControl(10000001)"},
    };
    // The 19 named rows above match this count, so adding a mission code forces a new row in the
    // table.
    ASSERT_EQ(GetMissionCodes().size(), 19u);
    for (const auto& row : rows) {
        // A fresh arbiter per row keeps a previous chain from leaking into the next check.
        CArbiter arbiter;
        arbiter.SetMission(row.first);
        EXPECT_EQ(Describe(&arbiter.GetMission()), row.second) << std::hex << row.first;
    }
}

TEST(MissionChains, ArbiterStartsWithSeaControlAndHandsRulesDown)
{
    CArbiter arbiter;
    EXPECT_EQ(Describe(&arbiter.GetMission()), "SeaControl(10000001)");
    CGameEdit rules;
    // Rules are set before the mission. The four-link chain then shows that every link receives
    // the same rules pointer.
    arbiter.SetRules(&rules);
    arbiter.SetMission(0x5000001D);
    for (const CMissionCriteria* c = &arbiter.GetMission(); c; c = c->GetSubCriteria()) {
        EXPECT_EQ(c->GetRules(), &rules);
    }
}

TEST_F(Missions, BattleGoesOnWhileTwoTeamsStandAndSomeoneCanAct)
{
    // Teams are {0, 2} and {1, 3}.
    auto units = Sides(4);
    units[0]->JoinTeam(*units[2]);
    units[1]->JoinTeam(*units[3]);
    EXPECT_TRUE(CMissionCriteria::IsBattleContinuing(units));
    Defeat(units[0]);
    Defeat(units[3]);
    EXPECT_TRUE(CMissionCriteria::IsBattleContinuing(units)); // one side of each team stands
    Stall(units[1]);
    Stall(units[2]);
    // Both teams still have a standing side, but with both stalled nobody can act, which ends the
    // battle as well.
    EXPECT_FALSE(CMissionCriteria::IsBattleContinuing(units)); // nobody can act any more
}

TEST_F(Missions, BattleEndsWhenOneTeamStands)
{
    auto units = Sides(4);
    units[0]->JoinTeam(*units[2]);
    units[1]->JoinTeam(*units[3]);
    Defeat(units[1]);
    Defeat(units[3]);
    EXPECT_FALSE(CMissionCriteria::IsBattleContinuing(units));

    // A lone standing team wins outright. The winner reported is `units[0]`, and every team member
    // is marked.
    CSeaControlMission mission;
    EXPECT_TRUE(mission.IsOver(87, units, order));
    EXPECT_EQ(mission.GetWinner(), units[0]); // the team's leader
    EXPECT_EQ(mission.GetJudgement(), OutcomeCode::Outright);
    EXPECT_TRUE(Marked(units[0]));
    EXPECT_TRUE(Marked(units[2]));
    EXPECT_FALSE(Marked(units[1]));
    EXPECT_FALSE(Marked(units[3]));
}

TEST_F(Missions, TeamJudgesWithSeveralTeamsAlive)
{
    // `Scores` and `Defeated` are indexed by side id, `Winner` is a side id, and `Sides` is how
    // many sides to build.
    struct Case {
        const char* Name;
        MissionType Code;
        std::vector<std::uint32_t> Scores; // per side
        std::vector<std::uint32_t> Defeated;
        std::uint32_t Sides;
        std::uint32_t Winner;
        std::uint32_t Judgement;
    };
    // "fewer losses": side 1 wins outright with 0 points against 9, because team {0, 2} lost side
    // 2. Under wipe out, points do not count, so 1 against 5 is a draw.
    const std::vector<Case> cases = {
        {"sea control on points", MissionSeaControl, {1, 5}, {}, 2, 1, OutcomeCode::OnPoints},
        {"sea control equal points", MissionSeaControl, {4, 4}, {}, 2, 0, OutcomeCode::Draw},
        {"sea control fewer losses", MissionSeaControl, {9, 0, 9}, {2}, 3, 1, OutcomeCode::Outright},
        {"wipe out", MissionWipeout, {1, 5}, {}, 2, 0, OutcomeCode::Draw},
        {"flagship equal losses", MissionFlagship, {1, 5}, {}, 2, 0, OutcomeCode::Draw},
        {"flagship fewer losses", MissionFlagship, {9, 0, 9}, {2}, 3, 1, OutcomeCode::Outright},
        {"rapid decisive by its sea-control rule",
         MissionRapidDecisive,
         {1, 5},
         {},
         2,
         1,
         OutcomeCode::OnPoints},
    };
    for (const auto& c : cases) {
        // Clearing the fixture's containers restarts side ids at 0 for each case.
        units.clear();
        ships.clear();
        auto sides = Sides(c.Sides);
        // In the three-side cases, sides 0 and 2 form a team.
        if (c.Sides == 3) sides[0]->JoinTeam(*sides[2]);
        for (std::size_t i = 0; i < c.Scores.size(); ++i) Score(sides[i], c.Scores[i]);
        for (std::uint32_t id : c.Defeated) Defeat(sides[id]);

        std::unique_ptr<CMissionCriteria> mission;
        // Rapid decisive is built as a `CFlagshipMission` carrying that code, and here it is
        // judged on points as sea control is.
        if (c.Code == MissionRapidDecisive) {
            mission = std::make_unique<CFlagshipMission>(c.Code);
        } else if (c.Code == MissionWipeout) {
            mission = std::make_unique<CWipeoutMission>();
        } else {
            mission = CreateMission(c.Code);
        }
        mission->Judge(87, sides, order);
        ASSERT_NE(mission->GetWinner(), nullptr) << c.Name;
        EXPECT_EQ(mission->GetWinner()->GetId(), c.Winner) << c.Name;
        EXPECT_EQ(mission->GetJudgement(), c.Judgement) << c.Name;
        for (CUnit* side : sides) {
            // Every member of the winning team is marked unless the judgement is a draw.
            const bool winningTeam = side == mission->GetWinner() || side->IsTeamMate(*mission->GetWinner());
            EXPECT_EQ(Marked(side), winningTeam && c.Judgement != OutcomeCode::Draw)
                << c.Name << " side " << side->GetId();
        }
    }
}

// With every side defeated, both sea control and flagship call it a draw led by `units[0]`, and
// nobody is marked.
TEST_F(Missions, NobodyStandingIsADrawForTheFirstSide)
{
    auto units = Sides(3);
    for (CUnit* unit : units) Defeat(unit);
    for (MissionType code : {MissionSeaControl, MissionFlagship}) {
        auto mission = CreateMission(code);
        EXPECT_TRUE(mission->IsOver(87, units, order));
        EXPECT_EQ(mission->GetWinner(), units[0]);
        EXPECT_EQ(mission->GetJudgement(), OutcomeCode::Draw);
    }
    for (CUnit* unit : units) EXPECT_FALSE(Marked(unit));
}

TEST_F(Missions, TeamWithNobodyStandingNeverWins)
{
    // A lone side that lost (one loss) against two big teams that lost two
    // each but still stand: the standing teams decide between themselves.
    auto units = Sides(7);
    // Teams are {1, 2, 3} and {4, 5, 6}, with side 0 alone. After the defeats, only sides 1 and 4
    // stand.
    units[1]->JoinTeam(*units[2]);
    units[1]->JoinTeam(*units[3]);
    units[2]->JoinTeam(*units[3]);
    units[4]->JoinTeam(*units[5]);
    units[4]->JoinTeam(*units[6]);
    units[5]->JoinTeam(*units[6]);
    for (std::uint32_t id : {0u, 2u, 3u, 5u, 6u}) Defeat(units[id]);
    Score(units[1], 2);
    // Scores 6 against 2 decide between the standing teams, so side 4 wins on points.
    Score(units[4], 6);

    CSeaControlMission mission;
    mission.Judge(87, units, order);
    ASSERT_NE(mission.GetWinner(), nullptr);
    EXPECT_EQ(mission.GetWinner()->GetId(), 4u);
    EXPECT_EQ(mission.GetJudgement(), OutcomeCode::OnPoints);
}

TEST_F(Missions, DeadlineIsJudgedAfterTheLastTurnOfTheLimitRound)
{
    // Three sides make position 3 the last turn of a round, and `DeadlineRounds` 10 makes round 10
    // the limit.
    auto units = Sides(3);
    CGameEdit rules;
    rules.GetInfo().DeadlineRounds = 10;
    struct Case {
        MessageCode Code;
        PlayOrder Order;
        bool Judged;
    };
    // Only code 87 at round 10, position 3 gives a verdict. Code 73 at the same spot does not, and
    // neither does round 11 with code 89.
    const std::vector<Case> cases = {
        {87, {9, 3}, false},  {87, {10, 1}, false}, {87, {10, 2}, false},
        {73, {10, 3}, false}, {87, {10, 3}, true},  {89, {11, 1}, false},
    };
    for (const auto& c : cases) {
        auto mission = CreateMission(MissionDeadline);
        mission->SetRules(&rules);
        mission->IsOver(c.Code, units, c.Order);
        EXPECT_EQ(mission->GetWinner() != nullptr, c.Judged)
            << "code " << c.Code << " round " << c.Order.Round << " position " << c.Order.Position;
    }
}

TEST_F(Missions, DeadlineBattleEndsEarlyWhenItIsOver)
{
    auto units = Sides(2);
    CGameEdit rules;
    rules.GetInfo().DeadlineRounds = 10;
    // `MissionAssault` is created through `CreateMission` and given the rules directly, without an
    // arbiter.
    auto mission = CreateMission(MissionAssault);
    mission->SetRules(&rules);
    Defeat(units[1]);
    mission->IsOver(73, units, order); // after the action: no verdict yet
    EXPECT_EQ(mission->GetWinner(), nullptr);
    mission->IsOver(87, units, order);
    EXPECT_EQ(mission->GetWinner(), units[0]);

    // `ClearVerdict` drops the winner, but the judgement keeps its last value, `Outright`.
    mission->ClearVerdict();
    EXPECT_EQ(mission->GetWinner(), nullptr);
    EXPECT_EQ(mission->GetJudgement(), OutcomeCode::Outright);
}

TEST_F(Missions, PulloutWatchesTheSideCollectedAtTheStart)
{
    // Sides 0 and 2 are a team; only side 0 is watched. Side 2 still stands,
    // but with side 0 down the team is out.
    auto units = Sides(3);
    units[0]->JoinTeam(*units[2]);
    CGameEdit rules;
    CArbiter arbiter;
    arbiter.SetRules(&rules);
    arbiter.SetMission(MissionPullout);
    // `StartBattle` fills the survival link's watched list. Only `units[0]` is collected, even
    // though side 2 is its teammate.
    arbiter.StartBattle(units);

    const auto* survival = dynamic_cast<const CSurvivalMission*>(arbiter.GetMission().GetSubCriteria());
    ASSERT_NE(survival, nullptr);
    ASSERT_EQ(survival->GetWatchedUnits().size(), 1u);
    EXPECT_EQ(survival->GetWatchedUnits()[0], units[0]);

    Defeat(units[0]);
    arbiter.GetMission().Judge(87, units, PlayOrder{7, 2});
    // Side 1, the only side outside the watched team, wins outright at round 7, well before any
    // deadline.
    EXPECT_EQ(arbiter.GetMission().GetWinner(), units[1]);
    EXPECT_EQ(arbiter.GetMission().GetJudgement(), OutcomeCode::Outright);
}

TEST_F(Missions, PulloutWithBothTeamsStandingIsADraw)
{
    auto units = Sides(2);
    Score(units[1], 3);
    CArbiter arbiter;
    arbiter.SetMission(MissionPullout);
    arbiter.StartBattle(units);
    // No rules are set here. With both sides standing the verdict is a draw, and the higher score,
    // 3 against 0, leads it.
    arbiter.GetMission().Judge(87, units, order);
    EXPECT_EQ(arbiter.GetMission().GetWinner(), units[1]); // the higher score leads the draw
    EXPECT_EQ(arbiter.GetMission().GetJudgement(), OutcomeCode::Draw);
}

TEST_F(Missions, RescueIsWonByTheOnlyTeamWithoutLosses)
{
    auto units = Sides(4);
    units[0]->JoinTeam(*units[2]);
    units[1]->JoinTeam(*units[3]);
    auto mission = CreateMission(MissionRescue);
    mission->IsOver(87, units, order);
    // Before any loss, rescue gives no verdict.
    EXPECT_EQ(mission->GetWinner(), nullptr);

    Defeat(units[2]); // the battle could go on, but team {0, 2} lost a side
    mission->IsOver(87, units, order);
    // Team {1, 3} is the only one without losses, so it wins outright and both of its sides are
    // marked.
    EXPECT_EQ(mission->GetWinner(), units[1]);
    EXPECT_EQ(mission->GetJudgement(), OutcomeCode::Outright);
    EXPECT_TRUE(Marked(units[1]));
    EXPECT_TRUE(Marked(units[3]));
    EXPECT_FALSE(Marked(units[0]));
}

TEST_F(Missions, RescueAtItsDeadlineLeavesTheVerdictToTheDeepestCriterion)
{
    auto units = Sides(2);
    Score(units[1], 5);
    CGameEdit rules;
    // With two sides, round 4, position 2 is the last turn of the limit round.
    rules.GetInfo().DeadlineRounds = 4;
    CArbiter arbiter;
    arbiter.SetRules(&rules);
    arbiter.SetMission(MissionRescueRecon);
    arbiter.GetMission().IsOver(87, units, PlayOrder{4, 2});

    const CMissionCriteria* deadline = arbiter.GetMission().GetSubCriteria();
    const CMissionCriteria* seaControl = deadline->GetSubCriteria();
    // The chain is Rescue>Deadline>SeaControl. Sea control decides on points, 5 against 0, and the
    // top of the chain reports that same winner and judgement.
    EXPECT_EQ(seaControl->GetWinner(), units[1]);
    EXPECT_EQ(arbiter.GetMission().GetWinner(), units[1]);
    EXPECT_EQ(arbiter.GetMission().GetJudgement(), OutcomeCode::OnPoints);
}
