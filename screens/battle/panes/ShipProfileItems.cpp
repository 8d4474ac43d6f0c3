/*
 * Draws a ship card as a rect item whose children are an icon, texts for the title, hit points,
 * fuel, auxiliary weapons and costs, and three value bars, all read from a ship profile held by
 * pointer. Building runs CreateIcon, then CreateTexts, then Layout, since the layout measures the
 * texts and bars. UpdateProfile chooses between that full rebuild and an in-place refresh of the
 * texts and bars. Hover, focus, clicks and the Return key highlight the card, play sounds and emit
 * signals carrying the profile or icon. The mini card reuses these parts with a shorter title and
 * a vertical layout that hides the auxiliary text, its bar and the cost.
 */
#include "screens/battle/panes/ShipProfileItems.h"

#include "gui/Fonts.h"
#include "gui/SoundFeedback.h"
#include "gui/Style.h"
#include "model/BoardText.h"
#include "model/texts/NameTables.h"
#include "model/texts/TextLanguage.h"
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/panes/ParameterBarItem.h"
#include "sound/SeManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <exception>

namespace Marevane {

namespace {

// A profile in this condition gets a disabled card.
constexpr std::uint32_t SinkingCondition = 5;

QString Tr(const char* text)
{
    // The context matches the QT_TRANSLATE_NOOP marks below, so the marked texts find their
    // translations.
    return QCoreApplication::translate("Marevane::CShipProfileItem", text);
}

QString NumberField(std::uint32_t value)
{
    return QString::fromStdWString(FormatNumberField(value));
}

std::uint32_t NotNegative(std::int64_t value)
{
    // Negative values are shown as 0, so -3 becomes 0.
    return value < 0 ? 0u : static_cast<std::uint32_t>(value);
}

} // namespace

// --- texts --------------------------------------------------------------------

QString CShipProfileItem::FormatParameter(std::int64_t current, std::uint32_t maximum)
{
    // With no maximum, a dash pair is shown. Otherwise it is current over maximum in number
    // fields, with a negative current shown as 0: -5 of 40 gives the fields for 0 and 40.
    if (maximum == 0) return QStringLiteral(" - / - ");
    return NumberField(NotNegative(current)) + QStringLiteral("/") + NumberField(maximum);
}

QString CShipProfileItem::FormatCost(const ShipProfile& profile, std::uint32_t cost)
{
    // Shows a dash when the ship has no fuel maximum or the cost is 0. A single digit gets a
    // leading zero, so 7 shows as 07 and 12 as 12.
    if (profile.Config.Fp == 0 || cost == 0) return QStringLiteral("-");
    if (cost < 10) return QStringLiteral("0") + QString::number(cost);
    return QString::number(cost);
}

QString CShipProfileItem::GetTitle(const ShipProfile& profile) const
{
    const QString name = CGUIShipNames::GetInstance().Get(static_cast<ShipType>(profile.Type));
    // Ship id 0 gives the type name alone; ship 3 puts "3. " before the name.
    if (profile.ShipId == 0) return name;
    return QString::number(profile.ShipId) + QStringLiteral(". ") + name;
}

QStringList CShipProfileItem::GetProfileTexts(const ShipProfile& profile) const
{
    const ShipConfigSet& config = profile.Config;
    // The cost line reads Cost [M]nnFP(+extra) [A]nnFP [T]nnFP, with each cost passed through
    // FormatCost.
    const QString cost = Tr(QT_TRANSLATE_NOOP("Marevane::CShipProfileItem", "Cost")) + QStringLiteral(" ") +
                         QStringLiteral("[M]") + FormatCost(profile, config.MoveFp) + QStringLiteral("FP") +
                         QStringLiteral("(+") + QString::number(config.ExtraMoveFp) + QStringLiteral(")") +
                         QStringLiteral(" ") + QStringLiteral("[A]") + FormatCost(profile, config.AttackFp) +
                         QStringLiteral("FP") + QStringLiteral(" ") + QStringLiteral("[T]") +
                         FormatCost(profile, config.TorpedoFp) + QStringLiteral("FP");
    // The list follows the order of the text indices: title, HP, FP, Aux and then cost.
    return {
        GetTitle(profile),
        Tr(QT_TRANSLATE_NOOP("Marevane::CShipProfileItem", "HP")) + FormatParameter(profile.Hp, config.Hp),
        Tr(QT_TRANSLATE_NOOP("Marevane::CShipProfileItem", "FP")) + FormatParameter(profile.Fp, config.Fp),
        Tr(QT_TRANSLATE_NOOP("Marevane::CShipProfileItem", "Aux")) +
            FormatParameter(profile.WeaponStock, config.WeaponStock),
        cost};
}

// --- construction -------------------------------------------------------------

CShipProfileItem::CShipProfileItem(const ShipProfile* pShipProfile, int x, int y, QGraphicsItem* parent)
    : QGraphicsRectItem(QRectF(QRect(QPoint(0, 0), QPoint(223, -1))), parent), m_titleFont(ProfileTextFont()),
      m_textFont(DigitFont()), m_profile(pShipProfile)
{
    // The card's rect starts 224 wide and 0 high; Layout later sets its size from the children.
    m_titleFont.setPixelSize(13);
    m_textOption.setWrapMode(QTextOption::NoWrap);
    setPen(Qt::NoPen);
    setBrush(Qt::NoBrush);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setFlag(QGraphicsItem::ItemIsFocusable);
    setPos(x, y);
    // Without a profile, the card stays empty until UpdateProfile supplies one.
    if (m_profile != nullptr) {
        CreateIcon();
        CreateTexts();
        // The base Layout is called by name here; the mini card's constructor runs its own Layout
        // afterwards.
        CShipProfileItem::Layout();
    }
}

// The icon, texts and bars are child items and are deleted with the card.
CShipProfileItem::~CShipProfileItem() = default;

void CShipProfileItem::Build()
{
    if (m_profile == nullptr) return;
    CreateIcon();
    CreateTexts();
    Layout();
}

void CShipProfileItem::CreateIcon()
{
    // The old icon is deleted first, so a failed creation leaves the card with no icon.
    delete m_icon;
    m_icon = nullptr;
    const ShipProfile& profile = *m_profile;
    // The type is recorded before the icon is created, so a type without a picture still counts as
    // built and UpdateProfile does not rebuild it on every update.
    m_builtType = profile.Type;
    try {
        m_icon = new CShipIcon(profile.Type, profile.UnitId, QPoint(0, 0));
    } catch (const std::exception& error) {
        // A ship type without a picture: the card shows its texts alone.
        qWarning() << "No picture for the ship card:" << error.what();
        return;
    }
    m_icon->setParentItem(this);
    m_icon->SetShipId(profile.ShipId);
    m_icon->CreateLabels();
    // Drags of the icon are passed on as the card's own signals.
    connect(m_icon, &CShipIcon::DragStarted, this, &CShipProfileItem::ItemDragStarted);
    connect(m_icon, &CShipIcon::DragStopped, this, &CShipProfileItem::ItemDragStopped);
}

void CShipProfileItem::UpdateFlag()
{
    if (m_icon == nullptr) return;
    m_icon->SetFlagship(m_profile->IsFlagship);
    m_icon->CreateFlagMark();
}

void CShipProfileItem::CreateTexts()
{
    // The language generation is stored so UpdateProfile can tell when the texts must be built
    // again.
    m_builtLanguage = TextLanguage::Generation();
    const QStringList texts = GetProfileTexts(*m_profile);
    // Each text's width is its length times two thirds of the pixel size, in integers: a pixel
    // size of 14 gives 8 per character, or 80 for ten characters.
    const int charWidth = 2 * (m_textFont.pixelSize() / 3);
    for (int i = 0; i < TextCount; ++i) {
        // Old text items are deleted and replaced.
        delete m_texts[i];
        auto* item = new QGraphicsTextItem(texts[i], this);
        item->setDefaultTextColor(TextColor);
        item->setFont(m_textFont);
        item->document()->setDefaultTextOption(m_textOption);
        item->document()->setDocumentMargin(4);
        item->setTextWidth(charWidth * texts[i].size());
        m_texts[i] = item;
    }
    // The title gets its own font and its natural width.
    m_texts[TitleText]->setFont(m_titleFont);
    m_texts[TitleText]->adjustSize();

    // All three bars take the wider of the HP and FP text widths and are 4 pixels high.
    const int barWidth = std::max(static_cast<int>(m_texts[HpText]->boundingRect().width()),
                                  static_cast<int>(m_texts[FpText]->boundingRect().width()));
    const ShipConfigSet& config = m_profile->Config;
    const std::uint32_t current[] = {NotNegative(m_profile->Hp), m_profile->Fp,
                                     NotNegative(m_profile->WeaponStock)};
    const std::uint32_t maximum[] = {config.Hp, config.Fp, config.WeaponStock};
    // The bars come in the order HP, FP, Aux, matching the value arrays above.
    const QColor colours[] = {BlueValueColor, GreenValueColor, RedValueColor};
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        delete m_bars[i];
        m_bars[i] = new CParameterBarItem(current[i], maximum[i], QRect(0, 0, barWidth, 4), this);
        m_bars[i]->SetFillColor(colours[i]);
    }
    UpdateFlag();
    setEnabled(m_profile->Condition != SinkingCondition);
    // New texts and bars start with the enabled look, and setEnabled does not report a change when
    // the state is unchanged, so the look is applied here.
    ApplyEnabledLook();
}

void CShipProfileItem::SetTexts(const QStringList& texts)
{
    for (int i = 0; i < TextCount; ++i)
        if (i != TitleText || m_texts[i]->toPlainText() != texts[i]) m_texts[i]->setPlainText(texts[i]);
}

void CShipProfileItem::RefreshTexts()
{
    QStringList texts = GetProfileTexts(*m_profile);
    // The mini card has no cost line.
    if (!m_texts[CostText]->isVisible()) texts[CostText] = QString();
    SetTexts(texts);
    const ShipConfigSet& config = m_profile->Config;
    // The bars update in place, in the same HP, FP, Aux order that CreateTexts uses.
    m_bars[0]->Update(NotNegative(m_profile->Hp), config.Hp);
    m_bars[1]->Update(m_profile->Fp, config.Fp);
    m_bars[2]->Update(NotNegative(m_profile->WeaponStock), config.WeaponStock);
    UpdateFlag();
    setEnabled(m_profile->Condition != SinkingCondition);
    ApplyEnabledLook();
}

void CShipProfileItem::UpdateProfile(const ShipProfile* pShipProfile)
{
    if (pShipProfile == nullptr) return;
    // Any case other than these rebuild conditions refreshes in place, keeping every position and
    // size.
    const bool isNew = m_profile == nullptr || m_texts[TitleText] == nullptr ||
                       pShipProfile->Type != m_builtType || TextLanguage::Generation() != m_builtLanguage;
    m_profile = pShipProfile;
    if (isNew) {
        // A first profile, another ship type with other maxima, or texts of
        // another language: built anew.
        CreateIcon();
        CreateTexts();
        Layout();
    } else {
        RefreshTexts();
    }
}

void CShipProfileItem::KeepProfile(const ShipProfile* pShipProfile)
{
    // Only the pointer moves, and only for the same ship type, so the built layout still fits;
    // nothing is redrawn.
    if (pShipProfile != nullptr && m_profile != nullptr && pShipProfile->Type == m_builtType)
        m_profile = pShipProfile;
}

void CShipProfileItem::Retranslate()
{
    if (m_profile == nullptr) return;
    // The enabled state is saved because CreateTexts sets it again from the profile.
    const bool isEnabledNow = isEnabled();
    CreateTexts();
    Layout();
    setEnabled(isEnabledNow);
    ApplyEnabledLook();
}

// --- layout -------------------------------------------------------------------

void CShipProfileItem::Layout()
{
    // There is nothing to lay out before the texts exist.
    if (m_texts[TitleText] == nullptr) return;
    // Without an icon, a 32-pixel square is left free for it.
    const QRectF icon = m_icon != nullptr ? m_icon->boundingRect() : QRectF(0, 0, 32, 32);
    QGraphicsTextItem* title = m_texts[TitleText];
    title->setPos(icon.width(), 0);
    // The value row starts two thirds of the way down the title, and the bars four fifths down the
    // HP text. The FP and Aux columns each start a bar width plus 8 further right.
    const qreal y1 = title->y() + 2 * title->boundingRect().height() / 3 - 1;
    m_texts[HpText]->setPos(title->x(), y1);
    const qreal yb = y1 + 4 * m_texts[HpText]->boundingRect().height() / 5 - 1;
    m_bars[0]->setPos(title->x(), yb);
    const qreal fpX = m_bars[0]->x() + m_bars[0]->rect().width() + 8;
    m_texts[FpText]->setPos(fpX, y1);
    m_bars[1]->setPos(fpX, yb);
    const qreal auxX = m_bars[1]->x() + m_bars[1]->rect().width() + 8;
    m_texts[AuxText]->setPos(auxX, y1);
    m_bars[2]->setPos(auxX, yb);
    // The cost line goes below the bars.
    m_texts[CostText]->setPos(title->x(), yb + 2 * m_bars[0]->rect().height() / 3 - 1);
    m_texts[CostText]->adjustSize();

    if (m_icon != nullptr) {
        // The icon is first moved to the origin so its old position does not stretch the
        // children's bounds, then centred vertically. For example, bounds 60 high and a 32-high
        // icon put it at y 14.
        m_icon->setPos(0, 0);
        const int height = static_cast<int>(childrenBoundingRect().height());
        m_icon->setPos(0, (height - static_cast<int>(icon.height())) / 2);
    }
    // Whole pixels, so cards stack without gaps or overlaps.
    const QRectF children = childrenBoundingRect();
    setRect(rect().x(), rect().y(), std::ceil(children.width()) + 8, std::ceil(children.height()));
}

// --- look and input -----------------------------------------------------------

void CShipProfileItem::ApplyEnabledLook()
{
    const bool enabled = isEnabled();
    // A disabled card loses its highlight, its icon and bars turn half transparent, and its texts
    // turn grey.
    const qreal opacity = enabled ? 1.0 : 0.5;
    if (!enabled) setBrush(Qt::NoBrush);
    if (m_icon != nullptr) m_icon->setOpacity(opacity);
    for (CParameterBarItem* bar : m_bars)
        if (bar != nullptr) bar->setOpacity(opacity);
    for (QGraphicsTextItem* text : m_texts)
        if (text != nullptr) text->setDefaultTextColor(enabled ? TextColor : DisabledTextColor);
}

QVariant CShipProfileItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Keeps the look in step with every enabled change, wherever setEnabled is called from.
    if (change == ItemEnabledHasChanged) ApplyEnabledLook();
    return QGraphicsRectItem::itemChange(change, value);
}

void CShipProfileItem::PlayPointedSound()
{
    if (Sound::CSeManager::HasInstance()) {
        const Sound::CSeManager* manager = Sound::CSeManager::GetInstance();
        // If a selected or pointed sound is still playing, no new one starts, so walking quickly
        // over cards does not stack sounds.
        if (manager->IsPlaying(Sound::SeDefaultSelected) || manager->IsPlaying(Sound::SeDefaultPointed))
            return;
    }
    PlaySoundEffect(Sound::SeDefaultPointed, true);
}

void CShipProfileItem::SetSelected(bool isSelected)
{
    if (isSelected)
        EnableSelected();
    else
        DisableSelected();
}

void CShipProfileItem::EnableSelected()
{
    PlayPointedSound();
    setBrush(HighlightColor);
}

void CShipProfileItem::DisableSelected()
{
    setBrush(Qt::NoBrush);
}

void CShipProfileItem::Pointed()
{
    PlayPointedSound();
    setBrush(HighlightColor);
    // The hover signal carries the icon, by which the status scene finds the card.
    emit ItemInfoHovered(m_icon);
}

void CShipProfileItem::LeftClicked()
{
    PlaySoundEffect(Sound::SeDefaultSelected, true);
    // Both overloads are emitted, first with the profile and then with the icon.
    emit ItemInfoLeftClicked(m_profile);
    emit ItemInfoLeftClicked(static_cast<const CShipIcon*>(m_icon));
}

void CShipProfileItem::focusInEvent(QFocusEvent* event)
{
    Pointed();
    QGraphicsRectItem::focusInEvent(event);
}

void CShipProfileItem::focusOutEvent(QFocusEvent* event)
{
    // Losing the focus clears the highlight without sending a hover signal.
    setBrush(Qt::NoBrush);
    QGraphicsRectItem::focusOutEvent(event);
}

void CShipProfileItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    Pointed();
    QGraphicsRectItem::hoverEnterEvent(event);
}

void CShipProfileItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    setBrush(Qt::NoBrush);
    // Null marks the end of the hover.
    emit ItemInfoHovered(nullptr);
    QGraphicsRectItem::hoverLeaveEvent(event);
}

void CShipProfileItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        LeftClicked();
    else if (event->button() == Qt::RightButton)
        emit ItemInfoRightClicked(m_profile);
    QGraphicsRectItem::mousePressEvent(event);
}

void CShipProfileItem::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return or Enter without modifiers acts as a left click, and with exactly one of Shift
        // and Alt as a right click; with both, nothing happens.
        const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
        const bool alt = event->modifiers().testFlag(Qt::AltModifier);
        if (!shift && !alt)
            LeftClicked();
        else if (shift != alt)
            emit ItemInfoRightClicked(m_profile);
    }
    QGraphicsRectItem::keyPressEvent(event);
}

// --- mini card ----------------------------------------------------------------

CShipProfileMiniItem::CShipProfileMiniItem(const ShipProfile* pShipProfile, int x, int y,
                                           QGraphicsItem* parent)
    : CShipProfileItem(pShipProfile, x, y, parent)
{
    // The base constructor laid out the full card; this lays it out again in the mini form.
    Layout();
}

QString CShipProfileMiniItem::GetTitle(const ShipProfile& profile) const
{
    // The mini title is the type name only, without the ship id.
    return CGUIShipNames::GetInstance().Get(static_cast<ShipType>(profile.Type));
}

void CShipProfileMiniItem::Layout()
{
    if (m_texts[TitleText] == nullptr || GetProfile() == nullptr) return;
    const QRectF icon = m_icon != nullptr ? m_icon->boundingRect() : QRectF(0, 0, 32, 32);
    const int iw = static_cast<int>(icon.width());
    const int ih = static_cast<int>(icon.height());
    // The icon is nudged by an amount based on its size: a 32-pixel square icon sits at x 1 and y
    // -4.
    const int iconX = 3 - iw / 16;
    if (m_icon != nullptr) m_icon->setPos(iconX, -(ih / 8));
    QGraphicsTextItem* title = m_texts[TitleText];
    title->setPlainText(GetTitle(*GetProfile()));
    title->adjustSize();
    // The ship pictures fill their box to its right edge: the name starts
    // past it, its document margin keeping the letters off the bow.
    title->setPos(iconX + iw, 0);
    // The rows stack at x 12 in the order HP text, HP bar, FP text, FP bar. Each row starts a
    // fraction of the previous one's height lower, less 2, in whole pixels.
    const int y1 =
        static_cast<int>(title->y()) + 2 * (static_cast<int>(title->boundingRect().height()) / 3) - 2;
    m_texts[HpText]->setPos(12, y1);
    const int y2 = y1 + 4 * (static_cast<int>(m_texts[HpText]->boundingRect().height()) / 5) - 2;
    m_bars[0]->setPos(12, y2);
    const int y3 = y2 + 4 * (static_cast<int>(m_bars[0]->rect().height()) / 5) - 2;
    m_texts[FpText]->setPos(12, y3);
    const int y4 = y3 + 4 * (static_cast<int>(m_texts[FpText]->boundingRect().height()) / 5) - 2;
    m_bars[1]->setPos(12, y4);

    QFont auxFont = m_texts[AuxText]->font();
    // Each run shrinks the Aux font to three quarters, dividing first, so a pixel size of 14
    // becomes 9.
    auxFont.setPixelSize(3 * (auxFont.pixelSize() / 4));
    m_texts[AuxText]->setFont(auxFont);
    // The Aux text, its bar and the cost are moved to the origin and hidden.
    for (QGraphicsItem* hidden :
         {static_cast<QGraphicsItem*>(m_texts[AuxText]), static_cast<QGraphicsItem*>(m_bars[2]),
          static_cast<QGraphicsItem*>(m_texts[CostText])}) {
        hidden->setPos(0, 0);
        hidden->hide();
    }
    m_texts[CostText]->setPlainText(QString());
    // Hidden children still count in the bounding rect: keep them small.
    m_texts[CostText]->setTextWidth(-1);
    m_texts[AuxText]->setTextWidth(-1);
    const QRectF children = childrenBoundingRect();
    // The card is nine pixels wider than its children.
    setRect(rect().x(), rect().y(), std::ceil(children.width()) + 9, std::ceil(children.height()));
}

} // namespace Marevane

#include "moc_ShipProfileItems.cpp"
