#pragma once

// The canvas the glyph rasterizers' fuzz targets draw on: it only counts.
#include <cstdint>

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
