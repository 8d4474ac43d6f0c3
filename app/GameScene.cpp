#include "app/GameScene.h"

#include "app/GameView.h"
#include "gui/SelectionList.h"
#include "model/texts/TextLanguage.h"

namespace Marevane {

CGameScene::CGameScene(QObject* parent)
    : QGraphicsScene(parent), m_languageGeneration(TextLanguage::Generation())
{
    static const int registered = qRegisterMetaType<Marevane::MessageCode>("Marevane::MessageCode");
    (void)registered;
}

CGameScene::CGameScene(const QRectF& rect, QObject* parent) : CGameScene(parent)
{
    setSceneRect(rect);
}

CGameScene::~CGameScene() = default;

CGameView* CGameScene::GetView() const
{
    return m_view;
}

void CGameScene::SetView(CGameView* pView)
{
    m_view = pView;
}

void CGameScene::FollowLanguage()
{
    // Every view of the scene tells it; the texts are made once.
    const unsigned generation = TextLanguage::Generation();
    if (generation == m_languageGeneration) return;
    m_languageGeneration = generation;
    // A question left open keeps its answers in the language of its asking.
    for (QGraphicsItem* item : items()) {
        auto* list = dynamic_cast<CSelectionListItem*>(item);
        if (list != nullptr && list->isVisible()) list->RefreshTexts();
    }
    RetranslateItems();
}

void CGameScene::RetranslateItems() {}

void CGameScene::AdjustViewPosition(const QSize&) {}

void CGameScene::AdjustViewPosition()
{
    if (CGameView* view = GetView()) AdjustViewPosition(view->size());
}

} // namespace Marevane

#include "moc_GameScene.cpp"
