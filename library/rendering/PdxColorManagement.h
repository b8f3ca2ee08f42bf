#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "PdxFunctions.h"
#include "PdxImageDecoder.h"
#include "PdxStructure.h"

// Colour conversion for the renderer and the image decoder. Colour values
// are 0..1; a packed colour holds red in the low byte, then green, then blue.
namespace orv::pdx {

using TPDFPackedColor = uint32_t;
using TPDFDeviceNColor = std::vector<double>;

// Each channel clipped to 0..1 (NaN as 0), scaled to a byte with halves to even.
TPDFPackedColor PackRGB(double r, double g, double b);
// A number of a PostScript colour text: at most three decimals and a blank.
std::string FormatColorValue(double value);

class TPDFColorManager {
 public:
  virtual ~TPDFColorManager() = default;
  virtual void CMYKToRGB(double c, double m, double y, double k, double& r, double& g, double& b) = 0;
  virtual TPDFPackedColor RGBToColor(double r, double g, double b) = 0;
  virtual void LabToRGB(double l, double aStar, double bStar, double& r, double& g, double& b) = 0;
};

class TPDFSimpleColorManager : public TPDFColorManager {
 public:
  static constexpr std::array<double, 3> kDefaultWhitePoint = {0.9505, 1.0, 1.089};

  void CMYKToRGB(double c, double m, double y, double k, double& r, double& g, double& b) override;
  TPDFPackedColor RGBToColor(double r, double g, double b) override { return PackRGB(r, g, b); }
  void LabToRGB(double l, double aStar, double bStar, double& r, double& g, double& b) override;

  // Takes X > 0, Y = 1, Z > 0; anything else restores the default and answers false.
  bool SetWhitePoint(double x, double y, double z);
  void SetLabRange(double aMin, double aMax, double bMin, double bMax);
  void LabToXYZ(double l, double aStar, double bStar, double& x, double& y, double& z) const;
  void XYZToRGB(double x, double y, double z, double& r, double& g, double& b) const;

  std::array<double, 3> WhitePoint = kDefaultWhitePoint;
  std::array<double, 4> LabRange = {-128, 127, -128, 127};  // a* min, max, b* min, max
  bool PolynomialCMYK = true;
};

class TPDFLabColorSpace {
 public:
  void LoadFromObject(TPDFArray* array);
  // Converts with the manager's default white point and this space's ranges.
  TPDFPackedColor LabToColor(double l, double aStar, double bStar, TPDFColorManager& manager) const;
  // a* or b* of a sample of an image; a maximum of 0 gives the minimum.
  double DecodeA(double sample, double maxSample) const;
  double DecodeB(double sample, double maxSample) const;

  std::array<double, 3> WhitePoint = {0, 0, 0};
  std::array<double, 4> Range = {-100, 100, -100, 100};
  TPDFLookupObject OnLookupObject;
};

// Colour and PostScript text of one cached tint or value set.
struct TPDFTintColor {
  TPDFPackedColor Color = 0;
  std::string Text = "0.5 setgray";
};

// What Separation and DeviceN spaces share: the alternate space, the tint
// transform and a bounded cache of converted values. Converting may raise
// EDecodeError from the tint transform.
class TPDFTintedColorSpace {
 public:
  explicit TPDFTintedColorSpace(TPDFColorManager* manager) : manager_(manager) {}
  virtual ~TPDFTintedColorSpace() = default;
  TPDFTintedColorSpace(const TPDFTintedColorSpace&) = delete;
  TPDFTintedColorSpace& operator=(const TPDFTintedColorSpace&) = delete;

  TPDFObject* ResolveObject(TPDFObject* object) const;
  size_t CacheSize() const { return cache_.size(); }

  std::string AlternateName;
  std::unique_ptr<TPDFLabColorSpace> LabSpace;  // for a Lab alternate
  std::unique_ptr<TPDFFunction> TintTransform;  // may be absent
  std::string ResourceName;
  TPDFPackedColor CurrentColor = 0;
  std::string CurrentColorText;
  TPDFLookupObject OnLookupObject;

 protected:
  // Items 2 (the alternate) and 3 (the tint transform) of the space's array.
  void LoadAlternate(TPDFArray& array);
  // Current colour from the cache; false when the key is not there.
  bool UseCached(const std::string& key);
  // Makes the colour current and keeps it, starting the cache afresh when full.
  void Keep(const std::string& key, TPDFTintColor color);
  // The three-output cases, over an RGB or a Lab alternate; the text only when asked for.
  bool ConvertThreeOutputs(const TPdxDoubleArray& outputs, TPDFTintColor& color, bool withText);
  // The one-output case, over a grey alternate, device or calibrated.
  bool ConvertGrayOutput(const TPdxDoubleArray& outputs, TPDFTintColor& color, bool withText);
  // The tint transform's outputs; device values get clipped to 0..1 by the caller.
  TPdxDoubleArray Transform(TPdxDoubleArray inputs);
  bool AlternateIs(std::initializer_list<std::string_view> names) const;

  TPDFColorManager* manager_;  // not owned

 private:
  std::string AlternateOf(TPDFObject* item);
  std::unordered_map<std::string, TPDFTintColor> cache_;
};

class TPDFSeparationColorSpace : public TPDFTintedColorSpace {
 public:
  using TPDFTintedColorSpace::TPDFTintedColorSpace;
  void LoadFromObject(TPDFArray* array, std::string_view resourceName);
  void SetTint(double tint);
  // The colour alone, neither cached nor made current: a picture's samples
  // need no colour text.
  TPDFPackedColor ColorOf(double tint) { return Convert(tint, false).Color; }

  std::string ColorantName;

 private:
  TPDFTintColor Convert(double tint, bool withText);
};

class TPDFDeviceNColorSpace : public TPDFTintedColorSpace {
 public:
  using TPDFTintedColorSpace::TPDFTintedColorSpace;
  void LoadFromObject(TPDFArray* array, std::string_view resourceName);
  void SetComponents(const TPDFDeviceNColor& values);
  // The colour alone, neither cached nor made current.
  TPDFPackedColor ColorOf(const TPDFDeviceNColor& values) { return Convert(values, nullptr).Color; }

  std::string ColorantNames;  // "[Cyan,Spot1]"
  int32_t ColorantCount = 0;

 private:
  // The text, made only with a key (the values' text), ends with it.
  TPDFTintColor Convert(const TPDFDeviceNColor& values, const std::string* key);
};

// Hands an image decoder the manager's CMYK conversion and converters for
// the Lab, Separation and DeviceN spaces of its images. The manager must
// outlive the decoder.
void ConnectImageDecoder(TPDFImageDecoder& decoder, TPDFColorManager& manager, const TPDFLookupObject& lookup);

}  // namespace orv::pdx
