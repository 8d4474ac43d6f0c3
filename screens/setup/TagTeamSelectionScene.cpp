/*
 * Builds and runs the tag team choice screen. CreateItems throws away the old rows and local line,
 * then rebuilds the title, a transparent block holding the player, host and command texts and the
 * random button, and one connection row for every other unit, stacked under the block. A pick from
 * a row or from the random button first disables every control. On a server it then emits the
 * chosen host id at once; on a client it encodes an EntryMessage and sends it, emitting
 * ItemSelected(0) on success, or Canceled after closing the connection. The notification bar is
 * made once and reused, and PlaceBar keeps it clear of the content. The unit factory, game edit
 * and client setters must be called before CreateItems and the choosing slots for rows to appear
 * and choices to be sent.
 */
#include "screens/setup/TagTeamSelectionScene.h"

#include "gui/Popups.h"
#include "gui/ScreenTiming.h"
#include "gui/Style.h"
#include "gui/TextItems.h"
#include "gui/Widgets.h"
#include "model/GameEdit.h"
#include "model/NetCodes.h"
#include "model/ScreenCodes.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "model/texts/NameTables.h"
#include "model/texts/StatisticsTexts.h"
#include "net/PacketConverter.h"
#include "net/SocketTcpClient.h"
#include "net/TcpClient.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QScrollBar>

#include <algorithm>
#include <exception>

namespace Marevane {

namespace {

// The scene is never shorter than this: it is the starting height, and the floor used by
// AdjustViewPosition and by CreateItems when there is no view.
constexpr int MinimumHeight = 380;
constexpr int SceneMargin = 8;
constexpr int TextGap = 12;
// Between the lines of rows, and under the local line.
constexpr int TeamRowGap = 16;

// The raw OriginFlag is cast to HostType, so the name table alone decides the text shown for any
// value.
QString HostName(std::uint32_t host)
{
    return CGUIHostTypeNames::GetInstance().Get(static_cast<HostType>(host));
}

QString CommandModeName(std::uint32_t type)
{
    return CGUICommandModeNames::GetInstance().Get(static_cast<UnitType>(type));
}

// The new text is a child of `parent`, so deleting the block in CreateItems deletes it too.
CSimpleTextItem* AddText(const QString& text, QGraphicsItem* parent, qreal x, qreal y)
{
    auto* item = new CSimpleTextItem(text, parent);
    item->setPos(x, y);
    return item;
}

// The x for the next sibling on the same line; for example, an item at x 8 that is 100 wide, with
// gap 12, gives 120. It uses the parent-local x, so it only suits items that share a parent.
qreal RightOf(const QGraphicsItem* item, int gap)
{
    return item->x() + item->boundingRect().width() + gap;
}

} // namespace

// --- scene ----------------------------------------------------------------

CTagTeamSelectionScene::CTagTeamSelectionScene(QObject* parent)
    : CGameScene(QRectF(0, 0, 720, MinimumHeight), parent)
{
    setObjectName(QStringLiteral("TagTeamSelection"));
}

// The random button wins while it is enabled. Otherwise the first selectable row's button is used,
// and nullptr is returned when SetSelectable(false) has left nothing to choose.
QWidget* CTagTeamSelectionScene::GetFirstFocus() const
{
    if (m_randomButton != nullptr && m_randomButton->isEnabled()) return m_randomButton;
    for (CConnectionListItem* row : m_rows) {
        if (row->IsSelectable()) return row->GetSelectButton();
    }
    return nullptr;
}

// The button and every row are switched together, including audience rows that never got a
// selecting callback.
void CTagTeamSelectionScene::SetSelectable(bool isSelectable)
{
    if (m_randomButton != nullptr) m_randomButton->setEnabled(isSelectable);
    for (CConnectionListItem* row : m_rows) row->SetSelectable(isSelectable);
}

// Emptying m_rows after the deletes leaves no pointer to a freed row, so GetFirstFocus and
// SetTabOrder can run at any time afterwards.
void CTagTeamSelectionScene::Clear()
{
    for (CConnectionListItem* row : m_rows) {
        removeItem(row);
        delete row;
    }
    m_rows.clear();
}

// Deleting the block also deletes its texts and the proxy that holds the random button, so
// m_randomButton is nulled before anything can use it. The title is replaced in the same way,
// while the bar outlives visits.
void CTagTeamSelectionScene::CreateItems()
{
    Clear();
    delete m_block;
    m_block = nullptr;
    m_randomButton = nullptr;
    delete m_title;
    m_title = addPixmap(QPixmap(QStringLiteral(":/Resources/TagTeamSelectionLabel.png")));
    m_title->setPos(8, 16);

    // Without a factory or local unit the profile is default-constructed, and the line shows
    // whatever names that profile maps to.
    const CUnit* local = m_unitFactory != nullptr ? m_unitFactory->GetLocalUnit() : nullptr;
    const UnitProfile profile = local != nullptr ? local->GetProfile() : UnitProfile();
    m_block = new QGraphicsRectItem;
    m_block->setPen(QPen(TransparentColor));
    m_block->setBrush(QBrush(TransparentColor));
    addItem(m_block);
    CSimpleTextItem* player = AddText(tr("Player: ") + GetProfileName(profile), m_block, 8, 4);
    CSimpleTextItem* host =
        AddText(tr("Host: ") + HostName(profile.OriginFlag), m_block, RightOf(player, TextGap), 4);
    CSimpleTextItem* mode =
        AddText(tr("Command: ") + CommandModeName(profile.Type), m_block, RightOf(host, TextGap), 4);
    // The button is made without a parent; setWidget gives it to a proxy parented to the block, so
    // it goes with the block.
    m_randomButton = new CPushButton(tr("Select at Random"), Sound::SeNextStep);
    m_randomButton->SetUp();
    auto* buttonItem = new QGraphicsProxyWidget(m_block);
    buttonItem->setWidget(m_randomButton);
    buttonItem->setPos(RightOf(mode, 4), 6);
    // The 1x1 union keeps the block's rect non-empty even if its children have no extent.
    m_block->setRect(m_block->childrenBoundingRect().united(QRectF(0, 0, 1, 1)));
    // The block sits SceneMargin below the title's bottom, and ArrangeRows measures down from the
    // block.
    m_block->setPos(SceneMargin, m_title->y() + m_title->boundingRect().height() + SceneMargin);
    connect(m_randomButton, &QPushButton::clicked, this, &CTagTeamSelectionScene::ChooseAtRandom);

    if (m_bar == nullptr) {
        m_bar = new CNotificationBar;
        addItem(m_bar);
    }
    // A message of the last visit does not carry over.
    m_bar->Hide();

    // The local unit and null entries get no row; audience units get a row but no callback, in
    // AddRow.
    if (m_unitFactory != nullptr) {
        for (const CUnit* unit : m_unitFactory->GetUnits()) {
            if (unit != nullptr && unit != local) AddRow(*unit);
        }
    }
    ArrangeRows();
    // When the local side is an audience, or is missing, nothing on the screen can be chosen.
    SetSelectable(local != nullptr && local->GetUnitType() != UnitWatching);
    SetTabOrder();

    // With a view, AdjustViewPosition sizes the scene and places the bar.
    if (CGameView* view = GetView()) {
        AdjustViewPosition(view->size());
    } else {
        // Without a view the scene keeps its width and grows to its items.
        setSceneRect(0, 0, sceneRect().width(),
                     std::max<qreal>(itemsBoundingRect().bottom() + SceneMargin, MinimumHeight));
        // The bar takes two thirds of the scene width; for example, 720 gives 480.
        m_bar->SetWidth(static_cast<int>(sceneRect().width()) * 2 / 3);
    }
}

// The callback captures the raw row pointer, which stays valid while the row is in m_rows, that is
// until Clear deletes it.
void CTagTeamSelectionScene::AddRow(const CUnit& unit)
{
    auto* row = new CConnectionListItem(m_gameEdit, &unit);
    addItem(row);
    m_rows.push_back(row);
    // An audience takes no part in a team.
    if (unit.GetUnitType() != UnitWatching) row->SetCallbackOnSelecting([this, row] { ChooseRow(row); });
}

// The rows start TeamRowGap below the block's scene bottom, or TeamRowGap from the top when there
// is no block.
void CTagTeamSelectionScene::ArrangeRows()
{
    const qreal top = m_block != nullptr ? m_block->sceneBoundingRect().bottom() : 0;
    ArrangeConnectionRows(m_rows, QPointF(SceneMargin, top + TeamRowGap), SceneMargin, TeamRowGap);
}

// Widgets that are not embedded in a proxy give nullptr and are dropped. Passing nullptr as the
// first argument of setTabOrder puts the first widget at the front of the focus chain, and each
// later widget follows the one before it.
void CTagTeamSelectionScene::SetTabOrder()
{
    std::vector<QGraphicsWidget*> order;
    if (m_randomButton != nullptr) order.push_back(m_randomButton->graphicsProxyWidget());
    for (CConnectionListItem* row : m_rows) order.push_back(row->GetSelectButton()->graphicsProxyWidget());
    order.erase(std::remove(order.begin(), order.end(), nullptr), order.end());
    if (order.empty()) return;
    QGraphicsWidget::setTabOrder(nullptr, order.front());
    for (std::size_t i = 1; i < order.size(); ++i) QGraphicsWidget::setTabOrder(order[i - 1], order[i]);
}

// Without a factory or local unit this answers false, so such a screen behaves as a server.
bool CTagTeamSelectionScene::IsClient() const
{
    const CUnit* local = m_unitFactory != nullptr ? m_unitFactory->GetLocalUnit() : nullptr;
    return local != nullptr && local->GetProfile().OriginFlag == HostClient;
}

// Disabling first keeps a second click from choosing again. On a client the row's entry is sent
// with Sender set to the picked profile and Entry to the local one. The local unit exists here,
// because IsClient is true only when it does.
void CTagTeamSelectionScene::ChooseRow(CConnectionListItem* pRow)
{
    SetSelectable(false);
    if (!IsClient()) {
        emit ItemSelected(pRow->GetProfile()->HostId);
        return;
    }
    pRow->SetCode(ScreenCode::Next);
    EntryMessage message = pRow->GetEntry();
    message.Sender = *pRow->GetProfile();
    message.Entry = m_unitFactory->GetLocalUnit()->GetProfile();
    if (SendChoice(message)) {
        emit ItemSelected(0);
    } else {
        emit Canceled();
    }
}

// The enabled check also covers calls that reach here without the button being clickable.
// Sender.HostId 0 tells the server that this side has no preference.
void CTagTeamSelectionScene::ChooseAtRandom()
{
    if (m_randomButton == nullptr || !m_randomButton->isEnabled()) return;
    SetSelectable(false);
    if (!IsClient()) {
        emit ItemSelected(0);
        return;
    }
    EntryMessage message(ScreenCode::Next);
    message.Sender.HostId = 0;
    message.Entry = m_unitFactory->GetLocalUnit()->GetProfile();
    if (SendChoice(message)) {
        emit ItemSelected(0);
    } else {
        emit Canceled();
    }
}

// An exception thrown while encoding or sending is logged and counts as a failed send. On failure
// a socket client is disconnected; any other client is sent ConnectionClosed and has its received
// data cleared.
bool CTagTeamSelectionScene::SendChoice(const EntryMessage& message)
{
    if (m_client == nullptr) return false;
    bool isSent = false;
    try {
        isSent = m_client->Send(CPacketConverter::GetInstance().Encode(message));
    } catch (const std::exception& error) {
        qWarning("The team choice could not be sent: %s", error.what());
    }
    if (isSent) return true;
    if (auto* client = dynamic_cast<CSocketTcpClient*>(m_client)) {
        client->Disconnect();
    } else {
        m_client->SendCode(NetCode::ConnectionClosed);
        m_client->ClearReceivedData();
    }
    return false;
}

// The bar is created here if CreateItems has not run yet. Its width is set before Show, so the
// text sizes it, and only then does PlaceBar place it.
void CTagTeamSelectionScene::ShowMessage(QString text, int millisec)
{
    if (m_bar == nullptr) {
        m_bar = new CNotificationBar;
        addItem(m_bar);
    }
    m_bar->SetWidth(static_cast<int>(sceneRect().width()) * 2 / 3);
    m_bar->Show(QPoint(0, 0), text, millisec);
    PlaceBar();
}

// Only visible top-level items other than the bar are counted. The block's rect was set to cover
// its children, so the local line counts in full. The result is 0 on an empty scene.
qreal CTagTeamSelectionScene::ContentBottom() const
{
    qreal bottom = 0;
    for (QGraphicsItem* item : items()) {
        if (item->parentItem() == nullptr && item != m_bar && item->isVisible())
            bottom = std::max(bottom, item->sceneBoundingRect().bottom());
    }
    return bottom;
}

// Worked example: for a scene of height 380 and a bar 60 tall, the middle is 160. If the content
// ends at 200, the bar goes to 216; since 216 + 60 + 8 = 284 ≤ 380, the scene keeps its size.
void CTagTeamSelectionScene::PlaceBar()
{
    if (m_bar == nullptr || !m_bar->isVisible()) return;
    // Placed once the text has sized the bar; never over a player's row.
    const QRectF area = sceneRect();
    const qreal height = m_bar->rect().height();
    const qreal middle = static_cast<int>(area.height() - height) / 2 + area.top();
    const qreal top = std::max(middle, ContentBottom() + TeamRowGap);
    m_bar->setPos(static_cast<int>(area.width() - m_bar->rect().width()) / 2 + area.left(), top);
    // The scene only grows here and never shrinks; AdjustViewPosition is what sets the height
    // again.
    if (top + height + SceneMargin > area.bottom())
        setSceneRect(area.left(), area.top(), area.width(), top + height + SceneMargin - area.top());
    // Scrolls the view so that a bar pushed below the rows can be seen.
    if (CGameView* view = GetView()) view->ensureVisible(m_bar, 0, 0);
}

void CTagTeamSelectionScene::ShowMessage(QString text)
{
    ShowMessage(text, ScreenTiming::FailureNotice);
}

// A non-positive width is ignored. For example, a view 800 wide with a scroll bar hint of 16 gives
// 800 − 16 − 10 = 774, and the result is clamped at 0. The height is the content bottom plus
// SceneMargin, but never below MinimumHeight.
void CTagTeamSelectionScene::AdjustViewPosition(const QSize& size)
{
    if (size.width() <= 0) return;
    int scrollBar = 0;
    if (CGameView* view = GetView()) scrollBar = view->verticalScrollBar()->sizeHint().width();
    const QRectF area = sceneRect();
    const int width = std::max(0, size.width() - scrollBar - 10);
    setSceneRect(area.left(), area.top(), width,
                 std::max<qreal>(ContentBottom() + SceneMargin, MinimumHeight));
    if (m_bar != nullptr) m_bar->SetWidth(width * 2 / 3);
    PlaceBar();
    update();
}

// --- view -----------------------------------------------------------------

} // namespace Marevane

#include "moc_TagTeamSelectionScene.cpp"
