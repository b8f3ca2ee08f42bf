#include "GlyphRasterizer.h"

#include FT_OUTLINE_H

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace orv::pdx {

namespace {

// 26.6 fixed point: 1/64 pixel.
constexpr double kOneUnit = 64;
// Points farther off are no glyph's on any mask (masks are kept far
// smaller); the bound keeps FreeType's arithmetic in range.
constexpr double kFarUnits = double{1 << 24};
// Hard edges: a pixel covered at least half is inked.
constexpr uint8_t kHalfCoverage = 128;

// The shape as FreeType's outline: a contour for each figure, every point
// in 26.6 fixed point.
class TFtOutline {
 public:
  bool Take(const TPDFGenericShape& shape, double dx, double dy) {
    using K = TPDFGenericShape::TCommandKind;
    const size_t most = shape.Commands().size() * 3;  // a cubic adds three points
    points_.reserve(most);
    tags_.reserve(most);
    for (const auto& command : shape.Commands()) {
      const auto& v = command.Values;
      switch (command.Kind) {
        case K::MoveTo:
          EndContour();
          Add(v[0] + dx, v[1] + dy, FT_CURVE_TAG_ON);
          break;
        case K::LineTo: Add(v[0] + dx, v[1] + dy, FT_CURVE_TAG_ON); break;
        case K::CurveTo:
          Add(v[0] + dx, v[1] + dy, FT_CURVE_TAG_CUBIC);
          Add(v[2] + dx, v[3] + dy, FT_CURVE_TAG_CUBIC);
          Add(v[4] + dx, v[5] + dy, FT_CURVE_TAG_ON);
          break;
        case K::ClosePath: EndContour(); break;
        default: break;  // a glyph's outline holds no other kind
      }
    }
    EndContour();
    return fits_ && points_.size() <= static_cast<size_t>(std::numeric_limits<decltype(FT_Outline::n_points)>::max());
  }

  FT_Outline Outline(TGlyphRasterizer::TRule rule) {
    FT_Outline outline{};
    outline.n_points = static_cast<decltype(outline.n_points)>(points_.size());
    outline.n_contours = static_cast<decltype(outline.n_contours)>(ends_.size());
    outline.points = points_.data();
    outline.tags = tags_.data();
    outline.contours = ends_.data();
    outline.flags = rule == TGlyphRasterizer::TRule::EvenOdd ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;
    return outline;
  }

 private:
  void Add(double x, double y, char tag) {
    const double fx = x * kOneUnit, fy = y * kOneUnit;
    if (!(std::fabs(fx) < kFarUnits) || !(std::fabs(fy) < kFarUnits)) {
      fits_ = false;
      return;
    }
    points_.push_back({std::lrint(fx), std::lrint(fy)});
    tags_.push_back(tag);
  }
  // A figure of one point covers nothing and is dropped.
  void EndContour() {
    const size_t start = ends_.empty() ? 0 : static_cast<size_t>(ends_.back()) + 1;
    if (points_.size() - start < 2) {
      points_.resize(start);
      tags_.resize(start);
      return;
    }
    if (points_.size() - 1 > static_cast<size_t>(std::numeric_limits<decltype(ends_)::value_type>::max())) {
      fits_ = false;
      return;
    }
    ends_.push_back(static_cast<decltype(ends_)::value_type>(points_.size() - 1));
  }

  std::vector<FT_Vector> points_;
  std::vector<char> tags_;
  std::vector<std::remove_pointer_t<decltype(FT_Outline::contours)>> ends_;
  bool fits_ = true;
};

}  // namespace

// The mask's rows run down as device space does: a bitmap flowing upwards
// (negative pitch) has its first row at y = 0 of the outline.
bool TGlyphRasterizer::Fill(const TPDFGenericShape& shape, double dx, double dy, TRule rule, TEdges edges,
                            cairo_surface_t* mask) {
  TFtOutline points;
  if (!points.Take(shape, dx, dy)) return false;
  if (!library_) library_ = OpenFreeTypeLibrary();
  if (!library_) return false;
  cairo_surface_flush(mask);
  FT_Bitmap bitmap{};
  bitmap.rows = static_cast<unsigned>(cairo_image_surface_get_height(mask));
  bitmap.width = static_cast<unsigned>(cairo_image_surface_get_width(mask));
  bitmap.pitch = -cairo_image_surface_get_stride(mask);
  bitmap.buffer = cairo_image_surface_get_data(mask);
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  FT_Outline outline = points.Outline(rule);
  if (FT_Outline_Get_Bitmap(library_.get(), &outline, &bitmap) != 0) return false;
  // FreeType's own hard-edged rasterizer knows no even-odd rule: the
  // coverage is cut at half instead.
  if (edges == TEdges::Hard) {
    const int64_t stride = cairo_image_surface_get_stride(mask);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      uint8_t* p = bitmap.buffer + row * stride;
      for (unsigned i = 0; i < bitmap.width; ++i) p[i] = p[i] >= kHalfCoverage ? 0xFF : 0;
    }
  }
  cairo_surface_mark_dirty(mask);
  return true;
}

}  // namespace orv::pdx
