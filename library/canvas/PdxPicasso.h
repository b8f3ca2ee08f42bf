#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PdxCairo.h"
#include "PdxGDIPlus.h"
#include "PdxGenericCanvas.h"
#include "PicassoDevice.h"
#include "PicassoGdiPlusDevice.h"

namespace orv {
class TBitmap;
class TMetafileCanvas;
class TStream;
}  // namespace orv

namespace orv::pdx {

// The GDI+ library to load and four rendering flags.
struct TGDIPlusSettings {
  std::wstring LibraryName;  // empty: "gdiplus.dll"; "LazyInit": started by someone else
  uint8_t HighQuality = 0;   // anti-aliased paths, bicubic images
  uint8_t UseGDIPlus = 0;    // read by the renderer: GDI+ (set) or GDI (clear)
  uint8_t Reserved = 0;      // read by nobody
  uint8_t ImagePathModes = 0;  // images keep the path modes; clear: nearest neighbour
};

// The canvas pages are rendered on, through one device (back end) chosen
// once before drawing. Calls a device has no use for do nothing; nothing
// throws.
class TPDFPicasso : public TPDFGenericCanvas {
 public:
  TPDFPicasso();
  // Finishes the target: a bitmap gets the drawn pixels, a metafile stream
  // the recorded picture.
  ~TPDFPicasso() override;
  TPDFPicasso(const TPDFPicasso&) = delete;
  TPDFPicasso& operator=(const TPDFPicasso&) = delete;

  // The bitmap stands for the VCL canvas: both back ends draw into a copy of
  // its pixels, which goes back into it when the canvas is destroyed.
  // No canvas (the metafile and device-context outputs) leaves GDI nothing
  // to draw on.
  void UseGDI(TBitmap* canvas);
  void UseGDIPlus(TBitmap* canvas, const TGDIPlusSettings& settings);
  // A metafile canvas (not owned, outliving this one): both back ends
  // record their drawing into its metafile instead of drawing pixels.
  void UseGDI(TMetafileCanvas& canvas);
  void UseGDIPlus(TMetafileCanvas& canvas, const TGDIPlusSettings& settings);
  // Before UseGDIPlus: record a Width × Height GDI+ metafile (EMF+ records)
  // into the stream, written when the canvas goes.
  void UseMetafileStream(int width, int height, TStream& stream);
  // Before UseGDIPlus: draw on the caller's image surface.
  void UseDeviceContext(int width, int height, cairo_surface_t* dc);
  void UseHTMLCanvas(TStream& stream);
  void FinishHTMLCanvas(int width, int height);
  // Draws on the caller's context (referenced, not taken over).
  void UseCairo(cairo_t* context, const std::wstring& libraryPath, bool paintWhite);

  TPicassoBackEnd BackEnd() const { return device_->BackEnd(); }

  void SetFillColor(int32_t color) { state_.FillColor = color; }
  void SetStrokeColor(int32_t color) { state_.StrokeColor = color; }
  void SetLineWidth(double width) { state_.LineWidth = width; }
  void SetLineCap(TPdxLineCap cap) { state_.LineCap = cap; }
  void SetLineJoin(TPdxLineJoin join) { state_.LineJoin = join; }
  void SetMiterLimit(double limit) { state_.MiterLimit = limit; }
  // Dash lengths and phase are multiples of the line width.
  void SetDash(const TGPDashArray& dashes, double phase);
  void SetFillOpacity(double opacity) { state_.FillOpacity = opacity; }
  void SetStrokeOpacity(double opacity) { state_.StrokeOpacity = opacity; }
  // Raster devices paint in the mode; the others paint over (Normal).
  void SetBlendMode(TPdxBlendMode mode) { state_.BlendMode = mode; }
  // Before drawing a page that blends: its marks blend with each other on a
  // clear backdrop, and go on the target as the canvas is destroyed.
  void BlendOnClearBackdrop() { device_->BlendOnClearBackdrop(); }
  void SetFillRule(TPdxFillRule rule);
  // The next path ended also becomes a clip.
  void SetClipRule(TPdxFillRule rule);
  bool Clips() const { return device_->Clips(); }
  void DiscardPath();

  TPdxClipHandle SaveClip();
  void RestoreClip(TPdxClipHandle region);

  void DrawBitmapRect(const TBitmap& bitmap, double x, double y, double w, double h);
  void DrawImageStreamRect(TStream& stream, bool useIcm, double x, double y, double w, double h);
  void DrawImageStream(TStream& stream, double x1, double y1, double x2, double y2, double x3, double y3);
  void DrawImageStreamColorKey(TStream& stream, int sourceWidth, double x1, double y1, double x2, double y2,
                               double x3, double y3, int sourceHeight, TGpArgb colorLow, TGpArgb colorHigh);
  void DrawGraphic(const TGraphic& graphic, double x1, double y1, double x2, double y2, double x3, double y3);
  bool EncodeImageStream(TStream& source, TStream& dest, const TGpClsid& encoder);
  const TGpClsid& BmpEncoder() const { return bmpEncoder_; }
  const TGpClsid& PngEncoder() const { return pngEncoder_; }

  void BeginPath() override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void QuadCurveTo(double x1, double y1, double x2, double y2) override;
  void ClosePath() override;
  void Stroke() override;
  void Fill() override;
  void FillAndStroke() override;
  void DrawImage(const TGraphic& graphic, double x1, double y1, double x2, double y2, double x3,
                 double y3) override;
  // GDI+: the glyph joins the glyphs FillGlyphs fills with the fill style
  // (as one fill of their outlines), through masks kept for the page,
  // instead of adding its outline to the path. False, adding nothing, for
  // other back ends and glyphs the masks decline.
  bool AddGlyph(const TGlyphShape& shape, const TPdxMatrix& placement, const TGlyphOutline& outline);
  void FillGlyphs();
  // The masks come from and go to the given cache (which outlives the
  // canvas) instead of the canvas's own; a run left in it is dropped.
  void ShareGlyphMasks(TGlyphMaskCache& masks);
  // A number for the glyph programs of this canvas's page alone.
  uint64_t NewGlyphScope() { return glyphMasks_->NewScope(); }
  // Told of each picture that could not be drawn (the renderer counts it
  // in the document's damage report).
  std::function<void()> OnPictureNotDrawn;

 private:
  bool StartGDIPlus(TGpToken& token);
  void SetCurrentPoint(double x, double y);

  TPicassoState state_;
  // Where the open subpath began: a closed one leaves the current point there.
  double subpathX_ = 0, subpathY_ = 0;
  TGDIPlusSettings settings_;
  // Where a GDI+ device will draw, set before UseGDIPlus.
  TGpDrawTarget gdiPlusTarget_;
  TGlyphMaskCache ownGlyphMasks_;
  TGlyphMaskCache* glyphMasks_ = &ownGlyphMasks_;
  TGpClsid bmpEncoder_{}, pngEncoder_{};
  std::unique_ptr<TPicassoDevice> device_;
};

}  // namespace orv::pdx
