/*
 * Lists font family names through fontconfig, from the configuration SystemFontConfig returns or
 * from one parsed from a given file, and shapes them into a sorted list with each name once.
 * InstalledFonts builds the system list once, in a function-local static, on its first call.
 * OverrideInstalledFonts stores a shaped replacement in a separate slot, which InstalledFonts
 * checks first on every call. Each fontconfig object created here is held by a unique_ptr whose
 * deleter calls the matching destroy function.
 */
#include "InstalledFonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <strings.h>

#include "FontFaces.h"

namespace orv {
namespace {

struct TFcConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct TFcPatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct TFcObjectSetDeleter {
  void operator()(FcObjectSet* objects) const { FcObjectSetDestroy(objects); }
};
struct TFcFontSetDeleter {
  void operator()(FcFontSet* fonts) const { FcFontSetDestroy(fonts); }
};
using TFcConfigHandle = std::unique_ptr<FcConfig, TFcConfigDeleter>;

// A private configuration loaded from one file; null when it cannot be.
// Private, so that nothing of it outlives the listing.
TFcConfigHandle LoadConfig(const std::string& configFile) {
  TFcConfigHandle config(FcConfigCreate());
  const auto* file = reinterpret_cast<const FcChar8*>(configFile.c_str());
  // Fonts must be built before FcFontList can see them; on any failure the handle destroys the
  // half-made configuration.
  if (!config || !FcConfigParseAndLoad(config.get(), file, FcTrue) || !FcConfigBuildFonts(config.get())) return nullptr;
  return config;
}

std::vector<std::string> ListFamilies(FcConfig* config) {
  std::unique_ptr<FcPattern, TFcPatternDeleter> pattern(FcPatternCreate());
  // Only the family property is asked for, so each listed pattern carries family names and nothing
  // else; faces sharing a family give repeated names.
  std::unique_ptr<FcObjectSet, TFcObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!pattern || !objects) return {};
  // An empty pattern matches every font; a null result leaves the loop below at zero passes.
  std::unique_ptr<FcFontSet, TFcFontSetDeleter> fonts(FcFontList(config, pattern.get(), objects.get()));
  std::vector<std::string> families;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    // Value 0 is the family's own name; later values are translations.
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
      families.emplace_back(reinterpret_cast<const char*>(family));
    }
  }
  return families;
}

std::optional<std::vector<std::string>>& OverrideSlot() {
  // Empty means no override is set.
  static std::optional<std::vector<std::string>> slot;
  return slot;
}

}  // namespace

std::vector<std::string> ListFontconfigFamilies(const std::string& configFile) {
  if (configFile.empty()) {
    // The system configuration is not owned here, so it is used raw and never destroyed.
    FcConfig* system = SystemFontConfig();
    return system != nullptr ? ListFamilies(system) : std::vector<std::string>{};
  }
  TFcConfigHandle config = LoadConfig(configFile);
  return config ? ListFamilies(config.get()) : std::vector<std::string>{};
}

bool FamilyWritesLatin(const std::string& family) {
  FcConfig* system = SystemFontConfig();
  std::unique_ptr<FcPattern, TFcPatternDeleter> pattern(FcPatternCreate());
  std::unique_ptr<FcObjectSet, TFcObjectSetDeleter> objects(FcObjectSetBuild(FC_LANG, nullptr));
  // Checked after creating both objects, so an early return still frees whichever one was made.
  if (!system || !pattern || !objects) return false;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  std::unique_ptr<FcFontSet, TFcFontSetDeleter> fonts(FcFontList(system, pattern.get(), objects.get()));
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcLangSet* languages = nullptr;
    // Only an exact "en" entry counts; a language set listing only another territory of English
    // does not match FcLangEqual.
    if (FcPatternGetLangSet(fonts->fonts[i], FC_LANG, 0, &languages) == FcResultMatch &&
        FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("en")) == FcLangEqual)
      return true;
  }
  return false;
}

std::vector<std::string> MakeInstalledFontList(std::vector<std::string> families) {
  // Names are ordered ignoring case, with byte order breaking ties: "Arial" and "arial" compare
  // equal under strcasecmp, and 'A' (65) before 'a' (97) puts "Arial" first. Both stay in the
  // list.
  std::sort(families.begin(), families.end(), [](const std::string& a, const std::string& b) {
    int folded = strcasecmp(a.c_str(), b.c_str());
    return folded != 0 ? folded < 0 : a < b;
  });
  // The tie-break places exact duplicates next to each other, so unique removes only those.
  families.erase(std::unique(families.begin(), families.end()), families.end());
  auto firstHorizontal =
      std::find_if(families.begin(), families.end(), [](const std::string& name) { return !name.starts_with('@'); });
  // Only the run of "@" names at the front is dropped, up to the first name that does not start
  // with "@".
  families.erase(families.begin(), firstHorizontal);
  return families;
}

const std::vector<std::string>& InstalledFonts() {
  if (OverrideSlot()) return *OverrideSlot();
  static const std::vector<std::string> system = MakeInstalledFontList(ListFontconfigFamilies());
  return system;
}

void OverrideInstalledFonts(std::optional<std::vector<std::string>> families) {
  // The override is shaped the same way as the system list; nullopt is stored as is and clears the
  // override.
  if (families) families = MakeInstalledFontList(std::move(*families));
  OverrideSlot() = std::move(families);
}

}  // namespace orv
