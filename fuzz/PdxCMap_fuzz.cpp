// links: orv_pdf_document
// Reads arbitrary bytes as a binary CMap and looks codes up in it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "PdxCMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kMaxInput = 1 << 20;
  if (size > kMaxInput) return 0;
  orv::TMemoryStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
  orv::pdx::TPdxCMap map;
  map.LoadFromStream(stream);
  for (uint32_t length = 0; length <= 4; ++length) {
    map.LookupText(length, 0x41);
    map.LookupCode(length, 0x8140);
  }
  return 0;
}
