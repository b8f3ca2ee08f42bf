#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "PDFontTables.h"

namespace orv {

// The order of the glyph list and of the standard width tables: names compare
// ignoring case first; names equal apart from case put the lower-case letter
// first at the first difference ("a" < "A" < "aacute" < "Aacute"); digits sort
// before letters. Answers a negative number, 0 or a positive number.
int CompareGlyphNames(std::string_view a, std::string_view b);

// The Unicode value of a glyph name in the Adobe Glyph List, or with
// zapfDingbats set only in the ZapfDingbats list; 0 for an empty or unlisted
// name. Names are taken as they stand: "uniXXXX" forms, suffixed and
// underscore-joined ligature names have no rule of their own.
int32_t FindGlyphUnicode(std::string_view glyphName, bool zapfDingbats);

// The text a glyph name stands for: its value in the list FindGlyphUnicode
// searches, else by the glyph list specification's naming conventions: the
// name up to its first period, split at underscores into components, each
// a listed name, "uni" and groups of four upper-case hex digits, or "u" and
// four to six of them ("f_f_i", "one.os", "uniFB01", "u1D400"). Empty when
// nothing of it gives text (".notdef", "g12"). At most
// limits::kMaxGlyphNameText units: a longer name gives its beginning.
std::u16string GlyphNameText(std::string_view glyphName, bool zapfDingbats);

// The code under which the Symbol font's built-in encoding holds the glyph
// with this Unicode value, or 0.
uint8_t SymbolCodeOfUnicode(uint16_t unicode);

// The row of a table sorted by CompareGlyphNames whose name equals glyphName,
// or nullptr.
template <typename Row>
const Row* FindGlyphRow(std::span<const Row> rows, std::string_view glyphName) {
  auto it = std::lower_bound(rows.begin(), rows.end(), glyphName, [](const Row& row, std::string_view name) {
    return CompareGlyphNames(font_tables::GlyphNameAt(row.Name), name) < 0;
  });
  if (glyphName.empty() || it == rows.end() || font_tables::GlyphNameAt(it->Name) != glyphName) return nullptr;
  return &*it;
}

}  // namespace orv
