/*
 * Builds and lays out the status detail page of a side or of one ship as graphics items in one
 * scene. Each CreateItems call first runs Clear, which deletes every item and makes four fresh
 * buttons. It then adds the header, the name line, the button bar and the lists from top to
 * bottom, placing each below what is already in the scene. The buttons report choices only through
 * MenuSelected. AdjustViewPosition refits widths and positions when the view changes size, and
 * RetranslateItems rebuilds the page from the remembered unit and ship.
 */
#include "screens/battle/panes/StatusDetailScene.h"

#include "app/GameView.h"
#include "gui/Fonts.h"
#include "gui/ScreenTiming.h"
#include "gui/Style.h"
#include "gui/TextItems.h"
#include "gui/Widgets.h"
#include "model/ScreenCodes.h"
#include "model/Ship.h"
#include "model/TurnManager.h"
#include "model/Unit.h"
#include "model/texts/StatisticsTexts.h"
#include "screens/battle/map/TimerBar.h"
#include "screens/battle/panes/StatusLists.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsSimpleTextItem>
#include <QScrollBar>

#include <algorithm>

namespace Marevane {

namespace {

// Default scene size: it is used when no view is attached and it sets the first content rectangle.
constexpr int SceneWidth = 416;
constexpr int SceneHeight = 600;

} // namespace

// --- CStatusDetailScene -------------------------------------------------------

CStatusDetailScene::CStatusDetailScene(QObject* parent)
    : CGameScene(QRectF(0, 0, SceneWidth, SceneHeight), parent),
      m_contentRect(QPoint(0, 0), QPoint(SceneWidth - 1, SceneHeight - 1))
{
}

// Deletes only buttons that were never embedded in a proxy, because a proxy owns the widget set on
// it and the scene deletes its items on destruction.
CStatusDetailScene::~CStatusDetailScene()
{
    for (CPushButton* button : {m_prevButton, m_nextButton, m_closeButton, m_toggleButton})
        if (button != nullptr && button->graphicsProxyWidget() == nullptr) delete button;
}

// Only stored here; CreateHeader reads it on the next build.
void CStatusDetailScene::SetTurnManager(const CTurnManager* pTurnManager)
{
    m_turnManager = pTurnManager;
}

// Every text item gets the same colour and font and a zero document margin, so positions computed
// from boundingRect match the drawn text. A z value of 100 draws the text above items left at the
// default z of zero.
CTextItem* CStatusDetailScene::CreateTextItem(const QString& text)
{
    auto* item = new CTextItem(text);
    item->setDefaultTextColor(TextColor);
    item->setFont(TextFont());
    item->setZValue(100);
    item->SetDocumentMargin(0);
    return item;
}

// Falls back to the default scene size when no view shows the scene, so the layout still has a
// width to work with.
QSize CStatusDetailScene::ViewSize() const
{
    if (CGameView* view = GetView()) return view->viewport()->size();
    return QSize(SceneWidth, SceneHeight);
}

// Returns zero when there is no view or the bar is hidden, so the content keeps room only for a
// scroll bar that actually takes space.
int CStatusDetailScene::ScrollBarWidth() const
{
    CGameView* view = GetView();
    return view != nullptr && view->verticalScrollBar()->isVisible() ? view->verticalScrollBar()->width() : 0;
}

void CStatusDetailScene::Clear()
{
    // Buttons not yet placed belong to no item.
    for (CPushButton* button : {m_prevButton, m_nextButton, m_closeButton, m_toggleButton})
        if (button != nullptr && button->graphicsProxyWidget() == nullptr) delete button;
    // clear() deletes every item, including the proxies and the buttons inside them, so the loop
    // above has to run first, while graphicsProxyWidget can still be asked.
    clear();

    // The label names the other record: while all-play statistics are shown it reads "Current
    // Stats".
    m_toggleButton =
        new CPushButton(m_isAllPlay ? tr("Current Stats") : tr("All Play Stats"), Sound::SeDefaultSelected);
    m_closeButton = new CPushButton(tr("Close"), Sound::SeDefaultCanceled);
    m_nextButton = new CPushButton(QStringLiteral(">"), Sound::SeDefaultSelected);
    m_prevButton = new CPushButton(QStringLiteral("<"), Sound::SeDefaultSelected);
    for (CPushButton* button : {m_toggleButton, m_closeButton, m_nextButton, m_prevButton}) button->SetUp();
    // Ctrl+comma and Ctrl+period step backward and forward like the arrow buttons.
    m_prevButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_nextButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));

    connect(m_prevButton, &QPushButton::clicked, this, [this] { emit MenuSelected(ScreenCode::Backward); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { emit MenuSelected(ScreenCode::Forward); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { emit MenuSelected(ScreenCode::Back); });
    // The toggle flips the record kind first and then emits the same Backward code as the previous
    // button, so whoever handles the code reads the new value through IsAllPlay.
    connect(m_toggleButton, &QPushButton::clicked, this, [this] {
        m_isAllPlay = !m_isAllPlay;
        emit MenuSelected(ScreenCode::Backward);
    });

    // These pointed at items that clear() deleted; the Create methods set each one again.
    m_shownUnit = nullptr;
    m_shownShip = nullptr;
    m_buttonBar = nullptr;
    m_playerLabel = nullptr;
    m_nameItem = nullptr;
    m_shipStatusList = nullptr;
    m_statsList = nullptr;
    m_captionBar = nullptr;
    m_timeBar = nullptr;
}

void CStatusDetailScene::CreateHeader(bool isShip)
{
    const QSize view = ViewSize();
    // The bar only reads the turn manager.
    m_captionBar = new CTurnInfoBar(const_cast<CTurnManager*>(m_turnManager));
    // The caption bar spans the view's width, not the default scene width.
    m_captionBar->SetWidth(view.width());
    // While a turn runs (and its timers were not stopped) the bar keeps to the clock.
    if (m_turnManager == nullptr || !m_turnManager->IsTurnRunning())
        m_captionBar->Show(isShip ? tr("Ship Status") : tr("Player Status"));
    // The timer bar is a child of the caption bar, so it moves with it; it follows the current
    // unit's timer only when there is a current unit.
    m_timeBar = new CTimerBar(m_captionBar);
    const CUnit* unit = m_turnManager != nullptr ? m_turnManager->GetCurrentUnit() : nullptr;
    if (unit != nullptr) m_timeBar->SetTimer(&unit->GetTimer());
    m_timeBar->AdjustPosition();
    addItem(m_captionBar);
    QGraphicsPixmapItem* label = addPixmap(QPixmap(QStringLiteral(":/Resources/StatusDetailLabel.png")));
    label->setPos(0, CTurnInfoBar::Height);
    // The content starts below the label picture.
    const int top =
        std::max(CTurnInfoBar::Height + 17, static_cast<int>(label->y()) + label->pixmap().height() + 4);
    // The label sits at Height, so top is Height plus the larger of 17 and the picture height plus
    // 4. The right edge leaves the scroll bar's width: for example, a 416-pixel viewport with a
    // 16-pixel bar gives a right edge of 399.
    m_contentRect = QRect(QPoint(8, top), QPoint(view.width() - ScrollBarWidth() - 1, view.height() - 5));
}

void CStatusDetailScene::CreateNameLine(const CUnit* pUnit)
{
    m_playerLabel = CreateTextItem(tr("Player: "));
    m_playerLabel->setFont(NameTextFont());
    m_playerLabel->setPos(8, m_contentRect.top());
    addItem(m_playerLabel);
    // A null unit leaves the name empty.
    m_nameItem = CreateTextItem(pUnit != nullptr ? GetPlayerName(*pUnit) : QString());
    m_nameItem->setFont(NameTextFont());
    // The name is a child of the label and starts where the label text ends, so moving the label
    // moves both; FitName limits its width later.
    m_nameItem->setParentItem(m_playerLabel);
    m_nameItem->setPos(m_playerLabel->boundingRect().width(), 0);
}

void CStatusDetailScene::CreateButtonBar()
{
    m_buttonBar = new QGraphicsRectItem;
    m_buttonBar->setPen(Qt::NoPen);
    addItem(m_buttonBar);
    // Embedding hands each button to a proxy that is a child of the bar item, so clear() removes
    // them together.
    auto embed = [this](CPushButton* button, int minimumWidth) {
        button->setMinimumWidth(minimumWidth);
        auto* proxy = new QGraphicsProxyWidget(m_buttonBar);
        proxy->setWidget(button);
        return proxy;
    };
    // The arrow buttons get 1.5 times their hinted width; for example, a 40-pixel hint gives a
    // minimum of 60.
    QGraphicsProxyWidget* prev = embed(m_prevButton, m_prevButton->sizeHint().width() * 3 / 2);
    prev->setPos(0, 0);
    QGraphicsProxyWidget* next = embed(m_nextButton, m_nextButton->sizeHint().width() * 3 / 2);
    next->setPos(prev->x() + prev->size().width() + 8, 0);
    QGraphicsProxyWidget* close = embed(m_closeButton, 3 * (m_closeButton->sizeHint().width() / 2));
    close->setPos(next->x() + next->size().width() + 8, 0);
    // The toggle gets four thirds of its hint, with the division done first. It sits on a second
    // row, 4 pixels below the close button, with its right edge lined up with the close button's
    // right edge.
    QGraphicsProxyWidget* toggle = embed(m_toggleButton, m_toggleButton->sizeHint().width() / 3 * 4);
    toggle->setPos(close->x() + close->size().width() - toggle->size().width(),
                   close->y() + close->size().height() + 4);
    // The bar's rect is the union of its children, so its width can be used to right-align it.
    m_buttonBar->setRect(m_buttonBar->childrenBoundingRect());
    // Right-aligned in the content and level with the top of the name line.
    m_buttonBar->setPos(m_contentRect.width() - m_buttonBar->rect().width(),
                        m_playerLabel != nullptr ? m_playerLabel->y() : m_contentRect.top());
}

void CStatusDetailScene::FitName()
{
    if (m_nameItem == nullptr || m_buttonBar == nullptr || m_playerLabel == nullptr) return;
    // The name gets the content width left after the bar, the label and 8 pixels: for example, 400
    // - 180 - 60 - 8 = 152. The value is held at least at 1 because a negative text width would
    // turn wrapping off in Qt.
    const qreal width =
        m_contentRect.width() - m_buttonBar->rect().width() - m_playerLabel->boundingRect().width() - 8;
    m_nameItem->setTextWidth(std::max<qreal>(width, 1));
}

// The bottom of everything placed so far, caption bar included; the next list starts there.
qreal CStatusDetailScene::ShownBottom() const
{
    return itemsBoundingRect().bottom();
}

void CStatusDetailScene::CreateItems(const CUnit* pUnit)
{
    Clear();
    m_shownUnit = pUnit;
    CreateHeader(false);
    CreateNameLine(pUnit);
    CreateButtonBar();
    // A side's page comes first, so the previous button is disabled; the next button keeps the
    // enabled state it was made with.
    m_prevButton->setEnabled(false);
    FitName();

    m_statsList = new CStatsListCollection(QRectF(m_contentRect));
    m_statsList->SetUnitStatistics(pUnit, m_isAllPlay);
    m_statsList->setPos(m_contentRect.left(), ShownBottom());
    addItem(m_statsList);
    // The content bottom grows to the end of the list, and the scene height adds 8 pixels below
    // it.
    m_contentRect.setBottom(static_cast<int>(m_statsList->y() + m_statsList->rect().height()));
    setSceneRect(0, 0, m_contentRect.width(), m_contentRect.bottom() + 8);
}

void CStatusDetailScene::CreateItems(const CUnit* pUnit, const CShip* pShip)
{
    Clear();
    m_shownUnit = pUnit;
    m_shownShip = pShip;
    CreateHeader(true);
    CreateNameLine(pUnit);
    CreateButtonBar();
    // Next is enabled only when the unit has a ship with the following id: for ship id 2, only if
    // ship 3 exists.
    const bool hasNext = pUnit != nullptr && pShip != nullptr && pUnit->HasShip(pShip->GetShipId() + 1);
    m_nextButton->setEnabled(hasNext);
    // SetShipStatistics takes no record kind, so the toggle is hidden on a ship's page.
    m_toggleButton->hide();
    FitName();

    m_shipStatusList = new CShipStatusCollection(QRectF(m_contentRect));
    m_shipStatusList->SetShip(pShip);
    // The ship list starts 30 pixels above the bottom of the items placed so far.
    m_shipStatusList->setPos(m_contentRect.left(), ShownBottom() - 30);
    addItem(m_shipStatusList);

    m_statsList = new CStatsListCollection(QRectF(m_contentRect));
    m_statsList->SetShipStatistics(pShip);
    // The statistics start 16 pixels below the ship list, the same gap that AdjustViewPosition
    // keeps.
    m_statsList->setPos(m_contentRect.left(), m_shipStatusList->y() + m_shipStatusList->rect().height() + 16);
    addItem(m_statsList);
    m_contentRect.setBottom(static_cast<int>(m_statsList->y() + m_statsList->rect().height()));
    setSceneRect(0, 0, m_contentRect.width(), m_contentRect.bottom());
}

void CStatusDetailScene::RetranslateItems()
{
    // A page not in sight is made anew when it is next shown; the side and
    // ship it showed last may be gone by then.
    CGameView* view = GetView();
    if (view == nullptr || !view->isVisible() || m_buttonBar == nullptr) return;
    // Both states are read before the rebuild, because CreateItems makes new buttons with their
    // default states.
    const bool isEnabled = m_buttonBar->isEnabled();
    const bool hasNext = m_nextButton->isEnabled();
    if (m_shownShip != nullptr) {
        CreateItems(m_shownUnit, m_shownShip);
    } else {
        CreateItems(m_shownUnit);
        // The side's page sets no rule for the next button, so its earlier state is restored; the
        // ship's page works its state out again.
        m_nextButton->setEnabled(hasNext);
    }
    SetControlEnabled(isEnabled);
    // The rebuilt items are refitted to the current viewport.
    AdjustViewPosition(view->viewport()->size());
}

void CStatusDetailScene::SetControlEnabled(bool isEnabled)
{
    if (m_buttonBar != nullptr) m_buttonBar->setEnabled(isEnabled);
    // Blocking the scene's signals also silences MenuSelected from the button lambdas while the
    // controls are disabled.
    blockSignals(!isEnabled);
}

void CStatusDetailScene::AdjustViewPosition(const QSize& size)
{
    // A size of zero width or less, as before the view is laid out, changes nothing.
    if (size.width() <= 0) return;
    if (m_captionBar != nullptr) m_captionBar->SetWidth(size.width());
    if (m_timeBar != nullptr) m_timeBar->AdjustPosition();
    m_contentRect.setRight(size.width() - ScrollBarWidth() - 1);
    // The scene height is the content bottom plus 9.
    setSceneRect(0, 0, m_contentRect.width(), m_contentRect.bottom() + 9);
    if (m_buttonBar != nullptr) m_buttonBar->setX(m_contentRect.width() - m_buttonBar->rect().width());
    FitName();
    // Both lists are refitted to the content size after its right edge moves.
    const QSize content(m_contentRect.width(), m_contentRect.height());
    if (m_shipStatusList != nullptr) {
        if (m_playerLabel != nullptr)
            m_shipStatusList->setY(m_playerLabel->y() + m_playerLabel->boundingRect().height());
        m_shipStatusList->AdjustPosition(content);
        if (m_statsList != nullptr)
            m_statsList->setY(m_shipStatusList->y() + m_shipStatusList->rect().height() + 16);
    }
    if (m_statsList != nullptr) m_statsList->AdjustPosition(content);
    update();
}

} // namespace Marevane

#include "moc_StatusDetailScene.cpp"
