// The question at the end of a turn: who is asked, how long it waits, and
// that it ends the turn once, by Return or by itself.
#include "tests/screens/command/MapInputFixture.h"

#include "model/Timer.h"
#include "model/Unit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

struct PromptCase {
    const char* name;
    std::uint32_t firstType;  // the local player's side
    std::uint32_t secondType; // the other side
    bool isSecondsTurn;
    bool isSecondOnClient;
    bool isDeathMatch;
    // What is shown: the seconds counted down, or no prompt (-1); then
    // whether the turn ends by itself and after how long (ms of play).
    int seconds;
    bool endsTurn;
    int endsAfter;
};

void PrintTo(const PromptCase& c, std::ostream* out)
{
    *out << c.name;
}

class TurnEndPromptTest : public MapInputTest, public ::testing::WithParamInterface<PromptCase> {
  protected:
    void Prepare(const PromptCase& c)
    {
        Build(3, 3);
        world->PutShip(0, ShipTypeBattleship, 1, 1);
        world->PutShip(1, ShipTypeBattleship, 3, 3);
        world->Side(0)->SetUnitType(c.firstType);
        world->Side(1)->SetUnitType(c.secondType);
        if (c.isSecondOnClient) {
            UnitProfile profile = world->Side(1)->GetProfile();
            profile.OriginFlag = HostClient;
            world->Side(1)->SetProfile(profile);
        }
        Start();
        if (c.isSecondsTurn) turns.SetCurrent(world->Side(1)->GetId());
        scene->ResetInputForBattle(c.isDeathMatch);
    }
};

TEST_P(TurnEndPromptTest, WhoIsAskedAndWhenTheTurnEnds)
{
    const PromptCase& c = GetParam();
    Prepare(c);
    SignalSpy notified(scene.get(), &CGameScene::Notified);
    QElapsedTimer clock;
    clock.start();
    scene->ConfirmTurnEnd();

    if (c.seconds >= 0) {
        ASSERT_TRUE(scene->GetActionConfirmation()->isVisible());
        EXPECT_EQ(scene->GetActionConfirmation()->GetRows().value(0)->text(), "End Turn");
        EXPECT_EQ(Notice(),
                  QStringLiteral("Press \"End Turn\" or Enter key, then your turn ends.\n(it ends after "
                                 "%1 automatically)")
                      .arg(c.seconds));
        SaveScreenRender(*scene, QStringLiteral("command/prompt-%1").arg(c.name));
    } else {
        EXPECT_FALSE(scene->GetActionConfirmation()->isVisible());
    }
    if (!c.endsTurn) {
        ASSERT_TRUE(WaitUntilTimersIdle(scene.get()));
        EXPECT_TRUE(notified.isEmpty());
        return;
    }
    ASSERT_TRUE(WaitUntil([&] { return !notified.isEmpty(); }, ScaledMs(c.endsAfter) + 3000));
    // Qt's coarse timers may fire up to a twentieth early.
    EXPECT_GE(clock.elapsed(), ScaledMs(c.endsAfter) * 9 / 10);
    EXPECT_EQ(notified.value(0).value(0).toUInt(), 69u);
    EXPECT_FALSE(scene->GetActionConfirmation()->isVisible());
    ASSERT_TRUE(WaitUntilTimersIdle(scene.get()));
    EXPECT_EQ(notified.size(), 1);
    EXPECT_EQ(sounds.Count(Sound::SeTitleSelected), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, TurnEndPromptTest,
    ::testing::Values(PromptCase{"manual", UnitManual, UnitManual, false, false, false, 10, true, 10000},
                      PromptCase{"deathmatch", UnitManual, UnitManual, false, false, true, 5, true, 5000},
                      PromptCase{"computers", UnitAuto, UnitAuto, false, false, false, 20, true, 20000},
                      PromptCase{"computer-beside-human", UnitManual, UnitAuto, true, false, false, -1, true,
                                 2000},
                      PromptCase{"client-side", UnitManual, UnitManual, true, true, false, -1, false, 0}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

// Holds back a timer's ticks while it lives (the timer stays active and
// ticks again once let go): what the timer would do waits for the test's
// step, however long a busy machine keeps the test from it.
class TimerHold : public QObject {
  public:
    explicit TimerHold(QTimer* timer) : m_timer(timer) { timer->installEventFilter(this); }
    ~TimerHold() override
    {
        if (m_timer != nullptr) m_timer->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Timer; }

  private:
    QPointer<QTimer> m_timer;
};

class TurnEndTest : public TurnEndPromptTest {
  protected:
    // The countdown of the question, and its end (the one-shot of its two
    // timers).
    CScheduledExecution* Countdown() const
    {
        return scene->findChild<CScheduledExecution*>(QString(), Qt::FindDirectChildrenOnly);
    }
    QTimer* CountdownEnd() const
    {
        const QList<QTimer*> timers = Countdown()->findChildren<QTimer*>();
        const auto end =
            std::find_if(timers.begin(), timers.end(), [](QTimer* timer) { return timer->isSingleShot(); });
        return end != timers.end() ? *end : nullptr;
    }
    // A left click of the player's mouse on the item, through the view.
    void ClickThroughView(const QGraphicsItem* item)
    {
        view->show();
        const QPoint at = view->mapFromScene(item->sceneBoundingRect().center());
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &event);
        }
    }
    // Answers No the way the row names.
    void AnswerNo(const std::string& how)
    {
        CConfirmationItem* question = scene->GetActionConfirmation();
        ASSERT_TRUE(question->isVisible());
        if (how == "click") {
            ClickThroughView(question->GetCancelRow());
        } else if (how == "Down Return") {
            Key(Qt::Key_Down);
            Key(Qt::Key_Return);
        } else {
            Key(Qt::Key_Escape);
        }
    }
};

TEST_F(TurnEndTest, ReturnEndsTheTurnOnceAndAtOnce)
{
    Prepare(PromptCase{"manual", UnitManual, UnitManual, false, false, false, 10, true, 10000});
    SignalSpy notified(scene.get(), &CGameScene::Notified);
    scene->ConfirmTurnEnd();
    Key(Qt::Key_Return);
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(notified.value(0).value(0).toUInt(), 69u);
    EXPECT_FALSE(scene->GetActionConfirmation()->isVisible());
    ASSERT_TRUE(WaitUntilTimersIdle(scene.get()));
    EXPECT_EQ(notified.size(), 1);
}

// A player who clicked elsewhere while the prompt counts down still ends
// the turn with Enter: each refresh gives the map's view the focus again.
TEST_F(TurnEndTest, EachRefreshGivesTheMapTheFocusAgain)
{
    Prepare(PromptCase{"manual", UnitManual, UnitManual, false, false, false, 10, true, 10000});
    view->show();
    QApplication::setActiveWindow(view.get());
    scene->ConfirmTurnEnd();
    ASSERT_TRUE(scene->GetActionConfirmation()->isVisible());
    // The countdown's end waits for the test's Enter: a busy machine may
    // take the whole countdown to bring two refreshes.
    QTimer* end = CountdownEnd();
    ASSERT_NE(end, nullptr);
    TimerHold hold(end);
    for (int refresh = 0; refresh < 2; ++refresh) {
        view->clearFocus();
        ASSERT_FALSE(view->hasFocus());
        ASSERT_TRUE(WaitUntil([this] { return view->hasFocus(); }, ScaledMs(500) + 2000)) << refresh;
    }
    SignalSpy notified(scene.get(), &CGameScene::Notified);
    ASSERT_EQ(QApplication::focusWidget(), view.get());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &press);
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(notified.value(0).value(0).toUInt(), 69u);
}

TEST_F(TurnEndTest, ADeathMatchReplayedKeepsFiveSeconds)
{
    Prepare(PromptCase{"deathmatch", UnitManual, UnitManual, false, false, true, 5, true, 5000});
    for (int battle = 0; battle < 3; ++battle) {
        scene->ResetInputForBattle(true);
        EXPECT_EQ(scene->GetTurnEndPromptTime(), 5000);
    }
    scene->ResetInputForBattle(false);
    EXPECT_EQ(scene->GetTurnEndPromptTime(), 10000);
}

TEST_F(TurnEndTest, StoppingTheBattleCancelsAPendingPrompt)
{
    Prepare(PromptCase{"manual", UnitManual, UnitManual, false, false, false, 10, true, 10000});
    SignalSpy notified(scene.get(), &CGameScene::Notified);
    scene->ConfirmTurnEnd();
    scene->ResetInputForBattle(false);
    ASSERT_TRUE(WaitUntilTimersIdle(scene.get()));
    EXPECT_TRUE(notified.isEmpty());
}

TEST_F(TurnEndTest, NoPutsTheQuestionAwayAndTheCountdownStillEndsTheTurn)
{
    for (const std::string how : {"click", "Down Return", "Escape"}) {
        SCOPED_TRACE(how);
        Prepare(PromptCase{"manual", UnitManual, UnitManual, false, false, false, 10, true, 10000});
        SignalSpy notified(scene.get(), &CGameScene::Notified);
        scene->ConfirmTurnEnd();
        AnswerNo(how);
        EXPECT_FALSE(scene->GetActionConfirmation()->isVisible());
        EXPECT_TRUE(notified.isEmpty());
        // Every refresh of the countdown after the No, as it comes (a poll of
        // a busy machine can miss them all): the seconds it shows, and
        // whether the question came back with it.
        CScheduledExecution* countdown = Countdown();
        ASSERT_NE(countdown, nullptr);
        std::vector<int> secondsShown;
        bool isAskedAgain = false;
        QObject watch;
        QObject::connect(countdown, &CScheduledExecution::Counted, &watch, [&] {
            const QRegularExpressionMatch left =
                QRegularExpression(QStringLiteral("after (\\d+) ")).match(Notice());
            secondsShown.push_back(left.hasMatch() ? left.captured(1).toInt() : -1);
            isAskedAgain = isAskedAgain || scene->GetActionConfirmation()->isVisible();
        });
        ASSERT_TRUE(WaitUntil([&] { return !notified.isEmpty(); }, ScaledMs(10000) + 3000))
            << "end pending " << countdown->IsStopPending() << ", counting " << countdown->IsCounting()
            << ", " << secondsShown.size() << " refreshes";
        EXPECT_EQ(notified.value(0).value(0).toUInt(), 69u);
        // Its first refresh is due long before its end, so one came at least.
        ASSERT_FALSE(secondsShown.empty());
        EXPECT_FALSE(isAskedAgain);
        EXPECT_GE(*std::min_element(secondsShown.begin(), secondsShown.end()), 0);
        EXPECT_LE(secondsShown.front(), 10);
        EXPECT_TRUE(std::is_sorted(secondsShown.rbegin(), secondsShown.rend()));
        scene->ResetInputForBattle(false);
    }
}

TEST_F(TurnEndTest, NoOnTheStartQuestionAsksAgainWithoutTellingItTwice)
{
    Prepare(PromptCase{"manual", UnitManual, UnitManual, false, false, false, 10, true, 10000});
    SignalSpy told(scene.get(), &CGameMapScene::MessageSent);
    SignalSpy notified(scene.get(), &CGameScene::Notified);
    scene->ConfirmBattleStart();
    ASSERT_EQ(told.size(), 1);
    for (const std::string how : {"click", "Down Return", "Escape"}) {
        SCOPED_TRACE(how);
        AnswerNo(how);
        EXPECT_TRUE(scene->GetActionConfirmation()->isVisible());
        EXPECT_EQ(scene->GetActionConfirmation()->GetRows().value(0)->text(), "Start Battle");
    }
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(notified.isEmpty());
    Key(Qt::Key_Return);
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(notified.value(0).value(0).toUInt(), 68u);
}

} // namespace
