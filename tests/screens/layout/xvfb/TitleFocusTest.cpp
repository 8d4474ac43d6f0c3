// The title's buttons under the keyboard, as the display shows them: the
// button the keys stand on is seen highlighted, whether the window system
// has made the window active (a window manager that gives it the focus) or
// not (no window manager: the keys under the pointer still come in).
#include "tests/screens/battleflow/BattleFlowFixture.h"

#include "screens/setup/TitleScreen.h"

#include <QScreen>
#include <QWindow>
#include <QtTest/QTest>

namespace Marevane::Testing {
namespace {

// Pixels of the area that changed plainly between two pictures: a
// highlight a player sees, not a shade.
int PlainlyChanged(const QImage& before, const QImage& after, const QRect& area)
{
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                    std::abs(qBlue(a) - qBlue(b)) >
                90)
                ++changed;
        }
    }
    return changed;
}

class TitleFocusTest : public BattleFlowTest, public ::testing::WithParamInterface<bool> {
  protected:
    CMainWindow* Window() const { return control->GetMainWindow(); }
    CTitleScene* Scene() const { return SceneOf<CTitleScene>(SceneSlot::Title); }

    // What the display shows of the window now.
    QImage Shown() const
    {
        Settle();
        return Window()->screen()->grabWindow(Window()->winId()).toImage();
    }
    // Where the button stands in the window's picture.
    QRect InWindow(const CTitleMenu* button) const
    {
        const QGraphicsView* view = Scene()->GetView();
        const QRect rect = view->mapFromScene(button->sceneBoundingRect()).boundingRect();
        return QRect(view->viewport()->mapTo(Window(), rect.topLeft()), rect.size());
    }
    // A key as the display hands it to the window.
    void Key(Qt::Key key) const
    {
        QTest::keyClick(Window()->windowHandle(), key);
        Settle();
    }
};

TEST_P(TitleFocusTest, DownShowsTheNextButtonHighlightedInEveryWindowSize)
{
    const bool isActive = GetParam();
    ASSERT_TRUE(IsOpenGLRun());
    ASSERT_TRUE(WaitFor<CTitleSequence>());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    if (isActive) {
        Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    } else {
        QApplication::setActiveWindow(nullptr);
        ASSERT_FALSE(Window()->isActiveWindow());
    }
    for (const QSize& size : {QSize(720, 622), QSize(1023, 626), QSize(1280, 960)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        Window()->resize(size);
        ASSERT_TRUE(WaitUntil([&] { return Window()->size() == size; }, 2000));
        Key(Qt::Key_Return);
        ASSERT_EQ(Scene()->GetCurrentList(), Scene()->GetModeList());
        const CTitleMenu* arcade = Scene()->GetModeList()->GetItems().at(0);
        const CTitleMenu* versus = Scene()->GetModeList()->GetItems().at(1);
        const QImage before = Shown();
        Key(Qt::Key_Down);
        const QImage after = Shown();
        SaveScreenRender(after, QStringLiteral("layout/title-versus-focused-%1-%2x%3")
                                    .arg(isActive ? QStringLiteral("active") : QStringLiteral("inactive"))
                                    .arg(size.width())
                                    .arg(size.height()));
        // A tenth of the button at least: its frame comes on, and off the one above.
        for (const CTitleMenu* button : {versus, arcade}) {
            const QRect area = InWindow(button);
            EXPECT_GT(PlainlyChanged(before, after, area), area.width() * area.height() / 10)
                << (button == versus ? "Versus" : "Arcade");
        }
        // Return takes the highlighted button: the versus list.
        Key(Qt::Key_Return);
        EXPECT_EQ(Scene()->GetCurrentList(), Scene()->GetVersusList());
        Key(Qt::Key_Escape);
        Key(Qt::Key_Escape);
        ASSERT_EQ(Scene()->GetCurrentList(), Scene()->GetTopList());
    }
}

INSTANTIATE_TEST_SUITE_P(Window, TitleFocusTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Active") : std::string("NotActive");
                         });

} // namespace
} // namespace Marevane::Testing
