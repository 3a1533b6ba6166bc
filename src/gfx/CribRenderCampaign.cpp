// The campaign screens: a story page, the cabin and the shop, each a picture
// beside (or above) a text panel, with the controller's buttons.
#include <string>
#include <vector>

#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/CribRenderParts.h"

namespace pegloft {

namespace {

// Width / height of the pictures: the three scenes are 800 x 600, the
// portraits 596 x 878.
constexpr double SceneAspect = 4.0 / 3.0;
constexpr double PortraitAspect = 596.0 / 878.0;

// Any picture not named here counts as a portrait, so a new landscape scene has to be added to
// this test or it will be fitted to a tall, narrow box.
double PictureAspect(int picture) {
  return picture == pcForest || picture == pcDen || picture == pcCabin ? SceneAspect
                                                                       : PortraitAspect;
}

// The largest size up to 24 (not below 12) at which the title fits.
double TitleSize(TGfx& g, const std::string& title, double maxWidth) {
  // Tries whole sizes downwards and stops at 12 without asking whether that fits, so a very long
  // title is still drawn at 12.
  double size = 24;
  while (size > 12 && g.TextWidth(title, true, size) > maxWidth) size -= 1;
  return size;
}

void DrawStory(TGfx& g, const TCribController& c, const TRectF& p, const TRectF& t, double bs) {
  const TStoryPage page = c.CurrentPage();
  DrawPictureFit(g, page.Picture, p);
  g.FillRoundRect(ColPanel, t.X, t.Y, t.W, t.H, 10);
  if (!page.Title.empty()) {
    g.DrawText(page.Title, ColGold, taLeft, true, t.X + 18, t.Y + 32,
               TitleSize(g, page.Title, t.W - 36));
  }
  // The text starts at a fixed height whether or not the page has a title, so it does not jump
  // between pages.
  DrawWrapped(g, page.Text, ColText, t.X + 18, t.Y + 76, t.W - 36, bs);
  // PageIndex counts from zero: index 0 of 3 pages reads "1 / 3".
  g.DrawText(std::to_string(c.PageIndex + 1) + " / " + std::to_string(c.PageCount), ColGrey,
             taRight, false, t.X + t.W - 18, t.Y + t.H - 18, 12);
}

// Unlike the story and the shop, this screen fills no panel behind its text, so the lines start at
// the very edge of t with no inset.
void DrawHub(TGfx& g, const TCribController& c, const TRectF& p, const TRectF& t) {
  DrawPictureFit(g, pcCabin, p);
  g.DrawText("The cabin", ColGold, taLeft, true, t.X, t.Y + 22, 24);
  const char* sub = IsComplete(c.Campaign)
                        ? "You have beaten the whole family. Play any of them again for half "
                          "the coin."
                        : "Beat each of them in turn.";
  g.DrawText(sub, ColGrey, taLeft, false, t.X, t.Y + 46, 12);
  const double right = t.X + t.W;
  g.DrawText(std::to_string(c.Campaign.Coins) + " coins", ColGold, taRight, true, right, t.Y + 22,
             16);
  g.DrawText(std::to_string(c.Campaign.Hints) + " hints", ColGrey, taRight, false, right, t.Y + 42,
             12);
}

// y is the top of the row. The description wraps 138 pixels short of the panel's right edge, which
// keeps it out of the button's place.
void DrawGoodRow(TGfx& g, const TCribController& c, TGood good, const TRectF& t, double y,
                 double rowH) {
  g.FillRoundRect(ColBackground, t.X + 10, y, t.W - 20, rowH, 8);
  g.DrawText(GoodName(good), ColText, taLeft, true, t.X + 22, y + 20, 16);
  g.DrawText("you have " + std::to_string(GoodCount(c.Campaign, good)), ColGrey, taRight, false,
             t.X + t.W - 22, y + 20, 12);
  // The buy button, a region of the controller, takes the row's right side.
  DrawWrapped(g, GoodText(good), ColGrey, t.X + 22, y + 44, t.W - 160, 12);
}

void DrawShop(TGfx& g, const TCribController& c, const TCampLayout& cl, double bs) {
  const TRectF& t = cl.CampPanelRect;
  DrawPictureFit(g, c.ShopPicture, cl.CampPictureRect);
  g.FillRoundRect(ColPanel, t.X, t.Y, t.W, t.H, 10);
  g.DrawText("The shop", ColGold, taLeft, true, t.X + 18, t.Y + 28, 20);
  g.DrawText(std::to_string(c.Campaign.Coins) + " coins", ColGold, taRight, true, t.X + t.W - 18,
             t.Y + 28, 16);
  // Six below the body size: 16 in landscape, 10 in portrait.
  DrawWrapped(g, c.ShopLine, ColText, t.X + 18, t.Y + 62, t.W - 36, bs - 6);
  double y = cl.StoreRowTop;
  // The buy buttons are drawn with the regions, not here, so a change to this order or to the 8
  // pixel gap must be matched where the controller places them.
  for (TGood good : {gdHint, gdHead}) {
    DrawGoodRow(g, c, good, t, y, cl.StoreRowHeight);
    y += cl.StoreRowHeight + 8;
  }
}

}  // namespace

// Fills the width first and falls back to the height when that is too tall, then centres the
// result. A portrait in a 600 x 439 box would need a height of about 884, so it becomes 298 x 439
// with 151 pixels free on either side.
TRectF PictureFit(int picture, const TRectF& r) {
  const double q = PictureAspect(picture);
  double w = r.W;
  double h = w / q;
  if (h > r.H) {
    h = r.H;
    w = h * q;
  }
  return RectF(r.X + (r.W - w) / 2, r.Y + (r.H - h) / 2, w, h);
}

void DrawPictureFit(TGfx& g, int picture, const TRectF& r) {
  const TRectF f = PictureFit(picture, r);
  g.DrawPicture(picture, f.X, f.Y, f.W, f.H);
}

// Goes through the same CampaignLayout and PictureFit as the drawing, so the sizes agree with what
// a paint will ask for; keep both on one path.
std::vector<TPictureSize> UpcomingPictureSizes(const TCribController& c) {
  std::vector<TPictureSize> sizes;
  for (const TPicturePlace& place : c.UpcomingPictures()) {
    const TRectF f =
        PictureFit(place.Picture, CampaignLayout(c.Layout, place.Screen).CampPictureRect);
    sizes.push_back({place.Picture, f.W, f.H});
  }
  return sizes;
}

void DrawCampaign(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  const TCampLayout cl = CampaignLayout(layout, c.CampScreen);
  const double bs = layout.Portrait ? 16 : 22;
  g.FillRect(ColBackground, 0, 0, layout.Width, layout.Height);
  switch (c.CampScreen) {
    case csStory:
      DrawStory(g, c, cl.CampPictureRect, cl.CampPanelRect, bs);
      break;
    case csHub:
      DrawHub(g, c, cl.CampPictureRect, cl.CampPanelRect);
      break;
    case csStore:
      DrawShop(g, c, cl, bs);
      break;
  }
  // Last, because the panels and shop rows are filled shapes that would cover the buttons.
  DrawRegions(g, c, false);
}

}  // namespace pegloft
