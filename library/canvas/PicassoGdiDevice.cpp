/*
 * Imitates GDI output in two ways. TPicassoGdiDevice draws with cairo, without antialiasing, on a
 * surface copied from a bitmap and copied back at Finish. TPicassoGdiMetafileDevice records GDI
 * path calls into a metafile canvas. Both round every coordinate to whole pixels with Px and
 * ignore opacity, dashes and blend modes.
 */
#include "PicassoGdiDevice.h"

#include <cmath>

#include "Bitmap.h"
#include "BitmapSurface.h"
#include "MetafileCanvas.h"

namespace orv::pdx {

using picasso::Channel;
using picasso::Px;

namespace {

void SetSourceColor(cairo_t* c, int32_t color) {
  cairo_set_source_rgb(c, Channel(color, 0) / 255.0, Channel(color, 8) / 255.0, Channel(color, 16) / 255.0);
}

// GDI's CopyRect: the rectangle rounded to whole pixels.
struct TPixelRect {
  double Left, Top, Right, Bottom;
  // Each edge rounds on its own: x 0.4 with w 0.4 gives Left 0 and Right 1, while x 0.2 with w 0.2
  // gives 0 and 0, an empty rect.
  TPixelRect(double x, double y, double w, double h) : Left(Px(x)), Top(Px(y)), Right(Px(x + w)), Bottom(Px(y + h)) {}
  // Only equal edges count as empty, so a negative size gives a flipped rectangle that still
  // draws.
  bool Empty() const { return Left == Right || Top == Bottom; }
};

}  // namespace

TPicassoGdiDevice::TPicassoGdiDevice(const TPicassoState& state, TBitmap* canvas)
    : TPicassoDevice(state), canvas_(canvas) {
  // Without a bitmap or a surface, context_ stays empty, and every drawing call below checks it
  // and does nothing.
  if (canvas == nullptr) return;
  surface_ = SurfaceFromBitmap(*canvas);
  if (!surface_) return;
  context_.reset(cairo_create(surface_.get()));
  // No antialiasing keeps edges hard, as GDI draws them.
  cairo_set_antialias(context_.get(), CAIRO_ANTIALIAS_NONE);
}

void TPicassoGdiDevice::Finish() {
  // Pixels go back only when a surface was made.
  if (canvas_ != nullptr && surface_) SurfaceToBitmap(surface_.get(), *canvas_);
}

void TPicassoGdiDevice::BeginPath() {
  if (context_) cairo_new_path(context_.get());
}

void TPicassoGdiDevice::MoveTo(double x, double y) {
  if (context_) cairo_move_to(context_.get(), Px(x), Px(y));
}

void TPicassoGdiDevice::LineTo(double x, double y) {
  if (context_) cairo_line_to(context_.get(), Px(x), Px(y));
}

void TPicassoGdiDevice::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (context_) cairo_curve_to(context_.get(), Px(x1), Px(y1), Px(x2), Px(y2), Px(x3), Px(y3));
}

void TPicassoGdiDevice::ClosePath() {
  if (context_) cairo_close_path(context_.get());
}

// GDI pens are solid with round ends and joins, at least one pixel wide,
// and know no opacity. The fill follows the path's rule: GDI's default
// alternate fill would leave holes in non-zero paths.
void TPicassoGdiDevice::Paint(TPicassoPaint paint) {
  cairo_t* c = context_.get();
  if (c == nullptr) return;
  if (PaintsFill(paint)) {
    cairo_set_fill_rule(c, picasso::CairoRule(state_.FillRule));
    SetSourceColor(c, state_.FillColor);
    // Preserved so that a stroke in the same call follows the same path.
    cairo_fill_preserve(c);
  }
  if (PaintsStroke(paint)) {
    // A width of 0.4 rounds to 0 and is raised to 1; 2.5 rounds to 2.
    cairo_set_line_width(c, std::fmax(1.0, Px(state_.LineWidth)));
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_set_dash(c, nullptr, 0, 0);
    SetSourceColor(c, state_.StrokeColor);
    cairo_stroke_preserve(c);
  }
  // Each Paint ends the path, so the preserved path is cleared here.
  cairo_new_path(c);
}

void TPicassoGdiDevice::DiscardPath() {
  if (context_) cairo_new_path(context_.get());
}

void TPicassoGdiDevice::DrawBitmapRect(const TBitmap& bitmap, double x, double y, double w, double h) {
  cairo_t* c = context_.get();
  const TPixelRect r(x, y, w, h);
  if (c == nullptr || bitmap.Empty() || r.Empty()) return;
  const TCairoSurface source = SurfaceFromBitmap(bitmap);
  if (!source) return;
  cairo_save(c);
  cairo_new_path(c);
  // fmin and fabs normalise a flipped rectangle for the filled area, while the translate and scale
  // below keep the sign, so a negative width mirrors the bitmap.
  cairo_rectangle(c, std::fmin(r.Left, r.Right), std::fmin(r.Top, r.Bottom), std::fabs(r.Right - r.Left),
                  std::fabs(r.Bottom - r.Top));
  cairo_translate(c, r.Left, r.Top);
  // Maps bitmap pixels onto the rectangle: a bitmap 100 pixels wide drawn from Left 10 to Right 60
  // is scaled by 0.5.
  cairo_scale(c, (r.Right - r.Left) / bitmap.Width(), (r.Bottom - r.Top) / bitmap.Height());
  cairo_set_source_surface(c, source.get(), 0, 0);
  // Nearest filtering repeats whole source pixels instead of smoothing them.
  cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_NEAREST);
  cairo_fill(c);
  // Restoring undoes the translate and scale, so later paths are unaffected.
  cairo_restore(c);
}

void TPicassoGdiMetafileDevice::BeginPath() { canvas_.BeginPath(); }
void TPicassoGdiMetafileDevice::MoveTo(double x, double y) { canvas_.MoveTo(Px(x), Px(y)); }
void TPicassoGdiMetafileDevice::LineTo(double x, double y) { canvas_.LineTo(Px(x), Px(y)); }
void TPicassoGdiMetafileDevice::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  canvas_.PolyBezierTo(Px(x1), Px(y1), Px(x2), Px(y2), Px(x3), Px(y3));
}
void TPicassoGdiMetafileDevice::ClosePath() { canvas_.CloseFigure(); }
void TPicassoGdiMetafileDevice::DiscardPath() { canvas_.AbortPath(); }

// A solid pen of whole pixels, a solid brush, and the stock null objects
// for what is not painted.
void TPicassoGdiMetafileDevice::Paint(TPicassoPaint paint) {
  if (PaintsStroke(paint)) {
    TMetafilePen pen;
    pen.Color = static_cast<uint32_t>(state_.StrokeColor);
    pen.Width = std::fmax(1.0, Px(state_.LineWidth));
    canvas_.SetPen(pen);
  } else {
    canvas_.SetNullPen();
  }
  if (PaintsFill(paint)) {
    // EvenOdd records alternate filling; any other rule records winding.
    canvas_.SetFillMode(state_.FillRule == TPdxFillRule::EvenOdd ? TMetafileFillMode::Alternate
                                                                 : TMetafileFillMode::Winding);
    canvas_.SetBrush(static_cast<uint32_t>(state_.FillColor));
  } else {
    canvas_.SetNullBrush();
  }
  // The path bracket is closed before the path is stroked or filled.
  canvas_.EndPath();
  if (paint == TPicassoPaint::Stroke) canvas_.StrokePath();
  else if (paint == TPicassoPaint::Fill) canvas_.FillPath();
  else canvas_.StrokeAndFillPath();
}

void TPicassoGdiMetafileDevice::DrawBitmapRect(const TBitmap& bitmap, double x, double y, double w, double h) {
  const TPixelRect r(x, y, w, h);
  // Rounded the same way as on a bitmap, and skipped when empty.
  if (!r.Empty()) canvas_.StretchDraw(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, bitmap);
}

}  // namespace orv::pdx
