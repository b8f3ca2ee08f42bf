/*
 * Splits CID-keyed byte strings into codes and maps those codes to CIDs and Unicode text by a
 * named CMap. Three sources serve a name. The first is four Shift-JIS maps inflated from data
 * built into the program, where the -V maps stack vertical-form sections over their -H map. The
 * second is installed CMap files, listed once by scanning each collection folder and parsed on
 * first lookup under a mutex. The third is a fixed two-byte rule for the Identity and UCS-2 names.
 * TPdxCMap holds sorted sections of one code length and value length each, read from a binary
 * stream of little-endian headers and code deltas. Predefined maps are built once into const
 * function-local statics.
 */
#include "PdxCMap.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "CMapFiles.h"
#include "Limits.h"
#include "PdxFlate.h"
#include "PdxFontTables.h"

namespace orv::pdx {

namespace {

// Bounds on what a section header may claim before its entries are skipped: codes up to 4 bytes,
// values up to 64.
constexpr uint32_t kMaxCodeLength = 4;
constexpr uint32_t kMaxValueLength = 64;

// Reads up to 4 bytes little-endian, so bytes 01 02 give 0x0201; on a short read it returns false
// and leaves value untouched.
bool ReadLittle(TStream& stream, uint32_t bytes, uint32_t& value) {
  uint8_t buffer[4] = {};
  if (stream.Read(buffer, static_cast<int32_t>(bytes)) != static_cast<int32_t>(bytes)) return false;
  value = 0;
  for (uint32_t i = bytes; i-- > 0;) value = value << 8 | buffer[i];
  return true;
}

// Each enumerator names one compressed blob; a value outside the enum gives empty data.
std::string_view PredefinedData(TPdxPredefinedCMap resource) {
  switch (resource) {
    case TPdxPredefinedCMap::AdobeJapan1: return font_tables::AsText(font_tables::kAdobeJapan1Data);
    case TPdxPredefinedCMap::Ms90pRKSJH: return font_tables::AsText(font_tables::k90mspRKSJHData);
    case TPdxPredefinedCMap::Ms90RKSJH: return font_tables::AsText(font_tables::k90msRKSJHData);
    case TPdxPredefinedCMap::RKSJVertical: return font_tables::AsText(font_tables::kRKSJVerticalData);
  }
  return {};
}

// The codespace of both Shift-JIS maps: their data holds only mappings.
constexpr TPdxCodespaceRange kShiftJISCodespace[] = {
    {0x00, 0x80, 1}, {0x8140, 0x9FFC, 2}, {0xA0, 0xDF, 1}, {0xE040, 0xFCFC, 2}};

// The built-in data holds only sections, so the codespace is added after loading. Single bytes are
// 0x00-0x80 and 0xA0-0xDF; double bytes lead with 0x81-0x9F or 0xE0-0xFC and end with 0x40-0xFC.
std::unique_ptr<TPdxCMap> ShiftJISCMap(TPdxPredefinedCMap resource) {
  std::unique_ptr<TPdxCMap> map = LoadPredefinedCMap(resource);
  for (const TPdxCodespaceRange& range : kShiftJISCodespace) map->AddCodespaceRange(range.Low, range.High, range.Bytes);
  return map;
}

// A -V map is its -H map under the vertical forms: lookups take the first
// section that holds a code, and the vertical forms' sections come first.
std::unique_ptr<TPdxCMap> VerticalShiftJISCMap(TPdxPredefinedCMap horizontal) {
  std::unique_ptr<TPdxCMap> map = LoadPredefinedCMap(TPdxPredefinedCMap::RKSJVertical);
  std::unique_ptr<TPdxCMap> below = ShiftJISCMap(horizontal);
  for (auto& section : below->Sections) map->Sections.push_back(std::move(section));
  // The loaded vertical map has no codespace ranges, so the -H ranges are copied, and splitting
  // reads codes exactly as the -H map does.
  map->CodespaceRanges = below->CodespaceRanges;
  return map;
}

// Loaded on first use and kept until the program ends.
const TPdxCMap& Predefined(TPdxPredefinedCMap resource) {
  // All three maps are built on the first call, whichever map is asked for, and the language
  // initialises each static once, even under concurrent first calls. Any value other than the
  // first two cases, RKSJVertical included, gives the 90ms map.
  static const std::unique_ptr<TPdxCMap> japan1 = LoadPredefinedCMap(TPdxPredefinedCMap::AdobeJapan1);
  static const std::unique_ptr<TPdxCMap> ms90p = ShiftJISCMap(TPdxPredefinedCMap::Ms90pRKSJH);
  static const std::unique_ptr<TPdxCMap> ms90 = ShiftJISCMap(TPdxPredefinedCMap::Ms90RKSJH);
  switch (resource) {
    case TPdxPredefinedCMap::AdobeJapan1: return *japan1;
    case TPdxPredefinedCMap::Ms90pRKSJH: return *ms90p;
    default: return *ms90;
  }
}

// The vertical Shift-JIS maps, loaded on first use.
const TPdxCMap& VerticalShiftJIS(TPdxPredefinedCMap horizontal) {
  static const std::unique_ptr<TPdxCMap> ms90p = VerticalShiftJISCMap(TPdxPredefinedCMap::Ms90pRKSJH);
  static const std::unique_ptr<TPdxCMap> ms90 = VerticalShiftJISCMap(TPdxPredefinedCMap::Ms90RKSJH);
  // Any value but Ms90pRKSJH gives the vertical 90ms map.
  return horizontal == TPdxPredefinedCMap::Ms90pRKSJH ? *ms90p : *ms90;
}

bool IsIdentityEncoding(std::string_view name) { return name == "Identity-H" || name == "Identity-V"; }

// The UCS-2 maps' codes are the characters' Unicode values.
bool IsUnicodeEncoding(std::string_view name) { return name == "UniJIS-UCS2-H" || name == "UniJIS-UCS2-V"; }

// The files of every installed collection (a folder each), each read on
// first use and kept until the program ends: a name no file has is never
// looked for on disk, so a document cannot make the renderer search per
// character.
class TInstalledCMaps {
 public:
  // A folder that cannot be opened yields no entries rather than throwing. Files are keyed by
  // their bare names, so when two collections hold the same name, emplace keeps whichever file is
  // listed first.
  TInstalledCMaps() {
    std::error_code ec;
    for (const auto& collection : std::filesystem::directory_iterator(kInstalledCMapFolder, ec)) {
      if (!collection.is_directory(ec)) continue;
      for (const auto& file : std::filesystem::directory_iterator(collection.path(), ec))
        maps_.emplace(file.path().filename().string(), TMap{file.path(), std::nullopt});
    }
  }

  // nullptr for a name with no readable file.
  const TovPDCMapParser* Find(std::string_view name) {
    // The lock covers both the lookup and the first parse, so two threads asking for one name
    // parse it once.
    const std::lock_guard guard(lock_);
    const auto found = maps_.find(name);
    if (found == maps_.end()) return nullptr;
    TMap& map = found->second;
    // Parser stays nullopt until the file is tried. Afterwards it holds ReadCMapFile's result even
    // when that is nullptr, so an unreadable file is not read again.
    if (!map.Parser) map.Parser = ReadCMapFile(map.Path);
    return map.Parser->get();
  }

 private:
  struct TMap {
    std::filesystem::path Path;
    std::optional<std::unique_ptr<TovPDCMapParser>> Parser;
  };
  std::mutex lock_;
  // std::less<> lets Find look names up by string_view without building a std::string.
  std::map<std::string, TMap, std::less<>> maps_;
};

// The code the installed map reads at the place: a partial code at the end
// keeps the bytes left.
size_t InstalledCodeLength(const TovPDCMapParser& map, std::string_view s, size_t p) {
  // A length of 0 from the parser is raised to 1 so splitting always advances, and a length past
  // the end is cut: 2 with one byte left gives 1.
  const size_t length = map.CodeLength(s.substr(p));
  return std::clamp<size_t>(length, 1, s.size() - p);
}

// Only these four names use built-in data; nullptr sends callers on to the installed set.
const TPdxCMap* ShiftJISMap(std::string_view name) {
  if (name == "90msp-RKSJ-H") return &Predefined(TPdxPredefinedCMap::Ms90pRKSJH);
  if (name == "90ms-RKSJ-H") return &Predefined(TPdxPredefinedCMap::Ms90RKSJH);
  if (name == "90msp-RKSJ-V") return &VerticalShiftJIS(TPdxPredefinedCMap::Ms90pRKSJH);
  if (name == "90ms-RKSJ-V") return &VerticalShiftJIS(TPdxPredefinedCMap::Ms90RKSJH);
  return nullptr;
}

uint8_t Byte(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

// Each byte between the bounds' bytes at its place.
bool Matches(const TPdxCodespaceRange& range, std::string_view s, size_t p) {
  const auto bytes = static_cast<size_t>(range.Bytes);
  // A range longer than the bytes left from p cannot match; SplitCodes keeps p below the size, so
  // the subtraction cannot wrap.
  if (bytes > s.size() - p) return false;
  for (size_t i = 0; i < bytes; ++i) {
    // Compares from the most significant byte down: range 0x8140-0x9FFC takes bytes 0x88 0x9F
    // (0x81..0x9F, then 0x40..0xFC) but not 0x88 0x20.
    const auto shift = static_cast<uint32_t>(8 * (bytes - 1 - i));
    const uint32_t low = range.Low >> shift & 0xFF;
    const uint32_t high = range.High >> shift & 0xFF;
    if (Byte(s, p + i) < low || Byte(s, p + i) > high) return false;
  }
  return true;
}

size_t CodeLengthAt(const TPdxCodespace& codespace, std::string_view s, size_t p) {
  // Lengths are tried from 1 up, so the shortest match wins whatever the order of ranges. Under
  // the Shift-JIS codespace 0x41 is a 1-byte code and 0x82 0xA0 a 2-byte one; a byte no range
  // takes reads alone.
  for (int32_t bytes = 1; bytes <= static_cast<int32_t>(kMaxCodeLength); ++bytes)
    for (const TPdxCodespaceRange& range : codespace)
      if (range.Bytes == bytes && Matches(range, s, p)) return static_cast<size_t>(bytes);
  return 1;
}

// The codes of s, each as long as lengthAt tells at its place (1 to the
// bytes left).
template <typename TLengthAt>
void SplitCodes(std::string_view s, std::vector<uint32_t>& codes, TLengthAt lengthAt) {
  codes.clear();
  for (size_t p = 0; p < s.size();) {
    const size_t length = lengthAt(p);
    uint32_t code = 0;
    // Bytes are packed big-endian, so 0x82 0xA0 give code 0x82A0.
    for (size_t i = 0; i < length; ++i) code = code << 8 | Byte(s, p + i);
    codes.push_back(code);
    p += length;
  }
}

}  // namespace

// The Identity maps are no files of a collection.
const TovPDCMapParser* InstalledCMap(std::string_view name) {
  static TInstalledCMaps maps;
  // Identity names never reach the installed set, even if a file of that name is installed.
  return IsIdentityEncoding(name) ? nullptr : maps.Find(name);
}

void SplitCodesByCodespace(const TPdxCodespace& codespace, std::string_view s, std::vector<uint32_t>& codes) {
  SplitCodes(s, codes, [&](size_t p) { return CodeLengthAt(codespace, s, p); });
}

int64_t TPdxCMapSection::IndexOf(uint32_t code) const {
  // Binary search over the ascending Codes; among duplicate codes lower_bound finds the first.
  const auto it = std::lower_bound(Codes.begin(), Codes.end(), code);
  return it != Codes.end() && *it == code ? it - Codes.begin() : -1;
}

void TPdxCMapSection::Insert(uint32_t code, std::string_view value) {
  // upper_bound puts a repeated code after its equals, so IndexOf keeps finding the earliest
  // entry.
  const auto at = std::upper_bound(Codes.begin(), Codes.end(), code) - Codes.begin();
  Codes.insert(Codes.begin() + at, code);
  // The value is cut or zero-padded to ValueLength bytes and inserted at the same index times
  // ValueLength, which keeps Values parallel to Codes.
  std::string padded(value.substr(0, ValueLength));
  padded.resize(ValueLength, '\0');
  Values.insert(Values.begin() + at * ValueLength, padded.begin(), padded.end());
}

bool TPdxCMapSection::Contains(uint32_t code) const { return IndexOf(code) >= 0; }

// A value of an odd length above one byte drops its last byte.
const uint8_t* TPdxCMapSection::ValueOf(uint32_t code) const {
  const int64_t index = IndexOf(code);
  if (index < 0 || ValueLength == 0) return nullptr;
  const auto start = static_cast<size_t>(index) * ValueLength;
  // Returns nullptr when Values holds fewer bytes than the code's index implies.
  return start + ValueLength <= Values.size() ? Values.data() + start : nullptr;
}

std::u16string TPdxCMapSection::GetText(uint32_t code) const {
  const uint8_t* v = ValueOf(code);
  if (!v) return {};
  if (ValueLength == 1) return std::u16string(1, char16_t(v[0]));
  std::u16string text;
  // Each byte pair becomes one UTF-16 unit, big-endian: 0x30 0x42 gives U+3042, and with
  // ValueLength 3 the third byte is left out.
  for (uint32_t i = 0; i + 1 < ValueLength; i += 2) text += static_cast<char16_t>(v[i] << 8 | v[i + 1]);
  return text;
}

uint16_t TPdxCMapSection::GetCode(uint32_t code) const {
  const uint8_t* v = ValueOf(code);
  if (!v) return 0;
  if (ValueLength == 1) return v[0];
  // Values of 3 or more bytes give 0, the same result as a missing code.
  return ValueLength == 2 ? static_cast<uint16_t>(v[0] << 8 | v[1]) : 0;
}

bool TPdxCMapSection::LoadFromStream(TStream& stream) {
  uint32_t count = 0;
  // The header is three 4-byte little-endian fields: code length, value length and entry count.
  if (!ReadLittle(stream, 4, CodeLength) || !ReadLittle(stream, 4, ValueLength) || !ReadLittle(stream, 4, count))
    return false;
  // A header out of bounds keeps the clamped lengths but reads no entries, and it still returns
  // true.
  if (CodeLength > kMaxCodeLength || ValueLength > kMaxValueLength || count > limits::kMaxCMapSectionEntries) {
    CodeLength = std::min(CodeLength, kMaxCodeLength);
    ValueLength = std::min(ValueLength, kMaxValueLength);
    return true;
  }
  // Codes are stored as deltas from the previous code. Code lengths 1 and 2 use deltas of that
  // width and every other length uses 4, so deltas 5, 3, 10 give codes 5, 8, 18.
  const uint32_t deltaBytes = CodeLength == 1 ? 1 : CodeLength == 2 ? 2 : 4;
  uint32_t code = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t delta = 0;
    if (!ReadLittle(stream, deltaBytes, delta)) return false;
    code += delta;
    Codes.push_back(code);
  }
  // All values follow the codes as one block of count × ValueLength bytes. count is widened to
  // size_t before the multiplication.
  Values.resize(size_t{count} * ValueLength);
  const auto wanted = static_cast<int32_t>(Values.size());
  // A short read empties the section, codes included, and reports that the stream has ended.
  if (stream.Read(Values.data(), wanted) != wanted) {
    Codes.clear();
    Values.clear();
    return false;
  }
  return true;
}

void TPdxCMap::AddMapping(uint32_t codeLength, uint32_t code, std::string_view value) {
  // Sections are keyed by code length and value length. A value over 64 bytes goes to a 64-byte
  // section, and Insert cuts it to that length.
  const auto valueLength = static_cast<uint32_t>(std::min<size_t>(value.size(), kMaxValueLength));
  for (const auto& section : Sections)
    if (section->CodeLength == codeLength && section->ValueLength == valueLength) {
      section->Insert(code, value);
      return;
    }
  Sections.push_back(std::make_unique<TPdxCMapSection>(codeLength, valueLength));
  Sections.back()->Insert(code, value);
}

const TPdxCMapSection* TPdxCMap::Find(uint32_t codeLength, uint32_t code) const {
  // The first section in order that holds the code wins, which is how the vertical sections shadow
  // the horizontal ones. codeLength 0 matches a section of any code length.
  for (const auto& section : Sections)
    if ((codeLength == 0 || section->CodeLength == codeLength) && section->Contains(code)) return section.get();
  return nullptr;
}

std::u16string TPdxCMap::LookupText(uint32_t codeLength, uint32_t code) const {
  // Unlike LookupCode, codeLength 0 finds nothing here.
  const TPdxCMapSection* section = codeLength == 0 ? nullptr : Find(codeLength, code);
  return section ? section->GetText(code) : std::u16string();
}

uint16_t TPdxCMap::LookupCode(uint32_t codeLength, uint32_t code) const {
  const TPdxCMapSection* section = Find(codeLength, code);
  return section ? section->GetCode(code) : 0;
}

bool TPdxCMap::HasCode(uint32_t codeLength, uint32_t code) const {
  return codeLength != 0 && Find(codeLength, code) != nullptr;
}

void TPdxCMap::Clear() {
  Sections.clear();
  CodespaceRanges.clear();
}

// A section count from damaged data could claim billions: each section
// needs its header bytes, so the end of the data ends the loop.
void TPdxCMap::LoadFromStream(TStream& stream) {
  // Clear also drops the codespace ranges, so any ranges must be added after loading.
  Clear();
  uint32_t count = 0;
  if (!ReadLittle(stream, 4, count)) return;
  for (uint32_t i = 0; i < count; ++i) {
    auto section = std::make_unique<TPdxCMapSection>(0, 0);
    // An incomplete section is still kept; a false return means the stream has ended, so reading
    // stops.
    const bool complete = section->LoadFromStream(stream);
    Sections.push_back(std::move(section));
    if (!complete) return;
  }
}

std::unique_ptr<TPdxCMap> LoadPredefinedCMap(TPdxPredefinedCMap resource) {
  auto map = std::make_unique<TPdxCMap>();
  const std::string data = InflateString(PredefinedData(resource));
  // An empty inflated result leaves the map with no sections.
  if (data.empty()) return map;
  TMemoryStream stream(data);
  map->LoadFromStream(stream);
  return map;
}

// Any name ending in -V counts, not only the built-in names.
bool IsVerticalCMapName(std::string_view encodingName) { return encodingName.ends_with("-V"); }

bool SplitCodesByCMap(std::string_view encodingName, std::string_view s, std::vector<uint32_t>& codes) {
  // The order is: built-in Shift-JIS names, then an installed file of the name, then the two-byte
  // rule for Identity and UCS-2. Any other name returns false with codes left empty.
  codes.clear();
  if (const TPdxCMap* map = ShiftJISMap(encodingName)) {
    SplitCodesByCodespace(map->CodespaceRanges, s, codes);
    return true;
  }
  if (const TovPDCMapParser* installed = InstalledCMap(encodingName)) {
    SplitCodes(s, codes, [&](size_t p) { return InstalledCodeLength(*installed, s, p); });
    return true;
  }
  // Without the installed map a UCS-2 map's codes are two bytes each.
  if (!IsIdentityEncoding(encodingName) && !IsUnicodeEncoding(encodingName)) return false;
  // Two bytes per code, big-endian, and an odd last byte is dropped: 0x00 0x41 0x42 gives the
  // single code 0x0041.
  for (size_t p = 0; p + 1 < s.size(); p += 2) codes.push_back(uint32_t{Byte(s, p)} << 8 | Byte(s, p + 1));
  return true;
}

TPdxCodespace CodespaceOfCMap(std::string_view encodingName) {
  // Identity is one range of two-byte codes covering 0x0000-0xFFFF.
  if (IsIdentityEncoding(encodingName)) return {{0x0000, 0xFFFF, 2}};
  if (const TPdxCMap* map = ShiftJISMap(encodingName)) return map->CodespaceRanges;
  TPdxCodespace codespace;
  // A name with neither a built-in map nor an installed file gives an empty codespace.
  if (const TovPDCMapParser* installed = InstalledCMap(encodingName))
    for (const TovCodeSpaceRange& range : installed->GetCodeSpace())
      codespace.push_back({range.Low, range.High, static_cast<int32_t>(range.Bytes)});
  return codespace;
}

namespace {

// Matches the registry and ordering with any supplement number.
bool IsJapan1(std::string_view cidSystemInfo) { return cidSystemInfo.starts_with("Adobe-Japan1-"); }

// The installed Unicode companion of a collection other than Adobe-Japan1
// (whose values are built in): "Adobe-GB1-UCS2" for "Adobe-GB1-5".
const TovPDCMapParser* InstalledUnicodeMap(std::string_view cidSystemInfo) {
  // Cutting at the last hyphen removes the supplement; a name with no hyphen has no companion.
  const size_t supplement = cidSystemInfo.rfind('-');
  if (IsJapan1(cidSystemInfo) || supplement == std::string_view::npos) return nullptr;
  const std::string companion = std::string(cidSystemInfo.substr(0, supplement)) + "-UCS2";
  return IsPlainCMapName(companion) ? InstalledCMap(companion) : nullptr;
}

}  // namespace

bool CollectionHasUnicodeMap(std::string_view cidSystemInfo) {
  return IsJapan1(cidSystemInfo) || InstalledUnicodeMap(cidSystemInfo) != nullptr;
}

std::optional<uint32_t> CodeToCIDByCMap(std::string_view encodingName, uint32_t code) {
  if (IsIdentityEncoding(encodingName)) return code;
  // Built-in Shift-JIS maps search sections of every code length, and an unmapped code gives CID 0
  // rather than nullopt.
  if (const TPdxCMap* map = ShiftJISMap(encodingName)) return map->LookupCode(0, code);
  if (const TovPDCMapParser* installed = InstalledCMap(encodingName)) {
    const int32_t cid = installed->Lookup(code);
    // A negative result from the installed map becomes CID 0.
    return cid < 0 ? 0 : static_cast<uint32_t>(cid);
  }
  // Without the installed map the codes stand for their CIDs.
  if (IsUnicodeEncoding(encodingName)) return code;
  return std::nullopt;
}

std::u16string CodeToUnicodeByCMap(std::string_view encodingName, std::string_view cidSystemInfo, uint32_t code) {
  // A UCS-2 name returns the code itself as one UTF-16 unit, before any CID lookup; a code above
  // 0xFFFF is cut to its low 16 bits.
  if (IsUnicodeEncoding(encodingName)) return std::u16string(1, static_cast<char16_t>(code));
  const std::optional<uint32_t> cid = CodeToCIDByCMap(encodingName, code);
  if (!cid) return {};
  // For an Adobe-Identity collection the code, not the CID, is returned as the character.
  if (cidSystemInfo.substr(0, 15) == "Adobe-Identity-") return std::u16string(1, static_cast<char16_t>(code));
  return CIDToUnicode(cidSystemInfo, *cid);
}

std::u16string CIDToUnicode(std::string_view cidSystemInfo, uint32_t cid) {
  // Adobe-Japan1 CIDs are looked up in the built-in map's 2-byte-code sections. Other collections
  // need the installed companion map; a CID it lacks gives empty text.
  if (IsJapan1(cidSystemInfo)) return Predefined(TPdxPredefinedCMap::AdobeJapan1).LookupText(2, cid);
  const TovPDCMapParser* installed = InstalledUnicodeMap(cidSystemInfo);
  if (!installed) return {};
  return installed->LookupText(cid).value_or(std::u16string());
}

}  // namespace orv::pdx
