// The help of the row under the pointer, shown in the message pane. A help
// too long for the pane stays while the pointer travels from its row to the
// pane, where it can be scrolled: another help takes its place only once the
// pointer has rested a moment (on another row, or off every row), and never
// while the pointer is on the pane, its scroll bar included.
//
// It acts only between Start and Stop: its screen starts it when shown and
// stops it when left or covered, so nothing of it reaches the pane, which
// the screens share, once another screen has it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class QGraphicsView;

namespace Marevane {

class CGameScene;

class CHoverHelp : public QObject {
    Q_OBJECT
  public:
    // `show` puts a help into the pane; an empty one is the screen's
    // words for no row.
    CHoverHelp(QObject* owner, std::function<void(const QString&)> show);
    ~CHoverHelp() override;

    // Takes helps for the pane from now on, watching its view for the pointer.
    void Start(CGameScene* pMessageScene);
    // Takes none until started again: the pane and the pointer are no
    // longer watched, and a waiting help is dropped.
    void Stop();
    bool IsStarted() const { return m_isStarted; }
    // A help that stands waiting for the pointer to rest.
    bool IsWaiting() const { return m_rest.isActive(); }
    // How long the pointer has still to rest before it is shown, in ms.
    int GetRestLeft() const { return m_rest.remainingTime(); }
    // Whether the pointer is taken to be on the pane.
    bool IsOnPane() const { return m_isOnPane; }

  public slots:
    // The help of the row the pointer came onto; empty when it left one.
    void Offer(const QString& help);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The waiting help is shown once the pointer has rested a moment.
    void Wait();
    void StopWaiting();
    void ShowWaiting();
    void Unwatch();

    std::function<void(const QString&)> m_show;
    QPointer<CGameScene> m_pane;
    // The pane's view: the pointer is on the pane while it is within it.
    QPointer<QGraphicsView> m_view;
    // The view and the parts of it the pointer moves, scrolls or presses on.
    std::vector<QPointer<QObject>> m_watched;
    QTimer m_rest;
    QString m_waiting;
    bool m_isStarted = false;
    bool m_isOnPane = false;
    bool m_isWatchingMoves = false;
};

} // namespace Marevane
