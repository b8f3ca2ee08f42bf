/*
 * Builds the 256 glyph names of a built-in encoding from the shared font tables, leaving codes
 * without a glyph empty.
 */
#include "PDEncoding.h"

#include "PDFontTables.h"

namespace orv {

TovEncodingArray GetEncoding(TovEncodingId id) {
  const auto& codes = font_tables::kEncodings[static_cast<std::size_t>(id)];
  TovEncodingArray names{};
  for (std::size_t code = 0; code < codes.size(); ++code) {
    if (codes[code] != font_tables::kNoGlyphName) names[code] = font_tables::GlyphNameAt(codes[code]);
  }
  return names;
}

}  // namespace orv
