/*
 * Answers glyph questions for the standard fonts from the built-in tables: the glyph names of each
 * code in an encoding, a standard font's widths for such names, a glyph name's Unicode value
 * through the compressed glyph list, and a base font name's standard row through alias patterns.
 * An encoding's names come from GetEncodingGlyphNames and may be overridden by ApplyDifferences.
 * They are then turned into widths by GetStandardFontWidths or into Unicode by
 * GlyphNamesToUnicodeTexts. The glyph list is inflated on first use and kept in a function-local
 * static.
 */
#include "PdxFontConstants.h"

#include <algorithm>

#include "PdxExtra.h"
#include "PdxFlate.h"
#include "PdxFontTables.h"
#include "PdxStructure.h"

namespace orv::pdx {

namespace ft = font_tables;

// Ascent and descent per row, indexed as row - 1 in the same order as the alias rows below.
const std::array<TPdxStandardMetrics, 14> kStandardMetrics = {{
    {629, -157}, {626, -142}, {626, -142}, {629, -157}, {718, -207}, {718, -207}, {718, -207},
    {718, -207}, {683, -217}, {676, -205}, {683, -205}, {699, -205}, {699, -205}, {699, -205},
}};

// Matched by substring in StandardFontNumber, so a name that is the tail of a listed name also
// matches a row.
const std::array<TPdxFontAlias, 14> kStandardFontAliases = {{
    {"Courier*CourierNew*CourierNewPSMT*CourierNewPS*", "CourierNew"},
    {"Courier-Bold*Courier,Bold*CourierNew-Bold*CourierNew,Bold*CourierNewPS,BoldMT*CourierNewPS,Bold*"
     "CourierNewPS,BoldMT,Bold*",
     "CourierNew,Bold"},
    {"Courier-BoldOblique*Courier,BoldItalic*CourierNew-BoldItalic*CourierNew,BoldItalic*"
     "CourierNewPS-BoldItalicMT*",
     "CourierNew,BoldItalic"},
    {"Courier-Oblique*Courier,Italic*CourierNew-Italic*CourierNew,Italic*CourierNewPS-ItalicMT*"
     "CourierNewPS,ItalicMT,Italic*",
     "CourierNew,Italic"},
    {"Helvetica*Arial*ArialMT*HelveticaNeue-Roman*HelveticaNeue-UltraLight*Arial,BoldMT,Bold*", "Arial"},
    {"Helvetica-Bold*Helvetica,Bold*Arial-Bold*Arial,Bold*Arial-BoldMT*HelveticaNeue,Bold*", "Arial,Bold"},
    {"Helvetica-BoldOblique*Helvetica-BoldItalic*Helvetica,BoldItalic*Arial-BoldItalic*Arial,BoldItalic*"
     "Arial-BoldItalicMT*",
     "Arial,BoldItalic"},
    {"Helvetica-Oblique*Helvetica-Italic*Helvetica,Italic*Arial-Italic*Arial,Italic*Arial-ItalicMT*",
     "Arial,Italic"},
    {"Times-Roman*TimesNewRoman*TimesNewRomanPS*TimesNewRomanPSMT*", "TimesNewRoman"},
    {"Times-Bold*TimesNewRoman-Bold*TimesNewRoman,Bold*TimesNewRomanPS-Bold*TimesNewRomanPS-BoldMT*"
     "TimesNewRomanPS,Bold*TimesNewRomanPS,BoldMT*",
     "TimesNewRoman,Bold"},
    {"Times-Italic*TimesNewRoman-Italic*TimesNewRoman,Italic*TimesNewRomanPS-Italic*"
     "TimesNewRomanPS-ItalicMT*",
     "TimesNewRoman,Italic"},
    {"Times-BoldItalic*TimesNewRoman-BoldItalic*TimesNewRoman,BoldItalic*TimesNewRomanPS-BoldItalic*"
     "TimesNewRomanPS-BoldItalicMT*",
     "TimesNewRoman,BoldItalic"},
    {"Symbol*", "Symbol"},
    {"ZapfDingbats*", "ZapfDingbats"},
}};

namespace {

constexpr char kFirstIndexed = 'A';
constexpr char kLastIndexed = 'z';
// The index holds three bytes for each first character 'A'..'z': 58 characters, or 174 bytes,
// ahead of the records.
constexpr size_t kIndexBytes = 3 * (kLastIndexed - kFirstIndexed + 1);
// Width given to glyph names that the font's table lacks.
constexpr double kMissingWidth = 750;
constexpr int kWinAnsiLastControl = 32;

// The inflated glyph list: a first-character index, then sorted records.
const std::string& GlyphList() {
  static const std::string list = InflateString(ft::AsText(ft::kGlyphListData));
  return list;
}

uint32_t Little24(std::string_view s, size_t at) {
  // Reads three bytes at at, least significant first; the caller keeps at + 2 inside s.
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16;
}

void FillWinAnsiGaps(TPdxGlyphNames& names) {
  for (int code = 0; code < 256; ++code) {
    // Fills the remaining WinAnsi gaps: codes 0..32 become .notdef, 160 space, 173 hyphen, and any
    // other code bullet.
    if (!names[code].empty()) continue;
    names[code] = code < kWinAnsiLastControl + 1 ? ".notdef" : code == 160 ? "space" : code == 173 ? "hyphen" : "bullet";
  }
}

double LatinWidth(int32_t number, std::string_view name) {
  const int32_t row = LatinGlyphNumber(name);
  // number is a 1-based font row (1..12) and LatinGlyphNumber returns a 1-based Latin row, hence
  // both - 1.
  return row > 0 ? ft::kStandardWidths[number - 1][row - 1] : kMissingWidth;
}

double SymbolWidth(std::string_view name) {
  for (const auto& row : ft::kSymbolRows)
    if (row.Name == name) return row.Width;
  return kMissingWidth;
}

// The codes the rows name; .notdef elsewhere.
template <size_t N>
void FillNamedCodes(const std::array<ft::TEncodingRow, N>& rows, TPdxGlyphNames& names) {
  names.fill(".notdef");
  // Code & 0xFF keeps every row inside the 256 names; a later row at the same code overwrites an
  // earlier one.
  for (const auto& row : rows) names[row.Code & 0xFF] = row.Name;
}

}  // namespace

void GetEncodingGlyphNames(TPdxEncodingType type, TPdxGlyphNames& names) {
  // The enum value selects the kLatinCodes column, which is used only for the types left after the
  // switch (Standard, MacRoman, WinAnsi, PDFDoc).
  const auto column = static_cast<size_t>(type);
  switch (type) {
    case TPdxEncodingType::Symbol:
      // Symbol leaves codes without a row empty, not .notdef as the other encodings do.
      names.fill("");
      for (const auto& row : ft::kSymbolRows) names[row.Code & 0xFF] = row.Name;
      return;
    case TPdxEncodingType::MacExpert:
      FillNamedCodes(ft::kMacExpertRows, names);
      return;
    case TPdxEncodingType::Expert:
      FillNamedCodes(ft::kExpertRows, names);
      return;
    default:
      break;
  }
  names.fill("");
  for (int row = 0; row < ft::kLatinCount; ++row) {
    const int32_t code = ft::kLatinCodes[column][row];
    // Rows whose value in this column lies outside 0..255 have no code here and are skipped.
    if (code >= 0 && code < 256) names[code] = ft::kLatinNames[row];
  }
  if (type == TPdxEncodingType::WinAnsi) {
    FillWinAnsiGaps(names);
    return;
  }
  // MacRoman 202 is named space before the gaps become .notdef. WinAnsi returned above with every
  // code already named.
  if (type == TPdxEncodingType::MacRoman) names[202] = "space";
  for (auto& name : names)
    if (name.empty()) name = ".notdef";
}

void GetSymbolUnicodeNames(TPdxGlyphNames& names) {
  names.fill("");
  for (const auto& row : ft::kSymbolRows) names[row.Code & 0xFF] = "U+" + PdxIntToHex(row.Unicode, 4);
}

// Records of one first character are compared in turn; each bucket holds a
// few hundred names at most.
uint16_t GlyphNameToUnicode(std::string_view name) {
  // Only names whose first character is in 'A'..'z' have an index entry. Other names give 0, as
  // does a list shorter than the index.
  if (name.empty() || name[0] < kFirstIndexed || name[0] > kLastIndexed) return 0;
  const std::string& list = GlyphList();
  if (list.size() < kIndexBytes) return 0;
  // The stored offset is 1-based. An entry of 0 wraps to the largest size_t, so the loop does not
  // run and the name gives 0.
  size_t at = Little24(list, 3 * static_cast<size_t>(name[0] - kFirstIndexed)) - 1;  // 1-based
  while (at < list.size()) {
    const size_t length = static_cast<uint8_t>(list[at]);
    // Each record is a length byte, the name, then its value in two bytes, least significant
    // first. The scan stops at a zero length, at a record running past the list, or at the first
    // record of another first character.
    if (at + 1 + length + 2 > list.size() || length == 0 || list[at + 1] != name[0]) break;
    if (std::string_view(list).substr(at + 1, length) == name)
      return static_cast<uint16_t>(static_cast<uint8_t>(list[at + 1 + length]) |
                                   static_cast<uint8_t>(list[at + 2 + length]) << 8);
    at += 1 + length + 2;
  }
  return 0;
}

void GlyphNamesToUnicodeTexts(const TPdxGlyphNames& names, std::array<std::u16string, 256>& texts) {
  // Every code gets a one-unit string, which holds 0 when the name is unknown or empty, so no text
  // is left empty.
  for (size_t code = 0; code < 256; ++code) texts[code] = std::u16string(1, char16_t(GlyphNameToUnicode(names[code])));
}

void ApplyDifferences(TPdxGlyphNames& names, const TPDFArray& differences) {
  // Follows the same rule as the Differences loop of TPDFFont::SetupFromDictionary: a number sets
  // the code, and each name fills it and advances it. Codes outside 0..255 still advance.
  int64_t code = 0;
  for (int32_t i = 0; i < differences.GetCount(); ++i) {
    TPDFObject* item = differences.GetItem(i);
    if (const auto* number = PdxCast<TPDFNumeric>(item)) {
      code = number->GetInteger();
    } else if (const auto* name = PdxCast<TPDFName>(item)) {
      if (code >= 0 && code <= 255) names[static_cast<size_t>(code)] = name->Value;
      ++code;
    }
  }
}

// A code the encoding names .notdef takes the width the metrics give the
// code in the font's own encoding: a space that a /Differences array or a
// base encoding leaves .notdef is spaced as both peers space it.
void GetStandardFontWidths(int32_t number, const TPdxGlyphNames& names, TPdxGlyphWidths& widths) {
  // Numbers outside 1..13, including ZapfDingbats (14), leave widths unchanged.
  if (number < 1 || number > kSymbolFontNumber) return;
  TPdxGlyphNames own;
  // Latin fonts fall back to the Standard encoding's names and Symbol to its own, whose unlisted
  // codes hold empty names.
  GetEncodingGlyphNames(number == kSymbolFontNumber ? TPdxEncodingType::Symbol : TPdxEncodingType::Standard, own);
  for (size_t code = 0; code < 256; ++code) {
    const std::string& name = names[code] == ".notdef" ? own[code] : names[code];
    widths[code] = number == kSymbolFontNumber ? SymbolWidth(name) : LatinWidth(number, name);
  }
}

// The Latin names are in byte order, so a binary search finds a row.
int32_t LatinGlyphNumber(std::string_view name) {
  const auto& rows = ft::kLatinNames;
  // lower_bound needs kLatinNames sorted by plain byte comparison, as std::string_view compares.
  const auto it = std::lower_bound(rows.begin(), rows.end(), name);
  return it != rows.end() && *it == name ? static_cast<int32_t>(it - rows.begin()) + 1 : 0;
}

int32_t LatinMacRomanCode(int32_t row) {
  if (row < 1 || row > ft::kLatinCount) return -1;
  return ft::kLatinCodes[static_cast<size_t>(TPdxEncodingType::MacRoman)][row - 1];
}

std::string UnicodeToGlyphName(uint16_t value) {
  // Latin rows are searched before the Symbol rows, so a value found in both gets the Latin name.
  for (int row = 0; row < ft::kLatinCount; ++row)
    if (ft::kLatinUnicode[row] == value) return std::string(ft::kLatinNames[row]);
  for (const auto& row : ft::kSymbolRows)
    if (row.Unicode == value) return std::string(row.Name);
  return {};
}

int32_t StandardFontNumber(std::string_view baseFontName) {
  const std::string needle = std::string(baseFontName) + "*";
  // Rows are scanned from 14 down, so when name + "*" occurs in more than one pattern the highest
  // row wins. For example, "Arial" finds "Arial*" only in row 5 and gives 5.
  for (size_t row = kStandardFontAliases.size(); row-- > 0;)
    if (kStandardFontAliases[row].Pattern.find(needle) != std::string_view::npos) return static_cast<int32_t>(row) + 1;
  return 0;
}

// The data are returned still compressed.
std::string_view HeiseiKakuGoWidthData() { return ft::AsText(ft::kHeiseiKakuGoWidthData); }

}  // namespace orv::pdx
