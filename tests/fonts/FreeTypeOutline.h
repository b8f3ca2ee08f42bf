#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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

// Every glyph of the face by the name FreeType gives it, at 100 and 20
// px/em, each expected within kMaxOffShare; prints the worst share and
// answers the number of glyphs.
int CompareEveryNamedGlyph(TPDFFontRasterizer& rasterizer, FT_Face face, const std::string& label);

TFTLibrary NewFreeTypeLibrary();
// The files of a folder with the extension (".otf"), sorted; none when the
// folder is missing.
std::vector<std::filesystem::path> FontFilesIn(const std::filesystem::path& folder, std::string_view extension);

}  // namespace orv::pdx
