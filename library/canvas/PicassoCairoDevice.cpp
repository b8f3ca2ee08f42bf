/*
 * Draws on a caller's cairo context through the binding the canvas loaded. Path calls go to the
 * context as they come, except those with a non-finite coordinate. Paint sets the operator, fill
 * rule, colour and pen from the shared state just before it fills or strokes. BlendOnClearBackdrop
 * and Finish bracket a page that blends, so its marks land on the context once, at Finish.
 */
#include "PicassoCairoDevice.h"

#include <cmath>

namespace orv::pdx {

using picasso::Finite;

namespace {

// Any value outside the enum falls through to butt, like Butt itself.
cairo_line_cap_t CairoCap(TPdxLineCap cap) {
  switch (cap) {
    case TPdxLineCap::Round: return CAIRO_LINE_CAP_ROUND;
    case TPdxLineCap::Square: return CAIRO_LINE_CAP_SQUARE;
    case TPdxLineCap::Butt: break;
  }
  return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t CairoJoin(TPdxLineJoin join) {
  switch (join) {
    case TPdxLineJoin::Round: return CAIRO_LINE_JOIN_ROUND;
    case TPdxLineJoin::Bevel: return CAIRO_LINE_JOIN_BEVEL;
    case TPdxLineJoin::Miter: break;
  }
  return CAIRO_LINE_JOIN_MITER;
}

// Clamps opacity to 0..1 and treats NaN and infinities as opaque: 1.5 gives 1 and -0.2 gives 0.
double Unit(double v) { return std::isfinite(v) ? std::fmin(std::fmax(v, 0.0), 1.0) : 1.0; }

}  // namespace

TPicassoCairoDevice::TPicassoCairoDevice(const TPicassoState& state, std::unique_ptr<TCairoDLL> cairo,
                                         cairo_t* context)
    : TPicassoDevice(state), cairo_(std::move(cairo)), context_(cairo_->reference(context)) {}

void TPicassoCairoDevice::PaintWhite() {
  cairo_->set_source_rgba(context_.get(), 1, 1, 1, 1);
  cairo_->paint(context_.get());
}

void TPicassoCairoDevice::BlendOnClearBackdrop() {
  // A second call does nothing, so the backdrop begins only once.
  if (onClearBackdrop_) return;
  BeginClearBackdrop(context_.get());
  onClearBackdrop_ = true;
}

// The caller's context gets the page's marks and keeps its own state.
void TPicassoCairoDevice::Finish() {
  if (onClearBackdrop_) LayOnPaper(context_.get());
  // Cleared so that a second Finish lays nothing down again.
  onClearBackdrop_ = false;
}

void TPicassoCairoDevice::BeginPath() { cairo_new_path(context_.get()); }

void TPicassoCairoDevice::MoveTo(double x, double y) {
  // A point with a NaN or infinite coordinate is dropped, and the path goes on from the previous
  // point.
  if (Finite({x, y})) cairo_->move_to(context_.get(), x, y);
}

void TPicassoCairoDevice::LineTo(double x, double y) {
  if (Finite({x, y})) cairo_->line_to(context_.get(), x, y);
}

void TPicassoCairoDevice::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (Finite({x1, y1, x2, y2, x3, y3})) cairo_->curve_to(context_.get(), x1, y1, x2, y2, x3, y3);
}

void TPicassoCairoDevice::ClosePath() { cairo_close_path(context_.get()); }
void TPicassoCairoDevice::DiscardPath() { cairo_new_path(context_.get()); }

void TPicassoCairoDevice::SetColor(int32_t color, double opacity) {
  using picasso::Channel;
  // The low byte is red, the next green and the third blue, so 0x00FF0000 is pure blue.
  cairo_->set_source_rgba(context_.get(), Channel(color, 0) / 255.0, Channel(color, 8) / 255.0,
                          Channel(color, 16) / 255.0, Unit(opacity));
}

// The fill keeps the path (fill_preserve) so that the stroke of
// FillAndStroke draws the same one.
void TPicassoCairoDevice::Paint(TPicassoPaint paint) {
  // The blend mode applies to both the fill and the stroke.
  cairo_->set_operator(context_.get(), CairoOperator(state_.BlendMode));
  if (PaintsFill(paint)) {
    cairo_->set_fill_rule(context_.get(), picasso::CairoRule(state_.FillRule));
    SetColor(state_.FillColor, state_.FillOpacity);
    // Without a stroke to follow, the fill may consume the path.
    if (PaintsStroke(paint)) cairo_->fill_preserve(context_.get());
    else cairo_->fill(context_.get());
  }
  if (PaintsStroke(paint)) Stroke();
}

void TPicassoCairoDevice::Stroke() {
  cairo_t* c = context_.get();
  // A negative or non-finite width strokes one unit wide.
  const double width = std::isfinite(state_.LineWidth) && state_.LineWidth >= 0 ? state_.LineWidth : 1.0;
  SetColor(state_.StrokeColor, state_.StrokeOpacity);
  cairo_->set_line_width(c, width);
  cairo_->set_line_cap(c, CairoCap(state_.LineCap));
  cairo_->set_line_join(c, CairoJoin(state_.LineJoin));
  if (std::isfinite(state_.MiterLimit)) cairo_->set_miter_limit(c, state_.MiterLimit);
  std::vector<double> dashes;
  // Dash lengths and phase are in line widths, so width 2 with phase 1.5 gives an offset of 3. A
  // dash cairo does not accept, or a non-finite phase, leaves the list empty, which draws a solid
  // line.
  if (CairoAcceptsDash(state_.DashArray) && Finite({state_.DashPhase}))
    dashes = CairoDashLengths(state_.DashArray, width);
  cairo_->set_dash(c, dashes.data(), static_cast<int>(dashes.size()), dashes.empty() ? 0 : state_.DashPhase * width);
  cairo_->stroke(c);
}

}  // namespace orv::pdx
