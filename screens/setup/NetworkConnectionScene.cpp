/*
 * A Qt graphics scene for the network-connection setup screen. It holds an address and port panel
 * with Connect and Detect buttons, a row for the local unit, a list of rows for remote entries,
 * two notification bars and a Cancel confirmation. BuildOnce lays out the fixed widgets the first
 * time CreateItems runs, and CreateItems then resets the list, the local row and the fields from
 * the client or server. The connect button moves through states kept in m_state, and SetButtons
 * derives the enabled state of every control from that state. The scene mostly emits signals
 * (ConnectPushed, DisconnectPushed, CancelPushed, DetectPushed, ItemSelected) for listeners to act
 * on, apart from the sends made in row callbacks and in SetUpAudience.
 */
#include "screens/setup/NetworkConnectionScene.h"

#include "gui/Popups.h"
#include "gui/SelectionList.h"
#include "gui/Style.h"
#include "gui/TextItems.h"
#include "gui/Widgets.h"
#include "model/GameEdit.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "net/PacketConverter.h"
#include "net/PosixSocket.h"
#include "net/SocketTcpClient.h"
#include "net/SocketTcpServer.h"
#include "net/UdpNetwork.h"

#include <QGraphicsLineItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QPen>
#include <QScrollBar>

#include <algorithm>
#include <exception>

namespace Marevane {

namespace {

// Floor for the scene height in CreateItems and AdjustViewPosition, even when every item ends
// higher up.
constexpr int MinSceneHeight = 380;
// Layout width: the panel's spare room and the navigation position are computed against it, and
// AdjustViewPosition never makes the scene narrower than this.
constexpr int SceneWidth = 720;
constexpr int PanelGap = 8;
constexpr int RowGap = 4;

// Wraps a widget in a proxy parented to a graphics item; once setWidget runs the proxy owns the
// widget, which is why the destructor deletes the widgets itself only when the screen was never
// built.
QGraphicsProxyWidget* AddWidget(QGraphicsItem* parent, QWidget* widget)
{
    auto* item = new QGraphicsProxyWidget(parent);
    item->setWidget(widget);
    return item;
}

} // namespace

// A missing client counts as not alive, so callers need no separate null check.
bool IsClientAlive(const CSocketTcpClient* pClient)
{
    return pClient != nullptr && pClient->IsAlive();
}

// ---------------------------------------------------------------------------
// Scene

CNetworkConnectionScene::CNetworkConnectionScene(QObject* parent)
    : CGameScene(QRectF(0, 0, SceneWidth, MinSceneHeight), parent), m_addressBox(new CLineEdit),
      m_portBox(new CSpinBox), m_connectButton(new CPushButton(Sound::SeDefaultSelected)),
      m_detectButton(new CPushButton(Sound::SeDefaultSelected)),
      m_playerSettingsButton(new CPushButton(tr("To Player Settings"), Sound::SeDefaultCanceled)),
      m_ruleSettingsButton(new CPushButton(tr("To Rule Settings"), Sound::SeDefaultCanceled))
{
    setObjectName(QStringLiteral("NetworkConnection"));
    // Registers the types by name so they can be passed through queued signal connections.
    qRegisterMetaType<UnitHash>("Marevane::UnitHash");
    qRegisterMetaType<const GameEditInfo*>("const Marevane::GameEditInfo*");
    // Connect-button label for each state. GetStateText throws for any state missing here and
    // ChangeConnectionState ignores it, so every state the button may show must be listed.
    m_stateTexts = {{ConnectState, tr("Connect")},     {DisconnectState, tr("Disconnect")},
                    {ReconnectState, tr("Reconnect")}, {DetectState, tr("Detect")},
                    {RefreshState, tr("Refresh")},     {CompleteState, tr("Complete")},
                    {CancelState, tr("Cancel")}};
    m_connectButton->setText(GetStateText(ConnectState));
    m_detectButton->setText(GetStateText(DetectState));
    m_addressBox->setStyleSheet(LineEditStyleSheet());
    m_addressBox->setAutoFillBackground(true);
    m_portBox->setStyleSheet(SpinBoxStyleSheet());
    // Port 0 shows as "Default" through the special value text; ValidateServerPortNum resets
    // well-known ports to this value.
    m_portBox->setRange(0, 65535);
    m_portBox->setSpecialValueText(tr("Default"));
    for (CPushButton* button :
         {m_connectButton, m_detectButton, m_playerSettingsButton, m_ruleSettingsButton})
        button->setAutoDefault(true);

    connect(m_playerSettingsButton, &QPushButton::clicked, this,
            &CNetworkConnectionScene::PlayerSettingsPushed);
    connect(m_ruleSettingsButton, &QPushButton::clicked, this, &CNetworkConnectionScene::RuleSettingsPushed);
    connect(m_connectButton, &QPushButton::clicked, this, &CNetworkConnectionScene::PushConnectButton);
    connect(m_detectButton, &QPushButton::clicked, this, &CNetworkConnectionScene::PushDetectButton);
    connect(m_portBox, &QSpinBox::editingFinished, this, &CNetworkConnectionScene::ValidateServerPortNum);
    // Enter in the address field clicks Connect, so it runs the same state logic as a mouse click.
    connect(m_addressBox, &QLineEdit::returnPressed, m_connectButton, &QPushButton::click);
}

CNetworkConnectionScene::~CNetworkConnectionScene()
{
    // Rows first: their hover signals must not reach a half-destroyed scene.
    for (auto& row : m_rows) delete row.second;
    m_rows.clear();
    // The widgets belong to their proxies once the screen has been built.
    if (!m_isBuilt) {
        for (QWidget* widget :
             std::initializer_list<QWidget*>{m_addressBox, m_portBox, m_connectButton, m_detectButton,
                                             m_playerSettingsButton, m_ruleSettingsButton})
            delete widget;
    }
}

// Same behaviour as unordered_map::at: an unknown state throws std::out_of_range instead of
// returning an empty label.
QString CNetworkConnectionScene::GetStateText(ConnectButtonState state) const
{
    auto it = m_stateTexts.find(state);
    if (it == m_stateTexts.end()) throw std::out_of_range("invalid unordered_map<K, T> key");
    return it->second;
}

// No factory or no local unit counts as not a client, so the screen then behaves as the server
// side.
bool CNetworkConnectionScene::IsClient() const
{
    const CUnit* unit = m_unitFactory != nullptr ? m_unitFactory->GetLocalUnit() : nullptr;
    return unit != nullptr && unit->GetProfile().OriginFlag == HostClient;
}

// Unlike IsClient, a missing local unit counts as watching, which keeps the rule-settings button
// disabled in SetButtons.
bool CNetworkConnectionScene::IsWatching() const
{
    const CUnit* unit = m_unitFactory != nullptr ? m_unitFactory->GetLocalUnit() : nullptr;
    return unit == nullptr || unit->GetUnitType() == UnitWatching;
}

void CNetworkConnectionScene::BuildOnce()
{
    // m_isBuilt is set before the items are made, so the destructor knows the widgets now belong
    // to their proxies.
    if (m_isBuilt) return;
    m_isBuilt = true;
    m_title = addPixmap(QPixmap(QStringLiteral(":/Resources/NetworkConnectionLabel.png")));
    m_title->setPos(8, 16);

    m_panelFrame = addRect(QRectF(), QPen(Qt::transparent));
    auto* addressLabel = new CSimpleTextItem(tr("Server Address:"), m_panelFrame);
    auto* portLabel = new CSimpleTextItem(tr("Port:"), m_panelFrame);
    // The connection button is as wide as its widest text.
    int buttonWidth = 0;
    for (const auto& text : m_stateTexts) {
        buttonWidth = std::max(buttonWidth, m_connectButton->fontMetrics().horizontalAdvance(text.second));
    }
    // 24 pixels of padding over the widest state label keep the button from resizing when its text
    // changes.
    m_connectButton->setMinimumWidth(buttonWidth + 24);
    m_detectButton->setMinimumWidth(m_detectButton->sizeHint().width());
    // Half as wide again as they would be, as far as the line holds them.
    const int fixed =
        static_cast<int>(addressLabel->boundingRect().width() + portLabel->boundingRect().width()) +
        m_connectButton->minimumWidth() + m_detectButton->minimumWidth() + 5 * PanelGap;
    // Room left after the 16 and 32 pixel margins and the fixed parts. The port box gets at most a
    // third of it and the address box the rest: for example, with room 300 and a port size hint of
    // 60, the port takes 90 (below the 100 cap) and the address at most 210.
    const int room = SceneWidth - 16 - 32 - fixed;
    const int portWidth = std::min(m_portBox->sizeHint().width() * 3 / 2, room / 3);
    // Equal minimum and maximum pin the width, so the row never reflows.
    m_portBox->setMinimumWidth(portWidth);
    m_portBox->setMaximumWidth(portWidth);
    const int addressWidth = std::min(m_addressBox->sizeHint().width() * 3 / 2, room - portWidth);
    m_addressBox->setMinimumWidth(addressWidth);
    m_addressBox->setMaximumWidth(addressWidth);
    m_addressItem = AddWidget(m_panelFrame, m_addressBox);
    m_portItem = AddWidget(m_panelFrame, m_portBox);
    m_connectItem = AddWidget(m_panelFrame, m_connectButton);
    m_detectItem = AddWidget(m_panelFrame, m_detectButton);
    // One line, vertically centred on the widgets.
    const qreal lineHeight = std::max(m_addressItem->size().height(), m_connectItem->size().height());
    qreal x = 0;
    // Places each item at the running x, centred vertically against lineHeight, then advances x by
    // its width plus PanelGap. After the last call x overshoots the row by one PanelGap, hence x -
    // PanelGap for the separator's end.
    auto place = [&](QGraphicsItem* item, qreal height) {
        item->setPos(x, (lineHeight - height) / 2);
        x += item->boundingRect().width() + PanelGap;
    };
    place(addressLabel, addressLabel->boundingRect().height());
    place(m_addressItem, m_addressItem->size().height());
    place(portLabel, portLabel->boundingRect().height());
    place(m_portItem, m_portItem->size().height());
    place(m_connectItem, m_connectItem->size().height());
    place(m_detectItem, m_detectItem->size().height());
    auto* separator = new QGraphicsLineItem(0, lineHeight + 16, x - PanelGap, lineHeight + 16, m_panelFrame);
    separator->setPen(QPen(DeepPanelColor, 1, Qt::SolidLine));
    auto* listLabel =
        new QGraphicsPixmapItem(QPixmap(QStringLiteral(":/Resources/ConnectionListLabel.png")), m_panelFrame);
    listLabel->setPos(0, lineHeight + 16 + PanelGap);
    // The frame's rect is grown to cover all its children from the origin; ArrangeRows and
    // CreateItems use its height to stack items below it.
    m_panelFrame->setRect(QRectF(QPointF(0, 0), m_panelFrame->childrenBoundingRect().bottomRight()));

    // After the panel: the scene's tab chain starts at its first widget.
    m_navigationFrame = addRect(QRectF(), QPen(Qt::transparent));
    for (CPushButton* button : {m_playerSettingsButton, m_ruleSettingsButton})
        button->setMinimumWidth(button->sizeHint().width() / 3 * 4);
    m_playerSettingsItem = AddWidget(m_navigationFrame, m_playerSettingsButton);
    m_ruleSettingsItem = AddWidget(m_navigationFrame, m_ruleSettingsButton);
    m_ruleSettingsItem->setPos(m_playerSettingsItem->size().width() + PanelGap, 0);
    m_navigationFrame->setRect(
        QRectF(QPointF(0, 0), m_navigationFrame->childrenBoundingRect().bottomRight()));

    m_messageBar = new CNotificationBar;
    m_subMessageBar = new CNotificationBar;
    addItem(m_messageBar);
    addItem(m_subMessageBar);
    m_messageBar->hide();
    m_subMessageBar->hide();
    // Pressing Disconnect hides both bars and the Cancel item.
    connect(this, &CNetworkConnectionScene::DisconnectPushed, m_messageBar, [this] { m_messageBar->Hide(); });
    connect(this, &CNetworkConnectionScene::DisconnectPushed, m_subMessageBar,
            [this] { m_subMessageBar->Hide(); });
    m_cancelItem = new CConfirmationItem(tr("Cancel"), QString());
    addItem(m_cancelItem);
    // A high z value keeps Cancel drawn over items with lower z values.
    m_cancelItem->setZValue(1001);
    m_cancelItem->hide();
    // OK on Cancel runs SelectCancel, which emits CancelPushed or DisconnectPushed depending on
    // the state.
    connect(m_cancelItem, &CConfirmationItem::OkSelected, this, &CNetworkConnectionScene::SelectCancel);
    connect(this, &CNetworkConnectionScene::DisconnectPushed, m_cancelItem, [this] { HideCancelItem(); });
    // The Cancel stands under its notice and goes with it: alone, it would
    // close every connection for a notice long gone.
    connect(m_messageBar, &CPopup::Hidden, m_cancelItem, [this] {
        if (m_cancelItem->isVisible()) HideCancelItem();
    });

    // Keyboard order: address, port, connect, detect, then the way back.
    QGraphicsWidget::setTabOrder(m_addressItem, m_portItem);
    QGraphicsWidget::setTabOrder(m_portItem, m_connectItem);
    QGraphicsWidget::setTabOrder(m_connectItem, m_detectItem);
    QGraphicsWidget::setTabOrder(m_detectItem, m_playerSettingsItem);
    QGraphicsWidget::setTabOrder(m_playerSettingsItem, m_ruleSettingsItem);
}

void CNetworkConnectionScene::MakeLocalRow()
{
    // The old row is deleted before it is replaced; the new one appears at the default position
    // unless the caller moves it.
    delete m_localRow;
    m_localRow = nullptr;
    const CUnit* unit = m_unitFactory != nullptr ? m_unitFactory->GetLocalUnit() : nullptr;
    UnitProfile profile;
    // Without a local unit the row shows a default-constructed profile.
    if (unit != nullptr) profile = unit->GetProfile();
    m_localRow = new CConnectionListItem(m_gameEdit, &profile);
    addItem(m_localRow);
    connect(m_localRow, &CConnectionListItem::Hovered, this, &CNetworkConnectionScene::ItemHovered);
}

void CNetworkConnectionScene::UpdateLocalRow()
{
    // Does nothing before CreateItems has made the row; otherwise rebuilds it from the current
    // profile at its old position.
    if (m_localRow == nullptr) return;
    const QPointF place = m_localRow->pos();
    MakeLocalRow();
    m_localRow->setPos(place);
}

void CNetworkConnectionScene::CreateItems()
{
    // Order matters: BuildOnce must run before any widget use, and Clear drops rows from a
    // previous visit.
    BuildOnce();
    Clear();
    m_messageBar->Hide();
    m_subMessageBar->Hide();
    m_cancelItem->hide();

    // The way back belongs to the panel, laid out for the screen's own
    // width: a wider window leaves it there.
    m_navigationFrame->setPos(SceneWidth - 32 - m_navigationFrame->rect().width(),
                              m_title->y() + m_title->boundingRect().height() + 1);
    // Stacking from the top: title, navigation, local row, then the panel; ArrangeRows later puts
    // the list below the panel.
    MakeLocalRow();
    m_localRow->setPos(8, m_navigationFrame->y() + m_navigationFrame->rect().height() + RowGap);
    m_panelFrame->setPos(8, m_localRow->y() + m_localRow->rect().height() + PanelGap);

    // A client shows its stored address and port. The server side empties the address and shows
    // its own port, or 0 ("Default") without a server.
    const bool isClient = IsClient();
    m_addressBox->setEnabled(isClient);
    if (isClient && m_client != nullptr) {
        m_addressBox->setText(QString::fromStdString(m_client->GetAddress()));
        m_portBox->setValue(m_client->GetPort());
    } else {
        m_addressBox->clear();
        m_portBox->setValue(m_server != nullptr ? m_server->GetPort() : 0);
    }

    // Only once a view exists: the height covers the lowest visible top-level item plus 8, but is
    // at least MinSceneHeight, and the width is kept.
    if (views().size() > 0) {
        setSceneRect(0, 0, sceneRect().width(), std::max<qreal>(ItemsBottom() + 8, MinSceneHeight));
        ResizeBars();
    }
    // ItemHovered(nullptr) is emitted only when the state actually moved back to Connect.
    const bool changed = m_state != ConnectState;
    m_state = ConnectState;
    SetButtons(ConnectState);
    if (changed) emit ItemHovered(nullptr);
}

void CNetworkConnectionScene::FocusFirstWidget()
{
    // Picks the first enabled control of address box and connect button; the player-settings
    // button is the fallback even if it is disabled.
    QWidget* target = m_addressBox->isEnabled()      ? static_cast<QWidget*>(m_addressBox)
                      : m_connectButton->isEnabled() ? static_cast<QWidget*>(m_connectButton)
                                                     : static_cast<QWidget*>(m_playerSettingsButton);
    QGraphicsProxyWidget* item = target == m_addressBox      ? m_addressItem
                                 : target == m_connectButton ? m_connectItem
                                                             : m_playerSettingsItem;
    // Before BuildOnce the proxies are null and only widget focus is set. Otherwise both the scene
    // focus item and the widget focus are set, so they agree.
    if (item != nullptr) setFocusItem(item, Qt::OtherFocusReason);
    target->setFocus(Qt::OtherFocusReason);
}

void CNetworkConnectionScene::HideCancelItem()
{
    // The Cancel item takes the keys while it shows; hidden, it would leave
    // the scene without a focus item and Tab would wander off the screen.
    const QGraphicsItem* focused = focusItem();
    const bool hadKeys =
        focused != nullptr && (focused == m_cancelItem || m_cancelItem->isAncestorOf(focused));
    m_cancelItem->hide();
    // If Cancel did not hold the keys and something else still has focus, focus stays there.
    // Otherwise it moves to the first selectable row's Select button, or else to FocusFirstWidget.
    if (!hadKeys && focusItem() != nullptr) return;
    for (const auto& row : m_rows) {
        CPushButton* button = row.second->GetSelectButton();
        // Rows whose button is not embedded in a proxy cannot take scene focus and are skipped.
        if (!row.second->IsSelectable() || button->graphicsProxyWidget() == nullptr) continue;
        setFocusItem(button->graphicsProxyWidget(), Qt::OtherFocusReason);
        button->setFocus(Qt::OtherFocusReason);
        return;
    }
    FocusFirstWidget();
}

qreal CNetworkConnectionScene::ItemsBottom() const
{
    qreal bottom = 0;
    for (const QGraphicsItem* item : items()) {
        // Children are skipped, so a frame counts only through its own rect, which BuildOnce sized
        // to cover them; an empty scene gives 0.
        if (item->parentItem() != nullptr || !item->isVisible()) continue;
        // The popups are left out so a shown message never enlarges the scene.
        if (item == m_messageBar || item == m_subMessageBar || item == m_cancelItem) continue;
        bottom = std::max(bottom, item->sceneBoundingRect().bottom());
    }
    return bottom;
}

void CNetworkConnectionScene::ResizeBars()
{
    // The bars take two thirds of the scene width: 720 gives 480.
    const int width = static_cast<int>(sceneRect().width()) * 2 / 3;
    m_messageBar->SetWidth(width);
    m_subMessageBar->SetWidth(width);
}

// The connect button is disabled only in Complete and sounds like cancelling in Disconnect and
// Cancel. Detect and the address box work only for a client in Connect, and the port only in
// Connect. The way back is closed in Disconnect, Complete and Cancel, and rule settings also while
// watching.
void CNetworkConnectionScene::SetButtons(ConnectButtonState state)
{
    m_connectButton->setText(GetStateText(state));
    m_connectButton->setEnabled(state != CompleteState);
    m_connectButton->SetSeCode(state == DisconnectState || state == CancelState ? Sound::SeDefaultCanceled
                                                                                : Sound::SeDefaultSelected);
    m_detectButton->setEnabled(IsClient() && state == ConnectState);
    const bool canGoBack = state != DisconnectState && state != CompleteState && state != CancelState;
    m_playerSettingsButton->setEnabled(canGoBack);
    m_ruleSettingsButton->setEnabled(canGoBack && !IsWatching());
    m_addressBox->setEnabled(IsClient() && state == ConnectState);
    m_portBox->setEnabled(state == ConnectState);
}

void CNetworkConnectionScene::ChangeConnectionState(ConnectButtonState state)
{
    // Only the table's states: anything else keeps the screen as it is.
    if (m_stateTexts.count(state) == 0) return;
    const bool changed = m_state != state;
    m_state = state;
    SetButtons(state);
    // Listeners are told to clear any hover text only when the state really changed.
    if (changed) emit ItemHovered(nullptr);
}

void CNetworkConnectionScene::PushConnectButton()
{
    // Disconnect returns to Connect and only emits DisconnectPushed; the client and server are not
    // touched here.
    if (m_state == DisconnectState) {
        m_state = ConnectState;
        SetButtons(ConnectState);
        emit ItemHovered(nullptr);
        emit DisconnectPushed();
        return;
    }
    if (m_state == CancelState) {
        // Cancel goes back to Disconnect while rows are listed, or to Connect when the list is
        // empty.
        ChangeConnectionState(m_rows.empty() ? ConnectState : DisconnectState);
        emit CancelPushed();
        return;
    }
    // The spin box range 0 to 65535 fits uint16 exactly. Every other state, Reconnect and Refresh
    // included, takes this connect path.
    const auto port = static_cast<std::uint16_t>(m_portBox->value());
    if (IsClient()) {
        if (m_addressBox->text().trimmed().isEmpty()) {
            // An empty or blank address only shows the notice: the state is unchanged and nothing
            // is emitted.
            ShowMessage(tr("IP Address is empty.\nPlease input valid address."), 3000, false);
            return;
        }
        if (m_client != nullptr) {
            m_client->SetAddress(m_addressBox->text().trimmed().toStdString());
            m_client->SetPort(port);
        }
    } else if (m_server != nullptr) {
        m_server->SetPort(port);
    }
    if (m_udp != nullptr) m_udp->SetPort(port);
    // The button now reads Disconnect while the connection is attempted.
    ChangeConnectionState(DisconnectState);
    emit ConnectPushed();
}

void CNetworkConnectionScene::PushDetectButton()
{
    // Old rows are dropped so only entries found by this detection are listed.
    if (!m_rows.empty()) Clear();
    if (m_udp != nullptr) m_udp->SetPort(StoredPort(static_cast<std::uint16_t>(m_portBox->value())));
    emit DetectPushed();
}

void CNetworkConnectionScene::SelectCancel()
{
    HideCancelItem();
    // Which signal Cancel sends depends on the state it was shown in.
    if (m_state == CancelState)
        emit CancelPushed();
    else
        emit DisconnectPushed();
}

void CNetworkConnectionScene::ValidateServerPortNum()
{
    const int value = m_portBox->value();
    // Only 1 to 1023 are rejected, for example 80 becomes 0. 0 ("Default") and anything from 1024
    // up are kept.
    if (value >= 1 && value <= 1023) {
        m_portBox->setValue(0);
        ShowMessage(
            tr("Server Port Number is invalid.\nIt is not permitted to select Wellknown Ports. Please "
               "select the other Port."),
            3000, false);
    }
}

void CNetworkConnectionScene::Clear()
{
    // Later: a row's own selection may be what empties the list.
    for (auto& row : m_rows) {
        // Removed from the scene at once so the row stops drawing and hovering; deletion is
        // deferred so a row whose own callback led here is not destroyed while that callback runs.
        removeItem(row.second);
        row.second->deleteLater();
    }
    m_rows.clear();
}

CConnectionListItem* CNetworkConnectionScene::FindRow(UnitHash hash) const
{
    // Linear search; hashes are unique because Add ignores duplicates.
    for (const auto& row : m_rows) {
        if (row.first == hash) return row.second;
    }
    return nullptr;
}

int CNetworkConnectionScene::CountEnabledItems() const
{
    return static_cast<int>(
        std::count_if(m_rows.begin(), m_rows.end(), [](const auto& row) { return row.second->isEnabled(); }));
}

// Null when no row has this hash.
const UnitProfile* CNetworkConnectionScene::FindUnitProfile(UnitHash hash) const
{
    const CConnectionListItem* row = FindRow(hash);
    return row != nullptr ? row->GetProfile() : nullptr;
}

void CNetworkConnectionScene::SetSelectable(bool isSelectable)
{
    for (auto& row : m_rows) row.second->SetSelectable(isSelectable);
}

void CNetworkConnectionScene::Add(EntryMessage entry)
{
    const UnitHash hash = entry.Sender.HostId;
    // One row per sender HostId; a repeated entry is ignored.
    if (FindRow(hash) != nullptr) return;
    auto* row = new CConnectionListItem(m_gameEdit, entry);
    addItem(row);
    m_rows.emplace_back(hash, row);
    connect(row, &CConnectionListItem::Hovered, this, &CNetworkConnectionScene::ItemHovered);

    if (IsClient()) {
        // A connected client sends the entry, coded Accepted, to the server and reports success or
        // failure. Without a live client the row is a detected server: selecting it copies its
        // address and port into the fields and the client.
        if (IsClientAlive(m_client)) {
            row->SetCallbackOnSelecting([this, row] {
                row->SetCode(LanCode::Accepted);
                if (m_client != nullptr &&
                    m_client->Send(CPacketConverter::GetInstance().Encode(row->GetEntry()))) {
                    emit ItemSelected(0);
                } else {
                    emit ConnectionFailed(tr("The request for battle has not been sent.\nNetwork may be "
                                             "disconnected unexpectedly.\nPlease retry to connect."));
                }
            });
        } else {
            row->SetCallbackOnSelecting([this, row, hash] {
                row->SetCode(LanCode::Accepted);
                const UnitProfile& profile = *row->GetProfile();
                m_addressBox->setText(QString::fromStdString(profile.Address));
                m_portBox->setValue(profile.Port);
                if (m_client != nullptr) {
                    m_client->SetPort(StoredPort(profile.Port));
                    m_client->SetAddress(profile.Address);
                }
                emit ItemSelected(hash);
            });
        }
    } else {
        // On the server, player entries are accepted on selection, while watching entries are
        // listed but cannot be selected.
        if (entry.Sender.Type != UnitWatching) {
            row->SetCallbackOnSelecting([this, row, hash] {
                row->SetCode(LanCode::EntryAccepted);
                emit ItemSelected(hash);
            });
        } else {
            row->SetSelectable(false);
        }
    }
    // The list is laid out again first, so the scene height and the scroll target include the new
    // row.
    ArrangeRows();
    if (CGameView* view = GetView()) {
        AdjustViewPosition(view->size());
        ScrollToRow(*view, *row);
    }
}

void CNetworkConnectionScene::ScrollToRow(QGraphicsView& view, const CConnectionListItem& row) const
{
    // The list grows below the view: the newest row's Select button is
    // scrolled to, but the screen's top stays in view whenever the button
    // can be seen with it.
    const QGraphicsItem* button = row.GetSelectButton()->graphicsProxyWidget();
    const QRectF target = button != nullptr ? button->sceneBoundingRect() : row.sceneBoundingRect();
    // The vertical margin of 2 * RowGap leaves a little space below the button.
    view.ensureVisible(target, 0, 2 * RowGap);
    if (m_title == nullptr) return;
    // Viewport height in scene units. If everything from the title's top to the button's bottom
    // fits, the title is also made visible, so the top of the screen wins.
    const qreal height = view.mapToScene(view.viewport()->rect()).boundingRect().height();
    const QRectF top = m_title->sceneBoundingRect();
    if (target.bottom() - top.top() <= height) view.ensureVisible(top, 0, 0);
}

void CNetworkConnectionScene::Remove(UnitHash hash)
{
    auto it =
        std::find_if(m_rows.begin(), m_rows.end(), [hash](const auto& row) { return row.first == hash; });
    // An unknown hash is a no-op.
    if (it == m_rows.end()) return;
    CConnectionListItem* row = it->second;
    m_rows.erase(it);
    removeItem(row);
    row->deleteLater();
    // The remaining rows close up and the scene shrinks back toward MinSceneHeight.
    ArrangeRows();
    if (GetView() != nullptr) AdjustViewPosition(GetView()->size());
}

void CNetworkConnectionScene::ArrangeRows()
{
    // Before BuildOnce there is no panel to place rows under.
    if (m_panelFrame == nullptr) return;
    std::vector<CConnectionListItem*> rows;
    rows.reserve(m_rows.size());
    for (const auto& row : m_rows) rows.push_back(row.second);
    // Rows start 4 pixels right of the panel's left edge and RowGap below its bottom, in m_rows
    // order.
    ArrangeConnectionRows(
        rows, QPointF(m_panelFrame->x() + 4, m_panelFrame->y() + m_panelFrame->rect().height() + RowGap),
        RowGap, RowGap);
}

void CNetworkConnectionScene::SetUpClientPlayers(std::vector<UnitHash> hashList)
{
    if (m_unitFactory == nullptr) return;
    auto next = hashList.begin();
    const CUnit* local = m_unitFactory->GetLocalUnit();
    // Hashes are matched in order with the non-local manual units in factory order. A hash is used
    // up even when it has no row, leaving that unit unchanged. For units [local, manual A,
    // watching, manual B] and hashes [h1, h2], A takes h1's profile and B takes h2's, each keeping
    // its own Id. Extra hashes are ignored.
    for (CUnit* unit : m_unitFactory->GetUnits()) {
        if (next == hashList.end()) break;
        if (unit == local || unit->GetUnitType() != UnitManual) continue;
        const UnitProfile* profile = FindUnitProfile(*next++);
        if (profile == nullptr) continue;
        UnitProfile copy = *profile;
        // The rival's place keeps its number in this battle.
        copy.Id = unit->GetProfile().Id;
        m_unitFactory->UpdateUnitProfile(copy);
    }
}

void CNetworkConnectionScene::SetUpAudience(std::set<UnitHash> hashSet)
{
    if (m_unitFactory == nullptr || m_gameEdit == nullptr || m_server == nullptr) return;
    // Watchers are accepted only in team-versus games; otherwise each listed entry is refused.
    const bool permitted = m_gameEdit->GetInfo().IsTeamVersus;
    // The loop runs over a copy of m_rows, so changes to the list during the calls do not affect
    // the iteration.
    for (const auto& entry : std::vector<std::pair<UnitHash, CConnectionListItem*>>(m_rows)) {
        if (hashSet.count(entry.first) == 0) continue;
        CConnectionListItem* row = entry.second;
        if (permitted)
            row->SetCode(LanCode::AudienceAccepted, LanCode::PlayersFull);
        else
            row->SetCode(LanCode::EntryRefused, LanCode::WatchingProhibited);
        const UnitProfile& profile = *row->GetProfile();
        // A loopback address or the server's own address counts as a second connection from this
        // machine.
        const bool isLocal =
            profile.Address == "127.0.0.1" || profile.Address == CSocketTcpServer::GetLocalAddress();
        const Socket socket = m_server->FindSocket(entry.first);
        if (permitted && !isLocal) {
            CUnit* unit = nullptr;
            try {
                UnitProfile watcher = profile;
                watcher.Id = m_unitFactory->GetNextUnitNumber();
                watcher.Type = UnitWatching;
                unit = m_unitFactory->CreateUnit(watcher);
                unit->SetUnitType(UnitWatching);
            } catch (const std::exception& error) {
                qWarning("An audience member could not be added: %s", error.what());
            }
            // If the watcher unit cannot be created or the entry cannot be sent, the socket is
            // dropped and any new unit is removed again. Only a successful send confirms the
            // entry.
            const bool sent = unit != nullptr && m_server->SendEntryMessage(socket, row->GetEntry());
            if (!sent) {
                m_server->Disconnect(socket);
                if (unit != nullptr) m_unitFactory->RemoveUnit(unit);
            } else {
                m_server->ConfirmEntry(entry.first);
            }
        } else {
            // For a local connection this refusal replaces whichever codes were set above, in both
            // game modes.
            if (isLocal) row->SetCode(LanCode::EntryRefused, NetCode::SecondConnection);
            if (socket != InvalidSocket) m_server->SendEntryMessage(socket, row->GetEntry());
            m_server->Disconnect(socket);
        }
    }
}

void CNetworkConnectionScene::ShowMessage(QString text, int millisec, bool isCancelVisible)
{
    const QRectF area = sceneRect();
    // The bar is shown first so its rect has the size for the new text. It is centred
    // horizontally, with its top edge at the vertical middle of the scene.
    m_messageBar->Show(text, millisec);
    const QRectF bar = m_messageBar->rect();
    m_messageBar->setPos(static_cast<int>(area.width() - bar.width()) / 2 + area.left(),
                         static_cast<int>(area.top() + area.height() / 2));
    if (isCancelVisible) {
        // An already visible Cancel is only moved, not shown again. It sits 16 pixels below the
        // bar, centred on it.
        if (!m_cancelItem->isVisible()) m_cancelItem->Show(QPointF(0, 0));
        const QRectF cancel = m_cancelItem->boundingRect();
        m_cancelItem->setPos(m_messageBar->x() + (bar.width() - cancel.width()) / 2,
                             m_messageBar->y() + bar.height() + 16);
    } else {
        // HideCancelItem rather than hide, so focus is restored if Cancel held it.
        HideCancelItem();
    }
}

// Plain notice without Cancel; the overload below also defaults to 3000 ms.
void CNetworkConnectionScene::ShowMessage(QString text, int millisec)
{
    ShowMessage(std::move(text), millisec, false);
}

void CNetworkConnectionScene::ShowMessage(QString text)
{
    ShowMessage(std::move(text), 3000, false);
}

// Connection notices always come with the Cancel item beneath them.
void CNetworkConnectionScene::ShowConnectionMessage(QString text, int millisec)
{
    ShowMessage(std::move(text), millisec, true);
}

void CNetworkConnectionScene::ShowConnectionMessage(QString text)
{
    ShowMessage(std::move(text), 3000, true);
}

void CNetworkConnectionScene::ShowSubMessage(QString text, int millisec)
{
    // A sub-message appears only under a visible main message; otherwise any old one is hidden.
    if (!m_messageBar->isVisible()) {
        m_subMessageBar->Hide();
        return;
    }
    m_subMessageBar->Show(text, millisec);
    // Placed 16 pixels below Cancel when it shows, else below the bar, left-aligned with the bar.
    const qreal below = m_cancelItem->isVisible() ? m_cancelItem->y() + m_cancelItem->boundingRect().height()
                                                  : m_messageBar->y() + m_messageBar->rect().height();
    m_subMessageBar->setPos(m_messageBar->x(), below + 16);
}

void CNetworkConnectionScene::ShowSubMessage(QString text)
{
    ShowSubMessage(std::move(text), 3000);
}

void CNetworkConnectionScene::AdjustViewPosition(const QSize& size)
{
    // A zero or negative width, as from a view not yet laid out, is ignored.
    if (size.width() <= 0) return;
    int scrollWidth = 0;
    if (GetView() != nullptr) scrollWidth = GetView()->verticalScrollBar()->sizeHint().width();
    const QRectF area = sceneRect();
    // The width follows the view minus the scrollbar's hinted width and 10, but never falls below
    // SceneWidth: a 1000-pixel view with a 17-pixel scrollbar gives 973.
    setSceneRect(area.left(), area.top(), std::max(SceneWidth, size.width() - scrollWidth - 10),
                 std::max<qreal>(ItemsBottom() + 8, MinSceneHeight));
    // Before BuildOnce the bars do not exist and are skipped.
    if (m_messageBar != nullptr) ResizeBars();
    update();
}

// ---------------------------------------------------------------------------
// View

} // namespace Marevane

#include "moc_NetworkConnectionScene.cpp"
