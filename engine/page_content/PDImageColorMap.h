#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "PDColorSpace.h"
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

  // False when /Decode does not fit the colour space: no tables, and every
  // conversion answers black.
  bool IsValid() const { return valid_; }
  int32_t GetComponentCount() const { return count_; }
  int32_t GetGray(std::span<const uint8_t> samples, size_t offset) const;
  // Where a tint transform converts each pixel (DeviceN, or a palette over
  // Separation or DeviceN), each distinct sample value is converted once.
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
  TovPDColor ConvertRGB(std::span<const uint8_t> samples, size_t offset) const;
  // The samples one pixel's colour is looked up by, missing ones as 0.
  std::string PixelKey(std::span<const uint8_t> samples, size_t offset) const;

  int32_t bits_;
  int32_t maxSample_;
  TovPDColorSpace* space_;
  TovPDColorSpace* base_ = nullptr;
  std::array<std::vector<int32_t>, kMaxColorComponents> tables_;
  int32_t count_ = 1;
  int32_t baseCount_ = 0;
  bool valid_ = true;
  bool tinted_ = false;
  // Red, green and blue of each pixel key met, when tinted_.
  mutable std::unordered_map<std::string, std::array<int32_t, 3>> tintedColors_;
};

}  // namespace orv
