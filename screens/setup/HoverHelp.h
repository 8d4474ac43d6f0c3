// The help of the row under the pointer, shown in the message pane. A help
// too long for the pane stays while the pointer travels from its row to the
// pane, where it can be scrolled: another help takes its place only once the
// pointer has rested a moment (on another row, or off every row), and never
// while the pointer is on the pane.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

namespace Marevane {

class CGameScene;

class CHoverHelp : public QObject {
    Q_OBJECT
  public:
    // `show` puts a help into the pane; an empty one is the screen's
    // words for no row.
    CHoverHelp(QObject* owner, std::function<void(const QString&)> show);

    // The message pane the helps go into; its view is watched for the pointer.
    void SetPane(CGameScene* pMessageScene);
    // A help that stands waiting for the pointer to rest.
    bool IsWaiting() const { return m_rest.isActive(); }
    // How long the pointer has still to rest before it is shown, in ms.
    int GetRestLeft() const { return m_rest.remainingTime(); }

  public slots:
    // The help of the row the pointer came onto; empty when it left one.
    void Offer(const QString& help);
    // The screen is left or starts again: nothing waits.
    void Reset();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The waiting help is shown once the pointer has rested a moment.
    void Wait();
    void StopWaiting();
    void ShowWaiting();

    std::function<void(const QString&)> m_show;
    QPointer<CGameScene> m_pane;
    QPointer<QObject> m_watched;
    QTimer m_rest;
    QString m_waiting;
    bool m_isOnPane = false;
    bool m_isWatchingMoves = false;
};

} // namespace Marevane
