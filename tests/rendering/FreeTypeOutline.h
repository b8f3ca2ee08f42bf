#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <type_traits>

#include "PdxFontRasterizer.h"

namespace orv::pdx {

struct TLibraryDone {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct TFaceDone {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using TFTLibrary = std::unique_ptr<std::remove_pointer_t<FT_Library>, TLibraryDone>;
using TFTFace = std::unique_ptr<std::remove_pointer_t<FT_Face>, TFaceDone>;

// Pixels off by more than one level that still count as the same glyph.
inline constexpr double kMaxOffShare = 0.005;

// One glyph at one size: the rasterizer's outline of glyphName and FreeType's
// unhinted outline of glyph gid, each filled by cairo; answers the share of
// pixels off.
double CompareGlyphWithFreeType(TPDFFontRasterizer& rasterizer, FT_Face face, FT_UInt gid,
                                const std::string& glyphName, double ppem);

}  // namespace orv::pdx
