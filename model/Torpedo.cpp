/*
 * Moves a torpedo one panel at a time from its launch panel toward a target panel, and makes it
 * explode. Panels are reached only through neighbor links. FindPanel turns a profile position into
 * a panel after measuring the playing area from any non-boundary panel. A torpedo is built either
 * from panels directly or from a TorpedoProfile, which Update checks against the board. Step picks
 * one axis per move, IsAtEnd says when to stop, and Explode has the ship strike the current panel
 * and gathers the profiles of the ships listed in m_ships.
 */
#include "model/Torpedo.h"

#include "model/Errors.h"
#include "model/Panel.h"
#include "model/Random.h"
#include "model/Ship.h"

#include <cstdint>
#include <cstdlib>

namespace Marevane {

namespace {

// The last panel before the ring, walking from a playing-area panel.
const CPanel* LastBefore(const CPanel* from, Direction direction)
{
    // Stops at a missing neighbor, a self-link or a boundary panel, so a panel on the edge returns
    // itself.
    const CPanel* panel = from;
    for (;;) {
        const CPanel* next = panel->GetNeighbor(direction);
        if (!next || next == panel || IsBoundary(next)) return panel;
        panel = next;
    }
}

} // namespace

CPanel* FindPanel(CPanel* from, const MapPos& pos)
{
    if (!from || IsBoundary(from)) return nullptr;
    // Rows run along x going south and columns along y going east. The last panel's coordinate
    // gives the count, with positions starting at 1.
    const std::uint32_t rows = LastBefore(from, DirectionSouth)->GetPos().x;
    const std::uint32_t columns = LastBefore(from, DirectionEast)->GetPos().y;
    // A position outside the area gives null before GetPanelAt is asked.
    if (pos.x < 1 || pos.x > rows || pos.y < 1 || pos.y > columns) return nullptr;
    return from->GetPanelAt(pos);
}

CTorpedo::CTorpedo(CShip* ship, CPanel* launchPanel, CPanel* targetPanel)
    : m_ship(ship), m_launchPanel(launchPanel), m_targetPanel(targetPanel)
{
    // Refuses a null part, a boundary panel, or a target on the ship's own panel.
    if (!ship || !launchPanel || !targetPanel || IsBoundary(launchPanel) || IsBoundary(targetPanel) ||
        targetPanel == ship->GetCurrentPanel())
        throw CPanelRangeError();
    const ShipProfile& shipProfile = ship->GetProfile();
    // The torpedo count is taken from the ship's torpedo statistic at launch.
    m_profile.Number = shipProfile.Statistics[ShipStatTorpedoes];
    m_profile.UnitId = shipProfile.UnitId;
    m_profile.ShipId = shipProfile.ShipId;
    m_profile.ShipType = shipProfile.Type;
    m_profile.LaunchPos = launchPanel->GetPos();
    m_profile.CurrentPos = m_profile.LaunchPos;
    m_profile.TargetPos = targetPanel->GetPos();
    m_profile.Direction = DirectionCenter;
    m_profile.IsFinished = false;
}

CTorpedo::CTorpedo(CShip* ship, const TorpedoProfile& profile) : m_ship(ship)
{
    // Only the ship is checked here. Update throws if any position is off the board, and also when
    // the ship has no current panel.
    if (!ship) throw CPanelRangeError();
    Update(profile);
}

void CTorpedo::Update(const TorpedoProfile& profile)
{
    CPanel* from = m_ship->GetCurrentPanel();
    CPanel* launch = FindPanel(from, profile.LaunchPos);
    CPanel* current = FindPanel(from, profile.CurrentPos);
    CPanel* target = FindPanel(from, profile.TargetPos);
    // The panels are replaced only after all three are found, so a failed update leaves the
    // torpedo unchanged.
    if (!launch || !current || !target) throw CPanelRangeError();
    m_launchPanel = launch;
    m_currentPanel = current;
    m_targetPanel = target;
    m_profile = profile;
}

CPanel* CTorpedo::GetCurrentPanel() const
{
    // Before the first Step the current panel is null, and the launch panel is used.
    return m_currentPanel ? m_currentPanel : m_launchPanel;
}

bool CTorpedo::IsAtEnd() const
{
    const CPanel* panel = GetCurrentPanel();
    return panel == m_targetPanel || panel->GetType() == PanelReef || panel->HasMine();
}

void CTorpedo::Step()
{
    CPanel* current = GetCurrentPanel();
    // A finished torpedo, or one already at its target, does not move.
    if (m_profile.IsFinished || current == m_targetPanel) return;

    const MapPos from = current->GetPos();
    const MapPos to = m_targetPanel->GetPos();
    // Signed differences, because positions are unsigned.
    const std::int64_t dr = static_cast<std::int64_t>(to.x) - from.x;
    const std::int64_t dc = static_cast<std::int64_t>(to.y) - from.y;

    // Moves along the longer axis, and a zero axis forces the other one. On an exact diagonal a
    // coin decides, using m_coin when it is set. From (2,3) to (5,4), dr is 3 and dc is 1, so the
    // torpedo moves south.
    bool vertical;
    if (dr == 0)
        vertical = false;
    else if (dc == 0)
        vertical = true;
    else if (std::llabs(dr) != std::llabs(dc))
        vertical = std::llabs(dr) > std::llabs(dc);
    else
        vertical = m_coin ? m_coin() : RandomCoin();

    auto along = [&](bool rows) {
        if (rows) return dr > 0 ? DirectionSouth : DirectionNorth;
        return dc > 0 ? DirectionEast : DirectionWest;
    };
    Direction direction = along(vertical);
    CPanel* next = current->GetNeighbor(direction);
    // If the chosen step would enter the boundary ring and the other axis still has distance left,
    // the other axis is tried instead. A step onto the target is never diverted.
    if (next && IsBoundary(next) && next != m_targetPanel && (vertical ? dc != 0 : dr != 0)) {
        direction = along(!vertical);
        next = current->GetNeighbor(direction);
    }
    // When no step leads on, the torpedo stays where it is without being marked finished.
    if (!next || next == current || IsBoundary(next)) return;

    m_currentPanel = next;
    m_profile.CurrentPos = next->GetPos();
    m_profile.Direction = direction;
}

bool CTorpedo::Explode()
{
    // A second Explode does nothing and reports Kind 0.
    if (m_profile.IsFinished) {
        m_result.Kind = 0;
        return false;
    }
    CPanel* panel = GetCurrentPanel();
    m_result = ActionInfo();
    m_result.Kind = 2;
    m_result.Command = CommandTorpedo;
    m_result.UnitId = m_profile.UnitId;
    m_result.ShipId = m_profile.ShipId;
    m_result.ShipType = m_profile.ShipType;
    m_result.Direction = m_profile.Direction;
    m_result.Target = panel->GetPos();

    m_ship->Strike(m_ships, panel);

    const ShipProfile& own = m_ship->GetProfile();
    // The firing ship comes first under its own unit id. After it come the other ships from
    // m_ships, grouped by unit id, with nulls and the firing ship skipped.
    m_result.Ships[own.UnitId].push_back(own);
    for (const CShip* reached : m_ships) {
        if (!reached || reached == m_ship) continue;
        m_result.Ships[reached->GetUnitId()].push_back(reached->GetProfile());
    }
    m_profile.IsFinished = true;
    return true;
}

} // namespace Marevane
