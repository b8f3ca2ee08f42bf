#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PdxGenericCanvas.h"

namespace orv::pdx {

// a then b: the point goes through a first.
TPdxMatrix MatrixThen(const TPdxMatrix& a, const TPdxMatrix& b);

// A glyph rasterizer: adds one glyph's outline to the canvas's current path
// (painting is the caller's). A glyph-space point is moved by (x, y), then
// mapped by the matrix. Glyph names: a PostScript name, "GID:" or "CID:" and
// a decimal number; TrueType also takes "U+" and four hexadecimal digits and
// "PS:" and a name. Nothing throws.
class TPDFFontRasterizer {
 public:
  virtual ~TPDFFontRasterizer() = default;
  virtual bool DrawGlyph(TPDFGenericCanvas& canvas, const TPdxMatrix& matrix, double x, double y,
                         const std::string& glyphName) = 0;
  virtual double GetGlyphScale() = 0;

  int32_t TextRenderMode = 0;

 protected:
  TPDFFontRasterizer() = default;
};

// A range of a text CMap: code c of first..last stands for the characters
// v + c - first of every value v.
struct TPDFCMapEntry {
  uint16_t First = 0;
  uint16_t Last = 0;
  std::vector<int32_t> Values;
};
using TPDFCMap = std::vector<TPDFCMapEntry>;

// The fonts of one rendering. So far: reading the CMaps a PDF embeds.
class TPDFFontCollection {
 public:
  // A /ToUnicode or embedded /Encoding CMap; oneByte tells whether its first
  // codespace range is written with two hex digits. Ranges in file order.
  static TPDFCMap ParseTextCMap(std::string_view text, bool& oneByte);
};

}  // namespace orv::pdx
