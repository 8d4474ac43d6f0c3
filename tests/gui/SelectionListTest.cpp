/*
 * Drives a selection list and its two-row confirmation variant through a scene with simulated
 * keys, clicks and hovers. It checks layout, index movement, callbacks, emitted signals and played
 * sounds. The fixture activates its own scene after the base setup. MakeList builds rows through
 * Rows, adds the list to that scene and shows it, and each test then reads positions, the current
 * index and the scene's focus item back. SoundRecorder counts the sound codes played, and
 * SignalSpy counts ItemSelected and CancelSelected emissions, so every test can tell a choice from
 * a cancel.
 */
#include "gui/SelectionList.h"
#include "gui/Style.h"
#include "tests/gui/ItemsTestSupport.h"

#include <QGraphicsScene>
#include <QPointer>

#include <memory>
#include <stdexcept>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// With chosen given, each row's callback appends that row's own index to it; without chosen, every
// callback stays empty. Row i gets i % 7 trailing x characters, so row 9 reads "Row 9xx", and the
// lengths repeat every seven rows.
CallbackSets Rows(int count, std::vector<int>* chosen = nullptr)
{
    CallbackSets rows;
    for (int i = 0; i < count; ++i) {
        Callback callback;
        // i is captured by value, so each lambda reports its own row and not the loop's final
        // count.
        if (chosen != nullptr) callback = [chosen, i] { chosen->push_back(i); };
        // Texts of different lengths, so the widest sets the width.
        rows.emplace_back(QStringLiteral("Row %1%2").arg(i).arg(QString(i % 7, QLatin1Char('x'))), callback);
    }
    return rows;
}

class SelectionListTest : public ShellTest {
  protected:
    void SetUp() override
    {
        // The base setup runs first, and the scene is activated only after it, so the key presses
        // in each test reach the list shown in this scene.
        ShellTest::SetUp();
        Activate(scene);
    }

    // A list in the scene, shown at (40, 30).
    CSelectionListItem* MakeList(int rows, bool isCancelShown, std::vector<int>* chosen = nullptr,
                                 Callback cancel = Callback())
    {
        auto* list = new CSelectionListItem(Rows(rows, chosen), cancel);
        // An empty cancel text hides the cancel row; the layout test confirms this by expecting it
        // invisible whenever isCancelShown is false.
        if (!isCancelShown) list->SetCancelText(QString());
        scene.addItem(list);
        // The fractional point checks rounding: 40.4 and 29.6 are expected to place the list at
        // (40, 30).
        list->Show(QPointF(40.4, 29.6));
        return list;
    }

    // Collects every sound code played during a test; tests reset it or count one code in it.
    SoundRecorder sounds;
    QGraphicsScene scene;
};

int WidestRow(const CSelectionListItem& list)
{
    // The expected column width is the largest base width among the rows and the cancel row. The
    // cancel row counts only while it is visible, so a hidden cancel text never widens the list.
    int width = list.GetCancelRow()->isVisible() ? list.GetCancelRow()->GetBaseWidth() : 0;
    for (const CConfirmationText* row : list.GetRows()) width = std::max(width, row->GetBaseWidth());
    return width;
}

// Rows fill columns of ten from top to bottom, and the cancel row takes the slot after the last
// row, even below a full column. With 20 rows, row 19 ends column 1, and cancel sits at column 1,
// slot 10, making the list 11 rows tall. With 11 rows, row 10 starts column 1, and cancel takes
// slot 1 there, so the full first column sets the height to 10. With no rows, cancel alone sits at
// slot 0.
TEST_F(SelectionListTest, LayoutInColumnsOfTenWithTheCancelRowUnderTheLast)
{
    const struct {
        int rows;
        bool isCancelShown;
        int columns;
        int heightInRows;
        int cancelColumn;
        int cancelSlot;
    } cases[] = {
        {0, true, 1, 1, 0, 0},    {5, true, 1, 6, 0, 5},      {5, false, 1, 5, -1, -1},
        {10, true, 1, 11, 0, 10}, {11, true, 2, 10, 1, 1},    {20, true, 2, 11, 1, 10},
        {25, true, 3, 10, 2, 5},  {25, false, 3, 10, -1, -1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.rows << " rows, cancel " << row.isCancelShown);
        CSelectionListItem* list = MakeList(row.rows, row.isCancelShown);
        // Padding of 1: the width adds it once, and every row step adds it to the row height.
        const int p = 1;
        const int width = WidestRow(*list);
        const int height = static_cast<int>(list->GetCancelRow()->rect().height());
        EXPECT_EQ(list->pos(), QPointF(40, 30));
        // For 25 rows with cancel: width 3 * w + 1 and height 10 * (1 + h), where w is the widest
        // row and h the cancel row's height.
        EXPECT_EQ(list->rect(), QRectF(0, 0, row.columns * width + p, row.heightInRows * (p + height)));
        for (int i = 0; i < row.rows; ++i) {
            const CConfirmationText* item = list->GetRows()[i];
            // Row i sits in column i / 10, slot i % 10. Row 13, for example, is expected at (w +
            // 1, 3 * (1 + h) + 1).
            EXPECT_EQ(item->pos(), QPointF((i / 10) * width + p, (i % 10) * (p + height) + p)) << "row " << i;
            // Every row is stretched to the widest width, not left at its own text width.
            EXPECT_EQ(item->rect().width(), width);
        }
        EXPECT_EQ(list->GetCancelRow()->isVisible(), row.isCancelShown);
        if (row.isCancelShown) {
            EXPECT_EQ(list->GetCancelRow()->pos(),
                      QPointF(row.cancelColumn * width + p, row.cancelSlot * (p + height) + p));
        }
        EXPECT_EQ(list->zValue(), 10000);
        // Each case's list is deleted before the next, so only one list is in the scene at a time.
        delete list;
    }
}

// Indices run over the rows, with the visible cancel row at index rows. Up and Down step by one
// and wrap through the cancel row, so Down from 25 goes to 0 and Up from 0 goes to 25. Right adds
// ten and stops at the last index: from 22 it goes to 25, or to 24 without cancel. Left subtracts
// ten, and from the first column it goes to the last index, so 3 goes to 25. In a single column,
// Left and Right act as single steps.
TEST_F(SelectionListTest, KeysMoveTheIndexWithWrapAndPaging)
{
    const struct {
        int rows;
        bool isCancelShown;
        int start;
        int key;
        int expected;
    } cases[] = {
        {25, true, 22, Qt::Key_Right, 25}, {25, false, 22, Qt::Key_Right, 24},
        {25, true, 12, Qt::Key_Right, 22}, {25, true, 3, Qt::Key_Left, 25},
        {25, false, 3, Qt::Key_Left, 24},  {25, true, 12, Qt::Key_Left, 2},
        {25, true, 25, Qt::Key_Down, 0},   {25, true, 0, Qt::Key_Up, 25},
        {5, true, 2, Qt::Key_Right, 3},    {5, true, 2, Qt::Key_Left, 1},
        {5, true, 5, Qt::Key_Down, 0},     {5, true, 0, Qt::Key_Up, 5},
        {5, false, 0, Qt::Key_Up, 4},      {5, false, 4, Qt::Key_Down, 0},
        {1, false, 0, Qt::Key_Down, 0},    {0, true, 0, Qt::Key_Down, 0},
        {0, true, 0, Qt::Key_Up, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.rows << " rows, cancel " << row.isCancelShown << ", from "
                                        << row.start << ", key " << std::hex << row.key);
        std::unique_ptr<CSelectionListItem> list(MakeList(row.rows, row.isCancelShown));
        // The start index is reached by Down presses from 0, so the assertion below guards the
        // setup itself.
        for (int i = 0; i < row.start; ++i) PressKey(scene, Qt::Key_Down);
        ASSERT_EQ(list->GetCurrentIndex(), row.start);
        // Resetting here leaves only the sound of the key under test to be counted.
        sounds.Reset();
        PressKey(scene, row.key);
        EXPECT_EQ(list->GetCurrentIndex(), row.expected);
        // The focus and the highlight follow the index.
        const CConfirmationText* expected =
            row.expected < row.rows ? list->GetRows()[row.expected] : list->GetCancelRow();
        if (expected->isVisible()) {
            EXPECT_EQ(scene.focusItem(), expected);
            EXPECT_TRUE(expected->IsFocused());
        }
        // A pointing sound is expected only when there are two or more entries to move between.
        // One row without cancel, or cancel alone with no rows, plays nothing.
        const bool isPointed = row.rows >= 2 || (row.rows == 1 && row.isCancelShown);
        EXPECT_EQ(sounds.Count(Sound::SeDefaultPointed), isPointed ? 1 : 0);
        EXPECT_TRUE(list->isVisible());
    }
}

// Hide and Show reset the index to row 0 but keep the callbacks: one Down and Return afterwards
// choose row 1 once.
TEST_F(SelectionListTest, ShowingAgainStartsAtTheFirstRow)
{
    std::vector<int> chosen;
    std::unique_ptr<CSelectionListItem> list(MakeList(5, true, &chosen));
    PressKey(scene, Qt::Key_Down);
    PressKey(scene, Qt::Key_Down);
    list->Hide();
    list->Show(QPointF(0, 0));
    EXPECT_EQ(list->GetCurrentIndex(), 0);
    EXPECT_EQ(scene.focusItem(), list->GetRows()[0]);
    PressKey(scene, Qt::Key_Down);
    PressKey(scene, Qt::Key_Return);
    EXPECT_EQ(chosen, std::vector<int>{1});
}

// Each of the three ways must run row 3's callback exactly once, emit only ItemSelected and hide
// the list. A click on row 3 chooses that row even though the keyboard index is still 0.
TEST_F(SelectionListTest, ReturnEnterAndClickChooseOnceAndHide)
{
    const struct {
        const char* how;
        int key; // 0: a left click on row 3
    } ways[] = {{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"click", 0}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        std::vector<int> chosen;
        std::unique_ptr<CSelectionListItem> list(MakeList(5, true, &chosen));
        SignalSpy selected(list.get(), &CSelectionListItem::ItemSelected);
        SignalSpy canceled(list.get(), &CSelectionListItem::CancelSelected);
        if (way.key != 0) {
            for (int i = 0; i < 3; ++i) PressKey(scene, Qt::Key_Down);
            PressKey(scene, way.key);
        } else {
            ClickItem(scene, list->GetRows()[3]); // the index stays at 0
        }
        EXPECT_EQ(chosen, std::vector<int>{3});
        EXPECT_EQ(selected.count(), 1);
        EXPECT_EQ(canceled.count(), 0);
        EXPECT_FALSE(list->isVisible());
    }
}

// A right click cancels even over an ordinary row (row 1 here). Up from row 0 wraps onto the
// cancel row before Return. Every path must run the cancel callback once, choose no row and hide
// the list.
TEST_F(SelectionListTest, CancelByEscapeBackspaceRightClickAndTheCancelRow)
{
    const struct {
        const char* how;
        int key;
    } ways[] = {{"Escape", Qt::Key_Escape},
                {"Backspace", Qt::Key_Backspace},
                {"right click", 0},
                {"Return on the cancel row", Qt::Key_Return},
                {"click on the cancel row", -1}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        std::vector<int> chosen;
        int cancels = 0;
        std::unique_ptr<CSelectionListItem> list(MakeList(3, true, &chosen, [&cancels] { ++cancels; }));
        SignalSpy canceled(list.get(), &CSelectionListItem::CancelSelected);
        if (way.key == 0) {
            ClickItem(scene, list->GetRows()[1], Qt::RightButton);
        } else if (way.key == -1) {
            ClickItem(scene, list->GetCancelRow());
        } else {
            if (way.key == Qt::Key_Return) PressKey(scene, Qt::Key_Up); // onto the cancel row
            PressKey(scene, way.key);
        }
        EXPECT_EQ(cancels, 1);
        EXPECT_EQ(canceled.count(), 1);
        EXPECT_TRUE(chosen.empty());
        EXPECT_FALSE(list->isVisible());
        // With a cancel callback set, the default cancel sound is not expected;
        // ChoicesWithoutHandlersSoundAndStillReport expects it when no callback exists.
        EXPECT_EQ(sounds.Count(Sound::SeDefaultCanceled), 0);
    }
}

// The same throwing callback serves both the single row and the cancel. EXPECT_NO_THROW requires
// the list's key and mouse handling to absorb the exception. Even then, exactly one signal must be
// emitted and the list must hide.
TEST_F(SelectionListTest, AChoiceThatFailsStaysInsideTheKeyAndMouseHandling)
{
    const Callback failing = [] { throw std::runtime_error("CTest::Choose(): the screen is gone."); };
    const struct {
        const char* how;
        int key; // 0: a left click on the first row, -1: a right click
    } ways[] = {{"Return", Qt::Key_Return}, {"Escape", Qt::Key_Escape}, {"click", 0}, {"right click", -1}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        std::unique_ptr<CSelectionListItem> list(
            new CSelectionListItem({{QStringLiteral("Go"), failing}}, failing));
        scene.addItem(list.get());
        list->Show(QPointF(10, 10));
        SignalSpy selected(list.get(), &CSelectionListItem::ItemSelected);
        SignalSpy canceled(list.get(), &CSelectionListItem::CancelSelected);
        EXPECT_NO_THROW({
            if (way.key > 0)
                PressKey(scene, way.key);
            else
                ClickItem(scene, list->GetRows()[0], way.key == 0 ? Qt::LeftButton : Qt::RightButton);
        });
        // The sum is used because Return and a left click select, while Escape and a right click
        // cancel.
        EXPECT_EQ(selected.count() + canceled.count(), 1);
        EXPECT_FALSE(list->isVisible());
    }
}

// With empty callbacks, Return hides the list, so it is shown again before Escape. The default
// selected and canceled sounds are each expected exactly once, and both signals are still emitted.
TEST_F(SelectionListTest, ChoicesWithoutHandlersSoundAndStillReport)
{
    std::unique_ptr<CSelectionListItem> list(MakeList(2, true));
    SignalSpy selected(list.get(), &CSelectionListItem::ItemSelected);
    SignalSpy canceled(list.get(), &CSelectionListItem::CancelSelected);
    PressKey(scene, Qt::Key_Return);
    list->Show(QPointF(0, 0));
    PressKey(scene, Qt::Key_Escape);
    EXPECT_EQ(sounds.Count(Sound::SeDefaultSelected), 1);
    EXPECT_EQ(sounds.Count(Sound::SeDefaultCanceled), 1);
    EXPECT_TRUE(sounds.AllDucked());
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(canceled.count(), 1);
}

// Hovering onto a row sets the highlight brush and plays exactly one pointing sound; hovering off
// restores the transparent brush.
TEST_F(SelectionListTest, HoverLightsARowWithTheSoundAndLeavingDarkensIt)
{
    std::unique_ptr<CSelectionListItem> list(MakeList(3, true));
    CConfirmationText* row = list->GetRows()[2];
    Hover(row, true);
    EXPECT_EQ(row->brush().color(), HighlightColor);
    EXPECT_EQ(sounds.Codes(), std::vector<Sound::SeCode>{Sound::SeDefaultPointed});
    Hover(row, false);
    EXPECT_EQ(row->brush().color(), TransparentColor);
}

// A choice whose callback shows the same list with new rows: the rows of
// the old list must live until their handlers return, and the key that
// chose must not reach the new rows.
TEST_F(SelectionListTest, CallbackRebuildingTheListRunsOnce)
{
    // The rebuild is checked both through the key path and through the mouse path.
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Return" : "click");
        auto* list = new CSelectionListItem();
        scene.addItem(list);
        int firstRuns = 0;
        int secondRuns = 0;
        SignalSpy selected(list, &CSelectionListItem::ItemSelected);
        // The callback shows the same list with new rows while the old row's handler is still
        // running.
        list->Show(QPointF(0, 0), {{QStringLiteral("Open"), [&] {
                                        ++firstRuns;
                                        list->Show(QPointF(10, 10),
                                                   {{QStringLiteral("Again"), [&] { ++secondRuns; }},
                                                    {QStringLiteral("Other"), [&] { ++secondRuns; }}});
                                    }}});
        // A QPointer becomes null once the old row is deleted, which lets the test see when that
        // happens.
        const QPointer<CConfirmationText> first(list->GetRows()[0]);
        if (byKey) {
            PressKey(scene, Qt::Key_Return);
        } else {
            ClickItem(scene, first.data());
        }
        EXPECT_EQ(firstRuns, 1);
        // Zero runs means the Return that chose "Open" did not also fire the new first row.
        EXPECT_EQ(secondRuns, 0);
        EXPECT_EQ(selected.count(), 1);
        EXPECT_TRUE(list->isVisible());
        ASSERT_EQ(list->GetRowCount(), 2);
        // After the rebuild, focus moves to the new first row.
        EXPECT_EQ(scene.focusItem(), list->GetRows()[0]);
        // The old row left the scene at once and is deleted afterwards.
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(first->scene(), nullptr);
        // Settle processes pending events, so the deferred deletion of the old row has happened
        // before the next check.
        Settle();
        EXPECT_TRUE(first.isNull());
        // A fresh Return now chooses the new focused row "Again".
        PressKey(scene, Qt::Key_Return);
        EXPECT_EQ(secondRuns, 1);
        // The list was created with new and added to the scene, and is deleted by hand at the end
        // of each pass.
        delete list;
    }
}

// A choice whose callback shows the same rows again (a menu that stays up):
// one Return is one choice.
TEST_F(SelectionListTest, CallbackShowingTheListAgainRunsOncePerKey)
{
    // Show with only a point keeps the current rows. The callback can therefore re-show the list,
    // and each later key still chooses once: Return, then Enter, give runs 1, then 2.
    auto* list = new CSelectionListItem();
    scene.addItem(list);
    int runs = 0;
    SignalSpy selected(list, &CSelectionListItem::ItemSelected);
    list->Show(QPointF(0, 0), {{QStringLiteral("Again"), [&] {
                                    ++runs;
                                    list->Show(QPointF(0, 0));
                                }}});
    PressKey(scene, Qt::Key_Return);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_TRUE(list->isVisible());
    PressKey(scene, Qt::Key_Enter);
    EXPECT_EQ(runs, 2);
    delete list;
}

// Clear removes the rows from the scene and resets the index to 0. The cancel row stays in the
// scene, but the cancel callback given at construction is gone, so SelectCancel runs nothing.
// AddItem works again afterwards.
TEST_F(SelectionListTest, ClearKeepsTheCancelRowAndDropsTheRows)
{
    int cancels = 0;
    std::unique_ptr<CSelectionListItem> list(MakeList(4, true, nullptr, [&cancels] { ++cancels; }));
    const QPointer<CConfirmationText> row(list->GetRows()[0]);
    list->Clear();
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_EQ(list->GetCurrentIndex(), 0);
    EXPECT_FALSE(scene.items().contains(row.data()));
    EXPECT_EQ(list->GetCancelRow()->scene(), &scene);
    list->SelectCancel();
    EXPECT_EQ(cancels, 0); // the cancel callback went with the rows
    list->AddItem(QStringLiteral("New"), Callback());
    EXPECT_EQ(list->GetRowCount(), 1);
    list.reset(); // rows cleared but not yet deleted go with the list
    // The null pointer proves the cleared row was deleted along with the list.
    EXPECT_TRUE(row.isNull());
}

TEST_F(SelectionListTest, ALongerCancelTextWidensTheRow)
{
    std::unique_ptr<CSelectionListItem> list(MakeList(1, true));
    // A single row with the default cancel text gives the base width to compare against.
    const int before = list->GetCancelRow()->GetBaseWidth();
    list->SetCancelText(QStringLiteral("Back to the title screen"));
    EXPECT_GT(list->GetCancelRow()->GetBaseWidth(), before);
    // The list is expected to be at least as wide as the widened cancel row.
    EXPECT_GE(list->rect().width(), list->GetCancelRow()->GetBaseWidth());
    // A shorter row set shows the list narrower again.
    list->SetCancelText(QStringLiteral("No"));
    list->Show(QPointF(0, 0), {{QStringLiteral("Yes"), Callback()}});
    // Show recomputes the width from the current rows and cancel text: 1 plus the widest of "Yes"
    // and "No".
    EXPECT_EQ(list->rect().width(), 1 + WidestRow(*list));
}

// A default confirmation shows "Yes" and "No" and stays hidden until Show. Show with ok and cancel
// callbacks builds one ok row, and Return on it runs the ok callback and emits OkSelected. Down
// then moves to the cancel row, where Return runs only the cancel callback.
TEST_F(SelectionListTest, ConfirmationOkAndCancel)
{
    CConfirmationItem confirmation;
    scene.addItem(&confirmation);
    EXPECT_EQ(confirmation.GetOkText(), "Yes");
    EXPECT_EQ(confirmation.GetCancelRow()->text(), "No");
    EXPECT_FALSE(confirmation.isVisible());
    int oks = 0;
    int cancels = 0;
    SignalSpy okSelected(&confirmation, &CConfirmationItem::OkSelected);
    confirmation.Show(
        QPointF(5, 5), [&oks] { ++oks; }, [&cancels] { ++cancels; });
    ASSERT_EQ(confirmation.GetRowCount(), 1);
    EXPECT_EQ(confirmation.GetRows()[0]->text(), "Yes");
    PressKey(scene, Qt::Key_Return);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(okSelected.count(), 1);
    confirmation.Show(
        QPointF(5, 5), [&oks] { ++oks; }, [&cancels] { ++cancels; });
    PressKey(scene, Qt::Key_Down);
    PressKey(scene, Qt::Key_Return);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(okSelected.count(), 1);
    scene.removeItem(&confirmation);
}

// A question that starts on its cancel row: Return answers no, a move
// reaches the ok row, and the next showing starts on the ok row again.
TEST_F(SelectionListTest, AQuestionStartedOnItsCancelRowAnswersNoToReturn)
{
    CConfirmationItem confirmation;
    scene.addItem(&confirmation);
    int oks = 0;
    int cancels = 0;
    // Every question is shown with fresh callbacks and then moved onto the cancel row.
    const auto ask = [&] {
        confirmation.Show(
            QPointF(5, 5), [&oks] { ++oks; }, [&cancels] { ++cancels; });
        confirmation.FocusCancel();
    };
    ask();
    // FocusCancel puts the index at 1, the cancel row of a one-row question, and moves focus there
    // without any sound.
    EXPECT_EQ(confirmation.GetCurrentIndex(), 1);
    EXPECT_EQ(scene.focusItem(), confirmation.GetCancelRow());
    EXPECT_FALSE(confirmation.GetRows()[0]->IsFocused());
    EXPECT_TRUE(sounds.Codes().empty());
    PressKey(scene, Qt::Key_Return);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(oks, 0);
    // With two entries, both Up and Down from the cancel row wrap or step onto the ok row.
    for (int key : {Qt::Key_Up, Qt::Key_Down}) {
        ask();
        PressKey(scene, key);
        EXPECT_TRUE(confirmation.GetRows()[0]->IsFocused());
        PressKey(scene, Qt::Key_Return);
    }
    EXPECT_EQ(oks, 2);
    EXPECT_EQ(cancels, 1);
    // Show without callbacks resets the index to the ok row.
    confirmation.Show(QPointF(5, 5));
    EXPECT_EQ(confirmation.GetCurrentIndex(), 0);
    EXPECT_EQ(scene.focusItem(), confirmation.GetRows()[0]);
    confirmation.Hide();
    // Without a cancel row the keyboard stays on the ok row.
    confirmation.SetText(QStringLiteral("OK"));
    confirmation.Show(
        QPointF(5, 5), [&oks] { ++oks; }, [&cancels] { ++cancels; });
    confirmation.FocusCancel();
    EXPECT_EQ(confirmation.GetCurrentIndex(), 0);
    PressKey(scene, Qt::Key_Return);
    EXPECT_EQ(oks, 3);
    scene.removeItem(&confirmation);
}

TEST_F(SelectionListTest, ConfirmationWithoutCancelTextShowsTheOkRowAloneAndEscapeStillCancels)
{
    CConfirmationItem confirmation(QStringLiteral("OK"), QString());
    scene.addItem(&confirmation);
    SignalSpy canceled(&confirmation, &CSelectionListItem::CancelSelected);
    confirmation.Show(QPointF(0, 0));
    EXPECT_FALSE(confirmation.GetCancelRow()->isVisible());
    // The height is one row plus the padding of 1, because the hidden cancel row takes no slot.
    EXPECT_EQ(confirmation.rect().height(), 1 + confirmation.GetRows()[0]->rect().height());
    PressKey(scene, Qt::Key_Down); // stays on the only row
    EXPECT_EQ(confirmation.GetCurrentIndex(), 0);
    // Escape still cancels with no cancel row shown. Since no cancel callback was given, the
    // default cancel sound plays once.
    PressKey(scene, Qt::Key_Escape);
    EXPECT_EQ(canceled.count(), 1);
    EXPECT_EQ(sounds.Count(Sound::SeDefaultCanceled), 1);
    scene.removeItem(&confirmation);
}

// SetOkText takes effect only when Show rebuilds the rows, which Show with a callback does. Show
// with a point alone reuses the old "Yes" row. SetText with one text hides the cancel row at once,
// and SetText with two texts shows it again with the new text.
TEST_F(SelectionListTest, ConfirmationTextsChangeForTheNextShow)
{
    CConfirmationItem confirmation;
    scene.addItem(&confirmation);
    confirmation.SetOkText(QStringLiteral("Start"));
    confirmation.Show(QPointF(0, 0));
    EXPECT_EQ(confirmation.GetRows()[0]->text(), "Yes"); // not rebuilt
    confirmation.Show(QPointF(0, 0), Callback());
    EXPECT_EQ(confirmation.GetRows()[0]->text(), "Start");
    confirmation.SetText(QStringLiteral("Send"));
    EXPECT_FALSE(confirmation.GetCancelRow()->isVisible());
    confirmation.SetText(QStringLiteral("Leave"), QStringLiteral("Stay"));
    confirmation.Show(QPointF(0, 0), Callback());
    EXPECT_EQ(confirmation.GetRows()[0]->text(), "Leave");
    EXPECT_EQ(confirmation.GetCancelRow()->text(), "Stay");
    EXPECT_TRUE(confirmation.GetCancelRow()->isVisible());
    scene.removeItem(&confirmation);
}

} // namespace
