/*
 * Two framed bars drawn as scene items in the shared popup style. CTimerBar follows a CTimer it
 * does not own: a repeating tick calls Update, which renders the remaining time and plays pending
 * countdown cues. When a limited timer reaches zero, Update stops it and emits TimeLost once per
 * count begun by Start or Restart. SetTimer and Clear leave that report disarmed, while Start and
 * Restart arm it and launch the timer's worker first. CTurnInfoBar shows either a text line, built
 * from the turn manager's round, turn and current unit, or a picture caption, each replacing the
 * other.
 */
#include "screens/battle/map/TimerBar.h"

#include "gui/Fonts.h"
#include "gui/ScreenTiming.h"
#include "gui/SoundFeedback.h"
#include "gui/Style.h"
#include "gui/TextItems.h"
#include "model/Timer.h"
#include "model/TurnManager.h"
#include "model/Unit.h"
#include "model/texts/StatisticsTexts.h"

#include <QFontMetrics>
#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>

#include <cmath>

namespace Marevane {

namespace {

// BarHeight matches CTurnInfoBar::Height.
constexpr int BarHeight = 27;
constexpr int FontPixels = 14;
// Countdown sounds asked for several times are played this far apart.
constexpr int CueInterval = 2000;

QFont BarFont()
{
    QFont font = TextFont();
    font.setPixelSize(FontPixels);
    return font;
}

void SetUpBar(QGraphicsRectItem* bar)
{
    bar->setPen(FramePen());
    bar->setBrush(PopupColor);
}

} // namespace

// --- timer bar -----------------------------------------------------------------

CTimerBar::CTimerBar(QGraphicsItem* parent)
    : QGraphicsRectItem(parent),
      m_label(new QGraphicsPixmapItem(QPixmap(QStringLiteral(":/Resources/BitmapTime.png")), this)),
      m_textItem(new CTextItem(QString(), this))
{
    SetUpBar(this);
    // This sits above the turn bar's z value of 200.
    setZValue(300);
    m_tick.setInterval(ScreenTiming::Scaled(ScreenTiming::ClockTick));
    m_tick.setSingleShot(false);
    // The tick repeats, so the text keeps refreshing until Update, Stop or Clear halts it.
    connect(&m_tick, &QTimer::timeout, this, &CTimerBar::Update);

    m_textItem->setFont(BarFont());
    // The width fits the text "999:99:99" plus margins, with the label picture and another margin
    // added after it.
    const int width = QFontMetrics(BarFont()).horizontalAdvance(tr("999:99:99")) + 6;
    setRect(0, 0, width + m_label->pixmap().width() + 6, BarHeight);
    m_label->setPos(4, (BarHeight - m_label->pixmap().height()) / 2);
    m_textItem->SetDocumentMargin(0);
    // The text is right-aligned in the bar's width less 9 pixels, so the time ends near the right
    // edge whatever its length.
    m_textItem->setTextWidth(rect().width() - 3 - 6);
    QTextOption option = m_textItem->document()->defaultTextOption();
    option.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_textItem->document()->setDefaultTextOption(option);
    m_textItem->setPos(0, (BarHeight - m_textItem->boundingRect().height()) / 2);
    // Without a timer, this shows the no-limit text at once.
    Update();
}

CTimerBar::~CTimerBar()
{
    m_tick.stop();
}

void CTimerBar::SetTimer(CTimer* pTimer)
{
    m_timer = pTimer;
    m_isLost = true; // nothing to report before the bar starts the count
    LaunchWorker();
    Update();
}

void CTimerBar::LaunchWorker()
{
    // The worker's tick must be callable; the bar reads the time itself.
    if (m_timer != nullptr && m_timer->HasLimit() && !m_timer->IsRunning())
        m_timer->LaunchWithCallback([] {});
}

void CTimerBar::Show()
{
    Update();
}

void CTimerBar::Update()
{
    // Update serves both as the tick slot and as the plain refresh; it keeps the tick running only
    // while the timer reports itself started.
    m_text = GetTimeSpanText(m_timer, false);
    m_textItem->setPlainText(m_text);
    if (m_timer != nullptr && m_timer->IsStarted()) {
        if (!m_tick.isActive()) m_tick.start();
        PlayCue();
        // A limited timer at or below zero is stopped here along with the tick, so TimeLost fires
        // from the first tick that sees it.
        if (m_timer->HasLimit() && m_timer->GetTimeLimit() <= 0) {
            m_timer->Stop();
            m_tick.stop();
            ReportLost();
        }
    } else {
        // An idle clock keeps its worker: Start counts on it.
        m_tick.stop();
        // An exhausted limit found while the timer is idle is reported too; m_isLost keeps this to
        // one report.
        if (m_timer != nullptr && m_timer->HasLimit() && m_timer->GetTimeLimit() <= 0) ReportLost();
    }
    update();
}

void CTimerBar::PlayCue()
{
    const TimerCue cue = m_timer->GetCue();
    // Code 0 means no cue is pending.
    if (cue.Code == 0) return;
    // The cue is cleared before it plays, so the next tick does not repeat it.
    m_timer->ClearCue();
    const auto code = static_cast<Sound::SeCode>(cue.Code);
    PlaySoundEffect(code);
    // Level n plays the sound n times: at once, then every scaled CueInterval, so level 3 plays at
    // 0, 2000 and 4000 before scaling; levels 0 and 1 play once. The bar as context drops pending
    // plays if it is destroyed.
    for (std::uint32_t k = 1; k < cue.Level; ++k)
        QTimer::singleShot(ScreenTiming::Scaled(static_cast<int>(k) * CueInterval), this,
                           [code] { PlaySoundEffect(code); });
}

void CTimerBar::ReportLost()
{
    // This allows at most one TimeLost per armed count.
    if (m_isLost) return;
    m_isLost = true;
    emit TimeLost();
}

void CTimerBar::Clear()
{
    m_tick.stop();
    // The timer is the side's, which may be gone by now; its limit and
    // worker are the battle's, not the bar's.
    m_timer = nullptr;
    m_isLost = true;
    // With no timer, Update stops the tick and shows the no-limit text.
    Update();
}

void CTimerBar::Start()
{
    if (m_timer == nullptr) return;
    // This re-arms TimeLost for the new count, and the worker is launched before Start so it can
    // count.
    m_isLost = false;
    LaunchWorker();
    m_timer->Start();
    // The tick starts here without waiting for Update.
    m_tick.start();
}

void CTimerBar::Restart()
{
    if (m_timer == nullptr) return;
    m_isLost = false;
    LaunchWorker();
    m_timer->Restart();
    m_tick.start();
}

void CTimerBar::Stop()
{
    // Only a running timer is halted; the report stays armed.
    if (m_timer != nullptr && m_timer->IsRunning()) m_timer->Halt();
    m_tick.stop();
}

void CTimerBar::AdjustPosition()
{
    if (parentItem() == nullptr) return;
    // The values are floored to whole pixels: a parent right of 800.5 and a width of 120.3 give x
    // = 800 - 120 + 1 = 681, and y is kept.
    const qreal right = std::floor(parentItem()->boundingRect().right());
    setPos(right - std::floor(rect().width()) + 1, pos().y());
}

// --- turn information bar ------------------------------------------------------

CTurnInfoBar::CTurnInfoBar(CTurnManager* pTurnManager, QGraphicsItem* parent)
    : QGraphicsRectItem(parent), m_turnManager(pTurnManager),
      m_caption(new QGraphicsPixmapItem(QPixmap(QStringLiteral(":/Resources/BitmapInfo.png")), this)),
      m_textItem(new CTextItem(QString(), this))
{
    SetUpBar(this);
    setRect(0, 0, Width, Height);
    setZValue(200);
    // The caption sits 4 pixels in and is centered vertically; the text starts 6 pixels past it
    // and runs to 1 pixel short of the right edge.
    m_caption->setPos(4, (Height - m_caption->pixmap().height()) / 2);
    m_textItem->setFont(BarFont());
    m_textItem->SetDocumentMargin(0);
    const qreal left = m_caption->pos().x() + m_caption->pixmap().width() + 6;
    m_textItem->setPos(left, (Height - m_textItem->boundingRect().height()) / 2);
    m_textItem->setTextWidth(Width - 1 - left);
}

QString CTurnInfoBar::GetText() const
{
    return m_textItem->toPlainText();
}

void CTurnInfoBar::SetWidth(qreal width)
{
    setRect(0, 0, width, Height);
    // The text's left edge is fixed at construction, so only its width follows the bar.
    m_textItem->setTextWidth(width - 1 - m_textItem->pos().x());
}

void CTurnInfoBar::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QGraphicsRectItem::paint(painter, option, widget);
}

void CTurnInfoBar::Show()
{
    const CUnit* current = m_turnManager != nullptr ? m_turnManager->GetCurrentUnit() : nullptr;
    // With no manager or no unit to move, the bar is left blank.
    if (current == nullptr) {
        Clear();
        return;
    }
    const PlayOrder& order = m_turnManager->GetPlayOrder();
    const QString round = QString::number(order.Round);
    const QString turn = QString::number(order.Position);
    const QString roundWord = tr("Round");
    QString text;
    // With the untranslated word, each number follows its word, giving Round3 Turn2 for round 3,
    // position 2; with a translation, each number comes before its word instead.
    if (roundWord == QLatin1String("Round"))
        text = roundWord + round + QStringLiteral(" ") + tr("Turn") + turn;
    else
        text = round + roundWord + turn + tr("Turn");
    Show(text + QStringLiteral(": ") + GetPlayerName(*current));
    // The flag is set after the call because Show(message) resets it through Clear.
    m_isTurnShown = true;
}

void CTurnInfoBar::Retranslate()
{
    // Only the turn line is rebuilt; a message or picture set directly stays as it is.
    if (m_isTurnShown) Show();
}

void CTurnInfoBar::Show(QString message)
{
    // Clear drops any picture and resets the turn flag, so Retranslate does not overwrite a plain
    // message.
    Clear();
    m_textItem->setPlainText(message);
    show();
}

void CTurnInfoBar::Show(QPixmap messageImg)
{
    Clear();
    m_messageImage = new QGraphicsPixmapItem(messageImg, this);
    m_messageImage->setPos(m_caption->pos().x() + m_caption->pixmap().width() + 6,
                           m_caption->pixmap().height() / 2 + 2);
    show();
}

void CTurnInfoBar::Clear()
{
    m_isTurnShown = false;
    m_textItem->setPlainText(QString());
    // This blanks the contents but does not hide the bar.
    DeleteMessageImage();
}

void CTurnInfoBar::DeleteMessageImage()
{
    delete m_messageImage;
    m_messageImage = nullptr;
}

} // namespace Marevane

#include "moc_TimerBar.cpp"
