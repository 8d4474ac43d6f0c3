/*
 * Checks on a real display that the main view draws through an OpenGL viewport only when the
 * system setting asks for it. It also checks that a viewport prepared ahead is handed to the next
 * view, and that the game window shows its title picture and menus. SetUp and TearDown reset the
 * shared system configuration singleton, and TearDown also shuts the sequence manager down, so no
 * setting or sequence carries over between tests. Each picture is grabbed from a widget, saved as
 * a PNG in the shot folder, and probed at chosen pixels against expected colours within a small
 * tolerance.
 */
#include "app/GameControl.h"
#include "app/GameView.h"
#include "app/MainWindow.h"
#include "app/SequenceManager.h"
#include "app/SoundControl.h"
#include "gui/Resources.h"
#include "gui/Style.h"
#include "model/settings/SystemConfig.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/standins/StandInScreens.h"

#include <QApplication>
#include <QDir>
#include <QGLWidget>
#include <QGraphicsScene>
#include <QMenuBar>
#include <QtCore/qtestsupport_core.h>
#include <QtWidgets/qtestsupport_widgets.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Marevane;

namespace {

class GameWindowTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Replaces the singleton with a default-built configuration, so a setting changed by an
        // earlier test, such as OpenGL, does not leak in.
        CSystemConfig::GetInstance() = CSystemConfig();
        InitResources();
    }
    void TearDown() override
    {
        // Shuts down the sequence manager singleton that the window test uses through
        // CGameControl, so a later test finds no sequence left over.
        CSequenceManager::Shutdown();
        CSystemConfig::GetInstance() = CSystemConfig();
    }

    // Grabs what the widget draws and saves it as name.png under the shot folder, creating the
    // folder first if needed. It returns the same image for the pixel checks.
    static QImage Shoot(QWidget* widget, const QString& name)
    {
        const QImage image = widget->grab().toImage();
        QDir().mkpath(QStringLiteral(MAREVANE_SHOT_DIR));
        image.save(QStringLiteral(MAREVANE_SHOT_DIR "/") + name + QStringLiteral(".png"));
        return image;
    }
};

// Compares only red, green and blue, each within the tolerance, and ignores alpha. With the
// default 3, (255,255,255) and (253,254,252) are near, but (255,255,251) is not, since 255-251 is
// 4.
bool IsNear(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST_F(GameWindowTest, OnADisplayTheViewsDrawThroughOpenGLWhenTheSettingSaysSo)
{
    // The first row needs a working OpenGL; without it the GL case could not be checked at all.
    ASSERT_TRUE(IsOpenGLAvailable());
    // Each row pairs the OpenGL setting with whether the view's viewport is expected to be a
    // QGLWidget.
    const struct {
        bool isOpenGL;
        bool isGLViewport;
    } table[] = {{true, true}, {false, false}};
    for (const auto& row : table) {
        CSystemConfig::GetInstance().OpenGL = row.isOpenGL;
        // A 320 by 200 scene with a white 100 by 100 square at its top left. Pixel (50,50) lies in
        // the square, and (250,150) only on the background, which must show MainBackgroundColor.
        QGraphicsScene scene(0, 0, 320, 200);
        scene.addRect(0, 0, 100, 100, Qt::NoPen, QBrush(Qt::white));
        CMainView view(&scene);
        EXPECT_EQ(view.IsOpenGLViewport(), row.isGLViewport);
        EXPECT_EQ(qobject_cast<QGLWidget*>(view.viewport()) != nullptr, row.isGLViewport);
        view.show();
        // An OpenGL view's first paint compiles the software renderer's
        // shaders, and may come before the expose is handled.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, Testing::ChangeTimeoutMs));
        const QImage image =
            Shoot(&view, row.isOpenGL ? QStringLiteral("main-view-gl") : QStringLiteral("main-view-plain"));
        // The row's OpenGL flag is streamed into the failure message so the failing row can be
        // told apart.
        EXPECT_TRUE(IsNear(image.pixel(50, 50), Qt::white)) << row.isOpenGL;
        EXPECT_TRUE(IsNear(image.pixel(250, 150), MainBackgroundColor)) << row.isOpenGL;
    }
}

// A prepared OpenGL viewport that no view has taken yet is a top-level QGLWidget, so this list
// finds it. Once a view adopts it, it disappears from the list.
QList<QGLWidget*> TopLevelGLWidgets()
{
    QList<QGLWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* gl = qobject_cast<QGLWidget*>(widget)) found.append(gl);
    }
    return found;
}

TEST_F(GameWindowTest, APreparedViewportIsTakenByTheNextViewAndDraws)
{
    CSystemConfig::GetInstance().OpenGL = false;
    // With the setting off, preparing makes no widget and returns false.
    EXPECT_FALSE(PrepareOpenGLViewport());
    EXPECT_TRUE(TopLevelGLWidgets().isEmpty());

    CSystemConfig::GetInstance().OpenGL = true;
    ASSERT_TRUE(PrepareOpenGLViewport());
    // A second call while one viewport is already waiting returns true and keeps a single widget,
    // as the size check below confirms.
    ASSERT_TRUE(PrepareOpenGLViewport()); // still the one
    const QList<QGLWidget*> prepared = TopLevelGLWidgets();
    ASSERT_EQ(prepared.size(), 1);
    // The prepared viewport stays hidden until a view takes it.
    EXPECT_FALSE(prepared.front()->isVisible());

    QGraphicsScene scene(0, 0, 320, 200);
    scene.addRect(0, 0, 100, 100, Qt::NoPen, QBrush(Qt::white));
    CMainView view(&scene);
    // The new view adopts the prepared widget as its own viewport, so it stops being top level.
    EXPECT_EQ(view.viewport(), prepared.front());
    EXPECT_TRUE(TopLevelGLWidgets().isEmpty());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, Testing::ChangeTimeoutMs));
    const QImage image = Shoot(&view, QStringLiteral("main-view-prepared-gl"));
    EXPECT_TRUE(IsNear(image.pixel(50, 50), Qt::white));
    EXPECT_TRUE(IsNear(image.pixel(250, 150), MainBackgroundColor));

    // The next view makes its own again.
    CMainView other(&scene);
    // The one prepared viewport is already taken, so this view makes a fresh OpenGL viewport of
    // its own.
    EXPECT_TRUE(other.IsOpenGLViewport());
    EXPECT_NE(other.viewport(), prepared.front());
}

TEST_F(GameWindowTest, TheWindowShowsItsMenusAndTheTitle)
{
    CGameControl control(WithStandIns(), std::make_unique<CSoundControl>());
    control.Init();
    CMainWindow* window = control.GetMainWindow();
    // The first fade makes the title's OpenGL viewport before the window may be seen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, Testing::ChangeTimeoutMs));
    CSequenceManager* manager = CSequenceManager::GetInstance();
    // Waits until a sequence is current and no change is under way, that is, until the first fade
    // to the title has finished.
    ASSERT_TRUE(QTest::qWaitFor(
        [manager] { return manager->GetCurrentSequence() != nullptr && !manager->IsChanging(); },
        Testing::ChangeTimeoutMs));
    CGameView* title = control.GetScenePool()->GetView(SceneSlot::Title);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->IsOpenGLViewport());
    // The viewport made during the first fade went to the title.
    EXPECT_TRUE(TopLevelGLWidgets().isEmpty());
    // The title's first frame is on screen once its menu bar is painted.
    EXPECT_TRUE(QTest::qWaitFor(
        [window] {
            const QImage shown = window->grab().toImage();
            // Probes a point 200 pixels in and half way down the menu bar. While that point is
            // still black, the first frame has not been painted.
            return QColor(shown.pixel(200, window->menuBar()->height() / 2)) != QColor(Qt::black);
        },
        Testing::ChangeTimeoutMs));
    const QImage shot = Shoot(window, QStringLiteral("game-window"));
    EXPECT_EQ(shot.size(), window->size());
    const int menuHeight = window->menuBar()->height();
    EXPECT_GE(shot.width(), 720);
    // The window must hold at least a 720 by 600 screen below the menu bar.
    EXPECT_GE(shot.height(), 600 + menuHeight);
    EXPECT_EQ(window->menuBar()->actions().size(), 6);
    EXPECT_TRUE(window->menuBar()->isVisible());
    // The title picture fills the screen under the menus.
    const QImage background(QStringLiteral(":/Resources/TitleBackground.png"));
    ASSERT_FALSE(background.isNull());
    const QPoint empty(40, 560); // sea, away from the logo and the hint
    // The point is given in the title view's coordinates, so it is shifted by the view's offset in
    // the window. It is then compared with the same point of the source picture, using a wider
    // tolerance of 6.
    EXPECT_TRUE(IsNear(shot.pixel(empty + title->mapTo(window, QPoint(0, 0))), background.pixel(empty), 6));
    // The menu bar is not black: it was painted.
    EXPECT_NE(QColor(shot.pixel(200, menuHeight / 2)), QColor(Qt::black));
}

} // namespace
