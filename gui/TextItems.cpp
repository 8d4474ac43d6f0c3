/*
 * Provides rich and simple text items for the scenes, each set to the game's font and colour when
 * made. Each reports the pointer through Hovered, with itself on enter and null on leave. Both
 * place themselves beside another item through one shared helper, which sizes items in whole
 * pixels.
 */
#include "gui/TextItems.h"

#include "gui/Fonts.h"
#include "gui/Style.h"

#include <QBrush>
#include <QTextDocument>

namespace Marevane {

namespace {

enum class Side { Left, Right, Top, Bottom };

// The item becomes a child, so its position is in the parent's coordinates. Left and Top step back
// by the item's own size, and Right and Bottom step past the parent's. For a parent 100 wide, a
// 40-wide item and a margin of 5, Right gives x = 105 and Left gives x = −45. With no parent the
// item is top-level and Right or Bottom sits at the margin itself.
void PlaceBeside(QGraphicsItem* item, QGraphicsItem* parent, int margin, Side side)
{
    item->setParentItem(parent);
    const QSize own = WholePixelSize(item);
    const QSize other = parent != nullptr ? WholePixelSize(parent) : QSize(0, 0);
    switch (side) {
    case Side::Left:
        item->setPos(-own.width() - margin, 0);
        break;
    case Side::Right:
        item->setPos(other.width() + margin, 0);
        break;
    case Side::Top:
        item->setPos(0, -own.height() - margin);
        break;
    case Side::Bottom:
        item->setPos(0, other.height() + margin);
        break;
    }
}

} // namespace

QSize WholePixelSize(const QGraphicsItem* item)
{
    // The fractional bounding rectangle is rounded to whole pixels, so placements stay on whole
    // pixels.
    return item->boundingRect().toRect().size();
}

// --- CTextItem ------------------------------------------------------------

// Without a text width the item keeps to its text's own size, whatever text
// it is given later.
CTextItem::CTextItem(const QString& text, QGraphicsItem* parent) : QGraphicsTextItem(text, parent)
{
    setFont(TextFont());
    setDefaultTextColor(TextColor);
    // With no document margin the item's box starts at the text itself, so the gap beside another
    // item is the margin alone.
    SetDocumentMargin(0);
    setAcceptHoverEvents(true);
}

void CTextItem::SetDocumentMargin(int margin)
{
    document()->setDocumentMargin(margin);
}

void CTextItem::SetLeftPosOf(QGraphicsItem* pParent, int margin)
{
    PlaceBeside(this, pParent, margin, Side::Left);
}

void CTextItem::SetRightPosOf(QGraphicsItem* pParent, int margin)
{
    PlaceBeside(this, pParent, margin, Side::Right);
}

void CTextItem::SetTopPosOf(QGraphicsItem* pParent, int margin)
{
    PlaceBeside(this, pParent, margin, Side::Top);
}

void CTextItem::SetBottomPosOf(QGraphicsItem* pParent, int margin)
{
    PlaceBeside(this, pParent, margin, Side::Bottom);
}

void CTextItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    // Emitted before the base handling, so listeners learn of the hover first.
    emit Hovered(this);
    QGraphicsTextItem::hoverEnterEvent(event);
}

void CTextItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    emit Hovered(nullptr);
    QGraphicsTextItem::hoverLeaveEvent(event);
}

// --- CSimpleTextItem ------------------------------------------------------

CSimpleTextItem::CSimpleTextItem(const QString& text, QGraphicsItem* parent)
    : QGraphicsSimpleTextItem(text, parent)
{
    // Simple texts use the large font, unlike the rich text items.
    setFont(LargeTextFont());
    setBrush(QBrush(TextColor));
    setAcceptHoverEvents(true);
}

void CSimpleTextItem::SetLeftPosOf(QGraphicsItem* pParent, int margin)
{
    PlaceBeside(this, pParent, margin, Side::Left);
}

void CSimpleTextItem::SetRightPosOf(QGraphicsItem* pParent, int margin)
{
    PlaceBeside(this, pParent, margin, Side::Right);
}

void CSimpleTextItem::SetTopPosOf(QGraphicsItem* pParent, int margin)
{
    PlaceBeside(this, pParent, margin, Side::Top);
}

void CSimpleTextItem::SetBottomPosOf(QGraphicsItem* pParent, int margin)
{
    PlaceBeside(this, pParent, margin, Side::Bottom);
}

void CSimpleTextItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    emit Hovered(this);
    QGraphicsSimpleTextItem::hoverEnterEvent(event);
}

void CSimpleTextItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    emit Hovered(nullptr);
    QGraphicsSimpleTextItem::hoverLeaveEvent(event);
}

} // namespace Marevane

#include "moc_TextItems.cpp"
