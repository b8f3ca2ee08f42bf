/*
 * Builds a CalGray space from its [/CalGray dictionary] array, reading WhitePoint, BlackPoint and
 * Gamma over the member defaults.
 */
#include "PDCalGrayColorSpace.h"

#include "PDDictionary.h"
#include "PDValues.h"

namespace orv {

TovPDCalGrayColorSpace::TovPDCalGrayColorSpace(TovPDBaseObject* object) : TovPDDeviceGrayColorSpace(object) {
  TovPDBaseObject* item = ArrayItem(1);
  // Without a dictionary at item 1, the member defaults stay.
  if (!item || !item->IsDictionary()) return;
  const auto* dictionary = static_cast<const TovPDDictionary*>(item);
  static constexpr double kWhite[] = {1, 1, 1};
  static constexpr double kBlack[] = {0, 0, 0};
  ReadCalibration(dictionary, "WhitePoint", kWhite, whitePoint_);
  ReadCalibration(dictionary, "BlackPoint", kBlack, blackPoint_);
  // A Gamma that is not a number keeps 1.0.
  if (auto gamma = NumberOf(dictionary->GetValue("Gamma"))) gamma_ = *gamma;
}

std::unique_ptr<TovPDColorSpace> TovPDCalGrayColorSpace::Copy() const {
  // Rebuilt from the same object, so the copy reads the calibration again.
  return std::make_unique<TovPDCalGrayColorSpace>(object_);
}

}  // namespace orv
