/*
 * Answers font questions by Windows family name, using fontconfig to tell whether a family is
 * installed and FreeType faces from faces_ for metrics and outlines. FamilyExists loads the
 * fontconfig configuration once, lists fonts matching the installed family name and keeps each
 * answer under the name asked. OutlinePoints caches flattened outlines per name, style and
 * character, and ReadOutline fills the cache by decomposing the unscaled glyph outline through
 * callbacks. The callbacks share a walk that gathers points and turns every curve into straight
 * pieces.
 */
#include "GlyphOutlines.h"

#include FT_OUTLINE_H

#include "Limits.h"

namespace orv {
namespace {

// Each conic or cubic segment becomes this many straight pieces, sampled at t = 1/8 … 8/8; the
// curve's start point is not added again.
constexpr int kCurveSteps = 8;

struct TPatternDone {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct TObjectSetDone {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct TFontSetDone {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

// State shared by the decomposition callbacks: the points so far and the current pen position,
// which is where the next curve starts.
struct TOutlineWalk {
  std::vector<TPointD> points;
  TPointD last;
};

// The user pointer is the walk that ReadOutline passes to FT_Outline_Decompose.
TOutlineWalk& Walk(void* user) { return *static_cast<TOutlineWalk*>(user); }

// A new contour is not marked off: its first point is appended like any other. Returning 0 lets
// the decomposition go on.
int MoveTo(const FT_Vector* to, void* user) {
  auto& walk = Walk(user);
  walk.last = {static_cast<double>(to->x), static_cast<double>(to->y)};
  walk.points.push_back(walk.last);
  return 0;
}

// Only the end point is kept; the straight segment is implied between consecutive points.
int LineTo(const FT_Vector* to, void* user) { return MoveTo(to, user); }

// Quadratic Bézier from the pen position: at t = 0.5 the point is 0.25·p0 + 0.5·control + 0.25·to.
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto& walk = Walk(user);
  TPointD p0 = walk.last;
  for (int i = 1; i <= kCurveSteps; ++i) {
    double t = static_cast<double>(i) / kCurveSteps, u = 1 - t;
    walk.points.push_back({u * u * p0.X + 2 * u * t * control->x + t * t * to->x,
                           u * u * p0.Y + 2 * u * t * control->y + t * t * to->y});
  }
  walk.last = walk.points.back();
  return 0;
}

// Cubic Bézier with Bernstein weights; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto& walk = Walk(user);
  TPointD p0 = walk.last;
  for (int i = 1; i <= kCurveSteps; ++i) {
    double t = static_cast<double>(i) / kCurveSteps, u = 1 - t;
    double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    walk.points.push_back({w0 * p0.X + w1 * c1->x + w2 * c2->x + w3 * to->x,
                           w0 * p0.Y + w1 * c1->y + w2 * c2->y + w3 * to->y});
  }
  walk.last = walk.points.back();
  return 0;
}

}  // namespace

TGlyphOutlines::TGlyphOutlines() = default;

TGlyphOutlines::~TGlyphOutlines() = default;

bool TGlyphOutlines::FamilyExists(const std::string& windowsName) {
  // The flag is set even when loading fails, so a failed load is not retried and every later
  // question answers false.
  if (!configLoaded_) {
    configLoaded_ = true;
    config_.reset(FcInitLoadConfigAndFonts());
  }
  if (!config_) return false;
  // Asked at every font change of a page; the names asked are those of
  // installed families, so the answers kept stay few.
  if (auto known = families_.find(windowsName); known != families_.end()) return known->second;
  // The lookup uses the installed family name, while the cache stays keyed by the name that was
  // asked.
  std::string family = InstalledFamilyFor(windowsName);
  std::unique_ptr<FcPattern, TPatternDone> pattern(FcPatternCreate());
  std::unique_ptr<FcObjectSet, TObjectSetDone> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  // An allocation failure answers false without caching, so the name is asked again next time.
  if (!pattern || !objects) return false;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // FcFontList returns only fonts that match the pattern, not a best match, so an empty set means
  // the family is absent.
  std::unique_ptr<FcFontSet, TFontSetDone> fonts(FcFontList(config_.get(), pattern.get(), objects.get()));
  const bool exists = fonts && fonts->nfont > 0;
  families_.emplace(windowsName, exists);
  return exists;
}

std::optional<TFaceMetrics> TGlyphOutlines::Metrics(const std::string& windowsName, bool bold, bool italic) {
  FT_Face face = faces_.Face(windowsName, bold, italic);
  // Nothing is returned for a missing face or one without design units per em.
  if (face == nullptr || face->units_per_EM == 0) return std::nullopt;
  // The typographic ascender is the cell ascent unless the OS/2 table gives a positive Windows
  // ascent.
  TFaceMetrics metrics{face->units_per_EM, face->ascender};
  // The cell ascent of the screen's font system is the OS/2 Windows ascent.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 != nullptr && os2->usWinAscent > 0)
    metrics.cellAscent = os2->usWinAscent;
  return metrics;
}

const std::vector<TPointD>& TGlyphOutlines::OutlinePoints(const std::string& windowsName, bool bold, bool italic,
                                                          char16_t character) {
  auto key = std::make_tuple(windowsName, bold, italic, character);
  auto found = outlines_.find(key);
  if (found != outlines_.end()) return found->second;
  // A document can ask for every code of every face: past the bound, start afresh.
  if (outlines_.size() >= limits::kMaxCachedGlyphOutlines) outlines_.clear();
  return outlines_.emplace(key, ReadOutline(windowsName, bold, italic, character)).first->second;
}

std::vector<TPointD> TGlyphOutlines::ReadOutline(const std::string& windowsName, bool bold, bool italic,
                                                 char16_t character) {
  FT_Face face = faces_.Face(windowsName, bold, italic);
  if (face == nullptr) return {};
  FT_UInt glyph = FT_Get_Char_Index(face, character);
  // Index 0 is the missing glyph and gives an empty outline; FT_LOAD_NO_SCALE keeps the points in
  // design units.
  if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0) return {};
  // Bitmap glyphs have no outline to walk.
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return {};
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  TOutlineWalk walk;
  // On a decomposition error, any points gathered so far are dropped.
  if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &walk) != 0) return {};
  return walk.points;
}

}  // namespace orv
