// The window on a screen with two device pixels per logical pixel (this
// program runs with QT_SCALE_FACTOR=2): the off-screen image has the device
// size, the controller keeps its logical layout, and text is drawn at the
// device resolution, as crisp as at scale 1 rather than stretched from it.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <memory>

#include "app/FrmMain.h"
#include "app/QtTestApp.h"
#include "core/CribController.h"
#include "gfx/LclGfx.h"

namespace pegloft {
namespace {

using testing::RunUntil;

class HiDpiTest : public ::testing::Test {
 protected:
  std::unique_ptr<TfrmMain> w;

  void SetUp() override {
    ASSERT_EQ(qgetenv("QT_SCALE_FACTOR"), "2");
    w = std::make_unique<TfrmMain>();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->Controller().ConfigSound = false;
    ASSERT_TRUE(RunUntil([&] { return w->PaintCount() > 0; }, 2000));
  }
  void TearDown() override { w.reset(); }
  TCribController& C() { return w->Controller(); }
};

// Widths of the anti-aliased ramps where a row of the image crosses from the
// background into the ink and back: for every pair of neighbouring solid
// pixels (red channel within 15 % of either colour) of different kinds, the
// number of pixels in between. Text painted at a resolution has ramps of
// about one pixel of that resolution; text stretched from a smaller image
// has ramps about as many pixels wide as it was stretched.
std::vector<int> RampWidths(const QImage& img, const QRect& band, int background, int ink) {
  std::vector<int> widths;
  for (int y = band.top(); y <= band.bottom(); ++y) {
    int lastX = -1;
    bool lastInk = false;
    for (int x = band.left(); x <= band.right(); ++x) {
      const double t = (qRed(img.pixel(x, y)) - background) / double(ink - background);
      if (t > 0.15 && t < 0.85) continue;
      const bool isInk = t >= 0.85;
      if (lastX >= 0 && isInk != lastInk) widths.push_back(x - lastX - 1);
      lastX = x;
      lastInk = isInk;
    }
  }
  return widths;
}

double Mean(const std::vector<int>& v) {
  double s = 0;
  for (int x : v) s += x;
  return v.empty() ? 0 : s / v.size();
}

TEST_F(HiDpiTest, TheImageHasTheDevicePixelsAndTheLayoutStaysLogical) {
  EXPECT_EQ(w->devicePixelRatio(), 2.0);
  EXPECT_EQ(w->PaintBox().size(), QSize(1100, 760));
  EXPECT_EQ(w->Bitmap().size(), QSize(2200, 1520));
  EXPECT_EQ(w->Bitmap().devicePixelRatio(), 2.0);
  EXPECT_EQ(C().Layout.Width, 1100);
  EXPECT_EQ(C().Layout.Height, 760);

  // Clicks arrive in logical pixels and land on the region drawn there.
  const TRegion* play = nullptr;
  for (int i = 0; i < C().RegionCount; ++i)
    if (C().Regions[i].Action == acMenuStart) play = &C().Regions[i];
  ASSERT_NE(play, nullptr);
  const TRectF r = play->Rect;
  // The button's outline is where the layout says, in device pixels.
  const QImage& img = w->Bitmap();
  const QPoint inside(static_cast<int>(2 * (r.X + r.W / 2)), static_cast<int>(2 * (r.Y + 4)));
  const QPoint outside(inside.x(), static_cast<int>(2 * (r.Y - 4)));
  EXPECT_EQ(img.pixel(outside), QColor(0x14, 0x18, 0x1E).rgb());
  EXPECT_EQ(img.pixel(inside), QColor(0x22, 0x2B, 0x38).rgb());
  QTest::mouseClick(&w->PaintBox(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(static_cast<int>(r.X + r.W / 2), static_cast<int>(r.Y + r.H / 2)));
  EXPECT_EQ(C().Mode, mdPlaying);
  const std::int64_t painted = w->PaintCount();
  ASSERT_TRUE(RunUntil([&] { return w->PaintCount() > painted; }, 2000));
  EXPECT_EQ(w->Bitmap().size(), QSize(2200, 1520));
}

// While the table is shown, the window builds the outlines of every size
// the celebration's "29" and title grow through at this scale, so that no
// frame of the opening builds one.
TEST_F(HiDpiTest, TheCelebrationsLargeLinesAreBuiltBeforeItStarts) {
  C().DoAction(acMenuStart, -1, 0);
  ASSERT_EQ(C().Mode, mdPlaying);
  ASSERT_TRUE(RunUntil([&] { return w->TextsToPrepare() == 0; }, testing::PatienceMs));
  const int built = w->OutlineBuildCount();
  // Past the glyph cache's 64 device pixels: the "29" from 33 to 258, the
  // title from 33 to 69.
  EXPECT_GE(built, 226 + 37);
  C().OnPerfectHand(0, false, {MakeCard(4, 0), MakeCard(4, 1), MakeCard(4, 2), MakeCard(10, 3)});
  for (int ms = 0; ms <= 1000; ms += 16) {
    C().PerfectMs = ms;
    w->PaintBox().repaint();
  }
  EXPECT_EQ(w->OutlineBuildCount(), built);
}

TEST_F(HiDpiTest, TextEdgesAreAsCrispAsAtScaleOne) {
  // What the window puts on the screen, in device pixels.
  const QImage two = w->PaintBox().grab().toImage();
  ASSERT_EQ(two.size(), QSize(2200, 1520));
  // The same screen at scale 1, through the same paint path.
  QImage one(1100, 760, QImage::Format_ARGB32_Premultiplied);
  TLclGfx gfx;
  PaintScreen(one, gfx, C());
  // What stretching the scale-1 image to the screen looks like: blurred, or
  // with every pixel doubled.
  const QImage blurred = one.scaled(2200, 1520, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QImage doubled = one.scaled(2200, 1520, Qt::IgnoreAspectRatio, Qt::FastTransformation);

  // The menu's title, "Pegloft" in gold on the background: the band around
  // its middle line, clear of the subtitle below it.
  const int mid = static_cast<int>(0.08 * 760);
  const QRect band1(100, mid - 16, 240, 32);
  const QRect band2(200, 2 * (mid - 16), 480, 64);
  const int bg = 0x14, gold = 0xD7;
  const std::vector<int> at1 = RampWidths(one, band1, bg, gold);
  const std::vector<int> at2 = RampWidths(two, band2, bg, gold);
  ASSERT_GT(at1.size(), 100u) << "the title is there at scale 1";
  ASSERT_GT(at2.size(), at1.size()) << "and twice as tall at scale 2";
  const double crisp1 = Mean(at1), crisp2 = Mean(at2);
  const double blur = Mean(RampWidths(blurred, band2, bg, gold));
  const double dbl = Mean(RampWidths(doubled, band2, bg, gold));
  RecordProperty("ramp_1x", std::to_string(crisp1));
  RecordProperty("ramp_2x", std::to_string(crisp2));
  RecordProperty("ramp_blurred", std::to_string(blur));
  RecordProperty("ramp_doubled", std::to_string(dbl));
  // The measure tells a stretched picture from a sharp one...
  EXPECT_GT(blur, 1.5 * crisp1) << "blurred " << blur << ", scale 1 " << crisp1;
  EXPECT_GT(dbl, 1.5 * crisp1) << "doubled " << dbl << ", scale 1 " << crisp1;
  // ...and the window's edges are as sharp in device pixels as at scale 1.
  EXPECT_LT(crisp2, 1.25 * crisp1 + 0.1) << "scale 2 " << crisp2 << ", scale 1 " << crisp1;
}

}  // namespace
}  // namespace pegloft
