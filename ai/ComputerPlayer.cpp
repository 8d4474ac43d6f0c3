/*
 * The full computer brain. When a battle starts it builds a virtual game, shared data and the
 * three engines by name; each Think then runs inference, assessment and decision in that order and
 * returns the command the decision engine wrote. Update passes every message on to the plain brain
 * kept alongside. A turn start resets the retry count, and each error code raises it, so a retried
 * decision skips the game refresh and inference and only reassesses. Any exception in a decision
 * falls back to the plain brain's command; a failed setup leaves no engines, so every later
 * decision falls back.
 */
#include "ai/ComputerPlayer.h"

#include "ai/AIEngine.h"
#include "ai/AISharedData.h"
#include "ai/DecisionEngine.h"
#include "ai/VirtualGame.h"
#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/CodeTables.h"
#include "model/Errors.h"
#include "model/Panel.h"
#include "model/Random.h"
#include "model/Ship.h"
#include "model/ShipConfig.h"
#include "model/Unit.h"

#include <QThread>

#include <cstdio>
#include <set>
#include <stdexcept>

namespace Marevane::ComputerAI {

namespace {

// This counter is shared by all computer players: any turn start zeroes it, and any error code
// raises it.
std::atomic<std::uint32_t> g_mistakes{0};

// RunEngines picks the engines by index, so this order is the order they run in.
const wchar_t* const EngineNames[] = {L"inference", L"assessment", L"decision"};

// The middle three rows (odd length) or two rows (even length), 1-based.
bool IsInBand(std::uint32_t v, std::uint32_t length)
{
    // Length 7 gives c = 4 and accepts 3 to 5; length 8 gives c = 4 and accepts 4 and 5.
    if (length % 2 != 0) {
        const std::uint32_t c = (length + 1) / 2;
        return v + 1 >= c && v <= c + 1;
    }
    const std::uint32_t c = length / 2;
    return v >= c && v <= c + 1;
}

} // namespace

ComputerAIFactory InstallComputerAI()
{
    // Each unit the factory is called for gets its own CComputerPlayer.
    return SetComputerAIFactory([](CUnit& owner) -> std::unique_ptr<CComputerAI> {
        return std::make_unique<CComputerPlayer>(owner);
    });
}

void UninstallComputerAI()
{
    SetComputerAIFactory({});
}

std::uint32_t GetMistakeCount()
{
    return g_mistakes.load();
}

CComputerPlayer::CComputerPlayer(CUnit& owner)
    : m_owner(owner), m_board(owner.GetBoard()), m_results(&owner.GetResultManager()), m_fallback(owner)
{
    m_engines.max_load_factor(1.0f);
    m_engines.rehash(8);
}

CComputerPlayer::~CComputerPlayer()
{
    // The engines go first, since each holds raw pointers to the shared data and the game.
    m_engines.clear();
    m_shared.reset();
    m_game.reset();
}

CAIEngine& CComputerPlayer::GetEngine(const std::wstring& name) const
{
    auto it = m_engines.find(name);
    // A missing or null engine throws here, and Think then turns the throw into the fallback
    // command.
    if (it == m_engines.end() || !it->second) throw std::out_of_range(MissingKeyText);
    return *it->second;
}

CommandInput CComputerPlayer::Think()
{
    // The failure, if any, of this decision alone.
    m_lastFailure.clear();
    try {
        return RunEngines();
    } catch (const std::exception& error) {
        return FallBack(error.what());
    } catch (...) {
        return FallBack("unknown error");
    }
}

CommandInput CComputerPlayer::RunEngines()
{
    CAIEngine& inference = GetEngine(EngineNames[0]);
    CAIEngine& assessment = GetEngine(EngineNames[1]);
    CAIEngine& decision = GetEngine(EngineNames[2]);
    // A turn that is called off stops between two engines; its answer,
    // no command, is dropped.
    const auto isCalledOff = [] { return QThread::currentThread()->isInterruptionRequested(); };
    // A side that cannot act skips inference and assessment but still runs the decision engine.
    if (m_owner.CanAct()) {
        if (m_shared->RetryCount == 0) {
            m_game->Refresh();
            m_shared->ArchiveDecision();
            inference.Run();
            if (isCalledOff()) return CommandInput();
        }
        assessment.Run();
        if (isCalledOff()) return CommandInput();
    }
    decision.Run();
    // Any engine under the decision name that is not a CDecisionEngine, or that wrote nothing,
    // counts as a failure and leads to the fallback.
    const auto* engine = dynamic_cast<const CDecisionEngine*>(&decision);
    if (engine == nullptr || !engine->HasWritten())
        throw std::logic_error("the decision engine chose no command");
    return engine->GetChoice();
}

CommandInput CComputerPlayer::FallBack(const std::string& reason)
{
    // An engine that fails must not stall the battle: the plain brain's
    // command, which the unit's check accepts, stands in for this decision.
    m_lastFailure = reason;
    std::fprintf(stderr, "Computer side %u falls back to a plain command: %s\n", m_owner.GetId(),
                 reason.c_str());
    return m_fallback.Think();
}

void CComputerPlayer::ChooseFlagship()
{
    // Only a battle that flagships decide asks for one.
    m_flagshipGoal = true;
    // Odds follow the ships' hit points.
    std::vector<std::uint32_t> draw;
    for (const auto& [id, ship] : m_owner.GetShips()) {
        // Each ship enters the draw once per hit point: ships with 3 and 1 hit points are chosen 3
        // times in 4 and 1 time in 4.
        for (std::int32_t hp = 0; hp < ship->GetProfile().Hp; ++hp) draw.push_back(id);
    }
    if (draw.empty()) return;
    m_owner.SetFlagship(draw[RandomUInt(0, static_cast<std::uint32_t>(draw.size() - 1))]);
}

std::vector<std::pair<const CPanel*, std::uint32_t>> CComputerPlayer::GetPlacementWeights(ShipType type) const
{
    std::vector<std::pair<const CPanel*, std::uint32_t>> weights;
    if (m_board == nullptr) return weights;
    const std::uint32_t rows = m_board->GetRows();
    const std::uint32_t columns = m_board->GetColumns();

    std::set<const CPanel*> taken;
    for (const auto& [id, ship] : m_owner.GetShips()) {
        if (ship->GetCurrentPanel() != nullptr) taken.insert(ship->GetCurrentPanel());
    }
    // An oiler is drawn towards the fleet; every other type away from it.
    const bool refuels = CShipConfigMap::GetInstance().Get(type).CanRefuel;

    for (const CSeaPanel& panel : m_board->GetSeaPanels()) {
        if (!panel.IsPassable() || taken.count(&panel) != 0) continue;
        // Panels in the central band start at weight 2, and all others at 4.
        std::uint32_t weight = IsInBand(panel.GetX(), rows) && IsInBand(panel.GetY(), columns) ? 2 : 4;
        for (const CPanel* own : taken) {
            bool beside = false;
            for (std::uint32_t d = DirectionNorth; d <= DirectionSouthWest; ++d) {
                if (own->GetNeighbor(d) == &panel) beside = true;
            }
            if (!beside) continue;
            // Each own ship beside the panel multiplies the weight for an oiler, or divides it for
            // other types, by 3 when it is above 2 and by 2 otherwise. An outer panel beside one
            // ship thus becomes 12 for an oiler and 1 for any other type; a second neighbour
            // brings the 1 down to 0.
            const std::uint32_t f = weight > 2 ? 3 : 2;
            weight = refuels ? weight * f : weight / f;
        }
        weights.emplace_back(&panel, weight);
    }
    return weights;
}

MapPos CComputerPlayer::ChooseShipPosition(ShipType type)
{
    std::vector<const CPanel*> draw;
    // Each panel appears once per unit of weight, so a panel of weight 0 is never drawn.
    for (const auto& [panel, weight] : GetPlacementWeights(type)) draw.insert(draw.end(), weight, panel);
    // When every weight is 0, or no panel is free, placement goes to the random position.
    if (draw.empty()) return ChooseRandomShipPosition();
    return draw[RandomUInt(0, static_cast<std::uint32_t>(draw.size() - 1))]->GetPos();
}

MapPos CComputerPlayer::ChooseRandomShipPosition()
{
    // Drawn among the free passable panels, so a fleet that fits is placed
    // at the first try.
    return m_fallback.ChooseRandomShipPosition();
}

void CComputerPlayer::Update(MessageCode code)
{
    m_fallback.Update(code);
    if (code == BattleCode::BattleStarts) {
        try {
            StartBattle();
        } catch (const std::exception& error) {
            // Without engines every decision of the battle falls back.
            Reset();
            m_lastFailure = error.what();
        }
    } else if (code == BattleCode::TurnStarts) {
        g_mistakes = 0;
        // Without shared data (before a battle or after a failed start) only the global counter
        // changes.
        if (m_shared) m_shared->RetryCount = 0;
    } else if (IsErrorCode(code)) {
        ++g_mistakes;
        if (m_shared) ++m_shared->RetryCount;
    }
}

void CComputerPlayer::StartBattle()
{
    // The flagship goal asked for before this battle moves into the new shared data and is then
    // cleared for the next battle.
    if (m_game) Reset();
    m_shared = std::make_unique<CAISharedData>();
    m_shared->FlagshipGoal = m_flagshipGoal;
    m_flagshipGoal = false;
    m_game = std::make_unique<CVirtualGame>(&m_owner, m_board, m_results);
    m_game->Build();
    for (const wchar_t* name : EngineNames) {
        // A name that CreateEngine cannot build is left out, so GetEngine throws for it and every
        // decision falls back.
        if (auto engine = CreateEngine(name, *this)) m_engines.emplace(name, std::move(engine));
    }
    for (auto& entry : m_engines) {
        entry.second->SetVirtualGame(m_game.get());
        entry.second->SetSharedData(m_shared.get());
    }
}

void CComputerPlayer::Reset()
{
    // The plain brain is reset too, so it starts clean whenever the engines are dropped.
    m_fallback.Reset();
    m_engines.clear();
    m_shared.reset();
    m_game.reset();
}

} // namespace Marevane::ComputerAI
