#pragma once

#include <cairo.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "GlyphRasterizer.h"
#include "PdxCairo.h"
#include "PdxGenericCanvas.h"

namespace orv::pdx {

// Adds a glyph's outline to the canvas's path, each glyph-space point
// through the matrix.
using TGlyphOutline = std::function<void(TPDFGenericCanvas& canvas, const TPdxMatrix& matrix)>;

// A glyph of a font program: a number naming the program for as long as
// the cache lives, and the glyph's name there.
struct TGlyphShape {
  uint64_t Program = 0;
  std::string Glyph;
};

// Coverage masks of the glyphs filled on one surface. Each glyph is
// rasterized once for its linear transformation and its position within
// the pixel (kept to 1/32 pixel either way), with the antialiasing and fill
// rule of the context it is filled on, and reused wherever it recurs: the
// rasterizing is most of a text page's time. The glyphs of one string are
// gathered into a run whose coverages add up, so the run paints as one fill
// of all its outlines does (glyphs sharing a pixel cover it together).
class TGlyphMaskCache {
 public:
  // Adds the glyph's mask to the run; placement maps glyph space to the
  // device space of the context's target. False, adding nothing, for a
  // target that is no image surface and a glyph that is no mask's: one far
  // outside any surface, with a non-finite point, or larger than the mask
  // budget.
  bool Add(cairo_t* context, const TGlyphShape& shape, const TPdxMatrix& placement, const TGlyphOutline& outline);
  // Paints the context's source through the run's coverage and the
  // context's clip, and empties the run.
  void Paint(cairo_t* context);
  // Empties the run unpainted: what a page left behind when its drawing
  // broke off.
  void DropRun() { run_.clear(); }
  // A number no earlier call answered: programs that have no identity
  // beyond one page are named within it.
  uint64_t NewScope() { return ++scopes_; }
  size_t Count() const { return masks_.size(); }

 private:
  struct TKey {
    TGlyphShape Shape;
    std::array<double, 4> Linear{};
    std::array<int, 2> Subpixel{};  // steps of 1/32 pixel
    cairo_antialias_t Antialias = CAIRO_ANTIALIAS_DEFAULT;
    cairo_fill_rule_t Rule = CAIRO_FILL_RULE_WINDING;
    bool operator==(const TKey& other) const;
  };
  struct THash {
    size_t operator()(const TKey& key) const;
  };
  // A null surface: the glyph covers no pixel.
  struct TMask {
    TCairoSurface Surface;
    int Left = 0;
    int Top = 0;
  };

  // A mask of the run and where its top left pixel goes; the reference
  // keeps it should the cache be emptied meanwhile.
  struct TPlaced {
    TCairoSurface Surface;
    int64_t X = 0;
    int64_t Y = 0;
  };

  const TMask* Make(const TKey& key, const TGlyphOutline& outline);
  const TMask* Keep(const TKey& key, TMask mask, size_t bytes);

  TGlyphRasterizer rasterizer_;
  std::unordered_map<TKey, TMask, THash> masks_;
  size_t bytes_ = 0;
  std::vector<TPlaced> run_;
  uint64_t scopes_ = 0;
};

}  // namespace orv::pdx
