// links: orv_pdf_document
// Loads arbitrary bytes as an XMP packet, sets a property and writes it back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "PdxXMP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kMaxInput = 1 << 20;
  if (size > kMaxInput) return 0;
  orv::pdx::TPdxXMP xmp;
  xmp.LoadPacket(std::string_view(reinterpret_cast<const char*>(data), size));
  xmp.SetTitle(u"title");
  xmp.SetModDate(u"D:20240131154500Z");
  std::string text;
  xmp.SavePacket(text);
  return 0;
}
