/*
 * Answers the header's visibility checks: a whole sight passes every check, while a side's sight
 * passes only that side's unit, its own mines and the panels it knows.
 */
#include "model/SideSight.h"

#include "model/Panel.h"
#include "model/Records.h"
#include "model/Unit.h"

namespace Marevane {

CSideSight CSideSight::Whole(const CUnit* marked)
{
    return CSideSight(marked, true);
}

CSideSight CSideSight::Of(const CUnit* side)
{
    return CSideSight(side, false);
}

bool CSideSight::ShowsUnit(const CUnit* unit) const
{
    return m_isWhole || (unit != nullptr && unit == m_side);
}

bool CSideSight::ShowsPanel(const CPanel& panel) const
{
    if (m_isWhole) return true;
    if (m_side != nullptr) return panel.IsKnownBy(m_side->GetId());
    // With no side and no whole sight, only boundary and revealed panels show; units and mines
    // never do.
    return panel.GetType() == PanelBoundary || panel.IsRevealed();
}

bool CSideSight::ShowsMine(const MineProfile& mine) const
{
    return m_isWhole || (m_side != nullptr && mine.UnitId == m_side->GetId());
}

} // namespace Marevane
