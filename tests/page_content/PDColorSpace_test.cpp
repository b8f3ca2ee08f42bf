/*
 * Checks which objects the TovPDColorSpace factory turns into spaces and how each space converts a
 * colour to gray, RGB and CMYK. It also covers self-referencing bases, operands that saturate, and
 * default colours and ranges. Colours are 16.16 fixed point, so 65536 is 1.0 and 32768 is 0.5.
 * Parse builds the object and the space from it and returns both in one struct, so the object
 * lives as long as the space. The conversion table is data-driven: each case names a space, an
 * input, which Get method to call and only the components to compare.
 */
#include "PDColorSpace.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "PDIndexedColorSpace.h"
#include "PDObjectText.h"
#include "PDState.h"
#include "PageRunner.h"
#include "PdfFixture.h"
#include "RecordingDevice.h"

namespace orv {
namespace {

using namespace std::string_view_literals;

// Fills the first components from the list in order and leaves the rest at 0; the list must not be
// longer than a TovPDColor.
TovPDColor Fixed(std::initializer_list<double> values) {
  TovPDColor color{};
  int i = 0;
  for (double v : values) color[i++] = DoubleToFixed(v);
  return color;
}

struct ParsedSpace {
  std::unique_ptr<TovPDBaseObject> object;
  std::unique_ptr<TovPDColorSpace> space;
};

ParsedSpace Parse(std::string_view text) {
  ParsedSpace parsed;
  parsed.object = pctest::ParseObject(text);
  parsed.space = TovPDColorSpace::CreateColorSpace(parsed.object.get(), "CS0");
  return parsed;
}

enum class Conversion { Gray, RGB, CMYK };

// expected may be shorter than the colour; only its components are compared.
struct ConversionCase {
  std::string_view space;
  TovPDColor input;
  Conversion conversion;
  std::vector<int32_t> expected;
  const char* why;
};

TEST(PDColorSpace, ConversionsMatchTheirDefinitions) {
  const auto separation =
      "[/Separation /Black /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>]"sv;
  // The calculator cases trace as PostScript. Tint 1 through { dup 0 exch 0.5 mul } leaves 1 0
  // 0.5, which is RGB 65536 0 32768. Tints 0.25 0.5 through { 0 exch 0 } leave 0.25 0 0.5 0, which
  // is CMYK 16384 0 32768 0.
  const ConversionCase cases[] = {
      {"/DeviceCMYK", Fixed({0, 0, 0, 1}), Conversion::RGB, {8998, 7969, 8224}, "pure black ink blends to its corner"},
      {"/DeviceCMYK", Fixed({0, 0, 0, 0}), Conversion::RGB, {65536, 65536, 65536}, "no ink is white"},
      {"/DeviceCMYK", Fixed({0, 0, 0, 1}), Conversion::Gray, {0}, "0.5 rounds to the even 0"},
      {"/DeviceCMYK", Fixed({1, 1, 1, 1}), Conversion::Gray, {-65535}, "gray of full ink is negative, not clamped"},
      {"/DeviceRGB", Fixed({1, 0, 0}), Conversion::CMYK, {0, 65536, 65536, 0}, "red takes magenta and yellow"},
      {"/DeviceRGB", Fixed({2, -1, 0.5}), Conversion::RGB, {65536, 0, 32768}, "components are clamped"},
      {"/G", Fixed({0.25}), Conversion::CMYK, {0, 0, 0, 49152}, "gray to black ink"},
      {"[/Lab << /WhitePoint [0.9505 1 1.089] >>]", Fixed({100, 0, 0}), Conversion::RGB, {65536, 65536, 65536},
       "Lab white is white for any white point"},
      {"[/Lab << /WhitePoint [0.9642 1 0.8249] >>]", Fixed({100, 0, 0}), Conversion::RGB, {65536, 65536, 65536},
       "Lab white is white for any white point"},
      {"[/Indexed /DeviceRGB 1 <FF000000FF00>]", Fixed({1.0}), Conversion::RGB, {0, 65536, 0}, "second entry"},
      {"[/Indexed /DeviceRGB 1 <FF000000FF00>]", Fixed({1.6}), Conversion::RGB, {0, 65536, 0},
       "index 2 limited to hival"},
      {"[/Indexed /DeviceRGB 1 (\xff\x00\x00\x00\xff\x00)]"sv, Fixed({0}), Conversion::RGB, {65536, 0, 0},
       "literal lookup string"},
      {separation, Fixed({0.5}), Conversion::CMYK, {0, 0, 0, 32768}, "tint through the function"},
      {"[/Separation /PANTONE#20Red /DeviceRGB << /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1] /Length 22 "
       ">>\nstream\n{ dup 0 exch 0.5 mul }\nendstream]",
       Fixed({1}), Conversion::RGB, {65536, 0, 32768}, "tint through a calculator function"},
      {"[/DeviceN [/Cyan /Spot] /DeviceCMYK << /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] "
       "/Length 12 >>\nstream\n{ 0 exch 0 }\nendstream]",
       Fixed({0.25, 0.5}), Conversion::CMYK, {16384, 0, 32768, 0}, "tints through a calculator function"},
      {"[/Pattern /DeviceRGB]", Fixed({0.3}), Conversion::CMYK, {0, 0, 0, 65536}, "patterns paint black"},
  };
  for (const auto& c : cases) {
    auto parsed = Parse(c.space);
    ASSERT_TRUE(parsed.space) << c.why;
    // out starts at zero for each case, so a method that writes nothing shows up as zeros.
    TovPDColor out{};
    switch (c.conversion) {
      case Conversion::Gray: parsed.space->GetGray(c.input, out); break;
      case Conversion::RGB: parsed.space->GetRGB(c.input, out); break;
      case Conversion::CMYK: parsed.space->GetCMYK(c.input, out); break;
    }
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(out[i], c.expected[i]) << c.why << " [" << i << "]";
  }
}

// With /N 3 and no device-space alternate, the space converts as RGB: red input gives full magenta
// in out[1].
TEST(PDColorSpace, ICCBasedFollowsNWhenAlternateIsNotADeviceSpace) {
  const std::pair<std::string_view, const char*> cases[] = {
      {"[/ICCBased << /N 3 /Length 0 >>\nstream\n\nendstream]", "no alternate"},
      {"[/ICCBased << /N 3 /Alternate /Lab /Length 0 >>\nstream\n\nendstream]", "Lab alternate ignored"},
  };
  for (const auto& [text, why] : cases) {
    auto parsed = Parse(text);
    ASSERT_TRUE(parsed.space) << why;
    EXPECT_EQ(parsed.space->GetComponentCount(), 3) << why;
    TovPDColor out{};
    parsed.space->GetCMYK(Fixed({1, 0, 0}), out);
    EXPECT_EQ(out[1], 65536) << why;
  }
}

// Bare /Pattern and /Lab names make no space, while the /CMYK abbreviation and a /CalRGB array do.
TEST(PDColorSpace, FactoryKnowsNamesAndArrays) {
  const std::pair<std::string_view, bool> cases[] = {
      {"/DeviceRGB", true}, {"/CMYK", true},       {"/Pattern", false},
      {"/Lab", false},      {"[/CalRGB << >>]", true}, {"[/Unknown]", false},
      {"42", false},
  };
  for (const auto& [text, made] : cases) EXPECT_EQ(Parse(text).space != nullptr, made) << text;
  // IsNamed compares against the name passed to CreateColorSpace.
  EXPECT_TRUE(Parse("/DeviceGray").space->IsNamed("CS0"));
}

TEST(PDColorSpace, SelfReferencingBaseStopsAtDepthLimit) {
  const auto tint = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>"sv;
  // Each array names object 1, which is the array itself, as its base or alternate.
  const std::string cycles[] = {
      "[/Indexed 1 0 R 0 <00>]",
      "[/Separation /Spot 1 0 R " + std::string(tint) + "]",
      "[/DeviceN [/Spot] 1 0 R " + std::string(tint) + "]",
  };
  for (const std::string& text : cycles) {
    pctest::SelfDocument document(text);
    auto space = TovPDColorSpace::CreateColorSpace(document.Self(), "");
    // The innermost level has no base or alternate; the chain ends instead
    // of overflowing the stack, and no level invents a colour.
    ASSERT_TRUE(space) << text;
    TovPDColor out{};
    // A sentinel of 123 in every component reveals any write made by the three conversions.
    out.fill(123);
    space->GetRGB(Fixed({0}), out);
    space->GetGray(Fixed({0}), out);
    space->GetCMYK(Fixed({0}), out);
    EXPECT_EQ(out[0], 123) << text;
    EXPECT_EQ(out[3], 123) << text;
  }
}

// A device that also converts every fill colour it is given, as the content
// extractor does.
class TConvertingDevice : public pctest::RecordingDevice {
 public:
  // Logs the update as the recording device does, then keeps the last RGB from the state and the
  // last CMYK from the fill space for the test to compare.
  void UpdateFillColor(TovPDState& state) override {
    RecordingDevice::UpdateFillColor(state);
    state.GetFillRGB(rgb);
    state.GetFillColorSpace()->GetCMYK(state.FillColor, cmyk);
  }
  TovPDColor rgb{};
  TovPDColor cmyk{};
};

// PDF numbers have no exponent ("1e12" is 1 and an operator): the int32
// extremes and reals past 32768 are what leave the 16.16 range.
TEST(PDColorSpace, OperandsPastTheFixedPointRangeSaturateAndConvertClamped) {
  // 2147483647 is a plain integer and stays INT32_MAX in the fixed colour. 99999.5 × 65536 passes
  // INT32_MAX, so it and its negative saturate to the int32 extremes, as the logged lines show.
  // The conversions then clamp each component to 0..65536.
  const struct {
    std::string_view content;
    std::string logged;
    std::vector<int32_t> rgb;
    std::vector<int32_t> cmyk;
  } cases[] = {
      {"2147483647 g", "UpdateFillColor 0 2147483647", {65536, 65536, 65536}, {0, 0, 0, 0}},
      {"-2147483648 2147483647 0 rg", "UpdateFillColor 2 -2147483648 2147483647 0", {0, 65536, 0},
       {65536, 0, 65536, 0}},
      {"99999.5 0 -99999.5 2147483647 k", "UpdateFillColor 4 2147483647 0 -2147483648 2147483647", {0, 0, 65536},
       {65536, 0, 0, 65536}},
  };
  for (const auto& c : cases) {
    pctest::LoadedPdf pdf(orvtest::MakeSimplePdf(c.content));
    TConvertingDevice device;
    pdf.Render(device);
    // Only the last fill update is checked, which is the one the operator caused.
    EXPECT_EQ(device.LinesOf("UpdateFillColor").back(), c.logged) << c.content;
    for (size_t i = 0; i < c.rgb.size(); ++i) EXPECT_EQ(device.rgb[i], c.rgb[i]) << c.content << " red+" << i;
    for (size_t i = 0; i < c.cmyk.size(); ++i) EXPECT_EQ(device.cmyk[i], c.cmyk[i]) << c.content << " cyan+" << i;
  }
}

TEST(PDColorSpace, DefaultColorsAndRanges) {
  TovPDColor color{};
  // CMYK defaults to black, with K at 1.0.
  Parse("/DeviceCMYK").space->GetDefaultColor(color);
  EXPECT_EQ(color[3], 65536);
  // The Lab default is 0 for a and b, clamped into their ranges: 0 in [10, 20] becomes 10, and 0
  // in [-30, -5] becomes -5.
  Parse("[/Lab << /Range [10 20 -30 -5] >>]").space->GetDefaultColor(color);
  EXPECT_EQ(color[1], DoubleToFixed(10));
  EXPECT_EQ(color[2], DoubleToFixed(-5));
  TovPDRanges minimums{}, extents{};
  // The extent follows the last argument, 15, not hival 3.
  Parse("[/Indexed /DeviceGray 3 <00112233>]").space->GetDefaultRanges(minimums, extents, 15);
  EXPECT_EQ(extents[0], 15.0);
}

TEST(PDColorSpace, FixedPointHelpersSaturate) {
  // 1e9 saturates at INT32_MAX; a negative value smaller than one 1/65536 unit gives 0, not -1.
  EXPECT_EQ(DoubleToFixed(1e9), INT32_MAX);
  EXPECT_EQ(DoubleToFixed(-0.99999 / 65536), 0);
  // ClampFixed takes an int64 and limits it to 0..65536, so 2^40 becomes 65536.
  EXPECT_EQ(ClampFixed(-5), 0);
  EXPECT_EQ(ClampFixed(int64_t{1} << 40), 65536);
}

}  // namespace
}  // namespace orv
