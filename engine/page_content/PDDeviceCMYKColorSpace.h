/*
 * Declares the DeviceCMYK colour space: four components and kind DeviceCMYK, with an optional
 * backing object passed to the base and conversions defined in its source file.
 */
#pragma once

#include "PDColorSpace.h"

namespace orv {

class TovPDDeviceCMYKColorSpace : public TovPDColorSpace {
 public:
  explicit TovPDDeviceCMYKColorSpace(TovPDBaseObject* object = nullptr) : TovPDColorSpace(object) {}
  void GetDefaultColor(TovPDColor& components) const override;
  int32_t GetComponentCount() const override { return 4; }
  TovPDColorSpaceKind GetKind() const override { return TovPDColorSpaceKind::DeviceCMYK; }
  void GetGray(const TovPDColor& components, TovPDColor& gray) const override;
  void GetRGB(const TovPDColor& components, TovPDColor& rgb) const override;
  void GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const override;
  std::unique_ptr<TovPDColorSpace> Copy() const override;
};

}  // namespace orv
