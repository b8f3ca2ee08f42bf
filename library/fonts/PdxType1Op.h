#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::pdx {

// One outline operation of a glyph, produced by a charstring interpreter and
// walked into a recorded shape. Hints carry no geometry.
enum class TType1OpKind : uint8_t {
  Hsbw,             // sbx, wx
  Sbw,              // sbx, sby, wx, wy
  RMoveTo,          // dx, dy
  RLineTo,          // dx, dy
  RRCurveTo,        // three relative points
  Flex,             // seven relative moves, the first the reference point
  T2Flex,           // two relative curves and the depth
  SetCurrentPoint,  // x, y
  ClosePath,
  EndChar,
  Seac,  // asb, adx, ady: between the base's and the accent's operations
  Hint,
};

struct TType1Op {
  TType1OpKind Kind;
  std::vector<double> Args;
  // "rmoveto(10,20)", "closepath": the form tests compare.
  std::string Text() const;
};
using TType1Ops = std::vector<TType1Op>;

}  // namespace orv::pdx
