// What every picture shares: the canvas, the gold frame in the game's
// panel style, and the darkening towards the edges that sets it on the
// dark screen.
#pragma once

#include <QImage>
#include <QPainter>

namespace pictureart {

// An opaque canvas of the given size filled with the night colour.
QImage NewCanvas(int width, int height);

// Darkens the corners of the whole canvas.
void Vignette(QPainter& p, double strength);

// The gold rule with rounded corners, inset from the edge, and the night
// colour outside it.
void Frame(QPainter& p);

}  // namespace pictureart
