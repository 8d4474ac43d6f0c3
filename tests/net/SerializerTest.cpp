/*
 * Checks CSerializer's wire layout and how it reads damaged or foreign pieces. A piece starts with
 * a byte-order flag, 1 for little-endian as Serialize writes and 0 for big-endian, followed by
 * fixed-width numbers, eight-byte counts before byte strings, UTF-16 texts and containers, and a
 * version word of 1 where each record type first occurs. PieceBuilder writes such bytes by hand in
 * either order; BuildMessage and Layout use it to build expected pieces, which are compared as hex
 * with Serialize output and then read back in both orders. Other tests work out sizes and offsets,
 * or cut, enlarge, re-version or reorder pieces and expect a read failure,
 * CIncompatibleFormatError or a record equal to a fresh read.
 */
#include "net/Serializer.h"

#include "model/LanCodes.h"
#include "model/TextUtil.h"
#include "tests/net/SampleMessages.h"

#include <cereal/details/helpers.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>

using namespace Marevane;
using namespace Marevane::Samples;

namespace {

CSerializer& Serializer()
{
    return CSerializer::GetInstance();
}

// Two lowercase hex digits per byte, separated by spaces, so a mismatch in EXPECT_EQ points at the
// differing byte: 0x29 prints as 29.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Writes a piece by hand in either byte order, as the layout says it is.
class PieceBuilder {
  public:
    // The first byte is the byte-order flag: 0 for big-endian, 1 for little-endian, matching the
    // 01 that starts the serializer's own pieces.
    explicit PieceBuilder(bool bigEndian) : m_bigEndian(bigEndian) { m_bytes.push_back(bigEndian ? 0 : 1); }

    // Writes the low width bytes of value, most significant first when big-endian: Number(0x0102,
    // 2) gives 01 02 big and 02 01 little. Higher bytes are dropped.
    PieceBuilder& Number(std::uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (m_bigEndian ? width - 1 - i : i);
            m_bytes.push_back(static_cast<char>(value >> shift));
        }
        return *this;
    }
    PieceBuilder& U8(bool value) { return Number(value ? 1 : 0, 1); }
    PieceBuilder& U16(std::uint16_t value) { return Number(value, 2); }
    PieceBuilder& U32(std::uint32_t value) { return Number(value, 4); }
    PieceBuilder& U64(std::uint64_t value) { return Number(value, 8); }
    // Copies the double's bit pattern into a 64-bit word, so a score follows the same byte order
    // as the integers.
    PieceBuilder& Real(double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return U64(bits);
    }
    // The count is in UTF-16 code units, not characters: one code point above U+FFFF writes a
    // count of 2 and then two 16-bit units.
    PieceBuilder& Text(const std::wstring& text)
    {
        const std::u16string units = ToU16String(text);
        U64(units.size());
        for (char16_t unit : units) U16(unit);
        return *this;
    }
    // Narrow strings go as an eight-byte byte count followed by the raw bytes, which are not
    // affected by byte order.
    PieceBuilder& Bytes(const std::string& bytes)
    {
        U64(bytes.size());
        m_bytes += bytes;
        return *this;
    }
    const std::string& Get() const { return m_bytes; }

  private:
    bool m_bigEndian;
    std::string m_bytes;
};

// first marks the piece's first unit, the sender: only it carries the UnitProfile version word
// and, before its first statistics entry, the ActionStatistics version. Later units in Units
// repeat the same fields without any version words.
void BuildUnit(PieceBuilder& b, const UnitProfile& unit, bool first)
{
    if (first) b.U32(1);
    b.U32(unit.Id)
        .U32(unit.Type)
        .U32(unit.OriginFlag)
        .Text(unit.Name)
        .Text(unit.Password)
        .Text(unit.ThirdText);
    b.U64(unit.TeamMates.size());
    for (std::uint64_t mate : unit.TeamMates) b.U64(mate);
    b.U32(unit.Level).U32(unit.FlagshipId).U32(unit.ReinforcementsLeft).Bytes(unit.Address).U16(unit.Port);
    b.U8(unit.IsResigned).U8(unit.IsTimedOut);
    for (std::size_t k = 0; k < unit.Statistics.size(); ++k) {
        if (first && k == 0) b.U32(1);
        for (std::uint32_t counter : unit.Statistics[k].Counters) b.U32(counter);
        b.U64(unit.Statistics[k].Time).Real(unit.Statistics[k].Score);
    }
    b.U64(unit.HostId);
}

// The MapPos version is written before the command's target because that target is the first
// position in a plain Message; CommandInput gets its version just before its six words.
std::string BuildMessage(const Message& message, bool bigEndian)
{
    PieceBuilder b(bigEndian);
    b.U32(1).U32(message.Code).U32(message.SecondCode);
    BuildUnit(b, message.Sender, true);
    b.U64(message.Units.size());
    for (const UnitProfile& unit : message.Units) BuildUnit(b, unit, false);
    const CommandInput& c = message.Command;
    b.U32(1).U32(c.Command).U32(c.UnitId).U32(c.ShipId).U32(c.ShipType).U32(c.Direction).U32(c.Distance);
    b.U32(1).U32(c.Target.x).U32(c.Target.y).Text(c.Text);
    b.U64(message.Time);
    return b.Get();
}

// target is taken by value, so a caller's stale record is copied and then read over; the default,
// a fresh T, shows what a new record receives.
template <class T> T RoundTrip(const T& record, T target = T())
{
    Serializer().Deserialize(target, Serializer().Serialize(record));
    return target;
}

// Passes only when read throws a cereal::Exception whose message begins with "Failed to read "
// (rfind at position 0 tests the prefix). Returning normally is a failure, and any other exception
// escapes to gtest and fails the test.
void ExpectReadFailure(const std::function<void()>& read)
{
    try {
        read();
        ADD_FAILURE() << "no failure";
    } catch (const cereal::Exception& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Failed to read ", 0), 0u) << error.what();
    }
}

} // namespace

TEST(Serializer, SmallPiecesHaveTheirWorkedBytes)
{
    struct Case {
        const char* name;
        std::string piece;
        const char* hex;
    };
    // Each piece starts with the flag 01 and then the value low byte first: 41 is 0x29, and 2^40 +
    // 2 puts 02 in the first value byte and 01 in the sixth, since 2^40 = 1 << (8 * 5). A string
    // is its eight-byte length followed by its bytes.
    const Case cases[] = {
        {"kind 0", Serializer().Serialize(std::uint32_t{0}), "01 00 00 00 00"},
        {"kind 1", Serializer().Serialize(std::uint32_t{1}), "01 01 00 00 00"},
        {"length 0", Serializer().Serialize(std::uint64_t{0}), "01 00 00 00 00 00 00 00 00"},
        {"length 41", Serializer().Serialize(std::uint64_t{41}), "01 29 00 00 00 00 00 00 00"},
        {"empty string", Serializer().Serialize(std::string()), "01 00 00 00 00 00 00 00 00"},
        {"16 bytes", Serializer().Serialize(std::string("0123456789abcdef")),
         "01 10 00 00 00 00 00 00 00 30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66"},
        {"length 2^40+2", Serializer().Serialize(std::uint64_t{(1ull << 40) + 2}),
         "01 02 00 00 00 00 01 00 00"},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(c.piece), c.hex) << c.name;
}

TEST(Serializer, DefaultMessageIs641BytesOfZerosBesideTheFlagAndFiveVersions)
{
    // Offsets: flag at 0, Message version at 1, two codes to 12, UnitProfile version at 13, 68
    // bytes of sender fields, ActionStatistics version at 85, four 120-byte entries and the host
    // id to 576, unit count at 577, CommandInput version at 585, six words, MapPos version at 613,
    // target, text count at 625, time to 640.
    const std::string piece = Serializer().Serialize(EmptyMessage());
    ASSERT_EQ(piece.size(), 641u);
    // Message, UnitProfile, ActionStatistics, CommandInput, MapPos.
    const std::set<std::size_t> versions = {1, 13, 85, 585, 613};
    for (std::size_t i = 0; i < piece.size(); ++i) {
        // Each version word is 1 written little-endian, so only its first byte is 1 and its other
        // three are zero.
        const int expected = i == 0 || versions.count(i) ? 1 : 0;
        EXPECT_EQ(static_cast<unsigned char>(piece[i]), expected) << "byte " << i;
    }
}

TEST(Serializer, AFurtherUnitAddsItsFieldsWithoutVersionWords)
{
    Message message = EmptyMessage();
    const std::size_t alone = Serializer().Serialize(message).size();
    message.Units.emplace_back();
    message.Units.back().Address.clear();
    // The new unit writes its fields and four statistics entries of 120 bytes each (26 counters of
    // 4 bytes, a time and a score) but no version words, since the sender already brought those.
    EXPECT_EQ(Serializer().Serialize(message).size() - alone, 556u); // 76 + 4 x 120
}

TEST(Serializer, MessagePieceFollowsTheLayoutInEitherByteOrder)
{
    const Message message = MakeFullMessage();
    // Serialize writes little-endian, so its hex must equal BuildMessage(false); reading accepts
    // either flag.
    EXPECT_EQ(Hex(Serializer().Serialize(message)), Hex(BuildMessage(message, false)));

    for (bool bigEndian : {false, true}) {
        Message read;
        Serializer().Deserialize(read, BuildMessage(message, bigEndian));
        EXPECT_EQ(Wire(read), Wire(message)) << (bigEndian ? "big" : "little") << " endian";
        EXPECT_EQ(read.Sender.Name, message.Sender.Name);
        // Entry 3's score of -10.0 checks that the double's bits survive the byte swap of a
        // big-endian piece.
        EXPECT_EQ(read.Sender.Statistics[3].Score, -10.0);
        EXPECT_EQ(read.Command.Text, message.Command.Text);
    }
}

TEST(Serializer, PlainNumbersAndStringsReadBackFromEitherByteOrder)
{
    std::uint32_t kind = 0;
    // Flag 0 marks big-endian, so the value bytes 00 00 00 05 read as 5.
    Serializer().Deserialize(kind, std::string("\x00\x00\x00\x00\x05", 5));
    EXPECT_EQ(kind, 5u);
    std::uint64_t length = 0;
    Serializer().Deserialize(length, PieceBuilder(true).U64(0x0102030405060708ull).Get());
    EXPECT_EQ(length, 0x0102030405060708ull);
    std::string bytes;
    Serializer().Deserialize(bytes, PieceBuilder(true).Bytes("IV-bytes").Get());
    EXPECT_EQ(bytes, "IV-bytes");
    // The length is carried rather than ended by a zero, so an embedded zero and a 0xFF byte come
    // back unchanged.
    Serializer().Deserialize(bytes, Serializer().Serialize(std::string("\0\xff", 2)));
    EXPECT_EQ(bytes, std::string("\0\xff", 2));
}

TEST(Serializer, WideTextsGoAsUtf16CodeUnits)
{
    Message message = EmptyMessage();
    message.Sender.Name = L"Seventeen letters";
    message.Sender.Password = L"\U0001F600";
    const std::string piece = Serializer().Serialize(message);
    // The name's count sits at 29 in the default layout and holds 17 units; from 37 each unit
    // takes two bytes, low byte first, so 'S' is 53 00.
    EXPECT_EQ(ReadU64(piece, 29), 17u);
    EXPECT_EQ(piece.substr(37, 4), std::string("S\0e\0", 4));
    // The password follows the 34 bytes of the name: one pair of surrogates.
    EXPECT_EQ(ReadU64(piece, 71), 2u);
    // The pair is 0xD83D then 0xDE00, each written low byte first.
    EXPECT_EQ(Hex(piece.substr(79, 4)), "3d d8 00 de");
    EXPECT_EQ(RoundTrip(message).Sender.Password, L"\U0001F600");
}

TEST(Serializer, EachRecordTypeBringsItsVersionOncePerPiece)
{
    FleetEditMessage fleet;
    fleet.Sender.Address.clear();
    const std::string empty = Serializer().Serialize(fleet);
    // No ShipProfile version for an empty vector: header, count, two flags, text.
    EXPECT_EQ(empty.size(), 641u + 8 + 2 + 8);

    fleet.Ships.push_back(MakeShip(1, 1));
    const std::size_t one = Serializer().Serialize(fleet).size();
    fleet.Ships.push_back(MakeShip(1, 2));
    const std::size_t two = Serializer().Serialize(fleet).size();
    // A ship: 7 + 3 words, position, stock, flag, 17 counters, 11 words and 4
    // flags, three mines of 7 words, a position and 2 flags.
    const std::size_t ship = 40 + 8 + 4 + 1 + 68 + 48 + 3 * 38;
    // 283 bytes: 40 + 8 + 4 + 1 + 68 + 48 + 114. A second ship adds only these, since every
    // version it needs came with the first.
    EXPECT_EQ(two - one, ship);
    // The first also carries the versions of ShipProfile, ShipStatistics,
    // ShipConfigSet and MineProfile (MapPos came with the command).
    EXPECT_EQ(one - empty.size(), ship + 16);

    // A type whose only earlier vector was empty still gets its version at
    // its first object: no mines on the map, then the ships' own mines.
    ProgressMessage progress = MakeFullProgress();
    // With the map's mine vector empty, the MineProfile version has to be written inside the first
    // ship's MineHits and found there on reading.
    progress.Map.Mines.clear();
    EXPECT_EQ(Wire(RoundTrip(progress)), Wire(progress));
}

TEST(Serializer, TurnStateOfDefaultsHasItsFixedSize)
{
    ProgressMessage progress;
    progress.Sender.Address.clear();
    // Header, order with version, map with the versions of MapData and
    // MapCoordinateInfo and 68 bytes of fields, turn order, ships, two texts.
    EXPECT_EQ(Serializer().Serialize(progress).size(), 641u + 12 + 8 + 68 + 8 + 8 + 16);

    ResultMessage result;
    result.Sender.Address.clear();
    // A result of defaults adds only the PlayOrder version and two words (12) and the action count
    // (8).
    EXPECT_EQ(Serializer().Serialize(result).size(), 641u + 12 + 8);
}

TEST(Serializer, ListBIsWrittenTwiceAndTheSecondCopyIsRead)
{
    EntryMessage entry = MakeFullEntry();
    const std::string three = Serializer().Serialize(entry);
    entry.Rules.PlayerOptions.clear();
    // PlayerOptions is written twice, so dropping its three words shrinks the piece by 2 x 3 x 4 =
    // 24 bytes; both count words remain.
    EXPECT_EQ(three.size() - Serializer().Serialize(entry).size(), 2u * 4 * 3);

    // substr(1) drops the builder's flag, leaving the count and three words, 20 bytes, as they
    // appear inside the piece.
    const std::string list = PieceBuilder(false).U64(3).U32(7).U32(8).U32(9).Get().substr(1);
    const std::size_t at = three.find(list + list);
    ASSERT_NE(at, std::string::npos);
    std::string edited = three;
    // at + 20 is the second copy's count and + 8 more its first value; changing only that copy to
    // 70 shows which copy the reader keeps.
    WriteU32(edited, at + list.size() + 8, 70);
    EntryMessage read;
    Serializer().Deserialize(read, edited);
    EXPECT_EQ(read.Rules.PlayerOptions, (std::vector<std::uint32_t>{70, 8, 9}));
}

TEST(Serializer, EveryKindRoundTripsOverARecordThatHeldOtherData)
{
    Message stalePlain = MakeFullResult();
    // A Message copied from a full result and grown to five units; reading must leave only the
    // units that the piece carries.
    stalePlain.Units.resize(5);
    EXPECT_EQ(Wire(RoundTrip(MakeFullMessage(), stalePlain)), Wire(MakeFullMessage()));
    ProgressMessage stale = MakeFullProgress();
    // Stale extras that the piece lacks: a position, a ship-table key 9 and a turn-order entry,
    // all of which must be gone after the read.
    stale.Map.CoordinateInfo.Positions.insert(MapPos(8, 8));
    stale.Ships[9] = {MakeShip(9, 9)};
    stale.TurnOrder.push_back(9);
    const ProgressMessage progress = RoundTrip(MakeFullProgress(), stale);
    EXPECT_EQ(Wire(progress), Wire(MakeFullProgress()));
    EXPECT_EQ(progress.Ships.size(), 3u);
    EXPECT_TRUE(progress.Ships.at(2).empty());
    // MakeShip(0, 2)'s third mine has seed 2 x 10 + 2 = 22, so its position is (22, 23).
    EXPECT_EQ(progress.Ships.at(0).at(1).MineHits[2].Pos, MapPos(22, 23));
    EXPECT_EQ(progress.Map.PanelTypes.at(MapPos(4, 4)), PanelFog);
    EXPECT_EQ(progress.BoardText, MakeFullProgress().BoardText);

    const EntryMessage entry = RoundTrip(MakeFullEntry(), MakeFullEntry());
    EXPECT_EQ(Wire(entry), Wire(MakeFullEntry()));
    EXPECT_EQ(entry.Entry.Name, L"Entrant \U0001F3F4");
    EXPECT_EQ(entry.Rules.RuleLists[2], (std::set<std::uint32_t>{0xFFFFFFFFu}));

    EXPECT_EQ(Wire(RoundTrip(MakeFullFleet(), MakeFullFleet())), Wire(MakeFullFleet()));
    const ResultMessage result = RoundTrip(MakeFullResult(), MakeFullResult());
    EXPECT_EQ(Wire(result), Wire(MakeFullResult()));
    EXPECT_EQ(result.Actions.size(), 3u);
    ASSERT_NE(result.Actions[0].FindShipProfile(0, 3), nullptr);
}

TEST(Serializer, FieldsThatAreNotCarriedArriveAtTheirDefaults)
{
    EntryMessage entry = MakeFullEntry();
    entry.Rules.Teams = {{0, 1}, {2, 3}};
    entry.Rules.Map.MaxShallows = 3;
    entry.Rules.Map.MaxFogs = 4;
    entry.Rules.Map.MaxHighWaves = 5;
    entry.Rules.Map.StageCode = 7;
    const EntryMessage read = RoundTrip(entry);
    // Teams, MaxShallows, MaxFogs, MaxHighWaves and StageCode are not in the piece, so the fresh
    // target keeps its defaults, -1 for the three limits, while the two carried trailing words
    // come back as 6 and 2.
    EXPECT_TRUE(read.Rules.Teams.empty());
    EXPECT_EQ(read.Rules.Map.SpecialPanelCount, 6);
    EXPECT_EQ(read.Rules.Map.MaxReefs, 2);
    EXPECT_EQ(read.Rules.Map.MaxShallows, -1);
    EXPECT_EQ(read.Rules.Map.MaxFogs, -1);
    EXPECT_EQ(read.Rules.Map.MaxHighWaves, -1);
    EXPECT_EQ(read.Rules.Map.StageCode, 0u);

    FleetEditMessage fleet = MakeFullFleet();
    fleet.Value = 99;
    // Value is not carried either, so it reads as the fresh target's 0.
    EXPECT_EQ(RoundTrip(fleet).Value, 0u);
}

TEST(Serializer, OnlyTheMessagesOwnVersionMustBeOne)
{
    struct Case {
        const char* name;
        std::string piece;
        std::function<void(const std::string&)> read;
    };
    // Each reader captures its own record by value; mutable lets the lambda change that copy, so
    // later calls read over the same record.
    auto reader = [](auto record) {
        return [record](const std::string& piece) mutable { Serializer().Deserialize(record, piece); };
    };
    const Case cases[] = {
        {"Message", Wire(MakeFullMessage()), reader(Message())},
        {"ProgressMessage", Wire(MakeFullProgress()), reader(ProgressMessage())},
        {"EntryMessage", Wire(MakeFullEntry()), reader(EntryMessage())},
        {"FleetEditMessage", Wire(MakeFullFleet()), reader(FleetEditMessage())},
        {"ResultMessage", Wire(MakeFullResult()), reader(ResultMessage())},
    };
    for (const Case& c : cases) {
        std::string piece = c.piece;
        // Offset 1 is the message type's own version word; writing 2 there makes each kind throw
        // CIncompatibleFormatError, whose what() is the fixed text checked below.
        WriteU32(piece, 1, 2);
        EXPECT_THROW(c.read(piece), CIncompatibleFormatError) << c.name;
        try {
            c.read(piece);
        } catch (const CIncompatibleFormatError& error) {
            EXPECT_STREQ(error.what(), "IncompatibleFormatError");
        }
        piece = c.piece;
        WriteU32(piece, 13, 2); // the sender's UnitProfile version
        // A version of 2 on a nested record type is accepted and the read goes on.
        EXPECT_NO_THROW(c.read(piece)) << c.name;
    }
    Message read;
    std::string piece = Wire(MakeFullMessage());
    WriteU32(piece, 13, 2);
    // Even with the nested version at 2, the record reads back equal to the original.
    Serializer().Deserialize(read, piece);
    EXPECT_EQ(Wire(read), Wire(MakeFullMessage()));
}

TEST(Serializer, EveryCutPieceFailsToRead)
{
    auto check = [](auto whole) {
        const std::string piece = Wire(whole);
        // Every prefix, from empty to one byte short, must end in the read failure rather than
        // return a partial record.
        for (std::size_t size = 0; size < piece.size(); ++size) {
            SCOPED_TRACE(size);
            ExpectReadFailure([&] {
                decltype(whole) read;
                Serializer().Deserialize(read, piece.substr(0, size));
            });
        }
    };
    check(MakeFullProgress());
    check(MakeFullEntry());
    check(MakeFullResult());
    std::uint64_t length = 0;
    // The flag and only two of a count's eight bytes.
    ExpectReadFailure([&] { Serializer().Deserialize(length, std::string("\x01\x29\x00", 3)); });
    std::string bytes;
    ExpectReadFailure([&] { Serializer().Deserialize(bytes, std::string()); });
}

TEST(Serializer, CountsBeyondThePieceAreRefusedBeforeAnythingIsSized)
{
    const std::string piece = Serializer().Serialize(EmptyMessage());
    struct Field {
        const char* name;
        std::size_t offset;
    };
    // Offsets of each count in a default Message, from the layout: three text counts, the team
    // mates, the address, the units and the command text.
    const Field fields[] = {{"name", 29},    {"password", 37}, {"third text", 45},   {"team mates", 53},
                            {"address", 73}, {"units", 577},   {"command text", 625}};
    for (const Field& field : fields) {
        // Bytes left after the count's own eight; left + 1 is the smallest count that the rest of
        // the piece cannot hold even at one byte per entry.
        const std::uint64_t left = piece.size() - field.offset - 8;
        for (std::uint64_t count : {std::numeric_limits<std::uint64_t>::max(), std::uint64_t{1} << 62,
                                    std::uint64_t{1} << 32, left + 1}) {
            SCOPED_TRACE(std::string(field.name) + " " + std::to_string(count));
            std::string hostile = piece;
            WriteU64(hostile, field.offset, count);
            ExpectReadFailure([&] {
                Message read;
                Serializer().Deserialize(read, hostile);
            });
        }
    }
    // Two bytes per code unit: a text that would need one byte more than is
    // left is refused as well.
    std::string text = piece;
    // At 625 only the 8 bytes of the time follow the count, and five units need 10.
    WriteU64(text, 625, 5);
    ExpectReadFailure([&] {
        Message read;
        Serializer().Deserialize(read, text);
    });

    std::string bytes;
    // A byte string that claims 2^64 - 1 bytes with none behind it.
    ExpectReadFailure([&] { Serializer().Deserialize(bytes, PieceBuilder(false).U64(~0ull).Get()); });
    // A failure leaves nothing behind for the next call.
    Message read;
    Serializer().Deserialize(read, piece);
    EXPECT_EQ(Wire(read), piece);
}

namespace {

// Every carried number of a record gets a value of its own, so that two
// fields that changed places show up in the bytes.
class Distinct {
  public:
    // Adds 1 to each of the four bytes per call, starting from 0x00102030: the first call returns
    // 0x01112131 and the next 0x02122232. The step is odd, so successive calls give different
    // values.
    std::uint32_t Next() { return m_next += 0x01010101u; }
    // Takes the top bit of the counter times an odd constant, so the flags vary: calls 1, 2 and 3
    // give true, false, true.
    bool Flag() { return (++m_flags * 0x9E3779B9u) >> 31 != 0; }
    MapPos Pos() { return MapPos(Next(), Next()); }
    MineProfile Mine()
    {
        MineProfile m;
        m.Number = Next();
        m.UnitId = Next();
        m.ShipId = Next();
        m.ShipType = Next();
        m.VictimUnitId = Next();
        m.VictimShipType = Next();
        m.Reserved = Next();
        m.Pos = Pos();
        m.IsPlaced = Flag();
        // Opposite flags, so a swap of the two shows in the bytes.
        m.IsExploded = !m.IsPlaced;
        return m;
    }
    TorpedoProfile Torpedo()
    {
        TorpedoProfile t;
        t.Number = Next();
        t.UnitId = Next();
        t.ShipId = Next();
        t.ShipType = Next();
        t.LaunchPos = Pos();
        t.CurrentPos = Pos();
        t.TargetPos = Pos();
        t.Direction = Next();
        t.IsFinished = Flag();
        return t;
    }
    ShipProfile Ship()
    {
        ShipProfile s;
        s.UnitId = Next();
        s.ShipId = Next();
        s.Type = Next();
        s.Status = Next();
        s.Condition = Next();
        s.LastEvent = Next();
        s.PendingStatus = Next();
        // Signed fields take a value shifted right by 4 and negated, so they are negative and fit
        // in 31 bits.
        s.Hp = -static_cast<std::int32_t>(Next() >> 4);
        s.Fp = Next();
        s.FpChange = -static_cast<std::int32_t>(Next() >> 4);
        s.Pos = Pos();
        s.WeaponStock = static_cast<std::int32_t>(Next() >> 4);
        s.IsFlagship = Flag();
        for (std::uint32_t& counter : s.Statistics.Counters) counter = Next();
        ShipConfigSet& c = s.Config;
        for (std::uint32_t* word : {&c.Type, &c.Hp, &c.Fp, &c.AttackFp, &c.MoveFp, &c.ExtraMoveFp,
                                    &c.TorpedoFp, &c.RefuelFp, &c.WeaponStock, &c.Reserved, &c.MoveRange}) {
            *word = Next();
        }
        for (bool* flag : {&c.CanLayMine, &c.CanFireTorpedo, &c.CanStealth, &c.CanRefuel}) *flag = Flag();
        for (MineProfile& mine : s.MineHits) mine = Mine();
        return s;
    }
    MapCoordinateInfo Coordinates()
    {
        MapCoordinateInfo info;
        info.Positions = {Pos(), Pos()};
        info.KnownPositions = {Pos()};
        return info;
    }
    MapData Map(bool withMines)
    {
        MapData m;
        m.Id = Next();
        m.Size = Pos();
        m.CoordinateInfo = Coordinates();
        // Map keys come from Next too; the second key maps to an empty coordinate record, so empty
        // sets are laid out as well.
        m.UnitCoordinateInfo[Next()] = Coordinates();
        m.UnitCoordinateInfo[Next()] = MapCoordinateInfo();
        // Panel types are arbitrary numbers cast to PanelType, which the layout writes as plain
        // words.
        m.PanelTypes[Pos()] = static_cast<PanelType>(Next());
        m.PanelTypes[Pos()] = static_cast<PanelType>(Next());
        m.Torpedoes = {Torpedo(), Torpedo()};
        // withMines lets a test leave the map's mine vector empty, so the first MineProfile
        // version falls inside a ship.
        if (withMines) m.Mines = {Mine(), Mine()};
        m.SpecialPanelCount = static_cast<std::int32_t>(Next());
        m.MaxReefs = static_cast<std::int32_t>(Next());
        return m;
    }
    ActionInfo Action()
    {
        ActionInfo a;
        for (std::uint32_t* word :
             {&a.Kind, &a.Command, &a.UnitId, &a.ShipId, &a.ShipType, &a.Direction, &a.Distance}) {
            *word = Next();
        }
        a.Target = Pos();
        // One key with two ships and one key with none.
        a.Ships[Next()] = {Ship(), Ship()};
        a.Ships[Next()] = {};
        return a;
    }
    GameEditInfo Rules()
    {
        GameEditInfo r;
        r.Rule = Next();
        r.Map = Map(true);
        r.ComputerLevel = -static_cast<std::int32_t>(Next() >> 4);
        r.Mission = Next();
        r.TimeLimit = Next();
        r.DeadlineRounds = Next();
        r.IsTeamVersus = Flag();
        r.SurfacingCycle = Next();
        r.FpPercentage = Next();
        r.DestroyerWeapons = Next();
        r.SubmarineWeapons = Next();
        r.ReserveFleetSize = Next();
        r.IsPanelEffectEnabled = Flag();
        // The opposite of the flag before it, so these two adjacent flags always differ.
        r.IsStealthEnabled = !r.IsPanelEffectEnabled;
        r.ThirdFlag = Flag();
        r.PlayerCount = Next();
        r.TeamCount = Next();
        r.PlayerTypes = {Next(), Next()};
        r.PlayerOptions = {Next(), Next(), Next()};
        r.FleetSize = Next();
        r.IsReinforcementAllowed = Next();
        r.RuleLists = {std::set<std::uint32_t>{Next()}, std::set<std::uint32_t>{},
                       std::set<std::uint32_t>{Next(), Next()}};
        return r;
    }

  private:
    std::uint32_t m_next = 0x00102030u;
    std::uint32_t m_flags = 0;
};

// The pieces of the four larger kinds as the record tables lay them out:
// each record type brings its version word the first time it occurs.
class Layout {
  public:
    // m_seen remembers which version words this piece already has, so each piece needs a fresh
    // Layout.
    explicit Layout(bool bigEndian) : b(bigEndian) {}

    std::string Progress(const ProgressMessage& m)
    {
        Header(m, "ProgressMessage");
        Order(m.Order);
        Map(m.Map);
        b.U64(m.TurnOrder.size());
        for (std::uint32_t id : m.TurnOrder) b.U32(id);
        ShipTable(m.Ships);
        b.Text(m.Text).Text(m.BoardText);
        return b.Get();
    }
    std::string Entry(const EntryMessage& m)
    {
        Header(m, "EntryMessage");
        b.U8(m.IsPlayer);
        Unit(m.Entry);
        Rules(m.Rules);
        b.Text(m.Text);
        return b.Get();
    }
    std::string Fleet(const FleetEditMessage& m)
    {
        Header(m, "FleetEditMessage");
        Ships(m.Ships);
        b.U8(m.FirstFlag).U8(m.SecondFlag).Text(m.Text);
        return b.Get();
    }
    std::string Result(const ResultMessage& m)
    {
        Header(m, "ResultMessage");
        Order(m.Order);
        b.U64(m.Actions.size());
        for (const ActionInfo& a : m.Actions) {
            Version("ActionInfo");
            b.U32(a.Kind).U32(a.Command).U32(a.UnitId).U32(a.ShipId).U32(a.ShipType).U32(a.Direction);
            b.U32(a.Distance);
            Pos(a.Target);
            ShipTable(a.Ships);
        }
        return b.Get();
    }

  private:
    void Version(const char* type)
    {
        // set::insert reports false for a name already seen, so each type writes its version word
        // 1 only once per piece.
        if (m_seen.insert(type).second) b.U32(1);
    }
    void Header(const Message& m, const char* kind)
    {
        // The kind's name stands for the message type's version, so every kind starts with its own
        // word; the sender, units and command follow as in BuildMessage.
        Version(kind);
        b.U32(m.Code).U32(m.SecondCode);
        Unit(m.Sender);
        b.U64(m.Units.size());
        for (const UnitProfile& unit : m.Units) Unit(unit);
        const CommandInput& c = m.Command;
        Version("CommandInput");
        b.U32(c.Command).U32(c.UnitId).U32(c.ShipId).U32(c.ShipType).U32(c.Direction).U32(c.Distance);
        Pos(c.Target);
        b.Text(c.Text).U64(m.Time);
    }
    void Unit(const UnitProfile& u)
    {
        Version("UnitProfile");
        b.U32(u.Id).U32(u.Type).U32(u.OriginFlag).Text(u.Name).Text(u.Password).Text(u.ThirdText);
        b.U64(u.TeamMates.size());
        for (std::uint64_t mate : u.TeamMates) b.U64(mate);
        b.U32(u.Level).U32(u.FlagshipId).U32(u.ReinforcementsLeft).Bytes(u.Address).U16(u.Port);
        b.U8(u.IsResigned).U8(u.IsTimedOut);
        for (const ActionStatistics& s : u.Statistics) {
            Version("ActionStatistics");
            for (std::uint32_t counter : s.Counters) b.U32(counter);
            b.U64(s.Time).Real(s.Score);
        }
        b.U64(u.HostId);
    }
    void Pos(const MapPos& p)
    {
        Version("MapPos");
        b.U32(p.x).U32(p.y);
    }
    void Order(const PlayOrder& o)
    {
        Version("PlayOrder");
        b.U32(o.Round).U32(o.Position);
    }
    // Sets come out in ascending order, which the serializer's output must match.
    void PosSet(const std::set<MapPos>& set)
    {
        b.U64(set.size());
        for (const MapPos& p : set) Pos(p);
    }
    void Coordinates(const MapCoordinateInfo& info)
    {
        Version("MapCoordinateInfo");
        PosSet(info.Positions);
        PosSet(info.KnownPositions);
    }
    void Mine(const MineProfile& m)
    {
        Version("MineProfile");
        b.U32(m.Number).U32(m.UnitId).U32(m.ShipId).U32(m.ShipType).U32(m.VictimUnitId).U32(m.VictimShipType);
        b.U32(m.Reserved);
        Pos(m.Pos);
        b.U8(m.IsPlaced).U8(m.IsExploded);
    }
    void Map(const MapData& m)
    {
        // Header runs first in every kind and its command target brings the MapPos version, so
        // none is written inside the map.
        Version("MapData");
        b.U32(m.Id);
        Pos(m.Size);
        Coordinates(m.CoordinateInfo);
        b.U64(m.UnitCoordinateInfo.size());
        // Each unit entry is its key as a word followed by its coordinate record.
        for (const auto& entry : m.UnitCoordinateInfo) {
            b.U32(entry.first);
            Coordinates(entry.second);
        }
        b.U64(m.PanelTypes.size());
        for (const auto& entry : m.PanelTypes) {
            Pos(entry.first);
            b.U32(entry.second);
        }
        b.U64(m.Torpedoes.size());
        for (const TorpedoProfile& t : m.Torpedoes) {
            Version("TorpedoProfile");
            b.U32(t.Number).U32(t.UnitId).U32(t.ShipId).U32(t.ShipType);
            Pos(t.LaunchPos);
            Pos(t.CurrentPos);
            Pos(t.TargetPos);
            b.U32(t.Direction).U8(t.IsFinished);
        }
        b.U64(m.Mines.size());
        for (const MineProfile& mine : m.Mines) Mine(mine);
        // The first two of the trailing words.
        b.U32(static_cast<std::uint32_t>(m.SpecialPanelCount)).U32(static_cast<std::uint32_t>(m.MaxReefs));
    }
    void Ship(const ShipProfile& s)
    {
        // ShipProfile, ShipStatistics and ShipConfigSet each write their version at their first
        // occurrence; the MineProfile version goes in the first MineHits entry unless a map mine
        // came earlier.
        Version("ShipProfile");
        b.U32(s.UnitId).U32(s.ShipId).U32(s.Type).U32(s.Status).U32(s.Condition).U32(s.LastEvent);
        b.U32(s.PendingStatus).U32(static_cast<std::uint32_t>(s.Hp)).U32(s.Fp);
        b.U32(static_cast<std::uint32_t>(s.FpChange));
        Pos(s.Pos);
        b.U32(static_cast<std::uint32_t>(s.WeaponStock)).U8(s.IsFlagship);
        Version("ShipStatistics");
        for (std::uint32_t counter : s.Statistics.Counters) b.U32(counter);
        const ShipConfigSet& c = s.Config;
        Version("ShipConfigSet");
        b.U32(c.Type).U32(c.Hp).U32(c.Fp).U32(c.AttackFp).U32(c.MoveFp).U32(c.ExtraMoveFp).U32(c.TorpedoFp);
        b.U32(c.RefuelFp).U32(c.WeaponStock).U32(c.Reserved).U32(c.MoveRange);
        b.U8(c.CanLayMine).U8(c.CanFireTorpedo).U8(c.CanStealth).U8(c.CanRefuel);
        for (const MineProfile& mine : s.MineHits) Mine(mine);
    }
    void Ships(const std::vector<ShipProfile>& ships)
    {
        b.U64(ships.size());
        for (const ShipProfile& s : ships) Ship(s);
    }
    void ShipTable(const std::map<std::uint32_t, std::vector<ShipProfile>>& table)
    {
        b.U64(table.size());
        for (const auto& entry : table) {
            b.U32(entry.first);
            Ships(entry.second);
        }
    }
    void Rules(const GameEditInfo& r)
    {
        // The rules' map is laid out by Map, so in an entry message the MapData, MapCoordinateInfo
        // and mine versions first appear here.
        Version("GameEditInfo");
        b.U32(r.Rule);
        Map(r.Map);
        b.U32(static_cast<std::uint32_t>(r.ComputerLevel))
            .U32(r.Mission)
            .U32(r.TimeLimit)
            .U32(r.DeadlineRounds);
        b.U8(r.IsTeamVersus);
        b.U32(r.SurfacingCycle).U32(r.FpPercentage).U32(r.DestroyerWeapons).U32(r.SubmarineWeapons);
        b.U32(r.ReserveFleetSize);
        b.U8(r.IsPanelEffectEnabled).U8(r.IsStealthEnabled).U8(r.ThirdFlag);
        b.U32(r.PlayerCount).U32(r.TeamCount);
        // PlayerOptions appears twice in the table, between PlayerTypes and FleetSize; the list
        // test shows that the reader keeps the second copy.
        for (const std::vector<std::uint32_t>* list : {&r.PlayerTypes, &r.PlayerOptions, &r.PlayerOptions}) {
            b.U64(list->size());
            for (std::uint32_t value : *list) b.U32(value);
        }
        b.U32(r.FleetSize).U32(r.IsReinforcementAllowed);
        // Each rule list is a count followed by its ascending values, so an empty set is only a
        // count of 0.
        for (const std::set<std::uint32_t>& set : r.RuleLists) {
            b.U64(set.size());
            for (std::uint32_t value : set) b.U32(value);
        }
    }

    PieceBuilder b;
    std::set<std::string> m_seen;
};

template <class T> void ExpectLayout(const T& record, std::string (Layout::*build)(const T&))
{
    // Compares as hex so a mismatch shows the bytes; each build uses a fresh Layout because its
    // version memory lasts for one piece.
    EXPECT_EQ(Hex(Serializer().Serialize(record)), Hex((Layout(false).*build)(record)));
    for (bool bigEndian : {false, true}) {
        T read;
        // Either byte order of the hand layout must read into a record that serializes the same.
        Serializer().Deserialize(read, (Layout(bigEndian).*build)(record));
        EXPECT_EQ(Hex(Wire(read)), Hex(Wire(record))) << (bigEndian ? "big" : "little") << " endian";
    }
}

} // namespace

TEST(Serializer, EveryNestedRecordFollowsItsTableInEitherByteOrder)
{
    Distinct d;
    {
        SCOPED_TRACE("turn state: the map's mines come before any ship");
        ProgressMessage m;
        FillHeader(m, 35);
        m.Order = {d.Next(), d.Next()};
        m.Map = d.Map(true);
        m.TurnOrder = {d.Next(), d.Next()};
        // An empty vector under key 1 comes before the ships under key 2, so the first ship's
        // versions follow an empty entry.
        m.Ships[1] = {};
        m.Ships[2] = {d.Ship(), d.Ship()};
        m.Text = L"text";
        m.BoardText = L"board \U0001F6A2";
        ExpectLayout(m, &Layout::Progress);
        SCOPED_TRACE("no mines on the map: the first ship brings the mine version");
        m.Map.Mines.clear();
        ExpectLayout(m, &Layout::Progress);
    }
    {
        SCOPED_TRACE("entry");
        EntryMessage m(LanCode::EntryRequest);
        FillHeader(m, 14);
        m.IsPlayer = true;
        m.Entry = MakeUnit(7, L"Entrant");
        m.Rules = d.Rules();
        m.Text = L"hi";
        ExpectLayout(m, &Layout::Entry);
    }
    {
        SCOPED_TRACE("fleet");
        FleetEditMessage m;
        FillHeader(m, LanCode::Fleet);
        m.Ships = {d.Ship(), d.Ship(), d.Ship()};
        m.FirstFlag = false;
        m.SecondFlag = true;
        m.Text = L"fleet";
        ExpectLayout(m, &Layout::Fleet);
    }
    {
        SCOPED_TRACE("result");
        ResultMessage m;
        FillHeader(m, 36);
        m.Order = {d.Next(), d.Next()};
        // A default action sits between two filled ones, so its zero fields and empty table are
        // laid out after every version has been written.
        m.Actions = {d.Action(), ActionInfo(), d.Action()};
        ExpectLayout(m, &Layout::Result);
    }
}

TEST(Serializer, AHugeNumberAnywhereInAPieceFailsCleanly)
{
    // Wherever it lands, it may be a count of any container of the kinds:
    // the read either succeeds or fails with the read failure, never with an
    // allocation the piece cannot back.
    auto check = [](auto whole) {
        const std::string piece = Wire(whole);
        // Each offset after the flag where eight bytes fit gets two huge counts; only a cereal
        // read failure or CIncompatibleFormatError may come out, so any other exception, such as a
        // failed allocation, fails the test.
        for (std::size_t at = 1; at + 8 <= piece.size(); ++at) {
            for (std::uint64_t count : {~0ull, 1ull << 32}) {
                std::string hostile = piece;
                WriteU64(hostile, at, count);
                decltype(whole) read;
                try {
                    Serializer().Deserialize(read, hostile);
                } catch (const cereal::Exception&) {
                } catch (const CIncompatibleFormatError&) {
                }
            }
        }
    };
    check(MakeFullProgress());
    check(MakeFullEntry());
    check(MakeFullResult());
}

TEST(Serializer, EntriesOutOfOrderOrRepeatedReadAsIntoANewRecord)
{
    // Another writer may send set and map entries in any order and twice;
    // a record read over must end up as a new one would: each key once,
    // its first value kept.
    ProgressMessage written = MakeFullProgress();
    written.Sender.TeamMates = {0x1111111111111111ull, 0x2222222222222222ull, 0x3333333333333333ull};
    written.Map.PanelTypes = {
        {MapPos(0x71, 0x72), PanelReef}, {MapPos(0x73, 0x74), PanelFog}, {MapPos(0x75, 0x76), PanelShallow}};
    std::string piece = Wire(written);
    auto at = [&piece](const std::string& bytes) {
        const std::size_t found = piece.find(bytes);
        EXPECT_NE(found, std::string::npos);
        return found;
    };
    // Team mates 3, 3, 1; panels (0x75, 0x76), (0x75, 0x76) as fog, (0x71, 0x72).
    const std::size_t mates = at(std::string(8, '\x11'));
    WriteU64(piece, mates, 0x3333333333333333ull);
    WriteU64(piece, mates + 8, 0x3333333333333333ull);
    WriteU64(piece, mates + 16, 0x1111111111111111ull);
    // Panels are ordered by position, (0x71, 0x72) first; each entry takes 12 bytes, a position
    // without a version word and a type word.
    const std::size_t panels = at(std::string("\x71\0\0\0\x72\0\0\0", 8));
    WriteU32(piece, panels, 0x75);
    WriteU32(piece, panels + 4, 0x76);
    WriteU32(piece, panels + 8, PanelShallow);
    WriteU32(piece, panels + 12, 0x75);
    WriteU32(piece, panels + 16, 0x76);
    WriteU32(piece, panels + 20, PanelFog);
    WriteU32(piece, panels + 24, 0x71);
    WriteU32(piece, panels + 28, 0x72);
    WriteU32(piece, panels + 32, PanelReef);

    ProgressMessage fresh;
    Serializer().Deserialize(fresh, piece);
    // The repeated mate collapses into one entry.
    EXPECT_EQ(fresh.Sender.TeamMates,
              (std::set<std::uint64_t>{0x1111111111111111ull, 0x3333333333333333ull}));
    // (0x75, 0x76) keeps the shallow from its first entry and drops the later fog.
    EXPECT_EQ(fresh.Map.PanelTypes, (std::map<MapPos, PanelType>{{MapPos(0x71, 0x72), PanelReef},
                                                                 {MapPos(0x75, 0x76), PanelShallow}}));
    for (const std::string& before : {Wire(MakeFullProgress()), Wire(written)}) {
        ProgressMessage reused;
        Serializer().Deserialize(reused, before);
        // Refill reads from a pointer and size into a record that already holds entries; over a
        // full sample or over the written record, the result must serialize as the fresh read
        // does.
        Serializer().Refill(reused, piece.data(), piece.size());
        EXPECT_EQ(Wire(reused), Wire(fresh));
    }
}
