#include "PdxCairo.h"

#include <cmath>

namespace orv::pdx {

bool CairoAcceptsDash(std::span<const float> dashes) {
  double sum = 0;
  for (const float d : dashes) {
    if (!std::isfinite(d) || d < 0) return false;
    sum += d;
  }
  return sum > 0 && std::isfinite(sum);
}

bool TCairoDLL::Load(const std::wstring& path) {
  if (path.empty()) return false;
  reference = &cairo_reference;
  set_source_rgba = &cairo_set_source_rgba;
  paint = &cairo_paint;
  move_to = &cairo_move_to;
  line_to = &cairo_line_to;
  fill = &cairo_fill;
  fill_preserve = &cairo_fill_preserve;
  set_fill_rule = &cairo_set_fill_rule;
  stroke = &cairo_stroke;
  curve_to = &cairo_curve_to;
  set_line_width = &cairo_set_line_width;
  set_line_cap = &cairo_set_line_cap;
  set_line_join = &cairo_set_line_join;
  set_dash = &cairo_set_dash;
  set_miter_limit = &cairo_set_miter_limit;
  set_operator = &cairo_set_operator;
  loaded_ = true;
  return true;
}

}  // namespace orv::pdx
