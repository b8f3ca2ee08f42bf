#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "ovFormatterElements.h"

namespace orv {

// Where a glyph drawn after the text around it (producers that set a line's
// letters first and its symbols in another font afterwards) stands among the
// characters of a line: between two characters with ink, apart from both,
// with nothing but spaces between them.
struct TovInLinePlace {
  TovFormatterText* before = nullptr;  // holds the character left of the glyph
  size_t beforeIndex = 0;
  TovFormatterText* after = nullptr;  // holds the one right of it; may be before
  size_t afterIndex = 0;
};

// The place among the line's characters of a glyph whose pen spans left to
// right (screen pixels); none when it stands outside them, over one of them
// (a glyph drawn again, an accent) or where a run keeps no box for each
// character. The pen, not the ink, places the glyph: its ink is measured in
// a stand-in font. Each character looked at is taken from budget; none is
// found once it is spent.
std::optional<TovInLinePlace> FindInLinePlace(const TovFormatterTextLine& line, double left, double right,
                                              uint64_t& budget);

}  // namespace orv
