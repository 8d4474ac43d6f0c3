/*
 * Models one ship: a ShipProfile with its configuration, HP, FP, status, condition, pending
 * status, last event and statistics, plus its current and previous panels, its own mine records
 * and its torpedoes keyed by number. Each command method checks its preconditions in a fixed order
 * and returns the refusal code of the first one that fails; otherwise it acts and answers
 * CommandSuccess. The Can* queries ask the same questions without acting. Stealth and fuel changes
 * wait: commands queue UpdateStealth or set a pending status, and OnMessage runs the queued
 * updates at the ship's turn end and applies the pending status at turn start or when the report
 * is finished. The Sync methods bring torpedoes and mines into line with profiles sent by the
 * host.
 */
#include "model/Ship.h"

#include "model/BattleCodes.h"
#include "model/CodeTables.h"
#include "model/Errors.h"
#include "model/Panel.h"
#include "model/RefusalCodes.h"
#include "model/ShipConfig.h"
#include "model/Torpedo.h"

#include <algorithm>
#include <cstdint>

namespace Marevane {

namespace {

// Values kept in LastEvent. A shot or a mine sets them on the target, while a reef stop or a mine
// cleared by an attack sets them on the ship itself.
constexpr std::uint32_t EventNone = 0;
constexpr std::uint32_t EventMissed = 1;
constexpr std::uint32_t EventDamaged = 2;
constexpr std::uint32_t EventSunk = 3;
constexpr std::uint32_t EventNearMiss = 4;
constexpr std::uint32_t EventReefStop = 5;
constexpr std::uint32_t EventClearedMines = 6;

// Values kept in PendingStatus: a status change that ApplyPendingStatus carries out later.
constexpr std::uint32_t PendingNone = 0;
constexpr std::uint32_t PendingEnterStealth = 1;
constexpr std::uint32_t PendingLeaveStealth = 2;
constexpr std::uint32_t PendingFog = 3;
constexpr std::uint32_t PendingStay = 4;
constexpr std::uint32_t PendingFuelShortage = 5;

// FP lost when a move goes on from a high-wave panel it entered, and when the ship ends its turn
// on one.
constexpr std::uint32_t HighWaveLoss = 5;
// The fee for each flagship change, multiplied in GetCommandCost.
constexpr std::uint32_t FlagshipFee = 5;

// A fresh profile at full HP, FP and stock. A type that can stealth starts in stealth, and only
// the first MineHits slot is reset here.
ShipProfile MakeProfile(std::uint32_t unitId, std::uint32_t shipId, const ShipConfigSet& config)
{
    ShipProfile profile;
    profile.UnitId = unitId;
    profile.ShipId = shipId;
    profile.Type = config.Type;
    profile.Status = config.CanStealth ? ShipStatusStealth : ShipStatusNormal;
    profile.Hp = static_cast<std::int32_t>(config.Hp);
    profile.Fp = config.Fp;
    profile.WeaponStock = static_cast<std::int32_t>(config.WeaponStock);
    profile.Config = config;
    profile.MineHits[0] = MakeDefaultMineProfile();
    return profile;
}

// GetNeighbor answers the panel itself where there is no link, so that answer is left out and a
// panel is never its own neighbour.
bool IsNeighbor(const CPanel* of, const CPanel* panel)
{
    for (std::uint32_t d = DirectionNorth; d <= DirectionSouthWest; ++d) {
        const CPanel* neighbor = of->GetNeighbor(static_cast<Direction>(d));
        if (neighbor == panel && neighbor != of) return true;
    }
    return false;
}

} // namespace

// Throws CPanelRangeError for a null or impassable start panel. One mine record is made for each
// unit of weapon stock, whatever the type. The previous and current panels start equal, so the
// first stealth update sees no departure from a shallow.
CShip::CShip(std::uint32_t unitId, std::uint32_t shipId, CPanel* panel, const ShipConfigSet& config)
    : m_profile(MakeProfile(unitId, shipId, config))
{
    if (!panel || !panel->IsPassable())
        throw CPanelRangeError("CShip::CShip(): CPanelRangeError - The target Panel is not movable.");
    m_profile.Pos = panel->GetPos();
    for (std::uint32_t i = 0; i < config.WeaponStock; ++i) m_mines.emplace_back(unitId, shipId, config.Type);
    m_currentPanel = panel;
    m_previousPanel = panel;
}

CShip::~CShip() = default;

// Unlike MoveToPanel, this does not mark the panel known. A null or impassable panel leaves the
// ship where it is.
void CShip::SetPanel(CPanel* panel)
{
    if (!panel || !panel->IsPassable()) return;
    m_previousPanel = m_currentPanel;
    m_currentPanel = panel;
    m_profile.Pos = panel->GetPos();
}

// Mines still aboard: records neither laid nor exploded.
std::uint32_t CShip::CountCarriedMines() const
{
    return static_cast<std::uint32_t>(
        std::count_if(m_mines.begin(), m_mines.end(),
                      [](const MineProfile& mine) { return !mine.IsPlaced && !mine.IsExploded; }));
}

std::vector<const MineProfile*> CShip::GetMinesAt(const MapPos& pos) const
{
    std::vector<const MineProfile*> mines;
    for (const MineProfile& mine : m_mines) {
        if (mine.IsPlaced && !mine.IsExploded && mine.Pos == pos) mines.push_back(&mine);
    }
    return mines;
}

// Only torpedoes still running. GetTorpedoProfiles also lists finished torpedoes that are not yet
// removed.
std::vector<std::shared_ptr<CTorpedo>> CShip::GetTorpedoes() const
{
    std::vector<std::shared_ptr<CTorpedo>> running;
    for (const auto& entry : m_torpedoes) {
        if (!entry.second->IsFinished()) running.push_back(entry.second);
    }
    return running;
}

std::vector<TorpedoProfile> CShip::GetTorpedoProfiles() const
{
    std::vector<TorpedoProfile> profiles;
    for (const auto& entry : m_torpedoes) profiles.push_back(entry.second->GetProfile());
    return profiles;
}

std::shared_ptr<CTorpedo> CShip::GetTorpedo(std::uint32_t number) const
{
    auto it = m_torpedoes.find(number);
    return it != m_torpedoes.end() ? it->second : nullptr;
}

// --- queries -----------------------------------------------------------------

bool CShip::HasStatus(std::uint32_t status) const
{
    // Status is checked first. Condition also counts, except for None and Normal, so a Normal
    // condition never makes a stealthed ship answer Normal.
    if (m_profile.Status == status) return true;
    return status != ShipStatusNone && status != ShipStatusNormal && m_profile.Condition == status;
}

bool CShip::IsSinking() const
{
    return m_profile.Status == ShipStatusSinking || m_profile.Condition == ShipStatusSinking;
}

bool CShip::IsStealthed() const
{
    return m_profile.Status == ShipStatusStealth || m_profile.Condition == ShipStatusStealth;
}

bool CShip::IsFuelShortage() const
{
    return m_profile.Status == ShipStatusFuelShortage || m_profile.Condition == ShipStatusFuelShortage;
}

double CShip::GetFpRate() const
{
    // The share of full fuel left: 30 of 120 gives 0.25.
    if (!IsFpInUse()) return 1.0;
    return static_cast<double>(m_profile.Fp) / static_cast<double>(m_profile.Config.Fp);
}

// The base MoveFp pays for up to three panels, and each panel after that adds ExtraMoveFp. With
// MoveFp 10 and ExtraMoveFp 4, zero to three panels cost 10 and five panels cost 10 + 2 × 4 = 18.
std::uint32_t CShip::MoveCost(std::uint32_t panels) const
{
    // Distances come from players and peers: a huge one costs everything
    // rather than wrapping round to a small cost.
    const ShipConfigSet& config = m_profile.Config;
    const std::uint64_t extra = static_cast<std::uint64_t>(panels > 3 ? panels - 3 : 0) * config.ExtraMoveFp;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(config.MoveFp + extra, UINT32_MAX));
}

// The farthest move the fuel pays for, capped by MoveRange. With Fp 20, MoveFp 10 and ExtraMoveFp
// 4, (20 − 10) / 4 = 2 further panels give a range of 5. This matches MoveCost(5) = 18 ≤ 20 and
// MoveCost(6) = 22 > 20.
std::uint32_t CShip::GetMoveRange() const
{
    const ShipConfigSet& config = m_profile.Config;
    // Without fuel in use nothing limits a move but the map.
    if (!IsFpInUse()) return config.MoveRange;
    if (m_profile.Fp < config.MoveFp) return 0;
    // The base cost pays for three panels, but never beyond the map's reach.
    if (config.MoveRange < 3) return config.MoveRange;
    // Worked out rather than counted down: a range received with a ship's
    // state may be four billion.
    if (config.ExtraMoveFp == 0) return config.MoveRange;
    const std::uint64_t further = (m_profile.Fp - config.MoveFp) / config.ExtraMoveFp;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(config.MoveRange, 3 + further));
}

// n is the distance for a move and the number of changes so far for a flagship change. The
// flagship fee is 5 for counts 0 to 2 and rises by 5 per count after that, so count 4 costs 10. A
// reinforcement is priced as in round 1.
std::uint32_t CShip::GetCommandCost(std::uint32_t command, std::uint32_t n) const
{
    if (!IsFpInUse()) return 0;
    const ShipConfigSet& config = m_profile.Config;
    switch (command) {
    case CommandAttack:
        return config.AttackFp;
    case CommandMove:
        return MoveCost(n);
    case CommandTorpedo:
        return config.TorpedoFp;
    case CommandReinforce:
        return GetReinforcementCost(1);
    case CommandChangeFlagship:
        return FlagshipFee * (n < 3 ? 1 : n - 2);
    default:
        return 0;
    }
}

// k is the five-round band: rounds 1–5 give 1, rounds 6–10 give 2, and round 0 counts as 1. The
// ship keeps the smaller of two thirds of its FP and (5 − k) fifths of its full FP, and pays the
// rest. Fp 90 of 100 in round 7 keeps min(60, 3 × 20) = 60 and pays 30. From round 21 on, k is 5,
// nothing is kept and the cost is all the fuel. The cost never exceeds Fp.
std::uint32_t CShip::GetReinforcementCost(std::uint32_t round) const
{
    const std::uint32_t k = round == 0 ? 1 : (round - 1) / 5 + 1;
    const std::uint32_t fp = m_profile.Fp;
    const std::uint32_t keep = std::min(fp / 3 * 2, (k < 5 ? 5 - k : 0) * (m_profile.Config.Fp / 5));
    return fp > keep ? fp - keep : 0;
}

std::uint32_t CShip::GetTorpedoCount() const
{
    // A type that cannot fire torpedoes counts none, whatever is stored.
    if (!m_profile.Config.CanFireTorpedo) return 0;
    return static_cast<std::uint32_t>(
        std::count_if(m_torpedoes.begin(), m_torpedoes.end(),
                      [](const auto& entry) { return !entry.second->IsFinished(); }));
}

// Any command not listed answers false, reinforce and resign among them; CanExecute handles
// reinforce on its own.
bool CShip::HasCommandAbility(std::uint32_t command) const
{
    const ShipConfigSet& config = m_profile.Config;
    switch (command) {
    case CommandAttack:
        return config.AttackFp > 0;
    case CommandMove:
        return config.MoveFp > 0;
    case CommandMine:
        return config.CanLayMine;
    case CommandTorpedo:
        return config.CanFireTorpedo;
    case CommandRefuel:
        return config.CanRefuel;
    case CommandChangeFlagship:
        return m_profile.IsFlagship;
    default:
        return false;
    }
}

// Asks whether the fuel pays for one attack, one move, or a torpedo with stock left, and ignores
// any fuel-shortage condition. LeaveFuelShortageIfAble and SetStatus rely on this, because CanAct
// refuses every ship in shortage.
bool CShip::CanActOnFuel() const
{
    if (!IsFpInUse()) return true;
    const ShipConfigSet& config = m_profile.Config;
    if (config.AttackFp > 0 && m_profile.Fp >= config.AttackFp) return true;
    if (config.MoveFp > 0 && m_profile.Fp >= config.MoveFp) return true;
    return config.CanFireTorpedo && m_profile.Fp >= config.TorpedoFp && m_profile.WeaponStock > 0;
}

bool CShip::CanAct() const
{
    if (!IsFpInUse()) return true;
    if (IsFuelShortage()) return false;
    return CanActOnFuel();
}

bool CShip::CanExecuteCommand(std::uint32_t command) const
{
    if (IsFuelShortage() || !HasCommandAbility(command)) return false;
    const ShipConfigSet& config = m_profile.Config;
    // Without fuel in use, every command the type has passes except refuel.
    if (!IsFpInUse()) return command != CommandRefuel;
    switch (command) {
    case CommandAttack:
        return m_profile.Fp >= config.AttackFp;
    case CommandMove:
        return m_profile.Fp >= config.MoveFp;
    case CommandTorpedo:
        return m_profile.Fp >= config.TorpedoFp;
    case CommandRefuel:
        return m_profile.Fp > 0;
    default:
        return true;
    }
}

bool CShip::CanFireTorpedo() const
{
    const ShipConfigSet& config = m_profile.Config;
    if (IsFuelShortage() || !config.CanFireTorpedo) return false;
    if (IsFpInUse() && m_profile.Fp < config.TorpedoFp) return false;
    return m_profile.WeaponStock > 0;
}

// Laying a mine checks neither fuel nor shortage.
bool CShip::CanLayMine() const
{
    return m_profile.Config.CanLayMine && m_profile.WeaponStock > 0;
}

// count is the round for a reinforcement and the number of changes so far for a flagship change. A
// sinking ship may only reinforce. Under fuel shortage, an attack, move, torpedo or reinforcement
// that costs fuel is refused, and so is every flagship change.
bool CShip::CanExecute(std::uint32_t command, std::uint32_t count) const
{
    if (IsSinking() && command != CommandReinforce) return false;
    if (IsFuelShortage()) {
        switch (command) {
        case CommandAttack:
        case CommandMove:
        case CommandTorpedo:
        case CommandReinforce:
            if (GetCommandCost(command, 1) != 0) return false;
            break;
        case CommandChangeFlagship:
            return false;
        default:
            break;
        }
    }
    if (command < CommandAttack || command > CommandChangeFlagship || command == CommandResign) return false;
    switch (command) {
    case CommandAttack:
    case CommandRefuel:
        return CanExecuteCommand(command);
    case CommandMove:
        return CanExecuteCommand(command) && GetMoveRange() >= 1;
    case CommandMine:
        return CanLayMine();
    case CommandTorpedo:
        return CanFireTorpedo();
    case CommandChangeFlagship:
        // Only below three changes, where the fee is always FlagshipFee.
        return m_profile.IsFlagship && count < 3 && GetCommandCost(command, count) <= m_profile.Fp;
    default:
        break;
    }
    // Reinforce: a sunk ship that is not the flagship and keeps enough fuel
    // afterwards to do something that costs fuel.
    if (!IsSinking() || m_profile.IsFlagship) return false;
    if (!IsFpInUse()) return true;
    const std::uint32_t cost = GetReinforcementCost(count);
    // Example: Fp 90 with cost 30 leaves 60, which is enough when some command the type has costs
    // between 1 and 60. Fp equal to the cost is refused.
    if (m_profile.Fp <= cost) return false;
    const std::uint32_t remaining = m_profile.Fp - cost;
    for (std::uint32_t other : CCommandMap::GetInstance().GetValuesInOrder()) {
        if (!HasCommandAbility(other)) continue;
        const std::uint32_t otherCost = GetCommandCost(other, 1);
        if (otherCost != 0 && otherCost <= remaining) return true;
    }
    return false;
}

// --- fuel helpers ------------------------------------------------------------

void CShip::SpendFp(std::uint32_t amount)
{
    // Takes fuel only when fuel is in use, stops at 0 and leaves FpChange alone. LoseFp takes fuel
    // in every case and adds the loss to FpChange.
    if (!IsFpInUse()) return;
    m_profile.Fp = m_profile.Fp > amount ? m_profile.Fp - amount : 0;
}

void CShip::LoseFp(std::uint32_t amount)
{
    const std::uint32_t loss = std::min(amount, m_profile.Fp);
    m_profile.Fp -= loss;
    m_profile.FpChange -= static_cast<std::int32_t>(loss);
}

bool CShip::IsOn(std::uint32_t panelType) const
{
    return m_currentPanel && m_currentPanel->GetType() == panelType;
}

void CShip::TakeHit()
{
    // Each hit takes one HP. At 0 the ship is marked sunk with a Sinking condition, and HP is held
    // at 0.
    m_profile.Hp -= 1;
    if (m_profile.Hp <= 0) {
        m_profile.Hp = 0;
        m_profile.LastEvent = EventSunk;
        m_profile.Condition = ShipStatusSinking;
    } else {
        m_profile.LastEvent = EventDamaged;
    }
}

// --- commands ----------------------------------------------------------------

MessageCode CShip::Move(std::uint32_t direction, std::uint32_t distance)
{
    // Fuel is checked for the whole distance asked before any step, but the ship pays only for the
    // steps counted, and the base MoveFp even when no step is made. A reef or an impassable panel
    // ends the walk on the last open panel, yet the blocked step is counted: a reef met on step 5
    // charges MoveCost(5) although the ship moved four panels.
    const ShipConfigSet& config = m_profile.Config;
    if (IsFuelShortage() || config.MoveFp == 0 || (IsFpInUse() && m_profile.Fp < config.MoveFp))
        return RefusalCode::MoveNoFuel;
    if (IsFpInUse() && m_profile.Fp < MoveCost(distance)) return RefusalCode::MoveTooFar;

    CPanel* panel = m_currentPanel;
    std::uint32_t steps = 0;
    for (std::uint32_t s = 1; s <= distance; ++s) {
        CPanel* next = panel->GetNeighbor(static_cast<Direction>(direction));
        // No way on (no direction, or the centre): the walk is over.
        if (!next || next == panel) break;
        // Each panel looked at becomes known to the side, a reef or blocked panel included.
        MarkPanelKnown(next);
        if (next->GetType() == PanelReef) {
            m_profile.LastEvent = EventReefStop;
            steps = s;
            break;
        }
        // The ring stops a ship like a reef: it stays on the last open panel.
        if (IsBoundary(next) || !next->IsPassable()) {
            steps = s;
            break;
        }
        // From the second step on, going on from a high-wave panel the walk entered costs 5 FP. If
        // what is left no longer pays for this step, the ship stops on that panel.
        if (s >= 2 && panel->GetType() == PanelHighWave && !IsSinking()) {
            LoseFp(HighWaveLoss);
            if (IsFpInUse() && m_profile.Fp < MoveCost(s)) {
                steps = s - 1;
                break;
            }
        }
        panel = next;
        steps = s;
        m_profile.Statistics[ShipStatPanelsMoved] += 1;
        // Mines go off on each panel entered, and the walk ends there if they sink the ship.
        if (panel->HasMine()) {
            SetOffMines(panel);
            if (m_profile.Hp <= 0) break;
        }
        // With a cost per panel, the walk stops once the fuel no longer covers the panels already
        // moved, for example after a high-wave loss.
        if (IsFpInUse() && config.ExtraMoveFp > 0 && m_profile.Fp < MoveCost(s)) break;
    }
    // With no step taken, MoveToPanel still runs on the start panel and makes the previous and
    // current panels the same.
    if (panel->IsPassable()) MoveToPanel(panel);
    SpendFp(MoveCost(steps));
    // Stealth is settled at the ship's turn end, once the position is final.
    QueueUpdate([this] { UpdateStealth(); });
    m_profile.Statistics[ShipStatMoves] += 1;
    return BattleCode::CommandSuccess;
}

void CShip::Strike(const std::vector<CShip*>& ships, CPanel* panel)
{
    // Every target not already sinking is judged against the panel. One on it takes a hit, one
    // beside it gets a near miss, and others a miss. A sinking counts for the attacker as both a
    // sink and a hit, and a near miss counts only on a target that is not stealthed.
    MarkPanelKnown(panel);
    for (CShip* target : ships) {
        if (!target || target->IsSinking()) continue;
        ShipProfile& profile = target->m_profile;
        profile.LastEvent = EventNone;
        if (target->m_currentPanel == panel) {
            target->TakeHit();
        } else if (profile.Hp > 0) {
            profile.LastEvent = IsNeighbor(target->m_currentPanel, panel) ? EventNearMiss : EventMissed;
        }
        switch (profile.LastEvent) {
        case EventSunk:
            m_profile.Statistics[ShipStatSunk] += 1;
            m_profile.Statistics[ShipStatHits] += 1;
            break;
        case EventDamaged:
            m_profile.Statistics[ShipStatHits] += 1;
            break;
        case EventNearMiss:
            if (!target->IsStealthed()) m_profile.Statistics[ShipStatNearMisses] += 1;
            break;
        default:
            break;
        }
    }
    m_profile.Statistics[ShipStatAttacks] += 1;
    if (panel->HasMine()) {
        // The first live mine goes; dead ones still listed do not count.
        for (MineProfile* mine : panel->TakeFirstMine()) {
            const bool own = mine->UnitId == m_profile.UnitId;
            m_profile.Statistics[own ? ShipStatOwnMinesCleared : ShipStatOtherMinesCleared] += 1;
        }
        // The attacker's own LastEvent records the clearance.
        m_profile.LastEvent = EventClearedMines;
    }
}

MessageCode CShip::Attack(const std::vector<CShip*>& ships, CPanel* panel)
{
    // Fuel is checked before the panel, so a ship without fuel answers AttackNoFuel even for a
    // null panel. The cost is paid after the strike.
    const ShipConfigSet& config = m_profile.Config;
    if (IsFuelShortage() || config.AttackFp == 0 || (IsFpInUse() && m_profile.Fp < config.AttackFp))
        return RefusalCode::AttackNoFuel;
    if (!panel) return RefusalCode::InvalidAttackPanel;
    Strike(ships, panel);
    SpendFp(config.AttackFp);
    return BattleCode::CommandSuccess;
}

MessageCode CShip::FireTorpedo(const std::vector<CShip*>& ships, CPanel* targetPanel)
{
    const ShipConfigSet& config = m_profile.Config;
    if (!config.CanFireTorpedo) return RefusalCode::CannotFireTorpedo;
    if (m_profile.WeaponStock <= 0) return RefusalCode::NoTorpedoesLeft;
    if (IsFuelShortage() || (IsFpInUse() && m_profile.Fp < config.TorpedoFp))
        return RefusalCode::TorpedoNoFuel;
    // The torpedo starts from the current panel and is stored under its own number, so a new one
    // with the same number replaces the old entry.
    auto torpedo = std::make_shared<CTorpedo>(this, m_currentPanel, targetPanel);
    torpedo->Launch(ships);
    m_torpedoes[torpedo->GetProfile().Number] = torpedo;
    m_profile.WeaponStock -= 1;
    SpendFp(config.TorpedoFp);
    m_profile.Statistics[ShipStatTorpedoes] += 1;
    return BattleCode::CommandSuccess;
}

MineProfile& CShip::FreeMineRecord()
{
    for (MineProfile& mine : m_mines) {
        if (!mine.IsPlaced && !mine.IsExploded) return mine;
    }
    // The stock may outlast the records when the host's mines took them.
    m_mines.emplace_back(m_profile.UnitId, m_profile.ShipId, m_profile.Type);
    return m_mines.back();
}

MessageCode CShip::LayMine(CPanel* panel)
{
    if (!m_profile.Config.CanLayMine) return RefusalCode::CannotLayMine;
    if (m_profile.WeaponStock <= 0) return RefusalCode::NoMinesLeft;
    if (!panel || IsBoundary(panel)) return RefusalCode::InvalidMinePanel;
    MineProfile& mine = FreeMineRecord();
    // A mine's number is how many this ship laid before it, so numbers run 0, 1, 2 for each ship,
    // and SyncMine matches host records by it. Laying costs no fuel.
    mine.Number = m_profile.Statistics[ShipStatMinesLaid];
    panel->PlaceMine(&mine);
    m_profile.WeaponStock -= 1;
    m_profile.Statistics[ShipStatMinesLaid] += 1;
    return BattleCode::CommandSuccess;
}

MessageCode CShip::Reinforce(CPanel* panel, std::uint32_t round)
{
    // Checks run in order: sunk, able to act, panel known to the side, panel passable. The ship
    // then comes back with full HP and stock, mine records topped up to the stock, and its
    // starting status.
    if (!IsSinking()) return RefusalCode::NotSunk;
    if (!CanAct()) return RefusalCode::ReinforceNoFuel;
    if (!panel || !panel->IsKnownBy(m_profile.UnitId)) return RefusalCode::PanelUnknownToUnit;
    if (!panel->IsPassable()) return RefusalCode::PanelNotPassable;

    const std::uint32_t fpBefore = m_profile.Fp;
    if (IsFpInUse()) {
        // This cannot go below zero, because GetReinforcementCost never exceeds Fp. The payment is
        // undone when what is left cannot pay for any action.
        m_profile.Fp -= GetReinforcementCost(round);
        if (!CanAct()) {
            m_profile.Fp = fpBefore;
            return RefusalCode::ReinforceNoFuel;
        }
    }

    const ShipConfigSet& config = m_profile.Config;
    m_profile.Condition = ShipStatusNormal;
    m_profile.WeaponStock = static_cast<std::int32_t>(config.WeaponStock);
    m_profile.Status = config.CanStealth ? ShipStatusStealth : ShipStatusNormal;
    if (config.CanLayMine) {
        for (std::uint32_t carried = CountCarriedMines(); carried < config.WeaponStock; ++carried)
            m_mines.emplace_back(m_profile.UnitId, m_profile.ShipId, m_profile.Type);
    }
    m_profile.Hp = static_cast<std::int32_t>(config.Hp);
    MoveToPanel(panel);

    // On a shallow the loss of stealth is immediate; elsewhere stealth is settled at turn end.
    if (panel->GetType() == PanelShallow)
        SetStatus(config.CanStealth ? ShipStatusStealthDisabled : ShipStatusNormal);
    else
        QueueUpdate([this] { UpdateStealth(); });

    // Mines on the return panel go off at once.
    if (panel->HasMine()) SetOffMines(panel);
    m_profile.Statistics[ShipStatReinforcements] += 1;
    return BattleCode::CommandSuccess;
}

MessageCode CShip::Refuel(const std::vector<CShip*>& ships)
{
    // Each needy ship gets up to RefuelFp, capped at its room to full. When the oiler holds at
    // least the budget (the smaller of total need and RefuelFp per needy ship), every ship gets
    // that much. Otherwise fuel is shared in proportion to need, and a ship whose share would pass
    // RefuelFp gets RefuelFp and leaves the pool.
    if (!m_profile.Config.CanRefuel) return RefusalCode::CannotRefuel;
    if (IsFuelShortage() || !IsFpInUse() || m_profile.Fp == 0) return RefusalCode::RefuelNoFuel;

    auto needOf = [](const CShip* ship) {
        const std::uint32_t max = ship->m_profile.Config.Fp;
        return max > ship->m_profile.Fp ? max - ship->m_profile.Fp : 0u;
    };
    std::uint64_t totalNeed = 0;
    std::uint64_t needy = 0;
    for (const CShip* ship : ships) {
        if (!ship) continue;
        const std::uint32_t need = needOf(ship);
        totalNeed += need;
        if (need > 0) ++needy;
    }
    if (totalNeed == 0) return RefusalCode::NothingToRefuel;

    const std::uint64_t share0 = m_profile.Config.RefuelFp;
    const std::uint64_t budget = std::min(totalNeed, share0 * needy);
    std::uint64_t running = m_profile.Fp;
    std::uint64_t given = 0;
    for (CShip* ship : ships) {
        if (!ship) continue;
        const std::uint64_t need = needOf(ship);
        std::uint64_t share = share0;
        // Example with RefuelFp 30, Fp 40 and needs of 50 and 10: the budget is 60. The first
        // share, 40 × 50 / 60 = 33, is cut to 30, which leaves 10 for a need of 10. The second
        // ship gets 10 × 10 / 10 = 10, and the oiler ends at 0.
        if (running < budget) {
            share = totalNeed ? running * need / totalNeed : 0;
            if (share > share0) {
                share = share0;
                totalNeed -= std::min(totalNeed, need);
                running -= std::min(running, share0);
            }
        }
        share = std::min(share, need);
        ship->ReceiveFuel(static_cast<std::uint32_t>(share));
        given += share;
    }
    m_profile.Fp = m_profile.Fp > given ? m_profile.Fp - static_cast<std::uint32_t>(given) : 0;
    m_profile.Statistics[ShipStatRefuels] += 1;
    m_profile.Statistics[ShipStatFpGiven] += static_cast<std::uint32_t>(given);
    return BattleCode::CommandSuccess;
}

void CShip::ReceiveFuel(std::uint32_t amount)
{
    // Takes at most the room to full and sets FpChange to what was taken. A ship in shortage
    // leaves it: a stealth type drops to StealthDisabled with stealth pending, and others go to
    // Normal. If the fuel still pays for no action, status and condition both go back to
    // FuelShortage.
    if (amount == 0) return;
    const std::uint32_t max = m_profile.Config.Fp;
    const std::uint32_t room = max > m_profile.Fp ? max - m_profile.Fp : 0;
    const std::uint32_t taken = std::min(amount, room);
    m_profile.Fp += taken;
    m_profile.FpChange = static_cast<std::int32_t>(taken);
    // A shortage that is only pending is called off once the fuel allows acting.
    if (m_profile.PendingStatus == PendingFuelShortage && CanAct()) m_profile.PendingStatus = PendingNone;
    if (IsFuelShortage()) {
        m_profile.Condition = ShipStatusNormal;
        if (m_profile.Config.CanStealth) {
            m_profile.Status = ShipStatusStealthDisabled;
            m_profile.PendingStatus = PendingEnterStealth;
        } else {
            m_profile.Status = ShipStatusNormal;
        }
        if (!CanAct()) {
            m_profile.Status = ShipStatusFuelShortage;
            m_profile.Condition = ShipStatusFuelShortage;
        }
        QueueUpdate([this] { UpdateStealth(); });
    }
}

MessageCode CShip::ChangeFlagship(CShip* newFlagship, std::uint32_t count)
{
    // Only the fuel is checked here; CanExecute holds the other rules for a change.
    if (!newFlagship) return RefusalCode::InvalidShip;
    const std::uint32_t cost = GetCommandCost(CommandChangeFlagship, count);
    if (cost > m_profile.Fp) return RefusalCode::FlagshipNoFuel;
    m_profile.IsFlagship = false;
    newFlagship->m_profile.IsFlagship = true;
    SpendFp(cost);
    m_profile.Statistics[ShipStatFlagshipChanges] += 1;
    return BattleCode::CommandSuccess;
}

void CShip::MoveToPanel(CPanel* panel)
{
    // The previous panel is set even when panel is the current one, which UpdateStealth reads as
    // no departure.
    if (!panel || !panel->IsPassable()) return;
    MarkPanelKnown(panel);
    m_previousPanel = m_currentPanel;
    m_currentPanel = panel;
    m_profile.Pos = panel->GetPos();
}

void CShip::MarkPanelKnown(CPanel* panel)
{
    // Boundary and revealed panels are already known to everyone. A panel counts as explored only
    // when the side first learns it.
    if (!panel || IsBoundary(panel) || panel->IsRevealed()) return;
    if (panel->AddKnownUnit(m_profile.UnitId)) m_profile.Statistics[ShipStatPanelsExplored] += 1;
}

void CShip::SetOffMines(CPanel* panel)
{
    // Each explosion takes a hit and records the victim. A copy goes into the first MineHits slot
    // not yet holding an exploded laid mine; when every slot is taken, it is not copied. The loop
    // ends when no mine is left or the ship sinks.
    while (panel->HasMine()) {
        // Taking a mine marks it exploded, so its state is read first: only
        // a live one does damage.
        MineProfile* front = panel->GetFirstMine();
        if (!front || front->IsExploded) break;
        panel->TakeFirstMine();
        TakeHit();
        front->VictimUnitId = m_profile.UnitId;
        front->VictimShipType = m_profile.Type;
        front->IsExploded = true;
        panel->RemoveExplodedMines();
        for (MineProfile& slot : m_profile.MineHits) {
            if (!(slot.IsPlaced && slot.IsExploded)) {
                slot = *front;
                break;
            }
        }
        const bool own = front->UnitId == m_profile.UnitId;
        m_profile.Statistics[own ? ShipStatOwnMineHits : ShipStatOtherMineHits] += 1;
        if (IsSinking()) break;
    }
}

// --- status machine ----------------------------------------------------------

void CShip::UpdateStealth()
{
    // Picks the pending status by priority: fog first, then standing on a shallow while stealthed,
    // then having just left a shallow, then staying stealthed. When none of these applies, the
    // pending status stays as it was.
    if (IsSinking()) return;
    const bool canStealth = m_profile.Config.CanStealth;
    const bool leftShallow = m_previousPanel && m_previousPanel != m_currentPanel &&
                             m_previousPanel->GetType() == PanelShallow && !IsOn(PanelShallow);
    if (IsOn(PanelFog)) {
        m_profile.PendingStatus = PendingFog;
    } else if (IsOn(PanelShallow) && canStealth && IsStealthed()) {
        m_profile.PendingStatus = PendingLeaveStealth;
    } else if (canStealth && leftShallow && !IsStealthed() && m_profile.Hp > 0 && !IsFuelShortage()) {
        m_profile.PendingStatus = PendingEnterStealth;
    } else if (IsStealthed()) {
        m_profile.PendingStatus = PendingStay;
    }
}

void CShip::CheckFuel()
{
    // A ship that can no longer act gets a pending fuel shortage, unless it is sinking, already
    // short or just sunk. A stealthed ship of a stealth type that runs dry sinks at once.
    if (IsSinking() || IsFuelShortage() || CanAct() || m_profile.LastEvent == EventSunk) return;
    m_profile.PendingStatus = PendingFuelShortage;
    if (m_profile.Config.CanStealth && IsStealthed()) {
        m_profile.Hp = 0;
        m_profile.Condition = ShipStatusSinking;
    }
}

void CShip::LeaveFuelShortageIfAble()
{
    // Uses CanActOnFuel because CanAct refuses every ship in shortage. The status follows only
    // when it was FuelShortage, so a stealth status stays.
    if (m_profile.Condition != ShipStatusFuelShortage || !CanActOnFuel()) return;
    m_profile.Condition = ShipStatusNormal;
    if (m_profile.Status == ShipStatusFuelShortage) m_profile.Status = ShipStatusNormal;
}

void CShip::ApplyPendingStatus()
{
    // A ship without HP is held Sinking, and nothing pending is applied.
    if (m_profile.Hp <= 0 || IsSinking()) {
        m_profile.Condition = ShipStatusSinking;
        return;
    }
    const bool canStealth = m_profile.Config.CanStealth;
    switch (m_profile.PendingStatus) {
    case PendingEnterStealth:
        // Entering stealth waits while the ship stands on a shallow; leaving stealth is skipped on
        // fog.
        if (!IsOn(PanelShallow)) m_profile.Status = ShipStatusStealth;
        break;
    case PendingLeaveStealth:
        if (!IsOn(PanelFog)) m_profile.Status = ShipStatusStealthDisabled;
        break;
    case PendingFog:
        m_profile.Status = ShipStatusStealth;
        break;
    case PendingStay:
        if (!canStealth) SetStatus(ShipStatusNormal);
        break;
    case PendingFuelShortage:
        // Returns before the check below, so a shortage set here is not left in the same call. Fog
        // still hides the ship, and a shallow leaves a stealth type StealthDisabled.
        SetStatus(ShipStatusFuelShortage);
        if (IsOn(PanelFog))
            m_profile.Status = ShipStatusStealth;
        else if (IsOn(PanelShallow) && canStealth)
            m_profile.Status = ShipStatusStealthDisabled;
        return;
    default:
        break;
    }
    LeaveFuelShortageIfAble();
}

void CShip::SetStatus(std::uint32_t status)
{
    // FuelShortage and Sinking go to the condition. Sinking leaves the status alone, while
    // FuelShortage sets it as well. Any other status during a shortage first rechecks the fuel,
    // and a Normal request with no fuel to act becomes FuelShortage.
    if (status == ShipStatusFuelShortage || status == ShipStatusSinking) {
        m_profile.Condition = status;
        if (status == ShipStatusSinking) return;
    } else if (m_profile.Condition == ShipStatusFuelShortage) {
        // Leaving the shortage needs fuel enough to act; a plain status
        // follows the condition.
        m_profile.Condition = CanActOnFuel() ? ShipStatusNormal : ShipStatusFuelShortage;
        if (status == ShipStatusNormal && m_profile.Condition == ShipStatusFuelShortage)
            status = ShipStatusFuelShortage;
    }
    m_profile.Status = status;
}

// --- turn events -------------------------------------------------------------

void CShip::OnMessage(MessageCode code)
{
    // At battle start the ship learns its own panel, and its stealth is worked out and applied at
    // once. It then goes on as at a turn start, where queued updates are dropped without running.
    // After an action each running torpedo steps. At the ship's turn end the queued updates run,
    // and a ship on a high wave loses 5 FP.
    switch (code) {
    case BattleCode::BattleStarts:
        MarkPanelKnown(m_currentPanel);
        UpdateStealth();
        [[fallthrough]];
    case BattleCode::TurnStarts:
        ApplyPendingStatus();
        m_profile.LastEvent = EventNone;
        m_profile.PendingStatus = PendingNone;
        m_profile.FpChange = 0;
        for (MineProfile& slot : m_profile.MineHits) slot = MakeDefaultMineProfile();
        m_pendingUpdates.clear();
        break;
    case BattleCode::ReportFinished:
        ApplyPendingStatus();
        break;
    case BattleCode::AfterAction:
        m_profile.PendingStatus = PendingNone;
        m_profile.LastEvent = EventNone;
        m_profile.FpChange = 0;
        StepTorpedoes();
        break;
    case BattleCode::ShipTurnEnds: {
        // Callbacks may queue new ones; those wait for the next turn end.
        std::vector<std::function<void()>> updates;
        updates.swap(m_pendingUpdates);
        for (auto& update : updates) update();
        if (IsOn(PanelHighWave) && !IsSinking()) LoseFp(HighWaveLoss);
        break;
    }
    default:
        break;
    }
}

void CShip::StepTorpedoes()
{
    // Each running torpedo moves one step and explodes when it reaches its end.
    for (auto& entry : m_torpedoes) {
        CTorpedo& torpedo = *entry.second;
        if (torpedo.IsFinished()) continue;
        torpedo.Step();
        if (torpedo.IsAtEnd()) torpedo.Explode();
    }
}

std::vector<ActionInfo> CShip::GetTorpedoResults() const
{
    std::vector<ActionInfo> results;
    for (const auto& entry : m_torpedoes) {
        if (entry.second->IsFinished() && entry.second->GetResult().Kind != 0)
            results.push_back(entry.second->GetResult());
    }
    return results;
}

void CShip::RemoveFinishedTorpedoes()
{
    for (auto it = m_torpedoes.begin(); it != m_torpedoes.end();) {
        if (it->second->IsFinished())
            it = m_torpedoes.erase(it);
        else
            ++it;
    }
}

std::vector<ActionInfo> CShip::TakePendingActions()
{
    // Each result is handed out once, because the finished torpedoes are removed right after; a
    // finished torpedo whose result Kind is 0 gives nothing.
    std::vector<ActionInfo> results = GetTorpedoResults();
    RemoveFinishedTorpedoes();
    return results;
}

// --- state received from the host ---------------------------------------------

void CShip::SyncTorpedo(const TorpedoProfile& profile)
{
    // Only this ship's torpedoes are taken. A known number is updated from the profile, and an
    // unknown one becomes a new torpedo.
    if (profile.UnitId != m_profile.UnitId || profile.ShipId != m_profile.ShipId) return;
    auto it = m_torpedoes.find(profile.Number);
    if (it != m_torpedoes.end()) {
        it->second->Update(profile);
        return;
    }
    auto torpedo = std::make_shared<CTorpedo>(this, profile);
    m_torpedoes.emplace(profile.Number, std::move(torpedo));
}

void CShip::SyncTorpedoes(const std::vector<TorpedoProfile>& profiles)
{
    std::vector<std::uint32_t> listed;
    for (const TorpedoProfile& profile : profiles) {
        if (profile.UnitId != m_profile.UnitId || profile.ShipId != m_profile.ShipId) continue;
        SyncTorpedo(profile);
        listed.push_back(profile.Number);
    }
    // The host's list is taken as complete: any torpedo it does not list, running or finished, is
    // dropped.
    for (auto it = m_torpedoes.begin(); it != m_torpedoes.end();) {
        if (std::find(listed.begin(), listed.end(), it->first) == listed.end())
            it = m_torpedoes.erase(it);
        else
            ++it;
    }
}

void CShip::SyncMine(const MineProfile& mine)
{
    // Profiles of other ships are ignored. A numbered mine that matches a local record overwrites
    // it; if it has just exploded, the panel at its old position drops its dead mines. An
    // unmatched mine counts only when laid: it takes a free record, and a live one is laid on its
    // panel. A live mine whose panel cannot be found throws CPanelRangeError.
    if (mine.UnitId != m_profile.UnitId || mine.ShipId != m_profile.ShipId) return;
    if (mine.Number != NoNumber) {
        for (MineProfile& local : m_mines) {
            if (local.Number != mine.Number) continue;
            const bool explodedNow = mine.IsExploded && !local.IsExploded;
            const MapPos oldPos = local.Pos;
            local = mine;
            if (explodedNow) {
                if (CPanel* panel = FindPanel(m_currentPanel, oldPos)) panel->RemoveExplodedMines();
            }
            return;
        }
    }
    if (!mine.IsPlaced) return;
    CPanel* panel = FindPanel(m_currentPanel, mine.Pos);
    if (!mine.IsExploded && !panel) throw CPanelRangeError();
    MineProfile& record = FreeMineRecord();
    record = mine;
    if (!mine.IsExploded) panel->PlaceMine(&record);
}

// --- the four types ----------------------------------------------------------

CBattleShip::CBattleShip(std::uint32_t unitId, std::uint32_t shipId, CPanel* panel, const GameEditInfo& rules)
    : CShip(unitId, shipId, panel, MakeShipConfig(ShipTypeBattleship, rules))
{
}

// Each type takes its configuration from MakeShipConfig for its type and the game rules.
CDestroyer::CDestroyer(std::uint32_t unitId, std::uint32_t shipId, CPanel* panel, const GameEditInfo& rules)
    : CShip(unitId, shipId, panel, MakeShipConfig(ShipTypeDestroyer, rules))
{
}

CSubmarine::CSubmarine(std::uint32_t unitId, std::uint32_t shipId, CPanel* panel, const GameEditInfo& rules)
    : CShip(unitId, shipId, panel, MakeShipConfig(ShipTypeSubmarine, rules))
{
}

COiler::COiler(std::uint32_t unitId, std::uint32_t shipId, CPanel* panel, const GameEditInfo& rules)
    : CShip(unitId, shipId, panel, MakeShipConfig(ShipTypeOiler, rules))
{
}

} // namespace Marevane
