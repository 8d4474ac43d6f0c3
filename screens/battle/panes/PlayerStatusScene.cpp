/*
 * Builds and keeps up the battle side pane's cards. CreateItems picks a layout: an own playing
 * side gets a centred name and full cards in one column, while a watcher gets one column of mini
 * cards per side with ships, built by CreateAudienceItems. Cards sit in m_items by unit and ship
 * id and names sit in m_names. Clear drops both maps and the items, but the focused unit and ship
 * id survive, so focus can be restored by id. UpdateAll and Update refresh cards from live
 * profiles, and the focus methods walk the keyboard focus card by card and highlight the focused
 * one.
 */
#include "screens/battle/panes/PlayerStatusScene.h"

#include "app/GameView.h"
#include "gui/Fonts.h"
#include "gui/Style.h"
#include "model/Ship.h"
#include "model/Unit.h"
#include "model/texts/StatisticsTexts.h"
#include "screens/battle/map/ShipIcon.h"
#include "screens/battle/panes/ShipProfileItems.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Marevane {

namespace {

// The unit type that IsWatching and FocusPlayer treat as a side that only watches.
constexpr std::uint32_t Watching = 0;

// Gives bounds in scene coordinates, so the name and card bottoms of different columns can be
// compared.
QRectF Bounds(const QGraphicsItem* item)
{
    return item->mapRectToScene(item->boundingRect());
}

} // namespace

// --- CPlayerNameItem ----------------------------------------------------------

CPlayerNameItem::CPlayerNameItem(CUnit* pPlayer, QGraphicsItem* parent)
    : QGraphicsTextItem(pPlayer != nullptr ? GetPlayerName(*pPlayer) : QString(), parent), m_player(pPlayer),
      m_highlight(new QGraphicsRectItem(this))
{
    setDefaultTextColor(TextColor);
    setFont(NameTextFont());
    document()->setDocumentMargin(1.0);
    // The name is focusable so that Return and Enter reach keyPressEvent.
    setFlag(QGraphicsItem::ItemIsFocusable);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setAcceptHoverEvents(true);
    m_highlight->setPen(Qt::NoPen);
    m_highlight->setBrush(Qt::NoBrush);
    // The highlight rect is a child drawn behind the text, so its fill shows as a background.
    m_highlight->setFlag(QGraphicsItem::ItemStacksBehindParent);
    // The highlight is sized to the current text; SetWidth must resize it again when wrapping
    // changes the height.
    m_highlight->setRect(boundingRect());
}

void CPlayerNameItem::SetWidth(qreal width)
{
    setTextWidth(width);
    m_highlight->setRect(boundingRect());
}

void CPlayerNameItem::SetHighlight(bool isOn)
{
    m_highlight->setBrush(isOn ? QBrush(HighlightColor) : QBrush(Qt::NoBrush));
}

void CPlayerNameItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Both buttons emit Clicked, which the scene turns into PlayerDataSent with no ship.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) emit Clicked(m_player);
    QGraphicsTextItem::mousePressEvent(event);
}

void CPlayerNameItem::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return and Enter are consumed here and are not passed on to the text item.
        emit Clicked(m_player);
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
}

void CPlayerNameItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    SetHighlight(true);
    emit Hovered(m_player);
    QGraphicsTextItem::hoverEnterEvent(event);
}

void CPlayerNameItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    SetHighlight(false);
    // Null tells listeners that no player is hovered any more.
    emit Hovered(nullptr);
    QGraphicsTextItem::hoverLeaveEvent(event);
}

void CPlayerNameItem::focusInEvent(QFocusEvent* event)
{
    SetHighlight(true);
    QGraphicsTextItem::focusInEvent(event);
}

void CPlayerNameItem::focusOutEvent(QFocusEvent* event)
{
    SetHighlight(false);
    QGraphicsTextItem::focusOutEvent(event);
}

// --- building -----------------------------------------------------------------

CPlayerStatusScene::CPlayerStatusScene(QObject* parent) : CSideScene(parent)
{
    // The scene starts at the side view's base size; CreateItems later sets the height to the
    // bottom of the cards.
    setSceneRect(0, 0, CSideView::BaseWidth, CSideView::BaseHeight);
}

bool CPlayerStatusScene::IsWatching() const
{
    return GetMyUnit() == nullptr || GetMyUnit()->GetUnitType() == Watching;
}

CShipProfileItem* CPlayerStatusScene::FindCard(const CUnit* pUnit, std::uint32_t shipId) const
{
    // Two lookups: first the side's table, then the ship id within it. The result is null if
    // either is missing.
    const CardTable* cards = FindCards(pUnit);
    if (cards == nullptr) return nullptr;
    const auto it = cards->find(shipId);
    return it != cards->end() ? it->second : nullptr;
}

const CPlayerStatusScene::CardTable* CPlayerStatusScene::FindCards(const CUnit* pUnit) const
{
    const auto it = m_items.find(pUnit);
    return it != m_items.end() ? &it->second : nullptr;
}

CPlayerNameItem* CPlayerStatusScene::FindNameItem(const CUnit* pUnit) const
{
    const auto it = m_names.find(pUnit);
    return it != m_names.end() ? it->second : nullptr;
}

CPlayerNameItem* CPlayerStatusScene::AddNameItem(CUnit* pUnit)
{
    auto* name = new CPlayerNameItem(pUnit);
    addItem(name);
    connect(name, &CPlayerNameItem::Clicked, this, &CPlayerStatusScene::SendPlayerData);
    // This overwrites any earlier name item for the unit, so callers Clear before building.
    m_names[pUnit] = name;
    return name;
}

void CPlayerStatusScene::AddCard(CUnit* pUnit, std::uint32_t shipId, CShipProfileItem* card)
{
    // Cards in this pane only show ships, so their icons can be neither dragged nor selected.
    if (CShipIcon* icon = card->GetIcon()) {
        icon->SetDraggable(false);
        icon->setFlag(QGraphicsItem::ItemIsSelectable, false);
    }
    addItem(card);
    m_items[pUnit][shipId] = card;
    // Hovering a card moves the focus to it, and the hover is also passed on as the side scene's
    // ItemHovered.
    connect(card, &CShipProfileItem::ItemInfoHovered, this, &CPlayerStatusScene::FocusShipData);
    connect(card, &CShipProfileItem::ItemInfoHovered, this, &CSideScene::ItemHovered);
    // qOverload picks the profile overload of the left-click signal; the icon overload is left
    // unconnected here.
    connect(card, qOverload<const ShipProfile*>(&CShipProfileItem::ItemInfoLeftClicked), this,
            &CPlayerStatusScene::ShipProfileSelected);
    // A right click asks for the ship's status data.
    connect(card, &CShipProfileItem::ItemInfoRightClicked, this, &CPlayerStatusScene::SendShipData);
}

void CPlayerStatusScene::CreateItems()
{
    CUnit* own = GetMyUnit();
    // A side that plays gets the single-column layout; otherwise the player list decides.
    if (own != nullptr && !IsWatching()) {
        if (!m_items.empty()) Clear();
        m_items[own]; // an own fleet without ships still counts as shown
        CPlayerNameItem* name = AddNameItem(own);
        const qreal sceneWidth = sceneRect().width();
        const qreal width = name->boundingRect().width();
        // The name wraps at scene width minus 32, placed at x 32, when more than 32 pixels are
        // spare or the name is wider than the scene; otherwise it is centred. With a 240-wide
        // scene, a 100-wide name wraps to 208 at x 32, and a 220-wide name sits at x 10.
        if (sceneWidth > width + 32 || width > sceneWidth) {
            name->SetWidth(sceneWidth - 32);
            name->setPos(32, 12);
        } else {
            name->setPos(static_cast<int>(sceneWidth - width) / 2, 12);
        }
        // Cards start on the whole pixel below the name and stack with no gaps.
        int y = static_cast<int>(std::ceil(name->y() + name->boundingRect().height()));
        for (const auto& [shipId, ship] : own->GetShips()) {
            auto* card = new CShipProfileItem(&ship->GetProfile(), 0, y);
            AddCard(own, shipId, card);
            y += static_cast<int>(card->rect().height());
        }
        // The scene height ends at the last card's bottom, so the view scrolls over exactly the
        // cards.
        setSceneRect(sceneRect().x(), sceneRect().y(), sceneRect().width(), y);
        return;
    }
    const QVector<CUnit*>* players = GetPlayerList();
    // Without a player list, or with an empty one, the present items stay as they are.
    if (players != nullptr && !players->isEmpty()) {
        if (!m_items.empty()) Clear();
        CreateAudienceItems();
    }
}

void CPlayerStatusScene::CreateAudienceItems()
{
    // A side's column while building: its name and cards, which the later passes shift together.
    struct Column {
        CUnit* unit;
        CPlayerNameItem* name;
        std::vector<CShipProfileItem*> cards;
    };
    std::vector<Column> columns;
    qreal columnWidth = 0;
    // First pass: each side with ships gets its name and mini cards at x 0, and columnWidth grows
    // to fit the widest card.
    for (CUnit* player : *GetPlayerList()) {
        // A side without ships has no column to shift under its name.
        if (player == nullptr || player->GetShips().empty()) continue;
        Column column{player, AddNameItem(player), {}};
        column.name->setPos(10, 12);
        int y = static_cast<int>(std::ceil(column.name->y() + column.name->boundingRect().height()));
        for (const auto& [shipId, ship] : player->GetShips()) {
            auto* card = new CShipProfileMiniItem(&ship->GetProfile(), 0, y);
            AddCard(player, shipId, card);
            column.cards.push_back(card);
            y += static_cast<int>(card->rect().height());
            columnWidth = std::max(columnWidth, card->rect().width());
        }
        columns.push_back(column);
    }

    // Names that wrap in the column get smaller once.
    qreal nameBottom = 0;
    // Second pass: each name wraps to the column width less 10. A name whose bottom grows has
    // wrapped, so its pixel size drops by a tenth (20 becomes 18) and it wraps again. nameBottom
    // ends as the lowest name bottom.
    for (Column& column : columns) {
        const qreal before = Bounds(column.name).bottom();
        column.name->SetWidth(columnWidth - 10);
        if (Bounds(column.name).bottom() > before) {
            QFont font = column.name->font();
            font.setPixelSize(9 * font.pixelSize() / 10);
            column.name->setFont(font);
            column.name->SetWidth(columnWidth - 10);
        }
        nameBottom = std::max(nameBottom, std::ceil(Bounds(column.name).bottom()));
    }

    qreal bottom = 0;
    // Third pass: column k moves to x = k * columnWidth, with its name 10 further in, and every
    // card in it takes the column width. With a columnWidth of 150, column 2 starts at 300 and its
    // name at 310.
    for (std::size_t k = 0; k < columns.size(); ++k) {
        Column& column = columns[k];
        column.name->setX(static_cast<qreal>(k) * columnWidth + 10);
        // Every card in a column moves by the same dy, so the first card lands on nameBottom and
        // the stack keeps its spacing. Each column has at least one card, since sides without
        // ships were skipped.
        const qreal dy = nameBottom - column.cards.front()->y();
        for (CShipProfileItem* card : column.cards) {
            card->setRect(0, 0, columnWidth, card->rect().height());
            card->setPos(static_cast<qreal>(k) * columnWidth, card->y() + dy);
            bottom = std::max(bottom, Bounds(card).bottom());
        }
    }
    const QRectF rect = sceneRect();
    // The scene width is the columns side by side, and its height is the lowest card bottom.
    setSceneRect(rect.x(), rect.y(), static_cast<qreal>(columns.size()) * columnWidth, bottom);
    // Up to two columns never show a horizontal scroll bar; three or more get one when needed.
    if (CGameView* view = GetView())
        view->setHorizontalScrollBarPolicy(columns.size() > 2 ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
}

void CPlayerStatusScene::RetranslateItems()
{
    if (m_items.empty()) return;
    // Built again whole: names in another language take other room.
    const bool hadFocus = focusItem() != nullptr;
    CUnit* const focusedUnit = m_focusedUnit;
    const std::uint32_t focusedShipId = m_focusedShipId;
    Clear();
    CreateItems();
    // Focus is restored only when the unit still has the ship and a new card shows it. The
    // keyboard focus comes back only if some item had it before.
    if (focusedUnit != nullptr && focusedUnit->HasShip(focusedShipId)) {
        if (CShipProfileItem* card = FindCard(focusedUnit, focusedShipId)) {
            m_focusedUnit = focusedUnit;
            m_focusedShipId = focusedShipId;
            if (hadFocus) card->setFocus(Qt::OtherFocusReason);
        }
    }
    update();
}

// --- updates ------------------------------------------------------------------

bool CPlayerStatusScene::IsUpToDate() const
{
    CUnit* own = GetMyUnit();
    if (own != nullptr) {
        const CardTable* cards = FindCards(own);
        // With an own unit, one card per own ship is enough for the pane to be up to date.
        if (cards != nullptr && cards->size() == own->ShipCount()) return true;
    }
    const int players = GetPlayerList() != nullptr ? GetPlayerList()->size() : 0;
    int shown = 0;
    // Otherwise the number of card tables must equal either the length of the player list or the
    // number of listed sides with ships. For example, with three players, one of them without
    // ships, and two tables, shown is 2, so the pane is up to date.
    for (CUnit* player : (GetPlayerList() != nullptr ? *GetPlayerList() : QVector<CUnit*>()))
        if (player != nullptr && !player->GetShips().empty()) ++shown;
    return static_cast<int>(m_items.size()) == players || static_cast<int>(m_items.size()) == shown;
}

void CPlayerStatusScene::UpdateAll()
{
    // A changed set of cards is rebuilt whole, provided there is a unit to build from.
    if (!IsUpToDate()) {
        if (GetPlayerList() != nullptr || GetMyUnit() != nullptr) {
            Clear();
            CreateItems();
        }
    } else {
        std::vector<CUnit*> units;
        CUnit* own = GetMyUnit();
        // A single table belonging to the own unit means the own layout, so only the own cards
        // refresh; otherwise every listed side's cards do.
        if (own != nullptr && m_items.size() == 1 && FindCards(own) != nullptr)
            units.push_back(own);
        else if (GetPlayerList() != nullptr)
            units.assign(GetPlayerList()->begin(), GetPlayerList()->end());
        for (CUnit* unit : units) {
            if (unit == nullptr) continue;
            // Ships without a card are skipped; each card decides for itself between a rebuild and
            // an in-place refresh.
            for (const auto& [shipId, ship] : unit->GetShips())
                if (CShipProfileItem* card = FindCard(unit, shipId)) card->UpdateProfile(&ship->GetProfile());
        }
    }
    update();
}

void CPlayerStatusScene::Update(const ShipProfile* pShipProfile)
{
    if (pShipProfile == nullptr) return;
    // The profile's unit id is looked up among the players first, then compared with the own unit.
    CUnit* unit = FindPlayer(pShipProfile->UnitId);
    if (unit == nullptr && GetMyUnit() != nullptr && GetMyUnit()->GetId() == pShipProfile->UnitId)
        unit = GetMyUnit();
    // Profiles of ships the unit no longer has, or that have no card, are ignored.
    if (unit == nullptr || !unit->HasShip(pShipProfile->ShipId)) return;
    CShipProfileItem* card = FindCard(unit, pShipProfile->ShipId);
    if (card == nullptr) return;
    // The card shows the given state; it keeps the live profile's address,
    // since the given record may be gone after this action.
    card->UpdateProfile(pShipProfile);
    // KeepProfile moves the pointer only when the ship type matches the one the card was built
    // for.
    card->KeepProfile(&unit->GetShip(pShipProfile->ShipId)->GetProfile());
    update();
}

void CPlayerStatusScene::Clear()
{
    QList<QGraphicsItem*> topLevel;
    // Only parentless items are deleted; a parent deletes its children, so icons, texts, bars and
    // highlights go with their card or name.
    for (QGraphicsItem* item : items())
        if (item->parentItem() == nullptr) topLevel << item;
    for (QGraphicsItem* item : topLevel) {
        removeItem(item);
        delete item; // with its children
    }
    // The maps are emptied because their pointers now refer to deleted items; the focus ids are
    // kept.
    m_items.clear();
    m_names.clear();
}

// --- selection and focus ------------------------------------------------------

void CPlayerStatusScene::SetShipSelected(CUnit* pUnit, const CShip* pShip)
{
    // A null unit or ship drops the selection and forgets the focused ids.
    if (pUnit == nullptr || pShip == nullptr) {
        ClearFocus();
        m_focusedUnit = nullptr;
        m_focusedShipId = 0;
        return;
    }
    // If another ship than the focused one is selected, the old card first loses its focus and
    // highlight.
    if (pUnit != m_focusedUnit || pShip->GetShipId() != m_focusedShipId) ClearFocus();
    // EnableSelected highlights the card and plays the pointed sound. The ids are stored even when
    // no card shows the ship.
    if (CShipProfileItem* card = FindCard(pUnit, pShip->GetShipId())) card->EnableSelected();
    m_focusedUnit = pUnit;
    m_focusedShipId = pShip->GetShipId();
}

void CPlayerStatusScene::ClearFocus()
{
    // There is nothing to clear when the focused ship is gone; the ids are left as they are.
    if (m_focusedUnit == nullptr || !m_focusedUnit->HasShip(m_focusedShipId)) return;
    if (CShipProfileItem* card = FindCard(m_focusedUnit, m_focusedShipId)) {
        card->clearFocus();
        card->DisableSelected();
    }
}

void CPlayerStatusScene::SendPlayerData(CUnit* pPlayer)
{
    // A click on a name asks for that side's data, with no ship.
    if (pPlayer != nullptr) emit PlayerDataSent(pPlayer, nullptr);
}

void CPlayerStatusScene::SendShipData(const ShipProfile* pShipProfile)
{
    if (pShipProfile == nullptr) return;
    CUnit* unit = FindPlayer(pShipProfile->UnitId);
    if (unit == nullptr) return;
    // The ship is null when the unit no longer has it, and the signal goes out regardless.
    CShip* ship = unit->HasShip(pShipProfile->ShipId) ? unit->GetShip(pShipProfile->ShipId) : nullptr;
    emit PlayerDataSent(unit, ship);
}

void CPlayerStatusScene::FocusShipData(const CShipIcon* pShipIcon)
{
    if (pShipIcon == nullptr) {
        ClearFocus();
        return;
    }
    // A card's icon shows a ship type alone; the card knows the ship.
    for (auto& [unit, cards] : m_items) {
        for (auto& [shipId, card] : cards) {
            if (card->GetIcon() != pShipIcon) continue;
            // The icon's unit id is passed to GetPlayer to find the side.
            CUnit* player = GetPlayer(pShipIcon->GetUnitId());
            if (player == nullptr) return; // a card of a side no longer listed
            m_focusedUnit = player;
            m_focusedShipId = shipId;
            // Focusing a card calls Pointed, which emits ItemInfoHovered back to this slot; the
            // hasFocus check stops a second setFocus.
            if (!card->hasFocus()) card->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

template <class Ids> bool CPlayerStatusScene::FocusFirstEnabled(CUnit* pUnit, const Ids& ids)
{
    // A missing ship id ends the walk, while a missing or disabled card is skipped.
    for (std::uint32_t k : ids) {
        if (!pUnit->HasShip(k)) break;
        CShipProfileItem* card = FindCard(pUnit, k);
        if (card == nullptr || !card->isEnabled()) continue;
        m_focusedUnit = pUnit;
        m_focusedShipId = k;
        card->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void CPlayerStatusScene::FocusPreviousShip()
{
    ClearFocus();
    CUnit* unit = m_focusedUnit;
    // Tries the ids below the focused one, going down: from ship 4 it tries 3, 2 and then 1. From
    // ship 1, or with no earlier ship, it falls back to the first ship.
    if (!m_items.empty() && unit != nullptr && m_focusedShipId > 1 && unit->HasShip(m_focusedShipId - 1)) {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t k = m_focusedShipId - 1; k >= 1; --k) ids.push_back(k);
        if (FocusFirstEnabled(unit, ids)) return;
    }
    FocusFirstShip();
}

void CPlayerStatusScene::FocusNextShip()
{
    ClearFocus();
    CUnit* unit = m_focusedUnit;
    // Tries the ids above the focused one for as long as the unit has them: from ship 2 of five it
    // tries 3, 4 and 5. Past the last ship, it falls back to the first enabled ship.
    if (!m_items.empty() && unit != nullptr && unit->HasShip(m_focusedShipId + 1)) {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t k = m_focusedShipId + 1; unit->HasShip(k); ++k) ids.push_back(k);
        if (FocusFirstEnabled(unit, ids)) return;
    }
    FocusFirstShip();
}

void CPlayerStatusScene::FocusFirstShip()
{
    if (m_items.empty()) {
        ClearFocus();
        return;
    }
    // A player starts in the own unit and a watcher in the focused unit; with neither, the first
    // listed player is used.
    CUnit* unit = !IsWatching() ? GetMyUnit() : m_focusedUnit;
    if (unit == nullptr) unit = GetPlayer(0);
    if (unit != nullptr) {
        std::vector<std::uint32_t> ids;
        // Ids are tried from 1 up to the first id the unit lacks.
        for (std::uint32_t k = 1; unit->HasShip(k); ++k) ids.push_back(k);
        if (FocusFirstEnabled(unit, ids)) return;
    }
    // With no enabled card, the focus ids are reset.
    m_focusedUnit = nullptr;
    m_focusedShipId = 0;
}

void CPlayerStatusScene::FocusPlayer(std::uint32_t index)
{
    const int count = GetPlayerList() != nullptr ? GetPlayerList()->size() : 0;
    // An index past the end of the list, a watching unit or a unit without cards leaves the
    // focused unit unchanged.
    if (index < static_cast<std::uint32_t>(count)) {
        CUnit* unit = GetPlayer(index);
        if (unit != nullptr && unit->GetUnitType() != Watching && FindCards(unit) != nullptr)
            m_focusedUnit = unit;
    }
    // Stepping the id back by one makes FocusNextShip try the same ship id first in the new side.
    // From ship 3 it tries 3, 4 and on; from 0 it tries 1.
    if (m_focusedShipId > 0) --m_focusedShipId;
    FocusNextShip();
}

void CPlayerStatusScene::Highlight()
{
    // Only the focused unit's cards are touched: the focused card is highlighted and the others
    // are cleared.
    if (m_focusedUnit == nullptr || !m_focusedUnit->HasShip(m_focusedShipId)) return;
    const CardTable* cards = FindCards(m_focusedUnit);
    if (cards == nullptr) return;
    for (const auto& [shipId, card] : *cards) {
        if (shipId == m_focusedShipId)
            card->EnableSelected();
        else
            card->DisableSelected();
    }
}

void CPlayerStatusScene::focusInEvent(QFocusEvent* event)
{
    // Regaining the focus restores the highlight on the focused card.
    Highlight();
    CSideScene::focusInEvent(event);
}

void CPlayerStatusScene::keyPressEvent(QKeyEvent* event)
{
    const bool watching = IsWatching();
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
        // Escape and Backspace drop the focus but still reach the side scene.
        ClearFocus();
        CSideScene::keyPressEvent(event);
        return;
    case Qt::Key_Left:
        // A watcher moves between sides: the focused unit's id plus or minus one is used as the
        // player list index, or 0 if no unit is focused. A player walks through its own ships
        // instead.
        if (watching)
            FocusPlayer(m_focusedUnit != nullptr ? m_focusedUnit->GetId() - 1 : 0);
        else
            FocusPreviousShip();
        break;
    // Up and Down always walk through the ships of the focused unit.
    case Qt::Key_Up:
        FocusPreviousShip();
        break;
    case Qt::Key_Right:
        if (watching)
            FocusPlayer(m_focusedUnit != nullptr ? m_focusedUnit->GetId() + 1 : 0);
        else
            FocusNextShip();
        break;
    case Qt::Key_Down:
        FocusNextShip();
        break;
    default:
        CSideScene::keyPressEvent(event);
        return;
    }
    // Handled arrow keys refresh the highlight and are also passed on to the side scene.
    Highlight();
    CSideScene::keyPressEvent(event);
}

} // namespace Marevane

#include "moc_PlayerStatusScene.cpp"
