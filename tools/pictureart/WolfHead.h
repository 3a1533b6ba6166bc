// One wolf's head seen from the front, drawn around the point between the
// eyes; a table of these looks gives the five members of the family.
#pragma once

#include <QColor>
#include <QPainter>

namespace pictureart {

enum TMouth {
  mhSmile,  // closed, corners up
  mhPant,   // open, tongue out: eager
  mhSnarl,  // lips back over the fangs
  mhSmirk,  // closed, one corner up
};

struct TWolfLook {
  QColor fur;       // the coat
  QColor furDark;   // saddle, ear backs, shadows
  QColor furLight;  // muzzle, cheeks and brows
  QColor iris;
  double width = 1;       // skull width
  double earHeight = 1;   // ear length
  double earTilt = 0;     // degrees each ear leans outwards
  bool earFlop = false;   // the right ear's tip folds over (a pup's)
  bool earTorn = false;   // a notch out of the left ear
  bool earRing = false;   // a brass ring through the left ear
  double eyeScale = 1;    // eye size
  double eyeOpen = 1;     // how far the lids are open
  double eyeSlant = 8;    // degrees the outer corners rise
  bool eyeRound = false;  // a pup's round eyes instead of almonds
  double brow = 0;        // > 0 lowers the inner brows (a scowl), < 0 raises them
  double muzzle = 1;      // muzzle length
  double ruff = 1;        // length of the cheek tufts
  TMouth mouth = mhSmile;
  bool scar = false;  // over the left eye
  double age = 0;     // 0 young .. 1 old: greyer muzzle, lines under the eyes
};

// Draws the head with its origin between the eyes (about 300 px across at
// scale 1); the caller sets the transform.
void DrawWolfHead(QPainter& p, const TWolfLook& look, unsigned seed);

}  // namespace pictureart
