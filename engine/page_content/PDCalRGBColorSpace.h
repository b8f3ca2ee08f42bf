#pragma once

#include "PDDeviceRGBColorSpace.h"

namespace orv {

// Converts as DeviceRGB (with its own gray weights); the calibration is read
// and kept, not applied.
class TovPDCalRGBColorSpace : public TovPDDeviceRGBColorSpace {
 public:
  explicit TovPDCalRGBColorSpace(TovPDBaseObject* object);
  TovPDColorSpaceKind GetKind() const override { return TovPDColorSpaceKind::CalRGB; }
  void GetGray(const TovPDColor& components, TovPDColor& gray) const override;
  std::unique_ptr<TovPDColorSpace> Copy() const override;

  const std::array<double, 3>& GetWhitePoint() const { return whitePoint_; }
  const std::array<double, 3>& GetGamma() const { return gamma_; }
  const std::array<double, 9>& GetMatrix() const { return matrix_; }

 private:
  std::array<double, 3> whitePoint_{1, 1, 1};
  std::array<double, 3> blackPoint_{0, 0, 0};
  std::array<double, 3> gamma_{1, 1, 1};
  std::array<double, 9> matrix_{};
};

}  // namespace orv
