/*
 * Declares the DeviceRGB colour space: three components and kind DeviceRGB, optionally tied to the
 * object it was read from.
 */
#pragma once

#include "PDColorSpace.h"

namespace orv {

class TovPDDeviceRGBColorSpace : public TovPDColorSpace {
 public:
  explicit TovPDDeviceRGBColorSpace(TovPDBaseObject* object = nullptr) : TovPDColorSpace(object) {}
  void GetDefaultColor(TovPDColor& components) const override;
  int32_t GetComponentCount() const override { return 3; }
  TovPDColorSpaceKind GetKind() const override { return TovPDColorSpaceKind::DeviceRGB; }
  void GetGray(const TovPDColor& components, TovPDColor& gray) const override;
  void GetRGB(const TovPDColor& components, TovPDColor& rgb) const override;
  void GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const override;
  std::unique_ptr<TovPDColorSpace> Copy() const override;
};

}  // namespace orv
