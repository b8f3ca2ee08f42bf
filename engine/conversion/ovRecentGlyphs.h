#pragma once

#include <array>
#include <cstddef>

namespace orv {

// The last glyphs placed on a page, to tell a glyph drawn again over
// itself (fake bold, a shadow) from the next glyph of the text.
class TovRecentGlyphs {
 public:
  // True when the same character at the same size already stands within a
  // small part of an em, and of its advance, of (x, y), in points; else the
  // glyph is kept.
  bool Repeats(char16_t character, double x, double y, double size, double advance);
  void Clear();

 private:
  struct TGlyph {
    char16_t character = 0;
    double x = 0;
    double y = 0;
    double size = 0;
  };
  // Fake bold draws a word (or a line) a few times over: the copies of a
  // word's glyphs are as many glyphs apart as the word is long.
  static constexpr size_t kKept = 64;
  std::array<TGlyph, kKept> glyphs_{};
  size_t next_ = 0;
  size_t count_ = 0;
};

}  // namespace orv
