/*
 * Builds matrices from PDF arrays. CreateFromArray passes the first six items, read as numbers, to
 * SetValues. It returns the identity when the object is not an array of at least six items, or
 * when any of those six is not a number.
 */
#include "PDMatrix.h"

#include "PDArray.h"
#include "PDValues.h"

namespace orv {

TovPDMatrix TovPDMatrix::CreateFromArray(const TovPDBaseObject* object) {
  TovPDMatrix matrix;
  // Items past the sixth are ignored: [1 0 0 1 5 7 9] gives a translation by (5, 7).
  if (!object || !object->IsArray() || static_cast<const TovPDArray*>(object)->GetCount() < 6) return matrix;
  const auto* array = static_cast<const TovPDArray*>(object);
  double values[6];
  for (int32_t i = 0; i < 6; ++i) {
    auto value = NumberOf(array->GetItem(i));
    // One non-numeric item gives the identity, not a partly filled matrix.
    if (!value) return TovPDMatrix();
    values[i] = *value;
  }
  matrix.SetValues(values[0], values[1], values[2], values[3], values[4], values[5]);
  return matrix;
}

void TovPDMatrix::SetValues(double a_, double b_, double c_, double d_, double e_, double f_) {
  a = a_;
  b = b_;
  c = c_;
  d = d_;
  e = e_;
  f = f_;
}

}  // namespace orv
