/*
 * Builds outgoing message records from live units and rule settings, copying each side's and
 * ship's profile into the record. MakeProgressMessage keeps the unit list aligned with the
 * caller's slots, and the entry builders fill in the entry-request code.
 */
#include "model/MessageBuilder.h"

#include "model/GameEdit.h"
#include "model/LanCodes.h"
#include "model/Ship.h"
#include "model/Unit.h"

namespace Marevane {

Message MakeMessage(MessageCode code, const CUnit& unit)
{
    Message message = MakeMessage(code);
    message.Sender = unit.GetProfile();
    return message;
}

ProgressMessage MakeProgressMessage(MessageCode code, const CUnit& unit, const std::vector<CUnit*>& units)
{
    ProgressMessage state;
    state.Code = code;
    state.Sender = unit.GetProfile();
    state.Command = unit.GetCommandInput();
    state.Units.reserve(units.size());
    for (const CUnit* side : units) {
        if (!side) {
            // A null slot still gets a default profile so that Units keeps the same positions as
            // `units`; it gets no Ships entry.
            state.Units.emplace_back();
            continue;
        }
        state.Units.push_back(side->GetProfile());
        // operator[] creates the side's list on first use, so two sides with the same id would add
        // to one list.
        std::vector<ShipProfile>& ships = state.Ships[side->GetId()];
        ships.reserve(side->GetShips().size());
        for (const auto& entry : side->GetShips()) ships.push_back(entry.second->GetProfile());
    }
    return state;
}

EntryMessage MakeEntryMessage(MessageCode code, const CGameEdit& rules, bool flag)
{
    // A code of 0 stands for the entry request.
    EntryMessage entry(code == 0 ? LanCode::EntryRequest : code);
    entry.IsPlayer = flag;
    entry.Rules = rules.GetInfo();
    return entry;
}

EntryMessage MakeEntryMessage(const CGameEdit& rules, bool flag)
{
    return MakeEntryMessage(LanCode::EntryRequest, rules, flag);
}

} // namespace Marevane
