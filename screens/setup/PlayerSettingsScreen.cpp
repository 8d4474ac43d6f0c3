/*
 * Runs the player settings screen: a scene of labelled rows (name, command mode, network mode,
 * number of players, one box per rival) with Exit and Next buttons, its view, and the sequence
 * that shows them. Init hands the scene the rules and the unit factory and turns its Exit and Next
 * signals into Back and Next codes. Start calls Build, which refills the boxes for the rules' game
 * mode and lays the rows out. Next runs UpdateSettings, which checks the name, makes the local
 * unit and writes the player count and types into the rules. The sequence then moves on to player
 * creation or rule settings, while Back clears the units and network and resets the rules.
 */
#include "screens/setup/PlayerSettingsScreen.h"

#include "app/SoundControl.h"
#include "gui/Popups.h"
#include "gui/ScreenTiming.h"
#include "gui/Style.h"
#include "gui/TextItems.h"
#include "gui/Widgets.h"
#include "model/Errors.h"
#include "model/GameEdit.h"
#include "model/Mission.h"
#include "model/ScreenCodes.h"
#include "model/Unit.h"
#include "model/UnitFactory.h"
#include "screens/setup/HoverHelp.h"

#include <QComboBox>
#include <QGraphicsPixmapItem>
#include <QResizeEvent>

#include <algorithm>

namespace Marevane {

namespace {

// Upper end of the players box; it also fixes the rival boxes at MaxPlayers - 1 = 3, one for each
// possible other player.
constexpr int MaxPlayers = 4;
// Horizontal gap in Layout between the widest first-column item and the players column.
constexpr int ColumnGap = 40;

} // namespace

// Only the widgets are made here; their rows are made on the first Build, and Layout replaces the
// 715 by 380 scene rect.
CPlayerSettingsScene::CPlayerSettingsScene(QObject* parent)
    : CGameScene(QRectF(0, 0, 715, 380), parent), m_nameBox(new CLineEdit), m_commandModeBox(new QComboBox),
      m_networkModeBox(new QComboBox), m_playersBox(new CSpinBox),
      m_exitButton(new CPushButton(tr("Exit"), Sound::SeDefaultCanceled)),
      m_nextButton(new CPushButton(tr("Next"), Sound::SeNextStep))
{
    setObjectName(QStringLiteral("PlayerSettings"));
    // The 17 matches the limit the name row's help text quotes.
    m_nameBox->setMaxLength(17);
    m_nameBox->setStyleSheet(LineEditStyleSheet());
    for (QComboBox* box : {m_commandModeBox, m_networkModeBox}) box->setStyleSheet(SpinBoxStyleSheet());
    m_playersBox->setStyleSheet(SpinBoxStyleSheet());
    // Build sets the range and value again on every visit for the game mode; these are only the
    // values before the first Build.
    m_playersBox->setRange(2, MaxPlayers);
    m_playersBox->setValue(2);
    // One box per possible rival; each item holds the unit type as its data, which UpdateSettings
    // reads back with currentData.
    for (int i = 0; i < MaxPlayers - 1; ++i) {
        auto* box = new QComboBox;
        box->setStyleSheet(SpinBoxStyleSheet());
        // A person on the LAN, or the computer, which stays the last item.
        box->addItem(tr("MAN"), static_cast<int>(UnitManual));
        box->addItem(tr("CPU"), static_cast<int>(UnitAuto));
        m_rivalBoxes.push_back(box);
    }
    for (CPushButton* button : {m_exitButton, m_nextButton}) button->SetUp();

    connect(m_exitButton, &QPushButton::clicked, this, &CPlayerSettingsScene::ExitButtonPushed);
    // Next goes through UpdateSettings, which emits NextButtonPushed only once the name is
    // accepted and the unit is made.
    connect(m_nextButton, &QPushButton::clicked, this, &CPlayerSettingsScene::UpdateSettings);
    // Return in the name box clicks Next, so it passes the same enabled check as a mouse click.
    connect(m_nameBox, &QLineEdit::returnPressed, m_nextButton, &QPushButton::click);
    // Switching between server and client shows or hides the players row, since only a versus
    // server picks the count.
    connect(m_networkModeBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CPlayerSettingsScene::ShowNumberOfPlayerBox);
    // A new player count shows or hides rival rows so that players - 1 of them are visible.
    connect(m_playersBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &CPlayerSettingsScene::ShowRivalsCommandModeBox);
    // The two locks hold in versus matches only; each slot checks.
    connect(m_commandModeBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CPlayerSettingsScene::ValidateNetworkMode);
    // The network box now drives two slots; Qt runs them in connection order, so
    // ShowNumberOfPlayerBox runs before ValidateCommandMode.
    connect(m_networkModeBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CPlayerSettingsScene::ValidateCommandMode);
}

// Versus rules decide whether the network row and the rival boxes are used; with no rules set it
// answers false.
bool CPlayerSettingsScene::IsVersus() const
{
    return m_gameEdit != nullptr && m_gameEdit->HasRule(GameModeVersus);
}

// Wraps the widget in a CWidgetItem added to the scene. The label, when given, is a child of that
// item, so it moves with it and the scene's top-level items stay the row items, caption and bar,
// which Layout measures and shifts. Hovering the label sends the row's help like the widget does.
CPlayerSettingsScene::Row CPlayerSettingsScene::MakeRow(QWidget* widget, const QString& label,
                                                        const QString& help)
{
    Row row;
    row.item = new CWidgetItem(widget, help);
    addItem(row.item);
    connect(row.item, &CWidgetItem::HelpSent, this, &CPlayerSettingsScene::HelpSent);
    if (!label.isEmpty()) {
        row.label = new CTextItem(label, row.item);
        CWidgetItem* item = row.item;
        connect(row.label, &CTextItem::Hovered, this,
                [this, item](const CTextItem* pTextItem) { SendHelpOfLabel(pTextItem, item); });
    }
    return row;
}

void CPlayerSettingsScene::PlaceRow(const Row& row, qreal x, qreal y)
{
    // A labelled row puts its widget the label's height plus 9 below y and then sets the label 4
    // above the widget; a row without a label only moves down 8.
    const int labelHeight = row.label != nullptr ? WholePixelSize(row.label).height() : 0;
    row.item->setPos(x, row.label != nullptr ? y + labelHeight + 9 : y + 8);
    if (row.label != nullptr) row.label->SetTopPosOf(row.item, 4);
}

// The rows are made once, guarded by m_isBuilt; every call then refills the boxes, applies the
// mode's locks and lays out again.
void CPlayerSettingsScene::Build(bool isKeepingChoices)
{
    if (!m_isBuilt) {
        m_isBuilt = true;
        m_caption = addPixmap(QPixmap(QStringLiteral(":/Resources/PlayerSettingsLabel.png")));
        m_nameRow = MakeRow(m_nameBox, tr("Player Name"),
                            tr("Input your player name. The length of the name is up to 17 characters."));
        // The name row is widened by a third over its natural width.
        m_nameRow.item->setMinimumWidth(m_nameRow.item->size().width() * 4 / 3);
        // Every entry a box may hold is in it when its row is made, so the
        // row is wide enough for the longest ("Client" is far wider in
        // Japanese); each visit fills the boxes anew below.
        for (const char* mode : {"Manual", "Auto", "Audience"}) m_commandModeBox->addItem(tr(mode));
        for (const char* host : {"Server", "Client"}) m_networkModeBox->addItem(tr(host));
        m_commandRow = MakeRow(m_commandModeBox, tr("Command Mode"),
                               tr("Select the command mode.\nManual: you input command by yourself.\nAuto: "
                                  "commands are automatically inputted.\nAudience: you watch the battle."));
        m_networkRow =
            MakeRow(m_networkModeBox, tr("Network Mode"),
                    tr("Select the network mode.\nOne player must select \"Server\", and the others "
                       "must select \"Client\".\nThe clients have to know the server's IP address.\nIf "
                       "you play offline, select \"Server\"."));
        const QString playersHelp =
            tr("Select the number of players in the battle.\n") + tr("The range of value is ") +
            QString::number(2) + QStringLiteral("-") + QString::number(4) + tr(" players.\n") +
            tr("In a single match, the default is ") + QString::number(2) + tr(" players.\n") +
            tr("In a tag match, the value is ") + QString::number(3) + tr(" or ") + QString::number(4) +
            tr(".", "end of the sentence on a tag match's number of players");
        m_playersRow = MakeRow(m_playersBox, tr("Number of Players"), playersHelp);
        const QString rivalHelp = tr("Select the type of other players.\n") +
                                  tr("MAN is human player (the network connection required).\n") +
                                  tr("CPU is AI player.");
        // Rival labels run P2, P3, P4, leaving P1 to the local player.
        for (std::size_t i = 0; i < m_rivalBoxes.size(); ++i)
            m_rivalRows.push_back(MakeRow(m_rivalBoxes[i], QStringLiteral("P%1").arg(i + 2), rivalHelp));
        // Both buttons get twice the wider one's natural width, so they are equal.
        int buttonWidth = std::max(m_exitButton->sizeHint().width(), m_nextButton->sizeHint().width()) * 2;
        for (CPushButton* button : {m_exitButton, m_nextButton}) button->setMinimumWidth(buttonWidth);
        m_exitItem = MakeRow(m_exitButton, QString(), QString()).item;
        m_nextItem = MakeRow(m_nextButton, QString(), QString()).item;
        // The bar stays hidden until ShowMessage; Layout keeps it out of the centring.
        m_bar = new CNotificationBar;
        m_bar->SetFixedWidth();
        addItem(m_bar);
        m_bar->hide();
    }

    // Every visit starts from the same widgets; the mode decides the rest.
    const std::uint32_t mode = m_gameEdit != nullptr ? m_gameEdit->GetInfo().Rule : 0;
    const bool isVersus = IsVersus();
    // Watch needs both the watch and the versus bits; tag likewise needs versus and tag together.
    const bool isWatch = HasAllBits(mode, GameModeWatch | GameModeVersus);
    const bool isTag = HasAllBits(mode, GameModeVersus | GameModeTag);
    // The three boxes' signals are blocked while they are cleared and refilled, so the lock and
    // show/hide slots never see the in-between states; ShowNumberOfPlayerBox is called by hand at
    // the end instead.
    const QSignalBlocker commandBlocker(m_commandModeBox);
    const QSignalBlocker networkBlocker(m_networkModeBox);
    const QSignalBlocker playersBlocker(m_playersBox);
    // Back from a later screen, the player's choices stay as they were.
    const int command = m_commandModeBox->currentIndex();
    const int network = m_networkModeBox->currentIndex();
    const int players = m_playersBox->value();
    std::vector<int> rivals;
    for (const QComboBox* box : m_rivalBoxes) rivals.push_back(box->currentIndex());
    // Refilled with the unit type as item data, which the first filling above lacks; Audience is
    // added only in watch mode.
    m_commandModeBox->clear();
    m_commandModeBox->addItem(tr("Manual"), static_cast<int>(UnitManual));
    m_commandModeBox->addItem(tr("Auto"), static_cast<int>(UnitAuto));
    m_commandModeBox->setEnabled(true);
    m_networkModeBox->clear();
    m_networkModeBox->addItem(tr("Server"));
    m_networkModeBox->addItem(tr("Client"));
    m_networkModeBox->setEnabled(true);
    // In watch mode the player is forced to the last items, Audience and Client, and both boxes
    // are locked.
    if (isWatch) {
        m_commandModeBox->addItem(tr("Audience"), static_cast<int>(UnitWatching));
        m_commandModeBox->setCurrentIndex(m_commandModeBox->count() - 1);
        m_commandModeBox->setEnabled(false);
        m_networkModeBox->setCurrentIndex(m_networkModeBox->count() - 1);
        m_networkModeBox->setEnabled(false);
    }
    // Tag matches allow 3 or 4 players and start at 4; other modes allow 2 to 4 and start at 2.
    m_playersBox->setRange(isTag ? 3 : 2, MaxPlayers);
    m_playersBox->setValue(isTag ? 4 : 2);
    // Every rival starts on its last item, CPU, and can be changed only in versus.
    for (QComboBox* box : m_rivalBoxes) {
        box->setCurrentIndex(box->count() - 1);
        box->setEnabled(isVersus);
    }
    // Old choices come back only when asked and not in watch mode. The command index is clamped
    // because Audience may no longer be listed; network and rivals return only in versus. The spin
    // box clamps to its new range, so a 2 kept from a single match becomes 3 in a tag match.
    if (isKeepingChoices && !isWatch && command >= 0 && network >= 0) {
        m_commandModeBox->setCurrentIndex(std::min(command, m_commandModeBox->count() - 1));
        if (isVersus) m_networkModeBox->setCurrentIndex(network);
        m_playersBox->setValue(players);
        for (std::size_t i = 0; i < m_rivalBoxes.size() && isVersus; ++i)
            if (rivals[i] >= 0) m_rivalBoxes[i]->setCurrentIndex(rivals[i]);
    }
    // Next is enabled again because a successful UpdateSettings leaves it disabled.
    m_nextButton->setEnabled(true);
    m_exitButton->setEnabled(true);
    m_bar->Hide();
    // The network row shows only in versus; outside it UpdateSettings uses host 0.
    m_networkRow.item->setVisible(isVersus);
    // Called by hand because the players box's and network box's signals were blocked above.
    ShowNumberOfPlayerBox();
    Layout();
}

void CPlayerSettingsScene::AdjustViewPosition(const QSize& size)
{
    // Ignored until Layout has run once, since before the first Build the rows do not exist.
    if (m_isLaidOut && size.width() > 0) Layout(size.width());
}

void CPlayerSettingsScene::Layout()
{
    // Uses 720, the view's minimum width, when no view is attached yet.
    Layout(GetView() != nullptr ? GetView()->width() : 720);
}

void CPlayerSettingsScene::Layout(int width)
{
    m_isLaidOut = true;
    // The layout is never narrower than 720, whatever the view reports.
    const int viewWidth = std::max(width, 720);
    m_caption->setPos(0, 12);
    // The first row starts 6 below the caption, which sits at y 12.
    qreal y = 12 + m_caption->pixmap().height() + 6;
    PlaceRow(m_nameRow, 0, y);
    y = m_nameRow.item->y() + m_nameRow.item->size().height();
    PlaceRow(m_commandRow, 0, y);
    // The players column starts level with the command row, not the name row.
    const qreal commandTop = y;
    y = m_commandRow.item->y() + m_commandRow.item->size().height();
    if (m_networkRow.item->isVisible()) {
        PlaceRow(m_networkRow, 0, y);
        y = m_networkRow.item->y() + m_networkRow.item->size().height();
    }
    // The buttons sit 25 below the last first-column row, Next 12 to the right of Exit.
    m_exitItem->setPos(0, y + 25);
    m_nextItem->setPos(m_exitItem->size().width() + 12, y + 25);

    // The players and the rivals stand right of the first column.
    qreal firstColumn = 0;
    // The network row counts toward the column width even when hidden, so the players column stays
    // put when it appears.
    for (const Row* row : {&m_nameRow, &m_commandRow, &m_networkRow})
        firstColumn = std::max(firstColumn, row->item->size().width());
    // The two buttons side by side may be wider than any row.
    firstColumn = std::max(firstColumn, m_nextItem->x() + m_nextItem->size().width());
    const qreal x = firstColumn + ColumnGap;
    PlaceRow(m_playersRow, x, commandTop);
    qreal rivalY = m_playersRow.item->y() + m_playersRow.item->size().height();
    for (const Row& row : m_rivalRows) {
        PlaceRow(row, x, rivalY);
        rivalY = row.item->y() + row.item->size().height();
    }

    // Centred in the view, caption included; rows the mode leaves out take
    // no room.
    QRectF bounds;
    // Only visible top-level items count; the bar is left out and labels are inside their parents'
    // bounds.
    for (QGraphicsItem* item : items()) {
        if (item->parentItem() == nullptr && item != m_bar && item->isVisible())
            bounds |= item->sceneBoundingRect();
    }
    // Example: view 900, items spanning x 0 to 600 give a shift of (900 - 600) / 2 - 0 = 150;
    // subtracting bounds.left makes the result the same whatever x the items started at.
    const int shift = (viewWidth - static_cast<int>(bounds.width())) / 2 - static_cast<int>(bounds.left());
    for (QGraphicsItem* item : items()) {
        if (item->parentItem() == nullptr && item != m_bar) item->moveBy(shift, 0);
    }
    // A z value of the item count puts the bar above every other item.
    m_bar->setZValue(items().size());
    // Two thirds of the view width: 720 gives a 480 wide bar.
    m_bar->SetWidth(2 * (viewWidth / 3));
    const int height = static_cast<int>(bounds.bottom());
    // The scene is 5 narrower than the view and ends 6 under the lowest visible item.
    setSceneRect(0, 0, viewWidth - 5, height + 6);
    // The view grows for tall layouts but never drops below 380.
    if (GetView() != nullptr) GetView()->setMinimumHeight(std::max(380, height + 7));

    // Tab in reading order: the first column, the players, then the buttons.
    std::vector<QGraphicsWidget*> order = {m_nameRow.item, m_commandRow.item};
    if (m_networkRow.item->isVisible()) order.push_back(m_networkRow.item);
    order.push_back(m_playersRow.item);
    for (const Row& row : m_rivalRows) order.push_back(row.item);
    order.push_back(m_exitItem);
    order.push_back(m_nextItem);
    // Each widget is chained to the one before it, so hidden rows are left out of the chain only
    // through the checks above.
    for (std::size_t i = 1; i < order.size(); ++i) QGraphicsWidget::setTabOrder(order[i - 1], order[i]);
}

bool CPlayerSettingsScene::IsRowShown(const QWidget* widget) const
{
    // A widget that was never put in the scene has no proxy and counts as not shown.
    const QGraphicsProxyWidget* proxy = widget->graphicsProxyWidget();
    return proxy != nullptr && proxy->isVisible();
}

void CPlayerSettingsScene::ShowMessage(QString text)
{
    // Shown at the origin first so the text sets the bar's size, which the centring below needs.
    m_bar->Show(QPoint(0, 0), text, ScreenTiming::Notice);
    // Centred once the text has sized the bar.
    m_bar->setPos(static_cast<int>(sceneRect().width() - m_bar->rect().width()) / 2,
                  static_cast<int>(sceneRect().height() - m_bar->rect().height()) / 2);
}

void CPlayerSettingsScene::UpdateSettings()
{
    // Ignored while Next is disabled, which stops a second click or Return from making a second
    // unit.
    if (m_unitFactory == nullptr || m_gameEdit == nullptr || !m_nextButton->isEnabled()) return;
    const std::uint32_t type = m_commandModeBox->currentData().toUInt();
    // Outside versus the host is always 0, whatever the hidden network box holds.
    const std::uint32_t host = IsVersus() ? static_cast<std::uint32_t>(m_networkModeBox->currentIndex()) : 0;
    const std::wstring name = m_nameBox->text().toStdWString();
    // Checked before the factory changes, so a refused name keeps the screen as it was.
    QString refusal;
    // Each name error has its own text; any other std::exception is read as a missing name when
    // the box is empty and as a bad length otherwise.
    try {
        m_unitFactory->ValidateUnitProfile(UnitProfile(0, type, host, name, L""), false);
    } catch (const CNameCharacterError&) {
        refusal = tr("Error: your Player Name holds a character that cannot be used\n(a control, "
                     "text-direction or invisible character).\nPlease input it again!");
    } catch (const CBlankNameError&) {
        refusal = tr("Error: your Player Name shows nothing\n(only spaces or blank characters).\nPlease "
                     "input it again!");
    } catch (const std::exception&) {
        refusal = m_nameBox->text().isEmpty()
                      ? tr("Error: Please input your Player Name!")
                      : tr("Error: the Length of your Player Name is invalid.\nPlease input it again!");
    }
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        m_nameBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Disabled before the factory changes so a repeated Next cannot make another unit; a failure
    // below enables it again.
    m_nextButton->setEnabled(false);
    try {
        // The factory is emptied first, so after this the local unit is the only one.
        m_unitFactory->Clear();
        CUnit* unit =
            m_unitFactory->CreateLocalUnit(type == UnitAuto ? UnitAuto : UnitManual, host, name, L"");
        unit->SetUnitType(type);
    } catch (const std::exception& error) {
        m_nextButton->setEnabled(true);
        ShowMessage(QString::fromUtf8(error.what()));
        return;
    }
    GameEditInfo& info = m_gameEdit->GetInfo();
    // Choosing Audience switches the rules to versus watch with a 5 by 5 map.
    if (type == UnitWatching) m_gameEdit->SetRule(GameModeVersus | GameModeWatch, MapPos(5, 5));
    std::vector<std::uint32_t> types = {type};
    // A hidden players box, as for a client or outside versus, counts as 2 players.
    const int players = m_playersBox->isVisible() ? m_playersBox->value() : 2;
    // Example: 3 players in versus with rivals MAN and CPU gives types {type, UnitManual,
    // UnitAuto}; outside versus every rival is UnitAuto.
    for (int i = 0; i < players - 1; ++i) {
        // Outside versus matches the rivals are the computer.
        types.push_back(IsVersus() ? m_rivalBoxes[static_cast<std::size_t>(i)]->currentData().toUInt()
                                   : static_cast<std::uint32_t>(UnitAuto));
    }
    info.PlayerCount = static_cast<std::uint32_t>(types.size());
    info.PlayerTypes = types;
    // Counts the rivals set to MAN, leaving the local player out: the example above gives 1. A
    // nonzero count sends the rule settings on to the network connection.
    info.TeamCount = static_cast<std::uint32_t>(std::count(types.begin() + 1, types.end(), UnitManual));
    emit NextButtonPushed();
}

// Choosing Server while Audience is set puts the command back to its first item, Manual.
void CPlayerSettingsScene::ValidateCommandMode()
{
    if (!IsVersus()) return;
    if (m_commandModeBox->currentData().toUInt() == UnitWatching &&
        m_networkModeBox->currentIndex() == HostServer)
        m_commandModeBox->setCurrentIndex(0);
}

// Choosing Audience while Server is set moves the network box to Client, so Audience never stays
// on a server.
void CPlayerSettingsScene::ValidateNetworkMode()
{
    if (!IsVersus()) return;
    if (m_commandModeBox->currentData().toUInt() == UnitWatching &&
        m_networkModeBox->currentIndex() == HostServer)
        m_networkModeBox->setCurrentIndex(HostClient);
}

void CPlayerSettingsScene::ShowNumberOfPlayerBox()
{
    // May run before the first Build, when no rows exist yet.
    if (m_playersRow.item == nullptr) return;
    // Only a versus server picks the number of players.
    m_playersRow.item->setVisible(m_networkModeBox->currentIndex() == HostServer && IsVersus());
    ShowRivalsCommandModeBox();
}

void CPlayerSettingsScene::ShowRivalsCommandModeBox()
{
    for (std::size_t i = 0; i < m_rivalRows.size(); ++i) {
        // Rival i shows when the players row does and i < players - 1: with 3 players, rivals 0
        // and 1 (P2 and P3).
        m_rivalRows[i].item->setVisible(m_playersRow.item->isVisible() &&
                                        static_cast<int>(i) < m_playersBox->value() - 1);
    }
}

void CPlayerSettingsScene::SendHelpOfLabel(const CTextItem* pTextItem, const CWidgetItem* pWidgetItem)
{
    // With both items the row's help goes out; otherwise an empty help is sent.
    if (pTextItem != nullptr && pWidgetItem != nullptr) {
        emit HelpSent(pWidgetItem->GetHelpText());
        return;
    }
    emit HelpSent(QString());
}

// A fixed minimum of 720 by 380 with no scrollbars or frame; top-left alignment leaves the placing
// to the scene's own centring.
CPlayerSettingsView::CPlayerSettingsView(QGraphicsScene* pScene, QWidget* parent) : CGameView(pScene, parent)
{
    setBackgroundBrush(MainBackgroundColor);
    setMinimumSize(720, 380);
    setBaseSize(720, 380);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
}

void CPlayerSettingsView::Show()
{
    show();
}

void CPlayerSettingsView::Hide()
{
    hide();
}

void CPlayerSettingsView::resizeEvent(QResizeEvent* event)
{
    // The scene is fitted to the new size before the base class handles the event.
    AdjustSceneTo(event->size());
    CGameView::resizeEvent(event);
}

CPlayerSettingsSequence::CPlayerSettingsSequence() : CSetupSequence(SequenceType::PlayerSettings, 0x7D)
{
    setObjectName(QStringLiteral("PlayerSettingsSequence"));
}

// Throws when no unit factory exists, before any connection is made. Connections are made here
// once, so repeated Start calls do not stack them.
void CPlayerSettingsSequence::Init()
{
    CUnitFactory* factory = GetUnitFactory();
    if (factory == nullptr) throw std::out_of_range("invalid unordered_map<K, T> key");
    m_scene = GetSceneSet()->Get<CPlayerSettingsScene>(SceneSlot::PlayerSettings);
    m_messageScene = GetSceneSet()->Get(SceneSlot::Message);
    if (m_scene != nullptr) {
        m_scene->SetGameEdit(GetGameEdit());
        m_scene->SetUnitFactory(factory);
        connect(m_scene, &CPlayerSettingsScene::ExitButtonPushed, this, [this] { Update(ScreenCode::Back); });
        connect(m_scene, &CPlayerSettingsScene::NextButtonPushed, this, [this] { Update(ScreenCode::Next); });
        // Hovered help reaches the message pane through a CHoverHelp.
        CHoverHelp* help =
            MakeHoverHelp([this](const QString& text) { MessagePane::Set(m_messageScene, text); });
        connect(m_scene, &CPlayerSettingsScene::HelpSent, help, &CHoverHelp::Offer);
    }
    SetInstalled();
}

void CPlayerSettingsSequence::Start()
{
    // Back from System Config the rows keep what was typed and chosen, the
    // pane its help and the keys their row.
    if (IsBackFromConfig()) {
        ShowViews(false);
        return;
    }
    // Leaving is allowed again for this visit; Update returns early when BeginLeaving refuses.
    ResetLeaving();
    // Units from an earlier visit are dropped; UpdateSettings makes a fresh one.
    if (CUnitFactory* factory = GetUnitFactory()) factory->Clear();
    // The first visit builds from scratch; later ones keep the player's choices.
    if (m_scene != nullptr) m_scene->Build(m_hasStarted);
    m_hasStarted = true;
    Show();
    GetScreenSound()->PlayBgm(Sound::BgmRelaxation);
}

void CPlayerSettingsSequence::ShowViews(bool isNewVisit)
{
    if (m_scene != nullptr && m_scene->GetView() != nullptr) m_scene->GetView()->Show();
    CGameView* messageView = m_messageScene != nullptr ? m_messageScene->GetView() : nullptr;
    // The message pane's page control is hidden on this screen.
    MessagePane::HidePageControl(m_messageScene);
    if (messageView != nullptr) messageView->Show();
    show();
    // A new visit blanks the pane, while a return from System Config keeps its help.
    if (isNewVisit) MessagePane::Set(m_messageScene, QString());
    if (messageView != nullptr) m_messageScene->AdjustViewPosition(messageView->size());
    ShowHelpPane(m_messageScene);
}

void CPlayerSettingsSequence::Show()
{
    ShowViews(true);
    // The view takes focus first so the name box's focus reaches the keyboard.
    if (m_scene != nullptr && m_scene->GetView() != nullptr) {
        m_scene->GetView()->setFocus(Qt::OtherFocusReason);
        m_scene->GetNameBox()->setFocus(Qt::OtherFocusReason);
    }
}

void CPlayerSettingsSequence::Update(MessageCode code)
{
    if (code == ScreenCode::Next) {
        if (!BeginLeaving()) return;
        const CUnit* unit = GetMyUnit();
        // An audience or a client does not pick the computer's level: the players are reset,
        // TeamCount set to 1 and the rule settings come next; anyone else goes to player creation.
        if (unit != nullptr &&
            (unit->GetUnitType() == UnitWatching || unit->GetProfile().OriginFlag == HostClient)) {
            GetGameEdit()->ResetPlayers();
            GetGameEdit()->GetInfo().TeamCount = 1;
            PushSequence(SequenceType::RuleSettings);
        } else {
            PushSequence(SequenceType::PlayerCreation);
        }
    } else if (code == ScreenCode::Back) {
        if (!BeginLeaving()) return;
        GetScreenSound()->StopBgm();
        // Back undoes the whole setup: units, network, players and computer level, with the rules
        // set to a versus single match on a 5 by 5 map, before returning to index 0.
        if (CUnitFactory* factory = GetUnitFactory()) factory->Clear();
        ResetNetwork();
        CGameEdit* rules = GetGameEdit();
        rules->ResetPlayers();
        rules->GetInfo().ComputerLevel = 0;
        rules->SetRule(GameModeVersus | GameModeSingle, MapPos(5, 5));
        ReturnToIndex(0);
    }
}

} // namespace Marevane

#include "moc_PlayerSettingsScreen.cpp"
