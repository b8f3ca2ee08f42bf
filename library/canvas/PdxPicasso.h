#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PdxCairo.h"
#include "PdxGDIPlus.h"
#include "PdxGenericCanvas.h"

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

enum class TPicassoBackEnd : uint8_t { None = 0, GDI = 1, GDIPlus = 2, HTML5 = 3, Cairo = 4 };
enum class TPdxFillRule : uint8_t { NonZero = 1, EvenOdd = 2 };
enum class TPdxLineCap : int32_t { Butt = 0, Round = 1, Square = 2 };
enum class TPdxLineJoin : int32_t { Miter = 0, Round = 1, Bevel = 2 };
using TGPDashArray = std::vector<float>;
// A saved clip; null when none was saved.
using TPdxClipHandle = const TGpRegion*;

// The canvas pages are rendered on, through one back end chosen once before
// drawing. Drawing calls on the wrong back end do nothing; nothing throws.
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

  TPicassoBackEnd BackEnd() const { return backEnd_; }

  void SetFillColor(int32_t color) { fillColor_ = color; }
  void SetStrokeColor(int32_t color) { strokeColor_ = color; }
  void SetLineWidth(double width) { lineWidth_ = width; }
  void SetLineCap(TPdxLineCap cap) { lineCap_ = cap; }
  void SetLineJoin(TPdxLineJoin join) { lineJoin_ = join; }
  void SetMiterLimit(double limit) { miterLimit_ = limit; }
  // Dash lengths and phase are multiples of the line width.
  void SetDash(const TGPDashArray& dashes, double phase);
  void SetFillOpacity(double opacity) { fillOpacity_ = opacity; }
  void SetStrokeOpacity(double opacity) { strokeOpacity_ = opacity; }
  void SetFillRule(TPdxFillRule rule);
  // The next path ended also becomes a clip.
  void SetClipRule(TPdxFillRule rule);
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

 private:
  enum class TPaint : uint8_t { Stroke = 1, Fill = 2, FillAndStroke = 3 };

  bool StartGDIPlus();
  bool CreateGraphics();
  void SetPathModes();
  void SetImageModes();
  void Paint(TPaint paint);
  void PaintGDI(TPaint paint);
  void PaintGDIMetafile(TPaint paint);
  void PaintGDIPlus(TPaint paint);
  void PaintCairo(TPaint paint);
  void PaintHTML(TPaint paint);
  void PadTwoPointPath();
  void ApplyPendingClip();
  void DrawLoaded(TStream& stream, bool useIcm, const std::function<void(const TGpImage&)>& draw);
  void WriteHTML(const std::string& text);
  void SetCurrentPoint(double x, double y);
  cairo_t* PathContext() const;
  TGpArgb FillArgb() const;
  TGpArgb StrokeArgb() const;

  double x_ = 0, y_ = 0;
  TGDIPlusSettings settings_;
  int32_t fillColor_ = 0, strokeColor_ = 0;
  double lineWidth_ = 1;
  TPdxLineCap lineCap_ = TPdxLineCap::Butt;
  TPdxLineJoin lineJoin_ = TPdxLineJoin::Miter;
  double miterLimit_ = 10;
  TGPDashArray dashArray_;
  double dashPhase_ = 0;
  TPicassoBackEnd backEnd_ = TPicassoBackEnd::None;
  TBitmap* canvas_ = nullptr;
  double strokeOpacity_ = 1, fillOpacity_ = 1;
  TPdxFillRule fillRule_ = TPdxFillRule::NonZero;
  bool pendingClip_ = false;
  bool clipChanged_ = true;
  TPdxClipHandle savedRegion_ = nullptr;
  bool metafileMode_ = false;
  int metafileWidth_ = 0, metafileHeight_ = 0;
  TStream* metafileStream_ = nullptr;
  std::unique_ptr<TGpMetafile> metafile_;
  TMetafileCanvas* metafileCanvas_ = nullptr;
  bool deviceContextMode_ = false;
  cairo_surface_t* deviceContext_ = nullptr;
  TCairoSurface surface_;        // the canvas's pixels, or the metafile's
  TCairoContext gdiContext_;     // GDI drawing on surface_
  std::unique_ptr<TGpGraphics> graphics_;
  TGpToken token_ = 0;
  std::unique_ptr<TGpPath> path_;
  TGlyphMaskCache ownGlyphMasks_;
  TGlyphMaskCache* glyphMasks_ = &ownGlyphMasks_;
  std::vector<std::unique_ptr<TGpRegion>> clipRegions_;
  TGpClsid bmpEncoder_{}, pngEncoder_{};
  TStream* htmlStream_ = nullptr;
  std::unique_ptr<TCairoDLL> cairo_;
  TCairoContext cairoContext_;
};

}  // namespace orv::pdx
