/*
 * Tests CMainView and CMessageView against small CGameScene subclasses that record what the views
 * tell them or fail on purpose. Off screen no view gets an OpenGL viewport; the main view sizes
 * itself from its scene; the message view passes non-empty resizes to its scene, drives a paged
 * scene's control height from its scroll position and keeps its label fixed while the content
 * scrolls. A scene that cannot retranslate does not stop a language change, and Shoot keeps
 * pictures of what the views draw.
 */
#include "app/GameView.h"
#include "app/GameScene.h"
#include "app/MessageView.h"
#include "gui/Resources.h"
#include "gui/Style.h"
#include "model/texts/TextLanguage.h"
#include "tests/app/AppTestSupport.h"

#include <QGLWidget>
#include <QGraphicsRectItem>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>

#include <stdexcept>
#include <vector>

using namespace Marevane;

namespace {

// A scene that writes down the sizes its view tells it.
class CSizeScene : public CGameScene {
  public:
    using CGameScene::CGameScene;
    // Records each size the view passes, so a test can see which resizes reach the scene.
    void AdjustViewPosition(const QSize& size) override { sizes.push_back(size); }
    std::vector<QSize> sizes;
};

// A scene like the message scene: its page control follows the scroll bar.
class CPagedScene : public CGameScene {
    Q_OBJECT
  public:
    using CGameScene::CGameScene;
    std::vector<int> heights;
  public slots:
    // ChangeScrollPosition on the message view reaches this slot, as the paged test checks.
    void AdjustControlHeight(int height) { heights.push_back(height); }
};

// A scene whose texts cannot be made again.
class CFailingTextScene : public CGameScene {
  public:
    using CGameScene::CGameScene;
    int tries = 0;

  protected:
    // Counts each attempt and always throws, so a test can see the view tried once and went on.
    void RetranslateItems() override
    {
        ++tries;
        throw std::runtime_error("no texts");
    }
};

class GameViewTest : public Testing::AppTest {
  protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Loads the resources, among them the pixmap the message view's label is compared against.
        InitResources();
    }
};

TEST_F(GameViewTest, OffscreenEveryViewDrawsWithoutOpenGLWhateverTheSetting)
{
    // Both OpenGL settings are tried; neither gives an OpenGL viewport here, and
    // PrepareOpenGLViewport reports failure.
    for (const bool isOpenGL : {false, true}) {
        CSystemConfig::GetInstance().OpenGL = isOpenGL;
        CGameScene scene(QRectF(0, 0, 100, 100));
        CMainView view(&scene);
        EXPECT_FALSE(view.IsOpenGLViewport()) << isOpenGL;
        EXPECT_EQ(qobject_cast<QGLWidget*>(view.viewport()), nullptr);
        EXPECT_EQ(scene.GetView(), &view);
        EXPECT_FALSE(PrepareOpenGLViewport()) << isOpenGL;
    }
    EXPECT_FALSE(IsOpenGLAvailable());
}

TEST_F(GameViewTest, TheMainViewTakesItsScenesSizeOnTheNearBlackBackground)
{
    CGameScene scene(QRectF(0, 0, 720, 600));
    scene.addRect(QRectF(0, 0, 100, 100), Qt::NoPen, QBrush(Qt::white));
    CMainView view(&scene);
    // Minimum and base size both take the scene's 720 by 600.
    EXPECT_EQ(view.minimumSize(), QSize(720, 600));
    EXPECT_EQ(view.baseSize(), QSize(720, 600));
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view.frameShape(), QFrame::NoFrame);
    view.resize(720, 600);
    const QImage image = Shoot(&view, QStringLiteral("main-view"));
    // Inside the white rectangle the pixel is white; outside every item the main background colour
    // shows.
    EXPECT_EQ(QColor(image.pixel(50, 50)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(400, 400)), MainBackgroundColor);

    CMainView empty;
    // Without a scene there is no size to take, so the minimum stays 0 by 0.
    EXPECT_EQ(empty.minimumSize(), QSize(0, 0));
}

TEST_F(GameViewTest, AResizeTellsTheSceneOnlyASizeThatIsNotEmptyAndKeepsTheScroll)
{
    CSizeScene scene(QRectF(0, 0, 300, 2000));
    CMessageView view(&scene);
    view.setMinimumSize(0, 0);
    view.resize(300, 220);
    view.show();
    Testing::Settle();
    view.verticalScrollBar()->setValue(150);
    scene.sizes.clear();
    // A scroll area hears of its resizes through its viewport.
    const auto resize = [&view](const QSize& size) {
        QResizeEvent event(size, view.viewport()->size());
        QCoreApplication::sendEvent(view.viewport(), &event);
    };
    // A zero width or a zero height does not reach the scene at all.
    resize(QSize(0, 220));
    resize(QSize(300, 0));
    EXPECT_TRUE(scene.sizes.empty());
    resize(QSize(500, 400));
    ASSERT_EQ(scene.sizes.size(), 1u);
    EXPECT_EQ(scene.sizes[0], QSize(500, 400));
    // The resize keeps the scroll value set before it.
    EXPECT_EQ(view.verticalScrollBar()->value(), 150);
}

TEST_F(GameViewTest, TheMessageViewFollowsAPagedSceneAndLooksLikeThePane)
{
    CPagedScene paged(QRectF(0, 0, 416, 1000));
    CMessageView view(&paged);
    // The message view also takes its scene's size as its minimum, lowered here so the view can
    // scroll.
    EXPECT_EQ(view.minimumSize(), QSize(416, 1000));
    view.setMinimumSize(0, 0);
    view.resize(416, 220);
    view.show();
    Testing::Settle();
    // Moving the scroll to 120 passes 120 as the paged scene's control height.
    view.ChangeScrollPosition(120);
    ASSERT_FALSE(paged.heights.empty());
    EXPECT_EQ(paged.heights.back(), 120);
    EXPECT_EQ(view.styleSheet(), FrameStyleSheet() + ScrollBarStyleSheet() +
                                     QStringLiteral("QFrame {\tborder-style: solid none none none;}"));
    ASSERT_NE(view.GetLabel(), nullptr);
    EXPECT_EQ(view.GetLabel()->size(), QPixmap(QStringLiteral(":/Resources/MessageLabel.png")).size());
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    CSizeScene plain(QRectF(0, 0, 100, 100));
    CMessageView other(&plain); // no page control: nothing to follow
    // A scene without the slot must not make the scroll fail.
    other.ChangeScrollPosition(10);
    CMessageView none;
    EXPECT_EQ(none.minimumSize(), QSize(0, 0));
}

TEST_F(GameViewTest, TheLabelKeepsItsPlaceOnTheScreenWhileTheContentScrolls)
{
    CGameScene scene(QRectF(0, 0, 300, 1200));
    // Stripes, so the content under the label changes as it scrolls.
    for (int y = 0; y < 1200; y += 20) scene.addRect(QRectF(0, y, 300, 10), Qt::NoPen, QBrush(Qt::darkGreen));
    CMessageView view(&scene);
    QPixmap label(40, 12);
    label.fill(Qt::red);
    view.SetLabel(label);
    view.setMinimumSize(0, 0);
    view.resize(320, 200);
    view.show();
    Testing::Settle();
    // Pictures at the top and after a scroll of 333 are compared down column 20, inside the
    // 40-pixel-wide label.
    const QImage top = Shoot(&view, QStringLiteral("label-top"));
    view.ChangeScrollPosition(333);
    Testing::Settle();
    const QImage scrolled = Shoot(&view, QStringLiteral("label-scrolled"));
    const auto redRows = [](const QImage& image) {
        std::vector<int> rows;
        for (int y = 0; y < image.height(); ++y)
            if (QColor(image.pixel(20, y)) == QColor(Qt::red)) rows.push_back(y);
        return rows;
    };
    ASSERT_FALSE(redRows(top).empty());
    const std::vector<int> before = redRows(top);
    const std::vector<int> after = redRows(scrolled);
    ASSERT_FALSE(after.empty());
    // The red rows start within 2 pixels of where they did and keep their count, so the label
    // stayed put.
    EXPECT_NEAR(after.front(), before.front(), 2);
    EXPECT_EQ(after.size(), before.size());
    // Beside the label the stripes pass under its strip, not through it.
    for (const int row : after)
        EXPECT_EQ(QColor(scrolled.pixel(200, row)), view.backgroundBrush().color()) << row;
    // An empty pixmap removes the label.
    view.SetLabel(QPixmap());
    EXPECT_EQ(view.GetLabel(), nullptr);
}

TEST_F(GameViewTest, ASceneThatCannotRemakeItsTextsLetsTheSwitchOfLanguageGoOn)
{
    CFailingTextScene scene(QRectF(0, 0, 100, 100));
    CMainView view(&scene);
    (void)TextLanguage::Generation();
    // What installing a translator tells the application, then its views.
    QEvent switched(QEvent::LanguageChange);
    // The application hears the change first, then the view on its own.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &switched);
    QEvent told(QEvent::LanguageChange);
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&view, &told));
    // The throw does not escape the view, and the scene was asked exactly once.
    EXPECT_EQ(scene.tries, 1);
}

} // namespace

#include "GameViewTest.moc"
