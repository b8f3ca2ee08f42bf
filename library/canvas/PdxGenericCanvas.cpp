/*
 * Records path commands into a shape once and replays them onto a canvas, each point passed
 * through an affine matrix. Every command is stored with six coordinates, the unused ones left
 * zero. DrawShape walks the commands in order, and Replay forwards each one to the matching canvas
 * call. CubicControls gives the cubic control points that trace the same curve as a quadratic
 * segment.
 */
#include "PdxGenericCanvas.h"

#include <cstddef>
#include <utility>

namespace orv::pdx {

namespace {

// Room is kept in steps of this many commands, one slot always free.
constexpr size_t kFirstCapacity = 20;

// The columns are a b c d e f: (1, 2) through {2, 0, 0, 2, 5, 5} gives (7, 9).
std::pair<double, double> Map(const TPdxMatrix& m, double x, double y) {
  return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

void Replay(TPDFGenericCanvas& canvas, const TPDFGenericShape::TCommand& command, const TPdxMatrix& m) {
  using K = TPDFGenericShape::TCommandKind;
  const auto& v = command.Values;
  // Computed for every kind. Commands without a point carry zeros, and for them the result goes
  // unused.
  const auto [x1, y1] = Map(m, v[0], v[1]);
  switch (command.Kind) {
    case K::BeginPath: canvas.BeginPath(); break;
    case K::MoveTo: canvas.MoveTo(x1, y1); break;
    case K::LineTo: canvas.LineTo(x1, y1); break;
    case K::CurveTo: {
      const auto [x2, y2] = Map(m, v[2], v[3]);
      const auto [x3, y3] = Map(m, v[4], v[5]);
      canvas.CurveTo(x1, y1, x2, y2, x3, y3);
      break;
    }
    case K::QuadCurveTo: {
      const auto [x2, y2] = Map(m, v[2], v[3]);
      canvas.QuadCurveTo(x1, y1, x2, y2);
      break;
    }
    case K::ClosePath: canvas.ClosePath(); break;
    case K::Stroke: canvas.Stroke(); break;
    case K::Fill: canvas.Fill(); break;
    case K::FillAndStroke: canvas.FillAndStroke(); break;
  }
}

}  // namespace

TPDFGenericShape::TPDFGenericShape() { commands_.reserve(kFirstCapacity); }

// The twentieth push fills capacity 20, so room grows to 40 at once.
void TPDFGenericShape::Add(TCommandKind kind, std::array<double, 6> values) {
  commands_.push_back({kind, values});
  // Doubling keeps long outlines linear in cost; a slot stays free as before.
  if (commands_.size() == commands_.capacity()) commands_.reserve(2 * commands_.capacity());
}

void TPDFGenericShape::MoveTo(double x, double y) { Add(TCommandKind::MoveTo, {x, y}); }
void TPDFGenericShape::LineTo(double x, double y) { Add(TCommandKind::LineTo, {x, y}); }
void TPDFGenericShape::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  Add(TCommandKind::CurveTo, {x1, y1, x2, y2, x3, y3});
}
void TPDFGenericShape::QuadCurveTo(double x1, double y1, double x2, double y2) {
  Add(TCommandKind::QuadCurveTo, {x1, y1, x2, y2});
}
void TPDFGenericShape::ClosePath() { Add(TCommandKind::ClosePath); }

std::array<double, 4> CubicControls(double x0, double y0, double x1, double y1, double x2, double y2) {
  // Each cubic control lies two thirds of the way from an end point toward the quadratic's
  // control: (0,0), (3,3), (6,0) gives (2,2) and (4,2).
  return {x0 + 2.0 / 3.0 * (x1 - x0), y0 + 2.0 / 3.0 * (y1 - y0), x1 + 1.0 / 3.0 * (x2 - x1),
          y1 + 1.0 / 3.0 * (y2 - y1)};
}

void DrawShape(TPDFGenericCanvas& canvas, const TPDFGenericShape& shape, const TPdxMatrix& matrix) {
  // A shape filled only through its own methods holds path commands alone, so the replay never
  // begins, strokes or fills a path; the caller does that.
  for (const auto& command : shape.Commands()) Replay(canvas, command, matrix);
}

}  // namespace orv::pdx
