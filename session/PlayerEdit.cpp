/*
 * Prepares one side of a battle as background tasks started with std::async, so the screen's
 * thread never blocks. The first task creates the unit: a computer side gets a random fleet
 * preset, and a network side is built from a client's accepted entry request. A later task,
 * started once the unit is known, lays out that unit's fleet. The screen starts a task, polls
 * IsUnitCreated and takes the unit with TakeUnit; only then can the next task start. m_mutex
 * guards the task, unit, stored error and cancel flag shared by both threads, and every wait goes
 * through Pause so StopTask can end it.
 */
#include "session/PlayerEdit.h"

#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/Errors.h"
#include "model/FleetPresetList.h"
#include "model/GameEdit.h"
#include "model/LanCodes.h"
#include "model/Mission.h"
#include "model/NetCodes.h"
#include "model/Panel.h"
#include "model/Random.h"
#include "model/RefusalCodes.h"
#include "model/Ship.h"
#include "model/ShipFactory.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "net/NetErrors.h"
#include "net/TcpServer.h"

#include <algorithm>
#include <stdexcept>

namespace Marevane {

namespace {

const char* const InvalidPreset = "CPlayerEdit::SetUpComputerShips(): Invalid FleetPreset.";
const char* const InvalidDisconnect = "invalid disconnect";

// Positions count from 1, with rows on x and columns on y: a 5x8 board takes x 1..5 and y 1..8, so
// (0,3) and (6,1) are off the map.
bool IsOnMap(const MapPos& pos, const CBoard& board)
{
    return pos.x >= 1 && pos.x <= board.GetRows() && pos.y >= 1 && pos.y <= board.GetColumns();
}

// A type for a ship the preset leaves open; the first ship of a fleet may
// not be an oiler.
ShipType DrawShipType(bool first)
{
    // For the first ship the upper bound is ShipTypeSubmarine instead of ShipTypeOiler; that is
    // how the oiler is kept out of its draw.
    return static_cast<ShipType>(RandomUInt(ShipTypeBattleship, first ? ShipTypeSubmarine : ShipTypeOiler));
}

} // namespace

std::uint32_t CountFleetShips(const GameEditInfo& rules, std::uint32_t panelCount, bool hasTeamMates)
{
    // At least one panel, so the final clamp always has a valid range, even for an empty board; 64
    // bits keep the product below from overflowing.
    const std::int64_t panels = std::max<std::int64_t>(1, panelCount);
    std::int64_t count = rules.FleetSize;
    const bool tagMatch = (rules.Rule & GameModeVersus) != 0 && (rules.Rule & GameModeTag) != 0;
    if (tagMatch && !hasTeamMates) {
        const std::int64_t sides = rules.PlayerCount;
        // Odd side counts round up: 5 sides give 6, and with FleetSize 3 a lone side may field
        // (6-2)*3 = 12 ships.
        const std::int64_t even = sides + (sides & 1);
        const std::int64_t lone = std::min(panels, (even - 2) * count);
        // Two sides leave nothing to double: the side keeps the fleet size.
        if (lone > count) count = lone;
    }
    // With 8 panels, 12 ships becomes 8; a FleetSize of 0 becomes 1.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(count, 1, panels));
}

CPlayerEdit::CPlayerEdit(UnitType type, bool remote, CGameEdit& rules, CBoard& board, CUnitFactory& units,
                         CShipFactory& ships, CTcpServer* server, const UnitProfile& profile,
                         PlayerEditPauses pauses)
    : m_unitType(type), m_remote(remote), m_rules(rules), m_board(board), m_units(units), m_ships(ships),
      m_server(server), m_profile(profile), m_pauses(pauses)
{
}

CPlayerEdit::~CPlayerEdit()
{
    StopTask();
}

// The flag is set under the lock so that a Pause waiting on m_wake sees it when woken. It is never
// reset, so after this every later Pause throws at once. The wait returns once the task has ended,
// usually by the Cancelled thrown from Pause.
void CPlayerEdit::StopTask()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
    }
    m_wake.notify_all();
    if (m_unitTask.valid()) m_unitTask.wait();
}

void CPlayerEdit::StartCreateUnit()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // While a future is held, that is until TakeUnit moves it out, a second call does nothing.
    if (m_unitTask.valid()) return;
    m_started = true;
    // Clearing the error keeps a previous task's failure from being reported for this one.
    m_error = nullptr;
    const bool haveUnit = m_unit != nullptr;
    CUnit* unit = m_unit;
    // The unit is read under the lock and copied into the task, so the task works with the unit
    // known at start even if SetUnit runs meanwhile.
    m_unitTask = std::async(std::launch::async, [this, haveUnit, unit] { return RunTask(haveUnit, unit); });
}

CUnit* CPlayerEdit::RunTask(bool haveUnit, CUnit* unit)
{
    try {
        if (!haveUnit) {
            if (m_unitType == UnitManual) return m_remote ? CreateClientPlayer() : CreateLocalPlayer();
            return CreateComputer();
        }
        // An existing computer side has its fleet drawn anew, then the task pauses so the screen
        // can show it.
        if (m_unitType == UnitManual) return m_remote ? SetUpClientShips(*unit) : SetUpLocalShips(*unit);
        SetUpComputerShips(*unit);
        Pause(m_pauses.Ready);
        return unit;
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_error = std::current_exception();
        throw;
    }
}

bool CPlayerEdit::IsUnitCreated(unsigned ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_unitTask.valid()) throw std::future_error(std::future_errc::no_state);
    // Waiting must not hold the lock the task takes when it fails.
    lock.unlock();
    return m_unitTask.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
}

void CPlayerEdit::GetCreationResult()
{
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started) throw std::future_error(std::future_errc::no_state);
        // Swapping leaves m_error null, so each failure is rethrown only once.
        std::swap(error, m_error);
    }
    if (error) std::rethrow_exception(error);
}

CUnit* CPlayerEdit::TakeUnit()
{
    std::future<CUnit*> task;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_unitTask.valid()) throw std::future_error(std::future_errc::no_state);
        // The future is moved out under the lock, but get() blocks until the task ends and a
        // failing task takes the same lock. It must therefore run unlocked. The future is released
        // either way, so StartCreateUnit can begin anew even after a failure.
        task = std::move(m_unitTask);
    }
    CUnit* unit = task.get();
    std::lock_guard<std::mutex> lock(m_mutex);
    // If get() threw, this line is never reached and m_unit keeps its old value.
    m_unit = unit;
    return unit;
}

CUnit* CPlayerEdit::GetUnit() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_unit;
}

void CPlayerEdit::SetUnit(CUnit* unit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unit = unit;
}

void CPlayerEdit::Pause(std::chrono::milliseconds duration)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate makes wait_for return true only when cancelled; after the full duration it
    // returns false and the task goes on.
    if (m_wake.wait_for(lock, duration, [this] { return m_cancelled; })) throw Cancelled();
}

CTcpServer& CPlayerEdit::Server() const
{
    if (m_server == nullptr) throw CUnitDataError("CPlayerEdit: a network side needs the TCP server.");
    return *m_server;
}

std::uint32_t CPlayerEdit::CountShips(const CUnit& unit) const
{
    // The panel count is rows times columns of the board.
    return CountFleetShips(m_rules.GetInfo(), m_board.GetRows() * m_board.GetColumns(), unit.HasTeamMates());
}

CUnit* CPlayerEdit::CreateLocalPlayer()
{
    throw std::logic_error("CPlayerEdit::CreateLocalPlayer(): no front-end asks for a local side.");
}

CUnit* CPlayerEdit::SetUpLocalShips(CUnit&)
{
    throw std::logic_error("CPlayerEdit::SetUpLocalShips(): no front-end asks for a local side.");
}

CUnit* CPlayerEdit::CreateComputer()
{
    const std::int32_t level = m_rules.GetInfo().ComputerLevel;
    // With no name entered, the factory names the computer side itself; otherwise the screen's
    // flag and name are used.
    CUnit* unit = m_profile.Name.empty()
                      ? m_units.CreateNamedComputerUnit(level)
                      : m_units.CreateComputerUnit(m_profile.OriginFlag, m_profile.Name, level);
    SetUpComputerShips(*unit);
    Pause(m_pauses.Ready);
    return unit;
}

void CPlayerEdit::SetUpComputerShips(CUnit& unit)
{
    // Preset slots are keyed from 1; slot 1 holding an oiler would break the rule that a fleet's
    // first ship is no oiler.
    const FleetSlots& presetSlots = CFleetPresetList::GetInstance().GetRandomPreset().second;
    auto first = presetSlots.find(1);
    if (first != presetSlots.end() && first->second == ShipTypeOiler) throw std::logic_error(InvalidPreset);

    // A second fleet task draws the fleet anew instead of adding to it.
    m_ships.RemoveShipsOf(&unit);
    const std::uint32_t count = CountShips(unit);
    for (std::uint32_t k = 0; k < count; ++k) {
        auto slot = presetSlots.find(k + 1);
        // Slots the preset lacks or leaves as ShipTypeNone are drawn at random.
        ShipType type = slot == presetSlots.end() ? ShipTypeNone : slot->second;
        if (type == ShipTypeNone) type = DrawShipType(k == 0);
        const MapPos pos = unit.ChooseShipPosition(type);
        if (!IsOnMap(pos, m_board)) {
            throw CPanelRangeError(
                "CPlayerEdit::SetUpComputerShips(): CPanelRangeError - The position is off the map.");
        }
        m_ships.CreateShip(&unit, type, m_board.GetPanel(pos));
    }
    // A flagship is chosen only when the mission asks for one.
    if (m_rules.HasMission(MissionFlagship)) unit.ChooseFlagship();
}

CUnit* CPlayerEdit::CreateClientPlayer()
{
    CTcpServer& server = Server();
    for (;;) {
        if (server.IsClosing()) throw CUnitDataError("CPlayerEdit::CreateClientPlayer(): UnitDataError");
        // The pause comes before the lock, so the host is not held up while this task sleeps; it
        // is also where a cancel ends the wait.
        Pause(m_pauses.Poll);

        // The server's lock covers receiving and answering one entry and is released at the end of
        // each pass.
        std::lock_guard<std::recursive_mutex> lock(server.GetMutex());
        const MessageCode code = server.ReceiveEntry();
        if (code == NetCode::Disconnected) {
            EntryMessage answer(LanCode::EntryRequest);
            server.RejectEntry(answer, NetCode::Disconnected);
            throw CConnectionFailedException(InvalidDisconnect);
        }
        // Codes other than an entry request are ignored and the poll goes on.
        if (code != LanCode::EntryRequest) continue;

        const EntryMessage entry = server.GetWaitingEntryMessage();
        EntryMessage answer(LanCode::EntryRequest);
        answer.IsPlayer = entry.IsPlayer;
        answer.Rules = m_rules.GetInfo();
        answer.Entry = entry.Entry;

        // A refused side is told why and dropped; the wait goes on for the next.
        const bool watching = entry.Entry.Type == UnitWatching;
        if (!entry.IsPlayer && watching) {
            server.RejectEntry(answer, LanCode::WatchingProhibited);
            continue;
        }
        try {
            // Each validation failure maps to its own refusal; any other exception from validation
            // ends the task.
            m_units.ValidateUnitProfile(entry.Entry, true);
        } catch (const CNameLengthError&) {
            server.RejectEntry(answer, LanCode::NameLengthInvalid);
            continue;
        } catch (const CDuplicateNameError&) {
            server.RejectEntry(answer, LanCode::NameTaken);
            continue;
        } catch (const CPassLengthError&) {
            server.RejectEntry(answer, LanCode::PlayerDataFailed);
            continue;
        }
        if (!m_rules.IsSameRule(entry.Rules)) {
            server.RejectEntry(answer, LanCode::RuleMismatch);
            continue;
        }
        answer.SecondCode = watching ? LanCode::AudienceAccepted : LanCode::EntryAccepted;
        try {
            // If the accept itself is rejected, this client is dropped and the wait goes on.
            server.AcceptEntry(answer);
        } catch (const CConnectionRejectedException&) {
            continue;
        }

        UnitProfile profile = entry.Entry;
        profile.OriginFlag = 1; // played from a network client
        profile.Address = server.GetClientAddress(profile.HostId);
        profile.Port = server.GetClientPort(profile.HostId);
        // The side's address and port are looked up by the client's host id.
        return m_units.CreateUnit(profile);
    }
}

CUnit* CPlayerEdit::SetUpClientShips(CUnit& unit)
{
    CTcpServer& server = Server();
    for (;;) {
        if (server.IsClosing()) throw CUnitDataError("CPlayerEdit::SetUpClientShips(): UnitDataError");
        Pause(m_pauses.Poll);

        std::vector<ShipProfile> ships;
        {
            // The lock covers only reading the message; the checks and the answer below run
            // without it.
            std::lock_guard<std::recursive_mutex> lock(server.GetMutex());
            const MessageCode result = server.ReceiveFromUnit(unit);
            if (result == NetCode::Disconnected) throw CConnectionFailedException(InvalidDisconnect);
            if (result != NetCode::ReadComplete) continue;
            const MessageCode code = server.GetReceivedCodeOfUnit(unit);
            if (code == NetCode::ConnectionClosed || code == NetCode::Disconnected)
                throw CConnectionFailedException(InvalidDisconnect);
            if (code != LanCode::Fleet) continue;
            ships = server.GetFleetEditMessageOfUnit(unit).Ships;
        }

        // The client forms its fleet on open sea: the host's special panels
        // are hidden from it until the battle starts. Ships put where the
        // host's map takes none are named in the refusal, so that the player
        // is told where not to put them.
        const std::vector<ShipProfile> refused = OnClosedPanels(ships);
        // The fleet is only placed when no ship stands on a closed panel.
        const bool placed = refused.empty() && PlaceClientFleet(unit, ships);
        if (placed) {
            std::vector<ShipProfile> fleet;
            for (CShip* ship : m_ships.GetShips(&unit)) fleet.push_back(ship->GetProfile());
            // The client gets back the fleet as the host built it.
            SendFleetEditMessage(unit, LanCode::Fleet, BattleCode::CommandSuccess, fleet);
        } else {
            // What was placed of a refused fleet goes before the refusal:
            // whoever the refusal wakes reads the side's ships at once.
            m_ships.RemoveShipsOf(&unit);
            SendFleetEditMessage(
                unit, LanCode::FleetRejected,
                refused.empty() ? MessageCode{0} : MessageCode{RefusalCode::PanelNotPassable}, refused);
        }
        Pause(m_pauses.Ready);
        // After a refusal the loop waits for the client's next fleet.
        if (placed) return &unit;
    }
}

std::vector<ShipProfile> CPlayerEdit::OnClosedPanels(const std::vector<ShipProfile>& ships) const
{
    std::vector<ShipProfile> closed;
    for (const ShipProfile& ship : ships) {
        // Ships off the map are not named here; PlaceClientFleet refuses them.
        const CPanel* panel = IsOnMap(ship.Pos, m_board) ? m_board.GetPanel(ship.Pos) : nullptr;
        if (panel != nullptr && !panel->IsPassable()) closed.push_back(ship);
    }
    return closed;
}

bool CPlayerEdit::PlaceClientFleet(CUnit& unit, const std::vector<ShipProfile>& ships)
{
    // Too few or too many ships are refused before the old fleet is removed. A partly built fleet
    // left by an off-map ship or a range_error is removed by the caller.
    if (ships.empty() || ships.size() > CountShips(unit)) return false;
    m_ships.RemoveShipsOf(&unit);
    std::uint32_t flagship = 0;
    try {
        for (const ShipProfile& profile : ships) {
            if (!IsOnMap(profile.Pos, m_board)) return false;
            CShip* ship = m_ships.CreateShip(&unit, profile.Type, m_board.GetPanel(profile.Pos));
            // Ship id 0 stands for no flagship; if several ships claim the flag, the last one
            // wins.
            if (profile.IsFlagship) flagship = ship->GetShipId();
        }
    } catch (const std::range_error&) {
        return false;
    }
    if (flagship != 0) unit.SetFlagship(flagship);
    return true;
}

void CPlayerEdit::SendFleetEditMessage(CUnit& unit, MessageCode code, MessageCode secondCode,
                                       const std::vector<ShipProfile>& ships)
{
    FleetEditMessage answer;
    answer.Code = code;
    answer.SecondCode = secondCode;
    answer.Sender = unit.GetProfile();
    answer.Ships = ships;

    // Without the server's lock: a side that does not read must not hold up
    // the host while the write waits for it.
    CTcpServer& server = Server();
    const Socket socket = server.FindSocket(unit.GetHostId());
    // A side whose socket is gone gets no answer; a failed send disconnects its socket.
    if (socket == InvalidSocket) return;
    if (!server.GetModule().Send(socket, CPacketConverter::GetInstance().Encode(answer)))
        server.Disconnect(socket);
}

} // namespace Marevane
