// Things the characters hold or wear, drawn around a centre point.
#pragma once

#include <QColor>
#include <QPainter>

namespace pictureart {

// A playing card `height` pixels tall turned by `angle` degrees; suit 0..3
// as on the real cards (clubs, diamonds, hearts, spades) shows one pip, -1
// shows the back.
void PlayingCard(QPainter& p, QPointF centre, double angle, double height, int suit);

// A wolf's paw from above, toes towards -y before turning by `angle`.
void Paw(QPainter& p, QPointF centre, double size, double angle, const QColor& fur,
         const QColor& dark);

// A clenched fist seen from the front, knuckles up, about `size` wide.
void Fist(QPainter& p, QPointF centre, double size, double angle, const QColor& fur,
          const QColor& dark);

// A cup and saucer with steam rising, `size` about the cup's width.
void Teacup(QPainter& p, QPointF centre, double size, const QColor& china, const QColor& band);

// A golden goblet, `size` about its height, with a dark red drink in it.
void Goblet(QPainter& p, QPointF centre, double size, double angle);

// Round wire spectacles across the eyes at `spread` from the centre.
void Spectacles(QPainter& p, QPointF centre, double spread, double radius);

}  // namespace pictureart
