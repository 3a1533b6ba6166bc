// Lady Carmilla Nox's head: pale face, black hair with a widow's peak,
// crimson eyes and lips, a pointed ear with a ruby drop. Drawn around the
// middle of the eye line, about 190 px wide at scale 1.
#pragma once

#include <QPainter>

namespace pictureart {

enum TQueenMood {
  qmPlain,  // a closed, knowing smile
  qmFangs,  // lips parted on her fangs, eyes lit red
  qmToast,  // eyes half shut over a pleased smile
};

// The hair behind the head and shoulders, drawn first.
void DrawQueenHairBack(QPainter& p);
// The face, features and the hair in front of it.
void DrawQueenFace(QPainter& p, TQueenMood mood);

}  // namespace pictureart
