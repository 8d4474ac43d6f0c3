/*
 * Arranges rows of a label and a value as graphics items. CListCollection keeps two parallel lists
 * that callers fill through GetLabels and GetValues. AdjustPosition sizes the value column, wraps
 * the labels to the width that is left, stacks the rows under an optional offset item and sets the
 * height from the last row. CSettingsCollection builds its rows itself with AddRow and
 * AddFramedRow, keeping labels and widget places in two vectors of equal length that LayoutRows or
 * LayoutRowsOfLast then position. A label's hover asks the paired widget item for its help, and
 * the collection forwards that item's HelpSent.
 */
#include "gui/Collections.h"

#include "gui/TextItems.h"
#include "gui/Widgets.h"

#include <QPointer>

#include <algorithm>

namespace Marevane {

// --- CListCollection ------------------------------------------------------

CListCollection::CListCollection(const QRectF& rect, QGraphicsItem* parent)
    : QGraphicsRectItem(0, 0, rect.width(), rect.height(), parent)
{
    setPen(Qt::NoPen);
}

CTextItem* CListCollection::CreateTextItem(const QString& text, QGraphicsItem* parent)
{
    auto* item = new CTextItem(text, parent);
    // Z grows with the number of values present at creation, so a text made after three values
    // gets z 103.
    item->setZValue(100 + m_values.size());
    return item;
}

void CListCollection::Show()
{
    show();
}

void CListCollection::Hide()
{
    hide();
}

void CListCollection::Clear()
{
    const QList<QGraphicsItem*> children = childItems();
    // Both lists are emptied after the deletion so that a later AdjustPosition finds no item from
    // before.
    for (QGraphicsItem* child : children) delete child; // leaves the scene with it
    m_labels.clear();
    m_values.clear();
}

// The base gives every row the whole label column; a derived list may narrow single rows.
int CListCollection::LabelWidth(int /*row*/, int labelColumn) const
{
    return labelColumn;
}

void CListCollection::AdjustPosition(QSize size)
{
    AdjustPosition(size, nullptr);
}

void CListCollection::AdjustToOffsetItem(QGraphicsItem* pOffsetItem)
{
    // Uses the present rect size, rounded to whole pixels.
    AdjustPosition(rect().size().toSize(), pOffsetItem);
}

void CListCollection::AdjustPosition(QSize size, QGraphicsItem* pOffsetItem)
{
    const int width = size.width();
    // The height set here is temporary; the end of this method replaces it with the height of the
    // rows.
    setRect(rect().x(), rect().y(), width, size.height());

    // The value column: the widest value, at most two thirds of the width.
    int limit = width * 2 / 3;
    int valueColumn = 0;
    for (QGraphicsItem* value : qAsConst(m_values)) {
        // Only an over-wide value is changed. A text is first reset to its natural width and
        // wrapped at the limit only if it is still too wide. A box is cut to the limit. Any other
        // item cannot shrink, so the limit rises to its width. For example, with a width of 600
        // the limit is 400, and a 450-wide picture raises it to 450 for the values after it and
        // for the column.
        if (WholePixelSize(value).width() > limit) {
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(value)) {
                text->setTextWidth(-1);
                if (WholePixelSize(text).width() > limit) text->setTextWidth(limit);
            } else if (auto* box = dynamic_cast<QGraphicsRectItem*>(value)) {
                QRectF fitted = box->rect();
                fitted.setWidth(limit);
                box->setRect(fitted);
            } else {
                limit = WholePixelSize(value).width();
            }
        }
        valueColumn = std::max(valueColumn, WholePixelSize(value).width());
    }
    // The column never exceeds the final limit, even after a value raised it.
    valueColumn = std::min(valueColumn, limit);

    // At least 1, so a text width never becomes zero or negative. For example, width 600, value
    // column 200 and gap 12 leave 388.
    const int labelColumn = std::max(width - valueColumn - ColumnGap(), 1);
    for (int row = 0; row < m_labels.size(); ++row) {
        QGraphicsItem* label = m_labels[row];
        const int labelWidth = LabelWidth(row, labelColumn);
        // Text labels wrap at the width, boxes take it as their width, and any other label keeps
        // its size.
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(label)) {
            text->setTextWidth(labelWidth);
        } else if (auto* box = dynamic_cast<QGraphicsRectItem*>(label)) {
            QRectF fitted = box->rect();
            fitted.setWidth(labelWidth);
            box->setRect(fitted);
        }
    }

    // Rows from under the offset item; each value bottom-aligned with a
    // taller label; upper rows lie over lower ones.
    qreal bottom = 0;
    // Without an offset item the first row starts at 0 and no spacing is added before it.
    if (pOffsetItem != nullptr) bottom = pOffsetItem->y() + WholePixelSize(pOffsetItem).height();
    qreal top = pOffsetItem != nullptr ? bottom + RowSpacing() : 0;
    const int labelCount = m_labels.size();
    const int valueCount = m_values.size();
    const int rows = std::max(labelCount, valueCount);
    for (int i = 0; i < rows; ++i) {
        QGraphicsItem* label = i < labelCount ? m_labels[i] : nullptr;
        QGraphicsItem* value = i < valueCount ? m_values[i] : nullptr;
        const int labelHeight = label != nullptr ? WholePixelSize(label).height() : 0;
        const int valueHeight = value != nullptr ? WholePixelSize(value).height() : 0;
        if (label != nullptr) {
            label->setPos(LeftMargin(), top);
            // For example, three labels get z 3, 2 and 1.
            label->setZValue(labelCount - i);
        }
        if (value != nullptr) {
            // A label 40 high beside a value 20 high moves the value down 20 so that their bottoms
            // meet. A taller value gets no shift.
            const qreal shift = labelHeight > valueHeight ? labelHeight - valueHeight : 0;
            // The right margin equals the labels' left margin.
            value->setPos(width - WholePixelSize(value).width() - LeftMargin(), top + shift);
            value->setZValue(valueCount - i);
        }
        // A missing label or value counts as height 0, so uneven column lengths still advance one
        // row each.
        bottom = top + std::max(labelHeight, valueHeight);
        top = bottom + RowSpacing();
    }
    // With no rows the height is the offset item's lower edge (or 0) plus the bottom margin.
    setRect(rect().x(), rect().y(), width, bottom + BottomMargin());
}

// --- CFramedRow -----------------------------------------------------------

CFramedRow::CFramedRow(QGraphicsItem* parent) : QGraphicsRectItem(parent)
{
    setPen(Qt::NoPen);
}

// --- CSettingsCollection --------------------------------------------------

CSettingsCollection::CSettingsCollection(QObject* owner, QGraphicsItem* parent)
    : QGraphicsRectItem(parent), m_owner(owner)
{
    setPen(Qt::NoPen);
}

CWidgetItem* CSettingsCollection::MakeWidgetItem(QWidget* widget, const QString& help, QGraphicsItem* parent,
                                                 qreal z)
{
    auto* item = new CWidgetItem(widget, help, parent);
    item->setZValue(z);
    // Every widget item's help leaves through this collection's own HelpSent.
    connect(item, &CWidgetItem::HelpSent, this, &CSettingsCollection::HelpSent);
    return item;
}

void CSettingsCollection::ConnectLabel(CTextItem* label, CWidgetItem* widgetItem)
{
    // The guarded pointer turns null if the widget item is deleted, and SendHelpOfLabel then sends
    // nothing for that label.
    const QPointer<CWidgetItem> item(widgetItem);
    connect(label, &CTextItem::Hovered, this,
            [this, item](const CTextItem* pTextItem) { SendHelpOfLabel(pTextItem, item.data()); });
}

QGraphicsItem* CSettingsCollection::AddRow(const QString& text, QWidget* widget, QGraphicsItem* zRef,
                                           const QString& help)
{
    auto* label = new CTextItem(text, this);
    // Labels lie below every widget item.
    label->setZValue(-1);
    m_labels.push_back(label);
    if (widget == nullptr) {
        // An item another row already holds is not laid out twice.
        const bool isTaken = std::find(m_widgets.begin(), m_widgets.end(), zRef) != m_widgets.end();
        // Pushing null keeps m_labels and m_widgets the same length, which every row loop relies
        // on when it indexes both vectors together.
        m_widgets.push_back(isTaken ? nullptr : zRef);
        return zRef;
    }
    // Passing each row's result as the next zRef gives z 100, 99, 98 and so on, so earlier rows
    // lie over later ones.
    CWidgetItem* item = MakeWidgetItem(widget, help, this, zRef != nullptr ? zRef->zValue() - 1 : 100);
    m_widgets.push_back(item);
    ConnectLabel(label, item);
    return item;
}

CFramedRow* CSettingsCollection::AddFramedRow(const QString& firstText, const QString& secondText,
                                              QWidget* firstWidget, QWidget* secondWidget,
                                              QGraphicsItem* zRef, const QString& help)
{
    const qreal z = zRef != nullptr ? zRef->zValue() - 1 : 100;
    auto* frame = new CFramedRow(this);
    frame->setZValue(z);
    const QString texts[] = {firstText, secondText};
    QWidget* widgets[] = {firstWidget, secondWidget};
    // Eight pixels lead in, 4 lie between a label and its widget, and 8 follow each widget. For
    // example, a label 50 wide and a widget 100 wide place the widget at 62 and the second label
    // at 170.
    qreal x = 8;
    for (int i = 0; i < 2; ++i) {
        auto* label = new CTextItem(texts[i], frame);
        label->setPos(x, 0);
        x += WholePixelSize(label).width() + 4;
        CWidgetItem* item = MakeWidgetItem(widgets[i], help, frame, z);
        item->setPos(x, 0);
        x += WholePixelSize(item).width() + 8;
        ConnectLabel(label, item);
        frame->m_labels[i] = label;
        frame->m_widgets[i] = item;
    }
    const QRectF children = frame->childrenBoundingRect();
    // The frame spans from its origin to the children's far edges, so its size covers both pairs.
    frame->setRect(0, 0, children.right(), children.bottom());
    return frame;
}

CWidgetItem* CSettingsCollection::GetWidgetItem(int row) const
{
    // The cast gives null for a framed row or an empty place; at() throws for a row out of range.
    return dynamic_cast<CWidgetItem*>(m_widgets.at(row));
}

int CSettingsCollection::GetRequiredWidth() const
{
    int required = 0;
    for (std::size_t row = 0; row < m_labels.size(); ++row) {
        if (m_widgets[row] == nullptr) continue;
        // A label 120 wide and a widget 200 wide need 350.
        required = std::max(required, WholePixelSize(m_labels[row]).width() +
                                          WholePixelSize(m_widgets[row]).width() + 30);
    }
    return required;
}

void CSettingsCollection::LayoutRows(int width)
{
    qreal y = 0;
    qreal bottom = 0;
    for (std::size_t row = 0; row < m_labels.size(); ++row) {
        CTextItem* label = m_labels[row];
        QGraphicsItem* item = m_widgets[row];
        label->setPos(0, y);
        // The row's bottom is the widget's lower edge when there is a widget, else the label's,
        // while the next row starts 16 below the label.
        bottom = y + WholePixelSize(label).height();
        if (item != nullptr) {
            item->setPos(width - WholePixelSize(item).width(), y);
            bottom = y + WholePixelSize(item).height();
        }
        y = label->y() + WholePixelSize(label).height() + 16;
    }
    // With no rows the height is 0.
    setRect(rect().x(), rect().y(), width, bottom);
}

void CSettingsCollection::LayoutRowsOfLast(int width)
{
    std::vector<QGraphicsItem*> items;
    for (QGraphicsItem* item : m_widgets) {
        if (item != nullptr) items.push_back(item);
    }
    // Null places are skipped, so four real items are needed. Labels and any item past the fourth
    // are not moved here.
    if (items.size() < 4) {
        LayoutRows(width);
        return;
    }
    const auto rightAligned = [width](QGraphicsItem* item, qreal y) {
        item->setPos(width - WholePixelSize(item).width(), y);
    };
    rightAligned(items[0], 0);
    rightAligned(items[1], 0);
    // The second pair starts 15 below the second item, the third item at the left and the fourth
    // right-aligned; the height ends at the fourth item's bottom.
    const qreal y = items[1]->y() + WholePixelSize(items[1]).height() + 15;
    items[2]->setPos(0, y);
    rightAligned(items[3], y);
    setRect(rect().x(), rect().y(), width, y + WholePixelSize(items[3]).height());
}

void CSettingsCollection::Apply(GameEditInfo& /*info*/) {}

void CSettingsCollection::Build() {}

void CSettingsCollection::Show()
{
    show();
    emit Shown();
}

void CSettingsCollection::Hide()
{
    hide();
    emit Hidden();
}

void CSettingsCollection::SendHelpOfLabel(const CTextItem* pTextItem, const CWidgetItem* pWidgetItem)
{
    // A null label means the pointer left, so an empty help clears the text shown.
    if (pTextItem == nullptr) {
        emit HelpSent(QString());
    } else if (pWidgetItem != nullptr) {
        // Its help goes out through its own signal, which this collection forwards.
        const_cast<CWidgetItem*>(pWidgetItem)->SendHelp();
    }
}

} // namespace Marevane

#include "moc_Collections.cpp"
