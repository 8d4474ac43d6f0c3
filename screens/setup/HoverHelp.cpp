#include "screens/setup/HoverHelp.h"

#include "app/GameScene.h"
#include "app/GameView.h"
#include "gui/ScreenTiming.h"
#include "screens/setup/SetupSequence.h"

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
        if (!m_isOnPane) m_rest.start(ScreenTiming::Scaled(ScreenTiming::HelpRest));
        return;
    }
    m_rest.stop();
    m_show(help);
}

void CHoverHelp::Reset()
{
    m_rest.stop();
    m_waiting.clear();
    m_isOnPane = false;
}

void CHoverHelp::ShowWaiting()
{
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
            m_rest.stop();
            break;
        case QEvent::Leave:
            m_isOnPane = false;
            Offer(QString());
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Marevane

#include "moc_HoverHelp.cpp"
