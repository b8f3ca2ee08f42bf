/*
 * Implements the flat GDI+ calls over cairo. A graphics either owns a cairo context made from a
 * surface or holds a recorder, made over a metafile canvas or a GDI+ metafile. Each fill, stroke
 * and clip checks Recorder() first and hands the call on, so cairo is touched only when there is a
 * context. Objects are created into unique_ptrs, and setters answer InvalidParameter for a null
 * object. The load state and start-up tokens are process-wide: GdiplusStartup succeeds only after
 * LoadGDIPlus. The clip is kept as a list of paths, mirrored into cairo when a context exists.
 */
#include "PdxGDIPlus.h"

#include <algorithm>
#include <cmath>

#include "GpEmfPlusRecorder.h"
#include "GpMetafileDCRecorder.h"

namespace orv::pdx {

namespace {

TGdiPlusLoadState gLoadState = TGdiPlusLoadState::NotLoaded;
// Start-up tokens only have to differ from 0 and from each other.
TGpToken gLastToken = 0;

// This refuses NaN and infinities, so they never reach a path or pen.
bool Finite(std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// The setters of the flat API: a null object is refused.
template <typename T, typename V>
TGpStatus Assign(T* object, V T::*field, V value) {
  // Only the object is checked; the value is stored as given.
  if (object == nullptr) return TGpStatus::InvalidParameter;
  object->*field = value;
  return TGpStatus::Ok;
}

void SetSource(cairo_t* context, TGpArgb color) {
  // Each channel is one byte scaled to 0..1. For 0x80FF0000 that gives red 1, green 0, blue 0 and
  // alpha 128/255, about 0.502.
  auto channel = [&](int shift) { return ((color >> shift) & 0xFF) / 255.0; };
  cairo_set_source_rgba(context, channel(16), channel(8), channel(0), channel(24));
}

cairo_fill_rule_t FillRule(TGpFillMode mode) {
  // Alternate, and any other value, fills even-odd.
  return mode == TGpFillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
}

cairo_line_cap_t Cap(TGpLineCap cap) {
  switch (cap) {
    case TGpLineCap::Square: return CAIRO_LINE_CAP_SQUARE;
    case TGpLineCap::Round: return CAIRO_LINE_CAP_ROUND;
    case TGpLineCap::Flat: break;
  }
  // Flat, or a value outside the enum, ends as a butt cap.
  return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t Join(TGpLineJoin join) {
  switch (join) {
    case TGpLineJoin::Bevel: return CAIRO_LINE_JOIN_BEVEL;
    case TGpLineJoin::Round: return CAIRO_LINE_JOIN_ROUND;
    case TGpLineJoin::Miter: break;
  }
  return CAIRO_LINE_JOIN_MITER;
}

void SetSmoothing(const TGpGraphics& graphics) {
  // Any smoothing mode other than AntiAlias draws aliased.
  cairo_set_antialias(graphics.Context(), graphics.Smoothing == TGpSmoothingMode::AntiAlias
                                              ? CAIRO_ANTIALIAS_DEFAULT
                                              : CAIRO_ANTIALIAS_NONE);
}

void BeginDrawing(const TGpGraphics& graphics, const TGpPath& path) {
  cairo_t* c = graphics.Context();
  // Clearing first keeps figures left from an earlier call from joining this path.
  cairo_new_path(c);
  SetSmoothing(graphics);
  path.AppendTo(c);
}

void SetDash(cairo_t* context, const TGpPen& pen, double width) {
  const std::vector<double> lengths = CairoDashLengths(pen.DashArray, width);
  // The offset is scaled by the same width as the lengths. An empty dash array gives no lengths,
  // which cairo takes as a solid line.
  cairo_set_dash(context, lengths.data(), static_cast<int>(lengths.size()), pen.DashOffset * width);
}

// Regions are not anti-aliased: a clip edge falls on whole pixels.
void ClipWith(cairo_t* context, const TGpPath& path) {
  cairo_new_path(context);
  // The aliased setting stays on the context. BeginDrawing and GdipAddGlyph restore the graphics'
  // smoothing before they draw.
  cairo_set_antialias(context, CAIRO_ANTIALIAS_NONE);
  path.AppendTo(context);
  cairo_set_fill_rule(context, FillRule(path.FillMode()));
  // cairo_clip intersects the path with the current clip and consumes the path.
  cairo_clip(context);
}

bool AlreadyClipped(const TGpRegion& clip, const TGpPath& path) {
  // Only a path with exactly the same points, types and fill mode counts as already applied.
  return std::any_of(clip.Paths.begin(), clip.Paths.end(), [&path](const TGpPath& p) { return p.SameShape(path); });
}

}  // namespace

// cairo_create hands back a context even on failure, in an error state. GdipCreateFromHDC checks
// that state.
TGpGraphics::TGpGraphics(cairo_surface_t* surface) : context_(cairo_create(surface)) {}
TGpGraphics::TGpGraphics(std::unique_ptr<TGpRecorder> recorder) : recorder_(std::move(recorder)) {}
TGpGraphics::~TGpGraphics() = default;

// The name is ignored: loading always succeeds.
TGdiPlusLoadState LoadGDIPlus(std::wstring_view) {
  UnloadGDIPlus();
  gLoadState = TGdiPlusLoadState::Loaded;
  return gLoadState;
}

void UnloadGDIPlus() { gLoadState = TGdiPlusLoadState::NotLoaded; }

TGdiPlusLoadState GDIPlusLoadState() { return gLoadState; }

bool FindImageEncoder(std::wstring_view mimeType, TGpClsid& clsid) {
  uint32_t count = 0, size = 0;
  // Two calls: first the count and byte size, then the list filled to that count.
  if (GdipGetImageEncodersSize(count, size) != TGpStatus::Ok) return false;
  std::vector<TGpImageCodecInfo> encoders(count);
  if (GdipGetImageEncoders(count, size, encoders) != TGpStatus::Ok) return false;
  for (const auto& encoder : encoders) {
    // Each narrow character is widened and compared exactly, case included, and the lengths must
    // match too.
    if (std::equal(encoder.MimeType.begin(), encoder.MimeType.end(), mimeType.begin(), mimeType.end(),
                   [](char a, wchar_t b) { return static_cast<wchar_t>(a) == b; })) {
      clsid = encoder.Clsid;
      return true;
    }
  }
  return false;
}

TGpStatus GdiplusStartup(TGpToken& token) {
  if (gLoadState != TGdiPlusLoadState::Loaded) return TGpStatus::WrongState;
  // Tokens run 1, 2, 3 and so on, so each differs from 0 and from the ones before.
  token = ++gLastToken;
  return TGpStatus::Ok;
}

void GdiplusShutdown(TGpToken) {}

TGpStatus GdipCreateFromHDC(cairo_surface_t* surface, std::unique_ptr<TGpGraphics>& graphics) {
  // A surface already in an error state is refused before a context is made from it.
  if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return TGpStatus::InvalidParameter;
  auto made = std::make_unique<TGpGraphics>(surface);
  // On failure here, the made graphics is discarded and the output is left untouched.
  if (cairo_status(made->Context()) != CAIRO_STATUS_SUCCESS) return TGpStatus::OutOfMemory;
  graphics = std::move(made);
  return TGpStatus::Ok;
}

TGpStatus GdipCreateFromHDC(TMetafileCanvas* dc, std::unique_ptr<TGpGraphics>& graphics) {
  if (dc == nullptr) return TGpStatus::InvalidParameter;
  // The recorder is given the canvas itself, not a copy.
  graphics = std::make_unique<TGpGraphics>(std::make_unique<TGpMetafileDCRecorder>(*dc));
  return TGpStatus::Ok;
}

TGpStatus GdipRecordMetafileStream(TStream& stream, int width, int height, std::unique_ptr<TGpMetafile>& metafile) {
  if (width <= 0 || height <= 0) return TGpStatus::InvalidParameter;
  // Only the stream's address is kept: it must outlive the metafile.
  metafile = std::make_unique<TGpMetafile>(TGpMetafile{&stream, width, height});
  return TGpStatus::Ok;
}

TGpStatus GdipGetImageGraphicsContext(TGpMetafile* metafile, std::unique_ptr<TGpGraphics>& graphics) {
  if (metafile == nullptr) return TGpStatus::InvalidParameter;
  graphics = std::make_unique<TGpGraphics>(std::make_unique<TGpEmfPlusRecorder>(*metafile));
  return TGpStatus::Ok;
}

TGpStatus GdipSetSmoothingMode(TGpGraphics* graphics, TGpSmoothingMode mode) {
  return Assign(graphics, &TGpGraphics::Smoothing, mode);
}

TGpStatus GdipSetInterpolationMode(TGpGraphics* graphics, TGpInterpolationMode mode) {
  return Assign(graphics, &TGpGraphics::Interpolation, mode);
}

TGpStatus GdipSetPixelOffsetMode(TGpGraphics* graphics, TGpPixelOffsetMode mode) {
  return Assign(graphics, &TGpGraphics::PixelOffset, mode);
}

TGpStatus GdipSetPageUnit(TGpGraphics* graphics, TGpUnit unit) {
  return Assign(graphics, &TGpGraphics::PageUnit, unit);
}

TGpStatus GdipSetBlendMode(TGpGraphics* graphics, TPdxBlendMode mode) {
  if (graphics == nullptr) return TGpStatus::InvalidParameter;
  // A recording graphics has no context, so the mode is dropped there and the call still answers
  // Ok.
  if (graphics->Context() != nullptr) cairo_set_operator(graphics->Context(), CairoOperator(mode));
  return TGpStatus::Ok;
}

TGpStatus GdipCreatePath(TGpFillMode mode, std::unique_ptr<TGpPath>& path) {
  path = std::make_unique<TGpPath>(mode);
  return TGpStatus::Ok;
}

TGpStatus GdipSetPathFillMode(TGpPath* path, TGpFillMode mode) {
  if (path == nullptr) return TGpStatus::InvalidParameter;
  path->SetFillMode(mode);
  return TGpStatus::Ok;
}

TGpStatus GdipStartPathFigure(TGpPath* path) {
  if (path == nullptr) return TGpStatus::InvalidParameter;
  path->StartFigure();
  return TGpStatus::Ok;
}

TGpStatus GdipClosePathFigure(TGpPath* path) {
  if (path == nullptr) return TGpStatus::InvalidParameter;
  path->CloseFigure();
  return TGpStatus::Ok;
}

TGpStatus GdipAddPathLine(TGpPath* path, float x1, float y1, float x2, float y2) {
  // A non-finite point is refused before it can enter the path.
  if (path == nullptr || !Finite({x1, y1, x2, y2})) return TGpStatus::InvalidParameter;
  const TGpPointF points[] = {{x1, y1}, {x2, y2}};
  path->AddSegment(points, TGpPath::TPointType::Line);
  return TGpStatus::Ok;
}

TGpStatus GdipAddPathBezier(TGpPath* path, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                            float y4) {
  // The four points are the start, two control points and end. A curve that continues the figure
  // from its last point stores 3 of them.
  if (path == nullptr || !Finite({x1, y1, x2, y2, x3, y3, x4, y4})) return TGpStatus::InvalidParameter;
  const TGpPointF points[] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
  path->AddSegment(points, TGpPath::TPointType::Bezier);
  return TGpStatus::Ok;
}

TGpStatus GdipGetPointCount(const TGpPath* path, int32_t& count) {
  if (path == nullptr) return TGpStatus::InvalidParameter;
  // The count is taken after joining: two chained lines give 3 points.
  count = static_cast<int32_t>(path->Points().size());
  return TGpStatus::Ok;
}

TGpStatus GdipCreatePen1(TGpArgb color, float width, TGpUnit, std::unique_ptr<TGpPen>& pen) {
  // A negative or non-finite width is refused. A width of 0 is accepted, and stroking turns it
  // into 1.
  if (!Finite({width}) || width < 0) return TGpStatus::InvalidParameter;
  pen = std::make_unique<TGpPen>();
  pen->Color = color;
  pen->Width = width;
  return TGpStatus::Ok;
}

// A refused dash leaves the pen solid.
TGpStatus GdipSetPenDashArray(TGpPen* pen, std::span<const float> dashes) {
  // The lengths are stored in pen widths; they are converted to cairo lengths at each stroke.
  if (pen == nullptr || !CairoAcceptsDash(dashes)) return TGpStatus::InvalidParameter;
  pen->DashArray.assign(dashes.begin(), dashes.end());
  return TGpStatus::Ok;
}

TGpStatus GdipSetPenDashOffset(TGpPen* pen, float offset) {
  if (pen == nullptr || !Finite({offset})) return TGpStatus::InvalidParameter;
  pen->DashOffset = offset;
  return TGpStatus::Ok;
}

TGpStatus GdipSetPenLineJoin(TGpPen* pen, TGpLineJoin join) {
  return Assign(pen, &TGpPen::Join, join);
}

TGpStatus GdipSetPenStartCap(TGpPen* pen, TGpLineCap cap) {
  return Assign(pen, &TGpPen::StartCap, cap);
}

TGpStatus GdipSetPenEndCap(TGpPen* pen, TGpLineCap cap) {
  return Assign(pen, &TGpPen::EndCap, cap);
}

TGpStatus GdipSetPenMiterLimit(TGpPen* pen, float limit) {
  if (pen == nullptr || !Finite({limit})) return TGpStatus::InvalidParameter;
  pen->MiterLimit = limit;
  return TGpStatus::Ok;
}

TGpStatus GdipCreateSolidFill(TGpArgb color, std::unique_ptr<TGpBrush>& brush) {
  brush = std::make_unique<TGpBrush>();
  brush->Color = color;
  return TGpStatus::Ok;
}

TGpStatus GdipFillPath(TGpGraphics* graphics, const TGpBrush* brush, const TGpPath* path) {
  if (graphics == nullptr || brush == nullptr || path == nullptr) return TGpStatus::InvalidParameter;
  // A recording graphics holds no context, so it must branch off before any cairo call.
  if (graphics->Recorder() != nullptr) {
    graphics->Recorder()->FillPath(*brush, *path);
    return TGpStatus::Ok;
  }
  cairo_t* c = graphics->Context();
  BeginDrawing(*graphics, *path);
  cairo_set_fill_rule(c, FillRule(path->FillMode()));
  SetSource(c, brush->Color);
  // cairo_fill consumes the path, so the next drawing starts from an empty one.
  cairo_fill(c);
  return TGpStatus::Ok;
}

bool GdipAddGlyph(TGpGraphics* graphics, TGpFillMode mode, TGlyphMaskCache& masks, const TGlyphShape& shape,
                  const TPdxMatrix& placement, const TGlyphOutline& outline) {
  // Smoothing and fill rule are set on the context here so that the masks built by Add follow
  // them.
  if (graphics == nullptr || graphics->Recorder() != nullptr) return false;  // recorded as outlines
  SetSmoothing(*graphics);
  cairo_set_fill_rule(graphics->Context(), FillRule(mode));
  return masks.Add(graphics->Context(), shape, placement, outline);
}

TGpStatus GdipFillGlyphs(TGpGraphics* graphics, const TGpBrush* brush, TGlyphMaskCache& masks) {
  if (graphics == nullptr || brush == nullptr) return TGpStatus::InvalidParameter;
  // On a recording graphics no glyphs were added, so there is nothing to paint.
  if (graphics->Recorder() != nullptr) return TGpStatus::Ok;
  SetSource(graphics->Context(), brush->Color);
  masks.Paint(graphics->Context());
  return TGpStatus::Ok;
}

// A pen of width 0 draws the thinnest line, one pixel.
TGpStatus GdipDrawPath(TGpGraphics* graphics, const TGpPen* pen, const TGpPath* path) {
  if (graphics == nullptr || pen == nullptr || path == nullptr) return TGpStatus::InvalidParameter;
  if (graphics->Recorder() != nullptr) {
    graphics->Recorder()->DrawPath(*pen, *path);
    return TGpStatus::Ok;
  }
  cairo_t* c = graphics->Context();
  BeginDrawing(*graphics, *path);
  // The substituted width also scales the dashes. At width 0, dashes {2, 1} become lengths {2, 1}.
  const double width = pen->Width > 0 ? pen->Width : 1.0;
  cairo_set_line_width(c, width);
  // cairo takes one cap for every end of the stroke.
  cairo_set_line_cap(c, Cap(pen->EndCap));
  cairo_set_line_join(c, Join(pen->Join));
  // The limit is passed unchecked beyond being finite, as stored by GdipSetPenMiterLimit.
  cairo_set_miter_limit(c, pen->MiterLimit);
  SetDash(c, *pen, width);
  SetSource(c, pen->Color);
  cairo_stroke(c);
  return TGpStatus::Ok;
}

TGpStatus GdipCreateRegion(std::unique_ptr<TGpRegion>& region) {
  region = std::make_unique<TGpRegion>();
  return TGpStatus::Ok;
}

TGpStatus GdipGetClip(const TGpGraphics* graphics, TGpRegion* region) {
  // The region receives a copy of the whole path list.
  if (graphics == nullptr || region == nullptr) return TGpStatus::InvalidParameter;
  *region = graphics->Clip;
  return TGpStatus::Ok;
}

TGpStatus GdipSetClipPath(TGpGraphics* graphics, const TGpPath* path, TGpCombineMode mode) {
  if (graphics == nullptr || path == nullptr) return TGpStatus::InvalidParameter;
  TGpRegion region;
  // The path is copied into a one-path region so both clip calls share one route.
  region.Paths.push_back(*path);
  return GdipSetClipRegion(graphics, &region, mode);
}

TGpStatus GdipSetClipRegion(TGpGraphics* graphics, const TGpRegion* region, TGpCombineMode mode) {
  if (graphics == nullptr || region == nullptr) return TGpStatus::InvalidParameter;
  // Replace clears graphics->Clip. Without this copy, passing the graphics' own clip would empty
  // the region before its paths were applied.
  const TGpRegion paths = *region;  // the graphics' own clip may be handed in
  cairo_t* c = graphics->Context();
  // The recorder sees the region as given, before duplicate paths are skipped.
  if (graphics->Recorder() != nullptr) graphics->Recorder()->SetClip(paths, mode);
  // Replace starts from no clip; Intersect keeps the current paths and adds to them.
  if (mode == TGpCombineMode::Replace) {
    if (c != nullptr) cairo_reset_clip(c);
    graphics->Clip.Paths.clear();
  }
  for (const TGpPath& path : paths.Paths) {
    // A clip within itself clips nothing more. Pages that set the same clip
    // before every shape, never restoring it, had the clip grow by a path
    // each time: copied whole at every save and handed to cairo whole at
    // every restore. A recorder still writes each clip as it came.
    if (graphics->Recorder() == nullptr && AlreadyClipped(graphics->Clip, path)) continue;
    // A recording graphics has no context, yet its path list is still kept up to date for
    // GdipGetClip.
    if (c != nullptr) ClipWith(c, path);
    // Clip holds every path applied since the last Replace, in order.
    graphics->Clip.Paths.push_back(path);
  }
  return TGpStatus::Ok;
}

}  // namespace orv::pdx
