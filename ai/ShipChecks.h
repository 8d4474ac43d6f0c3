// Small checks and draws the computer's engines share.
#pragma once

#include "ai/TaskRandom.h"
#include "model/Records.h"

#include <cstdint>
#include <vector>

namespace Marevane::ComputerAI {

// A cost of 0 pays for nothing.
inline bool CanPay(std::uint32_t cost, std::uint32_t fuel)
{
    return cost != 0 && cost <= fuel;
}

inline bool IsSunk(const ShipProfile& p)
{
    return p.Status == ShipStatusSinking || p.Condition == ShipStatusSinking;
}

inline bool IsShortOfFuel(const ShipProfile& p)
{
    return p.Status == ShipStatusFuelShortage || p.Condition == ShipStatusFuelShortage;
}

// One item, drawn with the task's own random engine.
template <typename T> const T& Draw(const std::vector<T>& items)
{
    return items[TaskRandomUInt(0, static_cast<std::uint32_t>(items.size() - 1))];
}

} // namespace Marevane::ComputerAI
