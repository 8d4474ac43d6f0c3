/*
 * Fades a graphics item's opacity through the QObject that carries it as the animation's target.
 * The constructor picks the direction: fade in when the item is hidden or fully transparent. Init
 * sets the range from the present opacity and shows the item. StartImpl skips the Animation
 * setting that the base checks.
 */
#include "gui/FadingAnimation.h"

#include "gui/ScreenTiming.h"

namespace Marevane {

CFadingAnimation::CFadingAnimation(QObject* parent)
    : CAnimation(nullptr, 0, parent), m_duration(ScreenTiming::ItemFade)
{
}

CFadingAnimation::CFadingAnimation(QObject* object, QGraphicsItem* item, QObject* parent)
    : CFadingAnimation(parent)
{
    SetItem(object, item);
    if (QGraphicsItem* shown = GetItem()) m_isFadeIn = !(shown->isVisible() && shown->opacity() > 0.0);
    Init();
}

void CFadingAnimation::SetItem(QObject* object, QGraphicsItem* item)
{
    if (IsRunning()) stop();
    SetTarget(item != nullptr ? object : nullptr);
    // Both are kept only when both are given; either null clears the pair, so StartImpl merely
    // reports the animation as finished.
    m_item = object != nullptr ? item : nullptr;
}

QGraphicsItem* CFadingAnimation::GetItem() const
{
    // The item dies with its object.
    return GetTarget() != nullptr ? m_item : nullptr;
}

bool CFadingAnimation::IsValid() const
{
    return GetItem() != nullptr;
}

void CFadingAnimation::Init()
{
    QGraphicsItem* item = GetItem();
    if (item == nullptr) return;
    // A hidden item at full opacity starts from 0, so show() at the end does not flash it at full
    // opacity.
    if (m_isFadeIn && !item->isVisible() && item->opacity() > 0.99) item->setOpacity(0.0);
    setTargetObject(GetTarget());
    setPropertyName("opacity");
    // A fade is part of what the item shows, so it runs whatever the
    // Animation setting says.
    setDuration(ScreenTiming::Scaled(m_duration));
    setStartValue(item->opacity());
    setEndValue(m_isFadeIn ? 1.0 : 0.0);
    item->show();
}

void CFadingAnimation::StartImpl(MessageCode, QAbstractAnimation::DeletionPolicy policy)
{
    if (IsRunning()) return;
    if (!IsValid()) {
        FinishAtOnce(policy);
        return;
    }
    Init();
    start(policy);
}

} // namespace Marevane

#include "moc_FadingAnimation.cpp"
