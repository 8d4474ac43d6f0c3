// Lists of numbers about ships and sides: a ship's card followed by its
// status, panel and abilities; and rows of battle statistics for a side or
// a ship (status detail and battle result screens).
#pragma once

#include "gui/Collections.h"

#include <QStringList>

namespace Marevane {

class CShip;
class CShipProfileItem;
class CUnit;

class CShipStatusCollection : public CListCollection {
    Q_OBJECT
  public:
    explicit CShipStatusCollection(const QRectF& rect, QGraphicsItem* parent = nullptr);

    CShipProfileItem* GetHeadItem() const { return m_head; }
    // The card of the ship, then its status, panel and abilities below it.
    void SetShip(const CShip* pShip);

  public slots:
    void Clear() override;
    void AdjustPosition(QSize size) override;

  public:
    using CListCollection::AdjustPosition;

  private:
    CShipProfileItem* m_head = nullptr;
};

class CStatsListCollection : public CListCollection {
    Q_OBJECT
  public:
    explicit CStatsListCollection(const QRectF& rect, QGraphicsItem* parent = nullptr);

    QGraphicsItem* GetHeadItem() const { return m_head; }
    // A side's statistics of this battle (without the score) or of all plays.
    void SetUnitStatistics(const CUnit* pUnit, bool isAllPlay);
    void SetShipStatistics(const CShip* pShip);
    // The result screen's list: a title, the rows, the score emphasised.
    // The battle's record gets its score first.
    void SetUnit(CUnit* pUnit, bool isAllPlay);
    void CreateRows(const QStringList& labels, const QStringList& values);
    // Rows drawn closer than the font's line boxes (a negative spacing)
    // let a screen with little height show them all; taken by the next fill.
    void SetRowSpacing(int spacing) { m_rowSpacing = spacing; }
    int RowSpacing() const override { return m_rowSpacing; }
    // Rows that keep one line each: a label takes the room its own row's
    // value leaves (with the margins and the gap), not what the widest
    // value of the list leaves; taken by the next layout.
    void SetOneLineRows(bool isOneLine) { m_isOneLine = isOneLine; }
    int LabelWidth(int row, int labelColumn) const override;
    // The narrowest width that shows every row on one line at the rows'
    // present text size.
    int GetOneLineWidth() const;
    // The rows' text (the emphasised last row too) this many pixels smaller
    // than the shared fonts; taken by the next layout.
    void SetTextShrink(int pixels);

  public slots:
    void Clear() override;
    void AdjustPosition(QSize size) override;

  public:
    using CListCollection::AdjustPosition;

  private:
    void ApplyRowFonts();

    QGraphicsItem* m_head = nullptr;
    int m_rowSpacing = 0;
    bool m_isOneLine = false;
    bool m_isLastEmphasised = false;
    int m_textShrink = 0;
};

} // namespace Marevane
