#pragma once

#include <cstdint>
#include <memory>

#include "PDBaseObject.h"

namespace orv {

// A reference "N G R": the object and generation numbers name the target.
class TovPDIndirectRef : public TovPDBaseObject {
 public:
  TovPDIndirectRef(int32_t objectNumber, int32_t generationNumber)
      : TovPDBaseObject(objectNumber, generationNumber) {}

  bool IsIndirectRef() const override { return true; }
  std::unique_ptr<TovPDBaseObject> Clone() const override;
  // Writes "N 0 R" (the generation becomes 0), without a frame.
  int32_t WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) override;
};

}  // namespace orv
