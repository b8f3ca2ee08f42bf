#pragma once

#include "PicassoDevice.h"

namespace orv {
class TMetafileCanvas;
}

namespace orv::pdx {

// GDI path calls on a bitmap's pixels: whole device units, no
// anti-aliasing, solid pens and no opacity. Without a bitmap (or one cairo
// cannot hold) it draws nothing.
class TPicassoGdiDevice : public TPicassoDevice {
 public:
  // The bitmap (not owned) gets the drawn pixels at Finish.
  TPicassoGdiDevice(const TPicassoState& state, TBitmap* canvas);

  TPicassoBackEnd BackEnd() const override { return TPicassoBackEnd::GDI; }
  void Finish() override;
  void BeginPath() override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void ClosePath() override;
  void Paint(TPicassoPaint paint) override;
  void DiscardPath() override;
  void DrawBitmapRect(const TBitmap& bitmap, double x, double y, double w, double h) override;

 private:
  TBitmap* canvas_;
  TCairoSurface surface_;
  TCairoContext context_;
};

// The same GDI calls recorded into a metafile canvas (not owned, outliving
// the device).
class TPicassoGdiMetafileDevice : public TPicassoDevice {
 public:
  TPicassoGdiMetafileDevice(const TPicassoState& state, TMetafileCanvas& canvas)
      : TPicassoDevice(state), canvas_(canvas) {}

  TPicassoBackEnd BackEnd() const override { return TPicassoBackEnd::GDI; }
  void BeginPath() override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void ClosePath() override;
  void Paint(TPicassoPaint paint) override;
  void DiscardPath() override;
  void DrawBitmapRect(const TBitmap& bitmap, double x, double y, double w, double h) override;

 private:
  TMetafileCanvas& canvas_;
};

}  // namespace orv::pdx
