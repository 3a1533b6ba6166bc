// The backend on a high-DPI surface: callers draw in logical pixels, the
// backend places shapes on device pixels, sets text in the device font and
// resamples cards and pictures once at their device size.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "LclGfxTestCanvas.h"
#include "gfx/LclGfxResample.h"

namespace pegloft {
namespace {

using test::InkBox;
using test::TCanvas;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kClear = qRgba(0, 0, 0, 0);

// A canvas of device pixels drawn at `scale` device pixels per logical pixel.
struct TScaledCanvas : TCanvas {
  TScaledCanvas(int w, int h, double scale, QRgb background = kBlack,
                QString root = QStringLiteral(":/"))
      : TCanvas(w, h, background, std::move(root)) {
    gfx->SetCanvas(&painter, scale);
  }
};

TEST(LclGfxScale, ShapesAreRoundedOnDevicePixels) {
  struct TCase {
    const char* Name;
    std::function<void(TGfx&)> Draw;
    QRect Box;  // ink at scale 2, in device pixels
  } cases[] = {
      // 10.3 * 2 = 20.6 rounds to 21: placed on the device pixel, not on 2 * 10.
      {"rect", [](TGfx& g) { g.FillRect(0xFFFFFF, 10.3, 5, 20, 10.2); }, QRect(21, 10, 40, 20)},
      // A circle covers its right and bottom edge pixel: two device pixels.
      {"circle", [](TGfx& g) { g.FillCircle(0xFFFFFF, 50, 40, 10); }, QRect(80, 60, 42, 42)},
      // A one-pixel level line is two device rows, with round ends.
      {"line", [](TGfx& g) { g.DrawLine(0xFFFFFF, 20, 20, 60, 20, 1); },
       QRect(QPoint(39, 39), QPoint(120, 40))},
      {"rounded", [](TGfx& g) { g.FillRoundRect(0xFFFFFF, 5, 6, 30, 20, 4); },
       QRect(10, 12, 60, 40)},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TScaledCanvas cv(200, 160, 2);
    k.Draw(*cv.gfx);
    EXPECT_EQ(InkBox(cv.Done(), kBlack), k.Box);
  }
  // Clipping is in logical pixels too.
  TScaledCanvas cv(200, 160, 2);
  cv.gfx->SetClip(10, 10, 20, 20);
  cv.gfx->FillRect(0xFFFFFF, 0, 0, 100, 100);
  EXPECT_EQ(InkBox(cv.Done(), kBlack), QRect(20, 20, 40, 40));
}

TEST(LclGfxScale, OutlinesKeepTheirLogicalWidth) {
  // A 1.5 wide outline is 2 logical pixels at scale 1, so 4 device pixels at 2.
  TScaledCanvas cv(200, 160, 2);
  cv.gfx->StrokeRoundRect(0xFFFFFF, 10, 10, 60, 40, 0.4, 1.5);
  const QImage& img = cv.Done();
  int lit = 0;
  for (int x = 20; x < 80; ++x) lit += qRed(img.pixel(x, 60)) > 128;
  EXPECT_EQ(lit, 4);
}

TEST(LclGfxScale, CardsAreResampledOnceAtTheirDeviceSize) {
  TScaledCanvas cv(500, 360, 2, kClear);
  cv.gfx->DrawCard(17, 10.5, 20.4, 100.4, 142.6);  // device 21, 41, size 201 x 285
  cv.gfx->DrawCard(17, 130, 20.4, 100.4, 142.6);
  EXPECT_EQ(cv.gfx->CardScaleCount(), 1);
  EXPECT_EQ(cv.gfx->CardSizes(), (std::vector<QSize>{QSize(201, 285)}));
  EXPECT_TRUE(cv.gfx->HasScaledCard(17, 201, 285));
  const QImage& img = cv.Done();
  test::EnsureApp();
  const QImage face = QImage(QStringLiteral(":/CARD_DIAMONDS_05"))
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage want = ResampleMitchell(face, 201, 285);
  EXPECT_EQ(img.copy(21, 41, 201, 285), want);
  EXPECT_EQ(InkBox(img, kClear), QRect(21, 41, 201, 285) | QRect(260, 41, 201, 285));

  // The eight-pixel floor is a logical one.
  TScaledCanvas tiny(60, 60, 2, kClear);
  tiny.gfx->DrawCard(0, 5, 5, 3, -2);
  EXPECT_EQ(tiny.gfx->CardSizes(), (std::vector<QSize>{QSize(16, 16)}));
}

TEST(LclGfxScale, PicturesAreResampledOnceAtTheirDeviceSize) {
  QTemporaryDir dir;
  test::EnsureApp();
  QImage cabin(80, 60, QImage::Format_ARGB32);
  cabin.fill(qRgb(200, 120, 40));
  ASSERT_TRUE(cabin.save(dir.filePath("CHAR_CABIN"), "PNG"));
  TScaledCanvas cv(300, 200, 2, kBlack, dir.path() + "/");
  cv.gfx->DrawPicture(pcCabin, 10, 20, 100, 75);
  cv.gfx->DrawPicture(pcCabin, 10, 20, 100, 75);
  EXPECT_EQ(cv.gfx->PictureScaleCount(), 1);
  EXPECT_EQ(InkBox(cv.Done(), kBlack), QRect(20, 40, 200, 150));
}

TEST(LclGfxScale, TextIsSetInTheDeviceFontAndMeasuredInLogicalPixels) {
  TCanvas one(200, 100);
  TScaledCanvas two(400, 200, 2);
  for (TCanvas* cv : {&one, static_cast<TCanvas*>(&two)})
    cv->gfx->DrawText("Ag", 0xFFFFFF, taLeft, false, 20, 40, 24);
  const QRect a = InkBox(one.Done(), kBlack);
  const QRect b = InkBox(two.Done(), kBlack);
  ASSERT_FALSE(a.isEmpty());
  // The glyphs are drawn twice as large, about the same logical place.
  EXPECT_NEAR(b.height(), 2.0 * a.height(), 0.1 * a.height() + 1);
  EXPECT_NEAR(b.width(), 2.0 * a.width(), 0.1 * a.width() + 1);
  EXPECT_NEAR(b.top(), 2.0 * a.top(), 3);
  EXPECT_NEAR(b.left(), 2.0 * a.left(), 3);
  // Widths come back in logical pixels: layouts fit the same text either way.
  const std::string line = "Cribbage for two, three or four";
  const double w1 = one.gfx->TextWidth(line, false, 16);
  const double w2 = two.gfx->TextWidth(line, false, 16);
  EXPECT_NEAR(w2, w1, 0.05 * w1 + 1);
  // Centred text is centred on the logical x whatever the scale.
  TScaledCanvas centred(400, 200, 2);
  centred.gfx->DrawText("Pegloft", 0xFFFFFF, taCenter, true, 100, 50, 20);
  const QRect c = InkBox(centred.Done(), kBlack);
  EXPECT_NEAR(c.center().x(), 200, 3);
}

}  // namespace
}  // namespace pegloft
