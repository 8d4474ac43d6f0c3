/*
 * Creates, owns and orders the sides of a battle. Units live in m_units as owned pointers, while
 * m_allUnits and m_playingUnits are raw-pointer views rebuilt from it after changes, the second
 * without watchers. Public methods take m_mutex and then call unlocked helpers (Validate,
 * MakeUnit, MakeLocalUnit, RemoveOthers, Arrange, SettleNextId, RebuildLists), which expect the
 * lock already held; as std::mutex is not recursive, a public method must never be called from
 * inside one. m_nextId is the next unit number, and the local unit survives RemoveOthers.
 */
#include "model/UnitFactory.h"

#include "model/Computer.h"
#include "model/Errors.h"
#include "model/Player.h"
#include "model/TextUtil.h"

#include <algorithm>

namespace Marevane {

CUnitFactory::CUnitFactory(CBoard* board, CGameEdit* gameEdit) : m_board(board), m_gameEdit(gameEdit)
{
    m_units.reserve(2);
    m_allUnits.reserve(2);
    m_playingUnits.reserve(4);
}

CUnitFactory::~CUnitFactory() = default;

// Length counts UTF-16 units, so a character outside the basic plane counts twice. Faults are
// tested in order: empty or longer than MaxNameLength, then blank, then control characters.
NameFault CUnitFactory::CheckName(const std::wstring& name)
{
    const std::size_t length = Utf16Length(name);
    if (length == 0 || length > MaxNameLength) return NameFault::Length;
    // A name is shown on every screen, in the log and on the terminal: it
    // must show something, and nothing that hides or drives what is shown.
    if (ShowsNothing(name)) return NameFault::Blank;
    if (HasControlCharacter(name)) return NameFault::Character;
    return NameFault::None;
}

void CUnitFactory::ValidateUnitProfile(const UnitProfile& profile, bool checkDuplicates) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Validate(profile, checkDuplicates);
}

// Throws on the first fault: the name, then a password longer than MaxPasswordLength, then, only
// when asked, a name already held, compared as exact strings.
void CUnitFactory::Validate(const UnitProfile& profile, bool checkDuplicates) const
{
    switch (CheckName(profile.Name)) {
    case NameFault::None:
        break;
    case NameFault::Length:
        throw CNameLengthError();
    case NameFault::Blank:
        throw CBlankNameError();
    case NameFault::Character:
        throw CNameCharacterError();
    }
    if (Utf16Length(profile.Password) > MaxPasswordLength) throw CPassLengthError();
    if (!checkDuplicates) return;
    for (const auto& unit : m_units) {
        if (unit->GetProfile().Name == profile.Name) throw CDuplicateNameError();
    }
}

// Expects the lock held. The counter is advanced, but the unit keeps the id in the profile. Auto
// profiles become computers and all others players; a unit without a host id gets a fresh one.
// Watchers enter only the all-units view.
CUnit* CUnitFactory::MakeUnit(const UnitProfile& profile)
{
    ++m_nextId;
    std::unique_ptr<CUnit> unit;
    if (profile.Type == UnitAuto) {
        unit = std::make_unique<CComputer>(profile, m_board);
    } else {
        unit = std::make_unique<CPlayer>(profile, m_board);
    }
    if (unit->GetHostId() == 0) unit->MakeHostId();
    CUnit* made = unit.get();
    m_units.push_back(std::move(unit));
    m_allUnits.push_back(made);
    if (made->GetUnitType() != UnitWatching) m_playingUnits.push_back(made);
    return made;
}

CUnit* CUnitFactory::CreateUnit(const UnitProfile& profile)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Validate(profile, false);
    return MakeUnit(profile);
}

// The profile takes the current counter as its id before MakeUnit advances it; e.g. with m_nextId
// 2 the unit gets id 2 and the counter becomes 3. The first unit made here becomes the local unit.
CUnit* CUnitFactory::MakeLocalUnit(std::uint32_t type, std::uint32_t flag, const std::wstring& name,
                                   const std::wstring& password, std::int32_t level)
{
    const UnitProfile profile(m_nextId, type, flag, name, password, flag == 0 ? "127.0.0.1" : "", level);
    Validate(profile, false);
    CUnit* unit = MakeUnit(profile);
    if (m_localUnit == nullptr) m_localUnit = unit;
    return unit;
}

CUnit* CUnitFactory::CreateLocalUnit(std::uint32_t type, std::uint32_t flag, const std::wstring& name,
                                     const std::wstring& password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return MakeLocalUnit(type, flag, name, password, 0);
}

// Uses the same id rule as MakeLocalUnit with an empty password, but never sets the local unit.
CUnit* CUnitFactory::CreateComputerUnit(std::uint32_t flag, const std::wstring& name, std::int32_t level)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const UnitProfile profile(m_nextId, UnitAuto, flag, name, L"", flag == 0 ? "127.0.0.1" : "", level);
    Validate(profile, false);
    return MakeUnit(profile);
}

// Validate runs without the duplicate check, so repeated calls are accepted.
CUnit* CUnitFactory::CreateNamedComputerUnit(std::int32_t level)
{
    return CreateComputerUnit(0, L"COM", level);
}

// When units exist, all but the local unit are dropped and the rest renumbered, so a kept local
// unit holds id 0 and numbering resumes at 1. A list that is empty or starts with a watcher
// creates nothing. E.g. {human, auto} with a local unit skips number 1 and makes COM as number 2.
void CUnitFactory::CreateDefaultUnits(const std::vector<std::uint32_t>& types)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool existed = !m_units.empty();
    if (existed) {
        RemoveOthers();
        Arrange();
    }
    if (types.empty() || types.front() == UnitWatching) return;

    std::uint32_t number = m_nextId;
    for (std::uint32_t type : types) {
        const std::uint32_t n = number++;
        // The local unit already holds the first place.
        if (existed && n == 1) continue;
        std::wstring name;
        if (type == UnitAuto) {
            name = types.size() <= 2 ? L"COM" : L"COM" + std::to_wstring(n);
        } else {
            name = L"PL" + std::to_wstring(n);
        }
        // Computers get flag 0 and others 1; the flag also chooses the origin written into the
        // profile.
        MakeLocalUnit(type, type == UnitAuto ? 0 : 1, name, L"", 0);
    }
    if (m_localUnit != nullptr && m_localUnit->GetUnitType() == UnitWatching) Arrange();
}

void CUnitFactory::SetComputerLevel(std::int32_t level)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& unit : m_units) {
        // A client's computer thinks on the client's machine, at its own level.
        if (unit->GetUnitType() == UnitAuto && unit->GetProfile().OriginFlag == 0) unit->SetLevel(level);
    }
}

namespace {
constexpr std::uint32_t MaxReceivedUnitId = 0xFFFF;
} // namespace

std::vector<CUnit*> CUnitFactory::CreateUnits(const std::vector<UnitProfile>& profiles)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A bad entry refuses the whole list before the table changes. Ids come
    // from the network: one near the top would wrap the next unit number
    // and hand a later side an id already held.
    for (const UnitProfile& profile : profiles) {
        Validate(profile, false);
        if (profile.Id > MaxReceivedUnitId)
            throw CUnitDataError("CUnitFactory::CreateUnits(): UnitDataError");
    }

    // The local unit is recognised by host id: an incoming profile with its nonzero host id
    // updates it in place rather than creating a copy.
    const std::uint64_t localHost = m_localUnit != nullptr ? m_localUnit->GetHostId() : 0;
    RemoveOthers();
    std::uint32_t largest = 0;
    for (const UnitProfile& profile : profiles) {
        largest = std::max(largest, profile.Id);
        if (localHost == 0 || localHost != profile.HostId) {
            // The counter is set to the received id so MakeUnit's increment stays in step; the
            // unit keeps the id from the profile.
            m_nextId = profile.Id;
            CUnit* unit = MakeUnit(profile);
            if (profile.HostId != 0) unit->SetHostId(profile.HostId);
        } else {
            m_localUnit->SetProfile(profile);
        }
    }
    // Leaves the counter one past the largest id received; e.g. ids 0, 3 and 1 leave it at 4.
    if (!profiles.empty()) m_nextId = largest + 1;
    // Received ids are sorted by but not renumbered.
    SortUnits();
    RebuildLists();
    return m_playingUnits;
}

// The views are rebuilt because the new profile may move the unit between watching and playing;
// false when no unit has that id.
bool CUnitFactory::UpdateUnitProfile(const UnitProfile& profile)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& unit : m_units) {
        if (unit->GetId() == profile.Id) {
            unit->SetProfile(profile);
            RebuildLists();
            return true;
        }
    }
    return false;
}

// When Arrange has renumbered, ids equal positions, so the slot at id is tried first; otherwise a
// linear search by id.
CUnit* CUnitFactory::GetUnit(std::uint32_t id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (id < m_units.size() && m_units[id]->GetId() == id) return m_units[id].get();
    for (const auto& unit : m_units) {
        if (unit->GetId() == id) return unit.get();
    }
    return nullptr;
}

CUnit* CUnitFactory::FindUnitByHost(std::uint64_t hostId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& unit : m_units) {
        if (unit->GetHostId() == hostId) return unit.get();
    }
    return nullptr;
}

void CUnitFactory::GetUnitProfiles(std::vector<UnitProfile>& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& unit : m_units) out.push_back(unit->GetProfile());
}

CUnit* CUnitFactory::GetLocalUnit() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_localUnit;
}

// Returns a copy of the view taken under the lock; its pointers stay valid only while the factory
// keeps those units.
std::vector<CUnit*> CUnitFactory::GetUnits() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_allUnits;
}

std::vector<CUnit*> CUnitFactory::GetPlayingUnits() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playingUnits;
}

std::size_t CUnitFactory::CountUnits() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_units.size();
}

std::uint32_t CUnitFactory::GetNextUnitNumber() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nextId;
}

// Empties the table and starts numbering again at 0.
void CUnitFactory::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_localUnit = nullptr;
    m_units.clear();
    m_nextId = 0;
    RebuildLists();
}

// Expects the lock held. Keeps only the local unit, so with none set every unit goes. The counter
// is then settled without renumbering.
void CUnitFactory::RemoveOthers()
{
    m_units.erase(
        std::remove_if(m_units.begin(), m_units.end(),
                       [this](const std::unique_ptr<CUnit>& unit) { return unit.get() != m_localUnit; }),
        m_units.end());
    SettleNextId();
    RebuildLists();
}

void CUnitFactory::RemoveOtherUnits()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    RemoveOthers();
}

// A watching local unit loses its local status before it is destroyed with the other watchers, so
// m_localUnit is not left pointing at a removed unit.
void CUnitFactory::RemoveWatchingUnits()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_localUnit != nullptr && m_localUnit->GetUnitType() == UnitWatching) m_localUnit = nullptr;
    m_units.erase(std::remove_if(
                      m_units.begin(), m_units.end(),
                      [](const std::unique_ptr<CUnit>& unit) { return unit->GetUnitType() == UnitWatching; }),
                  m_units.end());
    SettleNextId();
    Arrange();
}

// The local unit cannot be removed this way; a pointer not owned here gives false.
bool CUnitFactory::RemoveUnit(CUnit* unit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (unit == nullptr || unit == m_localUnit) return false;
    auto it = std::find_if(m_units.begin(), m_units.end(),
                           [unit](const std::unique_ptr<CUnit>& owned) { return owned.get() == unit; });
    if (it == m_units.end()) return false;
    m_units.erase(it);
    Arrange();
    return true;
}

// The unit stays in the table but stops being local, with host id 0, so the next CreateUnits or
// RemoveOthers treats it as any other.
void CUnitFactory::ClearLocalUnit()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_localUnit != nullptr) m_localUnit->SetHostId(0);
    m_localUnit = nullptr;
}

// The local unit only leaves its team. Every other unit gets a fresh profile with the same id,
// type and origin flag, a cleared password, level 0 and a new host id; it keeps its name only when
// its origin flag is 0.
void CUnitFactory::ResetTeams()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& unit : m_units) {
        if (unit.get() == m_localUnit) {
            unit->ClearTeam();
            continue;
        }
        const UnitProfile& old = unit->GetProfile();
        const UnitProfile fresh(old.Id, old.Type, old.OriginFlag, old.OriginFlag != 0 ? L"" : old.Name, L"",
                                "127.0.0.1", 0);
        unit->SetProfile(fresh);
        unit->MakeHostId();
    }
}

void CUnitFactory::ArrangeUnits()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Arrange();
}

bool CUnitFactory::AnyShips() const
{
    return std::any_of(m_units.begin(), m_units.end(),
                       [](const std::unique_ptr<CUnit>& unit) { return unit->ShipCount() != 0; });
}

void CUnitFactory::SortUnits()
{
    // Playing sides first, watchers after; each by id.
    std::stable_sort(m_units.begin(), m_units.end(),
                     [](const std::unique_ptr<CUnit>& a, const std::unique_ptr<CUnit>& b) {
                         const bool aWatches = a->GetUnitType() == UnitWatching;
                         const bool bWatches = b->GetUnitType() == UnitWatching;
                         // Returning bWatches puts a playing unit before a watcher and never the
                         // reverse.
                         if (aWatches != bWatches) return bWatches;
                         return a->GetId() < b->GetId();
                     });
}

// With no ships yet, the units are sorted, each playing unit's next team mate is pulled up right
// behind it, and ids are renumbered to positions. E.g. A, B, A2 with A and A2 mates becomes A, A2,
// B with ids 0, 1, 2. With ships present only the views are rebuilt.
void CUnitFactory::Arrange()
{
    // Ship records carry their unit's id: once a fleet stands, a side that
    // leaves must not renumber the others.
    if (!AnyShips()) {
        SortUnits();
        const std::size_t count = m_units.size();
        // Only a unit with team mates and a non-mate behind it searches further; the first later
        // mate found is swapped in.
        for (std::size_t i = 0; i + 1 < count; ++i) {
            CUnit& unit = *m_units[i];
            if (unit.GetUnitType() == UnitWatching || !unit.HasTeamMates()) continue;
            if (unit.IsTeamMate(*m_units[i + 1])) continue;
            for (std::size_t j = i + 2; j < count; ++j) {
                if (unit.IsTeamMate(*m_units[j])) {
                    std::swap(m_units[i + 1], m_units[j]);
                    break;
                }
            }
        }
        for (std::size_t i = 0; i < count; ++i) m_units[i]->SetId(static_cast<std::uint32_t>(i));
        m_nextId = static_cast<std::uint32_t>(count);
    }
    RebuildLists();
}

void CUnitFactory::SettleNextId()
{
    // The count, unless ids could not be renumbered and a higher one is
    // still in use.
    std::uint32_t next = static_cast<std::uint32_t>(m_units.size());
    // E.g. two units with ids 0 and 5 give 6, not 2.
    for (const auto& unit : m_units) next = std::max(next, unit->GetId() + 1);
    m_nextId = next;
}

// Must follow every change to m_units, since both views hold raw pointers into it.
void CUnitFactory::RebuildLists()
{
    m_allUnits.clear();
    m_playingUnits.clear();
    for (const auto& unit : m_units) {
        m_allUnits.push_back(unit.get());
        if (unit->GetUnitType() != UnitWatching) m_playingUnits.push_back(unit.get());
    }
}

} // namespace Marevane
