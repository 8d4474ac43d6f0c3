// The kit the screen tests stand on: the battle it builds, the stand-in
// turn manager, the timing scale and the renders.
#include "gui/Style.h"
#include "model/BattleCodes.h"
#include "model/FileSave.h"
#include "screens/battle/map/MapSize.h"
#include "tests/screens/kit/ScreenTest.h"

#include <QFile>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>

#include <cerrno>
#include <set>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

using ScreenKitTest = ScreenTest;

// Each case gives the board's rows and columns, the number of sides and the ships per side. The
// test passes them to CBattleWorld with seed 7 and true as the last two settings.
struct WorldCase {
    std::uint32_t rows, columns, sides, ships;
};

class BattleWorldTest : public ScreenTest, public ::testing::WithParamInterface<WorldCase> {};

// For every case, each ship must stand on a sea panel of its own, the ship count must be sides ×
// ships, and IsFlagship(1) must hold for every side. With 5×5 and 4 sides of 4 ships, that is 16
// ships on 16 different panels.
TEST_P(BattleWorldTest, EveryShipStandsOnItsOwnSeaPanel)
{
    const WorldCase& c = GetParam();
    CBattleWorld world({c.rows, c.columns, c.sides, c.ships, 7, true});
    ASSERT_EQ(world.Sides().size(), c.sides);
    // std::set::insert reports false in .second when the panel is already in the set, so two ships
    // on one panel fail here.
    std::set<const CPanel*> used;
    for (CShip* ship : world.AllShips()) {
        const CPanel* panel = ship->GetCurrentPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetType(), PanelSea);
        EXPECT_TRUE(used.insert(panel).second) << "two ships share a panel";
    }
    // The sides count is widened to std::size_t before the multiply, so the product is compared as
    // a size.
    EXPECT_EQ(world.AllShips().size(), std::size_t{c.sides} * c.ships);
    for (CUnit* side : world.Sides()) EXPECT_TRUE(side->IsFlagship(1));
}

// The smallest case, 3×3 with 2 sides of 2 ships, puts 4 ships on a 9-panel board. 9×5 checks a
// board that is not square.
INSTANTIATE_TEST_SUITE_P(Sizes, BattleWorldTest,
                         ::testing::Values(WorldCase{3, 3, 2, 2}, WorldCase{5, 5, 4, 4},
                                           WorldCase{9, 5, 3, 4}, WorldCase{9, 9, 4, 4}));

TEST_F(ScreenKitTest, TheSameSeedBuildsTheSameBattle)
{
    // The lambda builds a new world for each seed and lists ship positions in AllShips order.
    // Vector equality compares that order too, so the same seed must give the same ships in the
    // same places.
    auto positions = [](std::uint32_t seed) {
        CBattleWorld world({7, 7, 4, 4, seed, true});
        std::vector<MapPos> out;
        for (CShip* ship : world.AllShips()) out.push_back(ship->GetCurrentPanel()->GetPos());
        return out;
    };
    EXPECT_EQ(positions(3), positions(3));
    EXPECT_NE(positions(3), positions(4));
}

TEST_F(ScreenKitTest, MinesAndTorpedoesGoThroughTheShipsCommands)
{
    // With zero ships per side, the test places every ship itself through PutShip at the panels it
    // names.
    CBattleWorld world({5, 5, 2, 0, 1, false});
    CShip* destroyer = world.PutShip(0, ShipTypeDestroyer, 1, 1);
    CShip* submarine = world.PutShip(1, ShipTypeSubmarine, 5, 5);
    MineProfile* mine = world.LayMine(destroyer, world.Panel(2, 2));
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->IsPlaced);
    EXPECT_EQ(mine->Pos, MapPos(2, 2));
    CTorpedo* torpedo = world.FireTorpedo(submarine, world.Panel(5, 1));
    ASSERT_NE(torpedo, nullptr);
    // A fired torpedo starts on its submarine's panel, (5,5), and not on the target (5,1).
    EXPECT_EQ(torpedo->GetCurrentPanel(), world.Panel(5, 5));
    // LayMine returns null when the ship cannot lay a mine, and no mine is placed.
    EXPECT_EQ(world.LayMine(submarine, world.Panel(2, 2)), nullptr) << "a submarine lays no mines";
}

TEST_F(ScreenKitTest, TheStandInTurnManagerWritesDownAndSendsCodes)
{
    CBattleWorld world({5, 5, 3, 1, 1, false});
    CStandInTurnManager turns;
    turns.TakeSides(world.Sides());
    // Once TakeSides has run, the current unit is the first side given.
    EXPECT_EQ(turns.GetCurrentUnit(), world.Side(0));
    turns.SetCurrent(world.Side(2)->GetId());
    EXPECT_EQ(turns.GetCurrentUnit(), world.Side(2));

    std::vector<MessageCode> sent;
    // Only codes passed to Send reach the Sent signal. Codes from Update calls are kept in Codes()
    // and are not sent, so the two vectors differ.
    QObject::connect(&turns, &CStandInTurnManager::Sent, [&sent](MessageCode code) { sent.push_back(code); });
    turns.Send(51);
    turns.Update(BattleCode::FollowUp);
    turns.Update(BattleCode::AfterAction);
    EXPECT_EQ(sent, std::vector<MessageCode>{51});
    EXPECT_EQ(turns.Codes(), (std::vector<MessageCode>{57, 73}));
}

TEST_F(ScreenKitTest, ScreensRunAtATwentiethOfTheirTimingInTests)
{
    // Outside any ScopedTimeScale, the scaled Notice time is 100. ScopedTimeScale(1.0) gives the
    // unscaled value only within its scope, and the old scale comes back when the scope ends.
    EXPECT_EQ(ScaledMs(ScreenTiming::Notice), 100);
    {
        ScopedTimeScale real(1.0);
        EXPECT_EQ(ScaledMs(ScreenTiming::Notice), ScreenTiming::Notice);
    }
    EXPECT_EQ(ScaledMs(ScreenTiming::Notice), 100);
}

TEST_F(ScreenKitTest, SoundRequestsAreRecorded)
{
    PlaySoundEffect(Sound::SeAttack);
    PlaySoundEffect(Sound::SeDefaultPointed, false);
    // The fixture's sounds member records each request in the order made, whatever the second
    // argument is.
    EXPECT_EQ(sounds.Codes(), (std::vector<Sound::SeCode>{Sound::SeAttack, Sound::SeDefaultPointed}));
    EXPECT_FALSE(sounds.AllDucked());
}

TEST_F(ScreenKitTest, ARenderIsSavedUnderTheBuildFolder)
{
    // The 40×30 scene has a white bar from (10,10) to (30,20). Pixel (20,15) lies inside the bar
    // and (2,2) outside it, where the render must show MainBackgroundColor.
    QGraphicsScene scene(0, 0, 40, 30);
    scene.addRect(10, 10, 20, 10, QPen(Qt::NoPen), QBrush(Qt::white));
    // SaveScreenRender returns an empty path when the save fails. On success the path lies under
    // ScreenRenderFolder.
    const QString path = SaveScreenRender(scene, QStringLiteral("kit/white-bar"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.startsWith(ScreenRenderFolder()));
    const QImage saved(path);
    ASSERT_EQ(saved.size(), QSize(40, 30));
    EXPECT_EQ(saved.pixelColor(20, 15), QColor(Qt::white));
    EXPECT_EQ(saved.pixelColor(2, 2), MainBackgroundColor);
}

// A render the disk has no room for is not saved, and the one saved before
// under its name stays whole.
TEST_F(ScreenKitTest, ARenderTheDiskCannotHoldLeavesTheEarlierOne)
{
    QGraphicsScene scene(0, 0, 40, 30);
    const QString name = QStringLiteral("kit/full-disk");
    // A first save of the empty scene makes the earlier file. Its bytes are kept to compare after
    // the failed save.
    const QString path = SaveScreenRender(scene, name);
    ASSERT_FALSE(path.isEmpty());
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    const QByteArray bytes = earlier.readAll();
    earlier.close();

    scene.addRect(10, 10, 20, 10, QPen(Qt::NoPen), QBrush(Qt::white));
    // The fault hook fails only the write step, with ENOSPC, and passes every other step with 0.
    // It is cleared right after the save so later saves run normally.
    SetFileSaveFault([](FileSaveStep step, std::size_t) { return step == FileSaveStep::Write ? ENOSPC : 0; });
    const QString failed = SaveScreenRender(scene, name);
    SetFileSaveFault({});
    EXPECT_TRUE(failed.isEmpty());
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), bytes);
}

TEST_F(ScreenKitTest, OffscreenRunsKeepOpenGLOff)
{
    EXPECT_FALSE(CSystemConfig::GetInstance().OpenGL);
}

// A map is shown only when each side is between 3 and 9. {2,5} is too narrow, {5,10} too tall and
// {0,0} empty.
TEST(MapSizeTest, OnlyThreeToNineEachWayIsShown)
{
    EXPECT_TRUE(IsShownMapSize({3, 3}));
    EXPECT_TRUE(IsShownMapSize({9, 5}));
    EXPECT_TRUE(IsShownMapSize({9, 9}));
    EXPECT_FALSE(IsShownMapSize({2, 5}));
    EXPECT_FALSE(IsShownMapSize({5, 10}));
    EXPECT_FALSE(IsShownMapSize({0, 0}));
}

} // namespace
