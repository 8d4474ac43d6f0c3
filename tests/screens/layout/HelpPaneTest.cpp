// The helps of the rule settings read whole in the message pane, as a
// player meets them, with the player settings screen below as the real
// sequence keeps it, the pointer moved through the window. Resting on the
// Mission row (its label or its box) shows the help from its first line.
// A help that fits the pane shows no scroll bar and gives way at once. One
// longer than the pane shows the bar and stays while the pointer crosses
// the rows below and the map on its way to the pane; there the wheel, the
// bar's arrow and its handle each bring up its last line; off the pane,
// the screen's own line comes back.
#include "tests/screens/battleflow/BattleFlowFixture.h"
#include "tests/screens/battleflow/PaneCrossing.h"
#include "tests/screens/kit/ViewInput.h"
#include "tests/screens/kit/WindowsAndLanguages.h"

#include "gui/TextItems.h"
#include "gui/Widgets.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/setup/HoverHelp.h"
#include "screens/setup/PlayerSettingsScreen.h"
#include "screens/setup/RuleSettingsScreen.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <iostream>

namespace Marevane::Testing {
namespace {

class HelpPaneTest : public BattleFlowTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override
    {
        BattleFlowTest::SetUp();
        language.emplace(GetParam());
        ASSERT_TRUE(!GetParam() || language->IsInstalled());
    }
    void TearDown() override
    {
        language.reset();
        BattleFlowTest::TearDown();
    }

    CMainWindow* Window() const { return control->GetMainWindow(); }
    CMessageScene* Pane() const { return SceneOf<CMessageScene>(SceneSlot::Message); }
    CGameView* PaneView() const { return Pane()->GetView(); }
    QScrollBar* Bar() const { return PaneView()->verticalScrollBar(); }

    // Where a line stands in what the pane shows: seen whole between the
    // label's strip and the pane's bottom.
    bool IsSeen(const CTextItem* line) const
    {
        const QRectF rect = line->sceneBoundingRect();
        return rect.top() >= Bar()->value() + Pane()->GetLines().front()->y() - 0.5 &&
               rect.bottom() <= Bar()->value() + PaneView()->viewport()->height() + 0.5;
    }
    QPointF PaneMiddle() const { return PaneView()->mapToScene(PaneView()->viewport()->rect().center()); }
    // A part of the pane's scroll bar where the style puts it.
    QRect BarPart(QStyle::SubControl part) const
    {
        QScrollBar* bar = Bar();
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
    }
    void ClickOnBar(const QPoint& at)
    {
        PointTo(Bar(), at);
        PressAt(Bar(), at);
        ReleaseAt(Bar(), at);
        Settle();
    }

    std::optional<ScopedLanguage> language;
};

TEST_P(HelpPaneTest, TheMissionHelpIsReadWholeFromItsFirstLineToItsLast)
{
    const struct {
        const char* name;
        std::uint32_t mode;
        std::uint32_t networkRivals;
        std::uint32_t players;
    } matches[] = {{"single match", GameModeVersus | GameModeSingle, 0, 2},
                   {"tag match", GameModeVersus | GameModeTag, 0, 4},
                   {"network match", GameModeVersus | GameModeSingle, 1, 2}};
    // The Mission help is longer than the pane of the smallest window, but
    // for the network match's, which has fewer lines; at the largest size
    // every help fits.
    const auto fits = [](const QSize& size, const char* match) {
        return size.height() > 900 || QByteArray(match) == "network match";
    };

    Manager()->Push(CreateSequence(SequenceType::PlayerSettings));
    ASSERT_TRUE(WaitFor<CPlayerSettingsSequence>());
    const int below = Manager()->GetCurrentIndex();
    bool isFirstWay = true;
    int fitting = 0;
    int longer = 0;
    for (const QSize& size : {QSize(720, 622), QSize(1280, 960)}) {
        Window()->resize(size);
        ASSERT_TRUE(WaitUntil([&] { return Window()->size() == size; }));
        for (const auto& match : matches) {
            for (const bool onBox : {false, true}) {
                const QString name = QStringLiteral("mission-help-%1-%2-%3x%4-%5")
                                         .arg(QString::fromLatin1(match.name).replace(QLatin1Char(' '), '-'))
                                         .arg(onBox ? QStringLiteral("box") : QStringLiteral("label"))
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(GetParam() ? QStringLiteral("ja") : QStringLiteral("en"));
                SCOPED_TRACE(name.toStdString());
                Rules()->SetRule(match.mode, MapPos(5, 5));
                GameEditInfo& info = Rules()->GetInfo();
                info.TeamCount = match.networkRivals;
                info.PlayerCount = match.players;
                info.PlayerTypes = std::vector<std::uint32_t>(match.players, UnitAuto);
                info.PlayerTypes.front() = UnitManual;
                Units()->Clear();
                Units()->CreateLocalUnit(UnitManual, HostServer, L"Alice", L"");
                Manager()->Push(CreateSequence(SequenceType::RuleSettings));
                ASSERT_TRUE(WaitFor<CRuleSettingsSequence>());
                auto* scene = SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings);
                CRuleSettingsCollection* basic = scene->GetBasic();
                QGraphicsView* rows = scene->GetView();
                auto* map = SceneOf<CGameScene>(SceneSlot::GameMap);
                ASSERT_NE(map, nullptr);
                const QStringList own = Pane()->GetShownTexts();
                ASSERT_EQ(own.size(), 1);
                const CHoverHelp* hold = Current()->findChild<CHoverHelp*>();
                ASSERT_NE(hold, nullptr);
                const QString help = basic->GetWidgetItem(1)->GetHelpText();
                const QStringList lines = help.split(QLatin1Char('\n'));

                // The pointer comes to rest on the row.
                const QGraphicsItem* target =
                    onBox ? static_cast<const QGraphicsItem*>(basic->GetWidgetItem(1)) : basic->GetLabel(1);
                PointTo(rows, target->sceneBoundingRect().center());
                ASSERT_TRUE(WaitUntil([this] { return !Pane()->IsAdding(); }));
                Settle();
                ASSERT_EQ(Pane()->GetShownTexts(), lines);
                const std::vector<CTextItem*>& shown = Pane()->GetLines();
                EXPECT_EQ(Bar()->value(), 0);
                EXPECT_TRUE(IsSeen(shown.front())) << Bar()->value();
                SaveScreenRender(*Window(), QStringLiteral("help/") + name);
                const bool isWhole = IsSeen(shown.back());
                std::cout << "[          ] " << name.toStdString()
                          << (isWhole ? ": the help fits the pane\n"
                                      : ": the help is longer than the pane\n");
                EXPECT_EQ(isWhole, fits(size, match.name));
                EXPECT_EQ(Pane()->HidesLines(), !isWhole);
                if (isWhole) {
                    ++fitting;
                    // Nothing to scroll: no bar, and the next help at once.
                    EXPECT_FALSE(Bar()->isVisible());
                    int row = 2;
                    while (row < basic->GetRowCount() && basic->GetWidgetItem(row) == nullptr) ++row;
                    ASSERT_LT(row, basic->GetRowCount());
                    const QStringList next =
                        basic->GetWidgetItem(row)->GetHelpText().split(QLatin1Char('\n'));
                    PointTo(rows, basic->GetLabel(row)->sceneBoundingRect().center());
                    EXPECT_FALSE(hold->IsWaiting());
                    EXPECT_EQ(Pane()->GetShownTexts().value(0), next.front());
                    // Off the rows, the screen's own line, at once too.
                    PointTo(map->GetView(), map->sceneRect().center());
                    EXPECT_FALSE(hold->IsWaiting());
                    EXPECT_EQ(Pane()->GetShownTexts(), own);
                    // Across the pane, it stays.
                    EXPECT_EQ(CrossThePane(Pane(), map->GetView()), own);
                } else {
                    ++longer;
                    // Too long for the pane, which says so with its scroll bar.
                    ASSERT_TRUE(WaitUntil([this] { return Bar()->isVisible(); }));
                    {
                        // On the way, the pointer passes over the rows below
                        // (slowly enough for the help to wait for it).
                        ScopedTimeScale slow(20);
                        for (int row = 2; row < basic->GetRowCount(); ++row)
                            PointTo(rows, basic->GetLabel(row)->sceneBoundingRect().center());
                        // Over the map, a pointer on the move has not rested.
                        PointTo(map->GetView(), map->sceneRect().center());
                        ASSERT_TRUE(hold->IsWaiting());
                        const int rest = ScaledMs(ScreenTiming::HelpRest);
                        if (isFirstWay) {
                            isFirstWay = false;
                            ASSERT_TRUE(WaitUntil([&] { return hold->GetRestLeft() < rest * 3 / 4; }, rest));
                        }
                        PointTo(map->GetView(), map->sceneRect().center() + QPointF(4, 4));
                        EXPECT_GT(hold->GetRestLeft(), rest * 3 / 4);
                        PointTo(PaneView(), PaneMiddle());
                        EXPECT_FALSE(hold->IsWaiting());
                        EXPECT_TRUE(hold->IsOnPane());
                    }
                    Settle();
                    ASSERT_EQ(Pane()->GetShownTexts(), lines);

                    // The wheel brings up the last line.
                    for (int notch = 0; notch < 20 && !IsSeen(shown.back()); ++notch) {
                        WheelInView(PaneView(), PaneMiddle(), -1);
                        Settle();
                    }
                    EXPECT_TRUE(IsSeen(shown.back())) << Bar()->value() << " of " << Bar()->maximum();
                    SaveScreenRender(*Window(), QStringLiteral("help/") + name + QStringLiteral("-end"));

                    // So does the bar's down arrow, the pointer gone from the
                    // lines to the bar beside them.
                    Bar()->setValue(0);
                    const QRect down = BarPart(QStyle::SC_ScrollBarAddLine);
                    ASSERT_FALSE(down.isEmpty());
                    for (int click = 0; click < 40 && !IsSeen(shown.back()); ++click)
                        ClickOnBar(down.center());
                    EXPECT_TRUE(IsSeen(shown.back())) << Bar()->value() << " of " << Bar()->maximum();
                    EXPECT_FALSE(hold->IsWaiting());
                    EXPECT_EQ(Pane()->GetShownTexts(), lines);

                    // And the handle dragged to the bottom of its groove.
                    Bar()->setValue(0);
                    const QRect handle = BarPart(QStyle::SC_ScrollBarSlider);
                    const QRect groove = BarPart(QStyle::SC_ScrollBarGroove);
                    ASSERT_FALSE(handle.isEmpty());
                    PointTo(Bar(), handle.center());
                    PressAt(Bar(), handle.center());
                    PointTo(Bar(), QPoint(handle.center().x(), groove.bottom()));
                    ReleaseAt(Bar(), QPoint(handle.center().x(), groove.bottom()));
                    Settle();
                    EXPECT_EQ(Bar()->value(), Bar()->maximum());
                    EXPECT_TRUE(IsSeen(shown.back())) << Bar()->value() << " of " << Bar()->maximum();
                    // Whatever the time spent on the bar, the help stays.
                    EXPECT_TRUE(WaitUntil([&] { return !hold->IsWaiting(); }));
                    Settle();
                    EXPECT_EQ(Pane()->GetShownTexts(), lines);

                    // Left, the pane gives the help up for the screen's own line.
                    PointTo(map->GetView(), map->sceneRect().center());
                    ASSERT_TRUE(WaitUntil([&] { return Pane()->GetShownTexts() != lines; }));
                    EXPECT_EQ(Pane()->GetShownTexts(), own);
                    EXPECT_EQ(Bar()->value(), 0);
                    // Nothing of another screen follows it.
                    ASSERT_TRUE(WaitUntil([this] { return HelpsAtRest(Pane()); }));
                    Settle();
                    EXPECT_EQ(Pane()->GetShownTexts(), own);
                    EXPECT_EQ(CrossThePane(Pane(), map->GetView()), own);
                }
                Manager()->ReturnTo(below);
                ASSERT_TRUE(WaitFor<CPlayerSettingsSequence>());
            }
        }
    }
    // Both ways of reading were taken.
    EXPECT_GT(fitting, 0);
    EXPECT_GT(longer, 0);
}

INSTANTIATE_TEST_SUITE_P(Language, HelpPaneTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Japanese" : "English");
                         });

} // namespace
} // namespace Marevane::Testing
