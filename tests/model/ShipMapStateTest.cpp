// The host's turn state written from real ships and read back by a client.
#include "ShipTestBoard.h"

#include "model/BattleCodes.h"
#include "model/Random.h"
#include "model/Torpedo.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace Marevane;

namespace {

// A side in the form the board's map-state calls take: an id, and its ships keyed by their number
// within the side.
struct Side {
    std::uint32_t Id;
    std::map<std::uint32_t, CShip*> Ships;

    std::uint32_t GetId() const { return Id; }
    const std::map<std::uint32_t, CShip*>& GetShips() const { return Ships; }
};

// Builds the same fleet on any map, so host and client start alike. Red (id 1) has destroyer 1 at
// (2,2) and submarine 2 at (5,1); blue (id 2) has battleship 1 at (3,5). Each ship's first two
// arguments match its side id and its key.
struct Battle {
    explicit Battle(const MapData& map)
    {
        board.Build(map);
        const GameEditInfo rules;
        destroyer = std::make_unique<CDestroyer>(1, 1, board.GetPanel(2, 2), rules);
        submarine = std::make_unique<CSubmarine>(1, 2, board.GetPanel(5, 1), rules);
        battleship = std::make_unique<CBattleShip>(2, 1, board.GetPanel(3, 5), rules);
        red.Ships = {{1, destroyer.get()}, {2, submarine.get()}};
        blue.Ships = {{1, battleship.get()}};
    }

    std::vector<Side*> Sides() { return {&red, &blue}; }

    CBoard board;
    std::unique_ptr<CShip> destroyer;
    std::unique_ptr<CShip> submarine;
    std::unique_ptr<CShip> battleship;
    Side red{1, {}};
    Side blue{2, {}};
};

} // namespace

TEST(ShipMapState, AClientTakesOverTheHostsMinesAndTorpedoes)
{
    // A fixed seed makes the host's random choices the same on every run.
    SeedRandom(11);
    MapData map(6, 6);
    map.SpecialPanelCount = 0;
    Battle host(map);
    ASSERT_EQ(host.destroyer->LayMine(host.board.GetPanel(2, 3)), 87u);
    ASSERT_EQ(host.destroyer->LayMine(host.board.GetPanel(3, 4)), 87u);
    // The battleship sets the second mine off on its way west.
    ASSERT_EQ(host.battleship->Move(DirectionWest, 2), 87u);
    ASSERT_EQ(host.battleship->GetProfile().Hp, 2);
    // The torpedo leaves (5,1) for (5,6). The one after-action that follows moves it to (5,2),
    // where the client later finds it.
    ASSERT_EQ(host.submarine->FireTorpedo({host.battleship.get()}, host.board.GetPanel(5, 6)), 87u);
    host.submarine->OnMessage(BattleCode::AfterAction);

    // The host writes both sides into its board's map. The client is built from that map, and then
    // each side's part is applied to its ships.
    host.board.StoreMapState(host.Sides());
    const MapData state = host.board.GetMap();

    Battle client(state);
    client.board.ApplyMapState(&client.red, state);
    client.board.ApplyMapState(&client.blue, state);

    EXPECT_TRUE(client.board.GetPanel(2, 3)->HasMineOf(1));
    EXPECT_FALSE(client.board.GetPanel(3, 4)->HasMine());
    ASSERT_EQ(client.destroyer->GetMinesAt(MapPos(2, 3)).size(), 1u);
    EXPECT_EQ(client.destroyer->GetMinesAt(MapPos(2, 3))[0]->Number, 0u);
    // The second mine in GetMines order is the one laid at (3,4). It exploded under the battleship
    // of blue, whose side id 2 is the victim recorded.
    const MineProfile& exploded = *std::next(client.destroyer->GetMines().begin());
    EXPECT_TRUE(exploded.IsExploded);
    EXPECT_EQ(exploded.Number, 1u);
    EXPECT_EQ(exploded.VictimUnitId, 2u);

    ASSERT_NE(client.submarine->GetTorpedo(0), nullptr);
    EXPECT_EQ(client.submarine->GetTorpedo(0)->GetCurrentPanel(), client.board.GetPanel(5, 2));
    EXPECT_EQ(client.submarine->GetTorpedo(0)->GetTargetPanel(), client.board.GetPanel(5, 6));
    EXPECT_TRUE(client.battleship->GetAllTorpedoes().empty());
    // The panel where the mine exploded becomes known to the victim's side alone.
    EXPECT_TRUE(client.board.GetPanel(3, 4)->IsKnownBy(2));
    EXPECT_FALSE(client.board.GetPanel(3, 4)->IsKnownBy(1));

    // Once the host has collected the explosion the torpedo is gone on both.
    for (int i = 0; i < 4; ++i) host.submarine->OnMessage(BattleCode::AfterAction);
    // Four more after-actions take the torpedo from (5,2) to (5,6), and its explosion is collected
    // as the one pending action.
    ASSERT_EQ(host.submarine->TakePendingActions().size(), 1u);
    host.board.StoreMapState(host.Sides());
    // Applying red's part alone clears the torpedo, while both mines stay, the exploded one
    // included.
    client.board.ApplyMapState(&client.red, host.board.GetMap());
    EXPECT_TRUE(client.submarine->GetAllTorpedoes().empty());
    EXPECT_TRUE(client.board.GetPanel(2, 3)->HasMineOf(1));
    EXPECT_EQ(client.destroyer->GetMines().size(), 2u);
}
