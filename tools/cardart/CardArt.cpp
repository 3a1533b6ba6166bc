/*
 * Paints playing cards and a square icon with QPainter, and packs images into an ICO byte stream.
 * RenderCard splits the card number into suit and rank, then paints in layers: blank card, corner
 * indices, and either pips or a court figure, later layers covering earlier ones. Suits and ranks
 * are unit-sized paths that FillSuit and DrawRank scale into place, restoring the painter's state
 * afterwards. Lower halves come from turning or flipping the painter, so the layout must stay
 * symmetric about the card's centre. EncodeIco first turns each image into a bitmap entry, because
 * the directory before the entries needs their sizes.
 */
#include "CardArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <array>
#include <cmath>

namespace cardart {

namespace {

const QColor kRed(196, 22, 40);
const QColor kBlack(22, 22, 28);
const QColor kGold(222, 166, 38);
const QColor kGoldDark(150, 100, 20);
const QColor kSkin(244, 204, 166);
const QColor kInk(40, 30, 30);
const QColor kPaper(255, 255, 253);
const QColor kCream(255, 247, 226);
const QColor kEdge(140, 140, 140);

constexpr double kCornerRadius = 22;
// 232.5, the height that a half turn of the card leaves in place; the two court halves meet here.
constexpr double kCenterY = kCardHeight / 2.0;

QColor SuitColor(int suit) { return suit == 1 || suit == 2 ? kRed : kBlack; }

// Suit symbols in a box from -1 to 1 on both axes, point or stem downwards.
// A shape is a list of closed paths filled one after another.
using TShape = std::vector<QPainterPath>;

// Starts at the notch between the lobes and ends at the point at y = 1, as y grows downwards. The
// left curves repeat the right ones with x negated, so change both sides together.
QPainterPath Heart() {
  QPainterPath p;
  p.moveTo(0, -0.52);
  p.cubicTo(0.22, -1.02, 1.0, -1.0, 1.0, -0.36);
  p.cubicTo(1.0, 0.14, 0.44, 0.46, 0, 1.0);
  p.cubicTo(-0.44, 0.46, -1.0, 0.14, -1.0, -0.36);
  p.cubicTo(-1.0, -1.0, -0.22, -1.02, 0, -0.52);
  p.closeSubpath();
  return p;
}

QPainterPath Diamond() {
  QPainterPath p;
  p.moveTo(0, -1);
  // The control points lie inside the straight edges between the corners, which makes the sides
  // curve inwards.
  p.quadTo(0.34, -0.38, 0.78, 0);
  p.quadTo(0.34, 0.38, 0, 1);
  p.quadTo(-0.34, 0.38, -0.78, 0);
  p.quadTo(-0.34, -0.38, 0, -1);
  p.closeSubpath();
  return p;
}

// The narrow neck starts at `top` and spreads to a foot at y = 1. `top` must lie inside the body
// above it, or a gap shows: the spade's notch is at 0.46 and its stem starts at 0.3.
QPainterPath Stem(double top) {
  QPainterPath p;
  p.moveTo(0.07, top);
  p.quadTo(0.12, 0.84, 0.42, 1.0);
  p.lineTo(-0.42, 1.0);
  p.quadTo(-0.12, 0.84, -0.07, top);
  p.closeSubpath();
  return p;
}

TShape Spade() {
  QPainterPath p;
  p.moveTo(0, -1);
  p.cubicTo(0.42, -0.5, 1.0, -0.2, 1.0, 0.28);
  p.cubicTo(1.0, 0.74, 0.4, 0.82, 0.05, 0.46);
  p.lineTo(-0.05, 0.46);
  p.cubicTo(-0.4, 0.82, -1.0, 0.74, -1.0, 0.28);
  p.cubicTo(-1.0, -0.2, -0.42, -0.5, 0, -1);
  p.closeSubpath();
  // The stem overlaps the body, so it stays a separate path. Joined in one path, the overlap would
  // count as outside under QPainterPath's default odd-even fill and stay blank.
  return {p, Stem(0.3)};
}

TShape Club() {
  TShape s;
  const double r = 0.43;
  for (const QPointF c : {QPointF(0, -0.53), QPointF(-0.52, 0.1), QPointF(0.52, 0.1)}) {
    QPainterPath p;
    p.addEllipse(c, r, r);
    s.push_back(p);
  }
  // The three leaves leave a hole between them; this circle covers it and gives the stem something
  // to start in.
  QPainterPath middle;
  middle.addEllipse(QPointF(0, 0), 0.28, 0.28);
  s.push_back(middle);
  s.push_back(Stem(0.1));
  return s;
}

TShape SuitShape(int suit) {
  switch (suit) {
    case 0:
      return Club();
    case 1:
      return {Diamond()};
    case 2:
      return {Heart()};
    default:
      return Spade();
  }
}

// Fills a suit symbol of half-height `size` centred at `c`, upside down when
// `flip` (pips in the lower half of a card face the other way).
void FillSuit(QPainter& p, int suit, QPointF c, double size, bool flip, const QColor& color) {
  p.save();
  p.translate(c);
  // A negative y scale mirrors the symbol rather than turning it, which looks the same because
  // each suit is symmetric left to right. Scaling after the move keeps `c` as the centre.
  p.scale(size, flip ? -size : size);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  for (const QPainterPath& path : SuitShape(suit)) p.drawPath(path);
  p.restore();
}

// Rank glyphs as strokes in a box one unit high, x from 0 to the glyph width.
struct TGlyph {
  QPainterPath path;
  double width;
};

// The paths are centre lines to be stroked, not outlines to be filled. The width returned with
// them is what DrawRank centres by, so a glyph wider than 0.62 must set `w` itself. Any rank not
// listed draws as a king.
TGlyph RankGlyph(int rank) {
  QPainterPath p;
  double w = 0.62;
  switch (rank) {
    case 0:  // A
      p.moveTo(0, 1);
      p.lineTo(0.31, 0);
      p.lineTo(0.62, 1);
      p.moveTo(0.12, 0.64);
      p.lineTo(0.5, 0.64);
      break;
    case 1:  // 2
      p.moveTo(0.03, 0.24);
      p.cubicTo(0.06, -0.04, 0.56, -0.06, 0.57, 0.25);
      p.cubicTo(0.58, 0.48, 0.28, 0.62, 0.03, 1.0);
      p.lineTo(0.6, 1.0);
      break;
    case 2:  // 3
      p.moveTo(0.04, 0.13);
      p.cubicTo(0.2, -0.06, 0.57, -0.01, 0.55, 0.24);
      p.cubicTo(0.53, 0.44, 0.36, 0.46, 0.22, 0.46);
      p.cubicTo(0.46, 0.46, 0.6, 0.56, 0.58, 0.74);
      p.cubicTo(0.56, 1.04, 0.14, 1.04, 0.02, 0.85);
      break;
    case 3:  // 4
      p.moveTo(0.46, 1.0);
      p.lineTo(0.46, 0.0);
      p.lineTo(0.0, 0.7);
      p.lineTo(0.62, 0.7);
      break;
    case 4:  // 5
      p.moveTo(0.55, 0.0);
      p.lineTo(0.1, 0.0);
      p.lineTo(0.06, 0.45);
      p.cubicTo(0.25, 0.33, 0.6, 0.36, 0.58, 0.68);
      p.cubicTo(0.57, 1.03, 0.15, 1.04, 0.02, 0.86);
      break;
    case 5:  // 6
      p.moveTo(0.52, 0.06);
      // Ends at the left edge of the bowl added next, whose box starts at x = 0.04, so the two
      // strokes join.
      p.cubicTo(0.28, -0.07, 0.03, 0.12, 0.04, 0.66);
      p.addEllipse(QRectF(0.04, 0.4, 0.54, 0.6));
      break;
    case 6:  // 7
      p.moveTo(0.02, 0.0);
      p.lineTo(0.6, 0.0);
      p.quadTo(0.3, 0.42, 0.24, 1.0);
      break;
    case 7:  // 8
      p.addEllipse(QRectF(0.08, 0.0, 0.46, 0.46));
      p.addEllipse(QRectF(0.03, 0.46, 0.56, 0.54));
      break;
    case 8:  // 9
      p.addEllipse(QRectF(0.04, 0.0, 0.54, 0.6));
      p.moveTo(0.58, 0.34);
      p.cubicTo(0.59, 0.88, 0.34, 1.07, 0.1, 0.94);
      break;
    case 9:  // 10
      p.moveTo(0.0, 0.16);
      p.lineTo(0.14, 0.0);
      p.lineTo(0.14, 1.0);
      p.addEllipse(QRectF(0.32, 0.0, 0.4, 1.0));
      // The right edge of the zero: 0.32 + 0.4.
      w = 0.72;
      break;
    case 10:  // J
      p.moveTo(0.16, 0.0);
      p.lineTo(0.58, 0.0);
      p.moveTo(0.46, 0.0);
      p.lineTo(0.46, 0.7);
      p.cubicTo(0.46, 1.06, 0.04, 1.06, 0.02, 0.74);
      break;
    case 11:  // Q
      p.addEllipse(QRectF(0.0, 0.0, 0.64, 1.0));
      p.moveTo(0.36, 0.7);
      p.lineTo(0.66, 1.04);
      w = 0.64;
      break;
    default:  // K
      p.moveTo(0.05, 0.0);
      p.lineTo(0.05, 1.0);
      p.moveTo(0.6, 0.0);
      p.lineTo(0.05, 0.6);
      p.moveTo(0.24, 0.4);
      p.lineTo(0.62, 1.0);
      break;
  }
  return {p, w};
}

// Draws a rank glyph `height` pixels high, centred on x = cx, top at `top`.
void DrawRank(QPainter& p, int rank, double cx, double top, double height, const QColor& color) {
  const TGlyph g = RankGlyph(rank);
  const double stroke = 0.16;
  p.save();
  // Moves to the glyph's left edge. For the ten at height 58 and cx = 36, that is 36 - 0.72 * 58 /
  // 2 = 15.12.
  p.translate(cx - g.width * height / 2, top);
  p.scale(height, height);
  // The pen width is in glyph units and grows with the scale: 0.16 is about 9.3 pixels at height
  // 58. Half of it falls outside the glyph's box, so leave that margin around `top` and the sides.
  p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(g.path);
  p.restore();
}

void DrawCardBase(QPainter& p) {
  QPainterPath body;
  // The inset of 1 keeps nearly all of the outline's outer half, 1.25 pixels, within the image.
  // Outside the rounded corners the image stays transparent.
  body.addRoundedRect(QRectF(1, 1, kCardWidth - 2, kCardHeight - 2), kCornerRadius, kCornerRadius);
  p.setPen(QPen(kEdge, 2.5));
  p.setBrush(kPaper);
  p.drawPath(body);
}

// Rank and small suit in the top-left corner; the card turned round gives
// the bottom-right one.
void DrawIndex(QPainter& p, int suit, int rank) {
  const QColor color = SuitColor(suit);
  for (int turn = 0; turn < 2; ++turn) {
    p.save();
    if (turn) {
      // Moving to the far corner and then turning by 180 degrees maps (x, y) to (width - x, height
      // - y), so the suit at (36, 114) lands at (292, 351).
      p.translate(kCardWidth, kCardHeight);
      p.rotate(180);
    }
    DrawRank(p, rank, 36, 18, 58, color);
    FillSuit(p, suit, QPointF(36, 114), 19, false, color);
    p.restore();
  }
}

// Pip positions in a grid of three columns and rows given as fractions of
// the pip area; the classic layouts of the ace to the ten.
struct TPip {
  int col;     // 0 left, 1 centre, 2 right
  double row;  // 0 top .. 1 bottom
};

const std::vector<TPip>& PipLayout(int rank) {
  static const std::array<std::vector<TPip>, 10> kLayouts = {{
      {{1, 0.5}},
      {{1, 0}, {1, 1}},
      {{1, 0}, {1, 0.5}, {1, 1}},
      {{0, 0}, {2, 0}, {0, 1}, {2, 1}},
      {{0, 0}, {2, 0}, {1, 0.5}, {0, 1}, {2, 1}},
      {{0, 0}, {2, 0}, {0, 0.5}, {2, 0.5}, {0, 1}, {2, 1}},
      {{0, 0}, {2, 0}, {1, 0.25}, {0, 0.5}, {2, 0.5}, {0, 1}, {2, 1}},
      {{0, 0}, {2, 0}, {1, 0.25}, {0, 0.5}, {2, 0.5}, {1, 0.75}, {0, 1}, {2, 1}},
      {{0, 0},
       {2, 0},
       {0, 1.0 / 3},
       {2, 1.0 / 3},
       {1, 0.5},
       {0, 2.0 / 3},
       {2, 2.0 / 3},
       {0, 1},
       {2, 1}},
      {{0, 0},
       {2, 0},
       {1, 1.0 / 6},
       {0, 1.0 / 3},
       {2, 1.0 / 3},
       {0, 2.0 / 3},
       {2, 2.0 / 3},
       {1, 5.0 / 6},
       {0, 1},
       {2, 1}},
  }};
  // `rank` must be 0 to 9; RenderCard sends higher ranks to DrawCourt. The table is static, so the
  // reference stays valid after the call.
  return kLayouts[rank];
}

void DrawPips(QPainter& p, int suit, int rank) {
  const QColor color = SuitColor(suit);
  if (rank == 0) {
    // Sizes are half-heights: the ace of spades stands 156 pixels tall, the other aces 124.
    const double size = suit == 3 ? 78 : 62;
    FillSuit(p, suit, QPointF(kCardWidth / 2.0, kCenterY), size, false, color);
    return;
  }
  constexpr double kCols[] = {104, 164, 224};
  // Top and bottom lie equally far from kCenterY, so the layouts stay balanced under a half turn.
  constexpr double kTop = 90, kBottom = 375;
  for (const TPip& pip : PipLayout(rank)) {
    const double y = kTop + (kBottom - kTop) * pip.row;
    // A pip in row 0.5 lands at 90 + 285 * 0.5 = 232.5, the centre itself, and stays upright; the
    // extra pixel keeps rounding from flipping it. Row 2/3 gives 280 and is flipped.
    FillSuit(p, suit, QPointF(kCols[pip.col], y), 27, y > kCenterY + 1, color);
  }
}

// Court cards: a framed panel with a stylised half-length figure, mirrored
// top to bottom like a double-ended card, with the letter and suit in it.
struct TCourt {
  // Also fills the jack's cap, with robeDark for the cap's band.
  QColor robe;
  QColor robeDark;
  // Fills the queen's hair and the king's beard; a darker shade of it draws his moustache.
  QColor hair;
};

const TCourt& CourtStyle(int rank) {
  static const TCourt kJack{QColor(32, 110, 92), QColor(18, 70, 58), QColor(150, 90, 40)};
  static const TCourt kQueen{QColor(40, 78, 160), QColor(24, 46, 104), QColor(110, 60, 30)};
  static const TCourt kKing{QColor(178, 34, 52), QColor(110, 18, 30), QColor(120, 120, 126)};
  return rank == 10 ? kJack : rank == 11 ? kQueen : kKing;
}

// Left and right add up to the card width, 68 + 260 = 328, so the panel turned by 180 degrees
// falls on itself and kFigX is the card's centre line. Keep that sum when moving an edge.
constexpr double kPanelL = 68, kPanelR = 260, kPanelT = 58;
constexpr double kFigX = (kPanelL + kPanelR) / 2;

void DrawRobe(QPainter& p, const TCourt& s, int suit) {
  QPainterPath robe;
  // The robe is cut off flat at the centre line, where the turned half continues it.
  robe.moveTo(kFigX - 80, kCenterY);
  robe.lineTo(kFigX - 80, 204);
  robe.cubicTo(kFigX - 80, 182, kFigX - 56, 167, kFigX - 22, 166);
  robe.lineTo(kFigX + 22, 166);
  robe.cubicTo(kFigX + 56, 167, kFigX + 80, 182, kFigX + 80, 204);
  robe.lineTo(kFigX + 80, kCenterY);
  robe.closeSubpath();
  p.setPen(QPen(kInk, 2.2));
  p.setBrush(s.robe);
  p.drawPath(robe);
  // A gold collar and a central band with the suit on it.
  QPainterPath band;
  band.addRect(QRectF(kFigX - 13, 170, 26, kCenterY - 170));
  p.setBrush(kGold);
  p.drawPath(band);
  QPainterPath collar;
  // Two curves with shared ends form a crescent: at the middle the lower one reaches y = 182 and
  // the upper one 175.
  collar.moveTo(kFigX - 34, 168);
  collar.quadTo(kFigX, 196, kFigX + 34, 168);
  collar.quadTo(kFigX, 182, kFigX - 34, 168);
  p.drawPath(collar);
  p.setPen(QPen(s.robeDark, 3));
  for (double dx : {-56.0, -36.0, 36.0, 56.0}) {
    // The folds lean towards the neck: one at 56 from the centre at the bottom is at 47.6 at the
    // top. The offsets keep them clear of the central band, which reaches 13 either side.
    p.drawLine(QPointF(kFigX + dx, kCenterY - 2), QPointF(kFigX + dx * 0.85, 186));
  }
  FillSuit(p, suit, QPointF(kFigX, 206), 9, false, SuitColor(suit));
}

// Hair and beard are painted before the face, so just the parts outside the face ellipse remain
// visible. The features come last, on top of the skin.
void DrawHead(QPainter& p, const TCourt& s, int rank) {
  const QPointF head(kFigX, 132);
  const double r = 29;
  p.setPen(QPen(kInk, 2.2));
  if (rank == 11) {  // the queen's long hair falls behind the shoulders
    QPainterPath hair;
    hair.moveTo(kFigX - 30, 120);
    hair.cubicTo(kFigX - 46, 150, kFigX - 40, 178, kFigX - 30, 184);
    hair.lineTo(kFigX + 30, 184);
    hair.cubicTo(kFigX + 40, 178, kFigX + 46, 150, kFigX + 30, 120);
    hair.closeSubpath();
    p.setBrush(s.hair);
    p.drawPath(hair);
  }
  if (rank == 12) {  // the king's beard
    QPainterPath beard;
    beard.moveTo(kFigX - 27, 138);
    beard.cubicTo(kFigX - 26, 176, kFigX - 8, 186, kFigX, 188);
    beard.cubicTo(kFigX + 8, 186, kFigX + 26, 176, kFigX + 27, 138);
    beard.closeSubpath();
    p.setBrush(s.hair);
    p.drawPath(beard);
  }
  p.setBrush(kSkin);
  // The king's face is 3 narrower on each side, 26 instead of 29, so that his beard, 27 wide at
  // the top, frames it.
  p.drawEllipse(head, r - (rank == 12 ? 3 : 0), r);
  // Face: eyes, nose line and mouth, kept bold enough to read when small.
  p.setBrush(kInk);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(kFigX - 10, 128), 3.2, 3.2);
  p.drawEllipse(QPointF(kFigX + 10, 128), 3.2, 3.2);
  p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(kFigX, 131), QPointF(kFigX - 3, 142));
  // drawArc takes sixteenths of a degree, counter-clockwise from three o'clock. From 200 over 140
  // degrees is the bottom of the ellipse, a smile.
  p.drawArc(QRectF(kFigX - 8, 140, 16, 9), 200 * 16, 140 * 16);
  if (rank == 12) {  // moustache
    p.setPen(QPen(s.hair.darker(130), 3.2, Qt::SolidLine, Qt::RoundCap));
    // Arcs over the top of two boxes that meet at kFigX; 20 to 180 degrees here and 0 to 160 on
    // the right mirror each other.
    p.drawArc(QRectF(kFigX - 14, 140, 14, 8), 20 * 16, 160 * 16);
    p.drawArc(QRectF(kFigX, 140, 14, 8), 0, 160 * 16);
  }
}

// Must follow DrawHead: the head's top is at y = 103, and the crown's base at 108 or the cap's
// band covers it. The feather goes before the cap, which hides its root.
void DrawHeadgear(QPainter& p, const TCourt& s, int rank) {
  p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  if (rank == 10) {  // the jack's cap with a feather
    QPainterPath feather;
    feather.moveTo(kFigX + 14, 106);
    feather.cubicTo(kFigX + 30, 86, kFigX + 42, 80, kFigX + 50, 70);
    feather.cubicTo(kFigX + 50, 90, kFigX + 36, 102, kFigX + 18, 112);
    feather.closeSubpath();
    p.setBrush(kGold);
    p.drawPath(feather);
    QPainterPath cap;
    cap.moveTo(kFigX - 34, 118);
    cap.cubicTo(kFigX - 36, 86, kFigX + 30, 84, kFigX + 34, 116);
    cap.closeSubpath();
    p.setBrush(s.robe);
    p.drawPath(cap);
    p.setBrush(s.robeDark);
    p.drawRect(QRectF(kFigX - 34, 112, 68, 8));
    return;
  }
  // Crowns: the king's tall with three points, the queen's lower and rounded.
  const bool king = rank == 12;
  const double base = 108, top = king ? 70 : 84;
  QPainterPath crown;
  crown.moveTo(kFigX - 30, base);
  crown.lineTo(kFigX - 32, top);
  // With `top` at 70 the king's valleys lie at 92 and his middle point at 64. The queen's edge
  // stays between 84 and 88.
  if (king) {
    crown.lineTo(kFigX - 15, base - 16);
    crown.lineTo(kFigX, top - 6);
    crown.lineTo(kFigX + 15, base - 16);
  } else {
    crown.quadTo(kFigX - 18, base - 24, kFigX - 10, top + 4);
    crown.quadTo(kFigX, base - 26, kFigX + 10, top + 4);
    crown.quadTo(kFigX + 18, base - 24, kFigX + 32, top);
  }
  // Reaches the king's right-hand point. The queen's last curve already ends here, so her shape
  // does not change.
  crown.lineTo(kFigX + 32, top);
  crown.lineTo(kFigX + 30, base);
  crown.closeSubpath();
  p.setBrush(kGold);
  p.drawPath(crown);
  p.setPen(Qt::NoPen);
  p.setBrush(kRed);
  p.drawEllipse(QPointF(kFigX, base - 7), 4, 4);
  p.setBrush(QColor(40, 90, 170));
  p.drawEllipse(QPointF(kFigX - 18, base - 7), 3, 3);
  p.drawEllipse(QPointF(kFigX + 18, base - 7), 3, 3);
}

// Draws the upper half in upright coordinates; DrawCourt turns and clips it. The order matters, as
// the head overlaps the robe and the headgear overlaps the head.
void DrawCourtHalf(QPainter& p, int suit, int rank) {
  const TCourt& s = CourtStyle(rank);
  DrawRobe(p, s, suit);
  DrawHead(p, s, rank);
  DrawHeadgear(p, s, rank);
  // The letter and the suit in the panel's upper corners.
  DrawRank(p, rank, kPanelL + 24, kPanelT + 12, 36, SuitColor(suit));
  // Level with the letter, whose 36 pixels start at y = 70 and so have their middle at 88.
  FillSuit(p, suit, QPointF(kPanelR - 24, kPanelT + 30), 16, false, SuitColor(suit));
}

void DrawCourt(QPainter& p, int suit, int rank) {
  const QRectF panel(kPanelL, kPanelT, kPanelR - kPanelL, kCardHeight - 2 * kPanelT);
  p.setPen(Qt::NoPen);
  p.setBrush(kCream);
  p.drawRect(panel);
  p.save();
  p.setClipRect(panel);
  for (int turn = 0; turn < 2; ++turn) {
    p.save();
    if (turn) {
      p.translate(kCardWidth, kCardHeight);
      p.rotate(180);
    }
    // Set after the turn, so the same rectangle limits the second pass to the lower half. It keeps
    // either figure from painting across the centre line; intersecting preserves the panel clip
    // set above.
    p.setClipRect(QRectF(kPanelL, kPanelT, kPanelR - kPanelL, kCenterY - kPanelT),
                  Qt::IntersectClip);
    DrawCourtHalf(p, suit, rank);
    p.restore();
  }
  // Lifts the panel clip before the frame, whose 3.5 pixel outer rule reaches 1.75 pixels beyond
  // the panel and would be cut there.
  p.restore();
  // Frame: suit colour outside, a gold rule inside, and the divider.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kGoldDark, 2));
  p.drawRect(panel.adjusted(5, 5, -5, -5));
  // Covers the seam between the two halves.
  p.drawLine(QPointF(kPanelL + 5, kCenterY), QPointF(kPanelR - 5, kCenterY));
  p.setPen(QPen(SuitColor(suit), 3.5));
  p.drawRect(panel);
}

void PutU16(QByteArray& b, quint16 v) {
  // The ICO format is little-endian, so the value is converted before its bytes are copied,
  // whatever the host's order.
  const auto le = qToLittleEndian(v);
  b.append(reinterpret_cast<const char*>(&le), 2);
}

void PutU32(QByteArray& b, quint32 v) {
  const auto le = qToLittleEndian(v);
  b.append(reinterpret_cast<const char*>(&le), 4);
}

// One ICO entry: BITMAPINFOHEADER, BGRA rows bottom-up, then the 1-bit mask.
QByteArray BmpEntry(const QImage& source) {
  // Gives colours not multiplied by alpha, in the QRgb layout that the loops below read directly.
  const QImage img = source.convertToFormat(QImage::Format_ARGB32);
  const int w = img.width(), h = img.height();
  // Mask rows are padded to 32 bits: a width of 16 takes 4 bytes and a width of 48 takes 8.
  const int maskStride = ((w + 31) / 32) * 4;
  QByteArray b;
  PutU32(b, 40);
  PutU32(b, w);
  // In an ICO the height counts the colour rows and the mask rows together, hence twice the
  // image's.
  PutU32(b, 2 * h);
  PutU16(b, 1);
  PutU16(b, 32);
  PutU32(b, 0);
  PutU32(b, w * h * 4 + maskStride * h);
  // Resolution and palette counts, unused here, complete the 40 header bytes announced above.
  for (int i = 0; i < 4; ++i) PutU32(b, 0);
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) PutU32(b, row[x]);  // ARGB32 little-endian is B, G, R, A
  }
  for (int y = h - 1; y >= 0; --y) {
    QByteArray mask(maskStride, '\0');
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      // A set bit means fully transparent, with the leftmost pixel in the highest bit: x = 10 sets
      // 0x20 in byte 1. Partly transparent pixels keep a clear bit and rely on their alpha.
      if (qAlpha(row[x]) == 0) mask[x / 8] = static_cast<char>(mask[x / 8] | (0x80 >> (x % 8)));
    }
    b.append(mask);
  }
  return b;
}

}  // namespace

QImage RenderCard(int card) {
  // Expects 0 to 51. Card 37 gives suit 2 and rank 11, the queen of hearts.
  const int suit = card / 13, rank = card % 13;
  QImage img(kCardWidth, kCardHeight, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  DrawCardBase(p);
  DrawIndex(p, suit, rank);
  if (rank >= 10) {
    DrawCourt(p, suit, rank);
  } else {
    DrawPips(p, suit, rank);
  }
  // Painting must be finished before the image is read for the conversion.
  p.end();
  return img.convertToFormat(QImage::Format_ARGB32);
}

// A playing card with a heart on green baize and a red peg: the game at a
// glance, still readable at 16 pixels.
QImage RenderIcon(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Everything below is laid out on a 64 by 64 grid, whatever the size asked for.
  p.scale(size / 64.0, size / 64.0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 110, 60));
  p.drawRoundedRect(QRectF(1, 1, 62, 62), 12, 12);
  p.save();
  p.translate(30, 33);
  // Tilts the card counter-clockwise about its own centre, as the origin has just moved there.
  p.rotate(-10);
  // Small icons get a thicker outline to keep it visible: at size 16 the scale is 0.25, so 2.5
  // becomes 0.625 pixels where 1.5 would leave 0.375.
  p.setPen(QPen(QColor(90, 90, 90), size >= 32 ? 1.5 : 2.5));
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(-17, -24, 34, 48), 5, 5);
  FillSuit(p, 2, QPointF(0, 0), 12, false, kRed);
  // Back to the untilted grid for the peg.
  p.restore();
  p.setPen(QPen(QColor(60, 20, 10), 2));
  p.setBrush(QColor(230, 60, 40));
  p.drawEllipse(QPointF(51, 51), 8, 8);
  p.end();
  return img.convertToFormat(QImage::Format_ARGB32);
}

QByteArray EncodeIco(const std::vector<QImage>& images) {
  QByteArray out;
  // The file header: a reserved zero, type 1 for an icon, and the number of images.
  PutU16(out, 0);
  PutU16(out, 1);
  PutU16(out, static_cast<quint16>(images.size()));
  std::vector<QByteArray> entries;
  for (const QImage& img : images) entries.push_back(BmpEntry(img));
  // Image data starts after the 6-byte header and one 16-byte directory record per image. With
  // five images that is 86; a first entry of 16 by 16 takes 40 + 1024 + 64 = 1128 bytes, so the
  // second starts at 1214.
  quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const int w = images[i].width(), h = images[i].height();
    // Each dimension has a single byte, in which 0 stands for 256.
    out.append(static_cast<char>(w >= 256 ? 0 : w));
    out.append(static_cast<char>(h >= 256 ? 0 : h));
    out.append('\0');
    out.append('\0');
    PutU16(out, 1);
    PutU16(out, 32);
    PutU32(out, static_cast<quint32>(entries[i].size()));
    PutU32(out, offset);
    offset += entries[i].size();
  }
  // Must keep the order of the directory, since the offsets were summed in it.
  for (const QByteArray& e : entries) out.append(e);
  return out;
}

}  // namespace cardart
