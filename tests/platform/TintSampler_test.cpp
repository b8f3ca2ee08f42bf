#include "TintSampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Limits.h"

namespace orv {
namespace {

using TColor = TTintSampler::TColor;
using TInks = std::function<TColor(const std::vector<double>& tints)>;  // tints in 0..1
constexpr double kFull = 255;  // a full channel of the inks' colours

// A sampler over inks whose conversions are counted, those of grid points
// (any other position than the pixel asked for) apart; positions go to
// inks as tints in 0..1.
struct TCountedSampler {
  TCountedSampler(size_t components, int32_t maxSample, TInks inks)
      : sampler(components, maxSample, kFull, [this, maxSample, inks](std::span<const double> positions) {
          ++conversions;
          gridPoints += !std::equal(positions.begin(), positions.end(), asked.begin(), asked.end());
          std::vector<double> tints;
          for (double p : positions) tints.push_back(p / maxSample);
          return inks(tints);
        }) {}
  TColor Color(const std::vector<uint8_t>& pixel) {
    asked = pixel;
    return sampler.Color(pixel);
  }
  size_t conversions = 0;
  size_t gridPoints = 0;
  std::vector<uint8_t> asked;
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
    constexpr size_t kPixels = limits::kPictureTintsBeforeGrid + 100'000;
    double worst = 0;
    for (size_t n = 0; n < kPixels; ++n) {
      const std::vector<uint8_t> pixel = Pixel(n, c.components, c.maxSample);
      const TColor ours = counted.Color(pixel);
      const TColor expected = Expected(c.inks, pixel, c.maxSample);
      for (size_t i = 0; i < ours.size(); ++i) {
        if (n < limits::kPictureTintsBeforeGrid) {
          ASSERT_EQ(ours[i], expected[i]) << c.name << " at " << n;
        }
        worst = std::max(worst, std::abs(ours[i] - expected[i]));
      }
    }
    EXPECT_LE(worst, c.tolerance) << c.name;
    EXPECT_LE(counted.conversions, limits::kPictureTintsBeforeGrid + limits::kMaxTintGridPoints) << c.name;
  }
}

// The exact conversions count distinct values, however often a value
// comes back and however many inks a pixel has: every one of a picture's
// first distinct colours is exact, and converted once; so is every colour
// of a picture whose grid cannot hold them.
TEST(TintSampler, EachDistinctValueIsConvertedOnceAndKept) {
  const TInks squares = [](const std::vector<double>& t) {
    return TColor{255 * (1 - t[0] * t[0]), 255 * (1 - t[1] * t[1]), 255 * t[t.size() - 1] * t[0]};
  };
  // A threshold on every ink: no grid holds its colours.
  const TInks steps = [](const std::vector<double>& t) {
    return TColor{t[0] > 0.5 ? 255.0 : 0.0, t[1] > 0.5 ? 255.0 : 0.0, t[t.size() - 1] > 0.3 ? 255.0 : 0.0};
  };
  const struct {
    const char* name;
    size_t components, colours, passes;
    TInks inks;
  } cases[] = {
      {"nine inks, four colours, past the bound in pixels", 9, 4, 20'000, squares},
      {"four inks, as many colours as come before the grid, met again in another order", 4,
       limits::kPictureTintsBeforeGrid, 3, squares},
      {"two inks, as many colours as come before the grid, each twice", 2, limits::kPictureTintsBeforeGrid, 2, squares},
      {"four inks, 40,000 colours no grid holds, met again in another order", 4, 40'000, 3, steps},
      {"two inks, every value twice, no grid holding them", 2, 65'536, 2, steps},
  };
  for (const auto& c : cases) {
    TCountedSampler counted(c.components, 255, c.inks);
    size_t wrong = 0;
    for (size_t pass = 0; pass < c.passes; ++pass) {
      for (size_t n = 0; n < c.colours; ++n) {
        const size_t colour = pass % 2 == 0 ? n : n * 7919 % c.colours;
        const std::vector<uint8_t> pixel = Pixel(colour * 40'503 % 65'536, c.components, 255);
        wrong += counted.Color(pixel) != Expected(c.inks, pixel, 255);
      }
    }
    EXPECT_EQ(wrong, 0u) << c.name;
    EXPECT_EQ(counted.conversions - counted.gridPoints, c.colours) << c.name;
  }
}

// Smooth pictures past the exact conversions read their colours off the
// grid with a bounded number of conversions, whatever their number of inks
// (points made as the picture's colours need them past six); a transform
// the grid cannot follow (a threshold), and points run out on a picture of
// scattered colours, convert every value: colours stay right either way.
// The grid never takes more points than its bound, however many its
// picture's colours would need.
TEST(TintSampler, ConversionsAreBoundedWhereTheGridHoldsTheColours) {
  enum class TGrid { Holds, Refused, RunsOut };
  const TInks mixed = [](const std::vector<double>& t) {
    double sum = 0, even = 0, odd = 0;
    for (size_t i = 0; i < t.size(); ++i) (i % 2 ? odd : even) += t[i];
    for (double v : t) sum += v;
    const double n = static_cast<double>(t.size());
    even /= std::ceil(n / 2);
    odd = t.size() > 1 ? odd / std::floor(n / 2) : 0;
    return TColor{255 * (1 - sum / n), 255 * (1 - even) * (1 - odd), 255 * (sum / n) * (sum / n)};
  };
  const TInks threshold = [](const std::vector<double>& t) { return TColor{t[0] > 0.5 ? 255.0 : 0.0, 255 * t[1], 0}; };
  // Side x side pixels: the inks run across, down and along mixes of both.
  const auto smooth = [](size_t n, size_t components) {
    constexpr size_t kSide = 512;
    std::vector<uint8_t> pixel(components);
    const size_t x = n % kSide, y = n / kSide;
    for (size_t i = 0; i < components; ++i)
      pixel[i] = static_cast<uint8_t>((x * (i + 1) + y * (components - i)) * 255 / ((components + 1) * (kSide - 1)));
    return pixel;
  };
  // Three inks whose first stays below 0.4 for the first 20,000 pixels,
  // then runs from 0.47 to 0.53.
  const auto belowThenAcross = [](size_t n, size_t components) {
    std::vector<uint8_t> pixel(components);
    pixel[0] = static_cast<uint8_t>(n < 20'000 ? n % 100 : 120 + n / 97 % 16);
    pixel[1] = static_cast<uint8_t>(n);
    pixel[2] = static_cast<uint8_t>(n >> 8);
    return pixel;
  };
  // Every ink of every pixel a value of its own, hashed.
  const auto scattered = [](size_t n, size_t components) {
    std::vector<uint8_t> pixel(components);
    for (size_t i = 0; i < components; ++i) {
      uint64_t z = (n * components + i + 1) * 0x9E3779B97F4A7C15ull;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      pixel[i] = static_cast<uint8_t>((z ^ (z >> 31)) >> 56);
    }
    return pixel;
  };
  const struct {
    const char* name;
    size_t components;
    TInks inks;
    std::function<std::vector<uint8_t>(size_t, size_t)> pixels;
    TGrid grid;
  } cases[] = {
      {"one ink", 1, mixed, scattered, TGrid::Holds},
      {"two inks", 2, mixed, scattered, TGrid::Holds},
      {"five inks", 5, mixed, scattered, TGrid::Holds},
      {"six inks", 6, mixed, scattered, TGrid::Holds},
      {"nine inks", 9, mixed, smooth, TGrid::Holds},
      {"ten inks", 10, mixed, smooth, TGrid::Holds},
      {"thirty-two inks", 32, mixed, smooth, TGrid::Holds},
      {"threshold", 3, threshold, scattered, TGrid::Refused},
      {"a threshold the first colours never reach", 3, threshold, belowThenAcross, TGrid::Refused},
      {"ten inks scattered", 10, mixed, scattered, TGrid::RunsOut},
  };
  for (const auto& c : cases) {
    TCountedSampler counted(c.components, 255, c.inks);
    constexpr size_t kPixels = 512 * 512;
    size_t conversionsDue = 0;  // of the pixels after the table is full
    double worst = 0;
    for (size_t n = 0; n < kPixels; ++n) {
      const std::vector<uint8_t> pixel = c.pixels(n, c.components);
      const size_t before = counted.conversions;
      const TColor ours = counted.Color(pixel);
      const TColor expected = Expected(c.inks, pixel, 255);
      for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - expected[i]));
      conversionsDue += counted.conversions > before && before >= limits::kMaxExactPictureTints;
    }
    EXPECT_LE(worst, 6.0) << c.name << ": levels from the transform";
    if (c.grid == TGrid::Holds) {
      EXPECT_LE(counted.conversions, limits::kPictureTintsBeforeGrid + limits::kMaxTintGridPoints) << c.name;
    } else {
      EXPECT_GT(conversionsDue, limits::kMaxTintGridPoints) << c.name;
    }
    if (c.grid == TGrid::RunsOut) {
      EXPECT_EQ(counted.gridPoints, limits::kMaxTintGridPoints) << c.name << ": the points run out at the bound";
    } else {
      EXPECT_LE(counted.gridPoints, limits::kMaxTintGridPoints) << c.name;
    }
  }
}

}  // namespace
}  // namespace orv
