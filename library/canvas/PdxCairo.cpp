/*
 * Checks and converts pen dash arrays before they reach cairo, whose error state cannot be
 * cleared. It also binds the cairo entry points the canvas calls to the functions linked into the
 * program.
 */
#include "PdxCairo.h"

#include <cmath>

namespace orv::pdx {

bool CairoAcceptsDash(std::span<const float> dashes) {
  double sum = 0;
  for (const float d : dashes) {
    if (!std::isfinite(d) || d < 0) return false;
    sum += d;
  }
  // An empty or all-zero array gives a sum of 0 and is refused.
  return sum > 0 && std::isfinite(sum);
}

std::vector<double> CairoDashLengths(std::span<const float> dashes, double width) {
  // Below cairo's 1/256 of a pixel: a butt-capped sliver inks nothing.
  constexpr double kSliver = 1.0 / 1024;
  // An odd count repeats, its lengths taking turns as dash and gap.
  const int turns = dashes.size() % 2 == 1 ? 2 : 1;
  // Dashes {2} at width 3 become {6, 6}; dashes {1, 2, 3} become six lengths. The count is always
  // even, so lengths[on + 1] exists.
  std::vector<double> lengths;
  for (int turn = 0; turn < turns; ++turn)
    for (const float d : dashes) lengths.push_back(d * width);
  // Even indexes are dashes and odd ones the gaps after them.
  for (size_t on = 0; on < lengths.size(); on += 2) {
    double& gap = lengths[on + 1];
    // For {0, 4} at width 2, the lengths {0, 8} become {1/1024, 8 - 1/1024}. A zero dash whose gap
    // is shorter than a sliver stays zero.
    if (lengths[on] > 0 || gap < kSliver) continue;
    lengths[on] = kSliver;
    gap -= kSliver;
  }
  return lengths;
}

bool TCairoDLL::Load(const std::wstring& path) {
  if (path.empty()) return false;
  // Each pointer is bound to the linked cairo function; the path matters only in being non-empty.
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
