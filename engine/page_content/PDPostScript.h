#pragma once

#include "PDXObject.h"

namespace orv {

// A PostScript XObject: accepted and never drawn.
class TovPDPostScript : public TovPDXObject {
 public:
  TovPDPostScript() : TovPDXObject(nullptr, nullptr, nullptr, TovPDXObjectKind::PostScript) {}
};

}  // namespace orv
