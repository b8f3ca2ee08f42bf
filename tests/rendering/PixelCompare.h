#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orv {
class TBitmap;
}

namespace orvtest {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows top down, three bytes a pixel
};

// A binary (P6, 8-bit) PPM file; an empty image when it is not one.
RgbImage ReadPpm(const std::filesystem::path& path);
RgbImage FromBitmap(const orv::TBitmap& bitmap);

struct PixelDifference {
  bool sizesMatch = false;  // within two pixels; the common part is compared
  double meanAbsoluteError = 0;  // over every channel
  double farShare = 0;           // pixels whose largest channel differs by more than 64
  double farShareShifted = 0;    // the same when a pixel may match any reference pixel one away
};

PixelDifference ComparePixels(const RgbImage& ours, const RgbImage& reference);

// Whether a page picture matches a peer's rendering: sizes agree, at most
// 0.5% of pixels far off with a one-pixel tolerance, mean error at most 8.
bool MatchesReference(const PixelDifference& difference);

}  // namespace orvtest
