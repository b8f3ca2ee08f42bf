/*
 * Reads glyph names from an embedded font program with FreeType. OpenFace loads the bytes into a
 * fresh library and face, both held by unique_ptrs so every return path releases them, and accepts
 * only faces that carry glyph names. ReadProgramEncoding selects a built-in Adobe charmap and
 * names each of the 256 codes through it. ReadProgramGlyphNames names every glyph index directly.
 */
#include "PDProgramEncoding.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <string_view>

namespace orv {

namespace {

struct TLibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct TFaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using TLibrary = std::unique_ptr<FT_LibraryRec_, TLibraryDeleter>;
using TFace = std::unique_ptr<FT_FaceRec_, TFaceDeleter>;

// The charmap that holds the program's own codes: FreeType lists the
// built-in encoding beside the Unicode map it makes up from glyph names.
bool SelectBuiltInCharmap(FT_Face face) {
  // Tried in this order: a custom encoding wins over the standard, expert and Latin-1 ones when a
  // face carries several.
  static constexpr FT_Encoding kBuiltIn[] = {FT_ENCODING_ADOBE_CUSTOM, FT_ENCODING_ADOBE_STANDARD,
                                             FT_ENCODING_ADOBE_EXPERT, FT_ENCODING_ADOBE_LATIN_1};
  for (FT_Encoding encoding : kBuiltIn) {
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
      if (face->charmaps[i]->encoding == encoding) return FT_Set_Charmap(face, face->charmaps[i]) == 0;
    }
  }
  return false;
}

// The program's face, with its library; nothing when FreeType cannot read it.
struct TProgramFace {
  // Declared before face, so it is destroyed after it; the face must go before its library.
  TLibrary library;
  TFace face;
};

std::optional<TProgramFace> OpenFace(std::span<const uint8_t> program) {
  FT_Library rawLibrary = nullptr;
  if (program.empty() || FT_Init_FreeType(&rawLibrary) != 0) return std::nullopt;
  // The library is owned before the face is opened, so a failing FT_New_Memory_Face still frees
  // it.
  TProgramFace opened{TLibrary(rawLibrary), nullptr};
  FT_Face rawFace = nullptr;
  if (FT_New_Memory_Face(opened.library.get(), program.data(), static_cast<FT_Long>(program.size()), 0, &rawFace) !=
      0) {
    return std::nullopt;
  }
  opened.face.reset(rawFace);
  // Here both face and library are released by their deleters as the optional is discarded.
  if (!FT_HAS_GLYPH_NAMES(opened.face.get())) return std::nullopt;
  return opened;
}

// The glyph's name; empty for none and for ".notdef".
std::string GlyphName(FT_Face face, FT_UInt glyph) {
  char name[64] = {};
  if (FT_Get_Glyph_Name(face, glyph, name, sizeof name) != 0 || std::string_view(name) == ".notdef") return {};
  return name;
}

}  // namespace

std::optional<TovProgramEncoding> ReadProgramEncoding(std::span<const uint8_t> program) {
  auto opened = OpenFace(program);
  if (!opened || !SelectBuiltInCharmap(opened->face.get())) return std::nullopt;
  TovProgramEncoding names;
  bool any = false;
  for (FT_ULong code = 0; code < names.size(); ++code) {
    FT_UInt glyph = FT_Get_Char_Index(opened->face.get(), code);
    // Glyph index 0 means no glyph, so codes mapped to it keep their empty name.
    if (glyph == 0) continue;
    names[code] = GlyphName(opened->face.get(), glyph);
    any = any || !names[code].empty();
  }
  // A charmap that reaches only unnamed glyphs counts as no encoding at all.
  if (!any) return std::nullopt;
  return names;
}

std::vector<std::string> ReadProgramGlyphNames(std::span<const uint8_t> program) {
  auto opened = OpenFace(program);
  if (!opened) return {};
  // A negative glyph count gives an empty list.
  std::vector<std::string> names(static_cast<size_t>(std::max<FT_Long>(opened->face->num_glyphs, 0)));
  for (size_t glyph = 0; glyph < names.size(); ++glyph) {
    names[glyph] = GlyphName(opened->face.get(), static_cast<FT_UInt>(glyph));
  }
  return names;
}

}  // namespace orv
