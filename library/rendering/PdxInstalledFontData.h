#pragma once

#include <cstdint>
#include <string>

#include "GraphicsTypes.h"

namespace orv::pdx {

// What the system holds of an installed font: the bytes from the face's own
// table directory to the end of its file, and, for a face inside a
// collection, the collection file's size (0 otherwise).
struct TInstalledFontData {
  std::string Data;
  uint64_t Size = 0;            // of Data's source, read or not
  uint64_t CollectionSize = 0;  // 0 for a single font
};

// The face fontconfig ranks first among the TrueType and OpenType files for
// the family (Windows names mapped to their stand-ins) and style. Data stays
// empty when nothing matches or the face is not below the size cap.
TInstalledFontData ReadInstalledFontData(const TFont& font);

}  // namespace orv::pdx
