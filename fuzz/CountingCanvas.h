#pragma once

// The canvas the glyph rasterizers' fuzz targets draw on: it only counts.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "PdxFontRasterizer.h"
#include "PdxGenericCanvas.h"

class TCountingCanvas : public orv::pdx::TPDFGenericCanvas {
 public:
  void BeginPath() override {}
  void MoveTo(double, double) override { ++calls; }
  void LineTo(double, double) override { ++calls; }
  void CurveTo(double, double, double, double, double, double) override { ++calls; }
  void QuadCurveTo(double, double, double, double) override { ++calls; }
  void ClosePath() override {}
  void Stroke() override {}
  void Fill() override {}
  void FillAndStroke() override {}
  void DrawImage(const orv::TGraphic&, double, double, double, double, double, double) override {}
  uint64_t calls = 0;
};

// Draws the first glyphs of a program's names (up to maxDrawn), then the
// names by number or value that every program must survive.
inline void DrawNamedGlyphs(orv::pdx::TPDFFontRasterizer& rasterizer, const std::vector<std::string>& names,
                            size_t maxDrawn, std::initializer_list<const char*> extra) {
  TCountingCanvas canvas;
  for (size_t g = 0; g < std::min(names.size(), maxDrawn); ++g)
    rasterizer.DrawGlyph(canvas, {1, 0, 0, 1, 0, 0}, 0, 0, names[g]);
  for (const char* name : extra) rasterizer.DrawGlyph(canvas, {1, 0, 0, 1, 0, 0}, 0, 0, name);
}
