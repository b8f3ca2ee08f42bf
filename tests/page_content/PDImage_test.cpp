/*
 * Tests how image XObjects and inline images become bitmaps. Each case builds a one-page PDF whose
 * content draws image object 5, captures what the page hands out, and compares Describe's text
 * form of the bitmap with the expected string. The large table covers sample depths, Decode,
 * palettes, colour keys, stencil and soft masks, Separation and DeviceN, and it checks that the
 * picture shown on the page has the same colours as the captured bitmap. Separate tests cover
 * stencil sampling, plain masks, PBM output, rejected dictionaries and inline-image abbreviations.
 */
#include "PDImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ImageCapture.h"
#include "PdfFixture.h"

namespace {

using pctest::CaptureImages;
using pctest::HexStreamObject;

// "bits: pixel pixel ..." row by row; pixels as RRGGBB, 32-bit ones with
// their alpha appended.
std::string Describe(const orv::TBitmap& bitmap) {
  // The string starts with the depth, so a case fails when the colours match but the bitmap kind
  // differs, for example 8 against 24 bits.
  std::string text = std::to_string(bitmap.BitsPerPixel()) + ":";
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const orv::TColor color = bitmap.Pixel(x, y);
      char pixel[16];
      // Red is taken from the low byte and blue from bits 16 to 23, so the text reads RRGGBB; for
      // example, a TColor of 0x0000FF prints as ff0000.
      std::snprintf(pixel, sizeof pixel, " %02x%02x%02x", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
      text += pixel;
      if (bitmap.BitsPerPixel() == 32) {
        // Alpha is read from the fourth byte of each four-byte pixel in the scan line rather than
        // from Pixel, and it is printed straight after that pixel's colour.
        std::snprintf(pixel, sizeof pixel, "%02x", bitmap.ScanLine(y)[4 * static_cast<size_t>(x) + 3]);
        text += pixel;
      }
    }
  }
  return text;
}

// A page that draws image object 5 (further objects from 6) after the given
// colour operators.
std::vector<pctest::CapturedImage> Draw(const std::string& objects, const std::string& colour = "") {
  // The colour operators come before Do so that a stencil image is painted with that fill colour;
  // /Im is bound to object 5 in the page resources.
  return CaptureImages(orvtest::MakeSimplePdf(colour + " /Im Do", "<< /XObject << /Im 5 0 R >> >>", objects));
}

// Every image under test is object 5, which matches the /Im 5 0 R resource that Draw sets up;
// further objects such as masks and functions use numbers from 6 upward.
std::string Image(std::string_view entries, std::string_view hex) {
  return HexStreamObject(5, "/Type /XObject /Subtype /Image " + std::string(entries), hex);
}

// The expected field holds Describe's output, and why is streamed with every assertion so that a
// failure names its case.
struct BitmapCase {
  std::string objects;
  std::string colour;
  std::string expected;
  const char* why;
};

TEST(PDImageTest, SaveAsBitmapConvertsSamples) {
  // An 8 × 2 one-bit image: F0 gives row 0 four white pixels and then four black ones, and 0F
  // gives the reverse in row 1. With /Decode [1 0] the two rows swap colours.
  const std::string gray1 = "/Width 8 /Height 2 /BitsPerComponent 1 /ColorSpace /DeviceGray";
  // The palette has hival 3: entry 0 is red, 1 green, 2 blue and 3 white. The data 1F holds
  // indexes 1 and 15, and 15 is clamped to 3, which gives 00ff00 ffffff.
  const std::string indexed4 = "/Width 2 /Height 1 /BitsPerComponent 4 /ColorSpace [/Indexed /DeviceRGB 3 <FF000000FF000000FFFFFFFF>]";
  // Worked samples: 1B at two bits is 0,1,2,3, which maps to 00,55,aa,ff; the gray colour key [0
  // 16] catches 0x10 but not 0x80; 4660 is 0x1234, so 1234 is keyed and 12FF shows its high byte
  // 12. In the 4 × 2 one-bit soft mask 3000, row 0 is 0011, so image pixel 0 falls on clear bits
  // and gets alpha 00, while pixel 1 falls on set bits and gets ff.
  const BitmapCase cases[] = {
      {Image(gray1, "F00F"), "", "1: ffffff ffffff ffffff ffffff 000000 000000 000000 000000 "
                                 "000000 000000 000000 000000 ffffff ffffff ffffff ffffff",
       "one-bit gray: a one-bit bitmap of the two gray levels"},
      {Image(gray1 + " /Decode [1 0]", "F00F"), "", "1: 000000 000000 000000 000000 ffffff ffffff ffffff ffffff "
                                                    "ffffff ffffff ffffff ffffff 000000 000000 000000 000000",
       "/Decode [1 0] inverts"},
      {Image("/Width 2 /Height 1 /ImageMask true", "40"), "1 0 0 rg", "32: ff0000ff ffffff00",
       "image mask: fill colour opaque where the sample is 0, transparent white elsewhere"},
      {Image(indexed4, "1F"), "", "8: 00ff00 ffffff", "indexes above hival take hival's colour"},
      {Image("/Width 4 /Height 1 /BitsPerComponent 2 /ColorSpace /DeviceGray", "1B"), "", "8: 000000 555555 aaaaaa ffffff",
       "two-bit samples"},
      {Image("/Width 2 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceGray", "FF0080FF"), "", "8: ffffff 808080",
       "16-bit samples take their high byte"},
      {Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceCMYK", "00000000000000FF"), "",
       "24: ffffff 231f20", "CMYK through the colour space's blend"},
      {Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Mask [0 16]", "1080"), "",
       "8: ffffff 808080", "colour key: samples in range become white"},
      {Image("/Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask [0 0 0 0 0 0]", "00C800000000C8C8C8"),
       "", "24: 00c800 ffffff c8c8c8", "colour key: a pixel is keyed only when all its samples are in range"},
      {Image("/Width 2 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceGray /Mask [4660 4660]", "123412FF"), "",
       "8: ffffff 121212", "colour key: 16-bit samples are compared whole, not by their high byte"},
      {Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /Mask [1 1]",
             "0001"),
       "", "24: ff0000 ffffff", "colour key on a palette index keeps the colours"},
      {Image("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [0 99999999999]", "FF"), "",
       "8: ffffff", "a huge /Decode saturates instead of overflowing"},
      {Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 6 0 R", "80FF") +
           HexStreamObject(6, "/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "FF40"),
       "", "32: 808080ff ffffff40", "soft mask gives the alpha"},
      {Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 6 0 R", "80FF") +
           HexStreamObject(6, "/Subtype /Image /Width 4 /Height 2 /BitsPerComponent 1 /ColorSpace /DeviceGray", "3000"),
       "", "32: 80808000 ffffffff", "a soft mask of another size and depth is sampled to the image"},
      {Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 5 0 R", "80FF"), "",
       "8: 808080 ffffff", "a picture that is its own soft mask is drawn without it"},
      {Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 6 0 R", "80FF") +
           orvtest::StreamObject(6, "/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                                    "/Filter /JPXDecode", "JPX"),
       "", "8: 808080 ffffff", "a soft mask in JPX, which is not decoded, is left out: the picture is opaque"},
      {Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask 6 0 R", "FF000000FF00") +
           orvtest::StreamObject(6, "/Subtype /Image /Width 2 /Height 1 /ImageMask true /Decode [1 0] /Filter /JPXDecode",
                                 "JPX"),
       "", "24: ff0000 00ff00", "a stencil mask in JPX likewise"},
      {Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Separation /Spot /DeviceRGB 6 0 R]", "00FF") +
           orvtest::StreamObject(6, "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]", "{ 0 0 }"),
       "", "8: 000000 ff0000", "a Separation through a calculator function"},
      {Image("/Width 4 /Height 1 /BitsPerComponent 8 /ColorSpace [/DeviceN [/A /B] /DeviceRGB 6 0 R]",
             "FF00FFFFFF00FFFF") +
           orvtest::StreamObject(6, "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ 0 }"),
       "", "24: ff0000 ffff00 ff0000 ffff00",
       "DeviceN through its tint transform; pixels alike in their first sample keep their own colours"},
      {Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed [/DeviceN [/A /B] /DeviceRGB 6 0 R] 1 "
             "<FF0000FF>]",
             "0001") +
           orvtest::StreamObject(6, "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ 0 }"),
       "", "8: ff0000 00ff00", "a palette over DeviceN"},
      {Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/DeviceN [/A /B] /DeviceRGB 6 0 R] /SMask 7 0 R",
             "FF0000FF") +
           orvtest::StreamObject(6, "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ 0 }") +
           HexStreamObject(7, "/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "FF40"),
       "", "32: ff0000ff 00ff0040", "DeviceN under a soft mask"},
      {Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask 6 0 R", "FF000000FF00") +
           HexStreamObject(6, "/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                              "/Mask 5 0 R",
                           "0080"),
       "", "32: ff0000ff ffffff00", "masks naming each other: the mask is taken without its own"},
  };
  for (const BitmapCase& c : cases) {
    // Each case draws exactly one image, so exactly one capture is expected. A missing bitmap
    // stops that case before Describe dereferences it.
    auto images = Draw(c.objects, c.colour);
    ASSERT_EQ(images.size(), 1u) << c.why;
    ASSERT_TRUE(images[0].bitmap) << c.why;
    EXPECT_EQ(Describe(*images[0].bitmap), c.expected) << c.why;
    // The picture handed to the page without a file in between may take a
    // smaller form (a stencil one bit a pixel) but shows the same colours.
    const auto* shown = dynamic_cast<const orv::TBitmap*>(images[0].picture.get());
    ASSERT_TRUE(shown) << c.why;
    ASSERT_EQ(shown->Width(), images[0].bitmap->Width()) << c.why;
    ASSERT_EQ(shown->Height(), images[0].bitmap->Height()) << c.why;
    // Only the low 24 bits are compared, so any alpha the captured bitmap carries does not count
    // toward the match.
    for (int y = 0; y < shown->Height(); ++y)
      for (int x = 0; x < shown->Width(); ++x)
        EXPECT_EQ(shown->Pixel(x, y) & 0xFFFFFF, images[0].bitmap->Pixel(x, y) & 0xFFFFFF) << c.why << " at " << x << "," << y;
  }
}

TEST(PDImageTest, StencilMaskUsesItsOwnPaintedStateAtThePicturesSize) {
  // A 4 × 2 stencil over a 2 × 1 image, painted but at (2, 0) and (3, 1),
  // sampled to the image; the fill colour is blue, which once made every
  // painted pixel keep the flat fill.
  const std::string objects =
      Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask 6 0 R", "FF000000FF00") +
      HexStreamObject(6, "/Subtype /Image /Width 4 /Height 2 /ImageMask true", "2010");
  // The stencil 2010 has row 0 as 0010 and row 1 as 0001. Image pixel 0 comes out opaque with the
  // image's own red rather than the blue fill, and pixel 1 comes out transparent white.
  auto images = Draw(objects, "0 0 1 rg");
  ASSERT_EQ(images.size(), 1u);
  ASSERT_TRUE(images[0].bitmap);
  EXPECT_EQ(Describe(*images[0].bitmap), "32: ff0000ff ffffff00");
}

TEST(PDImageTest, PlainMaskPaintsWhereItIsBlack) {
  // A /Mask without /ImageMask converts to a gray bitmap, not a stencil.
  const std::string objects =
      Image("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask 6 0 R", "FF000000FF00") +
      HexStreamObject(6, "/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray", "40");
  // The mask's bits are 0 then 1, from 40. Pixel 0, where the mask is black, is painted opaque
  // red.
  auto images = Draw(objects);
  ASSERT_EQ(images.size(), 1u);
  ASSERT_TRUE(images[0].bitmap);
  // The first 13 characters are the depth plus pixel 0 with its alpha; the next 6 are pixel 1's
  // colour alone, so its alpha is not checked.
  EXPECT_EQ(Describe(*images[0].bitmap).substr(0, 13), "32: ff0000ff ");
  EXPECT_EQ(Describe(*images[0].bitmap).substr(13, 6), "ffffff");
}

TEST(PDImageTest, OneBitGrayIsSavedAsPBM) {
  // The data is 10 pixels wide, so each row takes two bytes: F0C0 and 0F40, with padding in the
  // low bits of the second byte.
  auto images = Draw(Image("/Width 10 /Height 2 /BitsPerComponent 1 /ColorSpace /DeviceGray", "F0C00F40"));
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].savedFormat, static_cast<int32_t>(orv::TovPDImageFormat::PBM));
  // PBM marks black as 1 where DeviceGray reads 1 as white, so every byte is inverted: F0 becomes
  // 0F, C0 becomes 3F, 0F becomes F0 and 40 becomes BF. The padding bits are inverted too.
  EXPECT_EQ(images[0].saved, std::string("P4\r10 2\r\x0F\x3F\xF0\xBF", 12));
}

TEST(PDImageTest, HostileValuesAreDeclined) {
  struct Case {
    std::string entries;
    const char* why;
  };
  const Case cases[] = {
      {"/Width 0 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "no width"},
      {"/Width 1 /Height -3 /BitsPerComponent 8 /ColorSpace /DeviceGray", "negative height"},
      {"/Width 1 /Height 1 /ColorSpace /DeviceGray", "no bits per component"},
      {"/Width 1 /Height 1 /BitsPerComponent 0 /ColorSpace /DeviceGray", "zero bits would divide by zero"},
      {"/Width 1 /Height 1 /BitsPerComponent 3 /ColorSpace /DeviceGray", "depth not allowed"},
      {"/Width 1 /Height 1 /BitsPerComponent 31 /ColorSpace /DeviceGray", "2^31 table entries"},
      {"/Width 1 /Height 1 /BitsPerComponent 2147483647 /ColorSpace /DeviceGray", "absurd depth"},
      {"/Width 70000 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "side over the limit"},
      {"/Width 65536 /Height 65536 /BitsPerComponent 8 /ColorSpace /DeviceRGB", "pixels over the limit"},
      {"/Width 2147483647 /Height 2147483647 /BitsPerComponent 8 /ColorSpace /DeviceCMYK",
       "width × height × 4 overflows 32 bits"},
      {"/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [0 1 0 1]", "Decode does not fit"},
      {"/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Decode 5", "Decode not an array"},
      {"/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/Pattern]", "a space without components"},
  };
  for (const Case& c : cases) {
    // Every case gets the same single data byte. A rejected dictionary still yields one capture,
    // but with no bitmap and a saved format of -1.
    auto images = Draw(Image(c.entries, "00"));
    ASSERT_EQ(images.size(), 1u) << c.why;
    EXPECT_FALSE(images[0].bitmap) << c.why;
    EXPECT_EQ(images[0].savedFormat, -1) << c.why;
  }
}

TEST(PDImageTest, DictionaryValuesAndAbbreviations) {
  // Inline image with abbreviated keys: /W, /H, /BPC, /CS /RGB and /D. The per-channel Decode [1
  // 0] turns the black-then-white data into ffffff 000000.
  const std::string content =
      "BI /W 2 /H 1 /BPC 8 /CS /RGB /D [1 0 1 0 1 0] ID " + std::string("\0\0\0\xFF\xFF\xFF", 6) + " EI";
  auto images = CaptureImages(orvtest::MakeSimplePdf(content));
  ASSERT_EQ(images.size(), 1u);
  ASSERT_TRUE(images[0].bitmap);
  // An inline image has no XObject name, so the capture's name is empty.
  EXPECT_EQ(images[0].name, "");
  EXPECT_EQ(Describe(*images[0].bitmap), "24: ffffff 000000");
}

}  // namespace
