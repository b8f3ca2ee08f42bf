/*
 * Resizes an image in two separable passes. Tables of normalised cubic weights are built once for
 * each axis. A horizontal pass then writes unrounded doubles for every source row at the target
 * width, and a vertical pass mixes those rows into the 32-bit result, rounding and clamping each
 * channel to a byte. Only red, green and blue are carried through; each output pixel gets the
 * opaque value that qRgb gives.
 */
#include "CubicResampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orv {

namespace {

constexpr double kCubicCoefficient = -0.5;
constexpr double kCubicRadius = 2.0;

// A piecewise cubic that is 1 at 0, 0 at every other integer, and 0 from |x| = 2 on. With a =
// -0.5, x = 0.5 gives 0.5625 and x = 1.5 gives -0.0625.
double CubicKernel(double x) {
  const double a = kCubicCoefficient;
  x = std::fabs(x);
  if (x < 1) return ((a + 2) * x - (a + 3)) * x * x + 1;
  if (x < 2) return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
  return 0;
}

// The weights of one destination pixel along one axis.
struct TTaps {
  int first = 0;
  std::vector<double> weights;
};

std::vector<TTaps> MakeTaps(int sourceSize, int destSize) {
  // Example: shrinking 400 source pixels to 100 gives scale 0.25, widen 4 and radius 8, so each
  // destination pixel draws on 16 source pixels. Enlarging gives widen 1 and at most 4 taps.
  const double scale = static_cast<double>(destSize) / sourceSize;
  const double widen = scale < 1 ? 1 / scale : 1;  // wider support when shrinking
  const double radius = kCubicRadius * widen;
  std::vector<TTaps> taps(static_cast<size_t>(destSize));
  for (int d = 0; d < destSize; ++d) {
    // Pixel centres line up, not left edges. At scale 2, destination pixel 3 sits at source
    // position 1.25 and takes source pixels 0 to 3.
    const double center = (d + 0.5) / scale - 0.5;
    // first and last are the nearest pixels strictly inside the radius, clipped to the source. The
    // weight of any clipped-off pixel is made up by the normalisation below.
    const int first = std::max(0, static_cast<int>(std::floor(center - radius)) + 1);
    const int last = std::min(sourceSize - 1, static_cast<int>(std::ceil(center + radius)) - 1);
    TTaps& tap = taps[static_cast<size_t>(d)];
    tap.first = first;
    double total = 0;
    for (int s = first; s <= last; ++s) {
      // Dividing by widen stretches the kernel across the wider support when shrinking.
      const double w = CubicKernel((s - center) / widen);
      tap.weights.push_back(w);
      total += w;
    }
    if (tap.weights.empty()) {  // a destination pixel beyond the source's edge
      tap.first = std::clamp(static_cast<int>(std::lround(center)), 0, sourceSize - 1);
      tap.weights.push_back(1);
      total = 1;
    }
    // After normalising, the weights sum to 1, so a flat colour stays the same flat colour even at
    // clipped borders.
    for (double& w : tap.weights) w /= total;
  }
  return taps;
}

// Negative lobes can push a sum below 0 or above 255 near sharp edges; the clamp keeps each
// channel inside a byte.
uint8_t ToByte(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

QImage CubicResample(const QImage& source, int width, int height) {
  // Checked before MakeTaps, which divides by the source size.
  if (source.isNull() || width <= 0 || height <= 0) return {};
  // RGB32 lets every scan line be read as QRgb values, whatever the source's format.
  const QImage input = source.convertToFormat(QImage::Format_RGB32);
  const std::vector<TTaps> columns = MakeTaps(input.width(), width);
  const std::vector<TTaps> rows = MakeTaps(input.height(), height);

  // Horizontal pass into a float buffer, then the vertical pass.
  std::vector<double> across(static_cast<size_t>(input.height()) * width * 3);
  // across keeps width pixels of three unrounded doubles for each source row. Rounding waits for
  // the vertical pass, so each channel is rounded only once.
  for (int y = 0; y < input.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(input.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const TTaps& tap = columns[static_cast<size_t>(x)];
      double r = 0, g = 0, b = 0;
      for (size_t i = 0; i < tap.weights.size(); ++i) {
        const QRgb pixel = line[tap.first + static_cast<int>(i)];
        r += tap.weights[i] * qRed(pixel);
        g += tap.weights[i] * qGreen(pixel);
        b += tap.weights[i] * qBlue(pixel);
      }
      double* out = &across[(static_cast<size_t>(y) * width + x) * 3];
      out[0] = r;
      out[1] = g;
      out[2] = b;
    }
  }
  QImage result(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const TTaps& tap = rows[static_cast<size_t>(y)];
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < width; ++x) {
      double sum[3] = {0, 0, 0};
      for (size_t i = 0; i < tap.weights.size(); ++i) {
        // Reads row tap.first + i of across at column x. The vertical taps index source rows,
        // which the horizontal pass kept at the full source height.
        const double* in = &across[(static_cast<size_t>(tap.first) + i) * width * 3 + static_cast<size_t>(x) * 3];
        for (int c = 0; c < 3; ++c) sum[c] += tap.weights[i] * in[c];
      }
      line[x] = qRgb(ToByte(sum[0]), ToByte(sum[1]), ToByte(sum[2]));
    }
  }
  return result;
}

}  // namespace orv
