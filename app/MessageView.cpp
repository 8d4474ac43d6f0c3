/*
 * Sets a message-pane view from its scene's size, left and top aligned, with no horizontal scroll
 * bar, the panel colour and the message label. It tells the scene each vertical scroll position,
 * and the new size on each resize.
 */
#include "app/MessageView.h"

#include "gui/Style.h"

#include <QResizeEvent>
#include <QScrollBar>

namespace Marevane {

CMessageView::CMessageView(QGraphicsScene* pScene, QWidget* parent) : CGameView(pScene, parent)
{
    SizeToScene();
    // The message scene keeps its page control at the bottom of what is seen.
    if (pScene != nullptr && pScene->metaObject()->indexOfSlot("AdjustControlHeight(int)") >= 0) {
        connect(verticalScrollBar(), SIGNAL(valueChanged(int)), pScene, SLOT(AdjustControlHeight(int)));
    }
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundBrush(QBrush(PanelColor));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(StyleSheet());
    SetBackground(QStringLiteral(":/Resources/MessageLabel.png"));
}

QString CMessageView::StyleSheet()
{
    return FrameStyleSheet() + ScrollBarStyleSheet() +
           QStringLiteral("QFrame {\tborder-style: solid none none none;}");
}

void CMessageView::resizeEvent(QResizeEvent* event)
{
    // The scene gets the new size before the base view handles the resize.
    AdjustSceneTo(event->size());
    CGameView::resizeEvent(event);
}

} // namespace Marevane

#include "moc_MessageView.cpp"
