// The fleet formation screen in the screen flow: offline against the
// computer, on a network client with an in-memory host, and as a watcher.
#include "app/SequenceMakers.h"
#include "app/SequenceManager.h"
#include "gui/Popups.h"
#include "gui/SelectionList.h"
#include "gui/Widgets.h"
#include "model/BattleCodes.h"
#include "model/Board.h"
#include "model/GameEdit.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "model/Panel.h"
#include "model/Random.h"
#include "model/RefusalCodes.h"
#include "model/ScreenCodes.h"
#include "model/Ship.h"
#include "model/ShipFactory.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "net/PacketConverter.h"
#include "screens/battle/map/GameMapScene.h"
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/battle/panes/PaneMakers.h"
#include "screens/battle/panes/ShipProfileItems.h"
#include "screens/battle/panes/ShipSelectionScene.h"
#include "screens/battle/sequences/FleetFormationSequence.h"
#include "tests/app/TestSequence.h"
#include "tests/net/InMemoryTransport.h"
#include "tests/screens/kit/ScreenTest.h"

#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>
#include <QPointer>

#include <memory>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

constexpr std::uint64_t ClientHostId = 0x5150;

// Fixture that builds a 5x5 board with a three-ship fleet, a scene pool for the formation's panes,
// and a battle maker that only counts calls. The tests drive the real map and ship list by keys
// and drops, then read the outcome from the units, the messages and the battles counter.
class FormationTest : public ScreenTest {
  protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Fixed seed, so any random draw made while the screen runs repeats from run to run.
        SeedRandom(5);
        // Board and rules get the same 5x5 size, so the map's panels and the range the placement
        // rules accept agree.
        board.Resize(5, 5);
        rules.GetInfo().Map.Size = MapPos(5, 5);
        // With three as the limit, FormAndConfirm's third ship fills the fleet, which is what
        // enables the list's OK button.
        rules.GetInfo().FleetSize = 3;
        SceneMakers makers;
        AddPaneSceneMakers(makers);
        // The map slot gets a real CGameMapScene and CGameMapView, so arrow keys, Return and drops
        // reach the map code itself.
        makers[SceneSlot::GameMap] = SceneMaker{
            [](const SceneInputs& inputs) -> CGameScene* { return new CGameMapScene(inputs.pBoard); },
            [](CGameScene* scene) -> CGameView* {
                return new CGameMapView(static_cast<CGameMapScene*>(scene));
            }};
        pool = std::make_unique<CScenePool>(&board, &rules, WithStandIns(makers));
        // Each time the formation moves on to the battle this counts once; the tests expect
        // exactly 1 after a confirmed fleet and 0 when the wait was cancelled.
        SetSequenceMaker(SequenceType::Battle, [this](const SequenceArgs&) -> CGameSequence* {
            ++battles;
            return new CTestSequence("battle", SequenceType::Battle);
        });
        // The container is sized and shown so widgets can take focus and the rendered screen has a
        // fixed size.
        Manager()->GetContainer()->resize(1000, 640);
        Manager()->GetContainer()->show();
    }
    void TearDown() override
    {
        // Sequences are ended before the pool that served their scenes is released, and the makers
        // go first so nothing new is built during the shutdown.
        ClearSequenceMakers();
        CSequenceManager::Shutdown();
        pool.reset();
        ScreenTest::TearDown();
    }

    static CSequenceManager* Manager() { return CSequenceManager::GetInstance(); }
    // Push and Back change the current sequence over time; this waits until the manager has
    // finished changing.
    static bool Idle()
    {
        return WaitUntil([] { return !Manager()->IsChanging(); });
    }

    // The rules screen below, then fleet formation on top, started.
    void Open(CTcpClient* client = nullptr)
    {
        // A plain sequence under the formation gives Back somewhere to return to;
        // BackTwiceGoesBackOnceAndDropsTheDelayedStep expects to land on it.
        below = new CTestSequence("rules", SequenceType::RuleSettings);
        Manager()->Push(below);
        ASSERT_TRUE(Idle());
        formation = new CFleetFormationSequence;
        // Modules go in before the push; the client module is added only for the network variants,
        // and its absence is what makes the screen run offline.
        formation->InstallModule<GameEditModule>(&rules);
        formation->InstallModule<GameMapModule>(&board);
        formation->InstallModule<UnitFactoryModule>(&units);
        formation->InstallModule<ShipFactoryModule>(&ships);
        if (client != nullptr) formation->InstallModule<TcpClientModule>(client);
        Manager()->Push(formation);
        ASSERT_TRUE(Idle());
        // Order matters: pushed and settled, then the pool attaches its scenes, then Init and
        // Start, and only then are the scenes looked up.
        pool->SetUp(formation);
        formation->Init();
        formation->Start();
        map = qobject_cast<CGameMapScene*>(pool->GetScene(SceneSlot::GameMap));
        list = qobject_cast<CShipSelectionScene*>(pool->GetScene(SceneSlot::ShipSelection));
        messages = qobject_cast<CMessageScene*>(pool->GetScene(SceneSlot::Message));
        ASSERT_NE(map, nullptr);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(messages, nullptr);
        // Key presses are sent to these two scenes, so both must be active.
        Activate(*map);
        Activate(*list);
    }
    // Origin 0 is the offline case and also creates the computer rival; the client tests pass 1
    // and get only their own side.
    void MakeSides(std::uint32_t ownOrigin = 0)
    {
        me = units.CreateLocalUnit(UnitManual, ownOrigin, L"Ann", L"");
        if (ownOrigin == 0) rival = units.CreateComputerUnit(0, L"COM", 0);
    }

    // Joined with newlines so a match can span several shown lines, as the refusal test's notice
    // plus retry text does.
    QString Messages() const { return messages->GetShownTexts().join(QStringLiteral("\n")); }
    // Lines of several parts are added one by one.
    bool Shows(const QString& text) const
    {
        // Polls until the text shows up or the 2000 limit runs out, because the formation adds its
        // lines over time.
        return WaitUntil([&] { return Messages().contains(text); }, 2000);
    }
    CPanelIcon* IconAt(std::uint32_t row, std::uint32_t column) const
    {
        return map->GetPanelIcon(board.GetPanel(row, column));
    }
    // The focused card chosen with Return, then the panel reached with the
    // arrow keys on the map and Return.
    void PlaceFocusedCard(std::uint32_t row, std::uint32_t column)
    {
        PressKey(*list, Qt::Key_Return);
        ASSERT_TRUE(map->IsPlacementPending());
        // The first arrow points at the first panel.
        if (map->GetPointedPanel() == nullptr) PressKey(*map, Qt::Key_Right);
        // x is the row and y the column: from R1C1 to R2C2 this sends one Down and one Right.
        const MapPos at = map->GetPointedPanel()->GetPos();
        for (std::uint32_t r = at.x; r < row; ++r) PressKey(*map, Qt::Key_Down);
        for (std::uint32_t r = at.x; r > row; --r) PressKey(*map, Qt::Key_Up);
        for (std::uint32_t c = at.y; c < column; ++c) PressKey(*map, Qt::Key_Right);
        for (std::uint32_t c = at.y; c > column; --c) PressKey(*map, Qt::Key_Left);
        ASSERT_EQ(map->GetPointedPanel(), board.GetPanel(row, column));
        PressKey(*map, Qt::Key_Return);
        ASSERT_FALSE(map->IsPlacementPending());
    }
    // A card's drag as the map receives it.
    void DropCard(ShipType type, std::uint32_t row, std::uint32_t column)
    {
        // Ship id 0 asks for a new ship rather than moving a placed one.
        std::unique_ptr<QMimeData> data(CShipIcon::MakeDragData(type, me->GetId(), 0));
        const CPanelIcon* icon = IconAt(row, column);
        QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
        drop.setScenePos(icon->mapToScene(QRectF(icon->GetRect()).center()));
        drop.setMimeData(data.get());
        // The map's own view as source marks the drop as coming from this program; a drop with no
        // source is ignored.
        drop.setSource(map->GetView());
        QCoreApplication::sendEvent(map, &drop);
    }
    // Three ships by keyboard and drop, then OK and "Yes" by Return.
    void FormAndConfirm()
    {
        PlaceFocusedCard(2, 2);
        // Down moves the list's focus from the battleship card to the next card, so the second
        // keyboard placement uses a different ship type.
        PressKey(*list, Qt::Key_Down);
        PlaceFocusedCard(3, 3);
        DropCard(ShipTypeSubmarine, 4, 4);
        // Two keyboard placements and one drop make three ships, the fleet limit.
        ASSERT_EQ(me->ShipCount(), 3u);
        ASSERT_TRUE(list->GetOkButton()->isEnabled());
        // Return on the list with all ships placed presses OK, which asks for confirmation on the
        // map; Return there answers yes.
        PressKey(*list, Qt::Key_Return);
        ASSERT_TRUE(map->GetInputConfirmation()->isVisible());
        PressKey(*map, Qt::Key_Return);
    }

    CBoard board;
    CGameEdit rules;
    // The factories share the board and rules with the pool, so ships placed through the map
    // appear on the same units the tests read.
    CShipFactory ships{&board, &rules};
    CUnitFactory units{&board, &rules};
    std::unique_ptr<CScenePool> pool;
    CUnit* me = nullptr;
    CUnit* rival = nullptr;
    CTestSequence* below = nullptr;
    // A QPointer turns null once the manager deletes the formation, which the Back and host-ending
    // tests check.
    QPointer<CFleetFormationSequence> formation;
    CGameMapScene* map = nullptr;
    CShipSelectionScene* list = nullptr;
    CMessageScene* messages = nullptr;
    int battles = 0;
};

TEST_F(FormationTest, OfflineAgainstTheComputer)
{
    MakeSides();
    Open();
    EXPECT_TRUE(Shows("Select 3 ships you operate. "));
    EXPECT_TRUE(list->GetCard(ShipTypeBattleship)->hasFocus());
    FormAndConfirm();
    EXPECT_TRUE(formation->IsConfirmed());
    EXPECT_TRUE(Shows("Selecting your ships has been finished."));
    EXPECT_TRUE(Shows("Now creating rival's data of fleet..."));
    // The No.3 line names the submarine dropped at R4C4, showing the drop counted as the third
    // ship.
    EXPECT_TRUE(Shows("As No.3 ship, the Submarine has been placed at R4C4."));
    // A second confirmation changes nothing.
    formation->Update(LanCode::Accepted);
    ASSERT_TRUE(WaitUntil([this] { return battles > 0; }));
    ASSERT_TRUE(Idle());
    // Settle lets queued work finish so the counts below are final and no late step can still
    // change them.
    Settle();
    EXPECT_EQ(battles, 1);
    EXPECT_EQ(rival->ShipCount(), 3u);
    // No edits are left pending on the formation once the battle has started.
    EXPECT_EQ(formation->CountEdits(), 0u);
    EXPECT_EQ(Manager()->GetCurrentSequence()->GetType(), SequenceType::Battle);
    // After the battle takes over, the ship list no longer emits signals, so stray input there
    // cannot change the fleet.
    EXPECT_TRUE(list->signalsBlocked());
}

TEST_F(FormationTest, FlagshipMissionAsksForTheFlagship)
{
    // With this mission value set, the test expects OK to open the flagship list instead of the
    // plain confirmation.
    rules.GetInfo().Mission = 0x10000004;
    MakeSides();
    Open();
    PlaceFocusedCard(1, 1);
    PlaceFocusedCard(1, 2);
    PlaceFocusedCard(1, 3);
    // Return on the list with three ships placed presses OK.
    PressKey(*list, Qt::Key_Return);
    ASSERT_TRUE(map->GetSelectionList()->isVisible());
    // Down then Return picks the list's second row, which is the unit's second ship.
    PressKey(*map, Qt::Key_Down);
    PressKey(*map, Qt::Key_Return);
    EXPECT_EQ(me->GetFlagship(), me->GetShip(2));
    // "No" drops the flagship, and the ship list offers OK again.
    PressKey(*map, Qt::Key_Escape);
    EXPECT_FALSE(me->HasFlagship());
    EXPECT_TRUE(list->GetOkButton()->isEnabled());
    EXPECT_FALSE(formation->IsConfirmed());
}

TEST_F(FormationTest, BackTwiceGoesBackOnceAndDropsTheDelayedStep)
{
    MakeSides();
    Open();
    FormAndConfirm();
    // After the yes the formation holds a delayed step; the Back calls below must cancel it.
    ASSERT_TRUE(formation->HasPendingStep());
    // Two Back calls in a row: the sequence count afterwards shows that only one of them took
    // effect.
    formation->Update(ScreenCode::Back);
    formation->Update(ScreenCode::Back);
    EXPECT_FALSE(formation->HasPendingStep());
    ASSERT_TRUE(Idle());
    Settle();
    EXPECT_EQ(Manager()->GetCurrentSequence(), below);
    EXPECT_EQ(Manager()->GetSequenceCount(), 1);
    EXPECT_TRUE(formation.isNull());
    // The cancelled step never makes the rival's fleet or starts the battle.
    // Its owner is gone, so nothing is left to wait on: a step bound elsewhere
    // would come within its delay, and this is that delay twice over.
    QTest::qWait(ScaledMs(3000));
    EXPECT_EQ(battles, 0);
    EXPECT_EQ(rival->ShipCount(), 0u);
    EXPECT_EQ(me->ShipCount(), 0u);
}

// Network-client variant: own side only, linked to an in-memory server under ClientHostId before
// the formation opens, so its sends and the host's replies travel through that pair.
class ClientFormationTest : public FormationTest {
  protected:
    void SetUp() override
    {
        FormationTest::SetUp();
        MakeSides(1);
        me->SetHostId(ClientHostId);
        server.Attach(client, ClientHostId);
        Open(&client);
    }
    // Sends a message carrying only the given code, as if the host had sent it to every client.
    void FromHost(MessageCode code)
    {
        server.SendToAll(CPacketConverter::GetInstance().Encode(MakeMessage(code)));
    }

    CInMemoryTcpServer server;
    CInMemoryTcpClient client;
};

TEST_F(ClientFormationTest, SendsTheFleetAndStartsWhenTheHostDoes)
{
    FormAndConfirm();
    // The server has read a complete message from this client, which is then read back as the
    // fleet it sent.
    ASSERT_EQ(server.ReceiveFrom(ClientHostId), NetCode::ReadComplete);
    const FleetEditMessage fleet = server.GetFleetEditMessage(ClientHostId);
    ASSERT_EQ(fleet.Ships.size(), 3u);
    // Ship ids follow placing order, 1 to 3, in the message as well.
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(fleet.Ships[k].ShipId, k + 1);
    EXPECT_EQ(fleet.Ships[2].Type, ShipTypeSubmarine);
    EXPECT_EQ(fleet.Sender.Name, L"Ann");
    EXPECT_TRUE(Shows("Now loading battle data from the server."));
    // Code 45 from the host is the one after which this test expects the battle sequence to be
    // started.
    FromHost(45);
    ASSERT_TRUE(WaitUntil([this] { return battles > 0; }));
    EXPECT_EQ(battles, 1);
}

TEST_F(ClientFormationTest, RejectedFleetIsChosenAgain)
{
    FormAndConfirm();
    // After code 62 from the host the test expects the fleet to be cleared and the player asked to
    // choose again.
    FromHost(62);
    ASSERT_TRUE(WaitUntil([this] { return me->ShipCount() == 0; }));
    EXPECT_TRUE(Shows("Retry selecting your ships again."));
    // A plain rejection names no panels, unlike the refusal carrying positions in the next test.
    EXPECT_FALSE(Messages().contains(QStringLiteral("The server's map")));
    EXPECT_FALSE(formation->IsConfirmed());
    // With the ships gone OK is disabled again until the fleet is full, while the cards are
    // enabled for a new choice.
    EXPECT_FALSE(list->GetOkButton()->isEnabled());
    EXPECT_TRUE(list->GetCard(ShipTypeBattleship)->isEnabled());
}

// The host's map keeps ships off panels this side cannot see until the
// battle: its refusal names them, on the map and in the messages.
TEST_F(ClientFormationTest, AFleetRefusedForTheHostsPanelsNamesThem)
{
    FormAndConfirm();
    FleetEditMessage refusal;
    refusal.Code = LanCode::FleetRejected;
    refusal.SecondCode = RefusalCode::PanelNotPassable;
    // Two refused positions; the notice lists them in this order, joined by a comma.
    for (const MapPos& pos : {MapPos(3, 3), MapPos(4, 4)}) {
        ShipProfile ship;
        ship.Pos = pos;
        refusal.Ships.push_back(ship);
    }
    server.SendToAll(CPacketConverter::GetInstance().Encode(refusal));
    ASSERT_TRUE(WaitUntil([this] { return me->ShipCount() == 0; }));
    const QString notice = QStringLiteral("The server's map has no panel for a ship at R3C3, R4C4.");
    EXPECT_EQ(map->GetNotificationBar()->GetText(), notice);
    // The same notice goes to the message pane, followed on its own line by the retry request.
    EXPECT_TRUE(Shows(notice + QStringLiteral("\nRetry selecting your ships again.")));
    EXPECT_FALSE(formation->IsConfirmed());
}

// The host cancelling (64) or closing (4) ends the wait for its data.
class ClientFormationEndTest : public ClientFormationTest, public testing::WithParamInterface<MessageCode> {};

TEST_P(ClientFormationEndTest, TheHostEndingTheWaitGoesBackAfterItsNotice)
{
    FormAndConfirm();
    FromHost(GetParam());
    // The formation is deleted once the host's code has been handled and the screen went back.
    ASSERT_TRUE(WaitUntil([this] { return formation.isNull(); }));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Manager()->GetCurrentSequence(), below);
    EXPECT_EQ(battles, 0);
    // The client told the host it leaves.
    EXPECT_EQ(server.ReceiveFrom(ClientHostId), NetCode::ReadComplete);
}

// Each value runs the whole test once, so both host codes have to end the wait the same way.
INSTANTIATE_TEST_SUITE_P(CancelOrClose, ClientFormationEndTest,
                         testing::Values(MessageCode(64), MessageCode(4)));

TEST_F(FormationTest, WatcherSendsNothingAndWaitsForTheHost)
{
    CInMemoryTcpServer server;
    CInMemoryTcpClient client;
    // A watching unit with a nonzero origin; no MakeSides call, so there is no rival side here.
    me = units.CreateLocalUnit(UnitWatching, 1, L"Eve", L"");
    me->SetHostId(ClientHostId);
    server.Attach(client, ClientHostId);
    Open(&client);
    EXPECT_TRUE(Shows("You are now audience."));
    // A watcher counts as confirmed as soon as the formation starts.
    EXPECT_TRUE(formation->IsConfirmed());
    EXPECT_EQ(client.CountSent(), 0u);
    // A turn-state message from the host is what moves the watcher on to the battle.
    server.SendToAll(CPacketConverter::GetInstance().Encode(MakeMessage(BattleCode::TurnState)));
    ASSERT_TRUE(WaitUntil([this] { return battles > 0; }));
    // Still nothing sent after the battle started: the watcher never answers the host.
    EXPECT_EQ(client.CountSent(), 0u);
}

TEST_F(FormationTest, RenderedScreen)
{
    MakeSides();
    Open();
    PlaceFocusedCard(2, 2);
    PressKey(*list, Qt::Key_Down);
    PlaceFocusedCard(3, 4);
    // Waiting for the last placement's message makes sure the render shows both ships and that
    // line.
    ASSERT_TRUE(Shows("As No.2 ship, the Destroyer has been placed at R3C4."));
    EXPECT_FALSE(
        SaveScreenRender(*Manager()->GetContainer(), QStringLiteral("formation/fleet-formation")).isEmpty());
}

} // namespace

namespace {

TEST(FleetFormationMaker, MakesTheFleetFormation)
{
    // Clearing first leaves only the formation maker registered, so CreateSequence can build
    // nothing else.
    ClearSequenceMakers();
    RegisterFleetFormationSequence();
    std::unique_ptr<CGameSequence> sequence(CreateSequence(SequenceType::FleetFormation));
    auto* formation = qobject_cast<CFleetFormationSequence*>(sequence.get());
    ASSERT_NE(formation, nullptr);
    // The module flags are compared with one fixed mask, so adding or dropping a module the maker
    // declares changes this value.
    EXPECT_EQ(formation->GetModuleFlags(), 0x2FFu);
    // Cleared again so later tests start with no makers registered.
    ClearSequenceMakers();
}

} // namespace
