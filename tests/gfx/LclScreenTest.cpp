// Frames painted as the window paints them (layers kept as images, only what
// changed repainted) against full paints without any cache, pixel for pixel,
// through a whole match, the skunk scene and the celebration, at scale 1 and
// at scale 2. Every pixel that differs between two frames must lie in the
// part the second frame repainted.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "core/ControllerFixture.h"
#include "gfx/CribRender.h"
#include "gfx/LclGfxScreen.h"

namespace pegloft {
namespace {

void EnsureApp() {
  static std::unique_ptr<QGuiApplication> app = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "test_screen";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
}

// Where two images of one size differ: the number of pixels and their box.
struct TDiff {
  long Pixels = 0;
  QRect Box;
  long Outside = 0;  // of them, outside the region checked
  QPoint FirstOutside;
};

TDiff Compare(const QImage& a, const QImage& b, const std::vector<QRect>* inside = nullptr) {
  TDiff d;
  const size_t row = static_cast<size_t>(a.width()) * 4;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    if (std::memcmp(p, q, row) == 0) continue;
    for (int x = 0; x < a.width(); ++x) {
      if (p[x] == q[x]) continue;
      ++d.Pixels;
      d.Box |= QRect(x, y, 1, 1);
      if (!inside) continue;
      bool in = false;
      for (const QRect& r : *inside) in = in || r.contains(x, y);
      if (!in && d.Outside++ == 0) d.FirstOutside = QPoint(x, y);
    }
  }
  return d;
}

std::string Describe(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// The two ways of painting one screen, frame after frame.
class TFrames {
 public:
  TFrames(TLclScreen::TDraw draw, QSize logical, double ratio)
      : draw_(std::move(draw)), logical_(logical), ratio_(ratio) {
    plain_.SetCaching(false);
  }
  TFrames(const TCribController& c, QSize logical, double ratio)
      : TFrames([&c](TGfx& g) { DrawScreen(g, c); }, logical, ratio) {}

  // Paints the controller's screen both ways and checks the two agree, and
  // that the cached paint repainted everything that changed since the last.
  void Frame(const std::string& what) {
    QImage full(static_cast<int>(std::ceil(logical_.width() * ratio_)),
                static_cast<int>(std::ceil(logical_.height() * ratio_)),
                QImage::Format_ARGB32_Premultiplied);
    {
      QPainter p(&full);
      p.setRenderHint(QPainter::Antialiasing);
      p.setRenderHint(QPainter::TextAntialiasing);
      plain_.SetCanvas(&p, ratio_);
      draw_(plain_);
      plain_.SetCanvas(nullptr);
    }
    screen_.Paint(logical_, ratio_, draw_);
    const QImage& cached = screen_.Image();
    ASSERT_EQ(cached.size(), full.size());
    const TDiff unlike = Compare(cached, full);
    EXPECT_EQ(unlike.Pixels, 0) << what << ": the cached paint differs from a full one in "
                                << Describe(unlike.Box);
    if (!last_.isNull()) {
      const TDiff changed = Compare(last_, full, &screen_.Repainted());
      EXPECT_EQ(changed.Outside, 0)
          << what << ": " << changed.Outside << " changed pixels outside the repaint, first at "
          << changed.FirstOutside.x() << "," << changed.FirstOutside.y();
      if (changed.Pixels > 0) {
        ++changes_;
        if (Area(screen_.Repainted()) < 0.25 * full.width() * full.height()) ++small_;
      }
    }
    last_ = std::move(full);
  }

  // Frames that changed something, and of them those that repainted under a
  // quarter of the screen.
  int Changes() const { return changes_; }
  int SmallRepaints() const { return small_; }
  const TLclScreen& Screen() const { return screen_; }

 private:
  static double Area(const std::vector<QRect>& rects) {
    double a = 0;
    for (const QRect& r : rects) a += static_cast<double>(r.width()) * r.height();
    return a;
  }

  TLclScreen::TDraw draw_;
  QSize logical_;
  double ratio_;
  TLclScreen screen_;
  TLclGfx plain_;
  QImage last_;
  int changes_ = 0;
  int small_ = 0;
};

class ScreenCache : public test::ControllerTest, public ::testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    EnsureApp();
    test::ControllerTest::SetUp();
    C->ConfigSound = false;
    frames = std::make_unique<TFrames>(*C, QSize(1100, 760), GetParam());
  }
  // Time steps that land on the start, the middle and past the end of the
  // peg's glide, the deal banner and a computer seat's wait.
  int NextTick() {
    static constexpr int kTicks[] = {16, 180, 16, 400};
    return kTicks[tick++ % 4];
  }
  // Moves whoever is due, or lets the clocks run, painting every step.
  void PlaySteps(int limit, const std::function<bool()>& more) {
    for (int step = 0; step < limit && more(); ++step) {
      if (C->IsAnimating())
        C->Tick(NextTick());
      else
        HumanStep();
      ASSERT_FALSE(HasFatalFailure());
      frames->Frame("step " + std::to_string(step) + ", phase " + std::to_string(C->Game->Phase));
      ASSERT_FALSE(HasFailure());
    }
  }

  std::unique_ptr<TFrames> frames;
  int tick = 0;
};

TEST_P(ScreenCache, AMatchPaintsAlikeCachedOrNotAndRepaintsAllThatChanged) {
  frames->Frame("menu");
  // Claims short of the total show the missed points and the muggins line.
  ClaimPolicy = [](int total) { return total > 2 ? total - 1 : total; };
  StartMatch(3, false, true, true, 61);
  frames->Frame("deal");
  PlaySteps(4000, [&] { return C->Mode == mdPlaying; });
  ASSERT_EQ(C->Mode, mdOver);
  PlaySteps(40, [&] { return C->IsAnimating(); });
  // A move, a peg's step, a new line of narration: most frames of play
  // change a small part of the screen and repaint only that.
  EXPECT_GT(frames->SmallRepaints(), frames->Changes() * 3 / 4)
      << frames->SmallRepaints() << " of " << frames->Changes();
}

TEST_P(ScreenCache, TheSkunkSceneAndTheCelebrationPaintAlike) {
  StartMatch(4, false, false, false, 121);
  PlaySteps(200, [&] { return C->Game->Phase != phShow; });
  // A 29 shown over the table: the celebration runs over the veiled table.
  C->OnPerfectHand(0, false, {MakeCard(4, 0), MakeCard(4, 1), MakeCard(4, 2), MakeCard(10, 3)});
  for (int ms = 0; ms < 3600; ms += 90) {
    frames->Frame("celebration at " + std::to_string(C->PerfectMs) + " ms");
    ASSERT_FALSE(HasFailure());
    C->Tick(90);
  }
  C->ClosePerfect();
  frames->Frame("after the celebration");
  // The game ends with two sides skunked, one of them twice.
  TCribGame& g = *C->Game;
  g.Phase = phOver;
  g.Winner = 0;
  g.Scores = {121, 96, 58, 88};
  C->Mode = mdOver;
  C->BuildRegions();
  for (int step = 0; step < 90; ++step) {
    C->Tick(70);
    frames->Frame("skunk scene at " + std::to_string(C->OverMs) + " ms");
    ASSERT_FALSE(HasFailure());
  }
}

// Frame by frame as the frame timer paints it: the title growing through a
// new size each frame, then pulsing between a few kept ones.
TEST_P(ScreenCache, TheCelebrationPaintsAlikeFrameByFrame) {
  StartMatch(2, false, false, false, 121);
  C->OnPerfectHand(0, false, {MakeCard(4, 0), MakeCard(4, 1), MakeCard(4, 2), MakeCard(10, 3)});
  for (const auto& [from, to] : {std::pair{0, 700}, std::pair{3000, 3500}}) {
    C->PerfectMs = from;
    for (int ms = from; ms < to; ms += 16) {
      C->PerfectMs = ms;
      frames->Frame("celebration at " + std::to_string(ms) + " ms");
      ASSERT_FALSE(HasFailure());
    }
  }
}

// A layer over all of the image hides what is drawn before it, and a frame
// copies it back only where the frame before drew over it: rays turning
// and a disc moving over a striped layer. Beside a layer that falls short
// of the image, what is drawn there before it changes colour every frame
// and must show.
TEST(ScreenLayer, CoveringLayersHideWhatIsUnderThemAndShortOnesDoNot) {
  EnsureApp();
  struct TCase {
    QSize logical;
    double ratio;
    TRectF layer;
  };
  const TCase cases[] = {
      {{300, 200}, 1, {0, 0, 300, 200}},     {{300, 200}, 2, {0, 0, 300, 200}},
      {{301, 201}, 1.5, {0, 0, 301, 201}},    // 451.5 rounds to 452, all of the image
      {{300, 200}, 1, {0, 0, 299, 200}},      // a pixel short on the right
      {{300, 200}, 1, {0, 0, 300, 199}},      // and at the bottom
      {{300, 200}, 2, {0.5, 0, 299.5, 200}},  // a device pixel short on the left
      {{300, 200}, 2, {0, 0, 400, 300}}};     // past the right and bottom edges
  constexpr int kNight = 0x101418;
  for (const TCase& k : cases) {
    SCOPED_TRACE(std::to_string(k.logical.width()) + "x" + std::to_string(k.logical.height()) +
                 " at " + std::to_string(k.ratio) + ", layer from " + std::to_string(k.layer.X) +
                 "," + std::to_string(k.layer.Y) + " size " + std::to_string(k.layer.W) + "x" +
                 std::to_string(k.layer.H));
    int frame = 0;
    const auto draw = [&](TGfx& g) {
      const double w = k.logical.width(), h = k.logical.height();
      const TRectF& b = k.layer;
      g.FillRect(kNight, 0, 0, w, h + frame % 2);  // a new call every frame: all is repainted
      const int beside = frame % 2 ? 0xC02020 : 0x2040C0;
      g.FillRect(beside, 0, 0, b.X, h);
      g.FillRect(beside, b.X + b.W, 0, w - b.X - b.W, h);
      g.FillRect(beside, 0, b.Y + b.H, w, h - b.Y - b.H);
      g.Layer("stripes", b, kNight, [&](TGfx& l) {
        for (int y = 0; y + 3 <= b.H; y += 9) l.FillRect(0x30A060, b.X, b.Y + y, b.W, 3);
      });
      const double cx = w / 2, cy = 0.4 * h, reach = w + h;
      for (int i = 0; i < 8; i += 2) {
        const double a = 0.3 * frame + 0.785 * i;
        g.FillPolygon({PointF(cx, cy),
                       PointF(cx + reach * std::cos(a - 0.09), cy + reach * std::sin(a - 0.09)),
                       PointF(cx + reach * std::cos(a + 0.09), cy + reach * std::sin(a + 0.09))},
                      0xE0C050);
      }
      g.FillCircle(0xFFFFFF, 20 + 9 * frame, 30 + 4 * frame, 12);
    };
    TFrames frames(draw, k.logical, k.ratio);
    for (frame = 0; frame < 24; ++frame) {
      frames.Frame("frame " + std::to_string(frame));
      ASSERT_FALSE(HasFailure());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScreenCache, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return info.param == 1.0 ? std::string("Scale1") : std::string("Scale2");
                         });

}  // namespace
}  // namespace pegloft
