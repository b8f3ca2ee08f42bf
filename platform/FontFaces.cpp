#include "FontFaces.h"

#include <array>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>

namespace orv {
namespace {

struct TPatternDone {
  // Lets a unique_ptr destroy fontconfig patterns on every return path of FindFontFile.
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternDone>;

constexpr std::array<TFamilyAlias, 5> kAliases{{
    {"Arial", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Arial Unicode MS", "DejaVu Sans"},
}};

// Fontconfig takes strings as unsigned bytes; the pointer is valid only while text lives and is
// unchanged.
const FcChar8* FcText(const std::string& text) { return reinterpret_cast<const FcChar8*>(text.c_str()); }

// Path of the font file fontconfig chooses; empty when there is none.
std::string FindFontFile(FcConfig* config, const std::string& family, bool bold, bool italic, int* faceIndex) {
  TPattern pattern(FcPatternCreate());
  if (!pattern) return {};
  // The request is the family, a bold or regular weight, an italic or roman slant, and outline
  // fonts.
  FcPatternAddString(pattern.get(), FC_FAMILY, FcText(family));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
  // Configuration substitution and the defaults must run before matching, so that aliases and
  // unset properties are filled in; FcFontMatch returns the best candidate, which need not be of
  // the family asked for.
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  TPattern match(FcFontMatch(config, pattern.get(), &result));
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return {};
  int index = 0;
  // A file that holds several faces needs the face index; it stays 0 when the match carries none.
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  if (faceIndex != nullptr) *faceIndex = index;
  return reinterpret_cast<const char*>(file);
}

}  // namespace

std::span<const TFamilyAlias> WindowsFamilyAliases() { return kAliases; }

std::string InstalledFamilyFor(const std::string& windowsName) {
  // Exact, case-sensitive comparison; any other name goes to fontconfig as it is.
  for (const TFamilyAlias& alias : kAliases)
    if (alias.windowsName == windowsName) return std::string(alias.installed);
  return windowsName;
}

FcConfig* SystemFontConfig() {
  struct TConfigDone {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
  };
  // Keyed by the FONTCONFIG_FILE in force, so a process that points it
  // elsewhere gets that configuration. None is freed before exit: another
  // thread may still be asking the one it was handed.
  static std::mutex guard;
  static std::map<std::string, std::unique_ptr<FcConfig, TConfigDone>> configs;
  const char* file = std::getenv("FONTCONFIG_FILE");
  const std::lock_guard lock(guard);
  // The first call under a setting inserts an empty entry; an unset variable and an empty one
  // share the key.
  auto [entry, fresh] = configs.try_emplace(file == nullptr ? std::string() : std::string(file));
  // A failed load stores nullptr and is kept, so it is not retried under that setting.
  if (fresh) entry->second.reset(FcInitLoadConfigAndFonts());
  return entry->second.get();
}

TFontFaces::TFontFaces() : library_(OpenFreeTypeLibrary()) {}

TFontFaces::~TFontFaces() = default;


FT_Face TFontFaces::Face(const std::string& windowsName, bool bold, bool italic) {
  // The cache is checked before any fontconfig work, so a key that failed before returns nullptr
  // at once.
  auto key = std::make_tuple(windowsName, bold, italic);
  auto found = faces_.find(key);
  if (found != faces_.end()) return found->second.get();
  TFaceHandle handle;
  int index = 0;
  FcConfig* config = SystemFontConfig();
  // Without a configuration or a match, file stays empty and no face is opened.
  std::string file = config == nullptr ? std::string() : FindFontFile(config, InstalledFamilyFor(windowsName), bold, italic, &index);
  FT_Face face = nullptr;
  if (library_ && !file.empty() && FT_New_Face(library_.get(), file.c_str(), index, &face) == 0) handle.reset(face);
  // The handle is stored whether or not it is null, so the outcome is remembered for the key.
  return faces_.emplace(key, std::move(handle)).first->second.get();
}

}  // namespace orv
