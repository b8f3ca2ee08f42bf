#pragma once

#include "EncodeIntf.h"

namespace orv {

class TovStream;

// The LZW filter decodes only: encoding writes nothing.
class TovLZWEncode : public TovEncode {
 public:
  explicit TovLZWEncode(TovStream* /*source*/) {}
};

}  // namespace orv
