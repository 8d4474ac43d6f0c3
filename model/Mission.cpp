/*
 * Decides when a battle ends and who won, through a chain of criteria that CreateMission builds
 * from a mission code. The top criterion's IsOver checks whether a verdict is due and then calls
 * Judge. Judge writes the winner and judgement into the criterion that judged, and GetWinner and
 * GetJudgement read down the chain, preferring the deepest decided value. Team judges group the
 * units into teams, sort alive teams first and let each subclass break ties among several alive
 * teams. StartBattle must run before judging so that survival's watch list is filled.
 */
#include "model/Mission.h"

#include "model/BattleCodes.h"
#include "model/GameEdit.h"
#include "model/Score.h"
#include "model/Unit.h"
#include "model/UnitTeam.h"

#include <algorithm>

namespace Marevane {

const std::vector<MissionType>& GetMissionCodes()
{
    // A function-local static, built on first use; every caller gets the same vector.
    static const std::vector<MissionType> codes{
        MissionSeaControl,    MissionWipeout,        MissionFlagship,      MissionSurvival,
        MissionDeadline,      MissionReconnaissance, MissionAssault,       MissionRaid,
        MissionRapidDecisive, MissionPullout,        MissionRescue,        MissionRescueSeaControl,
        MissionRescueWipeout, MissionRescueFlagship, MissionRescueRecon,   MissionRescueAssault,
        MissionRescueRaid,    MissionRescueDecisive, MissionRescuePullout,
    };
    return codes;
}

// --- CMissionCriteria -------------------------------------------------------

void CMissionCriteria::StartBattle(const std::vector<CUnit*>& units)
{
    // The call is virtual, so a watching criterion at any depth of the chain collects its units.
    if (m_sub) m_sub->StartBattle(units);
}

CUnit* CMissionCriteria::GetWinner() const
{
    if (m_sub) {
        // A sub judged from inside a parent's Judge, as in flagship ties settled by sea control,
        // supersedes the parent's own winner here.
        if (CUnit* winner = m_sub->GetWinner()) return winner;
    }
    return m_winner;
}

std::uint32_t CMissionCriteria::GetJudgement() const
{
    if (m_sub) {
        // A zero judgement counts as undecided, so the chain falls back to this criterion's own
        // value.
        if (std::uint32_t judgement = m_sub->GetJudgement()) return judgement;
    }
    return m_judgement;
}

void CMissionCriteria::ClearVerdict()
{
    m_winner = nullptr;
    m_judgement = OutcomeCode::Outright;
    if (m_sub) m_sub->ClearVerdict();
}

void CMissionCriteria::SetSubCriteria(std::unique_ptr<CMissionCriteria> sub)
{
    // The new sub gets this criterion's rules before it is stored, so a sub attached after
    // SetRules still sees the round limit.
    if (sub) sub->SetRules(m_rules);
    m_sub = std::move(sub);
}

void CMissionCriteria::SetRules(CGameEdit* rules)
{
    m_rules = rules;
    if (m_sub) m_sub->SetRules(rules);
}

bool CMissionCriteria::IsBattleContinuing(const std::vector<CUnit*>& units)
{
    std::size_t standing = 0;
    std::size_t largestMates = 0;
    bool canAnyoneAct = false;
    for (CUnit* unit : units) {
        if (!unit) continue;
        // Tested before the defeat check, so a defeated unit that can still act counts here.
        if (unit->CanAct()) canAnyoneAct = true;
        if (unit->IsDefeated()) continue;
        ++standing;
        const auto& mates = unit->GetProfile().TeamMates;
        std::size_t count = 0;
        for (CUnit* other : units) {
            // Only other standing units whose HostId is in this unit's TeamMates count; defeated
            // mates don't.
            if (other && other != unit && !other->IsDefeated() && mates.count(other->GetProfile().HostId)) {
                ++count;
            }
        }
        largestMates = std::max(largestMates, count);
    }
    // Four standing units in two mutual pairs give largestMates 1 and 4 - 1 = 3, so the battle
    // goes on; two standing mates give 2 - 1 = 1 and it ends. A count never exceeds standing - 1,
    // so the subtraction cannot wrap.
    return standing - largestMates > 1 && canAnyoneAct;
}

// --- team judges ------------------------------------------------------------

std::vector<CTeamJudgeMission::Team> CTeamJudgeMission::MakeTeams(const std::vector<CUnit*>& units)
{
    // Null slots are dropped before grouping.
    std::vector<CUnit*> present;
    for (CUnit* unit : units) {
        if (unit) present.push_back(unit);
    }
    std::vector<Team> teams;
    for (UnitTeam& grouped : GroupUnitsByTeam(present)) {
        Team team;
        team.Leader = grouped.GetLeader();
        // Members in unit-list order, whatever order the team keeps.
        for (CUnit* unit : present) {
            if (grouped.Contains(unit)) {
                team.Members.push_back(unit);
                if (unit->IsDefeated()) ++team.Defeated;
            }
        }
        // Moved only after the membership loop, which still queries it.
        team.Group = std::move(grouped);
        teams.push_back(std::move(team));
    }
    return teams;
}

void CTeamJudgeMission::SortBySurvivors(std::vector<Team>& teams)
{
    // A team with nobody standing never ranks above one that still fights,
    // whatever the sizes of the teams.
    std::stable_sort(teams.begin(), teams.end(), [](const Team& a, const Team& b) {
        // Alive teams first; among them fewer losses rank higher, and the stable sort keeps the
        // grouping order among equals.
        if (a.IsAlive() != b.IsAlive()) return a.IsAlive();
        return a.Defeated < b.Defeated;
    });
}

double CTeamJudgeMission::AverageScore(const Team& team)
{
    // An empty team scores 0 instead of dividing by zero.
    if (team.Members.empty()) return 0.0;
    return SumTeamScore(team.Group) / static_cast<double>(team.Members.size());
}

void CTeamJudgeMission::MarkVictory(const std::vector<Team>& teams, const CUnit* winner)
{
    for (const Team& team : teams) {
        if (!team.Group.Contains(winner)) continue;
        // Every member of the winner's team is marked, not only the winner.
        for (CUnit* unit : team.Members) unit->GetStatistics()[StatVictory] = 1;
    }
}

bool CTeamJudgeMission::IsOver(MessageCode code, const std::vector<CUnit*>& units, const PlayOrder& order)
{
    if (IsBattleContinuing(units)) return false;
    Judge(code, units, order);
    return true;
}

void CTeamJudgeMission::Judge(MessageCode code, const std::vector<CUnit*>& units, const PlayOrder& order)
{
    std::vector<Team> teams = MakeTeams(units);
    // With no units at all the verdict stays as it was.
    if (teams.empty()) return;
    SortBySurvivors(teams);
    const std::size_t alive =
        std::count_if(teams.begin(), teams.end(), [](const Team& t) { return t.IsAlive(); });
    CUnit* winner = nullptr;
    if (alive == 1) {
        winner = teams.front().Leader;
        SetOwnJudgement(OutcomeCode::Outright);
    } else if (alive == 0) {
        // Nobody standing: the first unit slot, or the first team's leader when that slot is null,
        // is still named, with a draw.
        winner = units.front() ? units.front() : teams.front().Leader;
        SetOwnJudgement(OutcomeCode::Draw);
    } else {
        winner = JudgeSeveral(teams, code, units, order);
    }
    // GetJudgement consults the sub first, so a sub's draw also suppresses the marks; the marks go
    // to the sub's winner when it decided one.
    if (GetJudgement() != OutcomeCode::Draw) {
        CMissionCriteria* sub = GetSubCriteria();
        CUnit* effective = sub && sub->GetWinner() ? sub->GetWinner() : winner;
        MarkVictory(teams, effective);
    }
    SetOwnWinner(winner);
}

CUnit* CSeaControlMission::JudgeSeveral(std::vector<Team>& teams, MessageCode, const std::vector<CUnit*>&,
                                        const PlayOrder&)
{
    // teams[0] and teams[1] are both alive here, since the caller sorted alive teams first and
    // found at least two; the one with fewer losses wins outright.
    if (teams[0].Defeated != teams[1].Defeated) {
        SetOwnJudgement(OutcomeCode::Outright);
        return teams[0].Leader;
    }
    // Equal losses: the better average score leads, standing teams first.
    std::vector<std::pair<Team, double>> scored;
    for (Team& team : teams) {
        const double score = AverageScore(team);
        scored.emplace_back(std::move(team), score);
    }
    // Two alive teams with one loss each and averages 30 and 45: the 45 team sorts first and the
    // judgement is OnPoints; equal averages give a draw.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        if (a.first.Defeated != b.first.Defeated) return a.first.Defeated < b.first.Defeated;
        return a.second > b.second;
    });
    // Sorting by losses can put a small wiped-out team above an alive one, so the partition brings
    // the alive teams back to the front, keeping the sorted order within each part.
    std::stable_partition(scored.begin(), scored.end(), [](const auto& t) { return t.first.IsAlive(); });
    // The teams were moved into scored; the caller's vector is rebuilt in the ranked order.
    teams.clear();
    for (auto& entry : scored) teams.push_back(std::move(entry.first));
    SetOwnJudgement(scored[1].second == scored[0].second ? OutcomeCode::Draw : OutcomeCode::OnPoints);
    return teams[0].Leader;
}

CUnit* CWipeoutMission::JudgeSeveral(std::vector<Team>& teams, MessageCode, const std::vector<CUnit*>& units,
                                     const PlayOrder&)
{
    SetOwnJudgement(OutcomeCode::Draw);
    // Several alive teams always make a draw; the first slot, or the first team's leader, is
    // named.
    return units.front() ? units.front() : teams.front().Leader;
}

CFlagshipMission::CFlagshipMission(MissionType code) : CTeamJudgeMission(code)
{
    // A code that carries all sea-control bits gets a sea-control sub to break ties.
    if (HasAllBits(code, MissionSeaControl)) SetSubCriteria(std::make_unique<CSeaControlMission>());
}

CUnit* CFlagshipMission::JudgeSeveral(std::vector<Team>& teams, MessageCode code,
                                      const std::vector<CUnit*>& units, const PlayOrder& order)
{
    // Outright unless the two leading alive teams lost equally; then the sub's verdict replaces
    // this one through the chain, or without a sub it is a draw.
    SetOwnJudgement(OutcomeCode::Outright);
    if (teams[0].Defeated == teams[1].Defeated) {
        if (CMissionCriteria* sub = GetSubCriteria()) {
            sub->Judge(code, units, order);
        } else {
            SetOwnJudgement(OutcomeCode::Draw);
        }
    }
    // Returned even on a tie; a sub's winner overrides it when read through GetWinner.
    return teams[0].Leader;
}

// --- deadline and pullout ---------------------------------------------------

namespace {

bool WatchesUnitZero(const CUnit& unit)
{
    return unit.GetProfile().Id == 0;
}

} // namespace

CDeadlineMission::CDeadlineMission(MissionType code) : CMissionCriteria(code)
{
    // First match wins: flagship, then wipeout, then survival watching unit id 0, else sea
    // control.
    if (HasAllBits(code, MissionFlagship)) {
        SetSubCriteria(std::make_unique<CFlagshipMission>(code));
    } else if (HasAllBits(code, MissionWipeout)) {
        SetSubCriteria(std::make_unique<CWipeoutMission>());
    } else if (HasAllBits(code, MissionSurvival)) {
        SetSubCriteria(std::make_unique<CSurvivalMission>(WatchesUnitZero));
    } else {
        SetSubCriteria(std::make_unique<CSeaControlMission>());
    }
}

bool CDeadlineMission::IsOver(MessageCode code, const std::vector<CUnit*>& units, const PlayOrder& order)
{
    CMissionCriteria* sub = GetSubCriteria();
    // A sub whose code carries the 0x20000000 bit, as the survival code does, is asked for its own
    // check; the answer is not used.
    if (sub && (sub->GetMissionCode() & 0x20000000u)) sub->IsOver(code, units, order);
    const CGameEdit* rules = GetRules();
    // DeadlineRounds 10 with four unit slots: from round 10 at position 4 on, the battle is judged
    // whatever the survivors. Without rules no limit applies.
    if (rules && order.Round >= rules->GetInfo().DeadlineRounds && order.Position >= units.size()) {
        // The last turn of the limit round: judged, whatever the state.
        if (code == BattleCode::AfterAction) return false;
        Judge(code, units, order);
        return true;
    }
    // AfterAction never ends the battle, in either branch.
    if (IsBattleContinuing(units) || code == BattleCode::AfterAction) return false;
    Judge(code, units, order);
    return true;
}

void CDeadlineMission::Judge(MessageCode code, const std::vector<CUnit*>& units, const PlayOrder& order)
{
    // Judging is left to the sub; this criterion's own verdict stays as cleared, and GetWinner and
    // GetJudgement read through to the sub's.
    if (CMissionCriteria* sub = GetSubCriteria()) sub->Judge(code, units, order);
}

// --- rescue -----------------------------------------------------------------

CRescueMission::CRescueMission(MissionType code) : CMissionCriteria(code)
{
    // The flagship sub gets the plain flagship code, so it has no sea-control tie-break.
    if (HasAllBits(code, MissionPullout)) {
        SetSubCriteria(std::make_unique<CPulloutMission>());
    } else if (HasAllBits(code, MissionDeadline)) {
        SetSubCriteria(std::make_unique<CDeadlineMission>(code));
    } else if (HasAllBits(code, MissionFlagship)) {
        SetSubCriteria(std::make_unique<CFlagshipMission>(MissionFlagship));
    } else if (HasAllBits(code, MissionWipeout)) {
        SetSubCriteria(std::make_unique<CWipeoutMission>());
    } else {
        SetSubCriteria(std::make_unique<CSeaControlMission>());
    }
}

bool CRescueMission::IsOver(MessageCode code, const std::vector<CUnit*>& units, const PlayOrder& order)
{
    const auto teams = CTeamJudgeMission::MakeTeams(units);
    const auto intact =
        std::count_if(teams.begin(), teams.end(), [](const auto& t) { return t.Defeated == 0; });
    // A single team with no losses ends the battle at once, even while others still fight.
    if (intact != 1 && IsBattleContinuing(units)) {
        CMissionCriteria* sub = GetSubCriteria();
        // With the deadline bits the sub's IsOver decides and may judge itself; this criterion's
        // Judge is then not called.
        if (sub && HasAllBits(GetMissionCode(), MissionDeadline)) return sub->IsOver(code, units, order);
        return false;
    }
    Judge(code, units, order);
    return true;
}

void CRescueMission::Judge(MessageCode code, const std::vector<CUnit*>& units, const PlayOrder& order)
{
    auto teams = CTeamJudgeMission::MakeTeams(units);
    if (teams.empty()) return;
    std::vector<const CTeamJudgeMission::Team*> intact;
    for (const auto& team : teams) {
        if (team.Defeated == 0) intact.push_back(&team);
    }
    if (intact.size() == 1) {
        for (CUnit* unit : intact.front()->Members) unit->GetStatistics()[StatVictory] = 1;
        SetVerdict(intact.front()->Leader, OutcomeCode::Outright);
        return;
    }
    if (CMissionCriteria* sub = GetSubCriteria()) {
        sub->Judge(code, units, order);
        // The own winner is cleared so that GetWinner reports the sub's.
        SetOwnWinner(nullptr);
        return;
    }
    // The constructor always attaches a sub, so this is reached only after SetSubCriteria was
    // given null.
    CTeamJudgeMission::SortBySurvivors(teams);
    SetVerdict(teams.front().Leader, OutcomeCode::Draw);
}

// --- survival ---------------------------------------------------------------

bool CSubCriteria::IsOver(MessageCode, const std::vector<CUnit*>&, const PlayOrder&)
{
    // The watch list was collected when the battle started.
    return false;
}

void CSubCriteria::StartBattle(const std::vector<CUnit*>& units)
{
    // Refilled at each start, so a new battle drops the old list.
    m_watched.clear();
    for (CUnit* unit : units) {
        if (unit && m_watch(*unit)) m_watched.push_back(unit);
    }
    CMissionCriteria::StartBattle(units);
}

bool CSubCriteria::IsWatched(const CUnit* unit) const
{
    return std::find(m_watched.begin(), m_watched.end(), unit) != m_watched.end();
}

void CSurvivalMission::Judge(MessageCode, const std::vector<CUnit*>& units, const PlayOrder&)
{
    auto teams = CTeamJudgeMission::MakeTeams(units);
    if (teams.empty()) return;
    auto survives = [this](const CTeamJudgeMission::Team& team) {
        bool hasWatched = false;
        bool standing = false;
        bool watchedStanding = false;
        for (CUnit* unit : team.Members) {
            const bool up = !unit->IsDefeated();
            standing = standing || up;
            if (IsWatched(unit)) {
                hasWatched = true;
                watchedStanding = watchedStanding || up;
            }
        }
        // A team whose watched unit fell is out even with other members standing; a team with no
        // watched unit survives while anyone stands.
        return hasWatched ? watchedStanding : standing;
    };
    std::vector<CTeamJudgeMission::Team*> alive;
    for (auto& team : teams) {
        if (survives(team)) alive.push_back(&team);
    }
    CUnit* winner = nullptr;
    if (alive.size() == 1) {
        winner = alive.front()->Leader;
        SetOwnJudgement(OutcomeCode::Outright);
    } else {
        std::vector<std::pair<CTeamJudgeMission::Team, double>> scored;
        for (auto& team : teams) {
            const double score = CTeamJudgeMission::AverageScore(team);
            scored.emplace_back(team, score);
        }
        std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
            if (a.first.Defeated != b.first.Defeated) return a.first.Defeated < b.first.Defeated;
            return a.second > b.second;
        });
        winner = scored.front().first.Leader;
        SetOwnJudgement(OutcomeCode::Draw);
    }
    // GetJudgement reads a sub only if one was attached, so a draw here skips the marks.
    if (GetJudgement() != OutcomeCode::Draw) CTeamJudgeMission::MarkVictory(teams, winner);
    SetOwnWinner(winner);
}

// --- construction -----------------------------------------------------------

std::unique_ptr<CMissionCriteria> CreateMission(MissionType code)
{
    // Codes with all 0x50000000 bits: rescue, then pullout, then deadline, else sea control.
    if (HasAllBits(code, 0x50000000u)) {
        if (HasAllBits(code, MissionRescue)) return std::make_unique<CRescueMission>(code);
        if (HasAllBits(code, MissionPullout)) return std::make_unique<CPulloutMission>();
        if (HasAllBits(code, MissionDeadline)) return std::make_unique<CDeadlineMission>(code);
        return std::make_unique<CSeaControlMission>();
    }
    // Outside that family only the exact wipeout and flagship codes get a judge of their own, and
    // both get the flagship judge without a tie-break.
    if (code == MissionWipeout || code == MissionFlagship)
        return std::make_unique<CFlagshipMission>(MissionFlagship);
    return std::make_unique<CSeaControlMission>();
}

} // namespace Marevane
