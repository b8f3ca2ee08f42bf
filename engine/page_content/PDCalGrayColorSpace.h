/*
 * Declares the CalGray space: DeviceGray's conversions plus a white point, black point and gamma
 * that callers can read.
 */
#pragma once

#include "PDDeviceGrayColorSpace.h"

namespace orv {

// Converts as DeviceGray; the calibration is read and kept, not applied.
class TovPDCalGrayColorSpace : public TovPDDeviceGrayColorSpace {
 public:
  explicit TovPDCalGrayColorSpace(TovPDBaseObject* object);
  TovPDColorSpaceKind GetKind() const override { return TovPDColorSpaceKind::CalGray; }
  std::unique_ptr<TovPDColorSpace> Copy() const override;

  const std::array<double, 3>& GetWhitePoint() const { return whitePoint_; }
  const std::array<double, 3>& GetBlackPoint() const { return blackPoint_; }
  double GetGamma() const { return gamma_; }

 private:
  // These defaults hold when the array has no dictionary.
  std::array<double, 3> whitePoint_{1, 1, 1};
  std::array<double, 3> blackPoint_{0, 0, 0};
  double gamma_ = 1.0;
};

}  // namespace orv
