#pragma once

#include <memory>

#include "PDBaseObject.h"

namespace orv {

// Malformed input, as a token or object; not an exception. Consumers test IsError.
class TovPDError : public TovPDBaseObject {
 public:
  TovPDError() : TovPDBaseObject(0, 0) {}

  bool IsError() const override { return true; }
  std::unique_ptr<TovPDBaseObject> Clone() const override;
};

}  // namespace orv
