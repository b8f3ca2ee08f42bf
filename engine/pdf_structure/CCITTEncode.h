#pragma once

#include "EncodeIntf.h"

namespace orv {

class TovStream;

// The fax filter decodes only: encoding writes nothing.
class TovCCITTEncode : public TovEncode {
 public:
  explicit TovCCITTEncode(TovStream* /*source*/) {}
};

}  // namespace orv
