#include "ovRecentGlyphs.h"

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

// Fake bold offsets its copies by a fraction of a point; the next glyph of
// a word stands at least a narrow letter's width (about a quarter em) on,
// and the letters of one ligature glyph ("ffl") a share of its advance.
constexpr double kOverlapEm = 0.1;
constexpr double kOverlapAdvance = 0.5;

}  // namespace

bool TovRecentGlyphs::Repeats(char16_t character, double x, double y, double size, double advance) {
  const double tolerance = std::min(kOverlapEm * std::abs(size), kOverlapAdvance * std::abs(advance));
  for (size_t i = 0; i < count_; ++i) {
    const TGlyph& glyph = glyphs_[i];
    if (glyph.character == character && glyph.size == size && std::abs(glyph.x - x) <= tolerance &&
        std::abs(glyph.y - y) <= tolerance)
      return true;
  }
  glyphs_[next_] = {character, x, y, size};
  next_ = (next_ + 1) % kKept;
  if (count_ < kKept) ++count_;
  return false;
}

void TovRecentGlyphs::Clear() {
  next_ = 0;
  count_ = 0;
}

}  // namespace orv
