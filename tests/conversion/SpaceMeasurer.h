#pragma once

#include "TextMeasure.h"

namespace orvtest {

// A stand-in for the installed font whose letters measure half an em, as
// PageScript's do, and whose space takes its own share of the em: what
// differs between machines' stand-ins, for tests whose answers must not.
class SpaceMeasurer : public orv::TTextMeasurer {
 public:
  explicit SpaceMeasurer(double spaceRatio) : space_(spaceRatio) {}
  orv::TTextSize TextExtent(std::string_view text, const orv::TFont& font) override;

 private:
  orv::TFixedWidthMeasurer letters_{0.5};
  orv::TFixedWidthMeasurer space_;
};

}  // namespace orvtest
