/*
 * Converts DeviceCMYK fixed-point values to gray, RGB and CMYK. RGB blends a table of sixteen
 * corner colours, one per vertex of the CMYK unit cube, by multilinear interpolation.
 */
#include "PDDeviceCMYKColorSpace.h"

namespace orv {

namespace {

// RGB of the 16 corners of the CMYK unit cube, indexed by C×8 + M×4 + Y×2 + K.
constexpr double kCorners[16][3] = {
    {1, 1, 1},
    {0.1373, 0.1216, 0.1255},
    {1, 0.949, 0},
    {0.1098, 0.102, 0},
    {0.9255, 0, 0.549},
    {0.1412, 0, 0},
    {0.9294, 0.1098, 0.1412},
    {0.1333, 0, 0},
    {0, 0.6784, 0.9373},
    {0, 0.0588, 0.1412},
    {0, 0.651, 0.3137},
    {0, 0.0745, 0},
    {0.1804, 0.1922, 0.5725},
    {0, 0, 0.0078},
    {0.2118, 0.2119, 0.2235},
    {0, 0, 0},
};

}  // namespace

void TovPDDeviceCMYKColorSpace::GetDefaultColor(TovPDColor& components) const {
  components[0] = components[1] = components[2] = 0;
  // The default is black: no cyan, magenta or yellow, and full black ink.
  components[3] = kFixedOne;
}

void TovPDDeviceCMYKColorSpace::GetGray(const TovPDColor& components, TovPDColor& gray) const {
  // 65536 is full intensity here; K alone at 32768 gives 32768.5 before rounding, a mid gray.
  gray[0] = RoundFixed(65536.0 - components[3] - 0.3 * components[0] - 0.59 * components[1] -
                       0.11 * components[2] + 0.5);
}

void TovPDDeviceCMYKColorSpace::GetRGB(const TovPDColor& components, TovPDColor& rgb) const {
  double ink[4];
  for (int i = 0; i < 4; ++i) ink[i] = FixedToDouble(components[i]);
  double sum[3] = {0, 0, 0};
  for (int corner = 0; corner < 16; ++corner) {
    double weight = 1.0;
    // Bit 3 of the corner selects C and bit 0 selects K, matching the table index; K=1 with no
    // other ink puts all weight on corner 1.
    for (int i = 0; i < 4; ++i) weight *= (corner >> (3 - i)) & 1 ? ink[i] : 1.0 - ink[i];
    for (int j = 0; j < 3; ++j) sum[j] += weight * kCorners[corner][j];
  }
  // Clamping keeps the result in range when components outside 0..1 make some weights negative.
  for (int j = 0; j < 3; ++j) rgb[j] = ClampFixed(DoubleToFixed(sum[j]));
}

void TovPDDeviceCMYKColorSpace::GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const {
  for (int i = 0; i < 4; ++i) cmyk[i] = ClampFixed(components[i]);
}

std::unique_ptr<TovPDColorSpace> TovPDDeviceCMYKColorSpace::Copy() const {
  return std::make_unique<TovPDDeviceCMYKColorSpace>(object_);
}

}  // namespace orv
