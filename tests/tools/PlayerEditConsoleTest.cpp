/*
 * Drives the console side of player setup through string streams. It covers ReadPlacementNumber
 * alone, the command reader MakeConsoleCommandReader installs on a unit, and whole
 * CPlayerEditConsole runs. The fixture builds rules, a plain 3 by 4 board and the unit and ship
 * factories. Play then feeds one typed script through the local side's two tasks and returns the
 * unit, or keeps the task's exception. Tests check placements, profile and unit type on the result
 * and count refusal texts in the captured output.
 */
#include "tools/console/PlayerEditConsole.h"

#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/GameEdit.h"
#include "model/Panel.h"
#include "model/Random.h"
#include "model/Ship.h"
#include "model/ShipFactory.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "session/PlayerEdit.h"
#include "tools/console/ConsoleInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Marevane;
using namespace std::chrono_literals;

namespace {

// Zero pauses, so the console runs do not wait between steps.
constexpr PlayerEditPauses NoPauses{0ms, 0ms, 0ms};

// Counts overlapping matches, because the search resumes one character after each find.
std::size_t CountIn(const std::wstring& text, const std::wstring& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Start of the refusal printed for a number that names no panel; counting it counts refusals.
const std::wstring PlacementAgain = L"位置が正しくありません。";

} // namespace

TEST(ReadPlacementNumber, AsksAgainUntilTheNumberNamesAPanelOfTheMap)
{
    CBoard board;
    // Five rows by four columns; the tens digit is the row and the units digit the column, so 23
    // is row 2, column 3, and is returned as 23.
    board.Resize(5, 4);
    struct Case {
        const wchar_t* input;
        std::uint32_t expected;
        std::size_t refusals;
    };
    // The fourth case refuses 0, 10, 03, 15, 61 and 123 before 32. The fifth refuses an empty
    // line, letters, two words, a sign, two numbers too large for 32 bits and 45 (column 5) before
    // 44. 4294967319 is 2^32 + 23, so a wrapping parse would have read 23.
    const Case cases[] = {
        {L"23\n", 23, 0},
        {L"  54 \n", 54, 0},
        {L"11\r\n", 11, 0},
        // Row 0, column 0, a column beyond 4, a row beyond 5, three digits.
        {L"0\n10\n03\n15\n61\n123\n32\n", 32, 6},
        // Not numbers at all, and huge numbers that must not wrap.
        {L"\nab\n2 3\n-23\n99999999999999999999\n4294967319\n45\n44\n", 44, 7},
    };
    for (const Case& c : cases) {
        std::wistringstream in(c.input);
        std::wostringstream out;
        EXPECT_EQ(ReadPlacementNumber(board, in, out), c.expected) << c.input;
        EXPECT_EQ(CountIn(out.str(), PlacementAgain), c.refusals) << c.input;
    }
}

TEST(ReadPlacementNumber, EndOfInputEndsTheWait)
{
    CBoard board;
    // Both 0 and the unterminated 77 are refused on the default board, then the end of input
    // throws.
    std::wistringstream in(L"0\n77");
    std::wostringstream out;
    EXPECT_THROW(ReadPlacementNumber(board, in, out), CConsoleInputEnded);
    EXPECT_EQ(CountIn(out.str(), PlacementAgain), 2u);
}

TEST(ConsoleCommandReader, StoresTheTypedCommandAndAsksAgainAfterARefusal)
{
    CGameEdit rules;
    CBoard board;
    CUnitFactory units(&board, &rules);
    CUnit* unit = units.CreateLocalUnit(UnitManual, 0, L"P", L"");
    std::wistringstream in(L"a 2 ne 1\nl 1 3 4\n");
    std::wostringstream out;
    MessageCode last = BattleCode::TurnStarts;
    // The lambda captures last by reference, so changing last later changes the prompt of the next
    // read.
    unit->SetCommandReader(MakeConsoleCommandReader([&last] { return last; }, in, out));

    // DecideCommand reads one line through the reader; the stored input carries the unit's id,
    // which the parser leaves at 0.
    unit->DecideCommand();
    EXPECT_EQ(unit->GetCommandInput().Command, static_cast<std::uint32_t>(CommandAttack));
    EXPECT_EQ(unit->GetCommandInput().ShipId, 2u);
    EXPECT_EQ(unit->GetCommandInput().UnitId, unit->GetId());
    EXPECT_EQ(out.str(), L"コマンドを入力してください。\n");

    last = 97; // the ship does not exist
    out.str(L"");
    unit->DecideCommand();
    EXPECT_EQ(out.str(), L"コマンドを再入力してください。\n");
    // The second line, l 1 3 4, becomes a flagship change with target row 3, column 4.
    EXPECT_EQ(unit->GetCommandInput().Command, static_cast<std::uint32_t>(CommandChangeFlagship));
    EXPECT_EQ(unit->GetCommandInput().Target, MapPos(3, 4));
}

class PlayerEditConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A fixed seed keeps the computer's choices the same on every run.
        SeedRandom(5);
        rules.SetRule(GameModeVersus | GameModeSingle, MapPos(3, 4));
        // Plain sea: every panel takes a ship.
        board.Resize(3, 4);
        for (std::uint32_t row = 1; row <= 3; ++row) {
            for (std::uint32_t column = 1; column <= 4; ++column)
                ASSERT_TRUE(board.GetPanel(row, column)->IsPassable());
        }
    }

    // Runs the local side's two tasks on the typed text; the unit, or null
    // when a task failed (its exception is kept in `error`).
    CUnit* Play(const std::wstring& typed)
    {
        in.str(typed);
        edit = std::make_unique<CPlayerEditConsole>(UnitManual, false, rules, board, units, ships, nullptr,
                                                    UnitProfile(), NoPauses);
        edit->SetConsole(in, out);
        CUnit* unit = nullptr;
        // Each task is started, waited on and taken in turn, and the unit from the last one is
        // returned.
        for (int task = 0; task < 2; ++task) {
            edit->StartCreateUnit();
            if (!edit->IsUnitCreated(5000)) {
                ADD_FAILURE() << "the task did not finish";
                return nullptr;
            }
            try {
                // TakeUnit rethrows a failure of the task, such as CConsoleInputEnded when the
                // script runs out; it is kept so the test can rethrow it.
                unit = edit->TakeUnit();
            } catch (...) {
                error = std::current_exception();
                return nullptr;
            }
        }
        return unit;
    }

    std::vector<MapPos> PositionsOf(CUnit& unit)
    {
        std::vector<MapPos> positions;
        for (CShip* ship : ships.GetShips(&unit)) positions.push_back(ship->GetCurrentPanel()->GetPos());
        return positions;
    }

    CGameEdit rules;
    CBoard board;
    CUnitFactory units{&board, &rules};
    CShipFactory ships{&board, &rules};
    std::wistringstream in;
    std::wostringstream out;
    std::unique_ptr<CPlayerEditConsole> edit;
    std::exception_ptr error;
};

TEST_F(PlayerEditConsoleTest, TypedPositionsOffTheMapOrTakenAreAskedAgain)
{
    // Fleet of three on 3 rows by 4 columns: 41 and 15 lie off the map, 00
    // has no row, and 12 is taken once the first ship stands there.
    CUnit* unit = Play(L"yes\nAlice\ny\n41\n15\n00\n12\n12\n34\n21\nyes\n");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetUnitType(), static_cast<std::uint32_t>(UnitManual));
    EXPECT_EQ(unit->GetProfile().Name, L"Alice");
    EXPECT_EQ(units.GetLocalUnit(), unit);
    EXPECT_EQ(PositionsOf(*unit), (std::vector<MapPos>{MapPos(1, 2), MapPos(3, 4), MapPos(2, 1)}));
    // Without a flagship mission no flagship is set.
    EXPECT_FALSE(unit->HasFlagship());
    const std::wstring text = out.str();
    EXPECT_EQ(CountIn(text, PlacementAgain), 3u);
    EXPECT_EQ(CountIn(text, L"その位置には既に艦があります。"), 1u);
    EXPECT_EQ(CountIn(text, L"艦の配置は以上でよろしいですか？（yes or no）"), 1u);
    EXPECT_NE(text.find(L"No.1 "), std::wstring::npos);
    EXPECT_NE(text.find(L"No.3 "), std::wstring::npos);
}

// A reef the side has not found shows as sea while placing; a ship typed
// onto it is refused with the reason, and the reef stays unnamed.
TEST_F(PlayerEditConsoleTest, AShipOnAHiddenReefIsRefusedWithTheReason)
{
    board.GetPanel(2, 2)->SetType(PanelReef);
    CUnit* unit = Play(L"yes\nAlice\ny\n22\n11\n12\n13\nyes\n");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(PositionsOf(*unit), (std::vector<MapPos>{MapPos(1, 1), MapPos(1, 2), MapPos(1, 3)}));
    const std::wstring text = out.str();
    EXPECT_EQ(CountIn(text, L"その位置には艦を置けません（The target Panel is not movable.）。"
                            L"別の位置を入力してください。\n"),
              1u);
    // The diamond appears only in the legend entry, so the reef panel was drawn as sea.
    EXPECT_EQ(CountIn(text, L"◆"), CountIn(text, L"◆=Reef")) << "the hidden reef was drawn";
}

// Nine emoji are 18 UTF-16 units: the terminal says the name is too long,
// as the window and the host count it, and asks again before confirming.
TEST_F(PlayerEditConsoleTest, ANameTooLongInUtf16UnitsIsAskedAgainForItsLength)
{
    const std::wstring nine(9, static_cast<wchar_t>(0x1F6A2));
    CUnit* unit = Play(L"yes\n" + nine + L"\nAlice\ny\n11\n12\n13\nyes\n");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetProfile().Name, L"Alice");
    const std::wstring text = out.str();
    EXPECT_EQ(CountIn(text, L"文字数が超過しています。再入力してください。\n"), 1u);
    // The too-long name gets only the length reason, and only Alice is put to confirmation.
    EXPECT_EQ(CountIn(text, L"この名前は使えません。"), 0u);
    EXPECT_EQ(CountIn(text, L"でよろしいでしょうか？"), 1u);
}

TEST_F(PlayerEditConsoleTest, AnsweringNoPlacesTheWholeFleetAgain)
{
    CUnit* unit = Play(L"y\nBob\nyes\n11\n12\n13\nno\n31\n32\n33\nyes\n");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(PositionsOf(*unit), (std::vector<MapPos>{MapPos(3, 1), MapPos(3, 2), MapPos(3, 3)}));
    // Placing again starts numbering at ship 1 rather than after the discarded fleet.
    EXPECT_EQ(ships.GetShips(unit).front()->GetShipId(), 1u);
    EXPECT_EQ(CountIn(out.str(), L"艦の配置は以上でよろしいですか？"), 2u);
}

TEST_F(PlayerEditConsoleTest, ComputerModeLetsTheComputerPlaceTheFleet)
{
    // No to the first question leaves placement to the computer, so only the name and two yes
    // answers are typed.
    CUnit* unit = Play(L"no\nCarol\nyes\nyes\n");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetUnitType(), static_cast<std::uint32_t>(UnitAuto));
    EXPECT_EQ(ships.GetShips(unit).size(), rules.GetInfo().FleetSize);
    EXPECT_EQ(CountIn(out.str(), PlacementAgain), 0u);
}

TEST_F(PlayerEditConsoleTest, FlagshipMissionAsksForTheFlagship)
{
    // With this mission value a flagship is asked for after placement; 0 and 4 name none of the
    // three ships and are refused before 2 is taken.
    rules.GetInfo().Mission = 0x10000004;
    CUnit* unit = Play(L"y\nDan\ny\n11\n22\n33\n0\n4\n2\ny\n");
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->IsFlagship(2));
    EXPECT_EQ(CountIn(out.str(), L"その番号の艦はありません。"), 2u);
}

TEST_F(PlayerEditConsoleTest, EndOfInputFailsTheTaskWithTheConsoleEnd)
{
    // Input ends at the mode question, at the name, during placement and at the fleet
    // confirmation.
    const wchar_t* const cuts[] = {L"", L"yes\n", L"yes\nEve\ny\n11\n", L"yes\nEve\ny\n11\n12\n13\n"};
    for (const wchar_t* typed : cuts) {
        error = nullptr;
        // Clearing the factories keeps units and ships of the previous cut out of this run.
        units.Clear();
        ships.Clear();
        EXPECT_EQ(Play(typed), nullptr) << typed;
        EXPECT_THROW(std::rethrow_exception(error), CConsoleInputEnded) << typed;
    }
}
