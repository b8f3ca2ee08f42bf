#pragma once

#include "ovObject.h"

namespace orv {

class TovPDArray;

// A rectangle as a PDF array gives it: left, bottom, right, top from
// elements 0..3, not reordered. Bound to its array (borrowed), the setters
// write through into it.
class TovPDRect : public TovObject {
 public:
  // All four values -1, unbound.
  TovPDRect();
  TovPDRect(double left, double bottom, double right, double top);
  // Bound to array; a missing or non-numeric element reads as 0.
  explicit TovPDRect(TovPDArray* array);

  double GetLeft() const { return left_; }
  double GetBottom() const { return bottom_; }
  double GetRight() const { return right_; }
  double GetTop() const { return top_; }
  bool GetChanged() const { return changed_; }
  TovPDArray* GetArray() const { return array_; }

  void SetLeft(double value);
  void SetBottom(double value);
  void SetRight(double value);
  void SetTop(double value);
  void SetRect(double left, double bottom, double right, double top);
  // Copies source's values through the setters.
  void Assign(const TovPDRect& source);
  // An unbound copy of the values.
  TovPDRect Unbound() const { return TovPDRect(left_, bottom_, right_, top_); }

 private:
  void Store(double& field, int index, double value);

  TovPDArray* array_ = nullptr;
  double left_;
  double bottom_;
  double right_;
  double top_;
  bool changed_ = false;
};

}  // namespace orv
