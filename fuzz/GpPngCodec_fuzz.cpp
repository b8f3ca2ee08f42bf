// links: orv_codecs
// Feeds arbitrary bytes to the PNG reader; a picture that decodes must come
// back unchanged from its own encoding. Its colour profile, when it has one,
// is loaded and converts a pixel.
#include <cstddef>
#include <cstdint>
#include <span>

#include "GpColorProfile.h"
#include "GpPngCodec.h"

namespace {
constexpr size_t kMaxInput = 1 << 20;
constexpr int64_t kMaxCheckedPixels = 1 << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string profile = orv::pdx::PngColorProfile(std::span(data, size));
  if (const auto transform = orv::pdx::TGpColorProfile::ToSrgb(profile, orv::pdx::TGpProfileSpace::Rgb)) {
    uint32_t pixel = 0x80C08040;
    transform->ConvertArgb({&pixel, 1});
    if (pixel >> 24 != 0x80) __builtin_trap();  // alpha kept
  }
  const auto pixels = orv::pdx::DecodePng(std::span(data, size));
  if (!pixels || int64_t{pixels->Width} * pixels->Height > kMaxCheckedPixels) return 0;
  const std::string again = orv::pdx::EncodePng(*pixels);
  const auto back = orv::pdx::DecodePng(std::span(reinterpret_cast<const uint8_t*>(again.data()), again.size()));
  if (!back || back->Argb != pixels->Argb) __builtin_trap();
  return 0;
}
