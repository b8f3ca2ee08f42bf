#include "TintSampler.h"

#include <algorithm>
#include <cmath>

#include "Limits.h"

namespace orv {

namespace {

// How far the grid may stray from the kept colours it is checked against,
// as a share of a full channel: the few levels interpolation leaves on a
// smooth transform or past one clamp, well short of a different colour.
constexpr double kGridTolerance = 6.0 / 255;
// Kept colours the grid is checked against, spread over all of them.
constexpr size_t kGridChecks = 1024;

// Points along each axis of a grid whose points are made as needed: fine
// enough that interpolating a smooth transform stays within the tolerance,
// where a grid held whole would have two or three points an ink.
constexpr size_t kMinGridSide = 5;

// Grid points along each of components axes: as many as the bound holds
// whole, at least kMinGridSide, no more than there are sample values.
size_t GridSide(size_t components, int32_t maxSample) {
  const size_t values = static_cast<size_t>(maxSample) + 1;
  size_t side = kMinGridSide;
  for (;;) {
    size_t points = 1;
    for (size_t i = 0; i < components && points <= limits::kMaxTintGridPoints; ++i) points *= side + 1;
    if (points > limits::kMaxTintGridPoints || side >= values) return std::min(side, values);
    ++side;
  }
}

// FNV-1a over the key's bytes, its high bits folded down: keys are a few
// bytes, looked up once a pixel.
size_t HashOf(std::span<const uint8_t> key) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (const uint8_t byte : key) hash = (hash ^ byte) * 0x100000001B3ull;
  return static_cast<size_t>(hash ^ hash >> 29);
}

// Slots a table of kept colours starts with.
constexpr size_t kFirstSlots = 256;

}  // namespace

const TTintSampler::TColor* TTintSampler::TKeyedColors::Find(std::span<const uint8_t> key) const {
  if (used_.empty()) return nullptr;
  const size_t slot = SlotOf(key);
  return used_[slot] ? &colors_[slot] : nullptr;
}

const TTintSampler::TColor& TTintSampler::TKeyedColors::Add(std::span<const uint8_t> key, const TColor& color) {
  // At most half the slots are used, so that a probe ends soon.
  if (2 * (size_ + 1) > used_.size()) Grow();
  const size_t slot = SlotOf(key);
  std::copy(key.begin(), key.end(), keys_.begin() + static_cast<std::ptrdiff_t>(slot * width_));
  used_[slot] = true;
  ++size_;
  return colors_[slot] = color;
}

void TTintSampler::TKeyedColors::Clear() { *this = TKeyedColors(width_); }

size_t TTintSampler::TKeyedColors::SlotOf(std::span<const uint8_t> key) const {
  const size_t mask = used_.size() - 1;
  for (size_t slot = HashOf(key) & mask;; slot = (slot + 1) & mask) {
    if (!used_[slot]) return slot;
    const uint8_t* held = keys_.data() + slot * width_;
    size_t same = 0;
    while (same < width_ && held[same] == key[same]) ++same;
    if (same == width_) return slot;
  }
}

void TTintSampler::TKeyedColors::Grow() {
  TKeyedColors grown(width_);
  const size_t slots = std::max(kFirstSlots, 2 * used_.size());
  grown.keys_.resize(slots * width_);
  grown.colors_.resize(slots);
  grown.used_.resize(slots);
  ForEach([&](std::span<const uint8_t> key, const TColor& color) { grown.Add(key, color); });
  *this = std::move(grown);
}

TTintSampler::TTintSampler(size_t components, int32_t maxSample, double fullChannel, TConvert convert)
    : components_(std::clamp<size_t>(components, 1, static_cast<size_t>(limits::kMaxColorComponents))),
      maxSample_(std::max(maxSample, 1)),
      tolerance_(fullChannel * kGridTolerance),
      convert_(std::move(convert)),
      exact_(components_),
      key_(components_),
      side_(GridSide(components_, maxSample_)),
      points_(components_),
      positions_(components_),
      order_(components_),
      corner_(components_) {}

TTintSampler::TColor TTintSampler::Color(std::span<const uint8_t> samples) {
  ReadSamples(samples);
  if (const TColor* known = exact_.Find(key_)) return *known;
  if (exact_.Size() < limits::kPictureTintsBeforeGrid) return exact_.Add(key_, Exact(key_));
  if (GridTrusted())
    if (const std::optional<TColor> color = Interpolated(key_)) return *color;
  const TColor color = Exact(key_);
  if (exact_.Size() < limits::kMaxExactPictureTints) exact_.Add(key_, color);
  return color;
}

void TTintSampler::ReadSamples(std::span<const uint8_t> samples) {
  for (size_t i = 0; i < components_; ++i)
    key_[i] = static_cast<uint8_t>(i < samples.size() ? std::min<int32_t>(samples[i], maxSample_) : 0);
}

TTintSampler::TColor TTintSampler::Exact(std::span<const uint8_t> key) {
  std::copy(key.begin(), key.end(), positions_.begin());
  return convert_(positions_);
}

// Checked once, when the first kept colours are in, against a spread of
// them: a transform far from linear within the grid's cells (a threshold,
// a steep curve between two points of a coarse grid) converts every value.
bool TTintSampler::GridTrusted() {
  if (trust_ == TGridTrust::Unchecked) {
    trust_ = GridHoldsKeptColors() ? TGridTrust::Trusted : TGridTrust::Refused;
    if (trust_ == TGridTrust::Refused) points_.Clear();
  }
  return trust_ == TGridTrust::Trusted;
}

bool TTintSampler::GridHoldsKeptColors() {
  const size_t step = std::max<size_t>(exact_.Size() / kGridChecks, 1);
  size_t n = 0;
  bool holds = true;
  exact_.ForEach([&](std::span<const uint8_t> key, const TColor& exact) {
    if (!holds || n++ % step != 0) return;
    const std::optional<TColor> grid = Interpolated(key);
    for (size_t c = 0; holds && c < exact.size(); ++c) holds = grid && std::abs((*grid)[c] - exact[c]) <= tolerance_;
  });
  return holds;
}

// The value lies in one simplex of its grid cell: from the cell's low
// corner, a step along each axis in the order of the value's fractions,
// largest first. Each corner weighs the difference of two fractions.
std::optional<TTintSampler::TColor> TTintSampler::Interpolated(std::span<const uint8_t> key) {
  const double scale = static_cast<double>(side_ - 1) / maxSample_;
  for (size_t i = 0; i < components_; ++i) {
    const double position = key[i] * scale;
    const size_t low = std::min(static_cast<size_t>(position), side_ - 2);
    positions_[i] = position - static_cast<double>(low);  // the fraction
    corner_[i] = static_cast<uint8_t>(low);
  }
  // A few components: an insertion sort, stable and without allocating.
  for (size_t i = 0; i < components_; ++i) {
    size_t at = i;
    for (; at > 0 && positions_[order_[at - 1]] < positions_[i]; --at) order_[at] = order_[at - 1];
    order_[at] = i;
  }
  TColor color{};
  double above = 1;
  for (size_t k = 0; k <= components_; ++k) {
    const double fraction = k < components_ ? positions_[order_[k]] : 0;
    if (const double weight = above - fraction; weight > 0) {
      const TColor* point = Point();
      if (!point) return std::nullopt;
      for (size_t c = 0; c < color.size(); ++c) color[c] += weight * (*point)[c];
    }
    if (k < components_) ++corner_[order_[k]];
    above = fraction;
  }
  return color;
}

const TTintSampler::TColor* TTintSampler::Point() {
  if (const TColor* known = points_.Find(corner_)) return known;
  if (points_.Size() >= limits::kMaxTintGridPoints) return nullptr;
  std::vector<double> at(components_);
  for (size_t i = 0; i < components_; ++i) at[i] = corner_[i] * maxSample_ / static_cast<double>(side_ - 1);
  return &points_.Add(corner_, convert_(at));
}

}  // namespace orv
