#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

// The colours of a picture's tint samples (DeviceN, Separation and palettes
// over them), which both engines' pictures convert through tint transforms.
namespace orv {

// Converts a picture's sample values into colours with a bounded number of
// tint transform runs: a transform may be a long calculator program, and a
// picture may hold millions of distinct colours. The first
// limits::kMaxExactPictureTints distinct values a picture meets are
// converted as they are and kept, however many inks a pixel has. Later ones
// are read off a grid of converted points (each converted when first
// needed, at most limits::kMaxTintGridPoints: the whole grid up to six
// inks, the points a picture's colours lie among beyond) by interpolating
// in the simplex of grid points around the value, as sampled functions
// are; but only where the grid gives the kept colours it is checked
// against within a few levels. Where it does not, or its points run out,
// values convert as they are: running out costs time, never a right colour.
class TTintSampler {
 public:
  // Red, green and blue in the caller's own units: interpolation is linear.
  using TColor = std::array<double, 3>;
  // The colour of one position per component, each 0..maxSample; a grid
  // point may lie between two sample values. May raise; the caller's own
  // conversion decides what a failure gives.
  using TConvert = std::function<TColor(std::span<const double> positions)>;

  // fullChannel: a full channel in the caller's units (how near the grid's
  // colours must come).
  TTintSampler(size_t components, int32_t maxSample, double fullChannel, TConvert convert);

  // The colour of one pixel's samples (components values, each 0..maxSample;
  // missing ones count as 0).
  TColor Color(std::span<const uint8_t> samples);

 private:
  enum class TGridTrust { Unchecked, Trusted, Refused };

  // The samples, clamped, as the key of the kept colours (scratch key_).
  void ReadSamples(std::span<const uint8_t> samples);
  TColor Exact(std::span<const uint8_t> key);
  bool GridTrusted();
  bool GridHoldsKeptColors();
  // Nothing when a corner would take a point past the bound.
  std::optional<TColor> Interpolated(std::span<const uint8_t> key);
  // The grid point at corner_, or nullptr past the bound.
  const TColor* Point();

  size_t components_;
  int32_t maxSample_;
  double tolerance_;
  TConvert convert_;
  std::unordered_map<std::string, TColor> exact_;  // by samples, a byte each
  std::string key_;                                 // scratch: samples
  size_t side_;  // grid points along each component
  TGridTrust trust_ = TGridTrust::Unchecked;
  std::unordered_map<std::string, TColor> points_;  // by grid coordinates, a byte each
  std::vector<double> positions_;  // scratch, one per component
  std::vector<size_t> order_;      // scratch
  std::string corner_;             // scratch: grid coordinates
};

}  // namespace orv
