#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "AffineMatrix.h"
#include "FontFaces.h"

namespace orv {

struct TFaceMetrics {
  int emHeight = 0;    // design units per em
  int cellAscent = 0;  // design units above the baseline of the line cell
};

// Installed fonts by Windows family name (see InstalledFamilyFor): whether a
// family exists, its metrics and its glyph outlines in design units, y up.
class TGlyphOutlines {
 public:
  TGlyphOutlines();
  ~TGlyphOutlines();
  TGlyphOutlines(const TGlyphOutlines&) = delete;
  TGlyphOutlines& operator=(const TGlyphOutlines&) = delete;

  // By exact name (ignoring case): fontconfig would answer some match for
  // any name, so a match alone proves nothing.
  bool FamilyExists(const std::string& windowsName);
  std::optional<TFaceMetrics> Metrics(const std::string& windowsName, bool bold, bool italic);
  // The outline's points, curves flattened; empty for a blank or missing
  // glyph. Each glyph is read once; the answer lives until the next call.
  const std::vector<TPointD>& OutlinePoints(const std::string& windowsName, bool bold, bool italic,
                                            char16_t character);

 private:
  struct TConfigDone {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
  };

  std::vector<TPointD> ReadOutline(const std::string& windowsName, bool bold, bool italic, char16_t character);

  // Loaded on the first family question: a file that names no font never pays for it.
  std::unique_ptr<FcConfig, TConfigDone> config_;
  bool configLoaded_ = false;
  std::map<std::string, bool> families_;
  TFontFaces faces_;
  std::map<std::tuple<std::string, bool, bool, char16_t>, std::vector<TPointD>> outlines_;
};

}  // namespace orv
