// The pictures the campaign announces before each step: whatever picture a
// screen draws after a click was announced, at that very size, before it.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/ControllerFixture.h"
#include "gfx/CribRender.h"
#include "gfx/RecordingGfx.h"

namespace pegloft {
namespace {

using testing::TOp;
using testing::TRecordingGfx;

// Walks the campaign by clicks, from the opening story through the shop and one match back to the
// hub, in two window shapes. Each step draws the screen into a recording backend and looks up the
// drawn pictures in the list taken before the click. That list then gives way to a new one, so the
// steps depend on their order.
struct TWindow {
  int W, H;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TWindow.
void PrintTo(const TWindow& w, std::ostream* os) { *os << w.W << " x " << w.H; }

class UpcomingPictures : public test::ControllerTest,
                         public ::testing::WithParamInterface<TWindow> {
 protected:
  void SetUp() override {
    test::ControllerTest::SetUp();
    Make(GetParam().W, GetParam().H);
    C->ConfigSound = false;
    // The first Step needs a list from before its click.
    announced = UpcomingPictureSizes(*C);
  }

  // Clicks, then checks the picture now on the screen against what was
  // announced before the click, and takes the new announcement.
  void Step(const std::string& what, const std::function<void()>& click) {
    SCOPED_TRACE(what);
    click();
    TRecordingGfx g;
    DrawScreen(g, *C);
    for (const auto& drawn : g.Find(TOp::DrawPicture)) {
      const bool known =
          std::any_of(announced.begin(), announced.end(), [&](const TPictureSize& p) {
            // Sizes must match exactly: the right picture one pixel wider counts as not announced.
            return p.Picture == drawn.Card && p.W == drawn.W && p.H == drawn.H;
          });
      EXPECT_TRUE(known) << "picture " << drawn.Card << " at " << drawn.W << " x " << drawn.H
                         << " was not announced";
      // A step that draws no picture passes, so this total shows that the checks had something to
      // compare.
      ++shown;
    }
    announced = UpcomingPictureSizes(*C);
  }
  void ReadStory(const std::string& what) {
    // The step before has already drawn page 1, so labels start at 2. The limit of 20 ends a story
    // that never finishes.
    for (int page = 0; C->Mode == mdCampaign && C->CampScreen == csStory && page < 20; ++page)
      Step(what + ", page " + std::to_string(page + 2), [&] { Click(acStoryNext); });
  }

  std::vector<TPictureSize> announced;
  int shown = 0;
};

TEST_P(UpcomingPictures, EveryPictureShownWasAnnouncedAtItsSizeTheStepBefore) {
  Step("the opening", [&] { ClickCaption("Campaign"); });
  ReadStory("the opening");
  ASSERT_EQ(C->CampScreen, csHub);
  Step("the shop", [&] { Click(acCampStore); });
  Step("a purchase without coins", [&] { Click(acCampBuyHint); });
  EXPECT_EQ(C->ShopPicture, pcQueenFangs);
  Step("back to the cabin", [&] { Click(acCampStoreBack); });
  Step("the first wolf", [&] { Click(acCampOpp0); });
  ReadStory("the first wolf");
  ASSERT_EQ(C->Mode, mdPlaying);
  PlayWhile([&] { return C->Mode == mdPlaying; });
  ASSERT_EQ(C->Mode, mdOver);
  // PlayWhile runs outside Step, which leaves the list from before the match in place.
  announced = UpcomingPictureSizes(*C);
  Step("after the match", [&] { Click(acCampContinue); });
  ReadStory("after the match");
  EXPECT_EQ(C->CampScreen, csHub);
  EXPECT_GE(shown, 12);
  // A match outside the campaign needs no pictures.
  Step("the menu", [&] { Click(acCampMenu); });
  Step("a local match", [&] { Click(acMenuStart); });
  EXPECT_TRUE(UpcomingPictureSizes(*C).empty());
}

INSTANTIATE_TEST_SUITE_P(Windows, UpcomingPictures,
                         ::testing::Values(TWindow{1100, 760}, TWindow{600, 900}),
                         [](const ::testing::TestParamInfo<TWindow>& info) {
                           // Suffixes must be unique within the suite, so a second landscape
                           // window would need another name.
                           return info.param.W > info.param.H ? "Landscape" : "Portrait";
                         });

}  // namespace
}  // namespace pegloft
