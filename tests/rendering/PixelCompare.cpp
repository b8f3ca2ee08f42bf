/*
 * PPM pictures from peers and bitmaps from the renderer are read into RgbImage, and a picture is
 * measured against a reference. The measures are the mean channel error, the share of pixels far
 * off in place, and the share still far off when any neighbour within one pixel may match.
 * MatchesReference turns these measures into a verdict. Pictures whose sizes differ by up to
 * kSizeSlack are compared over their shared top-left area.
 */
#include "PixelCompare.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "Bitmap.h"

namespace orvtest {

namespace {

// A channel difference above 64 of 255 makes a pixel far off.
constexpr int kFarDifference = 64;
constexpr double kMaxFarShare = 0.005;
constexpr double kMaxMeanError = 8;
// A 1275-pixel page still matches a 1277-pixel one; at 1278 the sizes are judged different.
constexpr int kSizeSlack = 2;

// (10,200,30) against (12,120,30) gives 80, which is far off.
int ChannelDistance(const RgbImage& a, int ax, int ay, const RgbImage& b, int bx, int by) {
  const uint8_t* p = &a.rgb[(static_cast<size_t>(ay) * a.width + ax) * 3];
  const uint8_t* q = &b.rgb[(static_cast<size_t>(by) * b.width + bx) * 3];
  return std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
}

}  // namespace

RgbImage ReadPpm(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  file >> magic;
  // Header fields may be preceded by "#" comment lines (ghostscript writes one).
  const auto field = [&](int& value) {
    while (file >> std::ws && file.peek() == '#') file.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    file >> value;
  };
  field(width);
  field(height);
  field(maxValue);
  // Skips the single whitespace byte between the maximum value and the pixel bytes.
  file.get();
  RgbImage image;
  // Any other format or depth gives width 0, which every caller checks.
  if (magic != "P6" || maxValue != 255 || width <= 0 || height <= 0) return image;
  image.rgb.resize(static_cast<size_t>(width) * height * 3);
  // A short read clears the bytes, and width stays 0.
  if (!file.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()))) {
    image.rgb.clear();
    return image;
  }
  image.width = width;
  image.height = height;
  return image;
}

RgbImage FromBitmap(const orv::TBitmap& bitmap) {
  RgbImage image{bitmap.Width(), bitmap.Height(), {}};
  image.rgb.reserve(static_cast<size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The low byte is taken as red, then green, then blue: 0x00FF8040 gives r 0x40, g 0x80, b
      // 0xFF.
      const auto color = static_cast<uint32_t>(bitmap.Pixel(x, y));
      image.rgb.insert(image.rgb.end(), {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                                         static_cast<uint8_t>(color >> 16)});
    }
  }
  return image;
}

PixelDifference ComparePixels(const RgbImage& ours, const RgbImage& reference) {
  PixelDifference result;
  // Here sizesMatch stays false and every measure stays 0.
  if (ours.width == 0 || reference.width == 0 || std::abs(ours.width - reference.width) > kSizeSlack ||
      std::abs(ours.height - reference.height) > kSizeSlack) {
    return result;
  }
  result.sizesMatch = true;
  const int w = std::min(ours.width, reference.width);
  const int h = std::min(ours.height, reference.height);
  double channelSum = 0;
  size_t far = 0, farShifted = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) {
        // Each image uses its own width for its rows, because the widths may differ.
        channelSum += std::abs(ours.rgb[(static_cast<size_t>(y) * ours.width + x) * 3 + c] -
                               reference.rgb[(static_cast<size_t>(y) * reference.width + x) * 3 + c]);
      }
      if (ChannelDistance(ours, x, y, reference, x, y) > kFarDifference) ++far;
      // Starts above 255, the largest distance possible, so any neighbour replaces it.
      int best = 256;
      // Edge pixels compare with the nearest reference pixel inside.
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          // Clamping keeps neighbours inside the shared area; outside it the edge pixel is reused.
          best = std::min(best, ChannelDistance(ours, x, y, reference, std::clamp(x + dx, 0, w - 1),
                                                std::clamp(y + dy, 0, h - 1)));
        }
      }
      if (best > kFarDifference) ++farShifted;
    }
  }
  const double pixels = static_cast<double>(w) * h;
  // One channel off by 255 in a 10×10 image gives 255 / 300 = 0.85.
  result.meanAbsoluteError = channelSum / (pixels * 3);
  result.farShare = static_cast<double>(far) / pixels;
  result.farShareShifted = static_cast<double>(farShifted) / pixels;
  return result;
}

bool MatchesReference(const PixelDifference& difference) {
  // The verdict uses the shifted far share and the mean error.
  return difference.sizesMatch && difference.farShareShifted <= kMaxFarShare &&
         difference.meanAbsoluteError <= kMaxMeanError;
}

}  // namespace orvtest
