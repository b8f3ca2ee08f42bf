/*
 * A document element that writes the RTF column-break control word followed by a line end.
 */
#pragma once

#include "ovRTFElement.h"

namespace orv {

class TovRTFColumnBreak : public TovRTFElement {
 public:
  uint8_t GetElementType() const override { return 9; }
  std::string WriteTo() override { return "\\column " + std::string(kCRLF); }
};

}  // namespace orv
