/*
 * Builds an ICCBased colour space from its array. The profile stream's dictionary supplies the
 * component count N, an alternate device space and optional per-component ranges. The profile data
 * itself is never parsed: conversions and default ranges go to the alternate, and they do nothing
 * when no alternate was found.
 */
#include "PDICCBasedColorSpace.h"

#include <algorithm>

#include "PDDeviceCMYKColorSpace.h"
#include "PDDeviceGrayColorSpace.h"
#include "PDDeviceRGBColorSpace.h"
#include "PDStream.h"
#include "PDValues.h"

namespace orv {

namespace {

// Only the three device-space names give an alternate. Any other name, an array or a missing entry
// gives nullptr, so Read falls back to choosing by N.
std::unique_ptr<TovPDColorSpace> DeviceSpaceNamed(const TovPDBaseObject* name) {
  if (!name || !name->IsName()) return nullptr;
  if (name->NameEquals("DeviceRGB")) return std::make_unique<TovPDDeviceRGBColorSpace>();
  if (name->NameEquals("DeviceGray")) return std::make_unique<TovPDDeviceGrayColorSpace>();
  if (name->NameEquals("DeviceCMYK")) return std::make_unique<TovPDDeviceCMYKColorSpace>();
  return nullptr;
}

// Picks the alternate by component count: 1 gives gray, 3 gives RGB and 4 gives CMYK. Any other
// count gives no alternate.
std::unique_ptr<TovPDColorSpace> DeviceSpaceFor(int32_t n) {
  switch (n) {
    case 1:
      return std::make_unique<TovPDDeviceGrayColorSpace>();
    case 3:
      return std::make_unique<TovPDDeviceRGBColorSpace>();
    case 4:
      return std::make_unique<TovPDDeviceCMYKColorSpace>();
    default:
      return nullptr;
  }
}

}  // namespace

TovPDICCBasedColorSpace::TovPDICCBasedColorSpace(TovPDBaseObject* object, int32_t, TovPDDocument* document)
    : TovPDColorSpace(object, document) {
  Read();
}

void TovPDICCBasedColorSpace::Read() {
  TovPDBaseObject* item = ArrayItem(1);
  if (!item || !item->IsStream()) return;
  profile_ = static_cast<TovPDStream*>(item);
  const TovPDDictionary* dictionary = profile_->GetDictionary();
  if (!dictionary) return;
  if (const TovPDBaseObject* value = dictionary->GetValue("N")) {
    auto n = NumberOf(value);
    if (!n) return;
    // N is clamped, then truncated. For example, 3.7 becomes 3 and a negative N becomes 0. A
    // non-numeric N stops reading with n_ still 0.
    n_ = static_cast<int32_t>(std::clamp(*n, 0.0, static_cast<double>(kMaxColorComponents)));
  }
  alternate_ = DeviceSpaceNamed(dictionary->GetValue("Alternate"));
  if (!alternate_) alternate_ = DeviceSpaceFor(n_);
  // Without an alternate the ranges are never read, so every component keeps its 0..1 default.
  if (!alternate_) return;
  ReadRange(*dictionary);
}

void TovPDICCBasedColorSpace::ReadRange(const TovPDDictionary& dictionary) {
  auto range = NumbersOf(dictionary.GetValue("Range"), 2 * static_cast<size_t>(n_));
  if (!range) return;
  // Range is requested as 2N numbers. When none come back, the defaults stay. Only the first four
  // components store their bounds.
  for (int32_t i = 0; i < n_ && i < 4; ++i) {
    minimum_[i] = (*range)[2 * i];
    maximum_[i] = (*range)[2 * i + 1];
  }
}

void TovPDICCBasedColorSpace::GetDefaultColor(TovPDColor& components) const {
  for (int32_t i = 0; i < n_; ++i) {
    double minimum = i < 4 ? minimum_[i] : 0.0;
    double maximum = i < 4 ? maximum_[i] : 1.0;
    // The default is 0 moved into the component's range. For example, range 0.2..1 gives 0.2, and
    // range -1..-0.5 gives -0.5, each as fixed point.
    components[i] = minimum > 0 ? DoubleToFixed(minimum) : maximum >= 0 ? 0 : DoubleToFixed(maximum);
  }
}

void TovPDICCBasedColorSpace::GetDefaultRanges(TovPDRanges& minimums, TovPDRanges& extents, int32_t maximumSample) const {
  if (alternate_) alternate_->GetDefaultRanges(minimums, extents, maximumSample);
}

void TovPDICCBasedColorSpace::GetGray(const TovPDColor& components, TovPDColor& gray) const {
  if (alternate_) alternate_->GetGray(components, gray);
}

void TovPDICCBasedColorSpace::GetRGB(const TovPDColor& components, TovPDColor& rgb) const {
  if (alternate_) alternate_->GetRGB(components, rgb);
}

void TovPDICCBasedColorSpace::GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const {
  if (alternate_) alternate_->GetCMYK(components, cmyk);
}

// The copy re-reads the same array, so it builds its own alternate rather than sharing this one.
std::unique_ptr<TovPDColorSpace> TovPDICCBasedColorSpace::Copy() const {
  return std::make_unique<TovPDICCBasedColorSpace>(object_, 0, document_);
}

}  // namespace orv
