#pragma once

#include "ovObject.h"

namespace orv {

class TovPDBaseObject;

// A PDF matrix [a b c d e f]; points are row vectors:
// x' = a·x + c·y + e, y' = b·x + d·y + f.
class TovPDMatrix : public TovObject {
 public:
  TovPDMatrix() = default;
  TovPDMatrix(double a, double b, double c, double d, double e, double f) { SetValues(a, b, c, d, e, f); }
  // The first six numbers of an array, or the identity for anything else.
  static TovPDMatrix CreateFromArray(const TovPDBaseObject* object);

  void SetValues(double a, double b, double c, double d, double e, double f);
  TovPDMatrix Clone() const { return *this; }

  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

}  // namespace orv
