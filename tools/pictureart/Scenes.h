// The three scenes of the opening, each 800 x 600.
#pragma once

#include <QImage>

namespace pictureart {

QImage RenderForest();
QImage RenderDen();
QImage RenderCabin();

}  // namespace pictureart
