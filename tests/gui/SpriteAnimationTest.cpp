/*
 * Checks frame stepping, finishing, looping, validity, parenting and cloning of a sprite animation
 * cut from a horizontal sheet of frames. Most tests give an interval of an hour and step frames by
 * hand, by invoking the ChangeNextFrame slot by name, so the timer never fires during the checks.
 * One test lets the timer run to its end. The fixture's Count records every code emitted with
 * Finished, and Settle runs pending events before those codes are read.
 */
#include "gui/SpriteAnimation.h"
#include "tests/gui/QtTestSupport.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <memory>

using namespace Marevane;
using Testing::Settle;
using Testing::WaitUntil;

namespace {

// Frame i of the test sheet is filled with colour i.
const QColor FrameColours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};

// Five 10 x 8 frames of solid colours, side by side.
QPixmap FiveFrameSheet()
{
    // 50 pixels wide is five frames of 10 pixels each, at a height of 8.
    QImage sheet(50, 8, QImage::Format_ARGB32);
    QPainter painter(&sheet);
    for (int i = 0; i < 5; ++i) painter.fillRect(i * 10, 0, 10, 8, FrameColours[i]);
    painter.end();
    return QPixmap::fromImage(sheet);
}

// The frame the item shows, as an index into the colours.
int ShownFrame(const CSpriteAnimation& sprite)
{
    const QImage shown = sprite.GetItem()->pixmap().toImage();
    if (shown.isNull()) return -1;
    for (int i = 0; i < 5; ++i) {
        // Pixel (5, 4) lies inside any 10 x 8 frame. A shown frame is matched by its colour: -1
        // means no pixmap, and -2 means a colour outside the sheet.
        if (shown.pixelColor(5, 4) == FrameColours[i]) return i;
    }
    return -2;
}

void Step(CSpriteAnimation& sprite)
{
    // The call is made by name, so it needs ChangeNextFrame to be a slot or invokable; the
    // assertion fails if it is not found.
    ASSERT_TRUE(QMetaObject::invokeMethod(&sprite, "ChangeNextFrame"));
}

class SpriteAnimationTest : public Testing::ShellTest {
  protected:
    void Count(CSpriteAnimation& sprite)
    {
        // Each emitted code is appended in order, so a second report would show up as a second
        // element.
        QObject::connect(&sprite, &CAnimation::Finished, [this](MessageCode code) { codes.push_back(code); });
    }
    std::vector<MessageCode> codes;
};

TEST_F(SpriteAnimationTest, FiveFramesShowInOrderThenItReportsOnce)
{
    // An interval the test never reaches: the steps are made by hand.
    CSpriteAnimation sprite(FiveFrameSheet(), 10, 3600000, 57);
    // Frames 0 to 4 show in order over four steps. The fifth step goes past the last frame: the
    // animation stops, hides its item, resets the index to 0 and reports 57 once, after Settle.
    Count(sprite);
    EXPECT_EQ(sprite.GetFrameCount(), 5);
    EXPECT_FALSE(sprite.GetItem()->isVisible());
    sprite.Start();
    ASSERT_TRUE(sprite.IsRunning());
    EXPECT_TRUE(sprite.GetItem()->isVisible());
    std::vector<int> shown{ShownFrame(sprite)};
    for (int i = 0; i < 4; ++i) {
        Step(sprite);
        shown.push_back(ShownFrame(sprite));
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(codes.empty());
    Step(sprite);
    EXPECT_FALSE(sprite.IsRunning());
    EXPECT_FALSE(sprite.GetItem()->isVisible());
    EXPECT_EQ(sprite.GetFrameIndex(), 0);
    Settle();
    EXPECT_EQ(codes, std::vector<MessageCode>{57});
}

TEST_F(SpriteAnimationTest, RunOnItsTimerItFinishesOnce)
{
    // A 60 ms interval makes the real timer reach the end quickly. Both the Finished code and
    // QAbstractAnimation's finished signal are expected exactly once.
    CSpriteAnimation sprite(FiveFrameSheet(), 10, 60, 12);
    Count(sprite);
    int finished = 0;
    QObject::connect(&sprite, &QAbstractAnimation::finished, [&finished] { ++finished; });
    sprite.Start();
    ASSERT_TRUE(WaitUntil([&] { return !sprite.IsRunning(); }));
    Settle();
    EXPECT_EQ(codes, std::vector<MessageCode>{12});
    EXPECT_EQ(finished, 1);
}

TEST_F(SpriteAnimationTest, ALoopRunsUntilStopped)
{
    // With looping on, the step after frame 4 shows frame 0 again and nothing is reported. Only
    // Stop reports the code and hides the item.
    CSpriteAnimation sprite(FiveFrameSheet(), 10, 3600000, 4);
    sprite.SetLoop(true);
    Count(sprite);
    sprite.Start();
    std::vector<int> shown;
    for (int i = 0; i < 7; ++i) {
        Step(sprite);
        shown.push_back(ShownFrame(sprite));
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 0, 1, 2}));
    EXPECT_TRUE(sprite.IsRunning());
    EXPECT_TRUE(codes.empty());
    sprite.Stop();
    Settle();
    EXPECT_EQ(codes, std::vector<MessageCode>{4});
    EXPECT_FALSE(sprite.GetItem()->isVisible());
}

TEST_F(SpriteAnimationTest, WithAnimationsOffItStopsAsItStartsAndReportsOnce)
{
    // With animations turned off in the shared configuration, Start ends at once, hidden, and
    // still reports its code.
    CSystemConfig::GetInstance().Animation = false;
    CSpriteAnimation sprite(FiveFrameSheet(), 10, 33, 8);
    Count(sprite);
    sprite.Start();
    EXPECT_FALSE(sprite.IsRunning());
    EXPECT_FALSE(sprite.GetItem()->isVisible());
    Settle();
    EXPECT_EQ(codes, std::vector<MessageCode>{8});
}

TEST_F(SpriteAnimationTest, ASheetWithoutAWholeFrameIsInvalidAndReportsAtOnce)
{
    // Each row breaks one requirement: a frame wider than the 50-pixel sheet, a zero width, a zero
    // interval or an empty sheet. The report is checked without Settle, so Start must emit it at
    // once.
    const struct {
        const char* name;
        QPixmap sheet;
        int width;
        int interval;
    } table[] = {
        {"frame wider than the sheet", FiveFrameSheet(), 60, 33},
        {"no frame width", FiveFrameSheet(), 0, 33},
        {"no interval", FiveFrameSheet(), 10, 0},
        {"no sheet", QPixmap(), 10, 33},
    };
    for (const auto& row : table) {
        CSpriteAnimation sprite(row.sheet, row.width, row.interval, 6);
        std::vector<MessageCode> reported;
        QObject::connect(&sprite, &CAnimation::Finished,
                         [&reported](MessageCode code) { reported.push_back(code); });
        EXPECT_FALSE(sprite.IsValid()) << row.name;
        sprite.Start();
        EXPECT_FALSE(sprite.IsRunning()) << row.name;
        EXPECT_EQ(reported, std::vector<MessageCode>{6}) << row.name;
    }
}

TEST_F(SpriteAnimationTest, AttachedItIsCentredOnItsTargetAndTheTargetOwnsIt)
{
    auto* target = new QGraphicsPixmapItem(QPixmap(32, 32));
    CSpriteAnimation sprite(FiveFrameSheet(), 10, 33);
    sprite.AttachTo(target);
    EXPECT_EQ(sprite.GetItem()->parentItem(), target);
    EXPECT_EQ(sprite.GetOffset(), QPoint(11, 12)); // (32 - 10) / 2, (32 - 8) / 2
    // Detach clears the parent; the item is attached again so the target's deletion also covers
    // it.
    sprite.Detach();
    EXPECT_EQ(sprite.GetItem()->parentItem(), nullptr);
    sprite.AttachTo(target);
    delete target; // takes the frame item along
}

// The frame item must not be deleted twice. If the scene goes first, GetItem becomes null, and
// Start makes a new item that belongs to no scene. If the sprite goes first, its item leaves the
// scene.
TEST_F(SpriteAnimationTest, AFrameItemGivenToASceneHasOneOwnerWhicheverGoesFirst)
{
    for (const bool isSceneFirst : {true, false}) {
        SCOPED_TRACE(isSceneFirst);
        auto scene = std::make_unique<QGraphicsScene>();
        auto sprite = std::make_unique<CSpriteAnimation>(FiveFrameSheet(), 10, 33);
        scene->addItem(sprite->GetItem());
        if (isSceneFirst) {
            scene.reset();
            EXPECT_EQ(sprite->GetItem(), nullptr);
            sprite->Start(); // a new frame item, on no scene
            sprite->Stop();
            sprite.reset();
        } else {
            sprite.reset();
            EXPECT_TRUE(scene->items().isEmpty());
            scene.reset();
        }
    }
}

TEST_F(SpriteAnimationTest, ACloneSharesSheetFramesLoopAndOffset)
{
    QObject owner;
    // The owner is passed as the QObject parent; the clone is expected to get the same parent.
    CSpriteAnimation sprite(FiveFrameSheet(), 10, 33, 0, &owner);
    sprite.SetLoop(true);
    sprite.SetOffset(QPoint(3, -2));
    CSpriteAnimation* copy = sprite.Clone();
    EXPECT_EQ(copy->parent(), &owner);
    EXPECT_TRUE(copy->IsValid());
    EXPECT_EQ(copy->GetFrameCount(), 5);
    EXPECT_EQ(copy->GetInterval(), 33);
    EXPECT_TRUE(copy->IsLoop());
    EXPECT_EQ(copy->GetOffset(), QPoint(3, -2));
    // The clone shows frame 0 before it starts, and it has its own frame item rather than sharing
    // the original's.
    EXPECT_EQ(ShownFrame(*copy), 0);
    EXPECT_NE(copy->GetItem(), sprite.GetItem());
}

} // namespace
