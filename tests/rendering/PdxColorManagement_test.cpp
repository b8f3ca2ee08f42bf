/*
 * Tests the simple colour manager and the Lab, Separation and DeviceN spaces and image decoding
 * that use it: CMYK, Lab and packing conversions with their clipping, white-point rules, how
 * spaces read their arrays and follow references, the bounds of tint caches, and tint-transform
 * errors. Objects are made from text by ObjectFixture, and numbered ones are registered with
 * Define so references resolve.
 */
#include "PdxColorManagement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Limits.h"
#include "ObjectFixture.h"

namespace orv::pdx {
namespace {

struct TRGB {
  double r = 0;
  double g = 0;
  double b = 0;
};

TPDFPackedColor Packed(int red, int green, int blue) {
  // Red sits in the low byte: Packed(255, 0, 128) is 0x8000FF.
  return static_cast<TPDFPackedColor>(red | green << 8 | blue << 16);
}

TEST(PdxColorManager, CmykConvertsByEitherModel) {
  struct Row {
    bool polynomial;
    double c, m, y, k;
    TRGB expected;
    const char* why;
  };
  // The plain rows fit r = (1 - c)(1 - k) and the same for m and y: c 0.5, k 0.5 gives 0.25, m 0
  // gives 0.5 and y 1 gives 0.
  const std::vector<Row> rows = {
      {true, 0, 0, 0, 0, {1, 1, 1}, "no ink is white"},
      {false, 0, 0, 0, 0, {1, 1, 1}, "no ink is white, plain"},
      {true, 0, 0, 0, 1, {0.1373, 0.1216, 0.1255}, "black ink is not quite black"},
      {false, 0, 0, 0, 1, {0, 0, 0}, "black ink is black, plain"},
      {false, 0.5, 0, 1, 0.5, {0.25, 0.5, 0}, "black added to each ink"},
      {true, 1, 0, 0, 0, {0, 0.6784, 0.9373}, "cyan"},
  };
  for (const Row& row : rows) {
    // A fresh manager for each row, so no row's model switch carries into the next.
    TPDFSimpleColorManager manager;
    manager.PolynomialCMYK = row.polynomial;
    TRGB rgb;
    manager.CMYKToRGB(row.c, row.m, row.y, row.k, rgb.r, rgb.g, rgb.b);
    EXPECT_NEAR(rgb.r, row.expected.r, 1e-4) << row.why;
    EXPECT_NEAR(rgb.g, row.expected.g, 1e-4) << row.why;
    EXPECT_NEAR(rgb.b, row.expected.b, 1e-4) << row.why;
  }
}

TEST(PdxColorManager, PackingClipsEachChannelAndRoundsHalvesToEven) {
  struct Row {
    TRGB rgb;
    TPDFPackedColor expected;
    const char* why;
  };
  const std::vector<Row> rows = {
      {{1.2, -0.1, 0.5}, Packed(255, 0, 128), "clipped, 127.5 rounds to the even 128"},
      {{0.5 / 255 * 5, 1, 0}, Packed(2, 255, 0), "2.5 rounds to the even 2"},
      {{std::nan(""), 0, 1}, Packed(0, 0, 255), "not a number is 0"},
  };
  TPDFSimpleColorManager manager;
  for (const Row& row : rows) EXPECT_EQ(manager.RGBToColor(row.rgb.r, row.rgb.g, row.rgb.b), row.expected) << row.why;
}

TEST(PdxColorManager, LabConvertsThroughXyz) {
  struct Row {
    double l, a, b;
    TRGB expected;
    const char* why;
  };
  const std::vector<Row> rows = {
      {100, 0, 0, {1, 1, 1}, "white"},
      {0, 0, 0, {0, 0, 0}, "black"},
      {-20, 0, 0, {0, 0, 0}, "L below 0 is taken as 0"},
      {std::nan(""), 0, 0, {0, 0, 0}, "L not a number is taken as 0"},
      {150, 0, 0, {1, 1, 1}, "L above 100 is taken as 100"},
  };
  for (const Row& row : rows) {
    TPDFSimpleColorManager manager;
    TRGB rgb;
    manager.LabToRGB(row.l, row.a, row.b, rgb.r, rgb.g, rgb.b);
    EXPECT_NEAR(rgb.r, row.expected.r, 2e-3) << row.why;
    EXPECT_NEAR(rgb.g, row.expected.g, 2e-3) << row.why;
    EXPECT_NEAR(rgb.b, row.expected.b, 2e-3) << row.why;
  }
  TPDFSimpleColorManager clipped;
  TRGB far;
  TRGB edge;
  // Equal red for a* of 500 and 127 shows a* is clipped at or inside 127.
  clipped.LabToRGB(50, 500, 0, far.r, far.g, far.b);
  clipped.LabToRGB(50, 127, 0, edge.r, edge.g, edge.b);
  EXPECT_EQ(far.r, edge.r) << "a* is clipped to the manager's range";
}

TEST(PdxColorManager, WhitePointNeedsYOfOne) {
  TPDFSimpleColorManager manager;
  EXPECT_TRUE(manager.SetWhitePoint(0.9642, 1, 0.8249));
  EXPECT_EQ(manager.WhitePoint[2], 0.8249);
  // A refused point restores the default, not the point accepted just before.
  EXPECT_FALSE(manager.SetWhitePoint(0.9642, 0.9, 0.8249));
  EXPECT_EQ(manager.WhitePoint, TPDFSimpleColorManager::kDefaultWhitePoint);
  EXPECT_FALSE(manager.SetWhitePoint(-1, 1, 1));
}

TEST(PdxLabColorSpace, ReadsWhitePointAndRangeAndConvertsWithTheDefaultWhite) {
  orvtest::ObjectFixture fixture;
  TPDFLabColorSpace space;
  space.LoadFromObject(PdxCast<TPDFArray>(
      fixture.Parse("[/Lab << /WhitePoint [0.9642 1 0.8249] /Range [-50 50 0 10] >>]")));
  EXPECT_EQ(space.WhitePoint[0], 0.9642);
  EXPECT_EQ(space.Range[1], 50);
  // DecodeA and DecodeB scale a sample against its maximum into the range: 255 of 255 reaches the
  // a* top of 50, 0 of 255 the b* bottom of 0, and a maximum of 0 gives the bottom, -50.
  EXPECT_EQ(space.DecodeA(255, 255), 50);
  EXPECT_EQ(space.DecodeB(0, 255), 0);
  EXPECT_EQ(space.DecodeA(7, 0), -50) << "no samples to scale by";
  TPDFSimpleColorManager manager;
  manager.SetWhitePoint(0.5, 1, 0.5);
  // The manager's white is back to the default after the call, and the space's range is now in its
  // LabRange, whose fourth entry is 10.
  EXPECT_EQ(space.LabToColor(100, 0, 0, manager), Packed(255, 255, 255));
  EXPECT_EQ(manager.WhitePoint, TPDFSimpleColorManager::kDefaultWhitePoint);
  EXPECT_EQ(manager.LabRange[3], 10);

  TPDFLabColorSpace defaults;
  defaults.LoadFromObject(PdxCast<TPDFArray>(fixture.Parse("[/Lab << /Range [1 2 3] /WhitePoint [1 1] >>]")));
  // Entries of the wrong length are ignored: the range stays at the default -100 and the white
  // point at zero.
  EXPECT_EQ(defaults.Range[0], -100) << "a range of three numbers is not taken";
  EXPECT_EQ(defaults.WhitePoint[0], 0);
}

TEST(PdxLabColorSpace, AnIndirectDictionaryIsReadOnlyThroughTheLookup) {
  orvtest::ObjectFixture fixture;
  fixture.Define(5, fixture.Parse("<< /Range [0 1 0 1] >>"));
  auto* array = PdxCast<TPDFArray>(fixture.Parse("[/Lab 5 0 R]"));
  TPDFLabColorSpace without;
  // Without OnLookupObject the reference 5 0 R is left unread and a* keeps its default top of 100;
  // with it the dictionary's 0..1 range is read.
  without.LoadFromObject(array);
  EXPECT_EQ(without.Range[1], 100);
  TPDFLabColorSpace with;
  with.OnLookupObject = [](TPDFObject* ref) { return PdxCast<TPDFIndRef>(ref)->ResolveIndRef(); };
  with.LoadFromObject(array);
  EXPECT_EQ(with.Range[1], 1);
}

// A tinted space from its array text; objects 1 to 3 are functions.
class TintedSpaces : public ::testing::Test {
 protected:
  void SetUp() override {
    // Object 1 ramps a tint from black to blue, 2 from no ink to full black, and 3 takes two
    // inputs and gives four, with zeros put in front; 9 is a stream of three components whose data
    // the rows do not read.
    fixture.Define(1, fixture.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [0 0 1] /N 1 >>"));
    fixture.Define(2, fixture.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>"));
    fixture.Define(3, fixture.Stream("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>",
                                     "{ 0 0 4 2 roll }"));
    fixture.Define(9, fixture.Stream("<< /N 3 >>", "profile"));
  }

  TPDFSeparationColorSpace& Separation(const std::string& text) {
    separation.LoadFromObject(PdxCast<TPDFArray>(fixture.Parse(text)), "CS0");
    return separation;
  }

  orvtest::ObjectFixture fixture;
  TPDFSimpleColorManager manager;
  // Both spaces hold a pointer to the same fixture manager.
  TPDFSeparationColorSpace separation{&manager};
  TPDFDeviceNColorSpace deviceN{&manager};
};

TEST_F(TintedSpaces, SeparationConvertsEachAlternate) {
  struct Row {
    std::string space;
    double tint;
    TPDFPackedColor color;
    std::string text;
    const char* why;
  };
  // RGB and grey alternates write the transform's output as setrgbcolor; the CMYK row names the
  // colorant with its full-tint values and passes the tint to setcustomcolor; the last three rows
  // get no usable transform and keep colour 0 and the 0.5 setgray text.
  const std::vector<Row> rows = {
      {"[/Separation /Blue /DeviceRGB 1 0 R]", 1, Packed(0, 0, 255), "0 0 1 setrgbcolor", "three outputs over RGB"},
      {"[/Separation /Blue [/ICCBased 9 0 R] 1 0 R]", 0.5, Packed(0, 0, 128), "0 0 0.5 setrgbcolor",
       "an ICC profile of three components is RGB"},
      {"[/Separation /Ink /DeviceCMYK 2 0 R]", 0.5, Packed(145, 143, 144),
       "0 0 0 1 (Ink) findcmykcustomcolor 0.5 setcustomcolor", "four outputs over CMYK, text for the full tint"},
      {"[/Separation /Grey /DeviceGray << /FunctionType 2 /Domain [0 1] /N 1 >>]", 0.25, Packed(64, 64, 64),
       "0.25 0.25 0.25 setrgbcolor", "one output over grey"},
      {"[/Separation /Grey /DeviceGray << /FunctionType 2 /Domain [0 1] /C1 [4] /N 1 >>]", 1,
       Packed(255, 255, 255), "1 1 1 setrgbcolor", "a grey above 1 is clipped and spills into no other byte"},
      {"[/Separation /Blue /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [-1 2 0.5] /C1 [-1 2 0.5] >>]", 1,
       Packed(0, 255, 128), "0 1 0.5 setrgbcolor", "RGB outputs out of 0..1 are clipped"},
      {"[/Separation /White /Lab << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [100 0 0] >>]", 1,
       Packed(255, 255, 255), "1 1 1 setrgbcolor", "Lab 100 0 0 is white"},
      {"[/Separation /Blue /DeviceRGB]", 1, 0, "0.5 setgray", "no tint transform"},
      {"[/Separation /Blue /DeviceGray 1 0 R]", 1, 0, "0.5 setgray", "three outputs over grey"},
      {"[/Separation /Blue /DeviceRGB 3 0 R]", 1, 0, "0.5 setgray", "a transform of two inputs"},
  };
  for (const Row& row : rows) {
    // A new space each row, so no tint cached by an earlier row is reused.
    TPDFSeparationColorSpace space(&manager);
    space.LoadFromObject(PdxCast<TPDFArray>(fixture.Parse(row.space)), "CS1");
    space.SetTint(row.tint);
    EXPECT_EQ(space.CurrentColor, row.color) << row.why;
    EXPECT_EQ(space.CurrentColorText, row.text) << row.why;
  }
}

TEST_F(TintedSpaces, SeparationReadsItsNamesAndAlternates) {
  // #20 escapes a space in a PDF name, so the colorant reads "Spot A"; an ICCBased alternate of
  // three components reports DeviceRGB.
  Separation("[/Separation /Spot#20A [/ICCBased 9 0 R] 1 0 R]");
  EXPECT_EQ(separation.ColorantName, "Spot A");
  EXPECT_EQ(separation.AlternateName, "DeviceRGB");
  EXPECT_EQ(separation.ResourceName, "CS0");
  TPDFSeparationColorSpace lab(&manager);
  lab.LoadFromObject(PdxCast<TPDFArray>(fixture.Parse("[/Separation /S [/Lab << /Range [0 1 0 1] >>] 1 0 R]")),
                     "");
  ASSERT_TRUE(lab.LabSpace);
  EXPECT_EQ(lab.LabSpace->Range[1], 1);
  TPDFSeparationColorSpace alternate(&manager);
  alternate.LoadFromObject(PdxCast<TPDFArray>(fixture.Parse("[/Separation /S [/ICCBased 9 0 R] 1 0 R]")), "");
  // With /Alternate /CalRGB added to object 9, the reload reports CalRGB rather than the name from
  // the component count.
  fixture.Define(9, fixture.Stream("<< /N 3 /Alternate /CalRGB >>", "profile"));
  alternate.LoadFromObject(PdxCast<TPDFArray>(fixture.Parse("[/Separation /S [/ICCBased 9 0 R] 1 0 R]")), "");
  EXPECT_EQ(alternate.AlternateName, "CalRGB") << "the profile's alternate comes first";
}

TEST_F(TintedSpaces, SeparationCachesExactTintsWithinItsBound) {
  Separation("[/Separation /Blue /DeviceRGB 1 0 R]");
  // Tints are cached by their exact value, so these two take two entries.
  separation.SetTint(0.1234);
  separation.SetTint(0.1235);
  EXPECT_EQ(separation.CacheSize(), 2u) << "tints that write alike are still two";
  // The loop stops once the cache holds more than kMaxTintCacheEntries; the next new tint finds it
  // over the bound, clears it and is stored alone.
  for (size_t i = 0; separation.CacheSize() <= limits::kMaxTintCacheEntries; ++i) separation.SetTint(0.5 + i * 1e-6);
  separation.SetTint(0.9);
  EXPECT_EQ(separation.CacheSize(), 1u) << "a full cache starts afresh";
  // Tint 0.9 over the black-to-blue ramp is 229.5 of 255, which rounds to the even 230.
  EXPECT_EQ(separation.CurrentColor, Packed(0, 0, 230));
}

TEST_F(TintedSpaces, DeviceNConvertsAndCachesValueSets) {
  // The number 7 is not a name and is left out of ColorantNames, yet it counts towards
  // ColorantCount.
  deviceN.LoadFromObject(PdxCast<TPDFArray>(fixture.Parse("[/DeviceN [/Cyan /Spot1 7] /DeviceCMYK 3 0 R]")), "CS2");
  EXPECT_EQ(deviceN.ColorantNames, "[Cyan,Spot1]");
  EXPECT_EQ(deviceN.ColorantCount, 3);
  deviceN.SetComponents({0.5, 0.25});
  // Object 3 turns 0.5, 0.25 into CMYK 0 0 0.5 0.25: red and green are 0.75 of 255, so 191, and
  // blue 0.375 of 255, so 96.
  EXPECT_EQ(deviceN.CurrentColor, Packed(191, 191, 96)) << "Y 0.5 and K 0.25 by the plain formula";
  EXPECT_EQ(deviceN.CurrentColorText, "0 0 1 0.25 ([Cyan,Spot1]) findcmykcustomcolor 0.5 0.25 setcustomcolor");
  deviceN.SetComponents({0.5});
  // One value for a transform of two inputs gives no colour, and the text falls back to grey.
  EXPECT_EQ(deviceN.CurrentColorText, "0.5 setgray") << "one value for a transform of two inputs";


  TPDFDeviceNColorSpace fresh(&manager);
  fresh.LoadFromObject(PdxCast<TPDFArray>(fixture.Parse("[/DeviceN [/Cyan /Spot1] /DeviceCMYK 3 0 R]")), "CS3");
  // 1001 distinct value sets are all kept; the next new one clears the cache and is stored alone.
  for (int i = 0; i < 1001; ++i) fresh.SetComponents({i / 1000.0, 0});
  EXPECT_EQ(fresh.CacheSize(), 1001u);
  fresh.SetComponents({0.5, 0.5});
  EXPECT_EQ(fresh.CacheSize(), 1u) << "the 1002nd value set finds the cache full";
}

TEST_F(TintedSpaces, TintTransformErrorsReachTheCaller) {
  // 0 div makes the transform fail: SetTint throws EDecodeError, nothing is cached and the text
  // stays at the fallback.
  fixture.Define(4, fixture.Stream("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1] >>", "{ 0 div 0 0 }"));
  Separation("[/Separation /Bad /DeviceRGB 4 0 R]");
  EXPECT_THROW(separation.SetTint(0), EDecodeError);
  EXPECT_EQ(separation.CacheSize(), 0u);
  EXPECT_EQ(separation.CurrentColorText, "0.5 setgray");
}

TEST_F(TintedSpaces, SpacesUseTheirLookupBeforeTheDocument) {
  TPDFObject* seen = nullptr;
  // The space's own lookup is asked for 1 0 R; since it returns the resolved object, the tint
  // transform loads.
  separation.OnLookupObject = [&](TPDFObject* ref) {
    seen = ref;
    return PdxCast<TPDFIndRef>(ref)->ResolveIndRef();
  };
  Separation("[/Separation /Blue /DeviceRGB 1 0 R]");
  ASSERT_TRUE(seen);
  EXPECT_EQ(PdxCast<TPDFIndRef>(seen)->RefNumber, 1);
  ASSERT_TRUE(separation.TintTransform);
}

// Images whose colours need the manager: the decoder gets its converters
// from ConnectImageDecoder and keeps its bitmap.
class ImageColors : public ::testing::Test {
 protected:
  void SetUp() override {
    // Object 7 turns two tints a and b into RGB 0, a, b; object 8 fails with 0 div; object 9 is
    // 200 bytes whose colour-space field at offset 16, as in an ICC header, reads "RGB ".
    fixture.Define(7, fixture.Stream("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>",
                                     "{ 0 3 1 roll }"));
    fixture.Define(8, fixture.Stream("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1] >>", "{ 0 div 0 0 }"));
    std::string profile(200, '\x05');
    profile.replace(16, 4, "RGB ");
    fixture.Define(9, fixture.Stream("<< /N 3 >>", profile));
  }

  std::vector<uint8_t> Decode(const std::string& space, int width, int bits, const std::string& samples) {
    auto* image = fixture.Stream("<< /Subtype /Image /Width " + std::to_string(width) +
                                     " /Height 1 /BitsPerComponent " + std::to_string(bits) + " /ColorSpace " + space +
                                     " >>",
                                 samples);
    TPDFImageDecoder decoder;
    decoder.EncodedOutput = true;
    ConnectImageDecoder(decoder, manager, {});
    decoder.LoadFromObject(image);
    EXPECT_TRUE(decoder.IccProfile.empty()) << "a profile is applied once";
    // Pixels come three bytes each in blue, green, red order, as the expected rows show.
    return decoder.Bitmap ? decoder.Bitmap->Pixels : std::vector<uint8_t>{};
  }

  orvtest::ObjectFixture fixture;
  TPDFSimpleColorManager manager;
};

TEST_F(ImageColors, TintedLabAndIccImagesConvertThroughTheManager) {
  using namespace std::string_literals;
  // Tint 0 gives the ramp's white and tint 1 its blue, so samples 00 FF come out as 255 255 255
  // then 255 0 0.
  const std::string blueRamp = "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 1] /N 1 >>";
  // Through object 7 the DeviceN pixel FF 00 is green, stored 0 255 0, and 00 FF is blue, 255 0 0;
  // the Indexed table holds those two pixels as two-byte entries.
  const std::string twoInks = "[/DeviceN [/A /B] /DeviceRGB 7 0 R]";
  struct Row {
    std::string space;
    int width;
    std::string samples;
    std::vector<uint8_t> bgr;
    const char* why;
  } rows[] = {
      {"[/Separation /Blue /DeviceRGB " + blueRamp + "]", 2, "\x00\xFF"s, {255, 255, 255, 255, 0, 0},
       "Separation: the grey path, then the tint of byte 0"},
      {twoInks, 2, "\xFF\x00\x00\xFF"s, {0, 255, 0, 255, 0, 0}, "DeviceN: two tints a pixel"},
      {"[/Indexed " + twoInks + " 1 <FF0000FF>]", 2, "\x00\x01"s, {0, 255, 0, 255, 0, 0}, "Indexed over DeviceN"},
      {"[/Separation /Bad /DeviceRGB 8 0 R]", 1, "\x80"s, {0, 0, 0}, "a failing tint transform leaves black"},
      {"/DeviceCMYK", 1, "\x00\x00\x00\x00"s, {255, 255, 255}, "CMYK through the manager"},
      {"[/ICCBased 9 0 R]", 2, "\x10\x20\x30\xF0\xE0\xD0"s, {0x30, 0x20, 0x10, 0xD0, 0xE0, 0xF0},
       "an RGB profile drawn back through the canvas keeps the samples"},
  };
  // Each row is decoded at 8 bits a component, one pixel row high.
  for (const auto& row : rows) EXPECT_EQ(Decode(row.space, row.width, 8, row.samples), row.bgr) << row.why;

  TPDFLabColorSpace lab;
  lab.LoadFromObject(PdxCast<TPDFArray>(fixture.Parse("[/Lab << /WhitePoint [0.9505 1 1.089] >>]")));
  std::vector<uint8_t> expected;
  // The expected bytes come from the space itself: L scaled to 0..100, a* and b* through the
  // space's decoders, and the packed colour split by shifts of 16, 8 and 0, so blue comes first.
  for (const auto& [l, a, b] : {std::tuple{128, 128, 64}, std::tuple{0, 255, 1}}) {
    const TPDFPackedColor c = lab.LabToColor(l * 100.0 / 255, lab.DecodeA(a, 255), lab.DecodeB(b, 255), manager);
    expected.insert(expected.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  }
  EXPECT_EQ(Decode("[/Lab << /WhitePoint [0.9505 1 1.089] >>]", 2, 8, "\x80\x80\x40\x00\xFF\x01"s), expected)
      << "Lab: L, a*, b* from the samples and the space's ranges, in that byte order";
}

}  // namespace
}  // namespace orv::pdx
