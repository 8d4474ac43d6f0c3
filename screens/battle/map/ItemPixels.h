// Pixel helpers the map's items share: a character of the bitmap font and
// an item's position on whole pixels.
#pragma once

#include <QChar>
#include <QPixmap>
#include <QPointF>

class QGraphicsItem;

namespace Marevane {

// The bitmap font's picture of one character.
QPixmap CharacterPixmap(QChar c);
// The item's position rounded to whole pixels, where its sprites are drawn.
QPointF WholePos(const QGraphicsItem* item);

} // namespace Marevane
