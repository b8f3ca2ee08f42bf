#pragma once

#include <cairo.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orv::pdx {

// One owner for each cairo object.
struct TCairoContextFree {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct TCairoSurfaceFree {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct TCairoPathFree {
  void operator()(cairo_path_t* path) const { cairo_path_destroy(path); }
};
using TCairoContext = std::unique_ptr<cairo_t, TCairoContextFree>;
using TCairoSurface = std::unique_ptr<cairo_surface_t, TCairoSurfaceFree>;
using TCairoPath = std::unique_ptr<cairo_path_t, TCairoPathFree>;

// cairo's error state is sticky, so a dash it would refuse (a negative or
// non-finite length, all lengths zero) must never reach it.
bool CairoAcceptsDash(std::span<const float> dashes);
// A dash array in pen widths as cairo's lengths for a pen of the width.
// cairo draws a dash of length zero only first in the array, so each one,
// a dot under round caps, is given a sliver of the gap after it.
std::vector<double> CairoDashLengths(std::span<const float> dashes, double width);

// The cairo entry points the canvas calls. cairo is linked with the program,
// so a binding "loads" from any named path; the Windows surface calls have no
// counterpart here, the caller hands in a context instead.
class TCairoDLL {
 public:
  // False for an empty path; otherwise every entry point is bound.
  bool Load(const std::wstring& path);
  bool Loaded() const { return loaded_; }

  decltype(&cairo_reference) reference = nullptr;
  decltype(&cairo_set_source_rgba) set_source_rgba = nullptr;
  decltype(&cairo_paint) paint = nullptr;
  decltype(&cairo_move_to) move_to = nullptr;
  decltype(&cairo_line_to) line_to = nullptr;
  decltype(&cairo_fill) fill = nullptr;
  decltype(&cairo_fill_preserve) fill_preserve = nullptr;
  decltype(&cairo_set_fill_rule) set_fill_rule = nullptr;
  decltype(&cairo_stroke) stroke = nullptr;
  decltype(&cairo_curve_to) curve_to = nullptr;
  decltype(&cairo_set_line_width) set_line_width = nullptr;
  decltype(&cairo_set_line_cap) set_line_cap = nullptr;
  decltype(&cairo_set_line_join) set_line_join = nullptr;
  decltype(&cairo_set_dash) set_dash = nullptr;
  decltype(&cairo_set_miter_limit) set_miter_limit = nullptr;
  decltype(&cairo_set_operator) set_operator = nullptr;

 private:
  bool loaded_ = false;
};

}  // namespace orv::pdx
