// The host's watch over its client in the real screen flow, against a
// scripted loopback client: a client lost while the host's own side is to
// move ends the battle with the failure text and the result screen, what a
// client sends out of its turn is not taken for the turn's command, and a
// client's Replay sent as soon as the battle is decided still counts.
#include "tests/screens/netbattle/NetBattleFixture.h"

#include "gui/Popups.h"
#include "gui/SelectionList.h"
#include "gui/TextItems.h"
#include "gui/Widgets.h"
#include "model/BattleCodes.h"
#include "model/CodeTables.h"
#include "model/LanCodes.h"
#include "model/MessageBuilder.h"
#include "model/NetCodes.h"
#include "model/RefusalCodes.h"
#include "model/ResultManager.h"
#include "model/ScreenCodes.h"
#include "model/Timer.h"
#include "model/TurnManager.h"
#include "model/Unit.h"
#include "net/NetworkMonitor.h"
#include "screens/battle/map/CommandInputManager.h"
#include "screens/battle/map/CommandMenu.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/sequences/BattleEndSequence.h"
#include "screens/battle/sequences/BattleResultScene.h"
#include "screens/battle/sequences/BattleSequence.h"
#include "screens/battle/sequences/BattleSequenceOnServer.h"
#include "screens/battle/sequences/CommandResultReport.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace Marevane::Testing {
namespace {

class HostMonitorTest : public BattleFlowTest {
  protected:
    void SetUp() override
    {
        BattleFlowTest::SetUp();
        SeedRandom(26);
        PrepareBattle();
        GameEditInfo& info = Rules()->GetInfo();
        info.TeamCount = 1;
        info.PlayerTypes = {UnitManual, UnitManual};
        // The computer side of the prepared battle plays from the client.
        UnitProfile profile = computer->GetProfile();
        profile.Type = UnitManual;
        profile.OriginFlag = HostClient;
        profile.HostId = GuestHostId;
        computer->SetProfile(profile);
        computer->SetHostId(GuestHostId);
        guest = computer;
        port = ListenOnFreePort(*control->GetTcpServer());
        ASSERT_TRUE(EnterAsGuest(*control->GetTcpServer(), Connection(), port, info));
    }
    void TearDown() override
    {
        Connection().Disconnect();
        BattleFlowTest::TearDown();
    }
    // The guest's connection to the host.
    virtual CSocketTcpClient& Connection() { return client; }

    // The battle started on both machines: the host's player by Return, the
    // client by its code.
    void StartBattle()
    {
        // The fleet formation's place below the battle, whose map knows the
        // host's player.
        below = new StandIn::CStandInSequence(SequenceType::FleetFormation, ModuleFlag::SceneSetUp);
        Manager()->Push(below);
        ASSERT_TRUE(Idle());
        map = SceneOf<CGameMapScene>(SceneSlot::GameMap);
        ASSERT_NE(map, nullptr);
        map->SetPlayer(player);
        Manager()->Push(CreateSequence(SequenceType::Battle));
        ASSERT_TRUE(WaitFor<CBattleSequenceOnServer>());
        play = qobject_cast<CBattleSequenceOnServer*>(Current());
        Activate(*map);
        ASSERT_TRUE(WaitUntil([this] { return map->GetActionConfirmation()->isVisible(); }));
        PressKey(*map, Qt::Key_Return);
        ASSERT_NE(play, nullptr) << "the battle broke off before it started";
        EXPECT_FALSE(play->IsBattleStarted());
        ASSERT_TRUE(Connection().SendCode(BattleCode::StartConfirmed));
        ASSERT_TRUE(WaitUntil([this] { return play->IsBattleStarted(); }));
    }
    // The host's own side is played by the computer on the host, so that
    // a battle runs without input on this machine.
    void LetTheComputerPlayTheHost()
    {
        UnitProfile profile = player->GetProfile();
        profile.Type = UnitAuto;
        player->SetProfile(profile);
    }
    CTurnManager* TurnManager() const
    {
        return qobject_cast<CBattleSequence*>(Manager()->GetSequence(Manager()->GetCurrentIndex() - 1))
            ->GetTurnManager();
    }
    bool IsGuestsTurn() const { return TurnManager()->GetCurrentUnit() == guest; }

    // The client passes its turn, as its screens would: the command, and
    // the end of the turn once the host has shown the result.
    void PassTheGuestsTurn()
    {
        Message command = MakeMessage(BattleCode::CommandSent, *guest);
        command.Command.Command = CommandPass;
        command.Command.ShipId = 1;
        command.Command.Direction = DirectionNorth;
        ASSERT_TRUE(client.SendMessage(command));
        ASSERT_TRUE(WaitUntil([this] { return play->GetReport()->IsRunning(); }));
        ASSERT_TRUE(WaitUntil([this] { return !play->GetReport()->IsRunning(); }));
        ASSERT_TRUE(client.SendCode(BattleCode::EndOfTurnCheck));
    }

    // Reads what the host sent until the code comes; false when it does not.
    bool ClientReceives(MessageCode code)
    {
        return WaitUntil([&] {
            return client.Receive() == NetCode::ReadComplete && client.GetReceivedData().Code == code;
        });
    }

    CSocketTcpClient client;
    std::uint16_t port = 0;
    CUnit* guest = nullptr;
    QPointer<CBattleSequenceOnServer> play;
    CGameMapScene* map = nullptr;
};

TEST_F(HostMonitorTest, AClientLostInTheHostsTurnEndsTheBattleWithinTheLeaveTime)
{
    StartBattle();
    if (IsGuestsTurn()) PassTheGuestsTurn();
    ASSERT_TRUE(WaitUntil([this] {
        return TurnManager()->GetCurrentUnit() == player &&
               map->GetInputManager()->GetState() == CCommandInputManager::StateWaitingPanel;
    }));
    EXPECT_TRUE(play->GetNetworkMonitor()->IsRunning());

    // A command sent out of the client's turn is not this turn's: nothing is
    // carried out, nor refused.
    Message early = MakeMessage(BattleCode::CommandSent, *guest);
    early.Command.Command = CommandPass;
    early.Command.ShipId = 1;
    ASSERT_TRUE(client.SendMessage(early));
    ASSERT_TRUE(WaitUntil(
        [this] { return control->GetTcpServer()->GetReceivedCode(GuestHostId) == BattleCode::CommandSent; }));
    Settle();
    EXPECT_FALSE(play->GetReport()->IsRunning());
    EXPECT_EQ(map->GetInputManager()->GetState(), CCommandInputManager::StateWaitingPanel);
    EXPECT_FALSE(IsErrorCode(CResultManager::GetInstance().GetCurrentLog().Code));
    EXPECT_EQ(TurnManager()->GetCurrentUnit(), player);

    // The client's program is killed: its connection closes without a word.
    client.Disconnect();
    ASSERT_TRUE(WaitUntil([this] {
        return map->GetNotificationBar()->GetText().contains(QStringLiteral("This battle will end."));
    }));
    EXPECT_TRUE(TurnManager()->IsDisconnected());
    EXPECT_TRUE(Logged("StopBgm"));
    // The leave is under way with the notice, on its own delay: nothing
    // waits for the player's turn (its clock runs for minutes), however long
    // a busy machine then takes to change the screen.
    EXPECT_TRUE(play->IsLeaving());
    EXPECT_FALSE(player->IsTimedOut());
    ASSERT_TRUE(WaitFor<CBattleEndSequence>(ScaledMs(6000) + 10000));
    auto* result = SceneOf<CBattleResultScene>(SceneSlot::BattleResult);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetHeader()->toPlainText(), QStringLiteral("\nThis battle ended."));
    SaveScreenRender(*control->GetMainWindow(), QStringLiteral("netbattle/host-client-lost"));
}

// A modified client's change of flagship from a ship that is not the
// flagship: the host refuses it to the client instead of carrying it out, the
// side's clock runs on (the client's claim of more time does not count) and
// the turn ends by it within the time limit, without a phantom change.
TEST_F(HostMonitorTest, ARefusedChangeOfFlagshipLeavesTheTurnToTheClock)
{
    constexpr int Limit = 2500;
    Rules()->GetInfo().TimeLimit = Limit;
    LetTheComputerPlayTheHost();
    guest->SetFlagship(1);
    StartBattle();
    ASSERT_TRUE(LoopUntil([this] { return IsGuestsTurn() && TurnManager()->IsTurnRunning(); }, 4 * Limit));

    Message change = MakeMessage(BattleCode::CommandSent, *guest);
    change.Command.Command = CommandChangeFlagship;
    change.Command.ShipId = 2;
    change.Command.Target = guest->GetShip(3)->GetCurrentPanel()->GetPos();
    change.Time = 100u * Limit;
    ASSERT_TRUE(client.SendMessage(change));
    EXPECT_TRUE(ClientReceives(RefusalCode::InvalidInput));
    // The host's clock counts: the claim of a hundred turns' time did not
    // wind it back up past the limit.
    EXPECT_LE(guest->GetTimer().GetTimeLimit(), Limit);
    ASSERT_TRUE(LoopUntil([this] { return play->GetReport()->IsRunning(); }, 2 * Limit))
        << "the host stalled in the turn of the refused command";
    EXPECT_EQ(CResultManager::GetInstance().GetCurrentLog().Code, BattleCode::TimeUp);
    EXPECT_TRUE(guest->IsTimedOut());
    EXPECT_TRUE(guest->IsFlagship(1));
    EXPECT_EQ(guest->GetStatistics()[StatFlagshipChanges], 0u);
    for (const ActionInfo& action : CResultManager::GetInstance().GetCurrentLog().Actions)
        EXPECT_NE(action.Command, static_cast<std::uint32_t>(CommandChangeFlagship));
}

// The host against a hostile client through the real TCP layer. The client's
// program follows the battle as an honest one does (its turn manager applies
// what the host sends), but on the wire it sends, in its turn, commands of
// every code with ship ids, directions, distances, targets and times drawn
// at random, and codes of every kind in and out of its turn. Its first turn
// ends with an honest pass, its second is left to the clock. A third side
// plays from an honest client on its own connection: its computer decides
// each of its turns there, as a player's menu would send them.
class HostileClientTest : public HostMonitorTest {
  protected:
    static constexpr int Limit = 2000;
    static constexpr std::uint64_t HonestHostId = 0x40E57;
    using Mirror = BasicNetworkBattle<CInMemoryTcpServer, CSocketTcpClient>;

    void SetUp() override
    {
        HostMonitorTest::SetUp();
        if (HasFatalFailure()) return;
        GameEditInfo& info = Rules()->GetInfo();
        info.TimeLimit = Limit;
        info.Mission = 0x50000010; // deadline: the battle ends by itself
        info.DeadlineRounds = 3;
        info.PlayerCount = 3;
        info.PlayerTypes = {UnitManual, UnitManual, UnitManual};
        LetTheComputerPlayTheHost();
        guest->SetFlagship(1);
        AddTheHonestSide();
        if (HasFatalFailure()) return;
        mirror.client.rules.GetInfo() = info;
        mirror.client.units.CreateLocalUnit(UnitManual, HostServer, L"Guest", L"")->SetHostId(GuestHostId);
        mirror.client.Wire();
        honest.client.rules.GetInfo() = info;
        honest.client.units.CreateLocalUnit(UnitAuto, HostServer, L"Carol", L"")->SetHostId(HonestHostId);
        honest.client.Wire();
        ASSERT_TRUE(EnterAsGuest(*control->GetTcpServer(), honest.guestClient(), port, info, UnitManual,
                                 HonestHostId, "127.0.0.3"));
    }
    void TearDown() override
    {
        honest.guestClient().Disconnect();
        HostMonitorTest::TearDown();
    }
    CSocketTcpClient& Connection() override { return mirror.guestClient(); }

    // The honest client's side on the host, played by the computer on the
    // client; its fleet on free sea.
    void AddTheHonestSide()
    {
        UnitProfile profile(Units()->GetNextUnitNumber(), UnitAuto, HostClient, L"Carol", L"");
        profile.HostId = HonestHostId;
        honestSide = Units()->CreateUnit(profile);
        ASSERT_NE(honestSide, nullptr);
        std::set<const CPanel*> taken;
        for (CUnit* unit : {player, computer})
            for (const auto& entry : unit->GetShips()) taken.insert(entry.second->GetCurrentPanel());
        std::vector<CPanel*> free;
        for (CSeaPanel& panel : control->GetBoard()->GetSeaPanels())
            if (panel.IsPassable() && panel.GetType() == PanelSea && taken.count(&panel) == 0)
                free.push_back(&panel);
        ASSERT_GE(free.size(), 3u);
        for (std::uint32_t type = 1; type <= 3; ++type)
            control->GetShipFactory()->CreateShip(honestSide, type, free[free.size() / 2 + type - 2]);
    }

    std::uint32_t Draw(std::uint32_t below)
    {
        return std::uniform_int_distribution<std::uint32_t>(0, below - 1)(random);
    }
    template <std::size_t N> std::uint32_t DrawOf(const std::uint32_t (&values)[N])
    {
        return values[Draw(N)];
    }

    // A position on the map, in its ring, off it, or where a ship stands.
    MapPos DrawTarget()
    {
        std::vector<MapPos> ships;
        for (CUnit* unit : mirror.client.manager.GetUnits())
            for (const auto& entry : unit->GetShips()) ships.push_back(entry.second->GetProfile().Pos);
        switch (Draw(4)) {
        case 0:
            return ships.empty() ? MapPos() : ships[Draw(static_cast<std::uint32_t>(ships.size()))];
        case 1:
            return MapPos(0xFFFFFFFFu, Draw(9));
        default:
            return MapPos(Draw(9), Draw(9));
        }
    }

    Message DrawCommand()
    {
        static const std::uint32_t codes[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 77, 0xFFFFFFFFu};
        static const std::uint32_t ships[] = {0, 1, 2, 3, 4, 9, 0xFFFFFFFFu};
        // Less time than the host's clock shows would only time the side out.
        static const std::uint32_t times[] = {Limit, 100000, 0xFFFFFFFFu};
        Message message = MakeMessage(BattleCode::CommandSent, *mirror.client.Local());
        message.Command.Command = DrawOf(codes);
        message.Command.ShipId = DrawOf(ships);
        message.Command.Direction = Draw(5) == 0 ? 0xFFFFFFFFu : Draw(13);
        message.Command.Distance = Draw(5) == 0 ? 0xFFFFFFFFu : Draw(10);
        message.Command.Target = DrawTarget();
        message.Time = DrawOf(times);
        return message;
    }

    // A code no client may send now: a result, a turn's step, or its turn's
    // end while it is still to move.
    void SendStrayCode()
    {
        static const std::uint32_t codes[] = {10, 45, 47, 51, 52, 58, 67, 69, 71, 87, 89};
        CUnit* me = mirror.client.Local();
        const bool myTurn = me != nullptr && mirror.client.manager.GetCurrentUnit() == me;
        // Its own time-up would end its own turn: that one only out of it.
        const MessageCode code = DrawOf(codes);
        if (myTurn && code == BattleCode::TimeUp) return;
        if (Draw(3) == 0) {
            // A command out of its turn.
            if (!myTurn && me != nullptr) {
                ASSERT_TRUE(Connection().SendMessage(DrawCommand()));
            }
            return;
        }
        ASSERT_TRUE(Connection().SendCode(code));
        ++strays;
    }

    Mirror mirror;
    Mirror honest;
    CUnit* honestSide = nullptr;
    std::mt19937 random{41};
    int strays = 0;
};

TEST_F(HostileClientTest, TheHostPlaysToTheVerdictWhateverTheClientSends)
{
    // The client's side: asked at its turn's start and after each refusal.
    PlayOrder turn;
    int turnsOfMine = 0;
    int sentThisTurn = 0;
    int refusals = 0;
    mirror.holdClient = [&] {
        const PlayOrder& order = mirror.client.manager.GetPlayOrder();
        if (order.Round != turn.Round || order.Position != turn.Position) {
            turn = order;
            ++turnsOfMine;
            sentThisTurn = 0;
        } else {
            ++refusals;
        }
        if (Draw(2) == 0) SendStrayCode();
        if (sentThisTurn < 6) {
            ++sentThisTurn;
            EXPECT_TRUE(Connection().SendMessage(DrawCommand()));
        } else if (turnsOfMine == 1) {
            Message pass = MakeMessage(BattleCode::CommandSent, *mirror.client.Local());
            pass.Command.Command = CommandPass;
            pass.Command.ShipId = 1;
            pass.Command.Direction = DirectionNorth;
            pass.Time = Limit;
            EXPECT_TRUE(Connection().SendMessage(pass));
        }
        return true;
    };
    // At the start of its own turn the host waits for it: both agree.
    int agreements = 0;
    mirror.SetCheck([&](const std::string& when) {
        if (when != "turn start" || mirror.client.manager.GetCurrentUnit() != mirror.client.Local()) return;
        EXPECT_EQ(FleetsOf(mirror.client.manager.GetUnits()), FleetsOf(TurnManager()->GetUnits()));
        ++agreements;
    });
    // So does the honest client at the start of each of its turns.
    int honestAgreements = 0;
    honest.SetCheck([&](const std::string& when) {
        if (when != "turn start" || honest.client.manager.GetCurrentUnit() != honest.client.Local()) return;
        EXPECT_EQ(FleetsOf(honest.client.manager.GetUnits()), FleetsOf(TurnManager()->GetUnits()));
        ++honestAgreements;
    });

    // The host's turns, and the clock of the side to move as the host keeps
    // it: while it counts it only runs down within a turn (no claim of a
    // client's, nor its junk, winds it back).
    PlayOrder hostTurn;
    const CUnit* timedSide = nullptr;
    std::int64_t lastLeft = -1;
    int timedTurns = 0;
    int clockRaises = 0;
    std::map<std::uint32_t, std::set<MapPos>> hostKnown;
    std::vector<ResultMessage> hostRecords;
    bool hostEnded = false;
    QElapsedTimer sinceStray;
    sinceStray.start();
    auto watch = [&] {
        mirror.PumpClient();
        honest.PumpClient();
        if (sinceStray.elapsed() >= 250 && mirror.client.manager.IsTurnRunning()) {
            sinceStray.restart();
            SendStrayCode();
        }
        if (play.isNull() || hostEnded) return;
        const PlayOrder& order = TurnManager()->GetPlayOrder();
        const CUnit* side = TurnManager()->GetCurrentUnit();
        if (order.Round != hostTurn.Round || order.Position != hostTurn.Position || side != timedSide) {
            hostTurn = order;
            timedSide = side;
            lastLeft = -1;
        }
        if (side != nullptr && side->GetTimer().IsActive()) {
            const std::int64_t left = side->GetTimer().GetTimeLimit();
            if (lastLeft < 0)
                ++timedTurns;
            else if (left > lastLeft)
                ++clockRaises;
            lastLeft = left;
        }
        if (play->IsLeaving()) {
            hostEnded = true;
            hostKnown = KnownPanelsOf(*control->GetBoard());
            const CResultManager& results = CResultManager::GetInstance();
            for (unsigned k = 1; k <= results.GetLogCount(); ++k) hostRecords.push_back(results.GetLog(k));
        }
    };
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, watch);
    pump.start(5);

    StartBattle();
    ASSERT_TRUE(LoopUntil([&] { return hostEnded && mirror.clientEnded && honest.clientEnded; }, 45 * Limit))
        << "host ended " << hostEnded << ", client ended " << mirror.clientEnded << ", honest client ended "
        << honest.clientEnded << ", round " << hostTurn.Round << ", position " << hostTurn.Position;
    pump.stop();

    EXPECT_FALSE(mirror.client.manager.IsDisconnected());
    EXPECT_TRUE(mirror.client.manager.IsGameDecided());
    EXPECT_GE(turnsOfMine, 2);
    EXPECT_GT(refusals, 0);
    EXPECT_GT(strays, 0);
    EXPECT_GT(agreements, 0);
    EXPECT_EQ(clockRaises, 0);
    EXPECT_GT(timedTurns, 0);

    // The honest client played its turns to the verdict.
    EXPECT_FALSE(honest.client.manager.IsDisconnected());
    EXPECT_TRUE(honest.client.manager.IsGameDecided());
    EXPECT_GT(honest.clientCommands, 0u);
    EXPECT_GT(honestAgreements, 0);
    // None of its turns was left to the clock: the junk on the other
    // connection did not keep its commands from the host.
    int honestTurns = 0;
    for (const ResultMessage& record : hostRecords) {
        if (record.Sender.Id != honestSide->GetId()) continue;
        ++honestTurns;
        EXPECT_NE(record.Code, BattleCode::TimeUp);
    }
    EXPECT_GE(honestTurns, 2);

    // Each client's board and records, with the ships after each action,
    // are the host's.
    auto shipsOf = [](const ActionInfo& action) {
        std::map<std::uint32_t, std::vector<decltype(ShipKey(ShipProfile()))>> ships;
        for (const auto& entry : action.Ships)
            for (const ShipProfile& profile : entry.second) ships[entry.first].push_back(ShipKey(profile));
        return ships;
    };
    auto expectAgreement = [&](Mirror& side) {
        EXPECT_EQ(KnownPanelsOf(side.client.board), hostKnown);
        const CResultManager& clientResults = side.client.results;
        ASSERT_EQ(clientResults.GetLogCount(), hostRecords.size());
        for (unsigned k = 1; k <= clientResults.GetLogCount(); ++k) {
            const ResultMessage& mine = clientResults.GetLog(k);
            const ResultMessage& host = hostRecords[k - 1];
            SCOPED_TRACE("record " + std::to_string(k));
            EXPECT_EQ(mine.Code, host.Code);
            EXPECT_EQ(mine.Sender.Id, host.Sender.Id);
            ASSERT_EQ(mine.Actions.size(), host.Actions.size());
            int commands = 0;
            for (std::size_t i = 0; i < mine.Actions.size(); ++i) {
                const ActionInfo& a = mine.Actions[i];
                const ActionInfo& b = host.Actions[i];
                EXPECT_EQ(std::tie(a.Kind, a.Command, a.UnitId, a.ShipId, a.Direction, a.Distance, a.Target.x,
                                   a.Target.y),
                          std::tie(b.Kind, b.Command, b.UnitId, b.ShipId, b.Direction, b.Distance, b.Target.x,
                                   b.Target.y));
                EXPECT_EQ(shipsOf(a), shipsOf(b));
                if (a.Kind == 1) ++commands;
            }
            // One command per turn at most: a refused one left no action.
            EXPECT_LE(commands, 1);
        }
    };
    {
        SCOPED_TRACE("hostile client");
        expectAgreement(mirror);
    }
    {
        SCOPED_TRACE("honest client");
        expectAgreement(honest);
    }
}

// The computer of a client's side whose command the host refused thinks
// again on its own machine: the host does not decide for it, so the turn the
// client then leaves alone ends by the clock.
TEST_F(HostileClientTest, AClientsComputerRefusedIsNotPlayedByTheHost)
{
    mirror.holdClient = [] { return true; };
    int tries = 0;
    honest.holdClient = [&] {
        if (tries++ == 0) {
            Message wrong = MakeMessage(BattleCode::CommandSent, *honest.client.Local());
            wrong.Command.Command = CommandAttack;
            wrong.Command.ShipId = 9;
            wrong.Command.Direction = DirectionNorth;
            wrong.Time = Limit;
            EXPECT_TRUE(honest.guestClient().SendMessage(wrong));
        }
        return true;
    };
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [this] {
        mirror.PumpClient();
        honest.PumpClient();
    });
    pump.start(5);
    StartBattle();

    const CResultManager& results = CResultManager::GetInstance();
    const ResultMessage* record = nullptr;
    ASSERT_TRUE(LoopUntil(
        [&] {
            for (unsigned k = 1; k <= results.GetLogCount() && record == nullptr; ++k)
                if (results.GetLog(k).Sender.Id == honestSide->GetId()) record = &results.GetLog(k);
            return record != nullptr;
        },
        8 * Limit));
    pump.stop();
    EXPECT_GE(tries, 2) << "the refusal did not reach the client";
    EXPECT_EQ(record->Code, BattleCode::TimeUp);
    for (const ActionInfo& action : record->Actions)
        EXPECT_TRUE(action.Command == CommandPass || action.Command == CommandNone) << action.Command;
}

// An audience entered with the players: it watches, so it has no turn, and
// the sides sent to the clients are the players only (a client refuses a
// state whose turn order names a side it does not play with).
TEST_F(HostMonitorTest, AWatcherTakesNoTurnAndIsNotSentAsASide)
{
    UnitProfile watcher;
    watcher.Type = UnitWatching;
    watcher.OriginFlag = HostClient;
    watcher.Name = L"Watcher";
    watcher.HostId = 0xA0D1;
    Units()->CreateUnit(watcher);
    StartBattle();
    const std::vector<CUnit*> sides = TurnManager()->GetUnits();
    EXPECT_EQ(sides, (std::vector<CUnit*>{player, guest}));
    EXPECT_EQ(TurnManager()->GetTurnOrder().size(), 2u);

    ASSERT_TRUE(ClientReceives(BattleCode::TurnStarts));
    const ProgressMessage& state = client.GetReceivedData().Progress;
    std::multiset<std::uint32_t> ids;
    for (const UnitProfile& side : state.Units) {
        EXPECT_NE(side.Type, UnitWatching);
        ids.insert(side.Id);
    }
    EXPECT_EQ(ids, std::multiset<std::uint32_t>(state.TurnOrder.begin(), state.TurnOrder.end()));
    EXPECT_EQ(ids.size(), 2u);
}

TEST_F(HostMonitorTest, AClientsReplayRightAfterTheVerdictIsCountedOnTheResultScreen)
{
    StartBattle();
    if (IsGuestsTurn()) PassTheGuestsTurn();
    ASSERT_TRUE(WaitUntil([this] {
        return TurnManager()->GetCurrentUnit() == player &&
               map->GetInputManager()->GetState() == CCommandInputManager::StateWaitingPanel;
    }));
    PressKey(*map, Qt::Key_1);
    ASSERT_TRUE(map->GetCommandMenu()->isVisible());
    map->GetCommandMenu()->GetResignAction()->trigger();
    PressKey(*map, Qt::Key_Up); // from "No" to "Yes"
    PressKey(*map, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([this] { return play->IsLeaving(); }));
    EXPECT_TRUE(TurnManager()->IsGameDecided());

    // The client chose before the host's result screen is shown.
    ASSERT_TRUE(client.SendCode(ScreenCode::Replay));
    ASSERT_TRUE(WaitFor<CBattleEndSequence>());
    auto* result = SceneOf<CBattleResultScene>(SceneSlot::BattleResult);
    ASSERT_NE(result, nullptr);
    result->GetReplayButton()->click();
    EXPECT_TRUE(ClientReceives(ScreenCode::Replay));
    EXPECT_TRUE(ClientReceives(LanCode::Agreed));
    ASSERT_TRUE(
        WaitUntil([this] { return Current() == below && !Manager()->IsChanging(); }, ScaledMs(3000) + 5000));
}

} // namespace
} // namespace Marevane::Testing
