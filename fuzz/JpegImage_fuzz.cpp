// links: orv_platform
// Feeds arbitrary bytes to the JPEG reader and decoder: every codec error
// must come back as an exception.
#include <cstddef>
#include <cstdint>
#include <span>

#include "Bitmap.h"
#include "JpegImage.h"

namespace {
constexpr size_t kMaxInput = 1 << 20;
constexpr int kMaxPixels = 1 << 22;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  orv::TJPEGImage image;
  try {
    image.LoadFromBytes(std::span(data, size));
    if (static_cast<int64_t>(image.Width()) * image.Height() <= kMaxPixels) image.Rasterize();
  } catch (const orv::EDecodeError&) {
  }
  return 0;
}
