/*
 * Builds pop-up choice lists in a scene. CSelectionListItem is a framed box of CConfirmationText
 * rows, plus a cancel row kept below the last row. Each row is a clickable, focusable line of text
 * that emits Clicked on a left press or Return. Rows map to callbacks through m_callbacks. A
 * chosen row or cancel hides the list, runs a copy of its callback guarded against exceptions, and
 * emits ItemSelected or CancelSelected only if the list still exists. Keys move a current index
 * over the rows and a shown cancel row, in columns of ten. CConfirmationItem is a one-row list
 * whose texts are translated again before each show unless given ready-made.
 */
#include "gui/SelectionList.h"

#include "gui/Fonts.h"
#include "gui/SoundFeedback.h"
#include "gui/Style.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QTextDocument>
#include <QtMath>

#include <algorithm>
#include <exception>
#include <functional>

namespace Marevane {

namespace {

// Left offset of a row's text; the box adds it on both sides.
constexpr int LeftPadding = 10;
// Lists of 11 rows or more wrap into columns of this many.
constexpr int RowsPerColumn = 10;

bool IsReturn(int key)
{
    // The main Return key and the keypad Enter both count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The screens' choices run inside mouse and key handling, which no
// exception may leave.
void RunGuarded(const std::function<void()>& callback, const char* what)
{
    try {
        callback();
    } catch (const std::exception& error) {
        qWarning("A %s of a selection list failed: %s", what, error.what());
    } catch (...) {
        qWarning("A %s of a selection list failed", what);
    }
}

} // namespace

// --- CConfirmationText ----------------------------------------------------

CConfirmationText::CConfirmationText(const QString& text, QGraphicsItem* parent)
    : QGraphicsRectItem(parent), m_text(new QGraphicsTextItem(text, this))
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(QGraphicsItem::ItemIsFocusable, true);
    setPen(Qt::NoPen); // fully transparent, and no half pixel around the box
    setBrush(QBrush(TransparentColor));
    setCursor(Qt::PointingHandCursor);

    QFont font = TextFont();
    font.setPixelSize(13);
    m_text->setFont(font);
    // No wrapping, so the box width follows the text.
    m_text->setTextWidth(-1);
    m_text->document()->setDocumentMargin(2);
    m_text->setDefaultTextColor(TextColor);
    m_text->setPos(LeftPadding, 0);
    // A text 80.3 wide gives ceil 81 + 2 * 10 + 2 = 103.
    m_baseWidth = TextBoxWidth();
    setRect(0, 0, m_baseWidth, qCeil(m_text->boundingRect().height()));
}

int CConfirmationText::TextBoxWidth() const
{
    return qCeil(m_text->boundingRect().width()) + 2 * LeftPadding + 2;
}

QString CConfirmationText::text() const
{
    return m_text->toPlainText();
}

void CConfirmationText::SetText(QString text)
{
    m_text->setPlainText(text);
    // A longer text widens the box rather than run past the list.
    m_baseWidth = std::max(m_baseWidth, TextBoxWidth());
    if (m_baseWidth > rect().width()) {
        QRectF box = rect();
        box.setWidth(m_baseWidth);
        setRect(box);
    }
}

void CConfirmationText::SetFocus()
{
    // The highlight is recorded apart from keyboard focus; the list's Return handling checks
    // either.
    m_isFocused = true;
    setFocus(Qt::OtherFocusReason);
    setBrush(QBrush(HighlightColor));
}

void CConfirmationText::ClearFocus()
{
    m_isFocused = false;
    clearFocus();
    setBrush(QBrush(TransparentColor));
}

void CConfirmationText::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    PlaySoundEffect(Sound::SeDefaultPointed, true);
    setCursor(Qt::PointingHandCursor);
    setBrush(QBrush(HighlightColor));
    QGraphicsRectItem::hoverEnterEvent(event);
}

void CConfirmationText::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    setBrush(QBrush(TransparentColor));
    QGraphicsRectItem::hoverLeaveEvent(event);
}

void CConfirmationText::focusInEvent(QFocusEvent* event)
{
    setBrush(QBrush(HighlightColor));
    QGraphicsRectItem::focusInEvent(event);
}

void CConfirmationText::focusOutEvent(QFocusEvent* event)
{
    setBrush(QBrush(TransparentColor));
    QGraphicsRectItem::focusOutEvent(event);
}

void CConfirmationText::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Other buttons go on to the base item.
    if (event->button() != Qt::LeftButton) {
        QGraphicsRectItem::mousePressEvent(event);
        return;
    }
    // Accepted, so the press stops at the row.
    event->accept();
    emit Clicked();
}

void CConfirmationText::keyPressEvent(QKeyEvent* event)
{
    if (hasFocus() && IsReturn(event->key())) {
        emit Clicked();
        // Handled here: passed on, it would reach the list, which may show
        // new rows by now and would choose a second time.
        event->accept();
        return;
    }
    QGraphicsRectItem::keyPressEvent(event); // on to the list
}

// --- CSelectionListItem ---------------------------------------------------

CSelectionListItem::CSelectionListItem() : CSelectionListItem(CallbackSets(), Callback()) {}

CSelectionListItem::CSelectionListItem(const CallbackSets& callbacks, const Callback& cancelCallback)
{
    // The list takes only the right button, and a right press anywhere on it cancels.
    setAcceptedMouseButtons(Qt::RightButton);
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    setPen(PopupPen());
    setBrush(QBrush(PopupColor));
    // Above the popups, whose stacking values run from 1000 to 1002.
    setZValue(10000);
    // Made before SetUp, so that Layout can measure it.
    m_cancel = new CConfirmationText(QCoreApplication::translate("CSelectionListItem", "Cancel"), this);
    SetUp(callbacks, cancelCallback);
}

CSelectionListItem::~CSelectionListItem()
{
    // Rows cleared earlier whose deleteLater has not run yet are deleted here; rows already gone
    // read as null.
    for (const QPointer<CConfirmationText>& row : qAsConst(m_retired)) delete row.data();
}

void CSelectionListItem::SetUp(const CallbackSets& callbacks, const Callback& cancelCallback)
{
    // Appends to any rows present; callers wanting a fresh list call Clear first.
    for (const auto& [text, callback] : callbacks) AddItem(text, callback);
    m_cancelCallback = cancelCallback;
    Layout();
    hide();
    // UniqueConnection keeps repeated SetUp calls from connecting again, which would cancel twice
    // per click.
    connect(m_cancel, &CConfirmationText::Clicked, this, &CSelectionListItem::SelectCancel,
            Qt::UniqueConnection);
}

bool CSelectionListItem::IsCancelShown() const
{
    // An empty cancel text is what hides the cancel row.
    return !m_cancel->text().isEmpty();
}

void CSelectionListItem::Layout()
{
    // The pen width, truncated, is the gap around and between rows.
    const int p = static_cast<int>(pen().widthF());
    const int n = GetRowCount();
    const bool isCancelShown = IsCancelShown();
    // Base widths, so that a list shown again with shorter rows narrows.
    int width = isCancelShown ? m_cancel->GetBaseWidth() : 0;
    int height = isCancelShown ? static_cast<int>(m_cancel->rect().height()) : 0;
    for (const CConfirmationText* row : qAsConst(m_rows)) {
        width = std::max(width, row->GetBaseWidth());
        height = std::max(height, static_cast<int>(row->rect().height()));
    }
    // Every row, and the cancel row, takes the widest width.
    for (CConfirmationText* row : qAsConst(m_rows)) row->setRect(0, 0, width, row->rect().height());
    m_cancel->setRect(0, 0, width, m_cancel->rect().height());

    QRectF box = rect();
    // One column with the cancel row as an extra line: 3 rows 20 high with p = 1 give (1 + 20) * 4
    // = 84.
    if (n < 11) {
        box.setSize(QSizeF(p + width, (p + height) * (isCancelShown ? n + 1 : n)));
    } else {
        // 11 rows give 2 columns and 25 give 3. A full last column, as with 20 rows, puts the
        // cancel row eleventh, so the height is 11 rows; 15 rows leave it in sixth place and 10
        // rows suffice.
        const int columns = (n - 1) / RowsPerColumn + 1;
        box.setSize(QSizeF(columns * width + p, (p + height) * (n % RowsPerColumn == 0 ? 11 : 10)));
    }
    setRect(box);

    // Columns of ten; the cancel row under the last row.
    qreal y = p;
    for (int i = 0; i < n; ++i) {
        if (i % RowsPerColumn == 0) {
            // Each column starts again at the top.
            y = p;
        } else {
            const CConfirmationText* previous = m_rows[i - 1];
            // Stacked by the previous row's actual height.
            y = previous->y() + previous->rect().height() + p;
        }
        // Row 13 with width 103 and p = 1 stands at x = 1 * 103 + 1 = 104.
        m_rows[i]->setPos((i / RowsPerColumn) * width + p, y);
    }
    if (n == 0) {
        m_cancel->setPos(p, p);
    } else {
        const CConfirmationText* last = m_rows.constLast();
        // The cancel row goes in the last column, under its last row.
        m_cancel->setPos(((n - 1) / RowsPerColumn) * width + p, last->y() + last->rect().height() + p);
    }
    update();
}

void CSelectionListItem::RefreshTexts()
{
    // Only the list's own translated text is refreshed; SetCancelText turns this off.
    if (!m_isCancelOwnText) return;
    m_cancel->SetText(QCoreApplication::translate("CSelectionListItem", "Cancel"));
    Layout();
}

void CSelectionListItem::Show(QPointF pos)
{
    RefreshTexts();
    // Rounded to whole pixels.
    setPos(pos.toPoint());
    show();
    m_cancel->ClearFocus();
    // Whatever was lit or chosen before, the list starts at its first row.
    for (CConfirmationText* row : qAsConst(m_rows)) row->ClearFocus();
    m_currentIndex = 0;
    // Without rows the cancel row takes the keys, so Escape and Return still work.
    ItemAt(0)->SetFocus();
}

void CSelectionListItem::Show(QPointF pos, CallbackSets callbacks)
{
    Show(pos, std::move(callbacks), Callback());
}

void CSelectionListItem::Show(QPointF pos, CallbackSets itemCallbacks, Callback cancelCallback)
{
    Clear();
    SetUp(itemCallbacks, cancelCallback);
    Show(pos);
}

void CSelectionListItem::Hide()
{
    hide();
}

void CSelectionListItem::Clear()
{
    for (CConfirmationText* row : qAsConst(m_rows)) {
        // Disconnected, so a row alive until deleteLater cannot reach SelectItem.
        disconnect(row, nullptr, this, nullptr);
        row->hide();
        row->setParentItem(nullptr);
        // Out of the scene at once, so it is neither drawn nor hit.
        if (row->scene() != nullptr) row->scene()->removeItem(row);
        // Kept through a QPointer for the destructor; the next line drops those already deleted.
        m_retired.append(row);
        row->deleteLater();
    }
    m_retired.removeAll(nullptr);
    // Clear also forgets the cancel callback.
    m_cancelCallback = Callback();
    m_rows.clear();
    m_callbacks.clear();
    m_currentIndex = 0;
    Layout();
}

void CSelectionListItem::AddItem(QString text, Callback callback)
{
    auto* row = new CConfirmationText(text, this);
    m_rows.append(row);
    // Keyed by the row's address; SelectItem looks the callback up by its sender.
    m_callbacks[row] = std::move(callback);
    connect(row, &CConfirmationText::Clicked, this, &CSelectionListItem::SelectItem, Qt::UniqueConnection);
    Layout();
}

void CSelectionListItem::SetCancelText(QString text)
{
    m_isCancelOwnText = false;
    m_cancel->SetText(text);
    // Shown only with text, matching IsCancelShown.
    m_cancel->setVisible(!text.isEmpty());
    Layout();
}

void CSelectionListItem::SetCancelCallback(Callback cancelCallback)
{
    m_cancelCallback = std::move(cancelCallback);
}

void CSelectionListItem::FocusCancel()
{
    if (!IsCancelShown()) return;
    ItemAt(m_currentIndex)->ClearFocus();
    // An index equal to the row count stands for the cancel row.
    m_currentIndex = GetRowCount();
    m_cancel->SetFocus();
}

void CSelectionListItem::SelectItem()
{
    // A row's Clicked gives a row here. A call from key handling, or from a signal of another
    // object, gives null, and the current index decides, with an index past the rows meaning
    // cancel.
    auto* row = qobject_cast<CConfirmationText*>(sender());
    if (row == nullptr) {
        if (m_currentIndex >= GetRowCount()) {
            SelectCancel();
            return;
        }
        row = m_rows[m_currentIndex];
    }
    // Hidden before the callback, so the callback may show the list again.
    hide();
    // A copy: the callback may clear the list, and its own entry with it.
    const auto entry = m_callbacks.find(row);
    const Callback callback = entry != m_callbacks.end() ? entry->second : Callback();
    // The callback may delete the list; the signal goes out only if it still exists.
    const QPointer<CSelectionListItem> self(this);
    if (callback) {
        RunGuarded(callback, "choice");
    } else {
        PlaySoundEffect(Sound::SeDefaultSelected, true); // a choice without a handler
    }
    if (self) emit ItemSelected();
}

void CSelectionListItem::SelectCancel()
{
    hide();
    // A copy, kept for the same reason as in SelectItem.
    const Callback callback = m_cancelCallback;
    const QPointer<CSelectionListItem> self(this);
    if (callback) {
        RunGuarded(callback, "cancel");
    } else {
        PlaySoundEffect(Sound::SeDefaultCanceled, true);
    }
    if (self) emit CancelSelected();
}

CConfirmationText* CSelectionListItem::ItemAt(int index) const
{
    // Any index at or past the row count gives the cancel row.
    return index < GetRowCount() ? m_rows[index] : m_cancel;
}

void CSelectionListItem::MoveCurrent(Move move)
{
    const int n = GetRowCount();
    const bool isCancelShown = IsCancelShown();
    const int old = m_currentIndex;
    int index = old;
    // Paging needs 11 rows or more; shorter lists step by one.
    if (n < 11 && move == Move::PageBack) move = Move::Previous;
    if (n < 11 && move == Move::PageForward) move = Move::Next;
    switch (move) {
    case Move::Previous:
        index = n == 0 ? 0 : old - 1;
        // With 3 rows, Previous from 0 gives -1 and wraps to 3, the cancel row, or to 2 when
        // cancel is hidden.
        if (index < 0) index = n;
        if (!isCancelShown && index == n) index = n - 1;
        break;
    case Move::Next:
        index = old + 1;
        // Next from the cancel row wraps to the first row.
        if (index > n) index = 0;
        if (!isCancelShown && index == n) index = 0;
        break;
    case Move::PageBack:
        index = old - RowsPerColumn;
        // With 25 rows, PageBack from 13 gives 3; from 5 it gives -5, which becomes the cancel
        // row, or 24 without one.
        if (index < 0) index = n;
        if (!isCancelShown && index == n) index = n - 1;
        break;
    case Move::PageForward:
        // With 25 rows, PageForward from 18 stops at 25, the cancel row, or at 24 without one.
        index = std::min(old + RowsPerColumn, n);
        if (!isCancelShown && index == n) index = n - 1;
        break;
    }
    // No rows and no cancel row give n - 1 = -1, raised to 0.
    index = std::max(index, 0);
    m_currentIndex = index;

    if (n != 0) {
        ItemAt(old)->ClearFocus();
        // A sound only when there is somewhere else to go.
        if (n >= 2 || isCancelShown) PlaySoundEffect(Sound::SeDefaultPointed, true);
    }
    ItemAt(index)->SetFocus();
}

void CSelectionListItem::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Escape and Backspace cancel whether or not the cancel row is shown.
    if (key == Qt::Key_Escape || key == Qt::Key_Backspace) {
        SelectCancel();
    } else if (IsReturn(key)) {
        if (m_currentIndex < GetRowCount()) {
            SelectItem();
        } else if (m_cancel->IsFocused() || m_cancel->hasFocus()) {
            SelectCancel();
        }
    } else if (key == Qt::Key_Up) {
        MoveCurrent(Move::Previous);
    } else if (key == Qt::Key_Down) {
        MoveCurrent(Move::Next);
    } else if (key == Qt::Key_Left) {
        MoveCurrent(Move::PageBack);
    } else if (key == Qt::Key_Right) {
        MoveCurrent(Move::PageForward);
    } else {
        QGraphicsRectItem::keyPressEvent(event);
    }
}

void CSelectionListItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Left presses go on to the base item; the rows take their own.
    if (event->button() != Qt::RightButton) {
        QGraphicsRectItem::mousePressEvent(event);
        return;
    }
    event->accept();
    SelectCancel();
}

// --- CConfirmationItem ----------------------------------------------------

CConfirmationItem::CConfirmationItem()
    : CConfirmationItem(QCoreApplication::translate("CConfirmationItem", "Yes"),
                        QCoreApplication::translate("CConfirmationItem", "No"))
{
    // Marked as its own texts, so RefreshTexts translates them again.
    m_isOwnText = true;
    m_isOwnCancelText = true;
}

void CConfirmationItem::RefreshTexts()
{
    // A text given ready-made stays as it was given.
    const bool isOkTranslated = m_isOwnText || m_okSource != nullptr;
    if (m_isOwnText) m_okText = QCoreApplication::translate("CConfirmationItem", "Yes");
    if (m_okSource != nullptr) m_okText = QCoreApplication::translate(m_okContext, m_okSource);
    // The first row is the OK row.
    if (isOkTranslated && !GetRows().isEmpty()) GetRows().front()->SetText(m_okText);
    if (m_isOwnCancelText) {
        SetCancelText(QCoreApplication::translate("CConfirmationItem", "No"));
        m_isOwnCancelText = true;
    }
    // One layout for both changes.
    if (isOkTranslated || m_isOwnCancelText) Layout();
}

CConfirmationItem::CConfirmationItem(const QString& okText, const QString& cancelText) : m_okText(okText)
{
    // The cancel text is set before SetUp, so the first layout sizes for it.
    SetCancelText(cancelText);
    SetUp({{okText, Callback()}}, Callback());
    // Choosing the only row means OK.
    connect(this, &CSelectionListItem::ItemSelected, this, &CConfirmationItem::OkSelected);
}

void CConfirmationItem::Show(QPointF pos)
{
    CSelectionListItem::Show(pos);
}

void CConfirmationItem::Show(QPointF pos, Callback okCallback)
{
    Show(pos, std::move(okCallback), Callback());
}

void CConfirmationItem::Show(QPointF pos, Callback okCallback, Callback cancelCallback)
{
    // Refreshed first, so the new OK row takes the current text.
    RefreshTexts();
    Clear();
    SetUp({{m_okText, std::move(okCallback)}}, cancelCallback);
    CSelectionListItem::Show(pos);
}

void CConfirmationItem::SelectOk()
{
    // Called outside a row's click, SelectItem uses the current index, and on the cancel row that
    // cancels.
    SelectItem();
}

void CConfirmationItem::SetText(QString okText, QString cancelText)
{
    m_isOwnText = false;
    m_isOwnCancelText = false;
    m_okSource = nullptr;
    m_okText = okText;
    SetCancelText(cancelText);
}

void CConfirmationItem::SetText(QString okText)
{
    // An empty cancel text hides the cancel row.
    SetText(okText, QString());
}

void CConfirmationItem::SetOkText(QString text)
{
    m_isOwnText = false;
    m_okSource = nullptr;
    m_okText = text;
}

void CConfirmationItem::SetOkSource(const char* context, const char* source)
{
    m_isOwnText = false;
    m_okContext = context;
    m_okSource = source;
    // Only the pointers are kept, and RefreshTexts translates through them again, so both strings
    // must stay valid while the item lives.
    m_okText = QCoreApplication::translate(context, source);
}

} // namespace Marevane

#include "moc_SelectionList.cpp"
