// links: orv_codecs
// Feeds arbitrary bytes to the TIFF reader: damage must come back as no
// picture, never as a fault.
#include <cstddef>
#include <cstdint>
#include <span>

#include "GpTiffCodec.h"

namespace {
constexpr size_t kMaxInput = 1 << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  orv::pdx::DecodeTiff(std::span(data, size));
  return 0;
}
