// Lady Carmilla Nox's hands, each with its sleeve: one lifted like a claw
// beside her face, or one raising a goblet to the guest.
#pragma once

#include <QPainter>

namespace pictureart {

void ClawHand(QPainter& p);
void RaisedCup(QPainter& p);

}  // namespace pictureart
