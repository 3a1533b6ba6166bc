// The pegging board: a wooden board with one U-shaped track per side, its
// holes, labels, the skunk-line marks and the two pegs of every side.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/CribRenderParts.h"
#include "rules/Crib.h"
#include "rules/CribBoard.h"

namespace pegloft {

namespace {

constexpr int kBoardDark = 0x3D2410;
constexpr int kBoardWood = 0xB07A42;
constexpr int kBoardLight = 0xC48E55;
constexpr int kTrackBed = 0x704620;
constexpr int kGrooveWide = 0x5A3516;
constexpr int kGrooveNarrow = 0x2F1A0C;
constexpr int kHoleDark = 0x0C0602;
constexpr int kHoleRim = 0x8A5B2E;
constexpr int kRingRed = 0xE0584A;
constexpr int kRingGold = 0xD7A23A;
constexpr int kLabelLight = 0xEBDDBE;
constexpr int kSkunkWord = 0xF08A78;
constexpr int kBackPeg = 0xB9B2A2;
constexpr int kPegOutline = 0xE9E2D0;
constexpr int kSkunkBody = 0x2C2C36;
constexpr int kSkunkWhite = 0xF4F2EA;
constexpr int kSkunkNose = 0xF0B8C0;

constexpr std::array<int, 4> kSideColors = {0x5B8DD9, 0xD9775B, 0x6FBF73, 0xC7A33B};
// The side's colour stripe at the left end of each track.
constexpr double kStripeX = 19;
constexpr double kStripeW = 3.5;

// Everything a track needs to know about the board it sits on.
struct TBoardGeo {
  TRectF B;
  int n = 2;
  int t = 121;
  double hr = 0;  // hole radius
  double pr = 0;  // peg radius
  double rh = 0;  // track height in pixels
};

// The top of track k's band; the band is rh tall.
double TrackTop(const TBoardGeo& b, int k) { return b.B.Y + 0.03 * b.B.H + k * b.rh; }

int RingColor(int j, int t) {
  if (j == SkunkLine(t) || j == DoubleSkunkLine(t)) return kRingRed;
  if (j == 0 || j == t) return kRingGold;
  return -1;
}

void DrawHoles(TGfx& g, const TBoardGeo& b, int k) {
  for (int j = 0; j <= b.t; ++j) {
    const TPointF p = HoleScreen(b.B, k, b.n, b.t, j);
    const int ring = RingColor(j, b.t);
    if (ring >= 0) g.StrokeCircle(ring, p.X, p.Y, b.hr + 2, 1.4);
    g.FillCircle(kBoardLight, p.X, p.Y + 0.8, b.hr);
    g.FillCircle(kHoleDark, p.X, p.Y, b.hr);
    g.StrokeCircle(kHoleRim, p.X, p.Y, b.hr + 0.7, 1.1);
  }
}

// A team's track carries both partners' names: seats k and k + 2 share it.
std::string TrackName(const TCribController& c, int k) {
  if (!c.Game->Teams) return c.SeatName(k);
  return c.SeatName(k) + " & " + c.SeatName(k + 2);
}

// The track's name in the width left of its first holes: on one line, a
// size smaller if need be; a team's two names that will not go on one line
// take two; a name still too long ends in an ellipsis.
void DrawTrackName(TGfx& g, const TCribController& c, int k, double x, double y, double fit) {
  constexpr double Smallest = 7;
  const std::string name = TrackName(c, k);
  double size = 13;
  while (size > Smallest && g.TextWidth(name, true, size) > fit) size -= 1;
  if (!c.Game->Teams || g.TextWidth(name, true, size) <= fit) {
    g.DrawText(FitText(g, name, true, size, fit), SideColor(k), taLeft, true, x, y, size);
    return;
  }
  const std::string first = c.SeatName(k) + " &";
  const std::string second = c.SeatName(k + 2);
  size = 10;
  while (size > Smallest &&
         std::max(g.TextWidth(first, true, size), g.TextWidth(second, true, size)) > fit)
    size -= 1;
  g.DrawText(FitText(g, first, true, size, fit), SideColor(k), taLeft, true, x, y - 5, size);
  g.DrawText(FitText(g, second, true, size, fit), SideColor(k), taLeft, true, x, y + 4, size);
}

void DrawLabel(TGfx& g, const TCribController& c, const TBoardGeo& b, int k) {
  const TCribGame& game = *c.Game;
  const TPt lp = TrackLabelPos(k, b.n);
  const TPointF l = BoardToScreen(b.B, lp.X, lp.Y);
  const double room = 0.165 * b.B.W;
  // The label keeps to its own track's band (narrower than 40 px only on a
  // very small board), so it can be drawn after all the tracks.
  const double top = std::max(l.Y - 20, TrackTop(b, k));
  const double bottom = std::min(l.Y + 20, TrackTop(b, k) + b.rh);
  g.SetClip(b.B.X + 4, top, room - 4, bottom - top);
  // On a board narrower than 750 px the label's place would reach onto the
  // stripe: it starts clear of it, and names fit what is left of the clip,
  // short of the first holes and their ring.
  const double x = std::max(l.X, b.B.X + kStripeX + kStripeW + 4);
  const double holes =
      std::min(HoleScreen(b.B, k, b.n, b.t, 0).X, HoleScreen(b.B, k, b.n, b.t, b.t).X) - b.hr - 5;
  const double fit = std::min({room - 22, b.B.X + room - x, holes - x});
  DrawTrackName(g, c, k, x, l.Y - 7, fit);
  const bool dealer = k == game.SideOf(game.Dealer);
  const std::string under = dealer ? "dealer" : std::to_string(game.Scores[k]);
  const double underSize = dealer ? 10 : 11;
  g.DrawText(under, kLabelLight, taLeft, false, x, l.Y + 9, underSize);
  // Learning mode: the side's chance of winning beside it.
  const std::string chance = c.ChanceText(k);
  if (!chance.empty())
    g.DrawText(chance, kRingGold, taLeft, false, x + g.TextWidth(under, false, underSize) + 8,
               l.Y + 9, 10);
  g.ResetClip();
}

// The word "skunk" over the skunk-line hole, the little skunk standing above
// the first track, and "x2" over the double-skunk hole.
void DrawSkunkMarks(TGfx& g, const TBoardGeo& b) {
  const TPointF sp = HoleScreen(b.B, 0, b.n, b.t, SkunkLine(b.t));
  g.DrawText("skunk", kSkunkWord, taCenter, false, sp.X, sp.Y - b.hr - 8, 9);
  const double top = b.B.Y + 0.03 * b.B.H + 5;
  const double ground = HoleScreen(b.B, 0, b.n, b.t, 0).Y - b.hr - 3;
  const double scale = std::min((ground - top) / 74, 0.9);
  if (scale >= 0.16) {
    double x = std::min(sp.X, b.B.X + b.B.W - 105 * scale - 14);
    x = std::max(x, b.B.X + 95 * scale + 14);
    double tipX = 0, tipY = 0;
    DrawSkunk(g, false, x, ground, scale, 1, 0, 0.25, tipX, tipY);
  }
  if (DoubleSkunkLine(b.t) > 0) {
    const TPointF dp = HoleScreen(b.B, 0, b.n, b.t, DoubleSkunkLine(b.t));
    g.DrawText("x2", kSkunkWord, taCenter, false, dp.X, dp.Y - b.hr - 8, 9);
  }
}

void DrawPegs(TGfx& g, const TCribController& c, const TBoardGeo& b, int k) {
  const TCribGame& game = *c.Game;
  const TPointF back = HoleScreen(b.B, k, b.n, b.t, game.PrevScores[k]);
  g.FillCircle(kBackPeg, back.X, back.Y, 0.9 * b.pr);
  const int shown = static_cast<int>(RoundEven(c.DisplayedScore(k)));
  const TPointF front = HoleScreen(b.B, k, b.n, b.t, shown);
  g.FillCircle(SideColor(k), front.X, front.Y, b.pr);
  g.StrokeCircle(kPegOutline, front.X, front.Y, b.pr, 1.5);
}

void DrawTrack(TGfx& g, const TBoardGeo& b, int k) {
  const TRectF& B = b.B;
  const double ty = TrackTop(b, k);
  g.FillRoundRect(kBoardDark, B.X + 12, ty + 2, B.W - 24, b.rh - 4, 14);
  const TRectF bed = RectF(B.X + 13.5, ty + 3.5, B.W - 27, b.rh - 7);
  g.FillRoundRect(kTrackBed, bed.X, bed.Y, bed.W, bed.H, 12.5);
  DrawWoodGrain(g, bed, 12.5);
  g.FillRoundRect(SideColor(k), B.X + kStripeX, ty + 9, kStripeW, b.rh - 18, 1.7);

  const int f = HolesPerLeg(b.t);
  DrawGroove(g, HoleScreen(B, k, b.n, b.t, 0), HoleScreen(B, k, b.n, b.t, f - 1),
             HoleScreen(B, k, b.n, b.t, f), HoleScreen(B, k, b.n, b.t, b.t), 2.6 * b.hr,
             B.X + B.W - 16);
  DrawHoles(g, b, k);
  if (k == 0) DrawSkunkMarks(g, b);
}

// What changes only with the size and the kind of game: the wood, the
// tracks, their holes and the skunk marks.
void DrawBoardFace(TGfx& g, const TBoardGeo& b) {
  const TRectF& B = b.B;
  g.FillRoundRect(kBoardDark, B.X, B.Y, B.W, B.H, 22);
  g.FillRoundRect(kBoardWood, B.X + 2.5, B.Y + 2.5, B.W - 5, B.H - 5, 20);
  g.StrokeRoundRect(kBoardLight, B.X + 3.5, B.Y + 3.5, B.W - 7, B.H - 7, 19, 1.5);
  DrawWoodGrain(g, B, 22);
  for (int k = 0; k < b.n; ++k) DrawTrack(g, b, k);
}

// A filled ellipse as the 28-point polygon every skunk part is made of.
void FillEllipse(TGfx& g, int color, double cx, double cy, double rx, double ry) {
  TPointFArray pts(28);
  for (int j = 0; j < 28; ++j) {
    const double a = 2 * std::numbers::pi * j / 28;
    pts[j] = PointF(cx + rx * std::cos(a), cy + ry * std::sin(a));
  }
  g.FillPolygon(pts, color);
}

}  // namespace

int SideColor(int track) { return kSideColors[((track % 4) + 4) % 4]; }

TPointF BoardToScreen(const TRectF& board, int x, int y) {
  return PointF(board.X + x / 1000.0 * board.W, board.Y + y / 1000.0 * board.H);
}

TPointF HoleScreen(const TRectF& board, int k, int n, int t, int s) {
  const TPt p = HolePos(k, n, t, s);
  return BoardToScreen(board, p.X, p.Y);
}

void DrawWoodGrain(TGfx& g, const TRectF& r, double margin) {
  const int count = static_cast<int>(std::trunc((r.H - 2 * margin) / 2.5));
  for (int i = 0; i < count; ++i) {
    const int v = (37 * i + 11) % 23;
    const double y = r.Y + margin + 2.5 * i;
    const double x = r.X + margin + 8 * (v % 7);
    const double len = r.W - 2 * margin - 8 * (v % 7) - 14 * ((5 * v) % 9);
    if (len < 20) continue;
    switch (v % 3) {
      case 0:
        g.FillRectAlpha(kBoardDark, x, y, len, 1.5, 0.14 + 0.04 * (v % 5));
        break;
      case 1:
        g.FillRectAlpha(kBoardLight, x, y, len, 1.2, 0.12 + 0.035 * (v % 4));
        break;
      default:
        g.FillRectAlpha(kBoardDark, x, y, 0.55 * len, 1, 0.1);
        break;
    }
  }
}

void DrawGroove(TGfx& g, TPointF p0, TPointF p1, TPointF p2, TPointF p3, double width,
                double rightLimit) {
  double rx = (p2.Y - p1.Y) / 2;
  if (p1.X + rx > rightLimit) rx = rightLimit - p1.X;
  rx = std::max(rx, 2.0);
  const double midY = (p1.Y + p2.Y) / 2;
  const double halfH = (p2.Y - p1.Y) / 2;
  // A wide light pass, then a narrow dark one over it.
  const std::array<std::pair<int, double>, 2> passes = {
      {{kGrooveWide, 1.9 * width}, {kGrooveNarrow, width}}};
  for (const auto& [color, w] : passes) {
    g.DrawLine(color, p0.X, p0.Y, p1.X, p1.Y, w);
    g.DrawLine(color, p2.X, p2.Y, p3.X, p3.Y, w);
    g.FillCircle(color, p0.X, p0.Y, w / 2);
    g.FillCircle(color, p3.X, p3.Y, w / 2);
    TPointF prev = p1;
    for (int j = 1; j <= 14; ++j) {
      const double a = -std::numbers::pi / 2 + j * std::numbers::pi / 14;
      const TPointF q = PointF(p1.X + rx * std::cos(a), midY + std::sin(a) * halfH);
      g.DrawLine(color, prev.X, prev.Y, q.X, q.Y, w);
      g.FillCircle(color, q.X, q.Y, w / 2);
      prev = q;
    }
  }
}

void DrawSkunk(TGfx& g, bool animated, double cx, double baseY, double s, double dir, double phase,
               double tail, double& tipX, double& tipY) {
  const auto X = [&](double k) { return cx - dir * k * s; };
  const double by = baseY - 40 * s;
  for (int i = 0; i < 4; ++i) {
    const double o = animated ? 6 * std::sin(phase + 1.7 * i) : 0;
    g.FillRoundRect(kSkunkBody, cx + (20 * i - 30) * s + o * s - 4.5 * s, baseY - 22 * s, 9 * s,
                    22 * s, 4 * s);
  }
  FillEllipse(g, kSkunkBody, cx, by, 46 * s, 24 * s);
  FillEllipse(g, kSkunkWhite, cx - 2 * dir * s, by - 14 * s, 30 * s, 5 * s);
  FillEllipse(g, kSkunkBody, X(52), by - 4 * s, 16 * s, 14 * s);
  g.FillPolygon({PointF(X(62), by - 12 * s), PointF(X(84), by - 2 * s), PointF(X(62), by + 6 * s)},
                kSkunkBody);
  g.FillCircle(kSkunkNose, X(84), by - 2 * s, 3 * s);
  g.FillPolygon(
      {PointF(X(50), by - 14 * s), PointF(X(45), by - 32 * s), PointF(X(38), by - 14 * s)},
      kSkunkBody);
  FillEllipse(g, kSkunkWhite, X(54), by - 14 * s, 9 * s, 2.5 * s);
  g.FillCircle(kSkunkWhite, X(58), by - 7 * s, 3.6 * s);
  g.FillCircle(0x000000, X(60), by - 7 * s, 1.8 * s);

  double a0 = 0.3 - 1.25 * tail;
  if (animated) a0 += 0.06 * std::sin(phase / 2);
  // Ten dark circles along the tail, then the white core over the middle
  // eight: each circle would hide the core of the one before it.
  std::array<TPointF, 10> q;
  std::array<double, 10> r;
  double qx = X(-44), qy = by - 6 * s;
  for (int i = 0; i <= 9; ++i) {
    q[i] = PointF(qx, qy);
    r[i] = s * (10 + 12 * std::sin((i + 0.5) * std::numbers::pi / 10));
    g.FillCircle(kSkunkBody, qx, qy, r[i]);
    const double a = a0 - i * 0.6 * tail / 9;
    qx += 6.5 * s * dir * std::cos(a);
    qy += 6.5 * s * std::sin(a);
  }
  for (int i = 1; i <= 8; ++i) g.FillCircle(kSkunkWhite, q[i].X, q[i].Y, 0.45 * r[i]);
  tipX = qx;
  tipY = qy;
}

void DrawBoard(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  const TCribGame& game = *c.Game;
  TBoardGeo b;
  b.B = layout.BoardRect;
  b.n = game.SideCount();
  b.t = game.Target;
  if (b.n < 1 || b.n > 4 || b.t < 1) return;  // no game to show
  const double u = b.B.W / 1000;
  b.hr = std::max(3 * u, 1.6);
  b.pr = std::max(6 * u, 3.5);
  b.rh = 970.0 / b.n / 1000 * b.B.H;

  // The face is kept as a layer; the labels (scores, the dealer) and the
  // pegs change over it. Each stays inside its own track.
  g.Layer("board", b.B, ColBackground, [&](TGfx& face) { DrawBoardFace(face, b); });
  for (int k = 0; k < b.n; ++k) DrawLabel(g, c, b, k);
  for (int k = 0; k < b.n; ++k) DrawPegs(g, c, b, k);
}

}  // namespace pegloft
