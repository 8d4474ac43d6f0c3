/*
 * Drives map icons with Qt property animations on "pos". A move slides an icon from one panel to
 * another and shows the facing of travel while it runs. It reaches the destination early and then
 * rests there, and it restores the earlier picture on every stop. A mine throw moves a separate
 * mine icon along sampled points of an arc, or through a short hop when ship and target share a
 * panel. The mine icon is hidden a moment after the throw stops. Callers set icons and panels,
 * call Init, then start; Release detaches everything without emitting signals.
 */
#include "screens/battle/map/MoveAnimations.h"

#include "gui/ResourcePools.h"
#include "gui/ScreenTiming.h"
#include "gui/SoundFeedback.h"
#include "model/Directions.h"
#include "model/Panel.h"
#include "screens/battle/map/ItemPixels.h"
#include "screens/battle/map/PanelIcon.h"
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/map/WeaponIcons.h"

#include <QGraphicsScene>
#include <QTimer>

#include <cmath>
#include <cstdlib>

namespace Marevane {

namespace {

constexpr double Gravity = 9.80665;
// The throw's angle; the value goes to sine and cosine as it is, both of
// which are positive there, so the arc rises.
constexpr double ThrowAngle = 45;

} // namespace

// --- move --------------------------------------------------------------------

CMoveAnimation::CMoveAnimation(QObject* parent) : CAnimation(nullptr, 57, parent), m_endAction([] {}) {}

// Init runs here only when both the icon and the destination are known. Otherwise the setters must
// be called and Init run before the move is started.
CMoveAnimation::CMoveAnimation(CIcon* pIcon, CPanelIcon* pFrom, CPanelIcon* pTo, QObject* parent)
    : CAnimation(nullptr, 0, parent), m_icon(pIcon), m_from(pFrom), m_to(pTo), m_endAction([] {})
{
    if (m_icon != nullptr && m_to != nullptr) Init();
}

CMoveAnimation::~CMoveAnimation() = default;

bool CMoveAnimation::IsValid() const
{
    return m_icon != nullptr && m_to != nullptr;
}

// Row and column differences added, so a move from (1,2) to (3,1) is 2 + 1 = 3 panels. A null
// panel gives 0, and so does a pure rest.
int CMoveAnimation::DistanceOf(const CPanel* from, const CPanel* to)
{
    if (from == nullptr || to == nullptr) return 0;
    return std::abs(static_cast<int>(to->GetX()) - static_cast<int>(from->GetX())) +
           std::abs(static_cast<int>(to->GetY()) - static_cast<int>(from->GetY()));
}

// North and south give the up and down pictures, and any eastward direction gives right. Every
// other direction, or a null panel, gives left.
int CMoveAnimation::FacingOf(const CPanel* from, const CPanel* to)
{
    if (from == nullptr || to == nullptr) return ImageLeft;
    switch (GetOffsetDirection(from->GetOffsetTo(to->GetPos()))) {
    case DirectionNorth:
        return ImageUp;
    case DirectionSouth:
        return ImageDown;
    case DirectionEast:
    case DirectionNorthEast:
    case DirectionSouthEast:
        return ImageRight;
    default:
        return ImageLeft;
    }
}

void CMoveAnimation::Init()
{
    if (!IsValid()) return;
    CIcon* icon = m_icon;
    // With no explicit origin, the move starts from the panel the icon currently reports.
    const CPanel* from = m_from != nullptr ? m_from->GetPanel() : icon->GetPanel();
    const CPanel* to = m_to->GetPanel();
    const int panels = DistanceOf(from, to);

    // The facing of the move is shown only while it runs.
    const QPixmap before = icon->pixmap();
    QPointer<CIcon> guarded(icon);
    // The guard skips the restore if the icon has been deleted before the move ends.
    m_endAction = [guarded, before] {
        if (guarded != nullptr) guarded->setPixmap(before);
    };
    icon->ChangeImage(FacingOf(from, to));

    const QPointF start = m_from != nullptr ? WholePos(m_from) : WholePos(icon);
    const QPointF end = WholePos(m_to);
    // Travel time grows with the number of panels, and the rest is added after it. For instance,
    // moving 200 and resting 50 puts the end point at key 0.8, so the icon arrives and then holds
    // still for the last fifth.
    const int moving = ScreenTiming::Scaled(ScreenTiming::MoveStep * panels);
    const int total = moving + ScreenTiming::Scaled(ScreenTiming::MoveRest);
    setTargetObject(icon);
    setPropertyName("pos");
    setDuration(total);
    // Clearing old key values is needed because the shared move is set up again before each start.
    setKeyValues({});
    setStartValue(start);
    setKeyValueAt(total > 0 ? static_cast<double>(moving) / total : 0.0, end);
    setEndValue(end);
}

void CMoveAnimation::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    CAnimation::updateState(newState, oldState);
    if (newState == QAbstractAnimation::Running && oldState == QAbstractAnimation::Stopped) {
        // With animations turned off, the move ends at once and plays no sound.
        if (!IsAnimationEnabled()) {
            StopImpl(GetCode());
            return;
        }
        if (m_sound != Sound::SeNone) PlaySoundEffect(m_sound, true);
    } else if (newState == QAbstractAnimation::Stopped) {
        // The action is taken out and replaced before it runs, so a stop reached again from inside
        // it cannot restore twice.
        std::function<void()> action = std::move(m_endAction);
        m_endAction = [] {};
        if (action) action();
    }
}

void CMoveAnimation::Release()
{
    // Blocking signals hides the stop from listeners. updateState still runs, though, so the saved
    // picture is put back.
    blockSignals(true);
    stop();
    blockSignals(false);
    // Detaching the target keeps a later start from moving the old icon.
    setTargetObject(nullptr);
    m_icon = nullptr;
    m_from = nullptr;
    m_to = nullptr;
}

// --- mine --------------------------------------------------------------------

CMineAnimation::CMineAnimation(QObject* parent)
    : CAnimation(nullptr, 57, parent), m_mine(MakeDefaultMineProfile()), m_mineIcon(new CMineIcon(&m_mine))
{
    // The mine icon points at the m_mine member and stays hidden until a throw starts.
    m_mineIcon->hide();
}

CMineAnimation::~CMineAnimation()
{
    // The QPointer is null once the scene has deleted the icon. Otherwise the icon is taken out of
    // its scene and deleted here.
    if (m_mineIcon == nullptr) return;
    if (QGraphicsScene* scene = m_mineIcon->scene()) scene->removeItem(m_mineIcon);
    delete m_mineIcon.data();
}

bool CMineAnimation::IsValid() const
{
    return m_shipIcon != nullptr && m_target != nullptr;
}

QPointF CMineAnimation::ThrowPoint(double u) const
{
    // The x coordinate and the straight-line part of y move linearly with u, and slope times along
    // equals dy times u in both branches. When dx is 0, slope is ±1 and along is dist·u, so a
    // vertical throw still covers dy. The lift term is subtracted because scene y grows downward,
    // which bends the path upward. With zero distance, speed is 0, t is 0 and the point stays at
    // m_from.
    const double dx = m_to.x() - m_from.x();
    const double dy = m_to.y() - m_from.y();
    const double dist = std::sqrt(dx * dx + dy * dy);
    // A slope of fractions, so the arc ends on the target.
    const double slope = dx != 0 ? dy / dx : (dy < 0 ? -1.0 : 1.0);
    const double s = std::sin(ThrowAngle);
    const double c = std::cos(ThrowAngle);
    const double speed = std::sqrt(dist * Gravity * 0.5 * s * c) * 1.2;
    const double vy = speed * s;
    const double along = dx != 0 ? dx * u : dist * u;
    const double t = speed > 0 ? (u * dist / speed) * c : 0.0;
    return QPointF(m_from.x() + dx * u, m_from.y() + slope * along - 4 * (vy * t - Gravity * t * t / 2));
}

void CMineAnimation::Init()
{
    if (!IsValid()) return;
    // If the scene took the old icon with it, a fresh hidden one is made.
    if (m_mineIcon == nullptr) {
        m_mineIcon = new CMineIcon(&m_mine);
        m_mineIcon->hide();
    }
    m_from = WholePos(m_shipIcon);
    m_to = WholePos(m_target);
    // The mine is drawn above both the ship and the target, whatever the signs of their z values.
    m_mineIcon->setZValue(std::abs(m_shipIcon->zValue()) + std::abs(m_target->zValue()) + 10);
    // The mine icon moves into the ship's scene, leaving any other scene it was in.
    if (m_mineIcon->scene() != m_shipIcon->scene()) {
        if (m_mineIcon->scene() != nullptr) m_mineIcon->scene()->removeItem(m_mineIcon);
        if (m_shipIcon->scene() != nullptr) m_shipIcon->scene()->addItem(m_mineIcon);
    }
    setTargetObject(m_mineIcon);
    setPropertyName("pos");
    setKeyValues({});
    const double dx = m_to.x() - m_from.x();
    const double dy = m_to.y() - m_from.y();
    if (dx != 0 || dy != 0) {
        const double dist = std::sqrt(dx * dx + dy * dy);
        const int width = std::max(1, m_target->GetPixmap().width());
        setDuration(
            std::max(1, ScreenTiming::Scaled(static_cast<int>(ScreenTiming::MineStep * dist / width))));
        const QPointF start = ThrowPoint(0.1);
        m_mineIcon->setPos(start);
        setStartValue(start);
        // For any nonzero distance this sets keys 0.1 through 0.9. Each key gets the arc point a
        // tenth further on, so key 0.9 gets ThrowPoint(1.0), and the throw starts at
        // ThrowPoint(0.1).
        for (int step = 1; step * 0.1 * dist < dist && step < 10; ++step) {
            const double u = step * 0.1;
            setKeyValueAt(u, ThrowPoint(std::min(1.0, u + 0.1)));
        }
        setEndValue(m_to);
    } else {
        // On the ship's own panel the mine hops and drops into the water.
        setDuration(ScreenTiming::Scaled(ScreenTiming::MineStep));
        // The mine starts a sixteenth of the ship's height above the panel and rises 2 pixels by
        // key 0.2. It ends a quarter of its own height below the panel point.
        const QPointF start(m_from.x(), m_from.y() - m_shipIcon->GetNormalPixmap().height() / 16);
        m_mineIcon->setPos(start);
        setStartValue(start);
        setKeyValueAt(0.2, start - QPointF(0, 2));
        setEndValue(QPointF(m_to.x(), m_to.y() + m_mineIcon->GetPixmap().height() / 4));
    }
}

void CMineAnimation::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    CAnimation::updateState(newState, oldState);
    if (newState == QAbstractAnimation::Running && oldState == QAbstractAnimation::Stopped) {
        if (!IsAnimationEnabled()) {
            StopImpl(GetCode());
            return;
        }
        if (m_mineIcon != nullptr) m_mineIcon->show();
    } else if (newState == QAbstractAnimation::Stopped) {
        // The map's own mine icon takes its place.
        QTimer::singleShot(ScreenTiming::Scaled(ScreenTiming::MineLanded), this, [this] {
            if (!IsRunning() && m_mineIcon != nullptr) m_mineIcon->hide();
        });
    }
}

void CMineAnimation::Release()
{
    blockSignals(true);
    stop();
    blockSignals(false);
    setTargetObject(nullptr);
    // The icon is kept, not deleted, so Init can add it to a scene again.
    if (m_mineIcon != nullptr) {
        m_mineIcon->hide();
        if (QGraphicsScene* scene = m_mineIcon->scene()) scene->removeItem(m_mineIcon);
    }
    m_shipIcon = nullptr;
    m_target = nullptr;
}

} // namespace Marevane

#include "moc_MoveAnimations.cpp"
