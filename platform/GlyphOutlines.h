#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "AffineMatrix.h"
#include "FontFaces.h"

namespace orv {

struct TFaceMetrics {
  int emHeight = 0;    // design units per em
  int cellAscent = 0;  // design units above the baseline of the line cell
};

// A glyph's outline in design units, curves flattened; empty for a blank or
// missing glyph. extremes holds points of least and greatest X and of least
// and greatest Y: under a transform that keeps the axes, their box is the
// box of all points.
struct TGlyphOutline {
  std::vector<TPointD> points;
  std::vector<TPointD> extremes;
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
  // Each glyph is read once; the answer lives until the next call.
  const TGlyphOutline& Outline(const std::string& windowsName, bool bold, bool italic, char16_t character);

 private:
  bool AskFamily(const std::string& windowsName);
  TGlyphOutline ReadOutline(const std::string& windowsName, bool bold, bool italic, char16_t character);

  // Installed fonts do not change while the program runs: each name is asked once.
  std::map<std::string, bool, std::less<>> families_;
  TFontFaces faces_;
  using TFaceOutlines = std::unordered_map<char16_t, TGlyphOutline>;
  // By face (name, bold, italic); outlineCount_ counts the glyphs of all.
  std::map<std::tuple<std::string, bool, bool>, TFaceOutlines, std::less<>> outlines_;
  decltype(outlines_)::iterator lastFace_ = outlines_.end();
  size_t outlineCount_ = 0;
};

}  // namespace orv
