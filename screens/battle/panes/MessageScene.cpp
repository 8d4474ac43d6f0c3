/*
 * Shows messages as a downward column of text lines, each a child item of the line above, so the
 * shown column hangs from the first line in the scene. Adds append lines to m_lines. A single line
 * shows at once, while a list shows one line per timer tick through AddListImpl. Each step is
 * followed by Layout, which sizes the scene rect, and by Scroll, which picks the scroll position.
 * A page control of three buttons pages through the logger's entries and is held at the bottom of
 * the visible area. Cover moves the lines into m_kept, where later calls land until Uncover
 * rebuilds them, and Read queues texts that Enter or a click shows one after another.
 */
#include "screens/battle/panes/MessageScene.h"

#include "app/GameView.h"
#include "gui/Fonts.h"
#include "gui/ScreenText.h"
#include "gui/ScreenTiming.h"
#include "gui/Style.h"
#include "gui/TextItems.h"
#include "gui/Widgets.h"
#include "model/Logger.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Marevane {

namespace {

// Where the first line stands; the rows scrolled above it stay hidden
// under the label's strip.
constexpr int FirstLineTop = 12;

QVector<QString> ToQStrings(const std::vector<std::wstring>& texts)
{
    QVector<QString> list;
    list.reserve(static_cast<int>(texts.size()));
    for (const std::wstring& text : texts) list << QString::fromStdWString(text);
    return list;
}

} // namespace

CMessageScene::CMessageScene(int x, int y, const QSize& size, QObject* parent)
    : CGameScene(QRectF(0, 0, size.width(), size.height() - 4), parent),
      m_area(x, y, size.width(), size.height())
{
    // The timer repeats, showing one line per tick, until AddListImpl finds no line waiting and
    // stops it.
    m_lineTimer.setSingleShot(false);
    connect(&m_lineTimer, &QTimer::timeout, this, &CMessageScene::AddListImpl);
    // The page control is built before Layout and EnablePageControl, because both use it and its
    // buttons.
    BuildPageControl();
    BuildNextMarker();
    Layout();
    EnablePageControl();
}

CMessageScene::~CMessageScene()
{
    // The timer is stopped first so no tick runs during teardown; shown lines are deleted with the
    // scene's items.
    m_lineTimer.stop();
    // Lines not yet shown belong to no scene.
    for (CTextItem* line : m_lines)
        if (line->scene() == nullptr) delete line;
}

void CMessageScene::SetLogger(CLoggerImpl* pLogger)
{
    m_logger = pLogger;
    EnablePageControl();
}

QStringList CMessageScene::GetShownTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_shownLines && i < static_cast<int>(m_lines.size()); ++i)
        texts << m_lines[static_cast<std::size_t>(i)]->toPlainText();
    return texts;
}

// --- adding -------------------------------------------------------------------

void CMessageScene::DropPlaceholder()
{
    if (!m_isPlaceholder) return;
    Clear();
}

void CMessageScene::Add(QString message, bool isAutoScroll)
{
    // While covered, the text goes to the kept lines as pieces split at newlines. Keep records
    // them, so logging goes on.
    if (KeepsAside()) {
        Keep(message.split(QLatin1Char('\n')).toVector(), isAutoScroll);
        return;
    }
    DropPlaceholder();
    // A text with newlines becomes one line per piece, shown at the short split interval.
    if (message.contains(QLatin1Char('\n'))) {
        AddList(message.split(QLatin1Char('\n')).toVector(), isAutoScroll, SplitLineInterval);
        return;
    }
    m_isAutoScroll = isAutoScroll;
    MarkMessageStart(isAutoScroll);
    m_lines.push_back(MakeLine(message));
    Record(message);
    // A list still being shown owns the timer, so this line joins its queue and appears on a later
    // tick, keeping the lines in order.
    if (m_lineTimer.isActive()) return; // waits for its tick
    ShowLine(static_cast<int>(m_lines.size()) - 1);
    // Every line counts as shown here, since nothing waits while the timer is idle.
    m_shownLines = static_cast<int>(m_lines.size());
    Layout();
    Scroll();
    // Auto-scroll applies to this add only; the next add sets it again.
    m_isAutoScroll = false;
    ReleaseFocus();
}

void CMessageScene::Add(QString message)
{
    Add(std::move(message), true);
}

void CMessageScene::Add(std::wstring message, bool isAutoScroll)
{
    Add(QString::fromStdWString(message), isAutoScroll);
}

void CMessageScene::Add(std::wstring message)
{
    Add(QString::fromStdWString(message), true);
}

void CMessageScene::Add(QVector<QString> messageList, int interval)
{
    AddList(messageList, true, interval);
}

void CMessageScene::Add(QVector<QString> messageList)
{
    AddList(messageList, true, ListInterval);
}

void CMessageScene::Add(std::vector<std::wstring> messageList, int interval)
{
    AddList(ToQStrings(messageList), true, interval);
}

void CMessageScene::Add(std::vector<std::wstring> messageList)
{
    AddList(ToQStrings(messageList), true, ListInterval);
}

void CMessageScene::Set(QString message)
{
    Clear();
    // Added without auto-scroll, so after Clear the message start is 0 and the view shows the text
    // from its top.
    Add(std::move(message), false);
}

void CMessageScene::Set(std::wstring message)
{
    Set(QString::fromStdWString(message));
}

void CMessageScene::AddList(const QVector<QString>& messageList, bool isAutoScroll, int interval)
{
    if (KeepsAside()) {
        Keep(messageList, isAutoScroll);
        return;
    }
    DropPlaceholder();
    m_isAutoScroll = isAutoScroll;
    MarkMessageStart(isAutoScroll);
    for (const QString& text : messageList) {
        m_lines.push_back(MakeLine(text));
        Record(text);
    }
    if (!m_lineTimer.isActive()) {
        AddListImpl();
        m_lineTimer.start(ScreenTiming::Scaled(std::max(interval, 1)));
    }
}

void CMessageScene::AddListImpl()
{
    const int count = static_cast<int>(m_lines.size());
    // One line is shown per tick; the finishing steps below wait for the tick after the last line.
    if (m_shownLines < count) {
        ShowLine(m_shownLines);
        ++m_shownLines;
        Layout();
        Scroll();
        return;
    }
    m_lineTimer.stop();
    m_shownLines = count;
    Layout();
    Scroll();
    m_isAutoScroll = false;
    ReleaseFocus();
}

CTextItem* CMessageScene::MakeLine(const QString& text)
{
    auto* line = new CTextItem(text);
    line->setDefaultTextColor(TextColor);
    line->SetDocumentMargin(0);
    // A very narrow area still gets a text width of at least 1.
    line->setTextWidth(std::max(m_area.width() - 12, 1));
    // Later lines stack above earlier ones, and the page control's Z, set in AdjustControlHeight,
    // stays above them all.
    line->setZValue(static_cast<qreal>(m_lines.size()) + 100);
    return line;
}

void CMessageScene::ShowLine(int index)
{
    CTextItem* line = m_lines[static_cast<std::size_t>(index)];
    PlaceLine(line, index);
    // Only the first line is added to the scene; the others enter it through the parent that
    // PlaceLine gives them.
    if (index == 0) addItem(line);
}

void CMessageScene::PlaceLine(CTextItem* line, int index)
{
    if (index == 0) {
        line->setPos(8, FirstLineTop);
        return;
    }
    CTextItem* previous = m_lines[static_cast<std::size_t>(index - 1)];
    // Each line hangs from the previous one at that line's height, so moving or removing the first
    // line carries the whole column. When a line's height changes, PlaceLine must run again for
    // the line under it.
    line->setParentItem(previous);
    line->setPos(0, previous->boundingRect().height());
}

void CMessageScene::Record(const QString& text)
{
    TraceShownText("message", text);
    // Every recorded line is traced, but it goes to the logger only while logging is on and a
    // logger is set.
    if (m_isLogging && m_logger != nullptr) m_logger->GetCache().Add(nullptr, text);
}

void CMessageScene::Clear()
{
    // While covered, only the kept record is reset; the lines shown on the cover stay.
    if (KeepsAside()) {
        m_kept->texts.clear();
        m_kept->messageStart = -1;
        m_kept->isPlaceholder = false;
        return;
    }
    m_lineTimer.stop();
    if (!m_lines.empty()) {
        CTextItem* first = m_lines.front();
        if (first->scene() != nullptr) removeItem(first);
        // The shown lines go with the first; the waiting ones are loose.
        for (std::size_t i = static_cast<std::size_t>(std::max(m_shownLines, 1)); i < m_lines.size(); ++i)
            if (m_lines[i]->parentItem() == nullptr) delete m_lines[i];
        // The loop above skips index 0, which is deleted here, taking every shown line with it as
        // its descendants.
        delete first;
    }
    m_lines.clear();
    m_messageStart = -1;
    m_isPlaceholder = false;
    m_shownLines = 0;
    m_isAutoScroll = false;
    // Layout after the reset shrinks the scene rect back to the visible height.
    Layout();
}

// --- layout -------------------------------------------------------------------

int CMessageScene::ViewportHeight() const
{
    CGameView* view = GetView();
    // With no view attached, the area's visible height is used.
    return view != nullptr ? view->viewport()->height() : VisibleHeight();
}

bool CMessageScene::HidesLines() const
{
    if (m_lines.empty()) return false;
    CGameView* view = GetView();
    const int scroll = view != nullptr ? view->verticalScrollBar()->value() : 0;
    // The lines still waiting count as they will stand.
    qreal bottom = FirstLineTop;
    for (const CTextItem* line : m_lines) bottom += line->boundingRect().height();
    // Example: a viewport of 100, no scroll and lines of 30, 30 and 40 give 12 + 100 = 112 > 100,
    // so a line is hidden.
    return scroll > 0 || bottom > scroll + ViewportHeight();
}

void CMessageScene::Layout()
{
    // The view is given the height of the strip over the first line.
    if (CGameView* view = GetView()) view->SetLabelStripHeight(FirstLineTop);
    const int controlHeight = static_cast<int>(m_pageControl->rect().height());
    // A hidden control takes no room: nothing is to be scrolled for it.
    const int controlRoom = m_pageControl->isVisible() ? controlHeight : 0;
    const int width = m_area.width() - 1;
    if (m_shownLines == 0 || m_lines.empty()) {
        setSceneRect(0, 0, width, VisibleHeight() - 1);
        m_pageControl->setY(VisibleHeight() - 4 - controlHeight);
        return;
    }
    // This counts from the first line's top plus 2 pixels. For example, lines of 20, 20 and 20
    // with a 24-high visible control in a 120-high area (visible 117) give 12 + 2 + 60 = 74, and
    // 74 + 24 = 98 fits, so the rect stays 116 high.
    qreal content = m_lines.front()->y() + 2;
    for (int i = 0; i < m_shownLines; ++i)
        content += m_lines[static_cast<std::size_t>(i)]->boundingRect().height();
    // Scrolling starts only once the lines and the control no longer fit.
    if (content + controlRoom > VisibleHeight())
        setSceneRect(0, 0, width, WholeLineHeight(static_cast<int>(content) + 4 + controlRoom));
    else
        setSceneRect(0, 0, width, VisibleHeight() - 1);
    // The control's y then follows the new scene height and the current scroll.
    AdjustControlHeight();
}

int CMessageScene::WholeLineHeight(int height) const
{
    const int viewport = ViewportHeight();
    // end is the scroll needed to bring the content's bottom into the viewport. When none is
    // needed, the height is used as it is, less 1.
    const int end = height - viewport;
    if (end <= 0 || m_lines.empty()) return height - 1;
    const qreal firstTop = m_lines.front()->y();
    for (int i = 0; i < m_shownLines; ++i) {
        const CTextItem* line = m_lines[static_cast<std::size_t>(i)];
        const qreal top = line->scenePos().y();
        // Each row the text wraps into, where its layout put it.
        for (QTextBlock block = line->document()->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            if (layout == nullptr) continue;
            for (int row = 0; row < layout->lineCount(); ++row) {
                const qreal rowTop = top + layout->position().y() + layout->lineAt(row).y();
                // scroll is the bar value that would put this row where the first line stands.
                // Rows are taken top to bottom, so the first one at or past end needs the smallest
                // such scroll. For example, viewport 100 and height 150 give end 50; rows at 0,
                // 18, 36 and 54 pick 54, and the result is 54 + 99 = 153.
                const int scroll = static_cast<int>(std::ceil(rowTop - firstTop));
                // The view scrolls one pixel past a rectangle's height.
                if (scroll >= end) return scroll + viewport - 1;
            }
        }
    }
    // If no row reaches end, the plain height, less 1, is returned.
    return height - 1;
}

// For example, two adds without auto-scroll while idle: the second moves the start to its own
// first line. An add made while a list is still being shown keeps the earlier start.
void CMessageScene::MarkMessageStart(bool isAutoScroll)
{
    // A message read from its start keeps the first of its lines; the
    // lines queued behind it belong to it.
    if (isAutoScroll)
        m_messageStart = -1;
    else if (m_messageStart < 0 || !m_lineTimer.isActive())
        m_messageStart = static_cast<int>(m_lines.size());
}

void CMessageScene::Scroll()
{
    if (m_isAutoScroll) {
        ScrollToEnd();
        return;
    }
    CGameView* view = GetView();
    // Nothing happens before the message's first line is shown; a later tick of a timed add
    // scrolls once that line appears.
    if (view == nullptr || m_messageStart < 0 || m_messageStart >= m_shownLines) return;
    // The message's first line where the pane's first line stands, unless
    // it is in sight already.
    QScrollBar* bar = view->verticalScrollBar();
    const CTextItem* first = m_lines[static_cast<std::size_t>(m_messageStart)];
    const qreal top = first->scenePos().y();
    const qreal bottom = top + first->boundingRect().height();
    // The top FirstLineTop pixels of the view lie under the label strip, so a line counts as in
    // sight only below them. A line whose top is at 212 scrolls the bar to 200.
    if (top < bar->value() + FirstLineTop || bottom > bar->value() + ViewportHeight())
        bar->setValue(std::max(0, static_cast<int>(std::floor(top)) - FirstLineTop));
    AdjustControlHeight();
}

void CMessageScene::ScrollToEnd()
{
    if (CGameView* view = GetView())
        view->verticalScrollBar()->setValue(static_cast<int>(sceneRect().height()));
    AdjustControlHeight();
}

void CMessageScene::ReleaseFocus()
{
    // An add ends with the view unfocused; ReadNext gives the focus back so Enter reaches
    // keyPressEvent.
    if (CGameView* view = GetView()) view->clearFocus();
}

void CMessageScene::AdjustControlHeight()
{
    CGameView* view = GetView();
    const int scroll = view != nullptr ? view->verticalScrollBar()->value() : 0;
    AdjustControlHeight(scroll);
}

void CMessageScene::AdjustControlHeight(int scrollValue)
{
    const int controlHeight = static_cast<int>(m_pageControl->rect().height());
    // The control sits 4 pixels above the view's bottom edge and moves with the scroll, but never
    // past the scene's end or above its top. For example, scroll 30, viewport 100, control 24 and
    // scene 116 give 102, capped to 88.
    int y = scrollValue + ViewportHeight() - controlHeight - 4;
    y = std::min(y, static_cast<int>(sceneRect().height()) - controlHeight - 4);
    m_pageControl->setY(std::max(y, 0));
    // (lines + 10) × 10 is above the highest line Z, which is lines + 99, for any number of lines.
    m_pageControl->setZValue((static_cast<qreal>(m_lines.size()) + 10) * 10);
}

void CMessageScene::AdjustViewPosition(const QSize& size)
{
    if (size.width() <= 0) return;
    m_area.setWidth(size.width());
    if (size.height() > 0) m_area.setHeight(size.height());
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        // Rewrapped lines change height, so each shown line is placed again under its rewrapped
        // predecessor; waiting lines are placed when they are shown.
        m_lines[i]->setTextWidth(std::max(m_area.width() - 11, 1));
        if (static_cast<int>(i) < m_shownLines) PlaceLine(m_lines[i], static_cast<int>(i));
    }
    Layout();
    // The control's x depends on the new width.
    PlacePageControl();
}

// --- page control -------------------------------------------------------------

void CMessageScene::BuildPageControl()
{
    m_pageControl = new QGraphicsRectItem;
    m_pageControl->setPen(Qt::NoPen);
    // The buttons take no focus, so a click leaves the view's focus as it was; Ctrl with Left,
    // Right or Down triggers them.
    auto makeButton = [](const QString& text, const QKeySequence& key) {
        auto* button = new CPushButton(text, Sound::SeDefaultSelected);
        button->SetUp();
        button->setShortcut(key);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    m_prevButton = makeButton(QStringLiteral("<"), QKeySequence(Qt::CTRL | Qt::Key_Left));
    m_nextButton = makeButton(QStringLiteral(">"), QKeySequence(Qt::CTRL | Qt::Key_Right));
    m_latestButton = makeButton(tr("Latest"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    // The buttons are widened past their size hints: by half for <, by a third for Latest.
    m_prevButton->setMinimumWidth(m_prevButton->sizeHint().width() * 3 / 2);
    m_nextButton->setMinimumWidth(m_nextButton->sizeHint().width());
    m_latestButton->setMinimumWidth(m_latestButton->sizeHint().width() * 4 / 3);

    qreal x = 0;
    for (CPushButton* button : {m_prevButton, m_nextButton, m_latestButton}) {
        auto* proxy = new QGraphicsProxyWidget(m_pageControl);
        proxy->setWidget(button);
        proxy->setPos(x, 0);
        // They are laid out left to right with 4-pixel gaps, as children of the rect item, so they
        // move together with it.
        x += proxy->size().width() + 4;
    }
    addItem(m_pageControl);
    PlacePageControl();

    connect(m_prevButton, &QPushButton::clicked, this, &CMessageScene::ShowPrevLog);
    connect(m_nextButton, &QPushButton::clicked, this, &CMessageScene::ShowNextLog);
    connect(m_latestButton, &QPushButton::clicked, this, &CMessageScene::ShowLatestLog);
}

void CMessageScene::PlacePageControl()
{
    // Fitted to its buttons, at the pane's right edge.
    m_pageControl->setRect(m_pageControl->childrenBoundingRect());
    // The rect is refitted first, because its width places the control 12 pixels in from the
    // area's right edge.
    m_pageControl->setX(m_area.width() - 12 - m_pageControl->rect().width());
}

void CMessageScene::RetranslateItems()
{
    // The lines shown are the log's, which keeps the language they were
    // written in; the button follows.
    if (m_latestButton == nullptr) return;
    m_latestButton->setText(tr("Latest"));
    const int width = m_latestButton->sizeHint().width() * 4 / 3;
    m_latestButton->setMinimumWidth(width);
    // The refit after the resize keeps the control's right end 12 pixels from the edge when the
    // new text changes the button's width.
    m_latestButton->resize(width, m_latestButton->height());
    PlacePageControl();
}

void CMessageScene::BuildNextMarker()
{
    // A small downward triangle, hidden until a reading queue has more to show.
    m_nextMarker = new QGraphicsPolygonItem(QPolygonF({QPointF(0, 0), QPointF(8, 0), QPointF(4, 8)}));
    m_nextMarker->setBrush(TextColor);
    m_nextMarker->setPen(QPen(DarkTextColor));
    m_nextMarker->setZValue(10000);
    m_nextMarker->hide();
    addItem(m_nextMarker);
}

void CMessageScene::ShowLog(int page)
{
    if (m_logger != nullptr) {
        m_currentPage = page;
        Clear();
        // The page is added without auto-scroll, so the view opens at its first line; a negative
        // page is read as 0.
        Add(m_logger->GetLogText(static_cast<unsigned>(std::max(page, 0))), false);
        // The logger's "no log" text gives way to the first line of the battle.
        (KeepsAside() ? m_kept->isPlaceholder : m_isPlaceholder) = m_logger->GetLogCount() == 0;
    }
    // This runs with or without a logger, so without one every button ends up disabled.
    EnablePageControl();
}

void CMessageScene::ShowLog()
{
    ShowLog(m_currentPage);
}

void CMessageScene::ShowPrevLog()
{
    // Page 1 is the lowest and is the one ShowLatestLog opens. These methods only step the page
    // within its bounds and then show it again.
    if (m_currentPage > 1) --m_currentPage;
    ShowLog(m_currentPage);
}

void CMessageScene::ShowNextLog()
{
    // The page is capped at the page limit, which is 1 unless SetPageLimit changes it.
    if (m_currentPage < m_pageLimit) ++m_currentPage;
    ShowLog(m_currentPage);
}

void CMessageScene::ShowLatestLog()
{
    m_currentPage = 1;
    ShowLog(m_currentPage);
}

void CMessageScene::EnablePageControl()
{
    const bool hasLogger = m_logger != nullptr;
    const int entries = hasLogger ? static_cast<int>(m_logger->GetLogCount()) : 0;
    m_prevButton->setEnabled(hasLogger && m_currentPage > 1);
    // Example: with 5 entries and a limit of 3, Next is off on page 3 and on for page 2. With a
    // limit of 0, only the entry count decides.
    m_nextButton->setEnabled(hasLogger && m_currentPage < entries &&
                             (m_currentPage < m_pageLimit || m_pageLimit == 0));
    m_latestButton->setEnabled(hasLogger && entries >= 1);
}

void CMessageScene::DisablePageControl()
{
    for (CPushButton* button : {m_prevButton, m_nextButton, m_latestButton}) button->setEnabled(false);
}

void CMessageScene::ShowPageControl()
{
    if (KeepsAside()) {
        // While covered, only the choice is stored; Uncover applies it.
        m_kept->isControlShown = true;
        return;
    }
    m_pageControl->show();
    // Layout runs again because a shown control takes room at the bottom.
    Layout();
}

void CMessageScene::HidePageControl()
{
    if (KeepsAside()) {
        m_kept->isControlShown = false;
        return;
    }
    m_pageControl->hide();
    Layout();
}

// --- lending the pane ---------------------------------------------------------

void CMessageScene::Cover()
{
    // Covering a second time keeps the lines kept by the first.
    if (m_kept) return;
    KeptLines kept;
    // The lines still waiting for the timer are the pane's too.
    for (const CTextItem* line : m_lines) kept.texts << line->toPlainText();
    // An add still in progress with auto-scroll ends at the bottom after Uncover.
    kept.messageStart = m_isAutoScroll ? -1 : m_messageStart;
    kept.isPlaceholder = m_isPlaceholder;
    kept.isControlShown = m_pageControl->isVisible();
    // Clear runs before m_kept is set; once m_kept is set, Clear would reset the kept lines
    // instead of the shown ones.
    Clear();
    // The page control browses the battle's logs, not what the cover shows.
    m_pageControl->hide();
    m_nextMarker->hide();
    Layout();
    m_kept = std::move(kept);
}

void CMessageScene::ShowOnCover(const QString& message)
{
    if (!m_kept) return;
    // The flag turns KeepsAside off for this Clear and Add, so both act on the cover's own lines.
    m_isWritingCover = true;
    Clear();
    Add(message, false);
    m_isWritingCover = false;
}

void CMessageScene::Keep(const QVector<QString>& texts, bool isAutoScroll)
{
    KeptLines& kept = *m_kept;
    // As in DropPlaceholder, a kept no-log text gives way to the first real one.
    if (kept.isPlaceholder) {
        kept.texts.clear();
        kept.isPlaceholder = false;
    }
    // Without auto-scroll, the start is the first of these texts in the kept list.
    kept.messageStart = isAutoScroll ? -1 : static_cast<int>(kept.texts.size());
    for (const QString& text : texts) {
        kept.texts << text;
        Record(text);
    }
}

void CMessageScene::Uncover()
{
    if (!m_kept) return;
    const KeptLines kept = std::move(*m_kept);
    // m_kept is reset before Clear, so Clear empties the cover's lines and not the record just
    // taken.
    m_kept.reset();
    Clear();
    for (const QString& text : kept.texts) m_lines.push_back(MakeLine(text));
    // The kept lines are all shown at once, with no timer, so the column stands complete.
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) ShowLine(i);
    m_shownLines = static_cast<int>(m_lines.size());
    m_isPlaceholder = kept.isPlaceholder;
    m_messageStart = kept.messageStart;
    m_pageControl->setVisible(kept.isControlShown);
    Layout();
    // A reading queue that was left waiting while covered gets back the marker that ReadNext hid.
    if (!m_readingQueue.empty()) {
        m_nextMarker->setPos(m_area.width() - 24, std::max(12.0, sceneRect().height() - 24));
        m_nextMarker->show();
    }
    if (m_messageStart < 0)
        ScrollToEnd();
    else
        Scroll();
}

QStringList CMessageScene::GetKeptTexts() const
{
    return m_kept ? m_kept->texts : QStringList();
}

// --- reading mode -------------------------------------------------------------

void CMessageScene::Read(QVector<QString> text)
{
    // Each call appends to the queue and at once shows its front, replacing what is shown.
    for (const QString& piece : text) m_readingQueue.push_back(piece);
    ReadNext();
}

void CMessageScene::ReadNext()
{
    if (m_readingQueue.empty()) {
        m_nextMarker->hide();
        return;
    }
    Clear();
    Add(m_readingQueue.front(), false);
    m_readingQueue.pop_front();
    // While covered, the text went to the kept lines, so the marker stays hidden; Uncover shows it
    // when texts remain.
    if (m_readingQueue.empty() || KeepsAside()) {
        m_nextMarker->hide();
        return;
    }
    // The marker stands at the end of the text, at the pane's right.
    m_nextMarker->setPos(m_area.width() - 24, std::max(12.0, sceneRect().height() - 24));
    m_nextMarker->show();
    // Focus lets Enter reach keyPressEvent, after Add has just released it.
    if (CGameView* view = GetView()) view->setFocus();
}

void CMessageScene::keyPressEvent(QKeyEvent* event)
{
    // Enter advances only while the marker shows, and the key still goes on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_nextMarker->isVisible())
        ReadNext();
    CGameScene::keyPressEvent(event);
}

void CMessageScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // A left click anywhere in the scene advances, and the click still reaches the base handler.
    if (event->button() == Qt::LeftButton && m_nextMarker->isVisible()) ReadNext();
    CGameScene::mousePressEvent(event);
}

} // namespace Marevane

#include "moc_MessageScene.cpp"
