/*
 * Tests the edit that creates a side and its fleet in a background task: computer sides get a
 * fleet drawn from presets and placed on the board, while network sides are admitted over the
 * in-memory server and then send their own fleet. The fixture's rules, board, unit and ship
 * factories and server are shared by every edit it makes, so whatever a task creates can be
 * checked in the factories afterwards. Each test starts a task, waits for it with a bounded query,
 * then takes the unit or the exception the task stored. Network tests connect a client, send an
 * entry or fleet packet and poll for the reply.
 */
#include "session/PlayerEdit.h"

#include "model/Board.h"
#include "model/Errors.h"
#include "model/FleetPresetList.h"
#include "model/GameEdit.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "model/Panel.h"
#include "model/Random.h"
#include "model/RefusalCodes.h"
#include "model/Ship.h"
#include "model/ShipFactory.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "tests/net/InMemoryTransport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Marevane;
using namespace std::chrono_literals;

namespace {

// Pauses short enough that tasks end at once; the third is the one the timed computer test below
// stretches to 40 ms and the refused-fleet test stretches to an hour.
constexpr PlayerEditPauses FastPauses{1ms, 0ms, 1ms};

// Waits for the task without ever hanging the suite.
bool Finishes(CPlayerEdit& edit)
{
    // The bounded wait makes a task that never finishes return false, so
    // ASSERT_TRUE(Finishes(...)) fails the test instead of blocking the suite.
    return edit.IsUnitCreated(5000);
}

class PlayerEditTest : public ::testing::Test {
  protected:
    // A fixed seed makes preset draws and random placements repeat from run to run.
    void SetUp() override { SeedRandom(11); }

    // Every edit gets the fixture's own rules, board, factories and server, so units and ships it
    // creates land in those objects.
    std::unique_ptr<CPlayerEdit> MakeEdit(UnitType type, bool remote, PlayerEditPauses pauses = FastPauses,
                                          const UnitProfile& profile = UnitProfile())
    {
        return std::make_unique<CPlayerEdit>(type, remote, rules, board, units, ships, &server, profile,
                                             pauses);
    }

    std::vector<std::uint32_t> TypesOf(CUnit& unit)
    {
        std::vector<std::uint32_t> types;
        // The order is the order GetShips returns, which the preset tests compare against the
        // preset's listed order.
        for (CShip* ship : ships.GetShips(&unit)) types.push_back(ship->GetType());
        return types;
    }

    // A seed whose first preset draw is the named preset.
    static std::uint32_t SeedFor(const std::wstring& name)
    {
        // Each try reseeds the shared generator, so the caller must seed again with the returned
        // value before the edit draws; when no seed below 1000 matches, a failure is recorded and
        // 0 returned.
        for (std::uint32_t seed = 1; seed < 1000; ++seed) {
            SeedRandom(seed);
            if (CFleetPresetList::GetInstance().GetRandomPreset().first == name) return seed;
        }
        ADD_FAILURE() << "no seed draws the preset";
        return 0;
    }

    EntryMessage Entry(const std::wstring& name, std::uint64_t hostId, std::uint32_t type = UnitManual,
                       bool player = true)
    {
        EntryMessage entry(LanCode::EntryRequest);
        entry.IsPlayer = player;
        entry.Entry = UnitProfile(0, type, 0, name, L"");
        entry.Entry.HostId = hostId;
        // The entry carries the fixture's rules as they are now, so it matches unless a test
        // changes the copy afterwards.
        entry.Rules = rules.GetInfo();
        return entry;
    }

    // A client's fleet as it sends it.
    static Packet Fleet(const std::vector<std::pair<ShipType, MapPos>>& list)
    {
        FleetEditMessage message;
        for (const auto& item : list) {
            ShipProfile ship;
            ship.Type = item.first;
            ship.Pos = item.second;
            message.Ships.push_back(ship);
        }
        // Only type and position are set; every other ShipProfile field keeps its default.
        return CPacketConverter::GetInstance().Encode(message);
    }

    // A network side entered through the edit's first task and confirmed,
    // its client past the entry answer.
    CUnit* AdmitNetworkSide(CPlayerEdit& edit, CInMemoryTcpClient& client, std::uint64_t hostId)
    {
        // The first task admits the side; the server is then told the entry is confirmed and the
        // pending entry answer is read, so the test's next Answer call reads the reply to its
        // fleet.
        edit.StartCreateUnit();
        Enter(client, Entry(L"NET", hostId));
        if (!Finishes(edit)) {
            ADD_FAILURE() << "the side was not admitted";
            return nullptr;
        }
        CUnit* unit = edit.TakeUnit();
        server.ConfirmEntry(hostId);
        Answer(client);
        return unit;
    }

    // Connects a client and sends its entry.
    void Enter(CInMemoryTcpClient& client, const EntryMessage& entry,
               const std::string& address = "192.0.2.20")
    {
        server.Connect(client, address, 41000);
        // The connection itself arrives as a first complete read, and it must be consumed before
        // the entry is sent; the address and port given here end up in the admitted side's
        // profile.
        ASSERT_EQ(client.Receive(), NetCode::ReadComplete); // connected
        client.Send(CPacketConverter::GetInstance().Encode(entry));
    }

    // The client's answer once it arrives.
    static const ReceivedData& Answer(CInMemoryTcpClient& client)
    {
        // Polls for the answer, 1 ms apart, for at most 5 s.
        for (int i = 0; i < 5000 && client.Receive() != NetCode::ReadComplete; ++i)
            std::this_thread::sleep_for(1ms);
        return client.GetReceivedData();
    }

    CGameEdit rules;
    CBoard board;
    CUnitFactory units{&board, &rules};
    CShipFactory ships{&board, &rules};
    CInMemoryTcpServer server;
};

} // namespace

TEST(FleetShipCount, FollowsTheFleetSizeAndTheLoneSideOfATagMatch)
{
    struct Case {
        const char* name;
        std::uint32_t rule;
        std::uint32_t players;
        std::uint32_t fleet;
        std::uint32_t panels;
        bool mates;
        std::uint32_t expected;
    };
    const std::uint32_t tag = GameModeVersus | GameModeTag;
    // Worked cases: a tag match with four players, a fleet of 3 and no mates doubles to 6; a
    // doubled fleet of 5 is 10 and is cut to the 9 panels; a fleet size of 0 still yields 1; with
    // two or zero players the fleet stays at 3.
    const Case cases[] = {
        {"plain battle", GameModeVersus | GameModeSingle, 4, 3, 25, false, 3},
        {"tag, lone side of four", tag, 4, 3, 25, false, 6},
        {"tag, lone side of three", tag, 3, 3, 25, false, 6},
        {"tag, side with mates", tag, 4, 3, 25, true, 3},
        {"tag, two sides keep the fleet", tag, 2, 3, 25, false, 3},
        {"tag, no sides does not wrap", tag, 0, 3, 25, false, 3},
        {"tag, capped by the panels", tag, 4, 5, 9, false, 9},
        {"fleet size 0 still fields a ship", GameModeVersus, 2, 0, 25, false, 1},
        {"fleet larger than the map", GameModeVersus, 2, 30, 9, false, 9},
    };
    for (const Case& c : cases) {
        GameEditInfo info;
        info.Rule = c.rule;
        info.PlayerCount = c.players;
        info.FleetSize = c.fleet;
        // The field after the fleet size plays no part.
        info.IsReinforcementAllowed = 0;
        // The second and third arguments are the panel count and whether the side has mates.
        EXPECT_EQ(CountFleetShips(info, c.panels, c.mates), c.expected) << c.name;
    }
}

TEST_F(PlayerEditTest, TaskQueriesBeforeAnyTaskThrowFutureError)
{
    auto edit = MakeEdit(UnitAuto, false);
    // No task was started, so each query meets an empty task state and the future error comes from
    // that.
    EXPECT_THROW(edit->IsUnitCreated(0), std::future_error);
    EXPECT_THROW(edit->GetCreationResult(), std::future_error);
    EXPECT_THROW(edit->TakeUnit(), std::future_error);
}

TEST_F(PlayerEditTest, LocalSideWithoutAFrontEndFailsItsTaskAndCreatesNoUnit)
{
    auto edit = MakeEdit(UnitManual, false);
    edit->StartCreateUnit();
    ASSERT_TRUE(Finishes(*edit));
    // A manual local side has nothing to build its fleet here, so the task ends with a stored
    // exception, TakeUnit rethrows it as a logic error and no unit is registered.
    EXPECT_THROW(edit->TakeUnit(), std::logic_error);
    EXPECT_TRUE(units.GetUnits().empty());
}

TEST_F(PlayerEditTest, ComputerWithTheDefaultPresetGetsBattleshipDestroyerSubmarine)
{
    rules.GetInfo().FleetSize = 3;
    // SeedFor leaves the generator in an arbitrary state, so it is seeded again with the found
    // value before the edit draws.
    const std::uint32_t seed = SeedFor(L"default");
    SeedRandom(seed);
    auto edit = MakeEdit(UnitAuto, false, PlayerEditPauses{1ms, 0ms, 40ms});

    const auto start = std::chrono::steady_clock::now();
    edit->StartCreateUnit();
    ASSERT_TRUE(Finishes(*edit));
    // The task's elapsed time includes the 40 ms third pause, so finishing sooner would mean the
    // pause was skipped.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
    EXPECT_NO_THROW(edit->GetCreationResult());

    CUnit* unit = edit->TakeUnit();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetUnitType(), UnitAuto);
    EXPECT_EQ(TypesOf(*unit),
              (std::vector<std::uint32_t>{ShipTypeBattleship, ShipTypeDestroyer, ShipTypeSubmarine}));
    EXPECT_EQ(units.GetUnits().size(), 1u);
}

TEST_F(PlayerEditTest, SevenShipFleetsFillTheOpenSlotsAndNeverLeadWithAnOiler)
{
    rules.GetInfo().FleetSize = 7;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SeedRandom(seed);
        // Both factories are cleared each round, so every edit starts with no units and an empty
        // board.
        ships.Clear();
        units.Clear();
        auto edit = MakeEdit(UnitAuto, false);
        edit->StartCreateUnit();
        ASSERT_TRUE(Finishes(*edit));
        CUnit* unit = edit->TakeUnit();
        const std::vector<std::uint32_t> types = TypesOf(*unit);
        ASSERT_EQ(types.size(), 7u) << "seed " << seed;
        EXPECT_NE(types.front(), ShipTypeOiler) << "seed " << seed;
        for (std::uint32_t type : types) {
            // The bounds rely on the ship types running from battleship to oiler in order.
            EXPECT_GE(type, ShipTypeBattleship);
            EXPECT_LE(type, ShipTypeOiler);
        }
    }
}

// A fleet that nearly fills a small map lands on free, passable panels at
// every level, whether placed by the level's weighing or at random.
TEST_F(PlayerEditTest, ComputerFleetThatFitsASmallMapIsPlacedAtEveryLevel)
{
    for (std::int32_t level : {ComputerAI::ModeVeryEasy, ComputerAI::ModeEasy, ComputerAI::ModeNormal}) {
        for (std::uint32_t seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
            SeedRandom(seed);
            ships.Clear();
            units.Clear();
            // Rules and board are rebuilt each round as 3 by 3, so seven ships must fit on at most
            // nine panels.
            rules.SetRule(GameModeVersus | GameModeSingle, MapPos(3, 3));
            rules.GetInfo().ComputerLevel = level;
            rules.GetInfo().FleetSize = 7;
            board.Build(rules.GetInfo().Map);
            auto edit = MakeEdit(UnitAuto, false, PlayerEditPauses{0ms, 0ms, 0ms});
            edit->StartCreateUnit();
            ASSERT_TRUE(Finishes(*edit));
            CUnit* unit = nullptr;
            ASSERT_NO_THROW(unit = edit->TakeUnit());
            std::set<const CPanel*> panels;
            for (CShip* ship : ships.GetShips(unit)) {
                EXPECT_TRUE(ship->GetCurrentPanel()->IsPassable());
                panels.insert(ship->GetCurrentPanel());
            }
            // Seven distinct panels means no two ships share one.
            EXPECT_EQ(panels.size(), 7u);
        }
    }
}

TEST_F(PlayerEditTest, FlagshipMissionHasTheComputerChooseItsFlagship)
{
    // The mission value is set directly in the rules the edit reads.
    rules.GetInfo().Mission = 0x10000004;
    auto edit = MakeEdit(UnitAuto, false);
    edit->StartCreateUnit();
    ASSERT_TRUE(Finishes(*edit));
    CUnit* unit = edit->TakeUnit();
    EXPECT_TRUE(unit->HasFlagship());
}

TEST_F(PlayerEditTest, ComputerFleetTaskDrawsTheFleetAnewInsteadOfAddingToIt)
{
    auto edit = MakeEdit(UnitAuto, false);
    edit->StartCreateUnit();
    ASSERT_TRUE(Finishes(*edit));
    CUnit* unit = edit->TakeUnit();
    // A second task on the same edit keeps the same unit; a fleet count equal to FleetSize, not
    // twice it, shows the fleet was drawn again rather than added to.
    edit->StartCreateUnit();
    ASSERT_TRUE(Finishes(*edit));
    EXPECT_EQ(edit->TakeUnit(), unit);
    EXPECT_EQ(TypesOf(*unit).size(), rules.GetInfo().FleetSize);
}

TEST_F(PlayerEditTest, NetworkPlayerIsAdmittedWithItsAddressAndPort)
{
    auto edit = MakeEdit(UnitManual, true);
    edit->StartCreateUnit();
    CInMemoryTcpClient client;
    Enter(client, Entry(L"NET", 0x1234));

    ASSERT_TRUE(Finishes(*edit));
    CUnit* unit = edit->TakeUnit();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetHostId(), 0x1234u);
    EXPECT_EQ(unit->GetProfile().Name, L"NET");
    // Network sides carry origin flag 1, while the battle driver treats flag 0 as a local side.
    EXPECT_EQ(unit->GetProfile().OriginFlag, 1u);
    EXPECT_EQ(unit->GetProfile().Address, "192.0.2.20");
    EXPECT_EQ(unit->GetProfile().Port, 41000);

    const ReceivedData& answer = Answer(client);
    EXPECT_EQ(answer.Kind, KindEntry);
    EXPECT_EQ(answer.Entry.Code, LanCode::EntryAnswer);
    EXPECT_EQ(answer.Entry.SecondCode, LanCode::EntryAccepted);
    // The accepted answer carries the host's rules, so the client learns the fleet size from it.
    EXPECT_EQ(answer.Entry.Rules.FleetSize, rules.GetInfo().FleetSize);
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(PlayerEditTest, RefusedEntrantsAreToldWhyAndTheWaitGoesOn)
{
    // The host side is named HOST so that the name-taken case collides with it.
    units.CreateLocalUnit(UnitManual, 0, L"HOST", L"");
    struct Case {
        const char* name;
        EntryMessage entry;
        MessageCode reason;
    };
    EntryMessage mismatch = Entry(L"RULES", 3);
    // Only the copy's time limit changes; the fixture's rules stay as they are.
    mismatch.Rules.TimeLimit += 1000;
    const Case cases[] = {
        {"watching is not admitted", Entry(L"EYE", 1, UnitWatching, false), 22},
        {"empty name", Entry(L"", 2), 121},
        {"name taken", Entry(L"HOST", 4), 122},
        {"rules differ", mismatch, 24},
        // A name with a control character is refused as a name that
        // cannot be used: it would forge lines of the host's log and drive
        // its terminal.
        {"name with an escape sequence", Entry(L"X\x1b[2J", 5), 121},
        {"name with a line break", Entry(L"X\r\n◆Round9", 6), 121},
        {"name with a bell", Entry(L"X\a", 7), 121},
        {"name with a NUL", Entry(std::wstring(L"X\0Y", 3), 8), 121},
        {"name with a C1 control", Entry(L"X\u009b2J", 10), 121},
        // Names that show as another or as nothing, and one too long in
        // UTF-16 units, get the same code.
        {"the computer's name and a word joiner", Entry(L"HOST\u2060", 11), 121},
        {"name with tag letters", Entry(L"X\U000E0041", 12), 121},
        {"name of fillers", Entry(L"\u3164\u3164", 13), 121},
        {"name of blank braille", Entry(L"\u2800", 14), 121},
        {"nine emoji", Entry(std::wstring(9, static_cast<wchar_t>(0x1F6A2)), 15), 121},
    };

    // One task serves every case: each refused entrant is answered and disconnected while the same
    // wait goes on.
    auto edit = MakeEdit(UnitManual, true);
    edit->StartCreateUnit();
    for (const Case& c : cases) {
        CInMemoryTcpClient client;
        Enter(client, c.entry);
        const ReceivedData& answer = Answer(client);
        EXPECT_EQ(answer.Code, LanCode::EntryRefused) << c.name;
        EXPECT_EQ(answer.Entry.SecondCode, c.reason) << c.name;
        EXPECT_EQ(client.Receive(), NetCode::Disconnected) << c.name << ": the connection is closed";
        // A zero wait returns at once, showing the refusal did not end the task.
        EXPECT_FALSE(edit->IsUnitCreated(0)) << c.name;
    }

    CInMemoryTcpClient good;
    Enter(good, Entry(L"GOOD", 9));
    ASSERT_TRUE(Finishes(*edit));
    CUnit* unit = edit->TakeUnit();
    EXPECT_EQ(unit->GetProfile().Name, L"GOOD");
    // Two units remain, the host and the good entrant; no refused entrant left one behind.
    EXPECT_EQ(units.GetUnits().size(), 2u);
}

TEST_F(PlayerEditTest, BrokenConnectionEndsTheWaitWithConnectionFailed)
{
    auto edit = MakeEdit(UnitManual, true);
    CInMemoryTcpClient client;
    // The client connects and breaks before the task starts, so the task meets a broken connection
    // already waiting.
    server.Connect(client);
    client.Break();
    edit->StartCreateUnit();
    ASSERT_TRUE(Finishes(*edit));
    try {
        edit->GetCreationResult();
        FAIL() << "no exception";
    } catch (const CConnectionFailedException& error) {
        EXPECT_STREQ(error.what(), "invalid disconnect");
    }
    // TakeUnit rethrows the exception the task stored, and the broken connection is no longer
    // counted as waiting.
    EXPECT_THROW(edit->TakeUnit(), CConnectionFailedException);
    EXPECT_EQ(server.CountWaitingConnections(), 0u);
}

TEST_F(PlayerEditTest, ClosingServerEndsTheWaitWithUnitDataError)
{
    auto edit = MakeEdit(UnitManual, true);
    edit->StartCreateUnit();
    // With no client the task is still waiting after the short query.
    EXPECT_FALSE(edit->IsUnitCreated(5));
    // Marking the server as closing is what ends the wait; the task then stores a unit data error.
    server.SetClosing(true);
    ASSERT_TRUE(Finishes(*edit));
    try {
        edit->TakeUnit();
        FAIL() << "no exception";
    } catch (const CUnitDataError& error) {
        EXPECT_STREQ(error.what(), "CPlayerEdit::CreateClientPlayer(): UnitDataError");
    }
}

// Pauses of an hour: a destructor that waited them out would run into the
// test's time-out.
TEST_F(PlayerEditTest, DestroyingAWaitingEditCancelsItsPauses)
{
    auto edit = MakeEdit(UnitManual, true, PlayerEditPauses{3600s, 0ms, 3600s});
    edit->StartCreateUnit();
    EXPECT_FALSE(edit->IsUnitCreated(5));
    // Destruction must cancel the hour-long pauses; the test only passes if this returns promptly.
    edit.reset();
}

TEST_F(PlayerEditTest, NetworkFleetIsPlacedAndARefusedOneWaitsForTheNext)
{
    auto edit = MakeEdit(UnitManual, true);
    CInMemoryTcpClient client;
    CUnit* unit = AdmitNetworkSide(*edit, client, 77);
    ASSERT_NE(unit, nullptr);
    // The fleet task waits for the side's fleet.
    edit->StartCreateUnit();

    // An oiler may not lead a fleet.
    client.Send(Fleet({{ShipTypeOiler, MapPos(1, 1)}, {ShipTypeBattleship, MapPos(2, 2)}}));
    // Each bad fleet gets its own reply while the task keeps waiting for the next fleet.
    EXPECT_EQ(Answer(client).Code, 62u);
    // Off the map.
    client.Send(Fleet({{ShipTypeBattleship, MapPos(6, 1)}}));
    EXPECT_EQ(Answer(client).Code, 62u);
    EXPECT_FALSE(edit->IsUnitCreated(0));

    client.Send(Fleet({{ShipTypeBattleship, MapPos(1, 1)},
                       {ShipTypeDestroyer, MapPos(2, 3)},
                       {ShipTypeSubmarine, MapPos(5, 5)}}));
    const ReceivedData& answer = Answer(client);
    EXPECT_EQ(answer.Code, LanCode::Fleet);
    // The accepted reply echoes the three ships that were placed.
    EXPECT_EQ(answer.FleetEdit.Ships.size(), 3u);
    ASSERT_TRUE(Finishes(*edit));
    EXPECT_EQ(edit->TakeUnit(), unit);
    EXPECT_EQ(TypesOf(*unit),
              (std::vector<std::uint32_t>{ShipTypeBattleship, ShipTypeDestroyer, ShipTypeSubmarine}));
    // The ship with id 3 stands where its fleet entry asked.
    EXPECT_EQ(unit->GetShip(3)->GetProfile().Pos, MapPos(5, 5));
}

// A fleet refused after some of its ships were placed: the side holds none
// of them by the time the client sees the refusal, while the task still
// pauses after it.
TEST_F(PlayerEditTest, ARefusedFleetIsClearedBeforeTheRefusalIsSent)
{
    // The third pause lasts an hour, so the checks below run while the task is still in it: the
    // ships are cleared before the refusal goes out, not after the pause.
    auto edit = MakeEdit(UnitManual, true, PlayerEditPauses{1ms, 0ms, 3600s});
    CInMemoryTcpClient client;
    CUnit* unit = AdmitNetworkSide(*edit, client, 80);
    ASSERT_NE(unit, nullptr);
    edit->StartCreateUnit();
    // The first ship stands, the second is off the map.
    client.Send(Fleet({{ShipTypeBattleship, MapPos(1, 1)}, {ShipTypeDestroyer, MapPos(6, 1)}}));
    EXPECT_EQ(Answer(client).Code, LanCode::FleetRejected);
    // Both the unit's count and the factory's list are empty, so neither still holds the placed
    // battleship.
    EXPECT_EQ(unit->ShipCount(), 0u);
    EXPECT_TRUE(ships.GetShips(unit).empty());
    EXPECT_FALSE(edit->IsUnitCreated(0));
}

// The client forms its fleet on open sea, the host's special panels hidden
// from it. Ships put where the host's map takes none (reefs) are named in the
// refusal; shallows, fogs and high waves take ships.
TEST_F(PlayerEditTest, AFleetOnPanelsTheHostsMapClosesIsRefusedNamingThem)
{
    MapData map = board.GetMap();
    // Without random special panels the board holds only the listed panel types.
    map.SpecialPanelCount = 0;
    map.PanelTypes = {{MapPos(1, 1), PanelReef},
                      {MapPos(3, 3), PanelReef},
                      {MapPos(2, 2), PanelShallow},
                      {MapPos(4, 4), PanelFog},
                      {MapPos(5, 5), PanelHighWave}};
    board.Build(map);
    auto edit = MakeEdit(UnitManual, true);
    CInMemoryTcpClient client;
    CUnit* unit = AdmitNetworkSide(*edit, client, 79);
    ASSERT_NE(unit, nullptr);
    // The fleet task waits for the side's fleet.
    edit->StartCreateUnit();
    client.Send(Fleet({{ShipTypeBattleship, MapPos(1, 1)},
                       {ShipTypeDestroyer, MapPos(2, 2)},
                       {ShipTypeSubmarine, MapPos(3, 3)}}));
    const ReceivedData& refusal = Answer(client);
    EXPECT_EQ(refusal.Code, LanCode::FleetRejected);
    EXPECT_EQ(refusal.FleetEdit.SecondCode, RefusalCode::PanelNotPassable);
    std::vector<MapPos> named;
    for (const ShipProfile& ship : refusal.FleetEdit.Ships) named.push_back(ship.Pos);
    // Only the two reefs are named, in the fleet's order; the shallow at (2, 2) took its ship.
    EXPECT_EQ(named, (std::vector<MapPos>{MapPos(1, 1), MapPos(3, 3)}));
    EXPECT_EQ(unit->ShipCount(), 0u);
    EXPECT_FALSE(edit->IsUnitCreated(0));

    client.Send(Fleet({{ShipTypeBattleship, MapPos(2, 2)},
                       {ShipTypeDestroyer, MapPos(4, 4)},
                       {ShipTypeSubmarine, MapPos(5, 5)}}));
    // Shallows, fog and high waves all accept ships, so the second fleet is placed.
    EXPECT_EQ(Answer(client).Code, LanCode::Fleet);
    ASSERT_TRUE(Finishes(*edit));
    EXPECT_EQ(edit->TakeUnit(), unit);
    EXPECT_EQ(unit->ShipCount(), 3u);
}

TEST_F(PlayerEditTest, NetworkFleetWaitEndsWhenThePlayerLeaves)
{
    auto edit = MakeEdit(UnitManual, true);
    edit->StartCreateUnit();
    CInMemoryTcpClient client;
    Enter(client, Entry(L"NET", 78));
    ASSERT_TRUE(Finishes(*edit));
    // Here the side is taken without confirming its entry or reading the answer; the next task
    // waits for its fleet.
    edit->TakeUnit();

    edit->StartCreateUnit();
    // The client announces it is leaving instead of sending a fleet, and the fleet task stores a
    // connection failure.
    client.SendCode(NetCode::ConnectionClosed);
    ASSERT_TRUE(Finishes(*edit));
    EXPECT_THROW(edit->TakeUnit(), CConnectionFailedException);
}
