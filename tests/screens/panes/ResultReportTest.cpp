// The command result report: one line every two seconds (scaled) to the
// status pane, the map and the message pane, then 67; each report and each
// battle starts at its first line.
#include "gui/ScreenTiming.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/battle/panes/PlayerStatusScene.h"
#include "screens/battle/panes/ShipProfileItems.h"
#include "screens/battle/sequences/CommandResultReport.h"
#include "tests/screens/panes/LoggedBattle.h"

#include <QGraphicsTextItem>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// Fixture that wires one CCommandResultReport to a real status scene, a real message scene and a
// recording map updater, over a two-player logged battle; players, results and logger are not
// declared here and come from LoggedBattleTest.
class ResultReportTest : public LoggedBattleTest {
  protected:
    // The base SetUp runs first because it supplies the battle that StartBattle and the scenes
    // use; the status scene is set up with the players before it is placed in the UI component
    // that the report receives.
    void SetUp() override
    {
        LoggedBattleTest::SetUp();
        StartBattle(2);
        status.SetUp(&players, players[0]);
        component.pPlayerStatusScene = &status;
        component.pMessageScene = &messages;
        report.SetUIComponent(&component);
        // Each map update is recorded as its code plus the ship id, with 0 for a null profile, so
        // a test can compare the whole call sequence with one vector.
        report.SetMapUpdater([this](MessageCode code, const ShipProfile* profile) {
            mapCalls.push_back({code, profile != nullptr ? profile->ShipId : 0});
        });
    }

    // Adds count lines to the log cache; line i+1 belongs to a copy of player 0's ship i+1 with Hp
    // set to 0. shown has four slots, so count cannot exceed 4, and the copies live in the fixture
    // so the pointers given to Add stay valid for the whole test.
    void AddLines(int count)
    {
        for (int i = 0; i < count; ++i) {
            shown[i] = Profile(0, static_cast<std::uint32_t>(i + 1));
            shown[i].Hp = 0;
            logger->GetCache().Add(&shown[i], QStringLiteral("line %1").arg(i + 1));
        }
    }

    // Returns what WaitUntil returns, true once Stopped has been emitted at least once; the tests
    // assert on it so that a report that never ends fails instead of hanging.
    bool RunToEnd(SignalSpy& stopped)
    {
        return WaitUntil([&] { return !stopped.isEmpty(); });
    }

    // Equality compares both fields, so comparing vectors checks the order, the codes and the ship
    // ids together.
    struct MapCall {
        MessageCode code;
        std::uint32_t shipId;
        bool operator==(const MapCall& other) const { return code == other.code && shipId == other.shipId; }
    };

    // Log-side copies of the profiles with Hp 0, kept apart from the battle's own profiles so a
    // test can tell which one a card points to.
    ShipProfile shown[4];
    CPlayerStatusScene status;
    CMessageScene messages{0, 0, QSize(720, 140)};
    UIComponent component;
    CCommandResultReport report{&results, &logger};
    std::vector<MapCall> mapCalls;
};

// Trace with three lines: Start shows nothing, then each tick prints one line, giving map calls
// (result, 1), (56, 2) and (56, 3); one more tick finds no line left and emits Stopped with 67.
TEST_F(ResultReportTest, EveryLineDrivesMapPaneAndMessagesThenTheReportEnds)
{
    const MessageCode result = Move(0, true);
    // The cache is cleared after Move so that only the three lines added next are played.
    logger->GetCache().Clear();
    AddLines(3);
    SignalSpy stopped(&report, qOverload<MessageCode>(&CCommandResultReport::Stopped));
    SignalSpy printed(&report, qOverload<MessageCode>(&CCommandResultReport::MessagePrinted));

    report.Start(result);
    // The tick interval is the Notice time passed through ScreenTiming::Scaled, so the test speed
    // follows the same scaling as the screens.
    EXPECT_EQ(report.GetInterval(), ScreenTiming::Scaled(ScreenTiming::Notice));
    EXPECT_TRUE(mapCalls.empty()); // the first line comes a tick later
    ASSERT_TRUE(RunToEnd(stopped));

    EXPECT_EQ(stopped[0][0].toUInt(), 67u);
    EXPECT_EQ(printed.size(), 3);
    // Only the first line carries the code given to Start; every later line carries 56.
    EXPECT_EQ(mapCalls, (std::vector<MapCall>{{result, 1}, {56, 2}, {56, 3}}));
    EXPECT_EQ(messages.GetShownTexts(),
              (QStringList{QStringLiteral("line 1"), QStringLiteral("line 2"), QStringLiteral("line 3")}));
    // Each card shows the logged Hp of 0, yet its profile pointer is still the battle's own
    // profile, never the copy held in shown.
    for (std::uint32_t id = 1; id <= 3; ++id) {
        const CShipProfileItem* card = status.FindCard(players[0], id);
        EXPECT_EQ(card->GetText(CShipProfileItem::HpText)->toPlainText().left(5), QStringLiteral("HP 0 "));
        EXPECT_EQ(card->GetProfile(), &Profile(0, id)); // never the log's copy
    }
    EXPECT_FALSE(report.IsRunning());
}

// With an empty cache the first tick already ends the report with 67 and the map updater is never
// called.
TEST_F(ResultReportTest, EmptyLogEndsAfterOneTick)
{
    logger->GetCache().Clear();
    SignalSpy stopped(&report, qOverload<MessageCode>(&CCommandResultReport::Stopped));
    report.Start(87);
    ASSERT_TRUE(RunToEnd(stopped));
    EXPECT_EQ(stopped[0][0].toUInt(), 67u);
    EXPECT_TRUE(mapCalls.empty());
}

// Stop after the first printed line puts the line index back to 0, and a new instance that shares
// the component, results and logger plays all three lines again, starting with ship 1.
TEST_F(ResultReportTest, ReportStoppedMidwayLeavesTheNextOneAtItsFirstLine)
{
    AddLines(3);
    SignalSpy printed(&report, qOverload<MessageCode>(&CCommandResultReport::MessagePrinted));
    report.Start(87);
    ASSERT_TRUE(WaitUntil([&] { return printed.size() == 1; }));
    report.Stop(124);
    EXPECT_EQ(report.GetLineIndex(), 0u);

    // A second report (another instance as on the next screen) starts over.
    CCommandResultReport next(&results, &logger);
    next.SetUIComponent(&component);
    std::vector<const ShipProfile*> seen;
    next.SetMapUpdater([&](MessageCode, const ShipProfile* profile) { seen.push_back(profile); });
    SignalSpy stopped(&next, qOverload<MessageCode>(&CCommandResultReport::Stopped));
    next.Start(87);
    ASSERT_TRUE(RunToEnd(stopped));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.front()->ShipId, 1u);
}

// Reset after two printed lines leaves the report not running; mapCalls is cleared so the count
// covers only the restarted run, which again starts at ship 1 and plays all three lines.
TEST_F(ResultReportTest, NewBattleStartsTheReportAtItsFirstLine)
{
    AddLines(3);
    SignalSpy printed(&report, qOverload<MessageCode>(&CCommandResultReport::MessagePrinted));
    report.Start(87);
    ASSERT_TRUE(WaitUntil([&] { return printed.size() == 2; }));
    // The battle broke off; the next one begins (code 45).
    report.Reset();
    EXPECT_FALSE(report.IsRunning());
    mapCalls.clear();
    SignalSpy stopped(&report, qOverload<MessageCode>(&CCommandResultReport::Stopped));
    report.Start(87);
    ASSERT_TRUE(RunToEnd(stopped));
    ASSERT_EQ(mapCalls.size(), 3u);
    EXPECT_EQ(mapCalls.front().shipId, 1u);
}

// With a null results pointer, no UI component and no map updater, the report still walks both
// lines and stops with 67.
TEST_F(ResultReportTest, ReportWithoutScenesOrMapStillEnds)
{
    AddLines(2);
    CCommandResultReport bare(nullptr, &logger);
    SignalSpy stopped(&bare, qOverload<MessageCode>(&CCommandResultReport::Stopped));
    bare.Start(87);
    ASSERT_TRUE(RunToEnd(stopped));
    EXPECT_EQ(stopped[0][0].toUInt(), 67u);
}

} // namespace
