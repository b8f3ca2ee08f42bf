/*
 * Starts a FreeType library instance, or returns null when initialisation fails.
 */
#include "FreeTypeLibrary.h"

namespace orv {

TFreeTypeLibrary OpenFreeTypeLibrary() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  return TFreeTypeLibrary(library);
}

}  // namespace orv
