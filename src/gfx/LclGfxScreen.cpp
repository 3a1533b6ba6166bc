#include "gfx/LclGfxScreen.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pegloft {

namespace {

// Device pixels added round a call's logical bounds: edges rounded to whole
// pixels, outlines on pixel centres, anti-aliasing.
constexpr int kMargin = 2;
// Past this share of the image, one pass over all of it is cheaper than
// several over parts.
constexpr double kWholeShare = 0.6;

// Rectangles this close are repainted as one.
constexpr int kNear = 4;

// Merges rectangles that overlap or nearly touch until none do.
void MergeNear(std::vector<QRect>& rects) {
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size(); ++i) {
      for (size_t j = i + 1; j < rects.size();) {
        if (rects[i].adjusted(-kNear, -kNear, kNear, kNear).intersects(rects[j])) {
          rects[i] |= rects[j];
          rects[j] = rects.back();
          rects.pop_back();
          merged = true;
        } else {
          ++j;
        }
      }
    }
  }
}

}  // namespace

QSize TLclScreen::DeviceSize(QSize logical, double ratio) {
  return QSize(static_cast<int>(std::ceil(logical.width() * ratio)),
               static_cast<int>(std::ceil(logical.height() * ratio)));
}

bool TLclScreen::Fits(QSize logical, double ratio) const {
  return valid_ && ratio == ratio_ && image_.size() == DeviceSize(logical, ratio);
}

void TLclScreen::Record(double ratio, const TDraw& draw, TGfxList& into) {
  gfx_.SetCanvas(nullptr, ratio);  // text is measured at the device size it is drawn at
  into.SetMeasure(&gfx_);
  into.Clear();
  draw(into);
}

std::vector<QRect> TLclScreen::DeviceDamage(const TGfxList& before, const TGfxList& after,
                                            double ratio) const {
  std::vector<QRect> rects;
  const QRect all = image_.rect();
  for (const TRectF& r : Damage(before, after)) {
    const auto lo = [&](double v) { return static_cast<int>(std::floor(v * ratio)) - kMargin; };
    const auto hi = [&](double v) { return static_cast<int>(std::ceil(v * ratio)) + kMargin; };
    const double l = std::clamp(r.X, -1e6, 1e6), t = std::clamp(r.Y, -1e6, 1e6);
    const double rr = std::clamp(r.X + r.W, -1e6, 1e6), b = std::clamp(r.Y + r.H, -1e6, 1e6);
    const QRect d = QRect(QPoint(lo(l), lo(t)), QPoint(hi(rr) - 1, hi(b) - 1)) & all;
    if (!d.isEmpty()) rects.push_back(d);
  }
  MergeNear(rects);
  if (rects.size() > MaxRects) {
    QRect around;
    for (const QRect& r : rects) around |= r;
    rects = {around};
  }
  double area = 0;
  for (const QRect& r : rects) area += static_cast<double>(r.width()) * r.height();
  if (area > kWholeShare * all.width() * all.height()) rects = {all};
  return rects;
}

QRegion TLclScreen::Logical(const std::vector<QRect>& device, double ratio) const {
  QRegion region;
  for (const QRect& r : device) {
    const int l = static_cast<int>(std::floor(r.left() / ratio));
    const int t = static_cast<int>(std::floor(r.top() / ratio));
    const int rr = static_cast<int>(std::ceil((r.right() + 1) / ratio));
    const int b = static_cast<int>(std::ceil((r.bottom() + 1) / ratio));
    region += QRect(l, t, rr - l, b - t);
  }
  return region;
}

QRegion TLclScreen::Changed(QSize logical, double ratio, const TDraw& draw) {
  if (!Fits(logical, ratio)) return QRegion(QRect(QPoint(0, 0), logical));
  Record(ratio, draw, scratch_);
  return Logical(DeviceDamage(shown_, scratch_, ratio), ratio);
}

QRegion TLclScreen::Paint(QSize logical, double ratio, const TDraw& draw) {
  if (!Fits(logical, ratio)) {
    image_ = QImage(DeviceSize(logical, ratio), QImage::Format_ARGB32_Premultiplied);
    ratio_ = ratio;
    valid_ = false;
  }
  Record(ratio, draw, scratch_);
  repainted_ = valid_ ? DeviceDamage(shown_, scratch_, ratio) : std::vector{image_.rect()};
  // The backend puts every device pixel in place itself, so it paints with
  // an unscaled painter; the ratio goes back on the image for the copy.
  image_.setDevicePixelRatio(1);
  if (!repainted_.empty() && !image_.isNull()) {
    QPainter canvas(&image_);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    gfx_.SetCanvas(&canvas, ratio);
    const bool whole = repainted_.size() == 1 && repainted_[0] == image_.rect();
    for (const QRect& r : repainted_) {
      if (whole) {
        scratch_.Replay(gfx_, nullptr, &gfx_);
        break;
      }
      // Calls that may reach into r, a little widened for their rounding.
      const TRectF only =
          RectF((r.left() - kMargin - 1) / ratio, (r.top() - kMargin - 1) / ratio,
                (r.width() + 2 * kMargin + 2) / ratio, (r.height() + 2 * kMargin + 2) / ratio);
      gfx_.SetBaseClip(r);
      scratch_.Replay(gfx_, &only, &gfx_);
    }
    gfx_.SetBaseClip(QRect());
    gfx_.SetCanvas(nullptr, ratio);
  }
  image_.setDevicePixelRatio(ratio);
  std::swap(shown_, scratch_);
  valid_ = true;
  return Logical(repainted_, ratio);
}

}  // namespace pegloft
