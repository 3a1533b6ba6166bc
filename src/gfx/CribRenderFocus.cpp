// The keyboard's focus ring: drawn only once the keyboard has been used, so a
// mouse player sees nothing of it.
#include <algorithm>

#include "core/CribController.h"
#include "gfx/CribRender.h"

namespace pegloft {

namespace {

// Clear of the region's own outline, and for a card of the gold halo that
// stands 8 pixels above a chosen card.
constexpr double RingGap = 5;
constexpr double CardHaloGap = 8;
constexpr double RingWidth = 2.5;
constexpr double ShadowWidth = 2;

}  // namespace

void DrawFocusRing(TGfx& g, const TCribController& c) {
  const int i = c.Focus.Region;
  if (!c.Focus.Visible || i < 0 || i >= std::min(c.RegionCount, MaxRegions)) return;
  const TRegion& r = c.Regions[i];
  // The celebration's region is the whole screen, under its own veil.
  if (r.Action == acPerfectDone) return;
  const double top = RingGap + (r.Kind == rkCard ? CardHaloGap : 0);
  const TRectF o =
      RectF(r.Rect.X - RingGap, r.Rect.Y - top, r.Rect.W + 2 * RingGap, r.Rect.H + top + RingGap);
  // Light on the dark table, with a dark edge inside that parts it from a
  // gold (chosen) button.
  g.StrokeRoundRect(ColText, o.X, o.Y, o.W, o.H, 12, RingWidth);
  const double in = (RingWidth + ShadowWidth) / 2;
  g.StrokeRoundRect(ColBackground, o.X + in, o.Y + in, o.W - 2 * in, o.H - 2 * in, 10, ShadowWidth);
}

}  // namespace pegloft
