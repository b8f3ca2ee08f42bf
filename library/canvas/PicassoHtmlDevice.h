#pragma once

#include <string>

#include "PicassoDevice.h"

namespace orv::pdx {

// A script for an HTML5 canvas element written into a stream (not owned):
// the prologue at once, a statement a call, the epilogue at FinishPage.
class TPicassoHtmlDevice : public TPicassoDevice {
 public:
  TPicassoHtmlDevice(const TPicassoState& state, TStream& stream);

  TPicassoBackEnd BackEnd() const override { return TPicassoBackEnd::HTML5; }
  void BeginPath() override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void QuadCurveTo(double x1, double y1, double x2, double y2) override;
  void ClosePath() override;
  void Paint(TPicassoPaint paint) override;
  void FinishPage(int width, int height) override;

 private:
  void Write(const std::string& text);

  TStream& stream_;
};

}  // namespace orv::pdx
