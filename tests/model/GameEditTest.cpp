/*
 * Exercises the game settings editor. It checks the values a new editor holds, and the settings
 * SetRule and UpdateDerivedSettings derive from map size, player count, rule bits and mission. It
 * also checks the level GetComputerLevel reports, and the rule comparisons HasRule and IsSameRule.
 * Tests write inputs straight into the mutable info GetInfo returns, then call the method that
 * derives from them, so the order of those two steps matters. SetRule also starts over from a
 * fresh map, rule lists and mission, and leaves everything as it was when it refuses a size.
 */
#include "model/GameEdit.h"
#include "model/Errors.h"

#include <gtest/gtest.h>

using namespace Marevane;

TEST(GameEdit, ConstructedDefaults)
{
    const CGameEdit edit;
    const GameEditInfo& info = edit.GetInfo();
    EXPECT_EQ(info.Rule, 0x0Cu);
    EXPECT_EQ(info.Map.Size, MapPos(5, 5));
    EXPECT_EQ(info.ComputerLevel, 0);
    EXPECT_EQ(info.Mission, 0x10000001u);
    EXPECT_EQ(info.TimeLimit, 1200000u);
    EXPECT_EQ(info.DeadlineRounds, 15u);
    EXPECT_FALSE(info.IsTeamVersus);
    EXPECT_EQ(info.FpPercentage, 100u);
    EXPECT_EQ(info.FleetSize, 3u);
    EXPECT_EQ(info.IsReinforcementAllowed, 1u);
    EXPECT_EQ(info.PlayerCount, 2u);
    EXPECT_EQ(info.ReserveFleetSize, 1u);
}

// One row of expected values per map size; FleetTwo and FleetThree are the FleetSize expected with
// two and with three players.
struct SizeCase {
    std::uint32_t Rows;
    std::uint32_t Columns;
    std::uint32_t Deadline;
    std::uint32_t FpPercentage;
    std::uint32_t FleetTwo;
    std::uint32_t FleetThree;
};

class GameEditSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(GameEditSizes, DerivedSettingsFollowTheMap)
{
    const SizeCase& c = GetParam();
    CGameEdit edit;
    edit.SetRule(GameModeVersus | GameModeSingle, MapPos(c.Rows, c.Columns));
    EXPECT_EQ(edit.GetInfo().Map.Size, MapPos(c.Rows, c.Columns));
    EXPECT_EQ(edit.GetInfo().DeadlineRounds, c.Deadline);
    EXPECT_EQ(edit.GetInfo().FpPercentage, c.FpPercentage);
    EXPECT_EQ(edit.GetInfo().FleetSize, c.FleetTwo);

    // PlayerCount is written into the info directly, so only the following UpdateDerivedSettings
    // can recompute FleetSize from it.
    edit.GetInfo().PlayerCount = 3;
    edit.UpdateDerivedSettings();
    EXPECT_EQ(edit.GetInfo().FleetSize, c.FleetThree);
}

// In every row the three-player fleet is one smaller than the two-player one, e.g. 6x6 gives 4 and
// 3. The non-square rows land among the squares: 3x9 expects exactly what 6x6 expects (18, 105, 4,
// 3), and 5x6 expects 16 rounds and 102 percent, between 5x5's 15/100 and 6x6's 18/105.
INSTANTIATE_TEST_SUITE_P(Maps, GameEditSizes,
                         ::testing::Values(SizeCase{3, 3, 11, 80, 3, 2}, SizeCase{4, 4, 13, 90, 3, 2},
                                           SizeCase{5, 5, 15, 100, 3, 2}, SizeCase{6, 6, 18, 105, 4, 3},
                                           SizeCase{7, 7, 21, 110, 4, 3}, SizeCase{8, 8, 24, 115, 5, 4},
                                           SizeCase{9, 9, 27, 120, 5, 4}, SizeCase{5, 6, 16, 102, 4, 3},
                                           SizeCase{3, 9, 18, 105, 4, 3}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             // Names such as "Map5x6" become the suffix of each generated test
                             // name, and generated names must be unique, so every row needs a
                             // distinct size.
                             return "Map" + std::to_string(info.param.Rows) + "x" +
                                    std::to_string(info.param.Columns);
                         });

TEST(GameEdit, VersusDeathMatchForcesItsOwnMap)
{
    CGameEdit edit;
    // The 7x7 asked for is overridden by this rule value's own 3x3 map, time limit and level; the
    // 80 percent and fleet of 3 then match the 3x3 row of the size table.
    edit.SetRule(0x44, MapPos(7, 7));
    const GameEditInfo& info = edit.GetInfo();
    EXPECT_EQ(info.Map.Size, MapPos(3, 3));
    EXPECT_EQ(info.TimeLimit, 20000u);
    EXPECT_EQ(info.ComputerLevel, 30);
    EXPECT_EQ(info.FpPercentage, 80u);
    EXPECT_EQ(info.FleetSize, 3u);

    // The derived settings keep forcing level and time in a death match.
    edit.GetInfo().ComputerLevel = 0;
    edit.GetInfo().TimeLimit = 5;
    // info is the same reference GetInfo returns, so the checks below see the level and time that
    // UpdateDerivedSettings wrote back over the 0 and 5.
    edit.UpdateDerivedSettings();
    EXPECT_EQ(info.ComputerLevel, 30);
    EXPECT_EQ(info.TimeLimit, 20000u);
}

TEST(GameEdit, TheComputersPlayTheStoredLevelAndExtremeInADeathMatch)
{
    CGameEdit edit;
    edit.SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
    // Outside a death match every stored level, negative ones included, is reported unchanged.
    for (std::int32_t level : {-10, -6, 0, 10, 16, 30}) {
        edit.GetInfo().ComputerLevel = level;
        EXPECT_EQ(edit.GetComputerLevel(), level);
    }
    // A screen that stores another level in a death match (the computer
    // level screen passed through) does not weaken its computers.
    edit.SetRule(GameModeVersus | GameModeDeathMatch, MapPos(5, 5));
    // The stored level itself is left as written; only what GetComputerLevel reports is raised,
    // with or without the tag bit.
    edit.GetInfo().ComputerLevel = ComputerAI::ModeVeryEasy;
    EXPECT_EQ(edit.GetComputerLevel(), ComputerAI::ModeExtreme);
    edit.SetRule(GameModeVersus | GameModeDeathMatch | GameModeTag, MapPos(5, 5));
    edit.GetInfo().ComputerLevel = ComputerAI::ModeNormal;
    EXPECT_EQ(edit.GetComputerLevel(), ComputerAI::ModeExtreme);
}

// Level is stored before SetRule runs in the test, because SetRule is the call after which
// ReserveFleetSize is checked.
struct ArcadeCase {
    std::uint32_t Rule;
    std::int32_t Level;
    std::uint32_t Reserve;
};

class GameEditArcade : public ::testing::TestWithParam<ArcadeCase> {};

TEST_P(GameEditArcade, ReserveFleetDependsOnWeakOpponents)
{
    CGameEdit edit;
    edit.GetInfo().ComputerLevel = GetParam().Level;
    edit.SetRule(GetParam().Rule, MapPos(5, 5));
    EXPECT_EQ(edit.GetInfo().ReserveFleetSize, GetParam().Reserve);
}

// In arcade a level of -1 or -10 gives a reserve of 6, -6 gives 4, and 0 or 16 give 1; versus
// gives 1 even at -6.
INSTANTIATE_TEST_SUITE_P(
    Levels, GameEditArcade,
    ::testing::Values(ArcadeCase{GameModeArcade, -6, 4}, ArcadeCase{GameModeArcade, -10, 6},
                      ArcadeCase{GameModeArcade, -1, 6}, ArcadeCase{GameModeArcade, 0, 1},
                      ArcadeCase{GameModeArcade, 16, 1}, ArcadeCase{GameModeVersus, -6, 1}),
    [](const ::testing::TestParamInfo<ArcadeCase>& info) {
        const ArcadeCase& c = info.param;
        // Generated test names take only letters, digits and underscores, so a negative level is
        // spelled with "Minus", as in "ArcadeLevelMinus6".
        return std::string(c.Rule == GameModeArcade ? "Arcade" : "Versus") + "Level" +
               (c.Level < 0 ? "Minus" + std::to_string(-c.Level) : std::to_string(c.Level));
    });

TEST(GameEdit, PlayersSurviveSetRuleOnlyWhenListed)
{
    CGameEdit edit;
    edit.GetInfo().PlayerCount = 3;
    edit.SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
    EXPECT_EQ(edit.GetInfo().PlayerCount, 2u); // empty lists: players reset

    // With a type listed for each player, SetRule keeps all three players, and the fleet of 2
    // matches the three-player value for 5x5 in the size table.
    edit.GetInfo().PlayerCount = 3;
    edit.GetInfo().TeamCount = 2;
    edit.GetInfo().PlayerTypes = {UnitManual, UnitAuto, UnitAuto};
    edit.SetRule(GameModeVersus | GameModeTag, MapPos(5, 5));
    EXPECT_EQ(edit.GetInfo().PlayerCount, 3u);
    EXPECT_EQ(edit.GetInfo().FleetSize, 2u);
    EXPECT_TRUE(edit.GetInfo().IsTeamVersus);

    edit.SetRule(GameModeSingle, MapPos(5, 5));
    EXPECT_FALSE(edit.GetInfo().IsTeamVersus); // no versus bit

    // ResetPlayers brings back what a new editor holds: no types, two players, no teams.
    edit.ResetPlayers();
    EXPECT_TRUE(edit.GetInfo().PlayerTypes.empty());
    EXPECT_EQ(edit.GetInfo().PlayerCount, 2u);
    EXPECT_EQ(edit.GetInfo().TeamCount, 0u);
}

TEST(GameEdit, SetRuleStartsFromAFreshMapAndRules)
{
    CGameEdit edit;
    // info stays bound to the editor, so after SetRule it shows the fresh values, not the ones set
    // here.
    GameEditInfo& info = edit.GetInfo();
    info.Map.PanelTypes[MapPos(1, 1)] = PanelReef;
    info.RuleLists[1].insert(4);
    info.IsStealthEnabled = false;
    info.Mission = MissionPullout;
    edit.SetRule(GameModeVersus | GameModeSingle, MapPos(6, 5));
    EXPECT_TRUE(info.Map.PanelTypes.empty());
    EXPECT_TRUE(info.RuleLists[1].empty());
    EXPECT_TRUE(info.IsStealthEnabled);
    EXPECT_EQ(info.Mission, 0x10000001u);
    EXPECT_EQ(info.IsReinforcementAllowed, 1u);
}

TEST(GameEdit, PulloutMissionsForbidReinforcement)
{
    // Both mission values turn reinforcement off through UpdateDerivedSettings, while 0x70000010
    // below leaves it on.
    for (MissionType mission : {0x70000030u, 0x70000038u}) {
        CGameEdit edit;
        edit.GetInfo().Mission = mission;
        edit.UpdateDerivedSettings();
        EXPECT_EQ(edit.GetInfo().IsReinforcementAllowed, 0u) << std::hex << mission;
        EXPECT_TRUE(edit.HasMission(MissionPullout));
    }
    CGameEdit edit;
    edit.GetInfo().Mission = 0x70000010;
    edit.UpdateDerivedSettings();
    EXPECT_EQ(edit.GetInfo().IsReinforcementAllowed, 1u);
}

TEST(GameEdit, HasRuleNeedsEveryBit)
{
    struct Case {
        std::uint32_t Rule;
        std::uint32_t Bits;
        bool Expected;
    };
    // Every bit of Bits must be set in Rule: 0x04 & 0x44 is 0x04, not 0x44, so that case fails,
    // while 0xC4 passes because bits outside the mask are ignored.
    for (const Case& c : {Case{0x44, 0x44, true}, Case{0xC4, 0x44, true}, Case{0x04, 0x44, false},
                          Case{0x14, 0x14, true}, Case{0x0C, 0x04, true}, Case{0x0C, 0x01, false}}) {
        CGameEdit edit;
        edit.GetInfo().Rule = c.Rule;
        EXPECT_EQ(edit.HasRule(c.Bits), c.Expected) << std::hex << c.Rule << " " << c.Bits;
    }
}

TEST(GameEdit, IsSameRuleComparesTheBattleRules)
{
    CGameEdit edit;
    // other starts as an exact copy, so the first comparison is between equal settings.
    GameEditInfo other = edit.GetInfo();
    EXPECT_TRUE(edit.IsSameRule(other));

    // Not compared: computer level, player counts, reserve fleet.
    other.ComputerLevel = 16;
    other.PlayerCount = 4;
    other.ReserveFleetSize = 3;
    EXPECT_TRUE(edit.IsSameRule(other));

    // Deadline rounds only matter in deadline missions.
    other.DeadlineRounds = 40;
    EXPECT_TRUE(edit.IsSameRule(other));
    // Under these two missions a difference in DeadlineRounds alone makes the rules differ; the
    // loop puts 40 back so the next mission also starts from a difference.
    for (MissionType mission : {0x50000010u, 0x50000011u}) {
        edit.GetInfo().Mission = mission;
        other.Mission = mission;
        EXPECT_FALSE(edit.IsSameRule(other)) << std::hex << mission;
        other.DeadlineRounds = edit.GetInfo().DeadlineRounds;
        EXPECT_TRUE(edit.IsSameRule(other));
        other.DeadlineRounds = 40;
    }

    // Each change below starts from an exact copy of the editor's info, which still carries the
    // last deadline mission, and alters one field only.
    const GameEditInfo base = edit.GetInfo();
    using Change = void (*)(GameEditInfo&);
    // Lambdas without captures convert to the plain function pointer Change, so one array can hold
    // them all; index names the failing entry.
    const Change changes[] = {
        [](GameEditInfo& i) { i.IsTeamVersus = !i.IsTeamVersus; },
        [](GameEditInfo& i) { i.Mission = 0x20000002; },
        [](GameEditInfo& i) { i.TimeLimit += 1; },
        [](GameEditInfo& i) { i.Map.Size = MapPos(5, 6); },
        [](GameEditInfo& i) { i.IsPanelEffectEnabled = !i.IsPanelEffectEnabled; },
        [](GameEditInfo& i) { i.IsStealthEnabled = !i.IsStealthEnabled; },
        [](GameEditInfo& i) { i.SurfacingCycle += 1; },
        [](GameEditInfo& i) { i.FleetSize += 1; },
        [](GameEditInfo& i) { i.IsReinforcementAllowed ^= 1; },
        [](GameEditInfo& i) { i.FpPercentage += 1; },
        [](GameEditInfo& i) { i.DestroyerWeapons += 1; },
        [](GameEditInfo& i) { i.SubmarineWeapons += 1; },
    };
    int index = 0;
    for (Change change : changes) {
        GameEditInfo changed = base;
        change(changed);
        EXPECT_FALSE(edit.IsSameRule(changed)) << "change " << index;
        ++index;
    }
}

TEST(GameEdit, SetRuleRefusesASizeTheBoardCannotTake)
{
    CGameEdit edit;
    edit.SetRule(GameModeVersus | GameModeSingle, MapPos(7, 7));
    // Each refused size has a side below 3, the smallest side in the size table.
    for (const MapPos& size : {MapPos(0, 0), MapPos(2, 9), MapPos(9, 1)})
        EXPECT_THROW(edit.SetRule(GameModeArcade, size), CPanelRangeError);
    // The refused calls change nothing: size and rule stay as the accepted 7x7 call left them.
    EXPECT_EQ(edit.GetInfo().Map.Size, MapPos(7, 7));
    EXPECT_EQ(edit.GetInfo().Rule, static_cast<std::uint32_t>(GameModeVersus | GameModeSingle));
}
