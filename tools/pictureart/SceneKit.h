// Pieces of the three outdoor scenes: the sky, the moon, rows of pines,
// mist, grass and the last glow of the dusk.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <initializer_list>
#include <utility>

#include "Paint.h"

namespace pictureart {

// The whole canvas filled top to bottom with `stops`, and `count` stars
// above `starsBelow` (a fraction of the height), fading towards it.
void Sky(QPainter& p, TStops stops, int count, double starsBelow, unsigned seed);

// A full moon, or a crescent when `phase` > 0 (the part in shadow).
void Moon(QPainter& p, QPointF centre, double radius, double phase, const QColor& sky);

// A pine silhouette standing on `base`, `height` tall, with ragged tiers.
QPainterPath Pine(QPointF base, double height, TRng& rng);

// A row of pines along the line y = `ground` from x0 to x1, heights between
// lo and hi, filled in one colour, the ground below them too.
void PineRow(QPainter& p, double x0, double x1, double ground, double lo, double hi,
             const QColor& color, unsigned seed);

// A soft horizontal band of mist.
void Mist(QPainter& p, double y, double height, const QColor& color, double opacity);

// Blades of grass along a path's upper edge: `count` tufts between x0 and x1
// standing on the curve `ground`(x).
void GrassTufts(QPainter& p, const QPainterPath& ground, double x0, double x1, int count,
                const QColor& color, double height, unsigned seed);

// The y of the top edge of `shape` at x (its highest point in that column).
double TopAt(const QPainterPath& shape, double x);

// Finishes a scene: vignette and frame; ends the painter.
void FinishScene(QPainter& p);

}  // namespace pictureart
