// Where the campaign screens put their picture, text panel and buttons. The
// regions here and the drawing (CribRenderCampaign) read the same layout.
#include <algorithm>

#include "core/CribController.h"

namespace pegloft {

namespace {

// The band between the top-left button and the bottom bar, as shares of the
// surface height; pictures and panels stay inside it.
constexpr double BandTop = 0.08;
constexpr double PortraitBandTop = 0.07;
constexpr double BandBottom = 0.88;
constexpr double Gap = 12;  // between picture and panel in portrait

// Landscape: the picture takes the left part, the panel the rest.
constexpr double PictureLeft = 0.03;
constexpr double PictureWidth = 0.40;
constexpr double PanelLeft = 0.45;
constexpr double PanelWidth = 0.52;

// Portrait: the picture's share of the band's height, by screen. Each panel
// keeps room for its own content: a page of text, five opponents and two
// buttons, or the shopkeeper's line and two goods.
constexpr double PortraitPictureShare[] = {0.58, 0.40, 0.48};  // story, hub, shop

// The shop's goods start below the title and up to three lines of the
// shopkeeper; each row holds a name, two lines of text and a buy button.
constexpr double StoreRowOffset = 116;
constexpr double StoreRowH = 100;

// Hub rows: the list starts under the heading; rows are 6 apart.
constexpr double HubFirstRow = 64;
constexpr double HubRowGap = 6;
constexpr double HubButtonH = 44;

const char* const PageButtonCaptions[] = {"Next", "Play", "Continue"};

}  // namespace

TCampLayout CampaignLayout(const TCribLayout& layout, TCampScreen screen) {
  const double w = layout.Width;
  const double h = layout.Height;
  TCampLayout c;
  c.MenuPlace = layout.Portrait ? RectF(w * 0.03, h * 0.012, w * 0.22, h * 0.045)
                                : RectF(w * 0.01, h * 0.01, w * 0.1, h * 0.05);
  if (layout.Portrait) {
    const double top = h * PortraitBandTop;
    const double room = h * BandBottom - top - Gap;
    const double picture = room * PortraitPictureShare[std::clamp<int>(screen, 0, 2)];
    c.CampPictureRect = RectF(w * 0.03, top, w * 0.94, picture);
    c.CampPanelRect = RectF(w * 0.03, top + picture + Gap, w * 0.94, room - picture);
  } else {
    const double top = h * BandTop;
    const double height = h * (BandBottom - BandTop);
    c.CampPictureRect = RectF(w * PictureLeft, top, w * PictureWidth, height);
    c.CampPanelRect = RectF(w * PanelLeft, top, w * PanelWidth, height);
  }
  c.StoreRowTop = c.CampPanelRect.Y + StoreRowOffset;
  c.StoreRowHeight = StoreRowH;
  return c;
}

void TCribController::BuildCampaignRegions() {
  const TCampLayout cl = CampaignLayout(Layout, CampScreen);
  const TRectF& t = cl.CampPanelRect;
  switch (CampScreen) {
    case csStory: {
      AddRegion(acCampMenu, -1, cl.MenuPlace, "Menu", rkButton, false, true);
      const double f = Layout.Portrait ? 0.6 : 0.32;
      const TRectF& b = Layout.BarRect;
      const bool last = PageIndex >= PageCount - 1;
      const int caption = !last ? 0 : AfterStory == asMatch ? 1 : 2;
      AddRegion(acStoryNext, -1, RectF(b.X + (1 - f) * b.W, b.Y, b.W * f, b.H),
                PageButtonCaptions[caption], rkButton, false, true);
      break;
    }
    case csHub: {
      AddRegion(acCampMenu, -1, cl.MenuPlace, "Menu", rkButton, false, true);
      const double rowH = std::clamp((t.H - 140) / 5, 28.0, 50.0);
      double y = t.Y + HubFirstRow;
      const int progress = Progress(Campaign);
      for (int i = 0; i < OpponentCount; ++i) {
        const TOpponent o = GetOpponent(i);
        const bool open = IsUnlocked(Campaign, i);
        const std::string label = Campaign.Beaten[i] ? o.Name + "  (beaten)"
                                  : open             ? o.Name + ", " + o.Title
                                                     : "?";
        AddRegion(static_cast<TAction>(acCampOpp0 + i), -1, RectF(t.X, y, t.W, rowH), label,
                  rkChoice, i == progress, open);
        y += rowH + HubRowGap;
      }
      y += 4 - HubRowGap;
      const double half = t.W * 0.5 - 4;
      AddRegion(acCampStore, -1, RectF(t.X, y, half, HubButtonH), "The shop", rkButton, false,
                true);
      const std::string head = std::string("Head start: ") + (UseHeadStart ? "on" : "off") + " (" +
                               std::to_string(Campaign.Heads) + ")";
      AddRegion(acCampHead, -1, RectF(t.X + t.W * 0.5 + 4, y, half, HubButtonH), head, rkToggle,
                UseHeadStart, Campaign.Heads > 0);
      break;
    }
    case csStore: {
      AddRegion(acCampStoreBack, -1, cl.MenuPlace, "Back", rkButton, false, true);
      const TAction buy[] = {acCampBuyHint, acCampBuyHead};
      const TGood goods[] = {gdHint, gdHead};
      double y = cl.StoreRowTop;
      for (int k = 0; k < 2; ++k) {
        AddRegion(buy[k], -1, RectF(t.X + t.W - 130, y + cl.StoreRowHeight - 46, 108, 38),
                  "Buy " + std::to_string(GoodPrice(goods[k])), rkButton, false, true);
        y += cl.StoreRowHeight + 8;
      }
      break;
    }
  }
}

}  // namespace pegloft
