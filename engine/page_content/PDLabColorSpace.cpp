/*
 * Converts CIE L*a*b* colours, with the white point, black point and a/b range read from the
 * array's dictionary, to RGB, gray or CMYK. Lab values become XYZ through the inverse CIE
 * function, are scaled by the white point and turned into linear sRGB. Each channel is then
 * normalized so the white point maps to 1, clamped and square-rooted. Gray and CMYK are derived
 * from that RGB.
 */
#include "PDLabColorSpace.h"

#include <cmath>

#include "PDDictionary.h"

namespace orv {

namespace {

// XYZ to linear sRGB (IEC 61966-2-1).
constexpr double kXYZToRGB[3][3] = {
    {3.240449, -1.537136, -0.498531},
    {-0.969265, 1.876011, 0.041556},
    {0.055643, -0.204026, 1.057229},
};

double InverseF(double t) {
  constexpr double kDelta = 6.0 / 29.0;
  // Inverse of the CIE Lab function: cubic above 6/29, linear below.
  return t >= kDelta ? t * t * t : (t - 4.0 / 29.0) * 3.0 * kDelta * kDelta;
}

double Row(int row, const double xyz[3]) {
  return kXYZToRGB[row][0] * xyz[0] + kXYZToRGB[row][1] * xyz[1] + kXYZToRGB[row][2] * xyz[2];
}

// Default of a and b: the range's end nearest to 0.
double NearestToZero(double minimum, double maximum) {
  if (minimum > 0) return minimum;
  // For range -100..100 this is 0, for 20..50 it is 20, and for -50..-10 it is -10.
  return maximum >= 0 ? 0.0 : maximum;
}

}  // namespace

TovPDLabColorSpace::TovPDLabColorSpace(TovPDBaseObject* object) : TovPDColorSpace(object) {
  TovPDBaseObject* item = ArrayItem(1);
  if (item && item->IsDictionary()) {
    const auto* dictionary = static_cast<const TovPDDictionary*>(item);
    static constexpr double kOnes[] = {1, 1, 1};
    static constexpr double kZeros[] = {0, 0, 0};
    static constexpr double kRange[] = {-100, 100, -100, 100};
    ReadCalibration(dictionary, "WhitePoint", kOnes, whitePoint_);
    ReadCalibration(dictionary, "BlackPoint", kZeros, blackPoint_);
    // Missing entries keep white 1,1,1, black 0,0,0 and a/b range -100..100.
    ReadCalibration(dictionary, "Range", kRange, range_);
  }
  for (int i = 0; i < 3; ++i) {
    double white = Row(i, whitePoint_.data());
    // Each factor makes the white point give 1 in its channel; a zero row gives factor 0 instead
    // of dividing by zero.
    whiteFactor_[i] = white == 0.0 ? 0.0 : 1.0 / white;
  }
}

void TovPDLabColorSpace::GetDefaultColor(TovPDColor& components) const {
  components[0] = 0;
  components[1] = DoubleToFixed(NearestToZero(range_[0], range_[1]));
  components[2] = DoubleToFixed(NearestToZero(range_[2], range_[3]));
}

void TovPDLabColorSpace::GetDefaultRanges(TovPDRanges& minimums, TovPDRanges& extents, int32_t) const {
  minimums[0] = 0;
  extents[0] = 100;
  minimums[1] = range_[0];
  extents[1] = range_[1] - range_[0];
  minimums[2] = range_[2];
  extents[2] = range_[3] - range_[2];
}

void TovPDLabColorSpace::GetRGB(const TovPDColor& components, TovPDColor& rgb) const {
  // L maps to fy, and a and b offset it to fx and fz.
  double fy = (FixedToDouble(components[0]) + 16.0) / 116.0;
  double fx = fy + FixedToDouble(components[1]) / 500.0;
  double fz = fy - FixedToDouble(components[2]) / 200.0;
  double xyz[3] = {whitePoint_[0] * InverseF(fx), whitePoint_[1] * InverseF(fy), whitePoint_[2] * InverseF(fz)};
  // The square root of the clamped linear value is the transfer curve applied to each channel.
  for (int i = 0; i < 3; ++i) rgb[i] = DoubleToFixed(std::sqrt(Clamp01(whiteFactor_[i] * Row(i, xyz))));
}

void TovPDLabColorSpace::GetGray(const TovPDColor& components, TovPDColor& gray) const {
  TovPDColor rgb{};
  GetRGB(components, rgb);
  // Gray weights red 0.299, green 0.587 and blue 0.114.
  gray[0] = WeightedGray(rgb, 0.299, 0.587, 0.114);
}

void TovPDLabColorSpace::GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const {
  TovPDColor rgb{};
  GetRGB(components, rgb);
  RGBToCMYK(rgb, cmyk);
}

std::unique_ptr<TovPDColorSpace> TovPDLabColorSpace::Copy() const {
  return std::make_unique<TovPDLabColorSpace>(object_);
}

}  // namespace orv
