// The screen-flow machine: the sequences as a stack of widgets on one
// stacked layout, the current one, and the changes between them, each
// behind a screen fade. A change requested during a fade waits for a fade
// of its own; targets are worked out when the change runs.
#pragma once

#include "app/GameSequence.h"
#include "model/Types.h"

#include <QObject>
#include <QPointer>
#include <QStackedLayout>
#include <QWidget>

#include <functional>
#include <vector>

namespace Marevane {

class CScreenFadeAnimation;

class CSequenceManager : public QObject {
    Q_OBJECT
  public:
    // Built on first use; needs the application object.
    static CSequenceManager* GetInstance();
    // Removes and deletes every sequence and the container, while the
    // application object still exists; the next GetInstance() builds a new
    // manager. Its owner calls it; without that it runs as the application ends.
    static void Shutdown();

    // The widget holding the layout: the main window's central widget.
    QWidget* GetContainer() const;
    QStackedLayout* GetLayout() const;
    CScreenFadeAnimation* GetFade() const { return m_fade; }

    // The current sequence; while a fade shows black, the one being changed to.
    CGameSequence* GetCurrentSequence() const { return m_current; }
    // Its index on the stack, -1 when there is none.
    int GetCurrentIndex() const;
    // The index of the top sequence (the fade's overlay never counts), -1 when empty.
    int GetMaxIndex() const;
    int GetSequenceCount() const { return GetMaxIndex() + 1; }
    CGameSequence* GetSequence(int index) const;
    int IndexOf(const CGameSequence* pSequence) const;
    // The sequence just below the current one, or none.
    CGameSequence* GetPrevSequence() const;
    // Whether a screen change is under way.
    bool IsChanging() const;

    // Switches to the sequence at the index, keeping the stack. Throws
    // std::invalid_argument when no sequence is there.
    void MoveTo(int index);
    // Switches to the sequence when it is on the stack, else puts it in
    // place of the current one.
    void MoveTo(CGameSequence* pSequence);
    void MoveToFirst();
    void MoveToLast();
    void MoveToPrev();
    void MoveToNext();
    // By num places, kept within the stack.
    void MoveBy(int num);
    // Switches to the sequence at the index and drops every sequence above
    // it. Throws std::invalid_argument when no sequence is there.
    void ReturnTo(int index, const CGameSequence* pFrom = nullptr);
    // The same for a sequence on the stack; one not on it replaces the
    // current sequence after those above are dropped. Returning to the
    // sequence that is current with nothing above it does nothing, so two
    // "back" triggers in one fade go back once.
    void ReturnTo(CGameSequence* pSequence);
    void ReturnToFirst();
    void ReturnToPrev();
    void ReturnBy(int num);
    // Puts the sequence in place of the current one, which is removed.
    void ReplaceWith(CGameSequence* pSequence, const CGameSequence* pFrom = nullptr);
    // Puts the sequence on top and switches to it.
    void Add(CGameSequence* pSequence);
    void Push(CGameSequence* pSequence, const CGameSequence* pFrom = nullptr);
    // Puts the sequence at the index (one above the top at most) and
    // switches to it; another index is ignored.
    void Insert(int index, CGameSequence* pSequence);
    // Puts a screen over the current one that goes back to it when done
    // (System Config opened from the menu). While it is on view, every
    // change but its own waits: those the screens below ask for (named by
    // a screen at or under the covered one, or by none). When the overlay
    // goes back, the first runs at once, in the same black screen, in place
    // of the covered screen's return; the others are asked again in turn,
    // each dropped if the screen naming it is no longer current by then.
    void PushOverlay(CGameSequence* pSequence);
    // A change of a screen under the overlay waits for it to go.
    bool HasWaitingChange() const { return !m_waiting.empty(); }
    int WaitingChangeCount() const { return static_cast<int>(m_waiting.size()); }
    // Whether the sequence is the one an overlay covers, from the moment
    // it is being covered (so a screen hidden under it knows why).
    bool IsCovered(const CGameSequence* pSequence) const;
    // While a screen is started on its way back from an overlay, so that
    // it can go on where it was rather than start its visit again. The
    // keyboard focus it had goes back to it once it has started.
    bool IsBackFromOverlay() const { return m_isBackFromOverlay; }
    // pFrom above names the sequence asking: its change is dropped when,
    // by the time the change runs, another sequence is current, so a delayed
    // step of a screen being left cannot take the player on from elsewhere.
    // Removes the top sequence; when it is current, returns to the one below.
    void Pop();
    // Removes every sequence at once.
    void Clear();

  signals:
    void NewSequenceSet();
    void SequenceChanged();

  private slots:
    void UpdateIndex(Marevane::MessageCode code);

  private:
    using Resolver = std::function<int()>;
    using Task = std::function<int()>;
    using Guard = std::function<bool()>;
    // A change asked for while an overlay is on view.
    struct WaitingChange {
        Task task;
        MessageCode code;
        bool isNamed;
        QPointer<const CGameSequence> from;
        Guard isWanted;
        QPointer<CGameSequence> created;
    };

    CSequenceManager();
    ~CSequenceManager() override;

    // The screen an overlay on view covers; none without one.
    CGameSequence* GetCoveredSequence() const;
    bool IsSequenceIndex(int index) const;
    int ClampIndex(int index) const;
    void RequestMove(const Resolver& target, bool isReturn, const char* error,
                     const CGameSequence* pFrom = nullptr);
    void RequestInsert(CGameSequence* pSequence, const Resolver& index, const CGameSequence* pFrom = nullptr);
    // Every change goes through here. Named by pFrom, it runs while pFrom
    // is current; unnamed, whenever `isWanted` (if any) agrees. While an
    // overlay is on view, either waits (see PushOverlay); a change named by
    // a screen left meanwhile is dropped with the sequence made for it.
    void Ask(const Task& task, MessageCode code, const CGameSequence* pFrom = nullptr,
             CGameSequence* pNew = nullptr, const Guard& isWanted = Guard());
    Guard GuardOf(const WaitingChange& change);
    // Whether the change may still run once the overlay has gone.
    bool IsStillAsked(const WaitingChange& change) const;
    void Drop(CGameSequence* pNew);
    // The first waiting change still asked for runs, answering the index
    // to show; the others are asked again.
    void RunWaiting(std::vector<WaitingChange> waiting, int& index);
    // The overlay or the screen it covers has gone another way.
    void ForgetOverlay();
    void Remove(CGameSequence* pSequence);
    void DeleteFrom(int index);

    // The steps run on the black screen; each answers the index to show.
    int MoveStep(int target, bool isReturn);
    int InsertStep(CGameSequence* pSequence, int index);
    int ReplaceStep(CGameSequence* pSequence);
    // The manager owns a sequence from the request on; until its change
    // runs, it is kept here.
    void Hand(CGameSequence* pSequence);

    QPointer<QWidget> m_container;
    QPointer<QStackedLayout> m_layout;
    CScreenFadeAnimation* m_fade;
    QPointer<CGameSequence> m_current;
    std::vector<QPointer<CGameSequence>> m_handed;
    QPointer<CGameSequence> m_overlay;
    QPointer<CGameSequence> m_covered;
    // Where the keys went on the covered screen.
    QPointer<QWidget> m_coveredFocus;
    std::vector<WaitingChange> m_waiting;
    bool m_isBackFromOverlay = false;
};

} // namespace Marevane
