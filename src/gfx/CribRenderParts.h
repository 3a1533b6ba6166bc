// The pegging board, the show panel, the end-of-game result and the
// perfect-hand celebration: the parts of the table DrawScreen calls by name.
// Like the rest of the renderer they only read the controller.
#pragma once

#include <string>

#include "gfx/CribGfx.h"

namespace pegloft {

class TCribController;
struct TCribLayout;

// Colours of the four tracks (and their pegs), by track number mod 4.
int SideColor(int track);

// Board units (0..1000 both ways) to pixels inside the board rectangle.
TPointF BoardToScreen(const TRectF& board, int x, int y);
// Screen position of the hole for score s on track k of n, target t.
TPointF HoleScreen(const TRectF& board, int k, int n, int t, int s);

void DrawBoard(TGfx& g, const TCribController& c, const TCribLayout& layout);
// Faint streaks over r, inset by margin; the same streaks on every paint.
void DrawWoodGrain(TGfx& g, const TRectF& r, double margin);
// The U-shaped groove: upper row p0..p1, a half ellipse round the right
// end, lower row p2..p3.
void DrawGroove(TGfx& g, TPointF p0, TPointF p1, TPointF p2, TPointF p3, double width,
                double rightLimit);
// dir +1 faces left, -1 right; tail 0..1 lifts the tail. tipX/tipY receive
// the point just past the tail's tip (where the spray starts).
void DrawSkunk(TGfx& g, bool animated, double cx, double baseY, double s, double dir, double phase,
               double tail, double& tipX, double& tipY);

void DrawShowPanel(TGfx& g, const TCribController& c, const TCribLayout& layout);
// One category line when value > 0; moves y down by step (20, less on a
// short panel) when drawn.
void DrawScoreLine(TGfx& g, const std::string& label, int value, double x, double w, double& y,
                   double step = 20);
void DrawResult(TGfx& g, const TCribController& c, const TCribLayout& layout);
void DrawSkunkScene(TGfx& g, const TCribController& c, const TCribLayout& layout);

// Fixed pseudo-random value in 0..1 for n: the celebration's only randomness,
// so the same clock always gives the same picture.
double Hash01(int n);
// The celebration: the veil over the table (the table keeps it in its
// layer), then the scene over the veil.
void DrawPerfectVeil(TGfx& g, const TCribLayout& layout);
void DrawPerfectScene(TGfx& g, const TCribController& c, const TCribLayout& layout);

// The story page, the cabin or the shop, whichever the campaign shows.
void DrawCampaign(TGfx& g, const TCribController& c, const TCribLayout& layout);
// The picture at its own proportions, as large as fits in r, centred in r.
TRectF PictureFit(int picture, const TRectF& r);
void DrawPictureFit(TGfx& g, int picture, const TRectF& r);

}  // namespace pegloft
