// links: orv_fonts
// Reads arbitrary bytes as a GSUB table for the vertical forms it gives.
#include <cstddef>
#include <cstdint>
#include <span>

#include "PdxVerticalForms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kMaxInput = 1 << 20;
  if (size > kMaxInput) return 0;
  orv::pdx::ReadVerticalForms(std::span(data, size));
  return 0;
}
