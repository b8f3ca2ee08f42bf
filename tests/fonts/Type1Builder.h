#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvtest {

// A charstring from its text: decimal numbers and operator names
// ("50 500 hsbw 10 20 rmoveto endchar"), in Type 1 charstring encoding.
std::string Type1Charstring(std::string_view text);

enum class TEexecForm : uint8_t { Binary, Hex };

// A Type 1 font program with the given glyphs and subroutines (charstring
// texts), built the way font tools write them.
struct TType1Font {
  std::vector<std::pair<std::string, std::string>> Glyphs;  // name, text
  std::vector<std::string> Subrs;
  int LenIV = 4;
  TEexecForm Form = TEexecForm::Binary;
  std::string EncodingText = "StandardEncoding";

  struct TProgram {
    std::string Data;
    int64_t Length1, Length2, Length3;
  };
  TProgram Build() const;
};

// Subroutines 0 to 3 every font carries for flex and hint replacement.
std::vector<std::string> StandardType1Subrs();

// A font file cut into its cleartext, encrypted and trailer lengths.
TType1Font::TProgram SplitType1File(std::string data);

}  // namespace orvtest
