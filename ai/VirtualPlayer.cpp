/*
 * Keeps what the computer knows about one side of the game, the one named by m_unitId, as
 * inference boards per ship: a main, a second and a torpedo board for each ship id, plus one
 * side-wide secondary board that tracks no ship. SetUp builds the boards from the first action of
 * a result message and must come first. Refresh hands each main board the newest profile and
 * resets every board. SortBoards ranks the boards of ships still afloat, and the least, median and
 * least-located queries read that ranking. AssessShip fills one AssessmentRecord for a ship of the
 * computer's own unit measured against these boards, using ConsiderApproach and
 * TakesApproachTarget to choose a ship to move towards.
 */
#include "ai/VirtualPlayer.h"
#include "ai/ShipChecks.h"

#include "ai/DirectionOrder.h"
#include "model/Board.h"
#include "model/Errors.h"
#include "model/Panel.h"
#include "model/Ship.h"
#include "model/Unit.h"

#include <algorithm>
#include <stdexcept>

namespace Marevane::ComputerAI {

namespace {

// The first, second and third status words of a profile.
bool IsSunkWord(const ShipProfile& p)
{
    // Reads Condition; IsSinkingIn further down tests Status instead.
    return p.Condition == ShipStatusSinking;
}

// A cost of 0 pays for nothing; a type without fuel pays any other cost.
bool CanPay(const ShipProfile& p, std::uint32_t cost)
{
    // Example: Config.Fp 10, Fp 3, cost 5 gives false; Config.Fp 0 with cost 5 gives true.
    return cost != 0 && (p.Config.Fp == 0 || cost <= p.Fp);
}

const ShipProfile& Tracked(const CVirtualBoard& board)
{
    const ShipProfile* profile = board.GetTrackedProfile();
    // Every side-level count that goes through this stops with logic_error on a board given no
    // profile.
    if (profile == nullptr) throw std::logic_error("The board tracks no ship.");
    return *profile;
}

std::uint32_t HitPointsOf(const ShipProfile& p)
{
    // Clamps negative hit points to 0 so unsigned sums and comparisons cannot wrap; Hp -2 counts
    // as 0.
    return p.Hp > 0 ? static_cast<std::uint32_t>(p.Hp) : 0;
}

bool IsNextTo(const CPanel* a, const CPanel* b)
{
    // True when b is one of a's compass neighbours; a must not be null. The n != a test skips a
    // panel that reports itself as its own neighbour.
    for (Direction d : CompassDirections()) {
        const CPanel* n = a->GetNeighbor(d);
        if (n == b && n != a) return true;
    }
    return false;
}

} // namespace

// Neither pointer is owned. ownUnit may be null, and most queries check for that; a null map makes
// MakeBoard throw.
CVirtualPlayer::CVirtualPlayer(std::uint32_t unitId, CUnit* ownUnit, CBoard* map)
    : m_ownUnit(ownUnit), m_map(map), m_unitId(unitId)
{
}

CVirtualPlayer::~CVirtualPlayer() = default;

// --- lifecycle ---------------------------------------------------------------

void CVirtualPlayer::SetUp(const ResultMessage& record)
{
    // The side's profile is replaced only when the record lists the side; otherwise the earlier
    // one stays.
    if (const UnitProfile* profile = FindSideProfile(record)) m_profile = profile;
    // SetUp needs at least one action, and the side's ship list in the first action; without
    // either it throws out_of_range.
    if (record.Actions.empty()) throw std::out_of_range(MissingKeyText);
    const auto side = record.Actions.front().Ships.find(m_unitId);
    if (side == record.Actions.front().Ships.end()) throw std::out_of_range(MissingKeyText);
    for (const ShipProfile& p : side->second) {
        // Ships with id 0 or no type get no boards at all.
        if (p.ShipId == 0 || p.Type == ShipTypeNone) continue;
        // All three boards are given the address of the same profile inside the record.
        m_shipBoards[p.ShipId] = MakeBoard(&p);
        m_secondBoards[p.ShipId] = MakeBoard(&p);
        m_torpedoBoards[p.ShipId] = MakeBoard(&p);
    }
    if (m_ownUnit != nullptr) {
        // Gives every own ship a blank record, so GetAssessment finds it later.
        for (const auto& entry : m_ownUnit->GetShips())
            m_assessments.emplace(entry.first, AssessmentRecord{});
    }
    // The secondary board is made with no tracked profile.
    m_secondaryBoard = MakeBoard(nullptr);
    // Reserved so SortBoards can fill the vector without reallocating.
    m_sortedBoards.reserve(m_shipBoards.size());
}

void CVirtualPlayer::Refresh(const ResultMessage& record)
{
    if (const UnitProfile* profile = FindSideProfile(record)) m_profile = profile;
    if (!record.Actions.empty()) {
        // Unlike SetUp, Refresh reads the last action rather than the first.
        const auto& ships = record.Actions.back().Ships;
        const auto side = ships.find(m_unitId);
        if (side != ships.end()) {
            for (const ShipProfile& p : side->second) {
                // Such profiles got no board at set-up; looking them up would
                // end every decision.
                if (p.ShipId == 0 || p.Type == ShipTypeNone) continue;
                // Only the main board gets the new profile; the second and torpedo boards keep the
                // one they got at set-up.
                GetBoard(p.ShipId)->SetTrackedProfile(&p);
            }
        }
    }
    // Checked after the profile loop: this is the test that SetUp has run.
    if (!m_secondaryBoard) throw std::logic_error("The player has not been set up.");
    // Each refresh clears the secondary board's flag and resets all three boards of every ship.
    m_secondaryBoard->ClearFlag();
    for (const auto& entry : m_shipBoards) {
        entry.second->Reset();
        GetSecondBoard(entry.first)->Reset();
        GetTorpedoBoard(entry.first)->Reset();
    }
}

void CVirtualPlayer::TakeInRecords(const RecordList& recent)
{
    if (recent.empty()) return;
    // Any non-empty list is enough; the records themselves are not read, and every main board
    // marks its own mines.
    for (const auto& entry : m_shipBoards) entry.second->MarkOwnMines();
}

void CVirtualPlayer::UpdateFromLog(const RecordList&) {}

void CVirtualPlayer::SortBoards()
{
    // Rebuilt from scratch on each call, leaving out the boards whose tracked profile is sinking.
    m_sortedBoards.clear();
    for (const auto& entry : m_shipBoards) {
        if (!IsSunkWord(Tracked(*entry.second))) m_sortedBoards.push_back(entry.second.get());
    }
    const bool ownSide = IsOwnSide();
    std::sort(m_sortedBoards.begin(), m_sortedBoards.end(),
              [&](const CVirtualBoard* a, const CVirtualBoard* b) {
                  const std::uint32_t ca = a->GetCandidateCount();
                  const std::uint32_t cb = b->GetCandidateCount();
                  // Fewest candidates first; for example, counts 3, 1, 3 sort with the 1 at the
                  // front.
                  if (ca != cb) return ca < cb;
                  if (ownSide) {
                      // On a tie on the computer's own side, the ship with more fuel comes first.
                      // OwnShip throws if the id is not in the own unit.
                      return OwnShip(a->GetTrackedShipId()).GetProfile().Fp >
                             OwnShip(b->GetTrackedShipId()).GetProfile().Fp;
                  }
                  // On a tie on another side, active ships come before inactive ones.
                  return a->IsTrackedShipActive() && !b->IsTrackedShipActive();
              });
}

void CVirtualPlayer::AssessShip(CShip* ownShip, const CVirtualBoard& board, const CInferenceTable& table)
{
    // A null ship throws before anything is read.
    if (ownShip == nullptr) throw std::invalid_argument("No ship to assess.");
    // Throws out_of_range for a ship that was not in the own unit when SetUp ran.
    AssessmentRecord& record = GetAssessment(ownShip->GetShipId());
    const ShipProfile& p = ownShip->GetProfile();
    const CPanel* panel = ownShip->GetCurrentPanel();
    const std::int32_t mode = OwnMode();

    // 1. Identity and state.
    record = AssessmentRecord{};
    record.OwnUnitId = OwnUnitId();
    record.ShipId = p.ShipId;
    record.ShipType = p.Type;
    record.SideId = m_unitId;
    record.PanelType = panel != nullptr ? panel->GetType() : PanelUnknown;
    record.HitPoints = p.Hp;
    // Damage is full minus current hit points; for example, 10 full and 7 left give 3.
    record.Damage = static_cast<std::int32_t>(p.Config.Hp) - p.Hp;
    record.Fuel = p.Fp;
    record.CandidateCount = board.GetCandidateCount();
    record.PossibleCount = board.GetPossibleCount();
    // Stays 0 until SetUp has made the secondary board.
    record.PositiveNeighbors = m_secondaryBoard ? m_secondaryBoard->CountPositiveNeighbors(panel) : 0;
    record.BestScoreNear = GetBestScoreNear(*ownShip);
    record.HasScoreNear = record.BestScoreNear != 0;

    // 2. Flags of the ship.
    record.IsSunk = IsSunk(p);
    const CVirtualPanel* own = board.GetVirtualPanel(panel);
    record.IsPositive = own != nullptr && own->GetFlag() > 0;
    const bool stealthed = p.Status == ShipStatusStealth || p.Condition == ShipStatusStealth;
    // Seen needs all four conditions: a positive flag on the ship's own panel, at most 4
    // candidates, stealth in either the status or the condition, and a mode of at least 0.
    record.IsSeen = record.IsPositive && record.CandidateCount <= 4 && stealthed && mode >= 0;
    // For example, a positive panel with 2 candidates is close even when the ship is not seen.
    record.IsClose = (record.IsPositive && record.CandidateCount <= 2) || record.IsSeen;
    record.IsSecondStatus = board.GetTrackedProfile() != nullptr && board.GetTrackedProfile()->LastEvent == 2;
    // A type whose full hit points are 1 never counts as being on its last hit point.
    record.IsLastHitPoint = p.Hp == 1 && p.Config.Hp > 1;
    const bool inAction = !IsShortOfFuel(p);
    // Oilers are never marked able to attack or move here.
    record.CanAttack = p.Type != ShipTypeOiler && inAction && CanPay(p, p.Config.AttackFp);
    record.CanMove = p.Type != ShipTypeOiler && inAction && CanPay(p, p.Config.MoveFp);
    // Summed in 64 bits so two large costs cannot wrap. Example: attack 3 plus move 2 is 5, which
    // Fp 6 pays. A type that uses no fuel can always do both.
    const auto attackAndMove = static_cast<std::uint64_t>(p.Config.AttackFp) + p.Config.MoveFp;
    record.CanAttackAndMove = p.Config.Fp == 0 || attackAndMove <= p.Fp;
    // Refuelling needs a fuel-using type that can refuel, with fuel left, not short of fuel and
    // not sunk.
    record.CanRefuelOthers = p.Config.CanRefuel && p.Config.Fp != 0 && p.Fp != 0 && inAction && !IsSunk(p);
    const auto refuelAndMove = static_cast<std::uint64_t>(p.Config.RefuelFp) + p.Config.MoveFp;
    record.CanRefuelAndMove = record.CanRefuelOthers && refuelAndMove <= p.Fp;

    // 3. The side's ships against this one.
    std::uint32_t fewest = CVirtualBoard::NoCost;
    // Walks every main board, sunk ships included; a board with no profile makes Tracked throw.
    for (const auto& [shipId, b] : m_shipBoards) {
        const CVirtualBoard& target = *b;
        const ShipProfile& t = Tracked(target);
        const std::uint32_t candidates = target.GetCandidateCount();
        const double ratio = target.GetCandidateRatio();
        record.TargetRatios[shipId] = ratio;

        const std::uint32_t overlap = CountOverlap(board, shipId);
        record.TargetOverlaps[shipId] = overlap;
        // MinOverlap keeps the smallest overlap that is not zero, and 0 means none has been seen
        // yet. Overlaps 0, 5 and 3 leave 3.
        if (overlap != 0 && (record.MinOverlap == 0 || overlap < record.MinOverlap))
            record.MinOverlap = overlap;
        if (candidates < fewest) {
            fewest = candidates;
            record.FewestRatio = ratio;
        }

        const bool adjacent = record.CanAttack && IsTargetAdjacent(target, *ownShip);
        if (adjacent) {
            record.HasAdjacentTarget = true;
            // BestScoreNear is the highest score of this same call over all boards, so only a
            // board that reaches it is taken. A later board that ties replaces an earlier one.
            if (target.GetBestScoreAround(panel, target.GetTrackedShipStatus()) >= record.BestScoreNear) {
                record.AttackTarget = shipId;
                record.AttackRatio = ratio;
            }
        }

        const std::uint32_t positives = target.CountPositiveNeighbors(panel);
        // A close target has 1 or 2 positive neighbours around the ship and fewer than 3
        // candidates.
        if (positives >= 1 && positives <= 2 && candidates < 3) {
            ++record.CloseCount;
            record.HasCloseTarget = true;
            if (ShouldAttack(*ownShip, shipId)) record.IsAttackAdvised = true;
            bool take = record.PrimaryTarget == 0;
            if (!take) {
                // Example with a current primary of 5 hit points: a target with 3 hit points and
                // ratio 0.6 is taken. An equal target with one candidate and damage is also taken.
                // Any other target needs a higher ratio.
                const std::uint32_t primaryHp = HitPointsOf(Tracked(*GetBoard(record.PrimaryTarget)));
                take =
                    (HitPointsOf(t) < primaryHp && ratio > 0.5) ||
                    (HitPointsOf(t) == primaryHp && candidates == 1 && target.GetTrackedShipDamage() != 0) ||
                    ratio > record.PrimaryRatio;
            }
            if (take) {
                record.PrimaryTarget = shipId;
                record.PrimaryRatio = ratio;
            }
        }

        bool approach = true;
        // Adjacent targets with 1 to 8 candidates are put in range. They are approached only when
        // seen, out of action, sinking or an oiler.
        if (adjacent && candidates >= 1 && candidates <= 8) {
            record.IsInRange = true;
            record.TargetHitPoints[shipId] = HitPointsOf(t);
            record.TargetCandidates[shipId] = candidates;
            approach = record.IsSeen || target.IsTrackedShipOutOfAction() || IsSunkWord(t) ||
                       t.Type == ShipTypeOiler;
        }
        // Once any board so far has given a close target, no later board in map order is
        // considered for an approach.
        if (approach && !record.HasCloseTarget && record.CanAttackAndMove) {
            ConsiderApproach(record, *ownShip, board, shipId, target, table);
        }
    }

    // 4. Fuel of the rest of the fleet and of the ships next to this one.
    std::uint64_t fleetFp = 0;
    // Fuel is summed in 64 bits, over other ships only, leaving out the assessed ship and sunk
    // ones.
    std::uint64_t fleetMax = 0;
    std::uint64_t nearFp = 0;
    std::uint64_t nearMax = 0;
    bool nearNeedsFuel = false;
    if (m_ownUnit != nullptr) {
        for (const auto& [id, other] : m_ownUnit->GetShips()) {
            if (other == ownShip || IsSunk(other->GetProfile())) continue;
            const ShipProfile& o = other->GetProfile();
            fleetFp += o.Fp;
            fleetMax += o.Config.Fp;
            // Neighbours are counted only when the ship stands on a panel, since IsNextTo reads
            // its first panel.
            if (panel != nullptr && IsNextTo(panel, other->GetCurrentPanel())) {
                nearFp += o.Fp;
                nearMax += o.Config.Fp;
                if (o.Fp < o.Config.Fp) nearNeedsFuel = true;
            }
        }
    }
    // A fleet with no fuel-using ships counts as full. Example: 40 of 100 gives 0.4, and the
    // inclusive test below calls that low.
    record.FleetFuelRatio =
        fleetMax == 0 ? 1.0 : static_cast<double>(fleetFp) / static_cast<double>(fleetMax);
    // Ships that use no fuel are never low on it.
    record.IsFleetFuelLow =
        fleetMax != 0 && static_cast<double>(fleetFp) <= 0.4 * static_cast<double>(fleetMax);
    // nearNeedsFuel implies a neighbour with full fuel above 0, so nearMax below is never 0 when
    // this is true.
    record.HasRefuelNeighbor = record.CanRefuelOthers && nearNeedsFuel;
    record.IsNeighborFuelLow =
        record.HasRefuelNeighbor && static_cast<double>(nearFp) <= 0.4 * static_cast<double>(nearMax);
}

void CVirtualPlayer::ConsiderApproach(AssessmentRecord& record, const CShip& ownShip,
                                      const CVirtualBoard& given, std::uint32_t shipId,
                                      const CVirtualBoard& board, const CInferenceTable& table) const
{
    const CPanel* from = ownShip.GetCurrentPanel();
    const std::uint32_t range = ownShip.GetMoveRange();
    const std::uint32_t status = ownShip.GetProfile().Status;
    // Plans a move on the target's board from the ship's panel, within its move range.
    const auto [a, cost] = board.PlanApproach(given, from, range, status, OwnMode() >= 0);
    // Nothing is recorded when there is no panel to reach or the ship would stay where it is.
    if (a == nullptr || a == from) return;
    // A panel held by another own ship is skipped, and its cost is not recorded either.
    if (m_ownUnit != nullptr && m_ownUnit->IsPanelOccupied(a, &ownShip)) return;
    // The cost is kept for every reachable target, even one that is not chosen.
    record.ApproachCosts[shipId] = cost;
    if (!TakesApproachTarget(record, ownShip, shipId, board, a, cost, table)) return;
    record.ApproachTarget = shipId;
    record.ApproachCandidates = board.GetCandidateCount();
    record.ApproachPanel = a;
    record.ApproachCost = cost;
    record.ApproachMoves = board.GetMoveCount(from, a);
}

bool CVirtualPlayer::TakesApproachTarget(const AssessmentRecord& record, const CShip& ownShip,
                                         std::uint32_t shipId, const CVirtualBoard& board,
                                         const CPanel* panel, std::uint32_t cost,
                                         const CInferenceTable& table) const
{
    // The candidate is taken outright while the current choice has type 0.
    if (FindShipType(record.ApproachTarget) == 0) return true;
    const std::uint32_t c = record.ApproachTarget;
    const ShipProfile& t = Tracked(board);
    // Profile of the current choice, which the candidate must beat.
    const ShipProfile& stored = Tracked(*GetBoard(c));
    const std::uint32_t ownId = ownShip.GetShipId();
    const std::uint32_t candidates = board.GetCandidateCount();
    const bool tOutOfAction = board.IsTrackedShipOutOfAction();
    // Compares raw hit points. A target out of action never counts as weaker here.
    const bool stronger = IsOwnShipStronger(ownId, shipId) && !tOutOfAction;

    // When the own ship is stronger, fewer candidates win, then the lower cost. On equal cost, a
    // damaged target with no more hit points wins, or any damaged target while the own ship is
    // stealthed. Example: 2 against 2 candidates, cost 4 against 4, undamaged, 3 hit points
    // against 5: taken.
    if (stronger && candidates <= record.ApproachCandidates) {
        if (candidates < record.ApproachCandidates) return true;
        if (cost < record.ApproachCost) return true;
        if (cost > record.ApproachCost) return false;
        if (board.GetTrackedShipDamage() != 0 &&
            (HitPointsOf(t) <= HitPointsOf(stored) || ownShip.IsStealthed())) {
            return true;
        }
        return HitPointsOf(t) < HitPointsOf(stored) && candidates <= 2;
    }

    // Outside the stronger case, a target that is in action and can still act is never taken.
    if (!tOutOfAction && board.CanTrackedShipAct()) return false;
    // A side the assessment counts with ships that can attack is not worth
    // a detour towards a ship near others of its own.
    const InferenceRecord& side = table.GetRecord(m_unitId);
    // Counts this side's ships near the planned destination panel.
    if (CountNearShips(panel) != 1 && side.AttackShips != 0) return false;
    // Keeps the current choice when the own ship outmatches it and it is active but unable to act.
    if (IsOwnShipStronger(ownId, c) && IsShipActive(c) && !CanShipAct(c)) return false;
    if (HitPointsOf(t) < HitPointsOf(stored)) return true;
    // On equal hit points, a ship that can still strike back is taken while
    // the side has no more attack ships than the computer's own sides.
    if (HitPointsOf(t) == HitPointsOf(stored) && t.WeaponStock > 0 &&
        side.AttackShips <= table.GetAllies().AttackShips) {
        return true;
    }
    return t.Config.CanRefuel && !stored.Config.CanRefuel;
}

// --- fields ------------------------------------------------------------------

AssessmentRecord& CVirtualPlayer::GetAssessment(std::uint32_t ownShipId)
{
    // Throws for ships that were not in the own unit at SetUp.
    auto it = m_assessments.find(ownShipId);
    if (it == m_assessments.end()) throw std::out_of_range(MissingKeyText);
    return it->second;
}

const AssessmentRecord& CVirtualPlayer::GetAssessment(std::uint32_t ownShipId) const
{
    auto it = m_assessments.find(ownShipId);
    if (it == m_assessments.end()) throw std::out_of_range(MissingKeyText);
    return it->second;
}

// --- side-level queries --------------------------------------------------------

std::uint32_t CVirtualPlayer::CountShipsAfloat() const
{
    std::uint32_t n = 0;
    for (const auto& entry : m_shipBoards) {
        if (!IsSunkWord(Tracked(*entry.second))) ++n;
    }
    return n;
}

bool CVirtualPlayer::IsAlive() const
{
    // A side that resigned or timed out counts as dead whatever ships it has left.
    if (m_profile != nullptr && (m_profile->IsResigned || m_profile->IsTimedOut)) return false;
    return CountShipsAfloat() != 0;
}

std::uint32_t CVirtualPlayer::GetHitPointSum() const
{
    // Sums clamped hit points in 32 bits; a dead side gives 0.
    if (!IsAlive()) return 0;
    std::uint32_t sum = 0;
    for (const auto& entry : m_shipBoards) sum += HitPointsOf(Tracked(*entry.second));
    return sum;
}

double CVirtualPlayer::GetHitPointRatio() const
{
    if (!IsAlive()) return 0.0;
    std::uint64_t full = 0;
    for (const auto& entry : m_shipBoards) full += Tracked(*entry.second).Config.Hp;
    // Ships without hit points would give NaN, which no sort can order.
    if (full == 0) return 0.0;
    // Example: 6 and 0 hit points out of 10 and 10 give 0.3.
    return static_cast<double>(GetHitPointSum()) / static_cast<double>(full);
}

std::uint32_t CVirtualPlayer::CountShipsAfloatIn(const ResultMessage& record) const
{
    // Counts every listed profile in the last action, including ships with id 0, which have no
    // boards; throws like SetUp on a missing action or side.
    if (record.Actions.empty()) throw std::out_of_range(MissingKeyText);
    const auto& ships = record.Actions.back().Ships;
    const auto side = ships.find(m_unitId);
    if (side == ships.end()) throw std::out_of_range(MissingKeyText);
    return static_cast<std::uint32_t>(std::count_if(side->second.begin(), side->second.end(),
                                                    [](const ShipProfile& p) { return !IsSunkWord(p); }));
}

std::uint32_t CVirtualPlayer::CountAbleShips() const
{
    std::uint32_t n = 0;
    for (const auto& entry : m_shipBoards) {
        if (entry.second->CanTrackedShipAct()) ++n;
    }
    return n;
}

std::uint32_t CVirtualPlayer::CountHiddenShips() const
{
    std::uint32_t n = 0;
    for (const auto& entry : m_shipBoards) {
        const CVirtualBoard& b = *entry.second;
        // Counts a ship only when it is active, not sunk and hidden, all at once.
        if (b.IsTrackedShipActive() && !b.IsTrackedShipSunk() && b.IsTrackedShipHidden()) ++n;
    }
    return n;
}

bool CVirtualPlayer::HasActiveShip() const
{
    return std::any_of(m_shipBoards.begin(), m_shipBoards.end(), [](const auto& entry) {
        return entry.second->IsTrackedShipActive() && !entry.second->IsTrackedShipSunk();
    });
}

bool CVirtualPlayer::IsTeamMate() const
{
    if (m_profile == nullptr || m_ownUnit == nullptr) return false;
    // A team mate is a side whose host id is among the own unit's team mates; false without a
    // profile or an own unit.
    return m_ownUnit->GetProfile().TeamMates.count(m_profile->HostId) != 0;
}

bool CVirtualPlayer::IsRival() const
{
    // A side with no profile counts as a rival unless it is the own side.
    return !IsOwnSide() && !IsTeamMate();
}

bool CVirtualPlayer::IsFlagshipSunk() const
{
    // Without a flagship id the flagship never counts as sunk.
    if (m_profile == nullptr || m_profile->FlagshipId == 0) return false;
    return GetBoard(m_profile->FlagshipId)->IsTrackedShipSunk();
}

std::uint32_t CVirtualPlayer::GetLeastCandidateCount() const
{
    // Reads the last SortBoards ranking; before any sort, or when every ship is sinking, it gives
    // 0.
    return m_sortedBoards.empty() ? 0 : m_sortedBoards.front()->GetCandidateCount();
}

std::uint32_t CVirtualPlayer::GetMedianCandidateCount() const
{
    const std::size_t n = m_sortedBoards.size();
    if (n == 0) return 0;
    // Lower median: 4 boards read index 1, 5 boards read index 2.
    return m_sortedBoards[n % 2 == 1 ? n / 2 : n / 2 - 1]->GetCandidateCount();
}

CVirtualBoard* CVirtualPlayer::GetLeastLocatedBoard() const
{
    // Scans backwards over the boards that tie for the most candidates and returns the first
    // active one. Example: counts 1, 4, 4 with the last inactive and the middle active give the
    // middle one; if none is active, the last board is returned.
    if (m_sortedBoards.empty()) return nullptr;
    CVirtualBoard* last = m_sortedBoards.back();
    for (auto it = m_sortedBoards.rbegin(); it != m_sortedBoards.rend(); ++it) {
        if ((*it)->GetCandidateCount() != last->GetCandidateCount()) break;
        if ((*it)->IsTrackedShipActive()) return *it;
    }
    return last;
}

std::uint32_t CVirtualPlayer::CountNearShips(const CPanel* panel) const
{
    std::uint32_t n = 0;
    for (const auto& entry : m_shipBoards) {
        const CVirtualBoard& b = *entry.second;
        // A ship is near when it is not sunk, has fewer than 9 candidates and has at least one
        // positive neighbour around the panel.
        if (!b.IsTrackedShipSunk() && b.GetCandidateCount() < 9 && b.CountPositiveNeighbors(panel) >= 1) ++n;
    }
    return n;
}

std::vector<CVirtualBoard*> CVirtualPlayer::FilterBoards(const BoardPredicate& predicate) const
{
    std::vector<CVirtualBoard*> boards;
    for (const auto& entry : m_shipBoards) {
        // Only main boards are tested, in map order.
        if (predicate(entry.second.get())) boards.push_back(entry.second.get());
    }
    return boards;
}

// --- ship-level queries --------------------------------------------------------

const ShipProfile* CVirtualPlayer::FindShipProfile(std::uint32_t shipId) const
{
    // Unknown ids give null here and ShipTypeNone below instead of throwing.
    auto it = m_shipBoards.find(shipId);
    return it == m_shipBoards.end() ? nullptr : it->second->GetTrackedProfile();
}

std::uint32_t CVirtualPlayer::FindShipType(std::uint32_t shipId) const
{
    auto it = m_shipBoards.find(shipId);
    return it == m_shipBoards.end() ? ShipTypeNone : it->second->GetTrackedShipType();
}

bool CVirtualPlayer::IsShipSunk(std::uint32_t shipId) const
{
    return GetBoard(shipId)->IsTrackedShipSunk();
}

bool CVirtualPlayer::IsShipActive(std::uint32_t shipId) const
{
    return GetBoard(shipId)->IsTrackedShipActive();
}

bool CVirtualPlayer::CanShipAct(std::uint32_t shipId) const
{
    return GetBoard(shipId)->CanTrackedShipAct();
}

ShipStatus CVirtualPlayer::GetShipStatus(std::uint32_t shipId) const
{
    return GetBoard(shipId)->GetTrackedShipStatus();
}

bool CVirtualPlayer::IsShipNear(std::uint32_t shipId, const CPanel* panel) const
{
    const CVirtualBoard* b = GetBoard(shipId);
    return b->GetCandidateCount() < 9 && b->CountPositiveNeighbors(panel) >= 1;
}

bool CVirtualPlayer::IsOwnShipStronger(std::uint32_t ownShipId, std::uint32_t shipId) const
{
    // Compares signed hit points directly; OwnShip throws for an id outside the own unit.
    return OwnShip(ownShipId).GetProfile().Hp > Tracked(*GetBoard(shipId)).Hp;
}

bool CVirtualPlayer::IsOwnShipWeaker(std::uint32_t ownShipId, std::uint32_t shipId) const
{
    return OwnShip(ownShipId).GetProfile().Hp < Tracked(*GetBoard(shipId)).Hp;
}

bool CVirtualPlayer::IsOwnShipEqual(std::uint32_t ownShipId, std::uint32_t shipId) const
{
    return !IsOwnShipStronger(ownShipId, shipId) && !IsOwnShipWeaker(ownShipId, shipId);
}

std::uint32_t CVirtualPlayer::CountOverlap(const CVirtualBoard& other, std::uint32_t shipId) const
{
    // Works on copies: the ship's board is spread and mixed into a copy of other. The count left
    // is the overlap, and neither stored board is changed.
    CVirtualBoard spread(*GetBoard(shipId));
    spread.SpreadFlag(0);
    CVirtualBoard mixed(other);
    mixed.MixFlag(spread);
    return mixed.GetCandidateCount();
}

// --- attack queries --------------------------------------------------------------

bool CVirtualPlayer::CanOwnShipAttack(const CShip& ship)
{
    const ShipProfile& p = ship.GetProfile();
    // Needs the ship afloat, not short of fuel, and able to pay a cost above 0.
    return !IsSunk(p) && !IsShortOfFuel(p) && CanPay(p, p.Config.AttackFp);
}

bool CVirtualPlayer::IsTargetAdjacent(const CVirtualBoard& board, const CShip& ship) const
{
    return CanOwnShipAttack(ship) && board.CountPositiveNeighbors(ship.GetCurrentPanel()) >= 1;
}

bool CVirtualPlayer::CanAttackAnyShip(const CShip& ship) const
{
    if (!CanOwnShipAttack(ship)) return false;
    return std::any_of(m_shipBoards.begin(), m_shipBoards.end(),
                       [&](const auto& entry) { return IsTargetAdjacent(*entry.second, ship); });
}

bool CVirtualPlayer::CanAttackLocatedShip(const CShip& ship) const
{
    if (!CanOwnShipAttack(ship)) return false;
    return std::any_of(m_shipBoards.begin(), m_shipBoards.end(), [&](const auto& entry) {
        const CVirtualBoard& b = *entry.second;
        // Any main board scoring above 1 around the ship's panel counts as a located ship.
        return b.GetBestScoreAround(ship.GetCurrentPanel(), b.GetTrackedShipStatus()) > 1;
    });
}

bool CVirtualPlayer::CanAnyShipAttackLocatedShip() const
{
    if (m_ownUnit == nullptr) return false;
    const auto& ships = m_ownUnit->GetShips();
    return std::any_of(ships.begin(), ships.end(),
                       [&](const auto& entry) { return CanAttackLocatedShip(*entry.second); });
}

bool CVirtualPlayer::ShouldAttack(const CShip& ship, std::uint32_t shipId) const
{
    // Attacking the own side is never advised.
    if (!CanOwnShipAttack(ship) || IsOwnSide()) return false;
    const CVirtualBoard& b = *GetBoard(shipId);
    if (b.IsTrackedShipSunk()) return false;
    // A target out of action is advised without checking adjacency or fuel.
    if (b.IsTrackedShipOutOfAction()) return true;
    const ShipProfile& own = ship.GetProfile();
    const ShipProfile& t = Tracked(b);
    // A type that uses no fuel can pay for any number of attacks.
    const bool affordable =
        own.Config.Fp == 0 || static_cast<std::uint64_t>(own.Config.AttackFp) * HitPointsOf(t) <= own.Fp;
    // Example: attack cost 2 against 4 hit points needs 8 fuel. The target must also have no more
    // hit points than the own ship and fewer than 3 candidates.
    if (b.GetCandidateCount() < 3 && t.Hp <= own.Hp && affordable) return IsTargetAdjacent(b, ship);
    return false;
}

std::uint32_t CVirtualPlayer::GetBestAttackScore(std::uint32_t shipId) const
{
    const CVirtualBoard* first = GetBoard(shipId);
    const std::uint32_t candidates = first->GetCandidateCount();
    const CVirtualBoard* chosen =
        (OwnMode() >= 10 && candidates >= 3 && candidates <= 8) ? first : GetSecondBoard(shipId);
    const ShipStatus status = first->GetTrackedShipStatus();
    std::uint32_t best = 0;
    // Without an own unit, the best score is 0.
    if (m_ownUnit == nullptr) return best;
    for (const auto& entry : m_ownUnit->GetShips()) {
        best = std::max(best, chosen->GetBestScoreAround(entry.second->GetCurrentPanel(), status));
    }
    return best;
}

std::uint32_t CVirtualPlayer::GetBestScoreNear(const CShip& ship) const
{
    std::uint32_t best = 0;
    for (const auto& entry : m_shipBoards) {
        const CVirtualBoard& b = *entry.second;
        // Highest score over all main boards around the ship's current panel.
        best = std::max(best, b.GetBestScoreAround(ship.GetCurrentPanel(), b.GetTrackedShipStatus()));
    }
    return best;
}

bool CVirtualPlayer::IsSinkingIn(const ResultMessage& record, std::uint32_t shipId) const
{
    // Reads Status in the last action, not the Condition that IsSunkWord tests.
    const ShipProfile* p = record.FindShipProfileInLastAction(m_unitId, shipId);
    return p != nullptr && p->Status == ShipStatusSinking;
}

// --- orders of sides ---------------------------------------------------------------

bool CVirtualPlayer::CompareRivals(const CVirtualPlayer* a, const CVirtualPlayer* b)
{
    // More hit points first; dead sides sum to 0 and sort last.
    return a->GetHitPointSum() > b->GetHitPointSum();
}

bool CVirtualPlayer::CompareThreats(const CVirtualPlayer* a, const CVirtualPlayer* b)
{
    const bool aSunk = a->IsFlagshipSunk();
    const bool bSunk = b->IsFlagshipSunk();
    // Sides with a sunk flagship go after those without; two sunk sides are equal. Otherwise the
    // higher hit-point ratio comes first.
    if (aSunk || bSunk) return bSunk && !aSunk;
    return a->GetHitPointRatio() > b->GetHitPointRatio();
}

// --- helpers -------------------------------------------------------------------------

CVirtualBoard* CVirtualPlayer::Lookup(const BoardTable& table, std::uint32_t shipId)
{
    auto it = table.find(shipId);
    // A missing id throws out_of_range rather than giving null.
    if (it == table.end()) throw std::out_of_range(MissingKeyText);
    return it->second.get();
}

std::uint32_t CVirtualPlayer::OwnUnitId() const
{
    // NoUnit stands in for the id when there is no own unit.
    return m_ownUnit != nullptr ? m_ownUnit->GetId() : CInferenceTable::NoUnit;
}

std::int32_t CVirtualPlayer::OwnMode() const
{
    // Without an own unit the mode is 0, which still passes every mode >= 0 test.
    return m_ownUnit != nullptr ? m_ownUnit->GetLevel() : 0;
}

bool CVirtualPlayer::IsOwnSide() const
{
    return m_ownUnit != nullptr && m_ownUnit->GetId() == m_unitId;
}

const UnitProfile* CVirtualPlayer::FindSideProfile(const ResultMessage& record) const
{
    for (const UnitProfile& profile : record.Units) {
        // The first profile with the side's id wins.
        if (profile.Id == m_unitId) return &profile;
    }
    return nullptr;
}

std::unique_ptr<CVirtualBoard> CVirtualPlayer::MakeBoard(const ShipProfile* tracked) const
{
    if (m_map == nullptr) throw std::logic_error("The player has no map.");
    // Every board is built over the same map for the own unit's id.
    auto board = std::make_unique<CVirtualBoard>(OwnUnitId(), *m_map);
    board->SetTrackedProfile(tracked);
    return board;
}

const CShip& CVirtualPlayer::OwnShip(std::uint32_t ownShipId) const
{
    // Checked first, so an unknown id throws instead of being dereferenced.
    if (m_ownUnit == nullptr || !m_ownUnit->HasShip(ownShipId)) throw std::out_of_range(MissingKeyText);
    return *m_ownUnit->GetShip(ownShipId);
}

} // namespace Marevane::ComputerAI
