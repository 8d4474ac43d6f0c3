/*
 * Shows one map panel as a pixmap item with two child rectangles: a selection highlight and, drawn
 * above it, a hover highlight. The picture is the unknown one until the panel is known, except for
 * boundary panels, which always use their own type but are hidden and never painted. Selection
 * state and the hover or pointed state set the rectangles' brushes. Clicks and hovering are turned
 * into signals for the map.
 */
#include "screens/battle/map/PanelIcon.h"

#include "gui/ResourcePools.h"
#include "gui/SoundFeedback.h"
#include "model/Panel.h"

#include <QBrush>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>

namespace Marevane {

namespace {

// Each highlight starts with the transparent brush and no outline.
QGraphicsRectItem* MakeHighlight(QGraphicsItem* parent)
{
    auto* rect = new QGraphicsRectItem(parent);
    rect->setPen(Qt::NoPen);
    rect->setBrush(CPanelIcon::NormalColor());
    // Highlights never take the mouse from the panel.
    rect->setAcceptedMouseButtons(Qt::NoButton);
    return rect;
}

} // namespace

const QColor& CPanelIcon::NormalColor()
{
    // Transparent, so an unhighlighted panel shows its picture unchanged.
    static const QColor color(Qt::transparent);
    return color;
}

const QColor& CPanelIcon::HoverColor()
{
    static const QColor color(235, 235, 235, 45);
    return color;
}

const QColor& CPanelIcon::SelectedColor()
{
    static const QColor color(40, 165, 55, 105);
    return color;
}

const QColor& CPanelIcon::SelectableColor()
{
    static const QColor color(30, 30, 145, 105);
    return color;
}

CPanelIcon::CPanelIcon(CPanel* pPanel, int top, int left) : m_panel(pPanel)
{
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    setFlag(QGraphicsItem::ItemDoesntPropagateOpacityToChildren);
    // This is set before the first GetPixmap so a boundary panel gets its own picture rather than
    // the unknown one.
    m_isAlwaysShown = IsBoundary();
    setPixmap(GetPixmap());
    m_selectionRect = MakeHighlight(this);
    // Because the hover rectangle is a child of the selection rectangle, it is drawn over it.
    m_hoverRect = MakeHighlight(m_selectionRect);
    // Only real, non-boundary panels take hover and left clicks.
    if (m_panel != nullptr && !IsBoundary()) {
        setAcceptHoverEvents(true);
        setAcceptedMouseButtons(Qt::LeftButton);
    } else {
        setAcceptHoverEvents(false);
        setAcceptedMouseButtons(Qt::NoButton);
    }
    // The boundary ring keeps its place in the grid but is never seen.
    if (IsBoundary()) setVisible(false);
    if (m_panel != nullptr) {
        SetPosition(top, left);
    } else {
        // A null panel is not placed, but its highlights still cover the sea picture.
        m_selectionRect->setRect(0, 0, pixmap().width(), pixmap().height());
        m_hoverRect->setRect(m_selectionRect->rect());
    }
}

CPanelIcon::~CPanelIcon() = default;

bool CPanelIcon::IsBoundary() const
{
    return m_panel != nullptr && m_panel->GetType() == PanelBoundary;
}

void CPanelIcon::SetPosition(int top, int left)
{
    const QPixmap picture = GetPixmap();
    if (m_panel != nullptr) {
        // Y picks the column and X the row. For instance, with 32-pixel pictures, top 10 and left
        // 20, a panel at X 2, Y 3 sits at (116, 74).
        setPos(left + static_cast<int>(m_panel->GetY()) * picture.width(),
               top + static_cast<int>(m_panel->GetX()) * picture.height());
    }
    m_selectionRect->setRect(0, 0, picture.width(), picture.height());
    m_hoverRect->setRect(m_selectionRect->rect());
}

QRect CPanelIcon::GetRect() const
{
    return m_selectionRect->rect().toRect();
}

QPixmap CPanelIcon::GetPixmap() const
{
    const CPanelResourcePool& pool = CPanelResourcePool::GetInstance();
    if (m_panel == nullptr) return pool.Get(PanelSea);
    // A null panel shows sea. Otherwise the panel shows its real type only when known or always
    // shown, and the unknown picture when not.
    return pool.Get(m_isKnown || m_isAlwaysShown ? m_panel->GetType() : PanelUnknown);
}

int CPanelIcon::SetImagePattern(int pattern)
{
    return CIcon::SetImagePattern(pattern);
}

bool CPanelIcon::SetKnown(bool isKnown)
{
    // Returns false and changes nothing when the value is already set.
    if (m_isKnown == isKnown) return false;
    m_isKnown = isKnown;
    RefreshPixmap();
    return true;
}

void CPanelIcon::SetSelected(bool isSelected)
{
    m_isSelected = isSelected;
    RefreshSelectionBrush();
}

void CPanelIcon::SetSelectable(bool isSelectable)
{
    m_isSelectable = isSelectable;
    RefreshSelectionBrush();
}

void CPanelIcon::SetPointed(bool isPointed)
{
    // A selected panel never takes the hover colour.
    m_hoverRect->setBrush(isPointed && !m_isSelected ? HoverColor() : NormalColor());
}

QColor CPanelIcon::GetSelectionBrush() const
{
    return m_selectionRect->brush().color();
}

QColor CPanelIcon::GetHoverBrush() const
{
    return m_hoverRect->brush().color();
}

void CPanelIcon::RefreshPixmap()
{
    const QPixmap picture = GetPixmap();
    // The cache key check skips setPixmap when the picture has not changed, such as a boundary
    // panel turning known.
    if (picture.cacheKey() != pixmap().cacheKey()) setPixmap(picture);
    update();
}

void CPanelIcon::RefreshSelectionBrush()
{
    // Boundary panels never show a selection colour. Selecting a panel also clears any hover, and
    // being selected outranks being selectable.
    if (IsBoundary()) {
        m_selectionRect->setBrush(NormalColor());
    } else if (m_isSelected) {
        m_selectionRect->setBrush(SelectedColor());
        m_hoverRect->setBrush(NormalColor());
    } else {
        m_selectionRect->setBrush(m_isSelectable ? SelectableColor() : NormalColor());
    }
    update();
}

void CPanelIcon::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // The boundary ring is laid out but never drawn.
    if (IsBoundary()) return;
    QGraphicsPixmapItem::paint(painter, option, widget);
}

void CPanelIcon::SendClick()
{
    // Null and boundary panels ignore clicks.
    if (m_panel == nullptr || IsBoundary()) return;
    PlaySoundEffect(Sound::SeDefaultSelected, true);
    if (m_isSelectable) {
        emit ClickedSelectable(this);
    } else {
        emit Clicked(this);
    }
}

void CPanelIcon::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The click is reported on press, and the base handler still runs afterwards.
    if (event->button() == Qt::LeftButton && !IsBoundary()) SendClick();
    QGraphicsPixmapItem::mousePressEvent(event);
}

void CPanelIcon::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    if (!IsBoundary()) {
        // A selected panel keeps its colour and plays no pointing sound, but Hovered is still
        // emitted.
        if (!m_isSelected) {
            m_hoverRect->setBrush(HoverColor());
            PlaySoundEffect(Sound::SeDefaultPointed, true);
        }
        emit Hovered(this);
    }
    QGraphicsPixmapItem::hoverEnterEvent(event);
}

void CPanelIcon::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    if (!IsBoundary()) {
        m_hoverRect->setBrush(NormalColor());
        // Leaving sends Hovered(nullptr), so the map knows no panel is under the mouse.
        emit Hovered(nullptr);
    }
    QGraphicsPixmapItem::hoverLeaveEvent(event);
}

} // namespace Marevane

#include "moc_PanelIcon.cpp"
