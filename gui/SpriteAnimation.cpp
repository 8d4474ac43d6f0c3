/*
 * Cuts a sprite sheet into equal-width frames taken from the left, each the sheet's full height,
 * and shows them one at a time on a pixmap item the animation makes hidden, stepping with a
 * scheduler at the scaled interval. Starting goes through Qt's animation states: going from
 * Stopped to Running sets up the item and the scheduler when animation is enabled and the sheet is
 * valid, and otherwise stops at once. Any stop hides the item and stops the scheduler. The
 * animation owns the item until it is attached to a target item.
 */
#include "gui/SpriteAnimation.h"

#include "gui/ScreenTiming.h"
#include "model/Timer.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>

namespace Marevane {

CSpriteAnimation::CSpriteAnimation(const QPixmap& sheet, int frameWidth, int interval, MessageCode code,
                                   QObject* parent)
    : CAnimation(nullptr, code, parent), m_interval(interval), m_frameWidth(frameWidth), m_sheet(sheet),
      m_scheduler(new CScheduledExecution(code, this))
{
    // With no end of its own in Qt, the run ends only in ChangeNextFrame or through a stop.
    setLoopCount(-1);
    CreateItem();
    if (IsValid()) Init();
}

CSpriteAnimation::~CSpriteAnimation()
{
    m_scheduler->Clear();
    // An attached item belongs to its target, and one deleted elsewhere reads as null through the
    // watched pointer, so only an owned, living item is deleted here.
    if (m_ownsItem) delete m_item.data();
}

QGraphicsPixmapItem* CSpriteAnimation::GetItem() const
{
    return m_item.data();
}

void CSpriteAnimation::CreateItem()
{
    // Keeps a living item; a new one is made only when none exists or the last one was deleted
    // elsewhere.
    if (m_item != nullptr) return;
    m_item = new CSpriteItem;
    m_item->hide();
    m_ownsItem = true;
}

bool CSpriteAnimation::IsValid() const
{
    // A sheet 96 wide with frames 32 wide holds 3 frames; one 20 wide holds none and is invalid.
    return !m_sheet.isNull() && m_frameWidth > 0 && m_interval > 0 && m_sheet.width() / m_frameWidth >= 1;
}

void CSpriteAnimation::CutFrames()
{
    // Frames are cut once; SetPixmap empties the list to force a new cut. A strip narrower than a
    // frame is dropped: 100 / 32 gives 3 frames and leaves 4 pixels unused.
    if (!m_frames.isEmpty() || m_frameWidth <= 0) return;
    const int count = m_sheet.width() / m_frameWidth;
    for (int i = 0; i < count; ++i)
        m_frames.append(m_sheet.copy(i * m_frameWidth, 0, m_frameWidth, FrameHeight()));
}

void CSpriteAnimation::Init()
{
    CutFrames();
    m_scheduler->SetCountInterval(ScreenTiming::Scaled(m_interval));
    m_scheduler->SetCountAction([this] { ChangeNextFrame(); });
}

void CSpriteAnimation::StartImpl(MessageCode, QAbstractAnimation::DeletionPolicy policy)
{
    if (IsRunning()) return;
    // An invalid animation finishes at once instead of running with nothing to show.
    if (!IsValid()) {
        FinishAtOnce(policy);
        return;
    }
    // The Animation setting is looked at on entering the running state.
    start(policy);
}

void CSpriteAnimation::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    CAnimation::updateState(newState, oldState);
    // Only a fresh start sets things up; coming back from Paused keeps the current frame.
    if (newState == QAbstractAnimation::Running && oldState == QAbstractAnimation::Stopped) {
        if (IsAnimationEnabled() && IsValid()) {
            PrepareBeforeRunning();
        } else {
            StopImpl(GetCode());
        }
    } else if (newState == QAbstractAnimation::Stopped) {
        // Qt itself reports the stop: the animation has no end of its own.
        PrepareBeforeStopping();
    }
}

void CSpriteAnimation::PrepareBeforeRunning()
{
    // Set up again on each start, so the scaled interval is taken from the timing in force now,
    // and an item deleted elsewhere is replaced.
    Init();
    CreateItem();
    m_scheduler->SetCode(GetCode());
    m_item->setPos(m_offset);
    m_item->setPixmap(m_frames.value(0));
    m_item->show();
    // Frame 0 is already on the item, so the first step shows frame 1.
    m_frameIndex = 1;
    m_scheduler->Run();
}

void CSpriteAnimation::PrepareBeforeStopping()
{
    m_frameIndex = 0;
    if (m_item != nullptr) m_item->hide();
    m_scheduler->Stop();
}

void CSpriteAnimation::ChangeNextFrame()
{
    if (m_frames.isEmpty() || m_item == nullptr) return;
    // With 3 frames the steps show 1 and 2; at index 3 a single run stops, and a loop wraps to
    // frame 0.
    if (m_frameIndex >= m_frames.size()) {
        if (!m_isLoop) {
            StopImpl(GetCode());
            return;
        }
        m_frameIndex = 0;
    }
    m_item->setPixmap(m_frames.at(m_frameIndex));
    m_item->update();
    ++m_frameIndex;
}

void CSpriteAnimation::AttachTo(QGraphicsPixmapItem* target)
{
    CreateItem();
    if (target == nullptr) return;
    m_item->setParentItem(target);
    m_ownsItem = false;
    const QPixmap picture = target->pixmap();
    // Centres the frame on the target's picture: a 64×64 picture and a 32×48 frame give an offset
    // of (16, 8).
    m_offset = QPoint((picture.width() - m_frameWidth) / 2, (picture.height() - FrameHeight()) / 2);
    m_item->setPos(m_offset);
}

void CSpriteAnimation::Detach()
{
    if (m_item == nullptr || m_ownsItem) return;
    m_item->setParentItem(nullptr);
    // Without a parent the item would stay in the scene as a top-level item, so it is taken out
    // before the animation owns it again.
    if (QGraphicsScene* scene = m_item->scene()) scene->removeItem(m_item);
    m_ownsItem = true;
}

void CSpriteAnimation::SetPixmap(const QPixmap& sheet)
{
    m_sheet = sheet;
    m_frames.clear();
    CutFrames();
    CreateItem();
    m_item->setPixmap(m_frames.value(0));
}

CSpriteAnimation* CSpriteAnimation::Clone() const
{
    // An empty sheet keeps the constructor from cutting frames; the cut frames are copied instead.
    // The copy still makes its own item.
    auto* copy = new CSpriteAnimation(QPixmap(), m_frameWidth, m_interval, GetCode(), parent());
    copy->m_sheet = m_sheet;
    copy->m_frames = m_frames;
    copy->m_isLoop = m_isLoop;
    copy->m_offset = m_offset;
    copy->m_item->setPixmap(m_frames.value(0));
    if (copy->IsValid()) copy->Init();
    return copy;
}

} // namespace Marevane

#include "moc_SpriteAnimation.cpp"
