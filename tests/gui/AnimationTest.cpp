/*
 * Tests how CAnimation and CFadingAnimation start, stop and report. Each test drives a small
 * animation on one text item and counts two signals through Reports: the Finished code and Qt's
 * own finished. The fixture resets the settings before and after each test, so a test that turns
 * Animation off does not affect the next one. Waiting runs the real event loop, so each run takes
 * its real time. Settle is called before checking deferred deletes or late reports.
 */
#include "gui/Animation.h"
#include "gui/FadingAnimation.h"
#include "gui/ScreenTiming.h"
#include "model/BattleCodes.h"
#include "tests/gui/QtTestSupport.h"

#include <QGraphicsTextItem>
#include <QPointer>

#include <memory>
#include <new>

using namespace Marevane;
using Testing::Settle;
using Testing::WaitUntil;

namespace {

// Fades its item out over a short run.
class COpacityDrop : public CAnimation {
  public:
    COpacityDrop(QObject* item, MessageCode code) : CAnimation(item, code) {}
    using CAnimation::SetTarget;
    // Valid only while it has a target; the animation made on nullptr further down reports at once
    // instead of running.
    bool IsValid() const override { return GetTarget() != nullptr; }
    // Runs opacity from 1 to 0 over ScreenTiming::Scaled(2000), so the tests can see it still
    // running right after Start and can stop it midway.
    void Init() override
    {
        setTargetObject(GetTarget());
        setPropertyName("opacity");
        setDuration(ScreenTiming::Scaled(2000));
        setStartValue(1.0);
        setEndValue(0.0);
    }
};

// Counts what an animation reports.
struct Reports {
    // Connects both signals, so a test can tell the code report apart from Qt's finished; a
    // doubled or missing report shows up as a count other than one.
    explicit Reports(CAnimation* animation)
    {
        QObject::connect(animation, &CAnimation::Finished,
                         [this](MessageCode code) { codes.push_back(code); });
        QObject::connect(animation, &QAbstractAnimation::finished, [this] { ++finished; });
    }
    std::vector<MessageCode> codes;
    int finished = 0;
};

class AnimationTest : public Testing::ShellTest {
  protected:
    QGraphicsTextItem item;
};

TEST_F(AnimationTest, WithAnimationsOffStartReportsAtOnceAndNothingMoves)
{
    // With Animation off, Start must finish synchronously. The reports are checked before any
    // event is handled, and the item's opacity must stay at its start value of 1.0.
    CSystemConfig::GetInstance().Animation = false;
    COpacityDrop animation(&item, 57);
    Reports reports(&animation);
    animation.Start();
    EXPECT_EQ(reports.codes, std::vector<MessageCode>{57}); // before any event is handled
    EXPECT_EQ(reports.finished, 1);
    EXPECT_FALSE(animation.IsRunning());
    Settle();
    EXPECT_EQ(reports.codes.size(), 1u);
    EXPECT_DOUBLE_EQ(item.opacity(), 1.0);
}

TEST_F(AnimationTest, WithAnimationsOffStartOnceStillDeletesTheAnimation)
{
    CSystemConfig::GetInstance().Animation = false;
    // Made with new because StartOnce deletes the animation after it finishes; the QPointer turns
    // null once that deferred deletion has run, which only happens after Settle.
    QPointer<COpacityDrop> animation = new COpacityDrop(&item, 3);
    int reports = 0;
    QObject::connect(animation, &CAnimation::Finished, [&reports] { ++reports; });
    animation->StartOnce();
    EXPECT_EQ(reports, 1);
    Settle();
    EXPECT_TRUE(animation.isNull());
}

TEST_F(AnimationTest, AnAnimationWithNothingToMoveReportsAtOnce)
{
    COpacityDrop animation(nullptr, 9);
    Reports reports(&animation);
    animation.Start();
    EXPECT_EQ(reports.codes, std::vector<MessageCode>{9});
}

TEST_F(AnimationTest, StartWhileRunningDoesNothingAndTheEndReportsOnce)
{
    COpacityDrop animation(&item, 5);
    Reports reports(&animation);
    animation.Start();
    ASSERT_TRUE(animation.IsRunning());
    // Both the second Start and the StartOnce are expected to be ignored while the run lasts: one
    // code and one finished after the end show that neither restarted the run nor doubled the
    // report.
    animation.Start();
    animation.StartOnce();
    EXPECT_TRUE(reports.codes.empty());
    ASSERT_TRUE(WaitUntil([&] { return !reports.codes.empty(); }));
    Settle();
    EXPECT_EQ(reports.codes, std::vector<MessageCode>{5});
    EXPECT_EQ(reports.finished, 1);
    EXPECT_DOUBLE_EQ(item.opacity(), 0.0);
}

TEST_F(AnimationTest, StoppingMidwayReportsOnce)
{
    COpacityDrop animation(&item, 7);
    Reports reports(&animation);
    animation.Start();
    animation.Stop();
    // A second Stop on an animation that has already stopped must not report again.
    animation.Stop();
    EXPECT_EQ(reports.codes, std::vector<MessageCode>{7});
    EXPECT_EQ(reports.finished, 1);
    Settle();
    EXPECT_EQ(reports.codes.size(), 1u);
}

TEST_F(AnimationTest, FadingAShownItemOutReachesZeroOnce)
{
    item.setOpacity(1.0);
    // Created with new because StartOnce deletes it after it reports; the QPointer checked at the
    // end shows that deletion.
    QPointer<CFadingAnimation> fading = new CFadingAnimation(&item);
    EXPECT_FALSE(fading->IsFadeIn());
    EXPECT_EQ(fading->GetFadeDuration(), 1500);
    fading->SetCode(BattleCode::TurnEnds);
    Reports reports(fading);
    std::vector<double> seen;
    // Every opacity change is recorded, so the test can check that the fade passed through several
    // values and hit 0.0 exactly once.
    QObject::connect(&item, &QGraphicsObject::opacityChanged, [&] { seen.push_back(item.opacity()); });
    fading->StartOnce();
    ASSERT_TRUE(WaitUntil([&] { return !reports.codes.empty(); }));
    EXPECT_DOUBLE_EQ(item.opacity(), 0.0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 0.0), 1);
    EXPECT_GT(seen.size(), 1u); // it went down step by step
    Settle();
    EXPECT_EQ(reports.codes, std::vector<MessageCode>{BattleCode::TurnEnds});
    EXPECT_TRUE(fading.isNull());
}

TEST_F(AnimationTest, FadingAHiddenItemInStartsFromZero)
{
    item.setOpacity(1.0);
    // A hidden item turns the fade into a fade-in. Start shows the item and begins near 0 whatever
    // opacity it had before, and the run ends at 1.0.
    item.hide();
    CFadingAnimation fading(&item);
    EXPECT_TRUE(fading.IsFadeIn());
    fading.Start();
    EXPECT_TRUE(item.isVisible());
    EXPECT_LT(item.opacity(), 0.5);
    ASSERT_TRUE(WaitUntil([&] { return !fading.IsRunning(); }));
    EXPECT_DOUBLE_EQ(item.opacity(), 1.0);
}

TEST_F(AnimationTest, AFadeRunsItsWholeTimeWhateverTheAnimationSetting)
{
    // Unlike the plain animation in the first test, a fade with Animation off still runs its whole
    // time and reports only at its end.
    for (const bool isOn : {true, false}) {
        SCOPED_TRACE(isOn);
        CSystemConfig::GetInstance().Animation = isOn;
        item.setOpacity(1.0);
        item.show();
        CFadingAnimation fading(&item);
        Reports reports(&fading);
        fading.Start();
        EXPECT_TRUE(fading.IsRunning());
        EXPECT_GT(item.opacity(), 0.5);
        EXPECT_TRUE(reports.codes.empty());
        ASSERT_TRUE(WaitUntil([&] { return !reports.codes.empty(); }));
        EXPECT_DOUBLE_EQ(item.opacity(), 0.0);
        EXPECT_EQ(reports.finished, 1);
    }
}

TEST_F(AnimationTest, FadingForgetsAnItemThatDied)
{
    auto doomed = std::make_unique<QGraphicsTextItem>();
    CFadingAnimation fading(doomed.get());
    // The item is destroyed before Start. The fade must notice that it is gone, drop it and report
    // at once.
    doomed.reset();
    EXPECT_FALSE(fading.IsValid());
    EXPECT_EQ(fading.GetItem(), nullptr);
    Reports reports(&fading);
    fading.Start();
    EXPECT_EQ(reports.codes.size(), 1u);
}

TEST_F(AnimationTest, AFadeWhoseItemDiedIsNotStoppedByTheNextItemAtThatAddress)
{
    // Two items, one after the other, at the same address.
    alignas(QGraphicsTextItem) unsigned char place[sizeof(QGraphicsTextItem)];
    // Placement new into one buffer lets two items share an address; each item is destroyed by
    // hand, because the buffer is no owner that would delete it.
    auto* first = new (place) QGraphicsTextItem;
    COpacityDrop fade(first, 0);
    fade.Start();
    ASSERT_TRUE(fade.IsRunning());
    // Destroying the item mid-run must end the fade on its own.
    first->~QGraphicsTextItem();
    ASSERT_TRUE(WaitUntil([&fade] { return !fade.IsRunning(); }));
    // The fade moves on to another item; a new item where the first was
    // starts a fade of its own, which must leave the first fade running.
    fade.SetTarget(&item);
    fade.Start();
    // The second item takes the first one's address. Starting a fade on it must not be taken as
    // the first item again and stop fade, which now runs on item.
    auto* second = new (place) QGraphicsTextItem;
    {
        COpacityDrop next(second, 0);
        next.Start();
        EXPECT_TRUE(next.IsRunning());
        EXPECT_TRUE(fade.IsRunning());
    }
    // Destroyed by hand after next has left its scope, since placement new has no matching delete.
    second->~QGraphicsTextItem();
}

// Records its preparation hooks.
class CRecordingEffect : public CEffectAnimation {
  public:
    // The code 57 goes to the base directly, and the target is set afterwards through SetTarget.
    explicit CRecordingEffect(QObject* item) : CEffectAnimation(57) { SetTarget(item); }
    QGraphicsItem* GetEffectItem() const override { return nullptr; }
    bool IsValid() const override { return true; }
    void Init() override
    {
        setTargetObject(GetTarget());
        setPropertyName("opacity");
        setDuration(ScreenTiming::Scaled(400));
        setEndValue(0.0);
    }
    // Each hook appends its name, so the test can check both the order and the count of calls.
    void PrepareBeforeRunning() override { hooks.push_back("running"); }
    void PrepareBeforeStopping() override { hooks.push_back("stopping"); }
    std::vector<std::string> hooks;
};

TEST_F(AnimationTest, AnEffectPreparesOnEnteringAndLeavingTheRun)
{
    CRecordingEffect effect(&item);
    Reports reports(&effect);
    effect.Start();
    // The running hook has fired inside Start, before any event is handled; the stopping hook
    // comes only when the run ends.
    EXPECT_EQ(effect.hooks, std::vector<std::string>{"running"});
    ASSERT_TRUE(WaitUntil([&] { return !reports.codes.empty(); }));
    EXPECT_EQ(effect.hooks, (std::vector<std::string>{"running", "stopping"}));
    EXPECT_EQ(reports.codes, std::vector<MessageCode>{57});
}

} // namespace
