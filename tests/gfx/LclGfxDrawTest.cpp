// Pixel rules of the Qt backend: rounding, alpha, text placement, clipping,
// circles, lines and the stamped shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "LclGfxTestCanvas.h"

namespace pegloft {
namespace {

using test::InkBox;
using test::TCanvas;

const QRgb kBlack = qRgb(0, 0, 0);

int Red(const QImage& img, int x, int y) { return qRed(img.pixel(x, y)); }

TEST(LclGfxAlpha, BlendsAtRoundedOpacityAndHonoursTheThresholds) {
  // White over black shows the opacity itself, out of 255.
  struct TCase {
    double alpha;
    int opacity;  // -1: nothing drawn
  };
  for (const TCase& c :
       {TCase{0.5, 128}, TCase{0.25, 64}, TCase{0.004, -1}, TCase{0.0041, 1}, TCase{0.996, 255},
        TCase{0.9959, 254}, TCase{-1, -1}, TCase{std::numeric_limits<double>::quiet_NaN(), -1}}) {
    SCOPED_TRACE(c.alpha);
    TCanvas cv(40, 20);
    cv.gfx->FillRectAlpha(0xFFFFFF, 5, 5, 10, 10, c.alpha);
    const QImage& img = cv.Done();
    EXPECT_EQ(img.pixel(4, 4), kBlack);
    EXPECT_EQ(img.pixel(8, 8), c.opacity < 0 ? kBlack : qRgb(c.opacity, c.opacity, c.opacity));
  }
  // Over a colour, each channel moves that far towards the fill colour.
  TCanvas cv(40, 20, qRgb(32, 64, 96));
  cv.gfx->FillRectAlpha(0xFF0080, 5, 5, 10, 10, 0.25);
  const QRgb p = cv.Done().pixel(8, 8);
  EXPECT_NEAR(qRed(p), 32 + (255 - 32) * 64 / 255.0, 1);
  EXPECT_NEAR(qGreen(p), 64 - 64 * 64 / 255.0, 1);
  EXPECT_NEAR(qBlue(p), 96 + (128 - 96) * 64 / 255.0, 1);
}

TEST(LclGfxAlpha, NearlyOpaqueIsExactlyFillRect) {
  TCanvas a(40, 20, qRgb(10, 200, 30)), b(40, 20, qRgb(10, 200, 30));
  a.gfx->FillRectAlpha(0x8040C0, 3.5, 2.5, 20.2, 9.7, 0.996);
  b.gfx->FillRect(0x8040C0, 3.5, 2.5, 20.2, 9.7);
  EXPECT_EQ(a.Done(), b.Done());
}

TEST(LclGfxRect, EachEdgeRoundsHalfToEvenOnItsOwn) {
  struct TCase {
    double x, w;
    int left, right;  // first lit column, first unlit column after it
  };
  for (const TCase& c : {TCase{10.5, 10, 10, 20}, TCase{11.5, 10, 12, 22}, TCase{10.4, 0.2, 10, 11},
                         TCase{10.2, 0.2, 10, 10}, TCase{2.5, 1, 2, 4}}) {
    SCOPED_TRACE(c.x);
    TCanvas cv(40, 6);
    cv.gfx->FillRect(0xFFFFFF, c.x, 1, c.w, 3);
    const QImage& img = cv.Done();
    for (int x = 0; x < 40; ++x) {
      EXPECT_EQ(Red(img, x, 2), x >= c.left && x < c.right ? 255 : 0) << "x=" << x;
    }
  }
}

// A rectangle covers X <= x < X + W: a negative size covers nothing, for
// drawing and for clipping alike.
TEST(LclGfxRect, NegativeSizesCoverNothing) {
  TCanvas cv(60, 40);
  cv.gfx->FillRect(0xFFFFFF, 30, 5, -10, 5);
  cv.gfx->FillRectAlpha(0xFFFFFF, 30, 5, 10, -5, 0.5);
  cv.gfx->FillRoundRect(0xFFFFFF, 30, 20, -20, 10, 3);
  cv.gfx->StrokeRoundRect(0xFFFFFF, 30, 20, -20, 10, 3, 1);
  EXPECT_TRUE(InkBox(cv.Done(), kBlack).isEmpty());
  TCanvas clipped(60, 40);
  clipped.gfx->SetClip(30, 5, -10, 20);
  clipped.gfx->FillRect(0xFFFFFF, 0, 0, 60, 40);
  EXPECT_TRUE(InkBox(clipped.Done(), kBlack).isEmpty());
}

// Translucent rectangles that share a fractional edge must neither overlap
// (a darker seam) nor leave a gap.
TEST(LclGfxRect, AdjacentTranslucentRectsNeitherOverlapNorGap) {
  TCanvas cv(60, 4);
  for (int i = 0; i < 5; ++i) cv.gfx->FillRectAlpha(0xFFFFFF, 0.5 + i * 10.5, 0, 10.5, 4, 0.5);
  const QImage& img = cv.Done();
  for (int x = 1; x < 52; ++x) EXPECT_EQ(Red(img, x, 1), 128) << "x=" << x;
}

TEST(LclGfxText, AlignmentPlacesTheMeasuredWidth) {
  const std::string text = "Muggins 29";
  TCanvas left(300, 60), center(300, 60), right(300, 60);
  const double w = left.gfx->TextWidth(text, true, 18);
  ASSERT_GT(w, 40);
  EXPECT_EQ(w, std::floor(w));
  left.gfx->DrawText(text, 0xFFFFFF, taLeft, true, 150 - w, 30, 18);
  right.gfx->DrawText(text, 0xFFFFFF, taRight, true, 150, 30, 18);
  EXPECT_EQ(left.Done(), right.Done());
  TCanvas left2(300, 60);
  left2.gfx->DrawText(text, 0xFFFFFF, taLeft, true, 150 - w / 2, 30, 18);
  center.gfx->DrawText(text, 0xFFFFFF, taCenter, true, 150, 30, 18);
  EXPECT_EQ(left2.Done(), center.Done());
}

TEST(LclGfxText, InkLiesWithinTheAlignedCellAndAroundTheMiddleLine) {
  TCanvas right(300, 80), left(300, 80);
  right.gfx->DrawText("Ag 15", 0xFFFFFF, taRight, false, 100, 40, 24);
  left.gfx->DrawText("Ag 15", 0xFFFFFF, taLeft, false, 100, 40, 24);
  const QRect r = InkBox(right.Done(), kBlack), l = InkBox(left.Done(), kBlack);
  ASSERT_FALSE(r.isEmpty());
  EXPECT_LE(r.right(), 99);  // ends at x = 100
  EXPECT_GE(r.right(), 92);
  EXPECT_GE(l.left(), 100);
  EXPECT_LE(l.left(), 104);
  // Y is the middle of the line: the ink of "Ag" straddles it.
  EXPECT_LT(r.top(), 40);
  EXPECT_GT(r.bottom(), 40);
  EXPECT_NEAR((r.top() + r.bottom()) / 2.0, 40, 4);
}

// The text cell's top is round(Y - h / 2), h the line height of "Ag", and
// its left edge round(X): the same pixels as text drawn there directly.
TEST(LclGfxText, CellTopIsTheMiddleLessHalfTheHeightOfAg) {
  test::EnsureApp();
  for (const bool bold : {false, true}) {
    for (const int size : {13, 14, 17, 24}) {
      QFont font = QGuiApplication::font();
      font.setPixelSize(size);
      font.setBold(bold);
      const QFontMetrics fm(font);
      const int h = fm.size(0, QStringLiteral("Ag")).height();
      // Middles that put the cell's top on a whole pixel and on a half one
      // (ties go to the even row).
      for (const double y : {40.0, 40.5, 41.25}) {
        SCOPED_TRACE(testing::Message() << "bold " << bold << " size " << size << " y " << y);
        TCanvas cv(200, 90);
        cv.gfx->DrawText("Ag 15", 0xFFFFFF, taLeft, bold, 20.5, y, size);
        TCanvas want(200, 90);
        want.painter.setFont(font);
        want.painter.setPen(Qt::white);
        want.painter.drawText(
            QPoint(20, static_cast<int>(std::nearbyint(y - h * 0.5)) + fm.ascent()),
            QStringLiteral("Ag 15"));
        EXPECT_EQ(cv.Done(), want.Done());
      }
    }
  }
}

TEST(LclGfxText, SizesBelowSixDrawAndMeasureAtSix) {
  TCanvas at6(120, 30);
  at6.gfx->DrawText("Go", 0xFFFFFF, taLeft, false, 10, 15, 6);
  const QImage& six = at6.Done();
  for (double size : {3.0, 0.0, -4.0, 5.4, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(size);
    TCanvas cv(120, 30);
    EXPECT_EQ(cv.gfx->TextWidth("Go fifteen", false, size),
              cv.gfx->TextWidth("Go fifteen", false, 6));
    cv.gfx->DrawText("Go", 0xFFFFFF, taLeft, false, 10, 15, size);
    EXPECT_EQ(cv.Done(), six);
  }
  TCanvas cv;
  EXPECT_GT(cv.gfx->TextWidth("Go fifteen", false, 12), cv.gfx->TextWidth("Go fifteen", false, 6));
  EXPECT_EQ(cv.gfx->TextWidth("", true, 12), 0);
}

TEST(LclGfxText, WidthsAreCachedPerFontNotPerText) {
  // The text cache must key on size and weight as well as on the text.
  TCanvas cv;
  const double small = cv.gfx->TextWidth("Hall of Fame", false, 10);
  const double large = cv.gfx->TextWidth("Hall of Fame", false, 30);
  const double bold = cv.gfx->TextWidth("Hall of Fame", true, 30);
  EXPECT_GT(large, small * 2);
  EXPECT_NE(cv.gfx->TextWidth("Hall of Fame", false, 10), large);
  EXPECT_EQ(cv.gfx->TextWidth("Hall of Fame", true, 30), bold);
  EXPECT_GE(bold, large);
}

// More texts than the cache holds, over several fonts, start it afresh: what
// is measured and drawn afterwards must be what a fresh backend gives.
TEST(LclGfxText, ManyTextsRefillTheCacheWithoutChangingResults) {
  TCanvas fresh(200, 40);
  const double width = fresh.gfx->TextWidth("Hall of Fame", true, 14);
  fresh.gfx->DrawText("Hall of Fame", 0xFFFFFF, taLeft, true, 10, 20, 14);
  TCanvas cv(200, 40);
  EXPECT_EQ(cv.gfx->TextWidth("Hall of Fame", true, 14), width);
  for (int i = 0; i < 5000; ++i) cv.gfx->TextWidth("line " + std::to_string(i), i % 2, 10 + i % 3);
  EXPECT_EQ(cv.gfx->TextWidth("Hall of Fame", true, 14), width);
  cv.gfx->DrawText("Hall of Fame", 0xFFFFFF, taLeft, true, 10, 20, 14);
  EXPECT_EQ(cv.Done(), fresh.Done());
}

// Lines larger than Qt's glyph cache takes are drawn from kept images: they
// show (a cache set too large made Qt draw nothing there), where Qt itself
// puts the same line, alike from the kept image, afresh and with caching off,
// and an image is kept per colour.
TEST(LclGfxText, LargeLinesShowWhereQtPutsThemAlikeKeptOrNot) {
  const std::string text = "Pegloft 29";
  for (const int size : {40, 64, 65, 72, 120, 200}) {
    SCOPED_TRACE(size);
    TCanvas kept(1400, 320), plain(1400, 320), want(1400, 320);
    plain.gfx->SetCaching(false);
    for (TCanvas* cv : {&kept, &plain}) {
      cv->gfx->DrawText(text, 0xFF0000, taLeft, true, 20, 160, size);
      cv->gfx->DrawText(text, 0xFFFFFF, taLeft, true, 20, 160, size);
      cv->gfx->DrawText(text, 0xFFFFFF, taLeft, true, 20, 160, size);  // kept: from the image
    }
    QFont font = QGuiApplication::font();
    font.setPixelSize(size);
    font.setBold(true);
    const QFontMetrics fm(font);
    const int h = fm.size(0, QStringLiteral("Ag")).height();
    want.painter.setFont(font);
    want.painter.setPen(Qt::white);
    want.painter.drawText(QPoint(20, static_cast<int>(std::nearbyint(160 - h * 0.5)) + fm.ascent()),
                          QString::fromStdString(text));
    const QRect box = InkBox(kept.Done(), kBlack), qt = InkBox(want.Done(), kBlack);
    EXPECT_EQ(kept.Done(), plain.Done());
    ASSERT_GT(qt.height(), size / 2);
    const int near = 2;
    EXPECT_LE((box.topLeft() - qt.topLeft()).manhattanLength(), near);
    EXPECT_LE((box.bottomRight() - qt.bottomRight()).manhattanLength(), near);
    // White over red: the red line's image is not the white one's.
    int green = 0;
    for (int x = box.left(); x <= box.right(); ++x)
      green = std::max(green, qGreen(kept.image.pixel(x, box.center().y())));
    EXPECT_EQ(green, 255);
  }
}

// Large lines are kept cut to their ink, the least recently drawn making
// room when more than the kept bytes would be held; lines drawn again, after
// others pushed them out or while they are kept, and a second colour of one
// line, look as they do drawn afresh, on a background with detail.
TEST(LclGfxText, KeptLinesDrawAlikeWhileKeptAfterBeingDroppedAndInAnotherColour) {
  const auto background = [](TCanvas& cv) {
    for (int y = 0; y < cv.image.height(); y += 7)
      cv.painter.fillRect(0, y, cv.image.width(), 3, QColor(40 + y % 90, 90, 160));
  };
  TCanvas kept(1300, 900), plain(1300, 900);
  plain.gfx->SetCaching(false);
  for (TCanvas* cv : {&kept, &plain}) {
    background(*cv);
    // Twelve sizes of a few megabytes each: more than is kept.
    for (int size = 400; size < 880; size += 40)
      cv->gfx->DrawText("29", 0xFFE27A, taCenter, true, 650, 450, size);
    for (const int size : {400, 840, 400, 600}) {  // dropped, kept, drawn again, kept
      cv->gfx->DrawText("29", 0x5A3A00, taCenter, true, 655, 455, size);
      cv->gfx->DrawText("29", 0xFFE27A, taCenter, true, 650, 450, size);
    }
  }
  EXPECT_EQ(kept.Done(), plain.Done());
}

// Lines past the glyph cache are ready once prepared at their device size
// (the font's rounded size times the scale), and smaller ones need nothing.
TEST(LclGfxText, LinesPastTheGlyphCacheAreReadyOnceTheirOutlinesAreBuilt) {
  struct TCase {
    double scale, size;
    bool readyBefore;
  };
  const TCase cases[] = {
      {1, 64, true},   {1, 64.5, true},  // rounds to 64 pixels
      {1, 65, false},  {2, 32, true},    // 64 device pixels
      {2, 32.5, true}, {2, 33, false},   // 64, then 66
  };
  TCanvas cv;
  for (const TCase& k : cases) {
    SCOPED_TRACE(std::to_string(k.size) + " at scale " + std::to_string(k.scale));
    const int builds = cv.gfx->OutlineBuilds();
    EXPECT_EQ(cv.gfx->TextReady("PERFECT HAND!", true, k.size, k.scale), k.readyBefore);
    cv.gfx->PrepareText("PERFECT HAND!", true, k.size, k.scale);
    EXPECT_TRUE(cv.gfx->TextReady("PERFECT HAND!", true, k.size, k.scale));
    EXPECT_EQ(cv.gfx->OutlineBuilds() - builds, k.readyBefore ? 0 : 1);
  }
  // Prepared as bold at scale 2 (130 pixels): not as plain, nor at scale 1.
  cv.gfx->PrepareText("29", true, 65, 2);
  EXPECT_TRUE(cv.gfx->TextReady("29", true, 65, 2));
  EXPECT_FALSE(cv.gfx->TextReady("29", false, 65, 2));
  EXPECT_FALSE(cv.gfx->TextReady("29", true, 65, 1));
  EXPECT_FALSE(cv.gfx->TextReady("30", true, 65, 2));
}

// Outlines built ahead draw the pixels of those built while drawing, and a
// line drawn once is filled on a scratch image shared by every line: a small
// line after a large one, where the large one's ink lies, and the large one
// again in another colour, all as drawn afresh on an image of their own.
TEST(LclGfxText, PreparedOutlinesAndTheSharedScratchImageDrawAsAfresh) {
  TCanvas kept(900, 520), plain(900, 520);
  plain.gfx->SetCaching(false);
  kept.gfx->PrepareText("29", true, 300, 1);
  kept.gfx->PrepareText("29", true, 120, 1);
  const int prepared = kept.gfx->OutlineBuilds();
  for (TCanvas* cv : {&kept, &plain}) {
    cv->painter.fillRect(0, 0, 900, 260, QColor(30, 90, 160));
    cv->gfx->DrawText("29", 0x5A3A00, taCenter, true, 454, 264, 300);
    cv->gfx->DrawText("29", 0xFFE27A, taCenter, true, 450, 260, 80);
    cv->gfx->DrawText("29", 0xFFE27A, taCenter, true, 450, 260, 300);
    cv->gfx->DrawText("29", 0xFFFFFF, taLeft, true, 10, 440, 120);
  }
  EXPECT_EQ(kept.Done(), plain.Done());
  EXPECT_EQ(kept.gfx->OutlineBuilds() - prepared, 1);  // the 80 alone
}

// Qt notes for every glyph of a large line that the subpixel layout is
// unknown. While a backend that drew one lives, that note alone is dropped;
// every other message reaches the handler that was in place, and that
// handler is back once the last such backend has gone.
std::vector<std::string> GProbes;  // what the test's handler saw

TEST(LclGfxText, TheSubpixelNoteIsDroppedWhileLargeLinesAreDrawn) {
  const QtMessageHandler mine = [](QtMsgType, const QMessageLogContext&, const QString& m) {
    if (m.startsWith(QLatin1String("probe"))) GProbes.push_back(m.toStdString());
  };
  const QtMessageHandler before = qInstallMessageHandler(mine);
  {
    TCanvas first, second;
    first.gfx->DrawText("29", 0xFFFFFF, taLeft, true, 10, 60, 100);
    second.gfx->DrawText("29", 0xFFFFFF, taLeft, true, 10, 60, 100);
    qWarning("probe: the subpixel layout is unknown");
    qWarning("probe: another warning");
    qInfo("probe: information, subpixel layout is unknown");  // only the warning is dropped
    first.gfx.reset();
    qWarning("probe: the subpixel layout is unknown, one backend left");
  }
  qWarning("probe: the subpixel layout is unknown, none left");
  EXPECT_EQ(GProbes, (std::vector<std::string>{
                         "probe: another warning", "probe: information, subpixel layout is unknown",
                         "probe: the subpixel layout is unknown, none left"}));
  EXPECT_EQ(qInstallMessageHandler(before), mine);
}

TEST(LclGfxClip, ConfinesDrawingAndEachClipReplacesTheLast) {
  TCanvas cv(100, 100);
  cv.gfx->SetClip(0, 0, 20, 20);
  cv.gfx->SetClip(10.5, 40.5, 20, 20);  // edges 10..30, 40..60 (ties to even)
  cv.gfx->FillRect(0xFFFFFF, 0, 0, 100, 100);
  cv.gfx->FillCircle(0xFFFFFF, 50, 50, 30);
  cv.gfx->DrawText("clip", 0xFFFFFF, taLeft, false, 0, 10, 20);
  cv.gfx->ResetClip();
  cv.gfx->FillRect(0x0000FF, 90, 90, 10, 10);
  const QImage& img = cv.Done();
  EXPECT_EQ(InkBox(img.copy(0, 0, 90, 90), kBlack), QRect(10, 40, 20, 20));
  EXPECT_EQ(img.pixel(95, 95), qRgb(0, 0, 255));
}

TEST(LclGfxCircle, CoversItsRoundedBoxIncludingTheRightAndBottomPixel) {
  struct TCase {
    double cx, cy, r;
    QRect box;
  };
  for (const TCase& c :
       {TCase{50, 40, 10, QRect(40, 30, 21, 21)},
        TCase{50.5, 40.5, 10, QRect(40, 30, 21, 21)},  // 40.5 and 60.5 round to even
        TCase{20.5, 20.5, 3, QRect(18, 18, 7, 7)},     // 17.5 -> 18, 23.5 -> 24
        TCase{60, 50, 45, QRect(15, 5, 91, 91)}}) {
    SCOPED_TRACE(c.r);
    TCanvas cv(140, 110);
    cv.gfx->FillCircle(0xFFFFFF, c.cx, c.cy, c.r);
    const QImage& img = cv.Done();
    EXPECT_EQ(InkBox(img, kBlack), c.box);
    const QPoint mid = c.box.center();
    EXPECT_GT(Red(img, c.box.left(), mid.y()), 190);  // the edge pixels are (nearly) in
    EXPECT_GT(Red(img, c.box.right(), mid.y()), 190);
    EXPECT_GT(Red(img, mid.x(), c.box.bottom()), 190);
    EXPECT_EQ(Red(img, mid.x(), mid.y()), 255);
    EXPECT_LT(Red(img, c.box.left(), c.box.top()), 128);  // the corners are out
  }
}

TEST(LclGfxCircle, OutlineKeepsInsideTheFilledDisc) {
  TCanvas fill(100, 100), ring(100, 100);
  fill.gfx->FillCircle(0xFFFFFF, 50, 50, 20);
  ring.gfx->StrokeCircle(0xFFFFFF, 50, 50, 20, 3);
  const QImage& f = fill.Done();
  const QImage& r = ring.Done();
  EXPECT_EQ(InkBox(r, kBlack), InkBox(f, kBlack));
  EXPECT_EQ(Red(r, 50, 50), 0);    // hollow
  EXPECT_EQ(Red(r, 31, 50), 255);  // the ring is pixels 30 to 32 on the middle row
  EXPECT_GT(Red(r, 32, 50), 200);
  EXPECT_LT(Red(r, 33, 50), 60);
  EXPECT_EQ(Red(r, 35, 50), 0);
}

// Small shapes come from cached images; they must match what Qt draws
// directly, wherever they land, and a cached image must not leak into a
// shape of another colour or size.
TEST(LclGfxStamp, StampedShapesMatchDirectDrawing) {
  auto direct = [](auto draw) {
    test::EnsureApp();
    QImage img(120, 90, QImage::Format_ARGB32_Premultiplied);
    img.fill(qRgb(20, 60, 20));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return img;
  };
  auto near = [](const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
        worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
      }
    }
    return worst;
  };
  for (int round = 0; round < 2; ++round) {  // the second round draws from the cache
    for (const QPoint at : {QPoint(0, 0), QPoint(37, 21)}) {
      SCOPED_TRACE(at.x());
      TCanvas cv(120, 90, qRgb(20, 60, 20));
      cv.gfx->FillCircle(0xE0C020, 20 + at.x(), 20 + at.y(), 9.3);
      cv.gfx->StrokeRoundRect(0xFFFFFF, 40 + at.x(), 5 + at.y(), 40, 24, 6, 2);
      cv.gfx->FillPolygon({{5.0 + at.x(), 40.0 + at.y()},
                           {30.0 + at.x(), 44.0 + at.y()},
                           {12.0 + at.x(), 60.0 + at.y()}},
                          0xD02020);
      const QImage want = direct([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE0, 0xC0, 0x20));
        p.drawEllipse(QRectF(11 + at.x(), 11 + at.y(), 19, 19));
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(41 + at.x(), 6 + at.y(), 38, 22), 5, 5);
        p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 1));
        p.setBrush(QColor(0xD0, 0x20, 0x20));
        const QPointF tri[3] = {QPointF(5.5 + at.x(), 40.5 + at.y()),
                                QPointF(30.5 + at.x(), 44.5 + at.y()),
                                QPointF(12.5 + at.x(), 60.5 + at.y())};
        p.drawPolygon(tri, 3);
      });
      EXPECT_LE(near(cv.Done(), want), 2);
    }
  }
  TCanvas cv(60, 60);
  cv.gfx->FillCircle(0xFF0000, 20, 20, 5);
  cv.gfx->FillCircle(0x00FF00, 40, 40, 5);
  cv.gfx->FillCircle(0x00FF00, 20, 40, 8);
  const QImage& img = cv.Done();
  EXPECT_EQ(img.pixel(20, 20), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(40, 40), qRgb(0, 255, 0));
  EXPECT_EQ(InkBox(img.copy(0, 30, 30, 30), kBlack), QRect(12, 2, 17, 17));
}

// Large polygons are filled in bands cut to the surface; the pixels must
// still be those of the whole polygon, also for concave shapes running off
// the surface.
TEST(LclGfxPolygon, LargeAndOffSurfacePolygonsMatchDirectDrawing) {
  TPointFArray star;
  for (int i = 0; i < 10; ++i) {
    const double a = i * 3.14159265358979 / 5, r = i % 2 ? 90 : 260;
    star.push_back({170 + r * std::sin(a), 120 - r * std::cos(a)});
  }
  TCanvas cv(320, 240, qRgb(20, 60, 20));
  cv.gfx->FillPolygon(star, 0xE0C040);
  QImage want(320, 240, QImage::Format_ARGB32_Premultiplied);
  want.fill(qRgb(20, 60, 20));
  {
    QPainter p(&want);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE0, 0xC0, 0x40), 1));
    p.setBrush(QColor(0xE0, 0xC0, 0x40));
    QPolygonF poly;
    for (const TPointF& q : star)
      poly << QPointF(std::nearbyint(q.X) + 0.5, std::nearbyint(q.Y) + 0.5);
    p.drawPolygon(poly);
  }
  const QImage& got = cv.Done();
  int worst = 0, lit = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      worst = std::max(worst, std::abs(qRed(got.pixel(x, y)) - qRed(want.pixel(x, y))));
      lit += got.pixel(x, y) == qRgb(0xE0, 0xC0, 0x40);
    }
  }
  EXPECT_LE(worst, 3);
  EXPECT_GT(lit, 20000);
}

TEST(LclGfxLine, WholePixelWidthsLandOnWholeRowsWithRoundEnds) {
  // A level line from x = 20 to 60 at y = 20: odd widths are centred on the
  // pixel row, even ones on the pixel edge; round ends add half the width.
  struct TCase {
    double width;
    int top, bottom, left, right;  // ink box, inclusive
  };
  for (const TCase& c :
       {TCase{1, 20, 20, 20, 60}, TCase{0.2, 20, 20, 20, 60}, TCase{2, 19, 20, 19, 60},
        TCase{2.5, 19, 20, 19, 60}, TCase{3, 19, 21, 19, 61}, TCase{3.4, 19, 21, 19, 61},
        TCase{3.5, 18, 21, 18, 61}, TCase{6, 17, 22, 17, 62}}) {
    SCOPED_TRACE(c.width);
    TCanvas cv(80, 40);
    cv.gfx->DrawLine(0xFFFFFF, 20, 20, 60, 20, c.width);
    const QImage& img = cv.Done();
    for (int y = 10; y < 30; ++y) {
      EXPECT_EQ(Red(img, 40, y), y >= c.top && y <= c.bottom ? 255 : 0) << "y=" << y;
    }
    EXPECT_EQ(InkBox(img, kBlack), QRect(QPoint(c.left, c.top), QPoint(c.right, c.bottom)));
  }
}

TEST(LclGfxLine, UprightSlantedAndZeroLengthLines) {
  TCanvas upright(100, 100), slanted(100, 100), dot(100, 100);
  upright.gfx->DrawLine(0xFFFFFF, 50, 10, 50, 90, 5);
  slanted.gfx->DrawLine(0xFFFFFF, 10, 10, 90, 70, 5);
  dot.gfx->DrawLine(0xFFFFFF, 70, 80, 70, 80, 7);
  EXPECT_EQ(InkBox(upright.Done(), kBlack), QRect(48, 8, 5, 85));
  const QImage& s = slanted.Done();
  EXPECT_EQ(InkBox(s, kBlack), QRect(8, 8, 85, 65));
  for (int x = 12; x <= 88; x += 4) {  // solid all along, no seam at the ends
    EXPECT_EQ(Red(s, x, static_cast<int>(std::lround(10 + (x - 10) * 0.75))), 255) << "x=" << x;
  }
  EXPECT_EQ(InkBox(dot.Done(), kBlack), QRect(67, 77, 7, 7));
}

TEST(LclGfxRoundRect, CornersAreCutAndTheOutlineStaysInside) {
  TCanvas fill(100, 60), line(100, 60);
  fill.gfx->FillRoundRect(0xFFFFFF, 10, 10, 60, 30, 8);
  line.gfx->StrokeRoundRect(0xFFFFFF, 10, 10, 60, 30, 8, 2);
  const QImage& f = fill.Done();
  const QImage& l = line.Done();
  EXPECT_EQ(InkBox(f, kBlack), QRect(10, 10, 60, 30));
  EXPECT_EQ(InkBox(l, kBlack), QRect(10, 10, 60, 30));
  EXPECT_EQ(Red(f, 10, 10), 0);
  EXPECT_EQ(Red(f, 40, 10), 255);
  EXPECT_EQ(Red(l, 40, 10), 255);
  EXPECT_EQ(Red(l, 40, 11), 255);
  EXPECT_EQ(Red(l, 40, 12), 0);
  EXPECT_EQ(Red(l, 40, 25), 0);
  // No radius is a plain rectangle; an oversized one is clamped, not inverted.
  TCanvas sq(100, 60), big(100, 60);
  sq.gfx->FillRoundRect(0xFFFFFF, 10, 10, 60, 30, 0);
  big.gfx->FillRoundRect(0xFFFFFF, 10, 10, 60, 30, 500);
  EXPECT_EQ(Red(sq.Done(), 10, 10), 255);
  const QImage& b = big.Done();
  EXPECT_EQ(Red(b, 40, 25), 255);
  EXPECT_EQ(InkBox(b, kBlack), QRect(10, 10, 60, 30));
}

// The corner ellipse is round(Radius x 2) pixels across, ties to even.
TEST(LclGfxRoundRect, CornerDiameterRoundsHalfToEven) {
  auto draw = [](double radius, bool stroke) {
    TCanvas cv(60, 40);
    if (stroke) {
      cv.gfx->StrokeRoundRect(0xFFFFFF, 5, 5, 40, 24, radius, 1);
    } else {
      cv.gfx->FillRoundRect(0xFFFFFF, 5, 5, 40, 24, radius);
    }
    return QImage(cv.Done());
  };
  for (const bool stroke : {false, true}) {
    SCOPED_TRACE(stroke);
    EXPECT_EQ(draw(4.25, stroke), draw(4, stroke));  // 8.5 -> 8
    EXPECT_EQ(draw(4.75, stroke), draw(5, stroke));  // 9.5 -> 10
    EXPECT_NE(draw(4.5, stroke), draw(4, stroke));   // 9 stays 9
    EXPECT_NE(draw(4.5, stroke), draw(5, stroke));
  }
}

TEST(LclGfxCanvas, WithoutACanvasNothingIsDrawnAndNothingFails) {
  TCanvas cv(60, 60);
  cv.gfx->SetCanvas(nullptr);
  cv.gfx->FillRect(0xFFFFFF, 0, 0, 60, 60);
  cv.gfx->FillRectAlpha(0xFFFFFF, 0, 0, 60, 60, 0.5);
  cv.gfx->FillRoundRect(0xFFFFFF, 0, 0, 60, 60, 5);
  cv.gfx->StrokeRoundRect(0xFFFFFF, 0, 0, 60, 60, 5, 2);
  cv.gfx->FillCircle(0xFFFFFF, 30, 30, 10);
  cv.gfx->StrokeCircle(0xFFFFFF, 30, 30, 10, 2);
  cv.gfx->DrawLine(0xFFFFFF, 0, 0, 60, 60, 3);
  cv.gfx->FillPolygon({{0, 0}, {50, 0}, {0, 50}}, 0xFFFFFF);
  cv.gfx->DrawText("x", 0xFFFFFF, taLeft, false, 10, 10, 12);
  cv.gfx->DrawCard(0, 0, 0, 50, 70);
  cv.gfx->DrawPicture(pcCabin, 0, 0, 50, 50);
  cv.gfx->SetClip(0, 0, 5, 5);
  cv.gfx->ResetClip();
  EXPECT_GT(cv.gfx->TextWidth("still measures", false, 12), 0);
  EXPECT_TRUE(InkBox(cv.Done(), kBlack).isEmpty());
}

TEST(LclGfxCanvas, NonFiniteAndHugeGeometryIsHarmless) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  TCanvas cv(60, 60);
  cv.gfx->FillRect(0xFFFFFF, nan, 0, 10, 10);
  cv.gfx->FillCircle(0xFFFFFF, inf, 30, 1e300);
  cv.gfx->DrawLine(0xFFFFFF, -1e300, 0, 1e300, nan, inf);
  cv.gfx->FillPolygon({{nan, nan}, {1e18, 3}, {0, -inf}}, 0xFFFFFF);
  cv.gfx->DrawCard(3, 0, 0, 1e12, nan);
  cv.gfx->DrawText("big", 0xFFFFFF, taCenter, true, inf, nan, 1e9);
  cv.gfx->SetClip(nan, 0, inf, 10);
  cv.gfx->ResetClip();
  cv.gfx->FillRect(0x0000FF, 50, 50, 5, 5);
  // The backend still draws, and the absurd card size was clamped.
  EXPECT_EQ(cv.Done().pixel(52, 52), qRgb(0, 0, 255));
  EXPECT_TRUE(cv.gfx->HasScaledCard(3, 4096, 8));
}

}  // namespace
}  // namespace pegloft
