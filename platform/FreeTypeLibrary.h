#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <type_traits>

namespace orv {

struct TFreeTypeLibraryDone {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};

// A FreeType instance, released with its owner (after the faces it opened,
// when declared before them).
using TFreeTypeLibrary = std::unique_ptr<std::remove_pointer_t<FT_Library>, TFreeTypeLibraryDone>;

// A new instance; null when FreeType cannot start.
TFreeTypeLibrary OpenFreeTypeLibrary();

}  // namespace orv
