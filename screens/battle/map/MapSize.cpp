/*
 * Accepts a size only when both sides lie within the inclusive bounds, so 3 by 9 passes and 10 by
 * 5 fails.
 */
#include "screens/battle/map/MapSize.h"

namespace Marevane {

bool IsShownMapSize(const MapSize& size)
{
    auto fits = [](std::uint32_t side) { return side >= MinMapSide && side <= MaxMapSide; };
    return fits(size.rows) && fits(size.columns);
}

} // namespace Marevane
