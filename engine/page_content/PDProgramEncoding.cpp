#include "PDProgramEncoding.h"

#include <ft2build.h>
#include FT_FREETYPE_H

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
  static constexpr FT_Encoding kBuiltIn[] = {FT_ENCODING_ADOBE_CUSTOM, FT_ENCODING_ADOBE_STANDARD,
                                             FT_ENCODING_ADOBE_EXPERT, FT_ENCODING_ADOBE_LATIN_1};
  for (FT_Encoding encoding : kBuiltIn) {
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
      if (face->charmaps[i]->encoding == encoding) return FT_Set_Charmap(face, face->charmaps[i]) == 0;
    }
  }
  return false;
}

}  // namespace

std::optional<TovProgramEncoding> ReadProgramEncoding(std::span<const uint8_t> program) {
  FT_Library rawLibrary = nullptr;
  if (program.empty() || FT_Init_FreeType(&rawLibrary) != 0) return std::nullopt;
  TLibrary library(rawLibrary);
  FT_Face rawFace = nullptr;
  if (FT_New_Memory_Face(library.get(), program.data(), static_cast<FT_Long>(program.size()), 0, &rawFace) != 0) {
    return std::nullopt;
  }
  TFace face(rawFace);
  if (!FT_HAS_GLYPH_NAMES(face.get()) || !SelectBuiltInCharmap(face.get())) return std::nullopt;
  TovProgramEncoding names;
  bool any = false;
  for (FT_ULong code = 0; code < names.size(); ++code) {
    FT_UInt glyph = FT_Get_Char_Index(face.get(), code);
    char name[64] = {};
    if (glyph == 0 || FT_Get_Glyph_Name(face.get(), glyph, name, sizeof name) != 0) continue;
    if (std::string_view(name) == ".notdef") continue;
    names[code] = name;
    any = any || !names[code].empty();
  }
  if (!any) return std::nullopt;
  return names;
}

}  // namespace orv
