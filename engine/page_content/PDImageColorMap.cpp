/*
 * Builds one table of 16.16 values per output component, indexed by sample value, and turns each
 * pixel's samples into gray or RGB through the colour space. The constructor reads /Decode, or the
 * space's default ranges, and then picks one builder. An Indexed space with a base gets palette
 * entries, a Separation with an alternate and a tint function gets the tint outputs, and anything
 * else gets a straight linear map. Components and ComponentsAt read the tables, and RGBOf and
 * GetGray pass the result to the base or the space. When the converting space is DeviceN or
 * Separation, GetRGB asks a TTintSampler and caches its answers by pixel key in a hash table that
 * grows on demand.
 */
#include "PDImageColorMap.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "CheckedMath.h"
#include "Limits.h"
#include "PDFunction.h"
#include "PDIndexedColorSpace.h"
#include "PDSeparationColorSpace.h"
#include "PDValues.h"

namespace orv {

TovPDImageColorMap::TovPDImageColorMap(int32_t bits, TovPDColorSpace* space, TovPDBaseObject* decode)
    : bits_(std::clamp(bits, 1, 8)), maxSample_((1 << bits_) - 1), space_(space) {
  TovPDRanges minimums{};
  TovPDRanges extents{};
  valid_ = ReadRanges(decode, minimums, extents);
  if (!valid_) return;
  auto* indexed = dynamic_cast<TovPDIndexedColorSpace*>(space_);
  auto* separation = dynamic_cast<TovPDSeparationColorSpace*>(space_);
  if (indexed && indexed->GetBase()) {
    BuildIndexed(minimums, extents);
  } else if (separation && separation->GetAlternate() && separation->GetTintFunction()) {
    BuildSeparation(minimums, extents);
  } else {
    BuildLinear(minimums, extents);
  }
  // The space that finally converts is the base for a palette or alternate; a DeviceN or
  // Separation one there needs the sampler.
  const TovPDColorSpace* converter = base_ ? base_ : space_;
  if (converter && (converter->GetKind() == TovPDColorSpaceKind::DeviceN ||
                    converter->GetKind() == TovPDColorSpaceKind::Separation))
    sampler_.emplace(KeyWidth(), maxSample_, kFixedOne, [this](std::span<const double> positions) {
      const TovPDColor rgb = RGBOf(ComponentsAt(positions));
      return TTintSampler::TColor{static_cast<double>(rgb[0]), static_cast<double>(rgb[1]),
                                  static_cast<double>(rgb[2])};
    });
}

bool TovPDImageColorMap::ReadRanges(TovPDBaseObject* decode, TovPDRanges& minimums, TovPDRanges& extents) {
  // With no space the map has one gray component.
  const int32_t spaceCount = space_ ? space_->GetComponentCount() : 1;
  if (spaceCount < 1 || spaceCount > kMaxColorComponents) return false;
  if (!decode) {
    count_ = spaceCount;
    minimums.fill(0.0);
    extents.fill(1.0);
    if (space_) space_->GetDefaultRanges(minimums, extents, maxSample_);
    return true;
  }
  auto values = NumbersOf(decode);
  // /Decode must hold exactly two numbers per component: six for a three-component space, else the
  // map is invalid.
  if (!values || values->size() != 2 * static_cast<size_t>(spaceCount)) return false;
  count_ = spaceCount;
  for (int32_t i = 0; i < count_; ++i) {
    minimums[i] = (*values)[2 * i];
    // Extent may be negative: /Decode [1 0] gives minimum 1 and extent -1, inverting the samples.
    extents[i] = (*values)[2 * i + 1] - (*values)[2 * i];
  }
  return true;
}

void TovPDImageColorMap::BuildIndexed(const TovPDRanges& minimums, const TovPDRanges& extents) {
  auto& indexed = static_cast<TovPDIndexedColorSpace&>(*space_);
  base_ = indexed.GetBase();
  baseCount_ = std::clamp(base_->GetComponentCount(), 0, kMaxColorComponents);
  const std::vector<uint8_t>& lookup = indexed.GetLookup();
  TovPDRanges baseMinimums{};
  TovPDRanges baseExtents{};
  base_->GetDefaultRanges(baseMinimums, baseExtents, indexed.GetHiVal());
  for (int32_t d = 0; d < baseCount_; ++d) {
    tables_[d].resize(static_cast<size_t>(maxSample_) + 1);
    for (int32_t s = 0; s <= maxSample_; ++s) {
      // With the Indexed default range (0 .. maxSample_) this is s + 0.5, truncated to s; the
      // index is then clamped to hival.
      const double position = s * extents[0] / maxSample_ + minimums[0] + 0.5;
      const int64_t index = std::clamp<int64_t>(SaturateCast<int64_t>(std::trunc(position)), 0, indexed.GetHiVal());
      // Palette entries lie baseCount_ bytes apart; a position past the lookup's end reads 0.
      const size_t at = static_cast<size_t>(index * baseCount_ + d);
      const double byte = at < lookup.size() ? lookup[at] : 0.0;
      // A palette byte is scaled into the base's default range: byte 255 over 0..1 gives 1.0.
      tables_[d][s] = DoubleToFixed(byte / 255.0 * baseExtents[d] + baseMinimums[d]);
    }
  }
}

void TovPDImageColorMap::BuildSeparation(const TovPDRanges& minimums, const TovPDRanges& extents) {
  auto& separation = static_cast<TovPDSeparationColorSpace&>(*space_);
  base_ = separation.GetAlternate();
  const TovPDFunction& tint = *separation.GetTintFunction();
  baseCount_ = std::clamp(base_->GetComponentCount(), 0, kMaxColorComponents);
  for (int32_t d = 0; d < baseCount_; ++d) tables_[d].resize(static_cast<size_t>(maxSample_) + 1);
  TovPDFunction::TValues inputs{};
  TovPDFunction::TValues outputs{};
  for (int32_t s = 0; s <= maxSample_; ++s) {
    // Only the first component's decode range is used: a Separation has one input.
    inputs[0] = s * extents[0] / maxSample_ + minimums[0];
    // Cleared each time so a function with fewer outputs leaves zeros rather than the previous
    // sample's values.
    outputs.fill(0.0);
    tint.Transform(inputs, outputs);
    for (int32_t d = 0; d < baseCount_; ++d) tables_[d][s] = DoubleToFixed(outputs[d]);
  }
}

void TovPDImageColorMap::BuildLinear(const TovPDRanges& minimums, const TovPDRanges& extents) {
  for (int32_t d = 0; d < count_; ++d) {
    tables_[d].resize(static_cast<size_t>(maxSample_) + 1);
    for (int32_t s = 0; s <= maxSample_; ++s) {
      // Example at bits 4 with range 0..1: s 5 gives 5/15, about 0.333, and s 15 gives 1.0.
      tables_[d][s] = DoubleToFixed(s * extents[d] / maxSample_ + minimums[d]);
    }
  }
}

TovPDColor TovPDImageColorMap::ComponentsAt(std::span<const double> positions) const {
  TovPDColor components{};
  const int32_t tables = base_ ? baseCount_ : count_;
  for (int32_t d = 0; d < tables; ++d) {
    // With a base, the single palette or tint position drives every table; otherwise each
    // component has its own position.
    const double position = positions[base_ ? 0 : static_cast<size_t>(d)];
    const auto low = static_cast<size_t>(position);
    // The upper neighbour is clamped to the last entry, so position 2.25 blends entries 2 and 3 at
    // a quarter, and the top position reads itself.
    const size_t high = std::min(low + 1, tables_[d].size() - 1);
    const double fraction = position - static_cast<double>(low);
    components[d] = static_cast<int32_t>(std::lround(tables_[d][low] + fraction * (tables_[d][high] - tables_[d][low])));
  }
  return components;
}

TovPDColor TovPDImageColorMap::Components(std::span<const uint8_t> samples, size_t offset) const {
  TovPDColor components{};
  const int32_t tables = base_ ? baseCount_ : count_;
  for (int32_t d = 0; d < tables; ++d) {
    // With a base, a pixel is one sample at offset; otherwise its samples follow each other.
    const size_t at = base_ ? offset : offset + static_cast<size_t>(d);
    const uint8_t sample = at < samples.size() ? samples[at] : 0;
    // A sample above maxSample_ reads 0 instead of indexing past the table.
    components[d] = sample <= maxSample_ ? tables_[d][sample] : 0;
  }
  return components;
}

int32_t TovPDImageColorMap::GetGray(std::span<const uint8_t> samples, size_t offset) const {
  if (!valid_) return 0;
  TovPDColor components = Components(samples, offset);
  TovPDColor gray{};
  if (base_) {
    base_->GetGray(components, gray);
  } else if (space_) {
    space_->GetGray(components, gray);
  } else {
    gray[0] = components[0];
  }
  return gray[0];
}

TovPDColor TovPDImageColorMap::GetRGB(std::span<const uint8_t> samples, size_t offset) const {
  if (!valid_) return TovPDColor{};
  // Without a sampler the tables convert directly and nothing is cached.
  if (!sampler_) return RGBOf(Components(samples, offset));
  // A key of more than eight samples does not fit 64 bits, so such pixels are sampled each time.
  if (KeyWidth() > sizeof(uint64_t)) return SampledRGB(samples, offset);
  const uint64_t key = PixelKey(samples, offset);
  TTintedColor* slot = &TintedSlot(key);
  // A miss is an empty slot or one held by another key; the other key's colour is overwritten.
  if (!slot->used || slot->key != key) {
    // Only a newly filled slot counts; past half full the table may grow, and the key's slot is
    // found again in the new table.
    if (!slot->used && ++tintedUsed_ > tintedColors_.size() / 2) slot = &GrowTintedColors(key);
    const TovPDColor rgb = SampledRGB(samples, offset);
    *slot = {key, {rgb[0], rgb[1], rgb[2]}, true};
  }
  TovPDColor rgb{};
  std::copy(slot->rgb.begin(), slot->rgb.end(), rgb.begin());
  return rgb;
}

namespace {

// Slots the table of tinted colours starts with: no more than one sample
// has keys, and few enough that a picture of few colours costs little.
constexpr size_t kFirstTintedSlots = 256;
// The slot count must be a power of two because TintedSlot takes its log2 as the hash's bit count.
static_assert(std::has_single_bit(limits::kMaxPictureTintColors) && kFirstTintedSlots <= limits::kMaxPictureTintColors);

}  // namespace

TovPDImageColorMap::TTintedColor& TovPDImageColorMap::TintedSlot(uint64_t key) const {
  // The table is made on first use, so maps without a sampler never allocate it.
  if (tintedColors_.empty()) tintedColors_.resize(kFirstTintedSlots);
  // The key's slot by Fibonacci hashing: the product's top bits.
  const int bits = std::bit_width(tintedColors_.size()) - 1;
  // With 256 slots, bits is 8 and the product's top 8 bits pick slot 0..255.
  return tintedColors_[(key * 0x9E3779B97F4A7C15ull) >> (64 - bits)];
}

TovPDImageColorMap::TTintedColor& TovPDImageColorMap::GrowTintedColors(uint64_t key) const {
  // Single-sample keys never grow the table; at the bound, new keys just take over colliding
  // slots.
  if (KeyWidth() > 1 && tintedColors_.size() < limits::kMaxPictureTintColors) {
    std::vector<TTintedColor> kept(tintedColors_.size() * 2);
    kept.swap(tintedColors_);
    // The count restarts at 1 for the key about to be stored, plus each moved colour landing in an
    // empty slot; colours colliding in the new table keep the later one.
    tintedUsed_ = 1;
    for (const TTintedColor& slot : kept) {
      TTintedColor& moved = TintedSlot(slot.key);
      if (slot.used && !moved.used) ++tintedUsed_;
      if (slot.used) moved = slot;
    }
  }
  return TintedSlot(key);
}

size_t TovPDImageColorMap::KeyWidth() const { return base_ ? 1 : static_cast<size_t>(count_); }

uint64_t TovPDImageColorMap::PixelKey(std::span<const uint8_t> samples, size_t offset) const {
  uint64_t key = 0;
  // Samples are packed big-end first: 0x12, 0x34, 0x56 give key 0x123456.
  for (size_t i = 0; i < KeyWidth(); ++i) key = key << 8 | (offset + i < samples.size() ? samples[offset + i] : 0);
  return key;
}

TovPDColor TovPDImageColorMap::SampledRGB(std::span<const uint8_t> samples, size_t offset) const {
  std::array<uint8_t, kMaxColorComponents> pixel{};
  // Limits the samples copied to the pixel buffer's size.
  const size_t width = std::min(KeyWidth(), pixel.size());
  for (size_t i = 0; i < width; ++i) pixel[i] = offset + i < samples.size() ? samples[offset + i] : 0;
  const TTintSampler::TColor color = sampler_->Color({pixel.data(), width});
  TovPDColor rgb{};
  for (size_t c = 0; c < color.size(); ++c) rgb[c] = static_cast<int32_t>(std::lround(color[c]));
  return rgb;
}

TovPDColor TovPDImageColorMap::RGBOf(TovPDColor components) const {
  TovPDColor rgb{};
  if (base_) {
    base_->GetRGB(components, rgb);
  } else if (space_) {
    space_->GetRGB(components, rgb);
  } else {
    // With no space the gray value is copied to all three channels.
    rgb[0] = rgb[1] = rgb[2] = components[0];
  }
  return rgb;
}

uint8_t TovPDImageColorMap::ToByte(int32_t value) {
  const int64_t clamped = std::clamp<int64_t>(value, 0, kFixedOne);
  // Rounds to the nearest byte: 32768 (0.5) gives 128 and 65536 (1.0) gives 255.
  return static_cast<uint8_t>(std::min<int64_t>((clamped * 255 + 0x8000) >> 16, 255));
}

}  // namespace orv
