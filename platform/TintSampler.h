#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// The colours of a picture's tint samples (DeviceN, Separation and palettes
// over them), which both engines' pictures convert through tint transforms.
namespace orv {

// Converts a picture's sample values into colours with a bounded number of
// tint transform runs: a transform may be a long calculator program, and a
// picture may hold millions of distinct colours. The first
// limits::kPictureTintsBeforeGrid distinct values a picture meets are
// converted as they are and kept, however many inks a pixel has; then a
// grid of converted points (each converted when first needed, at most
// limits::kMaxTintGridPoints: the whole grid up to six inks, the points a
// picture's colours lie among beyond) is checked against a spread of them.
// Where it gives their colours within a few levels, later values are read
// off it by interpolating in the simplex of grid points around the value,
// as sampled functions are. Where it does not, or its points run out,
// values convert as they are, kept up to limits::kMaxExactPictureTints:
// running out costs time, never a right colour.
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

  // Colours by keys of a fixed number of bytes (samples, or grid
  // coordinates), held in flat arrays: a picture asks for millions.
  class TKeyedColors {
   public:
    explicit TKeyedColors(size_t width) : width_(width) {}
    const TColor* Find(std::span<const uint8_t> key) const;
    // key must not be held yet.
    const TColor& Add(std::span<const uint8_t> key, const TColor& color);
    size_t Size() const { return size_; }
    void Clear();
    // Each key held and its colour.
    template <typename TVisit>
    void ForEach(TVisit visit) const {
      for (size_t slot = 0; slot < used_.size(); ++slot)
        if (used_[slot]) visit(KeyAt(slot), colors_[slot]);
    }

   private:
    std::span<const uint8_t> KeyAt(size_t slot) const { return {keys_.data() + slot * width_, width_}; }
    // The slot holding key, else the empty one it would take.
    size_t SlotOf(std::span<const uint8_t> key) const;
    void Grow();

    size_t width_;
    size_t size_ = 0;
    std::vector<uint8_t> keys_;
    std::vector<TColor> colors_;
    std::vector<bool> used_;
  };

  // The samples, clamped, as the key of the kept colours (scratch key_).
  void ReadSamples(std::span<const uint8_t> samples);
  TColor Exact(std::span<const uint8_t> key);
  bool GridTrusted();
  bool GridHoldsKeptColors();
  bool GridFollowsItsPoints();
  // Nothing when a corner would take a point past the bound.
  std::optional<TColor> Interpolated(std::span<const uint8_t> key);
  // The grid point at corner_, or nullptr past the bound.
  const TColor* Point();

  size_t components_;
  int32_t maxSample_;
  double tolerance_;
  TConvert convert_;
  TKeyedColors exact_;         // by samples, a byte each
  std::vector<uint8_t> key_;   // scratch: samples
  size_t side_;  // grid points along each component
  bool wholeGrid_;  // whether every point of the grid fits the bound
  TGridTrust trust_ = TGridTrust::Unchecked;
  TKeyedColors points_;             // by grid coordinates, a byte each
  std::vector<double> positions_;  // scratch, one per component
  std::vector<size_t> order_;      // scratch
  std::vector<uint8_t> corner_;    // scratch: grid coordinates
};

}  // namespace orv
