#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "PDColorSpace.h"
#include "TintSampler.h"
#include "ovObject.h"

namespace orv {

class TovPDBaseObject;

// Turns image samples into colours through one lookup table per output
// component (16.16 fixed point), indexed by the sample value. Indexed and
// Separation images look up their base (or alternate) components directly.
class TovPDImageColorMap : public TovObject {
 public:
  // bits: 1, 2, 4 or 8 (the depth of the samples as delivered). space and
  // decode are borrowed and may be nullptr; space must outlive the map.
  TovPDImageColorMap(int32_t bits, TovPDColorSpace* space, TovPDBaseObject* decode);
  // Its sampler converts through the map that made it.
  TovPDImageColorMap(const TovPDImageColorMap&) = delete;
  TovPDImageColorMap& operator=(const TovPDImageColorMap&) = delete;

  // False when /Decode does not fit the colour space: no tables, and every
  // conversion answers black.
  bool IsValid() const { return valid_; }
  int32_t GetComponentCount() const { return count_; }
  int32_t GetGray(std::span<const uint8_t> samples, size_t offset) const;
  // Where a tint transform converts each pixel (DeviceN, or a palette over
  // Separation or DeviceN), its colours come from a TTintSampler, and those
  // of pixels of at most 8 samples are kept.
  TovPDColor GetRGB(std::span<const uint8_t> samples, size_t offset) const;

  // A 16.16 value as an 8-bit channel (clamped to 0 .. 1 first).
  static uint8_t ToByte(int32_t value);

 private:
  bool ReadRanges(TovPDBaseObject* decode, TovPDRanges& minimums, TovPDRanges& extents);
  void BuildIndexed(const TovPDRanges& minimums, const TovPDRanges& extents);
  void BuildSeparation(const TovPDRanges& minimums, const TovPDRanges& extents);
  void BuildLinear(const TovPDRanges& minimums, const TovPDRanges& extents);
  // The colour a table lookup selects, before the space converts it.
  TovPDColor Components(std::span<const uint8_t> samples, size_t offset) const;
  // The same for sample positions that may lie between sample values (one
  // per sample a pixel's colour is looked up by).
  TovPDColor ComponentsAt(std::span<const double> positions) const;
  TovPDColor RGBOf(TovPDColor components) const;
  TovPDColor SampledRGB(std::span<const uint8_t> samples, size_t offset) const;
  // How many samples one pixel's colour is looked up by, and those samples
  // (missing ones as 0) as one number when they are at most 8.
  size_t KeyWidth() const;
  uint64_t PixelKey(std::span<const uint8_t> samples, size_t offset) const;
  struct TTintedColor {
    uint64_t key = 0;
    std::array<int32_t, 3> rgb{};
    bool used = false;
  };
  // The slot the key's colour is kept in; a key that meets another's slot
  // takes it over.
  TTintedColor& TintedSlot(uint64_t key) const;
  // Doubles the table, up to its bound, for pixels of more than one sample,
  // keeping the colours met; then the key's slot.
  TTintedColor& GrowTintedColors(uint64_t key) const;

  int32_t bits_;
  int32_t maxSample_;
  TovPDColorSpace* space_;
  TovPDColorSpace* base_ = nullptr;
  std::array<std::vector<int32_t>, kMaxColorComponents> tables_;
  int32_t count_ = 1;
  int32_t baseCount_ = 0;
  bool valid_ = true;
  // Where a tint transform converts each pixel.
  mutable std::optional<TTintSampler> sampler_;
  // Red, green and blue of the pixel keys met, with a sampler: a table made
  // on first use, which grows while more than half its slots are used, up
  // to limits::kMaxPictureTintColors slots.
  mutable std::vector<TTintedColor> tintedColors_;
  mutable size_t tintedUsed_ = 0;
};

}  // namespace orv
