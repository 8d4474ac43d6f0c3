// Every screen in the window sizes the game takes: the size it starts
// with, the wide one a screen needing more room used to leave behind
// (1023 x 626), and a large one, in English and in Japanese. Each screen
// fits the window it is shown in, keeps its controls and texts inside the
// view and apart, and leaves the window at the player's size. The pictures
// are kept under renders/screens/layout for a person to look at.
#include "tests/screens/battleflow/BattleFlowFixture.h"
#include "tests/screens/kit/LayoutCheck.h"
#include "tests/screens/kit/WindowsAndLanguages.h"

#include "app/MessageView.h"
#include "app/SideScene.h"
#include "gui/Widgets.h"
#include "model/NetCodes.h"
#include "net/UdpNetwork.h"
#include "screens/battle/map/PanelIcon.h"
#include "screens/battle/sequences/BattleResultScene.h"
#include "screens/battle/sequences/BattleSequenceOnServer.h"
#include "screens/battle/sequences/FleetFormationSequence.h"
#include "screens/setup/ArcadeStageScreen.h"
#include "screens/setup/NetworkConnectionSequence.h"
#include "screens/setup/PlayerCreationScreen.h"
#include "screens/setup/PlayerSettingsScreen.h"
#include "screens/setup/RuleSettingsScreen.h"
#include "screens/setup/SystemConfigScreen.h"
#include "screens/setup/TagTeamSelectionSequence.h"
#include "screens/setup/TitleScreen.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Marevane::Testing {
namespace {

class LayoutTest : public BattleFlowTest {
  protected:
    void SetUp() override
    {
        BattleFlowTest::SetUp();
        start = Window()->size();
        sizes = {start, QSize(1023, 626), QSize(1280, 960)};
    }

    CMainWindow* Window() const { return control->GetMainWindow(); }

    bool Resize(const QSize& size)
    {
        Window()->resize(size);
        Settle();
        const bool isResized = WaitUntil([this, size] { return Window()->size() == size; }, 1000);
        Settle();
        return isResized;
    }

    // The faults of every view the current screen shows, and of every list
    // of its boxes, opened.
    QStringList Faults() const
    {
        QStringList faults;
        for (CGameView* view : Current()->findChildren<CGameView*>()) {
            const QString scene = view->scene() != nullptr ? view->scene()->objectName() : QString();
            for (const QString& fault : LayoutFaults(*view) + OpenListFaults(*view))
                faults << scene + QStringLiteral(": ") + fault;
        }
        return faults;
    }

    // The screen in each size, its pictures kept; the window goes back to
    // the size it started with.
    void CheckEverySize(const QString& screen)
    {
        const QString name = screen + suffix;
        for (const QSize& size : sizes) {
            const QString where =
                QStringLiteral("%1 at %2x%3").arg(name).arg(size.width()).arg(size.height());
            EXPECT_TRUE(Resize(size)) << where.toStdString() << " needs a window of " << Window()->width()
                                      << "x" << Window()->height();
            const QStringList faults = Faults();
            EXPECT_TRUE(faults.isEmpty()) << where.toStdString() << ":\n"
                                          << faults.join(QLatin1Char('\n')).toStdString();
            SaveScreenRender(
                *Window(), QStringLiteral("layout/%1-%2x%3").arg(name).arg(size.width()).arg(size.height()));
        }
        EXPECT_TRUE(Resize(start)) << name.toStdString();
    }

    // Waits for the screen, then for the window to settle at its size.
    template <class Sequence> bool Enter()
    {
        if (!WaitFor<Sequence>()) return false;
        Settle();
        return WaitUntil([this] { return Window()->size() == start; }, 1000);
    }

    static void Key(int key)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        Settle();
    }

    // How far the item's middle lies from the view's middle, across.
    static double OffCentre(const QGraphicsItem* item, const QGraphicsView& view)
    {
        const QRect rect = view.mapFromScene(item->sceneBoundingRect()).boundingRect();
        return std::abs(rect.center().x() - view.viewport()->rect().center().x());
    }

    // The up arrow of a spin box shown in a scene, in the window's
    // coordinates; none when the box is in no scene.
    std::optional<QRect> UpArrowInWindow(QSpinBox* box) const
    {
        QStyleOptionSpinBox option;
        option.initFrom(box);
        option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                             QStyle::SC_SpinBoxDown;
        option.buttonSymbols = box->buttonSymbols();
        option.frame = box->hasFrame();
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect up = box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, box);
        for (const QWidget* embedded = box; embedded != nullptr; embedded = embedded->parentWidget()) {
            const QGraphicsProxyWidget* proxy = embedded->graphicsProxyWidget();
            if (proxy == nullptr) continue;
            const QGraphicsView* view = proxy->scene()->views().first();
            const QRectF scene =
                proxy->mapRectToScene(QRectF(QRect(box->mapTo(embedded, up.topLeft()), up.size())));
            const QRect inView = view->mapFromScene(scene).boundingRect();
            return QRect(view->viewport()->mapTo(Window(), inView.topLeft()), inView.size());
        }
        return std::nullopt;
    }

    // The rule settings of a single match, the window settled at its size.
    CRuleSettingsScene* EnterRuleSettings()
    {
        Rules()->SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
        Units()->CreateLocalUnit(UnitManual, HostServer, L"Alice", L"");
        Manager()->Push(CreateSequence(SequenceType::RuleSettings));
        if (!Enter<CRuleSettingsSequence>()) return nullptr;
        return SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings);
    }

    // Back to the title from a screen pushed over it.
    bool BackToTitle()
    {
        Manager()->ReturnToFirst();
        return Enter<CTitleSequence>();
    }

    // The screen's view in every window size and in one shrunk below the
    // starting size (the window keeps what the screens need): it paints as
    // the message view does, its top row the panel's frame line and its
    // panel's blue the colour seen most, with nothing to scroll.
    void CheckMessagePanel(CGameView* view, const QString& screen)
    {
        ASSERT_NE(view, nullptr);
        // The message view's own look, on an empty scene.
        QGraphicsScene empty(0, 0, 200, 100);
        CMessageView reference(&empty);
        reference.SetLabel(QPixmap());
        reference.resize(200, 100);
        const QImage look = reference.grab().toImage();
        const QColor line = look.pixelColor(100, 0);
        const QColor panel = look.pixelColor(100, 50);
        ASSERT_NE(line, panel);

        std::vector<QSize> tried = sizes;
        tried.push_back(QSize(640, 480));
        for (const QSize& size : tried) {
            Window()->resize(size);
            Settle();
            const QString where =
                QStringLiteral("%1%2 at %3x%4").arg(screen, suffix).arg(size.width()).arg(size.height());
            SCOPED_TRACE(where.toStdString());
            const QImage picture = view->grab().toImage();
            const bool isShrunk = size.width() < start.width();
            SaveScreenRender(
                *Window(),
                QStringLiteral("layout/panel-%1%2-%3")
                    .arg(screen, suffix,
                         isShrunk ? QStringLiteral("shrunk")
                                  : QStringLiteral("%1x%2").arg(Window()->width()).arg(Window()->height())));
            int lineWidth = 0;
            for (int x = 0; x < picture.width(); ++x) lineWidth += picture.pixelColor(x, 0) == line ? 1 : 0;
            EXPECT_EQ(lineWidth, picture.width());
            std::map<QRgb, int> seen;
            for (int y = 1; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) ++seen[picture.pixel(x, y)];
            const auto most = std::max_element(
                seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
            EXPECT_EQ(QColor(most->first), panel) << QColor(most->first).name().toStdString();
            EXPECT_FALSE(view->verticalScrollBar()->isVisible());
            const QStringList faults = Faults();
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_TRUE(Resize(start));
    }

    QSize start;
    std::vector<QSize> sizes;
    // Told in the names of the pictures: "" for English, "-ja" for Japanese.
    QString suffix;
};

// The same screens in English and in Japanese, whose words take other room.
class LanguageLayoutTest : public LayoutTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        language.emplace(GetParam());
        ASSERT_EQ(language->IsInstalled(), GetParam());
        if (GetParam()) suffix = QStringLiteral("-ja");
    }
    void TearDown() override
    {
        LayoutTest::TearDown();
        language.reset();
    }

    // A tag match of four, the player and three computers from other
    // machines, on the team selection.
    void PushTagTeamOfFour()
    {
        Rules()->SetRule(GameModeVersus | GameModeTag, MapPos(5, 5));
        Rules()->GetInfo().PlayerCount = 4;
        Rules()->GetInfo().TeamCount = 1;
        Units()->CreateLocalUnit(UnitManual, HostServer, L"Player", L"");
        std::uint64_t host = 101;
        for (const wchar_t* name : {L"CPU-1", L"CPU-2", L"CPU-3"}) {
            UnitProfile profile(Units()->GetNextUnitNumber(), UnitAuto, HostServer, name, L"");
            profile.HostId = host++;
            Units()->CreateUnit(profile);
        }
        Manager()->Push(CreateSequence(SequenceType::TagTeamSelection));
    }

    std::optional<ScopedLanguage> language;
};

INSTANTIATE_TEST_SUITE_P(Languages, LanguageLayoutTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Japanese" : "English");
                         });

// The window a player's starts at: 720 x 600 of screens under the menu bar.
TEST_F(LayoutTest, TheWindowStartsAtSevenTwentyBySixTwentyTwo)
{
    ASSERT_TRUE(WaitFor<CTitleSequence>());
    EXPECT_EQ(start, QSize(720, 622));
    EXPECT_EQ(Window()->minimumSizeHint().height(), 622);
}

TEST_P(LanguageLayoutTest, TheVersusSetUpScreensFitEveryWindowSizeAndLeaveTheWindowAsThePlayerSetIt)
{
    ASSERT_TRUE(WaitFor<CTitleSequence>());
    CheckEverySize(QStringLiteral("title"));
    Key(Qt::Key_Return);
    CheckEverySize(QStringLiteral("title-modes"));
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    CheckEverySize(QStringLiteral("title-versus"));
    Key(Qt::Key_Return);

    ASSERT_TRUE(Enter<CPlayerSettingsSequence>()) << Window()->width();
    CheckEverySize(QStringLiteral("player-settings-versus"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Tester"));
    Key(Qt::Key_Return);

    // The map and the settings pane share the starting width.
    ASSERT_TRUE(Enter<CRuleSettingsSequence>()) << Window()->width();
    CheckEverySize(QStringLiteral("rule-settings"));
    SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings)->GetButtons()->GetNextButton()->click();

    ASSERT_TRUE(Enter<CFleetFormationSequence>()) << Window()->width();
    CheckEverySize(QStringLiteral("fleet-formation"));

    Manager()->ReturnToFirst();
    ASSERT_TRUE(Enter<CTitleSequence>()) << Window()->width();
}

TEST_P(LanguageLayoutTest, TheArcadeScreensAreCentredInTheWindowTheyAreShownIn)
{
    ASSERT_TRUE(WaitFor<CTitleSequence>());
    ASSERT_TRUE(Resize(sizes[1]));
    Key(Qt::Key_Return);
    Key(Qt::Key_Return); // Arcade
    ASSERT_TRUE(WaitFor<CPlayerSettingsSequence>());
    auto* settings = SceneOf<CPlayerSettingsScene>(SceneSlot::PlayerSettings);
    const CGameView* view = settings->GetView();
    // The form, the caption and the buttons, centred as a whole.
    const QRectF form = settings->GetNameBox()->graphicsProxyWidget()->sceneBoundingRect() |
                        settings->GetNextButton()->graphicsProxyWidget()->sceneBoundingRect() |
                        settings->GetExitButton()->graphicsProxyWidget()->sceneBoundingRect();
    const QRect shown = view->mapFromScene(form).boundingRect();
    EXPECT_LE(std::abs(shown.left() - (view->viewport()->width() - 1 - shown.right())), 4)
        << shown.left() << " " << shown.right() << " in " << view->viewport()->width();
    SaveScreenRender(*Window(), QStringLiteral("layout/player-settings-arcade-1023") + suffix);
    CheckEverySize(QStringLiteral("player-settings-arcade"));

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Tester"));
    Key(Qt::Key_Return);
    ASSERT_TRUE(Enter<CPlayerCreationSequence>()) << Window()->width();
    CheckEverySize(QStringLiteral("computer-level"));

    ASSERT_TRUE(Resize(sizes[1]));
    {
        // The stage waits for the player while it is looked at.
        ScopedTimeScale slow(1);
        SceneOf<CComputerLevelScene>(SceneSlot::ComputerLevel)->GetStartButton()->click();
        ASSERT_TRUE(WaitFor<CArcadeStageSequence>());
        auto* stage = SceneOf<CArcadeStageScene>(SceneSlot::ArcadeStage);
        ASSERT_TRUE(stage->IsShowing());
        const QGraphicsItem* caption = stage->items(Qt::AscendingOrder).first();
        const QGraphicsItem* title = caption->topLevelItem();
        EXPECT_LE(OffCentre(title, *stage->GetView()), 2) << stage->GetTitleText().toStdString();
        SaveScreenRender(*Window(), QStringLiteral("layout/arcade-stage-1023") + suffix);
        ASSERT_TRUE(Resize(sizes[2]));
        EXPECT_LE(OffCentre(title, *stage->GetView()), 2);
        EXPECT_TRUE(Faults().isEmpty()) << Faults().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(Resize(start));
        Key(Qt::Key_Return);
    }
    ASSERT_TRUE(WaitFor<CFleetFormationSequence>());
    CheckEverySize(QStringLiteral("fleet-formation-arcade"));
}

TEST_P(LanguageLayoutTest, TheBattleMapFitsEveryWindowSize)
{
    PrepareBattle();
    PushBattle();
    ASSERT_TRUE(WaitFor<CBattleSequenceOnServer>());
    CheckEverySize(QStringLiteral("battle"));
}

// The battle on the largest board: the map keeps its size, so the window
// keeps the player's.
TEST_P(LanguageLayoutTest, TheBattleOnANineByNineMapLeavesTheWindowAtThePlayersSize)
{
    PrepareBattle(GameModeVersus | GameModeSingle, MapPos(9, 9));
    PushBattle();
    ASSERT_TRUE(WaitFor<CBattleSequenceOnServer>());
    Settle();
    EXPECT_TRUE(WaitUntil([this] { return Window()->size() == start; }, 1000)) << Window()->width();
    auto* map = SceneOf<CGameMapScene>(SceneSlot::GameMap);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->GetPanelIcons().size(), 11 * 11);
    EXPECT_EQ(map->GetView()->width(), map->GetView()->minimumWidth());
    EXPECT_EQ(map->GetView()->minimumWidth(), CGameMapScene::BackgroundSize().width());
    SaveScreenRender(*Window(), QStringLiteral("layout/battle-9x9") + suffix);
    CheckEverySize(QStringLiteral("battle-9x9"));
}

// Every board from 3 by 3 to 9 by 9 on the rule settings screen: the map
// preview keeps its sizes, the views keep their places and the window the
// player's size; the fleet formation of the largest board too.
TEST_P(LanguageLayoutTest, EveryMapSizeOnTheRuleSettingsLeavesTheWindowAtThePlayersSize)
{
    CRuleSettingsScene* settings = EnterRuleSettings();
    ASSERT_NE(settings, nullptr) << Window()->width();
    auto* map = SceneOf<CGameMapScene>(SceneSlot::GameMap);
    ASSERT_NE(map, nullptr);
    const QRect mapView = map->GetView()->geometry();
    const QRect pane = settings->GetView()->geometry();
    CRuleSettingsCollection* basic = settings->GetBasic();
    for (int rows = 3; rows <= 9; ++rows) {
        for (int columns = 3; columns <= 9; ++columns) {
            SCOPED_TRACE(testing::Message() << rows << "x" << columns);
            basic->GetRowBox()->setValue(rows);
            basic->GetColumnBox()->setValue(columns);
            Settle();
            ASSERT_EQ(control->GetBoard()->GetColumns(), static_cast<std::uint32_t>(columns));
            ASSERT_EQ(control->GetBoard()->GetRows(), static_cast<std::uint32_t>(rows));
            EXPECT_EQ(Window()->size(), start);
            EXPECT_EQ(map->GetView()->geometry(), mapView);
            EXPECT_EQ(settings->GetView()->geometry(), pane);
            EXPECT_EQ(map->GetBackground()->rect().width(), mapView.width());
            EXPECT_EQ(map->GetLayer()->boundingRect().size().toSize(), CGameMapScene::LayerSize());
            const QStringList faults = Faults();
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
            if (rows == columns && rows >= 7)
                SaveScreenRender(*Window(), QStringLiteral("layout/rule-settings-%1x%1").arg(rows) + suffix);
        }
    }
    const std::optional<QPointF> next = SceneCentre(settings->GetButtons()->GetNextButton());
    ASSERT_TRUE(next.has_value());
    ClickInView(settings->GetView(), *next);
    ASSERT_TRUE(Enter<CFleetFormationSequence>()) << Window()->width();
    EXPECT_EQ(map->GetView()->geometry().size(), mapView.size());
    EXPECT_TRUE(Faults().isEmpty()) << Faults().join(QLatin1Char('\n')).toStdString();
    SaveScreenRender(*Window(), QStringLiteral("layout/fleet-formation-9x9") + suffix);
}

// A tag match offers the rescue missions, whose names are the longest, and
// with the advanced rules open the pane scrolls, so it is at its narrowest.
// In every window size the longest name the player picks is read whole, or
// cut short with the whole name as the box's tooltip; nothing is cut by
// the pane or lies over its label, and the open list shows every name whole.
// The pane is the side view, as wide as the window leaves it between its
// narrowest and widest, and the rows follow its width.
TEST_P(LanguageLayoutTest, TheLongestMissionIsReadOnTheRuleSettingsPaneInEveryWindowSize)
{
    // The boxes in the font the game gives them at start.
    const ScopedGameInputFont font;
    Rules()->SetRule(GameModeVersus | GameModeTag, MapPos(5, 5));
    Rules()->GetInfo().PlayerCount = 4;
    Units()->CreateLocalUnit(UnitManual, HostServer, L"Alice", L"");
    Manager()->Push(CreateSequence(SequenceType::RuleSettings));
    ASSERT_TRUE(Enter<CRuleSettingsSequence>()) << Window()->width();
    auto* settings = SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings);
    CGameView* view = settings->GetView();
    CFittingComboBox* missions = settings->GetBasic()->GetMissionBox();
    const QFontMetrics metrics = missions->fontMetrics();
    int longest = 0;
    for (int i = 1; i < missions->count(); ++i) {
        if (metrics.horizontalAdvance(missions->itemText(i)) >
            metrics.horizontalAdvance(missions->itemText(longest)))
            longest = i;
    }
    const QString name = missions->itemText(longest);
    const std::optional<QPointF> advanced = SceneCentre(settings->GetButtons()->GetAdvancedButton());
    ASSERT_TRUE(advanced.has_value());
    ClickInView(view, *advanced);
    Settle();
    ASSERT_TRUE(settings->GetAdvanced()->isVisible());
    const QString fault = ChooseInView(view, missions, longest);
    ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();

    for (const QSize& size : sizes) {
        const QString where = QStringLiteral("%1x%2%3").arg(size.width()).arg(size.height()).arg(suffix);
        SCOPED_TRACE(where.toStdString());
        ASSERT_TRUE(Resize(size));
        // The side pane: 304 to 454 pixels wide, its rows filling it to an
        // inset from its right edge, the scroll bar's side included.
        EXPECT_NE(qobject_cast<CSideView*>(view), nullptr);
        EXPECT_GE(view->width(), CSideView::BaseWidth);
        EXPECT_LE(view->width(), CSideView::MaxWidth);
        if (size == start) {
            EXPECT_TRUE(view->verticalScrollBar()->isVisible());
        }
        const QRect level =
            view->mapFromScene(
                    settings->GetBasic()->GetLevelBox()->graphicsProxyWidget()->sceneBoundingRect())
                .boundingRect();
        EXPECT_NEAR(view->viewport()->width() - level.right(), 16, 2);
        const QString shown = missions->GetShownText();
        if (shown == name) {
            EXPECT_TRUE(missions->toolTip().isEmpty());
        } else {
            EXPECT_EQ(missions->toolTip(), name);
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(name.startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_GE(shown.size() - 1, name.size() / 2) << shown.toStdString();
        }
        const QStringList faults = Faults();
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        SaveScreenRender(*Window(), QStringLiteral("layout/rule-settings-longest-mission-") + where);
    }
    // The widest pane has room for the whole name; the list shows it whole
    // in the narrowest.
    EXPECT_EQ(missions->GetShownText(), name);
    ASSERT_TRUE(Resize(start));
    const std::optional<QPointF> box = SceneCentre(missions);
    ASSERT_TRUE(box.has_value());
    ClickInView(view, *box);
    Settle();
    QAbstractItemView* list = missions->view();
    ASSERT_TRUE(list->isVisible());
    const QModelIndex item = missions->model()->index(longest, missions->modelColumn());
    EXPECT_GE(list->visualRect(item).width(), list->fontMetrics().horizontalAdvance(name));
    SaveScreenRender(*Window(), QStringLiteral("layout/rule-settings-longest-mission-list") + suffix);
    QTest::keyClick(list, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(list->isVisible());
}

// A player clicks the Col box's up arrow on the rule settings, 7 to 8 to 9:
// the window does not grow under the pointer, so the arrow it pressed is
// still under it for the next click.
TEST_F(LayoutTest, TheColumnArrowStaysUnderThePointerFromSevenToNine)
{
    CRuleSettingsScene* settings = EnterRuleSettings();
    ASSERT_NE(settings, nullptr) << Window()->width();
    QSpinBox* box = settings->GetBasic()->GetColumnBox();
    box->setValue(7);
    Settle();
    ASSERT_TRUE(WaitUntil([this] { return Window()->size() == start; }, 1000));
    CGameView* view = settings->GetView();
    const std::optional<QRect> arrow = UpArrowInWindow(box);
    ASSERT_TRUE(arrow.has_value());
    // The pointer rests on the arrow's middle, in the window.
    const QPoint pointer = arrow->center();
    for (int expected : {8, 9}) {
        SCOPED_TRACE(expected);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->viewport()->mapFrom(Window(), pointer));
        Settle();
        // The window's own fitting runs from the event loop.
        WaitUntil([this] { return Window()->size() != start; }, 200);
        Settle();
        EXPECT_EQ(box->value(), expected);
        EXPECT_EQ(control->GetBoard()->GetColumns(), static_cast<std::uint32_t>(expected));
        EXPECT_EQ(Window()->size(), start);
        const std::optional<QRect> now = UpArrowInWindow(box);
        ASSERT_TRUE(now.has_value());
        EXPECT_EQ(*now, *arrow);
        EXPECT_TRUE(now->contains(pointer));
    }
    SaveScreenRender(*Window(), QStringLiteral("layout/rule-settings-col-9-by-mouse"));
}

// The questions before a battle on the largest map, where the ships often
// stand on the first row, and the turn start notice after them: the notices
// leave the first row, the column letters and the legend in sight.
TEST_P(LanguageLayoutTest, TheQuestionsOfANineByNineMapCoverNeitherTheFirstRowNorTheLetters)
{
    PrepareBattle(GameModeVersus | GameModeSingle, MapPos(9, 9));
    PushBattle();
    ASSERT_TRUE(WaitFor<CBattleSequenceOnServer>());
    auto* map = SceneOf<CGameMapScene>(SceneSlot::GameMap);
    map->SetPlayer(player);
    // The turn start notice stands where the questions' notices stood.
    const struct {
        const char* name;
        void (*ask)(CGameMapScene*);
    } questions[] = {{"is-it-ok", [](CGameMapScene* scene) { scene->ConfirmRequest(); }},
                     {"start", [](CGameMapScene* scene) { scene->ConfirmBattleStart(); }},
                     {"turn-start", [](CGameMapScene* scene) { scene->Update(BattleCode::TurnStarts); }}};
    // The turn start notice goes after its time, a twentieth of it at the
    // tests' scale: on a loaded machine it was gone before it was looked at.
    ScopedTimeScale slow(1);
    for (const auto& question : questions) {
        for (const QSize& size : sizes) {
            const QString where =
                QStringLiteral("%1-%2x%3").arg(question.name).arg(size.width()).arg(size.height());
            SCOPED_TRACE(where.toStdString());
            Resize(size);
            map->GetInputConfirmation()->hide();
            map->GetActionConfirmation()->hide();
            question.ask(map);
            Settle();
            ASSERT_TRUE(map->GetNotificationBar()->isVisible());
            const QRectF notice = map->GetNotificationBar()->sceneBoundingRect();
            std::vector<std::pair<QString, QRectF>> kept = {
                {QStringLiteral("the column letters"), map->GetLayer()->ColumnLabelArea()}};
            for (std::uint32_t column = 1; column <= 9; ++column) {
                const CPanelIcon* icon = map->GetPanelIcon(control->GetBoard()->GetPanel(1, column));
                ASSERT_NE(icon, nullptr);
                kept.emplace_back(QStringLiteral("R1C%1").arg(column), icon->sceneBoundingRect());
            }
            for (const QGraphicsItem* item : map->GetLegendItems())
                if (item->isVisible())
                    kept.emplace_back(QStringLiteral("the legend"), item->sceneBoundingRect());
            for (const auto& [name, rect] : kept)
                EXPECT_FALSE(notice.intersects(rect.adjusted(1, 1, -1, -1)))
                    << "the notice " << Describe(notice).toStdString() << " covers " << name.toStdString()
                    << " " << Describe(rect).toStdString();
            EXPECT_TRUE(Faults().isEmpty()) << Faults().join(QLatin1Char('\n')).toStdString();
            SaveScreenRender(*Window(), QStringLiteral("layout/question-9x9-") + where + suffix);
        }
    }
}

TEST_P(LanguageLayoutTest, TheSystemConfigurationFitsEveryWindowSizeWithItsListsInSight)
{
    ASSERT_TRUE(WaitFor<CTitleSequence>());
    Manager()->Push(CSystemConfigSequence::GetInstance());
    ASSERT_TRUE(Enter<CSystemConfigSequence>()) << Window()->width();
    CheckEverySize(QStringLiteral("system-config"));
    ASSERT_TRUE(BackToTitle()) << Window()->width();
}

TEST_P(LanguageLayoutTest, TheNetworkConnectionFitsEveryWindowSizeOnTheServerAndTheClient)
{
    SetBroadcastAddress("127.255.255.255");
    struct Restore {
        ~Restore() { SetBroadcastAddress("255.255.255.255"); }
    } restore;
    ASSERT_TRUE(WaitFor<CTitleSequence>());
    const struct {
        std::uint32_t host;
        const char* name;
    } sides[] = {{HostServer, "network-server"}, {HostClient, "network-client"}};
    for (const auto& side : sides) {
        SCOPED_TRACE(side.name);
        Units()->Clear();
        Units()->CreateLocalUnit(UnitManual, side.host, side.host == HostServer ? L"Host" : L"Guest", L"");
        GameEditInfo& info = Rules()->GetInfo();
        if (side.host == HostServer) {
            Units()->CreateDefaultUnits({UnitManual, UnitManual});
            info.PlayerCount = 2;
            info.PlayerTypes = {UnitManual, UnitManual};
        }
        info.TeamCount = 1;
        Manager()->Push(new CNetworkConnectionSequence(nullptr, nullptr));
        ASSERT_TRUE(Enter<CNetworkConnectionSequence>()) << Window()->width();
        CheckEverySize(QString::fromLatin1(side.name));
        // The way back keeps its place over the connection panel, however
        // wide the window.
        auto* scene = SceneOf<CNetworkConnectionScene>(SceneSlot::NetworkConnection);
        const auto placeOverPanel = [scene] {
            const QRectF way = scene->GetPlayerSettingsButton()->graphicsProxyWidget()->sceneBoundingRect() |
                               scene->GetRuleSettingsButton()->graphicsProxyWidget()->sceneBoundingRect();
            const QRectF panel = scene->GetDetectButton()->graphicsProxyWidget()->sceneBoundingRect();
            return way.topRight() - panel.topRight();
        };
        const QPointF place = placeOverPanel();
        for (const QSize& size : sizes) {
            ASSERT_TRUE(Resize(size));
            const QPointF now = placeOverPanel();
            EXPECT_DOUBLE_EQ(now.x(), place.x()) << size.width() << "x" << size.height();
            EXPECT_DOUBLE_EQ(now.y(), place.y()) << size.width() << "x" << size.height();
        }
        ASSERT_TRUE(Resize(start));
        ASSERT_TRUE(BackToTitle()) << Window()->width();
    }
}

// The computer level and the arcade stage, reached by the keys as a player
// does, the network connection of a server and the tag team selection stand
// on the message view's panel, as the system configuration does.
TEST_P(LanguageLayoutTest, TheLevelStageConnectionAndTagTeamScreensStandOnTheMessagePanel)
{
    ASSERT_TRUE(WaitFor<CTitleSequence>());
    Key(Qt::Key_Return);
    Key(Qt::Key_Return); // Arcade
    ASSERT_TRUE(WaitFor<CPlayerSettingsSequence>());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Tester"));
    Key(Qt::Key_Return);
    ASSERT_TRUE(Enter<CPlayerCreationSequence>()) << Window()->width();
    auto* level = SceneOf<CComputerLevelScene>(SceneSlot::ComputerLevel);
    CheckMessagePanel(level->GetView(), QStringLiteral("computer-level"));
    {
        // The stage waits for the player while it is looked at.
        ScopedTimeScale slow(1);
        const std::optional<QPointF> start = SceneCentre(level->GetStartButton());
        ASSERT_TRUE(start.has_value());
        ClickInView(level->GetView(), *start);
        ASSERT_TRUE(WaitFor<CArcadeStageSequence>());
        auto* stage = SceneOf<CArcadeStageScene>(SceneSlot::ArcadeStage);
        ASSERT_TRUE(stage->IsShowing());
        CheckMessagePanel(stage->GetView(), QStringLiteral("arcade-stage"));
        Key(Qt::Key_Return);
    }
    ASSERT_TRUE(WaitFor<CFleetFormationSequence>());
    ASSERT_TRUE(BackToTitle());

    Units()->Clear();
    Units()->CreateLocalUnit(UnitManual, HostServer, L"Host", L"");
    Units()->CreateDefaultUnits({UnitManual, UnitManual});
    GameEditInfo& info = Rules()->GetInfo();
    info.PlayerCount = 2;
    info.PlayerTypes = {UnitManual, UnitManual};
    info.TeamCount = 1;
    SetBroadcastAddress("127.255.255.255");
    struct Restore {
        ~Restore() { SetBroadcastAddress("255.255.255.255"); }
    } restore;
    Manager()->Push(new CNetworkConnectionSequence(nullptr, nullptr));
    ASSERT_TRUE(Enter<CNetworkConnectionSequence>()) << Window()->width();
    CheckMessagePanel(SceneOf<CNetworkConnectionScene>(SceneSlot::NetworkConnection)->GetView(),
                      QStringLiteral("network-server"));
    ASSERT_TRUE(BackToTitle());

    Units()->Clear();
    PushTagTeamOfFour();
    ASSERT_TRUE(Enter<CTagTeamSelectionSequence>()) << Window()->width();
    CheckMessagePanel(SceneOf<CTagTeamSelectionScene>(SceneSlot::TagTeamSelection)->GetView(),
                      QStringLiteral("tag-team-selection"));
    ASSERT_TRUE(BackToTitle());
}

// The result of a battle that a lost link ended, two sides in two columns.
TEST_P(LanguageLayoutTest, TheResultScreenStandsOnTheMessagePanel)
{
    PrepareBattle();
    PushBattle();
    ASSERT_TRUE(WaitFor<CBattleSequenceOnServer>());
    qobject_cast<CBattleSequenceOnServer*>(Current())->Update(NetCode::Disconnected);
    ASSERT_TRUE(WaitFor<CBattleEndSequence>(ScaledMs(3500) + 5000));
    auto* result = SceneOf<CBattleResultScene>(SceneSlot::BattleResult);
    ASSERT_EQ(result->GetStatsLists().size(), 2);
    CheckMessagePanel(result->GetView(), QStringLiteral("result"));
}

TEST_P(LanguageLayoutTest, TheTagTeamSelectionFitsEveryWindowSizeWhileThePlayerChooses)
{
    ASSERT_TRUE(WaitFor<CTitleSequence>());
    // A tag match with a network player: the screen waits for the choice.
    PushTagTeamOfFour();
    ASSERT_TRUE(Enter<CTagTeamSelectionSequence>()) << Window()->width();
    ASSERT_EQ(CTagTeamSelectionSequence::State::Choosing,
              qobject_cast<CTagTeamSelectionSequence*>(Current())->GetState());
    CheckEverySize(QStringLiteral("tag-team-selection"));
    ASSERT_TRUE(BackToTitle()) << Window()->width();
}

} // namespace
} // namespace Marevane::Testing
