// The eight portraits, each 596 x 878.
#pragma once

#include <QImage>

namespace pictureart {

QImage RenderQueen();
QImage RenderQueenFangs();
QImage RenderQueenCup();
QImage RenderGrim();
QImage RenderPip();
QImage RenderJune();
QImage RenderBarnaby();
QImage RenderHesper();

}  // namespace pictureart
