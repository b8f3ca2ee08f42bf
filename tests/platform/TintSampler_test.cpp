#include "TintSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Limits.h"

namespace orv {
namespace {

using TColor = TTintSampler::TColor;
using TInks = std::function<TColor(const std::vector<double>& tints)>;  // tints in 0..1

// A sampler over inks whose conversions are counted; positions go to inks
// as tints in 0..1.
struct TCountedSampler {
  TCountedSampler(size_t components, int32_t maxSample, TInks inks)
      : sampler(components, maxSample, [this, maxSample, inks](std::span<const double> positions) {
          ++conversions;
          std::vector<double> tints;
          for (double p : positions) tints.push_back(p / maxSample);
          return inks(tints);
        }) {}
  size_t conversions = 0;
  TTintSampler sampler;
};

// Pixel values that run through the whole range of every ink, none twice:
// a step of 7 along the first, mixed steps along the others.
std::vector<uint8_t> Pixel(size_t n, size_t components, int32_t maxSample) {
  std::vector<uint8_t> pixel(components);
  for (size_t i = 0; i < components; ++i, n /= static_cast<size_t>(maxSample) + 1)
    pixel[i] = static_cast<uint8_t>((n * (i == 0 ? 1 : 7 + 2 * i)) % (static_cast<size_t>(maxSample) + 1));
  return pixel;
}

TColor Expected(const TInks& inks, const std::vector<uint8_t>& pixel, int32_t maxSample) {
  std::vector<double> tints;
  for (uint8_t v : pixel) tints.push_back(static_cast<double>(v) / maxSample);
  return inks(tints);
}

// The first values a picture meets convert exactly; later ones come off the
// grid, within a fraction of a level of the transform for smooth ones
// (simplex interpolation is exact for a linear transform), exactly where
// the grid holds every sample value, and within a few levels past a kink.
TEST(TintSampler, ColoursPastTheExactConversionsAreReadOffTheGrid) {
  const struct {
    const char* name;
    size_t components;
    int32_t maxSample;
    TInks inks;
    double tolerance;  // in levels of 0..255 after the exact conversions
  } cases[] = {
      {"linear-three-inks", 3, 255,
       [](const std::vector<double>& t) {
         return TColor{255 * (0.2 * t[0] + 0.5 * t[1] + 0.3 * t[2]), 255 * (1 - t[1]), 255 * t[2]};
       },
       1e-6},
      {"squares-three-inks", 3, 255,
       [](const std::vector<double>& t) {
         return TColor{255 * (1 - t[0] * t[0]), 255 * (1 - t[1] * t[1]), 255 * (1 - t[2] * t[0])};
       },
       0.5},
      {"cmyk-like-four-inks", 4, 255,
       [](const std::vector<double>& t) {
         return TColor{255 * (1 - t[0]) * (1 - t[3]), 255 * (1 - t[1]) * (1 - t[3]), 255 * (1 - t[2]) * (1 - t[3])};
       },
       4},
      {"clipped-sum-three-inks", 3, 255,
       [](const std::vector<double>& t) { return TColor{255 * std::min(1.0, t[0] + t[1]), 255 * t[2], 0}; }, 5},
      {"every-value-a-point-four-bits", 3, 15,
       [](const std::vector<double>& t) {
         return TColor{std::fmod(t[0] * 977 + t[1] * 31, 255), std::fmod(t[2] * 1013, 255), 255 * t[0] * t[1]};
       },
       1e-9},
  };
  for (const auto& c : cases) {
    TCountedSampler counted(c.components, c.maxSample, c.inks);
    constexpr size_t kPixels = limits::kMaxExactPictureTints + 50'000;
    double worst = 0;
    for (size_t n = 0; n < kPixels; ++n) {
      const std::vector<uint8_t> pixel = Pixel(n, c.components, c.maxSample);
      const TColor ours = counted.sampler.Color(pixel);
      const TColor expected = Expected(c.inks, pixel, c.maxSample);
      for (size_t i = 0; i < ours.size(); ++i) {
        if (n < limits::kMaxExactPictureTints) {
          ASSERT_EQ(ours[i], expected[i]) << c.name << " at " << n;
        }
        worst = std::max(worst, std::abs(ours[i] - expected[i]));
      }
    }
    EXPECT_LE(worst, c.tolerance) << c.name;
    EXPECT_LE(counted.conversions, limits::kMaxExactPictureTints + limits::kMaxTintGridPoints) << c.name;
  }
}

// A picture's conversions stay bounded however many colours it holds, up to
// nine inks; one of ten inks, whose grid would be too coarse to read colours
// off, converts every value exactly.
TEST(TintSampler, ConversionsAreBoundedUpToNineInksAndExactBeyond) {
  const auto mean = [](const std::vector<double>& t) {
    double sum = 0;
    for (double v : t) sum += v * v;
    return TColor{255 * sum / static_cast<double>(t.size()), 0, 0};
  };
  for (size_t components : {size_t{1}, size_t{2}, size_t{5}, size_t{9}, size_t{10}}) {
    TCountedSampler counted(components, 255, mean);
    constexpr size_t kPixels = 200'000;
    for (size_t n = 0; n < kPixels; ++n) {
      const std::vector<uint8_t> pixel = Pixel(n * 2654435761u, components, 255);
      const TColor ours = counted.sampler.Color(pixel);
      if (components == 10) {
        ASSERT_EQ(ours, Expected(mean, pixel, 255));
      }
    }
    const std::string name = std::to_string(components) + " inks";
    if (components < 10) {
      EXPECT_LE(counted.conversions, limits::kMaxExactPictureTints + limits::kMaxTintGridPoints) << name;
    } else {
      EXPECT_EQ(counted.conversions, kPixels) << name;
    }
  }
}

}  // namespace
}  // namespace orv
