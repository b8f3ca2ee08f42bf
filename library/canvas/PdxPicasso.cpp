/*
 * Forwards the generic canvas's drawing calls to one output device, chosen by the Use methods.
 * Every device reads the pen, brush and current point kept in state_ by reference. Path calls
 * reach the device first and only then move the current point, because the base quadratic fallback
 * draws from the point as it stood. GDI+ targets are collected in gdiPlusTarget_ by
 * UseMetafileStream, UseDeviceContext or a metafile canvas before UseGDIPlus opens a device on
 * them. The destructor hands the picture to its target through Finish.
 */
#include "PdxPicasso.h"

#include <exception>

#include "Bitmap.h"
#include "Graphic.h"
#include "PicassoCairoDevice.h"
#include "PicassoGdiDevice.h"
#include "PicassoHtmlDevice.h"
#include "Streams.h"

namespace orv::pdx {

namespace {

// Loaded when the settings name no library.
constexpr std::wstring_view kDefaultLibrary = L"gdiplus.dll";
// StartGDIPlus skips GdiplusStartup for this name and leaves the token at 0.
constexpr std::wstring_view kLazyInit = L"LazyInit";

// A stream of the bytes, read from its start.
TMemoryStream StreamOf(const std::vector<uint8_t>& bytes) {
  return TMemoryStream(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

// Starts on the base device, which ignores every call, so drawing before any Use method draws
// nothing. state_ is declared before device_, so it exists when the device takes its reference and
// outlives the device.
TPDFPicasso::TPDFPicasso() : device_(std::make_unique<TPicassoDevice>(state_)) {}

TPDFPicasso::~TPDFPicasso() {
  // Finish may throw when the target cannot take the picture, and a throw leaving a destructor
  // would end the program through std::terminate.
  try {
    device_->Finish();
  } catch (const std::exception&) {
    // A target that cannot take the picture keeps what it had.
  }
}

// The devices are chosen here alone.

void TPDFPicasso::UseGDI(TBitmap* canvas) { device_ = std::make_unique<TPicassoGdiDevice>(state_, canvas); }

void TPDFPicasso::UseGDI(TMetafileCanvas& canvas) {
  // Remembering the canvas lets a later UseGDIPlus open on it, and lets a failed UseGDIPlus fall
  // back to it.
  gdiPlusTarget_.MetafileCanvas = &canvas;
  device_ = std::make_unique<TPicassoGdiMetafileDevice>(state_, canvas);
}

// Any failure falls back to GDI on the same target.
void TPDFPicasso::UseGDIPlus(TBitmap* canvas, const TGDIPlusSettings& settings) {
  // Stored first because StartGDIPlus reads the library name from settings_.
  settings_ = settings;
  gdiPlusTarget_.Canvas = canvas;
  TGpToken token = 0;
  const bool started = StartGDIPlus(token);
  // The device is built even when GDI+ did not start, with token 0, but it is kept only if both
  // the start and Open on gdiPlusTarget_ succeed.
  auto device = std::make_unique<TPicassoGdiPlusDevice>(state_, token, settings.HighQuality != 0,
                                                        settings.ImagePathModes != 0);
  if (started && device->Open(gdiPlusTarget_)) {
    device_ = std::move(device);
    return;
  }
  // The failed device is destroyed before the fallback is built. A metafile canvas given earlier
  // wins over the bitmap; with neither, GDI gets a null bitmap and draws nothing.
  device.reset();
  if (gdiPlusTarget_.MetafileCanvas != nullptr) return UseGDI(*gdiPlusTarget_.MetafileCanvas);
  UseGDI(canvas);
}

void TPDFPicasso::UseGDIPlus(TMetafileCanvas& canvas, const TGDIPlusSettings& settings) {
  gdiPlusTarget_.MetafileCanvas = &canvas;
  // With a null bitmap the metafile canvas is the target, and on failure the GDI fallback records
  // into it as well.
  UseGDIPlus(nullptr, settings);
}

bool TPDFPicasso::StartGDIPlus(TGpToken& token) {
  const std::wstring_view name = settings_.LibraryName.empty() ? kDefaultLibrary : settings_.LibraryName;
  // Loading is tried only from NotLoaded; any state other than Loaded afterwards returns false.
  if (GDIPlusLoadState() == TGdiPlusLoadState::NotLoaded) LoadGDIPlus(name);
  if (GDIPlusLoadState() != TGdiPlusLoadState::Loaded) return false;
  if (settings_.LibraryName != kLazyInit && GdiplusStartup(token) != TGpStatus::Ok) return false;
  // A missing encoder leaves a zeroed id instead of failing the start.
  if (!FindImageEncoder(L"image/bmp", bmpEncoder_)) bmpEncoder_ = {};
  if (!FindImageEncoder(L"image/png", pngEncoder_)) pngEncoder_ = {};
  return true;
}

void TPDFPicasso::UseMetafileStream(int width, int height, TStream& stream) {
  // Only records the target; nothing is drawn until UseGDIPlus opens a device on it, so this call
  // must come first.
  gdiPlusTarget_.RecordsMetafile = true;
  gdiPlusTarget_.MetafileWidth = width;
  gdiPlusTarget_.MetafileHeight = height;
  gdiPlusTarget_.MetafileStream = &stream;
}

void TPDFPicasso::UseDeviceContext(int, int, cairo_surface_t* dc) {
  // Like UseMetafileStream, this only sets the target for a later UseGDIPlus.
  gdiPlusTarget_.UsesDeviceContext = true;
  gdiPlusTarget_.DeviceContext = dc;
}

void TPDFPicasso::UseHTMLCanvas(TStream& stream) { device_ = std::make_unique<TPicassoHtmlDevice>(state_, stream); }

// Only a device that overrides FinishPage writes anything; the base ignores it.
void TPDFPicasso::FinishHTMLCanvas(int width, int height) { device_->FinishPage(width, height); }

void TPDFPicasso::UseCairo(cairo_t* context, const std::wstring& libraryPath, bool paintWhite) {
  auto binding = std::make_unique<TCairoDLL>();
  // A binding that fails to load, or a null context, leaves the current device in place.
  if (!binding->Load(libraryPath) || context == nullptr) return;
  auto device = std::make_unique<TPicassoCairoDevice>(state_, std::move(binding), context);
  // Painted before the device takes over, so the white lies under every mark.
  if (paintWhite) device->PaintWhite();
  device_ = std::move(device);
}

void TPDFPicasso::SetDash(const TGPDashArray& dashes, double phase) {
  // Devices read the dash only when they stroke; nothing is forwarded now.
  state_.DashArray = dashes;
  state_.DashPhase = phase;
}

void TPDFPicasso::SetFillRule(TPdxFillRule rule) {
  state_.FillRule = rule;
  // Unlike the plain setters in the header, this one also tells the device.
  device_->FillRuleChanged();
}

void TPDFPicasso::SetClipRule(TPdxFillRule rule) {
  // The clip rule also becomes the fill rule of the paths that follow.
  SetFillRule(rule);
  device_->ClipNextPath();
}

void TPDFPicasso::SetCurrentPoint(double x, double y) {
  state_.X = x;
  state_.Y = y;
}

void TPDFPicasso::BeginPath() { device_->BeginPath(); }

void TPDFPicasso::MoveTo(double x, double y) {
  // The device draws before the current point moves, because QuadCurveTo's fallback starts from
  // state_.X and state_.Y. For example, after MoveTo(10, 20) a quadratic starts at (10, 20).
  device_->MoveTo(x, y);
  SetCurrentPoint(x, y);
  // Remembered so that ClosePath can return the current point here.
  subpathX_ = x;
  subpathY_ = y;
}

void TPDFPicasso::LineTo(double x, double y) {
  device_->LineTo(x, y);
  SetCurrentPoint(x, y);
}

void TPDFPicasso::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  device_->CurveTo(x1, y1, x2, y2, x3, y3);
  SetCurrentPoint(x3, y3);
}

void TPDFPicasso::QuadCurveTo(double x1, double y1, double x2, double y2) {
  device_->QuadCurveTo(x1, y1, x2, y2);
  // The quadratic ends at (x2, y2), which becomes the current point.
  SetCurrentPoint(x2, y2);
}

void TPDFPicasso::ClosePath() {
  device_->ClosePath();
  // After MoveTo(5, 5), LineTo(50, 5), ClosePath the current point is back at (5, 5).
  SetCurrentPoint(subpathX_, subpathY_);
}
void TPDFPicasso::Stroke() { device_->Paint(TPicassoPaint::Stroke); }
void TPDFPicasso::Fill() { device_->Paint(TPicassoPaint::Fill); }
void TPDFPicasso::FillAndStroke() { device_->Paint(TPicassoPaint::FillAndStroke); }
void TPDFPicasso::DiscardPath() { device_->DiscardPath(); }

bool TPDFPicasso::AddGlyph(const TGlyphShape& shape, const TPdxMatrix& placement, const TGlyphOutline& outline) {
  // The masks come from the canvas's own cache, or from the one given to ShareGlyphMasks.
  return device_->AddGlyph(*glyphMasks_, shape, placement, outline);
}

void TPDFPicasso::FillGlyphs() { device_->FillGlyphs(*glyphMasks_); }

void TPDFPicasso::ShareGlyphMasks(TGlyphMaskCache& masks) {
  // A run the cache still holds is dropped before this canvas adds glyphs to it.
  masks.DropRun();
  glyphMasks_ = &masks;
}

// Null when the device keeps no clips.
TPdxClipHandle TPDFPicasso::SaveClip() { return device_->SaveClip(); }
void TPDFPicasso::RestoreClip(TPdxClipHandle region) { device_->RestoreClip(region); }

// A device that takes encoded images gets the bitmap as BMP bytes.
void TPDFPicasso::DrawBitmapRect(const TBitmap& bitmap, double x, double y, double w, double h) {
  // Devices that take bitmaps get the bitmap itself.
  if (!device_->DrawsEncodedImages()) return device_->DrawBitmapRect(bitmap, x, y, w, h);
  try {
    // An exception from saving lands in the catch below, where the callback runs only if one is
    // set.
    TMemoryStream stream = StreamOf(bitmap.SaveToBytes());
    device_->DrawImageStreamRect(stream, false, x, y, w, h);
  } catch (const std::exception&) {
    // A bitmap that cannot be saved draws nothing.
    if (OnPictureNotDrawn) OnPictureNotDrawn();
  }
}

void TPDFPicasso::DrawImageStreamRect(TStream& stream, bool useIcm, double x, double y, double w, double h) {
  device_->DrawImageStreamRect(stream, useIcm, x, y, w, h);
}

void TPDFPicasso::DrawImageStream(TStream& stream, double x1, double y1, double x2, double y2, double x3,
                                  double y3) {
  device_->DrawImageStream(stream, x1, y1, x2, y2, x3, y3);
}

void TPDFPicasso::DrawImageStreamColorKey(TStream& stream, int sourceWidth, double x1, double y1, double x2,
                                          double y2, double x3, double y3, int sourceHeight, TGpArgb colorLow,
                                          TGpArgb colorHigh) {
  device_->DrawImageStreamColorKey(stream, sourceWidth, x1, y1, x2, y2, x3, y3, sourceHeight, colorLow, colorHigh);
}

void TPDFPicasso::DrawGraphic(const TGraphic& graphic, double x1, double y1, double x2, double y2, double x3,
                              double y3) {
  // A device that takes bitmaps draws nothing for a graphic, and the callback does not run.
  if (!device_->DrawsEncodedImages()) return;
  try {
    TMemoryStream stream = StreamOf(graphic.SaveToBytes());
    DrawImageStream(stream, x1, y1, x2, y2, x3, y3);
  } catch (const std::exception&) {
    // A graphic that cannot save itself draws nothing.
    if (OnPictureNotDrawn) OnPictureNotDrawn();
  }
}

void TPDFPicasso::DrawImage(const TGraphic& graphic, double x1, double y1, double x2, double y2, double x3,
                            double y3) {
  // The generic canvas's image call is the same as DrawGraphic.
  DrawGraphic(graphic, x1, y1, x2, y2, x3, y3);
}

bool TPDFPicasso::EncodeImageStream(TStream& source, TStream& dest, const TGpClsid& encoder) {
  // Without GDI+ loaded nothing can be decoded, so the result is false.
  if (GDIPlusLoadState() != TGdiPlusLoadState::Loaded) return false;
  std::unique_ptr<TGpImage> image;
  // Decodes the source, then re-encodes it with the given encoder, for example PngEncoder(); a
  // failure at either step gives false.
  if (GdipLoadImageFromStream(source, image) != TGpStatus::Ok) return false;
  return GdipSaveImageToStream(image.get(), dest, encoder) == TGpStatus::Ok;
}

}  // namespace orv::pdx
