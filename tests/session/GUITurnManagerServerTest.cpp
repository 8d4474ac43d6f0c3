/*
 * Checks what a host-side turn manager sends to two attached in-memory clients, logs and accepts
 * from them for each battle code it is updated with. The fixture builds one board of plain sea, a
 * local computer side and two manual sides whose host ids tie them to clients A and B, places
 * their ships and wires the manager to the rules, factories, the shared result manager and a
 * logger. Tests call Update with codes in the order the host's screen would, read each client's
 * packets with Drain or Receive, and queue client messages through SendFromA before CommandSent so
 * the host has them to read. Parameterized suites send commands whose unused fields hold junk and
 * check that every state, record and log line keeps only the fields the command uses.
 */
#include "NetworkBattle.h"

#include "model/BattleCodes.h"
#include "model/MessageBuilder.h"
#include "model/NetCodes.h"
#include "model/Random.h"
#include "model/RefusalCodes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// Distinct host ids: MakeRemote stores one in a side's profile and Attach binds the same id to a
// client, which is how the host finds a side's socket.
constexpr std::uint64_t HostA = 0xA0;
constexpr std::uint64_t HostB = 0xB0;

// What reached one client: kind and code of each packet, in order.
using Packets = std::vector<std::pair<std::uint32_t, MessageCode>>;

// The battle's round, set by hand.
class ExposedServer : public CGUITurnManagerOnServer {
  public:
    using CGUITurnManagerOnServer::CGUITurnManagerOnServer;
    using CTurnManager::SetPlayOrder;
};

// A host with its own computer side and two sides played from clients A and
// B, on plain sea.
class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        EnsureApp();
        SeedRandom(5);
        // The result manager is a process-wide instance, so it is cleared to keep records of
        // earlier tests out.
        CResultManager::GetInstance().Clear();
        MapData map = rules.GetInfo().Map;
        // No special panels, so placements and moves meet only plain sea.
        map.SpecialPanelCount = 0;
        board.Build(map);
        local = units.CreateLocalUnit(UnitAuto, 0, L"HOST", L"");
        remoteA = MakeRemote(L"A", HostA);
        remoteB = MakeRemote(L"B", HostB);
        // The local side's submarine is its ship 2, which SurfacingFollowsTheRulesCycle relies on.
        Place(*local, {{ShipTypeBattleship, MapPos(1, 1)}, {ShipTypeSubmarine, MapPos(1, 3)}});
        Place(*remoteA, {{ShipTypeBattleship, MapPos(5, 5)}, {ShipTypeDestroyer, MapPos(5, 3)}});
        Place(*remoteB, {{ShipTypeBattleship, MapPos(3, 5)}, {ShipTypeDestroyer, MapPos(3, 1)}});

        Wire(manager, rules, board, units, ships, CResultManager::GetInstance(), logger);
        server.Attach(clientA, HostA);
        // Only B's socket is kept, for the test that makes its sends fail.
        socketB = server.Attach(clientB, HostB);
    }

    CUnit* MakeRemote(const std::wstring& name, std::uint64_t hostId)
    {
        // The factory's next unit number becomes the side's id; setting the client's host id marks
        // the side as played remotely.
        UnitProfile profile(units.GetNextUnitNumber(), UnitManual, 1, name, L"");
        profile.HostId = hostId;
        return units.CreateUnit(profile);
    }

    void Place(CUnit& unit, std::vector<std::pair<ShipType, MapPos>> fleet)
    {
        // Ships are created in the order given, and the ids the tests use (1, 2, 3) follow that
        // order.
        for (const auto& ship : fleet) ships.CreateShip(&unit, ship.first, board.GetPanel(ship.second));
    }

    static Packets Drain(CInMemoryTcpClient& client)
    {
        Packets packets;
        // Reads until nothing complete is left, so a later Drain sees only packets sent after this
        // one; each packet is kept as its kind and code.
        while (client.Receive() == NetCode::ReadComplete) {
            packets.emplace_back(client.GetReceivedData().Kind, client.GetReceivedData().Code);
        }
        return packets;
    }
    void DrainAll()
    {
        // Throws away everything both clients hold, so a test's expectations start from empty
        // queues.
        Drain(clientA);
        Drain(clientB);
    }

    // Starts the battle and runs turn starts until the unit's turn.
    void StartTurnOf(CUnit* unit)
    {
        manager.Update(BattleCode::BattleStarts);
        // Three turn starts in the loop and one more after it bound the search; if the unit is
        // still not current, the assertion fails instead of looping forever.
        for (int i = 0; i < 3 && manager.GetCurrentUnit() != unit; ++i)
            manager.Update(BattleCode::TurnStarts);
        if (manager.GetCurrentUnit() != unit) manager.Update(BattleCode::TurnStarts);
        ASSERT_EQ(manager.GetCurrentUnit(), unit);
        // The start and turn-start packets are dropped, so a test sees only what its own codes
        // send.
        DrainAll();
    }

    // Client A's side sends a message, and the host's monitor reads it.
    void SendFromA(const Message& message)
    {
        // Queued on A's connection; ReceiveFrom makes the host read it now, so the manager's next
        // CommandSent finds it.
        clientA.SendMessage(message);
        ASSERT_EQ(server.ReceiveFrom(HostA), NetCode::ReadComplete);
    }

    CGameEdit rules;
    CBoard board;
    CUnitFactory units{&board, &rules};
    CShipFactory ships{&board, &rules};
    CLogger logger;
    CInMemoryTcpServer server;
    ExposedServer manager{&server};
    CInMemoryTcpClient clientA;
    CInMemoryTcpClient clientB;
    Socket socketB = InvalidSocket;
    CUnit* local = nullptr;
    CUnit* remoteA = nullptr;
    CUnit* remoteB = nullptr;
};

// No packets, for codes that must reach no client.
const Packets None;
// One progress packet with the given code, the traffic of a plain state broadcast.
Packets Progress(MessageCode code)
{
    return {{KindProgress, code}};
}

} // namespace

TEST_F(ServerTest, EachTurnStateReachesEveryClientOnce)
{
    struct Case {
        MessageCode code;
        Packets expected;
    };
    // Each code maps to one progress packet per client or to none; the codes run in this order on
    // one battle that was never started.
    const Case cases[] = {
        {45, Progress(45)}, {51, Progress(51)}, {52, Progress(52)}, {56, Progress(56)},   {58, Progress(58)},
        {69, None},         {73, None},         {53, None},         {124, Progress(124)},
    };
    for (const Case& c : cases) {
        // The count before the code, so only the change it causes is checked.
        const std::size_t states = logger->GetTurnStates().size();
        manager.Update(c.code);
        EXPECT_EQ(Drain(clientA), c.expected) << "code " << c.code;
        EXPECT_EQ(Drain(clientB), c.expected) << "code " << c.code;
        // Only a turn start is written into the log.
        EXPECT_EQ(logger->GetTurnStates().size(), states + (c.code == BattleCode::TurnStarts ? 1 : 0))
            << "code " << c.code;
    }
}

TEST_F(ServerTest, TurnStateCarriesTheTurnAndTheBoard)
{
    StartTurnOf(local);
    // One more turn start after the local side's turn gives a fresh state to compare with the
    // manager.
    manager.Update(BattleCode::TurnStarts);
    ASSERT_EQ(clientA.Receive(), NetCode::ReadComplete);
    const ProgressMessage& state = clientA.GetReceivedData().Progress;
    EXPECT_EQ(state.Order.Round, manager.GetPlayOrder().Round);
    EXPECT_EQ(state.Order.Position, manager.GetPlayOrder().Position);
    EXPECT_EQ(state.TurnOrder, manager.GetTurnOrder());
    EXPECT_EQ(state.Sender.Id, manager.GetCurrentUnit()->GetId());
    EXPECT_EQ(state.Time, 1200000u);
    EXPECT_EQ(state.Units.size(), 3u);
    EXPECT_EQ(state.Ships.size(), 3u);
    EXPECT_EQ(state.Map.Size, board.GetMap().Size);
    EXPECT_EQ(state.Map.UnitCoordinateInfo.size(), 3u);
    // This local shadows the member board, hence this->board on the next line.
    std::wstring board;
    this->board.ToTurnText(board, manager.GetUnits());
    EXPECT_EQ(state.BoardText, board);
    // Guards against both texts being empty and so trivially equal.
    EXPECT_FALSE(board.empty());
}

TEST_F(ServerTest, CommandResultSendsTheStateThenTheRecord)
{
    StartTurnOf(local);
    local->DecideCommand();
    manager.Update(BattleCode::CommandSent);
    const MessageCode result = local->ExecuteCommand(manager.GetCurrentUnitEntry());
    ASSERT_FALSE(IsErrorCode(result));
    manager.Update(BattleCode::AfterAction);
    // A successful command sends nothing at AfterAction; only CommandSuccess broadcasts.
    EXPECT_EQ(Drain(clientA), None);
    manager.Update(BattleCode::CommandSuccess);

    // The state goes first and the record second, and the same pair reaches B.
    const Packets expected{{KindProgress, 58}, {KindResult, 87}};
    EXPECT_EQ(Drain(clientB), expected);
    ASSERT_EQ(clientA.Receive(), NetCode::ReadComplete);
    EXPECT_EQ(clientA.GetReceivedData().Code, 58u);
    ASSERT_EQ(clientA.Receive(), NetCode::ReadComplete);
    const ResultMessage& record = clientA.GetReceivedData().Result;
    EXPECT_EQ(record.Sender.Id, local->GetId());
    EXPECT_NE(record.GetPrimaryAction(), nullptr);
    // Carrying out the command writes exactly one log line.
    EXPECT_EQ(logger->GetLogCount(), 1u);
}

TEST_F(ServerTest, BattleEndSendsTheEndRecordOnceAndStopsTheTimers)
{
    StartTurnOf(local);
    manager.Update(BattleCode::BattleEnds);
    const Packets expected{{KindResult, 47}};
    // One end record per client, no matter that the turn was still running.
    EXPECT_EQ(Drain(clientA), expected);
    EXPECT_EQ(Drain(clientB), expected);
    EXPECT_FALSE(local->GetTimer().IsRunning());
}

TEST_F(ServerTest, ALostClientEndsTheLogWithTheEndLineTheStatisticsAndTheLastBoard)
{
    // Lost in the first turn, before anything was logged.
    manager.Update(BattleCode::BattleStarts);
    // One turn start logs a board, so the saved file has a last board to compare with.
    manager.Update(BattleCode::TurnStarts);
    ASSERT_EQ(logger->GetTurnStates().size(), 1u);
    const std::wstring lastBoard = logger->GetTurnStates().back().BoardText;
    // Reported by the monitor, and again by the screen that tells it.
    manager.Update(NetCode::Disconnected);
    // The second report must not add another end line: one log entry in all.
    manager.Update(NetCode::Disconnected);
    EXPECT_EQ(logger->GetLogText(1), QStringLiteral("\nBattle End: Undecided."));
    EXPECT_EQ(logger->GetLogCount(), 1u);
    QTemporaryDir folder;
    ASSERT_TRUE(logger->SaveLogFile(QStringLiteral("Lost"), folder.path()));
    QFile file(logger->GetSavedPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Battle End: Undecided."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<<The Current Battle Statistics>>")));
    EXPECT_TRUE(text.contains(QStringLiteral("[A's Battle Statistics]")));
    QString board = QString::fromStdWString(lastBoard);
    // The board text is compared with its CR LF pairs turned into LF and its edges trimmed.
    board.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_TRUE(text.contains(board.trimmed()));
}

// Before, a client's farewell was written verbatim into the host's log: a
// forged "◆Round9" line, a clear-screen escape and a bell.
TEST_F(ServerTest, AClientsFarewellReachesTheHostsLogWithoutItsControlCharacters)
{
    StartTurnOf(remoteA);
    Message resign = MakeMessage(BattleCode::CommandSent, *remoteA);
    resign.Command.Command = CommandResign;
    // The text mixes an escape sequence, CR LF, a line imitating a round header and a bell.
    resign.Command.Text = L"\x1b[2J\r\n◆Round9 X\a";
    // The NUL is appended on its own because a wide literal would stop at it.
    resign.Command.Text += L'\0';
    // A C1 control, which in UTF-8 is two bytes both passing the byte check below; the character
    // check catches it.
    resign.Command.Text += L"\u009b";
    resign.Time = 5000;
    SendFromA(resign);
    manager.Update(BattleCode::CommandSent);
    ASSERT_EQ(remoteA->GetCommandInput().Command, CommandResign);
    ASSERT_EQ(remoteA->ExecuteCommand(manager.GetCurrentUnitEntry()), BattleCode::CommandSuccess);
    manager.Update(BattleCode::AfterAction);
    manager.Update(BattleCode::CommandSuccess);
    manager.Update(BattleCode::BattleEnds);
    DrainAll();

    QTemporaryDir folder;
    ASSERT_TRUE(logger->SaveLogFile(QStringLiteral("Marevane"), folder.path()));
    QFile file(logger->GetSavedPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Every byte must be LF or a printable byte; CR, ESC, BEL, NUL and DEL fail this, while UTF-8
    // bytes of 0x80 and above pass.
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        EXPECT_TRUE(u == '\n' || (u >= 0x20 && u != 0x7F)) << "byte " << int(u);
    }
    const QString text = QString::fromUtf8(bytes);
    // No character may fall in the C1 range 0x80 to 0x9F.
    for (QChar c : text) EXPECT_FALSE(c.unicode() >= 0x80 && c.unicode() < 0xA0) << c.unicode();
    // The imitated round header must not start a line of its own.
    EXPECT_FALSE(text.contains(QStringLiteral("\n◆Round9"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("A resigned."))) << text.toStdString();
    // What the clients and the end of the log get from the host.
    EXPECT_EQ(remoteA->GetCommandInput().Text, L"\\x1B[2J\\x0D\\x0A◆Round9 X\\x07\\x00\\x9B");
}

TEST_F(ServerTest, TurnEndOfALocalSideGoesToEveryClientOnce)
{
    StartTurnOf(local);
    manager.Update(BattleCode::ReportFinished);
    // A local side's turn end reaches each client as one progress packet.
    EXPECT_EQ(Drain(clientA), Progress(71));
    EXPECT_EQ(Drain(clientB), Progress(71));
}

TEST_F(ServerTest, TurnEndOfARemoteSideGivesItsClientItsOwnRecordAndTheOthersTheStateOnce)
{
    StartTurnOf(remoteA);
    manager.Update(BattleCode::ReportFinished);

    ASSERT_EQ(clientA.Receive(), NetCode::ReadComplete);
    const ProgressMessage own = clientA.GetReceivedData().Progress;
    EXPECT_EQ(clientA.Receive(), NetCode::ReadNothing) << "the side's client gets one packet";
    EXPECT_EQ(own.Code, BattleCode::TurnEndState);
    EXPECT_EQ(own.Sender.Id, remoteA->GetId());
    // The side's own copy leaves the turn order out but still carries all three fleets.
    EXPECT_TRUE(own.TurnOrder.empty());
    EXPECT_EQ(own.Ships.size(), 3u);

    ASSERT_EQ(clientB.Receive(), NetCode::ReadComplete);
    const ProgressMessage state = clientB.GetReceivedData().Progress;
    EXPECT_EQ(clientB.Receive(), NetCode::ReadNothing) << "the other client gets one packet";
    EXPECT_EQ(state.Code, BattleCode::TurnEndState);
    // The other client gets the state with the full turn order.
    EXPECT_EQ(state.TurnOrder, manager.GetTurnOrder());
}

TEST_F(ServerTest, RefusalOfARemoteSideIsSentToAllButALocalSidesIsNot)
{
    StartTurnOf(local);
    manager.Update(RefusalCode::InvalidCommand);
    // A local side's refusal sends nothing at all.
    EXPECT_EQ(Drain(clientA), None);

    // StartTurnOf runs turn starts until A's turn.
    StartTurnOf(remoteA);
    manager.Update(RefusalCode::InvalidCommand);
    const Packets expected{{KindResult, 96}};
    EXPECT_EQ(Drain(clientB), expected);
    // GetReceivedData still holds the last packet Drain read, which is A's refusal.
    EXPECT_EQ(clientB.GetReceivedData().Result.Sender.Id, remoteA->GetId());
    EXPECT_EQ(Drain(clientA), expected);
}

TEST_F(ServerTest, SocketWhoseSendFailsIsDisconnected)
{
    StartTurnOf(local);
    // Every send to B now fails.
    server.FailSendsTo(socketB);
    manager.Update(BattleCode::TurnState);
    EXPECT_EQ(Drain(clientA), Progress(58));
    // The broadcast still reaches A, and B's socket is dropped, so its host id no longer resolves
    // to a socket.
    EXPECT_EQ(server.FindSocket(HostB), InvalidSocket);
    EXPECT_FALSE(server.IsConnected(socketB));
}

TEST_F(ServerTest, RemoteCommandIsCarriedOutOnceAndOnlyInItsTurn)
{
    // Sent while another side's turn runs: not a command of the next turn.
    StartTurnOf(local);
    Message early = MakeMessage(BattleCode::CommandSent, *remoteA);
    early.Command.Command = CommandPass;
    early.Command.Direction = DirectionNorth;
    SendFromA(early);
    while (manager.GetCurrentUnit() != remoteA) manager.Update(BattleCode::TurnStarts);
    manager.Update(BattleCode::CommandSent);
    // The command sent during another side's turn was dropped, not kept for A's turn.
    EXPECT_EQ(remoteA->GetCommandInput().Command, CommandNone);

    Message command = early;
    // Sent again in A's turn with Time 5000, it is taken, with A's id as unit id and 5000 as A's
    // time limit.
    command.Time = 5000;
    SendFromA(command);
    manager.Update(BattleCode::CommandSent);
    EXPECT_EQ(remoteA->GetCommandInput().Command, CommandPass);
    EXPECT_EQ(remoteA->GetCommandInput().UnitId, remoteA->GetId());
    EXPECT_EQ(remoteA->GetTimer().GetTimeLimit(), 5000);

    remoteA->ClearCommandInput();
    manager.Update(BattleCode::CommandSent);
    // Clearing the input and updating again brings back no stale command.
    EXPECT_EQ(remoteA->GetCommandInput().Command, CommandNone) << "taken once";
    // With no command left, carrying out A's turn answers code 96.
    EXPECT_EQ(remoteA->ExecuteCommand(manager.GetCurrentUnitEntry()), 96u);
}

TEST_F(ServerTest, RemoteSidesTimeOutEndsItsTurn)
{
    StartTurnOf(remoteA);
    // A message carrying only the TimeUp code from A's client.
    SendFromA(MakeMessage(BattleCode::TimeUp));
    manager.Update(BattleCode::CommandSent);
    // The time-up zeroes A's limit, so carrying out the turn answers 10 and marks A timed out.
    EXPECT_EQ(remoteA->GetTimer().GetTimeLimit(), 0);
    EXPECT_EQ(remoteA->ExecuteCommand(manager.GetCurrentUnitEntry()), 10u);
    EXPECT_TRUE(remoteA->IsTimedOut());
}

namespace {

// A client's command that is not carried out: refused by the host's check
// of what its menu offers or by the rules, or sent with no time left.
struct LeftCommand {
    // Names the parameter in failure messages and in the instantiated test names.
    const char* Name;
    std::uint32_t Command;
    // The Time the client sends, which becomes the side's time limit.
    std::uint64_t Time;
    // Whether the first attempt must come back as an error before the clock is run out by hand.
    bool Refused;
};

// gtest prints a parameter with this instead of dumping its bytes.
void PrintTo(const LeftCommand& command, std::ostream* out)
{
    *out << command.Name;
}

class CommandLeftToTheClockTest : public ServerTest, public ::testing::WithParamInterface<LeftCommand> {};

} // namespace

// Before, the record of such a turn ended by the clock was a pass with the
// client's ship 4294967295, direction and distance, sent to every client.
TEST_P(CommandLeftToTheClockTest, TheTurnsRecordIsAPlainPassWithNothingTheClientSent)
{
    // All bits set; any field copied from the client would show this value, and the log line must
    // not hold its decimal form.
    constexpr std::uint32_t Junk = 0xFFFFFFFFu;
    StartTurnOf(remoteA);
    Message hostile = MakeMessage(BattleCode::CommandSent, *remoteA);
    hostile.Command.Command = GetParam().Command;
    hostile.Command.ShipId = Junk;
    hostile.Command.ShipType = Junk;
    hostile.Command.Direction = Junk;
    hostile.Command.Distance = Junk;
    hostile.Command.Target = MapPos(Junk, Junk);
    hostile.Time = GetParam().Time;
    SendFromA(hostile);
    manager.Update(BattleCode::CommandSent);
    MessageCode result = manager.CarryOutCommand();
    // A refused command is reported first, then the clock is zeroed and the turn carried out
    // again, which must now answer TimeUp.
    if (GetParam().Refused) {
        ASSERT_TRUE(IsErrorCode(result)) << result;
        manager.Update(result);
        // The side's clock runs out, and the host ends the turn as its
        // screen does at a time-up.
        remoteA->GetTimer().SetTimeLimit(0);
        manager.Update(BattleCode::CommandSent);
        result = manager.CarryOutCommand();
    }
    ASSERT_EQ(result, BattleCode::TimeUp);
    // Packets from the refusal are dropped, so each client's next two reads are the state and the
    // record.
    DrainAll();
    manager.Update(BattleCode::AfterAction);
    manager.Update(BattleCode::TimeUp);

    CommandInput pass;
    pass.Command = CommandPass;
    pass.UnitId = remoteA->GetId();
    auto fields = [](const auto& c) {
        return std::make_tuple(c.Command, c.ShipId, c.ShipType, c.Direction, c.Distance, c.Target.x,
                               c.Target.y);
    };
    auto expectPlainPass = [&](const ResultMessage& record) {
        EXPECT_EQ(record.Code, BattleCode::TimeUp);
        ASSERT_FALSE(record.Actions.empty());
        for (const ActionInfo& action : record.Actions) {
            // Only actions of kind 3 are checked: each must name A and hold a plain pass with
            // default fields.
            if (action.Kind != 3) continue;
            EXPECT_EQ(action.UnitId, remoteA->GetId());
            EXPECT_EQ(fields(action), fields(pass));
        }
    };
    for (CInMemoryTcpClient* client : {&clientA, &clientB}) {
        ASSERT_EQ(client->Receive(), NetCode::ReadComplete);
        EXPECT_EQ(client->GetReceivedData().Code, BattleCode::TurnState);
        // The state each client gets carries the same plain pass.
        EXPECT_EQ(fields(client->GetReceivedData().Progress.Command), fields(pass));
        ASSERT_EQ(client->Receive(), NetCode::ReadComplete);
        expectPlainPass(client->GetReceivedData().Result);
    }
    // The host's own record in the result manager must be the same plain pass.
    expectPlainPass(CResultManager::GetInstance().GetCurrentLog());
    const QString line = logger->GetLogText(1);
    EXPECT_TRUE(line.contains(QStringLiteral("time is up"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QString::number(Junk))) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Each, CommandLeftToTheClockTest,
                         ::testing::Values(LeftCommand{"Refused", CommandAttack, 5000, true},
                                           // A pass is offered, but the rules ask it for a ship.
                                           LeftCommand{"RefusedByTheRules", CommandPass, 5000, true},
                                           LeftCommand{"SentWithNoTimeLeft", CommandAttack, 0, false}),
                         [](const ::testing::TestParamInfo<LeftCommand>& info) { return info.param.Name; });

namespace {

// The fields of a command a client's side may fill.
enum UsedField : unsigned {
    UsesNothing = 0,
    UsesShip = 1,
    UsesDirection = 2,
    UsesDistance = 4,
    UsesTarget = 8,
    UsesText = 16,
};

// Declared early because ClientCommand's callbacks take the fixture by reference before it is
// defined.
class CommandFromAClientTest;

// A valid command of client A's side: as its own menu gives it and the rules
// carry it out, which fields its command uses, and what carrying it out
// answers and logs.
struct ClientCommand {
    const char* Name;
    CommandInput Menu;
    // UsedField bits of the fields this command uses.
    unsigned Used;
    // The code CarryOutCommand must answer.
    MessageCode Result;
    // Text the newest log line must contain.
    const char* LogLine;
    // Run after A's turn starts and before the message is sent, to give the command what it needs.
    std::function<void(CommandFromAClientTest&)> Arrange = {};
    // Run after carrying out, to check the command's effect on the board or the side.
    std::function<void(CommandFromAClientTest&)> Acted = {};
};

void PrintTo(const ClientCommand& command, std::ostream* out)
{
    *out << command.Name;
}

// Side A plays a battleship (1) on R5C5, a destroyer (2) on R5C3 and a
// submarine (3) on R4C4.
class CommandFromAClientTest : public ServerTest, public ::testing::WithParamInterface<ClientCommand> {
  public:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The submarine becomes A's ship 3, after the two ships from ServerTest::SetUp.
        Place(*remoteA, {{ShipTypeSubmarine, MapPos(4, 4)}});
    }
    CUnit& A() { return *remoteA; }
    CShip& ShipOfA(std::uint32_t id) { return *remoteA->GetShip(id); }
    CPanel* Panel(std::uint32_t row, std::uint32_t column) { return board.GetPanel(MapPos(row, column)); }
};

using C = CommandFromAClientTest;

// Each command as command, unit, ship, ship type, direction, distance,
// target and text.
const std::vector<ClientCommand> kClientCommands = {
    {"Attack", CommandInput{CommandAttack, 0, 1, ShipTypeBattleship, DirectionNorth, 1, MapPos(4, 5), L""},
     UsesShip | UsesDirection, BattleCode::CommandSuccess, "attacked on the Panel R4C5."},
    {"Move",
     CommandInput{CommandMove, 0, 2, ShipTypeDestroyer, DirectionNorth, 1, MapPos(4, 3), L""},
     UsesShip | UsesDirection | UsesDistance,
     BattleCode::CommandSuccess,
     "moved to North by 1 panels.",
     {},
     [](C& t) { EXPECT_EQ(t.ShipOfA(2).GetCurrentPanel(), t.Panel(4, 3)); }},
    {"Mine", CommandInput{CommandMine, 0, 2, ShipTypeDestroyer, DirectionNorth, 1, MapPos(4, 3), L""},
     UsesShip | UsesDirection, BattleCode::CommandSuccess, "laid a mine."},
    // Carried out, a torpedo's command takes the direction of the torpedo,
    // which has not left its ship yet.
    {"Torpedo",
     CommandInput{CommandTorpedo, 0, 3, ShipTypeSubmarine, DirectionCenter, 3, MapPos(1, 4), L""},
     UsesShip | UsesTarget,
     BattleCode::CommandSuccess,
     "fire a torpedo.",
     {},
     [](C& t) { EXPECT_EQ(t.A().CountTorpedoes(), 1u); }},
    {"Reinforce",
     CommandInput{CommandReinforce, 0, 2, ShipTypeDestroyer, DirectionNorthWest, 3, MapPos(4, 1), L""},
     UsesShip | UsesTarget, BattleCode::CommandSuccess, "sent a ship as reinforcement.",
     [](C& t) {
         // Ship 2 sinks with no Hp, A gets one reinforcement left and the target panel becomes
         // known to A, so a reinforcement has a ship to send and a panel to send it to.
         t.ShipOfA(2).GetProfile().Hp = 0;
         t.ShipOfA(2).GetProfile().Condition = ShipStatusSinking;
         t.A().SetReinforcementsLeft(1);
         t.Panel(4, 1)->AddKnownUnit(t.A().GetId());
     },
     [](C& t) {
         EXPECT_FALSE(t.ShipOfA(2).IsSinking());
         EXPECT_EQ(t.ShipOfA(2).GetCurrentPanel(), t.Panel(4, 1));
     }},
    {"ChangeOfFlagship",
     CommandInput{CommandChangeFlagship, 0, 1, ShipTypeBattleship, DirectionWest, 2, MapPos(5, 3), L""},
     UsesShip | UsesTarget, BattleCode::CommandSuccess, "changed the flagship.",
     [](C& t) { t.A().SetFlagship(1); }, [](C& t) { EXPECT_TRUE(t.A().IsFlagship(2)); }},
    {"Resign",
     CommandInput{CommandResign, 0, 0, ShipTypeNone, DirectionNone, 0, MapPos(), L"Farewell"},
     UsesText,
     BattleCode::CommandSuccess,
     "A resigned.",
     {},
     [](C& t) { EXPECT_TRUE(t.A().IsResigned()); }},
    {"Pass", CommandInput{CommandPass, 0, 1, ShipTypeBattleship, DirectionNorth, 0, MapPos(), L""},
     UsesShip | UsesDirection, BattleCode::NothingToCommand, "had nothing to do"},
    // A side with nothing left to do passes with no ship and no direction.
    {"PassWithNothingLeftToDo",
     CommandInput{CommandPass, 0, 0, ShipTypeNone, DirectionNone, 0, MapPos(), L""}, UsesNothing,
     BattleCode::NothingToCommand, "had nothing to do",
     [](C& t) {
         // Fp and weapon stock of all three ships are emptied, so A can no longer act and passes
         // with no ship.
         for (std::uint32_t id = 1; id <= 3; ++id) {
             t.ShipOfA(id).GetProfile().Fp = 0;
             t.ShipOfA(id).GetProfile().WeaponStock = 0;
         }
         ASSERT_FALSE(t.A().CanAct());
     }},
};

} // namespace

// Before, a client's pass went into every record with the distance and
// target the client sent (4294967295), and so did the distance of a
// reinforcement or a change of flagship and the text of any command.
TEST_P(CommandFromAClientTest, EveryRecordHoldsOnlyTheFieldsItsCommandUses)
{
    constexpr std::uint32_t Junk = 0xFFFFFFFFu;
    const ClientCommand& c = GetParam();
    StartTurnOf(remoteA);
    if (c.Arrange) c.Arrange(*this);
    // The expected fields are the menu's with A's id filled in, since the unit id the client sends
    // is junk.
    CommandInput expected = c.Menu;
    expected.UnitId = remoteA->GetId();

    Message message = MakeMessage(BattleCode::CommandSent, *remoteA);
    CommandInput& sent = message.Command;
    sent = c.Menu;
    sent.UnitId = Junk;
    // Unit id and ship type are always junk, so both must come from the host's own data.
    sent.ShipType = Junk;
    // Only the fields the command does not use get junk; the text gets digits and an escape
    // sequence.
    if (!(c.Used & UsesShip)) sent.ShipId = Junk;
    if (!(c.Used & UsesDirection)) sent.Direction = Junk;
    if (!(c.Used & UsesDistance)) sent.Distance = Junk;
    if (!(c.Used & UsesTarget)) sent.Target = MapPos(Junk, Junk);
    if (!(c.Used & UsesText)) sent.Text = L"4294967295\x1b[2J";
    message.Time = 5000;
    SendFromA(message);
    manager.Update(BattleCode::CommandSent);
    const MessageCode result = manager.CarryOutCommand();
    ASSERT_EQ(result, c.Result);
    if (c.Acted) c.Acted(*this);
    manager.Update(BattleCode::AfterAction);
    manager.Update(result);

    // Text is left out of the tuple and compared on its own where a state holds it.
    auto fields = [](const auto& r) {
        return std::make_tuple(r.Command, r.UnitId, r.ShipId, r.ShipType, r.Direction, r.Distance, r.Target.x,
                               r.Target.y);
    };
    auto expectOnlyUsed = [&](const ResultMessage& record) {
        EXPECT_EQ(record.Code, c.Result);
        // Exactly one action of kind 1 and one of kind 3, both holding the expected fields.
        EXPECT_EQ(record.GetActions(1).size(), 1u);
        EXPECT_EQ(record.GetActions(3).size(), 1u);
        for (const ActionInfo& action : record.Actions) {
            if (action.Kind != 1 && action.Kind != 3) continue;
            EXPECT_EQ(fields(action), fields(expected)) << "kind " << action.Kind;
        }
    };
    for (CInMemoryTcpClient* client : {&clientA, &clientB}) {
        ASSERT_EQ(client->Receive(), NetCode::ReadComplete);
        // Each client reads the state first and the record second.
        ASSERT_EQ(client->GetReceivedData().Code, BattleCode::TurnState);
        const CommandInput& state = client->GetReceivedData().Progress.Command;
        EXPECT_EQ(fields(state), fields(expected));
        EXPECT_EQ(state.Text, expected.Text);
        ASSERT_EQ(client->Receive(), NetCode::ReadComplete);
        expectOnlyUsed(client->GetReceivedData().Result);
    }
    // The host's own record must hold the same fields.
    expectOnlyUsed(CResultManager::GetInstance().GetCurrentLog());
    const QString line = logger->GetLogText(1);
    EXPECT_TRUE(line.contains(QString::fromUtf8(c.LogLine))) << line.toStdString();
    // No junk value may reach the log line.
    EXPECT_FALSE(line.contains(QString::number(Junk))) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Each, CommandFromAClientTest, ::testing::ValuesIn(kClientCommands),
                         [](const ::testing::TestParamInfo<ClientCommand>& info) { return info.param.Name; });

TEST_F(ServerTest, SurfacingFollowsTheRulesCycle)
{
    struct Case {
        std::uint32_t period;
        std::uint32_t round;
        std::uint32_t status; // the submarine's before the action
        std::uint32_t pending;
    };
    // For example, with a cycle of 3, round 3 from visible expects pending 1 and round 4 from
    // stealth expects 2, while a cycle of 0 expects 0 in both.
    const std::uint32_t visible = ShipStatusNormal;
    const std::uint32_t stealthy = ShipStatusStealth;
    const Case cases[] = {
        {3, 1, visible, 0},  {3, 3, visible, 1}, {3, 4, stealthy, 2}, {3, 5, visible, 0},
        {3, 6, visible, 1},  {0, 3, visible, 0}, {0, 4, stealthy, 0}, {1, 1, visible, 1},
        {1, 2, stealthy, 2}, {2, 1, visible, 0}, {2, 2, visible, 1},  {2, 3, stealthy, 2},
    };
    StartTurnOf(local);
    CShip* submarine = local->GetShip(2);
    ASSERT_EQ(submarine->GetType(), ShipTypeSubmarine);
    for (const Case& c : cases) {
        rules.GetInfo().SurfacingCycle = c.period;
        // SetPlayOrder, made public by ExposedServer, sets the round directly.
        manager.SetPlayOrder(PlayOrder{c.round, 1});
        submarine->GetProfile().Status = c.status;
        // The pending status is reset, so each case starts from 0.
        submarine->GetProfile().PendingStatus = 0;
        // A successful command is what the submarine's pending status is checked after.
        manager.Update(BattleCode::CommandSuccess);
        EXPECT_EQ(submarine->GetProfile().PendingStatus, c.pending)
            << "period " << c.period << ", round " << c.round;
    }
}
