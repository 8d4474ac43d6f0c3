/*
 * Checks CVirtualBoard's flag operations on maps drawn with TestMap. Each table row builds its own
 * map, resets a board so every open panel holds 1, and draws the starting flags with SetFlags. It
 * then runs one operation and compares the digit rows that FlagRows reads back. The shared test
 * also rebuilds the candidate list from the panels themselves, so every operation must keep that
 * list in step with the flags. Further tests combine two boards of one map, refuse a board of
 * another map, and check Reset, MarkOwnMines and the candidates grouped by flag.
 */
#include "TestMap.h"

#include "model/Errors.h"

#include <gtest/gtest.h>

#include <string>

#include <functional>
#include <stdexcept>

using namespace Marevane;
using namespace Marevane::ComputerAI;
using namespace Marevane::ComputerAI::Testing;

namespace {

using Rows = std::vector<std::string>;

// One table row: the map in TestMap characters, the flags before and after as digit rows, and the
// operation. The operation gets the map too, so it can name panels through At once the test has
// built that map.
struct FlagCase {
    const char* Name;
    Rows Map;
    Rows Before;
    std::function<void(CVirtualBoard&, const TestMap&)> Operation;
    Rows After;
};

// Lets gtest print a failing row by its name instead of the raw bytes of the struct.
void PrintTo(const FlagCase& c, std::ostream* os)
{
    *os << c.Name;
}

class FlagOperations : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagOperations, TurnFlagsBeforeIntoFlagsAfter)
{
    const FlagCase& c = GetParam();
    TestMap map(c.Map);
    // SetFlags clears the board first, so the Before rows fully decide the starting flags whatever
    // Reset left.
    CVirtualBoard board = ResetBoard(map);
    SetFlags(board, map, c.Before);
    c.Operation(board, map);
    EXPECT_EQ(FlagRows(board, map), c.After);

    // The candidates are the panels with a flag, in panel order.
    std::vector<const CVirtualPanel*> expected;
    // Any non-zero flag counts, negative ones too. The walk follows GetPanels order, so this also
    // checks the order of the candidates, not just which panels they are.
    for (const CVirtualPanel& p : board.GetPanels()) {
        if (p.GetFlag() != 0) expected.push_back(&p);
    }
    // The candidate range is copied into a vector so that membership and order are compared in one
    // check.
    EXPECT_EQ(std::vector<const CVirtualPanel*>(board.GetCandidates().begin(), board.GetCandidates().end()),
              expected);
}

// Each factory takes the operation's arguments and returns a callable of the Operation type, which
// keeps every table row to one expression.
const auto Spread = [](std::uint32_t mode) {
    return [mode](CVirtualBoard& b, const TestMap&) { b.SpreadFlag(mode); };
};
const auto Extend = [](std::uint32_t d, std::uint32_t n) {
    return [d, n](CVirtualBoard& b, const TestMap&) { b.ExtendFlag(d, n); };
};
const auto Move = [](std::uint32_t d, std::uint32_t n) {
    return [d, n](CVirtualBoard& b, const TestMap&) { b.MoveFlag(d, n); };
};
// The coordinates are captured and turned into a panel only when the row runs, because each test
// builds its map afresh.
const auto Apply = [](std::uint32_t kind, std::uint32_t x, std::uint32_t y) {
    return [=](CVirtualBoard& b, const TestMap& m) { b.ApplyFlag(kind, m.At(x, y)); };
};
const auto Ring = [](std::uint32_t x, std::uint32_t y, std::uint32_t distance) {
    return [=](CVirtualBoard& b, const TestMap& m) { b.SetRingFlag(m.At(x, y), distance); };
};

const Rows Single33{"00000", "00000", "00100", "00000", "00000"};
// This is what ResetBoard leaves on Open5, so rows starting from it see a freshly reset board.
const Rows AllOpen{"11111", "11111", "11111", "11111", "11111"};
const Rows None5{"00000", "00000", "00000", "00000", "00000"};

// Spread(0) moves the centre flag onto its eight neighbours and leaves the centre at 0. A known
// reef at (2,2) stays 0. Spread(3) runs along the four lines to the ring, and a known reef cuts
// its line. Beside the centre, that cut leaves the centre flagged. A reef the observer does not
// know ('r') blocks nothing. Extend keeps the origin and adds panels along the direction: 9 goes
// four ways, 1 north, 5 north-east and 2 east, as the row names show. A known reef stops the run
// short of itself.
INSTANTIATE_TEST_SUITE_P(
    Spreading, FlagOperations,
    ::testing::Values(
        FlagCase{"SpreadToEightNeighbours",
                 Open5,
                 Single33,
                 Spread(0),
                 {"00000", "01110", "01010", "01110", "00000"}},
        FlagCase{"SpreadSkipsAKnownReef",
                 {".....", ".R...", ".....", ".....", "....."},
                 Single33,
                 Spread(0),
                 {"00000", "00110", "01010", "01110", "00000"}},
        FlagCase{
            "SpreadAlongLines", Open5, Single33, Spread(3), {"00100", "00100", "11011", "00100", "00100"}},
        FlagCase{"SpreadAlongLinesNextToAReefKeepsTheCandidate",
                 {".....", ".....", ".R...", ".....", "....."},
                 Single33,
                 Spread(3),
                 {"00100", "00100", "00111", "00100", "00100"}},
        FlagCase{"SpreadAlongLinesStopsAtAKnownReef",
                 {"..R..", ".....", ".....", ".....", "....."},
                 Single33,
                 Spread(3),
                 {"00000", "00100", "11011", "00100", "00100"}},
        FlagCase{"SpreadAlongLinesCrossesAnUnknownReef",
                 {"..r..", ".....", ".....", ".....", "....."},
                 Single33,
                 Spread(3),
                 {"00100", "00100", "11011", "00100", "00100"}},
        FlagCase{"SpreadWithoutCandidatesChangesNothing", Open5, None5, Spread(0), None5},
        FlagCase{"SpreadOverEveryOpenPanelChangesNothing", Open5, AllOpen, Spread(0), AllOpen},
        FlagCase{"SpreadInAnotherModeEmpties", Open5, Single33, Spread(1), None5},
        FlagCase{
            "ExtendFourWays", Open5, Single33, Extend(9, 2), {"00100", "00100", "11111", "00100", "00100"}},
        FlagCase{
            "ExtendNorthOne", Open5, Single33, Extend(1, 1), {"00000", "00100", "00100", "00000", "00000"}},
        FlagCase{
            "ExtendNorthEast", Open5, Single33, Extend(5, 1), {"00000", "00010", "00100", "00000", "00000"}},
        FlagCase{"ExtendStopsAtAKnownReef",
                 {".....", ".....", "....R", ".....", "....."},
                 Single33,
                 Extend(2, 5),
                 {"00000", "00000", "00110", "00000", "00000"}},
        FlagCase{"ExtendByZeroChangesNothing", Open5, Single33, Extend(9, 0), Single33},
        FlagCase{"ExtendOverEveryOpenPanelChangesNothing", Open5, AllOpen, Extend(9, 3), AllOpen}),
    [](const auto& info) { return std::string(info.param.Name); });

// MoveFlag shifts each flag n panels and keeps its value (3 stays 3). A flag whose path reaches
// the ring is lost. A known reef ahead either holds the flag where it is or stops it in the panel
// before the reef. Direction 5 leaves every flag in place.
INSTANTIATE_TEST_SUITE_P(Moving, FlagOperations,
                         ::testing::Values(FlagCase{"NorthTwo",
                                                    Open5,
                                                    {"00000", "00000", "00000", "00100", "00000"},
                                                    Move(1, 2),
                                                    {"00000", "00100", "00000", "00000", "00000"}},
                                           FlagCase{"NorthTwoLosesAFlagNearTheRing",
                                                    Open5,
                                                    {"00000", "00100", "00000", "00000", "00000"},
                                                    Move(1, 2),
                                                    None5},
                                           FlagCase{"NorthTwoLosesAFlagNextToTheRing",
                                                    Open5,
                                                    {"00200", "00000", "00000", "00000", "00000"},
                                                    Move(1, 2),
                                                    None5},
                                           FlagCase{"SouthOne",
                                                    Open5,
                                                    {"00000", "00300", "00000", "00000", "00000"},
                                                    Move(4, 1),
                                                    {"00000", "00000", "00300", "00000", "00000"}},
                                           FlagCase{"EastOne",
                                                    Open5,
                                                    {"00000", "00000", "02000", "00000", "00000"},
                                                    Move(2, 1),
                                                    {"00000", "00000", "00200", "00000", "00000"}},
                                           FlagCase{"WestTwo",
                                                    Open5,
                                                    {"00000", "00000", "00010", "00000", "00000"},
                                                    Move(3, 2),
                                                    {"00000", "00000", "01000", "00000", "00000"}},
                                           FlagCase{"AReefAheadHoldsTheFlag",
                                                    {".....", "..R..", ".....", ".....", "....."},
                                                    Single33,
                                                    Move(1, 1),
                                                    Single33},
                                           FlagCase{"AFlagStopsInFrontOfAReef",
                                                    {".....", "..R..", ".....", ".....", "....."},
                                                    {"00000", "00000", "00000", "00100", "00000"},
                                                    Move(1, 2),
                                                    Single33},
                                           FlagCase{"DiagonalChangesNothing", Open5, Single33, Move(5, 1),
                                                    Single33}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ApplyFlag keeps the existing flags only where the pattern around the given panel covers them.
// Kind 1 covers the panel alone and kind 2 every panel but it. Kind 3 covers its eight neighbours,
// kind 4 the 3x3 block and kind 5 the panels outside that block, while kind 6 covers nothing. In
// PatternMultipliesWeights, kind 2 at (1,1) zeroes the 2 there and keeps the 3 and the 4.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FlagOperations,
    ::testing::Values(
        FlagCase{"CentreOnly", Open5, AllOpen, Apply(1, 3, 3), Single33},
        FlagCase{
            "AllButCentre", Open5, AllOpen, Apply(2, 3, 3), {"11111", "11111", "11011", "11111", "11111"}},
        FlagCase{
            "RingOfEight", Open5, AllOpen, Apply(3, 3, 3), {"00000", "01110", "01010", "01110", "00000"}},
        FlagCase{"Block", Open5, AllOpen, Apply(4, 2, 2), {"11100", "11100", "11100", "00000", "00000"}},
        FlagCase{
            "OutsideBlock", Open5, AllOpen, Apply(5, 3, 3), {"11111", "10001", "10001", "10001", "11111"}},
        FlagCase{"Nothing", Open5, AllOpen, Apply(6, 3, 3), None5},
        FlagCase{"PatternMultipliesWeights",
                 Open5,
                 {"23000", "00000", "00000", "00000", "00400"},
                 Apply(2, 1, 1),
                 {"03000", "00000", "00000", "00000", "00400"}},
        FlagCase{"NeighbourFlagAddsOneAroundThePanel",
                 {".....", ".R...", ".....", ".....", "....."},
                 {"11111", "10111", "11111", "11111", "11111"},
                 [](CVirtualBoard& b, const TestMap& m) { b.AddNeighborFlag(m.At(3, 3)); },
                 {"11111", "10221", "12121", "12221", "11111"}},
        FlagCase{"NeighbourFlagIfSetOnlyRaisesFlags",
                 Open5,
                 {"10000", "01000", "00000", "00001", "00000"},
                 [](CVirtualBoard& b, const TestMap& m) { b.AddNeighborFlagIfSet(m.At(3, 3)); },
                 {"10000", "02000", "00000", "00001", "00000"}},
        FlagCase{"NormalizeToOne",
                 Open5,
                 {"30000", "01000", "00000", "00002", "00000"},
                 [](CVirtualBoard& b, const TestMap&) { b.NormalizeFlag(); },
                 {"10000", "01000", "00000", "00001", "00000"}},
        FlagCase{"RingAtOne", Open5, AllOpen, Ring(3, 3, 1), {"00000", "00100", "01010", "00100", "00000"}},
        FlagCase{"RingAtTwoSkipsAKnownReef",
                 {".....", ".....", "R....", ".....", "....."},
                 None5,
                 Ring(3, 3, 2),
                 {"00100", "01010", "00001", "01010", "00100"}},
        FlagCase{"RingAtZero", Open5, None5, Ring(3, 3, 0), Single33},
        FlagCase{"Clear", Open5, AllOpen, [](CVirtualBoard& b, const TestMap&) { b.ClearFlag(); }, None5}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- operations with a second board ---

struct PairCase {
    const char* Name;
    std::function<void(CVirtualBoard&, const CVirtualBoard&)> Operation;
    Rows After;
};

void PrintTo(const PairCase& c, std::ostream* os)
{
    *os << c.Name;
}

class PairOperations : public ::testing::TestWithParam<PairCase> {};

// Both boards come from one map, and the last check holds b unchanged, so only the receiving board
// may change.
TEST_P(PairOperations, CombineWithTheOtherBoardsFlags)
{
    TestMap map({"...", "...", "..."});
    CVirtualBoard a = ResetBoard(map);
    CVirtualBoard b = ResetBoard(map);
    SetFlags(a, map, {"123", "000", "201"});
    SetFlags(b, map, {"021", "101", "100"});
    GetParam().Operation(a, b);
    EXPECT_EQ(FlagRows(a, map), GetParam().After);
    EXPECT_EQ(FlagRows(b, map), (Rows{"021", "101", "100"}));
}

// With a = 123/000/201 and b = 021/101/100, the operations work panel by panel. Mix multiplies the
// flags (2*2=4 and 1*0=0), while Exclude keeps a's flag only where b's is 0. Add sums them.
// AddIfSet sums only where a already has a flag, so a's empty middle row stays 000. Copy takes b's
// flags.
INSTANTIATE_TEST_SUITE_P(
    All, PairOperations,
    ::testing::Values(
        PairCase{
            "Mix", [](CVirtualBoard& a, const CVirtualBoard& b) { a.MixFlag(b); }, {"043", "000", "200"}},
        PairCase{"Exclude",
                 [](CVirtualBoard& a, const CVirtualBoard& b) { a.ExcludeFlag(b); },
                 {"100", "000", "001"}},
        PairCase{
            "Add", [](CVirtualBoard& a, const CVirtualBoard& b) { a.AddFlag(b); }, {"144", "101", "301"}},
        PairCase{"AddIfSet",
                 [](CVirtualBoard& a, const CVirtualBoard& b) { a.AddFlagIfSet(b); },
                 {"144", "000", "301"}},
        PairCase{
            "Copy", [](CVirtualBoard& a, const CVirtualBoard& b) { a.CopyFlag(b); }, {"021", "101", "100"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(VirtualBoardFlags, BoardOfAnotherMapIsRefusedBeforeAnythingChanges)
{
    // The two maps are drawn alike, but each builds its own panels, and those are what the board's
    // panels are looked up by.
    TestMap map({"...", "...", "..."});
    TestMap other({"...", "...", "..."});
    CVirtualBoard board = ResetBoard(map);
    SetFlags(board, map, {"120", "000", "003"});
    const CVirtualBoard foreign = ResetBoard(other);
    // The error must be std::out_of_range carrying MissingKeyText, and the check below proves it
    // is thrown before any flag or candidate changes.
    try {
        board.MixFlag(foreign);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), MissingKeyText);
    }
    EXPECT_THROW(board.CopyFlag(foreign), std::out_of_range);
    EXPECT_EQ(FlagRows(board, map), (Rows{"120", "000", "003"}));
    EXPECT_EQ(board.GetCandidateCount(), 3u);
}

TEST(VirtualBoardFlags, ResetCountsOpenPanelsAndClearsMarks)
{
    // In this map (1,1) is a known reef, (1,3) holds the observer's mine and (2,1) is a reef the
    // observer does not know.
    TestMap map({"R.M", "r..", "..."});
    CVirtualBoard board(Observer, map.Board);
    board.MarkOwnMines();
    EXPECT_TRUE(board.GetVirtualPanel(map.At(1, 3))->IsMarked());
    EXPECT_FALSE(board.GetVirtualPanel(map.At(1, 2))->IsMarked());
    board.Reset();
    EXPECT_FALSE(board.GetVirtualPanel(map.At(1, 3))->IsMarked());
    // Eight of the nine panels count as possible: only the known reef is left out, while the
    // unknown one counts as open and gets flag 1.
    EXPECT_EQ(board.GetPossibleCount(), 8u);
    EXPECT_EQ(board.GetCandidateCount(), 8u);
    EXPECT_EQ(FlagRows(board, map), (Rows{"011", "111", "111"}));

    // A mine that went off no longer blocks.
    map.Mines.front().IsExploded = true;
    board.MarkOwnMines();
    EXPECT_FALSE(board.GetVirtualPanel(map.At(1, 3))->IsMarked());
}

TEST(VirtualBoardFlags, CandidatesByFlagKeepPanelOrderWithinAFlag)
{
    TestMap map({"...", "...", "..."});
    CVirtualBoard board = ResetBoard(map);
    SetFlags(board, map, {"010", "302", "001"});
    std::vector<std::pair<std::int32_t, const CPanel*>> got;
    for (const auto& entry : board.GetCandidatesByFlag()) got.emplace_back(entry.first, entry.second);
    // Entries come in ascending flag order, and within flag 1 the panel (1,2) comes before (3,3),
    // following panel order.
    EXPECT_EQ(got, (std::vector<std::pair<std::int32_t, const CPanel*>>{
                       {1, map.At(1, 2)}, {1, map.At(3, 3)}, {2, map.At(2, 3)}, {3, map.At(2, 1)}}));
    // After ClearFlag no panel has a flag, so the grouping is empty as well.
    board.ClearFlag();
    EXPECT_TRUE(board.GetCandidatesByFlag().empty());
}

} // namespace
