#include "TintSampler.h"

#include <algorithm>
#include <numeric>

#include "Limits.h"

namespace orv {

namespace {

// Grid points along each of components axes: as many as fit the bound, no
// more than there are sample values; 0 where fewer than three would fit
// (a grid that coarse would misread colours, not bound their cost).
size_t GridSide(size_t components, int32_t maxSample) {
  const size_t values = static_cast<size_t>(std::max(maxSample, 1)) + 1;
  size_t side = 1;
  for (;;) {
    size_t points = 1;
    for (size_t i = 0; i < components && points <= limits::kMaxTintGridPoints; ++i) points *= side + 1;
    if (points > limits::kMaxTintGridPoints || side == values) break;
    ++side;
  }
  return side >= 3 || side == values ? side : 0;
}

}  // namespace

TTintSampler::TTintSampler(size_t components, int32_t maxSample, TConvert convert)
    : components_(std::max<size_t>(components, 1)),
      maxSample_(std::max(maxSample, 1)),
      convert_(std::move(convert)),
      exactLeft_(limits::kMaxExactPictureTints),
      side_(GridSide(components_, maxSample_)),
      positions_(components_),
      order_(components_),
      strides_(components_) {
  for (size_t i = 0, stride = 1; side_ > 0 && i < components_; ++i, stride *= side_) strides_[i] = stride;
}

TTintSampler::TColor TTintSampler::Color(std::span<const uint8_t> samples) {
  if (side_ == 0) return Exact(samples);
  if (exactLeft_ > 0) {
    --exactLeft_;
    return Exact(samples);
  }
  return Interpolated(samples);
}

TTintSampler::TColor TTintSampler::Exact(std::span<const uint8_t> samples) {
  for (size_t i = 0; i < components_; ++i)
    positions_[i] = i < samples.size() ? std::min<int32_t>(samples[i], maxSample_) : 0;
  return convert_(positions_);
}

// The value lies in one simplex of its grid cell: from the cell's low
// corner, a step along each axis in the order of the value's fractions,
// largest first. Each corner weighs the difference of two fractions.
TTintSampler::TColor TTintSampler::Interpolated(std::span<const uint8_t> samples) {
  const double scale = static_cast<double>(side_ - 1) / maxSample_;
  size_t index = 0;
  for (size_t i = 0; i < components_; ++i) {
    const int32_t sample = i < samples.size() ? std::min<int32_t>(samples[i], maxSample_) : 0;
    const double position = sample * scale;
    const size_t low = std::min(static_cast<size_t>(position), side_ - 2);
    positions_[i] = position - static_cast<double>(low);  // the fraction
    index += low * strides_[i];
  }
  std::iota(order_.begin(), order_.end(), size_t{0});
  std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return positions_[a] > positions_[b]; });
  TColor color{};
  double above = 1;
  for (size_t k = 0; k <= components_; ++k) {
    const double fraction = k < components_ ? positions_[order_[k]] : 0;
    if (const double weight = above - fraction; weight > 0) {
      const TColor& corner = Point(index);
      for (size_t c = 0; c < color.size(); ++c) color[c] += weight * corner[c];
    }
    if (k < components_) index += strides_[order_[k]];
    above = fraction;
  }
  return color;
}

const TTintSampler::TColor& TTintSampler::Point(size_t index) {
  if (points_.empty()) {
    points_.resize(strides_.back() * side_);
    known_.resize(points_.size());
  }
  if (!known_[index]) {
    std::vector<double> at(components_);
    for (size_t i = 0, rest = index; i < components_; ++i, rest /= side_)
      at[i] = static_cast<double>(rest % side_) * maxSample_ / static_cast<double>(side_ - 1);
    points_[index] = convert_(at);
    known_[index] = true;
  }
  return points_[index];
}

}  // namespace orv
