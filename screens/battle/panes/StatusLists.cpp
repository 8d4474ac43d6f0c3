/*
 * Fills two list collections with rows of labels and values on the CListCollection layout, with an
 * optional head item. Each Set method clears first, adds the head if there is one, then appends
 * labels to m_labels and values to m_values in matching order, and ends by calling
 * AdjustToOffsetItem with the head or null. CStatsListCollection also holds layout options (row
 * spacing, one-line rows and text shrink), which the base layout reads through the RowSpacing and
 * LabelWidth overrides. GetOneLineWidth reports how wide the list must be so that no row wraps.
 */
#include "screens/battle/panes/StatusLists.h"

#include "gui/Fonts.h"
#include "gui/ResourcePools.h"
#include "gui/Style.h"
#include "gui/TextItems.h"
#include "model/Panel.h"
#include "model/Score.h"
#include "model/Ship.h"
#include "model/Unit.h"
#include "model/texts/NameTables.h"
#include "model/texts/StatisticsTexts.h"
#include "screens/battle/panes/ShipProfileItems.h"

#include <QGraphicsPixmapItem>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Marevane {

namespace {

// Indices passed to GetStatistics: 1 selects the all-play record and 0 this battle's record.
constexpr int AllPlayRecord = 1;
constexpr int BattleRecord = 0;

// The down-pointing triangle that opens a title.
const QChar TitleMark(0x25BC);

// Pixel-sized fonts lose the given pixels; point-sized fonts lose pixels times 0.75 points.
// Neither goes below 1. For example, a 12-point font shrunk by 4 pixels becomes 9 points, and zero
// or negative pixels leave the font unchanged.
QFont Shrunk(QFont font, int pixels)
{
    if (pixels <= 0) return font;
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, font.pixelSize() - pixels));
    else
        font.setPointSizeF(std::max(1.0, font.pointSizeF() - pixels * 0.75));
    return font;
}

// The width of a row's item with its text on one line.
int OneLineWidth(const QGraphicsItem* item)
{
    // Items that are not text report their whole-pixel size. Text is measured on a cloned document
    // with wrapping turned off, so the item's own text width is left untouched.
    const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
    if (text == nullptr) return WholePixelSize(item).width();
    const std::unique_ptr<QTextDocument> line(text->document()->clone());
    line->setTextWidth(-1);
    // The width is rounded up so that a fractional width still fits on one line.
    return static_cast<int>(std::ceil(line->size().width()));
}

} // namespace

// --- CShipStatusCollection --------------------------------------------------------

CShipStatusCollection::CShipStatusCollection(const QRectF& rect, QGraphicsItem* parent)
    : CListCollection(rect, parent)
{
}

void CShipStatusCollection::Clear()
{
    CListCollection::Clear();
    // Forgotten along with the rows, so AdjustPosition never lays out from a head that is gone.
    m_head = nullptr;
}

void CShipStatusCollection::AdjustPosition(QSize size)
{
    CListCollection::AdjustPosition(size, m_head);
}

void CShipStatusCollection::SetShip(const CShip* pShip)
{
    Clear();
    // A null ship leaves the list empty.
    if (pShip == nullptr) return;
    const ShipProfile& profile = pShip->GetProfile();
    m_head = new CShipProfileItem(&profile, LeftMargin(), 0, this);
    // The card is for display only: it takes no hover, no clicks and no focus.
    m_head->setAcceptHoverEvents(false);
    m_head->setAcceptedMouseButtons(Qt::NoButton);
    m_head->setFlag(QGraphicsItem::ItemIsFocusable, false);

    // Current status.
    m_labels << CreateTextItem(tr("Current Status: "), this);
    m_values << CreateTextItem(
        CGUIShipStatusNames::GetInstance().GetStatusText(profile.Status, profile.Condition), this);

    // Current panel: coordinates, picture, name.
    m_labels << CreateTextItem(tr("Current Panel: "), this);
    // The panel's coordinates, picture and name share one box, so together they fill a single
    // value slot beside the label.
    auto* panelBox = new QGraphicsRectItem(this);
    panelBox->setPen(Qt::NoPen);
    if (const CPanel* panel = pShip->GetCurrentPanel()) {
        auto* coordinate = CreateTextItem(QString::fromStdWString(panel->GetCoordinateText()), panelBox);
        const QPixmap picture = CPanelResourcePool::GetInstance().Get(panel->GetType());
        auto* name = CreateTextItem(CGUIPanelNames::GetInstance().Get(panel->GetType()), panelBox);
        // The gaps are a quarter of the picture width. For example, with a 32-pixel picture and a
        // 50-pixel coordinate, the picture goes at x 58, y 8, and the name at x 58 + 32 + 8 = 98.
        const qreal quarterWidth = picture.width() / 4.0;
        auto* pictureItem = new QGraphicsPixmapItem(picture, panelBox);
        const qreal coordinateWidth = coordinate->boundingRect().width();
        pictureItem->setPos(coordinateWidth + quarterWidth, picture.height() / 4.0);
        name->setPos(pictureItem->x() + picture.width() + quarterWidth, 0);
        coordinate->setPos(0, 0);
        // The box reaches the end of the name and the lower of the name's bottom and the picture's
        // bottom.
        panelBox->setRect(0, 0, name->x() + name->boundingRect().width(),
                          std::max(name->boundingRect().height(), pictureItem->y() + picture.height()));
    } else {
        // A ship with no current panel shows a dash.
        auto* none = CreateTextItem(QStringLiteral("-"), panelBox);
        panelBox->setRect(none->boundingRect());
    }
    m_values << panelBox;

    // Abilities.
    const ShipConfigSet& config = profile.Config;
    QStringList abilities;
    // Abilities are listed in this fixed order, and only those the ship's configuration allows.
    if (config.CanStealth) abilities << CGUIShipStatusNames::GetInstance().Get(ShipStatusStealth);
    if (config.CanFireTorpedo) abilities << CGUICommandNames::GetInstance().Get(CommandTorpedo);
    if (config.CanLayMine) abilities << CGUICommandNames::GetInstance().Get(CommandMine);
    if (config.CanRefuel) abilities << CGUICommandNames::GetInstance().Get(CommandRefuel);
    m_labels << CreateTextItem(tr("Ship Ability: "), this);
    CTextItem* abilityText =
        CreateTextItem(abilities.isEmpty() ? tr("none") : abilities.join(QStringLiteral(", ")), this);
    // "none" is drawn in the disabled colour.
    if (abilities.isEmpty()) abilityText->setDefaultTextColor(DisabledTextColor);
    m_values << abilityText;

    AdjustToOffsetItem(m_head);
}

// --- CStatsListCollection ---------------------------------------------------------

CStatsListCollection::CStatsListCollection(const QRectF& rect, QGraphicsItem* parent)
    : CListCollection(rect, parent)
{
}

void CStatsListCollection::Clear()
{
    CListCollection::Clear();
    m_head = nullptr;
    // The emphasis is reset, so the next fill does not emphasise its last row unless it asks to.
    m_isLastEmphasised = false;
}

void CStatsListCollection::AdjustPosition(QSize size)
{
    CListCollection::AdjustPosition(size, m_head);
}

int CStatsListCollection::LabelWidth(int row, int labelColumn) const
{
    // With one-line rows off, or for a row that has no value, the base column width is kept.
    if (!m_isOneLine || row >= m_values.size()) return labelColumn;
    // The label gets the room its own value leaves: for example, 300 - 2*8 - 10 - 60 = 214. It
    // never gets less than the base column.
    const int room = static_cast<int>(rect().width()) - 2 * LeftMargin() - ColumnGap() -
                     WholePixelSize(m_values[row]).width();
    return std::max(labelColumn, room);
}

int CStatsListCollection::GetOneLineWidth() const
{
    int widest = 0;
    // Only rows that have both a label and a value are measured.
    const int rows = std::min(m_labels.size(), m_values.size());
    for (int row = 0; row < rows; ++row)
        widest = std::max(widest, OneLineWidth(m_labels[row]) + OneLineWidth(m_values[row]));
    // Example: a widest pair of 150 + 60, with 8-pixel margins and a 10-pixel gap, needs 236.
    return widest + 2 * LeftMargin() + ColumnGap();
}

void CStatsListCollection::SetTextShrink(int pixels)
{
    m_textShrink = pixels;
    // The fonts are applied at once; the new sizes take effect at the next layout.
    ApplyRowFonts();
}

void CStatsListCollection::ApplyRowFonts()
{
    const QFont text = Shrunk(TextFont(), m_textShrink);
    const QFont emphasis = Shrunk(NameTextFont(), m_textShrink);
    for (QList<QGraphicsItem*>* column : {&m_labels, &m_values}) {
        for (int row = 0; row < column->size(); ++row) {
            auto* item = dynamic_cast<QGraphicsTextItem*>(column->at(row));
            if (item == nullptr) continue;
            // The last row of each column gets the emphasis font only when the list asks for it.
            item->setFont(m_isLastEmphasised && row == column->size() - 1 ? emphasis : text);
            // A value stands on one line; a label takes its width from the layout.
            if (column == &m_values) item->setTextWidth(-1);
        }
    }
}

// Values are made before labels. Each value is right-aligned and has wrapping turned off; each
// label is sized to its text.
void CStatsListCollection::CreateRows(const QStringList& labels, const QStringList& values)
{
    for (const QString& value : values) {
        CTextItem* item = CreateTextItem(value, this);
        QTextOption option = item->document()->defaultTextOption();
        option.setAlignment(Qt::AlignRight);
        item->document()->setDefaultTextOption(option);
        item->setTextWidth(-1);
        m_values << item;
    }
    for (const QString& label : labels) {
        CTextItem* item = CreateTextItem(label, this);
        item->adjustSize();
        m_labels << item;
    }
}

void CStatsListCollection::SetUnitStatistics(const CUnit* pUnit, bool isAllPlay)
{
    Clear();
    if (pUnit == nullptr) return;
    const ActionStatistics& record = pUnit->GetStatistics(isAllPlay ? AllPlayRecord : BattleRecord);
    StatisticsTexts texts = GetStatisticsText(record);
    // For this battle's record, the last label and the last value are dropped together so the
    // columns stay paired.
    if (!isAllPlay && !texts.first.isEmpty()) {
        texts.first.removeLast();
        texts.second.removeLast();
    }
    CreateRows(texts.first, texts.second);
    // These lists have no head, so the rows start at the top.
    AdjustToOffsetItem(nullptr);
}

void CStatsListCollection::SetShipStatistics(const CShip* pShip)
{
    Clear();
    if (pShip == nullptr) return;
    const StatisticsTexts texts = GetStatisticsTextLists(pShip->GetProfile().Statistics);
    CreateRows(texts.first, texts.second);
    AdjustToOffsetItem(nullptr);
}

void CStatsListCollection::SetUnit(CUnit* pUnit, bool isAllPlay)
{
    Clear();
    if (pUnit == nullptr) return;
    // The title starts with the down-pointing mark and wraps within the list width, less the left
    // margin and 12 pixels.
    CTextItem* title =
        CreateTextItem(QString(TitleMark) + GetPlayerName(*pUnit) + tr("'s Battle Statistics"), this);
    title->setPos(LeftMargin(), 0);
    title->setTextWidth(rect().width() - LeftMargin() - 12);
    m_head = title;

    ActionStatistics& record = pUnit->GetStatistics(isAllPlay ? AllPlayRecord : BattleRecord);
    // The battle record's score is worked out and written back into the unit, which is why this
    // method takes a non-const unit.
    if (!isAllPlay) record.Score = CalculateScore(record);
    const StatisticsTexts texts = GetStatisticsText(record);
    CreateRows(texts.first, texts.second);
    // The score is emphasised.
    m_isLastEmphasised = true;
    // The flag has to be set before the fonts are applied, or the score row would keep the plain
    // font.
    ApplyRowFonts();
    AdjustToOffsetItem(m_head);
}

} // namespace Marevane

#include "moc_StatusLists.cpp"
