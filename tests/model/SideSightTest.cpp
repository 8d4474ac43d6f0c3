// What one side's player is shown of a battle, and what a whole sight shows.
#include "model/SideSight.h"

#include "model/Board.h"
#include "model/Panel.h"
#include "model/Player.h"
#include "model/Records.h"

#include <gtest/gtest.h>

using namespace Marevane;

// Four panels are set up. Found is known by unit 1, open is revealed to all, and hidden has
// neither. Ring is the (0,0) panel, taken by GetPanel rather than GetSeaPanel. The two mines
// differ only in their first argument, where 1 matches the own unit's id.
TEST(SideSight, ShowsTheSidesOwnAndWhatItFoundOrEverythingWhenWhole)
{
    CBoard board;
    CPlayer own(UnitProfile(1, UnitManual, 0, L"A", L""), &board);
    CPlayer rival(UnitProfile(2, UnitManual, 0, L"B", L""), &board);
    CPanel& found = *board.GetSeaPanel(MapPos(1, 1));
    CPanel& open = *board.GetSeaPanel(MapPos(1, 2));
    CPanel& hidden = *board.GetSeaPanel(MapPos(1, 3));
    CPanel& ring = *board.GetPanel(MapPos(0, 0));
    found.AddKnownUnit(1);
    open.SetRevealed(true);
    const MineProfile ownMine(1, 1, ShipTypeDestroyer);
    const MineProfile rivalMine(2, 1, ShipTypeDestroyer);

    // Each row is a sight and what it shows. A side's sight shows its own unit, found and open
    // panels, the ring and its own mine. No side sees only the open and ring panels. The whole
    // sight shows everything, a null unit included.
    const struct {
        const char* sight;
        CSideSight value;
        bool own, rival, none, found, open, hidden, ring, ownMine, rivalMine;
    } cases[] = {
        {"of the side", CSideSight::Of(&own), true, false, false, true, true, false, true, true, false},
        // An audience before any turn: the panels open to all.
        {"of no side", CSideSight::Of(nullptr), false, false, false, false, true, false, true, false, false},
        {"whole", CSideSight::Whole(&own), true, true, true, true, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sight);
        EXPECT_EQ(c.value.ShowsUnit(&own), c.own);
        EXPECT_EQ(c.value.ShowsUnit(&rival), c.rival);
        EXPECT_EQ(c.value.ShowsUnit(nullptr), c.none);
        EXPECT_EQ(c.value.ShowsPanel(found), c.found);
        EXPECT_EQ(c.value.ShowsPanel(open), c.open);
        EXPECT_EQ(c.value.ShowsPanel(hidden), c.hidden);
        EXPECT_EQ(c.value.ShowsPanel(ring), c.ring);
        EXPECT_EQ(c.value.ShowsMine(ownMine), c.ownMine);
        EXPECT_EQ(c.value.ShowsMine(rivalMine), c.rivalMine);
    }
}
