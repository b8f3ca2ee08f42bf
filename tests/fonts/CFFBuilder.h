#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvtest {

// Type 2 charstring text to bytes: integers (any size), reals ("0.5", as
// 16.16), operator names ("rmoveto", "hflex", "callsubr"...) and raw bytes
// written "#" and two hexadecimal digits (mask bytes, damaged data).
std::string Type2Charstring(std::string_view text);

// A small CFF program: one font, charset format 0, the glyphs' names added
// to the String INDEX where they are not standard strings. CID-keyed fonts
// name glyphs by their CID (decimal text) and have one font DICT per entry
// of FontDictSubrs.
struct TCFFFont {
  std::vector<std::pair<std::string, std::string>> Glyphs;  // name or CID, charstring text
  std::vector<std::string> LocalSubrs, GlobalSubrs;          // charstring texts
  std::vector<double> FontMatrix;                            // none when empty
  std::string TopDictPrefix;    // raw DICT bytes written first in the Top DICT
  std::string TopDictSuffix;    // raw DICT bytes written last, overriding the entries before
  std::string CharsetData;      // raw charset; empty: format 0 of the glyph names
  int PredefinedCharset = -1;   // 0 to 2: that charset instead
  std::string EncodingData;     // raw encoding; empty: the standard encoding
  int PredefinedEncoding = 0;   // used when EncodingData is empty
  bool CIDKeyed = false;
  std::vector<std::vector<std::string>> FontDictSubrs;
  std::vector<std::vector<double>> FontDictMatrices;  // per font DICT; none when empty
  std::string FDSelectData;     // raw FDSelect
  bool SharePrivate = false;    // every font DICT points at the first one's Private DICT
  std::vector<std::string> ExtraStrings;  // String INDEX entries after the glyph names

  std::string Build() const;
};

// DICT operand bytes of a real number, nibble by nibble.
std::string DictReal(double v);
// DICT operand bytes of an integer, in the five-byte form.
std::string DictInteger(int32_t v);

}  // namespace orvtest
