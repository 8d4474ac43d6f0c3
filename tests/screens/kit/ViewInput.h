// A player's mouse on a view: presses, releases and moves delivered to the
// view's viewport, at the view point of a scene point, as the window system
// hands them over. Programs that use it link Qt Test.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/QTest>

#include <optional>

namespace Marevane::Testing {

inline QPoint ViewPoint(const QGraphicsView* view, const QPointF& scenePos)
{
    return view->mapFromScene(scenePos);
}

inline void PressInView(QGraphicsView* view, const QPointF& scenePos, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(view->viewport(), button, Qt::NoModifier, ViewPoint(view, scenePos));
}

inline void ReleaseInView(QGraphicsView* view, const QPointF& scenePos,
                          Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(view->viewport(), button, Qt::NoModifier, ViewPoint(view, scenePos));
}

inline void ClickInView(QGraphicsView* view, const QPointF& scenePos, Qt::MouseButton button = Qt::LeftButton)
{
    PressInView(view, scenePos, button);
    ReleaseInView(view, scenePos, button);
}

inline void ClickInView(QGraphicsView* view, const QGraphicsItem* item,
                        Qt::MouseButton button = Qt::LeftButton)
{
    ClickInView(view, item->sceneBoundingRect().center(), button);
}

// The scene point at the middle of a widget shown through a proxy, its own
// or one of its ancestors'; none when it is not in a scene.
inline std::optional<QPointF> SceneCentre(const QWidget* widget)
{
    for (const QWidget* embedded = widget; embedded != nullptr; embedded = embedded->parentWidget()) {
        if (const QGraphicsProxyWidget* proxy = embedded->graphicsProxyWidget())
            return proxy->mapToScene(QPointF(widget->mapTo(embedded, widget->rect().center())));
    }
    return std::nullopt;
}

// A widget shown through a proxy pressed and released with the mouse,
// brought into view first: a screen may move its widgets as it scrolls (the
// result screen keeps its buttons in sight). False when it is not in a scene.
inline bool ClickWidgetInView(QGraphicsView* view, const QWidget* widget)
{
    std::optional<QPointF> at = SceneCentre(widget);
    if (!at) return false;
    view->ensureVisible(QRectF(*at, QSizeF(1, 1)));
    at = SceneCentre(widget);
    if (!at) return false;
    ClickInView(view, *at);
    return true;
}

// A move with the buttons held; QTest's own move only sets the cursor.
inline void MoveInView(QGraphicsView* view, const QPointF& scenePos,
                       Qt::MouseButtons buttons = Qt::LeftButton)
{
    const QPoint at = ViewPoint(view, scenePos);
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
}

// One notch of the wheel over a point of the view; a negative notch turns
// it towards the player (scrolls down).
inline void WheelInView(QGraphicsView* view, const QPointF& scenePos, int notches)
{
    const QPoint at = ViewPoint(view, scenePos);
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
}

// The pointer as the window system moves it over the top-level window: the
// widgets it comes onto are entered, those it leaves are left, and a press
// lands on whatever lies under it (a scroll bar's arrow, say). A press
// holds its button for the moves that follow, until its release.
inline QPoint InWindow(const QWidget* widget, const QPoint& local)
{
    return widget->mapTo(widget->window(), local);
}

inline void PointTo(QWidget* widget, const QPoint& local)
{
    QTest::mouseMove(widget->window()->windowHandle(), InWindow(widget, local));
}

inline void PointTo(QGraphicsView* view, const QPointF& scenePos)
{
    PointTo(view->viewport(), ViewPoint(view, scenePos));
}

inline void PressAt(QWidget* widget, const QPoint& local)
{
    QTest::mousePress(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      InWindow(widget, local));
}

inline void ReleaseAt(QWidget* widget, const QPoint& local)
{
    QTest::mouseRelease(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        InWindow(widget, local));
}

// A box's item taken as a player takes it: a click on the box (brought
// into view first, scrolled up or down only) opens its list, the pointer
// comes over the item, then presses and releases there. Answers what went
// wrong, or nothing when the box shows the item and its list is closed.
inline QString ChooseInView(QGraphicsView* view, QComboBox* box, int index)
{
    if (index < 0 || index >= box->count()) return QStringLiteral("the box has no item %1").arg(index);
    std::optional<QPointF> at = SceneCentre(box);
    if (!at) return QStringLiteral("the box is not on the view");
    view->ensureVisible(QRectF(*at, QSizeF(1, 1)), 0);
    at = SceneCentre(box);
    ClickInView(view, *at);
    QCoreApplication::processEvents();
    QAbstractItemView* list = box->view();
    if (!list->isVisible()) return QStringLiteral("the list did not open");
    const QModelIndex item = box->model()->index(index, box->modelColumn());
    list->scrollTo(item);
    QCoreApplication::processEvents();
    QWidget* port = list->viewport();
    const std::optional<QPointF> middle = SceneCentre(port);
    if (!middle) return QStringLiteral("the list is not on the view");
    const QPointF target =
        *middle + QPointF(0, list->visualRect(item).center().y() - port->rect().center().y());
    MoveInView(view, target, Qt::NoButton);
    ClickInView(view, target);
    QCoreApplication::processEvents();
    if (list->isVisible()) return QStringLiteral("the list stayed open");
    if (box->currentIndex() != index) return QStringLiteral("the box shows item %1").arg(box->currentIndex());
    return QString();
}

} // namespace Marevane::Testing
