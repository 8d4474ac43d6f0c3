/*
 * Checks, for Return and Enter alike, that the key presses whichever set-up button holds the
 * keyboard focus. Each pass walks a versus set-up through the player and rule settings to the
 * fleet formation, then an arcade set-up to the computer level's Start and the first stage. Each
 * press is judged by the screen that comes next, and each set-up returns to the title before the
 * next begins.
 */
#include "gui/Widgets.h"
#include "model/UnitFactory.h"
#include "screens/setup/PlayerCreationScreen.h"
#include "screens/setup/PlayerSettingsScreen.h"
#include "screens/setup/RuleSettingsScreen.h"
#include "tests/screens/setup/ScreensTestSupport.h"

#include <QGraphicsProxyWidget>

using namespace Marevane;

namespace {

class FocusedButtonTest : public Testing::ScreensTest {
  protected:
    // The button takes the keyboard focus, as Tab gives it.
    static void Focus(CPushButton* button)
    {
        // Buttons live in a graphics scene, so the focus goes to their proxy item; a failed assert
        // here ends only this helper, not the calling test.
        QGraphicsProxyWidget* proxy = button->graphicsProxyWidget();
        ASSERT_NE(proxy, nullptr);
        proxy->scene()->setFocusItem(proxy, Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
    }
};

TEST_F(FocusedButtonTest, ReturnAndEnterPressTheFocusedButtonOfEverySetUpScreen)
{
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        // Versus: Next on the player settings, Next on the rule settings.
        Rules()->SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
        Manager()->Push(CreateSequence(SequenceType::PlayerSettings));
        ASSERT_TRUE(WaitForType(SequenceType::PlayerSettings));
        auto* player = SceneOf<CPlayerSettingsScene>(SceneSlot::PlayerSettings);
        // Filled in first, since Next with an empty name keeps the screen and shows an error.
        player->GetNameBox()->setText(QStringLiteral("Tester"));
        Focus(player->GetNextButton());
        Key(key);
        ASSERT_TRUE(WaitForType(SequenceType::RuleSettings));
        Focus(SceneOf<CRuleSettingsScene>(SceneSlot::RuleSettings)->GetButtons()->GetNextButton());
        Key(key);
        ASSERT_TRUE(WaitForType(SequenceType::FleetFormation));
        Manager()->ReturnToFirst();
        ASSERT_TRUE(WaitForType(SequenceType::Title));

        // Arcade: Start on the computer level.
        Rules()->SetRule(GameModeArcade, MapPos(5, 5));
        Manager()->Push(CreateSequence(SequenceType::PlayerSettings));
        ASSERT_TRUE(WaitForType(SequenceType::PlayerSettings));
        player = SceneOf<CPlayerSettingsScene>(SceneSlot::PlayerSettings);
        player->GetNameBox()->setText(QStringLiteral("Tester"));
        Focus(player->GetNextButton());
        Key(key);
        ASSERT_TRUE(WaitForType(SequenceType::PlayerCreation));
        Focus(SceneOf<CComputerLevelScene>(SceneSlot::ComputerLevel)->GetStartButton());
        Key(key);
        ASSERT_TRUE(WaitForType(SequenceType::ArcadeStage));
        Manager()->ReturnToFirst();
        ASSERT_TRUE(WaitForType(SequenceType::Title));
        // Drops the local unit the player settings made, so the next key's pass starts with none.
        control->GetUnitFactory()->Clear();
    }
}

} // namespace
