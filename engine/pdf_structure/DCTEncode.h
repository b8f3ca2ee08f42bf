#pragma once

#include "EncodeIntf.h"

namespace orv {

class TovStream;

// The JPEG filter decodes only: encoding writes nothing.
class TovDCTEncode : public TovEncode {
 public:
  explicit TovDCTEncode(TovStream* /*source*/) {}
};

}  // namespace orv
