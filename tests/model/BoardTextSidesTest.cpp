// The set-up and turn boards with real sides, ships, torpedoes and mines.
#include "model/Board.h"
#include "model/BoardText.h"

#include "UnitTestFixture.h"

#include <gtest/gtest.h>

using namespace Marevane;
using Marevane::Testing::UnitFixture;

namespace {

const std::wstring Blank = L"\u3000";

// Cuts the text at each '\n' and keeps only the lines a newline ends, so any text after the last
// newline is dropped; the line counts asserted below count terminated lines only.
std::vector<std::wstring> SplitSideLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find(L'\n'); end != std::wstring::npos; end = text.find(L'\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The cells of a row of the grid (rows from 1), as drawn between the bars.
std::vector<std::wstring> RowCells(const std::vector<std::wstring>& lines, std::uint32_t row,
                                   std::uint32_t columns)
{
    const std::wstring& line = lines.at(2 * row);
    std::vector<std::wstring> cells;
    // Starting at the first bar skips whatever the line draws before the grid; each cell is then
    // the text between one bar and the next.
    std::size_t at = line.find(L'｜');
    for (std::uint32_t c = 0; c < columns; ++c) {
        const std::size_t next = line.find(L'｜', at + 1);
        cells.push_back(line.substr(at + 1, next - at - 1));
        at = next;
    }
    return cells;
}

// Sets up one panel of each effect the board texts draw: a shallow at row 1 column 1, a fog at row
// 2 column 2 and a high wave at row 2 column 3 (the first coordinate is the row, as the expected
// cells show).
class BoardTextSides : public UnitFixture {
  protected:
    void SetUp() override
    {
        UnitFixture::SetUp();
        At(1, 1)->SetType(PanelShallow);
        At(2, 2)->SetType(PanelFog);
        At(2, 3)->SetType(PanelHighWave);
    }

    // A torpedo of the ship standing at a panel.
    static void PutTorpedo(CShip& ship, std::uint32_t number, MapPos at)
    {
        TorpedoProfile torpedo;
        torpedo.Number = number;
        torpedo.UnitId = ship.GetUnitId();
        torpedo.ShipId = ship.GetShipId();
        torpedo.ShipType = ship.GetType();
        torpedo.LaunchPos = ship.GetProfile().Pos;
        torpedo.CurrentPos = at;
        torpedo.TargetPos = MapPos(5, 1);
        torpedo.Direction = DirectionCenter;
        ship.SyncTorpedo(torpedo);
    }

    // Always builds a battleship, but with an id the test picks, so three- and four-character
    // codes such as B12 and B100 can be checked; the fixture's ships vector owns it, which keeps
    // the pointer handed to AddShip valid for the whole test.
    CShip& PlaceWithId(CUnit& unit, std::uint32_t id, std::uint32_t x, std::uint32_t y)
    {
        ships.push_back(std::make_unique<CBattleShip>(unit.GetId(), id, At(x, y), rules));
        unit.AddShip(id, ships.back().get());
        return *ships.back();
    }
};

} // namespace

// Worked cases: (4,5) holds torpedoes 1 and 2 and shows "$2", while (4,4) holds one and shows "＄";
// the fog at (2,2) shows its "◎" after the torpedo mark only once side 1 knows the panel; B12 is
// padded with a space to the width of the other codes.
TEST_F(BoardTextSides, PanelTextJoinsShipTorpedoMarkAndKnownEffect)
{
    CUnit& unit = MakeUnit(1);
    Place(unit, ShipTypeBattleship, 1, 1);                   // B1 on a shallow
    CShip& submarine = Place(unit, ShipTypeSubmarine, 3, 3); // S2
    Sink(Place(unit, ShipTypeDestroyer, 5, 5));              // D3, sunk
    PlaceWithId(unit, 12, 1, 5);                             // B12
    PutTorpedo(submarine, 0, MapPos(4, 4));
    PutTorpedo(submarine, 1, MapPos(4, 5));
    PutTorpedo(submarine, 2, MapPos(4, 5));
    PutTorpedo(submarine, 3, MapPos(2, 2));
    PutTorpedo(submarine, 4, MapPos(3, 3));

    struct Case {
        MapPos pos;
        bool known;
        std::wstring shipText, panelText;
    };
    // Each known case comes right before the unknown case for the same panel, so the reset at the
    // end of the loop is what makes the second case see an unknown panel.
    const Case cases[] = {
        {{1, 1}, true, L"B1", L"B1≡"},     {{1, 1}, false, L"B1", L"B1"}, {{2, 2}, true, Blank, L"＄◎"},
        {{2, 2}, false, Blank, L"＄"},     {{2, 3}, true, Blank, L"△"},   {{2, 3}, false, Blank, Blank},
        {{3, 3}, false, L"S2", L"S2＄"},   {{4, 4}, false, Blank, L"＄"}, {{4, 5}, false, Blank, L"$2"},
        {{5, 5}, false, Blank, Blank}, // the sunk ship is not shown
        {{1, 5}, false, L"B12 ", L"B12 "}, {{5, 2}, true, Blank, Blank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x << ',' << c.pos.y << (c.known ? " known" : ""));
        CPanel* panel = At(c.pos.x, c.pos.y);
        if (c.known) panel->AddKnownUnit(1);
        EXPECT_EQ(unit.GetShipTextOnPanel(panel), c.shipText);
        EXPECT_EQ(unit.GetPanelText(panel), c.panelText);
        // The ship code is the first letter of the ship text, and Blank where no ship stands.
        EXPECT_EQ(unit.GetShipCodeOnPanel(panel), c.shipText == Blank ? Blank : c.shipText.substr(0, 1));
        // Forget it again for the next case on the same panel.
        const PanelType type = panel->GetType();
        panel->SetType(type);
    }
}

TEST_F(BoardTextSides, FleetSetupBoardShowsTheSideAndItsShipBox)
{
    CUnit& unit = MakeUnit(1);
    Place(unit, ShipTypeBattleship, 1, 1);
    CShip& submarine = Place(unit, ShipTypeSubmarine, 3, 3);
    PlaceWithId(unit, 12, 1, 5);
    PutTorpedo(submarine, 0, MapPos(2, 2));
    PutTorpedo(submarine, 1, MapPos(4, 5));
    PutTorpedo(submarine, 2, MapPos(4, 5));
    At(1, 1)->AddKnownUnit(1);
    At(2, 2)->AddKnownUnit(1);

    std::wstring text;
    board.ToFleetSetupText(text, &unit);
    const std::vector<std::wstring> lines = SplitSideLines(text);
    // 12 grid lines, the two frame lines, one player line and one line for each of the three
    // ships.
    ASSERT_EQ(lines.size(), 12u + 2 + 1 + 3);

    EXPECT_EQ(RowCells(lines, 1, 5), (std::vector<std::wstring>{L"B1≡", L" 　 ", L" 　 ", L" 　 ", L"B12 "}));
    EXPECT_EQ(RowCells(lines, 2, 5), (std::vector<std::wstring>{L" 　 ", L"＄◎", L" 　 ", L" 　 ", L" 　 "}));
    EXPECT_EQ(RowCells(lines, 3, 5)[2], L" S2 ");
    EXPECT_EQ(RowCells(lines, 4, 5)[4], L" $2 ");
    for (std::uint32_t row = 1; row <= 5; ++row) {
        for (const std::wstring& cell : RowCells(lines, row, 5)) EXPECT_EQ(ConsoleWidth(cell), 4u) << row;
    }

    // 23 frame glyphs; with the corners and the 3-space indent the box is 53 columns wide, which
    // the next test checks.
    const std::wstring frame(23, L'─');
    EXPECT_EQ(lines[12], L"   ┌" + frame + L"┐");
    EXPECT_EQ(lines[13], L"   │■ Player: U1" + std::wstring(32, L' ') + L" │");
    // The code is padded to four characters so the "[B]" column lines up for B1, S2 and B12.
    EXPECT_EQ(lines[14], L"   │B1  [B] HP: 3 / 3  FP:100/100" + std::wstring(15, L' ') + L"  │");
    EXPECT_EQ(lines[15], L"   │S2  [S] HP: 1 / 1  FP:100/100" + std::wstring(15, L' ') + L"  │");
    EXPECT_EQ(lines[16], L"   │B12 [B] HP: 3 / 3  FP:100/100" + std::wstring(15, L' ') + L"  │");
    EXPECT_EQ(lines[17], L"   └" + frame + L"┘");
}

TEST_F(BoardTextSides, ShipBoxLinesKeepTheFrameWidth)
{
    // With FpPercentage at 0, both fuel values print as "-".
    rules.FpPercentage = 0; // ships that use no fuel show "-"
    CUnit& unit = MakeUnit(1);
    // Seventeen full-width characters fill the player field exactly, leaving the single space
    // before the bar.
    unit.SetProfile(UnitProfile(1, UnitManual, 0, L"あいうえおかきくけこさしすせそたち", L""));
    Place(unit, ShipTypeDestroyer, 2, 2);
    // The sunk oiler stays in the set-up box with HP 0 / 2, although the grid shows no sunk ship.
    Sink(Place(unit, ShipTypeOiler, 3, 3));
    PlaceWithId(unit, 100, 4, 4);

    std::wstring text;
    board.ToFleetSetupText(text, &unit);
    const std::vector<std::wstring> lines = SplitSideLines(text);
    ASSERT_EQ(lines.size(), 12u + 2 + 1 + 3);
    EXPECT_EQ(lines[13], L"   │■ Player: あいうえおかきくけこさしすせそたち │");
    EXPECT_EQ(lines[14], L"   │D1  [D] HP: 2 / 2  FP: - / - " + std::wstring(15, L' ') + L"  │");
    EXPECT_EQ(lines[15], L"   │O2  [O] HP: 0 / 2  FP: - / - " + std::wstring(15, L' ') + L"  │");
    // B100 uses all four code columns, so "[B]" follows it with no gap.
    EXPECT_EQ(lines[16].substr(0, 12), L"   │B100[B] ");
    for (std::size_t i = 12; i < lines.size(); ++i) EXPECT_EQ(ConsoleWidth(lines[i]), 3u + 2 + 46 + 2) << i;
}

TEST_F(BoardTextSides, TurnBoardShowsEverySideAndTheStatusBox)
{
    CUnit& first = MakeUnit(1);
    CUnit& second = MakeUnit(2);
    CUnit& third = MakeUnit(3);
    first.SetProfile(UnitProfile(1, UnitManual, 0, L"あいうえおかきくけこさしすせそたち", L""));
    Place(first, ShipTypeBattleship, 1, 1); // on a shallow
    CShip& submarine = Place(first, ShipTypeSubmarine, 3, 3);
    Place(second, ShipTypeDestroyer, 3, 3); // two sides share a panel
    Place(second, ShipTypeSubmarine, 5, 5);
    Place(third, ShipTypeOiler, 5, 5);
    Place(third, ShipTypeBattleship, 4, 1);
    Place(first, ShipTypeDestroyer, 5, 5); // three sides share a panel
    PutTorpedo(submarine, 0, MapPos(2, 2));
    PutTorpedo(submarine, 1, MapPos(4, 5));
    PutTorpedo(submarine, 2, MapPos(4, 1));
    MineProfile mines[3] = {MineProfile(2, 1, ShipTypeDestroyer), MineProfile(2, 1, ShipTypeDestroyer),
                            MineProfile(2, 1, ShipTypeDestroyer)};
    At(4, 5)->PlaceMine(&mines[0]);
    At(2, 4)->PlaceMine(&mines[1]);
    At(2, 4)->PlaceMine(&mines[2]);

    std::wstring text;
    // The whole sight of side 1 shows every side's ships, mines and effects.
    board.ToTurnText(text, All(), CSideSight::Whole(&first));
    const std::vector<std::wstring> lines = SplitSideLines(text);

    // Every ship carries its side's number, so numbers repeated across
    // sides stay apart; the ship comes before the panel effect.
    EXPECT_EQ(RowCells(lines, 1, 5),
              (std::vector<std::wstring>{L"1B1 ", L"　　", L"　　", L"　　", L"　　"}));
    // The fog shows without side 1 knowing it; the two mines at (2,4) take the half-width count
    // form "*2", while the high wave keeps a space on each side.
    EXPECT_EQ(RowCells(lines, 2, 5), (std::vector<std::wstring>{L"　　", L"＄◎", L" △ ", L" *2 ", L"　　"}));
    // Two sides on one panel: side and letter of each.
    EXPECT_EQ(RowCells(lines, 3, 5)[2], L"1S2D");
    // A torpedo beside a ship takes its half-width form.
    EXPECT_EQ(RowCells(lines, 4, 5)[0], L"3B2$");
    // The torpedo and the mine at (4,5) fit side by side in their full-width forms.
    EXPECT_EQ(RowCells(lines, 4, 5)[4], L"＄＊");
    // With three sides on one panel, only the ship letters are drawn, in side order (D of side 1,
    // S of side 2, O of side 3), not in the order the ships were placed.
    EXPECT_EQ(RowCells(lines, 5, 5)[4], L"DSO ");
    for (std::uint32_t row = 1; row <= 5; ++row) {
        for (const std::wstring& cell : RowCells(lines, row, 5)) EXPECT_EQ(ConsoleWidth(cell), 4u) << row;
    }

    // The status box is 35 frame glyphs wide: two 34-column fields and a 2-column gap inside the
    // bars.
    const std::wstring frame(35, L'─');
    const std::wstring field(34, L' ');
    const std::vector<std::wstring> box(lines.begin() + 12, lines.end());
    // The viewer is marked ■ and the others □, two sides to a line; after them come the ship
    // lines, grouped by side, two ships per line in placement order, and each side starts a new
    // line.
    const std::vector<std::wstring> expected = {
        L"   ┌" + frame + L"┐",
        // The viewer's long name carries over to a second line.
        L"   │■ Player1: あいうえおかきくけこさ  □ Player2: U2" + std::wstring(20, L' ') + L"│",
        L"   │            しすせそたち" + std::wstring(10, L' ') + L"  " + field + L"│",
        L"   │□ Player3: U3" + std::wstring(20, L' ') + L"  " + field + L"│",
        L"   │R1C1.[B] HP 3 / 3  FP100/100" + std::wstring(6, L' ') + L"  R3C3.[S] HP 1 / 1  FP100/100" +
            std::wstring(6, L' ') + L"│",
        L"   │R5C5.[D] HP 2 / 2  FP100/100" + std::wstring(6, L' ') + L"  " + field + L"│",
        L"   │R3C3.[D] HP 2 / 2  FP100/100" + std::wstring(6, L' ') + L"  R5C5.[S] HP 1 / 1  FP100/100" +
            std::wstring(6, L' ') + L"│",
        L"   │R5C5.[O] HP 2 / 2  FP150/150" + std::wstring(6, L' ') + L"  R4C1.[B] HP 3 / 3  FP100/100" +
            std::wstring(6, L' ') + L"│",
        L"   └" + frame + L"┘",
    };
    EXPECT_EQ(box, expected);
    // 3 indent columns, two bars of 2 columns each and 70 inside: 77.
    for (const std::wstring& line : box) EXPECT_EQ(ConsoleWidth(line), 3u + 2 + 70 + 2);
}

// Side 1 looks at the battle: its battleship on a shallow it knows, its own
// mine, a rival's stealthed submarine, destroyer and mine, a reef it has
// not found, a fog it has not found and a high wave open to all. Finding
// the reef shows it; a surfaced submarine stays out of sight as the battle
// window keeps it; the whole sight shows everything as before.
TEST_F(BoardTextSides, TurnBoardOfASideShowsOnlyWhatItsPlayerSees)
{
    // Under CSideSight::Of the box lists both sides but only side 1's ships.
    CUnit& first = MakeUnit(1);
    CUnit& second = MakeUnit(2);
    CShip& battleship = Place(first, ShipTypeBattleship, 1, 1);
    Place(first, ShipTypeDestroyer, 4, 2);
    CShip& submarine = Place(second, ShipTypeSubmarine, 3, 3);
    Place(second, ShipTypeDestroyer, 5, 5);
    ASSERT_TRUE(submarine.IsStealthed());
    At(1, 3)->SetType(PanelReef);
    At(2, 3)->SetRevealed(true);
    At(1, 1)->AddKnownUnit(1);
    MineProfile own(1, 2, ShipTypeDestroyer);
    MineProfile rival(2, 2, ShipTypeDestroyer);
    At(4, 4)->PlaceMine(&own);
    At(2, 4)->PlaceMine(&rival);

    const std::wstring frame(35, L'─');
    const std::wstring top = L"   ┌" + frame + L"┐";
    const std::wstring bottom = L"   └" + frame + L"┘";
    const std::wstring sides =
        L"   │■ Player1: U1" + std::wstring(20, L' ') + L"  □ Player2: U2" + std::wstring(20, L' ') + L"│";
    const std::wstring ownShips = L"   │R1C1.[B] HP 3 / 3  FP100/100" + std::wstring(6, L' ') +
                                  L"  R4C2.[D] HP 2 / 2  FP100/100" + std::wstring(6, L' ') + L"│";
    const std::wstring rivalShips = L"   │R3C3.[S] HP 1 / 1  FP100/100" + std::wstring(6, L' ') +
                                    L"  R5C5.[D] HP 2 / 2  FP100/100" + std::wstring(6, L' ') + L"│";
    using Rows = std::vector<std::vector<std::wstring>>;
    const auto expect = [&](const char* moment, const CSideSight& sight, const Rows& rows,
                            const std::vector<std::wstring>& box) {
        SCOPED_TRACE(moment);
        std::wstring text;
        board.ToTurnText(text, All(), sight);
        const std::vector<std::wstring> lines = SplitSideLines(text);
        for (std::uint32_t row = 1; row <= 5; ++row) EXPECT_EQ(RowCells(lines, row, 5), rows[row - 1]) << row;
        EXPECT_EQ(std::vector<std::wstring>(lines.begin() + 12, lines.end()), box);
        for (std::size_t i = 12; i < lines.size(); ++i) EXPECT_EQ(ConsoleWidth(lines[i]), 3u + 2 + 70 + 2);
    };

    // The rival's mine at (2,4), the unfound fog at (2,2) and both rival ships are blank here;
    // side 1's own mine at (4,4) and the revealed high wave show.
    Rows seen = {
        {L"1B1 ", L"　　", L"　　", L"　　", L"　　"}, {L"　　", L"　　", L" △ ", L"　　", L"　　"},
        {L"　　", L"　　", L"　　", L"　　", L"　　"}, {L"　　", L"1D2 ", L"　　", L" ＊ ", L"　　"},
        {L"　　", L"　　", L"　　", L"　　", L"　　"},
    };
    const std::vector<std::wstring> ownBox = {top, sides, ownShips, bottom};
    expect("before", CSideSight::Of(&first), seen, ownBox);

    battleship.MarkPanelKnown(At(1, 3));
    seen[0][2] = L" ◆ ";
    expect("the reef found", CSideSight::Of(&first), seen, ownBox);

    // The status is changed directly through the profile reference.
    submarine.GetProfile().Status = ShipStatusStealthDisabled;
    expect("the submarine surfaced", CSideSight::Of(&first), seen, ownBox);

    // The whole sight adds the fog, the rival mine, the submarine "2S1" and the destroyer "2D2",
    // and the rival ship line in the box.
    Rows whole = seen;
    whole[1][1] = L" ◎ ";
    whole[1][3] = L" ＊ ";
    whole[2][2] = L"2S1 ";
    whole[4][4] = L"2D2 ";
    expect("the whole battle", CSideSight::Whole(&first), whole, {top, sides, ownShips, rivalShips, bottom});
}
