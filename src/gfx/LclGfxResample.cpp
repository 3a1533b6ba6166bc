/*
 * Resizes images with the Mitchell cubic filter, one axis at a time. ResampleMitchell first has
 * MitchellTaps work out, for each target column and row, which source pixels count and by how
 * much, with MitchellKernel giving the raw weights. It then filters rows into a float buffer and
 * that buffer's columns into the result. Values are rounded to bytes only at the end, so the first
 * pass adds no rounding error.
 */
#include "gfx/LclGfxResample.h"

#include <algorithm>
#include <cmath>

namespace pegloft {

namespace {

constexpr double kB = 1.0 / 3.0;
constexpr double kC = 1.0 / 3.0;

// Separable pass buffer: premultiplied channels as floats, 4 per pixel.
using TPlane = std::vector<float>;

// The kernel has negative parts, so a sum can land below 0 or above 255 beside a sharp edge; it is
// clamped before the cast.
uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0f, 255.0f));
}

}  // namespace

// Two cubics that meet at 1/18 where |x| = 1. The peak is 8/9 at 0, and the outer piece dips below
// zero, to about -0.035 at 1.5, which keeps edges crisp.
double MitchellKernel(double x) {
  const double a = std::fabs(x);
  if (a < 1) {
    return ((12 - 9 * kB - 6 * kC) * a * a * a + (-18 + 12 * kB + 6 * kC) * a * a + (6 - 2 * kB)) /
           6;
  }
  if (a < 2) {
    return ((-kB - 6 * kC) * a * a * a + (6 * kB + 30 * kC) * a * a + (-12 * kB - 48 * kC) * a +
            (8 * kB + 24 * kC)) /
           6;
  }
  return 0;
}

std::vector<TFilterTaps> MitchellTaps(int srcLen, int dstLen) {
  std::vector<TFilterTaps> taps(std::max(dstLen, 0));
  if (srcLen <= 0) return taps;
  const double scale = static_cast<double>(srcLen) / dstLen;
  // Shrinking stretches the kernel over the source so that no pixel is skipped; enlarging leaves
  // it at its own width. From 100 to 50 pixels, scale is 2 and support is 4.
  const double widen = std::max(scale, 1.0);
  const double support = 2 * widen;
  for (int i = 0; i < dstLen; ++i) {
    const double center = (i + 0.5) * scale;
    const int lo = static_cast<int>(std::floor(center - support));
    const int hi = static_cast<int>(std::ceil(center + support));
    TFilterTaps& t = taps[i];
    t.first = std::clamp(lo, 0, srcLen - 1);
    const int last = std::clamp(hi, 0, srcLen - 1);
    std::vector<double> acc(last - t.first + 1, 0.0);
    double sum = 0;
    for (int j = lo; j <= hi; ++j) {
      const double wgt = MitchellKernel((j + 0.5 - center) / widen);
      if (wgt == 0) continue;
      // Weights beyond an edge go to the edge pixel. In the 100 to 50 case, target 0 has its
      // centre at 1 and spans -3..5, so the weights of -3..-1 join that of pixel 0.
      acc[std::clamp(j, 0, srcLen - 1) - t.first] += wgt;
      sum += wgt;
    }
    t.weights.resize(acc.size());
    // Dividing by the sum makes the weights add up to 1, so a flat colour keeps its value.
    for (size_t k = 0; k < acc.size(); ++k) t.weights[k] = static_cast<float>(acc[k] / sum);
  }
  return taps;
}

QImage ResampleMitchell(const QImage& source, int w, int h) {
  if (source.isNull() || w <= 0 || h <= 0) return {};
  const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int sw = src.width();
  const int sh = src.height();
  const auto xTaps = MitchellTaps(sw, w);
  const auto yTaps = MitchellTaps(sh, h);

  // Horizontal pass: every source row to w pixels, from the row widened to
  // floats once so the tap loop is plain multiply-adds on four lanes.
  TPlane mid(static_cast<size_t>(sh) * w * 4);
  std::vector<float> line(static_cast<size_t>(sw) * 4);
  for (int y = 0; y < sh; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    for (int x = 0; x < sw; ++x) {
      line[x * 4 + 0] = static_cast<float>(qAlpha(row[x]));
      line[x * 4 + 1] = static_cast<float>(qRed(row[x]));
      line[x * 4 + 2] = static_cast<float>(qGreen(row[x]));
      line[x * 4 + 3] = static_cast<float>(qBlue(row[x]));
    }
    float* out = &mid[static_cast<size_t>(y) * w * 4];
    for (int x = 0; x < w; ++x) {
      const TFilterTaps& t = xTaps[x];
      // No bounds check is needed: MitchellTaps keeps first and the last weight's pixel inside the
      // source.
      const float* in = &line[static_cast<size_t>(t.first) * 4];
      float acc[4] = {0, 0, 0, 0};
      const size_t n = t.weights.size();
      for (size_t k = 0; k < n; ++k) {
        const float wgt = t.weights[k];
        for (int c = 0; c < 4; ++c) acc[c] += wgt * in[k * 4 + c];
      }
      for (int c = 0; c < 4; ++c) out[x * 4 + c] = acc[c];
    }
  }

  // Vertical pass into the result; colour never exceeds alpha.
  QImage dst(w, h, QImage::Format_ARGB32_Premultiplied);
  std::vector<float> acc(static_cast<size_t>(w) * 4);
  for (int y = 0; y < h; ++y) {
    const TFilterTaps& t = yTaps[y];
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (size_t k = 0; k < t.weights.size(); ++k) {
      const float wgt = t.weights[k];
      const float* in = &mid[(t.first + k) * static_cast<size_t>(w) * 4];
      // Whole rows are added up at a time, so the buffer is read in memory order.
      for (int i = 0; i < w * 4; ++i) acc[i] += wgt * in[i];
    }
    auto* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // Alpha is rounded first because it caps the colours: alpha 100.4 gives 100, and a red of
      // 100.6 would otherwise give 101.
      const uint8_t a = ToByte(acc[x * 4]);
      out[x] = qRgba(std::min(ToByte(acc[x * 4 + 1]), a), std::min(ToByte(acc[x * 4 + 2]), a),
                     std::min(ToByte(acc[x * 4 + 3]), a), a);
    }
  }
  return dst;
}

}  // namespace pegloft
