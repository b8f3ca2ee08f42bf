#pragma once

#include <string>
#include <string_view>

#include "PDElement.h"

namespace orv {

class TovPDDictionary;

// One /ExtGState parameter dictionary; only the two opacities are read.
class TovPDGState : public TovPDElement {
 public:
  TovPDGState(TovPDDocument* document, std::string_view resourceName, TovPDDictionary* dictionary,
              TovPDElement* owner);

  // /CA and /ca, or -1 when absent or not a number.
  double GetStrokeAlpha();
  double GetFillAlpha();
  const std::string& GetResourceName() const { return resourceName_; }

 private:
  double ReadAlpha(std::string_view key, double& cache);

  std::string resourceName_;
  double strokeAlpha_ = -1;
  double fillAlpha_ = -1;
};

}  // namespace orv
