/*
 * The null object, always created with object and generation number -1, reporting IsNull.
 */
#pragma once

#include <memory>

#include "PDBaseObject.h"

namespace orv {

class TovPDNull : public TovPDBaseObject {
 public:
  TovPDNull() : TovPDBaseObject(-1, -1) {}

  bool IsNull() const override { return true; }
  std::unique_ptr<TovPDBaseObject> Clone() const override;
  int32_t WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) override;
};

}  // namespace orv
