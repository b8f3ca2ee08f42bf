/*
 * Draws through the GDI+ flat API on one graphics object that Open creates from a draw target, and
 * nothing else works until Open has succeeded. BeginPath, MoveTo, LineTo, CurveTo and ClosePath
 * build path_. Paint fills and then strokes that path, and DiscardPath skips the painting; both
 * then apply any pending clip and drop the path. SaveClip keeps each captured clip region in
 * clipRegions_ and hands out raw pointers to them, which RestoreClip accepts back. Finish ends
 * drawing: it releases the graphics and metafile, then copies the surface back into the bitmap
 * when one was the target.
 */
#include "PicassoGdiPlusDevice.h"

#include "BitmapSurface.h"

namespace orv::pdx {

using picasso::GpRule;

namespace {

// Regions sit behind unique_ptr, so a saved handle stays valid when the vector reallocates; this
// step only sets how often it grows.
constexpr size_t kClipRegionStep = 100;

// Miter, and any value the switch does not name, ends at Miter.
TGpLineJoin GpJoin(TPdxLineJoin join) {
  switch (join) {
    case TPdxLineJoin::Round: return TGpLineJoin::Round;
    case TPdxLineJoin::Bevel: return TGpLineJoin::Bevel;
    case TPdxLineJoin::Miter: break;
  }
  return TGpLineJoin::Miter;
}

// Butt is GDI+'s Flat cap; any value not named also ends at Flat.
TGpLineCap GpCap(TPdxLineCap cap) {
  switch (cap) {
    case TPdxLineCap::Round: return TGpLineCap::Round;
    case TPdxLineCap::Square: return TGpLineCap::Square;
    case TPdxLineCap::Butt: break;
  }
  return TGpLineCap::Flat;
}

// The top byte is the opacity byte and the low 24 bits are the converted colour, with its own
// opaque alpha masked off; for 0x000000FF (red in 0x00BBGGRR) and an opacity byte of 0x80 the
// result is 0x80FF0000.
TGpArgb Argb(double opacity, int32_t color) {
  return (uint32_t(picasso::OpacityByte(opacity)) << 24) | (ArgbFromColor(color) & 0xFFFFFF);
}

float F(double v) { return static_cast<float>(v); }

}  // namespace

TPicassoGdiPlusDevice::TPicassoGdiPlusDevice(const TPicassoState& state, TGpToken token, bool highQuality,
                                             bool imagePathModes)
    : TPicassoDevice(state), token_(token), highQuality_(highQuality), imagePathModes_(imagePathModes) {
  clipRegions_.reserve(kClipRegionStep);
}

// The graphics is released before GdiplusShutdown; a token of 0 means GDI+ was started elsewhere
// and is left running.
TPicassoGdiPlusDevice::~TPicassoGdiPlusDevice() {
  graphics_.reset();
  if (token_ != 0) GdiplusShutdown(token_);
}

// Page unit Pixel makes all coordinates device pixels.
bool TPicassoGdiPlusDevice::Open(const TGpDrawTarget& target) {
  if (!CreateGraphics(target)) return false;
  SetPathModes();
  GdipSetPageUnit(graphics_.get(), TGpUnit::Pixel);
  return true;
}

// Targets are tried in a fixed order: a recorded stream, then a metafile canvas, then a caller's
// surface, then a bitmap. A recording target with no stream fails outright. Only the bitmap case
// sets canvas_ and surface_, which Finish relies on to copy pixels back.
bool TPicassoGdiPlusDevice::CreateGraphics(const TGpDrawTarget& target) {
  if (target.RecordsMetafile) {
    return target.MetafileStream != nullptr &&
           GdipRecordMetafileStream(*target.MetafileStream, target.MetafileWidth, target.MetafileHeight,
                                    metafile_) == TGpStatus::Ok &&
           GdipGetImageGraphicsContext(metafile_.get(), graphics_) == TGpStatus::Ok;
  }
  if (target.MetafileCanvas != nullptr) return GdipCreateFromHDC(target.MetafileCanvas, graphics_) == TGpStatus::Ok;
  if (target.UsesDeviceContext) return GdipCreateFromHDC(target.DeviceContext, graphics_) == TGpStatus::Ok;
  canvas_ = target.Canvas;
  if (canvas_ == nullptr) return false;
  surface_ = SurfaceFromBitmap(*canvas_);
  return surface_ && GdipCreateFromHDC(surface_.get(), graphics_) == TGpStatus::Ok;
}

// A recorded metafile goes into its stream as the graphics goes.
void TPicassoGdiPlusDevice::Finish() {
  // A backdrop begun by BlendOnClearBackdrop is laid on paper once. The flag is cleared so that a
  // second Finish does not do it again.
  if (onClearBackdrop_) LayOnPaper(graphics_->Context());
  onClearBackdrop_ = false;
  // The graphics goes before the metafile it draws into; only a bitmap target gets its pixels
  // copied back.
  graphics_.reset();
  metafile_.reset();
  if (canvas_ != nullptr && surface_) SurfaceToBitmap(surface_.get(), *canvas_);
}

void TPicassoGdiPlusDevice::SetPathModes() {
  // High quality means anti-aliasing and bicubic scaling; otherwise neither is used. Both keep
  // half-pixel offset.
  GdipSetSmoothingMode(graphics_.get(), highQuality_ ? TGpSmoothingMode::AntiAlias : TGpSmoothingMode::None);
  GdipSetInterpolationMode(graphics_.get(),
                           highQuality_ ? TGpInterpolationMode::Bicubic : TGpInterpolationMode::NearestNeighbor);
  GdipSetPixelOffsetMode(graphics_.get(), TGpPixelOffsetMode::Half);
}

// With imagePathModes_ set, pictures are drawn in the path modes unchanged. Otherwise callers
// switch back with SetPathModes after drawing.
void TPicassoGdiPlusDevice::SetImageModes() {
  if (imagePathModes_) return;
  GdipSetSmoothingMode(graphics_.get(), TGpSmoothingMode::None);
  GdipSetInterpolationMode(graphics_.get(), TGpInterpolationMode::NearestNeighbor);
  GdipSetPixelOffsetMode(graphics_.get(), TGpPixelOffsetMode::Half);
}

// Replaces any earlier path, with the current fill rule.
void TPicassoGdiPlusDevice::BeginPath() { GdipCreatePath(GpRule(state_.FillRule), path_); }

// Coordinates are ignored: only a new figure starts, and the next segment takes its start point
// from state_.X and state_.Y.
void TPicassoGdiPlusDevice::MoveTo(double, double) {
  if (path_) GdipStartPathFigure(path_.get());
}

void TPicassoGdiPlusDevice::LineTo(double x, double y) {
  GdipAddPathLine(path_.get(), F(state_.X), F(state_.Y), F(x), F(y));
}

void TPicassoGdiPlusDevice::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  GdipAddPathBezier(path_.get(), F(state_.X), F(state_.Y), F(x1), F(y1), F(x2), F(y2), F(x3), F(y3));
}

void TPicassoGdiPlusDevice::ClosePath() { GdipClosePathFigure(path_.get()); }

void TPicassoGdiPlusDevice::FillRuleChanged() {
  if (path_) GdipSetPathFillMode(path_.get(), GpRule(state_.FillRule));
}

// The next Paint or DiscardPath intersects the clip with its path, and the next SaveClip captures
// a fresh region.
void TPicassoGdiPlusDevice::ClipNextPath() {
  pendingClip_ = true;
  clipChanged_ = true;
}

TGpArgb TPicassoGdiPlusDevice::FillArgb() const { return Argb(state_.FillOpacity, state_.FillColor); }
TGpArgb TPicassoGdiPlusDevice::StrokeArgb() const { return Argb(state_.StrokeOpacity, state_.StrokeColor); }

// With no path nothing happens. The pen exists only when stroking is asked for and its creation
// succeeded. The fill goes first so the stroke lies over it. The clip is applied only after
// painting, so a path never clips its own paint.
void TPicassoGdiPlusDevice::Paint(TPicassoPaint paint) {
  if (!path_) return;
  PadTwoPointPath();
  GdipSetBlendMode(graphics_.get(), state_.BlendMode);
  std::unique_ptr<TGpPen> pen;
  if (PaintsStroke(paint) &&
      GdipCreatePen1(StrokeArgb(), F(state_.LineWidth), TGpUnit::Pixel, pen) == TGpStatus::Ok) {
    if (!state_.DashArray.empty()) {
      GdipSetPenDashArray(pen.get(), state_.DashArray);
      GdipSetPenDashOffset(pen.get(), F(state_.DashPhase));
    }
    GdipSetPenLineJoin(pen.get(), GpJoin(state_.LineJoin));
    GdipSetPenEndCap(pen.get(), GpCap(state_.LineCap));
    GdipSetPenStartCap(pen.get(), GpCap(state_.LineCap));
    GdipSetPenMiterLimit(pen.get(), F(state_.MiterLimit));
  }
  if (PaintsFill(paint)) {
    std::unique_ptr<TGpBrush> brush;
    GdipCreateSolidFill(FillArgb(), brush);
    GdipFillPath(graphics_.get(), brush.get(), path_.get());
  }
  if (pen) GdipDrawPath(graphics_.get(), pen.get(), path_.get());
  ApplyPendingClip();
  path_.reset();
}

// Without a graphics no glyph is added.
bool TPicassoGdiPlusDevice::AddGlyph(TGlyphMaskCache& masks, const TGlyphShape& shape, const TPdxMatrix& placement,
                                     const TGlyphOutline& outline) {
  if (!graphics_) return false;
  return GdipAddGlyph(graphics_.get(), GpRule(state_.FillRule), masks, shape, placement, outline);
}

// The masks gathered by AddGlyph are filled with the fill colour in the current blend mode.
void TPicassoGdiPlusDevice::FillGlyphs(TGlyphMaskCache& masks) {
  if (!graphics_) return;
  TGpBrush brush;
  brush.Color = FillArgb();
  GdipSetBlendMode(graphics_.get(), state_.BlendMode);
  GdipFillGlyphs(graphics_.get(), &brush, masks);
}

// A recording graphics keeps painting over: it has nothing to blend.
void TPicassoGdiPlusDevice::BlendOnClearBackdrop() {
  // Nothing is done with no graphics, with a graphics that has no context (recording), or when a
  // backdrop is already begun.
  if (!graphics_ || graphics_->Context() == nullptr || onClearBackdrop_) return;
  BeginClearBackdrop(graphics_->Context());
  onClearBackdrop_ = true;
}

// A path of one line gets a third point, a zero-length line at its end.
void TPicassoGdiPlusDevice::PadTwoPointPath() {
  // A MoveTo then one LineTo gives 2 points. A zero-length line at the current point makes it 3; a
  // path of any other count is left as is.
  int32_t count = 0;
  if (GdipGetPointCount(path_.get(), count) == TGpStatus::Ok && count == 2)
    GdipAddPathLine(path_.get(), F(state_.X), F(state_.Y), F(state_.X), F(state_.Y));
}

// Clearing savedRegion_ makes a later RestoreClip of any kept handle reapply that region.
void TPicassoGdiPlusDevice::ApplyPendingClip() {
  if (!pendingClip_) return;
  GdipSetClipPath(graphics_.get(), path_.get(), TGpCombineMode::Intersect);
  savedRegion_ = nullptr;
  pendingClip_ = false;
}

// The path is padded just as Paint would pad it, so the clip has the same shape whether the path
// was painted or discarded.
void TPicassoGdiPlusDevice::DiscardPath() {
  if (path_) {
    PadTwoPointPath();
    ApplyPendingClip();
  }
  path_.reset();
}

// While the clip is unchanged since the last save or restore, the same handle comes back.
// clipChanged_ starts true, so the first save captures a region. Capacity grows by kClipRegionStep
// before push_back. Regions are kept until the device is destroyed.
TPdxClipHandle TPicassoGdiPlusDevice::SaveClip() {
  if (clipChanged_) {
    clipChanged_ = false;
    std::unique_ptr<TGpRegion> region;
    GdipCreateRegion(region);
    GdipGetClip(graphics_.get(), region.get());
    if (clipRegions_.size() == clipRegions_.capacity()) clipRegions_.reserve(clipRegions_.size() + kClipRegionStep);
    savedRegion_ = region.get();
    clipRegions_.push_back(std::move(region));
  }
  return savedRegion_;
}

// The restored clip is the kept region itself: a save after it shares it.
void TPicassoGdiPlusDevice::RestoreClip(TPdxClipHandle region) {
  // Restoring the current handle makes no GDI+ call.
  if (region == savedRegion_) return;
  savedRegion_ = region;
  clipChanged_ = false;
  GdipSetClipRegion(graphics_.get(), region, TGpCombineMode::Replace);
}

// Pictures are drawn in the blend mode and with the fill opacity, as
// ISO 32000-1 11.6.4.4 has the nonstroking alpha apply to images.
std::unique_ptr<TGpImageAttributes> TPicassoGdiPlusDevice::PictureAttributes() const {
  // The opacity goes through the same byte as path colours, so for images it is byte/255.
  std::unique_ptr<TGpImageAttributes> attributes;
  GdipCreateImageAttributes(attributes);
  GdipSetImageAttributesOpacity(attributes.get(), picasso::OpacityByte(state_.FillOpacity) / 255.0);
  return attributes;
}

void TPicassoGdiPlusDevice::DrawLoaded(TStream& stream, bool useIcm, std::span<const TGpPointF> points,
                                       const TGpImageAttributes& attributes, std::optional<TGpPointF> sourceSize) {
  // Nothing is drawn with no graphics or when the stream does not decode.
  if (!graphics_) return;
  std::unique_ptr<TGpImage> image;
  const TGpStatus status =
      useIcm ? GdipLoadImageFromStreamICM(stream, image) : GdipLoadImageFromStream(stream, image);
  if (status != TGpStatus::Ok) return;
  // With no source size, the whole picture is drawn, at its own width and height in pixels.
  if (!sourceSize) {
    uint32_t width = 0, height = 0;
    GdipGetImageWidth(image.get(), width);
    GdipGetImageHeight(image.get(), height);
    sourceSize = {static_cast<float>(width), static_cast<float>(height)};
  }
  GdipSetBlendMode(graphics_.get(), state_.BlendMode);
  // The three points are the destination's upper-left, upper-right and lower-left corners; the
  // source rectangle starts at 0,0.
  GdipDrawImagePointsRect(graphics_.get(), image.get(), points, 0, 0, sourceSize->X, sourceSize->Y, TGpUnit::Pixel,
                          &attributes);
}

void TPicassoGdiPlusDevice::DrawImageStreamRect(TStream& stream, bool useIcm, double x, double y, double w,
                                                double h) {
  // Corners (x,y), (x+w,y) and (x,y+h). The current modes stay as they are, with no image-mode
  // switch.
  const TGpPointF points[] = {{F(x), F(y)}, {F(x + w), F(y)}, {F(x), F(y + h)}};
  DrawLoaded(stream, useIcm, points, *PictureAttributes(), std::nullopt);
}

void TPicassoGdiPlusDevice::DrawImageStream(TStream& stream, double x1, double y1, double x2, double y2, double x3,
                                            double y3) {
  const TGpPointF points[] = {{F(x1), F(y1)}, {F(x2), F(y2)}, {F(x3), F(y3)}};
  // The path modes are set again afterwards, whether or not the image drew.
  SetImageModes();
  DrawLoaded(stream, false, points, *PictureAttributes(), std::nullopt);
  SetPathModes();
}

void TPicassoGdiPlusDevice::DrawImageStreamColorKey(TStream& stream, int sourceWidth, double x1, double y1,
                                                    double x2, double y2, double x3, double y3, int sourceHeight,
                                                    TGpArgb colorLow, TGpArgb colorHigh) {
  // Pixels whose channels lie between colorLow and colorHigh are drawn transparent.
  const std::unique_ptr<TGpImageAttributes> attributes = PictureAttributes();
  GdipSetImageAttributesColorKeys(attributes.get(), true, colorLow, colorHigh);
  const TGpPointF points[] = {{F(x1), F(y1)}, {F(x2), F(y2)}, {F(x3), F(y3)}};
  SetImageModes();
  // Only the sourceWidth by sourceHeight part from the top left is drawn.
  const TGpPointF sourceSize{static_cast<float>(sourceWidth), static_cast<float>(sourceHeight)};
  DrawLoaded(stream, false, points, *attributes, sourceSize);
  SetPathModes();
}

}  // namespace orv::pdx
