/*
 * Keeps the game's screens as a stack of sequences in one stacked layout and changes between them
 * behind a screen fade. Each move, return, insert, replace or push only asks the fade for a
 * change. The change's task runs when its turn comes, works out its index then and calls MoveStep,
 * InsertStep or ReplaceStep, and a guard decides first whether it still runs. While an overlay
 * sequence covers another, changes from the covered screens are parked and are run or dropped once
 * the overlay returns to the covered screen. Sequences handed in but not yet on the stack are
 * tracked so the destructor can delete them; those on the stack delete themselves later once
 * stopped.
 */
#include "app/SequenceManager.h"

#include "app/GameSequence.h"
#include "gui/ScreenFadeAnimation.h"
#include "model/ScreenCodes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStackedLayout>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Marevane {

namespace {

const char* const MoveToError = "CSequenceManager::MoveTo(int): index is invalid.";
const char* const ReturnToError = "CSequenceManager::ReturnTo(int): index is invalid.";

// Set by GetInstance and cleared by Shutdown before the delete, so a Shutdown reached while the
// manager is being deleted returns at once.
CSequenceManager* g_instance = nullptr;

void ShutdownAtExit()
{
    CSequenceManager::Shutdown();
}

} // namespace

CSequenceManager* CSequenceManager::GetInstance()
{
    if (g_instance == nullptr) {
        // Fatal without the application object, since the manager makes widgets and registers a
        // post routine with it.
        if (QCoreApplication::instance() == nullptr)
            qFatal("The sequence manager needs the application object");
        g_instance = new CSequenceManager;
        // Post routines run while the application object still exists.
        qAddPostRoutine(ShutdownAtExit);
    }
    return g_instance;
}

void CSequenceManager::Shutdown()
{
    if (g_instance == nullptr) return;
    // An explicit Shutdown unregisters the routine, so it does not stay registered for an instance
    // that is already gone.
    qRemovePostRoutine(ShutdownAtExit);
    CSequenceManager* manager = g_instance;
    g_instance = nullptr;
    delete manager;
}

CSequenceManager::CSequenceManager() : m_container(new QWidget)
{
    m_layout = new QStackedLayout(m_container);
    // StackAll keeps every sequence visible at once, so each change hides the screen it leaves
    // itself, as MoveStep and InsertStep do.
    m_layout->setStackingMode(QStackedLayout::StackAll);
    m_fade = new CScreenFadeAnimation(m_layout, this);
    // When a fade ends, UpdateIndex makes the sequence the layout shows current.
    connect(m_fade, &CAnimation::Finished, this, &CSequenceManager::UpdateIndex);
}

CSequenceManager::~CSequenceManager()
{
    // No change may run on a stack being taken down.
    delete m_fade;
    m_fade = nullptr;
    // Stops every sequence from the top down; each stopped sequence deletes itself later.
    if (m_layout != nullptr) DeleteFrom(0);
    m_current = nullptr;
    // Sequences whose change never ran belong to nobody else.
    for (const QPointer<CGameSequence>& sequence : m_handed) {
        if (sequence != nullptr && IndexOf(sequence) < 0) delete sequence.data();
    }
    // Runs those deferred deletes now, before the container that holds the sequences is deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_container.data();
}

void CSequenceManager::Hand(CGameSequence* pSequence)
{
    // Handed sequences deleted meanwhile turn null and are pruned; a sequence handed twice is kept
    // once.
    m_handed.erase(std::remove(m_handed.begin(), m_handed.end(), nullptr), m_handed.end());
    if (std::find(m_handed.begin(), m_handed.end(), pSequence) == m_handed.end())
        m_handed.emplace_back(pSequence);
}

QWidget* CSequenceManager::GetContainer() const
{
    return m_container;
}

QStackedLayout* CSequenceManager::GetLayout() const
{
    return m_layout;
}

int CSequenceManager::GetCurrentIndex() const
{
    return IndexOf(m_current);
}

int CSequenceManager::GetMaxIndex() const
{
    if (m_layout == nullptr) return -1;
    int count = m_layout->count();
    // The fade's overlay sits on top of the sequences while it runs.
    if (count > 0 && qobject_cast<CGameSequence*>(m_layout->widget(count - 1)) == nullptr) --count;
    return count - 1;
}

CGameSequence* CSequenceManager::GetSequence(int index) const
{
    if (index < 0 || index > GetMaxIndex()) return nullptr;
    return qobject_cast<CGameSequence*>(m_layout->widget(index));
}

int CSequenceManager::IndexOf(const CGameSequence* pSequence) const
{
    if (pSequence == nullptr || m_layout == nullptr) return -1;
    return m_layout->indexOf(const_cast<CGameSequence*>(pSequence));
}

CGameSequence* CSequenceManager::GetPrevSequence() const
{
    return GetSequence(GetCurrentIndex() - 1);
}

bool CSequenceManager::IsChanging() const
{
    return m_fade != nullptr && m_fade->IsRunning();
}

bool CSequenceManager::IsSequenceIndex(int index) const
{
    return GetSequence(index) != nullptr;
}

int CSequenceManager::ClampIndex(int index) const
{
    const int max = GetMaxIndex();
    // An empty stack gives -1; with a top index of 3, an index of 5 gives 3 and -2 gives 0.
    return max < 0 ? -1 : std::clamp(index, 0, max);
}

CGameSequence* CSequenceManager::GetCoveredSequence() const
{
    // Non-null only while the overlay is the current screen.
    return m_overlay != nullptr && m_overlay == m_current ? m_covered.data() : nullptr;
}

bool CSequenceManager::IsCovered(const CGameSequence* pSequence) const
{
    return pSequence != nullptr && pSequence == m_covered && m_overlay != nullptr;
}

void CSequenceManager::Ask(const Task& task, MessageCode code, const CGameSequence* pFrom,
                           CGameSequence* pNew, const Guard& isWanted)
{
    // A change with no named source screen is not tied to any screen being current.
    const WaitingChange change{task, code, pFrom != nullptr, pFrom, isWanted, pNew};
    m_fade->Request(task, code, GuardOf(change));
}

CSequenceManager::Guard CSequenceManager::GuardOf(const WaitingChange& change)
{
    // Run by the fade when this change's turn comes; true lets the task run. While an overlay is
    // current, a change from no named screen, or from the covered screen or one below it, is
    // parked in m_waiting; one from a screen above the covered one, or from a screen no longer on
    // the stack, is dropped with the sequence made for it.
    return [this, change] {
        if (CGameSequence* covered = GetCoveredSequence()) {
            // The overlay's own changes run; those of the screens it
            // covers, which go on meanwhile, wait for it to go.
            if (change.isNamed && change.from == m_overlay) return !change.isWanted || change.isWanted();
            const int from = IndexOf(change.from);
            if (!change.isNamed || (from >= 0 && from <= IndexOf(covered))) {
                m_waiting.push_back(change);
                return false;
            }
            Drop(change.created);
            return false;
        }
        // Without an overlay, a named change runs only while its screen is still current, so a
        // screen that has been left cannot move the stack.
        if (change.isNamed && !(change.from && change.from == m_current)) {
            Drop(change.created);
            return false;
        }
        return !change.isWanted || change.isWanted();
    };
}

bool CSequenceManager::IsStillAsked(const WaitingChange& change) const
{
    // A parked change lapses once its screen has left the stack or its own test turns false.
    if (change.isNamed && IndexOf(change.from) < 0) return false;
    return !change.isWanted || change.isWanted();
}

void CSequenceManager::Drop(CGameSequence* pNew)
{
    // Made for the dropped change only.
    if (pNew != nullptr && IndexOf(pNew) < 0) pNew->deleteLater();
}

void CSequenceManager::ForgetOverlay()
{
    m_overlay = nullptr;
    m_covered = nullptr;
    m_coveredFocus = nullptr;
    // std::exchange empties m_waiting before the drops run.
    for (const WaitingChange& change : std::exchange(m_waiting, {})) Drop(change.created);
}

void CSequenceManager::RunWaiting(std::vector<WaitingChange> waiting, int& index)
{
    auto first = waiting.begin();
    // Leading changes that are no longer asked are dropped; the first still asked runs at once,
    // inside the pass that returned to the covered screen, and sets the index.
    for (; first != waiting.end() && !IsStillAsked(*first); ++first) Drop(first->created);
    if (first == waiting.end()) return;
    index = first->task();
    // The others join this pass in turn, each run only if, when its turn
    // comes, its screen is current.
    for (auto later = std::next(first); later != waiting.end(); ++later) {
        const WaitingChange change = *later;
        // Each later change passes through GuardOf again when its turn comes; a refused one leaves
        // the current index as it is.
        m_fade->Request([this, change] { return GuardOf(change)() ? change.task() : GetCurrentIndex(); },
                        change.code);
    }
}

void CSequenceManager::RequestMove(const Resolver& target, bool isReturn, const char* error,
                                   const CGameSequence* pFrom)
{
    // Checked against the stack as it stands; the index itself is worked
    // out again when the change runs, after any change still waiting.
    if (!IsSequenceIndex(target())) throw std::invalid_argument(error);
    const auto task = [this, target, isReturn] {
        const int index = target();
        // The sequence may have been removed meanwhile; the change then keeps the current screen.
        if (!IsSequenceIndex(index)) {
            qWarning("A screen change found no sequence at index %d", index);
            return GetCurrentIndex();
        }
        return MoveStep(index, isReturn);
    };
    Ask(task, ScreenCode::KnownSequence, pFrom);
}

void CSequenceManager::RequestInsert(CGameSequence* pSequence, const Resolver& index,
                                     const CGameSequence* pFrom)
{
    if (pSequence == nullptr) return;
    // Tracked until it is inserted, so the destructor can delete it if the change never runs.
    Hand(pSequence);
    const QPointer<CGameSequence> sequence(pSequence);
    const auto task = [this, sequence, index] {
        // A sequence deleted before its turn makes the change keep the current screen.
        return sequence ? InsertStep(sequence, index()) : GetCurrentIndex();
    };
    Ask(task, ScreenCode::NewSequence, pFrom, pSequence);
}

void CSequenceManager::MoveTo(int index)
{
    RequestMove([index] { return index; }, false, MoveToError);
}

void CSequenceManager::MoveTo(CGameSequence* pSequence)
{
    if (pSequence == nullptr) return;
    // A sequence not on the stack replaces the current one instead of being moved to.
    if (IndexOf(pSequence) < 0) {
        ReplaceWith(pSequence);
        return;
    }
    const QPointer<CGameSequence> sequence(pSequence);
    RequestMove([this, sequence] { return IndexOf(sequence); }, false, MoveToError);
}

void CSequenceManager::MoveToFirst()
{
    RequestMove([] { return 0; }, false, MoveToError);
}

void CSequenceManager::MoveToLast()
{
    RequestMove([this] { return GetMaxIndex(); }, false, MoveToError);
}

void CSequenceManager::MoveToPrev()
{
    RequestMove([this] { return GetCurrentIndex() - 1; }, false, MoveToError);
}

void CSequenceManager::MoveToNext()
{
    // Not clamped: on the top screen the target lies past the stack, and RequestMove throws.
    RequestMove([this] { return GetCurrentIndex() + 1; }, false, MoveToError);
}

void CSequenceManager::MoveBy(int num)
{
    // Clamped both when asked and when run; with current 1 and top 3, MoveBy(5) goes to 3.
    RequestMove([this, num] { return ClampIndex(GetCurrentIndex() + num); }, false, MoveToError);
}

void CSequenceManager::ReturnTo(int index, const CGameSequence* pFrom)
{
    RequestMove([index] { return index; }, true, ReturnToError, pFrom);
}

void CSequenceManager::ReturnTo(CGameSequence* pSequence)
{
    if (pSequence == nullptr) return;
    if (IndexOf(pSequence) < 0) Hand(pSequence);
    const QPointer<CGameSequence> sequence(pSequence);
    Ask(
        [this, sequence] {
            if (!sequence) return GetCurrentIndex();
            const int index = IndexOf(sequence);
            // On the stack when the change runs: return to it, deleting the screens above it.
            if (index >= 0) return MoveStep(index, true);
            // Otherwise every screen above the current one is deleted, and the current one is
            // replaced by the sequence.
            DeleteFrom(GetCurrentIndex() + 1);
            return ReplaceStep(sequence);
        },
        IndexOf(pSequence) >= 0 ? ScreenCode::KnownSequence : ScreenCode::NewSequence, nullptr, nullptr,
        [this, sequence] {
            // Skipped when the sequence is gone or is already the current top screen, where the
            // change would do nothing.
            return sequence && !(sequence == m_current && IndexOf(sequence) == GetMaxIndex());
        });
}

void CSequenceManager::ReturnToFirst()
{
    RequestMove([] { return 0; }, true, ReturnToError);
}

void CSequenceManager::ReturnToPrev()
{
    RequestMove([this] { return GetCurrentIndex() - 1; }, true, ReturnToError);
}

void CSequenceManager::ReturnBy(int num)
{
    // With current 3, ReturnBy(5) clamps -2 to 0.
    RequestMove([this, num] { return ClampIndex(GetCurrentIndex() - num); }, true, ReturnToError);
}

void CSequenceManager::ReplaceWith(CGameSequence* pSequence, const CGameSequence* pFrom)
{
    if (pSequence == nullptr) return;
    Hand(pSequence);
    const QPointer<CGameSequence> sequence(pSequence);
    const auto task = [this, sequence] { return sequence ? ReplaceStep(sequence) : GetCurrentIndex(); };
    Ask(task, ScreenCode::NewSequence, pFrom, pSequence);
}

void CSequenceManager::Add(CGameSequence* pSequence)
{
    Push(pSequence);
}

void CSequenceManager::Push(CGameSequence* pSequence, const CGameSequence* pFrom)
{
    RequestInsert(
        pSequence, [this] { return GetMaxIndex() + 1; }, pFrom);
}

void CSequenceManager::Insert(int index, CGameSequence* pSequence)
{
    // Only an index on the stack or just past its top is accepted; that index is fixed here and
    // not worked out again.
    if (index != GetMaxIndex() + 1 && !IsSequenceIndex(index)) {
        qWarning("CSequenceManager::Insert: index %d is outside the stack; ignored", index);
        return;
    }
    RequestInsert(pSequence, [index] { return index; });
}

void CSequenceManager::PushOverlay(CGameSequence* pSequence)
{
    if (pSequence == nullptr) return;
    Hand(pSequence);
    const QPointer<CGameSequence> sequence(pSequence);
    // Taken now: once the screen fades, the fade's own overlay has the keys.
    const QPointer<QWidget> focus = m_container != nullptr ? m_container->window()->focusWidget() : nullptr;
    // Requested directly rather than through Ask, so GuardOf does not park or drop it.
    m_fade->Request(
        [this, sequence, focus] {
            if (!sequence) return GetCurrentIndex();
            // The state and parked changes of any earlier overlay are dropped first.
            ForgetOverlay();
            const QPointer<CGameSequence> covered = m_current;
            // Known before the covered screen hides, so that it knows it is
            // only covered.
            if (covered) {
                m_overlay = sequence;
                m_covered = covered;
                m_coveredFocus = focus;
            }
            const int index = InsertStep(sequence, GetMaxIndex() + 1);
            // If the overlay or the covered screen did not end up on the stack, the overlay state
            // is cleared again.
            if (!covered || !sequence || IndexOf(sequence) < 0 || IndexOf(covered) < 0) ForgetOverlay();
            return index;
        },
        ScreenCode::NewSequence);
}

void CSequenceManager::Pop()
{
    const int top = GetMaxIndex();
    CGameSequence* sequence = GetSequence(top);
    if (sequence == nullptr) return;
    if (sequence != m_current) {
        Remove(sequence); // hidden already
    } else if (top == 0) {
        Remove(sequence);
    } else {
        // The top is current: return below it, which deletes it as part of the return.
        ReturnTo(top - 1);
    }
}

void CSequenceManager::Clear()
{
    DeleteFrom(0);
    m_current = nullptr;
}

void CSequenceManager::Remove(CGameSequence* pSequence)
{
    if (pSequence == nullptr) return;
    // Removing either side of an overlay pair ends the pair and drops its parked changes.
    if (pSequence == m_overlay || pSequence == m_covered) ForgetOverlay();
    m_layout->removeWidget(pSequence);
    if (m_current == pSequence) m_current = nullptr;
    // Stopping it hides it; its stop deletes it later.
    pSequence->Stop();
}

void CSequenceManager::DeleteFrom(int index)
{
    // From the top down, so lower indexes stay valid as each is removed; a negative index removes
    // all.
    for (int i = GetMaxIndex(); i >= std::max(index, 0); --i) Remove(GetSequence(i));
}

void CSequenceManager::UpdateIndex(MessageCode)
{
    // After the fade in the layout shows the sequence changed to; while the
    // screen is black it shows the overlay, and the target stays current.
    if (auto* shown =
            qobject_cast<CGameSequence*>(m_layout != nullptr ? m_layout->currentWidget() : nullptr)) {
        m_current = shown;
    }
}

int CSequenceManager::MoveStep(int target, bool isReturn)
{
    const QPointer<CGameSequence> next = GetSequence(target);
    // The layout shows all its widgets, so the screen left must be hidden explicitly.
    if (m_current != nullptr && m_current != next) m_current->hide();
    m_current = next;
    QPointer<QWidget> focus;
    if (next && next == m_covered) {
        // The overlay went back to the screen it covered.
        std::vector<WaitingChange> waiting = std::exchange(m_waiting, {});
        focus = std::exchange(m_coveredFocus, nullptr);
        m_overlay = nullptr;
        m_covered = nullptr;
        // A parked change still asked runs instead of ending on the covered screen; a return first
        // deletes the overlay and anything above it.
        if (std::any_of(waiting.begin(), waiting.end(),
                        [this](const WaitingChange& change) { return IsStillAsked(change); })) {
            if (isReturn) DeleteFrom(IndexOf(next) + 1);
            int index = GetCurrentIndex();
            RunWaiting(std::move(waiting), index);
            return index;
        }
        for (const WaitingChange& change : waiting) Drop(change.created);
        // Marks that the saved focus is to be restored after SequenceChanged.
        m_isBackFromOverlay = true;
    }
    emit SequenceChanged();
    if (m_isBackFromOverlay) {
        m_isBackFromOverlay = false;
        // The keys go on where they went, once the screen has shown again.
        if (focus != nullptr && next != nullptr && next->isAncestorOf(focus) && focus->isVisibleTo(next) &&
            focus->isEnabled())
            focus->setFocus(Qt::OtherFocusReason);
    }
    if (!next) return GetCurrentIndex();
    // With sequences 0 to 3, returning to 1 removes 3 and then 2, and gives 1.
    if (isReturn) DeleteFrom(IndexOf(next) + 1);
    return IndexOf(next);
}

int CSequenceManager::InsertStep(CGameSequence* pSequence, int index)
{
    // A sequence may appear on the stack only once.
    if (IndexOf(pSequence) >= 0) {
        qWarning("A sequence already on the stack cannot be put on it again");
        return GetCurrentIndex();
    }
    const QPointer<CGameSequence> sequence(pSequence);
    if (m_current != nullptr) m_current->hide();
    // From here the stack owns it: stopping it deletes it later; UniqueConnection keeps a sequence
    // inserted again from connecting twice.
    connect(pSequence, &CGameSequence::SequenceStopped, pSequence, &QObject::deleteLater,
            Qt::UniqueConnection);
    // Clamped to the sequence count, so an index past the top appends.
    m_layout->insertWidget(std::clamp(index, 0, GetSequenceCount()), pSequence);
    m_handed.erase(std::remove(m_handed.begin(), m_handed.end(), sequence), m_handed.end());
    m_current = pSequence;
    emit NewSequenceSet();
    // A slot of NewSequenceSet may delete the sequence; the current index is then returned.
    return sequence ? IndexOf(sequence) : GetCurrentIndex();
}

int CSequenceManager::ReplaceStep(CGameSequence* pSequence)
{
    if (IndexOf(pSequence) >= 0) {
        qWarning("A sequence already on the stack cannot replace another");
        return GetCurrentIndex();
    }
    // With no current screen, the new one goes on top.
    int target = GetSequenceCount();
    if (m_current != nullptr) {
        target = IndexOf(m_current);
        // The current one is removed and stopped, and the new one takes its index.
        Remove(m_current);
    }
    return InsertStep(pSequence, target);
}

} // namespace Marevane

#include "moc_SequenceManager.cpp"
