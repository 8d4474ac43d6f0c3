/*
 * Draws timed text boxes over a scene. CPopup is a rectangle item that owns a text item and sizes
 * itself to the text in SetMessage. It hides on its timer or on Hide, and emits Hidden only if it
 * had been visible. CNotificationBar follows its anchor through a contentless child item held by a
 * QPointer, so the pointer goes null when the anchor is destroyed, and it recomputes its place
 * before each anchored Show. CTooltip sizes itself to the message first, then places itself
 * above-right of an item or near the pointer.
 */
#include "gui/Popups.h"

#include "gui/Fonts.h"
#include "gui/ScreenText.h"
#include "gui/ScreenTiming.h"
#include "gui/Style.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>

namespace Marevane {

// --- CPopup ---------------------------------------------------------------

CPopup::CPopup(QGraphicsItem* parent)
    : QGraphicsRectItem(0, 0, 0, 0, parent), m_text(new CTextItem(QString(), this))
{
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    // Stacking: plain popups at 1000, the notification bar at 1001 and the tooltip at 1002.
    setZValue(1000);
    m_text->SetDocumentMargin(4);
    setPen(PopupPen());
    setBrush(QBrush(PopupColor));
    // The timer repeats, but its first timeout calls Hide, which stops it, so a box is hidden
    // once.
    m_hideTimer.setSingleShot(false);
    connect(&m_hideTimer, &QTimer::timeout, this, &CPopup::Hide);
}

void CPopup::SetFixedWidth()
{
    m_isFixedWidth = true;
    // Wraps at the box's present width, which is 0 on a fresh popup, so a SetWidth must follow, as
    // the notification bar does with 408.
    m_text->setTextWidth(rect().width());
}

void CPopup::SetWidth(int width)
{
    m_text->setTextWidth(width);
    QRectF box = rect();
    box.setWidth(width);
    setRect(box);
}

void CPopup::SetMessage(const QString& message)
{
    m_text->setPlainText(message);
    if (m_isFixedWidth) {
        QRectF box = rect();
        // Fixed width: only the height follows the text wrapped at that width.
        box.setHeight(m_text->boundingRect().height());
        setRect(box);
    } else {
        // Its own lines, as written.
        m_text->setTextWidth(-1);
        setRect(m_text->boundingRect());
    }
    update(); // the box is drawn only with a text; the cache must follow
}

void CPopup::Show(QPointF pos, QString message, int millisec)
{
    // Screens that keep a notice up show it again and again: once is told.
    if (!isVisible() || message != GetText()) TraceShownText("notice", message);
    SetMessage(message);
    setPos(pos);
    show();
    // 0 or a negative time stops any running timer: the box stays until Hide.
    if (millisec < 1) {
        m_hideTimer.stop();
    } else {
        // With a factor of 0.05, 2000 ms becomes 100 ms.
        m_hideTimer.start(ScreenTiming::Scaled(millisec));
    }
}

void CPopup::Show(QPointF pos, QString message)
{
    Show(pos, message, 0);
}

void CPopup::Hide()
{
    // Taken before hide(), so a Hide on a box already out of sight emits nothing.
    const bool wasShown = isVisible();
    m_text->setPlainText(QString());
    hide();
    m_hideTimer.stop();
    if (wasShown) emit Hidden();
}

void CPopup::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // An empty text draws neither frame nor background.
    if (m_text->document()->isEmpty()) return;
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    QGraphicsRectItem::paint(painter, option, widget);
}

// --- CNotificationBar -----------------------------------------------------

namespace {

// Its only role is to be a child of the anchor that is destroyed with it, which turns the bar's
// QPointer null.
class CAnchorWatch : public QGraphicsObject {
  public:
    explicit CAnchorWatch(QGraphicsItem* anchor) : QGraphicsObject(anchor)
    {
        setFlag(QGraphicsItem::ItemHasNoContents, true);
        setAcceptedMouseButtons(Qt::NoButton);
    }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

} // namespace

CNotificationBar::CNotificationBar(QGraphicsItem* pAnchorItem, QGraphicsItem* parent) : CPopup(parent)
{
    // The width is set before AdjustPosition, which centres by it.
    SetAnchorItem(pAnchorItem);
    SetFixedWidth();
    SetWidth(408);
    AdjustPosition();
    setZValue(1001);
}

CNotificationBar::~CNotificationBar()
{
    // Only the watch is deleted, never the anchor; if the anchor already took it down, the pointer
    // is null.
    delete m_anchorWatch.data();
}

QGraphicsItem* CNotificationBar::GetAnchorItem() const
{
    return m_anchorWatch != nullptr ? m_anchorWatch->parentItem() : nullptr;
}

void CNotificationBar::SetAnchorItem(QGraphicsItem* pAnchorItem)
{
    // The same anchor keeps its watch rather than making a new one.
    if (pAnchorItem == GetAnchorItem()) return;
    delete m_anchorWatch.data();
    m_anchorWatch = pAnchorItem != nullptr ? new CAnchorWatch(pAnchorItem) : nullptr;
}

void CNotificationBar::Show(QString message, int millisec)
{
    // Recomputed each time, so a resized anchor is followed.
    AdjustPosition();
    CPopup::Show(m_pos, message, millisec);
}

void CNotificationBar::Show(QString message)
{
    Show(message, ScreenTiming::Notice);
}

// An explicit place; m_pos is left as it was.
void CNotificationBar::Show(QPoint pos, QString message, int millisec)
{
    CPopup::Show(QPointF(pos), message, millisec);
}

void CNotificationBar::Show(QPoint pos, QString message)
{
    Show(pos, message, ScreenTiming::Notice);
}

void CNotificationBar::AdjustPosition()
{
    const int barWidth = static_cast<int>(rect().width());
    if (const QGraphicsItem* anchorItem = GetAnchorItem()) {
        const QRect anchor = anchorItem->boundingRect().toRect();
        // An anchor 800 wide and a bar 408 wide give x = (800 - 408) / 2 = 196; an anchor 300 wide
        // gives -54, raised to 4.
        m_pos = QPointF(std::max((anchor.width() - barWidth) / 2, 4), anchor.top() + 4);
    } else {
        // For any positive width -barWidth / 2 is negative, so the bar stands at (4, 4).
        m_pos = QPointF(std::max(-barWidth / 2, 4), 4);
    }
}

void CNotificationBar::SetWidth(int width)
{
    CPopup::SetWidth(width);
}

// --- CTooltip -------------------------------------------------------------

CTooltip::CTooltip(QGraphicsItem* parent) : CPopup(parent)
{
    // No scene yet at this point, so the place comes from the pointer's screen position.
    Place(nullptr);
    QFont font = TextFont();
    font.setPixelSize(12);
    GetTextItem()->setFont(font);
    setZValue(1002);
}

void CTooltip::Show(QGraphicsItem* pOffsetItem, QString message, int millisec)
{
    // The box takes the new text's height before it is placed above the item.
    SetMessage(message);
    Place(pOffsetItem);
    CPopup::Show(m_pos, message, millisec);
}

void CTooltip::Show(QGraphicsItem* pOffsetItem, QString message)
{
    Show(pOffsetItem, message, 0);
}

void CTooltip::Place(const QGraphicsItem* pOffsetItem)
{
    if (pOffsetItem != nullptr) {
        const QPointF item = pOffsetItem->scenePos();
        // An item at (100, 200) with a whole-pixel size of 50 wide, and a tooltip 20 high, give
        // (154, 176).
        m_pos = QPointF(item.x() + WholePixelSize(pOffsetItem).width() + 4,
                        item.y() - WholePixelSize(this).height() - 4);
        return;
    }
    // The pointer as the scene sees it, through the view it is shown in.
    QPointF pointer = QCursor::pos();
    // Without a view the pointer's screen position is used unmapped.
    if (scene() != nullptr && !scene()->views().isEmpty()) {
        const QGraphicsView* view = scene()->views().constFirst();
        pointer = view->mapToScene(view->viewport()->mapFromGlobal(QCursor::pos()));
    }
    m_pos = pointer + QPointF(16, -16);
}

} // namespace Marevane

#include "moc_Popups.cpp"
