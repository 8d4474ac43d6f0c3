/*
 * Shows the ship list beside the map. The constructor makes the three buttons, and they are made
 * again after Clear. The first UpdateAll calls CreateItems, which adds the label and one card per
 * entry of ShipTypes, stacked below the label, with the OK and Reset row under the last card.
 * m_cards, m_profiles and m_focusedType are shared by all the methods. Each card starts out
 * pointing into m_profiles, so the two maps are emptied together. Tab and Backtab are taken in
 * event() before the base handler sees them; arrows, Return, R and Escape are handled in
 * keyPressEvent.
 */
#include "screens/battle/panes/ShipSelectionScene.h"

#include "app/GameView.h"
#include "gui/Widgets.h"
#include "model/ScreenCodes.h"
#include "model/ShipConfig.h"
#include "model/Unit.h"
#include "screens/battle/map/FleetLimit.h"
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/panes/ShipProfileItems.h"

#include <QGraphicsPixmapItem>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace Marevane {

namespace {

// The label's top-left corner; the first card starts at the label's bottom edge.
const QPoint LabelPos(32, 20);
// Also widens the right margin of the OK and Reset row, so both rows end at the same distance from
// the edge.
constexpr int PrevRightMargin = 16;
constexpr int PrevTop = 15;

} // namespace

CShipSelectionScene::CShipSelectionScene(const GameEditInfo* pRules, QObject* parent)
    : CSideScene(parent), m_rules(pRules)
{
    // Starts at the panel's size; CreateItems later cuts the height down to the list's bottom.
    setSceneRect(0, 0, CSideView::BaseWidth, CSideView::BaseHeight);
    BuildButtons();
}

CShipSelectionScene::~CShipSelectionScene() = default;

bool CShipSelectionScene::IsPlayer() const
{
    // Having no unit, or being a watcher, makes the side no player, and then every card and button
    // is off.
    return GetMyUnit() != nullptr && GetMyUnit()->GetUnitType() != UnitWatching;
}

std::uint32_t CShipSelectionScene::GetFleetLimit() const
{
    // Without rules the limit is 0, so the check placed < 0 in IsCardEnabled never holds and no
    // card is enabled.
    if (m_rules == nullptr) return 0;
    return FleetLimit(*m_rules, GetMyUnit());
}

std::uint32_t CShipSelectionScene::GetPlacedCount() const
{
    // Having no unit counts as no ships placed.
    return GetMyUnit() != nullptr ? static_cast<std::uint32_t>(GetMyUnit()->ShipCount()) : 0u;
}

CShipProfileItem* CShipSelectionScene::GetCard(ShipType type) const
{
    const auto it = m_cards.find(type);
    return it != m_cards.end() ? it->second : nullptr;
}

bool CShipSelectionScene::IsCardEnabled(ShipType type) const
{
    // With a limit of 5: at 0 placed every type but the oiler is enabled; at 2 placed all four
    // are; at 5 placed none is.
    const std::uint32_t placed = GetPlacedCount();
    // An oiler cannot be the first ship of a fleet.
    return IsPlayer() && placed < GetFleetLimit() && !(type == ShipTypeOiler && placed == 0);
}

// --- building -----------------------------------------------------------------

void CShipSelectionScene::BuildButtons()
{
    m_ok = new CPushButton(QString(), Sound::SeTitleSubSelected);
    m_reset = new CPushButton(QString(), Sound::SeDefaultCanceled);
    m_prev = new CPushButton(QString(), Sound::SeDefaultCanceled);
    LabelButtons();
    for (CPushButton* button : {m_ok, m_reset, m_prev}) {
        button->SetUp();
        button->setFocusPolicy(Qt::StrongFocus);
    }
    m_ok->setEnabled(false);
    m_reset->setEnabled(false);
    // Prev is only offered in a game with no teams that is not in arcade mode; SetButtonEnabled
    // checks the same rule.
    m_prev->setEnabled(m_rules != nullptr && m_rules->TeamCount == 0 &&
                       (m_rules->Rule & GameModeArcade) == 0);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // Once pushed, nothing more until the owner asks again.
        SetButtonEnabled(false);
        emit OkButtonPushed();
    });
    connect(m_reset, &QPushButton::clicked, this, [this] { emit ResetButtonPushed(); });
    connect(m_prev, &QPushButton::clicked, this, [this] { emit PrevButtonPushed(ScreenCode::Back); });

    auto* holder = new QWidget;
    holder->setAttribute(Qt::WA_TranslucentBackground);
    holder->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(holder);
    // Reset ends clear of the panel's scroll bar, which takes the right
    // edge of the scene once the list is taller than the panel.
    layout->setContentsMargins(0, 0, PrevRightMargin + 2, 0);
    // Some styles report a negative spacing, which means none is set; 6 is used in that case.
    const int spacing = layout->spacing() > 0 ? layout->spacing() : 6;
    const qreal sceneX = sceneRect().x();
    // Each of OK and Reset is at least half the scene width less two spacings wide: for a width of
    // 200 and a spacing of 6 that is 100 - 12 = 88.
    const int minimum = static_cast<int>(sceneRect().width() * 0.5 - sceneX) - 2 * spacing;
    for (CPushButton* button : {m_ok, m_reset}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumWidth(minimum);
        layout->addWidget(button, 1, Qt::AlignBottom);
    }
    // The holder spans the whole scene width, and the stretch of 1 on each button lets both
    // buttons share it equally.
    holder->setMinimumWidth(static_cast<int>(sceneRect().width()));
    m_buttonsProxy = addWidget(holder);
    // Stays at the top until CreateItems moves the row below the last card.
    m_buttonsProxy->setPos(sceneX, 0);

    m_prevProxy = addWidget(m_prev);
    PlacePrevButton();
}

void CShipSelectionScene::LabelButtons()
{
    m_ok->setText(tr("OK"));
    m_reset->setText(tr("Reset"));
    m_prev->setText(tr("Prev"));
}

void CShipSelectionScene::PlacePrevButton()
{
    // The width is taken again from the size hint on each call, because a new language changes the
    // text's width.
    m_prev->setMinimumWidth(static_cast<int>(1.5 * m_prev->sizeHint().width()));
    // Puts Prev's right end PrevRightMargin inside the scene's right edge.
    m_prevProxy->setPos(sceneRect().width() - m_prev->minimumWidth() - PrevRightMargin, PrevTop);
}

void CShipSelectionScene::RetranslateItems()
{
    LabelButtons();
    PlacePrevButton();
    // Only the cards' texts change; the label keeps its picture and position.
    for (auto& [type, card] : m_cards) card->Retranslate();
}

void CShipSelectionScene::CreateItems()
{
    // Every item but the buttons is made anew.
    for (auto& [type, card] : m_cards) {
        // The cards go before the maps are cleared, since each card may still hold a pointer into
        // m_profiles.
        removeItem(card);
        delete card;
    }
    m_cards.clear();
    m_profiles.clear();
    delete m_label;
    // The focused card no longer exists.
    m_focusedType = ShipTypeNone;

    m_label = addPixmap(QPixmap(QStringLiteral(":/Resources/ListOfShipsLabel.png")));
    m_label->setPos(LabelPos);
    int y = LabelPos.y() + m_label->pixmap().height();
    const CUnit* unit = GetMyUnit();
    const std::uint32_t unitId = unit != nullptr ? unit->GetId() : 0u;
    // Default rules are used when none were given.
    const GameEditInfo rules = m_rules != nullptr ? *m_rules : GameEditInfo();
    for (ShipType type : ShipTypes) {
        // A std::map keeps an element's address when other types are inserted later, so the
        // pointer given to the card stays valid.
        m_profiles[type] = MakeShipProfile(unitId, type, rules);
        auto* card = new CShipProfileItem(&m_profiles[type], 0, y);
        addItem(card);
        card->setEnabled(IsCardEnabled(type));
        m_cards[type] = card;
        // Leaves a 1-pixel gap between cards.
        y += static_cast<int>(card->rect().height()) + 1;
        connect(card, &CShipProfileItem::ItemInfoHovered, this, &CSideScene::ItemHovered);
        // Hovering a card that has an icon also gives it the keyboard focus, so arrows and Tab
        // continue from it.
        connect(card, &CShipProfileItem::ItemInfoHovered, this, [this, type](const CShipIcon* icon) {
            if (icon != nullptr && m_focusedType != type) FocusCard(type);
        });
        connect(card, qOverload<const CShipIcon*>(&CShipProfileItem::ItemInfoLeftClicked), this,
                &CShipSelectionScene::ShipProfileSelected);
        connect(card, &CShipProfileItem::ItemDragStarted, this, &CShipSelectionScene::ShipDragStarted);
        connect(card, &CShipProfileItem::ItemDragStopped, this, &CShipSelectionScene::ShipDragStopped);
    }
    const int spacing = m_buttonsProxy->widget()->layout()->spacing();
    // The button row sits two spacings below the last card; a negative spacing counts as 0.
    m_buttonsProxy->setPos(sceneRect().x(), y + 2 * std::max(spacing, 0));
    // As tall as the list: a taller rectangle than the panel shows would
    // bring an empty scroll bar that covers the buttons' right end.
    const qreal bottom = m_buttonsProxy->y() + m_buttonsProxy->size().height();
    setSceneRect(sceneRect().x(), sceneRect().y(), sceneRect().width(), bottom + 2);
}

void CShipSelectionScene::Clear()
{
    // clear() deletes every item, including the proxies and their buttons, so the maps are only
    // emptied here and the buttons are built again.
    m_cards.clear();
    m_profiles.clear();
    m_label = nullptr;
    m_focusedType = ShipTypeNone;
    clear();
    BuildButtons();
}

// --- updates ------------------------------------------------------------------

void CShipSelectionScene::UpdateAll()
{
    // Only the first call builds the cards; later calls just enable or disable them again.
    if (m_cards.empty()) CreateItems();
    SetButtonEnabled(true);
    for (auto& [type, card] : m_cards) card->setEnabled(IsCardEnabled(type));
    // The focus stays on an enabled card, else goes to the first one.
    CShipProfileItem* focused = GetCard(m_focusedType);
    // If the battleship card had focus and the fleet is now full, no card is enabled and the focus
    // is left on none.
    if (focused == nullptr || !focused->isEnabled()) {
        m_focusedType = ShipTypeNone;
        for (ShipType type : ShipTypes) {
            if (IsCardEnabled(type)) {
                FocusCard(type);
                break;
            }
        }
    }
    // The map's changes reach the list in the battle too, where it is hidden
    // and must leave the keyboard to the map.
    CGameView* view = GetView();
    if (view != nullptr && view->isVisible()) view->setFocus();
    update();
}

void CShipSelectionScene::Update(const ShipProfile* pShipProfile)
{
    if (pShipProfile != nullptr) {
        // A profile whose type has no card is ignored.
        if (CShipProfileItem* card = GetCard(static_cast<ShipType>(pShipProfile->Type)))
            card->UpdateProfile(pShipProfile);
    }
    update();
}

void CShipSelectionScene::SetSelectable(bool isEnabled)
{
    if (isEnabled) {
        UpdateAll();
        SetButtonEnabled(true);
        return;
    }
    // Disabling leaves the buttons as they are; only enabling refreshes them.
    for (auto& [type, card] : m_cards) card->setEnabled(false);
}

void CShipSelectionScene::SetButtonEnabled(bool isEnabled)
{
    // With a limit of 4: at 4 placed OK and Reset are both on; at 0 placed both are off.
    const bool on = isEnabled && IsPlayer();
    const std::uint32_t placed = GetPlacedCount();
    m_ok->setEnabled(on && placed == GetFleetLimit());
    m_reset->setEnabled(on && placed > 0);
    m_prev->setEnabled(on && m_rules != nullptr && m_rules->TeamCount == 0 &&
                       (m_rules->Rule & GameModeArcade) == 0);
}

// --- keyboard -----------------------------------------------------------------

void CShipSelectionScene::FocusCard(ShipType type)
{
    CShipProfileItem* card = GetCard(type);
    if (card == nullptr) return;
    m_focusedType = type;
    // A card that already has the focus gets no second focus call.
    if (!card->hasFocus()) card->setFocus(Qt::OtherFocusReason);
}

void CShipSelectionScene::MoveCardFocus(bool next)
{
    const int count = static_cast<int>(ShipTypes.size());
    const auto at = std::find(ShipTypes.begin(), ShipTypes.end(), m_focusedType);
    // With no card focused, the start sits just outside the list, so the first step lands on the
    // first card (forward) or the last card (backward).
    int index = at != ShipTypes.end() ? static_cast<int>(at - ShipTypes.begin()) : (next ? -1 : count);
    // Never wraps: at either end of the list the focus stays where it is.
    for (index += next ? 1 : -1; index >= 0 && index < count; index += next ? 1 : -1) {
        const ShipType type = ShipTypes[static_cast<std::size_t>(index)];
        CShipProfileItem* card = GetCard(type);
        if (card != nullptr && card->isEnabled()) {
            FocusCard(type);
            return;
        }
    }
}

void CShipSelectionScene::FocusButton(CPushButton* pButton)
{
    // OK and Reset share one proxy; Prev has its own.
    QGraphicsProxyWidget* proxy = pButton == m_prev ? m_prevProxy : m_buttonsProxy;
    if (CShipProfileItem* card = GetCard(m_focusedType)) card->clearFocus();
    m_focusedType = ShipTypeNone;
    // The scene focus goes to the proxy first, then to the button inside the proxy's widget.
    proxy->setFocus(Qt::TabFocusReason);
    pButton->setFocus(Qt::TabFocusReason);
}

CPushButton* CShipSelectionScene::FocusedButton() const
{
    const QGraphicsItem* item = focusItem();
    if (item == nullptr) return nullptr;
    if (item == m_prevProxy) return m_prev;
    // When the shared proxy has the focus, the focus widget inside its holder tells which of the
    // two buttons it is.
    if (item != m_buttonsProxy) return nullptr;
    QWidget* focused = m_buttonsProxy->widget()->focusWidget();
    if (focused == m_ok) return m_ok;
    if (focused == m_reset) return m_reset;
    return nullptr;
}

bool CShipSelectionScene::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Backtab, or Tab held with Shift, moves backward.
            FocusNextPrevious(key->key() == Qt::Key_Tab && !key->modifiers().testFlag(Qt::ShiftModifier));
            event->accept();
            // Returning true keeps QGraphicsScene from running its own Tab handling.
            return true;
        }
    }
    return CSideScene::event(event);
}

void CShipSelectionScene::FocusNextPrevious(bool next)
{
    // Cards (as types) and buttons in one ring.
    std::vector<std::pair<ShipType, CPushButton*>> chain;
    for (ShipType type : ShipTypes) {
        CShipProfileItem* card = GetCard(type);
        // Ring order: enabled cards in list order, then the enabled buttons in the order OK,
        // Reset, Prev.
        if (card != nullptr && card->isEnabled()) chain.emplace_back(type, nullptr);
    }
    for (CPushButton* button : {m_ok, m_reset, m_prev})
        if (button->isEnabled()) chain.emplace_back(ShipTypeNone, button);
    if (chain.empty()) return;
    CPushButton* button = FocusedButton();
    const auto current = std::find_if(chain.begin(), chain.end(), [&](const auto& entry) {
        return button != nullptr ? entry.second == button
                                 : (entry.second == nullptr && entry.first == m_focusedType);
    });
    const int count = static_cast<int>(chain.size());
    // With nothing found, moving forward starts at the first entry; moving backward goes from 0 to
    // -1, which wraps to the last entry.
    int index = current != chain.end() ? static_cast<int>(current - chain.begin()) : (next ? -1 : 0);
    // Wraps both ways: with 5 entries, forward from 4 gives (5 % 5 + 5) % 5 = 0, and backward from
    // 0 gives (-1 % 5 + 5) % 5 = 4.
    index = ((index + (next ? 1 : -1)) % count + count) % count;
    const auto& [type, target] = chain[static_cast<std::size_t>(index)];
    if (target != nullptr)
        FocusButton(target);
    else
        FocusCard(type);
}

void CShipSelectionScene::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button takes the key even when it is disabled; then nothing is clicked and OK
        // is not tried.
        if (CPushButton* button = FocusedButton()) {
            if (button->isEnabled()) button->click();
            event->accept();
            return;
        }
        if (m_ok->isEnabled()) {
            // Exactly as a click: the buttons go off until the owner asks again.
            m_ok->click();
            event->accept();
            return;
        }
        break;
    case Qt::Key_R:
        if (m_reset->isEnabled()) {
            m_reset->click();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
        // Leaves no card focused until the next arrow key, Tab or hover.
        if (CShipProfileItem* card = GetCard(m_focusedType)) card->clearFocus();
        m_focusedType = ShipTypeNone;
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        MoveCardFocus(false);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        MoveCardFocus(true);
        break;
    default:
        break;
    }
    // Every key not returned from above also reaches the base handler, including the arrow keys
    // and Escape.
    CSideScene::keyPressEvent(event);
}

} // namespace Marevane

#include "moc_ShipSelectionScene.cpp"
