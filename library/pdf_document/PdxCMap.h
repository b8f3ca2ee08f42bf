#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PdxTypes.h"
#include "Streams.h"

// Code-to-value tables: the predefined Japanese CMaps built into the program
// or read from the installed set of every collection, and the Unicode maps of the facade's font
// resources.
namespace orv {
class TovPDCMapParser;
}

namespace orv::pdx {

// Entries of one code length and one value length, codes ascending.
class TPdxCMapSection {
 public:
  TPdxCMapSection(uint32_t codeLength, uint32_t valueLength) : CodeLength(codeLength), ValueLength(valueLength) {}

  // After the entries with equal codes.
  void Insert(uint32_t code, std::string_view value);
  bool Contains(uint32_t code) const;
  // One character per byte for 1-byte values, else big-endian units.
  std::u16string GetText(uint32_t code) const;
  // 1-byte values: the byte; 2-byte: big-endian; others 0.
  uint16_t GetCode(uint32_t code) const;
  // Code length, value length and count; entries only when all three are in
  // range. False when the stream ended early.
  bool LoadFromStream(TStream& stream);

  std::vector<uint32_t> Codes;
  TPdxByteArray Values;
  uint32_t CodeLength;
  uint32_t ValueLength;

 private:
  int64_t IndexOf(uint32_t code) const;
  // The value bytes of the code, or nullptr when it has none (no entry, or
  // a section of empty values).
  const uint8_t* ValueOf(uint32_t code) const;
};

struct TPdxCodespaceRange {
  uint32_t Low, High;
  int32_t Bytes;
};
using TPdxCodespace = std::vector<TPdxCodespaceRange>;

// The codes of s read by codespace ranges (ISO 32000-1, 9.7.6.2): at each
// place the shortest range whose every byte lies between its bounds' bytes
// reads the code; a byte that no range takes is a code of its own.
void SplitCodesByCodespace(const TPdxCodespace& codespace, std::string_view s, std::vector<uint32_t>& codes);

class TPdxCMap {
 public:
  void AddMapping(uint32_t codeLength, uint32_t code, std::string_view value);
  void AddCodespaceRange(uint32_t low, uint32_t high, int32_t bytes) { CodespaceRanges.push_back({low, high, bytes}); }
  std::u16string LookupText(uint32_t codeLength, uint32_t code) const;
  // Any code length when codeLength is 0.
  uint16_t LookupCode(uint32_t codeLength, uint32_t code) const;
  bool HasCode(uint32_t codeLength, uint32_t code) const;
  void Clear();
  // The binary form: a section count, then each section. Reading stops where
  // the data ends.
  void LoadFromStream(TStream& stream);

  std::vector<std::unique_ptr<TPdxCMapSection>> Sections;
  TPdxCodespace CodespaceRanges;

 private:
  const TPdxCMapSection* Find(uint32_t codeLength, uint32_t code) const;
};

// An installed CMap of any collection by its name, over the maps it uses,
// read on first use and kept until the program ends; nullptr for a name no
// installed file has and for the Identity maps.
const TovPDCMapParser* InstalledCMap(std::string_view name);

// RKSJVertical holds only the vertical forms of the two -V Shift-JIS maps.
enum class TPdxPredefinedCMap { AdobeJapan1 = 11101, Ms90pRKSJH = 11102, Ms90RKSJH = 11103, RKSJVertical = 11104 };

// A new map from the built-in data; empty when it does not inflate.
std::unique_ptr<TPdxCMap> LoadPredefinedCMap(TPdxPredefinedCMap resource);
// Whether a predefined CMap of the name writes vertically: every -V name does.
bool IsVerticalCMapName(std::string_view encodingName);
// Codes of S by the named encoding; false for an encoding without a map.
// A -V map reads codes as its -H map, and maps them alike but for the
// vertical forms it gives. Maps not built in are those of the installed
// collections, each with the maps it uses.
bool SplitCodesByCMap(std::string_view encodingName, std::string_view s, std::vector<uint32_t>& codes);
// Whether the CIDs of the collection (registry-ordering-supplement) have
// Unicode values: Adobe-Japan1's built in, the others' where the installed
// set has the collection's companion ("Adobe-GB1-UCS2").
bool CollectionHasUnicodeMap(std::string_view cidSystemInfo);
// The codespace of the named encoding, as SplitCodesByCMap reads it; empty
// for an encoding without a map.
TPdxCodespace CodespaceOfCMap(std::string_view encodingName);
// The CID of a code by the named encoding; nullopt for an encoding without a map.
std::optional<uint32_t> CodeToCIDByCMap(std::string_view encodingName, uint32_t code);
// A UCS-2 map's code is its Unicode value; other maps' CIDs take the
// collection's Unicode values.
std::u16string CodeToUnicodeByCMap(std::string_view encodingName, std::string_view cidSystemInfo, uint32_t code);
// The text of a CID of the collection, where its CIDs have Unicode values
// (CollectionHasUnicodeMap); empty elsewhere.
std::u16string CIDToUnicode(std::string_view cidSystemInfo, uint32_t cid);

}  // namespace orv::pdx
