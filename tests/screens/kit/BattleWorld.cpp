/*
 * Builds a small battle for screen tests: a board, one to four manual sides named in order, and
 * ships dealt round by round to random free sea panels from a seeded generator, so one seed
 * repeats one layout. Ship 1 of a side becomes its flagship, and special panels are added only
 * when asked. Later calls place ships at given panels, add watchers that are units but not sides,
 * and lay mines or fire torpedoes, returning the new object or null.
 */
#include "tests/screens/kit/BattleWorld.h"

#include "model/BattleCodes.h"
#include "model/Random.h"

#include <array>

namespace Marevane::Testing {

namespace {

// Round i gives every side the type at i % 4, so a fifth round starts over with battleships.
const std::array<std::uint32_t, 4> FleetTypes{ShipTypeBattleship, ShipTypeDestroyer, ShipTypeSubmarine,
                                              ShipTypeOiler};
// Names by side id; the side count is held to 4, so the index stays in range.
const std::array<const wchar_t*, 4> SideNames{L"Ann", L"Bea", L"Cid", L"Dot"};

} // namespace

CBattleWorld::CBattleWorld() : CBattleWorld(Options()) {}

CBattleWorld::CBattleWorld(const Options& options) : m_options(options)
{
    Build();
}

CBattleWorld::~CBattleWorld() = default;

void CBattleWorld::Build()
{
    // Seeding comes before any placement, so FreeSeaPanel draws the same panels for the same seed.
    SeedRandom(m_options.seed);
    m_board.Resize(m_options.rows, m_options.columns);
    // Clamps the side count to 1..4: 0 becomes 1 and 6 becomes 4.
    const std::uint32_t sides = std::min<std::uint32_t>(std::max<std::uint32_t>(m_options.sides, 1), 4);
    for (std::uint32_t id = 0; id < sides; ++id) AddSide(id, UnitManual, SideNames[id]);
    // Rounds go across sides, so sides differ by at most one ship. When the sea is full Build
    // returns at once, so flagships and special panels are not set either.
    for (std::uint32_t i = 0; i < m_options.shipsPerSide; ++i) {
        for (std::size_t side = 0; side < m_sides.size(); ++side) {
            CPanel* panel = FreeSeaPanel();
            if (panel == nullptr) return;
            m_ships.CreateShip(m_sides[side], FleetTypes[i % FleetTypes.size()], panel);
        }
    }
    // Only sides that hold ship id 1 get a flagship.
    for (CUnit* side : m_sides)
        if (side->HasShip(1)) side->SetFlagship(1);
    if (m_options.specialPanels) {
        for (PanelType type : {PanelReef, PanelShallow, PanelFog, PanelHighWave})
            m_board.PlacePanels(type, 1, [this](const CPanel& panel) { return IsOccupied(&panel); });
    }
}

CUnit* CBattleWorld::AddSide(std::uint32_t id, std::uint32_t type, const std::wstring& name)
{
    // Watchers are created as units but kept out of m_sides, so Ship, AllShips and PutShip never
    // index them.
    CUnit* unit = m_units.CreateUnit(UnitProfile(id, type, 0, name, L""));
    if (type != UnitWatching) m_sides.push_back(unit);
    return unit;
}

CUnit* CBattleWorld::AddWatcher(std::uint32_t id)
{
    return AddSide(id, UnitWatching, L"Eve");
}

CShip* CBattleWorld::Ship(std::size_t side, std::uint32_t shipId) const
{
    // Answers null for a side index out of range or a ship id the side lacks, rather than asking
    // GetShip.
    if (side >= m_sides.size() || !m_sides[side]->HasShip(shipId)) return nullptr;
    return m_sides[side]->GetShip(shipId);
}

std::vector<CShip*> CBattleWorld::AllShips() const
{
    std::vector<CShip*> ships;
    for (const CUnit* side : m_sides)
        for (const auto& entry : side->GetShips()) ships.push_back(&*entry.second);
    return ships;
}

CShip* CBattleWorld::PutShip(std::size_t side, std::uint32_t type, std::uint32_t row, std::uint32_t column)
{
    // at() throws std::out_of_range for a bad side index; the panel is not checked for other
    // ships.
    return m_ships.CreateShip(m_sides.at(side), type, Panel(row, column));
}

bool CBattleWorld::IsOccupied(const CPanel* panel) const
{
    // A sinking ship no longer holds its panel.
    for (const CShip* ship : AllShips())
        if (!ship->IsSinking() && ship->GetCurrentPanel() == panel) return true;
    return false;
}

CPanel* CBattleWorld::FreeSeaPanel()
{
    std::vector<CPanel*> free;
    for (CSeaPanel& panel : m_board.GetSeaPanels())
        if (!IsOccupied(&panel)) free.push_back(&panel);
    if (free.empty()) return nullptr;
    // Picks one free sea panel through the seeded generator; null once every sea panel is taken.
    return free[RandomUInt(0, static_cast<std::uint32_t>(free.size() - 1))];
}

MineProfile* CBattleWorld::LayMine(CShip* ship, CPanel* panel)
{
    // Null for a missing ship or panel or a failed command; otherwise the first mine on the panel
    // that carries this ship's unit and ship ids.
    if (ship == nullptr || panel == nullptr || ship->LayMine(panel) != BattleCode::CommandSuccess)
        return nullptr;
    for (MineProfile* mine : panel->GetMines())
        if (mine->UnitId == ship->GetUnitId() && mine->ShipId == ship->GetShipId()) return mine;
    return nullptr;
}

CTorpedo* CBattleWorld::FireTorpedo(CShip* ship, CPanel* target)
{
    // The ship's own panel or the ring is no target.
    if (ship == nullptr || target == nullptr || target == ship->GetCurrentPanel() ||
        target->GetType() == PanelBoundary)
        return nullptr;
    // The count before firing tells whether a torpedo was really added, since a successful command
    // alone is not taken as proof.
    const std::uint32_t before = static_cast<std::uint32_t>(ship->GetAllTorpedoes().size());
    if (ship->FireTorpedo(AllShips(), target) != BattleCode::CommandSuccess) return nullptr;
    if (ship->GetAllTorpedoes().size() == before) return nullptr;
    // Numbers count up, so the newest torpedo is the last.
    return &*ship->GetAllTorpedoes().rbegin()->second;
}

void CBattleWorld::SetStatus(CShip* ship, std::uint32_t status)
{
    ship->SetStatus(status);
}

} // namespace Marevane::Testing
