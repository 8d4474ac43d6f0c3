// The last strategies of the decision engine: the simple move, the change of
// flagship, the return of sunk ships and the final resign or pass; and the
// three mine strategies.
#include "ai/DecisionEngine.h"
#include "ai/ShipChecks.h"

#include "ai/DirectionOrder.h"
#include "ai/TaskRandom.h"
#include "ai/VirtualGame.h"
#include "ai/VirtualPlayer.h"
#include "model/Board.h"
#include "model/Directions.h"
#include "model/Panel.h"
#include "model/Ship.h"
#include "model/Unit.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Marevane::ComputerAI {

namespace {

// Full means the current hit points equal the configured maximum, so a ship at 2 of 3 is not full.
bool IsFull(const CShip& ship)
{
    return ship.GetProfile().Hp == static_cast<std::int32_t>(ship.GetConfig().Hp);
}

// True when the ship is short of fuel, when its configured attack cost is 0, or when it uses fuel
// and holds less than the attack cost. For example, Fp 10, AttackFp 3 and a current Fp of 2
// answers true. A ship configured with Fp 0 answers true only on a shortage or a zero attack cost.
bool CannotPay(const CShip& ship)
{
    const ShipConfigSet& config = ship.GetConfig();
    return ship.IsFuelShortage() || config.AttackFp == 0 ||
           (config.Fp != 0 && ship.GetProfile().Fp < config.AttackFp);
}

} // namespace

// The name is traced after the choice is stored, so the trace of a decision that writes ends with
// the name of the command it wrote.
void CDecisionEngine::Write(const CommandInput& input, const char* name)
{
    m_choice = input;
    m_written = true;
    Trace(name);
}

void CDecisionEngine::WritePass()
{
    CommandInput input;
    input.Command = CommandPass;
    input.Direction = DirectionNorth;
    // The first ship yielded is kept as a fallback, then replaced by the first ship afloat, and
    // the loop stops there. With ships 1 (sinking), 2 (afloat) and 3, the pass names ship 2. When
    // every ship is sinking, it names the first ship yielded.
    for (const auto& [id, ship] : GetUnit()->GetShips()) {
        if (input.ShipId == 0 || !ship->IsSinking()) input.ShipId = id;
        if (!ship->IsSinking()) break;
    }
    Write(input, "Pass");
}

const CPanel* CDecisionEngine::EstimatedPanel(const CVirtualPlayer& player, std::uint32_t shipId) const
{
    const CVirtualBoard* board = player.GetBoard(shipId);
    // Null when the player keeps no board for the ship or the board has no candidate panel left.
    if (board == nullptr || board->GetCandidates().empty()) return nullptr;
    // The likeliest panel; the first of equals in panel order.
    const CVirtualPanel* best = nullptr;
    for (const CVirtualPanel* panel : board->GetCandidates()) {
        // The strict comparison keeps the earlier panel on a tie of flags.
        if (best == nullptr || panel->GetFlag() > best->GetFlag()) best = panel;
    }
    return best->GetPanel();
}

// --- resign or pass ----------------------------------------------------------

void CDecisionEngine::ResignOrPass()
{
    Trace("ResignOrPass");
    CUnit& unit = *GetUnit();
    const CVirtualGame* game = GetVirtualGame();
    // Without a virtual game, noEnemy stays true and beaten stays false. A unit without team mates
    // then resigns only on the balance test.
    bool noEnemy = true;
    bool beaten = false;
    if (game != nullptr) {
        for (const CVirtualPlayer* rival : game->GetRivals()) {
            if (rival->IsAlive()) noEnemy = false;
        }
        const CVirtualPlayer* own = game->GetOwnPlayer();
        beaten = own != nullptr && !own->IsAlive();
    }
    const bool partners = unit.HasTeamMates();
    // A side that can still act passes rather than gives the battle away;
    // it resigns only when nothing is left to fight for.
    std::uint32_t code = CommandPass;
    // Without team mates, the unit resigns when the balance is below -4 and no rival is alive, for
    // example at a balance of -5 with every rival down. With team mates, it resigns only when its
    // own player is beaten and the unit cannot act.
    if (!partners && ReadFigures().Balance < -4 && noEnemy) code = CommandResign;
    if (partners && beaten && !unit.CanAct()) code = CommandResign;
    if (code == CommandPass) {
        WritePass();
        return;
    }
    // A resign carries no ship id, unlike the pass, which needs one afloat.
    CommandInput input;
    input.Command = code;
    Write(input, "Resign");
}

// --- simple move -------------------------------------------------------------

void CDecisionEngine::MoveSimply(ShipList& ships)
{
    Trace("MoveSimply");
    CAISharedData& shared = *GetSharedData();
    // Counted on every entry, even when the special-situation check ends the strategy.
    shared.FallbackCount += 1;
    // A false answer ends this strategy without anything being written here.
    if (!CheckSpecialSituations()) return;
    CUnit& unit = *GetUnit();

    bool canAttack = false;
    bool canMove = false;
    bool canReinforce = false;
    // The scan stops once all three abilities are found. Reinforcing is considered only before
    // round 21.
    for (CShip* ship : ships) {
        if (canAttack && canMove && canReinforce) break;
        if (CanPayAttack(*ship)) canAttack = true;
        if (CanMoveNow(*ship) && ship->GetMoveRange() > 0) canMove = true;
        if (unit.GetCurrentRound() < 21 &&
            unit.CanShipExecuteCommand(ship->GetShipId(), Marevane::CommandReinforce))
            canReinforce = true;
    }

    // If no attack gets written, control falls through to the move branch, which also needs that
    // no ship can reinforce.
    if (canAttack) {
        shared.DecisionKind = 3;
        ShipList attackers;
        // The attacker list is built from the unit's own command check, not from CanPayAttack, so
        // it may be empty even when canAttack is set.
        for (CShip* ship : ships) {
            if (unit.CanShipExecuteCommand(ship->GetShipId(), CommandAttack)) attackers.push_back(ship);
        }
        const CVirtualGame* game = GetVirtualGame();
        // Only the first rival's estimates are used to aim.
        const CVirtualPlayer* enemy =
            game != nullptr && !game->GetRivals().empty() ? game->GetRivals().front() : nullptr;
        if (!attackers.empty()) {
            CShip* attacker = Draw(attackers);
            Direction direction = DirectionNone;
            if (enemy != nullptr && !enemy->GetShipBoards().empty()) {
                std::vector<const CVirtualBoard*> boards;
                for (const auto& [id, board] : enemy->GetShipBoards()) boards.push_back(board.get());
                // Bounded: a board without a candidate gives no direction.
                for (std::size_t tries = 0; tries < boards.size() * 4 && direction == DirectionNone;
                     ++tries) {
                    const CVirtualBoard* board = Draw(boards);
                    if (board->GetCandidates().empty()) continue;
                    direction =
                        board->ChooseDirection(unit.GetLevel() < 1 ? 1 : 3, attacker->GetCurrentPanel(),
                                               board->GetTrackedShipStatus(), *board);
                }
            }
            // A refused attack in the estimated direction still falls back to the open neighbours
            // below.
            if (direction != DirectionNone && WriteAttackCommand(*attacker, direction)) return;
            // No estimate points anywhere: any open neighbour.
            std::vector<Direction> open;
            for (Direction d : CompassDirections()) {
                const CPanel* n = attacker->GetCurrentPanel()->GetNeighbor(d);
                // Open means on the board, not a boundary, and not a reef this unit knows of.
                if (n != nullptr && n->GetType() != PanelBoundary && !n->IsReefKnownTo(unit.GetId()))
                    open.push_back(d);
            }
            if (!open.empty() && WriteAttackCommand(*attacker, Draw(open))) return;
        }
    }

    // This branch ends in a move or in ResignOrPass. It never reaches the reinforce branch.
    if (canMove && !canReinforce) {
        shared.DecisionKind = 8;
        ShipList movers;
        for (CShip* ship : ships) {
            if (unit.CanShipExecuteCommand(ship->GetShipId(), Marevane::CommandMove)) movers.push_back(ship);
        }
        const CBoard* board = unit.GetBoard();
        if (!movers.empty() && board != nullptr) {
            CShip* ship = Draw(movers);
            const CPanel* from = ship->GetCurrentPanel();
            std::vector<Direction> directions;
            for (Direction d : MoveDirections()) {
                const CPanel* n = from->GetNeighbor(d);
                if (n != nullptr && n->GetType() != PanelBoundary) directions.push_back(d);
            }
            const std::uint32_t rows = board->GetRows();
            const std::uint32_t columns = board->GetColumns();
            // On a 6x6 board there are 72 tries, and the direction turns every 18 tries. Up to
            // four directions therefore get 18 random distances each before the branch gives up.
            const std::uint32_t limit = rows * columns * 2;
            const std::uint32_t turn = std::max<std::uint32_t>(rows * columns / 2, 1);
            const std::uint32_t reach = std::min(ship->GetConfig().MoveRange, ship->GetMoveRange());
            if (!directions.empty() && reach > 0) {
                std::size_t index = TaskRandomUInt(0, static_cast<std::uint32_t>(directions.size() - 1));
                for (std::uint32_t tries = 0; tries < limit; ++tries) {
                    if (tries != 0 && tries % turn == 0) index = (index + 1) % directions.size();
                    const Direction d = directions[index];
                    // North and south moves are bounded by the row count. The other directions are
                    // bounded by the column count.
                    const std::uint32_t span = (d == DirectionNorth || d == DirectionSouth) ? rows : columns;
                    // The unit refuses a move beyond the ship's bound.
                    const std::uint32_t most = std::min(span > 1 ? span - 1 : 1, reach);
                    const std::uint32_t distance = TaskRandomUInt(1, most);
                    const CPanel* landing = from->GetPanelAlong(d, distance);
                    // Landings off the board, on a boundary, impassable, or holding another own
                    // ship are skipped and the next try is drawn.
                    if (landing == nullptr || landing->GetType() == PanelBoundary || !landing->IsPassable() ||
                        IsOwnShipOn(landing, ship))
                        continue;
                    CommandInput input;
                    input.Command = Marevane::CommandMove;
                    input.ShipId = ship->GetShipId();
                    input.ShipType = ship->GetType();
                    input.Direction = d;
                    input.Distance = distance;
                    input.Target = landing->GetPos();
                    // The move is written straight through Write, with no further check in this
                    // branch.
                    Write(input, "CommandMove");
                    return;
                }
            }
        }
        // With no mover, no open direction, or no landing found within the tries, the decision
        // ends in a pass or a resign.
        ResignOrPass();
        return;
    }

    if (canReinforce) {
        ShipList sunk;
        // The sinking ships are taken from the whole unit, not from the given list. An empty
        // result leads RescueSinkingShip to ResignOrPass.
        for (const auto& [id, ship] : unit.GetShips()) {
            if (ship->IsSinking()) sunk.push_back(ship);
        }
        RescueSinkingShip(sunk);
        return;
    }
    ResignOrPass();
}

// --- flagship ------------------------------------------------------------------

void CDecisionEngine::CommandAroundFlagship(ShipList& ships)
{
    Trace("CommandAroundFlagship");
    CAISharedData& shared = *GetSharedData();
    shared.DecisionKind = 24;
    CUnit& unit = *GetUnit();
    CShip* flagship = unit.GetFlagship();
    ShipList afloat = unit.GetShipsIf([](const CShip& s) { return !s.IsSinking(); });
    // A change of flagship needs a flagship and at least two ships afloat, so at least one other
    // ship afloat exists.
    if (flagship == nullptr || afloat.size() <= 1) {
        Reconsider(ships);
        return;
    }
    const CVirtualGame* game = GetVirtualGame();
    auto reachOf = [&](const CShip* s) -> std::uint32_t {
        // The reach is the candidate count of the own ship's board in the virtual game, and 0
        // without one.
        const CVirtualBoard* board = game != nullptr ? game->GetOwnShipBoard(s->GetShipId()) : nullptr;
        return board != nullptr ? board->GetCandidateCount() : 0;
    };
    const Figures figures = ReadFigures();
    CShip* chosen = nullptr;
    if (figures.Level < 3) {
        const std::vector<std::function<bool(const CShip&)>> tests = {
            [&](const CShip& s) { return reachOf(&s) > 8; },
            [&](const CShip& s) {
                return s.GetCurrentPanel() != nullptr && s.GetCurrentPanel()->IsPassable();
            },
            [&](const CShip& s) { return IsFull(s); },
            [&](const CShip&) { return true; },
        };
        ShipList candidates;
        // The tests are tried in order, and the first that any ship other than the flagship passes
        // decides the whole list. The last test passes every such ship.
        for (const auto& test : tests) {
            candidates =
                unit.GetShipsIf([&](const CShip& s) { return &s != flagship && !s.IsSinking() && test(s); });
            if (!candidates.empty()) break;
        }
        if (candidates.empty()) {
            Reconsider(ships);
            return;
        }
        // A 1-hit-point ship ranks below any healthier one; for example, 3 comes before 1. Between
        // other hit points, say 2 and 3, only the reach counts, the larger first.
        std::stable_sort(candidates.begin(), candidates.end(), [&](const CShip* a, const CShip* b) {
            const std::int32_t ha = a->GetProfile().Hp;
            const std::int32_t hb = b->GetProfile().Hp;
            if (ha != hb && (ha == 1 || hb == 1)) return ha > hb;
            return reachOf(a) > reachOf(b);
        });
        chosen = candidates.front();
    } else {
        // Stealth-capable ships that either use no fuel or hold more than 40% of their fuel
        // capacity.
        ShipList a = unit.GetShipsIf([&](const CShip& s) {
            return !s.IsSinking() && (s.IsStealthed() || s.GetConfig().CanStealth) && &s != flagship &&
                   (!s.IsFpInUse() || s.GetProfile().Fp > 0.4 * s.GetConfig().Fp);
        });
        ShipList b =
            unit.GetShipsIf([&](const CShip& s) { return !s.IsSinking() && &s != flagship && IsFull(s); });
        // When no other ship is at full hit points, every other ship afloat qualifies.
        if (b.empty()) b = unit.GetShipsIf([&](const CShip& s) { return !s.IsSinking() && &s != flagship; });
        if (b.empty()) {
            Reconsider(ships);
            return;
        }
        // A draw of 0 to 39 out of 0 to 99 gives a 40% chance of taking a stealth ship when the
        // balance is below 1.
        if (figures.Balance < 1 && !a.empty() && TaskRandomUInt(0, 99) <= 39) {
            std::stable_sort(a.begin(), a.end(), [](const CShip* x, const CShip* y) {
                // Ships that use no fuel count as a full ratio of 1.0, so a ship at Fp 6 of 10
                // (0.6) ranks below them.
                const double rx = x->IsFpInUse() ? double(x->GetProfile().Fp) / x->GetConfig().Fp : 1.0;
                const double ry = y->IsFpInUse() ? double(y->GetProfile().Fp) / y->GetConfig().Fp : 1.0;
                return rx > ry;
            });
            chosen = a.front();
        } else {
            // The most hit points come first, and then the larger reach.
            std::stable_sort(b.begin(), b.end(), [&](const CShip* x, const CShip* y) {
                const std::int32_t sx = x->GetProfile().Hp;
                const std::int32_t sy = y->GetProfile().Hp;
                return sx != sy ? sx > sy : reachOf(x) > reachOf(y);
            });
            chosen = b.front();
        }
    }
    // The change is given the current flagship and the panel of the ship that takes over.
    if (!CommandChangeFlagship(*flagship, chosen->GetCurrentPanel())) Reconsider(ships);
}

// --- sunk ships ----------------------------------------------------------------

void CDecisionEngine::DefendSinkingShip(ShipList& ships)
{
    Trace("DefendSinkingShip");
    if (ships.empty()) {
        ResignOrPass();
        return;
    }
    // Only the first ship of the list is brought back.
    CShip& ship = *ships.front();
    // A ship that could not pay for an attack is handed to the rescue strategy instead.
    if (CannotPay(ship)) {
        RescueSinkingShip(ships);
        return;
    }
    GetSharedData()->DecisionKind = 18;
    // The enemy ships afloat, the least located and the weakest first.
    struct Enemy {
        std::vector<const CPanel*> panels;
        std::uint32_t reach;
        std::int32_t hp;
    };
    std::vector<Enemy> enemies;
    const CVirtualGame* game = GetVirtualGame();
    if (game != nullptr) {
        for (const CVirtualPlayer* rival : game->GetRivals()) {
            for (const auto& [id, board] : rival->GetShipBoards()) {
                // Sunk enemy ships and boards without candidates are left out.
                if (rival->IsShipSunk(id) || board->GetCandidates().empty()) continue;
                Enemy enemy{{}, board->GetCandidateCount(), 0};
                // Without a profile, hp stays 0, which ranks the enemy as the weakest among those
                // with equal reach.
                if (const ShipProfile* p = rival->FindShipProfile(id)) enemy.hp = p->Hp;
                for (const CVirtualPanel* c : board->GetCandidates()) enemy.panels.push_back(c->GetPanel());
                enemies.push_back(std::move(enemy));
            }
        }
    }
    // The enemy with the fewest candidate panels comes first, and ties go to the lower hit points.
    std::stable_sort(enemies.begin(), enemies.end(), [](const Enemy& a, const Enemy& b) {
        return a.reach != b.reach ? a.reach < b.reach : a.hp < b.hp;
    });
    // Only panels the unit may reinforce onto.
    const std::uint32_t unitId = GetUnit()->GetId();
    std::vector<const CPanel*> panels;
    if (!enemies.empty()) {
        // Only the first enemy's candidates are considered: passable panels the unit knows that
        // hold no other own ship.
        for (const CPanel* p : enemies.front().panels) {
            if (p->IsPassable() && p->IsKnownBy(unitId) && !IsOwnShipOn(p, &ship)) panels.push_back(p);
        }
    }
    if (panels.empty()) {
        RescueSinkingShip(ships);
        return;
    }
    std::vector<const CPanel*> kept;
    for (const CPanel* p : panels) {
        const PanelType type = p->GetType();
        // High-wave panels always qualify, shallows only for a stealth-capable ship, and fog only
        // for a ship configured with more than 1 hit point. Without any of these, all filtered
        // panels stay eligible.
        if (type == PanelHighWave || (type == PanelShallow && ship.GetConfig().CanStealth) ||
            (type == PanelFog && ship.GetConfig().Hp > 1))
            kept.push_back(p);
    }
    if (!CommandReinforce(ship, Draw(kept.empty() ? panels : kept))) Reconsider(ships);
}

void CDecisionEngine::RescueSinkingShip(ShipList& ships)
{
    Trace("RescueSinkingShip");
    if (ships.empty()) {
        ResignOrPass();
        return;
    }
    CAISharedData& shared = *GetSharedData();
    shared.DecisionKind = 17;
    CUnit& unit = *GetUnit();
    CShip& sunk = *ships.front();
    const std::uint32_t unitId = unit.GetId();

    // The fuel held and the capacity of every oiler afloat that has no shortage, uses fuel and
    // holds some.
    std::uint32_t oilerFp = 0;
    std::uint32_t oilerMax = 0;
    for (const auto& [id, s] : unit.GetShips()) {
        if (!s->IsSinking() && !s->IsFuelShortage() && s->GetConfig().CanRefuel && s->IsFpInUse() &&
            s->GetProfile().Fp != 0) {
            oilerFp += s->GetProfile().Fp;
            oilerMax += s->GetConfig().Fp;
        }
    }
    // Compass neighbours that are passable, known to the unit, not boundaries, and free of own
    // ships other than the sunk one. With plainOnly set, fog and high-wave panels are dropped as
    // well.
    auto freeNeighbours = [&](const CShip& s, bool plainOnly) {
        std::vector<const CPanel*> panels;
        for (Direction d : CompassDirections()) {
            const CPanel* n = s.GetCurrentPanel() != nullptr ? s.GetCurrentPanel()->GetNeighbor(d) : nullptr;
            if (n == nullptr || n->GetType() == PanelBoundary || !n->IsPassable() || !n->IsKnownBy(unitId) ||
                IsOwnShipOn(n, &sunk))
                continue;
            if (plainOnly && (n->GetType() == PanelFog || n->GetType() == PanelHighWave)) continue;
            panels.push_back(n);
        }
        return panels;
    };

    // For example, oilers at 4 of 10 fuel give 12 > 10, so with a positive balance the guard
    // search is skipped. It is also skipped when the sunk ship could not pay for an attack.
    const bool skip =
        (oilerFp * 3 > oilerMax && oilerMax != 0 && ReadFigures().Balance > 0) || CannotPay(sunk);
    std::vector<const CPanel*> weighed;
    if (!skip && shared.Target != nullptr) {
        // Guards: ships that are damaged or nearly found, with threats in
        // their plan; the strongest first.
        ShipList guards = unit.GetShipsIf([&](const CShip& s) {
            // Guards must be afloat, have a plan against the shared target with at least one
            // threat, and be damaged or have fewer than 3 reach entries.
            return !s.IsSinking() && HasPlan(shared.Target->GetUnitId(), s.GetShipId()) &&
                   !FactsOf(s).Threats.empty() && (!IsFull(s) || RecordOf(s).ReachEntries < 3);
        });
        std::stable_sort(guards.begin(), guards.end(), [](const CShip* a, const CShip* b) {
            // The fuel left over after paying the attack cost, as a signed 64-bit value so that a
            // shortfall sorts below zero.
            const auto fa = static_cast<std::int64_t>(a->GetProfile().Fp) - a->GetConfig().AttackFp;
            const auto fb = static_cast<std::int64_t>(b->GetProfile().Fp) - b->GetConfig().AttackFp;
            if (fa != fb) return fa > fb;
            return a->GetProfile().Hp > b->GetProfile().Hp;
        });
        // A light threat to a guard that can still take a hit: the sunk ship
        // comes back beside it.
        for (const CShip* guard : guards) {
            // A guard on its last hit point is passed over.
            if (guard->GetProfile().Hp <= 1) continue;
            bool light = false;
            for (const auto& [enemyId, weight] : FactsOf(*guard).Threats) {
                if (weight < 5) light = true;
            }
            // Any threat with a weight below 5 counts as light. The first guard that yields a free
            // neighbour ends the search.
            if (light) weighed = freeNeighbours(*guard, false);
            if (!weighed.empty()) break;
        }
    }
    if (!weighed.empty()) {
        if (!CommandReinforce(sunk, Draw(weighed))) Reconsider(ships);
        return;
    }
    // Without a guard's neighbour, the oilers must hold at least 8 fuel in total, or the strategy
    // reconsiders.
    if (oilerFp < 8) {
        Reconsider(ships);
        return;
    }
    const std::vector<CPanel*> candidates = GetKnownFreePanels();
    if (candidates.empty()) {
        Reconsider(ships);
        return;
    }
    // This drawn panel stays the answer only when no ship afloat has a plain free neighbour.
    const CPanel* panel = Draw(candidates);
    ShipList byFp = unit.GetShipsIf([](const CShip& s) { return !s.IsSinking(); });
    // Equal fuel keeps ship-id order.
    std::sort(byFp.begin(), byFp.end(), [](const CShip* a, const CShip* b) {
        if (a->GetProfile().Fp != b->GetProfile().Fp) return a->GetProfile().Fp > b->GetProfile().Fp;
        return a->GetShipId() < b->GetShipId();
    });
    // The fullest ship with a free neighbour outside fog and high waves decides the panel.
    for (const CShip* s : byFp) {
        const std::vector<const CPanel*> near = freeNeighbours(*s, true);
        if (!near.empty()) {
            panel = Draw(near);
            break;
        }
    }
    if (!CommandReinforce(sunk, panel)) Reconsider(ships);
}

// --- mines -------------------------------------------------------------------

CShip* CDecisionEngine::FindMineLayer(const ShipList& ships) const
{
    auto lays = [](const CShip* s) {
        // A layer must be able to lay mines, have weapon stock left, and be afloat.
        return s->GetConfig().CanLayMine && s->GetProfile().WeaponStock > 0 && !s->IsSinking();
    };
    // A layer in the given list wins, taken in list order.
    for (CShip* s : ships) {
        if (lays(s)) return s;
    }
    CShip* held = nullptr;
    for (const auto& [id, s] : GetUnit()->GetShips()) {
        if (!lays(s)) continue;
        // The first eligible ship is always held, and each later one replaces it on a 50% draw.
        // With three layers, the last is taken half the time and the other two a quarter each.
        if (held == nullptr || TaskRandomUInt(0, 99) <= 49) held = s;
    }
    return held;
}

namespace {

// Where the counted enemy ships may be: each ship's candidate panels, for
// ships located to fewer than `limit` panels.
std::vector<std::vector<const CPanel*>> CountedEnemies(const CVirtualGame* game, std::uint32_t limit)
{
    std::vector<std::vector<const CPanel*>> enemies;
    if (game == nullptr) return enemies;
    for (const CVirtualPlayer* rival : game->GetRivals()) {
        for (const auto& [id, board] : rival->GetShipBoards()) {
            // With a limit of 9, an enemy located to 8 panels is counted and one located to 9 is
            // not.
            if (rival->IsShipSunk(id) || board->GetCandidates().empty() ||
                board->GetCandidateCount() >= limit)
                continue;
            std::vector<const CPanel*> panels;
            for (const CVirtualPanel* c : board->GetCandidates()) panels.push_back(c->GetPanel());
            enemies.push_back(std::move(panels));
        }
    }
    return enemies;
}

// An enemy reaches a panel when it may stand on it or next to it.
bool IsReached(const std::vector<std::vector<const CPanel*>>& enemies, const CPanel* panel)
{
    for (const auto& panels : enemies) {
        for (const CPanel* p : panels) {
            // The distance test uses the panel's own GetDistance with a bound of 1.
            if (p->GetDistance(*panel) <= 1) return true;
        }
    }
    return false;
}

// The mean is taken over every candidate panel, so an enemy with many candidates weighs more than
// one nearly located. Panels at (2,3) and (4,5) give (3,4).
std::pair<double, double> MeanPosition(const std::vector<std::vector<const CPanel*>>& enemies)
{
    double rows = 0.0;
    double columns = 0.0;
    std::size_t count = 0;
    for (const auto& panels : enemies) {
        for (const CPanel* p : panels) {
            rows += p->GetX();
            columns += p->GetY();
            ++count;
        }
    }
    // With no panels, the mean is (0,0).
    if (count == 0) return {0.0, 0.0};
    return {rows / count, columns / count};
}

} // namespace

void CDecisionEngine::LayMine(const std::vector<Direction>&)
{
    Trace("LayMine");
    GetSharedData()->DecisionKind = 11;
    CUnit& unit = *GetUnit();
    // The layer is sought among freshly ranked active ships, then among the whole unit.
    CShip* layer = FindMineLayer(ActiveShips());
    if (layer == nullptr) {
        ResignOrPass();
        return;
    }
    const CPanel* from = layer->GetCurrentPanel();
    // Only enemies located to fewer than 9 panels make a neighbour unsafe.
    const auto enemies = CountedEnemies(GetVirtualGame(), 9);
    std::vector<Direction> candidates;
    for (Direction d : CompassDirections()) {
        const CPanel* n = from->GetNeighbor(d);
        if (n != nullptr && n != from && n->GetType() != PanelBoundary && n->IsPassable() &&
            !IsReached(enemies, n))
            candidates.push_back(d);
    }
    // With no safe neighbour, the mine command is given the centre direction.
    Direction chosen = DirectionCenter;
    if (!candidates.empty()) {
        // Not where an own mine already lies.
        std::vector<Direction> preferred;
        for (Direction d : candidates) {
            if (!from->GetNeighbor(d)->HasMineOf(unit.GetId())) preferred.push_back(d);
        }
        // Neighbours without one of this unit's mines are preferred. When every safe neighbour has
        // one, they all stay eligible.
        chosen = Draw(preferred.empty() ? candidates : preferred);
    }
    // On a refusal, the ships are ranked again because this strategy was not handed a list.
    if (!CommandMine(*layer, chosen)) {
        ShipList ships = ActiveShips();
        Reconsider(ships);
    }
}

void CDecisionEngine::LayMineNearFlagship(ShipList ships)
{
    Trace("LayMineNearFlagship");
    GetSharedData()->DecisionKind = 10;
    // The direction runs from the mean position of the own ships afloat towards the mean of
    // enemies located to fewer than 11 panels.
    const auto enemies = CountedEnemies(GetVirtualGame(), 11);
    const auto [enemyRow, enemyColumn] = MeanPosition(enemies);
    std::vector<std::vector<const CPanel*>> own(1);
    for (const auto& [id, s] : GetUnit()->GetShips()) {
        if (!s->IsSinking() && s->GetCurrentPanel() != nullptr) own[0].push_back(s->GetCurrentPanel());
    }
    const auto [ownRow, ownColumn] = MeanPosition(own);
    double dr = enemyRow - ownRow;
    double dc = enemyColumn - ownColumn;
    Direction direction = enemies.empty() ? DirectionCenter : GetRoundedDirection(dr, dc);
    // A small offset that rounds to the centre is pushed away from zero and tried again. For
    // example, dr 0.3 and dc -0.2 become 1 and -1.
    if (direction == DirectionCenter && !enemies.empty()) {
        dr = dr < 0 ? std::floor(dr) : std::ceil(dr);
        dc = dc < 0 ? std::floor(dc) : std::ceil(dc);
        direction = GetRoundedDirection(dr, dc);
    }
    (void)ships;
    // Without counted enemies, or when no direction comes out, LayMine gets an empty list.
    if (direction == DirectionCenter || direction == DirectionNone) {
        LayMine({});
        return;
    }
    // The direction and its two neighbouring directions are handed on.
    const auto [left, right] = GetAdjacentDirections(direction);
    LayMine({direction, left, right});
}

void CDecisionEngine::LayMineTrap(ShipList& ships)
{
    Trace("LayMineTrap");
    CAISharedData& shared = *GetSharedData();
    shared.DecisionKind = 9;
    CUnit& unit = *GetUnit();
    // A layer in the given ships is preferred, and otherwise any layer of the unit.
    CShip* layer = FindMineLayer(ships);
    if (layer == nullptr) {
        Reconsider(ships);
        return;
    }
    const auto enemies = CountedEnemies(GetVirtualGame(), 11);
    const auto [r, c] = MeanPosition(enemies);
    const std::uint32_t rows = unit.GetBoard() != nullptr ? unit.GetBoard()->GetRows() : 0;
    const std::uint32_t columns = unit.GetBoard() != nullptr ? unit.GetBoard()->GetColumns() : 0;
    const CPanel* from = layer->GetCurrentPanel();
    std::vector<Direction> kept;
    // The directions come in the order of the mine direction map, and the centre panel may appear
    // among them.
    for (Direction d : CMineDirectionMap::GetInstance().GetValuesInOrder()) {
        const CPanel* n = from->GetNeighbor(d);
        if (n == nullptr || n->GetType() == PanelBoundary || !n->IsPassable()) continue;
        if (d == DirectionCenter) {
            // Only when the layer itself is hard to find.
            const CVirtualBoard* own =
                GetVirtualGame() != nullptr ? GetVirtualGame()->GetOwnShipBoard(layer->GetShipId()) : nullptr;
            // Laying on its own panel requires that at least 11 panels remain where the layer may
            // be.
            if (own == nullptr || own->GetCandidateCount() < 11) continue;
        }
        if (IsReached(enemies, n)) continue;
        // When the mean enemy row lies outside 2 to 4, only panels on the first or last row stay.
        // Otherwise, a mean column outside 2 to 4 keeps only the first or last column. With no
        // counted enemies, the mean is (0,0), so only edge rows stay.
        if (r < 2.0 || r > 4.0) {
            if (n->GetX() != 1 && n->GetX() != rows) continue;
        } else if (c < 2.0 || c > 4.0) {
            if (n->GetY() != 1 && n->GetY() != columns) continue;
        }
        kept.push_back(d);
    }
    if (kept.empty()) {
        // With no trap panel, a false answer from the status refresh leads to a plain mine under
        // kind 11. Otherwise the main command is evaluated under kind 1.
        if (!unit.RefreshShipStatuses()) {
            shared.DecisionKind = 11;
            LayMine({});
        } else {
            shared.DecisionKind = 1;
            EvaluateMainCommand(ships);
        }
        return;
    }
    // A refused mine command leads to reconsidering with the same ships.
    if (!CommandMine(*layer, Draw(kept))) Reconsider(ships);
}

} // namespace Marevane::ComputerAI
