// The show panel (the hand being counted, its breakdown, claims and the
// learning-mode explanation) and the end-of-game result with its skunks.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/CribRenderParts.h"
#include "rules/Crib.h"

namespace pegloft {

namespace {

constexpr int kSkunkPanel = 0x34405A;
constexpr int kSkunkGreen = 0x9BD65A;
constexpr int kSprayGreen = 0x8CCB45;

// The narrowest text column beside the cards in landscape: what the claim
// buttons and the panel's longest fixed lines need.
constexpr double kMinTextColumn = 190;
// Room kept under the last line of the panel's text.
constexpr double kFootMargin = 6;

// Where the panel puts its title, text column and cards.
struct TShowGeo {
  TRectF S;
  double tx = 0, ty = 0, tw = 0;  // text column: left, first line, width
  double cx = 0, cy = 0, cw = 0, ch = 0;
};

TShowGeo ShowGeometry(const TCribLayout& l) {
  TShowGeo geo;
  geo.S = l.PlayRect;
  // In portrait the panel reaches down over the narration and the hand (not
  // drawn at the show), so the longest breakdown and its claim lines fit.
  if (l.Portrait) geo.S.H = l.HandRect.Y + l.HandRect.H - geo.S.Y;
  const TRectF& S = geo.S;
  geo.tx = S.X + 16;
  if (l.Portrait) {
    geo.cw = (S.W - 66) / 5;
    geo.ch = geo.cw / CardAspect;
    geo.cx = geo.tx;
    geo.cy = S.Y + 40;
    geo.tw = S.W - 32;
    geo.ty = geo.cy + geo.ch + 24;
  } else {
    // Cards 0.66 of the panel's height, smaller when a narrow window would
    // squeeze the text column under kMinTextColumn.
    const double widest = (S.W - 94 - kMinTextColumn) / 5;
    geo.ch = std::max(0.0, std::min(0.66 * S.H, widest / CardAspect));
    geo.cw = geo.ch * CardAspect;
    geo.cx = S.X + S.W - 16 - 5 * geo.cw - 24 - 14;
    geo.cy = S.Y + (S.H - geo.ch) / 2;
    geo.tw = geo.cx - geo.tx - 24;
    geo.ty = S.Y + 48;
  }
  return geo;
}

std::string MissedLine(int claimed, int total) {
  return "Claimed " + std::to_string(claimed) + ", " + std::to_string(total - claimed) + " missed";
}

// How far down the panel's text may reach: above the controller's claim
// buttons when they stand on the panel, else above the panel's foot.
double TextFoot(const TCribController& c, const TShowGeo& geo) {
  double foot = geo.S.Y + geo.S.H - kFootMargin;
  const int count = std::clamp(c.RegionCount, 0, static_cast<int>(c.Regions.size()));
  for (int i = 0; i < count; ++i) {
    const TRectF& r = c.Regions[i].Rect;
    if (c.Regions[i].Action == acClaimMinus && r.Y > geo.ty && r.Y < foot) foot = r.Y - kFootMargin;
  }
  return foot;
}

// Learning mode: the count told item by item; returns the card mask of the
// newest item. The whole explanation, its total and the claim line must end
// above the foot: the text takes the largest size from 13 down to 9 that
// does, chosen for all items so it keeps its size as they appear.
int DrawExplaining(TGfx& g, const TCribController& c, const TShowGeo& geo) {
  const TCribGame& game = *c.Game;
  const THandExplain& e = c.Explain;
  const int count = std::min(e.Count, THandExplain::MaxItems);  // never past the items held
  if (count <= 0) {
    DrawWrapped(g, "Nothing here: no fifteens, pairs, runs, flush or nobs. A zero hand!", ColText,
                geo.tx, geo.ty, geo.tw, 14);
    return 0;
  }
  const bool missed = game.Muggins && game.Claimed >= 0 && game.Claimed < e.Total;
  const double below = missed ? 34 + 6.5 : 8 + 8;  // the claim line or the total
  const double foot = TextFoot(c, geo);
  const std::string all = ExplainText(e, count);
  double size = 13;
  while (size > 9 && geo.ty + WrapToWidth(g, all, geo.tw, size).size() * (size + 2) + below > foot)
    size -= 1;
  const int k = std::clamp(c.ExplainStep(), 1, count);
  const double y = DrawWrapped(g, ExplainText(e, k), ColText, geo.tx, geo.ty, geo.tw, size);
  if (k >= count)
    g.DrawText("Total: " + std::to_string(e.Total), ColGold, taLeft, true, geo.tx, y + 8, 16);
  if (missed)
    g.DrawText(MissedLine(game.Claimed, e.Total), ColRed, taLeft, false, geo.tx, y + 34, 13);
  return e.Items[k - 1].Cards;
}

// Muggins before the claim: the owner is asked to count, the others wait.
void DrawAwaitingClaim(TGfx& g, const TCribController& c, const TShowGeo& geo) {
  const int seat = c.Game->ShowSeat;
  if (OwnSeat(c) == seat)
    g.DrawText("Count it, then claim:", ColText, taLeft, false, geo.tx, geo.ty, 14);
  else
    g.DrawText(c.SeatName(seat) + " " + c.Verb(seat, "is") + " counting...", ColGrey, taLeft, false,
               geo.tx, geo.ty, 14);
}

// The category lines are 20 px apart, closer (down to 16) on a panel too
// short for them, the total, the claim line and the muggins line.
void DrawBreakdown(TGfx& g, const TCribController& c, const TShowGeo& geo) {
  const TCribGame& game = *c.Game;
  const THandScore& sc = game.ShowScore;
  const int values[] = {sc.Fifteens, sc.Pairs, sc.Runs, sc.Flush, sc.Nobs};
  const auto lines =
      std::count_if(std::begin(values), std::end(values), [](int v) { return v > 0; });
  const bool missed = game.Muggins && game.Claimed < sc.Total;
  const double below = (missed ? 28 : 0) + (game.MugginsOpen() ? 20 + 6 + 6 : 6 + 8);
  double step = 20;
  if (lines > 0) step = std::clamp((TextFoot(c, geo) - below - geo.ty) / lines, 16.0, 20.0);
  double y = geo.ty;
  DrawScoreLine(g, "Fifteens", sc.Fifteens, geo.tx, geo.tw, y, step);
  DrawScoreLine(g, "Pairs", sc.Pairs, geo.tx, geo.tw, y, step);
  DrawScoreLine(g, "Runs", sc.Runs, geo.tx, geo.tw, y, step);
  DrawScoreLine(g, "Flush", sc.Flush, geo.tx, geo.tw, y, step);
  DrawScoreLine(g, "His nobs", sc.Nobs, geo.tx, geo.tw, y, step);
  g.DrawText("Total: " + std::to_string(sc.Total), ColGold, taLeft, true, geo.tx, y + 6, 16);
  if (missed) {
    y += 28;
    g.DrawText(MissedLine(game.Claimed, sc.Total), ColRed, taLeft, false, geo.tx, y + 6, 14);
  }
  if (game.MugginsOpen()) {
    y += 20;
    if (OwnSeat(c) == game.ShowSeat)
      g.DrawText("Waiting to see if it is called...", ColGrey, taLeft, false, geo.tx, y + 6, 12);
    else
      g.DrawText("Call muggins to take them?", ColText, taLeft, false, geo.tx, y + 6, 12);
  }
}

void DrawShownCards(TGfx& g, const TCribGame& game, const TShowGeo& geo, int mask) {
  // A seat outside the table has no hand to show: its slots stay empty.
  const int seat = game.ShowSeat;
  const bool seated = seat >= 0 && seat < static_cast<int>(game.Hands.size());
  for (int i = 0; i < 4; ++i) {
    const int card = game.ShowIsCrib ? game.Crib[i] : seated ? game.Hands[seat][i] : NoCard;
    const TRectF r = RectF(geo.cx + i * (geo.cw + 6), geo.cy, geo.cw, geo.ch);
    DrawCardSlot(g, card, r, true, (mask >> i) & 1, false);
  }
  if (game.Starter >= 0) {
    const TRectF r = RectF(geo.cx + 4 * (geo.cw + 6) + 10, geo.cy, geo.cw, geo.ch);
    DrawCardSlot(g, game.Starter, r, true, (mask >> 4) & 1, false);
  }
}

int SkunkCount(const TCribController& c) {
  const int side = c.SkunkedSide();
  return side < 0 ? 0 : c.Game->SkunkLevel(side);
}

}  // namespace

void DrawScoreLine(TGfx& g, const std::string& label, int value, double x, double w, double& y,
                   double step) {
  if (value <= 0) return;
  g.DrawText(label, ColText, taLeft, false, x, y, 14);
  g.DrawText(std::to_string(value), ColGold, taRight, true, x + w, y, 14);
  y += step;
}

void DrawShowPanel(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  const TCribGame& game = *c.Game;
  const TShowGeo geo = ShowGeometry(layout);
  g.FillRoundRect(ColPanel, geo.S.X, geo.S.Y, geo.S.W, geo.S.H, 10);
  const std::string title = c.Possessive(game.ShowSeat) + (game.ShowIsCrib ? " crib" : " hand");
  g.DrawText(title, ColText, taLeft, true, geo.tx, geo.S.Y + 24, 16);

  int mask = 0;
  if (c.IsExplaining())
    mask = DrawExplaining(g, c, geo);
  else if (game.Muggins && game.Claimed < 0)
    DrawAwaitingClaim(g, c, geo);
  else
    DrawBreakdown(g, c, geo);
  DrawShownCards(g, game, geo, mask);
}

void DrawSkunkScene(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  const int n = SkunkCount(c);
  const double t = c.OverSeconds();
  const TRectF& P = layout.PlayRect;
  const double sc = std::min((P.H - 20) / 135, 1.3);
  const double gy = P.Y + P.H - 12;
  const double x0 = P.X + P.W + 100 * sc;
  const double xg = P.X + (n == 2 ? 0.58 : 0.7) * P.W;
  g.SetClip(P.X, P.Y, P.W, P.H);
  // The second skunk of a double skunk comes later and stands behind.
  for (int k = n - 1; k >= 0; --k) {
    const double tk = k == 0 ? t : t - 0.6;
    if (tk < 0) continue;
    const double p = std::min(tk * 0.5, 1.0);
    const double e = 1 - (1 - p) * (1 - p);
    const double o = k == 1 ? 120 * sc : 0;
    const double x = x0 + (xg + o - x0) * e;
    const double dir = tk < 2.1 ? 1 : -1;
    const double tail = std::clamp((tk - 2.2) / 0.6, 0.0, 1.0);
    const double s = k == 1 ? 0.85 * sc : sc;
    double qx = 0, qy = 0;
    DrawSkunk(g, tk < 2, x, gy, s, dir, 13 * tk, tail, qx, qy);
    for (int j = 0; j <= 4 * n + 9; ++j) {
      const double d = tk - 2.9 - 0.2 * j;
      if (d <= 0 || d >= 2.4) continue;
      const int color = MixColor(kSprayGreen, kSkunkPanel, std::min(1.1 * d / 2.4, 1.0));
      g.FillCircle(color, qx - (85 * d + 14) * s - 7 * (j % 3) * s,
                   qy + 2 * s - 5 * d * s + 6 * s * std::sin(j + 5 * d),
                   (2 * (j % 4) + 16 * d + 7) * s);
    }
  }
  g.ResetClip();
}

void DrawResult(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  // A winning count told in learning mode is shown to its end first.
  if (c.Mode != mdOver || c.ShowPanelVisible()) return;
  const TRectF& P = layout.PlayRect;
  const int n = SkunkCount(c);
  if (n == 0) {
    g.DrawText(c.WinnerText(), ColGold, taCenter, true, layout.Width / 2.0, P.Y + P.H / 2, 28);
    return;
  }
  g.FillRoundRect(kSkunkPanel, P.X, P.Y, P.W, P.H, 10);
  DrawSkunkScene(g, c, layout);
  g.DrawText(c.WinnerText(), ColGold, taLeft, true, P.X + 18, P.Y + 30, 24);
  const double secs = c.OverSeconds();
  if (secs < 3) return;
  const double u = secs - 3;
  const double size = 20 + 10 * std::exp(-4 * u) * std::abs(std::cos(12 * u));
  g.DrawText(n == 2 ? "DOUBLE SKUNK!" : "SKUNKED!", kSkunkGreen, taLeft, true, P.X + 18, P.Y + 66,
             size);
  g.DrawText(c.SkunkText(), ColText, taLeft, false, P.X + 18, P.Y + 94, 15);
}

}  // namespace pegloft
