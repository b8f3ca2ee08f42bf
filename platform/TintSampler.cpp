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
// Kept colours the grid is checked against, spread over all of them, and
// points of a grid held whole checked against their neighbours.
constexpr size_t kGridChecks = 1024;
// How much farther a point may lie from its neighbours' mean than
// interpolation may stray: a smooth curve's second difference over one
// step is some four times the error interpolating it leaves.
constexpr double kCurveToError = 4;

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

// Whether every point of the grid fits the bound.
bool WholeGridFits(size_t components, size_t side) {
  size_t points = 1;
  for (size_t i = 0; i < components && points <= limits::kMaxTintGridPoints; ++i) points *= side;
  return points <= limits::kMaxTintGridPoints;
}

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
      wholeGrid_(WholeGridFits(components_, side_)),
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
// them, and on a spread of the grid's own points: a transform far from
// linear within the grid's cells (a threshold, a steep curve between two
// points of a coarse grid) converts every value, though the picture's
// first colours all lie on one side of it.
bool TTintSampler::GridTrusted() {
  if (trust_ == TGridTrust::Unchecked) {
    trust_ = GridHoldsKeptColors() && GridFollowsItsPoints() ? TGridTrust::Trusted : TGridTrust::Refused;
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

// Each point checked lies near the mean of its two neighbours along one
// ink. Half their difference, a curve's second difference, is some four
// times the error interpolating it leaves, and half the jump of a
// threshold between them. Only a grid held whole is checked: the points
// of one of more inks are those its picture's colours need.
bool TTintSampler::GridFollowsItsPoints() {
  if (!wholeGrid_ || side_ < 3) return true;
  uint64_t state = 0x9E3779B97F4A7C15ull;  // a linear congruential sequence
  const auto next = [&](uint64_t below) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % below;
  };
  for (size_t check = 0; check < kGridChecks; ++check) {
    for (uint8_t& coordinate : corner_) coordinate = static_cast<uint8_t>(1 + next(side_ - 2));
    const size_t ink = next(components_);
    std::array<TColor, 3> line{};  // before, at and after the point
    --corner_[ink];
    for (TColor& point : line) {
      const TColor* made = Point();
      if (!made) return false;
      point = *made;
      ++corner_[ink];
    }
    for (size_t c = 0; c < line[1].size(); ++c)
      if (std::abs(line[0][c] + line[2][c] - 2 * line[1][c]) / 2 > kCurveToError * tolerance_) return false;
  }
  return true;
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
