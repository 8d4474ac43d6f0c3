// The open list of a box shown in a scene (a combo box's popup) is an item
// of the box's own item. Items stacked above the box, its neighbours on a
// form, would be drawn over the list, and the box places its list by the
// screen, not by the view. Installed on the application, this keeps every
// such list above the items around it and inside what its view shows,
// while it is open.
#pragma once

#include <QObject>

#include <utility>
#include <vector>

class QGraphicsItem;
class QWidget;

namespace Marevane {

class COpenListKeeper : public QObject {
    Q_OBJECT
  public:
    explicit COpenListKeeper(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The list's item and its ancestors go above their siblings; their
    // stacking is given back when the list closes.
    void Raise(QWidget* list);
    void Lower(QWidget* list);
    // Moves the list into the visible part of its scene's first view.
    static void KeepInView(QWidget* list);

    // The items raised for the open lists, with their former stacking.
    std::vector<std::pair<QGraphicsItem*, qreal>> m_raised;
};

} // namespace Marevane
