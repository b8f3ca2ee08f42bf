#pragma once

#include "ovFileConverter.h"

namespace orv {

// The converter callers instantiate.
class TovPDFConverter : public TovFileConverter {
 public:
  explicit TovPDFConverter(TovComponent* owner) : TovFileConverter(owner) {}
};

}  // namespace orv
