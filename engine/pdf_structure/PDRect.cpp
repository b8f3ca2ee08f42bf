/*
 * Holds a rectangle's four sides, either free-standing or read from a PDF array of numbers. Each
 * setter stores the side, marks the rectangle changed and writes the value back into the array
 * item at the same index (left 0, bottom 1, right 2, top 3).
 */
#include "PDRect.h"

#include "PDArray.h"
#include "PDInteger.h"
#include "PDReal.h"
#include "CheckedMath.h"
#include "Rounding.h"

namespace orv {

namespace {

// A missing item, or one that is neither integer nor real, reads as 0; an array of two numbers
// gives 0 for right and top.
double NumberAt(const TovPDArray& array, int index) {
  const TovPDBaseObject* item = array.GetItem(index);
  if (item && item->IsInteger()) return static_cast<const TovPDInteger*>(item)->GetValue();
  if (item && item->IsReal()) return static_cast<double>(static_cast<const TovPDReal*>(item)->GetValue());
  return 0;
}

}  // namespace

TovPDRect::TovPDRect() : TovPDRect(-1.0, -1.0, -1.0, -1.0) {}

TovPDRect::TovPDRect(double left, double bottom, double right, double top)
    : left_(left), bottom_(bottom), right_(right), top_(top) {}

// array must not be null: it is dereferenced for each side.
TovPDRect::TovPDRect(TovPDArray* array)
    : array_(array),
      left_(NumberAt(*array, 0)),
      bottom_(NumberAt(*array, 1)),
      right_(NumberAt(*array, 2)),
      top_(NumberAt(*array, 3)) {}

void TovPDRect::SetLeft(double value) { Store(left_, 0, value); }
void TovPDRect::SetBottom(double value) { Store(bottom_, 1, value); }
void TovPDRect::SetRight(double value) { Store(right_, 2, value); }
void TovPDRect::SetTop(double value) { Store(top_, 3, value); }

void TovPDRect::SetRect(double left, double bottom, double right, double top) {
  SetLeft(left);
  SetBottom(bottom);
  SetRight(right);
  SetTop(top);
}

// Going through the setters means the source's values also reach this rectangle's own array.
void TovPDRect::Assign(const TovPDRect& source) {
  SetRect(source.left_, source.bottom_, source.right_, source.top_);
}

void TovPDRect::Store(double& field, int index, double value) {
  field = value;
  changed_ = true;
  TovPDBaseObject* item = array_ ? array_->GetItem(index) : nullptr;
  if (!item) return;
  // A real item takes the value as it is; an integer item takes it rounded half to even and
  // saturated to int32, so 2.5 stores 2 and 3.5 stores 4; other items are left alone.
  if (item->IsReal()) static_cast<TovPDReal*>(item)->SetValue(value);
  else if (item->IsInteger()) static_cast<TovPDInteger*>(item)->SetValue(SaturateCast<int32_t>(RoundHalfEven(value)));
}

}  // namespace orv
