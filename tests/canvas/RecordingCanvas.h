/*
 * Records each path, paint and image call this canvas overrides as one short text entry in Calls,
 * kept in call order. Tests can then compare the whole sequence against expected strings such as
 * "M 1 2" or "FS".
 */
#pragma once

#include <string>
#include <vector>

#include "PdxGenericCanvas.h"

namespace orvtest {

// A canvas that writes each call as text ("L 2 3"), for tests that check
// what reached a canvas.
class TRecordingCanvas : public orv::pdx::TPDFGenericCanvas {
 public:
  // Holds one entry per call, oldest first. The class never clears it, so a test that draws
  // several times sees every call from all of those drawings.
  std::vector<std::string> Calls;

  void BeginPath() override { Calls.push_back("B"); }
  void MoveTo(double x, double y) override { Add("M", {x, y}); }
  void LineTo(double x, double y) override { Add("L", {x, y}); }
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override {
    Add("C", {x1, y1, x2, y2, x3, y3});
  }
  void QuadCurveTo(double x1, double y1, double x2, double y2) override { Add("Q", {x1, y1, x2, y2}); }
  void ClosePath() override { Calls.push_back("Z"); }
  void Stroke() override { Calls.push_back("S"); }
  void Fill() override { Calls.push_back("F"); }
  void FillAndStroke() override { Calls.push_back("FS"); }
  // An image call records only "I": the graphic and its six placement numbers are dropped.
  void DrawImage(const orv::TGraphic&, double, double, double, double, double, double) override {
    Calls.push_back("I");
  }

 private:
  void Add(const char* name, std::initializer_list<double> values);
};

}  // namespace orvtest
