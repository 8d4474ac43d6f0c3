/*
 * Builds one command from the player's choices: first a command code, then the ship, then a target
 * panel. Together they fill a CommandInput with the ship's id and type, a direction, a distance
 * and a target position. Side commands, as IsSideCommand judges them, need no ship and skip the
 * geometry. Set(CPanel*) requires a command set first and, for other commands, a ship standing on
 * a panel. A separate state steps forward and back through the input and becomes disabled past the
 * last step.
 */
#include "screens/battle/map/CommandInputManager.h"

#include "model/Directions.h"
#include "model/Panel.h"
#include "model/Ship.h"

#include <cstdlib>
#include <stdexcept>

namespace Marevane {

CCommandInputManager::CCommandInputManager(QObject* parent) : QObject(parent) {}

void CCommandInputManager::Init(CShip* pShip)
{
    if (pShip != nullptr) Set(pShip);
}

void CCommandInputManager::Set(CommandCode command)
{
    m_command.Command = command;
}

void CCommandInputManager::Set(CShip* pShip)
{
    if (pShip == nullptr) {
        // A null ship is accepted only for a side command, and then it only clears the ship.
        // Anything else throws.
        if (!IsSideCommand(m_command.Command))
            throw std::runtime_error("CCommandInputManager::Set(): Ship data is not set yet.");
        m_ship = nullptr;
        return;
    }
    m_ship = pShip;
    m_command.ShipId = pShip->GetShipId();
    m_command.ShipType = pShip->GetType();
}

void CCommandInputManager::Set(CPanel* pPanel)
{
    if (pPanel == nullptr) throw std::invalid_argument("CCommandInputManager::Set(): Invalid panel data.");
    if (m_command.Command == CommandNone)
        throw std::runtime_error("CCommandInputManager::Set(): Command data is not set yet.");
    const bool isSideCommand = IsSideCommand(m_command.Command);
    if (!isSideCommand && (m_ship == nullptr || m_ship->GetCurrentPanel() == nullptr))
        throw std::runtime_error("CCommandInputManager::Set(): Ship data is not set yet.");
    m_panel = pPanel;
    if (isSideCommand) return;
    const CPanel* from = m_ship->GetCurrentPanel();
    // The differences are taken in 64 bits so they can be negative. For example, from (2,3) to
    // (5,1): dx 3, dy -2, and the distance is 3+2=5.
    const std::int64_t dx = static_cast<std::int64_t>(pPanel->GetX()) - from->GetX();
    const std::int64_t dy = static_cast<std::int64_t>(pPanel->GetY()) - from->GetY();
    m_command.Direction = GetDirection(dx, dy);
    m_command.Distance = static_cast<std::uint32_t>(std::llabs(dx) + std::llabs(dy));
    m_command.Target = MapPos(pPanel->GetX(), pPanel->GetY());
}

void CCommandInputManager::Clear()
{
    m_ship = nullptr;
    m_panel = nullptr;
    m_command = CommandInput();
}

void CCommandInputManager::SetEnabled(bool isEnabled)
{
    m_state = isEnabled ? StateWaitingPanel : StateDisabled;
}

void CCommandInputManager::AdvanceState()
{
    // Disabled stays disabled, and advancing past StateTargetChosen also ends in StateDisabled.
    m_state = (m_state == StateDisabled || m_state >= StateTargetChosen) ? StateDisabled
                                                                         : static_cast<State>(m_state + 1);
}

void CCommandInputManager::BackState()
{
    // The state only moves back from StateMenuOpen or later, so it never goes below the state just
    // before StateMenuOpen.
    if (m_state >= StateMenuOpen) m_state = static_cast<State>(m_state - 1);
}

} // namespace Marevane

#include "moc_CommandInputManager.cpp"
