/*
 * Fetches one character's picture from the shared bitmap-character pool, keyed by a one-character
 * wide string, and rounds an item's position to the nearest whole pixel.
 */
#include "screens/battle/map/ItemPixels.h"

#include "gui/ResourcePools.h"

#include <QGraphicsItem>

#include <string>

namespace Marevane {

QPixmap CharacterPixmap(QChar c)
{
    return CBitmapCharacterResourcePool::GetInstance().Get(
        std::wstring(1, static_cast<wchar_t>(c.unicode())));
}

QPointF WholePos(const QGraphicsItem* item)
{
    return QPointF(item->pos().toPoint());
}

} // namespace Marevane
