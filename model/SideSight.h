// What the player of one side is shown of a battle: its own ships with
// their details, torpedoes and mines, and the panels it has found. Other
// sides' ships, torpedoes and mines stay out of sight, stealthed or not.
// The battle window and the terminal board both ask this; a whole sight
// (an audience, a side the computer plays, the battle log) shows all.
#pragma once

#include <cstdint>

namespace Marevane {

class CPanel;
class CUnit;
struct MineProfile;

class CSideSight {
  public:
    // Everything. `marked` is only the side a board marks as the viewer's.
    static CSideSight Whole(const CUnit* marked = nullptr);
    // What the side's player sees; no side sees only what is open to all.
    static CSideSight Of(const CUnit* side);

    bool IsWhole() const { return m_isWhole; }
    // The viewer's side (or the marked one of a whole sight); may be null.
    const CUnit* GetSide() const { return m_side; }

    // The side's ships where they stand, their details and torpedoes.
    bool ShowsUnit(const CUnit* unit) const;
    // The panel's type (its effect): a boundary, a panel open to all or one
    // the side has found.
    bool ShowsPanel(const CPanel& panel) const;
    // A laid mine: only its owner's.
    bool ShowsMine(const MineProfile& mine) const;

  private:
    CSideSight(const CUnit* side, bool isWhole) : m_side(side), m_isWhole(isWhole) {}

    const CUnit* m_side;
    bool m_isWhole;
};

} // namespace Marevane
