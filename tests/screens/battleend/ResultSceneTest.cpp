// The result screen: the choice buttons (open again on every showing, shut
// by the first choice), the stage buttons of an arcade run, saving the log
// (and saying so when that fails), the header, the columns, the replay
// guidance, the toggle, the keyboard focus, two sides fitting the default
// window, four sides scrolling, and a picture of the screen.
#include "gui/Popups.h"
#include "gui/SelectionList.h"
#include "gui/TextItems.h"
#include "gui/Translations.h"
#include "gui/Widgets.h"
#include "model/FileSave.h"
#include "model/Score.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "screens/battle/panes/StatusLists.h"
#include "tests/screens/battleend/ResultFixture.h"
#include "tests/screens/kit/LayoutCheck.h"
#include "tests/screens/kit/ViewInput.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsLinearLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTranslator>
#include <QtTest/qtestkeyboard.h>

#include <cerrno>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

class ResultSceneTest : public ResultFixture {
  protected:
    void SetUp() override
    {
        ResultFixture::SetUp();
        MakeBattle();
    }

    // Each MenuSelected emission carries its code as its first argument, and the codes come back
    // in the order they were emitted.
    std::vector<MessageCode> Choices() const
    {
        std::vector<MessageCode> codes;
        for (const QList<QVariant>& emission : choices) codes.push_back(emission.at(0).value<MessageCode>());
        return codes;
    }
    // This and AreChoicesDisabled are not negations of each other: with the buttons in mixed
    // states both return false.
    bool AreChoicesEnabled() const
    {
        return scene.GetReplayButton()->isEnabled() && scene.GetExitButton()->isEnabled() &&
               scene.GetNextStageButton()->isEnabled();
    }
    bool AreChoicesDisabled() const
    {
        return !scene.GetReplayButton()->isEnabled() && !scene.GetExitButton()->isEnabled() &&
               !scene.GetNextStageButton()->isEnabled();
    }
    QString Message() const { return scene.GetMessageBar()->GetText(); }
    // The scene in an active view with Replay and Exit shown, as the keys reach it.
    void ShowForTheKeyboard(CBattleResultView& view)
    {
        view.resize(720, 600);
        view.show();
        // The view has to be the active window, or the key events that QTest sends do not reach
        // the focused button.
        QApplication::setActiveWindow(&view);
        scene.SetTurnManager(&turnManager);
        // Replay is shown and Next Stage is not, as for a versus battle.
        scene.ShowStageButtons(true, false);
        view.Show();
        // The scene is laid out for the viewport's real size, not for the 720 by 600 it was made
        // with.
        scene.AdjustViewPosition(view.viewport()->size());
    }

    // The scene's area matches the 720 by 600 view the keyboard tests use.
    CBattleResultScene scene{0, 0, 720, 600};
    // The spy records every MenuSelected emission; tests that run several cases clear it between
    // them.
    SignalSpy choices{&scene, &CBattleResultScene::MenuSelected};
};

// A turn manager whose battle was broken off by a disconnection.
class CBrokenOffTurnManager : public CStandInTurnManager {
  public:
    // SetDisconnected is reached through this subclass, which the header tests use to get the text
    // of a broken-off battle.
    void BreakOff() { SetDisconnected(); }
};

TEST_F(ResultSceneTest, TheChoiceButtonsAreOpenAgainOnTheNextShowing)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    // Pointing LogPath at the temporary folder keeps the saved log out of the real log folder; the
    // folder goes when the test ends.
    CSystemConfig::GetInstance().LogPath = logs.path().toStdWString();
    LogOneMove();
    scene.SetTurnManager(&turnManager);
    scene.GetSaveLogButton()->click();
    // These asserts make sure the saved label and the all-play statistics are in place, so the
    // checks after the next SetTurnManager show that it resets them.
    ASSERT_EQ(scene.GetSaveLogButton()->text(), QStringLiteral("Log was Saved"));
    scene.GetToggleButton()->click();
    ASSERT_TRUE(scene.IsAllPlayShown());

    scene.GetReplayButton()->click();
    // The Exit click comes after Replay shut the buttons, so it emits nothing.
    scene.GetExitButton()->click(); // shut by the first choice
    EXPECT_EQ(Choices(), std::vector<MessageCode>{28});
    EXPECT_TRUE(AreChoicesDisabled());

    // The next battle's result screen.
    scene.SetTurnManager(&turnManager);
    // SetTurnManager again, as for the next battle, opens all three choices, turns the save button
    // back to Save Log and enabled, and shows the current battle's statistics.
    EXPECT_TRUE(AreChoicesEnabled());
    EXPECT_EQ(scene.GetSaveLogButton()->text(), QStringLiteral("Save Log"));
    EXPECT_TRUE(scene.GetSaveLogButton()->isEnabled());
    EXPECT_FALSE(scene.IsAllPlayShown());
    EXPECT_EQ(scene.GetToggleButton()->text(), QStringLiteral("All Play Stats"));
    scene.GetExitButton()->click();
    // The spy was not cleared, so the new Exit's 29 follows the earlier 28.
    EXPECT_EQ(Choices(), (std::vector<MessageCode>{28, 29}));
}

TEST_F(ResultSceneTest, EachChoiceButtonSendsItsCodeOnce)
{
    // A table of getter pointers lets one loop press each of the three choice buttons.
    const struct {
        CPushButton* (CBattleResultScene::*button)() const;
        MessageCode code;
    } cases[] = {{&CBattleResultScene::GetReplayButton, 28},
                 {&CBattleResultScene::GetExitButton, 29},
                 {&CBattleResultScene::GetNextStageButton, 30}};
    for (const auto& row : cases) {
        // The spy is cleared and the turn manager set again for each row, because the previous
        // row's click shut every button.
        choices.clear();
        scene.SetTurnManager(&turnManager);
        CPushButton* button = (scene.*row.button)();
        button->click();
        // The second click on the same button must not emit a second code.
        button->click();
        EXPECT_EQ(Choices(), std::vector<MessageCode>{row.code}) << button->text().toStdString();
        EXPECT_TRUE(AreChoicesDisabled()) << button->text().toStdString();
    }
}

TEST_F(ResultSceneTest, TheStageButtonsFollowTheArcadeModeAndTheFlags)
{
    const struct {
        bool isArcade;
        bool isShown;
        bool isNextStage;
        bool isReplayShown;
        bool isNextStageShown;
    } cases[] = {
        {false, true, true, true, false},   // versus: always Replay
        {false, false, false, true, false}, //
        {true, true, false, true, false},   // arcade loss with stages left: Replay
        {true, true, true, false, true},    // arcade win with stages left: Next Stage
        {true, false, true, false, false},  // the last stage won: only Exit
        {true, false, false, false, false}, // the last stage lost: only Exit
    };
    scene.SetTurnManager(&turnManager);
    for (const auto& row : cases) {
        scene.SetArcadeMode(row.isArcade);
        scene.ShowStageButtons(row.isShown, row.isNextStage);
        // The name is the three flags as digits, "110" for an arcade loss with stages left, so a
        // failure tells which row broke.
        const std::string name =
            std::to_string(row.isArcade) + std::to_string(row.isShown) + std::to_string(row.isNextStage);
        EXPECT_EQ(scene.IsReplayShown(), row.isReplayShown) << name;
        EXPECT_EQ(scene.IsNextStageShown(), row.isNextStageShown) << name;
        EXPECT_EQ(scene.GetReplayButton()->graphicsProxyWidget()->isVisible(), row.isReplayShown) << name;
        EXPECT_EQ(scene.GetNextStageButton()->graphicsProxyWidget()->isVisible(), row.isNextStageShown)
            << name;
        // The buttons shown stand in one centred row.
        const auto* layout = static_cast<QGraphicsLinearLayout*>(scene.GetButtonBar()->layout());
        // Three items stay in the row in every case and each shown stage button adds one, so a
        // hidden button is taken out of the layout, not left as a gap.
        EXPECT_EQ(layout->count(), 3 + int(row.isReplayShown) + int(row.isNextStageShown)) << name;
        const QGraphicsWidget* bar = scene.GetButtonBar();
        // The bar's centre lies within 2 pixels of the area's centre whatever the number of
        // buttons.
        EXPECT_NEAR(bar->x() + bar->size().width() / 2, scene.GetArea().width() / 2.0, 2) << name;
    }
}

TEST_F(ResultSceneTest, SaveLogWritesTheBattleLogAndSaysSo)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    CSystemConfig::GetInstance().LogPath = logs.path().toStdWString();
    LogOneMove();
    scene.SetTurnManager(&turnManager);
    ASSERT_TRUE(scene.GetSaveLogButton()->isEnabled());
    scene.GetSaveLogButton()->click();

    // The filter keeps the count to the log files the save made; exactly one must exist.
    const QStringList files = QDir(logs.path()).entryList({QStringLiteral("Marevane-*.log")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The name is Marevane- followed by fourteen digits and .log.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Marevane-\\d{14}\\.log$")).match(files[0]).hasMatch())
        << files[0].toStdString();
    QFile file(QDir(logs.path()).filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString contents = QString::fromUtf8(file.readAll());
    const QString moved = logger->GetLogText(1).trimmed();
    // An empty text would be contained in any file, so the check below means something only if the
    // logged move has text.
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_TRUE(contents.contains(moved)) << contents.toStdString();

    EXPECT_EQ(scene.GetSaveLogButton()->text(), QStringLiteral("Log was Saved"));
    // After a successful save the button is shut and says so, and the message bar shows the
    // completion.
    EXPECT_FALSE(scene.GetSaveLogButton()->isEnabled());
    EXPECT_EQ(Message(), QStringLiteral("Saving the Log has been completed."));
    EXPECT_TRUE(scene.GetMessageBar()->isVisible());
}

TEST_F(ResultSceneTest, SavingWhileAReplayWaitsBringsTheGuidanceBack)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    CSystemConfig::GetInstance().LogPath = logs.path().toStdWString();
    // Something to save: an empty log is never written.
    LogOneMove();
    scene.SetTurnManager(&turnManager);
    // The guidance shows the cancel item, which the save then has to hide for its own message.
    scene.ShowReplayGuidance();
    ASSERT_TRUE(scene.GetCancelItem()->isVisible());
    scene.GetSaveLogButton()->click();
    EXPECT_EQ(Message(), QStringLiteral("Saving the Log has been completed."));
    EXPECT_FALSE(scene.GetCancelItem()->isVisible());
    // The guidance and its cancel item come back on their own after a while, so the test waits for
    // them.
    ASSERT_TRUE(WaitUntil([this] { return scene.GetCancelItem()->isVisible(); }));
    EXPECT_TRUE(Message().startsWith(QStringLiteral("Request for a \"Replay\" has been sent.")));
}

TEST_F(ResultSceneTest, AFailedSaveSaysSoAndLeavesTheButtonAsItWas)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    // A file where the folder should be: nothing can be written into it.
    const QString notAFolder = logs.filePath(QStringLiteral("plain-file"));
    QFile plain(notAFolder);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // LogPath names a regular file, so creating the log inside it fails.
    CSystemConfig::GetInstance().LogPath = notAFolder.toStdWString();
    LogOneMove();
    scene.SetTurnManager(&turnManager);
    scene.GetSaveLogButton()->click();

    EXPECT_TRUE(Message().startsWith(QStringLiteral("Saving the Log has failed.")))
        << Message().toStdString();
    EXPECT_FALSE(Message().contains(QStringLiteral("completed")));
    // After the failure the button keeps its label and stays enabled, so the player can try again.
    EXPECT_EQ(scene.GetSaveLogButton()->text(), QStringLiteral("Save Log"));
    EXPECT_TRUE(scene.GetSaveLogButton()->isEnabled());
}

// A full disk: before, the message said so but a 0-byte file was left at
// every press. Now nothing is left, the reason is the system's, and the
// button stays for another try once there is room.
TEST_F(ResultSceneTest, SavingOnAFullDiskLeavesNoFileAndSaysWhy)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    CSystemConfig::GetInstance().LogPath = logs.path().toStdWString();
    LogOneMove();
    scene.SetTurnManager(&turnManager);
    // Hidden entries are listed too, so a temporary or partly written file left by a failed save
    // would show.
    const auto everything = [&logs] {
        return QDir(logs.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    // Each pass makes the save fail at one step: creating the file, writing it or syncing it.
    for (FileSaveStep step : {FileSaveStep::Create, FileSaveStep::Write, FileSaveStep::Sync}) {
        // The fault callback returns ENOSPC only at the chosen step and 0 at every other, so the
        // earlier steps succeed.
        SetFileSaveFault([step](FileSaveStep at, std::size_t) { return at == step ? ENOSPC : 0; });
        scene.GetSaveLogButton()->click();
        // The fault is removed right after the click, so it does not reach the later passes or the
        // last save.
        SetFileSaveFault({});
        // The message is the failure line, then the full path of the file it tried inside the log
        // folder, then the system's text for ENOSPC after the .log.
        EXPECT_TRUE(Message().startsWith(QStringLiteral("Saving the Log has failed.\n") + logs.path() +
                                         QStringLiteral("/Marevane-")))
            << Message().toStdString();
        EXPECT_TRUE(Message().endsWith(QStringLiteral(".log: No space left on device")))
            << Message().toStdString();
        // Even when the file was created before the write or sync failed, the folder is left
        // empty.
        EXPECT_TRUE(everything().isEmpty()) << everything().join(' ').toStdString();
        EXPECT_TRUE(scene.GetSaveLogButton()->isEnabled());
    }
    // With no fault left, the same button writes exactly one file.
    scene.GetSaveLogButton()->click();
    EXPECT_EQ(Message(), QStringLiteral("Saving the Log has been completed."));
    EXPECT_EQ(everything().size(), 1);
}

TEST_F(ResultSceneTest, TheHeaderShowsTheLatestLogTextUnlessTheBattleWasBrokenOff)
{
    LogOneMove();
    scene.SetTurnManager(&turnManager);
    // With a working turn manager the header is the text of the one logged move.
    EXPECT_EQ(scene.GetHeader()->toPlainText(), logger->GetLogText(1));

    CBrokenOffTurnManager broken;
    broken.TakeSides(world->Sides());
    broken.SetLogCache(&logger);
    // A broken-off battle replaces the log text with a fixed line that starts with a line break.
    broken.BreakOff();
    scene.SetTurnManager(&broken);
    EXPECT_EQ(scene.GetHeader()->toPlainText(), QStringLiteral("\nThis battle ended."));

    // With no turn manager the header keeps the same line, saving is shut and no statistics lists
    // are made.
    scene.SetTurnManager(nullptr);
    EXPECT_EQ(scene.GetHeader()->toPlainText(), QStringLiteral("\nThis battle ended."));
    EXPECT_FALSE(scene.GetSaveLogButton()->isEnabled());
    EXPECT_TRUE(scene.GetStatsLists().isEmpty());
}

TEST_F(ResultSceneTest, ListsStandInTwoColumnsAndTheButtonsBelowThem)
{
    // Three sides put two lists in the first row and one in the second.
    MakeBattle(3);
    scene.SetTurnManager(&turnManager);
    const QVector<CStatsListCollection*>& lists = scene.GetStatsLists();
    ASSERT_EQ(lists.size(), 3);
    EXPECT_EQ(lists[0]->x(), scene.GetArea().left());
    EXPECT_GT(lists[0]->y(), scene.GetHeader()->y());
    EXPECT_EQ(lists[1]->y(), lists[0]->y());
    // The second list starts where the first one ends, on the same top.
    EXPECT_EQ(lists[1]->x(), lists[0]->x() + lists[0]->rect().width());
    EXPECT_EQ(lists[2]->x(), lists[0]->x());
    // The third list starts 8 pixels below the bottom of the taller of the first two.
    EXPECT_EQ(lists[2]->y(),
              std::max(lists[0]->y() + lists[0]->rect().height(), lists[1]->y() + lists[1]->rect().height()) +
                  8);
    EXPECT_GE(scene.GetButtonBar()->y(), lists[2]->y() + lists[2]->rect().height());
    // The scene ends at the bottom of the button bar, so nothing below it can be scrolled to.
    EXPECT_EQ(scene.sceneRect().bottom(), scene.GetButtonBar()->y() + scene.GetButtonBar()->size().height());
    // Each side's title names it.
    auto* title = dynamic_cast<QGraphicsTextItem*>(lists[2]->GetHeadItem());
    ASSERT_NE(title, nullptr);
    // The third list's title holds the name of side 2.
    EXPECT_TRUE(title->toPlainText().contains(QString::fromStdWString(world->Side(2)->GetProfile().Name)));
}

TEST_F(ResultSceneTest, AWatcherIsOfferedToWatchAgainAndCanCancel)
{
    scene.SetTurnManager(&turnManager);
    // Watch mode renames the Replay button.
    scene.SetWatchMode(true);
    EXPECT_EQ(scene.GetReplayButton()->text(), QStringLiteral("Watch Again"));
    // The player's guidance is not shown in watch mode, so the cancel item stays hidden.
    scene.ShowReplayGuidance(); // a player's guidance is not a watcher's
    EXPECT_FALSE(scene.GetCancelItem()->isVisible());
    scene.ShowRewatchGuidance();
    ASSERT_TRUE(scene.GetCancelItem()->isVisible());
    ASSERT_FALSE(scene.GetCancelItem()->GetRows().isEmpty());
    EXPECT_EQ(scene.GetCancelItem()->GetRows().first()->text(), QStringLiteral("Cancel Watching"));
    EXPECT_TRUE(Message().startsWith(QStringLiteral("Request for a \"Watch Again\" has been sent.")));
    // The cancel row sits under the message, centred.
    EXPECT_GT(scene.GetCancelItem()->y(), scene.GetMessageBar()->y());

    // Cancelling the watch emits 29, the code the Exit button sends, and shuts the choice buttons.
    scene.GetCancelItem()->SelectOk();
    EXPECT_EQ(Choices(), std::vector<MessageCode>{29});
    EXPECT_EQ(Message(), QStringLiteral("\"Watch Again\" has been canceled.\nNow going back the Title..."));
    EXPECT_FALSE(scene.GetCancelItem()->isVisible());
    EXPECT_TRUE(AreChoicesDisabled());

    // Leaving watch mode gives the button its usual label back.
    scene.SetWatchMode(false);
    EXPECT_EQ(scene.GetReplayButton()->text(), QStringLiteral("Replay"));
}

TEST_F(ResultSceneTest, TogglingTwiceComesBackToThisBattlesStatistics)
{
    // Statistics set 0 holds 2 attacks and set 1 holds 9; the toggle shows 9 for all plays, so set
    // 1 holds all plays and set 0 the current battle.
    world->Side(0)->GetStatistics(0)[StatAttacks] = 2;
    world->Side(0)->GetStatistics(1)[StatAttacks] = 9;
    scene.SetTurnManager(&turnManager);
    const auto firstValue = [this] {
        // The first value of the first side's list, here the attacks row.
        return static_cast<QGraphicsTextItem*>(scene.GetStatsLists().at(0)->GetValues().at(0))->toPlainText();
    };
    EXPECT_EQ(firstValue(), QStringLiteral("2 times"));
    scene.GetToggleButton()->click();
    EXPECT_EQ(scene.GetToggleButton()->text(), QStringLiteral("Current Stats"));
    EXPECT_EQ(Message(), QStringLiteral("Show statistics for all plays."));
    EXPECT_EQ(firstValue(), QStringLiteral("9 times"));
    scene.GetToggleButton()->click();
    EXPECT_EQ(scene.GetToggleButton()->text(), QStringLiteral("All Play Stats"));
    EXPECT_EQ(Message(), QStringLiteral("Show statistics for current battle."));
    EXPECT_EQ(firstValue(), QStringLiteral("2 times"));
}

// The first focus is the statistics toggle, so a Return meant for the
// battle's last prompt leaves the result and its unsaved log on screen in
// every row of buttons; Tab walks the row as it stands, into sight.
TEST_F(ResultSceneTest, TheToggleHasTheFirstFocusAndTabWalksTheShownButtons)
{
    // Four sides make the lists taller than the view, so the buttons start below the fold.
    MakeBattle(4);
    LogOneMove();
    CBattleResultView view(&scene);
    ShowForTheKeyboard(view);
    using Getter = CPushButton* (CBattleResultScene::*)() const;
    const Getter toggle = &CBattleResultScene::GetToggleButton;
    const Getter save = &CBattleResultScene::GetSaveLogButton;
    const Getter replay = &CBattleResultScene::GetReplayButton;
    const Getter next = &CBattleResultScene::GetNextStageButton;
    const Getter exit = &CBattleResultScene::GetExitButton;
    const struct {
        const char* name;
        bool isArcade;
        bool isWatching;
        bool isShown;
        bool isNextStage;
        std::vector<Getter> row;
    } cases[] = {
        {"versus", false, false, true, false, {toggle, save, replay, exit}},
        {"watching", false, true, true, false, {toggle, save, replay, exit}},
        {"arcade lost, stages left", true, false, true, false, {toggle, save, replay, exit}},
        {"arcade won, stages left", true, false, true, true, {toggle, save, next, exit}},
        {"arcade's last stage", true, false, false, true, {toggle, save, exit}},
    };
    const auto tab = [&view](Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(&view, Qt::Key_Tab, modifiers);
        Settle();
    };
    // The part of the scene the viewport shows at its current scroll.
    const auto seen = [&view] { return view.mapToScene(view.viewport()->rect()).boundingRect(); };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        choices.clear();
        scene.SetArcadeMode(row.isArcade);
        scene.SetWatchMode(row.isWatching);
        scene.SetTurnManager(&turnManager);
        scene.ShowStageButtons(row.isShown, row.isNextStage);
        // Each case starts scrolled to the top, so each Tab has to bring its button into sight
        // again.
        view.verticalScrollBar()->setValue(0);
        scene.FocusFirstChoice();
        Settle();
        EXPECT_EQ(QApplication::focusWidget(), &view);
        ASSERT_TRUE(scene.GetToggleButton()->hasFocus());

        // Return activates the toggle: it shows the all-play statistics, and no choice is emitted
        // nor the log touched.
        QTest::keyClick(&view, Qt::Key_Return);
        Settle();
        EXPECT_TRUE(Choices().empty());
        EXPECT_TRUE(AreChoicesEnabled());
        EXPECT_TRUE(scene.IsAllPlayShown());
        EXPECT_TRUE(scene.GetSaveLogButton()->isEnabled());
        EXPECT_EQ(scene.GetSaveLogButton()->text(), QStringLiteral("Save Log"));
        EXPECT_TRUE(scene.GetToggleButton()->hasFocus());

        // The buttons stand below the fold; the keyboard brings them into sight.
        ASSERT_GT(view.verticalScrollBar()->maximum(), 0);
        // Tab from the toggle reaches each later button in turn, and each must be whole in the
        // viewport.
        for (std::size_t i = 1; i < row.row.size(); ++i) {
            tab(Qt::NoModifier);
            CPushButton* button = (scene.*row.row[i])();
            EXPECT_TRUE(button->hasFocus()) << button->text().toStdString();
            EXPECT_TRUE(seen().contains(button->graphicsProxyWidget()->sceneBoundingRect()))
                << button->text().toStdString();
        }
        // Shift+Tab walks back down to the toggle at index 0.
        for (std::size_t i = row.row.size() - 1; i > 0; --i) {
            tab(Qt::ShiftModifier);
            CPushButton* button = (scene.*row.row[i - 1])();
            EXPECT_TRUE(button->hasFocus()) << button->text().toStdString();
        }
        EXPECT_TRUE(Choices().empty());
    }
    SaveScreenRender(view, QStringLiteral("battleend/result-first-focus"));

    // Space takes the choice Tab reached.
    scene.ShowStageButtons(true, true);
    scene.FocusFirstChoice();
    tab(Qt::NoModifier);
    tab(Qt::NoModifier);
    ASSERT_TRUE(scene.GetNextStageButton()->hasFocus());
    QTest::keyClick(&view, Qt::Key_Space);
    Settle();
    // Space on Next Stage emits 30, the code its button sends.
    EXPECT_EQ(Choices(), std::vector<MessageCode>{30});
    SaveScreenRender(view, QStringLiteral("battleend/result-arcade-won"));
}

TEST_F(ResultSceneTest, TheButtonWithTheFocusIsFramedAndItsLabelStaysPut)
{
    CBattleResultView view(&scene);
    ShowForTheKeyboard(view);
    // Starting scrolled to the bottom keeps all four buttons in the picture.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    scene.FocusFirstChoice();
    Settle();
    ASSERT_TRUE(scene.GetToggleButton()->hasFocus());

    // framePixels counts only pixels of exactly this colour.
    const QColor frame(210, 225, 255);
    const auto area = [&view](CPushButton* button) {
        const QRect inViewport =
            view.mapFromScene(button->graphicsProxyWidget()->sceneBoundingRect()).boundingRect();
        // The viewport's offset moves the rectangle from viewport coordinates into the view's own.
        return inViewport.translated(view.viewport()->mapTo(&view, QPoint(0, 0)));
    };
    const auto framePixels = [&frame](const QImage& picture) {
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) count += picture.pixelColor(x, y) == frame ? 1 : 0;
        return count;
    };
    const QRect toggle = area(scene.GetToggleButton());
    const QImage focused = RenderScreen(view);
    SaveScreenRender(focused, QStringLiteral("battleend/result-focus-toggle"));
    QTest::keyClick(&view, Qt::Key_Tab);
    Settle();
    ASSERT_TRUE(scene.GetSaveLogButton()->hasFocus());
    // Moving the focus must not move the toggle, or the two pictures below could not be compared.
    ASSERT_EQ(area(scene.GetToggleButton()), toggle);
    const QImage unfocused = RenderScreen(view);
    SaveScreenRender(unfocused, QStringLiteral("battleend/result-focus-save-log"));

    // A frame around the whole button, none without the focus: as the
    // screen appears only the toggle has one.
    EXPECT_GT(framePixels(focused.copy(toggle)), toggle.width());
    for (CPushButton* other : {scene.GetSaveLogButton(), scene.GetReplayButton(), scene.GetExitButton()})
        EXPECT_EQ(framePixels(focused.copy(area(other))), 0) << other->text().toStdString();
    EXPECT_EQ(framePixels(unfocused.copy(toggle)), 0);
    EXPECT_GT(framePixels(unfocused.copy(area(scene.GetSaveLogButton()))), 0);
    // Inside the frame and its rounded corners the button looks as it did.
    const QRect inside = toggle.adjusted(4, 4, -4, -4);
    EXPECT_EQ(focused.copy(inside), unfocused.copy(inside));
}

TEST_F(ResultSceneTest, TheColumnsGrowWithTheViewUpTo480Pixels)
{
    scene.SetTurnManager(&turnManager);
    // 800 gives columns of 400, 960 gives 480, and 1200 stays at 480.
    for (const int width : {800, 960, 1200}) {
        scene.AdjustViewPosition(QSize(width, 600));
        const QVector<CStatsListCollection*>& lists = scene.GetStatsLists();
        EXPECT_EQ(lists[0]->rect().width(), std::min(width / 2, 480)) << width;
        EXPECT_EQ(lists[1]->x(), lists[0]->x() + lists[0]->rect().width()) << width;
        // The pair stands in the middle.
        EXPECT_NEAR(lists[0]->x() + lists[0]->rect().width(), width / 2.0, 2) << width;
    }
}

TEST_F(ResultSceneTest, TheButtonsStayInSightInTheWindowSizesAndTheListsScrollAboveThem)
{
    MakeBattle(4);
    LogOneMove();
    CBattleResultView view(&scene);
    view.show();
    scene.SetTurnManager(&turnManager);
    scene.ShowStageButtons(true, false);
    const auto seen = [&view] { return view.mapToScene(view.viewport()->rect()).boundingRect(); };
    // The view under the menu bar of a window 622, 622 and 960 high; four
    // sides' lists are taller than the first two.
    for (const QSize size : {QSize(720, 601), QSize(1023, 601), QSize(1280, 939)}) {
        SCOPED_TRACE(size.width());
        view.resize(size);
        Settle();
        // Below 900 pixels of height the four sides do not fit and the view must scroll.
        if (size.height() < 900) {
            EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
        }
        // Wherever the view is scrolled, each of the four buttons is whole in sight.
        for (int value : {0, view.verticalScrollBar()->maximum() / 2, view.verticalScrollBar()->maximum()}) {
            view.verticalScrollBar()->setValue(value);
            Settle();
            for (CPushButton* button : {scene.GetToggleButton(), scene.GetSaveLogButton(),
                                        scene.GetReplayButton(), scene.GetExitButton()}) {
                EXPECT_TRUE(seen().contains(button->graphicsProxyWidget()->sceneBoundingRect()))
                    << button->text().toStdString() << " at " << value;
            }
        }
        // Scrolled to the end, the last list stands whole above the buttons.
        const CStatsListCollection* last = scene.GetStatsLists().back();
        // A 1 pixel tolerance allows for rounding at the join.
        EXPECT_LE(last->sceneBoundingRect().bottom(), scene.GetButtonBar()->y() + 1);
    }
    SaveScreenRender(view, QStringLiteral("battleend/result-screen-1280x939-end"));
}

TEST_F(ResultSceneTest, TheListsStartBelowTheTitlePictureInEveryWindowSize)
{
    LogOneMove();
    CBattleResultView view(&scene);
    view.show();
    scene.SetTurnManager(&turnManager);
    scene.ShowStageButtons(true, false);
    // A header of a line or two leaves the lower part of the picture's plate showing.
    for (const QSize size : {QSize(720, 600), QSize(1023, 604), QSize(1280, 938)}) {
        SCOPED_TRACE(size.width());
        view.resize(size);
        Settle();
        // Each list's top must be at or below the bottom of the title picture.
        const QRectF picture = scene.GetTitle()->sceneBoundingRect();
        for (const CStatsListCollection* list : scene.GetStatsLists())
            EXPECT_GE(list->sceneBoundingRect().top(), picture.bottom());
    }
    SaveScreenRender(view, QStringLiteral("battleend/result-screen-1280x938-top"));
}

TEST_F(ResultSceneTest, EveryRowOfBothSidesIsSeenAboveTheButtonsWithoutScrolling)
{
    LogOneMove();
    QTranslator japanese;
    ASSERT_TRUE(LoadProgramTranslation(japanese, QLocale(QLocale::Japanese, QLocale::Japan)));
    CBattleResultView view(&scene);
    view.show();
    const auto seen = [&view] { return view.mapToScene(view.viewport()->rect()).boundingRect(); };
    // The view under the menu bar of windows 720 by 622, 1023 by 626 and 1280 by 960.
    for (const bool isJapanese : {false, true}) {
        // The translator is installed only for the second pass; the first runs in English.
        if (isJapanese) QCoreApplication::installTranslator(&japanese);
        // SetTurnManager comes after the install, so the lists and buttons are built again with
        // the translation.
        scene.SetTurnManager(&turnManager);
        scene.ShowStageButtons(true, false);
        for (const QSize size : {QSize(720, 601), QSize(1023, 605), QSize(1280, 939)}) {
            SCOPED_TRACE(testing::Message() << (isJapanese ? "Japanese " : "English ") << size.width());
            view.resize(size);
            view.verticalScrollBar()->setValue(0);
            Settle();
            const qreal buttonTop = scene.GetButtonBar()->sceneBoundingRect().top();
            ASSERT_EQ(scene.GetStatsLists().size(), 2);
            for (const CStatsListCollection* list : scene.GetStatsLists()) {
                // At least 20 rows per list, so the check covers the whole statistics table.
                ASSERT_GE(list->GetLabels().size(), 20);
                for (const QList<QGraphicsItem*>* column : {&list->GetLabels(), &list->GetValues()}) {
                    for (const QGraphicsItem* row : *column) {
                        const QRectF box = row->sceneBoundingRect();
                        EXPECT_TRUE(seen().contains(box))
                            << static_cast<const QGraphicsTextItem*>(row)->toPlainText().toStdString();
                        // Each row ends no more than 1 pixel below the top of the buttons.
                        EXPECT_LE(box.bottom(), buttonTop + 1);
                    }
                }
            }
        }
        // The labels made in English follow the switch at the next showing.
        for (CPushButton* button : {scene.GetReplayButton(), scene.GetExitButton()})
            EXPECT_EQ(isJapanese,
                      button->text() != QStringLiteral("Replay") && button->text() != QStringLiteral("Exit"))
                << button->text().toStdString();
        if (isJapanese) SaveScreenRender(view, QStringLiteral("battleend/result-screen-japanese-1280x939"));
    }
    view.resize(720, 601);
    Settle();
    SaveScreenRender(view, QStringLiteral("battleend/result-screen-japanese-720x601"));
    // Removing the translator leaves the later tests in English.
    QCoreApplication::removeTranslator(&japanese);
}

// The longest values a battle's statistics can give: three-digit counters
// (a side commands once a turn, and 999 rounds is the longest round limit),
// a splash frequency with two zeros before its six digits, the exploration
// rate of the largest map, the whole ten-hour clock but a second, and a
// score of six digits below zero.
void FillWithTheLongestValues(ActionStatistics& s)
{
    // Each entry is an index and the value written into it.
    const std::pair<ActionStatIndex, std::uint32_t> counters[] = {{StatAttacks, 810},
                                                                  {StatHits, 809},
                                                                  {StatNearMisses, 1},
                                                                  {StatSunk, 12},
                                                                  {StatTorpedoes, 99},
                                                                  {StatMinesLaid, 99},
                                                                  {StatMinesHeld, 99},
                                                                  {StatOwnMineHits, 99},
                                                                  {StatOtherMineHits, 99},
                                                                  {StatOwnMinesCleared, 99},
                                                                  {StatOtherMinesCleared, 99},
                                                                  {StatMoves, 999},
                                                                  {StatPanelsMoved, 999},
                                                                  {StatReinforcements, 999},
                                                                  {StatRefuels, 999},
                                                                  {StatFpGiven, 9999},
                                                                  {StatFlagshipChanges, 999},
                                                                  {StatHp, 35},
                                                                  {StatMaxHp, 36},
                                                                  {StatFp, 1439},
                                                                  {StatMaxFp, 1440},
                                                                  {StatPanelsExplored, 80},
                                                                  {StatPanelCount, 81}};
    for (const auto& [index, value] : counters) s[index] = value;
    // (9 × 60 + 59) × 60 + 59 gives 35999 seconds, so the time is 35999000 milliseconds, 9:59:59.
    s.Time = ((9 * 60 + 59) * 60 + 59) * 1000ULL;
}

// The lines of text a player sees in an area of the picture: the runs of
// pixel rows that hold text, which is light on the panel's blue.
std::vector<std::pair<int, int>> TextLines(const QImage& picture, const QRect& area)
{
    std::vector<std::pair<int, int>> lines;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool isText = false;
        for (int x = area.left(); x <= area.right() && !isText; ++x) isText = qRed(picture.pixel(x, y)) > 150;
        if (!isText) continue;
        if (!lines.empty() && lines.back().second == y - 1)
            lines.back().second = y;
        else
            lines.emplace_back(y, y);
    }
    return lines;
}

// Two sides with the longest values in the window the game starts with, one
// of them with the longest name: every row stands on one line of its own,
// level with the other side's, and the score stands whole above the buttons.
TEST_F(ResultSceneTest, TheLongestValuesKeepEveryRowOnOneLineLevelWithTheOtherSideAndTheScoreInSight)
{
    UnitProfile named = world->Side(0)->GetProfile();
    // The first side gets a name of the greatest allowed length.
    named.Name = std::wstring(CUnitFactory::MaxNameLength, L'W');
    world->Side(0)->SetProfile(named);
    // Index 0 is the current battle's statistics, the set the lists show first.
    for (CUnit* side : world->Sides()) FillWithTheLongestValues(side->GetStatistics(0));
    // The rival's score differs: "10.7378 points" once read "78 points".
    world->Side(1)->GetStatistics(0)[StatReinforcements] = 0;
    world->Side(1)->GetStatistics(0)[StatFlagshipChanges] = 0;
    QTranslator japanese;
    ASSERT_TRUE(LoadProgramTranslation(japanese, QLocale(QLocale::Japanese, QLocale::Japan)));
    CBattleResultView view(&scene);
    view.show();
    for (const bool isJapanese : {false, true}) {
        SCOPED_TRACE(isJapanese ? "Japanese" : "English");
        if (isJapanese) QCoreApplication::installTranslator(&japanese);
        scene.SetTurnManager(&turnManager);
        scene.ShowStageButtons(true, false);
        // The view under the menu bar of the window of 720 by 622.
        view.resize(720, 601);
        Settle();
        const QImage picture = RenderScreen(view);
        SaveScreenRender(picture, QStringLiteral("battleend/result-longest-values-") +
                                      (isJapanese ? QStringLiteral("ja") : QStringLiteral("en")));
        // Maps a scene rectangle into the picture of the view by going through the viewport and
        // adding its offset.
        const auto inPicture = [&view](const QRectF& scene) {
            return view.mapFromScene(scene).boundingRect().translated(view.viewport()->pos());
        };
        const int buttonTop = inPicture(scene.GetButtonBar()->sceneBoundingRect()).top();
        const QVector<CStatsListCollection*>& lists = scene.GetStatsLists();
        ASSERT_EQ(lists.size(), 2);

        std::vector<std::pair<int, int>> columns[2];
        for (int side = 0; side < 2; ++side) {
            const CStatsListCollection* list = lists[side];
            const QString& score =
                static_cast<const QGraphicsTextItem*>(list->GetValues().back())->toPlainText();
            // The score's text starts with CalculateScore's value written with six significant
            // digits.
            EXPECT_TRUE(score.startsWith(
                QString::number(CalculateScore(world->Side(side)->GetStatistics(0)), 'g', 6)))
                << score.toStdString();
            // Label and value of a row apart, the value whole in the view.
            for (int row = 0; row < list->GetLabels().size(); ++row) {
                const QRectF label = InkRect(list->GetLabels()[row]);
                const QRectF value = InkRect(list->GetValues()[row]);
                // The label's ink ends before the value's ink begins, so the two do not run into
                // each other.
                EXPECT_LT(label.right(), value.left()) << Describe(list->GetLabels()[row]).toStdString();
                EXPECT_TRUE(view.rect().contains(inPicture(value)))
                    << Describe(list->GetValues()[row]).toStdString();
            }
            // What is seen of the rows above the buttons: one line per row,
            // the score's included.
            QRect area = inPicture(list->sceneBoundingRect());
            // The area starts below the list's head item and ends above the buttons, within the
            // picture.
            area.setTop(inPicture(list->GetHeadItem()->sceneBoundingRect()).bottom() + 1);
            area.setBottom(std::min(area.bottom(), buttonTop - 1));
            area &= picture.rect();
            columns[side] = TextLines(picture, area);
            // One text line per row: a wrapped row would add a line, and rows without a gap would
            // merge into one.
            EXPECT_EQ(columns[side].size(), static_cast<std::size_t>(list->GetLabels().size()));
            ASSERT_FALSE(columns[side].empty());
            // The last line of text ends above the buttons.
            EXPECT_LT(columns[side].back().second, buttonTop);
            const QRect scoreRow = inPicture(list->GetValues().back()->sceneBoundingRect());
            EXPECT_LE(scoreRow.bottom(), buttonTop);
        }
        ASSERT_EQ(columns[0].size(), columns[1].size());
        // Line by line the two sides' rows start within 2 pixels of each other.
        for (std::size_t line = 0; line < columns[0].size(); ++line)
            EXPECT_NEAR(columns[0][line].first, columns[1][line].first, 2) << "line " << line;
    }
    QCoreApplication::removeTranslator(&japanese);
}

TEST_F(ResultSceneTest, FourSidesScrollByTheWheelAndTheKeysUnderTheButtons)
{
    // Four sides in a 720 by 601 view overflow, so there is something to scroll.
    MakeBattle(4);
    LogOneMove();
    CBattleResultView view(&scene);
    ShowForTheKeyboard(view);
    view.resize(720, 601);
    scene.FocusFirstChoice();
    Settle();
    QScrollBar* bar = view.verticalScrollBar();
    // The scroll bar shows the player there is more below.
    ASSERT_TRUE(bar->isVisible());
    ASSERT_GT(bar->maximum(), 0);
    const auto seen = [&view] { return view.mapToScene(view.viewport()->rect()).boundingRect(); };
    const QGraphicsItem* lastRow = scene.GetStatsLists().back()->GetValues().back();

    // A negative wheel step scrolls down, and the opposite step brings the view back to 0.
    WheelInView(&view, seen().center(), -1);
    Settle();
    EXPECT_GT(bar->value(), 0);
    WheelInView(&view, seen().center(), 1);
    Settle();
    EXPECT_EQ(bar->value(), 0);

    // The focus stays on a button; the keys it does not take scroll the view.
    ASSERT_NE(scene.focusItem(), nullptr);
    QTest::keyClick(&view, Qt::Key_Down);
    Settle();
    EXPECT_GT(bar->value(), 0);
    // At most 20 presses, so the loop ends even if the view stops scrolling.
    for (int i = 0; i < 20 && bar->value() < bar->maximum(); ++i) QTest::keyClick(&view, Qt::Key_PageDown);
    Settle();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(seen().contains(lastRow->sceneBoundingRect()));
    // At the end the last row is in sight and above the buttons within 1 pixel.
    EXPECT_LE(lastRow->sceneBoundingRect().bottom(), scene.GetButtonBar()->sceneBoundingRect().top() + 1);
    // Page Up leaves the end, and Page Down comes back to it.
    QTest::keyClick(&view, Qt::Key_PageUp);
    Settle();
    EXPECT_LT(bar->value(), bar->maximum());
    QTest::keyClick(&view, Qt::Key_PageDown);
    Settle();
    ASSERT_EQ(bar->value(), bar->maximum());
    // The wheel over the button row scrolls the lists as well.
    WheelInView(&view, scene.GetExitButton()->graphicsProxyWidget()->sceneBoundingRect().center(), 1);
    Settle();
    EXPECT_LT(bar->value(), bar->maximum());
    SaveScreenRender(view, QStringLiteral("battleend/result-screen-four-sides"));
}

TEST_F(ResultSceneTest, TheHeadersFirstWordsStandWhereALineBreakBeforeThemWouldPushThem)
{
    CBrokenOffTurnManager broken;
    broken.TakeSides(world->Sides());
    broken.BreakOff();
    scene.SetTurnManager(&broken);
    const CTextItem* header = scene.GetHeader();
    // The broken-off header's text begins with a line break.
    ASSERT_TRUE(header->toPlainText().startsWith(QLatin1Char('\n')));
    // The first line with words starts where the header's box would start without the break.
    const QTextBlock words = header->document()->findBlockByNumber(1);
    const qreal top = header->y() + words.layout()->position().y();
    // The expected top is the area's top plus twice a fifth of the label picture's height, the
    // fifth rounded down: a picture 101 high gives 20 × 2 = 40.
    EXPECT_NEAR(top,
                scene.GetArea().top() +
                    (QPixmap(QStringLiteral(":/Resources/BattleResultLabel.png")).height() / 5) * 2,
                2);
}

TEST_F(ResultSceneTest, ThePictureOfTheResultScreen)
{
    LogOneMove();
    // Side 0 is marked the winner for the picture.
    world->Side(0)->GetStatistics(0)[StatVictory] = 1;
    CBattleResultView view(&scene);
    view.resize(720, 600);
    view.show();
    scene.SetTurnManager(&turnManager);
    scene.ShowStageButtons(true, false);
    scene.AdjustViewPosition(view.viewport()->size());
    Settle();
    const QString path = SaveScreenRender(view, QStringLiteral("battleend/result-screen"));
    // An empty path means no picture was saved.
    EXPECT_FALSE(path.isEmpty());
    // The whole result, the buttons below the lists included.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    Settle();
    SaveScreenRender(view, QStringLiteral("battleend/result-screen-bottom"));
    view.verticalScrollBar()->setValue(0);
    // Back at the top, a third picture shows the replay guidance.
    scene.ShowReplayGuidance();
    Settle();
    SaveScreenRender(view, QStringLiteral("battleend/result-replay-guidance"));
}

} // namespace
