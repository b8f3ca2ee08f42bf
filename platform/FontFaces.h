#pragma once

#include <map>
#include <span>
#include <string_view>
#include <memory>
#include <string>
#include <tuple>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include "FreeTypeLibrary.h"

namespace orv {

struct TFamilyAlias {
  std::string_view windowsName;
  std::string_view installed;
};

// The Windows family names and the installed families that stand in for them.
std::span<const TFamilyAlias> WindowsFamilyAliases();

// The installed font face that fontconfig picks for a Windows family name
// and style. The Windows core families map onto their metric-compatible
// stand-ins (Arial -> Liberation Sans, Arial Narrow -> Liberation Sans
// Narrow, Times New Roman -> Liberation Serif, Courier New -> Liberation
// Mono, Arial Unicode MS -> DejaVu Sans).
std::string InstalledFamilyFor(const std::string& windowsName);

// The system's fontconfig configuration, loaded on the first call under
// each FONTCONFIG_FILE setting and shared by every user (a load reads every
// font's cache entry); its own, not the library's implicit global one, so it
// is released at exit. nullptr when it cannot be loaded.
FcConfig* SystemFontConfig();

// Opened faces by (family, bold, italic), kept for the owner's lifetime.
// Faces answered stay owned by this object.
class TFontFaces {
 public:
  TFontFaces();
  ~TFontFaces();
  TFontFaces(const TFontFaces&) = delete;
  TFontFaces& operator=(const TFontFaces&) = delete;

  // nullptr when no face could be opened.
  FT_Face Face(const std::string& windowsName, bool bold, bool italic);

 private:
  struct TFaceDone {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
  };
  using TFaceHandle = std::unique_ptr<std::remove_pointer_t<FT_Face>, TFaceDone>;

  // Declared before the faces so that it is released after them.
  TFreeTypeLibrary library_;
  std::map<std::tuple<std::string, bool, bool>, TFaceHandle> faces_;
};

}  // namespace orv
