#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Built-in font data of the pro engine and its small lookups: the standard
// encodings, the standard 14 metrics and their aliases, the glyph list and
// the width table of the Japanese stand-in font. The tables are filled once
// (thread-safe static initialisation) and kept until the program ends.
namespace orv::pdx {

class TPDFArray;

using TPdxGlyphNames = std::array<std::string, 256>;
using TPdxGlyphWidths = std::array<double, 256>;

enum class TPdxEncodingType : int32_t {
  Standard = 0,
  MacRoman = 1,
  WinAnsi = 2,
  PDFDoc = 3,
  MacExpert = 4,
  Symbol = 5,
  // The built-in encoding a CFF or Type 1 program names (no PDF /Encoding
  // name gives it).
  Expert = 6,
};

struct TPdxStandardMetrics {
  int32_t Ascent;
  int32_t Descent;
};

struct TPdxFontAlias {
  std::string_view Pattern;  // names, each followed by "*"
  std::string_view Replacement;
};

inline constexpr int32_t kSymbolFontNumber = 13;
inline constexpr int32_t kDingbatsFontNumber = 14;

// Rows 1..14 of the standard fonts (index 0 is row 1).
extern const std::array<TPdxStandardMetrics, 14> kStandardMetrics;
extern const std::array<TPdxFontAlias, 14> kStandardFontAliases;

void GetEncodingGlyphNames(TPdxEncodingType type, TPdxGlyphNames& names);
// Each Symbol code named "U+" and four upper-case hex digits; others empty.
void GetSymbolUnicodeNames(TPdxGlyphNames& names);
// The glyph list's value, 0 when the name is not there.
uint16_t GlyphNameToUnicode(std::string_view name);
void GlyphNamesToUnicodeTexts(const TPdxGlyphNames& names, std::array<std::u16string, 256>& texts);
void ApplyDifferences(TPdxGlyphNames& names, const TPDFArray& differences);
// Numbers 1..12 Latin fonts, 13 Symbol; a .notdef code the width of the
// font's own glyph at that code; 750 for names the font lacks.
void GetStandardFontWidths(int32_t number, const TPdxGlyphNames& names, TPdxGlyphWidths& widths);
// 1-based Latin row, 0 when absent.
int32_t LatinGlyphNumber(std::string_view name);
// The MacRoman code of a Latin row (1-based), -1 when it has none.
int32_t LatinMacRomanCode(int32_t row);
std::string UnicodeToGlyphName(uint16_t value);
// The highest alias row (1..14) whose pattern holds name + "*", 0 when none.
int32_t StandardFontNumber(std::string_view baseFontName);
// The zlib-compressed width records of HeiseiKakuGo-W5 (513 bytes each).
std::string_view HeiseiKakuGoWidthData();

}  // namespace orv::pdx
