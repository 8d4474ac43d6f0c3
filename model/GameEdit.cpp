/*
 * Keeps one GameEditInfo and fills it from a game mode and a map size. SetRule checks the size,
 * keeps or resets the player lists, writes the default rules and then calls UpdateDerivedSettings,
 * which recomputes fleet size, reinforcement and FP percentage from map size, player count and
 * mission. A death-match rule forces a 3 by 3 map, extreme computer level and a 20000 time limit,
 * and every UpdateDerivedSettings call repeats the last two. IsSameRule compares a received
 * record's battle-relevant fields with these.
 */
#include "model/GameEdit.h"

#include "model/Board.h"
#include "model/Errors.h"

#include <algorithm>

namespace Marevane {

namespace {

constexpr std::uint32_t VersusDeathMatch = GameModeVersus | GameModeDeathMatch;

bool HasBits(std::uint32_t value, std::uint32_t bits)
{
    // True when value holds every bit of bits; with bits zero it is always true.
    return value == bits || (value & bits) == bits;
}

} // namespace

CGameEdit::CGameEdit()
{
    ResetPlayers();
    // Set before SetRule, which reads ComputerLevel when the rule holds GameModeArcade.
    m_info.ComputerLevel = ComputerAI::ModeNormal;
    SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
}

bool CGameEdit::HasRule(std::uint32_t bits) const
{
    return HasBits(m_info.Rule, bits);
}

bool CGameEdit::HasMission(MissionType code) const
{
    return HasBits(m_info.Mission, code);
}

std::int32_t CGameEdit::GetComputerLevel() const
{
    return HasRule(VersusDeathMatch) ? static_cast<std::int32_t>(ComputerAI::ModeExtreme)
                                     : m_info.ComputerLevel;
}

void CGameEdit::ResetPlayers()
{
    m_info.PlayerTypes.clear();
    m_info.PlayerOptions.clear();
    m_info.Teams.clear();
    m_info.PlayerCount = 2;
    m_info.TeamCount = 0;
}

void CGameEdit::SetRule(std::uint32_t rule, const MapPos& size)
{
    // Refused before anything changes: the board could not be built from it.
    if (size.x < CBoard::MinSide || size.y < CBoard::MinSide || size.x > CBoard::MaxSide ||
        size.y > CBoard::MaxSide) {
        throw CPanelRangeError("CGameEdit::SetRule(): CPanelRangeError - The map size is out of range.");
    }
    // Only with all three lists empty do PlayerCount and TeamCount return to 2 and 0; otherwise
    // the earlier players and their counts are kept.
    if (m_info.PlayerTypes.empty() && m_info.PlayerOptions.empty() && m_info.Teams.empty()) ResetPlayers();

    m_info.Rule = rule;
    m_info.Map = MapData(size.x, size.y);
    for (auto& list : m_info.RuleLists) list.clear();

    m_info.IsTeamVersus = (rule & GameModeVersus) != 0 && m_info.TeamCount != 0;
    m_info.Mission = 0x10000001;
    m_info.TimeLimit = 1200000;
    // Signed: small maps get fewer rounds than 15, not billions.
    std::int64_t extra = static_cast<std::int64_t>(size.x) + size.y - 10;
    // Example: 5 by 5 gives extra 0 and 15 rounds; 8 by 8 gives 6, scaled to 9, so 24; 3 by 3
    // gives -4, left unscaled, so 11.
    if (extra > 0) extra = extra * 3 / 2;
    m_info.DeadlineRounds = static_cast<std::uint32_t>(std::max<std::int64_t>(0, 15 + extra));

    m_info.IsPanelEffectEnabled = true;
    m_info.IsStealthEnabled = true;
    m_info.ThirdFlag = false;
    m_info.SurfacingCycle = 3;
    m_info.FpPercentage = 100;
    m_info.DestroyerWeapons = 2;
    m_info.SubmarineWeapons = 3;
    m_info.ReserveFleetSize = 1;
    if ((rule & GameModeArcade) != 0 && m_info.ComputerLevel < 0) {
        m_info.ReserveFleetSize = m_info.ComputerLevel == ComputerAI::ModeEasy ? 4 : 6;
    }

    // Replaces the FpPercentage written above and sets FleetSize and IsReinforcementAllowed from
    // the new size and mission.
    UpdateDerivedSettings();

    if (HasBits(rule, VersusDeathMatch)) {
        // Overrides the checked size after MapData was built from it; the second pass then gives
        // fleet 3 with two players and FP 80.
        m_info.Map.Size = MapPos(3, 3);
        m_info.ComputerLevel = ComputerAI::ModeExtreme;
        m_info.TimeLimit = 20000;
        UpdateDerivedSettings();
    }
}

void CGameEdit::UpdateDerivedSettings()
{
    if (HasRule(VersusDeathMatch)) {
        m_info.ComputerLevel = ComputerAI::ModeExtreme;
        m_info.TimeLimit = 20000;
    }

    const std::uint64_t rows = m_info.Map.Size.x;
    const std::uint64_t columns = m_info.Map.Size.y;
    const std::uint64_t area = rows * columns;
    // Area above 49 adds 2, and 26 to 49 adds 1: 5 by 5 (25) gives fleet 3 for two players, 6 by 6
    // gives 4, and more than two players start from 2 instead of 3.
    const std::uint32_t larger = area > 49 ? 2 : (area >= 26 ? 1 : 0);
    m_info.FleetSize = std::min<std::uint32_t>(5, (m_info.PlayerCount > 2 ? 2 : 3) + larger);

    m_info.IsReinforcementAllowed = HasMission(MissionPullout) ? 0 : 1;

    const std::uint64_t sum = rows + columns;
    // Sum 16 gives 100 + 15 = 115; sum 7 gives 100 - 15 = 85; the sum is never negative, so the
    // result is at least 50.
    const std::uint64_t percentage = sum >= 10 ? 100 + (sum - 10) * 5 / 2 : 100 - (10 - sum) * 5;
    m_info.FpPercentage = static_cast<std::uint32_t>(std::min<std::uint64_t>(percentage, 0xFFFFFFFFu));
}

bool CGameEdit::IsSameRule(const GameEditInfo& other) const
{
    const GameEditInfo& own = m_info;
    if (own.IsTeamVersus != other.IsTeamVersus || own.Mission != other.Mission ||
        own.TimeLimit != other.TimeLimit) {
        return false;
    }
    // Deadline rounds count only when this side's mission holds the deadline bits; the missions
    // are already equal by this point.
    if (HasMission(MissionDeadline) && own.DeadlineRounds != other.DeadlineRounds) return false;
    // Rule bits, ComputerLevel, ReserveFleetSize, ThirdFlag and the player lists take no part in
    // the comparison.
    return own.Map.Size == other.Map.Size && own.IsPanelEffectEnabled == other.IsPanelEffectEnabled &&
           own.IsStealthEnabled == other.IsStealthEnabled && own.SurfacingCycle == other.SurfacingCycle &&
           own.FleetSize == other.FleetSize && own.IsReinforcementAllowed == other.IsReinforcementAllowed &&
           own.FpPercentage == other.FpPercentage && own.DestroyerWeapons == other.DestroyerWeapons &&
           own.SubmarineWeapons == other.SubmarineWeapons;
}

} // namespace Marevane
