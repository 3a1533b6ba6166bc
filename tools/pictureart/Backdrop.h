// The room behind the portraits: the wolves sit inside the den's earthen
// walls by a warm lamp, the shopkeeper among her shelves.
#pragma once

#include <QColor>
#include <QPainter>

namespace pictureart {

// The den's inside: a dark earth wall with roots and planks, lit warm from
// the upper left; `tint` shifts the wall's colour per wolf.
void DenWall(QPainter& p, const QColor& tint, unsigned seed);

// The shopkeeper's shelves of jars and bottles, a candle burning on one.
void ShopShelves(QPainter& p);

// Her counter across the bottom of a portrait, with a bell on it.
void ShopCounter(QPainter& p);

// The card table's edge across the bottom of a portrait, its top at `top`.
void TableEdge(QPainter& p, double top);

}  // namespace pictureart
