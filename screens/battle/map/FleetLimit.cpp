/*
 * Counts a side's ships from the map's panel count, width times height, and whether its unit has
 * team mates; a null unit counts as having none.
 */
#include "screens/battle/map/FleetLimit.h"

#include "model/Records.h"
#include "model/Unit.h"
#include "session/PlayerEdit.h"

namespace Marevane {

std::uint32_t FleetLimit(const GameEditInfo& rules, const CUnit* pUnit)
{
    return CountFleetShips(rules, rules.Map.Size.x * rules.Map.Size.y,
                           pUnit != nullptr && pUnit->HasTeamMates());
}

} // namespace Marevane
