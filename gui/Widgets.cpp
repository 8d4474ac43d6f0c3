#include "gui/Widgets.h"

#include "gui/SoundFeedback.h"
#include "gui/Style.h"

#include <QAbstractItemView>
#include <QFont>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPixmap>
#include <QStylePainter>
#include <QTimer>
#include <QValidator>

#include <algorithm>

namespace Marevane {

// --- CWidgetItem ----------------------------------------------------------

CWidgetItem::CWidgetItem(QGraphicsItem* parent) : QGraphicsProxyWidget(parent)
{
    setAcceptHoverEvents(true);
}

CWidgetItem::CWidgetItem(QWidget* widget, const QString& helpText, QGraphicsItem* parent)
    : QGraphicsProxyWidget(parent), m_helpText(helpText)
{
    setAcceptHoverEvents(true);
    setWidget(widget);
}

void CWidgetItem::SendHelp()
{
    emit HelpSent(m_helpText);
}

void CWidgetItem::ClearHelp()
{
    emit HelpSent(QString());
}

void CWidgetItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    SendHelp();
    QGraphicsProxyWidget::hoverEnterEvent(event);
}

void CWidgetItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    ClearHelp();
    QGraphicsProxyWidget::hoverLeaveEvent(event);
}

QVariant CWidgetItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemChildAddedChange) {
        // The child is still being made: what it is, and its place, are
        // known once it is.
        QTimer::singleShot(0, this, &CWidgetItem::FitOpenLists);
    } else if (change == ItemChildRemovedChange) {
        const auto* removed = value.value<QGraphicsItem*>();
        bool isOpen = false;
        for (const QGraphicsItem* child : childItems())
            isOpen = isOpen || (child != removed && child->isWidget());
        if (!isOpen) {
            for (auto it = m_restingZ.rbegin(); it != m_restingZ.rend(); ++it)
                it->first->setZValue(it->second);
            m_restingZ.clear();
        }
    }
    return QGraphicsProxyWidget::itemChange(change, value);
}

void CWidgetItem::RaiseWhileOpen()
{
    if (!m_restingZ.empty()) return;
    constexpr qreal OpenListZ = 1.0e6;
    for (QGraphicsItem* item = this; item != nullptr; item = item->parentItem()) {
        m_restingZ.emplace_back(item, item->zValue());
        item->setZValue(OpenListZ);
    }
}

void CWidgetItem::FitOpenLists()
{
    bool isOpen = false;
    for (const QGraphicsItem* child : childItems())
        isOpen = isOpen || (child->isWidget() && child->isVisible());
    if (!isOpen) return;
    RaiseWhileOpen();
    const QList<QGraphicsView*> views = scene() != nullptr ? scene()->views() : QList<QGraphicsView*>();
    if (views.isEmpty()) return;
    const QGraphicsView* view = views.first();
    const QRectF seen = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (QGraphicsItem* child : childItems()) {
        if (!child->isWidget() || !child->isVisible()) continue;
        const QRectF list = child->sceneBoundingRect();
        // Below the field when it fits there, else above it, else where it is seen most.
        const QRectF field = sceneBoundingRect();
        qreal top = list.top();
        if (list.top() < seen.top() || list.bottom() > seen.bottom()) {
            if (field.bottom() + list.height() <= seen.bottom())
                top = field.bottom();
            else if (field.top() - list.height() >= seen.top())
                top = field.top() - list.height();
            else
                top = std::max(seen.top(), seen.bottom() - list.height());
        }
        qreal left = std::clamp(list.left(), seen.left(), std::max(seen.left(), seen.right() - list.width()));
        child->setPos(child->pos() + QPointF(left - list.left(), top - list.top()));
    }
}

// --- CLogoItem ------------------------------------------------------------

CLogoItem::CLogoItem(const QString& path, QGraphicsItem* parent) : QGraphicsPixmapItem(QPixmap(path), parent)
{
}

void CLogoItem::CenterIn(QSize size, QPoint offset)
{
    const QSize picture = pixmap().size();
    setPos(offset.x() + (size.width() - picture.width()) / 2,
           offset.y() + (size.height() - picture.height()) / 2);
}

// --- text fields ---------------------------------------------------------

namespace {

// A text cursor is drawn inverting what lies under it, which the OpenGL
// paint engine cannot do: a field in a scene is painted into a picture of
// its own first, and the picture onto the view. The picture is that of the
// proxy showing the field, its own or a holder's (a field beside a button).
void PaintThroughPicture(const QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        QGraphicsProxyWidget* proxy = widget->graphicsProxyWidget();
        if (proxy == nullptr) continue;
        if (proxy->cacheMode() == QGraphicsItem::NoCache)
            proxy->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        return;
    }
}

// The box's maximum length counts UTF-16 units, and Qt cuts what is typed
// or pasted at it even inside a pair: a half character would reach the
// game as U+FFFD. It is dropped, so the box takes whole characters only.
class CWholeCharacterValidator : public QValidator {
  public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            const bool paired = c.isHighSurrogate() ? i + 1 < input.size() && input.at(i + 1).isLowSurrogate()
                                : c.isLowSurrogate() ? i > 0 && input.at(i - 1).isHighSurrogate()
                                                     : true;
            if (paired) continue;
            input.remove(i, 1);
            if (pos > i) --pos;
            --i;
        }
        return Acceptable;
    }
};

} // namespace

// --- CLineEdit ------------------------------------------------------------

CLineEdit::CLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new CWholeCharacterValidator(this));
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setWindowFlags(windowFlags() | Qt::BypassGraphicsProxyWidget);
    setStyleSheet(LineEditStyleSheet());
}

bool CLineEdit::event(QEvent* event)
{
    PaintThroughPicture(this);
    return QLineEdit::event(event);
}

QVariant CLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query != Qt::ImCursorRectangle) return QLineEdit::inputMethodQuery(query);
    const QRect cursor = cursorRect();
    QRect below;
    below.setLeft(std::max(cursor.left(), 1));
    below.setRight(cursor.right());
    below.setTop(height());
    below.setHeight(cursor.height());
    return below;
}

// --- CPushButton ----------------------------------------------------------

CPushButton::CPushButton(Sound::SeCode seCode, QWidget* parent) : CPushButton(QString(), seCode, parent) {}

CPushButton::CPushButton(const QString& text, Sound::SeCode seCode, QWidget* parent)
    : QPushButton(text, parent), m_seCode(seCode)
{
    SetUp();
    connect(this, &QPushButton::clicked, this, &CPushButton::PlaySound);
}

void CPushButton::SetUp()
{
    QFont font;
    font.setPixelSize(13);
    setFont(font);
    setFlat(true);
    setStyleSheet(ButtonStyleSheet());
}

void CPushButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool isPlain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && isPlain) {
        event->accept();
        if (!event->isAutoRepeat() && isEnabled()) click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void CPushButton::PlaySound()
{
    PlaySoundEffect(m_seCode, true);
}

// --- CSlider --------------------------------------------------------------

CSlider::CSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setAttribute(Qt::WA_TranslucentBackground, true);
    setWindowFlags(windowFlags() | Qt::BypassGraphicsProxyWidget);
    setStyleSheet(SliderStyleSheet());
    setMinimumHeight(24);
}

// --- CSpinBox -------------------------------------------------------------

CSpinBox::CSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setWindowFlags(windowFlags() | Qt::BypassGraphicsProxyWidget);
    setStyleSheet(SpinBoxStyleSheet());
}

bool CSpinBox::event(QEvent* event)
{
    PaintThroughPicture(this);
    return QSpinBox::event(event);
}

QVariant CSpinBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query != Qt::ImCursorRectangle) return QSpinBox::inputMethodQuery(query);
    QRect below;
    below.setLeft(1);
    below.setRight(1);
    below.setTop(height());
    below.setBottom(2 * height() - 1);
    return below;
}

// --- CFittingComboBox ----------------------------------------------------

CFittingComboBox::CFittingComboBox(QWidget* parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::currentTextChanged, this, &CFittingComboBox::UpdateToolTip);
}

int CFittingComboBox::GetWholeWidth() const
{
    // The box's own hint may leave its field a few pixels short of the
    // longest text (CJK text in some styles): the field's margins are
    // measured instead.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const int hint = sizeHint().width();
    option.rect = QRect(0, 0, hint, sizeHint().height());
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int text = 0;
    for (int i = 0; i < count(); ++i) text = std::max(text, fontMetrics().horizontalAdvance(itemText(i)));
    return std::max(hint, text + 2 + hint - field.width());
}

void CFittingComboBox::FitWidth(int width)
{
    const int whole = GetWholeWidth();
    setFixedWidth(std::max(minimumSizeHint().width(), std::min(whole, width)));
    view()->setMinimumWidth(whole);
    UpdateToolTip();
}

QString CFittingComboBox::GetShownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The label is drawn a pixel in from each side of the field.
    return option.fontMetrics.elidedText(currentText(), Qt::ElideRight, field.width() - 2);
}

QSize CFittingComboBox::minimumSizeHint() const
{
    const QSize whole = QComboBox::minimumSizeHint();
    // Room for the arrow and a few letters.
    return QSize(std::min(whole.width(), whole.height() * 3), whole.height());
}

void CFittingComboBox::paintEvent(QPaintEvent*)
{
    // As the plain box paints, with the text cut to its field.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = GetShownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void CFittingComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    UpdateToolTip();
}

void CFittingComboBox::UpdateToolTip()
{
    const QString text = currentText();
    setToolTip(GetShownText() == text ? QString() : text);
}

} // namespace Marevane

#include "moc_Widgets.cpp"
