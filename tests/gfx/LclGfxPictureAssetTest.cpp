// The eleven embedded campaign pictures, loaded and drawn by the real
// backend at their own size and at the size they have beside a panel.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <cmath>
#include <set>

#include "LclGfxTestCanvas.h"
#include "campaign/CribPicture.h"

namespace pegloft {
namespace {

using test::InkBox;
using test::TCanvas;

const QSize kPortrait(596, 878), kScene(800, 600);

const std::pair<TPicture, QSize> kPictures[] = {
    {pcQueen, kPortrait}, {pcQueenFangs, kPortrait}, {pcQueenCup, kPortrait}, {pcGrim, kPortrait},
    {pcPip, kPortrait},   {pcJune, kPortrait},       {pcBarnaby, kPortrait},  {pcHesper, kPortrait},
    {pcForest, kScene},   {pcDen, kScene},           {pcCabin, kScene}};

// A colour none of the pictures uses, so any pixel left in it was not drawn.
const QRgb kKey = qRgb(255, 0, 255);

int KeyPixels(const QImage& img, const QRect& r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) n += img.pixel(x, y) == kKey;
  }
  return n;
}

// Draws the picture through the backend at w x h with a 10 px margin and
// checks that it covers exactly its rectangle, every pixel of it.
QImage DrawAt(TPicture pic, int w, int h) {
  TCanvas cv(w + 20, h + 20, kKey);
  cv.gfx->DrawPicture(pic, 10, 10, w, h);
  const QImage& img = cv.Done();
  const QRect where(10, 10, w, h);
  EXPECT_EQ(InkBox(img, kKey), where);
  EXPECT_EQ(KeyPixels(img, where), 0);
  return img.copy(where);
}

TEST(LclGfxPictures, EveryCampaignPictureIsEmbeddedAtItsSizeAndDrawsSmaller) {
  ASSERT_EQ(std::size(kPictures), static_cast<size_t>(PictureCount));
  test::EnsureApp();
  InitPegloftAssets();
  std::set<QByteArray> digests;
  for (const auto& [pic, size] : kPictures) {
    SCOPED_TRACE(PictureResourceName(pic));
    const QImage source(QString(":/") + QString::fromStdString(PictureResourceName(pic)));
    ASSERT_FALSE(source.isNull());
    EXPECT_EQ(source.size(), size);
    const QImage rgba = source.convertToFormat(QImage::Format_ARGB32);
    digests.insert(QCryptographicHash::hash(
        QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes()),
        QCryptographicHash::Sha1));
    DrawAt(pic, size.width(), size.height());
    // Beside a panel a picture is about 300 px high; it must still be a
    // picture there, with shading, not a flat fill.
    const int h = 300, w = static_cast<int>(std::lround(300.0 * size.width() / size.height()));
    const QImage small = DrawAt(pic, w, h);
    std::set<QRgb> colours;
    for (int y = 0; y < small.height(); y += 2) {
      for (int x = 0; x < small.width(); x += 2) colours.insert(small.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 1000u);
  }
  EXPECT_EQ(digests.size(), static_cast<size_t>(PictureCount));  // no two alike
}

}  // namespace
}  // namespace pegloft
