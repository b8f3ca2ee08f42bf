// links: orv_fonts
// Feeds arbitrary bytes to the CFF loader (bare, an OpenType wrapper when
// they start "OTTO", a collection's face found by name when "ttcf") and
// draws the glyphs it found, and a few names by number and Unicode value,
// through the Type 2 interpreter.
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
  orv::pdx::TPDFType1Decoder decoder;
  decoder.LoadCFF(std::string_view(reinterpret_cast<const char*>(data), size), "Fuzz");
  DrawNamedGlyphs(decoder, decoder.GlyphNames(), kMaxGlyphsDrawn, {"GID:0", "GID:1", "CID:1", "U+0041", "U+03B1", "A"});
  return 0;
}
