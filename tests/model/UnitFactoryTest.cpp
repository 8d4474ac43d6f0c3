/*
 * Exercises CUnitFactory, which creates, checks, numbers, arranges and removes the sides of a
 * battle on the fixture's board. Name and password limits are traced through ValidateUnitProfile,
 * the static CheckName and every creating call. Each of those calls must refuse the same profiles
 * and leave the unit list untouched. Later tests follow the list's ids and the next unit number
 * through default units, a host's list of sides, arranging, removals and resets. The last test
 * drives creation, reading and arranging from five threads at once.
 */
#include "UnitTestFixture.h"

#include "model/Computer.h"
#include "model/Errors.h"
#include "model/TextUtil.h"
#include "model/UnitFactory.h"

#include <atomic>
#include <set>
#include <thread>

namespace Marevane::Testing {
namespace {

// Gives each test a fresh factory. Names and Ids read the list in GetUnits order, so a test can
// compare a whole ordering at once.
class Factory : public UnitFixture {
  protected:
    // Collects each unit's profile name in list order, e.g. {L"PL0", L"COM"} after two default
    // units.
    std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        for (CUnit* unit : factory.GetUnits()) names.push_back(unit->GetProfile().Name);
        return names;
    }
    // Collects each unit's id in list order; tests use it to see renumbering and gaps.
    std::vector<std::uint32_t> Ids()
    {
        std::vector<std::uint32_t> ids;
        for (CUnit* unit : factory.GetUnits()) ids.push_back(unit->GetId());
        return ids;
    }

    // The board lives in the base fixture, so it already exists when the factory is built from its
    // address.
    CUnitFactory factory{&board, nullptr};
};

// One row of the length table: the gtest case name, the name and password put into a profile, and
// which outcome the check must give.
struct LengthCase {
    const char* name;
    std::wstring unitName;
    std::wstring password;
    int expected; // 0 accepted, 1 name refused, 2 password refused
};

// Lets gtest print a row by its label instead of dumping its bytes.
void PrintTo(const LengthCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProfileLengths : public Factory, public ::testing::WithParamInterface<LengthCase> {};

// U+1F6A2 (ship) lies outside the BMP: two UTF-16 units.
const std::wstring kShip(1, static_cast<wchar_t>(0x1F6A2));

// Limits count UTF-16 units: a name passes at 17 and a password at 127. kShip is one wchar_t but
// counts as two units. So 15 n plus the ship makes 17 and passes, 16 plus it makes 18 and fails,
// and 126 p plus it makes 128 and fails as a password.
const std::vector<LengthCase> kLengths = {
    {"Name17", std::wstring(17, L'n'), L"", 0},
    {"Name18", std::wstring(18, L'n'), L"", 1},
    {"EmptyName", L"", L"", 1},
    {"NonBmpCountsTwo", std::wstring(15, L'n') + kShip, L"", 0},
    {"NonBmpPastTheLimit", std::wstring(16, L'n') + kShip, L"", 1},
    {"Password127", L"ok", std::wstring(127, L'p'), 0},
    {"Password128", L"ok", std::wstring(128, L'p'), 2},
    {"NonBmpPassword", L"ok", std::wstring(126, L'p') + kShip, 2},
};

TEST_P(ProfileLengths, CountUtf16Units)
{
    const LengthCase& c = GetParam();
    const UnitProfile profile(0, UnitManual, 0, c.unitName, c.password);
    // The expected code picks which exception, if any, the check must throw; default covers 2, the
    // password refusal.
    switch (c.expected) {
    case 0:
        EXPECT_NO_THROW(factory.ValidateUnitProfile(profile, true));
        break;
    case 1:
        EXPECT_THROW(factory.ValidateUnitProfile(profile, true), CNameLengthError);
        break;
    default:
        EXPECT_THROW(factory.ValidateUnitProfile(profile, true), CPassLengthError);
        break;
    }
    // A refused profile creates nothing.
    if (c.expected != 0) {
        // CreateUnit must throw and leave the count at zero, so the profile is checked before
        // anything is added.
        EXPECT_ANY_THROW(factory.CreateUnit(profile));
        EXPECT_EQ(factory.CountUnits(), 0u);
    }
}

// The lambda names each instance after its row, so a failure reads as CountUtf16Units/Name18
// rather than a bare index.
INSTANTIATE_TEST_SUITE_P(Names, ProfileLengths, ::testing::ValuesIn(kLengths),
                         [](const ::testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

// A name with a control character is refused as a name that cannot be
// used, wherever a name comes from: this machine, a client's entry, the
// host's list of sides. Ordinary Unicode passes.
TEST_F(Factory, NamesWithControlCharactersAreRefused)
{
    // Each pair is a label streamed into failure messages and a name holding one control
    // character. The NUL row uses the length constructor because a plain literal would end at the
    // NUL.
    const std::vector<std::pair<const char*, std::wstring>> refused = {
        {"an escape sequence", L"A\x1b[2J"},
        {"a title sequence with a bell", L"A\x1b]0;pwned\a"},
        {"CR", L"A\rB"},
        {"LF", L"A\n◆Round9"},
        {"NUL", std::wstring(L"A\0B", 3)},
        {"DEL", L"A\x7f"},
        {"C1 NEL", L"A\u0085"},
        {"C1 CSI", L"A\u009b2J"},
        {"TAB", L"A\tB"},
        {"a line separator", L"A\u2028B"},
    };
    for (const auto& [what, name] : refused) {
        const UnitProfile profile(0, UnitManual, 0, name, L"");
        // With the flag off, the refusal still arrives as the specific CNameCharacterError.
        EXPECT_THROW(factory.ValidateUnitProfile(profile, false), CNameCharacterError) << what;
        // Every caller that refuses a bad name refuses this one the same way.
        EXPECT_THROW(factory.ValidateUnitProfile(profile, true), CNameLengthError) << what;
        EXPECT_THROW(factory.CreateUnit(profile), CNameLengthError) << what;
        EXPECT_THROW(factory.CreateLocalUnit(UnitManual, 0, name, L""), CNameLengthError) << what;
        EXPECT_THROW(factory.CreateUnits({profile}), CNameLengthError) << what;
        // After every refusal the factory still holds no units, so no creating call adds a unit
        // partway.
        EXPECT_EQ(factory.CountUnits(), 0u) << what;
    }
    // A character fault can be caught as CNameLengthError, and its what() keeps the specific
    // reason's text.
    try {
        factory.ValidateUnitProfile(UnitProfile(0, UnitManual, 0, L"A\x1b", L""), false);
    } catch (const CNameLengthError& error) {
        EXPECT_STREQ(error.what(), "NameCharacterError");
    }
    // Names beyond ASCII pass: kanji with a diamond, an inner space, and the two-unit ship
    // followed by é. Streaming size() labels a failing case.
    for (const std::wstring& name : {std::wstring(L"提督◆"), std::wstring(L"Ann Marie"), kShip + L"é"}) {
        EXPECT_NO_THROW(factory.CreateLocalUnit(UnitManual, 0, name, L"")) << name.size();
    }
}

// Characters that make text look like other text: each range's ends and
// the neighbours that stay ordinary text, through the check, the escaping
// that logs, screens and the terminal use, and a name's admission.
TEST_F(Factory, DirectionAndZeroWidthCharactersAreControlsAndTheirNeighboursAreNot)
{
    // Each row pairs a code point with its expected escaped form, or nullptr where it must stay as
    // it is. The rows sit on both sides of each range's ends, and the last three are everyday
    // Japanese.
    const struct {
        char32_t c;
        const wchar_t* escaped; // nullptr: ordinary text, kept
    } table[] = {
        {0x200A, nullptr},    {0x200B, L"\\u200B"}, {0x200F, L"\\u200F"}, {0x2010, nullptr},
        {0x2027, nullptr},    {0x2029, L"\\u2029"}, {0x202A, L"\\u202A"}, {0x202E, L"\\u202E"},
        {0x202F, nullptr},    {0x2030, nullptr},    {0x2065, L"\\u2065"}, {0x2066, L"\\u2066"},
        {0x2069, L"\\u2069"}, {0x206A, L"\\u206A"}, {0xFEFE, nullptr},    {0xFEFF, L"\\uFEFF"},
        {0xFF00, nullptr},    {0x3042, nullptr},    {0x65E5, nullptr},    {0x30FC, nullptr},
    };
    for (const auto& row : table) {
        const bool isControl = row.escaped != nullptr;
        // Puts the character between letters, so it is checked inside a name, not only at an edge.
        const std::wstring name = L"Ann" + std::wstring(1, static_cast<wchar_t>(row.c)) + L"Marie";
        // Labels every expectation in this pass with the code point in hex.
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << static_cast<unsigned>(row.c));
        EXPECT_EQ(IsControlCharacter(row.c), isControl);
        EXPECT_EQ(EscapeControlCharacters(name),
                  isControl ? L"Ann" + std::wstring(row.escaped) + L"Marie" : name);
        const UnitProfile profile(0, UnitManual, 0, name, L"");
        if (isControl) {
            EXPECT_THROW(factory.ValidateUnitProfile(profile, true), CNameCharacterError);
        } else {
            EXPECT_NO_THROW(factory.ValidateUnitProfile(profile, true));
        }
    }
    // A name may be ordinary Japanese throughout; one that starts by turning
    // the rest around may not, nor one a zero-width space makes look like it.
    const CUnit* admitted = factory.CreateLocalUnit(UnitManual, 0, L"提督さくら・ミナト", L"");
    // The all-Japanese name must be admitted before the two look-alikes are tried.
    ASSERT_NE(admitted, nullptr);
    EXPECT_THROW(factory.CreateUnit(UnitProfile(0, UnitManual, 0, L"\u202E!dekcah", L"")), CNameLengthError);
    EXPECT_THROW(factory.CreateUnit(UnitProfile(0, UnitManual, 0, L"提督\u200Bさくら・ミナト", L"")),
                 CNameLengthError);
    // Only the ordinary name was added; both refused names left the count at 1.
    EXPECT_EQ(factory.CountUnits(), 1u);
}

// A name is refused for what it shows: nothing at all (spaces, fillers,
// blanks), or a look-alike of another name through an invisible character.
// Each refusal keeps its own reason, and every caller refuses it as a name
// that cannot be used.
TEST_F(Factory, NamesThatShowNothingOrHideACharacterAreRefusedWithTheirReason)
{
    // Each row names a case, the name and the NameFault that CheckName must return. The Length
    // rows restate the 17-unit limit: nine ships make 18 units, while eight ships and a letter
    // make 17.
    const struct {
        const char* what;
        std::wstring name;
        NameFault fault;
    } table[] = {
        {"spaces", L"   ", NameFault::Blank},
        {"ideographic spaces", L"\u3000\u3000", NameFault::Blank},
        {"Hangul fillers", L"\u3164\u3164", NameFault::Blank},
        {"a choseong filler", L"\u115F", NameFault::Blank},
        {"blank braille", L"\u2800\u2800\u2800", NameFault::Blank},
        {"a grapheme joiner", L"\u034F", NameFault::Blank},
        {"a space and a word joiner", L" \u2060", NameFault::Blank},
        {"the computer's name and a word joiner", L"COM\u2060", NameFault::Character},
        {"an Arabic letter mark", L"Ann\u061CMarie", NameFault::Character},
        {"a Mongolian vowel separator", L"Ann\u180E", NameFault::Character},
        {"an invisible plus", L"Ann\u2064", NameFault::Character},
        {"an annotation anchor", L"\uFFF9Ann", NameFault::Character},
        {"tag letters", L"COM\U000E0041", NameFault::Character},
        {"a soft hyphen", L"CO\u00ADM", NameFault::Character},
        {"a filler beside letters", L"COM\u3164", NameFault::Character},
        {"a joined emoji", L"\U0001F469\u200D\U0001F692", NameFault::Character},
        {"an emoji's variation selector", L"\u2764\uFE0F", NameFault::Character},
        {"nine emoji", std::wstring(9, static_cast<wchar_t>(0x1F6A2)), NameFault::Length},
        {"eight emoji and a letter", std::wstring(8, static_cast<wchar_t>(0x1F6A2)) + L"A", NameFault::None},
        {"blanks between letters", L"Ann\u3000\u2800Marie", NameFault::None},
        {"a skin tone", L"\U0001F44B\U0001F3FD", NameFault::None},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        // CheckName is static, so the fault is read without any factory state; the throwing calls
        // below must agree with it.
        EXPECT_EQ(CUnitFactory::CheckName(row.name), row.fault);
        const UnitProfile profile(0, UnitManual, 0, row.name, L"");
        switch (row.fault) {
        case NameFault::None:
            EXPECT_NO_THROW(factory.ValidateUnitProfile(profile, true));
            // continue skips the creating calls below, which only apply to refused names.
            continue;
        case NameFault::Length:
            // Each fault maps to its own exception type: Length is checked with the flag set,
            // Blank and Character with it clear.
            EXPECT_THROW(factory.ValidateUnitProfile(profile, true), CNameLengthError);
            break;
        case NameFault::Blank:
            EXPECT_THROW(factory.ValidateUnitProfile(profile, false), CBlankNameError);
            break;
        case NameFault::Character:
            EXPECT_THROW(factory.ValidateUnitProfile(profile, false), CNameCharacterError);
            break;
        }
        // Whatever the fault, both creating calls throw it as a CNameLengthError.
        EXPECT_THROW(factory.CreateLocalUnit(UnitManual, 0, row.name, L""), CNameLengthError);
        EXPECT_THROW(factory.CreateUnits({profile}), CNameLengthError);
        // The count stays 0 across all rows because no refused name is ever added.
        EXPECT_EQ(factory.CountUnits(), 0u);
    }
}

// The second argument turns on the duplicate check. With true, a name already held is refused even
// under another id (5); with false it passes. Anne differs from Ann and passes, so the match is
// exact, not by prefix.
TEST_F(Factory, DuplicateNamesAreRefusedOnRequest)
{
    factory.CreateLocalUnit(UnitManual, 0, L"Ann", L"");
    const UnitProfile same(5, UnitManual, 0, L"Ann", L"");
    EXPECT_THROW(factory.ValidateUnitProfile(same, true), CDuplicateNameError);
    EXPECT_NO_THROW(factory.ValidateUnitProfile(same, false));
    EXPECT_NO_THROW(factory.ValidateUnitProfile(UnitProfile(5, UnitManual, 0, L"Anne", L""), true));
}

TEST_F(Factory, LocalAndComputerUnits)
{
    // Creation order gives ids 0 to 3, whichever call makes the unit.
    CUnit* local = factory.CreateLocalUnit(UnitManual, 0, L"Ann", L"pw");
    CUnit* remote = factory.CreateLocalUnit(UnitManual, 1, L"Bob", L"");
    CUnit* computer = factory.CreateComputerUnit(0, L"Deep", ComputerAI::ModeHard);
    CUnit* named = factory.CreateNamedComputerUnit(ComputerAI::ModeEasy);
    EXPECT_EQ(factory.GetLocalUnit(), local);
    // Only the unit on host 0 gets the loopback address; the host-1 unit keeps an empty one.
    EXPECT_EQ(local->GetProfile().Address, "127.0.0.1");
    EXPECT_EQ(remote->GetProfile().Address, "");
    EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    // CreateComputerUnit yields a CComputer with a brain at the requested level.
    // CreateNamedComputerUnit names its unit COM, and the human local unit has no brain.
    EXPECT_NE(dynamic_cast<CComputer*>(computer), nullptr);
    EXPECT_NE(computer->GetBrain(), nullptr);
    EXPECT_EQ(computer->GetLevel(), ComputerAI::ModeHard);
    EXPECT_EQ(named->GetProfile().Name, L"COM");
    EXPECT_EQ(local->GetBrain(), nullptr);
    // All four count as playing, computers included.
    EXPECT_EQ(factory.GetPlayingUnits().size(), 4u);

    // Every unit gets its own host id and none is 0, so a set of them has four members and no
    // zero.
    std::set<std::uint64_t> hosts;
    for (CUnit* unit : factory.GetUnits()) hosts.insert(unit->GetHostId());
    EXPECT_EQ(hosts.size(), 4u);
    EXPECT_EQ(hosts.count(0), 0u);
}

TEST_F(Factory, DefaultUnitNames)
{
    // A lone computer among the defaults is named COM; several are numbered COM1 to COM3. The
    // manual default keeps an empty address, and the computer gets the loopback address.
    factory.CreateDefaultUnits({UnitManual, UnitAuto});
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"PL0", L"COM"}));
    EXPECT_EQ(factory.GetUnits()[0]->GetProfile().Address, "");
    EXPECT_EQ(factory.GetUnits()[1]->GetProfile().Address, "127.0.0.1");

    // Clear empties the list, so numbering starts again from PL0.
    factory.Clear();
    factory.CreateDefaultUnits({UnitManual, UnitAuto, UnitAuto, UnitAuto});
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"PL0", L"COM1", L"COM2", L"COM3"}));
}

TEST_F(Factory, TheComputerLevelReachesEveryComputerThisMachinePlaysOnly)
{
    CUnit* local = factory.CreateLocalUnit(UnitManual, 0, L"Ann", L"");
    // The local unit Ann takes the first Manual slot, leaving the two computers at positions 1 and
    // 2.
    factory.CreateDefaultUnits({UnitManual, UnitAuto, UnitAuto, UnitManual});
    // A client's side on Auto thinks on the client's machine.
    UnitProfile remote(factory.GetNextUnitNumber(), UnitAuto, 1, L"Far", L"");
    // GetNextUnitNumber supplies an id no unit holds yet for the remote side.
    CUnit* far = factory.CreateUnit(remote);
    // Every unit starts at level 0 until a level is set.
    for (CUnit* unit : factory.GetUnits()) EXPECT_EQ(unit->GetLevel(), 0);

    factory.SetComputerLevel(ComputerAI::ModeExtreme);
    for (CUnit* unit : factory.GetUnits()) {
        // Only Auto units on this machine take the level; the remote Auto side, the humans and the
        // local unit stay at 0.
        const bool isOwnComputer = unit->GetUnitType() == UnitAuto && unit != far;
        EXPECT_EQ(unit->GetLevel(), isOwnComputer ? ComputerAI::ModeExtreme : 0) << unit->GetId();
    }
    // A second call overwrites the level on the same two computers.
    factory.SetComputerLevel(ComputerAI::ModeVeryEasy);
    EXPECT_EQ(factory.GetUnits()[1]->GetLevel(), ComputerAI::ModeVeryEasy);
    EXPECT_EQ(factory.GetUnits()[2]->GetLevel(), ComputerAI::ModeVeryEasy);
    EXPECT_EQ(local->GetLevel(), 0);
    EXPECT_EQ(far->GetLevel(), 0);
}

TEST_F(Factory, DefaultUnitsBesideTheLocalUnit)
{
    CUnit* local = factory.CreateLocalUnit(UnitManual, 0, L"Ann", L"");
    // Old is a second side on this machine; the defaults replace it, and only the local unit Ann
    // survives.
    factory.CreateLocalUnit(UnitAuto, 0, L"Old", L"");
    factory.CreateDefaultUnits({UnitManual, UnitAuto, UnitAuto, UnitManual});
    // The expected names show default names numbered from the unit number at creation. Ann and Old
    // held 0 and 1, so the new sides are COM2, COM3 and PL4 even though Ann fills the first slot.
    // Ids are then packed to 0 to 3.
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Ann", L"COM2", L"COM3", L"PL4"}));
    EXPECT_EQ(factory.GetUnits()[0], local);
    EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{0, 1, 2, 3}));

    // A list of watching slots only leaves just the local unit.
    factory.CreateDefaultUnits({UnitWatching});
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Ann"});
}

TEST_F(Factory, ServerListUpdatesTheLocalUnitInPlace)
{
    CUnit* local = factory.CreateLocalUnit(UnitManual, 0, L"Ann", L"");
    factory.CreateLocalUnit(UnitManual, 0, L"Gone", L"");

    UnitProfile host(0, UnitManual, 0, L"Host", L"");
    // Host id 111 lets FindUnitByHost locate the host's side after the list is applied.
    host.HostId = 111;
    // The copy keeps the local unit's host id, which is how this entry is matched to the existing
    // local unit. The unit then takes the new id and name in place.
    UnitProfile mine = local->GetProfile();
    mine.Id = 1;
    mine.Name = L"Ann2";
    UnitProfile computer(2, UnitAuto, 0, L"COM", L"");
    computer.HostId = 333;
    // The returned vector holds the playing units the list produced.
    const auto playing = factory.CreateUnits({host, mine, computer});

    ASSERT_EQ(playing.size(), 3u);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Host", L"Ann2", L"COM"}));
    EXPECT_EQ(factory.GetUnit(1), local);
    EXPECT_EQ(factory.FindUnitByHost(111)->GetId(), 0u);
    EXPECT_EQ(factory.FindUnitByHost(333)->GetBrain() != nullptr, true);
    // The next unit number is one past the highest id in the list: 2 + 1 = 3.
    EXPECT_EQ(factory.GetNextUnitNumber(), 3u);

    // A bad entry refuses the whole list.
    UnitProfile bad(7, UnitManual, 0, L"", L"");
    EXPECT_THROW(factory.CreateUnits({host, bad}), CNameLengthError);
    EXPECT_EQ(factory.CountUnits(), 3u);

    // An id at the top would wrap the next unit number to 0.
    UnitProfile huge(0xFFFFFFFFu, UnitManual, 0, L"Huge", L"");
    // An id at the top is refused as CUnitDataError, not as a name fault; the list and the counter
    // stay as they were.
    EXPECT_THROW(factory.CreateUnits({host, huge}), CUnitDataError);
    EXPECT_EQ(factory.CountUnits(), 3u);
    EXPECT_EQ(factory.GetNextUnitNumber(), 3u);
}

TEST_F(Factory, GetUnitIsBoundsChecked)
{
    // GetUnit looks up by id and returns nullptr past the last unit, even at 4000000000. Host id 0
    // finds nothing because no unit holds it.
    factory.CreateDefaultUnits({UnitManual, UnitAuto});
    EXPECT_EQ(factory.GetUnit(1)->GetId(), 1u);
    EXPECT_EQ(factory.GetUnit(2), nullptr);
    EXPECT_EQ(factory.GetUnit(4000000000u), nullptr);
    EXPECT_EQ(factory.FindUnitByHost(0), nullptr);
}

TEST_F(Factory, ArrangeKeepsMatesTogetherAndRenumbers)
{
    // Mates are units 0 and 2, and 1 and 3, so arranging must move each pair next to each other.
    factory.CreateDefaultUnits({UnitManual, UnitAuto, UnitAuto, UnitManual});
    auto units = factory.GetUnits();
    units[0]->JoinTeam(*units[2]);
    units[1]->JoinTeam(*units[3]);
    CUnit* watcher = factory.CreateLocalUnit(UnitWatching, 1, L"Eye", L"");
    // Giving the watcher id 0 duplicates the first unit's id; arranging must still produce 0 to 4.
    watcher->SetId(0);
    factory.ArrangeUnits();
    const auto arranged = factory.GetUnits();
    ASSERT_EQ(arranged.size(), 5u);
    EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(arranged[0]->IsTeamMate(*arranged[1]));
    EXPECT_TRUE(arranged[2]->IsTeamMate(*arranged[3]));
    // The watcher ends last and does not count as playing; the next number equals the count, 5.
    EXPECT_EQ(arranged[4], watcher);
    EXPECT_EQ(factory.GetPlayingUnits().size(), 4u);
    EXPECT_EQ(factory.GetNextUnitNumber(), 5u);
}

// A side leaving once fleets stand must not renumber the others: their ships
// carry their ids.
TEST_F(Factory, NoRenumberingOnceShipsExist)
{
    factory.CreateDefaultUnits({UnitManual, UnitAuto, UnitAuto});
    auto units = factory.GetUnits();
    // A placed ship is what stops renumbering; after the removal the ids keep their gap.
    Place(*units[2], ShipTypeBattleship, 1, 1);
    // RemoveUnit returns true when it removed the unit and false for one no longer held.
    ASSERT_TRUE(factory.RemoveUnit(units[1]));
    EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(factory.GetUnit(2), units[2]);
    EXPECT_FALSE(factory.RemoveUnit(units[1]));

    // A newcomer gets an id nobody holds.
    factory.CreateLocalUnit(UnitWatching, 1, L"Eye", L"");
    // The watcher briefly held 3; once it is removed, 3 is free again and above the highest held
    // id 2, so the newcomer takes it.
    factory.RemoveWatchingUnits();
    EXPECT_EQ(factory.CreateLocalUnit(UnitManual, 1, L"New", L"")->GetId(), 3u);
}

TEST_F(Factory, RemovalsKeepTheLocalUnit)
{
    CUnit* local = factory.CreateLocalUnit(UnitManual, 0, L"Ann", L"");
    factory.CreateLocalUnit(UnitWatching, 1, L"Eye", L"");
    factory.CreateLocalUnit(UnitAuto, 0, L"Bot", L"");
    // RemoveUnit refuses the local unit and reports false.
    EXPECT_FALSE(factory.RemoveUnit(local));
    factory.RemoveWatchingUnits();
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Ann", L"Bot"}));
    // RemoveOtherUnits keeps only the local unit, and the next number drops back to 1.
    factory.RemoveOtherUnits();
    EXPECT_EQ(factory.GetUnits(), std::vector<CUnit*>{local});
    EXPECT_EQ(factory.GetNextUnitNumber(), 1u);

    // ClearLocalUnit drops the local role and sets that unit's host id to 0; the unit is still
    // readable until Clear.
    factory.ClearLocalUnit();
    EXPECT_EQ(factory.GetLocalUnit(), nullptr);
    EXPECT_EQ(local->GetHostId(), 0u);
    factory.Clear();
    EXPECT_EQ(factory.CountUnits(), 0u);
}

TEST_F(Factory, ResetTeamsGivesFreshProfiles)
{
    CUnit* local = factory.CreateLocalUnit(UnitManual, 0, L"Ann", L"");
    CUnit* far = factory.CreateLocalUnit(UnitManual, 1, L"Far", L"pw");
    CUnit* bot = factory.CreateComputerUnit(0, L"Bot", ComputerAI::ModeHard);
    local->JoinTeam(*far);
    bot->JoinTeam(*far);
    // ResetTeams breaks every team. The remote human gets a blank profile with the loopback
    // address but keeps its id and a non-zero host id. The computer keeps its name and brain, but
    // its level returns to 0.
    factory.ResetTeams();
    EXPECT_FALSE(local->HasTeamMates());
    EXPECT_FALSE(far->HasTeamMates());
    EXPECT_EQ(far->GetProfile().Name, L"");
    EXPECT_EQ(far->GetProfile().Password, L"");
    EXPECT_EQ(far->GetProfile().Address, "127.0.0.1");
    EXPECT_EQ(bot->GetProfile().Name, L"Bot");
    EXPECT_EQ(bot->GetLevel(), 0);
    EXPECT_NE(bot->GetBrain(), nullptr);
    EXPECT_NE(far->GetHostId(), 0u);
    EXPECT_EQ(far->GetId(), 1u);
}

TEST_F(Factory, UpdateUnitProfileAndProfiles)
{
    factory.CreateDefaultUnits({UnitManual, UnitAuto});
    // UpdateUnitProfile finds its target by the profile's Id: id 0 matches and renames that unit,
    // while id 9 matches nothing and returns false.
    UnitProfile changed = factory.GetUnit(0)->GetProfile();
    changed.Name = L"Zed";
    EXPECT_TRUE(factory.UpdateUnitProfile(changed));
    changed.Id = 9;
    EXPECT_FALSE(factory.UpdateUnitProfile(changed));
    std::vector<UnitProfile> profiles;
    // GetUnitProfiles fills the caller's vector with one profile per unit, in list order.
    factory.GetUnitProfiles(profiles);
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0].Name, L"Zed");
}

TEST_F(Factory, ApplyToUnitsRunsEveryEntryOverEveryUnit)
{
    factory.CreateDefaultUnits({UnitManual, UnitAuto});
    std::vector<std::pair<int, std::uint32_t>> calls;
    // ApplyToUnits is a static template whose outer loop runs over entries and inner loop over
    // units. Two entries and two units give four calls in the order shown.
    CUnitFactory::ApplyToUnits<int>({7, 8}, factory.GetUnits(), [&calls](const int& entry, CUnit& unit) {
        calls.emplace_back(entry, unit.GetId());
    });
    EXPECT_EQ(calls, (std::vector<std::pair<int, std::uint32_t>>{{7, 0}, {7, 1}, {8, 0}, {8, 1}}));
}

// The audience manager's worker and the set-up tasks call in beside the GUI.
TEST_F(Factory, ConcurrentCreationAndReading)
{
    // Every worker spins on go, so all five start together and their calls are more likely to
    // overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each of four workers makes 25 units: even i a level-0 computer on host 0, odd i a human
        // on host 1. The name T<t>_<i> is unique across threads.
        threads.emplace_back([this, t, &go] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < 25; ++i) {
                const std::wstring name = L"T" + std::to_wstring(t) + L"_" + std::to_wstring(i);
                if (i % 2 == 0) {
                    factory.CreateComputerUnit(0, name, 0);
                } else {
                    factory.CreateLocalUnit(UnitManual, 1, name, L"");
                }
                // These reads run while other threads are adding units and arranging the list.
                for (CUnit* unit : factory.GetPlayingUnits()) (void)unit;
                (void)factory.GetUnit(static_cast<std::uint32_t>(i));
                std::vector<UnitProfile> profiles;
                factory.GetUnitProfiles(profiles);
            }
        });
    }
    // A fifth thread arranges the list 20 times while the others create.
    threads.emplace_back([this, &go] {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < 20; ++i) factory.ArrangeUnits();
    });
    go = true;
    for (auto& thread : threads) thread.join();
    // 4 × 25 = 100 units, none lost between threads.
    EXPECT_EQ(factory.CountUnits(), 100u);
    // One last arrange after every thread has joined, then ids and names must each have 100
    // distinct values.
    factory.ArrangeUnits();
    const auto idList = Ids();
    EXPECT_EQ(std::set<std::uint32_t>(idList.begin(), idList.end()).size(), 100u);
    std::set<std::wstring> names;
    for (const auto& name : Names()) names.insert(name);
    EXPECT_EQ(names.size(), 100u);
}

} // namespace
} // namespace Marevane::Testing
