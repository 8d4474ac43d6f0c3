// What a player would find wrong on a view: a control or a text outside
// what the view can show, two of them lying over each other, or an open
// list of a box cut by the view or drawn over. Programs that use it link
// Qt Test (the lists are opened by clicks on the view).
#pragma once

#include "tests/screens/kit/ScreenRender.h"
#include "tests/screens/kit/ViewInput.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLayout>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace Marevane::Testing {

inline QString Describe(const QGraphicsItem* item)
{
    if (item->type() == QGraphicsProxyWidget::Type) {
        const QWidget* widget = static_cast<const QGraphicsProxyWidget*>(item)->widget();
        if (widget == nullptr) return QStringLiteral("empty proxy");
        QString text = widget->property("text").toString();
        if (text.isEmpty()) text = widget->property("currentText").toString();
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), text);
    }
    if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item))
        return QStringLiteral("text \"%1\"").arg(text->toPlainText().left(30));
    if (const auto* text = dynamic_cast<const QGraphicsSimpleTextItem*>(item))
        return QStringLiteral("text \"%1\"").arg(text->text().left(30));
    return QStringLiteral("item");
}

inline QString Describe(const QRectF& rect)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Where the letters of a text item stand, in scene coordinates: its box
// may be wider than its words (a fixed text width, right alignment).
inline QRectF InkRect(const QGraphicsItem* item)
{
    // A bare holder of laid-out widgets shows only them.
    if (item->type() == QGraphicsProxyWidget::Type) {
        const QWidget* widget = static_cast<const QGraphicsProxyWidget*>(item)->widget();
        if (widget == nullptr || widget->layout() == nullptr) return item->sceneBoundingRect();
        QRectF shown;
        for (const QWidget* child : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible()) shown |= QRectF(child->geometry());
        return shown.isEmpty() ? item->sceneBoundingRect() : item->mapRectToScene(shown);
    }
    const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
    if (text == nullptr) return item->sceneBoundingRect();
    QRectF ink;
    const QTextDocument* document = text->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (layout == nullptr) continue;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QRectF line = layout->lineAt(i).naturalTextRect().translated(layout->position());
            if (line.width() > 0) ink |= line;
        }
    }
    return ink.isEmpty() ? item->sceneBoundingRect() : item->mapRectToScene(ink);
}

// The shown controls (widget proxies) and texts of the view's scene.
inline std::vector<QGraphicsItem*> ShownControlsAndTexts(const QGraphicsScene& scene)
{
    std::vector<QGraphicsItem*> shown;
    for (QGraphicsItem* item : scene.items()) {
        if (!item->isVisible() || item->effectiveOpacity() < 0.05) continue;
        bool isClipped = false;
        for (const QGraphicsItem* parent = item->parentItem(); parent != nullptr;
             parent = parent->parentItem())
            isClipped = isClipped || (parent->flags() & QGraphicsItem::ItemClipsChildrenToShape) != 0;
        if (isClipped) continue;
        if (item->type() == QGraphicsProxyWidget::Type) {
            const QWidget* widget = static_cast<QGraphicsProxyWidget*>(item)->widget();
            if (widget != nullptr && widget->isVisible()) shown.push_back(item);
        } else if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item)) {
            if (!text->toPlainText().trimmed().isEmpty()) shown.push_back(item);
        } else if (const auto* simple = dynamic_cast<const QGraphicsSimpleTextItem*>(item)) {
            if (!simple->text().trimmed().isEmpty()) shown.push_back(item);
        }
    }
    return shown;
}

// The faults of what the view shows now. A view that scrolls may hold
// items below and above what is seen, inside its scene.
inline QStringList LayoutFaults(const QGraphicsView& view)
{
    QStringList faults;
    const QGraphicsScene* scene = view.scene();
    if (scene == nullptr || !view.isVisible()) return faults;
    QRectF seen = view.mapToScene(view.viewport()->rect()).boundingRect();
    const QScrollBar* bar = view.verticalScrollBar();
    // Its bar shows once the loop has run, a moment after the range grows.
    if (view.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && bar->maximum() > bar->minimum()) {
        seen.setTop(scene->sceneRect().top());
        seen.setBottom(scene->sceneRect().bottom() + 1);
    }
    const std::vector<QGraphicsItem*> shown = ShownControlsAndTexts(*scene);
    for (const QGraphicsItem* item : shown) {
        const QRectF rect = InkRect(item);
        // A pixel's slack: a side view's first sizing leaves its scene the
        // width of the view, a frame wider than what its frame shows.
        if (!seen.adjusted(-1.5, -1.5, 1.5, 1.5).contains(rect))
            faults << QStringLiteral("%1 %2 is cut by the view %3")
                          .arg(Describe(item), Describe(rect), Describe(seen));
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const QGraphicsItem* a = shown[i];
            const QGraphicsItem* b = shown[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            const QRectF both = InkRect(a) & InkRect(b);
            // A text's box holds the leading under its line: rows of text
            // may touch by that much without their letters meeting.
            const bool areTexts =
                a->type() != QGraphicsProxyWidget::Type && b->type() != QGraphicsProxyWidget::Type;
            const qreal leading = areTexts ? std::min(InkRect(a).height(), InkRect(b).height()) / 2 : 1;
            if (both.width() > 1 && both.height() > leading)
                faults << QStringLiteral("%1 %2 lies over %3 %4")
                              .arg(Describe(a), Describe(InkRect(a)), Describe(b), Describe(InkRect(b)));
        }
    }
    return faults;
}

// Opens the box's list as a player does, with a click on the box in the
// view, and answers the faults of what is seen then: the list cut by the
// view, or any item drawn over it. The list is closed again.
inline QStringList OpenListFaults(QGraphicsView& view, QComboBox* box)
{
    const QString name = QStringLiteral("the list of %1").arg(Describe(box->graphicsProxyWidget()));
    std::optional<QPointF> at = SceneCentre(box);
    if (!at) return {name + QStringLiteral(" is not on the view")};
    view.ensureVisible(QRectF(*at, QSizeF(1, 1)));
    at = SceneCentre(box);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, ViewPoint(&view, *at));
    QCoreApplication::processEvents();
    QGraphicsProxyWidget* list = box->view()->window()->graphicsProxyWidget();
    if (list == nullptr || !list->isVisible()) return {name + QStringLiteral(" did not open")};
    QStringList faults;
    const QRectF seen = view.mapToScene(view.viewport()->rect()).boundingRect();
    const QRectF rect = list->sceneBoundingRect();
    if (!seen.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect))
        faults << QStringLiteral("%1 %2 is cut by the view %3").arg(name, Describe(rect), Describe(seen));
    for (qreal y = rect.top() + 4; y < rect.bottom(); y += 8) {
        for (qreal x = rect.left() + 4; x < rect.right(); x += 16) {
            const QList<QGraphicsItem*> under =
                list->scene()->items(QPointF(x, y), Qt::IntersectsItemShape, Qt::DescendingOrder);
            if (!under.isEmpty() && under.first() != list && !list->isAncestorOf(under.first()))
                faults << QStringLiteral("%1 lies over %2").arg(Describe(under.first()), name);
        }
    }
    // What the player saw, kept beside the other renders.
    if (!faults.isEmpty())
        SaveScreenRender(*view.window(), QStringLiteral("open-lists/%1-%2-%3x%4")
                                             .arg(view.scene()->objectName(), box->currentText())
                                             .arg(view.window()->width())
                                             .arg(view.window()->height()));
    box->hidePopup();
    QCoreApplication::processEvents();
    faults.removeDuplicates();
    return faults;
}

// The faults of every list of a box shown on the view, each opened in turn;
// the keyboard focus is given back where it was.
inline QStringList OpenListFaults(QGraphicsView& view)
{
    QStringList faults;
    if (view.scene() == nullptr || !view.isVisible()) return faults;
    QGraphicsItem* const focused = view.scene()->focusItem();
    QWidget* const focusedWidget = QApplication::focusWidget();
    std::vector<QComboBox*> boxes;
    for (QGraphicsItem* item : view.scene()->items(Qt::AscendingOrder)) {
        if (item->type() != QGraphicsProxyWidget::Type || !item->isVisible()) continue;
        QWidget* widget = static_cast<QGraphicsProxyWidget*>(item)->widget();
        if (widget == nullptr || !widget->isVisible()) continue;
        if (auto* box = qobject_cast<QComboBox*>(widget)) boxes.push_back(box);
        for (QComboBox* box : widget->findChildren<QComboBox*>())
            if (box->isVisible()) boxes.push_back(box);
    }
    for (QComboBox* box : boxes)
        if (box->isEnabled()) faults << OpenListFaults(view, box);
    if (focused != nullptr) view.scene()->setFocusItem(focused, Qt::OtherFocusReason);
    if (focusedWidget != nullptr) focusedWidget->setFocus(Qt::OtherFocusReason);
    return faults;
}

} // namespace Marevane::Testing
