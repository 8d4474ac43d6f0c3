/*
 * Drives the CSequenceManager singleton through pushes, returns, moves, replacements, overlays and
 * pops, and checks the resulting stack, the current sequence and the order of its signals. The
 * fixture connects the manager's NewSequenceSet and SequenceChanged signals and its fade's
 * Finished signal to log, so a test can compare the exact order of events; Build gives a known
 * stack with an empty log. Changes run behind a fade, so tests wait with Idle before reading
 * state. Sequences are watched through QPointer because dropped ones are deleted later. TearDown
 * calls Shutdown so the next test gets a fresh instance.
 */
#include "app/SequenceManager.h"

#include "gui/ScreenFadeAnimation.h"
#include "tests/app/TestSequence.h"
#include "tests/gui/QtTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStackedLayout>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

using namespace Marevane;
using Testing::CTestSequence;
using Testing::Settle;
using Testing::WaitUntil;

namespace {

class SequenceManagerTest : public Testing::ShellTest {
  protected:
    // The container is given a fixed 720 by 600 size and shown, so the visibility and focus checks
    // have a shown window to work on.
    void SetUp() override
    {
        ShellTest::SetUp();
        manager = CSequenceManager::GetInstance();
        manager->GetContainer()->resize(720, 600);
        manager->GetContainer()->show();
        // Each log line names the sequence current when the signal fires; fade lines carry the
        // MessageCode passed to Finished, and each change below logs two of them.
        QObject::connect(manager, &CSequenceManager::NewSequenceSet,
                         [this] { log.push_back("new " + Current()); });
        QObject::connect(manager, &CSequenceManager::SequenceChanged,
                         [this] { log.push_back("changed " + Current()); });
        QObject::connect(manager->GetFade(), &CAnimation::Finished,
                         [this](MessageCode code) { log.push_back("fade " + std::to_string(code)); });
    }
    void TearDown() override
    {
        // Shutdown deletes the singleton's sequences and container, so the next GetInstance starts
        // from an empty stack.
        CSequenceManager::Shutdown();
        ShellTest::TearDown();
    }

    // made only watches: once the manager takes a sequence it deletes it itself, so a test deletes
    // only those the manager refused, as ABadIndexThrowsAndChangesNothing does.
    CTestSequence* Make(const std::string& name)
    {
        auto* sequence = new CTestSequence(name);
        made.emplace_back(sequence);
        return sequence;
    }

    // Waits for every change asked for to be done.
    ::testing::AssertionResult Idle()
    {
        // Settling can start a deferred change, so after the first wait the events are processed
        // and, if a change began, it is waited for again.
        if (!WaitUntil([this] { return !manager->IsChanging(); })) return ::testing::AssertionFailure();
        Settle();
        if (manager->IsChanging() && !WaitUntil([this] { return !manager->IsChanging(); })) {
            return ::testing::AssertionFailure();
        }
        return ::testing::AssertionSuccess();
    }

    // A stack of the named sequences, the last one current, and a clean log.
    void Build(const std::vector<std::string>& names)
    {
        // All pushes are asked at once; each still gets its own fade, so Idle waits for all of
        // them.
        for (const std::string& name : names) manager->Push(Make(name));
        ASSERT_TRUE(Idle());
        ASSERT_EQ(Stack(), names);
        // Clearing the log lets each test compare only the events its own requests cause.
        log.clear();
    }

    std::string Current() const
    {
        // The static_cast holds because every sequence in these tests comes from Make; an empty
        // manager gives none.
        auto* current = static_cast<CTestSequence*>(manager->GetCurrentSequence());
        return current != nullptr ? current->Name() : "none";
    }

    std::vector<std::string> Stack() const
    {
        std::vector<std::string> names;
        // GetMaxIndex counts sequences only, so the fade overlay above them in the layout is never
        // read here.
        for (int i = 0; i <= manager->GetMaxIndex(); ++i) {
            names.push_back(static_cast<CTestSequence*>(manager->GetSequence(i))->Name());
        }
        return names;
    }

    CTestSequence* At(int index) const { return static_cast<CTestSequence*>(manager->GetSequence(index)); }

    CSequenceManager* manager = nullptr;
    std::vector<QPointer<CTestSequence>> made;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;
using Names = std::vector<std::string>;

TEST_F(SequenceManagerTest, TheFirstSequenceReturnedToIsInsertedBehindOneFade)
{
    // With an empty stack the first sequence goes in behind a fade: the index is still -1 right
    // after the call and becomes 0 only once the change is done, and it is logged as a new
    // sequence, not a change.
    manager->ReturnTo(Make("title"));
    EXPECT_TRUE(manager->IsChanging());
    EXPECT_EQ(manager->GetCurrentIndex(), -1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), Names{"title"});
    EXPECT_EQ(manager->GetCurrentIndex(), 0);
    EXPECT_EQ(log, (Log{"new title", "fade 34", "fade 34"}));
    EXPECT_EQ(manager->GetLayout()->currentWidget(), made[0]);
}

TEST_F(SequenceManagerTest, ReturnToAnIndexLeavesThatManySequencesAndDeletesTheRest)
{
    Build({"a", "b", "c", "d"});
    const std::vector<QPointer<CTestSequence>> sequences = made;
    // ReturnTo(1) keeps indices 0 and 1 and drops c and d; the kept sequences are not stopped, and
    // the dropped ones are deleted later, hence the wait.
    manager->ReturnTo(1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Names{"a", "b"}));
    EXPECT_EQ(Current(), "b");
    EXPECT_EQ(log, (Log{"changed b", "fade 35", "fade 35"}));
    EXPECT_EQ(sequences[0]->stops + sequences[1]->stops, 0);
    ASSERT_TRUE(WaitUntil([&] { return sequences[2].isNull() && sequences[3].isNull(); }));
}

TEST_F(SequenceManagerTest, TwoQuickPushesGiveTwoFadesInOrder)
{
    Build({"a"});
    // Two pushes asked before the first fade ends each run in a fade of their own, in the order
    // asked.
    manager->Push(Make("b"));
    manager->Push(Make("c"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Names{"a", "b", "c"}));
    EXPECT_EQ(Current(), "c");
    EXPECT_EQ(log, (Log{"new b", "fade 34", "fade 34", "new c", "fade 34", "fade 34"}));
}

TEST_F(SequenceManagerTest, MoveByAndReturnByStayWithinTheStack)
{
    // Each row starts from a, b, c with b current and checks where a clamped request lands. MoveBy
    // and the MoveTo helpers keep the stack, and ReturnBy with a positive count drops everything
    // above where it lands. ReturnBy(-5) keeps the stack and lands on c.
    const struct {
        const char* name;
        std::function<void(CSequenceManager*)> request;
        Names stack;
        std::string current;
    } table[] = {
        {"MoveBy(5)", [](CSequenceManager* m) { m->MoveBy(5); }, {"a", "b", "c"}, "c"},
        {"MoveBy(-5)", [](CSequenceManager* m) { m->MoveBy(-5); }, {"a", "b", "c"}, "a"},
        {"ReturnBy(5)", [](CSequenceManager* m) { m->ReturnBy(5); }, {"a"}, "a"},
        {"ReturnBy(-5)", [](CSequenceManager* m) { m->ReturnBy(-5); }, {"a", "b", "c"}, "c"},
        {"MoveToFirst", [](CSequenceManager* m) { m->MoveToFirst(); }, {"a", "b", "c"}, "a"},
        {"MoveToLast", [](CSequenceManager* m) { m->MoveToLast(); }, {"a", "b", "c"}, "c"},
        {"ReturnToFirst", [](CSequenceManager* m) { m->ReturnToFirst(); }, {"a"}, "a"},
    };
    for (const auto& row : table) {
        // Clear empties the stack left by the previous row, so Build can check for exactly a, b,
        // c.
        manager->Clear();
        Build({"a", "b", "c"});
        manager->MoveTo(1);
        ASSERT_TRUE(Idle());
        ASSERT_EQ(Current(), "b");
        row.request(manager);
        ASSERT_TRUE(Idle()) << row.name;
        EXPECT_EQ(Stack(), row.stack) << row.name;
        EXPECT_EQ(Current(), row.current) << row.name;
    }
}

TEST_F(SequenceManagerTest, ABadIndexThrowsAndChangesNothing)
{
    // From index 0 of a two-sequence stack: index 2 is the overlay, -1 is below the stack, and
    // going back from 0 has nowhere to go. Each must throw std::invalid_argument with its method's
    // message.
    const char* const moveError = "CSequenceManager::MoveTo(int): index is invalid.";
    const char* const returnError = "CSequenceManager::ReturnTo(int): index is invalid.";
    const struct {
        const char* name;
        std::function<void(CSequenceManager*)> request;
        const char* error;
    } table[] = {
        {"MoveTo(5)", [](CSequenceManager* m) { m->MoveTo(5); }, moveError},
        {"MoveTo(-1)", [](CSequenceManager* m) { m->MoveTo(-1); }, moveError},
        {"MoveTo(2)", [](CSequenceManager* m) { m->MoveTo(2); }, moveError},
        {"MoveToPrev", [](CSequenceManager* m) { m->MoveToPrev(); }, moveError},
        {"ReturnTo(2)", [](CSequenceManager* m) { m->ReturnTo(2); }, returnError},
        {"ReturnTo(-1)", [](CSequenceManager* m) { m->ReturnTo(-1); }, returnError},
        {"ReturnToPrev", [](CSequenceManager* m) { m->ReturnToPrev(); }, returnError},
    };
    Build({"a", "b"});
    manager->MoveTo(0);
    ASSERT_TRUE(Idle());
    log.clear();
    for (const auto& row : table) {
        try {
            row.request(manager);
            ADD_FAILURE() << row.name << " did not throw";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), row.error) << row.name;
        }
        // A rejected request leaves the current index at 0 and starts no fade.
        EXPECT_EQ(manager->GetCurrentIndex(), 0) << row.name;
        EXPECT_FALSE(manager->IsChanging()) << row.name;
    }
    manager->MoveTo(1);
    ASSERT_TRUE(Idle());
    // At the top, MoveToNext has nowhere to go either.
    EXPECT_THROW(manager->MoveToNext(), std::invalid_argument);
    EXPECT_EQ(manager->GetCurrentIndex(), 1);
    // An index beyond one above the top is ignored.
    manager->Insert(7, Make("x"));
    manager->Insert(-1, Make("y"));
    EXPECT_FALSE(manager->IsChanging());
    EXPECT_EQ(Stack(), (Names{"a", "b"}));
    // The manager took neither x nor y, so the test deletes them itself.
    delete made[made.size() - 1].data();
    delete made[made.size() - 2].data();
}

TEST_F(SequenceManagerTest, MovingOnAnEmptyStackThrows)
{
    // With no sequence on the stack even clamped moves have no target, so they throw instead of
    // doing nothing.
    EXPECT_THROW(manager->MoveBy(1), std::invalid_argument);
    EXPECT_THROW(manager->ReturnBy(1), std::invalid_argument);
    EXPECT_THROW(manager->MoveToLast(), std::invalid_argument);
    EXPECT_FALSE(manager->IsChanging());
}

TEST_F(SequenceManagerTest, ReturnToTheFadesOverlayIndexThrows)
{
    Build({"a", "b"});
    manager->MoveTo(0);
    // The layout's third widget is the fade overlay above the two sequences, which is why
    // GetMaxIndex is 1 while the layout counts 3.
    ASSERT_EQ(manager->GetLayout()->count(), 3); // the overlay sits on top
    EXPECT_EQ(manager->GetMaxIndex(), 1);
    EXPECT_EQ(manager->GetSequenceCount(), 2);
    EXPECT_THROW(manager->ReturnTo(2), std::invalid_argument);
    EXPECT_THROW(manager->MoveTo(2), std::invalid_argument);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Names{"a", "b"}));
}

TEST_F(SequenceManagerTest, InsertPutsTheSequenceAtTheIndexAndMakesItCurrent)
{
    Build({"a", "b"});
    // Insert(1) puts m between a and b and makes it current; index 3, one above the top, is
    // accepted too.
    manager->Insert(1, Make("m"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Names{"a", "m", "b"}));
    EXPECT_EQ(Current(), "m");
    manager->Insert(3, Make("top"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Names{"a", "m", "b", "top"}));
    // The previous sequence of the new top is b, now at index 2.
    EXPECT_EQ(manager->GetPrevSequence(), At(2));
}

TEST_F(SequenceManagerTest, ReplaceWithDuringAFadeWaitsForAFadeOfItsOwn)
{
    Build({"a"});
    const QPointer<CTestSequence> b = Make("b");
    // ReplaceWith is asked while b's push fade still runs; when that fade ends, c replaces b in a
    // fade of its own and b is deleted.
    manager->Push(b);
    ASSERT_TRUE(manager->IsChanging());
    manager->ReplaceWith(Make("c"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Names{"a", "c"}));
    EXPECT_EQ(Current(), "c");
    EXPECT_EQ(manager->GetLayout()->currentWidget(), manager->GetCurrentSequence());
    EXPECT_EQ(log, (Log{"new b", "fade 34", "fade 34", "new c", "fade 34", "fade 34"}));
    ASSERT_TRUE(WaitUntil([&] { return b.isNull(); }));
}

TEST_F(SequenceManagerTest, ReplaceWithOnAnEmptyStackPutsTheSequenceFirst)
{
    // With nothing to replace, ReplaceWith puts the sequence at index 0.
    manager->ReplaceWith(Make("only"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), Names{"only"});
    EXPECT_EQ(manager->GetCurrentIndex(), 0);
}

TEST_F(SequenceManagerTest, TwoBackTriggersInOneFadeGoBackOnce)
{
    Build({"title", "menu", "settings"});
    CTestSequence* menu = At(1);
    // The second ReturnTo names the same target within the same fade, so the stack goes back only
    // once and one change is logged.
    manager->ReturnTo(menu);
    manager->ReturnTo(menu);
    ASSERT_TRUE(Idle());
    Settle();
    EXPECT_EQ(Stack(), (Names{"title", "menu"}));
    EXPECT_EQ(log, (Log{"changed menu", "fade 35", "fade 35"}));
    // Asked again later, it is already there: nothing happens.
    manager->ReturnTo(menu);
    EXPECT_FALSE(manager->IsChanging());
}

TEST_F(SequenceManagerTest, AChangeAskedByASequenceBeingLeftIsDropped)
{
    // A delayed step of a screen fires while the player is already leaving it.
    const struct {
        // from is the sequence asking for the change and made the one it would bring in; the
        // return row brings in none.
        const char* name;
        bool makes;
        std::function<void(CSequenceManager*, CTestSequence* from, CTestSequence* made)> ask;
    } table[] = {
        {"replace", true,
         [](CSequenceManager* m, CTestSequence* from, CTestSequence* made) { m->ReplaceWith(made, from); }},
        {"push", true,
         [](CSequenceManager* m, CTestSequence* from, CTestSequence* made) { m->Push(made, from); }},
        {"return", false,
         [](CSequenceManager* m, CTestSequence* from, CTestSequence*) { m->ReturnTo(1, from); }},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        Build({"title", "menu", "teams"});
        CTestSequence* teams = At(2);
        // The return row makes nothing, so next is null from the start and the wait below passes
        // at once.
        const QPointer<CTestSequence> next = row.makes ? Make("next") : nullptr;
        // ReturnTo(0) starts leaving teams; the request that follows names teams as its asker
        // while that change is under way.
        manager->ReturnTo(0);
        ASSERT_TRUE(manager->IsChanging());
        row.ask(manager, teams, next);
        ASSERT_TRUE(Idle());
        EXPECT_EQ(Stack(), Names{"title"});
        // The sequence made for a dropped change goes too.
        EXPECT_TRUE(WaitUntil([&] { return next.isNull(); }));
        // Each row ends with a fresh manager so the next Build starts from an empty stack; the
        // container is sized and shown again as in SetUp.
        CSequenceManager::Shutdown();
        manager = CSequenceManager::GetInstance();
        manager->GetContainer()->resize(720, 600);
        manager->GetContainer()->show();
    }
    // Asked while current, the same change runs.
    Build({"title", "teams"});
    // teams, at index 1, is current here, so the replacement it asks for is not dropped.
    manager->ReplaceWith(Make("next"), At(1));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Names{"title", "next"}));
}

// An overlay (System Config opened from the menu) covers a screen that goes
// on meanwhile: the change the covered screen asks for waits, and when the
// overlay goes back to it, the change runs at once in that black screen,
// the covered screen not started again. Nothing waiting, it is started
// again, told that it comes back from the overlay.
TEST_F(SequenceManagerTest, AChangeAskedUnderAnOverlayWaitsAndRunsWhenTheOverlayGoesBack)
{
    // Each row asks for a change on behalf of formation while config covers it; stack is what
    // remains after config goes back to formation.
    const struct {
        const char* name;
        bool makes;
        std::function<void(CSequenceManager*, CTestSequence* from, CTestSequence* made)> ask;
        Names stack; // once the overlay has gone back
    } table[] = {
        {"push", true,
         [](CSequenceManager* m, CTestSequence* from, CTestSequence* made) { m->Push(made, from); },
         Names{"title", "formation", "battle"}},
        {"replace", true,
         [](CSequenceManager* m, CTestSequence* from, CTestSequence* made) { m->ReplaceWith(made, from); },
         Names{"title", "battle"}},
        {"return", false,
         [](CSequenceManager* m, CTestSequence* from, CTestSequence*) { m->ReturnTo(0, from); },
         Names{"title"}},
        {"nothing", false, [](CSequenceManager*, CTestSequence*, CTestSequence*) {},
         Names{"title", "formation"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        Build({"title", "formation"});
        const QPointer<CTestSequence> formation = At(1);
        // PushOverlay puts config on top while formation stays on the stack beneath it.
        manager->PushOverlay(Make("config"));
        ASSERT_TRUE(Idle());
        ASSERT_EQ(Stack(), (Names{"title", "formation", "config"}));
        const QPointer<CTestSequence> next = row.makes ? Make("battle") : nullptr;
        row.ask(manager, formation, next);
        // Nothing changes while the overlay is on view.
        ASSERT_TRUE(Idle());
        EXPECT_EQ(Stack(), (Names{"title", "formation", "config"}));
        EXPECT_EQ(Current(), "config");
        // A push, a replace or a return leaves a change waiting and the nothing row leaves none; a
        // stack size of 1 singles out the return row.
        EXPECT_EQ(manager->HasWaitingChange(), row.makes || row.stack.size() == 1);
        bool wasBack = false;
        int formationEntries = 0;
        // During each SequenceChanged, records whether the manager reports a return from the
        // overlay and counts how often formation is current.
        const QMetaObject::Connection back =
            QObject::connect(manager, &CSequenceManager::SequenceChanged, [&] {
                wasBack = wasBack || manager->IsBackFromOverlay();
                formationEntries += Current() == "formation" ? 1 : 0;
            });
        // config, at index 2, names itself as the asker and goes back to index 1; a waiting change
        // then runs within that same change.
        manager->ReturnTo(1, At(2));
        ASSERT_TRUE(Idle());
        QObject::disconnect(back);
        EXPECT_EQ(Stack(), row.stack);
        EXPECT_FALSE(manager->HasWaitingChange());
        // The covered screen comes back only when nothing waited.
        const bool isBack = row.stack == Names{"title", "formation"};
        EXPECT_EQ(formationEntries, isBack ? 1 : 0);
        EXPECT_EQ(wasBack, isBack);
        // The back-from-overlay flag is cleared once the change is done.
        EXPECT_FALSE(manager->IsBackFromOverlay());
        CSequenceManager::Shutdown();
        manager = CSequenceManager::GetInstance();
        manager->GetContainer()->resize(720, 600);
        manager->GetContainer()->show();
    }
}

// Under an overlay, every change but the overlay's own waits, whoever asks
// for it: the covered screen, a screen under it that goes on too (the play
// under the status detail), or a change that names no screen. When the
// overlay goes back they run in turn, in the order asked, each only if the
// screen naming it is current by then; the first one the player meets in
// the same black screen.
TEST_F(SequenceManagerTest, ChangesAskedUnderAnOverlayRunInTurnWhenItGoesBack)
{
    // Four levels, so that both the detail and the play under it can ask for changes while config
    // covers the detail.
    Build({"title", "battle", "play", "detail"});
    const QPointer<CTestSequence> play = At(2);
    const QPointer<CTestSequence> detail = At(3);
    manager->PushOverlay(Make("config"));
    ASSERT_TRUE(Idle());
    // The detail closes as the report starts; then the battle is decided,
    // the play goes back to the battle, and the battle shows its end. A
    // late step of the detail comes last.
    manager->ReturnTo(play.data());
    // ReturnTo(1) names no asker, so it waits like the others.
    manager->ReturnTo(1);
    const QPointer<CTestSequence> end = Make("end");
    // The end is pushed on behalf of the battle, which is current by the time this runs.
    manager->Push(end, At(1));
    const QPointer<CTestSequence> late = Make("late");
    // The late push names the detail, which the first waiting return leaves, so it is dropped when
    // its turn comes.
    manager->Push(late, detail);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Names{"title", "battle", "play", "detail", "config"}));
    // All four requests wait: the return to play, the return to index 1 and the two pushes.
    EXPECT_EQ(manager->WaitingChangeCount(), 4);
    log.clear();

    // Going back to index 3 runs the queue: return to play, return to battle, push end; the late
    // push finds the detail gone and is dropped.
    manager->ReturnTo(3, At(4));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Names{"title", "battle", "end"}));
    EXPECT_FALSE(manager->HasWaitingChange());
    EXPECT_TRUE(WaitUntil([&] { return play.isNull() && detail.isNull() && late.isNull(); }));
    // In one fade; the detail is not started again on the way.
    EXPECT_EQ(log, (Log{"changed play", "changed battle", "new end", "fade 35", "fade 35"}));
}

TEST_F(SequenceManagerTest, ALaterChangeOfAScreenTheFirstOneLeftIsDropped)
{
    // lan asks twice for a replacement while covered; the first leaves lan, so the second finds
    // its asker gone.
    Build({"title", "lan"});
    const QPointer<CTestSequence> lan = At(1);
    manager->PushOverlay(Make("config"));
    ASSERT_TRUE(Idle());
    const QPointer<CTestSequence> formation = Make("formation");
    const QPointer<CTestSequence> again = Make("again");
    manager->ReplaceWith(formation, lan);
    manager->ReplaceWith(again, lan);
    ASSERT_TRUE(Idle());
    // Both requests wait; neither is dropped until the queue runs.
    EXPECT_EQ(manager->WaitingChangeCount(), 2);
    manager->ReturnTo(1, At(2));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Names{"title", "formation"}));
    // Both lan, which was replaced, and the sequence of the dropped request get deleted.
    EXPECT_TRUE(WaitUntil([&] { return again.isNull() && lan.isNull(); }));
}

// Covered by a screen pushed the usual way, not an overlay, the screen asks
// in vain; so does one a waiting change of another screen has left.
TEST_F(SequenceManagerTest, AChangeAskedByACoveredScreenThatIsNotUnderAnOverlayIsDropped)
{
    Build({"title", "rules", "formation"});
    const QPointer<CTestSequence> late = Make("late");
    // formation is current and no overlay covers rules, so the push rules asks for is dropped at
    // once and nothing waits.
    manager->Push(late, At(1));
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(manager->HasWaitingChange());
    EXPECT_EQ(Stack(), (Names{"title", "rules", "formation"}));
    EXPECT_TRUE(WaitUntil([&] { return late.isNull(); }));

    manager->PushOverlay(Make("config"));
    ASSERT_TRUE(Idle());
    // ReturnTo(0) names no asker and waits; the push asked by formation waits behind it.
    manager->ReturnTo(0);
    const QPointer<CTestSequence> battle = Make("battle");
    manager->Push(battle, At(2));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(manager->WaitingChangeCount(), 2);
    // The waiting return to title runs first and leaves formation, so the push formation asked for
    // is dropped and battle is deleted.
    manager->ReturnTo(2, At(3));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), Names{"title"});
    EXPECT_TRUE(WaitUntil([&] { return battle.isNull(); }));
}

// The keys go back where they were on the covered screen, but not to a
// screen a waiting change has left.
TEST_F(SequenceManagerTest, BackFromAnOverlayTheCoveredScreenHasTheFocusItHad)
{
    QWidget* top = manager->GetContainer()->window();
    // The container's window is made active so that setFocus and focusWidget act on it.
    QApplication::setActiveWindow(top);
    // In the false round nothing waits and formation comes back; in the true round a push from
    // formation waits and leaves it.
    for (const bool isLeft : {false, true}) {
        SCOPED_TRACE(isLeft ? "left meanwhile" : "nothing waiting");
        Build({"title", "formation"});
        CTestSequence* formation = At(1);
        auto* first = new QLineEdit(formation);
        auto* answer = new QLineEdit(formation);
        first->show();
        answer->show();
        // answer, not the first field, holds the focus before the overlay, so restoring it can be
        // told apart from the screen's own start.
        answer->setFocus();
        ASSERT_EQ(top->focusWidget(), answer);
        auto* config = Make("config");
        auto* field = new QLineEdit(config);
        field->show();
        manager->PushOverlay(config);
        ASSERT_TRUE(Idle());
        // The overlay's field takes the focus while config is on view.
        field->setFocus();
        // A screen's own start puts the focus on its first widget.
        const QMetaObject::Connection starts =
            QObject::connect(manager, &CSequenceManager::SequenceChanged, [&] {
                if (Current() == "formation") first->setFocus();
            });
        // In the left round the push runs as config goes back, so formation never regains the
        // focus.
        if (isLeft) manager->Push(Make("battle"), formation);
        manager->ReturnTo(1, config);
        ASSERT_TRUE(Idle());
        QObject::disconnect(starts);
        if (isLeft) {
            EXPECT_EQ(Current(), "battle");
            EXPECT_NE(top->focusWidget(), answer);
        } else {
            EXPECT_EQ(Current(), "formation");
            // Focus ends on answer although the handler set it on first during SequenceChanged, so
            // the stored focus is put back after that signal.
            EXPECT_EQ(top->focusWidget(), answer);
        }
        // A fresh manager for each round, whose container's window must be made active again.
        CSequenceManager::Shutdown();
        manager = CSequenceManager::GetInstance();
        manager->GetContainer()->resize(720, 600);
        manager->GetContainer()->show();
        top = manager->GetContainer()->window();
        QApplication::setActiveWindow(top);
    }
}

TEST_F(SequenceManagerTest, TwoReturnToPrevInOneFadeGoBackTwice)
{
    // By index the second request counts from where the first went.
    Build({"title", "menu", "settings"});
    // The second ReturnToPrev counts from menu, where the first goes, so the two together reach
    // title.
    manager->ReturnToPrev();
    manager->ReturnToPrev();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), Names{"title"});
}

TEST_F(SequenceManagerTest, AReturnToASequenceNotOnTheStackReplacesTheCurrentOne)
{
    Build({"a", "b", "c"});
    manager->MoveTo(1);
    ASSERT_TRUE(Idle());
    log.clear();
    // fresh is not on the stack, so from b at index 1 it takes b's place, c above is dropped too,
    // and it is logged as new.
    manager->ReturnTo(Make("fresh"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Names{"a", "fresh"}));
    EXPECT_EQ(log, (Log{"new fresh", "fade 34", "fade 34"}));
}

TEST_F(SequenceManagerTest, WhileTheScreenIsBlackTheTargetIsCurrent)
{
    Build({"a"});
    CTestSequence* b = Make("b");
    std::vector<std::pair<CGameSequence*, int>> seen;
    QObject::connect(manager->GetFade(), &CAnimation::Finished,
                     [&] { seen.emplace_back(manager->GetCurrentSequence(), manager->GetCurrentIndex()); });
    manager->Push(b);
    // Right after Push, a is still current; the switch happens during the fade.
    EXPECT_EQ(Current(), "a");
    ASSERT_TRUE(Idle());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(static_cast<CGameSequence*>(b), 1)); // black, overlay on top
    EXPECT_EQ(seen[1], std::make_pair(static_cast<CGameSequence*>(b), 1));
}

TEST_F(SequenceManagerTest, ARequestFromANewSequencesStartJoinsTheSameFade)
{
    Build({"a"});
    CTestSequence* next = Make("next");
    // Pushing next from b's NewSequenceSet joins the fade under way: both new events come before
    // the single pair of fade events.
    QObject::connect(manager, &CSequenceManager::NewSequenceSet, [&] {
        if (Current() == "b") manager->Push(next);
    });
    manager->Push(Make("b"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Names{"a", "b", "next"}));
    EXPECT_EQ(log, (Log{"new b", "new next", "fade 34", "fade 34"}));
}

TEST_F(SequenceManagerTest, OnlyTheCurrentSequenceIsShown)
{
    Build({"a", "b", "c"});
    // Only a's widget is visible, and the stacked layout's current index matches it.
    manager->MoveTo(0);
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(At(0)->isVisible());
    EXPECT_FALSE(At(1)->isVisible());
    EXPECT_FALSE(At(2)->isVisible());
    EXPECT_EQ(manager->GetLayout()->currentIndex(), 0);
}

TEST_F(SequenceManagerTest, PoppingTheCurrentSequenceReturnsToTheOneBelow)
{
    Build({"a", "b"});
    const QPointer<CTestSequence> b = At(1);
    // Popping the visible top goes back to a with a return-style fade, and b is deleted
    // afterwards.
    manager->Pop();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), Names{"a"});
    EXPECT_EQ(Current(), "a");
    EXPECT_EQ(log, (Log{"changed a", "fade 35", "fade 35"}));
    ASSERT_TRUE(WaitUntil([&] { return b.isNull(); }));
}

TEST_F(SequenceManagerTest, PoppingAHiddenTopRemovesItAtOnce)
{
    Build({"a", "b"});
    manager->MoveTo(0);
    ASSERT_TRUE(Idle());
    log.clear();
    // b is above the current a and hidden, so Pop removes it without a fade or any signal.
    manager->Pop();
    EXPECT_FALSE(manager->IsChanging());
    EXPECT_EQ(Stack(), Names{"a"});
    EXPECT_EQ(Current(), "a");
    EXPECT_TRUE(log.empty());
}

TEST_F(SequenceManagerTest, PoppingTheOnlySequenceOrNoneLeavesAnEmptyStack)
{
    // Pop on an empty stack does nothing.
    manager->Pop();
    Build({"a"});
    // Popping the only sequence empties the stack at once and stops that sequence once.
    manager->Pop();
    EXPECT_EQ(manager->GetMaxIndex(), -1);
    EXPECT_EQ(manager->GetCurrentSequence(), nullptr);
    EXPECT_EQ(made[0]->stops, 1);
}

TEST_F(SequenceManagerTest, ClearRemovesEverySequenceOnce)
{
    Build({"a", "b", "c"});
    const std::vector<QPointer<CTestSequence>> sequences = made;
    // Clear stops each sequence once, straight away; the widgets are deleted only after events are
    // processed.
    manager->Clear();
    EXPECT_EQ(manager->GetMaxIndex(), -1);
    EXPECT_EQ(manager->GetCurrentIndex(), -1);
    for (const auto& sequence : sequences) EXPECT_EQ(sequence->stops, 1);
    Settle();
    for (const auto& sequence : sequences) EXPECT_TRUE(sequence.isNull());
}

TEST_F(SequenceManagerTest, ShutdownDeletesSequencesAndContainerWhileTheApplicationLives)
{
    Build({"a", "b"});
    // c's push fade is still running when Shutdown is called.
    manager->Push(Make("c")); // still fading
    const QPointer<QWidget> container = manager->GetContainer();
    const std::vector<QPointer<CTestSequence>> sequences = made;
    // Shutdown deletes the container and every sequence at once, even in the middle of a fade.
    CSequenceManager::Shutdown();
    EXPECT_TRUE(container.isNull());
    for (const auto& sequence : sequences)
        EXPECT_TRUE(sequence.isNull()) << (sequence ? sequence->Name() : "");
    Settle();
    // GetInstance after Shutdown gives a new, empty manager, which TearDown shuts down in its
    // turn.
    CSequenceManager* fresh = CSequenceManager::GetInstance();
    EXPECT_EQ(fresh->GetMaxIndex(), -1);
    EXPECT_FALSE(fresh->IsChanging());
    manager = fresh;
}

} // namespace
