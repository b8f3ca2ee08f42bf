// links: orv_fonts
// Feeds arbitrary bytes to the Type 1 decoder as a font file (cut after
// "eexec", and split without lengths) and draws every glyph it found, and a
// few names by number.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "CountingCanvas.h"
#include "PdxType1.h"

namespace {

constexpr size_t kMaxInput = 1 << 20;
constexpr size_t kMaxGlyphsDrawn = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t eexec = bytes.find("eexec");
  const auto cleartext = static_cast<int64_t>(eexec == std::string_view::npos ? size / 3 : eexec + 6);
  // Once by lengths that cover the data, once without lengths (split at
  // "eexec" and the trailing zeros).
  for (const int64_t length1 : {cleartext, int64_t{0}}) {
    orv::pdx::TPDFType1Decoder decoder;
    decoder.SplitFontData(bytes, length1, length1 == 0 ? 0 : static_cast<int64_t>(size) - cleartext, 0);
    decoder.ParseCleartext();
    decoder.ParsePrivate();
    DrawNamedGlyphs(decoder, decoder.GlyphNames(), kMaxGlyphsDrawn, {"GID:0", "GID:1", "GID:x", "CID:0"});
  }
  return 0;
}
