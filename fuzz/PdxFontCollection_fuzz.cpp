// links: orv_rendering
// Feeds arbitrary text to the ToUnicode/encoding CMap parsers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "PdxFontCollection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kMaxInput = 1 << 20;
  if (size > kMaxInput) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bool oneByte = false;
  orv::pdx::TPDFFontCollection::ParseTextCMap(text, oneByte);
  orv::pdx::TPDFFontCollection::ParseCIDCMap(text);
  return 0;
}
