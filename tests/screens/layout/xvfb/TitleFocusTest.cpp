// The title's buttons under the keyboard, as the display shows them: the
// button the keys stand on is seen highlighted, whether the window system
// has made the window active (a window manager that gives it the focus) or
// not (no window manager: the keys under the pointer still come in).
#include "tests/screens/battleflow/BattleFlowFixture.h"

#include "screens/setup/TitleScreen.h"

#include <QPaintEvent>
#include <QScreen>
#include <QWindow>
#include <QtTest/QTest>

#include <functional>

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

// Counts the paints of a viewport made while `isState` holds, each over the
// whole of `area()` (in the viewport): when the count is up, the display
// shows that state there, as the paint puts its picture on the screen
// before it returns.
class CPaintWatch : public QObject {
  public:
    CPaintWatch(QWidget* viewport, std::function<bool()> isState, std::function<QRect()> area)
        : m_viewport(viewport), m_isState(std::move(isState)), m_area(std::move(area))
    {
        m_viewport->installEventFilter(this);
    }
    ~CPaintWatch() override { m_viewport->removeEventFilter(this); }
    CPaintWatch(const CPaintWatch&) = delete;
    CPaintWatch& operator=(const CPaintWatch&) = delete;

    int count = 0;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_isState() &&
            (QRegion(m_area()) - static_cast<QPaintEvent*>(event)->region()).isEmpty())
            ++count;
        return false;
    }

  private:
    QWidget* m_viewport;
    std::function<bool()> m_isState;
    std::function<QRect()> m_area;
};

class TitleFocusTest : public BattleFlowTest, public ::testing::WithParamInterface<bool> {
  protected:
    CMainWindow* Window() const { return control->GetMainWindow(); }
    CTitleScene* Scene() const { return SceneOf<CTitleScene>(SceneSlot::Title); }

    // What the display shows of the window now.
    QImage Shown() const { return Window()->screen()->grabWindow(Window()->winId()).toImage(); }
    // Where the item stands in the view's viewport.
    QRect InViewport(const QGraphicsItem* item) const
    {
        return Scene()->GetView()->mapFromScene(item->sceneBoundingRect()).boundingRect();
    }
    // Where the button stands in the window's picture.
    QRect InWindow(const CTitleMenu* button) const
    {
        const QRect rect = InViewport(button);
        return QRect(Scene()->GetView()->viewport()->mapTo(Window(), rect.topLeft()), rect.size());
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
    ASSERT_TRUE(WaitFor<CTitleSequence>(ChangeTimeoutMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window(), ChangeTimeoutMs));
    if (isActive) {
        Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window(), ChangeTimeoutMs));
    } else {
        QApplication::setActiveWindow(nullptr);
        ASSERT_FALSE(Window()->isActiveWindow());
    }
    const CTitleMenuList* modes = Scene()->GetModeList();
    const CTitleMenu* arcade = modes->GetItems().at(0);
    const CTitleMenu* versus = modes->GetItems().at(1);
    for (const QSize& size : {QSize(720, 622), QSize(1023, 626), QSize(1280, 960)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        Window()->resize(size);
        ASSERT_TRUE(WaitUntil([&] { return Window()->size() == size; }, ChangeTimeoutMs));
        // The picture before Down is one the view drew of the modes with
        // Arcade keyed, at this size: one of the list before them would
        // differ from any later picture at both buttons, whatever Down did.
        const CPaintWatch modesDrawn(
            Scene()->GetView()->viewport(),
            [&] { return Scene()->GetCurrentList() == modes && arcade->IsKeyed(); },
            [&] { return InViewport(arcade) | InViewport(versus); });
        Key(Qt::Key_Return);
        ASSERT_EQ(Scene()->GetCurrentList(), modes);
        ASSERT_TRUE(WaitUntil([&] { return modesDrawn.count > 0; }, ChangeTimeoutMs));
        const QImage before = Shown();
        // A tenth of the button at least: its frame comes on, and off the
        // one above. The display is watched until it shows that: the view
        // draws in its own time.
        const auto changed = [&](const QImage& shown, const CTitleMenu* button) {
            return PlainlyChanged(before, shown, InWindow(button));
        };
        const auto tenth = [&](const CTitleMenu* button) {
            const QRect area = InWindow(button);
            return area.width() * area.height() / 10;
        };
        Key(Qt::Key_Down);
        QImage after;
        WaitUntil(
            [&] {
                after = Shown();
                return changed(after, versus) > tenth(versus) && changed(after, arcade) > tenth(arcade);
            },
            ChangeTimeoutMs);
        SaveScreenRender(after, QStringLiteral("layout/title-versus-focused-%1-%2x%3")
                                    .arg(isActive ? QStringLiteral("active") : QStringLiteral("inactive"))
                                    .arg(size.width())
                                    .arg(size.height()));
        for (const CTitleMenu* button : {versus, arcade})
            EXPECT_GT(changed(after, button), tenth(button)) << (button == versus ? "Versus" : "Arcade");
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
