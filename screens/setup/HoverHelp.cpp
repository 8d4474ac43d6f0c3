#include "screens/setup/HoverHelp.h"

#include "app/GameScene.h"
#include "app/GameView.h"
#include "gui/ScreenTiming.h"
#include "screens/setup/SetupSequence.h"

#include <QCoreApplication>
#include <QEvent>

namespace Marevane {

CHoverHelp::CHoverHelp(QObject* owner, std::function<void(const QString&)> show)
    : QObject(owner), m_show(std::move(show))
{
    m_rest.setSingleShot(true);
    connect(&m_rest, &QTimer::timeout, this, &CHoverHelp::ShowWaiting);
}

void CHoverHelp::SetPane(CGameScene* pMessageScene)
{
    m_pane = pMessageScene;
    QObject* port = pMessageScene != nullptr && pMessageScene->GetView() != nullptr
                        ? pMessageScene->GetView()->viewport()
                        : nullptr;
    if (port == m_watched) return;
    if (m_watched != nullptr) m_watched->removeEventFilter(this);
    m_watched = port;
    m_isOnPane = false;
    if (port != nullptr) port->installEventFilter(this);
}

void CHoverHelp::Offer(const QString& help)
{
    m_waiting = help;
    if (MessagePane::HidesLines(m_pane)) {
        // On its way to the pane, the pointer may pass over other rows.
        if (!m_isOnPane) Wait();
        return;
    }
    StopWaiting();
    m_show(help);
}

void CHoverHelp::Reset()
{
    StopWaiting();
    m_waiting.clear();
    m_isOnPane = false;
}

void CHoverHelp::Wait()
{
    m_rest.start(ScreenTiming::Scaled(ScreenTiming::HelpRest));
    // Every move of the pointer, over any view, means it has not rested yet.
    if (!m_isWatchingMoves && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
        m_isWatchingMoves = true;
    }
}

void CHoverHelp::StopWaiting()
{
    m_rest.stop();
    if (m_isWatchingMoves && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(this);
    m_isWatchingMoves = false;
}

void CHoverHelp::ShowWaiting()
{
    StopWaiting();
    if (m_isOnPane) return;
    m_show(m_waiting);
}

bool CHoverHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // The help read there stays.
            m_isOnPane = true;
            StopWaiting();
            return false;
        case QEvent::Leave:
            m_isOnPane = false;
            Offer(QString());
            return false;
        default:
            break;
        }
    }
    if (event->type() == QEvent::MouseMove && m_rest.isActive())
        m_rest.start(ScreenTiming::Scaled(ScreenTiming::HelpRest));
    return false;
}

} // namespace Marevane

#include "moc_HoverHelp.cpp"
