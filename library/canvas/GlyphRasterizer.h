#pragma once

#include <cairo.h>

#include "FreeTypeLibrary.h"
#include "PdxGenericCanvas.h"

namespace orv::pdx {

// Fills glyph outlines into coverage masks with FreeType's scanline
// rasterizer: a small glyph costs it a fraction of a cairo path fill.
class TGlyphRasterizer {
 public:
  enum class TRule { NonZero, EvenOdd };
  enum class TEdges { AntiAliased, Hard };

  // The shape (moves, lines, cubics and closes, in device pixels) shifted
  // by (dx, dy) into the A8 mask, which holds no coverage yet. Hard edges
  // cover a pixel that the shape covers at least half. False, the mask
  // left as it was, for a shape FreeType cannot take (too many points, a
  // point too far out) or a rasterizer that failed.
  bool Fill(const TPDFGenericShape& shape, double dx, double dy, TRule rule, TEdges edges, cairo_surface_t* mask);

 private:
  // Opened on the first fill.
  TFreeTypeLibrary library_;
};

}  // namespace orv::pdx
