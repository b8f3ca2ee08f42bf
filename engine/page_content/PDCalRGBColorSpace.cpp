/*
 * Builds a CalRGB space from its array's dictionary and supplies its own gray weights; it
 * overrides only GetGray, so RGB and CMYK conversions are inherited from DeviceRGB.
 */
#include "PDCalRGBColorSpace.h"

#include "PDDictionary.h"
#include "PDValues.h"

namespace orv {

TovPDCalRGBColorSpace::TovPDCalRGBColorSpace(TovPDBaseObject* object) : TovPDDeviceRGBColorSpace(object) {
  TovPDBaseObject* item = ArrayItem(1);
  if (!item || !item->IsDictionary()) return;
  const auto* dictionary = static_cast<const TovPDDictionary*>(item);
  static constexpr double kOnes[] = {1, 1, 1};
  static constexpr double kZeros[] = {0, 0, 0};
  ReadCalibration(dictionary, "WhitePoint", kOnes, whitePoint_);
  ReadCalibration(dictionary, "BlackPoint", kZeros, blackPoint_);
  ReadCalibration(dictionary, "Gamma", kOnes, gamma_);
  // The matrix is filled only when NumbersOf yields nine numbers; otherwise it stays all zeros.
  if (auto matrix = NumbersOf(dictionary->GetValue("Matrix"), 9)) std::copy(matrix->begin(), matrix->end(), matrix_.begin());
}

void TovPDCalRGBColorSpace::GetGray(const TovPDColor& components, TovPDColor& gray) const {
  // Example: pure red, 65536, gives 0.299 × 65536 + 0.5 = 19595.76, which rounds to 19596.
  gray[0] = WeightedGray(components, 0.299, 0.587, 0.114);
}

std::unique_ptr<TovPDColorSpace> TovPDCalRGBColorSpace::Copy() const {
  return std::make_unique<TovPDCalRGBColorSpace>(object_);
}

}  // namespace orv
