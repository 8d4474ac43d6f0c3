/*
 * Shows the battle result screen: a title picture, a header text taken from the turn manager's log
 * (or a fixed line when there is no log or the battle was cut off), one statistics list per player
 * placed two to a row, and a button bar under the lists. SetTurnManager or SetPlayerList calls
 * Build, which deletes the old title, header and lists, makes new ones, then fits the rows, places
 * the lists and lays out the buttons. The notification bar, the cancel row and the button bar are
 * made once and outlive every rebuild. AdjustViewPosition lays everything out again for the view's
 * size, and connections to the view's vertical scroll bar keep the buttons and messages in sight.
 * The Replay, Next Stage and Exit buttons shut those three choices and emit MenuSelected with a
 * screen code; cancelling a waiting replay emits Exit.
 */
#include "screens/battle/sequences/BattleResultScene.h"

#include "gui/Fonts.h"
#include "gui/Popups.h"
#include "gui/ScreenText.h"
#include "gui/ScreenTiming.h"
#include "gui/SelectionList.h"
#include "gui/Style.h"
#include "gui/TextItems.h"
#include "gui/Widgets.h"
#include "model/Logger.h"
#include "model/ScreenCodes.h"
#include "model/TurnManager.h"
#include "screens/battle/panes/StatusLists.h"

#include <QFontMetricsF>
#include <QGraphicsLinearLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsWidget>
#include <QPalette>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Marevane {

namespace {

// Fixed width given to the notification bar in Build; AdjustNotificationPosition centres the bar
// using its rect.
constexpr int MessageBarWidth = 408;
constexpr int ColumnMaxWidth = 480;
// How long the message shown after switching between this battle's statistics and all plays stays
// up.
constexpr int ToggleMessageMs = 1800;
// The cancel row hides behind the save message; it comes back after it.
constexpr int GuidanceAfterSaveMs = 2200;
// Rows of the statistics stand this far apart, closer than the text font's
// line boxes: so two sides' lists and the buttons below them fit the
// default window without scrolling.
constexpr int StatsRowPitch = 17;
// The statistics' text is made at most this many pixels smaller to keep
// every row on one line; beyond it a label wraps.
constexpr int MaxTextShrink = 4;

// Spacing that brings rows StatsRowPitch apart: pitch minus the text font's height rounded up. A
// font 20.4 pixels high gives 17 - 21 = -4, so rows overlap their line boxes by 4 pixels. Build
// takes min(0, ...), so a small font never spreads rows apart.
int StatsRowSpacing()
{
    return StatsRowPitch - static_cast<int>(std::ceil(QFontMetricsF(TextFont()).height()));
}

} // namespace

// The column is half the width less one: 359 pixels wide for the 720 the scene maker passes. The
// buttons are made without a parent; only CreateButtonBar wraps them in proxies.
CBattleResultScene::CBattleResultScene(int x, int y, int width, int height, QObject* parent)
    : CGameScene(QRectF(0, 0, width, height), parent), m_area(x, y, width, height),
      m_column(0, 0, width / 2 - 1, height),
      m_toggleButton(new CPushButton(tr("All Play Stats"), Sound::SeDefaultSelected)),
      m_saveLogButton(new CPushButton(tr("Save Log"), Sound::SeDefaultSelected)),
      m_replayButton(new CPushButton(tr("Replay"), Sound::SeNextStep)),
      m_exitButton(new CPushButton(tr("Exit"), Sound::SeNextStep)),
      m_nextStageButton(new CPushButton(tr("Next Stage"), Sound::SeNextStep))
{
    setObjectName(QStringLiteral("BattleResult"));
    for (CPushButton* button :
         {m_toggleButton, m_saveLogButton, m_replayButton, m_exitButton, m_nextStageButton})
        button->SetUp();
    // Stays shut until SetTurnManager is given a non-null manager.
    m_saveLogButton->setEnabled(false);
    connect(m_replayButton, &QPushButton::clicked, this, &CBattleResultScene::SendReplayCode);
    connect(m_exitButton, &QPushButton::clicked, this, &CBattleResultScene::SendExitCode);
    connect(m_nextStageButton, &QPushButton::clicked, this, &CBattleResultScene::SendNextStageCode);
    connect(m_toggleButton, &QPushButton::clicked, this, &CBattleResultScene::ToggleStatistics);
    connect(m_saveLogButton, &QPushButton::clicked, this, &CBattleResultScene::SaveLog);
    // The buttons stand below the lists; a button reached with the keyboard
    // is scrolled into sight.
    connect(this, &QGraphicsScene::focusItemChanged, this,
            [this](QGraphicsItem* pItem, QGraphicsItem*, Qt::FocusReason reason) {
                // Only Tab and Backtab count, so FocusFirstChoice (OtherFocusReason) and mouse
                // clicks never scroll the view.
                const bool isKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
                if (!isKeyboard || pItem == nullptr || m_buttonBar == nullptr) return;
                // Only the button proxies are children of the bar.
                if (pItem->parentItem() != m_buttonBar) return;
                if (CGameView* view = GetView()) view->ensureVisible(m_buttonBar);
            });
}

// Once setWidget has wrapped a button, its proxy owns it and the scene deletes it; the check keeps
// each wrapped button from being deleted a second time.
CBattleResultScene::~CBattleResultScene()
{
    // Buttons never put into the bar belong to no item.
    for (CPushButton* button :
         {m_toggleButton, m_saveLogButton, m_replayButton, m_exitButton, m_nextStageButton})
        if (button->graphicsProxyWidget() == nullptr) delete button;
}

// The cancel row is renamed only if it already exists; otherwise Build makes it with the text for
// this mode.
void CBattleResultScene::SetWatchMode(bool isWatching)
{
    m_isWatching = isWatching;
    m_replayButton->setText(isWatching ? tr("Watch Again") : tr("Replay"));
    if (m_cancelItem != nullptr)
        m_cancelItem->SetText(isWatching ? tr("Cancel Watching") : tr("Cancel Replay"));
}

// Outside arcade, Next Stage is hidden and Replay is always shown. In arcade: (true, true) shows
// Next Stage and hides Replay, (true, false) shows Replay only, and (false, any) hides both. The
// row is then centred on its preferred width.
void CBattleResultScene::ShowStageButtons(bool isShown, bool isNextStage)
{
    m_isNextStageShown = m_isArcade && isShown && isNextStage;
    m_isReplayShown = !m_isArcade || (isShown && !isNextStage);
    LayOutButtons();
    // A 720 area with a 500-pixel row gives x = 110. LayOutButtons has already made the layout if
    // it was missing.
    CenterButtonBar((m_area.width() - m_buttonLayout->effectiveSizeHint(Qt::PreferredSize).width()) / 2);
}

// Toggle, Save Log and Exit have no flag and are always shown.
bool CBattleResultScene::IsButtonShown(const CPushButton* button) const
{
    if (button == m_replayButton) return m_isReplayShown;
    if (button == m_nextStageButton) return m_isNextStageShown;
    return true;
}

// removeAt only takes a proxy out of the layout and deletes nothing, so every button can be added
// back later. The order here matches the Tab order that CreateButtonBar sets.
void CBattleResultScene::LayOutButtons()
{
    if (m_buttonLayout == nullptr) CreateButtonBar();
    // Hidden buttons leave the row, so the rest stays centred.
    while (m_buttonLayout->count() > 0) m_buttonLayout->removeAt(0);
    for (CPushButton* button :
         {m_toggleButton, m_saveLogButton, m_replayButton, m_nextStageButton, m_exitButton}) {
        QGraphicsProxyWidget* proxy = button->graphicsProxyWidget();
        const bool isShown = IsButtonShown(button);
        proxy->setVisible(isShown);
        if (!isShown) continue;
        m_buttonLayout->addItem(proxy);
        // Equal stretch shares spare width evenly among the shown buttons, within the limits
        // CreateButtonBar set.
        m_buttonLayout->setStretchFactor(proxy, 1);
        m_buttonLayout->setAlignment(proxy, Qt::AlignCenter);
    }
}

// Nothing happens before the bar exists. The bar is resized to the layout's preferred size and
// activated, so the proxies are placed before the bar moves. x is cut to a whole pixel.
void CBattleResultScene::CenterButtonBar(qreal x)
{
    if (m_buttonBar == nullptr) return;
    const QSizeF size = m_buttonLayout->effectiveSizeHint(Qt::PreferredSize);
    m_buttonBar->setMinimumWidth(size.width());
    m_buttonBar->resize(size);
    m_buttonLayout->activate();
    m_buttonBar->setX(static_cast<int>(x));
}

void CBattleResultScene::FocusFirstChoice()
{
    // A Return meant for the battle's last prompt often lands here as the
    // screen appears: on the toggle it loses nothing, and the toggle is
    // never hidden or shut ("Save Log" is shut once used, which hands the
    // focus on to Replay). The other choices follow in the row's Tab order.
    QGraphicsProxyWidget* proxy = m_toggleButton->graphicsProxyWidget();
    // Without the button bar the toggle has no proxy to focus.
    if (proxy == nullptr) return;
    // The view needs keyboard focus itself before the scene's focus item gets any keys.
    if (CGameView* view = GetView()) view->setFocus(Qt::OtherFocusReason);
    setFocusItem(proxy, Qt::OtherFocusReason);
    m_toggleButton->setFocus(Qt::OtherFocusReason);
}

// A null manager is allowed: the header then shows the fixed line, Save Log stays shut and the
// player list is empty.
void CBattleResultScene::SetTurnManager(CTurnManager* pTurnManager)
{
    if (m_turnManager != nullptr) Clear();
    m_turnManager = pTurnManager;
    // Each showing starts with every choice open, the log not saved and
    // this battle's statistics.
    SetChoicesEnabled(true);
    // Each new showing starts with this battle's statistics; the toggle label below matches.
    m_isAllPlay = false;
    // Every label in the language of this showing, not of the scene's making.
    m_toggleButton->setText(tr("All Play Stats"));
    m_saveLogButton->setText(tr("Save Log"));
    m_replayButton->setText(m_isWatching ? tr("Watch Again") : tr("Replay"));
    m_exitButton->setText(tr("Exit"));
    m_nextStageButton->setText(tr("Next Stage"));
    m_saveLogButton->setEnabled(pTurnManager != nullptr);
    if (m_cancelItem != nullptr) m_cancelItem->Hide();
    if (m_messageBar != nullptr) m_messageBar->Hide();
    // The order of GetUnits decides the pairs: lists 0 and 1 share the first row, 2 and 3 the
    // next.
    m_players = pTurnManager != nullptr ? pTurnManager->GetUnits() : std::vector<CUnit*>();
    Build();
}

void CBattleResultScene::SetPlayerList(QVector<CUnit*> playerList)
{
    // Copies the players into a std::vector and rebuilds; the turn manager is kept.
    SetPlayerList(std::vector<CUnit*>(playerList.begin(), playerList.end()));
}

void CBattleResultScene::SetPlayerList(std::vector<CUnit*> playerList)
{
    m_players = std::move(playerList);
    Build();
}

// Only the title, header and lists are deleted; the button bar, notification bar and cancel row
// stay for the next Build.
void CBattleResultScene::Clear()
{
    for (CStatsListCollection* list : m_statsLists) {
        removeItem(list);
        delete list;
    }
    m_statsLists.clear();
    for (QGraphicsItem* item :
         {static_cast<QGraphicsItem*>(m_title), static_cast<QGraphicsItem*>(m_header)}) {
        if (item == nullptr) continue;
        removeItem(item);
        delete item;
    }
    m_title = nullptr;
    m_header = nullptr;
}

// 0 when no view shows the scene yet.
int CBattleResultScene::ScrollBarWidth() const
{
    const CGameView* view = GetView();
    return view != nullptr ? view->verticalScrollBar()->sizeHint().width() : 0;
}

void CBattleResultScene::Build()
{
    Clear();
    // Runs once, as soon as a view exists. A 16-pixel scroll bar makes a 720 area 704 wide and the
    // 359 column 351, so two columns fit beside the bar.
    if (!m_isNarrowedForScrollBar && GetView() != nullptr) {
        m_isNarrowedForScrollBar = true;
        const int bar = ScrollBarWidth();
        m_area.setWidth(m_area.width() - bar);
        m_column.setWidth(m_column.width() - bar / 2);
    }

    m_title = new CLogoItem(QStringLiteral(":/Resources/BattleResultLabel.png"));
    const QPixmap& picture = m_title->pixmap();
    m_title->setPos(m_area.left() + m_area.width() / 2 - picture.width() / 2, m_area.top());
    addItem(m_title);

    QString text;
    const CLogger* logger = m_turnManager != nullptr ? m_turnManager->GetLogCache() : nullptr;
    // The log's text is used only when the battle was not disconnected; otherwise the fixed line,
    // led by one line break.
    if (logger != nullptr && !m_turnManager->IsDisconnected())
        text = logger->GetImpl().GetLogText(1);
    else
        text = QStringLiteral("\n") + tr("This battle ended.");
    TraceShownText("header", text);
    m_header = new CTextItem(text);
    // Above every list (one z step per player), so no list covers the header.
    m_header->setZValue(static_cast<qreal>(m_players.size()) + 100);
    m_header->setFont(TextFont());
    m_header->SetDocumentMargin(0);
    m_header->setDefaultTextColor(TextColor);
    // Leading line breaks would push the first words below their place.
    int leadingBreaks = 0;
    while (leadingBreaks < text.size() && text.at(leadingBreaks) == QLatin1Char('\n')) ++leadingBreaks;
    // The header moves up by one line spacing for each leading break. For "\nThis battle ended."
    // that is one line, so the words stand where they would without the break.
    const int lineHeight = static_cast<int>(QFontMetricsF(TextFont()).lineSpacing());
    m_header->setPos(m_area.left() +
                         (m_area.width() - static_cast<int>(m_header->boundingRect().width())) / 2,
                     m_title->y() + (picture.height() / 5) * 2 - leadingBreaks * lineHeight);
    addItem(m_header);

    // Below the header, and below the picture's plate that a short header
    // leaves showing under it.
    const qreal top =
        std::max(m_header->y() + m_header->boundingRect().height(), m_title->y() + picture.height()) + 4;
    for (CUnit* player : m_players) {
        auto* list = new CStatsListCollection(QRectF(m_column));
        // min(0, ...) lets rows overlap their line boxes but never spread apart.
        list->SetRowSpacing(std::min(0, StatsRowSpacing()));
        list->SetOneLineRows(true);
        list->SetUnit(player, m_isAllPlay);
        addItem(list);
        m_statsLists << list;
    }
    m_listsTop = top;
    // FitRows must come before PlaceLists, because placing reads each list's height after
    // AdjustPosition.
    FitRows();
    const qreal rowBottom = PlaceLists(m_area.left());

    LayOutButtons();
    CenterButtonBar((m_area.width() - m_buttonLayout->effectiveSizeHint(Qt::PreferredSize).width()) / 2);
    // The bar's natural place under the lists; KeepButtonsInSight may lift the bar above it but
    // never lowers it below.
    m_buttonTop = rowBottom;
    m_buttonBar->setY(rowBottom);
    // The scene ends at the bar's bottom, so scrolling stops at the buttons.
    m_area.setBottom(static_cast<int>(m_buttonBar->y() + m_buttonBar->size().height()) - 1);
    setSceneRect(m_area);
    KeepButtonsInSight();

    // Made only on the first Build and hidden until ShowMessage or ShowGuidance.
    if (m_messageBar == nullptr) {
        m_messageBar = new CNotificationBar;
        m_messageBar->SetFixedWidth();
        m_messageBar->SetWidth(MessageBarWidth);
        addItem(m_messageBar);
        m_messageBar->hide();
    }
    if (m_cancelItem == nullptr) {
        m_cancelItem =
            new CConfirmationItem(m_isWatching ? tr("Cancel Watching") : tr("Cancel Replay"), QString());
        // Above the button bar (1000), so the cancel row stays clickable where the two overlap.
        m_cancelItem->setZValue(1002);
        addItem(m_cancelItem);
        m_cancelItem->hide();
    }
}

// If the widest row is 400 pixels in a 359 column, the shrink goes 0, 1, 2 and so on. It stops at
// the first shrink that fits or at MaxTextShrink, whichever comes first, and that shrink stays
// applied to every list.
void CBattleResultScene::FitRows()
{
    // Every row on one line: the rows' text is made smaller until the
    // widest row fits its column, the same on every side so that the rows
    // of two sides line up.
    for (int shrink = 0;; ++shrink) {
        int widest = 0;
        for (CStatsListCollection* list : qAsConst(m_statsLists)) {
            list->SetTextShrink(shrink);
            widest = std::max(widest, list->GetOneLineWidth());
        }
        if (widest <= m_column.width() || shrink == MaxTextShrink) break;
    }
    for (CStatsListCollection* list : qAsConst(m_statsLists)) {
        // Heads go back to 0 before realigning, so offsets from an earlier layout don't add up.
        if (QGraphicsItem* head = list->GetHeadItem()) head->setY(0);
        list->AdjustPosition(m_column.size());
    }
    // A long name wraps its title: the other side's title moves down by
    // as much, so the rows still line up.
    for (int i = 1; i < m_statsLists.size(); i += 2) {
        CStatsListCollection* const pair[] = {m_statsLists[i - 1], m_statsLists[i]};
        QGraphicsItem* const heads[] = {pair[0]->GetHeadItem(), pair[1]->GetHeadItem()};
        if (heads[0] == nullptr || heads[1] == nullptr) continue;
        const int difference = WholePixelSize(heads[0]).height() - WholePixelSize(heads[1]).height();
        if (difference == 0) continue;
        const int shorter = difference > 0 ? 1 : 0;
        heads[shorter]->setY(std::abs(difference));
        pair[shorter]->AdjustPosition(m_column.size());
    }
}

// With m_listsTop 120 and list heights 200, 250 and 180: list 0 goes at (left, 120) and list 1
// beside it, so the row ends at 370. List 2 goes at 378, and 558 is returned.
qreal CBattleResultScene::PlaceLists(qreal left)
{
    // Two to a row: an odd list right of the one before, an even one back
    // at the left, 8 pixels below the taller of the row above.
    qreal rowTop = m_listsTop;
    qreal rowBottom = m_listsTop;
    for (int i = 0; i < m_statsLists.size(); ++i) {
        CStatsListCollection* list = m_statsLists[i];
        if (i % 2 == 1) {
            const CStatsListCollection* previous = m_statsLists[i - 1];
            list->setPos(previous->x() + previous->rect().width(), previous->y());
        } else {
            if (i != 0) rowTop = rowBottom + 8;
            list->setPos(left, rowTop);
        }
        rowBottom = std::max(rowBottom, list->y() + list->rect().height());
    }
    return rowBottom;
}

void CBattleResultScene::CreateButtonBar()
{
    // Made once, on the first LayOutButtons; later Builds reuse it.
    m_buttonBar = new QGraphicsWidget;
    // Above the lists it covers while they scroll under it.
    m_buttonBar->setZValue(1000);
    // Filled with PanelColor, so lists passing under the bar don't show through.
    m_buttonBar->setAutoFillBackground(true);
    QPalette palette = m_buttonBar->palette();
    palette.setColor(QPalette::Window, PanelColor);
    m_buttonBar->setPalette(palette);
    m_buttonLayout = new QGraphicsLinearLayout(Qt::Horizontal);
    m_buttonBar->setLayout(m_buttonLayout);
    addItem(m_buttonBar);
    const qreal spacing = m_buttonLayout->spacing();
    // With a 720 area at left 0 and spacing 6, buttons get 144 - 12 = 132 at least and 240 at
    // most.
    const int minimum = static_cast<int>(m_area.width() / 5 - m_area.left() - 2 * spacing);
    const int maximum = m_area.width() / 3;
    QGraphicsWidget* previous = nullptr;
    for (CPushButton* button :
         {m_toggleButton, m_saveLogButton, m_replayButton, m_nextStageButton, m_exitButton}) {
        button->setMinimumWidth(minimum);
        button->setMaximumWidth(maximum);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Each proxy is a child of the bar, and the bar is already in the scene, so the buttons go
        // with the bar.
        auto* proxy = new QGraphicsProxyWidget(m_buttonBar);
        proxy->setWidget(button);
        proxy->setFocusPolicy(Qt::StrongFocus);
        // Tab follows the row left to right.
        if (previous != nullptr) QGraphicsWidget::setTabOrder(previous, proxy);
        previous = proxy;
    }
}

// Only the three leaving choices are shut; the toggle and Save Log stay usable while a replay
// waits.
void CBattleResultScene::SetChoicesEnabled(bool isEnabled)
{
    for (CPushButton* button : {m_replayButton, m_nextStageButton, m_exitButton})
        button->setEnabled(isEnabled);
}

// Taken as the scroll bar's value in scene pixels; without a view, the whole scene rect counts as
// seen.
qreal CBattleResultScene::VisibleTop() const
{
    const CGameView* view = GetView();
    return view != nullptr ? view->verticalScrollBar()->value() : 0;
}

qreal CBattleResultScene::VisibleHeight() const
{
    const CGameView* view = GetView();
    return view != nullptr ? view->viewport()->height() : sceneRect().height();
}

void CBattleResultScene::ShowMessage(QString text, int millisec)
{
    // Before any Build there is no bar or cancel row, so a first message builds the screen.
    if (m_messageBar == nullptr) Build();
    // A plain message hides the cancel row; ShowGuidance shows it again after this call.
    m_cancelItem->hide();
    m_messageBar->Show(QPoint(0, 0), text, millisec);
    AdjustNotificationPosition();
    if (CGameView* view = GetView()) {
        // Connected once per view, so the message stays centred while the user scrolls.
        if (m_scrollConnectionTarget != view) {
            connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this,
                    &CBattleResultScene::AdjustNotificationPosition, Qt::UniqueConnection);
            m_scrollConnectionTarget = view;
        }
    }
}

void CBattleResultScene::ShowMessage(QString text)
{
    ShowMessage(text, ScreenTiming::FailureNotice);
}

// The bar is centred in the area and in the seen band; the cancel row sits 4 pixels below it.
void CBattleResultScene::AdjustNotificationPosition()
{
    if (m_messageBar == nullptr) return;
    const QRectF bar = m_messageBar->rect();
    m_messageBar->setPos(m_area.left() + static_cast<int>((m_area.width() - bar.width()) / 2),
                         static_cast<int>(VisibleTop() + (VisibleHeight() - bar.height()) / 2));
    if (m_cancelItem != nullptr)
        m_cancelItem->setPos(m_area.left() +
                                 static_cast<int>((m_area.width() - m_cancelItem->rect().width()) / 2),
                             m_messageBar->y() + bar.height() + 4);
}

// y = max(0, min(m_buttonTop, floor(seenBottom - height))). With the bar's natural top at 800, a
// 40-pixel bar and a view showing 0 to 600, y is 560, so the bar is pinned to the view's bottom.
// Scrolled to 300–900, y is 800, its natural place.
void CBattleResultScene::KeepButtonsInSight()
{
    if (m_buttonBar == nullptr) return;
    CGameView* view = GetView();
    if (view != nullptr && m_buttonScrollTarget != view) {
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &CBattleResultScene::KeepButtonsInSight, Qt::UniqueConnection);
        m_buttonScrollTarget = view;
    }
    const qreal seenBottom = VisibleTop() + VisibleHeight();
    const qreal height = m_buttonBar->size().height();
    m_buttonBar->setY(std::max<qreal>(0, std::min(m_buttonTop, std::floor(seenBottom - height))));
}

void CBattleResultScene::ShowGuidance(const QString& text)
{
    // Shown with 0 as the time; the cancel row's first callback cancels the replay.
    ShowMessage(text, 0);
    const qreal x = m_area.left() + (m_area.width() - m_cancelItem->rect().width()) / 2;
    m_cancelItem->Show(
        QPointF(static_cast<int>(x), m_messageBar->y() + m_messageBar->rect().height() + 4),
        [this] { CancelGuidance(); }, Callback());
    AdjustNotificationPosition();
}

void CBattleResultScene::ShowReplayGuidance()
{
    // Nothing is shown in watch mode; the rewatch text is shown there instead.
    if (m_isWatching) return;
    ShowGuidance(tr("Request for a \"Replay\" has been sent.\nWait until all players select a \"Replay\"...\n"
                    "(A replay will be canceled, if someone rejects it.)"));
}

void CBattleResultScene::ShowRewatchGuidance()
{
    ShowGuidance(
        tr("Request for a \"Watch Again\" has been sent.\nWait until all players select a \"Replay\"...\n"
           "(Watching will be canceled, if someone rejects it.)"));
}

// Emits the same code as the Exit button, so the screen is left just as if Exit had been chosen.
void CBattleResultScene::CancelGuidance()
{
    ShowMessage(m_isWatching ? tr("\"Watch Again\" has been canceled.\nNow going back the Title...")
                             : tr("\"Replay\" has been canceled.\nNow going back the Title..."),
                ScreenTiming::FailureNotice);
    SetChoicesEnabled(false);
    emit MenuSelected(ScreenCode::Exit);
}

void CBattleResultScene::SendReplayCode()
{
    SetChoicesEnabled(false);
    emit MenuSelected(ScreenCode::Replay);
}

void CBattleResultScene::SendExitCode()
{
    SetChoicesEnabled(false);
    emit MenuSelected(ScreenCode::Exit);
}

void CBattleResultScene::SendNextStageCode()
{
    SetChoicesEnabled(false);
    emit MenuSelected(ScreenCode::Forward);
}

void CBattleResultScene::ToggleStatistics()
{
    m_isAllPlay = !m_isAllPlay;
    m_toggleButton->setText(m_isAllPlay ? tr("Current Stats") : tr("All Play Stats"));
    // Build makes the lists again with the other statistics; AdjustViewPosition then fits them to
    // the current view size.
    Build();
    if (CGameView* view = GetView()) AdjustViewPosition(view->viewport()->size());
    ShowMessage(m_isAllPlay ? tr("Show statistics for all plays.")
                            : tr("Show statistics for current battle."),
                ToggleMessageMs);
}

void CBattleResultScene::SaveLog()
{
    CLogger* logger = m_turnManager != nullptr ? m_turnManager->GetLogCache() : nullptr;
    if (logger == nullptr) return;
    // The message hides a waiting replay's cancel row; it comes back after it.
    if (m_cancelItem != nullptr && m_cancelItem->isVisible())
        QTimer::singleShot(ScreenTiming::Scaled(GuidanceAfterSaveMs), this, [this] {
            if (m_isWatching)
                ShowRewatchGuidance();
            else
                ShowReplayGuidance();
        });
    // On failure the button stays open, so the user can try again.
    if (!logger->GetImpl().SaveLogFile(QStringLiteral("Marevane"))) {
        QString text = tr("Saving the Log has failed.");
        const QString reason = logger->GetImpl().GetSaveError();
        if (!reason.isEmpty()) text += QStringLiteral("\n") + reason;
        ShowMessage(text, ScreenTiming::FailureNotice);
        return;
    }
    m_saveLogButton->setText(tr("Log was Saved"));
    // The log is saved once per showing; SetTurnManager opens the button again.
    m_saveLogButton->setEnabled(false);
    ShowMessage(tr("Saving the Log has been completed."), ScreenTiming::FailureNotice);
}

// A view 1200 wide gives columns of min(600, 480) = 480. Since 600 > 480, the pair is centred and
// starts at (1200 - 960) / 2 = 120. A view 800 wide gives 400-pixel columns starting at the area's
// left. A width of zero or less is ignored.
void CBattleResultScene::AdjustViewPosition(const QSize& size)
{
    if (size.width() <= 0) return;
    const int columnWidth = std::min(size.width() / 2, ColumnMaxWidth);
    m_area.setRight(m_area.left() - 1 + size.width());
    m_column.setRight(m_column.left() - 1 + columnWidth);
    // Title and header centred; two columns wider than the view's halves
    // cannot be, so wide views centre the pair.
    const auto centred = [this, size](qreal width) {
        return m_area.left() + static_cast<int>(size.width() - width) / 2;
    };
    if (m_title != nullptr) m_title->setX(centred(m_title->pixmap().width()));
    if (m_header != nullptr) m_header->setX(centred(m_header->boundingRect().width()));

    FitRows();
    const qreal rowBottom =
        PlaceLists(size.width() / 2 <= ColumnMaxWidth ? m_area.left() : centred(2 * columnWidth));
    if (m_buttonBar != nullptr) {
        // Centred on the bar's own width rather than the layout's hint.
        CenterButtonBar((size.width() - m_buttonBar->size().width() - 1) / 2);
        m_buttonTop = rowBottom;
        m_buttonBar->setY(rowBottom);
        m_area.setBottom(static_cast<int>(m_buttonBar->y() + m_buttonBar->size().height()) - 1);
    }
    setSceneRect(m_area);
    KeepButtonsInSight();
    AdjustNotificationPosition();
    update();
}

// --- CBattleResultView ------------------------------------------------------

CBattleResultView::CBattleResultView(QGraphicsScene* pScene, QWidget* parent) : CMessageView(pScene, parent)
{
    // The same size as the scene that AddBattleResultSceneMaker makes.
    setMinimumSize(720, 600);
}

// The scene is always made for a 720×600 area at the origin, whatever the inputs say; the view
// wraps the scene.
void AddBattleResultSceneMaker(SceneMakers& makers)
{
    makers[SceneSlot::BattleResult] =
        SceneMaker{[](const SceneInputs&) -> CGameScene* { return new CBattleResultScene(0, 0, 720, 600); },
                   [](CGameScene* scene) -> CGameView* { return new CBattleResultView(scene); }};
}

} // namespace Marevane

#include "moc_BattleResultScene.cpp"
