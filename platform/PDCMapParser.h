#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "PDRangeIndex.h"

namespace orv {

class TStream;

// A small PostScript tokenizer for CMap programs: strings, hex strings,
// brackets and runs of regular bytes come out as single tokens of at most
// limits::kMaxCMapToken bytes. The stream is borrowed and read from its
// current position.
class TovPSTokenizer {
 public:
  explicit TovPSTokenizer(TStream& stream);
  // The next token; false at the end of the data.
  bool NextToken(std::string& token);
  int32_t GetChar();
  int32_t PeekChar();

 private:
  void Fill();
  bool SkipToToken(int32_t& first);
  void ReadString(std::string& token);
  void ReadHex(std::string& token);
  void ReadRegular(std::string& token);
  void Append(std::string& token, int32_t c) const;

  TStream& stream_;
  std::array<uint8_t, 1024> buffer_{};
  size_t count_ = 0;
  size_t index_ = 0;
};

// What a code maps to: a number (cid sections), or the UTF-16 string of a
// bf section, whose first unit is then Value (-1 for the empty string).
struct TovCMapTarget {
  int32_t Value;
  std::optional<std::u16string> Text;
};

// Codes Low..High map to Target, Target + 1, ...; a string target counts up
// in its last unit.
struct TovCIDRange {
  uint32_t High;
  uint32_t Low;
  TovCMapTarget Target;
};

// Codes of Bytes bytes from Low to High are codes of the CMap.
struct TovCodeSpaceRange {
  uint32_t Low;
  uint32_t High;
  size_t Bytes;
};

// Code maps to Target.
struct TovCIDCode {
  TovCMapTarget Target;
  uint32_t Code;
};

// The mapping sections of a CMap (ISO 32000-1, 9.7.5 and 9.10.3): cid and
// bf ranges and single codes. Malformed entries are skipped, and so are
// codes past limits::kMaxCMapCode (a range keeps its codes up to it).
class TovPDCMapParser {
 public:
  // Parses the whole program from the stream's current position.
  explicit TovPDCMapParser(TStream& stream);

  // Single codes first (the last entry for a code wins), then the ranges;
  // -1 when unmapped. A string target answers its first unit.
  int32_t Lookup(uint32_t code) const;
  // Through the ranges only (the last range holding the code wins); -1 when none.
  int32_t LookupRange(uint32_t code) const;
  // The text a ToUnicode map gives a code, in the order Lookup searches: a
  // string target whole (empty: the code stands for no text), a number as
  // one unit; nullopt when unmapped.
  std::optional<std::u16string> LookupText(uint32_t code) const;

  // How many of the leading bytes make the first code, by the code-space
  // ranges (ISO 32000-1, 9.7.6.2): the shortest that falls in a range of its
  // length, else the shortest range's length; 0 without code-space ranges.
  size_t CodeLength(std::string_view bytes) const;

  // The CMap this one builds on ("/Name usecmap"), without its slash; empty
  // when none.
  const std::string& GetUseCMap() const { return useCMap_; }
  // Takes the mappings, code space and system info of the CMap this one
  // uses under its own: its own entries come later, and so win.
  void Inherit(const TovPDCMapParser& used);
  // Whether its mappings are all bf sections: a map of codes to text (a
  // ToUnicode map, a collection's Unicode companion), not an encoding
  // CMap's map of codes to CIDs (Identity-H, UniJIS-UCS2-H).
  bool MapsToText() const { return textSections_ && !cidSections_; }

  const std::string& GetRegistry() const { return registry_; }
  const std::string& GetOrdering() const { return ordering_; }
  const std::string& GetSupplement() const { return supplement_; }
  int32_t GetWMode() const { return wMode_; }
  const std::vector<TovCIDRange>& GetRanges() const { return ranges_; }
  const std::vector<TovCIDCode>& GetCodes() const { return codes_; }
  const std::vector<TovCodeSpaceRange>& GetCodeSpace() const { return codeSpace_; }

 private:
  void ReadCodes(TovPSTokenizer& tokenizer, bool bf);
  void ReadRanges(TovPSTokenizer& tokenizer, bool bf);
  // The destinations of "[...]" for codes from low on, one code each.
  void ReadRangeArray(TovPSTokenizer& tokenizer, std::optional<int64_t> low, bool bf);
  void ReadCodeSpace(TovPSTokenizer& tokenizer);
  void AddCode(uint32_t code, TovCMapTarget target);
  void IndexRanges();
  const TovCIDRange* FindRange(uint32_t code) const;

  std::string useCMap_;
  std::string ordering_;
  std::string registry_;
  std::string supplement_;
  int32_t wMode_ = 0;
  bool textSections_ = false;
  bool cidSections_ = false;
  std::vector<TovCodeSpaceRange> codeSpace_;
  std::vector<TovCIDRange> ranges_;
  std::vector<TovCIDCode> codes_;
  std::unordered_map<uint32_t, int32_t> codeIndex_;
  // Over ranges_ from the last: the last range holding a code wins.
  TovPDRangeIndex rangeIndex_;
};

}  // namespace orv
