/*
 * Fills the help pane with up to two entries, for a panel and a ship, or with one text entry for a
 * command or a given message. Each entry is a text item, with or without a picture beside it, and
 * entries stack downward. Every Set overload ends in SetEntries or in the single-text Set. Both
 * first Clear the scene and then call AddEntry once per entry. Entries whose text follows the
 * language store in m_remake a call that rebuilds them, and RetranslateItems runs it. The view's
 * resize passes its new width to AdjustViewPosition, which widens the area and rewraps each text
 * to the room right of its picture.
 */
#include "screens/battle/panes/HelpScene.h"

#include "gui/Fonts.h"
#include "gui/HelpTexts.h"
#include "gui/ResourcePools.h"
#include "gui/Style.h"
#include "gui/TextItems.h"
#include "model/Panel.h"
#include "screens/battle/map/PanelIcon.h"
#include "screens/battle/map/ShipIcon.h"

#include <QGraphicsPixmapItem>
#include <QResizeEvent>

#include <algorithm>

namespace Marevane {

CHelpScene::CHelpScene(QObject* parent)
    : CGameScene(QRectF(0, 0, 300, 216), parent), m_area(QPoint(0, 0), QPoint(299, 215)), m_font(TextFont())
{
    m_font.setPixelSize(14);
}

int CHelpScene::TextWidth(std::size_t index) const
{
    const QGraphicsPixmapItem* picture = index < m_pictures.size() ? m_pictures[index] : nullptr;
    // The text starts right of its picture and keeps the left margin's
    // twice on its right, so no word touches the frame.
    const qreal pictureWidth = picture != nullptr ? picture->pixmap().width() : 0;
    // With a 300-wide area and a 32-pixel picture this gives 300 - 8 - 32 - 8 = 252. The result
    // never drops below 1, so a very narrow area still gives a positive text width.
    return std::max(1, static_cast<int>(m_area.width() - 8 - pictureWidth - 2 * LeftMargin));
}

void CHelpScene::AddEntry(const QPixmap& picture, const QString& text)
{
    // The first entry starts at 12. Each later one starts 16 pixels under the bottom of the text
    // before it, so a tall text pushes the next entry down.
    qreal y = 12;
    if (!m_texts.empty()) {
        const CTextItem* previous = m_texts.back();
        y = previous->y() + previous->boundingRect().height() + 16;
    }
    QGraphicsPixmapItem* pictureItem = nullptr;
    if (!picture.isNull()) {
        pictureItem = addPixmap(picture);
        // The picture sits at the left margin, 4 below the text's top. The text then starts at
        // picture width + 8, which leaves 4 pixels between them.
        pictureItem->setPos(LeftMargin, y + 4);
    }
    auto* item = new CTextItem(text);
    item->setFont(m_font);
    item->setDefaultTextColor(TextColor);
    item->SetDocumentMargin(0);
    item->setPos(pictureItem != nullptr ? picture.width() + 8 : 8, y);
    addItem(item);
    // Both vectors grow together, so one index names a text and its picture, which is null when
    // there is none. The width is set only after both pushes, because TextWidth looks up the
    // picture by that index.
    m_texts.push_back(item);
    m_pictures.push_back(pictureItem);
    item->setTextWidth(TextWidth(m_texts.size() - 1));
}

void CHelpScene::SetEntries(int panelType, const QPixmap& shipPicture, ShipType shipType)
{
    Clear();
    // A negative type or PanelBoundary adds no panel entry, so a ship may be the only entry, or
    // the pane may stay empty.
    if (panelType >= 0 && panelType != PanelBoundary) {
        const auto type = static_cast<PanelType>(panelType);
        AddEntry(CPanelResourcePool::GetInstance().Get(type), CPanelHelp::GetInstance().Get(type));
    }
    if (shipType != ShipTypeNone) AddEntry(shipPicture, CShipHelp::GetInstance().Get(shipType));
    // This is set last because Clear above resets it. The lambda holds copies of the arguments, so
    // retranslation rebuilds the same entries from the new language's help.
    m_remake = [this, panelType, shipPicture, shipType] { SetEntries(panelType, shipPicture, shipType); };
}

void CHelpScene::Set(const CPanelIcon* pPanelIcon, const CShipIcon* pShipIcon)
{
    int panelType = -1;
    if (pPanelIcon != nullptr) {
        const CPanel* panel = pPanelIcon->GetPanel();
        const bool isShown = pPanelIcon->IsKnown() || pPanelIcon->IsAlwaysShown();
        // An icon that is neither known nor always shown, or one with no panel, still gives an
        // entry of PanelUnknown rather than none.
        panelType = static_cast<int>(isShown && panel != nullptr ? panel->GetType() : PanelUnknown);
    }
    QPixmap shipPicture;
    ShipType shipType = ShipTypeNone;
    if (pShipIcon != nullptr) {
        shipPicture = pShipIcon->GetPixmap();
        shipType = static_cast<ShipType>(pShipIcon->GetShipType());
    }
    SetEntries(panelType, shipPicture, shipType);
}

void CHelpScene::Set(const CPanelIcon* pPanelIcon)
{
    Set(pPanelIcon, nullptr);
}

void CHelpScene::Set()
{
    Set(static_cast<const CPanelIcon*>(nullptr), nullptr);
}

void CHelpScene::Set(const CShipIcon* pShipIcon)
{
    Set(nullptr, pShipIcon);
}

void CHelpScene::Set(CommandCode command, QString subMessage)
{
    // CommandNone shows the sub message as plain text, with no rebuild on retranslation, or
    // empties the pane when the sub message is empty.
    if (command == CommandNone) {
        if (subMessage.isEmpty())
            Clear();
        else
            Set(subMessage);
        return;
    }
    Set(CCommandHelp::GetInstance().Get(command));
    // This is assigned after Set, whose Clear drops any earlier rebuild.
    m_remake = [this, command] { Set(command, QString()); };
}

void CHelpScene::Set(QString message)
{
    Clear();
    AddEntry(QPixmap(), message);
}

void CHelpScene::Clear()
{
    m_remake = nullptr;
    m_texts.clear();
    m_pictures.clear();
    clear();
}

void CHelpScene::RetranslateItems()
{
    // A copy: showing again replaces the one that runs.
    if (const std::function<void()> remake = m_remake) remake();
}

void CHelpScene::AdjustViewPosition(const QSize& size)
{
    if (size.width() < 1) return;
    // The area's width becomes the view's width. A 400-wide view sets right to 399 and the scene
    // rect to 399 by 215, and a text beside a 32-pixel picture rewraps to 400 - 8 - 32 - 8 = 352.
    m_area.setRight(m_area.left() + size.width() - 1);
    setSceneRect(0, 0, m_area.right() - m_area.left(), m_area.bottom() - m_area.top());
    for (std::size_t i = 0; i < m_texts.size(); ++i) m_texts[i]->setTextWidth(TextWidth(i));
    update();
}

// --- CHelpView ------------------------------------------------------------------

CHelpView::CHelpView(QGraphicsScene* pScene, QWidget* parent) : CGameView(pScene, parent)
{
    setMinimumSize(304, 220);
    setMaximumWidth(454);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundBrush(QBrush(DeepPanelColor));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(FrameStyleSheet());
    SetBackground(QStringLiteral(":/Resources/HelpLabel.png"));
}

void CHelpView::Show()
{
    show();
}

void CHelpView::Hide()
{
    hide();
}

void CHelpView::resizeEvent(QResizeEvent* event)
{
    const QSize size = event->size();
    // Sizes without area are not passed on, and a scene that is not a CHelpScene gets no
    // adjustment.
    if (size.width() > 0 && size.height() > 0)
        if (auto* help = qobject_cast<CHelpScene*>(scene())) help->AdjustViewPosition(size);
    CGameView::resizeEvent(event);
}

} // namespace Marevane

#include "moc_HelpScene.cpp"
