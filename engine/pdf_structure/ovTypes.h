#pragma once

#include "Exception.h"

namespace orv {

// Root of every failure the PDF reader raises; catch it to catch them all.
// Nothing raises it directly.
class EPDFProcessor : public TException {
 public:
  using TException::TException;
};

}  // namespace orv
