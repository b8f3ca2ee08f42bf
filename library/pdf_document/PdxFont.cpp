/*
 * Builds the standard-14 font resources. SetupStandardFont fills a new Type1 font dictionary, the
 * code range and widths, the metrics and box, and a CMap from Unicode to one-byte codes, then
 * registers the dictionary as an indirect object. Symbol and ZapfDingbats cover codes 32..254 with
 * their own width tables. The twelve Latin fonts use WinAnsiEncoding over 24..255 and get their
 * map from SetupFromDictionary. Latin widths come from matching a code in the encoding column to a
 * row of the shared Latin table.
 */
#include "PdxFont.h"

#include <algorithm>

#include "PdxFontTables.h"
#include "PdxStructure.h"

namespace orv::pdx {

namespace {

struct TFontBox {
  // Box edges in glyph units, copied to BoxLeft, BoxBottom, BoxRight and BoxTop of the font with
  // the same row.
  int32_t Left, Bottom, Right, Top;
};

// Rows 1..14 of the standard fonts (index 0 is row 1).
constexpr std::array<TFontBox, 14> kStandardBoxes = {{
    {-28, -250, 628, 805},
    {-113, -250, 749, 801},
    {-56, -250, 868, 801},
    {-28, -250, 742, 805},
    {-166, -225, 1000, 931},
    {-170, -228, 1003, 962},
    {-174, -228, 1114, 962},
    {-170, -225, 1116, 931},
    {-168, -218, 1000, 898},
    {-168, -218, 1000, 935},
    {-169, -217, 1010, 883},
    {-200, -218, 996, 921},
    {-180, -293, 1090, 1010},
    {-180, -293, 1090, 1010},
}};

// Same row order as kStandardBoxes and kStandardMetrics, so fontIndex n selects entry n - 1 in
// each.
constexpr std::array<std::string_view, 14> kStandardNames = {
    "Courier",   "Courier-Bold",     "Courier-BoldOblique", "Courier-Oblique",    "Helvetica",
    "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique", "Times-Roman", "Times-Bold",
    "Times-Italic", "Times-BoldItalic", "Symbol", "ZapfDingbats",
};

// Rows 1..12 take their widths from the Latin table; rows 13 and 14 use the symbolic tables.
constexpr int32_t kLatinFontCount = 12;
constexpr int32_t kOneByte = 1;
constexpr uint32_t kUnicodeLength = 2;

bool IsStandardIndex(int32_t fontIndex) { return fontIndex >= 1 && fontIndex <= kDingbatsFontNumber; }

std::string CodeByte(int32_t code) { return std::string(1, static_cast<char>(code)); }

// Codes that stand for the space in an encoding without a glyph of their own.
int32_t LookedUpCode(TPdxEncodingType column, int32_t code) {
  // WinAnsi 160 and MacRoman 202 are looked up as code 32, so they take the width of the space
  // row.
  if ((column == TPdxEncodingType::WinAnsi && code == 160) || (column == TPdxEncodingType::MacRoman && code == 202))
    return 32;
  return code;
}

// Scans the encoding column for the row holding code and returns that row's width in font
// fontIndex (1..12, row fontIndex - 1). A code that no row holds gets width 0.
int32_t LatinWidthOfCode(TPdxEncodingType column, int32_t code, int32_t fontIndex) {
  const auto& codes = font_tables::kLatinCodes[static_cast<size_t>(column)];
  for (int row = 0; row < font_tables::kLatinCount; ++row)
    if (codes[static_cast<size_t>(row)] == code)
      return font_tables::kStandardWidths[static_cast<size_t>(fontIndex - 1)][static_cast<size_t>(row)];
  return 0;
}

}  // namespace

std::string_view StandardFontName(int32_t fontIndex) {
  return IsStandardIndex(fontIndex) ? kStandardNames[static_cast<size_t>(fontIndex - 1)] : std::string_view();
}

TPDFFont::TPDFFont(TPDFStructure* structure, std::string resourceName)
    : Structure(structure), ResourceName(std::move(resourceName)), UnicodeToCode(std::make_unique<TPdxCMap>()) {}

void LoadSymbolicWidths(std::vector<int32_t>& widths, int32_t fontIndex) {
  // The vector is first set to 223 zeros, so fonts other than 13 and 14 come back all zero and
  // callers can always index 0..222.
  widths.assign(kSymbolicLastCode - kSymbolicFirstCode + 1, 0);
  if (fontIndex == kDingbatsFontNumber) {
    static_assert(font_tables::kDingbatsFirstCode == kSymbolicFirstCode &&
                  font_tables::kDingbatsCount == kSymbolicLastCode - kSymbolicFirstCode + 1);
    // The static_assert keeps this copy in bounds: the Dingbats table starts at the same code and
    // has exactly 223 entries.
    std::copy(font_tables::kDingbatsWidths.begin(), font_tables::kDingbatsWidths.end(), widths.begin());
    return;
  }
  if (fontIndex != kSymbolFontNumber) return;
  // Symbol rows outside 32..254 are skipped, and codes that no row names keep width 0.
  for (const auto& row : font_tables::kSymbolRows)
    if (row.Code >= kSymbolicFirstCode && row.Code <= kSymbolicLastCode)
      widths[static_cast<size_t>(row.Code - kSymbolicFirstCode)] = row.Width;
}

void BuildStandardFontWidths(TPdxEncodingType column, std::vector<int32_t>& widths, int32_t fontIndex) {
  // Holds 232 slots, one per code 24..255, at index code - 24.
  widths.assign(kStandardLastCode - kStandardFirstCode + 1, 0);
  if (fontIndex >= 1 && fontIndex <= kLatinFontCount) {
    for (int32_t code = kStandardFirstCode; code <= kStandardLastCode; ++code)
      widths[static_cast<size_t>(code - kStandardFirstCode)] =
          LatinWidthOfCode(column, LookedUpCode(column, code), fontIndex);
  } else if (IsStandardIndex(fontIndex)) {
    std::vector<int32_t> symbolic;
    LoadSymbolicWidths(symbolic, fontIndex);
    // The 223 symbolic widths land at offset 32 - 24 = 8 and cover codes 32..254, so codes 24..31
    // and 255 stay 0. An index outside 1..14 leaves every slot at 0.
    std::copy(symbolic.begin(), symbolic.end(), widths.begin() + (kSymbolicFirstCode - kStandardFirstCode));
  }
}

void TPDFFont::SetupStandardFont(std::string_view baseFont, int32_t fontIndex) {
  BaseFont = baseFont;
  Dictionary = Structure->NewDictionary();
  Dictionary->SetValue("Type", Structure->InternKeyName("Font"));
  Dictionary->SetValue("Subtype", Structure->InternKeyName("Type1"));
  Dictionary->SetValue("BaseFont", Structure->InternKeyName(baseFont));
  if (baseFont == "Symbol" || baseFont == "ZapfDingbats") {
    FirstChar = kSymbolicFirstCode;
    LastChar = kSymbolicLastCode;
    LoadSymbolicWidths(Widths, fontIndex);
    // Symbol maps each row's Unicode value to its code. ZapfDingbats maps each code 32..254 to the
    // same number as its value.
    UnicodeToCode = std::make_unique<TPdxCMap>();
    UnicodeToCode->AddCodespaceRange(kSymbolicFirstCode, kSymbolicLastCode, kOneByte);
    if (baseFont == "Symbol") {
      for (const auto& row : font_tables::kSymbolRows) UnicodeToCode->AddMapping(kUnicodeLength, row.Unicode, CodeByte(row.Code));
    } else {
      for (int32_t code = kSymbolicFirstCode; code <= kSymbolicLastCode; ++code)
        UnicodeToCode->AddMapping(kUnicodeLength, static_cast<uint32_t>(code), CodeByte(code));
    }
  } else {
    Dictionary->SetValue("Encoding", Structure->InternKeyName("WinAnsiEncoding"));
    FirstChar = kStandardFirstCode;
    LastChar = kStandardLastCode;
    BuildStandardFontWidths(TPdxEncodingType::WinAnsi, Widths, fontIndex);
    // Replaces UnicodeToCode with the map built from WinAnsi names, after the Encoding entry has
    // been written.
    SetupFromDictionary("WinAnsiEncoding", nullptr);
  }
  // Outside 1..14 the ascent, descent and box keep their current values (0 on a new font).
  if (IsStandardIndex(fontIndex)) {
    const auto row = static_cast<size_t>(fontIndex - 1);
    Ascent = kStandardMetrics[row].Ascent;
    Descent = kStandardMetrics[row].Descent;
    BoxLeft = kStandardBoxes[row].Left;
    BoxTop = kStandardBoxes[row].Top;
    BoxRight = kStandardBoxes[row].Right;
    BoxBottom = kStandardBoxes[row].Bottom;
  }
  int32_t number = 0;
  int32_t generation = 0;
  // The callback receives the finished dictionary and may set the object number and generation.
  // Without a callback, the reference is made with 0 and 0.
  if (Structure->OnNewIndirectObject) Structure->OnNewIndirectObject(this, number, generation, Dictionary);
  IndRef = Structure->NewIndRef(number, generation);
  SetUp = true;
}

void TPDFFont::SetupFromDictionary(std::string_view encodingName, const TPDFArray* differences) {
  UnicodeToCode = std::make_unique<TPdxCMap>();
  std::array<uint16_t, 256> unicode{};
  const auto column = encodingName == "MacRomanEncoding" ? TPdxEncodingType::MacRoman : TPdxEncodingType::WinAnsi;
  // The start values let the first noted code set both bounds. The codespace range then spans the
  // smallest to the largest noted code, including codes that a Differences name sets to 0.
  int32_t lowest = 255;
  int32_t highest = 0;
  const auto note = [&](int32_t code, uint16_t value) {
    unicode[static_cast<size_t>(code)] = value;
    lowest = std::min(lowest, code);
    highest = std::max(highest, code);
  };
  const auto& codes = font_tables::kLatinCodes[static_cast<size_t>(column)];
  for (int row = 0; row < font_tables::kLatinCount; ++row) {
    const int32_t code = codes[static_cast<size_t>(row)];
    if (code >= 0 && code <= 255) note(code, font_tables::kLatinUnicode[static_cast<size_t>(row)]);
  }
  if (differences) {
    // A number sets the current code, and each name takes that code and advances it; for example,
    // [32 /a /b 65 /c] fills codes 32, 33 and 65. Names at codes outside 0..255 are dropped but
    // still advance the code, and other item types are ignored.
    int32_t code = 0;
    for (int32_t i = 0; i < differences->GetCount(); ++i) {
      TPDFObject* item = differences->GetItem(i);
      if (auto* number = PdxCast<TPDFNumeric>(item)) {
        code = number->GetInteger();
      } else if (auto* name = PdxCast<TPDFName>(item)) {
        // A name the glyph list lacks stores 0, which drops the encoding's mapping for that code
        // in the loop below.
        if (code >= 0 && code <= 255) note(code, GlyphNameToUnicode(name->Value));
        ++code;
      }
    }
  }
  UnicodeToCode->AddCodespaceRange(lowest, highest, kOneByte);
  // Only codes with a nonzero value are mapped, each to a one-byte string.
  for (int32_t code = 0; code <= 255; ++code)
    if (unicode[static_cast<size_t>(code)] != 0)
      UnicodeToCode->AddMapping(kUnicodeLength, unicode[static_cast<size_t>(code)], CodeByte(code));
}

}  // namespace orv::pdx
