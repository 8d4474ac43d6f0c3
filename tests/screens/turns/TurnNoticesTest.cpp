// The battle map between commands: what each turn code shows and starts,
// the computer's turn on its own thread, and the turn clock's limits.
#include "gui/Popups.h"
#include "model/BattleCodes.h"
#include "model/NetCodes.h"
#include "model/RefusalCodes.h"
#include "model/Unit.h"
#include "screens/battle/map/CommandInputManager.h"
#include "screens/battle/map/TimerBar.h"
#include "screens/battle/map/WeaponIcons.h"
#include "tests/screens/turns/TurnsFixture.h"

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// One row of the notice table: the code fed to the scene, how Ann (side 0) is played and hosted,
// which side is to move, and what should follow.
struct NoticeCase {
    const char* name;
    MessageCode code;
    std::size_t current;     // the side to move
    std::uint32_t annType;   // how this machine's side is played
    std::uint32_t annOrigin; // 0 on the host, 1 from a network client
    const char* notice;      // the notice shown, or its end
    MessageCode reported;    // what the scene reports afterwards (0: nothing)
};

// GoogleTest prints a failing parameter with this; printing only the name keeps the message
// readable instead of dumping the struct's bytes.
void PrintTo(const NoticeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each instantiated case gets a fresh battle from the TurnsTest fixture, so the cases cannot
// affect one another.
class TurnNoticeTable : public TurnsTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(TurnNoticeTable, TheCodeShowsItsNoticeAndMovesTheBattleOn)
{
    const NoticeCase& c = GetParam();
    // A short think keeps the ComputerTurnStarts case well inside the 3 s wait for its
    // CommandSent; SetUp resets ThinkMs to 0 for the next test.
    CSlowBrain::ThinkMs = 10;
    Ann()->SetUnitType(c.annType);
    // The profile is read, changed and written back whole, so only OriginFlag changes and its
    // other fields keep their values.
    UnitProfile profile = Ann()->GetProfile();
    profile.OriginFlag = c.annOrigin;
    Ann()->SetProfile(profile);
    // Index 0 is Ann and 1 is Bea, so current chooses whose turn the scene handles.
    turns.SetCurrent(world.Side(c.current)->GetId());
    // The spy exists before Update so that a message sent while the code is handled is counted;
    // only the Disconnection case checks it.
    SignalSpy sent(scene.get(), &CGameMapScene::MessageSent);

    scene->Update(c.code);

    // The table holds only the end of the notice, so a notice with more text before it still
    // matches.
    EXPECT_TRUE(Notice().endsWith(QString::fromUtf8(c.notice))) << Notice().toStdString();
    if (c.reported != 0) {
        // A computer decision or the next turn's start can arrive later from a thread or a queued
        // event, hence the wait rather than an immediate check.
        ASSERT_TRUE(WaitUntil([&] { return CountReported(c.reported) > 0; }, 3000));
    }
    // Nothing more comes later: the next turn starts once, the computer decides once.
    ASSERT_TRUE(WaitUntilQuiet());
    // The whole ordered list is compared, so a duplicate TurnStarts or CommandSent fails the case
    // just as a missing one does.
    std::vector<MessageCode> expected;
    if (c.reported != 0) expected.push_back(c.reported);
    if (c.code == BattleCode::BattleStarts) expected.clear(); // the start waits for the player's confirmation
    EXPECT_EQ(Reported(), expected);

    switch (c.code) {
    case BattleCode::BattleStarts:
        // During the start phase no ship icon may be dragged, whichever machine the battle runs
        // on.
        for (CShipIcon* icon : scene->GetShipIcons()) EXPECT_FALSE(icon->IsDraggable());
        // Only the machine that runs the battle reports a lost time.
        EXPECT_EQ(scene->GetTimerBar()->signalsBlocked(), c.annOrigin == HostClient);
        break;
    case BattleCode::TurnStarts:
        // The bar takes the clock of the side to move, so in RivalsTurnStarts it holds Bea's
        // timer, not Ann's.
        EXPECT_EQ(scene->GetTimerBar()->GetTimer(), &world.Side(c.current)->GetTimer());
        // Only this machine's human player gets to command.
        EXPECT_EQ(scene->GetInputManager()->GetState(), c.current == 0 && c.annType == UnitManual
                                                            ? CCommandInputManager::StateWaitingPanel
                                                            : CCommandInputManager::StateDisabled);
        // Round and turn come from the fixture's play order {1, 1}; only the name changes with the
        // side to move.
        EXPECT_EQ(scene->GetTurnInfoBar()->GetText(),
                  QString("Round1 Turn1: ") + (c.current == 0 ? QString("Ann") : QString("Bea")));
        break;
    case NetCode::Disconnected:
        // Disconnection sends exactly one message; its first argument is the text, which must
        // start with a newline and end with the notice.
        ASSERT_EQ(sent.count(), 1);
        EXPECT_TRUE(sent.at(0).at(0).toString().startsWith("\n"));
        EXPECT_TRUE(sent.at(0).at(0).toString().endsWith("This battle will end."));
        break;
    default:
        break;
    }
}

// The lambda turns each name into the test's name, so names must stay unique and alphanumeric. The
// two BattleStarts rows differ only in origin, which decides whether the timer bar's signals are
// blocked. TurnEnds reports the next TurnStarts only on the host; ComputerTurnStarts reports the
// brain's CommandSent.
INSTANTIATE_TEST_SUITE_P(
    Codes, TurnNoticeTable,
    ::testing::Values(NoticeCase{"BattleStartsOnTheHost", BattleCode::BattleStarts, 0, UnitManual, HostServer,
                                 "Press \"Start Battle\" or Enter key to start this battle.", 0},
                      NoticeCase{"BattleStartsOnAClient", BattleCode::BattleStarts, 0, UnitManual, HostClient,
                                 "Press \"Start Battle\" or Enter key to start this battle.", 0},
                      NoticeCase{"ManualTurnStarts", BattleCode::TurnStarts, 0, UnitManual, HostServer,
                                 "Ann's turn starts.", 0},
                      NoticeCase{"ComputerTurnStarts", BattleCode::TurnStarts, 0, UnitAuto, HostServer,
                                 "Ann's turn starts.", BattleCode::CommandSent},
                      NoticeCase{"RivalsTurnStarts", BattleCode::TurnStarts, 1, UnitManual, HostServer,
                                 "Bea's turn starts.", 0},
                      NoticeCase{"TurnEndsOnTheHost", BattleCode::TurnEnds, 0, UnitManual, HostServer,
                                 "Ann's turn ends.", BattleCode::TurnStarts},
                      NoticeCase{"TurnEndsOnAClient", BattleCode::TurnEnds, 0, UnitManual, HostClient,
                                 "Ann's turn ends.", 0},
                      NoticeCase{"Disconnection", NetCode::Disconnected, 0, UnitManual, HostServer,
                                 "This battle will end.", 0}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

// The view is shown at its minimum size, and events are handled before the update so that the
// layout is already in place.
TEST_F(TurnsTest, TheDisconnectionNoticeStaysInItsBoxOnTheNarrowestMap)
{
    CGameMapView view(scene.get());
    view.resize(view.minimumSize());
    view.show();
    QCoreApplication::processEvents();
    scene->Update(NetCode::Disconnected);
    const CNotificationBar* bar = scene->GetNotificationBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(bar->GetText().contains("Either host may have operated this program incorrectly."));
    const QRectF box = bar->sceneBoundingRect();
    EXPECT_TRUE(box.contains(bar->GetTextItem()->sceneBoundingRect()));
    // Mapping the viewport rectangle to the scene gives the visible area; the notice box must lie
    // wholly inside it.
    EXPECT_TRUE(view.mapToScene(view.viewport()->rect()).boundingRect().contains(box));
    SaveScreenRender(view, QStringLiteral("turns/disconnection-notice"));
}

// On the host a turn end alone would report TurnStarts (see TurnEndsOnTheHost); the disconnection
// that comes before it must cancel that start, so nothing is reported.
TEST_F(TurnsTest, NoTurnStartsAfterTheBattleBrokeOff)
{
    scene->Update(BattleCode::TurnEnds);
    scene->Update(NetCode::Disconnected);
    ASSERT_TRUE(WaitUntilQuiet());
    EXPECT_TRUE(Reported().empty());
}

TEST_F(TurnsTest, AComputerTurnRunsOnItsOwnThreadToTheEnd)
{
    // Thirty milliseconds keeps the thread alive long enough to be seen right after Update.
    CSlowBrain::ThinkMs = 30;
    MakeComputer(Ann());
    scene->Update(BattleCode::TurnStarts);
    QThread* thread = scene->GetComputerThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(thread, QThread::currentThread());
    EXPECT_TRUE(scene->IsComputerTurnRunning());

    ASSERT_TRUE(WaitUntil([&] { return CountReported(BattleCode::CommandSent) == 1; }, 3000));
    // CSlowBrain always returns a pass, so the reported command must be exactly that.
    EXPECT_EQ(Ann()->GetCommandInput().Command, static_cast<std::uint32_t>(CommandPass));
    // The thread and its controller go once the decision is made.
    EXPECT_TRUE(WaitUntil([&] { return scene->GetComputerThread() == nullptr; }, 3000));
    EXPECT_FALSE(scene->IsComputerTurnRunning());
    // Decisions counts every return from Think; one means the brain was not asked a second time.
    EXPECT_EQ(CSlowBrain::Decisions.load(), 1);
}

TEST_F(TurnsTest, ADecisionThatComesAfterTheTimeIsUpIsIgnored)
{
    // Five seconds makes sure the brain is still thinking when TimeUp arrives; WaitUntilThinking
    // makes sure Think has already begun.
    CSlowBrain::ThinkMs = 5000;
    MakeComputer(Ann());
    scene->Update(BattleCode::TurnStarts);
    ASSERT_NE(scene->GetComputerThread(), nullptr);
    ASSERT_TRUE(WaitUntilThinking());

    scene->Update(BattleCode::TimeUp);
    // The brain stops thinking at the request; its decision is not reported.
    ASSERT_TRUE(WaitUntilQuiet());
    EXPECT_EQ(CountReported(BattleCode::CommandSent), 0);

    // The next turn's decision is reported, once.
    CSlowBrain::ThinkMs = 10;
    scene->Update(BattleCode::TurnStarts);
    ASSERT_TRUE(WaitUntil([&] { return CountReported(BattleCode::CommandSent) == 1; }, 3000));
    ASSERT_TRUE(WaitUntilQuiet());
    // Rechecked after quiet, so a late decision from the first turn would show up here as a second
    // report.
    EXPECT_EQ(CountReported(BattleCode::CommandSent), 1);
}

TEST_F(TurnsTest, AComputerTurnStartedAgainLeavesTheFirstDecisionUnreported)
{
    // The first turn is still thinking when the second TurnStarts arrives; the scene must replace
    // its thread rather than reuse it.
    CSlowBrain::ThinkMs = 5000;
    MakeComputer(Ann());
    scene->Update(BattleCode::TurnStarts);
    QThread* first = scene->GetComputerThread();
    ASSERT_NE(first, nullptr);
    CSlowBrain::ThinkMs = 40;
    scene->Update(BattleCode::TurnStarts);
    EXPECT_NE(scene->GetComputerThread(), first);
    ASSERT_TRUE(WaitUntil([&] { return CountReported(BattleCode::CommandSent) == 1; }, 3000));
    ASSERT_TRUE(WaitUntilQuiet());
    // Only one CommandSent appears, even after everything pending has finished.
    EXPECT_EQ(CountReported(BattleCode::CommandSent), 1);
}

TEST_F(TurnsTest, LeavingTheMapDuringAComputerTurnStopsAndWaitsForIt)
{
    // Ten seconds keeps the brain thinking far past the point where the scene is destroyed.
    CSlowBrain::ThinkMs = 10000;
    MakeComputer(Ann());
    scene->Update(BattleCode::TurnStarts);
    ASSERT_NE(scene->GetComputerThread(), nullptr);
    ASSERT_TRUE(WaitUntilThinking());
    // The spy on the scene is dropped before the scene, in the same order as TearDown.
    notified.reset();
    scene.reset(); // would abort if the thread were still running
    // Its ten seconds of thought were cut short by the request to stop.
    EXPECT_EQ(CSlowBrain::Stopped.load(), 1);
}

TEST_F(TurnsTest, AComputerSideRefusedThreeTimesInARowPasses)
{
    // Ten seconds of thought means the brain never decides within the test, so the CommandSent
    // below can only come from the scene's own pass.
    CSlowBrain::ThinkMs = 10000;
    MakeComputer(Ann());
    // Ann gets an attack command to be refused; each MoveNoFuel refusal below is one in a row.
    Command(Ann(), CommandAttack, battleship, DirectionEast);
    scene->Update(BattleCode::TurnStarts);
    const MessageCode refusal = RefusalCode::MoveNoFuel;
    scene->Update(refusal);
    scene->Update(refusal);
    EXPECT_EQ(CountReported(BattleCode::CommandSent), 0);
    EXPECT_NE(scene->GetComputerThread(), nullptr); // thinking again
    scene->Update(refusal);
    // Checked with no wait: the third refusal reports the pass while Update is still handling it.
    ASSERT_EQ(Reported(), std::vector<MessageCode>{BattleCode::CommandSent});
    EXPECT_EQ(Ann()->GetCommandInput().Command, static_cast<std::uint32_t>(CommandPass));
    ASSERT_TRUE(WaitUntilQuiet());
    // The thought started after the second refusal adds no report of its own.
    EXPECT_EQ(Reported(), std::vector<MessageCode>{BattleCode::CommandSent});
}

TEST_F(TurnsTest, ARefusedCommandOfThePlayerLetsItCommandAgain)
{
    // With a 60 s limit the bar has a clock to tick, so stopping and restarting it can be seen.
    Ann()->GetTimer().Reset(60000);
    scene->Update(BattleCode::TurnStarts);
    // Sending the command stops the bar until the host answers.
    scene->Update(BattleCode::CommandSent);
    ASSERT_FALSE(scene->GetTimerBar()->IsTicking());
    const MessageCode refusal = RefusalCode::MoveNoFuel;
    // The refusal gives the player back the panel and the running clock, and shows a notice; no
    // computer thread starts.
    scene->Update(refusal);
    EXPECT_EQ(scene->GetInputManager()->GetState(), CCommandInputManager::StateWaitingPanel);
    EXPECT_TRUE(scene->GetTimerBar()->IsTicking());
    EXPECT_FALSE(Notice().isEmpty());
    EXPECT_EQ(scene->GetComputerThread(), nullptr);
    EXPECT_TRUE(Reported().empty());
}

TEST_F(TurnsTest, AWatcherJoiningARunningBattleSeesItsWeaponsAndTheTurn)
{
    // The mine and the torpedo are placed before the watcher joins, so only the rejoin can build
    // their icons.
    ASSERT_NE(world.LayMine(destroyer, world.Panel(2, 4)), nullptr);
    ASSERT_NE(world.FireTorpedo(submarine, world.Panel(1, 4)), nullptr);
    // The audience watches from another machine.
    CUnit* watcher = world.AddWatcher();
    UnitProfile profile = watcher->GetProfile();
    profile.OriginFlag = HostClient;
    watcher->SetProfile(profile);
    scene->SetPlayer(watcher);
    turns.SetCurrent(Bea()->GetId());
    scene->Update(BattleCode::BattleRejoined);
    EXPECT_EQ(scene->GetMineIcons().size(), 1);
    ASSERT_EQ(scene->GetTorpedoIcons().size(), 1);
    EXPECT_TRUE(scene->GetTorpedoIcons().front()->isVisible());
    // The fixture places two ships for each side.
    EXPECT_EQ(scene->GetShipIcons().size(), 4u); // every side's ships
    EXPECT_EQ(scene->GetTurnInfoBar()->GetText(), QString("Round1 Turn1: Bea"));
    EXPECT_EQ(Notice(), QString("Bea's turn starts."));
    // A watcher reports no time-outs and plays no side.
    EXPECT_TRUE(scene->GetTimerBar()->signalsBlocked());
    EXPECT_EQ(scene->GetComputerThread(), nullptr);
}

TEST_F(TurnsTest, TheAudienceReadsBothSidesMarksOnASharedPanel)
{
    // A side-1 destroyer shares panel (3, 3) with Ann's battleship, so both icons and their player
    // marks must fit on one panel.
    CShip* guest = world.PutShip(1, ShipTypeDestroyer, 3, 3); // where Ann's battleship is
    CUnit* watcher = world.AddWatcher();
    scene->SetPlayer(watcher);
    scene->BuildShipIcons();
    // Unites the scene rectangles of a ship icon's mark items; each item must also be visible.
    auto mark = [&](const CShip* ship) {
        QRectF area;
        for (const QGraphicsPixmapItem* item : scene->GetShipIcon(ship)->GetPlayerMark()) {
            EXPECT_TRUE(item->isVisible());
            area |= item->sceneBoundingRect();
        }
        return area;
    };
    const QRectF first = mark(battleship);
    const QRectF second = mark(guest);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_FALSE(first.intersects(second)) << "1P at y " << first.top() << ", 2P at y " << second.top();
    // The two icons share the panel spread by quarters, each
    // mark on its own icon, both icons' middles on the panel.
    const QRectF panel = At(3, 3)->sceneBoundingRect();
    const CShipIcon* left = scene->GetShipIcon(battleship);
    const CShipIcon* right = scene->GetShipIcon(guest);
    EXPECT_EQ(left->pos(), At(3, 3)->pos() + QPointF(-8, 0));
    EXPECT_EQ(right->pos(), At(3, 3)->pos() + QPointF(8, 0));
    EXPECT_TRUE(left->sceneBoundingRect().contains(first));
    EXPECT_TRUE(right->sceneBoundingRect().contains(second));
    EXPECT_TRUE(panel.contains(left->sceneBoundingRect().center()));
    EXPECT_TRUE(panel.contains(right->sceneBoundingRect().center()));
    // The render covers the panel with a 40-pixel margin around it.
    SaveScreenRender(*scene, QStringLiteral("turns/audience-shared-panel"), panel.adjusted(-40, -40, 40, 40));
}

TEST_F(TurnsTest, ABattleWithoutTimeLimitStaysWithoutOne)
{
    // A limit of 0 gives a clock without a limit, as the timer bar tests show.
    Ann()->GetTimer().Reset(0);
    SignalSpy lost(scene->GetTimerBar(), &CTimerBar::TimeLost);
    // Two full turns pass; no start, command or end may give the clock a limit.
    for (int turn = 0; turn < 2; ++turn) {
        scene->Update(BattleCode::TurnStarts);
        scene->Update(BattleCode::CommandSent);
        scene->Update(BattleCode::TurnEnds);
        EXPECT_FALSE(Ann()->GetTimer().HasLimit());
    }
    scene->Update(BattleCode::TurnStarts);
    // A few ticks of the bar, as its timer would give them.
    for (int tick = 0; tick < 3; ++tick) scene->GetTimerBar()->Update();
    EXPECT_EQ(lost.count(), 0);
    EXPECT_EQ(scene->GetTimerBar()->GetText(), QString("- : - : - "));
}

TEST_F(TurnsTest, ATurnEndGivesALimitedClockItsRemainderAndOneWorker)
{
    // Thirty seconds, so the remainder after a quick turn stays between 29 and 30 seconds.
    Ann()->GetTimer().Reset(30000);
    scene->Update(BattleCode::TurnStarts);
    scene->Update(BattleCode::CommandSent);
    ASSERT_FALSE(Ann()->GetTimer().IsRunning()); // the bar stopped it
    scene->Update(BattleCode::TurnEnds);
    EXPECT_TRUE(Ann()->GetTimer().HasLimit());
    EXPECT_TRUE(Ann()->GetTimer().IsRunning());
    // Only a few milliseconds of the turn were used, so the new limit is the remainder, just under
    // the full 30 s.
    EXPECT_GT(Ann()->GetTimer().GetTimeLimit(), 29000);
    EXPECT_LE(Ann()->GetTimer().GetTimeLimit(), 30000);
    // A second end does not launch a second worker loop.
    scene->Update(BattleCode::TurnEnds);
    EXPECT_TRUE(Ann()->GetTimer().IsRunning());
}

} // namespace
