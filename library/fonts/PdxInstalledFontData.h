#pragma once

#include <cstdint>
#include <string>

#include "GraphicsTypes.h"
#include "PdxExtra.h"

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

// Character sets of GetFontFamilies.
inline constexpr int32_t kAllCharsets = 1;
inline constexpr int32_t kShiftJISCharset = 128;
inline constexpr int32_t kHangulCharset = 129;
inline constexpr int32_t kGB2312Charset = 134;
inline constexpr int32_t kChineseBig5Charset = 136;

// The installed families that cover a character set (128: Japanese), sorted,
// with the Windows names whose stand-ins are installed ("Arial" for
// Liberation Sans, "Symbol" for Standard Symbols PS). Made on first request
// and kept until the program ends.
const TPdxStringList& GetFontFamilies(int32_t charset);
// The family fontconfig ranks first for the language of a character set
// other than kAllCharsets, among faces that cover it or the language of
// another territory; empty when none does.
// Made on first request and kept until the program ends.
const std::string& GetLanguageFamily(int32_t charset);

// The family of the first TrueType or OpenType face, in fontconfig's order,
// that holds the character; empty when none does. What each face holds is
// listed on the first request and kept until the program ends.
std::string FamilyHolding(uint32_t character);

// The built-in dingbats font: the installed D050000L program, read once.
// Empty when it is not installed.
std::string GetDingbatsFontData();
// The standard Symbol font's stand-in: the installed Standard Symbols PS
// program, read once; empty when it is not installed.
std::string GetSymbolFontData();

}  // namespace orv::pdx
