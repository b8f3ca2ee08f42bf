#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// The colours of a picture's tint samples (DeviceN, Separation and palettes
// over them), which both engines' pictures convert through tint transforms.
namespace orv {

// Converts a picture's sample values into colours with a bounded number of
// tint transform runs: a transform may be a long calculator program, and a
// picture may hold millions of distinct colours. The first
// limits::kMaxExactPictureTints values a picture meets are converted as
// they are; later ones are read off a grid of converted points (at most
// limits::kMaxTintGridPoints, each converted when first needed) by
// interpolating in the simplex of grid points around the value, as sampled
// functions are. Pictures of ten or more inks, whose grid would be too
// coarse to read colours off, convert every value.
class TTintSampler {
 public:
  // Red, green and blue in the caller's own units: interpolation is linear.
  using TColor = std::array<double, 3>;
  // The colour of one position per component, each 0..maxSample; a grid
  // point may lie between two sample values. May raise; the caller's own
  // conversion decides what a failure gives.
  using TConvert = std::function<TColor(std::span<const double> positions)>;

  TTintSampler(size_t components, int32_t maxSample, TConvert convert);

  // The colour of one pixel's samples (components values, each 0..maxSample;
  // missing ones count as 0). Callers keep the colours of values they meet
  // again: every call counts towards the exact conversions.
  TColor Color(std::span<const uint8_t> samples);

 private:
  TColor Exact(std::span<const uint8_t> samples);
  TColor Interpolated(std::span<const uint8_t> samples);
  // The grid point at index (components' grid coordinates, the first lowest).
  const TColor& Point(size_t index);

  size_t components_;
  int32_t maxSample_;
  TConvert convert_;
  size_t exactLeft_;
  size_t side_ = 0;  // grid points along each component; 0 without a grid
  std::vector<TColor> points_;  // made on first use
  std::vector<bool> known_;
  std::vector<double> positions_;  // scratch, one per component
  std::vector<size_t> order_;      // scratch
  std::vector<size_t> strides_;    // of each component's grid coordinate in an index
};

}  // namespace orv
