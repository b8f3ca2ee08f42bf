/*
 * Turns PDF colour values into packed RGB. TPDFSimpleColorManager converts CMYK, Lab and XYZ to
 * clipped sRGB; its white point and Lab range are state that later calls keep using. The Lab,
 * Separation and DeviceN spaces read their colour-space arrays, resolving references through
 * OnLookupObject. The tinted spaces run the tint transform and convert its outputs according to
 * the alternate space's name, keeping the colour and PostScript text in a per-space cache keyed by
 * the input. LoadFromObject must run before SetTint or SetComponents. The image converters reuse
 * the same spaces, and ConnectImageDecoder hands them to an image decoder.
 */
#include "PdxColorManagement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Limits.h"
#include "PostScriptCalculator.h"
#include "PdxExtra.h"
#include "Rounding.h"

namespace orv::pdx {

namespace {

// Values above 1 become 1 and negatives become 0, e.g. 1.2 gives 1 and -0.3 gives 0.
double Clip01(double v) { return v >= 0 ? std::min(v, 1.0) : 0; }  // NaN fails v >= 0

// The array is taken by value, so the caller's values stay unclipped.
TPdxDoubleArray Clipped01(TPdxDoubleArray values) {
  for (double& v : values) v = Clip01(v);
  return values;
}

// Lab's companding of CIE 1976: the cube above 6/29, a line below.
double LabInverse(double t) { return t >= 6.0 / 29 ? t * t * t : (t - 4.0 / 29) * 108.0 / 841; }

// The sRGB transfer curve, then clipped (NaN as 0).
double Encode_sRGB(double v) { return Clip01(v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055); }

// The plain CMYK model: black added to each ink.
double PlainInk(double ink, double k) { return 1 - std::min(1.0, k + ink * (1 - k)); }

// An array of exactly count numbers.
bool ReadNumbers(TPDFObject* object, size_t count, double* values) {
  // values are written only when all count items are numbers; on false they are left untouched, so
  // WhitePoint and Range keep what they held.
  auto* array = PdxCast<TPDFArray>(object);
  if (!array || array->GetCount() != static_cast<int32_t>(count) || !array->IsAllNumeric()) return false;
  for (size_t i = 0; i < count; ++i) values[i] = PdxCast<TPDFNumeric>(array->GetItem(static_cast<int32_t>(i)))->Value;
  return true;
}

// Anything that is not a name gives the empty string, which AlternateOf treats as no /Alternate.
std::string NameOf(TPDFObject* object) {
  auto* name = PdxCast<TPDFName>(object);
  return name ? name->Value : std::string();
}

// The key is the double's raw bytes, so tints that differ in any bit get separate cache entries;
// DeviceN keys are formatted text instead.
std::string ExactKey(double tint) {
  std::string key(sizeof tint, '\0');
  std::memcpy(key.data(), &tint, sizeof tint);
  return key;
}

}  // namespace

// Red goes in the low byte, then green, then blue; each channel is clipped, scaled by 255 and
// rounded half to even. Example: (1, 0.5, 0) gives 255 | 128 << 8, since 127.5 rounds to the even
// 128.
TPDFPackedColor PackRGB(double r, double g, double b) {
  const auto byte = [](double v) { return static_cast<TPDFPackedColor>(RoundHalfEven(Clip01(v) * 255)); };
  return byte(r) | byte(g) << 8 | byte(b) << 16;
}

// The trailing blank lets values be concatenated straight into PostScript operand lists and
// DeviceN cache keys.
std::string FormatColorValue(double value) { return FormatPDFNumber(value, 3) + " "; }

// ---- TPDFSimpleColorManager

void TPDFSimpleColorManager::CMYKToRGB(double c, double m, double y, double k, double& r, double& g, double& b) {
  // Plain model, e.g. c = 0.5, k = 0.5: 0.5 + 0.5 * 0.5 = 0.75, so r = 0.25.
  if (!PolynomialCMYK) {
    r = PlainInk(c, k);
    g = PlainInk(m, k);
    b = PlainInk(y, k);
    return;
  }
  // All-zero inputs give white (1, 1, 1); c = 1 alone gives r = 0, g = 0.6784, b = 0.9373. The
  // polynomial results are not clipped here.
  r = 1 - c - 0.8627 * k - 0.0745 * m + 0.2549 * c * m + 0.8627 * c * k + 0.0784 * k * m - 0.0275 * k * y +
      0.0039 * m * y - 0.2588 * c * k * m + 0.0275 * c * k * y + 0.0275 * c * m * y + 0.0157 * k * m * y -
      0.0471 * c * k * m * y;
  g = 1 - m - 0.8784 * k - 0.051 * y - 0.3216 * c + 0.2588 * c * k + 0.5138 * c * m + 0.8784 * k * m +
      0.0236 * c * y + 0.0314 * k * y + 0.1608 * m * y - 0.451 * c * k * m + 0.0117 * c * k * y -
      0.1137 * c * m * y - 0.1412 * k * m * y + 0.0784 * c * k * m * y;
  b = 1 - y - 0.8745 * k - 0.451 * m - 0.0627 * c + 0.0784 * c * k + 0.0862 * c * m + 0.3255 * k * m +
      0.5176 * c * y + 0.8745 * k * y + 0.451 * m * y - 0.0941 * c * k * m - 0.5333 * c * k * y -
      0.3176 * c * m * y - 0.3255 * k * m * y + 0.3255 * c * k * m * y;
}

// Uses whatever white point and Lab range the manager holds at the time of the call.
void TPDFSimpleColorManager::LabToRGB(double l, double aStar, double bStar, double& r, double& g, double& b) {
  double x = 0;
  double y = 0;
  double z = 0;
  LabToXYZ(l, aStar, bStar, x, y, z);
  XYZToRGB(x, y, z, r, g, b);
}

// Accepted only with Y exactly 1 and positive X and Z; anything else, such as (0, 0, 0), resets to
// kDefaultWhitePoint and returns false.
bool TPDFSimpleColorManager::SetWhitePoint(double x, double y, double z) {
  if (x > 0 && y == 1 && z > 0) {
    WhitePoint = {x, y, z};
    return true;
  }
  WhitePoint = kDefaultWhitePoint;
  return false;
}

// These bounds clamp a* and b* in every later LabToXYZ call.
void TPDFSimpleColorManager::SetLabRange(double aMin, double aMax, double bMin, double bMax) {
  LabRange = {aMin, aMax, bMin, bMax};
}

void TPDFSimpleColorManager::LabToXYZ(double l, double aStar, double bStar, double& x, double& y, double& z) const {
  // L* is limited to 0..100, and a* and b* to the current range. Example: L* = 50, a* = 0 gives fy
  // = 66 / 116 = 0.569 and y = 0.569 cubed = 0.184 times the white point's Y.
  l = l >= 0 ? std::min(l, 100.0) : 0;  // NaN fails l >= 0
  aStar = std::max(LabRange[0], std::min(aStar, LabRange[1]));
  bStar = std::max(LabRange[2], std::min(bStar, LabRange[3]));
  const double fy = (l + 16) / 116;
  x = WhitePoint[0] * LabInverse(fy + aStar / 500);
  y = WhitePoint[1] * LabInverse(fy);
  z = WhitePoint[2] * LabInverse(fy - bStar / 200);
}

void TPDFSimpleColorManager::XYZToRGB(double x, double y, double z, double& r, double& g, double& b) const {
  // Each channel is a linear combination of X, Y and Z, then passed through the transfer curve and
  // clipped.
  r = Encode_sRGB(2.0416 * x - 0.565 * y - 0.3447 * z);
  g = Encode_sRGB(-0.9692 * x + 1.876 * y + 0.0416 * z);
  b = Encode_sRGB(0.0134 * x - 0.1184 * y + 1.0152 * z);
}

// ---- TPDFLabColorSpace

void TPDFLabColorSpace::LoadFromObject(TPDFArray* array) {
  // The array needs at least the family name and its dictionary.
  if (!array || array->GetCount() < 2) return;
  TPDFObject* item = array->GetItem(1);
  // Only the lookup resolves here: without one an indirect item stays unread.
  if (OnLookupObject && PdxCast<TPDFIndRef>(item)) item = OnLookupObject(item);
  auto* dictionary = PdxCast<TPDFDictionary>(item);
  if (!dictionary) return;
  ReadNumbers(dictionary->GetValue("WhitePoint"), 3, WhitePoint.data());
  // A WhitePoint that is not three numbers keeps its previous value; a bad Range falls back to
  // -100..100 for both a* and b*.
  if (!ReadNumbers(dictionary->GetValue("Range"), 4, Range.data())) Range = {-100, 100, -100, 100};
}

TPDFPackedColor TPDFLabColorSpace::LabToColor(double l, double aStar, double bStar, TPDFColorManager& manager) const {
  // Only a TPDFSimpleColorManager receives the space's Range; the setting stays on the manager for
  // later calls. Other managers convert with their own state.
  if (auto* simple = dynamic_cast<TPDFSimpleColorManager*>(&manager)) {
    simple->SetWhitePoint(0, 0, 0);  // restores the default
    simple->SetLabRange(Range[0], Range[1], Range[2], Range[3]);
  }
  double r = 0;
  double g = 0;
  double b = 0;
  manager.LabToRGB(l, aStar, bStar, r, g, b);
  return manager.RGBToColor(r, g, b);
}

double TPDFLabColorSpace::DecodeA(double sample, double maxSample) const {
  // Maps a sample from 0..maxSample linearly onto the a* range; a maxSample of 0 gives the low
  // end. Example: 128 of 255 with -100..100 gives -100 + 200 * 128 / 255 = 0.39.
  return maxSample == 0 ? Range[0] : Range[0] + (Range[1] - Range[0]) * sample / maxSample;
}

double TPDFLabColorSpace::DecodeB(double sample, double maxSample) const {
  return maxSample == 0 ? Range[2] : Range[2] + (Range[3] - Range[2]) * sample / maxSample;
}

// ---- TPDFTintedColorSpace

TPDFObject* TPDFTintedColorSpace::ResolveObject(TPDFObject* object) const {
  return ResolveThrough(OnLookupObject, object);
}

// A plain name is returned as it stands. For an array, the family name is returned, except that
// ICCBased yields the profile's /Alternate or, failing that, a device space chosen by /N (1, 3 or
// 4). A Lab alternate also builds LabSpace.
std::string TPDFTintedColorSpace::AlternateOf(TPDFObject* item) {
  auto* array = PdxCast<TPDFArray>(item);
  if (!array) return NameOf(item);
  const std::string family = NameOf(array->GetItem(0));
  TPDFObject* second = array->GetCount() > 1 ? ResolveObject(array->GetItem(1)) : nullptr;
  if (family == "ICCBased" && PdxCast<TPDFStream>(second)) {
    TPDFDictionary* profile = PdxCast<TPDFStream>(second)->Dictionary;
    if (auto alternate = NameOf(ResolveObject(profile->GetValue("Alternate"))); !alternate.empty()) return alternate;
    switch (profile->GetInteger("N", 0)) {
      case 1: return "DeviceGray";
      case 3: return "DeviceRGB";
      case 4: return "DeviceCMYK";
      default: return family;
    }
  }
  if (family == "Lab" && second) {
    LabSpace = std::make_unique<TPDFLabColorSpace>();
    LabSpace->OnLookupObject = OnLookupObject;
    LabSpace->LoadFromObject(array);
  }
  return family;
}

void TPDFTintedColorSpace::LoadAlternate(TPDFArray& array) {
  // Cache, LabSpace and transform are cleared first, so a reload never serves colours from the
  // previous arrays.
  cache_.clear();
  LabSpace.reset();
  TintTransform.reset();
  // Item 2 is the alternate space; item 3, when present, is the tint transform.
  AlternateName = AlternateOf(ResolveObject(array.GetItem(2)));
  // Tint transforms are mostly streams, so they come as references.
  if (array.GetCount() > 3) TintTransform = TPDFFunction::CreateFromObject(ResolveObject(array.GetItem(3)));
}

bool TPDFTintedColorSpace::UseCached(const std::string& key) {
  auto found = cache_.find(key);
  if (found == cache_.end()) return false;
  // On a hit, the cached colour and text become current.
  CurrentColor = found->second.Color;
  CurrentColorText = found->second.Text;
  return true;
}

void TPDFTintedColorSpace::Keep(const std::string& key, TPDFTintColor color) {
  CurrentColor = color.Color;
  CurrentColorText = color.Text;
  // Once the cache grows past its limit it is emptied wholesale, and then the new entry is added.
  if (cache_.size() > limits::kMaxTintCacheEntries) cache_.clear();
  cache_.emplace(key, std::move(color));
}

bool TPDFTintedColorSpace::AlternateIs(std::initializer_list<std::string_view> names) const {
  // The alternate name must match exactly, case included.
  return std::find(names.begin(), names.end(), AlternateName) != names.end();
}

// Callers check that TintTransform exists before calling this.
TPdxDoubleArray TPDFTintedColorSpace::Transform(TPdxDoubleArray inputs) {
  TPdxDoubleArray outputs;
  TintTransform->Evaluate(inputs, outputs);
  return outputs;
}

// RGB-family alternates are clipped and packed directly; Lab outputs go through the manager as L*,
// a*, b*. Any other alternate returns false and leaves color unchanged.
bool TPDFTintedColorSpace::ConvertThreeOutputs(const TPdxDoubleArray& outputs, TPDFTintColor& color, bool withText) {
  const auto text = [withText](double r, double g, double b) {
    return withText ? FormatColorValue(r) + FormatColorValue(g) + FormatColorValue(b) + "setrgbcolor" : std::string();
  };
  if (AlternateIs({"DeviceRGB", "CalRGB", "ICCBased"})) {
    const TPdxDoubleArray rgb = Clipped01(outputs);
    color = {PackRGB(rgb[0], rgb[1], rgb[2]), text(rgb[0], rgb[1], rgb[2])};
    return true;
  }
  if (!AlternateIs({"Lab"})) return false;
  double r = 0;
  double g = 0;
  double b = 0;
  manager_->LabToRGB(outputs[0], outputs[1], outputs[2], r, g, b);
  color = {manager_->RGBToColor(r, g, b), text(r, g, b)};
  return true;
}

bool TPDFTintedColorSpace::ConvertGrayOutput(const TPdxDoubleArray& outputs, TPDFTintColor& color, bool withText) {
  // Needs exactly one output and a gray alternate. The gray is repeated into all three channels,
  // and the text is written as setrgbcolor.
  if (outputs.size() != 1 || !AlternateIs({"DeviceGray", "CalGray"})) return false;
  const double gray = Clip01(outputs[0]);
  const std::string value = withText ? FormatColorValue(gray) : std::string();
  color = {PackRGB(gray, gray, gray), withText ? value + value + value + "setrgbcolor" : std::string()};
  return true;
}

// ---- TPDFSeparationColorSpace

void TPDFSeparationColorSpace::LoadFromObject(TPDFArray* array, std::string_view resourceName) {
  // ResourceName is set even when there is no array to read.
  ResourceName = resourceName;
  if (!array) return;
  ColorantName = NameOf(array->GetItem(1));
  LoadAlternate(*array);
}

void TPDFSeparationColorSpace::SetTint(double tint) {
  // On a miss, the current colour is reset first, so if Convert throws the current colour is the
  // default rather than the previous tint's.
  const std::string key = ExactKey(tint);
  if (UseCached(key)) return;
  const TPDFTintColor initial;
  CurrentColor = initial.Color;
  CurrentColorText = initial.Text;
  Keep(key, Convert(tint, true));
}

// Only single-input transforms convert. Four outputs with a CMYK alternate go through the
// manager's CMYKToRGB, and the text is the CMYK of full tint 1, the colorant name,
// findcmykcustomcolor, then the tint and setcustomcolor. Any shape that no branch handles leaves
// the default colour.
TPDFTintColor TPDFSeparationColorSpace::Convert(double tint, bool withText) {
  TPDFTintColor color;
  if (!withText) color.Text.clear();
  if (TintTransform && TintTransform->InputCount() == 1) {
    const TPdxDoubleArray outputs = Transform({tint});
    if (outputs.size() == 4 && AlternateIs({"DeviceCMYK"})) {
      const TPdxDoubleArray cmyk = Clipped01(outputs);
      double r = 0;
      double g = 0;
      double b = 0;
      manager_->CMYKToRGB(cmyk[0], cmyk[1], cmyk[2], cmyk[3], r, g, b);
      std::string text;
      if (withText) {
        for (double v : Clipped01(Transform({1}))) text += FormatColorValue(v);
        text += "(" + ColorantName + ") findcmykcustomcolor " + FormatColorValue(tint) + "setcustomcolor";
      }
      color = {manager_->RGBToColor(r, g, b), std::move(text)};
    } else if (outputs.size() == 3) {
      ConvertThreeOutputs(outputs, color, withText);
    } else {
      ConvertGrayOutput(outputs, color, withText);
    }
  }
  return color;
}

// ---- TPDFDeviceNColorSpace

void TPDFDeviceNColorSpace::LoadFromObject(TPDFArray* array, std::string_view resourceName) {
  ResourceName = resourceName;
  if (!array) return;
  // ColorantCount counts every item, while ColorantNames joins only the names, comma-separated
  // inside brackets.
  if (auto* names = PdxCast<TPDFArray>(array->GetItem(1))) {
    ColorantCount = names->GetCount();
    std::string joined;
    for (int32_t i = 0; i < names->GetCount(); ++i) {
      auto* name = PdxCast<TPDFName>(names->GetItem(i));
      if (!name) continue;
      if (!joined.empty()) joined += ",";
      joined += name->Value;
    }
    ColorantNames = "[" + joined + "]";
  }
  LoadAlternate(*array);
}

void TPDFDeviceNColorSpace::SetComponents(const TPDFDeviceNColor& values) {
  std::string key;
  // Values that format alike share one cache entry, and the same text serves as the setcustomcolor
  // operands in Convert.
  for (double v : values) key += FormatColorValue(v);
  if (UseCached(key)) return;
  const TPDFTintColor initial;
  CurrentColor = initial.Color;
  CurrentColorText = initial.Text;
  Keep(key, Convert(values, &key));
}

// A null key means no PostScript text is wanted.
TPDFTintColor TPDFDeviceNColorSpace::Convert(const TPDFDeviceNColor& values, const std::string* key) {
  TPDFTintColor color;
  if (!key) color.Text.clear();
  if (TintTransform && static_cast<size_t>(TintTransform->InputCount()) == values.size()) {
    const TPdxDoubleArray outputs = Transform(values);
    if (outputs.size() == 4 && AlternateIs({"DeviceCMYK"})) {
      const TPdxDoubleArray cmyk = Clipped01(outputs);
      std::string text;
      if (key) {
        TPDFDeviceNColor full = values;
        // For the findcmykcustomcolor operands, only the first component is raised to full tint;
        // the others keep their values.
        if (!full.empty()) full[0] = 1;
        for (double v : Clipped01(Transform(full))) text += FormatColorValue(v);
        text += "(" + ColorantNames + ") findcmykcustomcolor " + *key + "setcustomcolor";
      }
      // DeviceN's CMYK uses PlainInk directly, not the manager, so PolynomialCMYK has no effect
      // here. Example: cmyk (0, 0, 0, 0.5) gives 0.5 gray, packed as 128.
      color = {PackRGB(PlainInk(cmyk[0], cmyk[3]), PlainInk(cmyk[1], cmyk[3]), PlainInk(cmyk[2], cmyk[3])),
               std::move(text)};
    } else if (outputs.size() == 3) {
      ConvertThreeOutputs(outputs, color, key != nullptr);
    } else {
      ConvertGrayOutput(outputs, color, key != nullptr);
    }
  }
  return color;
}

// ---- image spaces

namespace {

constexpr int kSampleLevels = 256;

// A 0..1 value scaled to 0..255 and rounded, with out-of-range values clamped to the ends.
// Example: 0.5 gives lround(127.5) = 128.
size_t SampleIndex(double value) {
  return static_cast<size_t>(std::clamp<long>(std::lround(value * (kSampleLevels - 1)), 0, kSampleLevels - 1));
}

// L*, a* and b* of an image's samples through three tables, as the space
// decodes them; the manager takes the space's ranges once.
class TLabImageSpace : public TPDFImageSpaceConverter {
 public:
  TLabImageSpace(TPDFArray& array, TPDFColorManager& manager, const TPDFLookupObject& lookup) : manager_(manager) {
    TPDFLabColorSpace space;
    space.OnLookupObject = lookup;
    space.LoadFromObject(&array);
    // The tables span L* 0..100 and the space's a* and b* ranges in 256 steps.
    for (int i = 0; i < kSampleLevels; ++i) {
      l_[i] = i * 100.0 / (kSampleLevels - 1);
      a_[i] = space.DecodeA(i, kSampleLevels - 1);
      b_[i] = space.DecodeB(i, kSampleLevels - 1);
    }
    // Called only to load the manager's range and white point; the returned colour is discarded.
    space.LabToColor(0, 0, 0, manager);
  }
  int32_t Components() const override { return 3; }
  uint32_t Color(std::span<const double> values) override {
    double r = 0, g = 0, b = 0;
    // values must hold at least three components.
    manager_.LabToRGB(l_[SampleIndex(values[0])], a_[SampleIndex(values[1])], b_[SampleIndex(values[2])], r, g, b);
    return PackRGB(r, g, b);
  }

 private:
  TPDFColorManager& manager_;
  std::array<double, kSampleLevels> l_{}, a_{}, b_{};
};

// Separation and DeviceN through their tint transforms; a transform that
// fails gives black, as an unconverted pixel would stay.
class TTintImageSpace : public TPDFImageSpaceConverter {
 public:
  // Any family other than Separation is built as DeviceN.
  TTintImageSpace(TPDFImageSpace family, TPDFArray& array, TPDFColorManager& manager, const TPDFLookupObject& lookup)
      : separation_(family == TPDFImageSpace::Separation ? std::make_unique<TPDFSeparationColorSpace>(&manager) : nullptr),
        deviceN_(separation_ ? nullptr : std::make_unique<TPDFDeviceNColorSpace>(&manager)) {
    if (separation_) {
      separation_->OnLookupObject = lookup;
      separation_->LoadFromObject(&array, "");
    } else {
      deviceN_->OnLookupObject = lookup;
      deviceN_->LoadFromObject(&array, "");
    }
  }
  // False without a tint transform that has outputs (one that cannot be
  // read, a calculator without a Range): no pixel would have a colour.
  bool Converts() const {
    const auto& tint = separation_ ? separation_->TintTransform : deviceN_->TintTransform;
    return tint && tint->OutputCount() > 0;
  }
  // DeviceN reports at least one component.
  int32_t Components() const override { return separation_ ? 1 : std::max(1, deviceN_->ColorantCount); }
  uint32_t Color(std::span<const double> values) override {
    try {
      if (separation_) return separation_->ColorOf(values.empty() ? 0 : values[0]);
      // Missing components are padded with 0, and any extras are dropped.
      TPDFDeviceNColor tints(static_cast<size_t>(Components()), 0.0);
      std::copy_n(values.begin(), std::min(values.size(), tints.size()), tints.begin());
      return deviceN_->ColorOf(tints);
    } catch (const EDecodeError&) {
      // 0 packs as black: all three channels are 0.
      return 0;
    }
  }

 private:
  std::unique_ptr<TPDFSeparationColorSpace> separation_;
  std::unique_ptr<TPDFDeviceNColorSpace> deviceN_;
};

}  // namespace

void ConnectImageDecoder(TPDFImageDecoder& decoder, TPDFColorManager& manager, const TPDFLookupObject& lookup) {
  // Both lambdas capture manager by reference, so the manager must outlive the decoder; lookup is
  // captured by copy.
  decoder.SetCmykToRgb([&manager](const double cmyk[4], double rgb[3]) {
    manager.CMYKToRGB(cmyk[0], cmyk[1], cmyk[2], cmyk[3], rgb[0], rgb[1], rgb[2]);
  });
  decoder.SetSpaceConverterMaker(
      [&manager, lookup](TPDFImageSpace family, TPDFArray& array) -> std::unique_ptr<TPDFImageSpaceConverter> {
        if (family == TPDFImageSpace::Lab) return std::make_unique<TLabImageSpace>(array, manager, lookup);
        auto tinted = std::make_unique<TTintImageSpace>(family, array, manager, lookup);
        // A tint space that cannot produce a colour yields no converter at all.
        if (!tinted->Converts()) return nullptr;
        return tinted;
      });
}

}  // namespace orv::pdx
