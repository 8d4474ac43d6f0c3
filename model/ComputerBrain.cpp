/*
 * Supplies each computer side's brain: a process-wide factory slot guarded by a mutex, from which
 * CreateComputerAI builds a unit's brain, and the plain brain used when no factory is installed or
 * the installed one yields null. The plain brain's Think gathers every aimed command the owner's
 * ships may give, grouped per ship and command, draws one group and then one aim within it, and
 * passes when nothing is left. Update counts refusals between turn starts, and past MaxRefusals
 * Think only passes. Flagship and placement choices are drawn from the ships' hit points and the
 * board's free sea panels.
 */
#include "model/ComputerBrain.h"

#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/CodeTables.h"
#include "model/CommandableDirection.h"
#include "model/Panel.h"
#include "model/Random.h"
#include "model/Ship.h"
#include "model/Unit.h"

#include <algorithm>
#include <mutex>

namespace Marevane {
namespace ComputerAI {

namespace {

// Function-local statics are built on first use, and that first use is thread-safe, so the slot
// and its lock need no setup call.
std::mutex& FactoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

ComputerAIFactory& InstalledFactory()
{
    static ComputerAIFactory factory;
    return factory;
}

// Needs a non-empty vector, because size() - 1 would wrap; every caller here checks for emptiness
// first.
template <typename T> const T& PickOne(const std::vector<T>& items)
{
    const auto last = static_cast<std::uint32_t>(items.size() - 1);
    return items[RandomUInt(0, last)];
}

// The panels inside the ring, row by row.
std::vector<const CPanel*> PlayPanels(const CBoard& board)
{
    std::vector<const CPanel*> panels;
    for (const CPanel& panel : board.GetSeaPanels()) panels.push_back(&panel);
    return panels;
}

} // namespace

ComputerAIFactory SetComputerAIFactory(ComputerAIFactory factory)
{
    std::lock_guard<std::mutex> lock(FactoryMutex());
    // The new factory goes into the slot and the old one into the parameter, which is then
    // returned to the caller.
    std::swap(InstalledFactory(), factory);
    return factory;
}

std::unique_ptr<CComputerAI> CreateComputerAI(CUnit& owner)
{
    ComputerAIFactory factory;
    {
        std::lock_guard<std::mutex> lock(FactoryMutex());
        // The factory is copied under the lock and called outside it, so a factory that calls
        // SetComputerAIFactory itself cannot deadlock on the same mutex.
        factory = InstalledFactory();
    }
    if (factory) {
        // A factory that returns null falls through to the plain brain, just as an empty factory
        // does.
        if (auto brain = factory(owner)) return brain;
    }
    return std::make_unique<CPlainComputerAI>(owner);
}

CPlainComputerAI::CPlainComputerAI(CUnit& owner) : m_owner(owner) {}

std::vector<CommandInput> CPlainComputerAI::CollectCandidates() const
{
    // One entry per (ship, command) the rules allow, each with its aims, so
    // that the draw is uniform over commands rather than over aims.
    std::vector<std::vector<CommandInput>> choices;
    const CBoard* board = m_owner.GetBoard();
    // Without a board there is nothing to aim at, so Think passes.
    if (board == nullptr) return {};
    const std::vector<const CPanel*> panels = PlayPanels(*board);
    const CommandCode commands[] = {CommandAttack,  CommandMove,      CommandMine,
                                    CommandTorpedo, CommandReinforce, CommandChangeFlagship};

    for (const auto& [id, ship] : m_owner.GetShips()) {
        const CPanel* from = ship->GetCurrentPanel();
        if (from == nullptr) continue;
        for (CommandCode command : commands) {
            if (!m_owner.CanShipExecuteCommand(id, command)) continue;
            CommandInput base;
            base.Command = command;
            base.ShipId = id;
            std::vector<CommandInput> aims;
            auto aimAt = [&](const CPanel& panel) {
                CommandInput input = base;
                input.Target = panel.GetPos();
                aims.push_back(input);
            };
            const std::vector<Direction>& directions = CCommandableDirection::GetInstance().Get(command);

            switch (command) {
            case CommandAttack:
            case CommandMine:
                for (Direction d : directions) {
                    const CPanel* target = from->GetNeighbor(d);
                    // Attack and Mine reach one step, named only by Direction; the Target field
                    // keeps its default.
                    if (target == nullptr || target->GetType() == PanelBoundary) continue;
                    CommandInput input = base;
                    input.Direction = d;
                    aims.push_back(input);
                }
                break;
            case CommandMove: {
                // A ship with move range 3 and a profile limit of 2 tries steps 1 and 2 along each
                // direction.
                const std::uint32_t reach =
                    std::min(ship->GetMoveRange(), ship->GetProfile().Config.MoveRange);
                for (Direction d : directions) {
                    for (std::uint32_t n = 1; n <= reach; ++n) {
                        const CPanel* target = from->GetPanelAlong(d, static_cast<std::int32_t>(n));
                        // An edge or the ring ends the ray. An impassable or occupied panel is
                        // only skipped, so farther steps along that direction are still tried.
                        if (target == nullptr || target->GetType() == PanelBoundary) break;
                        if (!target->IsPassable() || m_owner.IsPanelOccupied(target, ship)) continue;
                        CommandInput input = base;
                        input.Direction = d;
                        input.Distance = n;
                        aims.push_back(input);
                    }
                }
                break;
            }
            case CommandTorpedo:
                // Torpedoes are offered only while the side's count is not above TorpedoLimit, and
                // at any sea panel except the ship's own.
                if (m_owner.CountTorpedoes() > CUnit::TorpedoLimit) break;
                for (const CPanel* panel : panels) {
                    if (panel != from) aimAt(*panel);
                }
                break;
            case CommandReinforce:
                for (const CPanel* panel : panels) {
                    if (panel->IsPassable() && panel->IsKnownBy(m_owner.GetId()) &&
                        !m_owner.IsPanelOccupied(panel, ship)) {
                        aimAt(*panel);
                    }
                }
                break;
            case CommandChangeFlagship:
                for (const auto& [otherId, other] : m_owner.GetShips()) {
                    if (other != ship && !other->IsSinking() && other->GetCurrentPanel() != nullptr) {
                        aimAt(*other->GetCurrentPanel());
                    }
                }
                break;
            default:
                break;
            }
            // A command with no aims is dropped, so it takes no share of the draw. Example: Move
            // with 12 aims and Attack with 2 are each drawn half the time, so each Move aim is
            // chosen with odds 1/24 and each Attack aim with odds 1/4.
            if (!aims.empty()) choices.push_back(std::move(aims));
        }
    }
    if (choices.empty()) return {};
    return PickOne(choices);
}

CommandInput CPlainComputerAI::MakePass() const
{
    CommandInput pass;
    pass.Command = CommandPass;
    pass.Direction = DirectionNorth;
    // A pass still names a ship of the side that is afloat.
    for (const auto& [id, ship] : m_owner.GetShips()) {
        // The first ship supplies the id, and the loop moves on to the first afloat ship. If every
        // ship is sinking, the first ship's id stays.
        if (pass.ShipId == 0 || !ship->IsSinking()) pass.ShipId = id;
        if (!ship->IsSinking()) break;
    }
    return pass;
}

CommandInput CPlainComputerAI::Think()
{
    // The refusal count is checked first, so a side whose commands keep being refused passes and
    // its turn ends.
    if (m_refusals.load() > MaxRefusals || !m_owner.CanAct()) return MakePass();
    const std::vector<CommandInput> aims = CollectCandidates();
    if (aims.empty()) return MakePass();
    return PickOne(aims);
}

void CPlainComputerAI::ChooseFlagship()
{
    // Odds follow the ships' hit points.
    std::vector<std::uint32_t> draw;
    for (const auto& [id, ship] : m_owner.GetShips()) {
        // One ticket per hit point: ships with Hp 3 and 1 win 3/4 and 1/4 of the time. If no ship
        // has positive Hp, the flagship is left unchanged.
        for (std::int32_t hp = 0; hp < ship->GetProfile().Hp; ++hp) draw.push_back(id);
    }
    if (draw.empty()) return;
    m_owner.SetFlagship(PickOne(draw));
}

// The ship type plays no part in the plain brain's choice.
MapPos CPlainComputerAI::ChooseShipPosition(ShipType)
{
    return ChooseRandomShipPosition();
}

MapPos CPlainComputerAI::ChooseRandomShipPosition()
{
    const CBoard* board = m_owner.GetBoard();
    // A missing or empty board has no panel to draw, so the fixed position (1, 1) is returned.
    if (board == nullptr || board->GetRows() == 0 || board->GetColumns() == 0) return MapPos(1, 1);
    // Drawn among the free panels only, so a fleet that fits is placed at
    // the first try.
    std::vector<const CPanel*> free;
    for (const CPanel* panel : PlayPanels(*board)) {
        if (panel->IsPassable() && !m_owner.IsPanelOccupied(panel, nullptr)) free.push_back(panel);
    }
    if (!free.empty()) return PickOne(free)->GetPos();
    // A fleet larger than the free sea: the draw lands on a taken panel and
    // placing the ship there fails.
    return MapPos(RandomUInt(1, board->GetRows()), RandomUInt(1, board->GetColumns()));
}

void CPlainComputerAI::Update(MessageCode code)
{
    if (code == BattleCode::TurnStarts) {
        // The counter is atomic because Think reads it on the computer turn's worker thread. Each
        // turn starts it from zero, and every error code adds one.
        m_refusals = 0;
    } else if (IsErrorCode(code)) {
        ++m_refusals;
    }
}

void CPlainComputerAI::Reset()
{
    m_refusals = 0;
}

} // namespace ComputerAI
} // namespace Marevane
