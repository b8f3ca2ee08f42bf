/*
 * Supplies the fixed-point helpers the colour spaces share, and the factory that turns a
 * colour-space name or array into a space object. Make looks the family name up in a table of
 * factory functions. Device-style families take only the object, while composite families also
 * take the depth and document. CreateColorSpace rejects a null object or too great a depth before
 * dispatch, and labels the result with its resource name.
 */
#include "PDColorSpace.h"

#include <algorithm>
#include <cmath>

#include "CheckedMath.h"
#include "Limits.h"
#include "PDArray.h"
#include "PDCalGrayColorSpace.h"
#include "PDDictionary.h"
#include "PDCalRGBColorSpace.h"
#include "PDDeviceCMYKColorSpace.h"
#include "PDDeviceGrayColorSpace.h"
#include "PDDeviceNColorSpace.h"
#include "PDDeviceRGBColorSpace.h"
#include "PDICCBasedColorSpace.h"
#include "PDIndexedColorSpace.h"
#include "PDLabColorSpace.h"
#include "PDName.h"
#include "PDPatternColorSpace.h"
#include "PDSeparationColorSpace.h"
#include "PDValues.h"

namespace orv {

// Example: 32768 gives 0.5.
double FixedToDouble(int32_t value) { return value / 65536.0; }

// Example: 0.99999 × 65536 = 65535.34, truncated to 65535.
int32_t DoubleToFixed(double value) { return SaturateCast<int32_t>(std::trunc(value * 65536.0)); }

double Clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

// Clamps to 0..65536, that is 0 to 1.0; the int64 parameter lets callers subtract from kFixedOne
// without overflow.
int32_t ClampFixed(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, 0, kFixedOne)); }

int32_t RoundFixed(double value) { return SaturateCast<int32_t>(std::nearbyint(value)); }

void RGBToCMYK(const TovPDColor& rgb, TovPDColor& cmyk) {
  // Example: RGB (0.25, 0.5, 0.5) = (16384, 32768, 32768) gives C, M, Y of (49152, 32768, 32768);
  // K is their least, 32768, leaving CMYK (16384, 0, 0, 32768).
  int32_t c = ClampFixed(int64_t{kFixedOne} - rgb[0]);
  int32_t m = ClampFixed(int64_t{kFixedOne} - rgb[1]);
  int32_t y = ClampFixed(int64_t{kFixedOne} - rgb[2]);
  int32_t k = std::min({c, m, y});
  cmyk[0] = c - k;
  cmyk[1] = m - k;
  cmyk[2] = y - k;
  cmyk[3] = k;
}

int32_t WeightedGray(const TovPDColor& rgb, double red, double green, double blue) {
  // The 0.5 is added before rounding to nearest, and the result is clamped to 0..65536.
  return ClampFixed(RoundFixed(red * rgb[0] + green * rgb[1] + blue * rgb[2] + 0.5));
}

void ReadCalibration(const TovPDDictionary* dictionary, std::string_view key, std::span<const double> defaults,
                     std::span<double> out) {
  // A null dictionary leaves out unchanged, not even the defaults are written.
  if (!dictionary) return;
  const TovPDBaseObject* value = dictionary->GetValue(key);
  if (!value) {
    std::copy(defaults.begin(), defaults.end(), out.begin());
    return;
  }
  auto numbers = NumbersOf(value, out.size());
  if (numbers) {
    std::copy(numbers->begin(), numbers->end(), out.begin());
  } else {
    std::fill(out.begin(), out.end(), 0.0);
  }
}

namespace {

using TFactory = std::unique_ptr<TovPDColorSpace> (*)(TovPDBaseObject*, int32_t, TovPDDocument*);

template <typename T>
std::unique_ptr<TovPDColorSpace> MakeDevice(TovPDBaseObject* object, int32_t, TovPDDocument*) {
  return std::make_unique<T>(object);
}

template <typename T>
std::unique_ptr<TovPDColorSpace> MakeComposite(TovPDBaseObject* object, int32_t depth, TovPDDocument* document) {
  return std::make_unique<T>(object, depth, document);
}

struct TFamily {
  const char* name;
  TFactory make;
};

// In the order the first array item is compared.
constexpr TFamily kFamilies[] = {
    {"DeviceGray", MakeDevice<TovPDDeviceGrayColorSpace>},
    {"G", MakeDevice<TovPDDeviceGrayColorSpace>},
    {"DeviceRGB", MakeDevice<TovPDDeviceRGBColorSpace>},
    {"RGB", MakeDevice<TovPDDeviceRGBColorSpace>},
    {"DeviceCMYK", MakeDevice<TovPDDeviceCMYKColorSpace>},
    {"CMYK", MakeDevice<TovPDDeviceCMYKColorSpace>},
    {"CalRGB", MakeDevice<TovPDCalRGBColorSpace>},
    {"CalGray", MakeDevice<TovPDCalGrayColorSpace>},
    {"Lab", MakeDevice<TovPDLabColorSpace>},
    {"ICCBased", MakeComposite<TovPDICCBasedColorSpace>},
    {"Indexed", MakeComposite<TovPDIndexedColorSpace>},
    {"I", MakeComposite<TovPDIndexedColorSpace>},
    {"Separation", MakeComposite<TovPDSeparationColorSpace>},
    {"DeviceN", MakeComposite<TovPDDeviceNColorSpace>},
    {"Pattern", MakeComposite<TovPDPatternColorSpace>},
};

// The six device names are the only ones that stand alone.
constexpr int kDeviceFamilies = 6;

std::unique_ptr<TovPDColorSpace> Make(TovPDBaseObject* object, int32_t depth, TovPDDocument* document) {
  // A bare name matches only the first kDeviceFamilies entries, so /CalRGB alone gives nullptr
  // while [/CalRGB <<...>>] matches.
  if (object->IsName()) {
    for (int i = 0; i < kDeviceFamilies; ++i) {
      if (object->NameEquals(kFamilies[i].name)) return kFamilies[i].make(object, depth, document);
    }
    return nullptr;
  }
  if (!object->IsArray()) return nullptr;
  TovPDBaseObject* family = static_cast<TovPDArray*>(object)->GetItem(0);
  if (!family || !family->IsName()) return nullptr;
  // An array's first item is compared against the whole table in order, and the first match builds
  // the space.
  for (const auto& entry : kFamilies) {
    if (family->NameEquals(entry.name)) return entry.make(object, depth, document);
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<TovPDColorSpace> TovPDColorSpace::CreateColorSpace(TovPDBaseObject* object,
                                                                   std::string_view resourceName, int32_t depth,
                                                                   TovPDDocument* document) {
  // An Indexed or Separation space that names itself as its base would recurse without end.
  if (!object || depth > limits::kMaxReferenceDepth) return nullptr;
  // The resource name is set only on a space that was built.
  auto space = Make(object, depth, document);
  if (space) space->SetResourceName(resourceName);
  return space;
}

// Leaves the components as they were.
void TovPDColorSpace::GetDefaultColor(TovPDColor&) const {}

void TovPDColorSpace::GetDefaultRanges(TovPDRanges& minimums, TovPDRanges& extents, int32_t) const {
  // Each component gets the range 0 to 1, up to 32 components; maximumSample is not used here.
  for (int32_t i = 0; i < GetComponentCount() && i < kMaxColorComponents; ++i) {
    minimums[i] = 0.0;
    extents[i] = 1.0;
  }
}

TovPDBaseObject* TovPDColorSpace::ArrayItem(int32_t index) const {
  // A space built from a bare name has no items, so this gives nullptr.
  if (!object_ || !object_->IsArray()) return nullptr;
  return static_cast<TovPDArray*>(object_)->GetItem(index);
}

int32_t TovPDColorSpace::ArrayCount() const {
  if (!object_ || !object_->IsArray()) return 0;
  return static_cast<TovPDArray*>(object_)->GetCount();
}

}  // namespace orv
