// What the battle map shows on a player's machine and on an audience
// machine: a player sees its own ships, mines and torpedoes and the panels
// its side found; an audience sees every fleet and weapon.
#include "model/Panel.h"
#include "model/Torpedo.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/map/WeaponIcons.h"
#include "tests/screens/kit/ScreenTest.h"

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

class PlayerSightTest : public ScreenTest {
  protected:
    // Both sides lay a mine and fire a torpedo; each side found one panel
    // besides its ships' own.
    static void Arm(CBattleWorld& world)
    {
        for (std::size_t side = 0; side < 2; ++side) {
            ASSERT_NE(world.LayMine(world.Ship(side, 2), world.Panel(1 + side * 4, 3)), nullptr);
            CShip* submarine = world.Ship(side, 3);
            const CPanel* from = submarine->GetCurrentPanel();
            ASSERT_NE(world.FireTorpedo(submarine, world.Panel(from->GetX(), from->GetY() > 3 ? 1 : 5)),
                      nullptr);
            world.Panel(3, 1 + side * 4)->AddKnownUnit(world.Side(side)->GetId());
        }
    }

    static std::uint32_t OwnerOf(const CTorpedo* torpedo) { return torpedo->GetShip()->GetUnitId(); }
};

} // namespace

// A map rebuilt in the battle (a new grid) keeps to what the machine may
// see: before, it put every side's mines and torpedoes on a player's map.
TEST_F(PlayerSightTest, APlayersMapShowsOnlyItsOwnFleetWeaponsAndFoundPanels)
{
    CBattleWorld world({5, 5, 2, 4, 3, true});
    Arm(world);
    const struct {
        const char* machine;
        bool isAudience;
    } cases[] = {{"player", false}, {"audience", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        CGameMapScene scene(&world.Board());
        scene.SetUnits(world.Sides());
        CUnit* player = c.isAudience ? world.AddWatcher() : world.Side(0);
        scene.SetPlayer(player);
        scene.Rebuild();
        scene.UpdatePanelData();

        const std::uint32_t own = world.Side(0)->GetId();
        std::size_t ownIcons = 0;
        for (const CShipIcon* icon : scene.GetShipIcons()) ownIcons += icon->GetShip()->GetUnitId() == own;
        EXPECT_EQ(ownIcons, 4u);
        EXPECT_EQ(scene.GetShipIcons().size(), c.isAudience ? 8u : 4u);

        std::size_t ownMines = 0;
        for (const CMineIcon* icon : scene.GetMineIcons()) ownMines += icon->GetMine()->UnitId == own;
        EXPECT_EQ(ownMines, 1u);
        EXPECT_EQ(scene.GetMineIcons().size(), c.isAudience ? 2 : 1);
        std::size_t ownTorpedoes = 0;
        for (const CTorpedoIcon* icon : scene.GetTorpedoIcons())
            ownTorpedoes += OwnerOf(icon->GetTorpedo()) == own;
        EXPECT_EQ(ownTorpedoes, 1u);
        EXPECT_EQ(scene.GetTorpedoIcons().size(), c.isAudience ? 2 : 1);

        // The audience follows the side whose turn it is; there is none yet.
        for (const CPanelIcon* icon : scene.GetPanelIcons()) {
            const CPanel* panel = icon->GetPanel();
            const bool known = c.isAudience ? panel->IsRevealed() || panel->GetType() == PanelBoundary
                                            : panel->IsKnownBy(own);
            EXPECT_EQ(icon->IsKnown(), known) << panel->GetX() << ',' << panel->GetY();
        }
    }
}
