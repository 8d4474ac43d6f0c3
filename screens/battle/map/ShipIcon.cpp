/*
 * Draws one ship as a graphics item in one of two modes. A CShip-backed icon reads the ship's ids,
 * stealth and sinking state live on each call; a draggable icon relies only on cached type, side
 * and id fields. Pictures come in pairs, surfaced and submerged, from the side's resource pool and
 * are reloaded when the facing changes, and UpdateLook picks between them from the ship's state.
 * The number, side mark and flag are child items laid out from the normal picture's size, so the
 * pictures must be loaded before CreateLabels and CreateFlagMark run. A left press followed by a
 * move past the platform drag distance starts a copy drag that carries the ship's MIME data.
 */
#include "screens/battle/map/ShipIcon.h"

#include "gui/ResourcePools.h"
#include "model/Panel.h"
#include "model/Ship.h"
#include "screens/battle/map/ItemPixels.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QVariant>
#include <QWidget>

namespace Marevane {

CShipIcon::CShipIcon(CShip* pShip, const PanelIconTable& table) : m_ship(pShip)
{
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    if (m_ship != nullptr) {
        // A sinking ship's icon keeps its side, so its mark and flag are the side's.
        m_unitId = m_ship->GetUnitId();
        m_shipId = m_ship->GetShipId();
        m_shipType = m_ship->GetType();
        m_isFlagship = m_ship->GetProfile().IsFlagship;
    }
    // Pictures come first because GetPixmap, UpdateLook, the labels and the flag all pick from or
    // size by m_normal and m_submerged.
    LoadPictures(ImageLeft);
    setPixmap(GetPixmap());
    // Only a live ship takes clicks and is placed; a sinking one stays at the origin and
    // UpdateLook sets it to opacity 0.
    if (m_ship != nullptr && !IsShipSinking()) {
        setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
        MoveToPanel(table);
    } else {
        setAcceptedMouseButtons(Qt::NoButton);
        UpdateLook();
    }
    CreateLabels();
    CreateFlagMark();
}

CShipIcon::CShipIcon(std::uint32_t shipType, std::uint32_t unitId, const QPoint& pos)
    : m_isDraggable(true), m_unitId(unitId), m_shipType(shipType)
{
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    LoadPictures(ImageLeft);
    // For a submarine type HasStealth is already true here, so m_normal is the surfaced picture,
    // pattern ImageLeft + 4.
    setPixmap(m_normal);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setPos(pos);
}

CShipIcon::~CShipIcon() = default;

std::uint32_t CShipIcon::GetUnitId() const
{
    // Each getter prefers the live ship and falls back to the fields set at construction or by the
    // setters.
    return m_ship != nullptr ? m_ship->GetUnitId() : m_unitId;
}

std::uint32_t CShipIcon::GetShipId() const
{
    return m_ship != nullptr ? m_ship->GetShipId() : m_shipId;
}

std::uint32_t CShipIcon::GetShipType() const
{
    return m_ship != nullptr ? m_ship->GetType() : m_shipType;
}

bool CShipIcon::IsFlagship() const
{
    return m_ship != nullptr ? m_ship->GetProfile().IsFlagship : m_isFlagship;
}

bool CShipIcon::HasStealth() const
{
    // Without a ship, only the submarine type counts as able to hide.
    return m_ship != nullptr ? m_ship->GetConfig().CanStealth : m_shipType == ShipTypeSubmarine;
}

bool CShipIcon::IsShipSinking() const
{
    return m_ship != nullptr && m_ship->IsSinking();
}

bool CShipIcon::IsShipStealthed() const
{
    return m_ship != nullptr && m_ship->IsStealthed();
}

int CShipIcon::NormalizePattern(int pattern)
{
    // In C++ the sign of % follows the dividend, so adding 4 before the second % maps negatives
    // too: -1 gives 3, and 5 gives 1.
    return ((pattern % 4) + 4) % 4;
}

QPixmap CShipIcon::Picture(int pattern) const
{
    return CShipResourcePool::GetInstance(GetUnitId())
        .FindPixmap(static_cast<ShipType>(GetShipType()), static_cast<ImagePattern>(pattern));
}

void CShipIcon::LoadPictures(int pattern)
{
    if (HasStealth()) {
        // Stealth-capable types keep surfaced pictures at pattern + 4 and submerged ones at
        // pattern 0 to 3; other types use one picture for both.
        m_normal = Picture(pattern + 4);
        m_submerged = Picture(pattern);
    } else {
        m_normal = Picture(pattern);
        m_submerged = m_normal;
    }
}

QPixmap CShipIcon::GetPixmap() const
{
    // A submarine type starts on the submerged picture; UpdateLook switches it to the surfaced one
    // when the ship is not stealthed.
    return GetShipType() == ShipTypeSubmarine ? m_submerged : m_normal;
}

CPanel* CShipIcon::GetPanel() const
{
    return m_ship != nullptr ? m_ship->GetCurrentPanel() : nullptr;
}

int CShipIcon::SetImagePattern(int pattern)
{
    const int p = NormalizePattern(pattern);
    // Only a new facing reloads the pair and the look; the normalized value is returned either
    // way, so 6 yields 2.
    if (p != GetImagePattern()) {
        CIcon::SetImagePattern(p);
        LoadPictures(p);
        UpdateLook();
    }
    return p;
}

void CShipIcon::ChangeImage(int pattern)
{
    const bool isSubmarine = GetShipType() == ShipTypeSubmarine;
    const bool isStealthed = IsShipStealthed();
    int p = pattern;
    // The pattern here is a raw picture index: a surfaced submarine asked for 1 gets picture 5 at
    // full opacity, while a stealthed one gets picture 1 at 0.5.
    if (isSubmarine && p < 4 && !isStealthed) p += 4;
    // m_normal and m_submerged are left untouched, so the next UpdateLook puts the stored pair
    // back.
    setPixmap(Picture(p));
    setOpacity(isSubmarine && isStealthed && p < 8 ? 0.5 : 1.0);
}

void CShipIcon::UpdateLook()
{
    if (m_ship == nullptr) return;
    const bool isSinking = IsShipSinking();
    if (isSinking) {
        setOpacity(0.0);
    } else if (!IsShipStealthed()) {
        setPixmap(m_normal);
        setOpacity(1.0);
    } else {
        setPixmap(m_submerged);
        setOpacity(0.5);
    }
    // The labels stay sharp over a half-seen submarine, and go with a sunk ship.
    setFlag(QGraphicsItem::ItemDoesntPropagateOpacityToChildren, isEnabled() && !isSinking);
    // m_flagMark can still be null here, because the first constructor calls UpdateLook before
    // CreateFlagMark.
    if (m_flagMark != nullptr) m_flagMark->setVisible(!isSinking && IsFlagship());
}

void CShipIcon::SetSurfacingState(int step)
{
    // Steps other than 1 to 4 leave the picture and opacity unchanged.
    if (step == 1 || step == 3) {
        setPixmap(m_submerged);
        setOpacity(0.5);
    } else if (step == 2 || step == 4) {
        setPixmap(m_normal);
        setOpacity(1.0);
    }
}

bool CShipIcon::FindPanelIcon(const PanelIconTable& table)
{
    if (m_ship == nullptr) return false;
    const CPanel* panel = m_ship->GetCurrentPanel();
    CPanelIcon* icon = table.value(panel, nullptr);
    // The icon must also point back at the same panel; on any failure m_panelIcon keeps its
    // earlier value.
    if (panel == nullptr || icon == nullptr || icon->GetPanel() != panel) return false;
    m_panelIcon = icon;
    return true;
}

bool CShipIcon::MoveToPanel(const PanelIconTable& table)
{
    if (!FindPanelIcon(table)) {
        // An icon that finds no panel icon is hidden rather than left at a stale position.
        setVisible(false);
        return false;
    }
    setVisible(true);
    MoveToPanelIcon();
    UpdateLook();
    return true;
}

void CShipIcon::MoveToPanelIcon()
{
    if (m_panelIcon != nullptr) setPos(m_panelIcon->pos());
}

QList<QGraphicsPixmapItem*> CShipIcon::MakeCharacters(const QString& text, bool isVisible)
{
    QList<QGraphicsPixmapItem*> items;
    items.reserve(2);
    for (const QChar c : text) {
        // Each character is a child item, so it is deleted with the icon; ClearLabels deletes it
        // sooner.
        auto* item = new QGraphicsPixmapItem(CharacterPixmap(c), this);
        item->setOpacity(1.0);
        item->setVisible(isVisible);
        items.append(item);
    }
    return items;
}

void CShipIcon::ClearLabels()
{
    // Deleting both lists first lets CreateLabels run again, for example after SetShipId, without
    // stacking labels; the flag mark is left alone.
    for (QList<QGraphicsPixmapItem*>* list : {&m_idDigits, &m_playerMark}) {
        qDeleteAll(*list);
        list->clear();
    }
}

void CShipIcon::CreateLabels()
{
    ClearLabels();
    const int width = m_normal.width();
    const int height = m_normal.height();
    const int w2 = width / 2;
    const int h2 = height / 2;
    auto layOut = [](const QList<QGraphicsPixmapItem*>& items, int x, int y) {
        for (QGraphicsPixmapItem* item : items) {
            item->setPos(x, y);
            x += item->pixmap().width();
        }
    };
    const std::uint32_t shipId = GetShipId();
    // Ship id 0 gets no digits.
    if (shipId != 0) {
        m_idDigits = MakeCharacters(QString::number(shipId), true);
        const QPixmap first = m_idDigits.front()->pixmap();
        const int n = static_cast<int>(m_idDigits.size());
        // The digits end at three quarters of the width and height, measured by the first digit's
        // size: a 64 by 64 picture with two 6 by 8 digits gives x = 16 + 32 - 12 = 36 and y = 16 +
        // 32 - 8 = 40.
        layOut(m_idDigits, w2 / 2 + w2 - n * first.width(), h2 / 2 + h2 - first.height());
    }
    // Only ship-backed icons get a side mark, made of the unit id plus one and a P, so unit 1
    // reads 2P; it starts hidden unless ShowPlayerMark ran earlier.
    if (m_ship != nullptr) {
        m_playerMark =
            MakeCharacters(QString::number(GetUnitId() + 1) + QLatin1Char('P'), m_isPlayerMarkShown);
        // For a 64-pixel picture, top is 32 - 16 - 8 = 8, and the x below is 32 - 16 - 4 = 12.
        const int top = height / 2 - h2 / 2 - h2 / 4;
        // Rivals may share a panel: the second side's mark hangs at the
        // bottom, so the audience reads both.
        const int y = GetUnitId() % 2 == 0 ? top : height - top - m_playerMark.front()->pixmap().height();
        layOut(m_playerMark, width / 2 - w2 / 2 - w2 / 8, y);
    }
}

void CShipIcon::CreateFlagMark()
{
    // Deleting the old flag lets this run again; on first use the pointer is null and delete does
    // nothing.
    delete m_flagMark;
    const QPixmap flag = CShipResourcePool::GetInstance(GetUnitId()).GetFlagPixmap();
    m_flagMark = new QGraphicsPixmapItem(flag, this);
    const int w2 = m_normal.width() / 2;
    const int h2 = m_normal.height() / 2;
    // With a 64-pixel picture and a 10-pixel flag: x = 16 - 10 + 32 + 2 = 40 and y = (64 - 32) / 2
    // - 8 + 3 = 11.
    m_flagMark->setPos(w2 / 2 - flag.width() + w2 + 2, (m_normal.height() - h2) / 2 - h2 / 4 + 3);
    m_flagMark->setVisible(!IsShipSinking() && IsFlagship());
}

void CShipIcon::ShowPlayerMark()
{
    // The stored flag makes a later CreateLabels build the mark already visible.
    m_isPlayerMarkShown = true;
    for (QGraphicsPixmapItem* item : m_playerMark) item->setVisible(true);
}

QRectF CShipIcon::boundingRect() const
{
    // The bounds are the normal picture's size, whatever pixmap ChangeImage has set.
    return QRectF(QPointF(0, 0), m_normal.size());
}

QMimeData* CShipIcon::MakeDragData(std::uint32_t shipType, std::uint32_t unitId, std::uint32_t shipId)
{
    auto* data = new QMimeData;
    // QVariant's byte-array conversion of a number is its decimal text; the caller owns the
    // returned object until QDrag::setMimeData takes it.
    data->setData(QStringLiteral("enum/ShipType"), QVariant(static_cast<int>(shipType)).toByteArray());
    data->setData(QStringLiteral("uint/PlayerId"), QVariant(static_cast<uint>(unitId)).toByteArray());
    data->setData(QStringLiteral("uint/ShipId"), QVariant(static_cast<uint>(shipId)).toByteArray());
    return data;
}

void CShipIcon::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepting the press makes the item the mouse grabber, so it receives the move events that
    // start the drag.
    if (m_isDraggable && event->button() == Qt::LeftButton) {
        m_pressPos = event->pos();
        event->accept();
        return;
    }
    CIcon::mousePressEvent(event);
}

void CShipIcon::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_isDraggable || !(event->buttons() & Qt::LeftButton)) {
        CIcon::mouseMoveEvent(event);
        return;
    }
    // A move shorter than the platform drag distance from the press, in Manhattan length, does
    // nothing.
    if ((event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) return;
    event->accept();
    emit DragStarted(this);
    StartDrag(event);
}

void CShipIcon::StartDrag(QGraphicsSceneMouseEvent* event)
{
    // The drag image is the current pixmap at 0.6 opacity on a transparent canvas of the normal
    // picture's size, held by its center.
    QPixmap picture(m_normal.size());
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setOpacity(0.6);
        painter.drawPixmap(0, 0, pixmap());
    }
    auto* drag = new QDrag(event->widget());
    drag->setMimeData(MakeDragData(GetShipType(), GetUnitId(), GetShipId()));
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    // exec runs its own event loop until the drop or cancel; deleteLater then destroys the drag,
    // and its destroyed signal triggers StopDrag.
    connect(drag, &QObject::destroyed, this, &CShipIcon::StopDrag);
    drag->exec(Qt::CopyAction);
    drag->deleteLater();
}

void CShipIcon::StopDrag()
{
    // DragStopped carries null, unlike DragStarted, which carries the icon.
    emit DragStopped(nullptr);
}

} // namespace Marevane

#include "moc_ShipIcon.cpp"
