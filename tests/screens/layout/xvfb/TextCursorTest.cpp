// The text fields on an OpenGL view: typing, the blinking cursor and a
// field given up paint without the warning the OpenGL paint engine gives
// for what it cannot draw.
#include "app/GameScene.h"
#include "app/GameView.h"
#include "gui/Widgets.h"
#include "tests/app/ScreensIdle.h"
#include "tests/screens/kit/ScreenTest.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestsystem.h>

#include <mutex>

namespace Marevane::Testing {
namespace {

std::mutex g_lock;
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void Keep(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        g_warnings << text;
    }
    if (g_previous != nullptr) g_previous(type, context, text);
}

class CView : public CGameView {
  public:
    using CGameView::CGameView;
    void Show() override { show(); }
    void Hide() override { hide(); }
};

// Counts the paintings of a widget.
class CPaintCounter : public QObject {
  public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

class TextCursorTest : public ScreenTest {
  protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        g_previous = qInstallMessageHandler(Keep);
    }
    void TearDown() override
    {
        qInstallMessageHandler(g_previous);
        ScreenTest::TearDown();
    }
    static QStringList Unsupported()
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        return g_warnings.filter(QStringLiteral("Unsupported composition mode"));
    }
};

TEST_F(TextCursorTest, TypingInTheFieldsOfAnOpenGLViewPaintsWithoutWarnings)
{
    ASSERT_TRUE(IsOpenGLRun());
    CGameScene scene(QRectF(0, 0, 400, 170));
    CView view(&scene);
    ASSERT_TRUE(view.IsOpenGLViewport());
    auto* name = new CLineEdit;
    auto* port = new CSpinBox;
    port->setRange(0, 65535);
    // A field of its own item and one in a plain proxy, as the screens have
    // both, and one beside a button in a holder's item (the log folder's).
    auto* nameItem = new CWidgetItem(name, QString());
    scene.addItem(nameItem);
    QGraphicsProxyWidget* portItem = scene.addWidget(port);
    portItem->setPos(0, 60);
    auto* folder = new CLineEdit;
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(folder);
    row->addWidget(new QPushButton(QStringLiteral("...")));
    auto* folderItem = new CWidgetItem(holder, QString());
    scene.addItem(folderItem);
    folderItem->setPos(0, 120);
    view.resize(420, 190);
    view.show();
    QApplication::setActiveWindow(&view);
    // The view's first paint, which may come before the expose is handled,
    // compiles the software renderer's shaders: seconds on a loaded machine.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, ChangeTimeoutMs));
    QApplication::setActiveWindow(&view);
    for (QGraphicsProxyWidget* item : {static_cast<QGraphicsProxyWidget*>(nameItem), portItem,
                                       static_cast<QGraphicsProxyWidget*>(folderItem)}) {
        // The field that shows the text, counted each time it is painted.
        QWidget* field = item->widget() == name     ? static_cast<QWidget*>(name)
                         : item->widget() == holder ? static_cast<QWidget*>(folder)
                                                    : port->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        CPaintCounter paints;
        field->installEventFilter(&paints);
        scene.setFocusItem(item, Qt::TabFocusReason);
        QTest::keyClicks(&view, QStringLiteral("127"));
        // The keys, then the cursor's blinks, paint the field again: a
        // second and a half of blinks at least, each paint slow under load.
        ASSERT_TRUE(WaitUntil([&] { return paints.count >= 4; }, ChangeTimeoutMs)) << paints.count;
        field->removeEventFilter(&paints);
    }
    EXPECT_EQ(name->text(), QStringLiteral("127"));
    EXPECT_EQ(folder->text(), QStringLiteral("127"));
    EXPECT_TRUE(port->text().contains(QStringLiteral("127"))) << port->text().toStdString();
    EXPECT_TRUE(Unsupported().isEmpty()) << Unsupported().size() << " warnings";
}

} // namespace
} // namespace Marevane::Testing
