/*
 * Converts DeviceRGB values: gray is a weighted sum with 0.3, 0.59 and 0.11 for red, green and
 * blue, RGB is each component clamped, and CMYK comes from the shared RGBToCMYK helper.
 */
#include "PDDeviceRGBColorSpace.h"

namespace orv {

void TovPDDeviceRGBColorSpace::GetDefaultColor(TovPDColor& components) const {
  // The default is black.
  components[0] = components[1] = components[2] = 0;
}

void TovPDDeviceRGBColorSpace::GetGray(const TovPDColor& components, TovPDColor& gray) const {
  gray[0] = WeightedGray(components, 0.3, 0.59, 0.11);
}

void TovPDDeviceRGBColorSpace::GetRGB(const TovPDColor& components, TovPDColor& rgb) const {
  for (int i = 0; i < 3; ++i) rgb[i] = ClampFixed(components[i]);
}

void TovPDDeviceRGBColorSpace::GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const {
  RGBToCMYK(components, cmyk);
}

std::unique_ptr<TovPDColorSpace> TovPDDeviceRGBColorSpace::Copy() const {
  return std::make_unique<TovPDDeviceRGBColorSpace>(object_);
}

}  // namespace orv
