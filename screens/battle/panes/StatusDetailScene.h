// The status detail screen of a side or of one ship: the battle's caption
// bar with the think time of the side to move, the side's name, four buttons (previous,
// next, close and the statistics toggle) and the side's statistics or the
// ship's status and statistics.
#pragma once

#include "app/GameScene.h"
#include "model/Types.h"

#include <QGraphicsRectItem>
#include <QRect>

namespace Marevane {

class CPushButton;
class CShip;
class CShipStatusCollection;
class CStatsListCollection;
class CTextItem;
class CTimerBar;
class CTurnInfoBar;
class CTurnManager;
class CUnit;

class CStatusDetailScene : public CGameScene {
    Q_OBJECT
  public:
    explicit CStatusDetailScene(QObject* parent = nullptr);
    ~CStatusDetailScene() override;

    bool IsAllPlay() const { return m_isAllPlay; }
    const QRect& GetContentRect() const { return m_contentRect; }
    CPushButton* GetPrevButton() const { return m_prevButton; }
    CPushButton* GetNextButton() const { return m_nextButton; }
    CPushButton* GetCloseButton() const { return m_closeButton; }
    CPushButton* GetToggleButton() const { return m_toggleButton; }
    QGraphicsRectItem* GetButtonBar() const { return m_buttonBar; }
    CTextItem* GetNameItem() const { return m_nameItem; }
    CShipStatusCollection* GetShipStatusList() const { return m_shipStatusList; }
    CStatsListCollection* GetStatsList() const { return m_statsList; }
    CTurnInfoBar* GetCaptionBar() const { return m_captionBar; }
    CTimerBar* GetTimeBar() const { return m_timeBar; }

  signals:
    void MenuSelected(Marevane::MessageCode code);

  public slots:
    void SetTurnManager(const Marevane::CTurnManager* pTurnManager);
    void CreateItems(const Marevane::CUnit* pUnit);
    void CreateItems(const Marevane::CUnit* pUnit, const Marevane::CShip* pShip);
    void Clear();
    void SetControlEnabled(bool isEnabled);
    void AdjustViewPosition(const QSize& size) override;

  public:
    using CGameScene::AdjustViewPosition;

  protected:
    void RetranslateItems() override;

  private:
    void CreateHeader(bool isShip);
    void CreateNameLine(const CUnit* pUnit);
    void CreateButtonBar();
    CTextItem* CreateTextItem(const QString& text);
    QSize ViewSize() const;
    int ScrollBarWidth() const;
    void FitName();
    qreal ShownBottom() const;

    QRect m_contentRect;
    QGraphicsRectItem* m_buttonBar = nullptr;
    CTextItem* m_playerLabel = nullptr;
    CTextItem* m_nameItem = nullptr;
    CShipStatusCollection* m_shipStatusList = nullptr;
    CStatsListCollection* m_statsList = nullptr;
    CTurnInfoBar* m_captionBar = nullptr;
    CTimerBar* m_timeBar = nullptr;
    const CTurnManager* m_turnManager = nullptr;
    CPushButton* m_prevButton = nullptr;
    CPushButton* m_nextButton = nullptr;
    CPushButton* m_closeButton = nullptr;
    CPushButton* m_toggleButton = nullptr;
    bool m_isAllPlay = false;
    // What the page shows, for its making again in another language.
    const CUnit* m_shownUnit = nullptr;
    const CShip* m_shownShip = nullptr;
};

} // namespace Marevane
