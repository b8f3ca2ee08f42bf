#include "ovRecentGlyphs.h"

#include <cmath>

namespace orv {

namespace {

// Fake bold offsets its copies by a fraction of a point; the next glyph of
// a word stands at least a narrow letter's width (about a quarter em) on.
constexpr double kOverlapEm = 0.1;

}  // namespace

bool TovRecentGlyphs::Repeats(char16_t character, double x, double y, double size) {
  const double tolerance = kOverlapEm * std::abs(size);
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
