// The embedded images, the card and picture caches, and the resampling
// filter the caches scale with.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <array>
#include <numeric>
#include <set>

#include "LclGfxTestCanvas.h"
#include "gfx/LclGfxResample.h"

namespace pegloft {
namespace {

using test::InkBox;
using test::TCanvas;

QImage LoadResource(const std::string& name) {
  test::EnsureApp();
  InitPegloftAssets();
  return QImage(QString(":/") + QString::fromStdString(name));
}

TEST(LclGfxAssets, ResourceNamesFollowSuitAndTwoDigitRank) {
  const std::pair<int, const char*> cards[] = {{0, "CARD_CLUBS_01"},
                                               {9, "CARD_CLUBS_10"},
                                               {12, "CARD_CLUBS_13"},
                                               {13, "CARD_DIAMONDS_01"},
                                               {36, "CARD_HEARTS_11"},
                                               {51, "CARD_SPADES_13"},
                                               {-1, ""},
                                               {52, ""}};
  for (const auto& [card, name] : cards) EXPECT_EQ(CardResourceName(card), name) << card;
  const std::pair<int, const char*> pictures[] = {{pcQueen, "CHAR_QUEEN"},
                                                  {pcQueenFangs, "CHAR_QUEEN_FANGS"},
                                                  {pcHesper, "CHAR_HESPER"},
                                                  {pcCabin, "CHAR_CABIN"},
                                                  {11, ""},
                                                  {-1, ""}};
  for (const auto& [pic, name] : pictures) EXPECT_EQ(PictureResourceName(pic), name) << pic;
}

TEST(LclGfxAssets, EveryCardFaceIsEmbeddedWithRoundedTransparentCorners) {
  std::set<QByteArray> digests;
  for (int card = 0; card < 52; ++card) {
    SCOPED_TRACE(CardResourceName(card));
    const QImage face = LoadResource(CardResourceName(card));
    ASSERT_FALSE(face.isNull());
    EXPECT_EQ(face.size(), QSize(328, 465));
    EXPECT_TRUE(face.hasAlphaChannel());
    EXPECT_EQ(qAlpha(face.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(face.pixel(327, 464)), 0);
    EXPECT_EQ(qAlpha(face.pixel(164, 232)), 255);
    EXPECT_EQ(qAlpha(face.pixel(164, 2)), 255);
    digests.insert(QCryptographicHash::hash(
        QByteArray(reinterpret_cast<const char*>(face.constBits()), face.sizeInBytes()),
        QCryptographicHash::Sha1));
    // Hearts and diamonds print in red; the number cards of clubs and spades
    // have no red at all.
    int red = 0;
    for (int y = 0; y < 465; y += 2) {
      for (int x = 0; x < 328; x += 2) {
        const QRgb p = face.pixel(x, y);
        red += qAlpha(p) == 255 && qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90;
      }
    }
    const bool redSuit = card / 13 == 1 || card / 13 == 2;
    if (redSuit) {
      EXPECT_GT(red, 100);
    } else if (card % 13 < 10) {
      EXPECT_EQ(red, 0);
    }
  }
  EXPECT_EQ(digests.size(), 52u);  // no two faces alike
}

TEST(LclGfxAssets, IconHoldsFiveSizesAt32Bits) {
  test::EnsureApp();
  InitPegloftAssets();
  QImageReader reader(":/PEGLOFT_ICO", "ico");
  ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
  EXPECT_EQ(reader.imageCount(), 5);
  std::set<int> sizes;
  for (int i = 0; i < reader.imageCount(); ++i) {
    ASSERT_TRUE(reader.jumpToImage(i));
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), img.height());
    EXPECT_TRUE(img.hasAlphaChannel());
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);  // rounded, transparent corner
    EXPECT_EQ(qAlpha(img.pixel(img.width() / 2, img.height() / 2)), 255);
    sizes.insert(img.width());
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64}));
}

TEST(LclGfxCards, DrawsOurOwnResamplingOfTheFaceAtTheRoundedSize) {
  TCanvas cv(140, 180, qRgba(0, 0, 0, 0));
  cv.gfx->DrawCard(17, 10.5, 20.4, 100.4, 142.6);  // at 10, 20, size 100 x 143
  const QImage& img = cv.Done();
  const QImage want = ResampleMitchell(LoadResource("CARD_DIAMONDS_05"), 100, 143);
  EXPECT_EQ(img.copy(10, 20, 100, 143), want);
  EXPECT_EQ(InkBox(img, qRgba(0, 0, 0, 0)), QRect(10, 20, 100, 143));
  // Qt's own smooth scaling is another filter and gives other pixels.
  const QImage qt = LoadResource("CARD_DIAMONDS_05")
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(100, 143, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  EXPECT_NE(qt, want);
}

TEST(LclGfxCards, TinySizesDrawAtEightPixels) {
  TCanvas cv(40, 40, qRgba(0, 0, 0, 0));
  cv.gfx->DrawCard(0, 5, 5, 3, -2);
  cv.Done();
  EXPECT_EQ(cv.gfx->CardSizes(), (std::vector<QSize>{QSize(8, 8)}));
  EXPECT_TRUE(cv.gfx->HasScaledCard(0, 8, 8));
  EXPECT_TRUE(InkBox(cv.image, qRgba(0, 0, 0, 0)).intersected(QRect(5, 5, 8, 8)) ==
              InkBox(cv.image, qRgba(0, 0, 0, 0)));
  TCanvas none(40, 40, qRgba(0, 0, 0, 0));
  none.gfx->DrawCard(-1, 5, 5, 20, 30);
  none.gfx->DrawCard(52, 5, 5, 20, 30);
  EXPECT_TRUE(InkBox(none.Done(), qRgba(0, 0, 0, 0)).isEmpty());
  EXPECT_EQ(none.gfx->CardScaleCount(), 0);
}

// One paint of the play phase: hand, played cards and starter at three sizes.
void PaintPlay(TLclGfx& g, double scale) {
  const double hw = 100 * scale, pw = 84 * scale, sw = 70 * scale;
  for (int i = 0; i < 6; ++i) g.DrawCard(i * 7, 10 + i * 30, 300, hw, hw * 1.43);
  for (int i = 0; i < 5; ++i) g.DrawCard(40 + i, 10 + i * 25, 150, pw, pw * 1.43);
  g.DrawCard(51, 300, 20, sw, sw * 1.43);
}

TEST(LclGfxCards, EverySizeOfAPaintStaysScaledAcrossPaints) {
  TCanvas cv(500, 500);
  PaintPlay(*cv.gfx, 1);
  EXPECT_EQ(cv.gfx->CardScaleCount(), 12);
  EXPECT_EQ(cv.gfx->CardSizes().size(), 3u);
  for (int paint = 0; paint < 3; ++paint) PaintPlay(*cv.gfx, 1);
  EXPECT_EQ(cv.gfx->CardScaleCount(), 12);  // nothing rescaled
  for (int card : {0, 7, 35, 40, 44, 51}) {
    EXPECT_TRUE(cv.gfx->HasScaledCard(card,
                                      card < 40   ? 100
                                      : card < 51 ? 84
                                                  : 70,
                                      card < 40   ? 143
                                      : card < 51 ? 120
                                                  : 100))
        << card;
  }
  // A window resize brings three new sizes: each card is rebuilt once, and
  // the least recently used sizes make way.
  PaintPlay(*cv.gfx, 1.25);
  EXPECT_EQ(cv.gfx->CardScaleCount(), 24);
  PaintPlay(*cv.gfx, 1.25);
  EXPECT_EQ(cv.gfx->CardScaleCount(), 24);
  const std::vector<QSize> sizes = cv.gfx->CardSizes();
  ASSERT_EQ(sizes.size(), static_cast<size_t>(TLclGfx::CardSizeSlots));
  EXPECT_EQ(sizes.front(), QSize(88, 125));  // the new starter was drawn last (87.5 -> 88)
  EXPECT_EQ(sizes.back(), QSize(70, 100));   // the newest old size is the one kept
  EXPECT_TRUE(cv.gfx->HasScaledCard(51, 70, 100));
  EXPECT_FALSE(cv.gfx->HasScaledCard(0, 100, 143));
  EXPECT_FALSE(cv.gfx->HasScaledCard(40, 84, 120));
}

TEST(LclGfxCards, LeastRecentlyUsedSizeIsTheOneDropped) {
  TCanvas cv(300, 300);
  TLclGfx& g = *cv.gfx;
  for (int w : {40, 50, 60, 70}) g.DrawCard(5, 0, 0, w, w * 1.4);
  g.DrawCard(5, 0, 0, 40, 56);  // 40 is fresh again, 50 is now the oldest
  EXPECT_EQ(g.CardScaleCount(), 4);
  g.DrawCard(5, 0, 0, 80, 112);
  EXPECT_EQ(g.CardScaleCount(), 5);
  EXPECT_TRUE(g.HasScaledCard(5, 40, 56));
  EXPECT_FALSE(g.HasScaledCard(5, 50, 70));
  g.DrawCard(5, 0, 0, 50, 70);  // comes back, scaled anew
  EXPECT_EQ(g.CardScaleCount(), 6);
}

TEST(LclGfxCards, CachingNeverChangesWhatIsDrawn) {
  TCanvas fresh(200, 200), reused(200, 200);
  fresh.gfx->DrawCard(30, 20, 20, 90, 128);
  PaintPlay(*reused.gfx, 1);
  reused.gfx->DrawCard(30, 0, 0, 90, 128);  // scaled while other sizes are cached
  PaintPlay(*reused.gfx, 0.5);
  reused.painter.fillRect(reused.image.rect(), Qt::black);
  reused.gfx->DrawCard(30, 20, 20, 90, 128);  // from the cache now
  EXPECT_EQ(reused.gfx->CardScaleCount(), 12 + 1 + 12);
  EXPECT_EQ(fresh.Done(), reused.Done());
}

// A resource folder with only the cabin scene in it.
struct TPictureFolder {
  QTemporaryDir dir;
  TPictureFolder() {
    test::EnsureApp();
    QImage cabin(80, 60, QImage::Format_ARGB32);
    cabin.fill(qRgb(200, 120, 40));
    cabin.save(dir.filePath("CHAR_CABIN"), "PNG");
  }
  QString Root() const { return dir.path() + "/"; }
};

TEST(LclGfxPictures, MissingPicturesDrawNothingAndOutOfRangeIsIgnored) {
  test::EnsureApp();
  const QTemporaryDir empty;
  TCanvas missing(200, 200, qRgb(0, 0, 0), empty.path() + "/");
  for (int pic = -1; pic <= 11; ++pic) missing.gfx->DrawPicture(pic, 10, 10, 100, 120);
  EXPECT_TRUE(InkBox(missing.Done(), qRgb(0, 0, 0)).isEmpty());
  EXPECT_EQ(missing.gfx->PictureScaleCount(), 0);
  TCanvas embedded(200, 200);  // the real pictures are there, but not these
  for (int pic : {-1, PictureCount}) embedded.gfx->DrawPicture(pic, 10, 10, 100, 120);
  EXPECT_TRUE(InkBox(embedded.Done(), qRgb(0, 0, 0)).isEmpty());
  EXPECT_EQ(embedded.gfx->PictureScaleCount(), 0);
}

// Two sizes of a picture are kept (the screens of a portrait window show one
// picture at two sizes); a third drops the one drawn longest ago.
TEST(LclGfxPictures, EachPictureKeepsItsTwoLatestSizes) {
  static_assert(TLclGfx::PictureSizeSlots == 2);
  TPictureFolder folder;
  TCanvas cv(200, 200, qRgb(0, 0, 0), folder.Root());
  TLclGfx& g = *cv.gfx;
  g.DrawPicture(pcCabin, 10.4, 20.6, 3, 3);  // minimum 8 x 8
  EXPECT_EQ(g.PictureScaleCount(), 1);
  g.DrawPicture(pcCabin, 10, 20, 8, 8);
  EXPECT_EQ(g.PictureScaleCount(), 1);
  g.DrawPicture(pcCabin, 50, 50, 100, 75);
  g.DrawPicture(pcCabin, 50, 50, 100, 75);
  EXPECT_EQ(g.PictureScaleCount(), 2);
  g.DrawPicture(pcCabin, 10, 20, 8, 8);  // alternating between two sizes keeps both
  EXPECT_EQ(g.PictureScaleCount(), 2);
  g.DrawPicture(pcCabin, 0, 0, 20, 15);  // a third drops 100 x 75, drawn longest ago
  EXPECT_EQ(g.PictureScaleCount(), 3);
  g.DrawPicture(pcCabin, 10, 20, 8, 8);
  EXPECT_EQ(g.PictureScaleCount(), 3);
  g.DrawPicture(pcCabin, 50, 50, 100, 75);
  EXPECT_EQ(g.PictureScaleCount(), 4);
  g.DrawPicture(pcForest, 0, 0, 100, 75);  // not in the folder
  EXPECT_EQ(g.PictureScaleCount(), 4);
  const QImage& img = cv.Done();
  EXPECT_EQ(InkBox(img, qRgb(0, 0, 0)), QRect(0, 0, 20, 15) | QRect(50, 50, 100, 75));
  EXPECT_EQ(img.pixel(100, 90), qRgb(200, 120, 40));  // a flat picture scales flat
}

// A picture scaled ahead at the size and scale a draw will ask for is only
// copied then, and looks the same as one scaled on the spot.
TEST(LclGfxPictures, APreparedPictureIsDrawnWithoutScalingAgain) {
  TPictureFolder folder;
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    TLclGfx ahead(folder.Root());
    EXPECT_FALSE(ahead.PictureReady(pcCabin, 100.4, 75.2, scale));
    ahead.PreparePicture(pcCabin, 100.4, 75.2, scale);
    ahead.PreparePicture(pcForest, 100, 75, scale);  // missing: nothing kept, nothing fails
    ahead.PreparePicture(PictureCount, 100, 75, scale);
    EXPECT_TRUE(ahead.PictureReady(pcCabin, 100.4, 75.2, scale));
    EXPECT_FALSE(ahead.PictureReady(pcCabin, 101, 75.2, scale));
    EXPECT_FALSE(ahead.PictureReady(pcCabin, 100.4, 75.2, scale + 1));
    EXPECT_FALSE(ahead.PictureReady(pcForest, 100, 75, scale));
    EXPECT_EQ(ahead.PictureScaleCount(), 1);
    const int side = static_cast<int>(200 * scale);
    TCanvas drawn(side, side, qRgb(0, 0, 0), folder.Root());
    TCanvas fresh(side, side, qRgb(0, 0, 0), folder.Root());
    for (TCanvas* cv : {&drawn, &fresh}) {
      TLclGfx& g = cv == &drawn ? ahead : *cv->gfx;
      g.SetCanvas(&cv->painter, scale);
      g.DrawPicture(pcCabin, 20, 30, 100.4, 75.2);
      g.SetCanvas(nullptr);
    }
    EXPECT_EQ(ahead.PictureScaleCount(), 1);
    EXPECT_EQ(fresh.gfx->PictureScaleCount(), 1);
    EXPECT_EQ(drawn.Done(), fresh.Done());
  }
}

// A picture that could not be loaded is looked for again on the next draw.
TEST(LclGfxPictures, AMissingPictureIsRetriedLater) {
  TPictureFolder folder;
  TCanvas cv(120, 120, qRgb(0, 0, 0), folder.Root());
  cv.gfx->DrawPicture(pcForest, 10, 10, 40, 30);
  QImage forest(80, 60, QImage::Format_ARGB32);
  forest.fill(qRgb(30, 140, 60));
  ASSERT_TRUE(forest.save(folder.dir.filePath("CHAR_FOREST"), "PNG"));
  cv.gfx->DrawPicture(pcForest, 60, 60, 40, 30);
  const QImage& img = cv.Done();
  EXPECT_EQ(InkBox(img, qRgb(0, 0, 0)), QRect(60, 60, 40, 30));
  EXPECT_EQ(img.pixel(80, 75), qRgb(30, 140, 60));
  EXPECT_EQ(cv.gfx->PictureScaleCount(), 1);
}

TEST(LclGfxCards, AMissingFaceDrawsAnOutlineInsteadOfFailing) {
  TPictureFolder folder;  // has no card faces
  TCanvas cv(100, 100, qRgb(0, 80, 0), folder.Root());
  cv.gfx->DrawCard(0, 10, 10, 50, 70);
  const QImage& img = cv.Done();
  EXPECT_EQ(InkBox(img, qRgb(0, 80, 0)), QRect(10, 10, 50, 70));
  EXPECT_EQ(img.pixel(35, 45), qRgb(255, 255, 255));
  EXPECT_EQ(cv.gfx->CardScaleCount(), 0);
}

TEST(LclGfxResample, KernelHasTheMitchellNetravaliShape) {
  EXPECT_NEAR(MitchellKernel(0), 8.0 / 9, 1e-12);
  EXPECT_NEAR(MitchellKernel(1), 1.0 / 18, 1e-12);
  EXPECT_NEAR(MitchellKernel(-1), 1.0 / 18, 1e-12);
  EXPECT_EQ(MitchellKernel(2), 0);
  EXPECT_EQ(MitchellKernel(2.5), 0);
  EXPECT_LT(MitchellKernel(1.5), 0);  // the negative lobe that keeps edges sharp
  for (double x : {0.3, 0.999, 1.7}) EXPECT_EQ(MitchellKernel(x), MitchellKernel(-x));
  for (double x : {1.0, 2.0}) EXPECT_NEAR(MitchellKernel(x - 1e-9), MitchellKernel(x + 1e-9), 1e-6);
  // Integer-spaced samples sum to one (a flat signal stays flat).
  for (double t : {0.0, 0.25, 0.5}) {
    double sum = 0;
    for (int k = -2; k <= 2; ++k) sum += MitchellKernel(t + k);
    EXPECT_NEAR(sum, 1, 1e-12) << t;
  }
}

TEST(LclGfxResample, TapsSumToOneAndStayInsideTheSource) {
  const std::pair<int, int> cases[] = {{328, 100}, {465, 143}, {328, 328}, {100, 328},
                                       {7, 3},     {1, 9},     {9, 1},     {800, 17}};
  for (const auto& [src, dst] : cases) {
    SCOPED_TRACE(std::to_string(src) + " -> " + std::to_string(dst));
    const auto taps = MitchellTaps(src, dst);
    ASSERT_EQ(taps.size(), static_cast<size_t>(dst));
    for (const TFilterTaps& t : taps) {
      EXPECT_NEAR(std::accumulate(t.weights.begin(), t.weights.end(), 0.0), 1.0, 1e-5);
      EXPECT_GE(t.first, 0);
      EXPECT_LE(t.first + static_cast<int>(t.weights.size()), src);
    }
    // Downscaling widens the kernel to cover every source pixel it stands for.
    if (src > dst) {
      EXPECT_GE(taps[dst / 2].weights.size(), static_cast<size_t>(std::min(src, 2 * src / dst)));
    }
  }
}

TEST(LclGfxResample, FlatImagesStayFlat) {
  for (const QRgb colour : {qRgba(200, 100, 50, 255), qRgba(60, 30, 0, 128)}) {
    QImage src(328, 465, QImage::Format_ARGB32_Premultiplied);
    src.fill(colour);
    for (const QSize size : {QSize(100, 143), QSize(8, 8), QSize(400, 600)}) {
      const QImage out = ResampleMitchell(src, size.width(), size.height());
      ASSERT_EQ(out.size(), size);
      QImage want(size, QImage::Format_ARGB32_Premultiplied);
      want.fill(colour);
      EXPECT_EQ(out, want) << size.width();
    }
  }
}

TEST(LclGfxResample, DownscalingAveragesInsteadOfAliasing) {
  QImage src(64, 64, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x)
      src.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  }
  const QImage out = ResampleMitchell(src, 16, 16);
  for (int y = 2; y < 14; ++y) {
    for (int x = 2; x < 14; ++x) EXPECT_NEAR(qRed(out.pixel(x, y)), 127.5, 2) << x << "," << y;
  }
}

// Transparent pixels must not bleed their hidden colour into the edge.
TEST(LclGfxResample, TransparentEdgesKeepTheirColour) {
  QImage src(40, 40, QImage::Format_ARGB32);
  src.fill(qRgba(0, 0, 0, 0));
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 20; ++x) src.setPixel(x, y, qRgba(220, 20, 30, 255));
  }
  const QImage out = ResampleMitchell(src, 13, 13);
  int edge = 0;
  for (int y = 0; y < 13; ++y) {
    for (int x = 0; x < 13; ++x) {
      const QRgb p = out.pixel(x, y);  // premultiplied
      ASSERT_LE(qRed(p), qAlpha(p));
      if (qAlpha(p) < 40 || qAlpha(p) > 215) continue;
      ++edge;
      const QColor c = QColor::fromRgba(qUnpremultiply(p));
      EXPECT_NEAR(c.red(), 220, 12) << x;
      EXPECT_NEAR(c.green(), 20, 12) << x;
    }
  }
  EXPECT_GT(edge, 0);
}

}  // namespace
}  // namespace pegloft
