// The helps of the rule settings read whole in the message pane, as a
// player meets them: the pointer resting on the Mission row (its label or
// its box) shows the help from its first line; where the pane is too short
// for it, the pane scrolls, and the help stays while the pointer goes over
// the rows below on its way to the pane, whose wheel brings up the last line.
#include "tests/screens/battleflow/BattleFlowFixture.h"
#include "tests/screens/kit/ViewInput.h"
#include "tests/screens/kit/WindowsAndLanguages.h"

#include "gui/TextItems.h"
#include "gui/Widgets.h"
#include "screens/battle/panes/MessageScene.h"
#include "screens/setup/HoverHelp.h"
#include "screens/setup/RuleSettingsScreen.h"
#include "screens/setup/TitleScreen.h"

#include <QScrollBar>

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
    static void Leave(QGraphicsView* view)
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view->viewport(), &leave);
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
    bool isFirstWay = true;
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
                const QString help = basic->GetWidgetItem(1)->GetHelpText();
                const QStringList lines = help.split(QLatin1Char('\n'));

                // The pointer comes to rest on the row.
                const QGraphicsItem* target =
                    onBox ? static_cast<const QGraphicsItem*>(basic->GetWidgetItem(1)) : basic->GetLabel(1);
                MoveInView(rows, target->sceneBoundingRect().center(), Qt::NoButton);
                ASSERT_TRUE(WaitUntil([this] { return !Pane()->IsAdding(); }));
                Settle();
                ASSERT_EQ(Pane()->GetShownTexts(), lines);
                const std::vector<CTextItem*>& shown = Pane()->GetLines();
                EXPECT_EQ(Bar()->value(), 0);
                EXPECT_TRUE(IsSeen(shown.front())) << Bar()->value();
                SaveScreenRender(*Window(), QStringLiteral("help/") + name);
                if (IsSeen(shown.back())) {
                    EXPECT_FALSE(Pane()->HidesLines());
                } else {
                    // Too long for the pane, which says so with its scroll bar.
                    ASSERT_TRUE(WaitUntil([this] { return Bar()->isVisible(); }));
                    EXPECT_TRUE(Pane()->HidesLines());
                    {
                        // On the way, the pointer passes over the rows below
                        // (slowly enough for the help to wait for it).
                        ScopedTimeScale slow(20);
                        for (int row = 2; row < basic->GetRowCount(); ++row)
                            MoveInView(rows, basic->GetLabel(row)->sceneBoundingRect().center(),
                                       Qt::NoButton);
                        Leave(rows);
                        // Over the map, a pointer on the move has not rested.
                        const CHoverHelp* hold = Current()->findChild<CHoverHelp*>();
                        ASSERT_NE(hold, nullptr);
                        ASSERT_TRUE(hold->IsWaiting());
                        const int rest = ScaledMs(ScreenTiming::HelpRest);
                        if (isFirstWay) {
                            isFirstWay = false;
                            ASSERT_TRUE(WaitUntil([&] { return hold->GetRestLeft() < rest * 3 / 4; }, rest));
                        }
                        MoveInView(map->GetView(), map->sceneRect().center(), Qt::NoButton);
                        EXPECT_GT(hold->GetRestLeft(), rest * 3 / 4);
                        MoveInView(PaneView(), PaneMiddle(), Qt::NoButton);
                        EXPECT_FALSE(hold->IsWaiting());
                    }
                    Settle();
                    ASSERT_EQ(Pane()->GetShownTexts(), lines);
                    for (int notch = 0; notch < 20 && !IsSeen(shown.back()); ++notch) {
                        WheelInView(PaneView(), PaneMiddle(), -1);
                        Settle();
                    }
                    EXPECT_TRUE(IsSeen(shown.back())) << Bar()->value() << " of " << Bar()->maximum();
                    EXPECT_EQ(Pane()->GetShownTexts(), lines);
                    SaveScreenRender(*Window(), QStringLiteral("help/") + name + QStringLiteral("-end"));
                    // Left, the pane gives the help up for the screen's own line.
                    Leave(PaneView());
                    ASSERT_TRUE(WaitUntil([&] { return Pane()->GetShownTexts() != lines; }));
                    EXPECT_EQ(Pane()->GetShownTexts().size(), 1);
                    EXPECT_EQ(Bar()->value(), 0);
                }
                // At the largest size, the help fits whole.
                if (size.height() > 900) {
                    EXPECT_TRUE(IsSeen(shown.back()));
                }
                Manager()->ReturnToFirst();
                ASSERT_TRUE(WaitFor<CTitleSequence>());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Language, HelpPaneTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Japanese" : "English");
                         });

} // namespace
} // namespace Marevane::Testing
