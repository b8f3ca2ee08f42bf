// links: orv_platform
// Feeds arbitrary bytes to the BMP reader; a bitmap that loads must come
// back pixel for pixel from its own file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "Bitmap.h"

namespace {
constexpr size_t kMaxInput = 1 << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  orv::TBitmap bitmap;
  try {
    bitmap.LoadFromBytes(std::span(data, size));
  } catch (const orv::EInvalidGraphic&) {
    return 0;
  }
  orv::TBitmap copy;
  copy.LoadFromBytes(bitmap.SaveToBytes());
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (copy.Pixel(x, y) != bitmap.Pixel(x, y)) __builtin_trap();
  return 0;
}
