/*
 * Finds installed fonts through fontconfig and hands out their bytes, family lists and character
 * coverage. Each query builds a pattern, runs fontconfig's configured and default substitutions
 * where it ranks fonts, then sorts or lists the system's fonts; every query but the family list
 * keeps only TrueType or CFF faces. The pattern, font set, object set and character set handles
 * sit in unique_ptrs with matching deleters, so each early return frees them. The public functions
 * keep their results in function-local statics: family lists and language families per charset
 * under their own mutexes, and coverage and the dingbats and symbol programs once per process.
 * ReadInstalledFontData reads afresh on each call and resolves a collection face to its offset
 * inside the file.
 */
#include "PdxInstalledFontData.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ByteOrder.h"
#include "FontFaces.h"
#include "Limits.h"

namespace orv::pdx {

namespace {

// Deleters that let unique_ptr destroy each fontconfig object with its own destroy call on every
// return path.
struct TPatternDone {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct TFontSetDone {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

struct TObjectSetDone {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};

struct TCharSetDone {
  void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};

// A face's family and the characters it holds.
struct TFaceCoverage {
  std::string Family;
  // Holds its own reference taken with FcCharSetCopy, so the set outlives the font set it came
  // from.
  std::unique_ptr<FcCharSet, TCharSetDone> Characters;
};

// Exact family names that ReadFamilyProgram looks up for the dingbats and symbol programs.
constexpr const char* kDingbatsFamily = "D050000L";
constexpr const char* kSymbolFamily = "Standard Symbols PS";
// Listed for font mapping only: the free engine's text measuring keeps
// "Symbol" as a family of its own.
constexpr TFamilyAlias kSymbolStandIn{"Symbol", "Standard Symbols PS"};

// An empty Path means no face matched; Index is the face number inside a collection file.
struct TFaceFile {
  std::string Path;
  int Index = 0;
};

// Accepts only fonts whose FC_FONTFORMAT is TrueType or CFF, the two formats held in sfnt
// containers; a font without that property is rejected.
bool IsSfntFormat(FcPattern* font) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  const std::string text(reinterpret_cast<const char*>(format));
  return text == "TrueType" || text == "CFF";
}

// Builds a pattern from the mapped family, weight and slant, applies the substitutions, then walks
// fontconfig's ranked fallback list and takes the first sfnt face that has a file path. A family
// that is not installed still yields the best-ranked substitute.
TFaceFile FindFace(const TFont& font) {
  FcConfig* config = SystemFontConfig();
  const std::unique_ptr<FcPattern, TPatternDone> pattern(FcPatternCreate());
  if (!config || !pattern) return {};
  const std::string family = InstalledFamilyFor(font.Name);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, font.IsBold() ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, font.IsItalic() ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const std::unique_ptr<FcFontSet, TFontSetDone> fonts(
      FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    if (!IsSfntFormat(fonts->fonts[i]) ||
        FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
      continue;
    int index = 0;
    FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
    // Keeps the low 16 bits of FC_INDEX, the face number within the file; fontconfig keeps a named
    // variation instance in the high bits.
    return {reinterpret_cast<const char*>(file), index & 0xFFFF};
  }
  return {};
}

// Gives 0 when fewer than four bytes follow at, e.g. a 10-byte header read at 8, so a short read
// never indexes past the string.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
  return bytes.size() < at + 4 ? 0 : GetBE32(AsBytes(bytes), at);
}

// Reads up to count bytes; a short file or a failed open shrinks the result to what gcount
// reports, down to empty.
std::string ReadRange(const std::string& path, uint64_t offset, uint64_t count) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(count, '\0');
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

std::string FamilyOf(FcPattern* font) {
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) return {};
  return reinterpret_cast<const char*>(family);
}

// The fontconfig language of a character set; empty for kAllCharsets.
std::string LanguageOf(int32_t charset) {
  switch (charset) {
    case kShiftJISCharset: return "ja";
    case kHangulCharset: return "ko";
    case kGB2312Charset: return "zh-cn";
    case kChineseBig5Charset: return "zh-tw";
    default: return {};
  }
}

std::unique_ptr<FcPattern, TPatternDone> LanguagePattern(int32_t charset) {
  const std::string language = LanguageOf(charset);
  // For kAllCharsets and any other unmapped value the name ":" parses to a pattern with no
  // properties, which matches every font.
  const std::string name = language.empty() ? ":" : ":lang=" + language;
  return std::unique_ptr<FcPattern, TPatternDone>(FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str())));
}

// A face of the language for another territory counts: a traditional
// Chinese face draws simplified Chinese text where no face of its own is
// installed.
bool CoversLanguage(FcPattern* font, const std::string& language) {
  FcLangSet* languages = nullptr;
  return FcPatternGetLangSet(font, FC_LANG, 0, &languages) == FcResultMatch &&
         FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language.c_str())) != FcLangDifferentLang;
}

std::string FirstLanguageFamily(int32_t charset) {
  FcConfig* config = SystemFontConfig();
  const std::string language = LanguageOf(charset);
  const std::unique_ptr<FcPattern, TPatternDone> pattern = LanguagePattern(charset);
  // A charset without a language gives empty, since the bare pattern would just rank every font.
  if (!config || !pattern || language.empty()) return {};
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const std::unique_ptr<FcFontSet, TFontSetDone> fonts(FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
  for (int i = 0; fonts && i < fonts->nfont; ++i)
    if (IsSfntFormat(fonts->fonts[i]) && CoversLanguage(fonts->fonts[i], language)) return FamilyOf(fonts->fonts[i]);
  return {};
}

std::unique_ptr<TPdxStringList> ListFamilies(int32_t charset) {
  auto families = std::make_unique<TPdxStringList>();
  FcConfig* config = SystemFontConfig();
  const std::unique_ptr<FcPattern, TPatternDone> pattern = LanguagePattern(charset);
  const std::unique_ptr<FcObjectSet, TObjectSetDone> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!config || !pattern || !objects) return families;
  // Only FC_FAMILY is requested, so each entry carries just a family name.
  const std::unique_ptr<FcFontSet, TFontSetDone> fonts(FcFontList(config, pattern.get(), objects.get()));
  std::string last;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    const std::string family = FamilyOf(fonts->fonts[i]);
    // Entries that compare equal under PdxCompareText to the one just added are skipped, so only
    // consecutive repeats are dropped.
    if (family.empty() || (families->GetCount() > 0 && PdxCompareText(family, last) == 0)) continue;
    families->Add(family);
    last = family;
  }
  std::vector<TFamilyAlias> aliases(WindowsFamilyAliases().begin(), WindowsFamilyAliases().end());
  aliases.push_back(kSymbolStandIn);
  for (const TFamilyAlias& alias : aliases)
    if (families->IndexOf(alias.installed) >= 0) families->Add(alias.windowsName);
  families->Sort();
  return families;
}

// Keeps each sfnt face's character set in fontconfig's default ranking, so FamilyHolding's first
// hit is the face fontconfig prefers.
std::vector<TFaceCoverage> ListCoverage() {
  std::vector<TFaceCoverage> faces;
  FcConfig* config = SystemFontConfig();
  const std::unique_ptr<FcPattern, TPatternDone> pattern(FcPatternCreate());
  if (!config || !pattern) return faces;
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const std::unique_ptr<FcFontSet, TFontSetDone> fonts(FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcCharSet* characters = nullptr;
    if (!IsSfntFormat(fonts->fonts[i]) ||
        FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &characters) != FcResultMatch)
      continue;
    faces.push_back({FamilyOf(fonts->fonts[i]), std::unique_ptr<FcCharSet, TCharSetDone>(FcCharSetCopy(characters))});
  }
  return faces;
}

// Lists faces of exactly this family and returns the whole file of the first sfnt face whose size
// is above 0 and below the cap; a face whose size cannot be read is skipped.
std::string ReadFamilyProgram(const char* family) {
  FcConfig* config = SystemFontConfig();
  const std::unique_ptr<FcPattern, TPatternDone> pattern(FcPatternCreate());
  if (pattern) FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  const std::unique_ptr<FcObjectSet, TObjectSetDone> objects(FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_FONTFORMAT, nullptr));
  if (!config || !pattern || !objects) return {};
  const std::unique_ptr<FcFontSet, TFontSetDone> fonts(FcFontList(config, pattern.get(), objects.get()));
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    // The families also come as Type 1 files; the font collection reads
    // the OpenType program.
    if (!IsSfntFormat(fonts->fonts[i]) || FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
      continue;
    const std::string path = reinterpret_cast<const char*>(file);
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(path, error);
    if (!error && size > 0 && size < limits::kMaxInstalledFontSize) return ReadRange(path, 0, size);
  }
  return {};
}

}  // namespace

// The map entry is created null on first lookup and filled while the lock is held, so concurrent
// first calls build one list; the reference stays valid because map nodes never move and no entry
// is erased.
const TPdxStringList& GetFontFamilies(int32_t charset) {
  static std::mutex guard;
  static std::map<int32_t, std::unique_ptr<TPdxStringList>> lists;
  const std::lock_guard<std::mutex> lock(guard);
  auto& list = lists[charset];
  if (!list) list = ListFamilies(charset);
  return *list;
}

const std::string& GetLanguageFamily(int32_t charset) {
  static std::mutex guard;
  static std::map<int32_t, std::string> families;
  const std::lock_guard<std::mutex> lock(guard);
  auto found = families.find(charset);
  // An empty result is stored too, so a language with no face is searched only once.
  if (found == families.end()) found = families.emplace(charset, FirstLanguageFamily(charset)).first;
  return found->second;
}

std::string FamilyHolding(uint32_t character) {
  // Built once by the thread-safe static initializer; the loop returns the first face in that
  // order holding the code point.
  static const std::vector<TFaceCoverage> faces = ListCoverage();
  for (const TFaceCoverage& face : faces)
    if (FcCharSetHasChar(face.Characters.get(), character)) return face.Family;
  return {};
}

std::string GetDingbatsFontData() {
  // Read once; each call returns a copy of the cached program.
  static const std::string data = ReadFamilyProgram(kDingbatsFamily);
  return data;
}

std::string GetSymbolFontData() {
  static const std::string data = ReadFamilyProgram(kSymbolFamily);
  return data;
}

// A face inside a collection starts at the offset the "ttcf" header gives
// for it; its table offsets still count from the start of the file.
TInstalledFontData ReadInstalledFontData(const TFont& font) {
  TInstalledFontData out;
  const TFaceFile face = FindFace(font);
  std::error_code error;
  // A failed size lookup sets error, and an unmatched face gives size 0; both return the empty
  // result.
  const uint64_t fileSize = face.Path.empty() ? 0 : std::filesystem::file_size(face.Path, error);
  if (error || fileSize == 0) return out;
  uint64_t start = 0;
  const std::string header = ReadRange(face.Path, 0, 12);
  // A collection header is "ttcf", a version, the face count at byte 8, then one 32-bit offset per
  // face from byte 12; e.g. face 2 reads its offset at 12 + 4 * 2 = 20.
  if (header.compare(0, 4, "ttcf") == 0) {
    const uint32_t faces = BigEndian32(header, 8);
    if (face.Index < 0 || static_cast<uint32_t>(face.Index) >= faces) return out;
    start = BigEndian32(ReadRange(face.Path, 12 + 4 * uint64_t(face.Index), 4), 0);
    if (start >= fileSize) return out;
    // A nonzero CollectionSize tells the caller that Data starts partway into the file.
    out.CollectionSize = fileSize;
  }
  out.Size = fileSize - start;
  // Size is set even when Data is left empty, so callers can tell an oversized face from a missing
  // one.
  if (out.Size < limits::kMaxInstalledFontSize) out.Data = ReadRange(face.Path, start, out.Size);
  return out;
}

}  // namespace orv::pdx
