#include "TintSampler.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

}  // namespace

TTintSampler::TTintSampler(size_t components, int32_t maxSample, double fullChannel, TConvert convert)
    : components_(std::clamp<size_t>(components, 1, static_cast<size_t>(limits::kMaxColorComponents))),
      maxSample_(std::max(maxSample, 1)),
      tolerance_(fullChannel * kGridTolerance),
      convert_(std::move(convert)),
      key_(components_, '\0'),
      side_(GridSide(components_, maxSample_)),
      positions_(components_),
      order_(components_),
      corner_(components_, '\0') {}

TTintSampler::TColor TTintSampler::Color(std::span<const uint8_t> samples) {
  ReadSamples(samples);
  const std::span<const uint8_t> key(reinterpret_cast<const uint8_t*>(key_.data()), key_.size());
  if (const auto known = exact_.find(key_); known != exact_.end()) return known->second;
  if (exact_.size() < limits::kMaxExactPictureTints) return exact_.emplace(key_, Exact(key)).first->second;
  if (GridTrusted())
    if (const std::optional<TColor> color = Interpolated(key)) return *color;
  return Exact(key);
}

void TTintSampler::ReadSamples(std::span<const uint8_t> samples) {
  for (size_t i = 0; i < components_; ++i)
    key_[i] = static_cast<char>(i < samples.size() ? std::min<int32_t>(samples[i], maxSample_) : 0);
}

TTintSampler::TColor TTintSampler::Exact(std::span<const uint8_t> key) {
  std::copy(key.begin(), key.end(), positions_.begin());
  return convert_(positions_);
}

// Checked once, when the kept colours first run out, against a spread of
// them: a transform far from linear within the grid's cells (a threshold,
// a steep curve between two points of a coarse grid) converts every value.
bool TTintSampler::GridTrusted() {
  if (trust_ == TGridTrust::Unchecked) {
    trust_ = GridHoldsKeptColors() ? TGridTrust::Trusted : TGridTrust::Refused;
    if (trust_ == TGridTrust::Refused) points_ = {};
  }
  return trust_ == TGridTrust::Trusted;
}

bool TTintSampler::GridHoldsKeptColors() {
  const size_t step = std::max<size_t>(exact_.size() / kGridChecks, 1);
  size_t n = 0;
  for (const auto& [key, exact] : exact_) {
    if (n++ % step != 0) continue;
    const std::optional<TColor> grid = Interpolated({reinterpret_cast<const uint8_t*>(key.data()), key.size()});
    for (size_t c = 0; c < exact.size(); ++c)
      if (!grid || std::abs((*grid)[c] - exact[c]) > tolerance_) return false;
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
    corner_[i] = static_cast<char>(low);
  }
  std::iota(order_.begin(), order_.end(), size_t{0});
  std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return positions_[a] > positions_[b]; });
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
  if (const auto known = points_.find(corner_); known != points_.end()) return &known->second;
  if (points_.size() >= limits::kMaxTintGridPoints) return nullptr;
  std::vector<double> at(components_);
  for (size_t i = 0; i < components_; ++i)
    at[i] = static_cast<uint8_t>(corner_[i]) * maxSample_ / static_cast<double>(side_ - 1);
  return &points_.emplace(corner_, convert_(at)).first->second;
}

}  // namespace orv
