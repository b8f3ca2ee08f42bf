#pragma once

#include <cstdint>
#include <memory>

#include "PDBaseObject.h"

namespace orv {

class TovPDBoolean : public TovPDBaseObject {
 public:
  explicit TovPDBoolean(bool value) : TovPDBoolean(value, -1, -1) {}
  TovPDBoolean(bool value, int32_t objectNumber, int32_t generationNumber)
      : TovPDBaseObject(objectNumber, generationNumber), value_(value) {}

  bool IsBoolean() const override { return true; }
  std::unique_ptr<TovPDBaseObject> Clone() const override;
  // Copies the value only; the numbers stay.
  void Assign(const TovPDBaseObject& source) override;
  // A missing output stream raises PDBaseExceptions::ExInvalidStream.
  int32_t WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) override;

  bool GetValue() const { return value_; }

 private:
  bool value_;
};

}  // namespace orv
