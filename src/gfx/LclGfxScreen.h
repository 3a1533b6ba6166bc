// The window's picture of the screen, repainted only where it changed. A
// paint records the calls the renderer makes, compares them with the calls
// the image shows, and replays only the calls that meet the rectangles where
// the two differ; a new size or scale repaints everything.
#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>
#include <functional>
#include <vector>

#include "gfx/CribGfxList.h"
#include "gfx/LclGfx.h"

namespace pegloft {

class TLclScreen {
 public:
  // Draws the whole screen, beginning with an opaque fill of all of it (as
  // every screen of the renderer does), so any part can be painted alone.
  using TDraw = std::function<void(TGfx&)>;

  // More separate rectangles than this are repainted as the one around them.
  static constexpr size_t MaxRects = 12;

  TLclGfx& Gfx() { return gfx_; }
  const TLclGfx& Gfx() const { return gfx_; }
  // The screen as last painted, in device pixels with the ratio it was
  // painted at.
  const QImage& Image() const { return image_; }

  // Where the screen as draw draws it now differs from the image, in logical
  // pixels (whole pixels, rounded outward): what the window asks to repaint.
  // All of it when the size or the ratio differ from the image's.
  QRegion Changed(QSize logical, double ratio, const TDraw& draw);
  // Brings the image to logical × ratio device pixels and up to date with
  // draw, repainting only what changed; returns that, in logical pixels.
  QRegion Paint(QSize logical, double ratio, const TDraw& draw);
  // The next paint repaints everything.
  void Invalidate() { valid_ = false; }
  // The device rectangles the last Paint repainted.
  const std::vector<QRect>& Repainted() const { return repainted_; }

 private:
  static QSize DeviceSize(QSize logical, double ratio);
  bool Fits(QSize logical, double ratio) const;
  void Record(double ratio, const TDraw& draw, TGfxList& into);
  // The device rectangles of the image that differ between the two lists.
  std::vector<QRect> DeviceDamage(const TGfxList& before, const TGfxList& after,
                                  double ratio) const;
  QRegion Logical(const std::vector<QRect>& device, double ratio) const;
  // The top-level index of the last layer of list that covers the whole
  // image (everything before it is hidden), or list.Size().
  size_t CoveringLayer(const TGfxList& list, double ratio) const;
  // Device rectangles of the image holding every pixel the calls after the
  // layer at `at` of list may have drawn over it: band by band of rows, so
  // a thin slanted polygon covers little more than itself.
  std::vector<QRect> DrawnOver(const TGfxList& list, size_t at, double ratio) const;
  // Repaints all of the image, from a layer covering it on where there is one.
  void PaintWhole(double ratio);

  TLclGfx gfx_;
  QImage image_;
  double ratio_ = 1;
  TGfxList shown_;    // what the image shows
  TGfxList scratch_;  // a newer recording
  bool valid_ = false;
  std::vector<QRect> repainted_;
};

}  // namespace pegloft
