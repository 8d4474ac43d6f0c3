#include "gui/OpenLists.h"

#include <QEvent>
#include <QGraphicsItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Marevane {

namespace {

// The embedded list of a box: a popup window shown through an item.
QGraphicsProxyWidget* ListItem(QObject* watched)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !widget->isWindow() || widget->windowType() != Qt::Popup) return nullptr;
    return widget->graphicsProxyWidget();
}

// The greatest stacking value among the item's siblings (top-level items
// for an item without parent), the item itself left out.
qreal HighestSibling(const QGraphicsItem* item)
{
    qreal highest = std::numeric_limits<qreal>::lowest();
    const QList<QGraphicsItem*> siblings =
        item->parentItem() != nullptr
            ? item->parentItem()->childItems()
            : (item->scene() != nullptr ? item->scene()->items() : QList<QGraphicsItem*>());
    for (const QGraphicsItem* sibling : siblings) {
        if (sibling != item && sibling->parentItem() == item->parentItem())
            highest = std::max(highest, sibling->zValue());
    }
    return highest;
}

} // namespace

COpenListKeeper::COpenListKeeper(QObject* parent) : QObject(parent) {}

bool COpenListKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return false;
    if (ListItem(watched) == nullptr) return false;
    auto* list = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show) {
        Raise(list);
        KeepInView(list);
    } else {
        Lower(list);
    }
    return false;
}

void COpenListKeeper::Raise(QWidget* list)
{
    // Items of a list that went without closing are not touched again.
    m_raised.clear();
    for (QGraphicsItem* item = list->graphicsProxyWidget(); item != nullptr; item = item->parentItem()) {
        const qreal highest = HighestSibling(item);
        if (highest < item->zValue()) continue;
        m_raised.emplace_back(item, item->zValue());
        item->setZValue(highest + 1);
    }
}

void COpenListKeeper::Lower(QWidget* list)
{
    // Only items still on the list's way up are given their stacking back.
    for (QGraphicsItem* item = list->graphicsProxyWidget(); item != nullptr; item = item->parentItem()) {
        const auto raised = std::find_if(m_raised.begin(), m_raised.end(),
                                         [item](const auto& entry) { return entry.first == item; });
        if (raised != m_raised.end()) item->setZValue(raised->second);
    }
    m_raised.clear();
}

void COpenListKeeper::KeepInView(QWidget* list)
{
    QGraphicsProxyWidget* item = list->graphicsProxyWidget();
    const QGraphicsScene* scene = item->scene();
    if (scene == nullptr) return;
    const QList<QGraphicsView*> views = scene->views();
    const auto view =
        std::find_if(views.begin(), views.end(), [](const QGraphicsView* v) { return v->isVisible(); });
    if (view == views.end()) return;
    const QRectF seen = (*view)->mapToScene((*view)->viewport()->rect()).boundingRect();
    const QRectF rect = item->sceneBoundingRect();
    qreal dx = 0;
    qreal dy = 0;
    if (rect.right() > seen.right()) dx = seen.right() - rect.right();
    if (rect.left() + dx < seen.left()) dx = seen.left() - rect.left();
    if (rect.bottom() > seen.bottom()) dy = seen.bottom() - rect.bottom();
    if (rect.top() + dy < seen.top()) dy = seen.top() - rect.top();
    // Whole pixels, outward: the list's edge stays inside.
    const auto whole = [](qreal shift) { return shift > 0 ? std::ceil(shift) : std::floor(shift); };
    if (dx != 0 || dy != 0) item->moveBy(whole(dx), whole(dy));
}

} // namespace Marevane

#include "moc_OpenLists.cpp"
