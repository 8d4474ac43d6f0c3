/*
 * Keeps the address of the caller's side list and the own side, hands sides out by list position
 * or by unit id, and leaves item building and refreshing to subclasses through CreateItems and the
 * Update overloads. The view fixes the pane's width bounds and, on each later resize, makes the
 * scene as wide as the view.
 */
#include "app/SideScene.h"

#include "gui/Style.h"
#include "model/Unit.h"

#include <QResizeEvent>

namespace Marevane {

CSideScene::CSideScene(QObject* parent) : CGameScene(parent) {}

void CSideScene::SetUp(const QVector<CUnit*>* pPlayerList, CUnit* pMyUnit)
{
    m_playerList = pPlayerList;
    m_myUnit = pMyUnit;
    // Both pointers are stored before CreateItems so that a subclass building its items can
    // already read GetPlayerList and GetMyUnit.
    CreateItems();
}

void CSideScene::SetUp(const QVector<CUnit*>* pPlayerList)
{
    SetUp(pPlayerList, nullptr);
}

CUnit* CSideScene::GetPlayer(std::uint32_t index) const
{
    // With three sides, index 2 answers the third, index 3 falls through to null, and OwnUnitIndex
    // is never a list position, so it reaches the own side.
    if (m_playerList != nullptr && index < static_cast<std::uint32_t>(m_playerList->size()))
        return m_playerList->at(static_cast<int>(index));
    if (index == OwnUnitIndex) return m_myUnit;
    return nullptr;
}

CUnit* CSideScene::FindPlayer(std::uint32_t unitId) const
{
    if (m_playerList == nullptr) return nullptr;
    // Null entries are skipped, and with duplicate ids the earliest in the list wins.
    for (CUnit* unit : *m_playerList)
        if (unit != nullptr && unit->GetId() == unitId) return unit;
    return nullptr;
}

void CSideScene::SetPlayerList(const QVector<CUnit*>& pPlayerList)
{
    // Only the address is kept, and the items are not rebuilt here.
    m_playerList = &pPlayerList;
}

void CSideScene::SetMyUnit(CUnit* pMyUnit)
{
    m_myUnit = pMyUnit;
}

void CSideScene::SetSize(QSize size)
{
    setSceneRect(0, 0, size.width(), size.height());
}

void CSideScene::Update()
{
    Update(nullptr);
}

// --- CSideView ------------------------------------------------------------------

CSideView::CSideView(QGraphicsScene* pScene, QWidget* parent) : CGameView(pScene, parent)
{
    setFixedWidth(BaseWidth);
    setMinimumSize(BaseWidth, BaseHeight);
    setMaximumWidth(MaxWidth);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundBrush(QBrush(PanelColor));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(FrameStyleSheet() + ScrollBarStyleSheet() +
                  QStringLiteral("QFrame {\tborder-style: solid solid none solid;}"));
    // The scene starts at the base size, so it has a width before the first resize.
    if (pScene != nullptr) pScene->setSceneRect(0, 0, BaseWidth, BaseHeight);
}

void CSideView::Show()
{
    show();
}

void CSideView::Hide()
{
    hide();
}

void CSideView::resizeEvent(QResizeEvent* event)
{
    const QSize previous = event->oldSize();
    // The first resize reports an invalid old size, so the scene keeps its base rect until the
    // view has really changed size; only the width follows the view, never the height.
    if (previous.width() >= 1 && previous.height() >= 1 && scene() != nullptr) {
        const QRectF rect = scene()->sceneRect();
        scene()->setSceneRect(rect.x(), rect.y(), event->size().width(), rect.height());
        Update();
    }
    CGameView::resizeEvent(event);
}

} // namespace Marevane

#include "moc_SideScene.cpp"
