#pragma once

#include <memory>

#include "PicassoDevice.h"

namespace orv::pdx {

// cairo through a binding, on a caller's context (referenced, not taken
// over).
class TPicassoCairoDevice : public TPicassoDevice {
 public:
  TPicassoCairoDevice(const TPicassoState& state, std::unique_ptr<TCairoDLL> cairo, cairo_t* context);

  TPicassoBackEnd BackEnd() const override { return TPicassoBackEnd::Cairo; }
  void BeginPath() override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void ClosePath() override;
  void Paint(TPicassoPaint paint) override;
  void DiscardPath() override;
  void BlendOnClearBackdrop() override;
  void Finish() override;
  // Paints the whole context opaque white.
  void PaintWhite();

 private:
  void SetColor(int32_t color, double opacity);
  void Stroke();

  std::unique_ptr<TCairoDLL> cairo_;
  TCairoContext context_;
  bool onClearBackdrop_ = false;
};

}  // namespace orv::pdx
