/*
 * Declares the DeviceGray colour space: one component, kind DeviceGray, with an optional backing
 * object passed to the base.
 */
#pragma once

#include "PDColorSpace.h"

namespace orv {

class TovPDDeviceGrayColorSpace : public TovPDColorSpace {
 public:
  explicit TovPDDeviceGrayColorSpace(TovPDBaseObject* object = nullptr) : TovPDColorSpace(object) {}
  // Zero is black: GetRGB turns it into 0,0,0 and GetCMYK into full K.
  void GetDefaultColor(TovPDColor& components) const override { components[0] = 0; }
  int32_t GetComponentCount() const override { return 1; }
  TovPDColorSpaceKind GetKind() const override { return TovPDColorSpaceKind::DeviceGray; }
  void GetGray(const TovPDColor& components, TovPDColor& gray) const override;
  void GetRGB(const TovPDColor& components, TovPDColor& rgb) const override;
  void GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const override;
  std::unique_ptr<TovPDColorSpace> Copy() const override;
};

}  // namespace orv
