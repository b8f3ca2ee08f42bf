// links: orv_images
// The pro engine's DCT image class over arbitrary data: the header, both CMYK
// readings and the decode must end in a picture or EDecodeError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "JpegImage.h"
#include "PdxJPEG.h"

namespace {
// A few hundred bytes can announce a picture of the whole pixel budget, whose
// decode outlasts the run's time limit; the header is still read. A test of
// the normal build decodes the kept one whole.
constexpr int64_t kMaxDecodedPixels = 1 << 22;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  try {
    orv::pdx::TPDFJPEGImage image;
    image.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (int64_t{image.GetWidth()} * image.GetHeight() > kMaxDecodedPixels) return 0;
    image.GetBitmap();
    image.DecodeUninverted();
  } catch (const orv::EDecodeError&) {
  }
  return 0;
}
