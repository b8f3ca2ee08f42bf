// links: orv_images
// Feeds arbitrary bytes to the PNG reader, with the reduce flags taken from
// the last byte; a decoded colour plane must inflate to the picture's size.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "PdxFlate.h"
#include "PdxPNG.h"
#include "Streams.h"

namespace {
constexpr size_t kMaxInput = 1 << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  orv::TMemoryStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
  orv::pdx::TPNGReader png;
  const uint8_t flags = data[size - 1];
  png.ReduceColorTo8Bit = flags & 1;
  png.ReduceAlphaTo8Bit = flags & 2;
  png.ScanOnly = flags == 0xFF;
  png.LoadFromStream(stream);
  if (png.PassedThrough || png.ColorPlane.empty()) return 0;
  constexpr uint64_t kMaxChecked = 1 << 22;
  const uint64_t samples = png.ColorType == 2 || png.ColorType == 6 ? 3 : 1;
  const uint64_t expected = (samples * png.Width * png.ColorDepth + 7) / 8 * png.Height;
  if (expected <= kMaxChecked && orv::pdx::InflateString(png.ColorPlane).size() != expected) __builtin_trap();
  return 0;
}
