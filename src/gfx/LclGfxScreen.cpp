#include "gfx/LclGfxScreen.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "gfx/LclGfxPixels.h"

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
// Rows of the image taken together when finding what lies over a layer.
constexpr int kBand = 16;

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

// A call's logical bounds as device pixels of the image, widened by the margin.
QRect DeviceBounds(const TRectF& r, double ratio, const QRect& all) {
  const auto lo = [&](double v) { return static_cast<int>(std::floor(v * ratio)) - kMargin; };
  const auto hi = [&](double v) { return static_cast<int>(std::ceil(v * ratio)) + kMargin; };
  const double l = std::clamp(r.X, -1e6, 1e6), t = std::clamp(r.Y, -1e6, 1e6);
  const double rr = std::clamp(r.X + r.W, -1e6, 1e6), b = std::clamp(r.Y + r.H, -1e6, 1e6);
  return QRect(QPoint(lo(l), lo(t)), QPoint(hi(rr) - 1, hi(b) - 1)) & all;
}

// The least and greatest x of the polygon between the lines y = lo and y =
// hi: at its corners between them or where its edges cross them (anywhere,
// for a corner that is not a number). False when it does not reach there.
bool SlabExtent(const TPointF* p, size_t n, double lo, double hi, double& x0, double& x1) {
  bool any = false;
  const auto take = [&](double x) {
    x0 = any ? std::min(x0, x) : x;
    x1 = any ? std::max(x1, x) : x;
    any = true;
  };
  for (size_t i = 0; i < n; ++i) {
    const TPointF& a = p[i];
    const TPointF& b = p[(i + 1) % n];
    if (!std::isfinite(a.X) || !std::isfinite(a.Y)) {
      take(-1e9);
      take(1e9);
      continue;
    }
    if (a.Y >= lo && a.Y <= hi) take(a.X);
    for (const double y : {lo, hi}) {
      if ((a.Y < y) != (b.Y < y)) take(a.X + (y - a.Y) / (b.Y - a.Y) * (b.X - a.X));
    }
  }
  return any;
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
    const QRect d = DeviceBounds(r, ratio, all);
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

size_t TLclScreen::CoveringLayer(const TGfxList& list, double ratio) const {
  const auto& ops = list.Ops();
  size_t found = ops.size();
  for (size_t i = 0; i < ops.size(); ++i) {
    const TGfxOp& op = ops[i];
    if (op.Kind != TGfxOpKind::Layer) continue;
    // Rounded as the backend places it; a layer is opaque over its box.
    const TRectF& b = op.Bounds;
    if (!op.Clip.On && lcl::Px(b.X * ratio) <= 0 && lcl::Px(b.Y * ratio) <= 0 &&
        lcl::Px((b.X + b.W) * ratio) >= image_.width() &&
        lcl::Px((b.Y + b.H) * ratio) >= image_.height())
      found = i;
    i += op.Count;
  }
  return found;
}

std::vector<QRect> TLclScreen::DrawnOver(const TGfxList& list, size_t at, double ratio) const {
  const QRect all = image_.rect();
  std::vector<std::vector<std::pair<int, int>>> bands((all.height() + kBand - 1) / kBand);
  const auto& ops = list.Ops();
  for (size_t i = at + 1 + ops[at].Count; i < ops.size(); ++i) {
    const TGfxOp& op = ops[i];
    if (op.Kind == TGfxOpKind::Layer) i += op.Count;  // drawn within its bounds
    const QRect d = DeviceBounds(op.Bounds, ratio, all);
    if (d.isEmpty()) continue;
    for (int band = d.top() / kBand; band <= d.bottom() / kBand; ++band) {
      int left = d.left(), right = d.right();
      if (op.Kind == TGfxOpKind::FillPolygon) {
        double x0 = 0, x1 = 0;
        const double lo = (band * kBand - kMargin) / ratio;
        const double hi = ((band + 1) * kBand + kMargin) / ratio;
        if (!SlabExtent(list.Points().data() + op.First, op.Count, lo, hi, x0, x1)) continue;
        left = std::max(left, static_cast<int>(std::floor(std::max(x0 * ratio, -1e6))) - kMargin);
        right = std::min(right, static_cast<int>(std::ceil(std::min(x1 * ratio, 1e6))) + kMargin);
        if (left > right) continue;
      }
      bands[band].push_back({left, right});
    }
  }
  std::vector<QRect> rects;
  for (size_t band = 0; band < bands.size(); ++band) {
    auto& spans = bands[band];
    std::sort(spans.begin(), spans.end());
    const int top = static_cast<int>(band) * kBand;
    const int height = std::min(kBand, all.height() - top);
    for (size_t k = 0; k < spans.size();) {
      auto [left, right] = spans[k];
      for (++k; k < spans.size() && spans[k].first <= right + 1; ++k)
        right = std::max(right, spans[k].second);
      rects.emplace_back(left, top, right - left + 1, height);
    }
  }
  return rects;
}

// A layer over all of the image hides everything drawn before it, which is
// left out. When the image shows that same layer already, it is copied back
// only where the last paint drew over it.
void TLclScreen::PaintWhole(double ratio) {
  const size_t layer = CoveringLayer(scratch_, ratio);
  if (layer == scratch_.Size()) return scratch_.Replay(gfx_, nullptr, &gfx_);
  std::vector<QRect> stale;
  const size_t shown = valid_ ? CoveringLayer(shown_, ratio) : shown_.Size();
  const size_t end = layer + 1 + scratch_.Ops()[layer].Count;
  if (shown < shown_.Size() &&
      SameCalls(shown_, shown, shown + 1 + shown_.Ops()[shown].Count, scratch_, layer, end)) {
    stale = DrawnOver(shown_, shown, ratio);
    gfx_.SetLayerStale(&stale);
  }
  scratch_.Replay(gfx_, layer, scratch_.Size(), nullptr, &gfx_);
  gfx_.SetLayerStale(nullptr);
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
        PaintWhole(ratio);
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
