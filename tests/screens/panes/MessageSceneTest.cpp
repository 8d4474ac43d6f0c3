// The message pane: lines added at once and one by one, the page control
// over the battle log, and the reading mode.
#include "screens/battle/panes/MessageScene.h"
#include "app/MessageView.h"
#include "gui/Style.h"
#include "gui/TextItems.h"
#include "gui/Widgets.h"
#include "tests/screens/kit/ScreenRender.h"
#include "tests/screens/panes/LoggedBattle.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <functional>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

class MessageSceneTest : public LoggedBattleTest {
  protected:
    CMessageScene scene{0, 0, QSize(720, 140)};
};

TEST_F(MessageSceneTest, LinesChainBelowEachOther)
{
    scene.Add(QStringLiteral("first"), true);
    scene.Add(std::wstring(L"second"));
    EXPECT_EQ(scene.GetShownTexts(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    const auto& lines = scene.GetLines();
    EXPECT_EQ(lines[0]->pos(), QPointF(8, 12));
    EXPECT_EQ(lines[1]->parentItem(), lines[0]);
    EXPECT_DOUBLE_EQ(lines[1]->y(), lines[0]->boundingRect().height());
    EXPECT_DOUBLE_EQ(lines[0]->textWidth(), 720 - 12);
    EXPECT_FALSE(scene.IsAdding());
}

TEST_F(MessageSceneTest, TextWithLineFeedsIsAddedLineByLine)
{
    scene.Add(QStringLiteral("a\nb\nc"), true);
    EXPECT_TRUE(scene.IsAdding());
    EXPECT_EQ(scene.GetShownTexts(), QStringList{QStringLiteral("a")});
    ASSERT_TRUE(WaitUntil([this] { return !scene.IsAdding(); }));
    EXPECT_EQ(scene.GetShownTexts(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    // A line added while a list is still going waits for its turn.
    scene.Add(QVector<QString>{QStringLiteral("d"), QStringLiteral("e")});
    scene.Add(QStringLiteral("f"), true);
    ASSERT_TRUE(WaitUntil([this] { return !scene.IsAdding(); }));
    EXPECT_EQ(scene.GetShownTexts().mid(3),
              (QStringList{QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")}));
}

TEST_F(MessageSceneTest, SetDropsTheLinesStillWaiting)
{
    scene.Add(QVector<QString>{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 1000);
    scene.Set(QStringLiteral("only"));
    EXPECT_FALSE(scene.IsAdding());
    EXPECT_EQ(scene.GetShownTexts(), QStringList{QStringLiteral("only")});
    ASSERT_EQ(scene.GetLines().size(), 1u);
    scene.Clear();
    EXPECT_TRUE(scene.GetLines().empty());
    EXPECT_EQ(scene.GetShownLineCount(), 0);
}

TEST_F(MessageSceneTest, PageControlBrowsesTheBattleLog)
{
    // Without a log every button is off and paging only refreshes them.
    scene.ShowPrevLog();
    scene.ShowNextLog();
    for (CPushButton* button : {scene.GetPrevButton(), scene.GetNextButton(), scene.GetLatestButton()})
        EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(scene.GetCurrentPage(), 1);

    StartBattle(2);
    for (int turn = 0; turn < 3; ++turn) Move(turn % 2, turn < 2);
    ASSERT_EQ(logger->GetLogCount(), 3u);
    scene.SetLogger(&logger.GetImpl());
    scene.SetPageLimit(2);

    struct Step {
        void (CMessageScene::*action)();
        int page;
        bool prev;
        bool next;
    };
    const Step steps[] = {{&CMessageScene::ShowLatestLog, 1, false, true},
                          {&CMessageScene::ShowPrevLog, 1, false, true},
                          {&CMessageScene::ShowNextLog, 2, true, false},
                          {&CMessageScene::ShowNextLog, 2, true, false}, // the limit holds
                          {&CMessageScene::ShowPrevLog, 1, false, true}};
    for (const Step& step : steps) {
        (scene.*step.action)();
        EXPECT_EQ(scene.GetCurrentPage(), step.page);
        EXPECT_EQ(scene.GetPrevButton()->isEnabled(), step.prev) << step.page;
        EXPECT_EQ(scene.GetNextButton()->isEnabled(), step.next) << step.page;
        EXPECT_TRUE(scene.GetLatestButton()->isEnabled());
        ASSERT_TRUE(WaitUntil([&] { return !scene.IsAdding(); }));
        EXPECT_EQ(scene.GetShownTexts().join(QLatin1Char('\n')),
                  logger->GetLogText(static_cast<unsigned>(step.page)));
    }
    scene.DisablePageControl();
    EXPECT_FALSE(scene.GetLatestButton()->isEnabled());
}

TEST_F(MessageSceneTest, TheFirstLinesOfTheBattleTakeThePlaceOfTheNoLogText)
{
    StartBattle(2);
    ASSERT_EQ(logger->GetLogCount(), 0u);
    scene.SetLogger(&logger.GetImpl());
    const QString none = logger->GetLogText(1);
    const struct {
        const char* name;
        QString added;
        QStringList shown;
    } cases[] = {{"one line", QStringLiteral("Round 1"), {QStringLiteral("Round 1")}},
                 {"two lines",
                  QStringLiteral("Round 1\nBob's turn"),
                  {QStringLiteral("Round 1"), QStringLiteral("Bob's turn")}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first turn starts on the latest log, which is none yet.
        scene.ShowLatestLog();
        EXPECT_EQ(scene.GetShownTexts(), QStringList{none});
        scene.Add(c.added, true);
        ASSERT_TRUE(WaitUntil([&] { return !scene.IsAdding(); }));
        EXPECT_EQ(scene.GetShownTexts(), c.shown);
    }
    // A log of the battle stays above the lines that follow it.
    Move(0, true);
    ASSERT_EQ(logger->GetLogCount(), 1u);
    scene.ShowLatestLog();
    ASSERT_TRUE(WaitUntil([&] { return !scene.IsAdding(); }));
    const QStringList logged = scene.GetShownTexts();
    scene.Add(QStringLiteral("Round 2"), true);
    EXPECT_EQ(scene.GetShownTexts(), logged + QStringList{QStringLiteral("Round 2")});
}

TEST_F(MessageSceneTest, ReadingModeShowsOnePieceAtATime)
{
    scene.Read(QVector<QString>{QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(scene.GetShownTexts(), QStringList{QStringLiteral("A")});
    EXPECT_TRUE(scene.IsNextMarkerShown());
    PressKey(scene, Qt::Key_Return);
    EXPECT_EQ(scene.GetShownTexts(), QStringList{QStringLiteral("B")});
    EXPECT_FALSE(scene.IsNextMarkerShown());
    PressKey(scene, Qt::Key_Return);
    EXPECT_EQ(scene.GetShownTexts(), QStringList{QStringLiteral("B")});

    scene.Read(QVector<QString>{QStringLiteral("C"), QStringLiteral("D")});
    Click(scene, QPointF(100, 60));
    EXPECT_EQ(scene.GetShownTexts(), QStringList{QStringLiteral("D")});
}

TEST_F(MessageSceneTest, WiderViewRewrapsTheLines)
{
    CMessageView view(&scene);
    scene.Add(QStringLiteral("a line"), true);
    scene.Add(QStringLiteral("another line"), true);
    scene.AdjustViewPosition(QSize(900, 140));
    for (CTextItem* line : scene.GetLines()) EXPECT_DOUBLE_EQ(line->textWidth(), 900 - 11);
    EXPECT_DOUBLE_EQ(scene.sceneRect().width(), 899);
    QGraphicsRectItem* control = scene.GetPageControl();
    EXPECT_DOUBLE_EQ(control->x() + control->rect().width(), 900 - 12);
}

TEST_F(MessageSceneTest, LongReportKeepsThePageControlInSight)
{
    CMessageView view(&scene);
    view.resize(720, 140);
    for (int i = 0; i < 20; ++i) scene.Add(QStringLiteral("line %1").arg(i), true);
    QGraphicsRectItem* control = scene.GetPageControl();
    EXPECT_GT(scene.sceneRect().height(), 140);
    EXPECT_LE(control->y() + control->rect().height(), scene.sceneRect().height());
}

TEST_F(MessageSceneTest, ScrolledToTheEndTheTopLineShowsWholeWhereTheFirstLineStands)
{
    CMessageView view(&scene);
    view.show();
    // Lines of one and of two rows, in panes of several heights.
    for (const int height : {140, 153, 161, 220}) {
        SCOPED_TRACE(height);
        view.resize(720, height);
        scene.AdjustViewPosition(view.size());
        scene.Clear();
        for (int i = 0; i < 12; ++i) {
            scene.Add(i % 3 == 0 ? QStringLiteral("Ship data has been deleted.")
                                 : QStringLiteral("A line long enough to take two rows of the pane: ") +
                                       QString(60, QLatin1Char('x')),
                      true);
        }
        Settle();
        const int scroll = view.verticalScrollBar()->value();
        ASSERT_GT(scroll, 0);
        EXPECT_EQ(scroll, view.verticalScrollBar()->maximum());
        // The row at the top of what is seen starts where the first line does.
        const qreal first = scene.GetLines().front()->y();
        bool isWhole = false;
        for (const CTextItem* line : scene.GetLines()) {
            const qreal top = line->scenePos().y();
            for (QTextBlock block = line->document()->begin(); block.isValid(); block = block.next()) {
                for (int row = 0; row < block.layout()->lineCount(); ++row) {
                    const qreal rowTop =
                        top + block.layout()->position().y() + block.layout()->lineAt(row).y();
                    isWhole = isWhole || std::abs(rowTop - (scroll + first)) < 1;
                }
            }
        }
        EXPECT_TRUE(isWhole) << scroll;
        // And the last line is seen whole above the page control.
        const CTextItem* last = scene.GetLines().back();
        EXPECT_LE(last->sceneBoundingRect().bottom(), scene.GetPageControl()->y() + 1);
    }
}

// A message added without auto-scroll is read from its first line, one
// line or many, after a history scrolled to its end, cleared or not; with
// auto-scroll the view follows the last line.
TEST_F(MessageSceneTest, AMessageWithoutAutoScrollIsShownFromItsFirstLineAndOneWithItFromItsLast)
{
    CMessageView view(&scene);
    view.show();
    view.resize(720, 140);
    scene.AdjustViewPosition(view.size());
    QStringList many;
    for (int i = 0; i < 12; ++i) many << QStringLiteral("message line %1").arg(i);
    const struct {
        const char* name;
        bool isCleared;
        QString text;
        bool isAutoScroll;
        bool isFirstSeen; // else the last line is
    } cases[] = {
        {"many lines after the history", false, many.join(QLatin1Char('\n')), false, true},
        {"many lines once the history is cleared", true, many.join(QLatin1Char('\n')), false, true},
        {"one line after the history", false, QStringLiteral("one line"), false, true},
        {"many lines with auto-scroll", false, many.join(QLatin1Char('\n')), true, false},
        {"many lines with auto-scroll once cleared", true, many.join(QLatin1Char('\n')), true, false},
    };
    QScrollBar* bar = view.verticalScrollBar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene.Clear();
        for (int i = 0; i < 30; ++i) scene.Add(QStringLiteral("history %1").arg(i), true);
        Settle();
        ASSERT_GT(bar->value(), 0);
        ASSERT_EQ(bar->value(), bar->maximum());
        if (c.isCleared) scene.Clear();
        const int start = static_cast<int>(scene.GetLines().size());
        scene.Add(c.text, c.isAutoScroll);
        ASSERT_TRUE(WaitUntil([this] { return !scene.IsAdding(); }));
        Settle();
        const CTextItem* line =
            c.isFirstSeen ? scene.GetLines().at(static_cast<std::size_t>(start)) : scene.GetLines().back();
        EXPECT_EQ(line->toPlainText(), c.isFirstSeen ? c.text.section(QLatin1Char('\n'), 0, 0)
                                                     : c.text.section(QLatin1Char('\n'), -1));
        // Seen whole, below the label's strip where the first line stands.
        const QRectF rect = line->sceneBoundingRect();
        EXPECT_GE(rect.top(), bar->value() + scene.GetLines().front()->y() - 0.5) << bar->value();
        EXPECT_LE(rect.bottom(), bar->value() + view.viewport()->height()) << bar->value();
        if (c.isCleared && c.isFirstSeen) {
            EXPECT_EQ(bar->value(), 0);
        }
        if (!c.isFirstSeen) {
            EXPECT_EQ(bar->value(), bar->maximum());
        }
        EXPECT_EQ(scene.HidesLines(), bar->maximum() > 0);
    }
}

// A hidden page control takes no room: lines that fit the pane do not make
// it scroll; shown, the control is given its room below the lines.
TEST_F(MessageSceneTest, AHiddenPageControlTakesNoRoom)
{
    CMessageView view(&scene);
    view.setMinimumSize(0, 0);
    view.show();
    QScrollBar* bar = view.verticalScrollBar();
    for (const int count : {1, 3, 5}) {
        for (const bool isShown : {false, true}) {
            SCOPED_TRACE(testing::Message() << count << " lines, control " << (isShown ? "shown" : "hidden"));
            view.resize(720, 400);
            scene.AdjustViewPosition(view.size());
            if (isShown)
                scene.ShowPageControl();
            else
                scene.HidePageControl();
            scene.Clear();
            for (int i = 0; i < count; ++i) scene.Add(QStringLiteral("line %1").arg(i), true);
            // A pane just taller than its lines: two pixels to spare, less
            // than the control takes.
            qreal content = scene.GetLines().front()->y() + 2;
            for (const CTextItem* line : scene.GetLines()) content += line->boundingRect().height();
            ASSERT_GT(scene.GetPageControl()->rect().height(), 2);
            view.resize(720, static_cast<int>(std::ceil(content)) + 3 + 2);
            scene.AdjustViewPosition(view.size());
            Settle();
            EXPECT_EQ(bar->maximum() > 0, isShown) << bar->maximum();
            EXPECT_FALSE(scene.HidesLines());
        }
    }
}

// Lent to a screen shown over it, the pane shows only that screen's text,
// from its first line. What is added, cleared or paged meanwhile is kept,
// and all of it comes back when the pane is given back: followed to its
// end, or from the first line of a log read from its start.
TEST_F(MessageSceneTest, ACoveredPaneKeepsItsLinesAndThoseAddedMeanwhile)
{
    StartBattle(2);
    for (int turn = 0; turn < 2; ++turn) Move(turn % 2, true);
    scene.SetLogger(&logger.GetImpl());
    CMessageView view(&scene);
    view.show();
    view.resize(720, 140);
    scene.AdjustViewPosition(view.size());
    QScrollBar* bar = view.verticalScrollBar();
    QStringList help;
    for (int i = 0; i < 12; ++i) help << QStringLiteral("help line %1").arg(i);
    QStringList history;
    for (int i = 0; i < 30; ++i) history << QStringLiteral("history %1").arg(i);
    // The last two come one after the other; the second still waits when the pane is lent.
    history << QStringLiteral("last 1") << QStringLiteral("last 2");
    const QStringList log = logger->GetLogText(1).split(QLatin1Char('\n'));

    const struct {
        const char* name;
        std::function<void()> meanwhile;
        QStringList back;
        bool isFollowingTheEnd;
    } cases[] = {
        {"lines added meanwhile",
         [&] {
             scene.Add(QStringLiteral("added 1"), true);
             scene.Add(QVector<QString>{QStringLiteral("added 2"), QStringLiteral("added 3")});
         },
         history +
             QStringList{QStringLiteral("added 1"), QStringLiteral("added 2"), QStringLiteral("added 3")},
         true},
        {"nothing meanwhile", [] {}, history, true},
        {"the latest log shown meanwhile", [&] { scene.ShowLatestLog(); }, log, false},
        {"the log and a line after it",
         [&] {
             scene.ShowLatestLog();
             scene.Add(QStringLiteral("Round 3"), true);
         },
         log + QStringList{QStringLiteral("Round 3")}, true},
        {"cleared meanwhile", [&] { scene.Clear(); }, QStringList(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene.Clear();
        scene.ShowPageControl();
        for (const QString& line : history.mid(0, history.size() - 2)) scene.Add(line, true);
        scene.Add(QStringLiteral("last 1\nlast 2"), true);
        ASSERT_TRUE(scene.IsAdding());

        scene.Cover();
        EXPECT_FALSE(scene.IsAdding());
        EXPECT_TRUE(scene.IsCovered());
        EXPECT_TRUE(scene.GetShownTexts().isEmpty());
        EXPECT_FALSE(scene.GetPageControl()->isVisible());
        scene.ShowOnCover(help.join(QLatin1Char('\n')));
        c.meanwhile();
        ASSERT_TRUE(WaitUntil([this] { return !scene.IsAdding(); }));
        Settle();
        EXPECT_EQ(scene.GetShownTexts(), help);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(scene.GetKeptTexts(), c.back);

        scene.Uncover();
        EXPECT_FALSE(scene.IsCovered());
        EXPECT_FALSE(scene.IsAdding());
        Settle();
        EXPECT_EQ(scene.GetShownTexts(), c.back);
        EXPECT_TRUE(scene.GetPageControl()->isVisible());
        if (c.back.isEmpty()) continue;
        const CTextItem* seen =
            c.isFollowingTheEnd ? scene.GetLines().back()
                                : scene.GetLines().at(static_cast<std::size_t>(c.back.size() - log.size()));
        const QRectF rect = seen->sceneBoundingRect();
        EXPECT_GE(rect.top(), bar->value() + scene.GetLines().front()->y() - 0.5) << bar->value();
        EXPECT_LE(rect.bottom(), bar->value() + view.viewport()->height() + 0.5) << bar->value();
        // Written on a pane not covered, the cover's text goes nowhere.
        scene.ShowOnCover(QStringLiteral("no cover"));
        EXPECT_EQ(scene.GetShownTexts(), c.back);
    }
}

// Scrolled by whole rows, the pane shows nothing of the row above its top
// line: beside the MESSAGE label, above the first row's place, only the
// pane's colour, in panes of several sizes.
TEST_F(MessageSceneTest, TheLabelRowShowsNothingOfTheRowsScrolledAway)
{
    CMessageView view(&scene);
    // The battle window's narrowest pane is narrower than the pane's first size.
    view.setMinimumSize(0, 0);
    view.show();
    const int labelWidth = view.GetLabel()->width();
    for (const QSize& size :
         {QSize(720, 140), QSize(720, 153), QSize(1023, 161), QSize(416, 220), QSize(820, 463)}) {
        const QString name = QStringLiteral("message-scrolled-%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(name.toStdString());
        view.resize(size);
        scene.AdjustViewPosition(view.size());
        scene.Clear();
        for (int i = 0; i < 24; ++i) {
            scene.Add(i % 3 == 0
                          ? QStringLiteral("Bea's destroyer No.2 was damaged (HP 1 / 2).")
                          : QStringLiteral("Round %1, Ann: a line with descenders, quays and jetty pylons; ")
                                    .arg(i) +
                                QString(i % 2 == 0 ? 70 : 0, QLatin1Char('g')),
                      true);
        }
        Settle();
        ASSERT_GT(view.verticalScrollBar()->value(), 0);
        const QImage seen = view.viewport()->grab().toImage();
        SaveScreenRender(view, QStringLiteral("panes/") + name);
        const int firstTop = static_cast<int>(scene.GetLines().front()->y());
        int marks = 0;
        for (int y = 0; y < firstTop; ++y)
            for (int x = labelWidth + 2; x < seen.width() - 2; ++x)
                marks += seen.pixelColor(x, y) != PanelColor;
        EXPECT_EQ(marks, 0) << "pixels of another colour beside the label";
    }
}

} // namespace
