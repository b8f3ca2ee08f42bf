/*
 * An integer object of the document model: a 32-bit value carrying object and generation numbers.
 * The one-argument constructor sets both numbers to -1. Assigning from a non-integer keeps the
 * value.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "PDBaseObject.h"

namespace orv {

class TovPDInteger : public TovPDBaseObject {
 public:
  explicit TovPDInteger(int32_t value) : TovPDInteger(value, -1, -1) {}
  TovPDInteger(int32_t value, int32_t objectNumber, int32_t generationNumber)
      : TovPDBaseObject(objectNumber, generationNumber), value_(value) {}

  bool IsInteger() const override { return true; }
  std::unique_ptr<TovPDBaseObject> Clone() const override;
  void Assign(const TovPDBaseObject& source) override;
  int32_t WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) override;

  int32_t GetValue() const { return value_; }
  void SetValue(int32_t value) { value_ = value; }

 private:
  // Any int32_t; it is written in decimal, with a minus sign when negative.
  int32_t value_;
};

}  // namespace orv
