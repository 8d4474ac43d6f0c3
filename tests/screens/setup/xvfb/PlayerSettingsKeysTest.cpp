// Keys on an OpenGL display reach the focused field wherever the pointer
// rests: each view's OpenGL viewport is a window of its own to the window
// system, which hands it the keys while the pointer is over it when no
// window manager has made the game's window active.
#include "gui/Widgets.h"
#include "model/settings/SystemConfig.h"
#include "screens/setup/PlayerSettingsScreen.h"
#include "tests/screens/setup/ScreensTestSupport.h"

#include <QGraphicsView>
#include <QWindow>
#include <QtTest/qtestkeyboard.h>

#include <string>

using namespace Marevane;

namespace {

class PlayerSettingsKeysTest : public Testing::ScreensTest {
  protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // The screens made from now on draw through OpenGL.
        CSystemConfig::GetInstance().OpenGL = true;
    }
};

// Watch mode chosen by keyboard, the pointer resting on the message pane
// below the form (where the title's lower buttons were): the typing and Tab
// the window system gives that pane's viewport go to the name field.
TEST_F(PlayerSettingsKeysTest, TypingAndTabReachTheNameWhereverThePointerRests)
{
    for (const QSize window : {QSize(720, 622), QSize(1023, 626), QSize(1280, 960)}) {
        SCOPED_TRACE(window.width());
        control->GetMainWindow()->resize(window);
        ASSERT_TRUE(WaitForType(SequenceType::Title));
        for (int key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) Key(key);
        ASSERT_TRUE(WaitForType(SequenceType::PlayerSettings));
        auto* scene = SceneOf<CPlayerSettingsScene>(SceneSlot::PlayerSettings);
        CGameScene* messages = SceneOf<CGameScene>(SceneSlot::Message);
        ASSERT_NE(messages, nullptr);
        QGraphicsView* pane = messages->GetView();
        ASSERT_TRUE(pane->viewport()->isVisible());
        QWindow* underPointer = pane->viewport()->windowHandle();
        ASSERT_NE(underPointer, nullptr) << "the pane's viewport is no window of its own";
        // No window manager: nothing has made the game's window active.
        QApplication::setActiveWindow(nullptr);

        for (const char letter : std::string("Watcher")) QTest::keyClick(underPointer, letter);
        Testing::Settle();
        EXPECT_EQ(scene->GetNameBox()->text(), QStringLiteral("Watcher"));
        QTest::keyClick(underPointer, Qt::Key_Tab);
        Testing::Settle();
        EXPECT_TRUE(scene->GetExitButton()->hasFocus());
        Shoot(control->GetMainWindow(), QStringLiteral("player-settings-keys-%1").arg(window.width()));
        // The next size starts the game afresh, on the title as it opens.
        TearDown();
        SetUp();
    }
}

} // namespace
