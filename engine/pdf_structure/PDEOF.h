#pragma once

#include <memory>

#include "PDBaseObject.h"

namespace orv {

// The end of the data, as a token.
class TovPDEOF : public TovPDBaseObject {
 public:
  TovPDEOF() : TovPDBaseObject(0, 0) {}

  bool IsEOF() const override { return true; }
  std::unique_ptr<TovPDBaseObject> Clone() const override;
};

}  // namespace orv
