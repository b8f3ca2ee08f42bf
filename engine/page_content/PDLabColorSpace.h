#pragma once

#include "PDColorSpace.h"

namespace orv {

// CIE L*a*b* converted to sRGB through XYZ, with the white point normalised.
class TovPDLabColorSpace : public TovPDColorSpace {
 public:
  explicit TovPDLabColorSpace(TovPDBaseObject* object);
  void GetDefaultColor(TovPDColor& components) const override;
  int32_t GetComponentCount() const override { return 3; }
  TovPDColorSpaceKind GetKind() const override { return TovPDColorSpaceKind::Lab; }
  void GetDefaultRanges(TovPDRanges& minimums, TovPDRanges& extents, int32_t maximumSample) const override;
  void GetGray(const TovPDColor& components, TovPDColor& gray) const override;
  void GetRGB(const TovPDColor& components, TovPDColor& rgb) const override;
  void GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const override;
  std::unique_ptr<TovPDColorSpace> Copy() const override;

 private:
  std::array<double, 3> whitePoint_{1, 1, 1};
  std::array<double, 3> blackPoint_{0, 0, 0};
  // The a* minimum and maximum come first, then the b* minimum and maximum; each axis runs from
  // -100 to 100 by default.
  std::array<double, 4> range_{-100, 100, -100, 100};
  std::array<double, 3> whiteFactor_{};
};

}  // namespace orv
