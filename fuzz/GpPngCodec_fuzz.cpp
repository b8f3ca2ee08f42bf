// links: orv_codecs
// Feeds arbitrary bytes to the PNG reader; a picture that decodes must come
// back unchanged from its own encoding.
#include <cstddef>
#include <cstdint>
#include <span>

#include "GpPngCodec.h"

namespace {
constexpr size_t kMaxInput = 1 << 20;
constexpr int64_t kMaxCheckedPixels = 1 << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const auto pixels = orv::pdx::DecodePng(std::span(data, size));
  if (!pixels || int64_t{pixels->Width} * pixels->Height > kMaxCheckedPixels) return 0;
  const std::string again = orv::pdx::EncodePng(*pixels);
  const auto back = orv::pdx::DecodePng(std::span(reinterpret_cast<const uint8_t*>(again.data()), again.size()));
  if (!back || back->Argb != pixels->Argb) __builtin_trap();
  return 0;
}
