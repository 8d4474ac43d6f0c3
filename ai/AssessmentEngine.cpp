/*
 * Gives each ship of the computer side a plan, made of a kind and a priority, against every live
 * opponent, and queues those plans for the decision step. On a turn's first attempt (RetryCount
 * 0), Run picks a target, has the virtual game assess the sides and ship pairs, reassesses every
 * plan, then fills the shared queue and sets the target and decision kind from its front. On a
 * retry it only reassesses the plans in place, so the queue keeps its earlier entries. Plans live
 * in each virtual player's assessment table, and the queue holds pointers into those tables; a
 * lower priority number comes earlier.
 */
#include "ai/AssessmentEngine.h"
#include "ai/ShipChecks.h"

#include "ai/AISharedData.h"
#include "ai/TaskPool.h"
#include "ai/TaskRandom.h"
#include "ai/VirtualGame.h"
#include "model/Errors.h"
#include "model/Panel.h"
#include "model/ResultManager.h"
#include "model/Score.h"
#include "model/Ship.h"
#include "model/TextUtil.h"
#include "model/Unit.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace Marevane::ComputerAI {

namespace {

// A priority that QueuePlans never multiplies and that caps its saturation, which keeps such plans
// at the back of the queue.
constexpr std::uint32_t Last = 0xFFFFFFFFu;

bool CanLayMineNow(const CShip& ship)
{
    // Needs mines left and a ship afloat, on top of the type's ability.
    return ship.GetConfig().CanLayMine && ship.GetProfile().WeaponStock > 0 && !ship.IsSinking();
}

bool IsOutOfBattle(const CVirtualPlayer& player)
{
    const UnitProfile* profile = player.GetProfile();
    // A player without a profile counts as still in battle.
    return profile != nullptr && (profile->IsResigned || profile->IsTimedOut);
}

// Neither resigned nor timed out, with a ship afloat.
bool IsLive(const CVirtualPlayer& player)
{
    return !IsOutOfBattle(player) && player.CountShipsAfloat() != 0;
}

bool HasNoFlagship(const CVirtualPlayer& player)
{
    const UnitProfile* profile = player.GetProfile();
    // A flagship id of 0 means none was set. A missing profile also counts as having no flagship.
    return profile == nullptr || profile->FlagshipId == 0 || player.IsFlagshipSunk();
}

// 1 to 15 for a candidate ratio of 0 to 1: the better located, the sooner.
std::uint32_t SmallPriority(std::uint32_t from, double ratio)
{
    // For from 1 and ratio 0.5 this gives 1 + 7 = 8; for from 6 and ratio 0.3 it gives 6 + 2 = 8.
    // A ratio below 0, or NaN, clamps to 0 and so yields from itself.
    const double clamped = std::min(1.0, std::max(0.0, ratio));
    return std::min<std::uint32_t>(15, from + static_cast<std::uint32_t>(clamped * (15 - from)));
}

} // namespace

void CAssessmentEngine::Run()
{
    CAISharedData* shared = GetSharedData();
    // Both the shared data and the virtual game are needed on either path.
    if (shared == nullptr || GetVirtualGame() == nullptr) throw std::out_of_range(MissingKeyText);
    if (shared->RetryCount == 0) {
        SelectTarget();
        // The side assessment reads the kind of the decision before.
        GetVirtualGame()->AssessSides(shared->DecisionKind);
        GetVirtualGame()->EvaluateShipPairs();
        AssessFirstPass();
    } else {
        AssessPlans();
    }
}

void CAssessmentEngine::SortOpponents() const
{
    std::vector<CVirtualPlayer*>& opponents = GetOpponents();
    // The game's opponent list is replaced by a copy of the rivals, so every later read sees the
    // threat order.
    opponents = GetVirtualGame()->GetRivals();
    std::sort(opponents.begin(), opponents.end(), CVirtualPlayer::CompareThreats);
}

void CAssessmentEngine::SelectTarget()
{
    SortOpponents();
    const std::vector<CVirtualPlayer*>& opponents = GetOpponents();
    CVirtualPlayer* target = nullptr;
    // A side without team mates whose hit point rate is at least every opponent's takes the top
    // threat. Otherwise the last live opponent in threat order is taken.
    if (!GetUnit()->HasTeamMates() && IsTargetDecided()) {
        target = opponents.front();
    } else {
        target = ChooseTarget();
    }
    GetSharedData()->Target = target;
}

bool CAssessmentEngine::IsTargetDecided() const
{
    const std::vector<CVirtualPlayer*>& opponents = GetOpponents();
    if (opponents.empty()) return false;
    // Ties count as decided: the target is only undecided when some opponent has a strictly higher
    // ratio than the side.
    const double own = GetUnit()->GetHpRate();
    return std::none_of(opponents.begin(), opponents.end(),
                        [own](const CVirtualPlayer* p) { return p->GetHitPointRatio() > own; });
}

CVirtualPlayer* CAssessmentEngine::ChooseTarget() const
{
    const std::vector<CVirtualPlayer*>& opponents = GetOpponents();
    // Walks from the back of the threat order and takes the first live player found. Failing that
    // it takes the front, or null for an empty list.
    for (auto it = opponents.rbegin(); it != opponents.rend(); ++it) {
        if (IsLive(**it)) return *it;
    }
    return opponents.empty() ? nullptr : opponents.front();
}

bool CAssessmentEngine::IsMineChance(std::uint32_t percent) const
{
    CUnit* unit = GetUnit();
    // A side with a negative level never lays mines.
    if (unit->GetLevel() < 0) return false;
    bool layer = false;
    // Any ship of the side that can lay mines enables the chance, not only the ship being
    // assessed.
    for (const auto& [id, ship] : unit->GetShips()) layer = layer || CanLayMineNow(*ship);
    if (!layer) return false;
    // There are 100 equally likely draws, so a percent of 30 passes on 30 of them; values above
    // 100 always pass.
    return TaskRandomUInt(0, 99) < std::min<std::uint32_t>(percent, 100);
}

void CAssessmentEngine::AssessPlans()
{
    CUnit* unit = GetUnit();
    // Refreshed once here, so the tasks never write it at the same time.
    ActionStatistics& stats = unit->GetStatistics();
    stats.Score = CalculateScore(stats);
    // A side with level 0 or above always flees when threatened; a weaker one flees 70 percent of
    // the time.
    const bool strong = unit->GetLevel() >= 0;

    std::vector<std::pair<CShip*, CVirtualPlayer*>> pairs;
    for (CVirtualPlayer* opponent : GetOpponents()) {
        if (opponent == nullptr || !IsLive(*opponent)) continue;
        // Sinking ships are paired as well; their plans take the reinforcement path. Opponents
        // that are not live get no fresh assessment.
        for (const auto& [id, ship] : unit->GetShips()) pairs.emplace_back(ship, opponent);
    }
    // Every task draws from its own engine, seeded in pair order, so a fixed
    // seed replays whatever order the tasks run in.
    std::vector<std::mt19937> engines = MakeTaskEngines(pairs.size());
    // RunTasks returns one slot per task, which holds the exception that task threw, if any.
    const std::vector<std::exception_ptr> failures = RunTasks(pairs.size(), [&](std::size_t i) {
        CTaskRandomScope draws(engines[i]);
        AssessPlan(*pairs[i].first, *pairs[i].second, strong);
    });
    // Only now, with every task done, may a failure end the decision.
    for (const std::exception_ptr& failure : failures) {
        // Only the first failure is rethrown, and the plans that succeeded stay written.
        if (failure) std::rethrow_exception(failure);
    }
}

void CAssessmentEngine::AssessPlan(CShip& ship, CVirtualPlayer& opponent, bool strong)
{
    // The record is keyed by ship id in the opponent's table, and it is stamped with both ids, so
    // queue entries know their side and ship.
    PlanRecord& plan = opponent.GetAssessment(ship.GetShipId());
    plan.SideId = opponent.GetUnitId();
    plan.ShipId = ship.GetShipId();
    if (ship.IsSinking()) {
        AssessSinkingPlan(ship, opponent, plan);
    } else {
        AssessAfloatPlan(ship, opponent, plan, strong);
    }
}

std::uint32_t CAssessmentEngine::GetLatestRound() const
{
    CResultManager* results = GetResultManager();
    // With an empty log, round 1 is assumed.
    if (results == nullptr || results->GetLogCount() == 0) return 1;
    const PlayOrder& order = results->GetLog(1).Order;
    // Round 7 at position 0 or 1 gives 8; at position 2 or later it gives 7.
    return order.Round + (order.Position < 2 ? 1 : 0);
}

void CAssessmentEngine::AssessSinkingPlan(CShip& ship, CVirtualPlayer& opponent, PlanRecord& plan)
{
    CUnit* unit = GetUnit();
    // Kind 23 keeps the priority the record already had.
    if (!unit->CanShipExecuteCommand(ship.GetShipId(), CommandReinforce)) {
        plan.Kind = 23;
        return;
    }
    const std::uint32_t r = GetLatestRound();
    const std::int32_t r1 = GetRuleValue1();
    const std::int32_t r2 = GetRuleValue2();
    const InferenceRecord& summary = GetVirtualGame()->GetInferenceTable().GetRecord(opponent.GetUnitId());
    std::int64_t priority = 0;
    // Worked example: first rule value below 3 and second of 1 gives 123; fuel rate 0.3 adds 3
    // (126); a type without stealth adds 3 (129); round 12 (12 % 5 = 2) adds 7 (136). With
    // FirstKindFlag set, the plan ends at 131.
    if (r1 < 3) {
        plan.Kind = opponent.GetSortedBoards().size() < 3 ? 16 : 17;
        priority = r2 >= 1 ? 123 : 120;
        const double fp = ship.GetFpRate();
        if (fp > 0.8) priority -= 2;
        if (fp < 0.4) priority += 3;
        if (!ship.GetConfig().CanStealth) priority += 3;
        // Rounds 4, 9 and 14 get no bonus, and from round 18 on the priority drops by 10.
        if (r < 18 && r % 5 != 4) {
            priority += 7;
        } else if (r >= 18) {
            priority -= 10;
        }
    } else {
        // Kind 17 needs the second rule value to be at least 5, an opponent without a flagship,
        // and a 60 percent draw.
        plan.Kind = r2 >= 5 && HasNoFlagship(opponent) && TaskRandomChance(60) ? 17 : 18;
        if (summary.FollowUpFlag && summary.FirstKindFlag) {
            // This ends early with priority 0 or 1, so the two flag adjustments below are skipped.
            plan.Priority = unit->HasFlagship() ? 1 : 0;
            return;
        }
        priority = 106 + (r2 >= 1 ? 2 : 0) - (r > 17 ? 3 : 0);
    }
    if (summary.FirstKindFlag) priority -= 5;
    // SecondKindFlag overrides every earlier adjustment.
    if (summary.SecondKindFlag) priority = 3;
    // Clamped at 0 before the unsigned cast, so a negative sum cannot wrap round.
    plan.Priority = static_cast<std::uint32_t>(std::max<std::int64_t>(priority, 0));
}

// The rules are tried in order and the first that matches sets the kind and priority. They read
// the flags and ratios already on the record, which this method does not set.
void CAssessmentEngine::AssessAfloatPlan(CShip& ship, CVirtualPlayer& opponent, PlanRecord& plan, bool strong)
{
    CUnit* unit = GetUnit();
    auto set = [&plan](std::uint32_t kind, std::uint32_t priority) {
        plan.Kind = kind;
        plan.Priority = priority;
    };
    const double fuel = ship.GetFpRate();
    const bool isFlagship = unit->IsFlagship(ship.GetShipId());
    const bool canTorpedo = ship.CanFireTorpedo();
    const bool canMine = CanLayMineNow(ship);
    const bool oilerHelps = GetVirtualGame()->GetInferenceTable().GetSecondFlag();
    (void)opponent;

    // A ship that cannot give any command only waits.
    if (!ship.CanAct()) return set(22, 200);
    // The side's last hope against a ship that knows where it is: away first.
    if (plan.Verdict && plan.IsLastHitPoint && plan.CanMove && (plan.IsClose || plan.IsSeen))
        return set(5, 0);
    // A target next to the ship that is worth the hit.
    if (plan.HasAdjacentTarget && plan.CanAttack && plan.IsAttackAdvised)
        return set(2, SmallPriority(1, plan.AttackRatio));
    // A hit not advised but at a ratio of 0.3 or less ranks from 6, behind any advised hit: a
    // ratio of 0.3 gives 8.
    if (plan.HasAdjacentTarget && plan.CanAttack && plan.AttackRatio <= 0.3)
        return set(2, SmallPriority(6, plan.AttackRatio));
    // The flagship under threat gives way to commands around it.
    if (isFlagship && plan.Verdict && plan.CanMove) return set(24, 0);
    // 30 percent of the time a flagship with a positive outlook takes kind 24 at 130.
    if (isFlagship && plan.IsPositive && TaskRandomChance(30)) return set(24, 130);
    // Under threat without a blow to strike back: escape.
    if (plan.Verdict && plan.CanMove && !(plan.HasAdjacentTarget && plan.CanAttack)) {
        // A weak side that loses the 70 percent draw falls through to the fuel rules.
        if (strong || TaskRandomChance(70)) return set(5, 0);
    }
    // Fuel: stranded ships wait for an oiler; low ones head for one.
    if (ship.IsFpInUse() && !plan.CanMove && fuel < 0.2) return set(21, Last);
    // A ship low on fuel heads for an oiler only when it cannot refuel others and the inference
    // table's second flag is set.
    if (ship.IsFpInUse() && plan.CanMove && fuel < 0.3 && !plan.CanRefuelOthers && oilerHelps)
        return set(7, 110);
    if (plan.CanRefuelOthers && !plan.CanAttack) {
        if (plan.CanRefuelAndMove && (plan.IsFleetFuelLow || plan.IsNeighborFuelLow)) return set(7, 105);
        // A refueller that cannot attack and has nobody to serve waits at the very back.
        return set(21, Last);
    }
    // Mines where a rival ship is close, or around the own flagship.
    if (canMine && plan.HasCloseTarget && IsMineChance(30)) return set(9, 120);
    // The chance is the share not yet located: a FewestRatio of 0.25 gives 75 percent.
    if (canMine && plan.IsInRange && IsMineChance(static_cast<std::uint32_t>((1.0 - plan.FewestRatio) * 100)))
        return set(9, 124);
    // After the 5 percent draw, a ship more than 2 panels from the flagship falls through to the
    // later rules.
    if (canMine && unit->HasFlagship() && !isFlagship && IsMineChance(5)) {
        const CPanel* here = ship.GetCurrentPanel();
        const CPanel* flag = unit->GetFlagship()->GetCurrentPanel();
        if (here != nullptr && flag != nullptr && here->GetDistance(*flag) <= 2) return set(10, 125);
    }
    // Blows by range at a ship located well enough.
    if (canTorpedo && plan.PrimaryTarget != 0 && plan.PrimaryRatio <= 0.45)
        return set(13, strong ? 115 : 118);
    // A ranged attack takes a located ratio of 0.5 or less and a 50 percent draw.
    if (plan.CanAttack && plan.PrimaryTarget != 0 && plan.PrimaryRatio <= 0.5 && TaskRandomChance(50))
        return set(12, 112);
    // Closing in on a ship an approach panel was found for.
    if (plan.CanMove && plan.ApproachTarget != 0 && plan.ApproachPanel != nullptr) {
        // An unknown move cost counts as 36, so the priority runs from 100 to 136: 5 moves give
        // 105.
        const std::uint32_t moves = plan.ApproachMoves == CVirtualBoard::NoCost ? 36 : plan.ApproachMoves;
        return set(4, 100 + std::min<std::uint32_t>(moves, 36));
    }
    // Hidden well enough and out of reach: keep away rather than blunder in.
    if (plan.CanMove && plan.FewestRatio > 0.6 && plan.Damage != 0 && TaskRandomChance(15)) return set(5, 0);
    // The last three rules are fallbacks: an attack near a score, a plain move for fuel above 0.2,
    // and otherwise kind 1 at 200.
    if (plan.CanAttack && plan.HasScoreNear) return set(1, 130);
    if (plan.CanMove && fuel > 0.2) return set(4, 136);
    set(1, 200);
}

// This differs from the engine's own means check in also counting a ship that can still lay a mine
// as able to act.
bool CAssessmentEngine::IsUnableToAct(const CShip& ship) const
{
    if (ship.IsSinking()) return true;
    if (!ship.IsFpInUse()) return false;
    if (ship.IsFuelShortage()) return true;
    const ShipProfile& p = ship.GetProfile();
    return !CanPay(p.Config.AttackFp, p.Fp) && !CanPay(p.Config.MoveFp, p.Fp) && !ship.CanFireTorpedo() &&
           !ship.CanLayMine();
}

bool CAssessmentEngine::CanBeBroughtBack(const CShip& ship) const
{
    // The unit's reinforcement check holds the round, the reinforcements
    // left, defeat, the flagship and the fuel that stays after it.
    return ship.IsSinking() && GetUnit()->CanShipExecuteCommand(ship.GetShipId(), CommandReinforce);
}

void CAssessmentEngine::AssessFirstPass()
{
    // The plans must be current before queuing, since their priorities are scaled and sorted here.
    AssessPlans();
    QueuePlans();
}

void CAssessmentEngine::QueuePlans()
{
    CUnit* unit = GetUnit();
    CAISharedData& shared = *GetSharedData();
    const std::vector<CVirtualPlayer*>& opponents = GetOpponents();
    const std::size_t n = opponents.size();
    // Plans are not spread when the target is decided and the side either has no team mates or a
    // second rule value below 2.
    const bool spread = !((!unit->HasTeamMates() || GetRuleValue2() < 2) && IsTargetDecided());
    // When spread, factors fall from 10^(n-1): with 3 opponents, a priority of 112 becomes 11200,
    // 1120 and 112, so the top threat comes last. When not spread, the factors rise 1, 10, 100
    // instead.
    std::uint64_t factor = n > 1 && spread ? Pow10(static_cast<std::uint32_t>(n - 1)) : 1;

    for (CVirtualPlayer* opponent : opponents) {
        if (opponent == nullptr || !IsLive(*opponent)) continue;
        for (const auto& [id, ship] : unit->GetShips()) {
            PlanRecord& plan = GetPlan(opponent->GetUnitId(), id);
            // Kinds 2 and 5, and plans already at the back, keep their priority across every
            // opponent.
            if (n > 1 && plan.Kind != 2 && plan.Kind != 5 && plan.Priority != Last) {
                // Saturates: a weighed-down plan must not wrap to the front.
                plan.Priority =
                    static_cast<std::uint32_t>(std::min<std::uint64_t>(plan.Priority * factor, Last));
            }
            // A ship that can neither act nor be brought back is still weighed but never queued.
            if (IsUnableToAct(*ship) && !CanBeBroughtBack(*ship)) continue;
            shared.PlanQueue.push_back(&plan);
        }
        if (n > 1) factor = spread ? factor / 10 : factor * 10;
    }

    // Kinds 1 to 18 count as a main plan; waits and kinds 21 to 24 alone do not.
    const bool hasMain =
        std::any_of(shared.PlanQueue.begin(), shared.PlanQueue.end(),
                    [](const PlanRecord* plan) { return plan->Kind >= 1 && plan->Kind <= 18; });
    if (hasMain) {
        SortPlanQueue();
        // The target follows whichever side's plan ended up in front.
        SetTarget(shared.PlanQueue.front()->SideId);
        shared.DecisionKind = shared.PlanQueue.front()->Kind;
        return;
    }
    QueueWithoutMainPlan();
}

void CAssessmentEngine::QueueWithoutMainPlan()
{
    CUnit* unit = GetUnit();
    CAISharedData& shared = *GetSharedData();
    if (shared.Target == nullptr) {
        const std::vector<CVirtualPlayer*>& opponents = GetOpponents();
        // With no target, the front opponent or else the own player is taken, and kind 8 is set
        // without queuing anything.
        shared.Target = !opponents.empty() && opponents.front() != nullptr ? opponents.front()
                                                                           : GetVirtualGame()->GetOwnPlayer();
        shared.DecisionKind = 8;
        return;
    }

    bool queued = false;
    std::vector<PlanRecord*> refuellers;
    std::vector<PlanRecord*> waiting21;
    std::vector<PlanRecord*> waiting22;
    for (auto& [id, plan] : GetPlans(shared.Target->GetUnitId())) {
        if (!unit->HasShip(id)) continue;
        const CShip& ship = *unit->GetShip(id);
        // A revivable sinking ship whose plan is not already a reinforcement kind (16 to 18)
        // becomes kind 18 and is queued.
        if (ship.IsSinking() && (plan.Kind < 16 || plan.Kind > 18) &&
            unit->CanShipExecuteCommand(id, CommandReinforce)) {
            plan.Kind = 18;
            shared.PlanQueue.push_back(&plan);
            queued = true;
        } else if (plan.CanRefuelAndMove) {
            refuellers.push_back(&plan);
        } else if (plan.Kind == 21) {
            waiting21.push_back(&plan);
        } else if (plan.Kind == 22) {
            waiting22.push_back(&plan);
        }
    }

    auto ship = [unit](const PlanRecord* plan) { return unit->GetShip(plan->ShipId); };
    auto isAbleMover = [&](const PlanRecord* plan) {
        const CShip& s = *ship(plan);
        // A stealth type pays twice to move: a MoveFp of 3 needs 6 fuel.
        const std::uint32_t cost = s.GetConfig().MoveFp * (s.GetConfig().CanStealth ? 2 : 1);
        return !s.IsSinking() && !s.IsFuelShortage() && s.GetProfile().Fp >= cost && s.GetMoveRange() > 0;
    };
    auto isStealthed = [&](const PlanRecord* plan) {
        return ship(plan)->GetProfile().Status == ShipStatusStealth;
    };

    if (!refuellers.empty() && (!waiting21.empty() || !waiting22.empty())) {
        PlanRecord* mover = nullptr;
        // The mover is chosen in order: a stealthed waiting ship (kind 21), then a stealthed
        // refueller, then any refueller. Kind 22 ships are never chosen as the mover.
        for (PlanRecord* plan : waiting21)
            if (!mover && isStealthed(plan) && isAbleMover(plan)) mover = plan;
        for (PlanRecord* plan : refuellers)
            if (!mover && isStealthed(plan) && isAbleMover(plan)) mover = plan;
        for (PlanRecord* plan : refuellers)
            if (!mover && isAbleMover(plan)) mover = plan;
        if (mover != nullptr) {
            // The partner that reaches the ship in the fewest turns.
            const CPanel* at = ship(mover)->GetCurrentPanel();
            std::uint32_t best = Last;
            for (PlanRecord* plan : refuellers) {
                const CShip& partner = *ship(plan);
                if (plan == mover || at == nullptr || partner.GetCurrentPanel() == nullptr) continue;
                // A move range of 0 counts as 1 so the division stays defined.
                const std::uint32_t range = std::max<std::uint32_t>(1, partner.GetMoveRange());
                // This rounds up: a distance of 7 with a range of 3 takes 3 turns.
                const std::uint32_t turns = (partner.GetCurrentPanel()->GetDistance(*at) + range - 1) / range;
                // The strict comparison keeps the first partner on ties. With no other reachable
                // refueller, RefuelPartner stays as it was.
                if (turns < best) {
                    best = turns;
                    mover->RefuelPartner = plan->ShipId;
                }
            }
            // The mover is queued as kind 7 even when no partner was found. `queued` is not set
            // here, but this branch always goes on to sort.
            mover->Kind = 7;
            shared.PlanQueue.push_back(mover);
        }
    } else {
        for (PlanRecord* plan : refuellers) {
            if (!plan->CanAttack) continue;
            plan->Kind = 1;
            shared.PlanQueue.push_back(plan);
            queued = true;
        }
        // Kind 8 is set only when neither a sinking ship nor an attacking refueller was queued.
        if (!queued) {
            shared.DecisionKind = 8;
            return;
        }
    }
    SortPlanQueue();
    if (!shared.PlanQueue.empty()) shared.DecisionKind = shared.PlanQueue.front()->Kind;
}

} // namespace Marevane::ComputerAI
