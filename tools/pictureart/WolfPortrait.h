// The parts the five wolf portraits share: shoulders, neck and head placed
// on the canvas, cards in a fan, and the finish every portrait gets.
#pragma once

#include <QPainter>
#include <QPainterPath>
#include <initializer_list>

#include "PictureArt.h"
#include "WolfHead.h"

namespace pictureart {

constexpr double kMidX = kPortraitWidth / 2.0;

// Shoulders and chest from the neck at `neckY` down past the bottom edge,
// `half` wide on each side of the middle; `slope` is how far they fall.
QPainterPath Shoulders(double neckY, double half, double slope);

// Fills a garment or body with a top-to-bottom gradient and rounds it.
void ShadeBody(QPainter& p, const QPainterPath& body, const QColor& top, const QColor& bottom);

// The neck below a head at `at`, drawn before whatever is worn round it.
void Neck(QPainter& p, const TWolfLook& look, QPointF at, double scale, double length);

// The head at `at`, turned by `tilt` degrees, with its shadow below.
void Head(QPainter& p, const TWolfLook& look, QPointF at, double scale, double tilt, unsigned seed);

// Cards fanned from a point where the paws hold them; suits as PlayingCard.
void CardFan(QPainter& p, QPointF at, double height, double spread,
             std::initializer_list<int> suits, double tilt);

// Vignette and frame; ends the painter.
void FinishPortrait(QPainter& p);

}  // namespace pictureart
