/*
 * Checks the computer player's brain in two settings: the small battle of ComputerFixture, and
 * lone computer sides on boards of chosen sizes. WeightRows reads placement weights back as text
 * rows, so a whole board row can be compared at once. Other tests send battle and refusal codes to
 * the unit through OnMessage, then inspect the brain's engines, its shared blackboard and the
 * process's result log. SeedRandom pins the randomness. Checks that run over many seeds test how
 * often something happens rather than a single draw.
 */
#include "ComputerFixture.h"

#include "ai/ModeTables.h"
#include "ai/VirtualGame.h"
#include "model/BattleCodes.h"
#include "model/CodeTables.h"
#include "model/RefusalCodes.h"

#include <map>

namespace Marevane::ComputerAI::Testing {

namespace {

// The weights of a board laid out as rows of digits, '-' for a panel that
// is not offered.
std::vector<std::string> WeightRows(const CComputerPlayer& brain, ShipType type, const CBoard& board)
{
    // Each offered panel writes '0' plus its weight into row X-1, column Y-1, since panels count
    // from 1. Weights above nine run past the digits in ASCII: 12 gives '<' and 36 gives 'T',
    // which is why the oiler rows below hold those signs.
    std::vector<std::string> rows(board.GetRows(), std::string(board.GetColumns(), '-'));
    for (const auto& [panel, weight] : brain.GetPlacementWeights(type))
        rows[panel->GetX() - 1][panel->GetY() - 1] = static_cast<char>('0' + weight);
    return rows;
}

// One computer side alone on a board of its own size.
struct SmallBattle {
    // The board is sized before the unit is made, and the unit starts with no ships. A weight
    // request therefore sees an empty fleet unless a test adds ships through the ships factory.
    SmallBattle(std::uint32_t rows, std::uint32_t columns)
    {
        board.Resize(rows, columns);
        // A UnitAuto side, made while the fixture has the computer AI installed, gets the full
        // brain that Brain() casts to. Nothing here seeds the random draw or keeps a result
        // manager.
        unit = units.CreateUnit(UnitProfile(9, UnitAuto, 0, L"Lone", L"", "127.0.0.1", ModeNormal));
    }
    CComputerPlayer& Brain() const { return dynamic_cast<CComputerPlayer&>(*unit->GetBrain()); }

    CBoard board;
    CGameEdit rules;
    // Declared before units, in the same order as BattleFixture, so the unit factory is destroyed
    // first.
    CShipFactory ships{&board, &rules};
    CUnitFactory units{&board, &rules};
    CUnit* unit = nullptr;
};

} // namespace

// Indices 6 and 99 lie past the six known levels and come back as mode 0, named NORMAL. Mode 5 has
// no name and reads as Undefined.
TEST(ModeTables, LevelsAndNames)
{
    struct Row {
        unsigned index;
        std::int32_t mode;
        const wchar_t* name;
    };
    const Row rows[] = {{0, -10, L"VERY EASY"}, {1, -6, L"EASY"},    {2, 0, L"NORMAL"}, {3, 10, L"HARD"},
                        {4, 16, L"VERY HARD"},  {5, 30, L"EXTREME"}, {6, 0, L"NORMAL"}, {99, 0, L"NORMAL"}};
    for (const Row& row : rows) {
        const Mode mode = CModeMap::GetInstance().Get(row.index);
        EXPECT_EQ(mode, row.mode) << row.index;
        EXPECT_EQ(CModeNames::GetInstance().Get(mode), row.name) << row.index;
    }
    EXPECT_EQ(CModeNames::GetInstance().Get(static_cast<Mode>(5)), L"Undefined");
}

// An empty subclass that gives these tests their own suite name on top of ComputerFixture.
class ComputerPlayerTest : public ComputerFixture {};

// Ann is a manual side and gets no brain at all. After uninstalling, setting the type to UnitAuto
// again gives the unit the plain computer AI instead of CComputerPlayer.
TEST_F(ComputerPlayerTest, ComputerUnitsGetTheFullBrainOnlyWhileInstalled)
{
    EXPECT_NE(dynamic_cast<CComputerPlayer*>(com->GetBrain()), nullptr);
    EXPECT_EQ(ann->GetBrain(), nullptr);
    UninstallComputerAI();
    com->SetUnitType(UnitAuto);
    EXPECT_NE(dynamic_cast<CPlainComputerAI*>(com->GetBrain()), nullptr);
}

// Each case takes one 0-based row of a fresh lone side's battleship weights: panels in the central
// band weigh 2, the rest 4. For example, row 2 of a 5 by 5 board has columns 1 to 3 at 2, while
// row 1 of a 6 by 6 board lies outside the band and is all 4.
TEST_F(ComputerPlayerTest, FirstShipWeighsTheCentralBandLighter)
{
    struct Case {
        std::uint32_t rows, columns, row;
        std::string expected;
    };
    const Case cases[] = {{5, 5, 0, "44444"},     {5, 5, 2, "42224"},     {6, 6, 2, "442244"},
                          {6, 6, 1, "444444"},    {7, 7, 2, "4422244"},   {8, 9, 3, "444222444"},
                          {8, 9, 2, "444444444"}, {8, 9, 4, "444222444"}, {8, 9, 5, "444444444"}};
    for (const Case& c : cases) {
        SmallBattle small(c.rows, c.columns);
        EXPECT_EQ(WeightRows(small.Brain(), ShipTypeBattleship, small.board).at(c.row), c.expected)
            << c.rows << "x" << c.columns << " row " << c.row;
    }
}

// Panels holding own ships are not offered. Neighbours count diagonally too: (1,3) and (2,3) each
// touch only the destroyer at (1,2), so both weigh 1.
TEST_F(ComputerPlayerTest, ShipsBesideTheFleetWeighLessAndOilersMore)
{
    // The computer's battleship stands at (1,1) and destroyer at (1,2).
    const std::vector<std::string> battleship = WeightRows(Brain(), ShipTypeBattleship, board);
    EXPECT_EQ(battleship[0], "--1444");
    EXPECT_EQ(battleship[1], "001444"); // (2,1) and (2,2) touch both ships
    const std::vector<std::string> oiler = WeightRows(Brain(), ShipTypeOiler, board);
    EXPECT_EQ(oiler[0], "--<444"); // 12 beside one ship outside the band
    EXPECT_EQ(oiler[1], "TT<444"); // 36 beside both ships
}

// The battleship at (3,3) lies inside the 6 by 6 band. An oiler beside it weighs 12 at (2,2) and
// (3,2), which are outside the band, but 4 at (3,4) and (4,4), which are inside it.
TEST_F(ComputerPlayerTest, OilerBesideOneShipInTheBandWeighsFour)
{
    SmallBattle small(6, 6);
    small.ships.CreateShip(small.unit, ShipTypeBattleship, small.board.GetPanel(3, 3));
    const std::vector<std::string> oiler = WeightRows(small.Brain(), ShipTypeOiler, small.board);
    EXPECT_EQ(oiler[2], "4<-444"); // (3,2) outside the band: 12; (3,4) inside: 4
    EXPECT_EQ(oiler[3][3], '4');
    EXPECT_EQ(oiler[1][1], '<');
}

// Across 300 seeded draws, no choice may fall on the two own panels or on the two zero-weight
// panels beside both ships. The choices must also cover more than ten distinct panels, showing the
// choice is spread rather than fixed.
TEST_F(ComputerPlayerTest, PlacementNeverLandsOnATakenOrZeroWeightPanel)
{
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> seen;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        SeedRandom(seed);
        const MapPos pos = Brain().ChooseShipPosition(ShipTypeBattleship);
        ++seen[{pos.x, pos.y}];
    }
    for (const auto& zero : {std::make_pair(1u, 1u), {1u, 2u}, {2u, 1u}, {2u, 2u}})
        EXPECT_EQ(seen.count(zero), 0u) << zero.first << "," << zero.second;
    EXPECT_GT(seen.size(), 10u);
}

// Every panel except (1,1) to (1,3) is reef. With ships on both ends, the only free panel weighs
// 0, so the weighted choice has nothing to draw from. Every seed must still return (1,2).
TEST_F(ComputerPlayerTest, FullBoardFallsBackToAFreePanel)
{
    SmallBattle small(5, 5);
    for (CSeaPanel& panel : small.board.GetSeaPanels()) {
        if (panel.GetX() != 1 || panel.GetY() > 3) panel.SetType(PanelReef);
    }
    small.ships.CreateShip(small.unit, ShipTypeBattleship, small.board.GetPanel(1, 1));
    small.ships.CreateShip(small.unit, ShipTypeBattleship, small.board.GetPanel(1, 3));
    // The middle panel touches both ships: weight 0, so the fallback draws.
    EXPECT_EQ(WeightRows(small.Brain(), ShipTypeBattleship, small.board)[0], "-0---");
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SeedRandom(seed);
        const MapPos pos = small.Brain().ChooseShipPosition(ShipTypeBattleship);
        EXPECT_EQ(pos.x, 1u);
        EXPECT_EQ(pos.y, 2u);
    }
}

// The calls go through the unit itself, at the level set on its profile. (2,1) and (2,2) weigh 0,
// so if any of the 400 seeds lands there, the draw was not weighted.
TEST_F(ComputerPlayerTest, EasyLevelsPlaceAtRandomAndNormalByWeight)
{
    // Beside both ships the weight is 0: only a random draw can land there.
    auto landsBesideBoth = [&](std::int32_t mode) {
        SetLevel(com, mode);
        for (std::uint32_t seed = 1; seed <= 400; ++seed) {
            SeedRandom(seed);
            const MapPos pos = com->ChooseShipPosition(ShipTypeBattleship);
            if (pos.x == 2 && pos.y <= 2) return true;
        }
        return false;
    };
    EXPECT_TRUE(landsBesideBoth(ModeEasy));
    EXPECT_TRUE(landsBesideBoth(ModeVeryEasy));
    EXPECT_FALSE(landsBesideBoth(ModeNormal));
}

// With hit points 3 and 2, the expected count for the battleship is 500 * 3 / 5 = 300, allowed to
// stray by 60. The sum check shows that only ships 1 and 2 are ever chosen.
TEST_F(ComputerPlayerTest, FlagshipOddsFollowHitPoints)
{
    // Battleship 3 HP, destroyer 2 HP at the start.
    std::map<std::uint32_t, int> chosen;
    for (std::uint32_t seed = 1; seed <= 500; ++seed) {
        SeedRandom(seed);
        Brain().ChooseFlagship();
        ASSERT_TRUE(com->HasFlagship());
        ++chosen[com->GetProfile().FlagshipId];
    }
    const int hp1 = com->GetShip(1)->GetProfile().Hp;
    const int hp2 = com->GetShip(2)->GetProfile().Hp;
    ASSERT_GT(hp1, hp2);
    const double expected = 500.0 * hp1 / (hp1 + hp2);
    EXPECT_NEAR(chosen[1], expected, 60);
    EXPECT_EQ(chosen[1] + chosen[2], 500);
}

// Before BattleStarts no engines exist, and GetEngine throws std::out_of_range. After it, the
// three named engines share the brain's virtual game and blackboard, and DecisionKind starts at 1.
// An unknown name throws with MissingKeyText.
TEST_F(ComputerPlayerTest, BattleStartBuildsTheEnginesAndResetFreesThem)
{
    EXPECT_THROW(Brain().GetEngine(L"decision"), std::out_of_range);
    com->OnMessage(BattleCode::BattleStarts);
    for (const wchar_t* name : {L"inference", L"assessment", L"decision"}) {
        CAIEngine& engine = Brain().GetEngine(name);
        EXPECT_EQ(engine.GetVirtualGame(), Brain().GetVirtualGame()) << name;
        EXPECT_EQ(engine.GetSharedData(), Brain().GetSharedData()) << name;
    }
    EXPECT_EQ(Brain().GetEngines().size(), 3u);
    EXPECT_EQ(Shared().DecisionKind, 1u);
    ExpectMissingKey([&] { Brain().GetEngine(L"strategy"); }, "unknown engine");
    // A second battle start replaces everything: a new blackboard with
    // nothing of the first battle, shared by three new engines.
    Shared().DecisionKind = 7;
    Shared().RetryCount = 4;
    Shared().TargetHistory.push_back(1);
    com->OnMessage(BattleCode::BattleStarts);
    ASSERT_NE(Brain().GetVirtualGame(), nullptr);
    EXPECT_EQ(Shared().DecisionKind, 1u);
    EXPECT_EQ(Shared().RetryCount, 0u);
    EXPECT_TRUE(Shared().TargetHistory.empty());
    EXPECT_EQ(Brain().GetEngines().size(), 3u);
    for (const auto& [name, engine] : Brain().GetEngines()) {
        EXPECT_EQ(engine->GetVirtualGame(), Brain().GetVirtualGame());
        EXPECT_EQ(engine->GetSharedData(), Brain().GetSharedData());
    }
    // Reset drops the game, the blackboard and every engine, leaving the brain as it was before
    // the battle.
    Brain().Reset();
    EXPECT_EQ(Brain().GetVirtualGame(), nullptr);
    EXPECT_EQ(Brain().GetSharedData(), nullptr);
    EXPECT_TRUE(Brain().GetEngines().empty());
}

// Each refusal raises both the blackboard's RetryCount and the process's mistake count. Turn end
// and command success leave both as they are; only the next TurnStarts sets them back to 0.
TEST_F(ComputerPlayerTest, RefusalsCountUpAndTurnStartClearsThem)
{
    com->OnMessage(BattleCode::BattleStarts);
    com->OnMessage(BattleCode::TurnStarts);
    com->OnMessage(RefusalCode::MoveNoFuel);
    com->OnMessage(RefusalCode::InvalidCommand);
    EXPECT_EQ(Shared().RetryCount, 2u);
    EXPECT_EQ(GetMistakeCount(), 2u);
    com->OnMessage(BattleCode::TurnEnds);
    com->OnMessage(BattleCode::CommandSuccess);
    EXPECT_EQ(Shared().RetryCount, 2u);
    com->OnMessage(BattleCode::TurnStarts);
    EXPECT_EQ(Shared().RetryCount, 0u);
    EXPECT_EQ(GetMistakeCount(), 0u);
}

// Ann's 25 passes store at least 25 records. Depending on the level, the inference engine sees 10,
// 14 or 20 of them, taken from the start of the log in reverse order: entry count comes first and
// entry 1 last. EXTREME widens the window to 50, or fewer if the log holds fewer.
TEST_F(ComputerPlayerTest, LogWindowFollowsTheStrength)
{
    com->OnMessage(BattleCode::BattleStarts);
    for (int i = 0; i < 25; ++i) PlayTurn(ann, Pass());
    const unsigned stored = Log().GetLogCount();
    ASSERT_GE(stored, 25u);
    struct Row {
        std::int32_t mode;
        unsigned count;
    };
    for (const Row& row : {Row{ModeVeryEasy, 10}, Row{ModeEasy, 14}, Row{ModeNormal, 20}}) {
        SetLevel(com, row.mode);
        const std::vector<const ResultMessage*> log = Brain().GetEngine(L"inference").GetLog();
        ASSERT_EQ(log.size(), row.count) << row.mode;
        EXPECT_EQ(log.back(), &Log().GetLog(1));
        EXPECT_EQ(log.front(), &Log().GetLog(row.count));
    }
    SetLevel(com, ModeExtreme);
    EXPECT_EQ(Brain().GetEngine(L"inference").GetLog().size(), std::min(50u, stored));
}

// For each of six levels and 15 seeds, a full decision must record no failure and leave an input
// that CheckCommandInput does not reject. The plan, kind and target histories must also stay the
// same length.
TEST_F(ComputerPlayerTest, ThinkEndsInACommandTheUnitAccepts)
{
    com->OnMessage(BattleCode::BattleStarts);
    for (std::int32_t mode : {ModeVeryEasy, ModeEasy, ModeNormal, ModeHard, ModeVeryHard, ModeExtreme}) {
        SetLevel(com, mode);
        for (std::uint32_t seed = 1; seed <= 15; ++seed) {
            SeedRandom(seed);
            com->OnMessage(BattleCode::TurnStarts);
            com->DecideCommand();
            EXPECT_TRUE(Brain().GetLastFailure().empty()) << Brain().GetLastFailure();
            const MessageCode code = com->CheckCommandInput();
            EXPECT_FALSE(IsErrorCode(code)) << "mode " << mode << " seed " << seed << " code " << code;
            EXPECT_EQ(Shared().PlanHistory.size(), Shared().KindHistory.size());
            EXPECT_EQ(Shared().PlanHistory.size(), Shared().TargetHistory.size());
        }
    }
}

// Without BattleStarts the engine lookup fails. The brain keeps the failure text, and the unit
// still ends up with a command it accepts.
TEST_F(ComputerPlayerTest, ThinkBeforeTheBattleStartsFallsBackToALegalCommand)
{
    com->OnMessage(BattleCode::TurnStarts);
    com->DecideCommand();
    EXPECT_EQ(Brain().GetLastFailure(), MissingKeyText);
    EXPECT_FALSE(IsErrorCode(com->CheckCommandInput()));
}

// ArchiveDecision files the queued plan together with NoTarget and the current DecisionKind, then
// empties the queue. When there is neither a queue nor a history, it files nothing.
TEST(AISharedData, ArchiveFilesNothingBeforeTheFirstPlan)
{
    CAISharedData shared;
    shared.ArchiveDecision();
    EXPECT_TRUE(shared.PlanHistory.empty());
    PlanRecord plan;
    plan.Kind = 4;
    plan.Priority = 101;
    shared.PlanQueue.push_back(&plan);
    shared.DecisionKind = 4;
    shared.ArchiveDecision();
    ASSERT_EQ(shared.PlanHistory.size(), 1u);
    EXPECT_EQ(shared.PlanHistory[0].Priority, 101u);
    EXPECT_EQ(shared.TargetHistory[0], CAISharedData::NoTarget);
    EXPECT_EQ(shared.KindHistory[0], 4u);
    EXPECT_TRUE(shared.PlanQueue.empty());
    // With a history, an empty queue files a default plan.
    shared.ArchiveDecision();
    ASSERT_EQ(shared.PlanHistory.size(), 2u);
    // The default plan's priority is the largest 32-bit value, and the kind stays at what was last
    // set.
    EXPECT_EQ(shared.PlanHistory[1].Priority, 0xFFFFFFFFu);
    EXPECT_EQ(shared.DecisionKind, 4u);
}

} // namespace Marevane::ComputerAI::Testing
