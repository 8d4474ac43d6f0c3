#include "app/MainWindow.h"
#include "model/UnitFactory.h"
#include "screens/setup/RuleSettingsScreen.h"
#include "tests/screens/setup/ScreensTestSupport.h"

#include <QAction>
#include <QComboBox>

using namespace Marevane;

namespace {

class LanguageSwitchTest : public Testing::ScreensTest {
  protected:
    void ChooseLanguage(int language)
    {
        QAction* action =
            control->GetMainWindow()->FindAction(QStringLiteral("actionLanguage%1").arg(language));
        ASSERT_NE(action, nullptr);
        action->trigger();
        Testing::Settle();
    }
    // The rule settings of a single match, as the player settings open them.
    CRuleSettingsCollection* OpenRules()
    {
        Rules()->SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
        control->GetUnitFactory()->CreateLocalUnit(UnitManual, HostServer, L"Tester", L"");
        Manager()->Push(CreateSequence(SequenceType::RuleSettings));
        EXPECT_TRUE(WaitForType(SequenceType::RuleSettings));
        auto* scene = SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings);
        return scene != nullptr ? scene->GetBasic() : nullptr;
    }
    void BackToTitle()
    {
        Manager()->ReturnTo(0);
        ASSERT_TRUE(WaitForType(SequenceType::Title));
        control->GetUnitFactory()->Clear();
    }
};

// The mission list built once in one language, then the language switched
// at the title from the menu: the next visit lists the missions in the new
// language only, either way.
TEST_F(LanguageSwitchTest, TheMissionListSpeaksTheLanguageChosenLast)
{
    const struct {
        int from;
        int to;
    } table[] = {{2, 1}, {1, 2}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.to);
        ChooseLanguage(row.from);
        const QString before = QCoreApplication::translate("QObject", "Get Sea Control");
        CRuleSettingsCollection* rules = OpenRules();
        ASSERT_NE(rules, nullptr);
        EXPECT_EQ(rules->GetMissionBox()->itemText(0), before);
        BackToTitle();

        ChooseLanguage(row.to);
        const QString after = QCoreApplication::translate("QObject", "Get Sea Control");
        ASSERT_NE(after, before);
        rules = OpenRules();
        ASSERT_NE(rules, nullptr);
        EXPECT_EQ(rules->GetMissionBox()->itemText(0), after);
        EXPECT_EQ(rules->GetMissionBox()->itemText(1), QCoreApplication::translate("QObject", "Wipe Out"));
        ShootWindow(QStringLiteral("language-switch-to-%1").arg(row.to));
        BackToTitle();
    }
    ChooseLanguage(0);
}

} // namespace
