// The campaign in the real window: its screens measured with the real font
// collide nowhere, and the mouse leads from the menu through the story to
// the cabin and the shop, each painted with its panel.
#include <gtest/gtest.h>

#include <QTest>

#include "app/FrmMain.h"
#include "app/QtTestApp.h"
#include "gfx/CampaignScreens.h"
#include "gfx/LclGfx.h"

namespace pegloft {
namespace {

using testing::RunUntil;

// Records like the test surface but measures text with the window's font,
// so wrapping, shrinking and the collision check see the real widths.
class TMeasuredGfx : public testing::TRecordingGfx {
 public:
  double TextWidth(const std::string& text, bool bold, double size) override {
    return real_.TextWidth(text, bold, size);
  }

 private:
  TLclGfx real_;
};

TEST(CampaignWindow, NothingCollidesWithTheRealFont) {
  const int sizes[][2] = {{1100, 760}, {1920, 1080}, {600, 900}};
  const auto states = testing::CampaignStates();
  for (const auto& size : sizes) {
    for (const auto& state : states) {
      SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]) + ", " + state.Name);
      TCribController c;
      c.Resize(size[0], size[1]);
      state.Set(c);
      TMeasuredGfx g;
      DrawScreen(g, c);
      EXPECT_EQ(testing::CampaignLayoutFaults(c, g), std::vector<std::string>{});
    }
  }
}

TEST(CampaignWindow, TheMouseLeadsThroughTheStoryToTheCabinAndTheShop) {
  TfrmMain w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  TCribController& c = w.Controller();
  c.ConfigSound = false;
  auto click = [&](TAction action) {
    for (int i = 0; i < c.RegionCount; ++i) {
      const TRegion& r = c.Regions[i];
      if (r.Action != action) continue;
      const QPoint at(static_cast<int>(r.Rect.X + r.Rect.W / 2),
                      static_cast<int>(r.Rect.Y + r.Rect.H / 2));
      QTest::mouseClick(&w.PaintBox(), Qt::LeftButton, Qt::NoModifier, at);
      return;
    }
    FAIL() << "no region for action " << action;
  };
  // The panel's colour in the middle of its panel, once painted.
  auto panelPainted = [&](int color) {
    const TRectF t = CampaignLayout(c.Layout, c.CampScreen).CampPanelRect;
    const int64_t before = w.PaintCount();
    if (!RunUntil([&] { return w.PaintCount() > before; }, 2000)) return false;
    const QRgb px =
        w.Bitmap().pixel(static_cast<int>(t.X + t.W / 2), static_cast<int>(t.Y + t.H - 40));
    return (px & 0xFFFFFF) == static_cast<QRgb>(color);
  };

  click(acMenuCampaign);
  ASSERT_EQ(c.Mode, mdCampaign);
  ASSERT_EQ(c.CampScreen, csStory);
  EXPECT_TRUE(panelPainted(ColPanel)) << "the story page has its panel";
  for (int page = 0; page < 5; ++page) click(acStoryNext);
  ASSERT_EQ(c.CampScreen, csHub);
  EXPECT_TRUE(panelPainted(ColBackground)) << "the cabin has no panel";
  click(acCampStore);
  ASSERT_EQ(c.CampScreen, csStore);
  EXPECT_TRUE(panelPainted(ColPanel)) << "the shop has its panel";
  click(acCampBuyHint);
  EXPECT_EQ(c.ShopPicture, pcQueenFangs) << "no coins yet";
  click(acCampStoreBack);
  click(acCampOpp0);
  for (int page = 0; page < 3; ++page) click(acStoryNext);
  EXPECT_EQ(c.Mode, mdPlaying);
  EXPECT_EQ(c.SeatName(1), "Pip");
}

// The pictures of the next screens are scaled while the window idles, so no
// screen of the campaign scales one when it is first painted.
TEST(CampaignWindow, EachScreensPictureIsScaledBeforeItsFirstPaint) {
  TfrmMain w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  TCribController& c = w.Controller();
  c.ConfigSound = false;
  c.Campaign.Started = false;  // whatever an earlier test saved: the opening again
  c.Resize(w.PaintBox().width(), w.PaintBox().height());
  const auto step = [&](const std::string& what, TAction action) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(RunUntil([&] { return w.PicturesToPrepare() == 0; }, 5000));
    const int scaled = w.PictureScaleCount();
    c.DoAction(action, -1, 0);
    w.PaintBox().repaint();
    EXPECT_EQ(w.PictureScaleCount(), scaled) << "a picture was scaled while painting";
  };
  const int atStart = w.PictureScaleCount();
  step("the opening", acMenuCampaign);
  EXPECT_GT(w.PictureScaleCount(), atStart) << "scaled while the menu was shown";
  for (int page = 1; c.CampScreen == csStory; ++page)
    step("opening page " + std::to_string(page), acStoryNext);
  ASSERT_EQ(c.CampScreen, csHub);
  step("the shop", acCampStore);
  step("a purchase without coins", acCampBuyHint);
  ASSERT_EQ(c.ShopPicture, pcQueenFangs);
  step("back to the cabin", acCampStoreBack);
  step("the first wolf", acCampOpp0);
  EXPECT_EQ(c.CampScreen, csStory);
}

}  // namespace
}  // namespace pegloft
