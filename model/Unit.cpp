/*
 * Keeps one side's ships and profile in step with the battle flow and answers the questions the
 * turn manager and the brain ask about that side. The ship map is keyed by ship id, so every walk
 * over ships, and every "first ship" answer, follows ascending id. OnMessage handles each battle
 * code in a fixed order: the side's own bookkeeping, then every ship, then the after-action resign
 * check, and the brain last, so the brain sees the state that the side and its ships have just
 * updated. Record [0] of Statistics collects the running battle; AccumulateScore folds it into the
 * summary records.
 */
#include "model/Unit.h"

#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/CodeTables.h"
#include "model/Errors.h"
#include "model/Panel.h"
#include "model/ResultManager.h"
#include "model/Score.h"
#include "model/Ship.h"
#include "model/Timer.h"
#include "model/Torpedo.h"

#include <random>
#include <stdexcept>

namespace Marevane {

namespace {

// An afloat oiler that cannot attack does not keep its side in the battle.
bool IsHarmlessOiler(const CShip& ship)
{
    // A fuel-short oiler counts as harmless outright; otherwise only when fire power is in use, an
    // attack threshold is set and the ship's Fp is below it, e.g. Fp 3 against AttackFp 5 gives
    // true, while an AttackFp of 0 never does.
    if (ship.GetProfile().Type != ShipTypeOiler) return false;
    if (ship.IsFuelShortage()) return true;
    const ShipConfigSet& config = ship.GetProfile().Config;
    return ship.IsFpInUse() && config.AttackFp != 0 && ship.GetProfile().Fp < config.AttackFp;
}

} // namespace

void AddStatistics(ActionStatistics& target, const ActionStatistics& source)
{
    // Every counter except the battle count is summed; the battle count then grows by exactly one
    // per call, whatever the source holds, so a target at 3 battles goes to 4.
    for (std::size_t k = 0; k < StatCount; ++k) {
        if (k == StatBattles) continue;
        target[k] += source[k];
    }
    target.Time += source.Time;
    target.Score += source.Score;
    target[StatBattles] += 1;
}

std::wstring CutResignText(const std::wstring& text)
{
    // A text of exactly 20 characters comes back unchanged; one of 25 keeps characters 0 to 19
    // plus the suffix.
    constexpr std::size_t keep = 20;
    if (text.size() <= keep) return text;
    return text.substr(0, keep) + L"...アバーッ！";
}

CUnit::CUnit(const UnitProfile& profile, CBoard* board)
    : m_results(CResultManager::GetInstance()), m_profile(profile), m_board(board),
      m_timer(std::make_unique<CTimer>(DefaultTimeLimit))
{
    m_actions.reserve(8);
    // The command's UnitId must match the profile id; SetId keeps both in step later.
    m_command.UnitId = m_profile.Id;
    // A host id of 0 would make every side everyone's team-mate.
    if (m_profile.HostId == 0) MakeHostId();
    // Creates the brain at once when the profile's type is UnitAuto.
    SetUnitType(m_profile.Type);
}

CUnit::~CUnit() = default;

void CUnit::SetProfile(const UnitProfile& profile)
{
    // A profile that arrives without a host id keeps the one already made, so team membership,
    // which is keyed by host id, survives the swap.
    const std::uint64_t hostId = m_profile.HostId;
    m_profile = profile;
    if (m_profile.HostId == 0) m_profile.HostId = hostId;
    const bool wantsBrain = m_profile.Type == UnitAuto;
    // The brain is rebuilt only when the need for one changes, so reapplying a profile to a
    // computer side keeps its brain and that brain's state.
    if (wantsBrain != (m_brain != nullptr)) SetUnitType(m_profile.Type);
}

void CUnit::SetId(std::uint32_t id)
{
    m_profile.Id = id;
    m_command.UnitId = id;
}

void CUnit::SetUnitType(std::uint32_t type)
{
    m_profile.Type = type;
    // The old brain is always dropped first, so changing to another type, or back to UnitAuto,
    // starts with no brain or a fresh one.
    m_brain.reset();
    if (type == UnitAuto) m_brain = ComputerAI::CreateComputerAI(*this);
}

std::uint32_t CUnit::GetCurrentRound() const
{
    return m_results.GetCurrentRound();
}

void CUnit::MakeHostId()
{
    // From the system, never from the game's seeded engine: programs run with
    // one seed, or laid out alike in memory, must not share an id (the host
    // would refuse the second machine as the first connecting twice), and an
    // id that peers see tells nothing of where this program keeps its data.
    std::random_device source;
    // The first draw is shifted into the high 32 bits and the second fills the low ones; the loop
    // redraws until the id is nonzero, since 0 is read elsewhere as "no host id yet".
    std::uint64_t id = 0;
    while (id == 0) id = (std::uint64_t{source()} << 32) ^ source();
    m_profile.HostId = id;
}

void CUnit::JoinTeam(CUnit& other)
{
    // Joining oneself is a no-op; otherwise each side records the other's host id, making the team
    // relation symmetric.
    if (&other == this) return;
    if (m_profile.HostId == 0) MakeHostId();
    if (other.m_profile.HostId == 0) other.MakeHostId();
    m_profile.TeamMates.insert(other.m_profile.HostId);
    other.m_profile.TeamMates.insert(m_profile.HostId);
}

bool CUnit::IsTeamMate(const CUnit& other) const
{
    return m_profile.TeamMates.count(other.m_profile.HostId) != 0;
}

// Ships ---------------------------------------------------------------------

void CUnit::AddShip(std::uint32_t id, CShip* ship)
{
    m_ships[id] = ship;
}

void CUnit::RemoveAllShips()
{
    m_ships.clear();
}

CShip* CUnit::GetShip(std::uint32_t id) const
{
    auto it = m_ships.find(id);
    // Unlike GetFlagship, an unknown id throws here rather than answering null.
    if (it == m_ships.end()) throw std::out_of_range(MissingKeyText);
    return it->second;
}

CShip* CUnit::FindShipOnPanel(const CPanel* panel) const
{
    if (panel == nullptr) return nullptr;
    for (const auto& [id, ship] : m_ships) {
        // Sinking ships never occupy a panel; the first afloat one in id order wins.
        if (!ship->IsSinking() && ship->GetCurrentPanel() == panel) return ship;
    }
    return nullptr;
}

bool CUnit::IsPanelOccupied(const CPanel* panel, const CShip* exceptShip) const
{
    for (const auto& [id, ship] : m_ships) {
        if (ship != exceptShip && !ship->IsSinking() && ship->GetCurrentPanel() == panel) return true;
    }
    return false;
}

std::vector<CShip*> CUnit::GetShipsIf(const ShipPredicate& predicate) const
{
    std::vector<CShip*> result;
    for (const auto& [id, ship] : m_ships) {
        // An empty predicate selects every afloat ship that can act.
        if (!ship->IsSinking() && ship->CanAct() && (!predicate || predicate(*ship))) result.push_back(ship);
    }
    return result;
}

CShip* CUnit::GetFlagship() const
{
    if (m_profile.FlagshipId == 0) return nullptr;
    auto it = m_ships.find(m_profile.FlagshipId);
    return it == m_ships.end() ? nullptr : it->second;
}

void CUnit::SetFlagship(std::uint32_t id)
{
    // An id of 0 or one this side does not hold clears the flag on every ship and leaves
    // FlagshipId at 0.
    const bool known = id != 0 && HasShip(id);
    for (const auto& [shipId, ship] : m_ships) ship->GetProfile().IsFlagship = known && shipId == id;
    m_profile.FlagshipId = known ? id : 0;
}

std::uint32_t CUnit::GetTotalHp() const
{
    std::int64_t total = 0;
    // Summed in 64 bits with negative Hp counted as 0, e.g. ships at -5 and 30 total 30.
    for (const auto& [id, ship] : m_ships) total += std::max(0, ship->GetProfile().Hp);
    return static_cast<std::uint32_t>(total);
}

std::uint32_t CUnit::GetTotalMaxHp() const
{
    std::uint32_t total = 0;
    for (const auto& [id, ship] : m_ships) total += ship->GetProfile().Config.Hp;
    return total;
}

std::uint32_t CUnit::GetWeightedFp() const
{
    std::uint32_t total = 0;
    // Afloat ships weigh double: an afloat ship with Fp 10 and a sinking one with Fp 4 give 24.
    for (const auto& [id, ship] : m_ships) total += ship->GetProfile().Fp * (ship->IsSinking() ? 1u : 2u);
    return total;
}

std::uint32_t CUnit::GetTotalFp() const
{
    std::uint32_t total = 0;
    for (const auto& [id, ship] : m_ships) total += ship->GetProfile().Fp;
    return total;
}

std::uint32_t CUnit::GetTotalMaxFp() const
{
    std::uint32_t total = 0;
    for (const auto& [id, ship] : m_ships) total += ship->GetProfile().Config.Fp;
    return total;
}

std::uint32_t CUnit::GetMineTotal() const
{
    std::uint32_t total = 0;
    for (const auto& [id, ship] : m_ships) {
        if (ship->GetConfig().CanLayMine) total += ship->CountCarriedMines();
    }
    return total;
}

double CUnit::GetHpRate() const
{
    const std::uint32_t maxHp = GetTotalMaxHp();
    // A side with no maximum Hp answers 0.0 instead of dividing by zero; 30 of 40 gives 0.75.
    return maxHp == 0 ? 0.0 : static_cast<double>(GetTotalHp()) / maxHp;
}

bool CUnit::IsOut() const
{
    // A watcher, a side that resigned and a side that ran out of time all count as out of the
    // battle.
    return m_profile.Type == UnitWatching || m_profile.IsResigned || m_profile.IsTimedOut;
}

std::uint32_t CUnit::CountAliveShips() const
{
    // A side that is out counts no living ships, even when some are still afloat.
    if (IsOut()) return 0;
    std::uint32_t count = 0;
    for (const auto& [id, ship] : m_ships) {
        if (!ship->IsSinking()) ++count;
    }
    return count;
}

std::uint32_t CUnit::CountTorpedoes() const
{
    std::uint32_t count = 0;
    for (const auto& [id, ship] : m_ships) count += ship->GetTorpedoCount();
    return count;
}

std::vector<CTorpedo*> CUnit::GetTorpedoes() const
{
    std::vector<CTorpedo*> result;
    for (const auto& [id, ship] : m_ships) {
        if (ship->GetTorpedoCount() == 0) continue;
        // The pointers stay owned by their ships; they are only valid while those torpedoes exist.
        for (const auto& torpedo : ship->GetTorpedoes()) result.push_back(torpedo.get());
    }
    return result;
}

std::uint32_t CUnit::CountTorpedoesOnPanel(const CPanel* panel) const
{
    std::uint32_t count = 0;
    for (CTorpedo* torpedo : GetTorpedoes()) {
        if (torpedo->GetCurrentPanel() == panel) ++count;
    }
    return count;
}

std::wstring CUnit::GetShipCodeOnPanel(const CPanel* panel) const
{
    const CShip* ship = FindShipOnPanel(panel);
    return CShipCodes::GetInstance().Get(ship ? static_cast<ShipType>(ship->GetProfile().Type)
                                              : ShipTypeNone);
}

CPanel* CUnit::FindPlayPanel(const MapPos& pos) const
{
    return m_board != nullptr ? m_board->GetSeaPanel(pos) : nullptr;
}

void CUnit::UpdateShips(const std::vector<ShipProfile>& profiles)
{
    for (const ShipProfile& profile : profiles) {
        // Profiles of other sides and ships this side does not hold arrive
        // with the whole table; they are not ours to apply.
        if (profile.UnitId != m_profile.Id) continue;
        auto it = m_ships.find(profile.ShipId);
        if (it == m_ships.end()) continue;
        CShip& ship = *it->second;
        CPanel* target = FindPlayPanel(profile.Pos);
        // The ship moves only onto a different, passable panel inside the ring; a position that
        // fails this leaves it where it was.
        if (target != nullptr && target != ship.GetCurrentPanel() && target->IsPassable())
            ship.SetPanel(target);
        ship.SetProfile(profile);
        // The ship stays where it could go.
        if (ship.GetCurrentPanel() != nullptr) ship.GetProfile().Pos = ship.GetCurrentPanel()->GetPos();
        // The side's flagship follows the host's flag, which also clears the flag on every other
        // ship.
        if (profile.IsFlagship) SetFlagship(profile.ShipId);
    }
}

// State tests -----------------------------------------------------------------

bool CUnit::IsActive() const
{
    if (IsOut()) return false;
    for (const auto& [id, ship] : m_ships) {
        if (!ship->IsSinking()) return true;
    }
    return false;
}

bool CUnit::IsDefeated() const
{
    if (IsOut()) return true;
    const CShip* flagship = GetFlagship();
    // A sinking flagship defeats the side even when other ships are still afloat.
    if (flagship != nullptr && flagship->IsSinking()) return true;
    // No ship afloat, or only oilers that cannot attack.
    for (const auto& [id, ship] : m_ships) {
        if (!ship->IsSinking() && !IsHarmlessOiler(*ship)) return false;
    }
    return true;
}

bool CUnit::CanReinforceNow() const
{
    // Rounds up to and including LastReinforceRound (20) allow reinforcing; round 21 does not.
    return GetCurrentRound() <= LastReinforceRound && m_profile.ReinforcementsLeft > 0 && !IsDefeated();
}

bool CUnit::CanReturnSomewhere(const CShip& ship) const
{
    if (m_board == nullptr) return false;
    for (const CPanel& panel : m_board->GetSeaPanels()) {
        // The panel must be passable, known to this side and free of its other afloat ships; the
        // returning ship itself is ignored when checking occupancy.
        if (panel.IsPassable() && panel.IsKnownBy(m_profile.Id) && !IsPanelOccupied(&panel, &ship))
            return true;
    }
    return false;
}

bool CUnit::AnyShipQualifies(const ShipPredicate& afloatTest) const
{
    // IsActive needs an afloat ship, so a side whose ships have all sunk answers false here even
    // while reinforcing would be allowed.
    if (!IsActive()) return false;
    const bool reinforce = CanReinforceNow();
    const std::uint32_t round = GetCurrentRound();
    for (const auto& [id, ship] : m_ships) {
        if (!ship->IsSinking()) {
            if (afloatTest(*ship)) return true;
        } else if (reinforce && ship->CanExecute(CommandReinforce, round) && CanReturnSomewhere(*ship)) {
            return true;
        }
    }
    return false;
}

bool CUnit::CanAct() const
{
    return AnyShipQualifies([](const CShip& ship) { return ship.CanAct() || ship.CanLayMine(); });
}

bool CUnit::CanAnyShipAct() const
{
    return AnyShipQualifies([](const CShip& ship) { return ship.CanExecuteCommand(CommandAttack); });
}

bool CUnit::CanAnyShipAttack() const
{
    for (const auto& [id, ship] : m_ships) {
        if (!ship->IsSinking() && ship->CanExecute(CommandAttack, 1)) return true;
    }
    return false;
}

bool CUnit::RefreshShipStatuses()
{
    bool anyCanAct = false;
    for (const auto& [id, ship] : m_ships) {
        // Sinking and fuel-short ships are skipped before CheckFuel; the afloat test is repeated
        // after it, so a ship's state after the check is what counts.
        if (ship->IsSinking() || ship->IsFuelShortage()) continue;
        ship->CheckFuel();
        if (!ship->IsSinking() && ship->GetProfile().PendingStatus != 5 && ship->CanAct()) anyCanAct = true;
    }
    return anyCanAct;
}

bool CUnit::MarkStealthedShips()
{
    bool any = false;
    for (const auto& [id, ship] : m_ships) {
        const ShipProfile& p = ship->GetProfile();
        if (ship->IsFuelShortage() || p.Hp <= 0 || !ship->HasStatus(ShipStatusStealth) ||
            !p.Config.CanStealth)
            continue;
        // A ship on a fog panel is left unmarked.
        if (ship->GetCurrentPanel() != nullptr && ship->GetCurrentPanel()->GetType() == PanelFog) continue;
        ship->GetProfile().PendingStatus = 2;
        any = true;
    }
    return any;
}

bool CUnit::MarkVisibleShips()
{
    bool any = false;
    for (const auto& [id, ship] : m_ships) {
        const ShipProfile& p = ship->GetProfile();
        if (ship->IsFuelShortage() || p.Hp <= 0 || ship->HasStatus(ShipStatusStealth) || !p.Config.CanStealth)
            continue;
        // A ship on a shallow panel is left unmarked.
        if (ship->GetCurrentPanel() != nullptr && ship->GetCurrentPanel()->GetType() == PanelShallow)
            continue;
        ship->GetProfile().PendingStatus = 1;
        any = true;
    }
    return any;
}

// Messages --------------------------------------------------------------------

void CUnit::OnMessage(MessageCode code)
{
    // Record [0] of Statistics is the current battle; every case below writes only into it.
    ActionStatistics& stats = m_profile.Statistics[0];
    switch (code) {
    case BattleCode::BattleStarts:
        stats[StatMinesHeld] = GetMineTotal();
        stats[StatHp] = GetTotalHp();
        stats[StatMaxHp] = GetTotalMaxHp();
        UpdateFpTotals();
        ClearCommandInput();
        break;
    case BattleCode::TurnStarts:
        UpdateFpTotals();
        ClearCommandInput();
        UpdateStatistics();
        m_actions.clear();
        break;
    case BattleCode::TimeUp:
    case BattleCode::CommandSuccess:
    case BattleCode::NothingToCommand:
        // The turn's clock has stopped: its time counts now, also in a
        // battle that ends with this turn, before another turn starts.
        CopyClockTime();
        break;
    case BattleCode::TurnEnds:
        for (const auto& [id, ship] : m_ships) {
            if (ship->GetTorpedoCount() != 0) ship->StepTorpedoes();
        }
        break;
    case BattleCode::ScoreRound:
        AccumulateScore();
        break;
    case BattleCode::ReportFinished:
        // The ships of a side that left go down with it.
        if (IsOut() && GetTotalHp() != 0) {
            for (const auto& [id, ship] : m_ships) ship->GetProfile().Condition = ShipStatusSinking;
        }
        break;
    default:
        break;
    }

    // Ships hear every code after the side's own handling, so they see the totals and the cleared
    // command set above.
    for (const auto& [id, ship] : m_ships) ship->OnMessage(code);

    if (code == BattleCode::AfterAction) {
        RecordAction(2, {});
        for (const auto& [id, ship] : m_ships) {
            RefuelFrom(ship);
            ship->OnMessage(BattleCode::ShipTurnEnds);
        }
        RefreshShipStatuses();
        if (!IsOut()) {
            // The loop body runs at most once: it only asks whether any ship is afloat, and if so
            // whether the side has no ship that can act and is defeated, in which case it resigns.
            for (const auto& [id, ship] : m_ships) {
                if (ship->IsSinking()) continue;
                if (!CanAnyShipAct() && IsDefeated()) {
                    m_profile.IsResigned = true;
                    UpdateStatistics();
                }
                break;
            }
        }
    }

    // The brain goes last so that it sees the side and its ships already updated for this code.
    if (m_brain) m_brain->Update(code);
}

void CUnit::Reset()
{
    m_timer->Reset(DefaultTimeLimit);
    // Ships are only forgotten here; the profile, host id and team mates stay for the next battle.
    m_ships.clear();
    m_profile.IsResigned = false;
    m_profile.IsTimedOut = false;
    ClearCommandInput();
    m_profile.Statistics[0] = ActionStatistics{};
    m_actions.clear();
    if (m_brain) m_brain->Reset();
}

// Decisions -------------------------------------------------------------------

void CUnit::DecideCommand()
{
    // A brain takes precedence over a command reader; with neither, the command input is left as
    // it is.
    if (m_brain) {
        SetCommandInput(m_brain->Think());
    } else if (m_commandReader) {
        m_commandReader(*this);
    }
}

void CUnit::ChooseFlagship()
{
    if (m_brain) {
        m_brain->ChooseFlagship();
        return;
    }
    // A side without a brain ends up with no flagship.
    SetFlagship(0);
}

MapPos CUnit::ChooseShipPosition(ShipType type)
{
    if (m_brain) {
        // Levels above ModeEasy get the brain's considered placement, the rest a random one.
        if (GetLevel() > ComputerAI::ModeEasy) return m_brain->ChooseShipPosition(type);
        return m_brain->ChooseRandomShipPosition();
    }
    // Without a brain, a nonzero OriginFlag or a missing reader gives MapPos(0, 0); otherwise 47
    // read from the reader gives MapPos(4, 7).
    if (m_profile.OriginFlag != 0 || !m_numberReader) return MapPos(0, 0);
    const std::uint32_t n = m_numberReader(*this);
    return MapPos(n / 10, n % 10);
}

// Statistics --------------------------------------------------------------------

void CUnit::UpdateFpTotals()
{
    ActionStatistics& stats = m_profile.Statistics[0];
    stats[StatFp] = GetTotalFp();
    stats[StatMaxFp] = GetTotalMaxFp();
}

void CUnit::UpdateStatistics()
{
    ActionStatistics& stats = m_profile.Statistics[0];
    stats[StatHp] = GetTotalHp();
    ShipStatistics sums;
    for (const auto& [id, ship] : m_ships) {
        for (std::size_t k = 0; k < ShipStatCount; ++k) sums[k] += ship->GetProfile().Statistics[k];
    }
    // The first range of ship counters lands at the same index; the second lands one slot later in
    // the side's record.
    for (std::size_t k = ShipStatAttacks; k <= ShipStatMinesLaid; ++k) stats[k] = sums[k];
    for (std::size_t k = ShipStatOwnMineHits; k <= ShipStatFlagshipChanges; ++k) stats[k + 1] = sums[k];
    stats[StatPanelsExplored] = sums[ShipStatPanelsExplored];
    stats[StatRound] = GetCurrentRound();
    CopyClockTime();
}

void CUnit::CopyClockTime()
{
    // A negative elapsed time is stored as 0.
    m_profile.Statistics[0].Time =
        static_cast<std::uint64_t>(std::max<std::int64_t>(0, m_timer->GetTotalElapsed()));
}

void CUnit::AccumulateScore()
{
    ActionStatistics& current = m_profile.Statistics[0];
    // The score is worked out into record [0] first, so both summaries receive it.
    current.Score = CalculateScore(current);
    AddStatistics(m_profile.Statistics[1], current);
    // Record [1] sums every battle; a side with no team mates also adds into [2], a side with team
    // mates into [3]. Each call adds one battle to both.
    AddStatistics(m_profile.Statistics[m_profile.TeamMates.empty() ? 2 : 3], current);
}

} // namespace Marevane
