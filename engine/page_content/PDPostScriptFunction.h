#pragma once

#include "PDFunction.h"

namespace orv {

// Type 4 (PostScript calculator) functions are recognised but not
// evaluated: one is never ok, so the factory answers nullptr for it.
class TovPDPostScriptFunction : public TovPDFunction {
 public:
  int32_t GetKind() const override { return 4; }
};

}  // namespace orv
