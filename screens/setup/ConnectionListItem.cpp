/*
 * A row of the connection list that shows a player's profile and, for a rival's rules, whether
 * they match the local game's. The constructors take a profile (rules are the game's own), an
 * entry message (rules are a member copy) or a unit (the profile only). Each text is a child of
 * the row, measured by TextArea into its rectangle. The Select button stays hidden and disabled
 * until a callback is set; a click runs the callback and disables the row again.
 * ArrangeConnectionRows lays rows out two to a line.
 */
#include "screens/setup/ConnectionListItem.h"

#include "gui/Style.h"
#include "gui/TextItems.h"
#include "gui/Widgets.h"
#include "model/GameEdit.h"
#include "model/Unit.h"
#include "model/texts/NameTables.h"
#include "model/texts/StatisticsTexts.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsSceneHoverEvent>
#include <QPen>
#include <QPointer>

#include <algorithm>
#include <exception>

namespace Marevane {

namespace {

constexpr int LineGap = 4;

} // namespace

CConnectionListItem::CConnectionListItem(CGameEdit* pGameEdit, const UnitProfile* pProfile)
    : m_gameEdit(pGameEdit)
{
    // With no profile the entry's default sender is shown.
    if (pProfile != nullptr) m_entry.Sender = *pProfile;
    m_profile = m_entry.Sender;
    // Pointing at the game's own info makes CreateItems treat the rules as not a rival's, so no
    // rule line is shown.
    m_rivalRules = pGameEdit != nullptr ? &pGameEdit->GetInfo() : nullptr;
    Init();
}

CConnectionListItem::CConnectionListItem(CGameEdit* pGameEdit, const EntryMessage& entry)
    : m_gameEdit(pGameEdit), m_entry(entry), m_profile(entry.Sender), m_rivalCopy(entry.Rules)
{
    m_rivalRules = &m_rivalCopy;
    Init();
}

CConnectionListItem::CConnectionListItem(CGameEdit* pGameEdit, const CUnit* pUnit) : m_gameEdit(pGameEdit)
{
    // Only the profile is taken from the unit, and only when one is given.
    if (pUnit != nullptr) m_profile = pUnit->GetProfile();
    Init();
}

void CConnectionListItem::Init()
{
    setAcceptHoverEvents(true);
    setPen(QPen(Qt::transparent));
    m_selectButton = new CPushButton(tr("Select"), Sound::SeNextStep);
    m_selectButton->setAutoDefault(true);
    // Stays disabled until a callback is set and SetSelectable enables it.
    m_selectButton->setEnabled(false);
    CreateItems();
    connect(m_selectButton, &QPushButton::clicked, this, &CConnectionListItem::Select);
}

CSimpleTextItem* CConnectionListItem::AddText(const QString& text)
{
    auto* item = new CSimpleTextItem(text, this);
    m_texts.push_back(item);
    return item;
}

void CConnectionListItem::CreateItems()
{
    // Rules count as a rival's when set and not the game's own info; the rule line also needs a
    // game to compare them with.
    const bool isOther =
        m_rivalRules != nullptr && (m_gameEdit == nullptr || m_rivalRules != &m_gameEdit->GetInfo());
    CSimpleTextItem* player = AddText(tr("Player: "));
    player->setPos(12, 4);
    AddText(GetProfileName(m_profile))->SetRightPosOf(player);

    CSimpleTextItem* host = AddText(tr("Host: "));
    host->SetBottomPosOf(player, LineGap);
    CSimpleTextItem* hostValue =
        AddText(CGUIHostTypeNames::GetInstance().Get(static_cast<HostType>(m_profile.OriginFlag)));
    hostValue->SetRightPosOf(host);
    CSimpleTextItem* command = AddText(tr("Command: "));
    command->SetRightPosOf(hostValue, 12);
    AddText(CGUICommandModeNames::GetInstance().Get(static_cast<UnitType>(m_profile.Type)))
        ->SetRightPosOf(command);

    CSimpleTextItem* address = AddText(tr("IP Address: "));
    address->SetBottomPosOf(host, LineGap);
    CSimpleTextItem* addressValue = AddText(QString::fromStdString(m_profile.Address));
    addressValue->SetRightPosOf(address);
    CSimpleTextItem* port = AddText(tr("Port: "));
    port->SetRightPosOf(addressValue, 12);
    // Port 0 is shown as the default.
    AddText(m_profile.Port == 0 ? tr("Default") : QString::number(m_profile.Port))->SetRightPosOf(port);

    if (isOther && m_gameEdit != nullptr) {
        CSimpleTextItem* rule = AddText(tr("Rule Condition: "));
        rule->SetBottomPosOf(address, LineGap);
        AddText(m_gameEdit->IsSameRule(*m_rivalRules) ? tr("Match") : tr("Mismatch"))->SetRightPosOf(rule);
    }

    // The button is made one and a half times its hinted width.
    m_selectButton->setMinimumWidth(m_selectButton->sizeHint().width() * 3 / 2);
    m_selectItem = new QGraphicsProxyWidget(this);
    m_selectItem->setWidget(m_selectButton);
    // Hidden, so the row's rectangle covers the texts alone.
    m_selectItem->setVisible(false);
    setRect(TextArea());
}

QRectF CConnectionListItem::TextArea() const
{
    // The texts hang from one another, so they are measured in the row's own
    // coordinates.
    QRectF bounds;
    for (const CSimpleTextItem* text : m_texts) bounds |= text->mapRectToItem(this, text->boundingRect());
    // Starts at the row's origin, so the 12-pixel left inset counts, with 11 pixels added right
    // and 4 below.
    return QRectF(0, 0, bounds.right() + 11, bounds.bottom() + 4);
}

bool CConnectionListItem::IsSelectable() const
{
    return m_selectButton->isEnabled();
}

void CConnectionListItem::SetCode(MessageCode code)
{
    m_entry.Code = code;
}

void CConnectionListItem::SetCode(MessageCode code, MessageCode detail)
{
    m_entry.Code = code;
    m_entry.SecondCode = detail;
}

void CConnectionListItem::SetSelectable(bool isSelectable)
{
    // Without a callback the row cannot be enabled, and its texts are greyed.
    const bool enabled = isSelectable && static_cast<bool>(m_callback);
    m_selectButton->setEnabled(enabled);
    for (CSimpleTextItem* text : m_texts) text->setBrush(enabled ? TextColor : DisabledTextColor);
}

void CConnectionListItem::SetCallbackOnSelecting(std::function<void()> callback)
{
    m_callback = std::move(callback);
    const bool shown = static_cast<bool>(m_callback);
    // The geometry changes only when the button's visibility flips. For example, texts of 300×60
    // and a 90×30 button give 300×94 (60+30+4), the button placed at (198, 60).
    if (shown != m_selectItem->isVisible()) {
        prepareGeometryChange();
        m_selectItem->setVisible(shown);
        QRectF area = TextArea();
        if (shown) {
            const QSizeF button = m_selectItem->size();
            area.setHeight(area.height() + button.height() + LineGap);
            area.setWidth(std::max(area.width(), button.width() + 24));
            m_selectItem->setPos(area.right() - 12 - button.width(),
                                 area.bottom() - LineGap - button.height());
        }
        setRect(area);
    }
    // Setting a callback enables the row; clearing it disables the row.
    SetSelectable(shown);
}

void CConnectionListItem::Select()
{
    if (!m_selectButton->isEnabled() || !m_callback) return;
    // The callback may remove this row; nothing of it is touched afterwards
    // unless it is still there.
    QPointer<CConnectionListItem> self(this);
    // The copy keeps the running function alive if the callback replaces m_callback or deletes
    // this row.
    const std::function<void()> callback = m_callback;
    try {
        callback();
    } catch (const std::exception& error) {
        qWarning("A row could not be selected: %s", error.what());
    }
    // One click per enabling; the caller must enable the row again.
    if (self) SetSelectable(false);
}

void CConnectionListItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    // Only a selectable row lights up and reports its rules; leaving always clears both.
    if (m_selectButton->isEnabled()) {
        setBrush(HighlightColor);
        emit Hovered(m_rivalRules);
    }
    QGraphicsRectItem::hoverEnterEvent(event);
}

void CConnectionListItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    setBrush(Qt::transparent);
    emit Hovered(nullptr);
    QGraphicsRectItem::hoverLeaveEvent(event);
}

void ArrangeConnectionRows(const std::vector<CConnectionListItem*>& rows, QPointF origin, qreal columnGap,
                           qreal lineGap)
{
    qreal top = origin.y();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CConnectionListItem* row = rows[i];
        // An odd-indexed row sits to the right of the one before, at the same height, columnGap
        // beyond its width.
        if (i % 2 == 1) {
            const CConnectionListItem* left = rows[i - 1];
            row->setPos(left->x() + left->rect().width() + columnGap, left->y());
            continue;
        }
        if (i > 0) {
            // Below the taller of the two rows of the line before.
            const CConnectionListItem* first = rows[i - 2];
            const CConnectionListItem* previous = rows[i - 1];
            top = std::max(first->y() + first->rect().height(), previous->y() + previous->rect().height()) +
                  lineGap;
        }
        row->setPos(origin.x(), top);
    }
}

} // namespace Marevane

#include "moc_ConnectionListItem.cpp"
