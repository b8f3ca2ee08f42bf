#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "PDElement.h"

namespace orv {

class TovPDDictionary;
class TovPDDocument;

// Colour components in 16.16 fixed point (65536 = 1.0), up to 32 a colour.
inline constexpr int32_t kFixedOne = 65536;
inline constexpr int32_t kMaxColorComponents = 32;
using TovPDColor = std::array<int32_t, kMaxColorComponents>;
// Default decode ranges per component: minimum and extent (maximum − minimum).
using TovPDRanges = std::array<double, kMaxColorComponents>;

double FixedToDouble(int32_t value);
// Truncates toward zero; saturates where x × 65536 leaves the int32 range.
int32_t DoubleToFixed(double value);
double Clamp01(double value);
int32_t ClampFixed(int64_t value);
// Nearest integer with ties to even, saturated to int32.
int32_t RoundFixed(double value);

enum class TovPDColorSpaceKind : int32_t {
  DeviceGray = 0,
  CalGray = 1,
  DeviceRGB = 2,
  CalRGB = 3,
  DeviceCMYK = 4,
  Lab = 5,
  ICCBased = 6,
  Indexed = 7,
  Separation = 8,
  DeviceN = 9,
  Pattern = 10,
};

// A colour space (ISO 32000-1, 8.6): its parameters and its conversions to
// gray, RGB and CMYK. The space borrows the name or array it was made from;
// composite spaces own their base, alternate and tint transform. Spaces never
// change once built. Conversions on a space that could not be fully built
// leave their output as it was.
class TovPDColorSpace : public TovPDElement {
 public:
  // The space an object describes, or nullptr; the caller owns it. depth
  // counts the composite spaces this one is the base or alternate of. With a
  // document, tint transforms are built once per object of it and shared.
  static std::unique_ptr<TovPDColorSpace> CreateColorSpace(TovPDBaseObject* object, std::string_view resourceName,
                                                           int32_t depth = 0, TovPDDocument* document = nullptr);

  virtual void GetDefaultColor(TovPDColor& components) const;
  virtual int32_t GetComponentCount() const = 0;
  virtual TovPDColorSpaceKind GetKind() const = 0;
  virtual void GetDefaultRanges(TovPDRanges& minimums, TovPDRanges& extents, int32_t maximumSample) const;
  virtual void GetGray(const TovPDColor& components, TovPDColor& gray) const = 0;
  virtual void GetRGB(const TovPDColor& components, TovPDColor& rgb) const = 0;
  virtual void GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const = 0;
  // An equal space, without the resource name.
  virtual std::unique_ptr<TovPDColorSpace> Copy() const = 0;

  bool IsNamed(std::string_view text) const { return resourceName_ == text; }
  const std::string& GetResourceName() const { return resourceName_; }
  void SetResourceName(std::string_view name) { resourceName_ = name; }

 protected:
  explicit TovPDColorSpace(TovPDBaseObject* object, TovPDDocument* document = nullptr)
      : TovPDElement(object, document, nullptr) {}
  // Item index of the space's array (resolved), or nullptr.
  TovPDBaseObject* ArrayItem(int32_t index) const;
  int32_t ArrayCount() const;

 private:
  std::string resourceName_;
};

// Reads a calibration entry of a CalGray, CalRGB or Lab dictionary: an
// absent entry gives the defaults, an array of exactly out.size() numbers its
// values, anything else zeros.
void ReadCalibration(const TovPDDictionary* dictionary, std::string_view key, std::span<const double> defaults,
                     std::span<double> out);

// RGB to CMYK with full black generation, shared by the RGB-based spaces.
void RGBToCMYK(const TovPDColor& rgb, TovPDColor& cmyk);
// Weighted gray of an RGB triple with the given weights.
int32_t WeightedGray(const TovPDColor& rgb, double red, double green, double blue);

}  // namespace orv
