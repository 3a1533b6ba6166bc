// The main menu: title, subtitle and one status line around the controller's buttons.
#include "core/CribController.h"
#include "gfx/CribRender.h"

namespace pegloft {

void DrawMenu(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  const double w = layout.Width;
  const double h = layout.Height;
  g.FillRect(ColBackground, 0, 0, w, h);
  const double mx = (layout.Portrait ? 0.05 : 0.1) * w;
  g.DrawText("Pegloft", ColGold, taLeft, true, mx, 0.08 * h, 36);
  g.DrawText("Cribbage for two, three or four", ColGrey, taLeft, false, mx, 0.12 * h, 16);
  // A status message replaces the perfect-hand count; never both.
  if (!c.StatusText.empty()) {
    g.DrawText(c.StatusText, ColGold, taLeft, false, mx, 0.96 * h, 13);
  } else if (c.PerfectCount > 0) {
    g.DrawText("Perfect hands: " + std::to_string(c.PerfectCount), ColGrey, taLeft, false, mx,
               0.96 * h, 13);
  }
  DrawRegions(g, c, false);
}

}  // namespace pegloft
