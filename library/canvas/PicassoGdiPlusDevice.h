#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "PicassoDevice.h"

namespace orv::pdx {

// Where a GDI+ graphics draws: an EMF+ metafile recorded into a stream, a
// metafile canvas, a caller's surface, or a bitmap (in that order of
// preference). Nothing is owned.
struct TGpDrawTarget {
  bool RecordsMetafile = false;
  TStream* MetafileStream = nullptr;
  int MetafileWidth = 0, MetafileHeight = 0;
  TMetafileCanvas* MetafileCanvas = nullptr;
  bool UsesDeviceContext = false;
  cairo_surface_t* DeviceContext = nullptr;
  TBitmap* Canvas = nullptr;
};

// The GDI+ flat API on one graphics, which draws pixels or records a
// metafile. Keeps the current path, the pending clip and the saved clips.
class TPicassoGdiPlusDevice : public TPicassoDevice {
 public:
  // token: GDI+ started for this device (0: started by someone else),
  // shut down with it.
  TPicassoGdiPlusDevice(const TPicassoState& state, TGpToken token, bool highQuality, bool imagePathModes);
  ~TPicassoGdiPlusDevice() override;

  // False when the target takes no graphics.
  bool Open(const TGpDrawTarget& target);

  TPicassoBackEnd BackEnd() const override { return TPicassoBackEnd::GDIPlus; }
  void Finish() override;
  void BeginPath() override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void ClosePath() override;
  void Paint(TPicassoPaint paint) override;
  void DiscardPath() override;
  void FillRuleChanged() override;
  void ClipNextPath() override;
  bool Clips() const override { return true; }
  TPdxClipHandle SaveClip() override;
  void RestoreClip(TPdxClipHandle region) override;

  bool DrawsEncodedImages() const override { return true; }
  void DrawImageStreamRect(TStream& stream, bool useIcm, double x, double y, double w, double h) override;
  void DrawImageStream(TStream& stream, double x1, double y1, double x2, double y2, double x3, double y3) override;
  void DrawImageStreamColorKey(TStream& stream, int sourceWidth, double x1, double y1, double x2, double y2,
                               double x3, double y3, int sourceHeight, TGpArgb colorLow, TGpArgb colorHigh) override;
  bool AddGlyph(TGlyphMaskCache& masks, const TGlyphShape& shape, const TPdxMatrix& placement,
                const TGlyphOutline& outline) override;
  void FillGlyphs(TGlyphMaskCache& masks) override;
  void BlendOnClearBackdrop() override;

 private:
  bool CreateGraphics(const TGpDrawTarget& target);
  void SetPathModes();
  void SetImageModes();
  void PadTwoPointPath();
  void ApplyPendingClip();
  std::unique_ptr<TGpImageAttributes> PictureAttributes() const;
  // sourceSize: the part of the picture drawn, from its top left, in its
  // pixels; none for all of it.
  void DrawLoaded(TStream& stream, bool useIcm, std::span<const TGpPointF> points,
                  const TGpImageAttributes& attributes, std::optional<TGpPointF> sourceSize);
  TGpArgb FillArgb() const;
  TGpArgb StrokeArgb() const;

  TGpToken token_;
  bool highQuality_;
  bool imagePathModes_;
  TBitmap* canvas_ = nullptr;  // gets the pixels at Finish
  TCairoSurface surface_;      // the bitmap's pixels
  std::unique_ptr<TGpMetafile> metafile_;
  std::unique_ptr<TGpGraphics> graphics_;
  std::unique_ptr<TGpPath> path_;
  bool pendingClip_ = false;
  bool clipChanged_ = true;
  bool onClearBackdrop_ = false;
  TPdxClipHandle savedRegion_ = nullptr;
  std::vector<std::unique_ptr<TGpRegion>> clipRegions_;
};

}  // namespace orv::pdx
