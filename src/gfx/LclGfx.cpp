// The Qt backend's canvas: the painter and scale it draws with, clips, the
// rounding of logical pixels to device pixels, and plain rectangles. Shapes,
// text and images are in LclGfxShapes, LclGfxText and LclGfxImages.
#include "gfx/LclGfx.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "gfx/LclGfxPixels.h"

namespace pegloft {

using namespace lcl;

namespace {

// Each edge is rounded on its own, so adjacent rectangles never overlap or gap.
// A negative size covers nothing (Qt would flip it over instead).
QRect PixelRect(double x, double y, double w, double h) {
  const int l = Px(x), t = Px(y);
  return QRect(l, t, std::max(0, Px(x + w) - l), std::max(0, Px(y + h) - t));
}

int PenWidth(double width) { return RoundWithin(width, 1, 10000); }

// Device pixels per logical pixel are kept within what a screen can have.
double SaneScale(double scale) {
  return std::isfinite(scale) && scale > 0 ? std::clamp(scale, 0.25, 8.0) : 1.0;
}

}  // namespace

TLclGfx::TLclGfx(QString resourceRoot) : root_(std::move(resourceRoot)) { InitPegloftAssets(); }

TLclGfx::~TLclGfx() = default;

void TLclGfx::SetCanvas(QPainter* canvas, double scale) {
  canvas_ = canvas;
  canvasFont_ = nullptr;
  scale_ = SaneScale(scale);
  origin_ = QPoint();
  clip_.reset();
  baseClip_.reset();
}

void TLclGfx::SetBaseClip(const QRect& r) {
  if (r.isNull())
    baseClip_.reset();
  else
    baseClip_ = r;
  clip_.reset();
  ApplyClip();
}

void TLclGfx::ApplyClip() {
  if (!canvas_) return;
  if (clip_)
    canvas_->setClipRect(*clip_);
  else if (baseClip_)
    canvas_->setClipRect(*baseClip_);
  else
    canvas_->setClipping(false);
}

// Rounded on the screen's device pixels, then moved onto the canvas: every
// call lands on the same pixels whichever image it is drawn on.
QPoint TLclGfx::DevicePoint(double x, double y) const {
  return QPoint(Px(Dev(x)), Px(Dev(y))) - origin_;
}

QRect TLclGfx::DeviceRect(double x, double y, double w, double h) const {
  return PixelRect(Dev(x), Dev(y), Dev(w), Dev(h)).translated(-origin_);
}

// Pens are rounded in logical pixels first, as at scale 1, so a scaled paint
// is a sharper copy of the same picture.
int TLclGfx::DevicePen(double width) const {
  return RoundWithin(PenWidth(width) * scale_, 1, 10000);
}

int TLclGfx::DeviceSide(double side, double scale) {
  return RoundWithin(std::max(side, 8.0) * SaneScale(scale), 8, kMaxImageSide);
}

void TLclGfx::FillRect(int color, double x, double y, double w, double h) {
  if (!canvas_) return;
  canvas_->fillRect(DeviceRect(x, y, w, h), ToColor(color));
}

void TLclGfx::FillRectAlpha(int color, double x, double y, double w, double h, double alpha) {
  if (!canvas_ || !(alpha > 0.004)) return;
  if (alpha >= 0.996) return FillRect(color, x, y, w, h);
  canvas_->fillRect(DeviceRect(x, y, w, h),
                    ToColor(color, static_cast<int>(RoundEven(alpha * 255))));
}

void TLclGfx::SetClip(double x, double y, double w, double h) {
  const QRect r = DeviceRect(x, y, w, h);
  clip_ = baseClip_ ? r & *baseClip_ : r;
  ApplyClip();
}

void TLclGfx::ResetClip() {
  clip_.reset();
  ApplyClip();
}

}  // namespace pegloft
