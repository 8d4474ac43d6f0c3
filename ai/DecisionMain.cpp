// The main command evaluation (attack pairs ranked by class, or pursuit) and
// the attack-or-torpedo choice by range.
#include "ai/DecisionEngine.h"
#include "ai/ShipChecks.h"

#include "ai/DirectionOrder.h"
#include "ai/TaskRandom.h"
#include "ai/VirtualGame.h"
#include "ai/VirtualPlayer.h"
#include "model/Directions.h"
#include "model/Errors.h"
#include "model/Panel.h"
#include "model/Ship.h"
#include "model/Torpedo.h"
#include "model/Unit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace Marevane::ComputerAI {

namespace {

// Panels between two panels for an attack: 1 next to it.
std::uint32_t AttackDistance(const CPanel* a, const CPanel* b)
{
    // Chebyshev distance: the larger of the absolute row and column differences, so a diagonal
    // neighbour also counts as 1. The coordinates are widened to 64 bits so each difference keeps
    // its sign. Example: panels at (2,5) and (4,6) give dr=-2 and dc=-1, so the distance is 2.
    const std::int64_t dr = static_cast<std::int64_t>(a->GetX()) - b->GetX();
    const std::int64_t dc = static_cast<std::int64_t>(a->GetY()) - b->GetY();
    return static_cast<std::uint32_t>(std::max(std::llabs(dr), std::llabs(dc)));
}

// A side counts only if it is not the unit asking, has a profile, has neither resigned nor timed
// out, and is still alive. A missing profile counts as unusable, so it is never dereferenced.
bool IsUsableSide(const CVirtualPlayer& player, std::uint32_t ownId)
{
    const UnitProfile* profile = player.GetProfile();
    if (player.GetUnitId() == ownId || profile == nullptr || profile->IsResigned || profile->IsTimedOut)
        return false;
    return player.IsAlive();
}

// Fuel a ship keeps after paying one attack.
std::int64_t FuelAfterAttack(const CShip& ship)
{
    // Signed on purpose: the result goes negative when the ship cannot pay the attack. Example: Fp
    // 10 and AttackFp 15 give -5. Comparisons then still rank such a ship below one that can pay.
    return static_cast<std::int64_t>(ship.GetProfile().Fp) -
           static_cast<std::int64_t>(ship.GetConfig().AttackFp);
}

// One attacker paired with one enemy ship. d is the nearest distance from the attacker to any
// panel the enemy may be on, and k is how many such panels there are. priorityClass is better when
// lower, enemyWord holds the enemy's Hp estimate, and ratio is k over the board's possible count.
// score is filled in only in step 3b.
struct Candidate {
    CVirtualPlayer* player = nullptr;
    std::uint32_t enemyId = 0;
    CShip* attacker = nullptr;
    std::uint32_t d = 0;
    std::uint32_t k = 0;
    std::uint32_t priorityClass = 0;
    std::int32_t enemyWord = 0;
    double ratio = 0.0;
    double score = 0.0;
};

} // namespace

// Walks the keys in order: the first positive key answers true and the first negative one answers
// false. Only when all four are zero does a coin flip decide. Example: (0, -3, 5, 0) stops at -3
// and returns false.
bool CompareRangeKeys(std::int32_t k1, std::int32_t k2, std::int32_t k3, std::int32_t k4)
{
    for (std::int32_t key : {k1, k2, k3, k4}) {
        if (key > 0) return true;
        if (key < 0) return false;
    }
    return TaskRandomCoin();
}

// The table is built once on first call. An unknown range class or outcome throws
// std::out_of_range rather than falling back to a default. The result is capped at 100 so it can
// be used as a percentage. Example: ("long", "hit") gives 30, while ("short", "narrow") gives 0.
std::uint32_t RangeRefinementChance(const std::wstring& rangeClass, const std::wstring& outcome)
{
    // Only the third weight of a row is read: the chance of refining the aim.
    static const std::unordered_map<std::wstring, std::unordered_map<std::wstring, std::uint32_t>> table =
        [] {
            std::unordered_map<std::wstring, std::unordered_map<std::wstring, std::uint32_t>> t;
            t.max_load_factor(1.0f);
            t[L"short"] = {{L"hit", 5}, {L"narrow", 0}, {L"uncertain", 0}};
            t[L"medium"] = {{L"hit", 5}, {L"narrow", 0}, {L"uncertain", 0}};
            t[L"long"] = {{L"hit", 30}, {L"narrow", 0}, {L"uncertain", 0}};
            return t;
        }();
    auto row = table.find(rangeClass);
    if (row == table.end()) throw std::out_of_range(MissingKeyText);
    auto cell = row->second.find(outcome);
    if (cell == row->second.end()) throw std::out_of_range(MissingKeyText);
    return std::min<std::uint32_t>(cell->second, 100);
}

// Distance 0 to 3 is short, 4 or 5 is medium, and anything beyond is long. Example: a distance of
// 4 reads the "medium" row of RangeRefinementChance.
std::wstring RangeClassOf(std::uint32_t manhattan)
{
    if (manhattan <= 3) return L"short";
    if (manhattan <= 5) return L"medium";
    return L"long";
}

// Builds attacker and enemy pairs for each enemy side. With no pairs it falls to pursuit or a
// range command. Otherwise it scores the pairs and attacks one panel next to the chosen attacker.
// Every path that finds nothing to do ends in Reconsider.
void CDecisionEngine::EvaluateMainCommand(ShipList& ships)
{
    Trace("EvaluateMainCommand");
    CAISharedData& shared = *GetSharedData();
    CUnit& unit = *GetUnit();
    CVirtualGame& game = *GetVirtualGame();

    ShipList attackers;
    // Only ships that can pay for an attack become attackers. The remaining ships stay in ships
    // for the fallback commands.
    for (CShip* ship : ships) {
        if (CanPayAttack(*ship)) attackers.push_back(ship);
    }
    if (attackers.empty()) {
        Reconsider(ships);
        return;
    }

    // Step 2: pairs of an attacker and an enemy ship it may reach now.
    std::vector<std::vector<Candidate>> vectors;
    for (const auto& [playerId, owned] : game.GetPlayers()) {
        CVirtualPlayer& player = *owned;
        // Own unit, unusable sides and team mates never produce pairs.
        if (!IsUsableSide(player, unit.GetId()) || player.IsTeamMate()) continue;
        // A side whose flagship is sunk gets 20 added to every class in its vector.
        const bool flagshipSinking = player.IsFlagshipSunk();
        std::vector<Candidate> candidates;
        std::size_t bestIndex = 0;
        // Sentinel so that the first pair of this side always sets the best class.
        std::uint32_t bestClass = 0xFFFFFFFFu;
        candidates.reserve(attackers.size() * player.GetShipBoards().size());
        for (const auto& [enemyId, board] : player.GetShipBoards()) {
            // Enemies already sunk, or with no panel left where they may be, are skipped.
            if (player.IsShipSunk(enemyId) || board->GetCandidates().empty()) continue;
            const std::uint32_t k = board->GetCandidateCount();
            const ShipProfile* profile = player.FindShipProfile(enemyId);
            // Without a profile both w and typeHp stay 0, so in.Low and in.One are false for that
            // enemy.
            const std::int32_t w = profile != nullptr ? profile->Hp : 0;
            const std::int32_t typeHp =
                profile != nullptr ? static_cast<std::int32_t>(profile->Config.Hp) : 0;
            // Pairs against an enemy that cannot act, or against an oiler, are kept but penalised:
            // by 17 when the inference table's kind word is 1, else by 6.
            const bool valid = player.CanShipAct(enemyId) && player.FindShipType(enemyId) != ShipTypeOiler;
            for (CShip* attacker : attackers) {
                std::uint32_t d = 0xFFFFFFFFu;
                // The nearest panel of the enemy decides d. The sentinel survives only when the
                // enemy lists no panel, and those enemies were skipped above.
                for (const CVirtualPanel* c : board->GetCandidates())
                    d = std::min(d, AttackDistance(attacker->GetCurrentPanel(), c->GetPanel()));
                // Only enemies narrowed to one or two panels and within distance 1 or 2 of this
                // attacker become pairs.
                if ((d != 1 && d != 2) || k >= 3) continue;
                PairInputs in;
                in.R = ReadFacts(GetPlan(player.GetUnitId(), attacker->GetShipId()));
                const PlanFacts& r = in.R;
                in.Hit = player.ShouldAttack(*attacker, enemyId);
                in.Low = w < typeHp && d == 1;
                in.One = w == 1;
                in.D = d;
                in.K = k;
                // PairClass turns the facts into a class where lower is better, as the minimum
                // kept in bestClass and the score formula show.
                std::uint32_t c = PairClass(in);
                if (!valid) c += game.GetInferenceTable().GetKindWord() == 1 ? 17 : 6;
                if (flagshipSinking) c += 20;
                // The first pair of this side becomes the reference best. The stealth skip and the
                // +5 below apply only to later pairs.
                if (candidates.empty()) {
                    bestIndex = 0;
                    bestClass = c;
                } else {
                    // A hidden flagship that could not get away again keeps hidden.
                    if (unit.IsFlagship(attacker->GetShipId()) && attacker->GetConfig().CanStealth &&
                        attacker->IsStealthed() && !r.CanMoveAndAttack)
                        continue;
                    if (k != 1) c += 5; // not pinned to one panel
                    Candidate& b = candidates[bestIndex];
                    // Two attackers for the same enemy, or two pairs both of class 0, are settled
                    // by fuel left after the attack.
                    if ((b.enemyId == enemyId && b.attacker != attacker) || (c == 0 && bestClass == 0)) {
                        // Of two attackers for one enemy the one keeping more fuel goes first.
                        const std::int64_t mine = FuelAfterAttack(*attacker);
                        const std::int64_t theirs = FuelAfterAttack(*b.attacker);
                        // The new pair takes the lead and the old best is pushed to one past the
                        // new class. bestIndex is set to the index push_back is about to give the
                        // new pair. Example: old class 3, new c 3, fuel 40 against 20 leaves the
                        // old pair at 4.
                        if (mine > theirs) {
                            bestClass = c;
                            b.priorityClass = c + 1;
                            bestIndex = candidates.size();
                        } else if (mine == theirs && w < b.enemyWord && c < b.priorityClass) {
                            c = b.priorityClass + 1;
                        }
                    } else if (c < bestClass) {
                        bestClass = c;
                    }
                }
                Candidate cand;
                cand.player = &player;
                cand.enemyId = enemyId;
                cand.attacker = attacker;
                cand.d = d;
                cand.k = k;
                cand.priorityClass = c;
                cand.enemyWord = w;
                const std::uint32_t total = board->GetPossibleCount();
                // The share of possible panels still listed. Example: k 2 out of 8 possible gives
                // 0.25. With no possible count the ratio falls back to 1.0.
                cand.ratio = total == 0 ? 1.0 : static_cast<double>(k) / total;
                candidates.push_back(cand);
            }
        }
        // Sides without a single pair add no vector, so vectors.empty() means no attack is
        // possible this turn.
        if (!candidates.empty()) vectors.push_back(std::move(candidates));
    }

    if (vectors.empty()) {
        // Step 3a: pursuit.
        shared.DecisionKind = 1;
        CVirtualPlayer* target = shared.Target;
        std::uint32_t targetShip = 0;
        // The board's panel count bounds any candidate count, so any real ship undercuts it.
        std::uint32_t bestCount = GetBoard()->GetRows() * GetBoard()->GetColumns();
        std::uint32_t largestCount = 0;
        if (target != nullptr) {
            for (const auto& [id, board] : target->GetShipBoards()) {
                if (target->IsShipSunk(id)) continue;
                const std::uint32_t count = board->GetCandidateCount();
                // largestCount tracks the widest spread among ships not tracked as stealthed, even
                // those with zero panels.
                if (board->GetTrackedShipStatus() != ShipStatusStealth)
                    largestCount = std::max(largestCount, count);
                if (count == 0) continue;
                // The fewest panels usually wins, but a ship with 3 or more panels replaces a best
                // below 3. Example: counts 2 then 5 end on 5, and a following 4 then wins on count
                // < bestCount. A targetShip of 0 means no ship is chosen yet.
                if (targetShip == 0 || count < bestCount || (count > 2 && bestCount < 3)) {
                    targetShip = id;
                    bestCount = count;
                }
            }
        }
        // No ship to pursue: rescue a sinking own ship first. Failing that, use range fire if any
        // own ship can fire a torpedo, and otherwise approach or simply move.
        if (targetShip == 0) {
            if (HasRescuableSinkingShip(unit)) {
                ShipList sinking = GetSinkingShipsRanked();
                DefendSinkingShip(sinking);
                return;
            }
            for (const auto& [id, ship] : unit.GetShips()) {
                if (CanFireTorpedo(unit, id)) {
                    // The range command gets the full ship list, not just the attackers.
                    ChooseRangeCommand(ships);
                    return;
                }
            }
            if (HasReadyStealthShip()) {
                Approach(ships);
            } else {
                MoveSimply(ships);
            }
            return;
        }
        // bestCount and largestCount are passed on because ChooseTargetByLevel uses them to decide
        // whether to compare all ships or take targetShip directly.
        ChooseTargetByLevel(ships, attackers, *target, targetShip, bestCount, largestCount);
        return;
    }

    // Step 3b: the best-scoring pair, aimed at the likeliest panel beside it,
    // or first at a ship that one hit sinks.
    shared.DecisionKind = 2;
    using PanelTable = std::map<const CPanel*, std::vector<std::pair<CVirtualPlayer*, std::uint32_t>>>;
    // oneHit collects enemies with an Hp estimate of 1. oneHitNotSingle keeps the subset whose
    // type has more than 1 Hp.
    std::vector<std::pair<CVirtualPlayer*, std::uint32_t>> oneHit;
    std::vector<std::pair<CVirtualPlayer*, std::uint32_t>> oneHitNotSingle;
    // Maps every panel where an enemy may be to the enemies that list it. stealthPanels holds the
    // same entries for sides that have a stealth-tracked ship.
    PanelTable panels;
    PanelTable stealthPanels;
    std::vector<std::vector<Candidate>*> stealthSet;
    for (std::vector<Candidate>& candidates : vectors) {
        CVirtualPlayer& player = *candidates.front().player;
        // A side is hidden if any of its paired enemies is tracked as stealthed. All of its ships'
        // panels then also go into stealthPanels.
        const bool hidden = std::any_of(candidates.begin(), candidates.end(), [](const Candidate& c) {
            return c.player->GetBoard(c.enemyId)->GetTrackedShipStatus() == ShipStatusStealth;
        });
        std::uint32_t largest = 0;
        // The side's largest class normalises the scores within this vector only.
        for (const Candidate& c : candidates) largest = std::max(largest, c.priorityClass);
        for (Candidate& c : candidates) {
            // score = ratio * (1 - class / (largest + 1)). Example: ratio 0.5, class 2 and largest
            // 4 give 0.5 * 0.6 = 0.3. Since class never exceeds largest, the score is never
            // negative.
            c.score = largest == 0 ? c.ratio : c.ratio * (1.0 - double(c.priorityClass) / (largest + 1));
        }
        // All unsunk ships of the side are read here, not only those in pairs, so oneHit may hold
        // enemies no attacker can reach.
        for (const auto& [id, board] : player.GetShipBoards()) {
            if (player.IsShipSunk(id)) continue;
            const ShipProfile* profile = player.FindShipProfile(id);
            if (profile != nullptr && profile->Hp == 1) {
                oneHit.emplace_back(&player, id);
                if (profile->Config.Hp != 1) oneHitNotSingle.emplace_back(&player, id);
            }
            for (const CVirtualPanel* c : board->GetCandidates()) {
                panels[c->GetPanel()].emplace_back(&player, id);
                if (hidden) stealthPanels[c->GetPanel()].emplace_back(&player, id);
            }
        }
        if (hidden) stealthSet.push_back(&candidates);
    }
    // How likely the enemies that may stand on a panel are to stand there.
    auto valueOf = [&](const CPanel* p, std::int32_t& value) {
        // Boundary panels, null panels and reefs known to the unit are not aimable and return
        // false. An aimable panel no enemy lists has value 0.
        if (p == nullptr || p->GetType() == PanelBoundary || p->IsReefKnownTo(unit.GetId())) return false;
        value = 0;
        auto entry = panels.find(p);
        if (entry == panels.end()) return true;
        for (const auto& [player, id] : entry->second) {
            if (const CVirtualPanel* v = player->GetBoard(id)->GetVirtualPanel(p)) value += v->GetFlag();
        }
        return true;
    };
    // True only when a single step from 'from' toward p lands exactly on p, so a panel two steps
    // away or the same panel fails.
    auto isNeighbour = [](const CPanel* from, const CPanel* p) {
        if (from == nullptr || p == nullptr || from == p) return false;
        return from->GetNeighbor(GetOffsetDirection(from->GetOffsetTo(p->GetPos()))) == p;
    };

    const Candidate* best = nullptr;
    const CPanel* panel = nullptr;
    const auto& hitList = oneHit.empty() ? oneHitNotSingle : oneHit;
    // The unit's level is read as signed, so a negative level skips the one-hit preference.
    if (!hitList.empty() && static_cast<std::int32_t>(unit.GetProfile().Level) >= 0) {
        const CPanel* aim = nullptr;
        std::int32_t aimValue = 0;
        // seen keeps a panel listed by several one-hit enemies from being valued more than once.
        std::set<const CPanel*> seen;
        for (const auto& [player, id] : hitList) {
            for (const CVirtualPanel* c : player->GetBoard(id)->GetCandidates()) {
                const CPanel* p = c->GetPanel();
                std::int32_t value = 0;
                if (!seen.insert(p).second || !valueOf(p, value)) continue;
                // The highest-valued panel becomes the aim. On equal values the first panel found
                // stays.
                if (aim == nullptr || value > aimValue) {
                    aim = p;
                    aimValue = value;
                }
            }
        }
        // Among the given vectors, picks the highest-scoring pair whose attacker stands next to
        // the aim. It does nothing when no enemy lists the aim in the given table.
        auto search = [&](const PanelTable& table, const std::vector<std::vector<Candidate>*>& within) {
            auto entry = table.find(aim);
            if (entry == table.end() || entry->second.empty()) return;
            for (const std::vector<Candidate>* candidates : within) {
                for (const Candidate& c : *candidates) {
                    if (isNeighbour(c.attacker->GetCurrentPanel(), aim) && c.score > -0.0001 &&
                        (best == nullptr || c.score > best->score))
                        best = &c;
                }
            }
        };
        if (aim != nullptr) {
            // Pairs from sides with a stealthed ship are tried first. All vectors are searched
            // only if none of those stands next to the aim.
            search(stealthPanels, stealthSet);
            if (best == nullptr) {
                std::vector<std::vector<Candidate>*> all;
                for (std::vector<Candidate>& candidates : vectors) all.push_back(&candidates);
                search(panels, all);
            }
            // The aim is used only when some attacker is next to it. Otherwise the general choice
            // below starts over.
            if (best != nullptr) panel = aim;
        }
    }
    // General choice: the highest-scoring pair overall, then the neighbour of its attacker with
    // the greatest value.
    if (best == nullptr) {
        for (const std::vector<Candidate>& candidates : vectors) {
            for (const Candidate& c : candidates) {
                if (c.score > -0.0001 && (best == nullptr || c.score > best->score)) best = &c;
            }
        }
        if (best == nullptr) {
            Reconsider(ships);
            return;
        }
        const CPanel* from = best->attacker->GetCurrentPanel();
        std::int32_t bestValue = 0;
        // Negative or unaimable neighbours are skipped. On equal values the earlier compass
        // direction stays.
        for (Direction d : CompassDirections()) {
            const CPanel* n = from->GetNeighbor(d);
            std::int32_t value = 0;
            if (!isNeighbour(from, n) || !valueOf(n, value) || value < 0) continue;
            if (panel == nullptr || value > bestValue) {
                panel = n;
                bestValue = value;
            }
        }
    }
    // A stealthed flagship not on its last hit point, with OwnerCount at least 2, is handled by
    // CommandAroundFlagship instead of attacking.
    if (unit.IsFlagship(best->attacker->GetShipId()) && best->attacker->GetConfig().CanStealth &&
        best->attacker->IsStealthed() && !PlanOf(*best->attacker).IsLastHitPoint &&
        ReadFigures().OwnerCount >= 2) {
        CommandAroundFlagship(ships);
        return;
    }
    // Having no panel and a refused attack both end in Reconsider.
    if (panel == nullptr || !CommandAttackAt(*best->attacker, panel)) Reconsider(ships);
}

// Moves a range strike to a likelier panel and may switch chosenShip as well. The choices are a
// panel next to an own non-flagship ship where a nearly found enemy of the target may be, a panel
// in line with the aim that another nearly found enemy lists, or the predicted best move panels of
// the chosen enemy.
const CPanel* CDecisionEngine::RefineRangeTarget(const ShipList& ships,
                                                 const std::vector<const CVirtualBoard*>& candidates,
                                                 const CVirtualBoard* chosenEnemy, CShip*& chosenShip,
                                                 const CPanel* aim)
{
    CUnit& unit = *GetUnit();
    const CVirtualPlayer* target = GetSharedData()->Target;
    // A panel counts as listed by a board only when its virtual panel has a positive flag.
    auto lists = [](const CVirtualBoard& board, const CPanel* p) {
        const CVirtualPanel* v = board.GetVirtualPanel(p);
        return v != nullptr && v->GetFlag() > 0;
    };
    // Panels next to an own ship where a nearly found enemy may be.
    std::vector<std::pair<CShip*, const CPanel*>> near;
    // nearCount counts, per enemy board, how many neighbour panels of own ships it lists.
    std::map<const CVirtualBoard*, std::uint32_t> nearCount;
    if (target != nullptr) {
        for (CShip* s : ships) {
            if (unit.IsFlagship(s->GetShipId()) || s->IsSinking()) continue;
            for (const auto& [id, board] : target->GetShipBoards()) {
                const std::uint32_t k = board->GetCandidateCount();
                // Only enemies of the target that are narrowed to one or two panels count as
                // nearly found.
                if (k < 1 || k > 2 || target->IsShipSunk(id)) continue;
                for (Direction d : MoveDirections()) {
                    const CPanel* n = s->GetCurrentPanel()->GetNeighbor(d);
                    if (n != nullptr && n != s->GetCurrentPanel() && lists(*board, n)) {
                        near.emplace_back(s, n);
                        nearCount[board.get()] += 1;
                    }
                }
            }
        }
    }
    // Panels in line with the aim, up to the edge.
    std::vector<const CPanel*> line;
    // Walks outward in each move direction until the edge, a boundary, or a step that stays put.
    // It collects panels other than the chosen ship's own that are unknown to the unit or
    // passable.
    for (Direction d : MoveDirections()) {
        const CPanel* p = aim;
        for (;;) {
            const CPanel* n = p->GetNeighbor(d);
            if (n == nullptr || n == p || n->GetType() == PanelBoundary) break;
            p = n;
            if (p != chosenShip->GetCurrentPanel() && (!p->IsKnownBy(unit.GetId()) || p->IsPassable()))
                line.push_back(p);
        }
    }
    // Line panels another enemy that is nearly found may be on.
    std::vector<const CPanel*> sharedPanels;
    // A line panel listed by several other enemies is pushed once per enemy, so it appears more
    // than once in sharedPanels.
    for (const CPanel* p : line) {
        for (const CVirtualBoard* e : candidates) {
            const std::uint32_t k = e->GetCandidateCount();
            if (e != chosenEnemy && k >= 1 && k <= 4 && lists(*e, p)) sharedPanels.push_back(p);
        }
    }
    // With torpedoes in flight and near panels available, a near panel is taken outright if no
    // shared panel exists. Otherwise it is taken with a (torpedoes + 4) * 5 percent chance.
    // Example: 1 torpedo gives 25 percent, and 16 or more give 100.
    const std::uint32_t inFlight = unit.CountTorpedoes();
    if (inFlight != 0 && !near.empty() &&
        (sharedPanels.empty() || TaskRandomUInt(0, 99) < std::min<std::uint32_t>(100, (inFlight + 4) * 5))) {
        // The ship beside the drawn panel replaces the chosen ship.
        const auto& [ship, panel] = Draw(near);
        chosenShip = ship;
        return panel;
    }
    // With no line panel the aim is returned unchanged.
    if (line.empty()) return aim;
    // Without shared panels the draw falls back to the whole line. If the chosen enemy is pinned
    // to one panel next to an own ship, its best predicted moves are used instead.
    if (sharedPanels.empty()) {
        sharedPanels = line;
        if (chosenEnemy != nullptr && chosenEnemy->GetCandidateCount() == 1 && nearCount[chosenEnemy] != 0 &&
            chosenEnemy->GetTrackedProfile() != nullptr) {
            const ShipProfile& enemy = *chosenEnemy->GetTrackedProfile();
            const CPanel* at = chosenEnemy->GetCandidates().front()->GetPanel();
            CVirtualBoard::PanelsByValue reachable;
            // The move range is at least 1, so an enemy type with range 0 still gets neighbours
            // evaluated.
            chosenEnemy->EvaluateMoveTargets(reachable, enemy, at,
                                             std::max<std::uint32_t>(enemy.Config.MoveRange, 1));
            if (!reachable.empty()) {
                // The largest key is the top value. The loop then visits every entry from the
                // first with that key to the end, which is all entries holding it.
                const std::int32_t top = reachable.rbegin()->first;
                std::vector<const CPanel*> best;
                bool ownAmong = false;
                for (auto it = reachable.equal_range(top).first; it != reachable.end(); ++it) {
                    // The chosen ship's own panel is noted but never drawn.
                    if (it->second == chosenShip->GetCurrentPanel())
                        ownAmong = true;
                    else if (std::find(best.begin(), best.end(), it->second) == best.end())
                        best.push_back(it->second);
                }
                // The predicted panels replace the line unless the own panel was among the top
                // entries and only one other panel remains. Example: top panels {own, X} keep the
                // line.
                if (!best.empty() && !(ownAmong && best.size() < 2)) sharedPanels = best;
            }
        }
    }
    return Draw(sharedPanels);
}

namespace {

// 0: the fuel pays no attack; 1: three or more, or no fuel is used; 2: two; 3: one.
std::uint32_t FuelWordOf(const CShip& ship)
{
    const std::uint32_t cost = ship.GetConfig().AttackFp;
    if (ship.GetConfig().Fp == 0 || cost == 0) return 1;
    // Integer division counts whole attacks left. Example: Fp 25 and cost 10 give 2 attacks, so
    // the word is 2.
    const std::uint32_t attacks = ship.GetProfile().Fp / cost;
    return attacks >= 3 ? 1 : attacks == 2 ? 2 : attacks == 1 ? 3 : 0;
}

// True for a stealthed flagship that can stealth and is not on its last hit point. Such a ship is
// kept out of pursuit choices.
bool IsHiddenFlagship(const CUnit& unit, const CShip& ship, bool lastHitPoint)
{
    return unit.IsFlagship(ship.GetShipId()) && ship.GetConfig().CanStealth && ship.IsStealthed() &&
           !lastHitPoint;
}

} // namespace

// Returns true when n should replace c. A lower Class wins outright. Between class 0 choices,
// being ready and then a lower PositionWord or a larger reserve decide. After that come more
// HitPoints, then more Reach or equal Reach with more reserve. At level 2 or higher with low unit
// fuel the cheaper attack decides. Reserve and WordZ come last, and any remaining case is a 25
// percent draw.
bool CDecisionEngine::PrefersPursuit(const PursuitChoice& n, const PursuitChoice& c) const
{
    // Each step either decides or lets the next one look; what no step
    // decides is left to a draw.
    if (n.Class != c.Class) return n.Class < c.Class;
    // Reserve is kept signed: a reserve below the attack cost is no reserve.
    const std::int64_t reserveN = std::int64_t(n.Facts.ReserveWord) - n.Attacker->GetConfig().AttackFp;
    const std::int64_t reserveC = std::int64_t(c.Facts.ReserveWord) - c.Attacker->GetConfig().AttackFp;
    if (n.Class == 0) {
        // Readiness is FlagD or FlagE, and a ready choice beats one that is not.
        const bool nReady = n.Facts.FlagD || n.Facts.FlagE;
        const bool cReady = c.Facts.FlagD || c.Facts.FlagE;
        if (nReady != cReady) return nReady;
        if (n.Facts.PositionWord < c.Facts.PositionWord ||
            (n.Facts.PositionWord == c.Facts.PositionWord && reserveN > reserveC))
            return true;
    }
    // Larger HitPoints wins whenever the two differ, before reach is looked at.
    if (n.HitPoints != c.HitPoints) return n.HitPoints > c.HitPoints;
    if (n.Reach > c.Reach || (n.Reach == c.Reach && reserveN > reserveC)) return true;
    const std::int32_t level = ReadFigures().Level;
    // Unit fuel is summed across all ships. Below a third of the maximum, the comparison of attack
    // costs alone answers, and a tie answers false without reaching later steps. Example: 50 of
    // 180 is under 60.
    if (level >= 2) {
        std::uint64_t fuel = 0;
        std::uint64_t maximum = 0;
        for (const auto& [id, ship] : GetUnit()->GetShips()) {
            fuel += ship->GetProfile().Fp;
            maximum += ship->GetConfig().Fp;
        }
        if (fuel < maximum / 3) return n.Attacker->GetConfig().AttackFp < c.Attacker->GetConfig().AttackFp;
    }
    // Level 0 compares reserve alone. Higher levels need more reserve with a WordZ not above the
    // other's, or equal reserve with a lower WordZ.
    if (level == 0 ? reserveN > reserveC
                   : (reserveN > reserveC && n.Facts.WordZ <= c.Facts.WordZ) ||
                         (reserveN == reserveC && n.Facts.WordZ < c.Facts.WordZ))
        return true;
    return TaskRandomUInt(0, 99) < 25;
}

// For each unsunk target ship it keeps the best attacker, then chooses one ship to strike. It
// picks a direction from that attacker and may turn away from the panel struck last turn. It ends
// in an attack, a flagship handover or Reconsider.
void CDecisionEngine::ChooseTargetByLevel(ShipList& ships, const ShipList& attackers, CVirtualPlayer& target,
                                          std::uint32_t firstTarget, std::uint32_t bestCount,
                                          std::uint32_t largestCount)
{
    CUnit& unit = *GetUnit();
    // mode is the unit's level read as signed. A negative mode uses a plain reach and fuel rule
    // instead of classes.
    const std::int32_t mode = static_cast<std::int32_t>(unit.GetProfile().Level);
    // figures.Level selects the class table: 0, or 2 and 4. Any other level leaves every class
    // Unset.
    const Figures figures = ReadFigures();
    const std::vector<const ResultMessage*> log = GetLog();
    // Without result messages, choices are partly drawn at random instead of compared.
    const bool hasResults = !log.empty();
    constexpr std::uint32_t Unset = 0xFFFFFFFFu;

    std::map<std::uint32_t, PursuitChoice> kept;
    for (const auto& [id, owned] : target.GetShipBoards()) {
        const CVirtualBoard& t = *owned;
        if (target.IsShipSunk(id) || t.GetCandidates().empty()) continue;
        const std::uint32_t position = t.GetTrackedShipStatus();
        const std::uint32_t n = t.GetCandidateCount();
        // An enemy tracked as short of fuel is not usable for the class 0 rules.
        const bool usable = position != ShipStatusFuelShortage;
        const bool named = t.IsTrackedShipExposed();
        PursuitChoice cur;
        for (CShip* attacker : attackers) {
            PursuitChoice cand;
            cand.Attacker = attacker;
            cand.Reach = t.GetBestScoreAround(attacker->GetCurrentPanel(), position);
            cand.FuelLeft = FuelAfterAttack(*attacker);
            cand.PanelFigure = t.GetNeighborFlagSum(attacker->GetCurrentPanel());
            const PlanRecord& record = GetPlan(target.GetUnitId(), attacker->GetShipId());
            cand.Facts = ReadFacts(record);
            cand.HitPoints = cand.Facts.ValueC;
            // Negative mode keeps the greater reach, or equal reach with more fuel left. On a turn
            // without results, a losing attacker still wins half the time.
            if (mode < 0) {
                if (cur.Attacker == nullptr || cand.Reach > cur.Reach ||
                    (cand.Reach == cur.Reach && cand.FuelLeft > cur.FuelLeft)) {
                    cur = cand;
                } else if (!hasResults && TaskRandomUInt(0, 99) < 50) {
                    cur = cand;
                }
                continue;
            }
            // The first attacker compares with itself, so its class comes from the equal-reach
            // rows: 8 at level 0 and 13 at levels 2 and 4.
            const PursuitChoice& b = cur.Attacker != nullptr ? cur : cand;
            const std::uint32_t h = cand.HitPoints;
            const std::uint32_t fuel = FuelWordOf(*attacker);
            const bool flagB = cand.Facts.FlagB;
            const bool flagE = cand.Facts.FlagE;
            const std::uint32_t reach = cand.Reach;
            const std::int32_t v = cand.PanelFigure;
            std::uint32_t c = Unset;
            // Level 0: the class 0 rows need an enemy narrowed to at most 5 panels, or a named
            // stealthed enemy, with FlagB, at most 4 hit points and enough fuel. The later rows
            // rank by reach, hit points and panel figure against the current best.
            if (figures.Level == 0) {
                if (n >= 1 && n <= 5 && usable && flagB && h <= 4 && (fuel == 1 || fuel == 2))
                    c = 0;
                else if (n >= 1 && usable && flagB && h <= 4 && position == ShipStatusStealth && named &&
                         fuel >= 1 && fuel <= 3)
                    c = 0;
                else if (reach > b.Reach && h > b.HitPoints)
                    c = 1;
                else if (reach == b.Reach && h > b.HitPoints)
                    c = 2;
                else if (reach > b.Reach && h > 4)
                    c = 3;
                else if (reach == b.Reach && h > 4)
                    c = 4;
                else if (reach > b.Reach && v > b.PanelFigure)
                    c = 5;
                else if (reach > b.Reach)
                    c = 6;
                else if (reach == b.Reach && v > b.PanelFigure)
                    c = 7;
                else if (reach == b.Reach)
                    c = 8;
                else
                    c = 9;
                // A flagship attacker drops 7 classes lower in priority.
                if (unit.IsFlagship(attacker->GetShipId())) c += 7;
            } else if (figures.Level == 2 || figures.Level == 4) {
                const std::uint32_t spread = t.GetPossibleCount();
                const bool listed = !t.GetCandidates().empty();
                const bool fuelOk = fuel >= 1 && fuel <= 3;
                // row2 is class 0 for an enemy narrowed to 1 to 4 panels with FlagB and FlagE,
                // under 3 hit points and a fuel word of 1 to 3.
                const bool row2 = n >= 1 && n <= 4 && usable && flagB && flagE && h < 3 && fuelOk;
                if ((cand.Facts.FlagD || (flagE && listed)) && (cand.Facts.FlagF || cand.Facts.Kind == 5) &&
                    usable)
                    c = 0;
                else if (row2)
                    c = 0;
                else if ((n >= 5 || usable) && usable && position == ShipStatusStealth && flagB && h < 3 &&
                         named && fuelOk)
                    c = 0;
                else if (n >= 1 && n <= 4 && usable && flagB && h < 5 && (fuel == 1 || fuel == 2))
                    c = 1;
                else if (reach > 1 && reach >= spread / 3 && reach <= spread / 2 && usable &&
                         (position != ShipStatusStealth || n < 6) && h < 5 && flagB && listed)
                    c = 2;
                else if (reach > b.Reach && h > b.HitPoints && v > b.PanelFigure)
                    c = 3;
                else if (reach == b.Reach && h > b.HitPoints && v > b.PanelFigure)
                    c = 4;
                else if (reach > b.Reach && h == b.HitPoints && v > b.PanelFigure)
                    c = 5;
                else if (reach > b.Reach && v > b.PanelFigure)
                    c = 6;
                else if (reach == b.Reach && v > b.PanelFigure)
                    c = 7;
                else if (reach > b.Reach && h > b.HitPoints)
                    c = 8;
                else if (reach == b.Reach && h > b.HitPoints)
                    c = 9;
                else if (reach > b.Reach && h > 4)
                    c = 10;
                else if (reach == b.Reach && h > 4)
                    c = 11;
                else if (reach > b.Reach)
                    c = 12;
                else if (reach == b.Reach)
                    c = 13;
                else
                    c = 14;
                // At levels 2 and 4 a flagship adds 5 instead of 7.
                if (unit.IsFlagship(attacker->GetShipId())) c += 5;
            }
            // The attacker keeping less fuel takes a 5-class penalty unless it is already class 0.
            // If it keeps more, the current choice takes the penalty instead, unless that choice
            // is class 0 or Unset.
            if (cur.Attacker != nullptr && c != Unset) {
                if (cand.FuelLeft < cur.FuelLeft && c != 0)
                    c += 5;
                else if (cand.FuelLeft > cur.FuelLeft && cur.Class != 0 && cur.Class != Unset)
                    cur.Class += 5;
            }
            // An attack costing 20 or more fuel adds 10 to any set class.
            if (c != Unset && attacker->GetConfig().AttackFp >= 20) c += 10;
            cand.Class = c;
            // The first attacker is taken outright. A hidden flagship never replaces it. Without
            // results the pick is random, at 60 percent for a stealthed attacker and 50 otherwise.
            // With results PrefersPursuit decides.
            if (cur.Attacker == nullptr) {
                cur = cand;
            } else if (IsHiddenFlagship(unit, *attacker, cand.Facts.LastHitPoint)) {
                // A hidden flagship never gives itself away for a pursuit.
            } else if (!hasResults) {
                if (TaskRandomUInt(0, 99) < (attacker->IsStealthed() ? 60u : 50u)) cur = cand;
            } else if (PrefersPursuit(cand, cur)) {
                cur = cand;
            }
        }
        // kept is ordered by ship id, so the loops below visit ships in id order.
        if (cur.Attacker != nullptr) kept[id] = cur;
    }

    std::uint32_t chosen = 0;
    // Negative mode picks the ship whose kept choice has the greatest reach. An equal reach with
    // positive fuel left also switches to the later ship.
    if (mode < 0) {
        for (const auto& [id, choice] : kept) {
            if (chosen == 0 || choice.Reach > kept[chosen].Reach) {
                chosen = id;
            } else if (!hasResults) {
                if (TaskRandomUInt(0, 99) < 50) chosen = id;
            } else if (choice.Reach == kept[chosen].Reach && choice.FuelLeft > 0) {
                chosen = id;
            }
        }
    } else if (target.GetBoard(firstTarget)->GetCandidateCount() != 1 || bestCount > 4 ||
               (figures.Balance > -4 && largestCount > 8)) {
        for (const auto& [id, choice] : kept) {
            if (chosen == 0) {
                chosen = id;
            } else if (!hasResults) {
                if (TaskRandomUInt(0, 99) < (choice.Attacker->IsStealthed() ? 60u : 50u)) chosen = id;
            } else if (PrefersPursuit(choice, kept[chosen])) {
                chosen = id;
            }
        }
    } else if (kept.count(firstTarget) != 0) {
        chosen = firstTarget;
    }
    // No chosen ship means no pursuit.
    if (chosen == 0) {
        Reconsider(ships);
        return;
    }

    const PursuitChoice& choice = kept[chosen];
    CShip& attacker = *choice.Attacker;
    const CVirtualBoard& board = *target.GetBoard(chosen);
    // Mode 10 or higher against an enemy spread over 9 or more panels passes 3 to ChooseDirection.
    // All other cases pass 1.
    const std::uint32_t how = mode >= 10 && board.GetCandidateCount() >= 9 ? 3 : 1;
    const CPanel* from = attacker.GetCurrentPanel();
    Direction direction = board.ChooseDirection(how, from, board.GetTrackedShipStatus(), board);
    // Do not strike the panel the last turn struck unless that turn showed
    // the enemy moved in; another neighbour where it may be is likelier. The
    // first turn of a battle has no last turn and keeps its direction.
    const ActionInfo* last = hasResults ? log.back()->GetPrimaryAction() : nullptr;
    const CPanel* next = from->GetNeighbor(direction);
    // Only a step that would land on last turn's target position is reconsidered.
    if (last != nullptr && next != nullptr && next != from && next->GetPos() == last->Target) {
        const ShipProfile* seen = last->FindShipProfile(target.GetUnitId(), chosen);
        const ShipProfile* estimate = target.FindShipProfile(chosen);
        // The ship's Hp as recorded by last turn's action must match the current estimate.
        const bool agree = seen != nullptr && estimate != nullptr && seen->Hp == estimate->Hp;
        // A last command of 2 with matching Hp keeps the direction. Anything else looks for
        // another neighbour.
        if (!agree || last->Command != 2) {
            std::vector<Direction> others;
            for (Direction d : CompassDirections()) {
                const CPanel* n = from->GetNeighbor(d);
                // Alternatives exclude the current direction, missing or boundary panels, and
                // known reefs. They must be listed by this enemy with a positive flag.
                if (d == direction || n == nullptr || n == from || n->GetType() == PanelBoundary ||
                    n->IsReefKnownTo(unit.GetId()))
                    continue;
                const CVirtualPanel* v = board.GetVirtualPanel(n);
                if (v != nullptr && v->GetFlag() > 0) others.push_back(d);
            }
            // With no alternative the original direction stands.
            if (!others.empty()) direction = Draw(others);
        }
    }
    // The same stealthed flagship handover as in EvaluateMainCommand, with the last hit point read
    // from this choice's facts.
    if (unit.IsFlagship(attacker.GetShipId()) && attacker.GetConfig().CanStealth && attacker.IsStealthed() &&
        !choice.Facts.LastHitPoint && figures.OwnerCount >= 2) {
        CommandAroundFlagship(ships);
        return;
    }
    // A refused attack command falls back to Reconsider.
    if (!WriteAttackCommand(attacker, direction)) Reconsider(ships);
}

// Weighs the enemies that own ships have plans against and scores each ship and enemy pair. It
// chooses a ship and panel from the tied best pairs, possibly refines the panel, then attacks if
// the panel is adjacent or fires a torpedo.
void CDecisionEngine::ChooseRangeCommand(ShipList& ships)
{
    Trace("ChooseRangeCommand");
    CAISharedData& shared = *GetSharedData();
    CUnit& unit = *GetUnit();
    CVirtualGame& game = *GetVirtualGame();

    // Torpedo targets already under way.
    std::map<const CPanel*, std::uint32_t> running;
    // Counts the torpedoes already headed for each panel. Torpedoes without a target panel are
    // ignored.
    for (CTorpedo* torpedo : unit.GetTorpedoes()) {
        if (const CPanel* p = torpedo->GetTargetPanel()) running[p] += 1;
    }
    // Returns how many running torpedoes target p, or 0 for none.
    auto t = [&](const CPanel* p) {
        auto it = running.find(p);
        return it == running.end() ? 0u : it->second;
    };

    // One enemy ship with its board, a weight summed over the own ships listing it, and its Hp
    // estimate.
    struct Estimate {
        CVirtualPlayer* player;
        std::uint32_t id;
        const CVirtualBoard* board;
        std::int32_t weight;
        std::int32_t hp;
    };
    // Without a profile the enemy is assumed to have 1 Hp.
    auto hpOf = [](const CVirtualPlayer& player, std::uint32_t id) {
        const ShipProfile* profile = player.FindShipProfile(id);
        return profile != nullptr ? profile->Hp : 1;
    };
    // Step 1: the enemies in range of an own ship, weighed by the ships that
    // list them; a ship the others have found weighs most.
    std::vector<Estimate> estimates;
    // Maps (side, enemy) to its index in estimates, so several own ships listing one enemy add to
    // a single weight.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> listed;
    for (CShip* s : ships) {
        if (s->IsSinking()) continue;
        for (const auto& [playerId, owned] : game.GetPlayers()) {
            CVirtualPlayer& player = *owned;
            if (!IsUsableSide(player, unit.GetId()) || player.IsTeamMate() ||
                !HasPlan(player.GetUnitId(), s->GetShipId()))
                continue;
            const PlanRecord& record = GetPlan(player.GetUnitId(), s->GetShipId());
            // Each own ship contributes the weight its plan facts and ability to act give, once
            // per enemy its plan lists.
            const std::int32_t weight = RangeWeight(ReadFacts(record), s->CanAct());
            for (const auto& [enemyId, count] : record.TargetCandidates) {
                const CVirtualBoard* board = player.GetBoard(enemyId);
                if (board == nullptr || player.IsShipSunk(enemyId) || board->GetCandidates().empty())
                    continue;
                auto [it, fresh] =
                    listed.emplace(std::make_pair(player.GetUnitId(), enemyId), estimates.size());
                if (fresh) estimates.push_back({&player, enemyId, board, 0, hpOf(player, enemyId)});
                estimates[it->second].weight += weight;
            }
        }
    }
    // Step 2: no enemy in range of an own ship; aim at every enemy the
    // virtual game places somewhere.
    const bool aiming = estimates.empty();
    // DecisionKind 12 marks aiming at enemies out of range, and 13 marks enemies in range.
    shared.DecisionKind = aiming ? 12 : 13;
    if (aiming) {
        for (const auto& [playerId, owned] : game.GetPlayers()) {
            CVirtualPlayer& player = *owned;
            if (!IsUsableSide(player, unit.GetId()) || player.IsTeamMate()) continue;
            for (const auto& [id, board] : player.GetShipBoards()) {
                if (player.IsShipSunk(id) || board->GetCandidates().empty()) continue;
                // Aimed enemies all start with the same weight of 5.
                estimates.push_back({&player, id, board.get(), 5, hpOf(player, id)});
            }
        }
    }

    // Scores of each (ship, enemy); the best pairs share the top score.
    std::int64_t bestScore = std::numeric_limits<std::int64_t>::min();
    std::vector<std::pair<CShip*, const Estimate*>> pairs;
    for (CShip* s : ships) {
        if (s->IsSinking()) continue;
        // A ship whose plan kind is between 12 and 15 gets a bonus of 1 on every score.
        const bool rangeKind = shared.Target != nullptr &&
                               HasPlan(shared.Target->GetUnitId(), s->GetShipId()) && PlanOf(*s).Kind >= 12 &&
                               PlanOf(*s).Kind <= 15;
        // A ship using fuel scales its scores by current over maximum fuel. A ship not using fuel
        // scales by 1.
        const double fpRatio = s->IsFpInUse() ? double(s->GetProfile().Fp) / s->GetConfig().Fp : 1.0;
        for (const Estimate& e : estimates) {
            std::int32_t w = e.weight;
            const std::uint32_t total = e.board->GetPossibleCount();
            const double ratio = total == 0 ? 1.0 : double(e.board->GetCandidateCount()) / total;
            // For enemies on fewer than 9 panels, each panel already targeted by at least as many
            // torpedoes as the enemy's Hp divides the weight by 3. Example: weight 9 and two such
            // panels give 1.
            if (e.board->GetCandidateCount() < 9) {
                for (const CVirtualPanel* c : e.board->GetCandidates()) {
                    if (t(c->GetPanel()) >= 1 && static_cast<std::int32_t>(t(c->GetPanel())) >= e.hp) w /= 3;
                }
            }
            const std::uint32_t n = RangeFigure(*e.board, s->GetCurrentPanel());
            // A range figure below 2 zeroes the weight. Otherwise the weight is divided by half
            // the figure. Example: figure 7 divides by 3.
            w = n < 2 ? 0 : w / static_cast<std::int32_t>(n / 2);
            // Example: weight 6, fuel ratio 0.5 and panel ratio 0.5 give 1.5, which rounds to 2,
            // plus 1 for a range-kind ship.
            const std::int64_t score = std::llround(w * fpRatio * ratio) + (rangeKind ? 1 : 0);
            // A higher score drops the earlier pairs. Every pair equal to the top is kept.
            if (score > bestScore) {
                bestScore = score;
                pairs.clear();
            }
            if (score == bestScore) pairs.emplace_back(s, &e);
        }
    }

    // A panel of a best pair the ship can strike: next to it, or by a
    // torpedo it can fire; not one the running torpedoes already settle.
    auto strikable = [&](const CShip& s, const Estimate& e, const CPanel* p) {
        const CPanel* from = s.GetCurrentPanel();
        if (p == from) return false;
        if (from->GetDistance(*p) >= 2 && !CanFireTorpedo(unit, s.GetShipId())) return false;
        return !(t(p) >= 1 && static_cast<std::int32_t>(t(p)) >= e.hp);
    };

    CShip* chosenShip = nullptr;
    const CPanel* chosenPanel = nullptr;
    const CVirtualBoard* chosenEnemy = nullptr;
    std::vector<const CVirtualBoard*> candidates;
    // Every estimated board is passed to RefineRangeTarget for shared-panel checks.
    for (const Estimate& e : estimates) candidates.push_back(e.board);

    if (aiming) {
        struct Triple {
            CShip* ship = nullptr;
            const Estimate* e = nullptr;
            const CPanel* panel = nullptr;
            std::int64_t word = 0;
            std::int64_t half = 0;
            std::int64_t value = 0;
            std::int64_t figure = 0;
            bool flagship = false;
        };
        const Figures figures = ReadFigures();
        const bool hasResults = !GetLog().empty();
        // Clamps 64-bit differences into 32 bits so CompareRangeKeys sees the right sign.
        auto key = [](std::int64_t v) {
            return static_cast<std::int32_t>(std::clamp<std::int64_t>(
                v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        };
        // Each key is positive when n is better: a higher word, value or figure, or a smaller
        // half. At strength below 1 or level 4, distance leads. Otherwise a non-flagship beats a
        // flagship. A narrowed enemy with both words 0 leads on value. Without results the farther
        // panel leads. Level 0 and the other levels order figure, word and distance differently.
        auto replaces = [&](const Triple& n, const Triple& c) {
            const std::int32_t kp = key(n.word - c.word);
            const std::int32_t kd = key(c.half - n.half);
            const std::int32_t kv = key(n.value - c.value);
            const std::int32_t kf = key(n.figure - c.figure);
            if (figures.Strength < 1 || figures.Level == 4) return CompareRangeKeys(kd, kv, kf, kp);
            if (n.flagship != c.flagship) return c.flagship;
            const std::uint32_t x = n.e->board->GetCandidateCount();
            if (x <= 4 * n.e->player->CountShipsAfloat() && n.word == 0 && c.word == 0)
                return CompareRangeKeys(kv, kd, kp, kf);
            if (!hasResults) return CompareRangeKeys(key(-std::int64_t(kd)), kp, kf, 0);
            if (figures.Level == 0) return CompareRangeKeys(kf, kp, kd, 0);
            return CompareRangeKeys(kf, kd, kp, 0);
        };
        Triple best;
        for (const auto& [s, e] : pairs) {
            const std::uint32_t side = e->player->GetUnitId();
            const std::int64_t word =
                HasPlan(side, s->GetShipId()) ? ReadFacts(GetPlan(side, s->GetShipId())).StateWord : 0;
            for (const CVirtualPanel* c : e->board->GetCandidates()) {
                const CPanel* p = c->GetPanel();
                if (!strikable(*s, *e, p)) continue;
                const std::uint32_t m = s->GetCurrentPanel()->GetDistance(*p);
                Triple n;
                n.ship = s;
                n.e = e;
                n.panel = p;
                n.word = word;
                // Adjacent panels get the largest half, so they rank last when distance leads.
                // Example: distance 5 gives a half of 2.
                n.half = m <= 1 ? std::numeric_limits<std::int64_t>::max() : m / 2;
                n.value = c->GetFlag();
                n.figure = e->board->GetScore(p, 1);
                n.flagship = unit.IsFlagship(s->GetShipId());
                // Ties that CompareRangeKeys cannot break are settled by a coin flip.
                if (best.ship == nullptr || replaces(n, best)) best = n;
            }
        }
        // The fallback draws from every strikable panel of every ship able to fire. Its triples
        // carry only ship, enemy and panel.
        if (best.ship == nullptr) {
            // No best pair to aim from: any ship that can fire, at any panel
            // where an enemy may be.
            std::vector<Triple> all;
            for (CShip* s : ships) {
                if (s->IsSinking() || !CanFireTorpedo(unit, s->GetShipId())) continue;
                for (const Estimate& e : estimates) {
                    for (const CVirtualPanel* c : e.board->GetCandidates()) {
                        if (strikable(*s, e, c->GetPanel())) all.push_back({s, &e, c->GetPanel()});
                    }
                }
            }
            if (!all.empty()) best = Draw(all);
        }
        if (best.ship != nullptr) {
            chosenShip = best.ship;
            chosenPanel = best.panel;
            chosenEnemy = best.e->board;
            const std::uint32_t distance = chosenShip->GetCurrentPanel()->GetDistance(*chosenPanel);
            // Enemies on fewer than 9 panels read the "narrow" column, all others the "uncertain"
            // one.
            const std::wstring outcome = chosenEnemy->GetCandidateCount() < 9 ? L"narrow" : L"uncertain";
            if (TaskRandomChance(RangeRefinementChance(RangeClassOf(distance), outcome))) {
                shared.DecisionKind = 14;
                chosenPanel = RefineRangeTarget(ships, candidates, chosenEnemy, chosenShip, chosenPanel);
            }
        }
    } else {
        // Step 3: the nearest panel a best pair can strike, not already
        // under torpedoes; a flagship pair ranks lower unless it stays hidden.
        constexpr std::uint32_t NoClass = 0xFFFFFFFFu;
        // Class 1 is a panel already targeted within distance 3 and class 4 one farther out.
        // Untargeted panels get 2 if nearer, 3 or 5 at the same distance, and no class if farther.
        std::uint32_t bestClass = NoClass;
        std::uint32_t bestM = 0;
        std::int32_t bestValue = std::numeric_limits<std::int32_t>::min();
        for (const auto& [s, e] : pairs) {
            const CPanel* from = s->GetCurrentPanel();
            for (const CVirtualPanel* c : e->board->GetCandidates()) {
                const CPanel* p = c->GetPanel();
                if (!strikable(*s, *e, p)) continue;
                const std::uint32_t m = from->GetDistance(*p);
                // Before any choice, mm equals m, so the first panel compares with its own
                // distance.
                const std::uint32_t mm = chosenPanel == nullptr ? m : bestM;
                std::uint32_t cls = NoClass;
                if (t(p) == 0) {
                    if (m < mm)
                        cls = 2;
                    else if (m == mm && c->GetFlag() > bestValue)
                        cls = 3;
                    else if (m == mm && c->GetFlag() == bestValue)
                        cls = TaskRandomCoin() ? 3 : 5;
                } else {
                    cls = m <= 3 ? 1 : 4;
                }
                // A pair without a class stays without one: a flagship is
                // never sent after a panel farther than the best.
                if (cls != NoClass && unit.IsFlagship(s->GetShipId())) {
                    // A flagship drops 2 classes lower in priority, and gets 1 back if it is
                    // hidden on its panel.
                    cls += 2;
                    if (IsHiddenOnPanel(*s)) cls -= 1;
                }
                // The first strikable panel is always taken, even without a class. A lower class
                // replaces it, and an equal class replaces it half the time.
                if (chosenPanel == nullptr || cls < bestClass ||
                    (cls == bestClass && TaskRandomUInt(0, 99) < 50)) {
                    chosenShip = s;
                    chosenPanel = p;
                    chosenEnemy = e->board;
                    bestClass = cls;
                    bestM = m;
                    bestValue = c->GetFlag();
                }
            }
        }
        if (chosenShip != nullptr) {
            const std::uint32_t distance = chosenShip->GetCurrentPanel()->GetDistance(*chosenPanel);
            // The "hit" column gives 5 percent at short and medium range and 30 percent at long
            // range.
            if (TaskRandomUInt(0, 99) < RangeRefinementChance(RangeClassOf(distance), L"hit")) {
                shared.DecisionKind = 14;
                chosenPanel = RefineRangeTarget(ships, candidates, chosenEnemy, chosenShip, chosenPanel);
            }
        }
    }
    if (chosenShip == nullptr) {
        Reconsider(ships);
        return;
    }

    // Distance is measured again because refinement may have changed the ship and the panel.
    const std::uint32_t finalDistance = chosenShip->GetCurrentPanel()->GetDistance(*chosenPanel);
    // A panel at distance below 2 is attacked directly when fewer than 3 torpedoes are out and the
    // ship can attack. If that command fails, a torpedo is tried instead.
    if (finalDistance < 2 && unit.CountTorpedoes() < 3 && chosenShip->CanExecute(CommandAttack, 1)) {
        if (CommandAttackAt(*chosenShip, chosenPanel)) return;
    }
    // When the torpedo command fails too, the turn falls back to Reconsider.
    if (!CommandTorpedo(*chosenShip, chosenPanel)) Reconsider(ships);
}

} // namespace Marevane::ComputerAI
