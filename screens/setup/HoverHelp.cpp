#include "screens/setup/HoverHelp.h"

#include "app/GameScene.h"
#include "app/GameView.h"
#include "gui/ScreenTiming.h"
#include "screens/setup/SetupSequence.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace Marevane {

CHoverHelp::CHoverHelp(QObject* owner, std::function<void(const QString&)> show)
    : QObject(owner), m_show(std::move(show))
{
    m_rest.setSingleShot(true);
    connect(&m_rest, &QTimer::timeout, this, &CHoverHelp::ShowWaiting);
}

CHoverHelp::~CHoverHelp()
{
    Stop();
}

void CHoverHelp::Start(CGameScene* pMessageScene)
{
    Stop();
    m_pane = pMessageScene;
    m_view = pMessageScene != nullptr ? pMessageScene->GetView() : nullptr;
    m_isStarted = true;
    if (m_view == nullptr) return;
    // The view is entered and left as a whole; its viewport and its scroll
    // bars are where the pointer moves, scrolls and presses.
    for (QObject* part : {static_cast<QObject*>(m_view.data()), static_cast<QObject*>(m_view->viewport()),
                          static_cast<QObject*>(m_view->verticalScrollBar())}) {
        if (part == nullptr) continue;
        part->installEventFilter(this);
        m_watched.emplace_back(part);
    }
    m_isOnPane = m_view->underMouse();
}

void CHoverHelp::Stop()
{
    StopWaiting();
    Unwatch();
    m_waiting.clear();
    m_isOnPane = false;
    m_isStarted = false;
}

void CHoverHelp::Unwatch()
{
    for (const QPointer<QObject>& part : m_watched)
        if (part != nullptr) part->removeEventFilter(this);
    m_watched.clear();
    m_view = nullptr;
    m_pane = nullptr;
}

void CHoverHelp::Offer(const QString& help)
{
    if (!m_isStarted) return;
    m_waiting = help;
    if (MessagePane::HidesLines(m_pane)) {
        // On its way to the pane, the pointer may pass over other rows.
        if (!m_isOnPane) Wait();
        return;
    }
    StopWaiting();
    m_show(help);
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
    if (!m_isStarted || m_isOnPane) return;
    m_show(m_waiting);
}

bool CHoverHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_isStarted) return false;
    const bool isPane = std::find(m_watched.begin(), m_watched.end(), watched) != m_watched.end();
    if (isPane) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            // The help read there stays, whether the pointer is on the lines
            // or on the scroll bar beside them.
            m_isOnPane = true;
            StopWaiting();
            return false;
        case QEvent::Leave:
            // Only the view's own leave takes the pointer off the pane: from
            // the lines to the scroll bar it stays within the view.
            if (watched != m_view.data()) return false;
            m_isOnPane = false;
            Offer(QString());
            return false;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::MouseMove && m_rest.isActive())
        m_rest.start(ScreenTiming::Scaled(ScreenTiming::HelpRest));
    return false;
}

} // namespace Marevane

#include "moc_HoverHelp.cpp"
