// Image resampling with the Mitchell–Netravali cubic (B = C = 1/3). Qt's own
// smooth scaling is a different filter, so card faces are scaled here.
#pragma once

#include <QImage>
#include <vector>

namespace pegloft {

// The filter kernel: support 2, k(0) = 8/9, k(±1) = 1/18, k(±2) = 0.
double MitchellKernel(double x);

// The source pixels that feed one destination pixel and their weights
// (summing to 1). Downscaling widens the kernel by the scale factor so it
// averages every source pixel it covers; edges clamp to the border pixel.
struct TFilterTaps {
  int first = 0;
  std::vector<float> weights;
};
std::vector<TFilterTaps> MitchellTaps(int srcLen, int dstLen);

// Resamples the whole of src into a w x h premultiplied ARGB32 image. The
// work happens on premultiplied values so transparent edges do not bleed
// their hidden colour; results are clamped (the kernel overshoots).
QImage ResampleMitchell(const QImage& src, int w, int h);

}  // namespace pegloft
