// links: orv_fonts
// Feeds arbitrary bytes to the TrueType parser (a collection's faces
// looked through for a name) and draws every glyph it found (composites
// included) onto a canvas that only counts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "CountingCanvas.h"
#include "PdxTrueTypeRasterizer.h"

namespace {

constexpr size_t kMaxInput = 1 << 20;
constexpr uint32_t kMaxGlyphsDrawn = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  orv::pdx::TPDFTrueTypeRasterizer2 rasterizer;
  rasterizer.Parser().LoadFromString(std::string(reinterpret_cast<const char*>(data), size), "Fuzz");
  rasterizer.SetSymbolic(true);
  TCountingCanvas canvas;
  const uint32_t count = std::min(rasterizer.Parser().GetGlyphCount(), kMaxGlyphsDrawn);
  for (uint32_t g = 0; g < count; ++g) {
    rasterizer.DrawGlyph(canvas, {1, 0, 0, 1, 0, 0}, 0, 0, "GID:" + std::to_string(g));
    rasterizer.DrawGlyph(canvas, {1, 0, 0, 1, 0, 0}, 0, 0, "CID:" + std::to_string(g));
  }
  rasterizer.DrawGlyph(canvas, {1, 0, 0, 1, 0, 0}, 0, 0, "U+0041");
  return 0;
}
