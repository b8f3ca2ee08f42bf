/*
 * Declares a real-number PDF object that keeps its value as a long double, with or without object
 * and generation numbers.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "PDBaseObject.h"

namespace orv {

class TovPDReal : public TovPDBaseObject {
 public:
  // Without numbers, -1 is passed for both the object number and the generation number.
  explicit TovPDReal(long double value) : TovPDReal(value, -1, -1) {}
  TovPDReal(long double value, int32_t objectNumber, int32_t generationNumber)
      : TovPDBaseObject(objectNumber, generationNumber), value_(value) {}

  bool IsReal() const override { return true; }
  std::unique_ptr<TovPDBaseObject> Clone() const override;
  void Assign(const TovPDBaseObject& source) override;
  int32_t WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) override;

  long double GetValue() const { return value_; }
  void SetValue(long double value) { value_ = value; }

 private:
  long double value_;
};

}  // namespace orv
