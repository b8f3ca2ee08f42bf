#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PdxCMap.h"
#include "PdxExtra.h"
#include "PdxFontConstants.h"
#include "PdxWidthLookup.h"

namespace orv::pdx {

class TPDFArray;
class TPDFDictionary;
class TPDFIndRef;
class TPDFStructure;

// A standard-14 font resource added to a document: its font dictionary,
// widths, metrics and the map from Unicode to the font's one-byte codes.
class TPDFFont {
 public:
  TPDFFont(TPDFStructure* structure, std::string resourceName);

  // fontIndex 1..14 as in the standard font rows (5 is Helvetica).
  void SetupStandardFont(std::string_view baseFont, int32_t fontIndex);
  // Unicode of each code by the encoding (MacRoman, else WinAnsi) and the
  // Differences array, when given.
  void SetupFromDictionary(std::string_view encodingName, const TPDFArray* differences);

  TPDFStructure* Structure;
  std::string ResourceName;
  std::string BaseFont;
  TPDFIndRef* IndRef = nullptr;
  bool SetUp = false;
  std::vector<int32_t> Widths;
  int32_t FirstChar = 0;
  int32_t LastChar = 0;
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t BoxLeft = 0;
  int32_t BoxTop = 0;
  int32_t BoxRight = 0;
  int32_t BoxBottom = 0;
  TPDFDictionary* Dictionary = nullptr;
  // Kept for writing text in the font; the application writes none.
  TPdxCaseSensitiveStringList UsedGlyphNames;
  TPdxCaseSensitiveStringList DifferenceNames;
  std::unique_ptr<TPdxCMap> UnicodeToCode;
  TPdxWidthLookup WidthLookup;
};

inline constexpr int32_t kSymbolicFirstCode = 32;
inline constexpr int32_t kSymbolicLastCode = 254;
inline constexpr int32_t kStandardFirstCode = 24;
inline constexpr int32_t kStandardLastCode = 255;

// The base font name of a standard font (1..14), empty for other numbers.
std::string_view StandardFontName(int32_t fontIndex);
// 223 widths of the codes 32..254 for Symbol (13); zeros for other fonts.
void LoadSymbolicWidths(std::vector<int32_t>& widths, int32_t fontIndex);
// Widths of the codes 24..255 by the encoding column.
void BuildStandardFontWidths(TPdxEncodingType column, std::vector<int32_t>& widths, int32_t fontIndex);

}  // namespace orv::pdx
