/*
 * Exercises CVirtualBoard's queries over small test maps: flag sums and counts around a panel, the
 * panel score and the best score near it, weighted means and the centre offset, the candidate
 * ratio, and the status of the ship whose profile is tracked. Each test builds a TestMap, takes a
 * board from ResetBoard and lays flags with SetFlags, one string per map row. The tracked-ship
 * queries need SetTrackedProfile first, and the table-driven suite runs once per StatusCase.
 */
#include "TestMap.h"

#include <gtest/gtest.h>

#include <string>

#include <stdexcept>

using namespace Marevane;
using namespace Marevane::ComputerAI;
using namespace Marevane::ComputerAI::Testing;

namespace {

using Rows = std::vector<std::string>;

TEST(VirtualBoardQueries, SumsAndCountsAroundAPanel)
{
    TestMap map({"...", "...", "..."});
    CVirtualBoard board = ResetBoard(map);
    SetFlags(board, map, {"123", "000", "201"});
    // 1 + 2 + 3 + 2 + 0 + 1 = 9, every flag on the board.
    EXPECT_EQ(board.GetFlagTotal(), 9);
    // The centre holds 0 and all eight others surround it, so its neighbour sum is again 9, five
    // of them are positive and the largest is 3.
    EXPECT_EQ(board.GetNeighborFlagSum(map.At(2, 2)), 9);
    EXPECT_EQ(board.CountPositiveNeighbors(map.At(2, 2)), 5u);
    EXPECT_EQ(board.GetMaxNeighborFlag(map.At(2, 2)), 3);
    // The corner's neighbours include the ring, which holds nothing.
    EXPECT_EQ(board.GetNeighborFlagSum(map.At(1, 1)), 2);
    // Only the 2 beside the corner is positive; the corner's own 1 counts in neither query, or the
    // sum would have been 3.
    EXPECT_EQ(board.CountPositiveNeighbors(map.At(1, 1)), 1u);
    // ClearFlag zeroes every flag, so the total and the largest neighbour flag both fall to 0.
    board.ClearFlag();
    EXPECT_EQ(board.GetFlagTotal(), 0);
    EXPECT_EQ(board.GetMaxNeighborFlag(map.At(2, 2)), 0);
}

TEST(VirtualBoardQueries, ScoreNearHalfTheTotal)
{
    TestMap map(Open5);
    CVirtualBoard board = ResetBoard(map);
    // Total 7, half 4: flag 2 with neighbours summing to 2 scores 2 - 0 + 4.
    SetFlags(board, map, {"00000", "01100", "00200", "00000", "00003"});
    // As the checks trace it, s is the panel's flag plus its neighbours', and the panel scores
    // flag + half - |half - s| while |half - s| stays within half, else 0.
    EXPECT_EQ(board.GetScore(map.At(3, 3), 0), 6u);
    // Passing the total 7 explicitly gives the same 6 as the board's own total.
    EXPECT_EQ(board.GetScore(map.At(3, 3), 7, 0), 6u);
    // Stealth weighs the panel alone: 1 when it has a flag.
    EXPECT_EQ(board.GetScore(map.At(3, 3), 2), 1u);
    // (3, 2) carries no flag, so in stealth mode it scores 0.
    EXPECT_EQ(board.GetScore(map.At(3, 2), 2), 0u);
    // Flag 0 next to flags: half - |half - s| = 4 - |4 - 4|.
    EXPECT_EQ(board.GetScore(map.At(2, 3), 0), 5u); // f 1, s 1 + 1 + 2 = 4
    EXPECT_EQ(board.GetScore(map.At(1, 1), 0), 1u); // s 1: |4 - 1| = 3 <= 4, 0 - 3 + 4
    // s 0 gives |4 - 0| = 4, just within half, so 0 - 4 + 4 = 0.
    EXPECT_EQ(board.GetScore(map.At(1, 5), 0), 0u); // nothing near

    // Flag plus neighbours 9 against half 4: too far off.
    SetFlags(board, map, {"00000", "03000", "00300", "00030", "00000"});
    // The explicit total 7 keeps half at 4 although this board holds 9; s is 3 + 3 + 3 = 9 and |4
    // - 9| = 5 exceeds 4, so the score is 0.
    EXPECT_EQ(board.GetScore(map.At(3, 3), 7, 0), 0u);
}

TEST(VirtualBoardQueries, ScoreOfAnEmptyPanelInsideARingIsZero)
{
    TestMap map(Open5);
    CVirtualBoard board = ResetBoard(map);
    // Per the test's name, ApplyFlag leaves (3, 3) empty inside a ring of flags, so it scores 0
    // while (2, 2) on the ring scores 4.
    board.ApplyFlag(3, map.At(3, 3));
    EXPECT_EQ(board.GetScore(map.At(3, 3), 0), 0u);
    EXPECT_EQ(board.GetScore(map.At(2, 2), 0), 4u);
    // The best score around a panel is the best among its neighbours; in stealth mode any flagged
    // panel scores 1.
    EXPECT_EQ(board.GetBestScoreAround(map.At(3, 3), 0), 4u);
    EXPECT_EQ(board.GetBestScoreAround(map.At(3, 3), 2), 1u);
    EXPECT_EQ(board.GetBestScoreAround(map.At(1, 1), 2), 1u); // (2, 2) is on the ring
    board.ClearFlag();
    EXPECT_EQ(board.GetBestScoreAround(map.At(3, 3), 0), 0u);
}

TEST(VirtualBoardQueries, WeightedMeansAndCentreOffsetRoundHalfAwayFromZero)
{
    TestMap map({"...", "...", "..."});
    CVirtualBoard board = ResetBoard(map);
    SetFlags(board, map, {"100", "000", "003"});
    // Flags 1 at (1, 1) and 3 at (3, 3) give (1 * 1 + 3 * 3) / 4 = 2.5 on each axis.
    EXPECT_DOUBLE_EQ(board.GetWeightedMeanFirst(), 2.5);
    EXPECT_DOUBLE_EQ(board.GetWeightedMeanSecond(), 2.5);
    // Per axis the offset is the mean less the panel's coordinate, rounded half away from zero,
    // and the two axes are added.
    EXPECT_EQ(board.GetCentreOffset(map.At(1, 1)), 4);  // 1.5 -> 2, twice
    EXPECT_EQ(board.GetCentreOffset(map.At(3, 3)), -2); // -0.5 -> -1, twice
    EXPECT_EQ(board.GetCentreOffset(map.At(3, 1)), 1);  // -0.5 -> -1, 1.5 -> 2

    board.ClearFlag();
    EXPECT_DOUBLE_EQ(board.GetWeightedMeanFirst(), 0.0);
    // An empty board's mean is 0, so (2, 2) gives 0 - 2 = -2 on each axis, -4 in all.
    EXPECT_EQ(board.GetCentreOffset(map.At(2, 2)), -4);
}

TEST(VirtualBoardQueries, CandidateRatioAgainstTheReferenceCount)
{
    TestMap map({"...", "...", "..."});
    CVirtualBoard board = ResetBoard(map);
    SetFlags(board, map, {"100", "000", "001"});
    EXPECT_DOUBLE_EQ(board.GetCandidateRatio(), 1.0);
    board.SetReferenceCount(4);
    // The 2 flagged panels against a reference count of 4 give 0.5.
    EXPECT_DOUBLE_EQ(board.GetCandidateRatio(), 0.5);
    board.ClearFlag();
    // With no candidates left the ratio is 0 / 4.
    EXPECT_DOUBLE_EQ(board.GetCandidateRatio(), 0.0);
}

// --- the tracked ship ---

struct StatusCase {
    // Names the test instance and is all PrintTo prints.
    const char* Name;
    std::uint32_t Status;
    std::uint32_t Condition; // first status word
    std::uint32_t Pending;   // third status word
    bool CanStealth;
    ShipType Type;
    Rows Flags; // where the ship may be, on the map below
    // What GetTrackedShipStatus must answer; only ShipStatusSinking also makes IsTrackedShipSunk
    // true.
    ShipStatus Expected;
    bool CanAct;
};

// Lets GoogleTest print a failing case by its name instead of its raw bytes.
void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << c.Name;
}

class TrackedShipStatus : public ::testing::TestWithParam<StatusCase> {};

// Two candidate panels, so position alone does not settle the status.
const Rows Spread3{"110", "000", "000"};

TEST_P(TrackedShipStatus, PresumedFromTheProfileAndTheCandidates)
{
    const StatusCase& c = GetParam();
    // Going by the Alone cases' names, the top row holds fog, shallows and open sea; a ship whose
    // only candidate lies there takes its status from that panel.
    TestMap map({"FS.", "...", "..."});
    CVirtualBoard board = ResetBoard(map);
    SetFlags(board, map, c.Flags);
    ShipProfile profile;
    profile.Type = c.Type;
    profile.Status = c.Status;
    profile.Condition = c.Condition;
    profile.PendingStatus = c.Pending;
    profile.Config.CanStealth = c.CanStealth;
    board.SetTrackedProfile(&profile);

    EXPECT_EQ(board.GetTrackedShipStatus(), c.Expected);
    EXPECT_EQ(board.CanTrackedShipAct(), c.CanAct);
    // Sunk exactly when the status is Sinking; active exactly when not out of action.
    EXPECT_EQ(board.IsTrackedShipSunk(), c.Expected == ShipStatusSinking);
    EXPECT_EQ(board.IsTrackedShipActive(), !board.IsTrackedShipOutOfAction());
}

// The lambda names each instance after its Name field.
INSTANTIATE_TEST_SUITE_P(
    Table, TrackedShipStatus,
    ::testing::Values(
        StatusCase{"Normal", 1, 1, 0, false, ShipTypeDestroyer, Spread3, ShipStatusNormal, true},
        StatusCase{"Sunk", 5, 5, 0, false, ShipTypeDestroyer, Spread3, ShipStatusSinking, false},
        StatusCase{"CannotAct", 1, 4, 0, false, ShipTypeDestroyer, Spread3, ShipStatusFuelShortage, false},
        StatusCase{"FuelShortage", 4, 1, 0, false, ShipTypeDestroyer, Spread3, ShipStatusFuelShortage, false},
        StatusCase{"ShortageComing", 1, 1, 5, false, ShipTypeDestroyer, Spread3, ShipStatusFuelShortage,
                   false},
        StatusCase{"Stealthed", 2, 1, 0, true, ShipTypeSubmarine, Spread3, ShipStatusStealth, true},
        StatusCase{"StealthEnding", 2, 1, 2, true, ShipTypeSubmarine, Spread3, ShipStatusStealthDisabled,
                   true},
        StatusCase{"StealthEndingWithoutAbility", 2, 1, 2, false, ShipTypeSubmarine, Spread3,
                   ShipStatusNormal, true},
        StatusCase{"StealthComing", 1, 1, 1, true, ShipTypeSubmarine, Spread3, ShipStatusStealth, true},
        StatusCase{"StealthDisabled", 3, 1, 0, true, ShipTypeSubmarine, Spread3, ShipStatusStealthDisabled,
                   true},
        StatusCase{"DisabledButStealthComing", 3, 1, 1, true, ShipTypeSubmarine, Spread3, ShipStatusStealth,
                   true},
        StatusCase{
            "AloneInFog", 1, 1, 0, false, ShipTypeDestroyer, {"100", "000", "000"}, ShipStatusStealth, true},
        StatusCase{"AloneOnShallows",
                   1,
                   1,
                   0,
                   false,
                   ShipTypeDestroyer,
                   {"010", "000", "000"},
                   ShipStatusStealthDisabled,
                   true},
        StatusCase{
            "AloneAtSea", 1, 1, 0, false, ShipTypeDestroyer, {"001", "000", "000"}, ShipStatusNormal, true},
        StatusCase{"Oiler", 1, 1, 0, false, ShipTypeOiler, Spread3, ShipStatusNormal, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TrackedShip, DamageAndTheNeedForAProfile)
{
    TestMap map({"...", "...", "..."});
    CVirtualBoard board = ResetBoard(map);
    EXPECT_EQ(board.GetTrackedShipDamage(), 0);
    // Without a tracked profile the status and move queries throw std::logic_error, while the
    // damage query answers 0.
    EXPECT_THROW(board.GetTrackedShipStatus(), std::logic_error);
    EXPECT_THROW(board.IsTrackedShipSunk(), std::logic_error);
    EXPECT_THROW(board.GetMoveCount(map.At(1, 1), map.At(2, 2)), std::logic_error);

    ShipProfile profile;
    profile.UnitId = 2;
    profile.ShipId = 9;
    profile.Type = ShipTypeBattleship;
    profile.Hp = 2;
    profile.Config.Hp = 5;
    board.SetTrackedProfile(&profile);
    // Damage is the configured Hp less the current Hp: 5 - 2 = 3.
    EXPECT_EQ(board.GetTrackedShipDamage(), 3);
    EXPECT_EQ(board.GetTrackedUnitId(), 2);
    board.SetTrackedProfile(nullptr);
    // Clearing the profile brings back -1 for the unit id and 0 for the damage.
    EXPECT_EQ(board.GetTrackedUnitId(), -1);
    EXPECT_EQ(board.GetTrackedShipDamage(), 0);
}

} // namespace
