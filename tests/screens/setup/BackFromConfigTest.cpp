// System Config opened from the menu over a set-up screen and closed with
// a click on its Cancel: the screen goes on where it was. The keys are on
// the row they were on, nothing the player changed there is undone, and
// the arcade stage's caption is not shown again. (The message pane, which
// these screens share with the battle's, is met in the battle flow tests.)
#include "app/GameView.h"
#include "gui/Collections.h"
#include "gui/Widgets.h"
#include "model/GameEdit.h"
#include "model/UnitFactory.h"
#include "screens/setup/ArcadeStageScreen.h"
#include "screens/setup/PlayerCreationScreen.h"
#include "screens/setup/PlayerSettingsScreen.h"
#include "screens/setup/RuleSettingsScreen.h"
#include "screens/setup/TitleScreen.h"
#include "tests/screens/kit/ViewInput.h"
#include "tests/screens/setup/ScreensTestSupport.h"
#include "tests/screens/setup/SystemConfigFromMenu.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsTextItem>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

class BackFromConfigTest : public Testing::ScreensTest {
  public:
    // The table's cases drive the screens through these.
    using ScreensTest::Key;
    using ScreensTest::WaitForType;

    // Config from the menu over the screen on view, then its Cancel
    // clicked: the same screen again, at rest.
    void OpenAndCancelConfig()
    {
        const QPointer<CGameSequence> below = Current();
        CSystemConfigScene* config = OpenSystemConfigFromMenu(*control);
        ASSERT_NE(config, nullptr);
        ASSERT_NO_FATAL_FAILURE(PressSystemConfigCancel(config));
        ASSERT_TRUE(WaitUntil([&] { return Current() == below.data() && !Manager()->IsChanging(); },
                              ChangeTimeoutMs));
        ASSERT_TRUE(Idle());
    }

    // From the title by the keys: Arcade, the player settings with a name.
    void ToPlayerSettings()
    {
        Key(Qt::Key_Return);
        Key(Qt::Key_Return);
        ASSERT_TRUE(WaitForType(SequenceType::PlayerSettings));
        Type(QStringLiteral("Tester"));
    }
    // On to the computer level with the name's Return.
    void ToComputerLevel()
    {
        ASSERT_NO_FATAL_FAILURE(ToPlayerSettings());
        Key(Qt::Key_Return);
        ASSERT_TRUE(WaitForType(SequenceType::PlayerCreation));
    }
    // The rule settings of a single match against the computer.
    void ToRuleSettings()
    {
        Rules()->SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
        GameEditInfo& info = Rules()->GetInfo();
        info.PlayerCount = 2;
        info.PlayerTypes = {UnitManual, UnitAuto};
        control->GetUnitFactory()->CreateLocalUnit(UnitManual, HostServer, L"Tester", L"");
        Manager()->Push(CreateSequence(SequenceType::RuleSettings));
        ASSERT_TRUE(WaitForType(SequenceType::RuleSettings));
        levelShown = RuleRows()->GetBasic()->GetLevelBox()->currentIndex();
    }

    CTitleScene* Title() const { return SceneOf<CTitleScene>(SceneSlot::Title); }
    CPlayerSettingsScene* Players() const { return SceneOf<CPlayerSettingsScene>(SceneSlot::PlayerSettings); }
    CComputerLevelScene* Levels() const { return SceneOf<CComputerLevelScene>(SceneSlot::ComputerLevel); }
    CRuleSettingsScene* RuleRows() const { return SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings); }
    CArcadeStageScene* Stage() const { return SceneOf<CArcadeStageScene>(SceneSlot::ArcadeStage); }

    // The level the rule settings opened on.
    int levelShown = -1;
};

// A screen whose keys were on a row when Config opened.
struct KeysCase {
    const char* name;
    // Reaches the screen and puts the keys on the row.
    std::function<void(BackFromConfigTest&)> reach;
    // The row, which keeps the focus; none on the title, whose buttons are
    // items.
    std::function<QWidget*(BackFromConfigTest&)> row;
    Qt::Key key;
    // What the key did: empty when it did what it does on that row.
    std::function<std::string(BackFromConfigTest&)> fault;
};

void PrintTo(const KeysCase& row, std::ostream* out)
{
    *out << row.name;
}

class BackFromConfigKeysTest : public BackFromConfigTest, public ::testing::WithParamInterface<KeysCase> {};

// The keys put on a row of the screen, Config opened and cancelled, then a
// key to whatever has the focus: it acts on that row.
TEST_P(BackFromConfigKeysTest, TheKeysActOnTheRowTheyWereOn)
{
    const KeysCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(row.reach(*this));
    QWidget* focused = row.row(*this);
    if (focused != nullptr) {
        ASSERT_TRUE(focused->hasFocus());
    }
    ASSERT_NO_FATAL_FAILURE(OpenAndCancelConfig());
    if (focused != nullptr) {
        EXPECT_TRUE(focused->hasFocus());
    }
    Key(row.key);
    EXPECT_EQ(row.fault(*this), std::string());
}

const KeysCase KeysCases[] = {
    {"TitleModeList",
     [](BackFromConfigTest& t) {
         t.Key(Qt::Key_Return); // the mode list, on Arcade Mode
         t.Key(Qt::Key_Down);   // on Versus Mode
     },
     [](BackFromConfigTest&) -> QWidget* { return nullptr; }, Qt::Key_Return,
     [](BackFromConfigTest& t) {
         return t.Title()->GetCurrentList() == t.Title()->GetVersusList() ? std::string()
                                                                          : "the versus list did not open";
     }},
    {"PlayerSettingsCommandMode",
     [](BackFromConfigTest& t) {
         ASSERT_NO_FATAL_FAILURE(t.ToPlayerSettings());
         t.Key(Qt::Key_Tab);
     },
     [](BackFromConfigTest& t) -> QWidget* { return t.Players()->GetCommandModeBox(); }, Qt::Key_Down,
     [](BackFromConfigTest& t) {
         if (t.Players()->GetNameBox()->text() != QStringLiteral("Tester"))
             return std::string("the name changed");
         return t.Players()->GetCommandModeBox()->currentIndex() == 1 ? std::string()
                                                                      : "the command mode did not move on";
     }},
    {"ComputerLevelPrev",
     [](BackFromConfigTest& t) {
         ASSERT_NO_FATAL_FAILURE(t.ToComputerLevel());
         t.Key(Qt::Key_Tab);
     },
     [](BackFromConfigTest& t) -> QWidget* { return t.Levels()->GetPrevButton(); }, Qt::Key_Space,
     [](BackFromConfigTest& t) {
         return t.WaitForType(SequenceType::PlayerSettings) ? std::string() : "Prev was not pressed";
     }},
    {"RuleSettingsMission",
     [](BackFromConfigTest& t) {
         ASSERT_NO_FATAL_FAILURE(t.ToRuleSettings());
         t.Key(Qt::Key_Tab);
     },
     [](BackFromConfigTest& t) -> QWidget* { return t.RuleRows()->GetBasic()->GetMissionBox(); },
     Qt::Key_Down,
     [](BackFromConfigTest& t) {
         const CRuleSettingsCollection* rows = t.RuleRows()->GetBasic();
         if (rows->GetLevelBox()->currentIndex() != t.levelShown) return std::string("the level moved");
         return rows->GetMissionBox()->currentIndex() == 1 ? std::string() : "the mission did not move on";
     }},
};

INSTANTIATE_TEST_SUITE_P(Screens, BackFromConfigKeysTest, ::testing::ValuesIn(KeysCases),
                         [](const ::testing::TestParamInfo<KeysCase>& info) {
                             return std::string(info.param.name);
                         });

// Back on the rule settings from the fleet formation, the player puts the
// advanced rules back to their defaults, then opens Config and cancels it:
// the defaults stay, and Next takes them, not the rules the first Next stored.
TEST_F(BackFromConfigTest, TheRulesChangedBeforeConfigStay)
{
    ASSERT_NO_FATAL_FAILURE(ToRuleSettings());
    CSettingsButtonCollection* buttons = RuleRows()->GetButtons();
    ASSERT_TRUE(ClickWidgetInView(RuleRows()->GetView(), buttons->GetAdvancedButton()));
    Settle();
    CSpinBox* cycle = RuleRows()->GetAdvanced()->GetSurfacingCycleBox();
    ASSERT_TRUE(ClickWidgetInView(RuleRows()->GetView(), cycle));
    ASSERT_TRUE(cycle->hasFocus());
    QTest::keyClick(cycle, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(cycle, QStringLiteral("7"));
    QTest::keyClick(cycle, Qt::Key_Tab);
    ASSERT_EQ(cycle->value(), 7);
    ASSERT_TRUE(ClickWidgetInView(RuleRows()->GetView(), buttons->GetNextButton()));
    ASSERT_TRUE(WaitForType(SequenceType::FleetFormation));
    ASSERT_EQ(Rules()->GetInfo().SurfacingCycle, 7u);
    // The fleet formation's stand-in goes back as its Back does.
    Key(Qt::Key_Escape);
    ASSERT_TRUE(WaitForType(SequenceType::RuleSettings));

    ASSERT_TRUE(ClickWidgetInView(RuleRows()->GetView(), buttons->GetDefaultButton()));
    Settle();
    ASSERT_EQ(Rules()->GetInfo().SurfacingCycle, 3u);
    ASSERT_NO_FATAL_FAILURE(OpenAndCancelConfig());
    EXPECT_EQ(Rules()->GetInfo().SurfacingCycle, 3u);

    ASSERT_TRUE(ClickWidgetInView(RuleRows()->GetView(), buttons->GetNextButton()));
    ASSERT_TRUE(WaitForType(SequenceType::FleetFormation));
    EXPECT_EQ(Rules()->GetInfo().SurfacingCycle, 3u);
}

// Holds back the ticks of the stage caption's clock while it lives: the
// caption stays until a key, however slow the machine is with the fades.
class CaptionHold : public QObject {
  public:
    explicit CaptionHold(BackFromConfigTest& test) : m_test(test)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CaptionHold() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        CArcadeStageScene* stage = m_test.Stage();
        return event->type() == QEvent::Timer && stage != nullptr && watched == stage->GetCaptionTimer();
    }

  private:
    BackFromConfigTest& m_test;
};

// Config opened and cancelled over a stage's caption: the caption is not
// shown again (what the scene holds stays, a mark of the test's included),
// Config's music gives way to the stage's silence, and Return goes on.
TEST_F(BackFromConfigTest, TheArcadeStageIsNotShownAgain)
{
    CaptionHold hold(*this);
    ASSERT_NO_FATAL_FAILURE(ToComputerLevel());
    ASSERT_TRUE(ClickWidgetInView(Levels()->GetView(), Levels()->GetStartButton()));
    ASSERT_TRUE(WaitForType(SequenceType::ArcadeStage));
    ASSERT_EQ(Stage()->GetTitleText(), QStringLiteral("Stage 1"));
    auto* mark = new QGraphicsTextItem(QStringLiteral("mark"));
    Stage()->addItem(mark);
    const QPointer<QGraphicsTextItem> kept(mark);

    CSystemConfigScene* config = OpenSystemConfigFromMenu(*control);
    ASSERT_NE(config, nullptr);
    ASSERT_TRUE(WaitUntil([this] { return Logged("PlayBgm 2"); }));
    log.clear();
    ASSERT_NO_FATAL_FAILURE(PressSystemConfigCancel(config));
    ASSERT_TRUE(WaitUntil(
        [this] { return Current()->GetType() == SequenceType::ArcadeStage && !Manager()->IsChanging(); },
        ChangeTimeoutMs));
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(kept.isNull());
    EXPECT_EQ(Stage()->GetTitleText(), QStringLiteral("Stage 1"));
    EXPECT_TRUE(Stage()->IsShowing());
    EXPECT_TRUE(Logged("StopBgm"));
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& call) { return call.rfind("PlayBgm", 0) == 0; }),
              0);

    Key(Qt::Key_Return);
    EXPECT_TRUE(WaitForType(SequenceType::FleetFormation));
}

} // namespace
