/*
 * Converts DeviceGray values: gray and RGB copy the clamped level, and CMYK puts its complement in
 * black only.
 */
#include "PDDeviceGrayColorSpace.h"

namespace orv {

void TovPDDeviceGrayColorSpace::GetGray(const TovPDColor& components, TovPDColor& gray) const {
  gray[0] = ClampFixed(components[0]);
}

void TovPDDeviceGrayColorSpace::GetRGB(const TovPDColor& components, TovPDColor& rgb) const {
  rgb[0] = rgb[1] = rgb[2] = ClampFixed(components[0]);
}

void TovPDDeviceGrayColorSpace::GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const {
  cmyk[0] = cmyk[1] = cmyk[2] = 0;
  // Widened to 64 bits so the subtraction cannot overflow before clamping.
  cmyk[3] = ClampFixed(int64_t{kFixedOne} - components[0]);
}

std::unique_ptr<TovPDColorSpace> TovPDDeviceGrayColorSpace::Copy() const {
  return std::make_unique<TovPDDeviceGrayColorSpace>(object_);
}

}  // namespace orv
