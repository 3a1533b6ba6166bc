// The campaign screens through the recorded drawing calls: pictures kept in
// proportion, the story page, the cabin and the shop, and a layout where
// nothing collides on any screen in any state at three window sizes.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/CampaignScreens.h"
#include "gfx/CribRenderParts.h"

namespace pegloft {
namespace {

using testing::TCall;
using testing::TOp;
using testing::TRecordingGfx;

void ExpectRect(const TCall& k, const TRectF& r) {
  EXPECT_NEAR(k.X, r.X, 1e-9);
  EXPECT_NEAR(k.Y, r.Y, 1e-9);
  EXPECT_NEAR(k.W, r.W, 1e-9);
  EXPECT_NEAR(k.H, r.H, 1e-9);
}

TEST(DrawPictureFit, KeepsTheProportionsCentredInTheRectangle) {
  const struct {
    TPicture Picture;
    TRectF R;
    TRectF Want;
  } cases[] = {
      // A portrait in a wide place: full height, centred across.
      {pcQueen, {0, 0, 1000, 878}, {(1000 - 596) / 2.0, 0, 596, 878}},
      // A scene in a tall place: full width, centred down.
      {pcCabin, {10, 20, 400, 900}, {10, 20 + (900 - 300) / 2.0, 400, 300}},
      // A scene in a wide place: full height.
      {pcForest, {0, 0, 1000, 300}, {300, 0, 400, 300}},
      // A portrait in a tall place: full width.
      {pcPip, {0, 0, 298, 1000}, {0, (1000 - 439) / 2.0, 298, 439}},
  };
  for (const auto& k : cases) {
    TRecordingGfx g;
    DrawPictureFit(g, k.Picture, k.R);
    ASSERT_EQ(g.Calls.size(), 1u);
    EXPECT_EQ(g.Calls[0].Card, k.Picture);
    ExpectRect(g.Calls[0], k.Want);
  }
}

class CampaignScreenTest : public ::testing::Test {
 protected:
  TCribController c;
  TRecordingGfx g;

  void Size(int w, int h) {
    c.Resize(w, h);
    c.Mode = mdCampaign;
  }
  TCampLayout Frame() const { return CampaignLayout(c.Layout, c.CampScreen); }
  void Draw() {
    g.Clear();
    DrawScreen(g, c);
  }
  // Panel fills: rounded rectangles in the panel colour exactly over the panel.
  int PanelFills() const {
    const TRectF t = Frame().CampPanelRect;
    return static_cast<int>(g.Where([&](const TCall& k) {
                               return k.Op == TOp::FillRoundRect && k.Color == ColPanel &&
                                      k.X == t.X && k.Y == t.Y && k.W == t.W && k.H == t.H;
                             }).size());
  }
};

TEST_F(CampaignScreenTest, AStoryPageShowsItsPictureTitleTextAndCounter) {
  for (const bool portrait : {false, true}) {
    SCOPED_TRACE(portrait ? "portrait" : "landscape");
    Size(portrait ? 600 : 1100, portrait ? 900 : 760);
    testing::ShowPages(c, {IntroPage(0), IntroPage(1), IntroPage(2)}, 1, asHub);
    Draw();
    const TCampLayout f = Frame();
    const TRectF& t = f.CampPanelRect;
    EXPECT_EQ(g.Calls[0].Op, TOp::FillRect);
    EXPECT_EQ(g.Calls[0].Color, ColBackground);
    const auto pictures = g.Find(TOp::DrawPicture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].Card, pcDen);
    EXPECT_EQ(PanelFills(), 1);
    const TCall* title = g.Text("The den");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->Bold);
    EXPECT_EQ(title->Color, ColGold);
    EXPECT_EQ(title->Size, 24);
    EXPECT_EQ(title->X, t.X + 18);
    EXPECT_EQ(title->Y, t.Y + 32);
    // The body starts with the page's first words at the body size.
    const auto body = g.Where([&](const TCall& k) {
      return k.Op == TOp::DrawText && k.Color == ColText && k.X == t.X + 18;
    });
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(body[0].Text.rfind("Paw prints, wide as your hand,", 0), 0u) << body[0].Text;
    EXPECT_EQ(body[0].Y, t.Y + 76);
    EXPECT_EQ(body[0].Size, portrait ? 16 : 22);
    EXPECT_EQ(body[1].Y, t.Y + 76 + body[0].Size + 2);
    const TCall* counter = g.Text("2 / 3");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->Align, taRight);
    EXPECT_EQ(counter->X, t.X + t.W - 18);
    EXPECT_EQ(counter->Y, t.Y + t.H - 18);
    // Portrait: the picture above the panel; landscape: beside it.
    if (portrait)
      EXPECT_LE(pictures[0].Y + pictures[0].H, t.Y);
    else
      EXPECT_LE(pictures[0].X + pictures[0].W, t.X);
  }
}

TEST_F(CampaignScreenTest, APageOutsideTheStoryIsTheCabinWithOnlyTheCounter) {
  Size(1100, 760);
  testing::ShowPages(c, {IntroPage(0), IntroPage(1)}, 2, asHub);
  Draw();
  const auto pictures = g.Find(TOp::DrawPicture);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].Card, pcCabin);
  std::vector<std::string> own;
  for (const TCall& k : g.Find(TOp::DrawText))
    if (k.Text != "Menu" && k.Text != "Continue") own.push_back(k.Text);
  EXPECT_EQ(own, std::vector<std::string>{"3 / 2"});
}

TEST_F(CampaignScreenTest, ALongTitleShrinksUntilItFits) {
  Size(600, 900);
  const std::string title(60, 'W');  // 60 bold letters cannot fit at 24
  testing::ShowPages(c, {{pcGrim, title, "Text."}}, 0, asHub);
  Draw();
  const TCall* k = g.Text(title);
  ASSERT_NE(k, nullptr);
  const double room = Frame().CampPanelRect.W - 36;
  EXPECT_LE(g.TextWidth(title, true, k->Size), room);
  EXPECT_GT(g.TextWidth(title, true, k->Size + 1), room);
  testing::ShowPages(c, {{pcGrim, std::string(200, 'W'), ""}}, 0, asHub);
  Draw();
  EXPECT_EQ(g.Text(std::string(200, 'W'))->Size, 12) << "never below 12";
}

TEST_F(CampaignScreenTest, TheCabinHasNoPanelAndTellsTheCoinsAndHowFarTheFamilyIsBeaten) {
  Size(1100, 760);
  c.CampScreen = csHub;
  c.Campaign.Coins = 85;
  c.Campaign.Hints = 2;
  c.BuildRegions();
  Draw();
  EXPECT_EQ(PanelFills(), 0);
  const auto pictures = g.Find(TOp::DrawPicture);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].Card, pcCabin);
  const TRectF t = Frame().CampPanelRect;
  const TCall* coins = g.Text("85 coins");
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(coins->Align, taRight);
  EXPECT_EQ(coins->X, t.X + t.W);
  ASSERT_NE(g.Text("2 hints"), nullptr);
  ASSERT_NE(g.Text("Beat each of them in turn."), nullptr);
  c.Campaign.Beaten.fill(true);
  c.BuildRegions();
  Draw();
  EXPECT_NE(g.Text("You have beaten the whole family. Play any of them again for half the coin."),
            nullptr);
  // The opponents are the regions, drawn last.
  EXPECT_EQ(g.Calls.back().Text, "Head start: off (0)");
}

TEST_F(CampaignScreenTest, TheShopShowsTheLineTheGoodsAndWhatIsHeld) {
  Size(1100, 760);
  c.CampScreen = csStore;
  c.ShopLine = BoughtLine(1);
  c.ShopPicture = pcQueenCup;
  c.Campaign.Coins = 40;
  c.Campaign.Heads = 3;
  c.BuildRegions();
  Draw();
  const TCampLayout f = Frame();
  const TRectF& t = f.CampPanelRect;
  EXPECT_EQ(PanelFills(), 1);
  EXPECT_EQ(g.Find(TOp::DrawPicture).at(0).Card, pcQueenCup);
  EXPECT_EQ(g.Text("40 coins")->X, t.X + t.W - 18);
  const TCall* line = g.Text(BoughtLine(1));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Size, 16);
  const auto rows = g.Where([](const TCall& k) {
    return k.Op == TOp::FillRoundRect && k.Color == ColBackground && k.R == 8;
  });
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Y, f.StoreRowTop);
  EXPECT_EQ(rows[1].Y, f.StoreRowTop + f.StoreRowHeight + 8);
  for (int k = 0; k < 2; ++k) {
    const TCall* name = g.Text(k == 0 ? "A whisper" : "A head start");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Y, rows[k].Y + 20);
    const TCall* held = g.Text(k == 0 ? "you have 0" : "you have 3");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Y, rows[k].Y + 20);
    // The buy button sits inside its row.
    const TRegion* buy = nullptr;
    for (int i = 0; i < c.RegionCount; ++i)
      if (c.Regions[i].Action == (k == 0 ? acCampBuyHint : acCampBuyHead)) buy = &c.Regions[i];
    ASSERT_NE(buy, nullptr);
    EXPECT_TRUE(testing::Inside(buy->Rect, rows[k].Rect()));
  }
}

// Every screen in every state, at the window's first size, a large one and a
// portrait one: no region, text or picture collides with another, leaves
// the surface, or strays out of its panel or place.
TEST(CampaignLayout, NothingCollidesOnAnyScreenAtAnySize) {
  const int sizes[][2] = {{1100, 760}, {1920, 1080}, {600, 900}};
  const auto states = testing::CampaignStates();
  EXPECT_GT(states.size(), 60u);
  for (const auto& size : sizes) {
    for (const auto& state : states) {
      SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]) + ", " + state.Name);
      TCribController c;
      c.Resize(size[0], size[1]);
      state.Set(c);
      TRecordingGfx g;
      DrawScreen(g, c);
      EXPECT_EQ(testing::CampaignLayoutFaults(c, g), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace pegloft
