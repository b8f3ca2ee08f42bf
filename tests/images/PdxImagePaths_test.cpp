// The image decoder's paths for DCT, JBIG2 and JPEG 2000 data.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "ImageObject.h"
#include "Jbig2TestEncoder.h"
#include "JpegImage.h"
#include "PdfFixture.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

std::string Seed(const char* path) { return orvtest::ReadFile(orvtest::SourceDir() / "fuzz/seeds" / path); }

std::string SmallJpeg() {
  orv::TBitmap bitmap(8, 8);
  bitmap.FillRect(0, 0, 8, 8, 0x2080F0);
  const auto bytes = EncodeJpeg(bitmap, 95);
  return {bytes.begin(), bytes.end()};
}

uint32_t FirstPixel(const orvtest::DecodedImage& image) {
  const auto& p = image.decoder.Bitmap->Pixels;
  return uint32_t{p[2]} | uint32_t{p[1]} << 8 | uint32_t{p[0]} << 16;  // red in the low byte
}

TEST(PdxImagePaths, DctDataDecodesWithOrWithoutALeadingLineFeed) {
  const std::string entries = "/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode";
  orvtest::DecodedImage plain, fed;
  ASSERT_TRUE(orvtest::DecodeImageObject(entries, SmallJpeg(), "", plain));
  ASSERT_TRUE(orvtest::DecodeImageObject(entries, "\n" + SmallJpeg(), "", fed));
  ASSERT_TRUE(plain.decoder.Ready && plain.decoder.Bitmap);
  ASSERT_TRUE(fed.decoder.Ready && fed.decoder.Bitmap);
  EXPECT_EQ(plain.decoder.Bitmap->Pixels, fed.decoder.Bitmap->Pixels);
  EXPECT_NEAR(static_cast<int>(FirstPixel(plain) & 0xFF), 0xF0, 3);
}

TEST(PdxImagePaths, EncodedOutputKeepsTheJpegBytes) {
  orvtest::DecodedImage image;
  ASSERT_TRUE(orvtest::DecodeImageObject(
      "/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter [/ASCIIHexDecode /DCTDecode]",
      orvtest::HexData(SmallJpeg()), "", image, orvtest::DecoderOutput::Encoded));
  EXPECT_EQ(image.decoder.EncodedKind, TPDFEncodedKind::Jpeg);
  EXPECT_EQ(image.decoder.GetImageData(), SmallJpeg());
  EXPECT_EQ(image.decoder.GetImageDataSize(), static_cast<int64_t>(SmallJpeg().size()));
}

// A four-component JPEG in PDF holds ink amounts unless /Decode inverts it.
TEST(PdxImagePaths, CmykJpegInkFollowsTheDecodeArray) {
  const std::string white = Seed("PdxJPEG/white-cmyk.jpg");  // every sample stored as 255
  struct Case {
    const char* decode;
    uint32_t expected;
    const char* why;
  } cases[] = {
      {"", 0x000000, "no /Decode: 255 is full ink"},
      {"/Decode [0 1 0 1 0 1 0 1]", 0x000000, "the plain decode reads the same"},
      {"/Decode [1 0 1 0 1 0 1 0]", 0xFFFFFF, "inverted: 255 is no ink"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    orvtest::DecodedImage image;
    ASSERT_TRUE(orvtest::DecodeImageObject(
        "/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceCMYK /Filter /DCTDecode " + std::string(c.decode),
        white, "", image));
    ASSERT_TRUE(image.decoder.Bitmap);
    EXPECT_EQ(FirstPixel(image), c.expected);
  }
}

// A CMYK JPEG read for a place eight times smaller decodes once, at the
// codec's eighth scale: each pixel converted is one of the reduced picture
// (no full-size decode thrown away), whichever way /Decode reads the ink.
TEST(PdxImagePaths, ReducedCmykJpegConvertsOnlyItsReducedPixels) {
  const std::string white = Seed("PdxJPEG/white-cmyk.jpg");  // 8 × 8
  for (const char* decode : {"", "/Decode [1 0 1 0 1 0 1 0]"}) {
    SCOPED_TRACE(decode);
    orvtest::DecodedImage image;
    int64_t converted = 0;
    image.decoder.SetCmykToRgb([&converted](const double[4], double rgb[3]) {
      ++converted;
      rgb[0] = rgb[1] = rgb[2] = 0;
    });
    image.decoder.TargetWidth = image.decoder.TargetHeight = 1;
    ASSERT_TRUE(orvtest::DecodeImageObject(
        "/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceCMYK /Filter /DCTDecode " + std::string(decode),
        white, "", image));
    ASSERT_TRUE(image.decoder.Bitmap);
    EXPECT_EQ(image.decoder.Bitmap->Width * image.decoder.Bitmap->Height, 1);
    EXPECT_EQ(converted, 1);
  }
}

TEST(PdxImagePaths, Jpeg2000DataFillsTheBitmapOrLeavesItUndrawn) {
  orvtest::DecodedImage grey, rgba, damaged;
  ASSERT_TRUE(orvtest::DecodeImageObject("/Width 16 /Height 16 /Filter /JPXDecode", Seed("PdxJpeg2000Bitmap/grey.jp2"),
                                         "", grey));
  ASSERT_TRUE(grey.decoder.Ready && grey.decoder.Bitmap);
  EXPECT_EQ(grey.decoder.Bitmap->Width, 16);
  EXPECT_EQ(grey.decoder.ColorSpace(), TPDFImageSpace::DeviceGray);  // from the component count

  ASSERT_TRUE(orvtest::DecodeImageObject("/Width 12 /Height 10 /ColorSpace /DeviceRGB /Filter /JPXDecode",
                                         Seed("PdxJpeg2000Bitmap/rgba.jp2"), "", rgba));
  ASSERT_TRUE(rgba.decoder.Ready && rgba.decoder.Bitmap);
  // The first pixel's red and green of the source (0 and 0), its blue 0: opacity dropped.
  EXPECT_EQ(FirstPixel(rgba), 0x000000u);
  const auto& p = rgba.decoder.Bitmap->Pixels;
  EXPECT_EQ(p[3 + 2], 19);  // the second pixel's red, x × 19

  std::string cut = Seed("PdxJpeg2000Bitmap/rgb.j2k");
  cut.resize(40);
  ASSERT_TRUE(orvtest::DecodeImageObject("/Width 24 /Height 16 /Filter /JPXDecode", cut, "", damaged));
  EXPECT_FALSE(damaged.decoder.Ready);
}

// JPEG data the codec refuses still covers its place: white, at the size
// of the picture or of its place when that is smaller. A stencil paints
// nothing: no bitmap, not even a white one.
TEST(PdxImagePaths, RefusedJpegIsAWhiteBitmapOfItsSize) {
  const std::string picture = "/Width 40 /Height 20 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode";
  const std::string stencil = "/Width 40 /Height 20 /ImageMask true /BitsPerComponent 1 /Filter /DCTDecode";
  struct Case {
    const std::string& entries;
    int64_t targetWidth, targetHeight;
    int64_t width, height;  // 0: no bitmap
    const char* why;
  } cases[] = {
      {picture, 0, 0, 40, 20, "kept at its size"},
      {picture, 10, 10, 10, 10, "reduced to its place"},
      {stencil, 0, 0, 0, 0, "a stencil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    orvtest::DecodedImage image;
    image.decoder.TargetWidth = c.targetWidth;
    image.decoder.TargetHeight = c.targetHeight;
    ASSERT_TRUE(orvtest::DecodeImageObject(c.entries, SmallJpeg().substr(0, 30), "", image));
    EXPECT_EQ(image.decoder.Ready, c.width > 0);
    if (c.width == 0) {
      EXPECT_FALSE(image.decoder.Bitmap);
      continue;
    }
    ASSERT_TRUE(image.decoder.Bitmap);
    EXPECT_EQ(image.decoder.Bitmap->Width, c.width);
    EXPECT_EQ(image.decoder.Bitmap->Height, c.height);
    const auto& pixels = image.decoder.Bitmap->Pixels;
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v == 255; }));
  }
}

// A Group 4 stream the fax decoder refuses reaches the TIFF reader as it is,
// byte-aligned or not (it is never replaced by a strip of ones).
TEST(PdxImagePaths, RefusedGroup4DataGoesToTheTiffUnchanged) {
  const std::string garbage("\x20\x02", 2);  // horizontal mode, then an end-of-line code: refused
  for (const char* align : {"false", "true"}) {
    SCOPED_TRACE(align);
    orvtest::DecodedImage image;
    ASSERT_TRUE(orvtest::DecodeImageObject(
        "/Width 16 /Height 4 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode "
        "/DecodeParms << /K -1 /Columns 16 /EncodedByteAlign " + std::string(align) + " >>",
        garbage, "", image, orvtest::DecoderOutput::Encoded));
    ASSERT_EQ(image.decoder.EncodedKind, TPDFEncodedKind::Tiff);
    const std::string tiff = image.decoder.GetImageData();
    ASSERT_GE(tiff.size(), 128 + garbage.size());
    EXPECT_EQ(tiff.substr(128, garbage.size()), garbage);
  }
}

// The EPS output writes bitmaps: what the image list keeps encoded (JPEG
// bytes, the fax fallback's TIFF) is decoded, and no PNG is made, not even
// of a stencil.
TEST(PdxImagePaths, BitmapOutputDecodesWhatTheImageListKeepsEncoded) {
  const std::string fax =
      "/Width 16 /Height 8 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode "
      "/DecodeParms << /K -1 /Columns 16 >>";
  struct Case {
    std::string entries, data;
    std::vector<uint8_t> firstRow;  // the bitmap's first bytes
    const char* why;
  } cases[] = {
      {"/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode", SmallJpeg(),
       {0x20, 0x80, 0xF0}, "DCT: decoded, not kept as JPEG bytes"},
      {fax, orvtest::Group4Bar(true), {0xF0, 0x0F}, "refused Group 4: libtiff's rows, not a TIFF"},
      {"/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB", "\x10\x20\x30\x40\x50\x60",
       {0x30, 0x20, 0x10, 0x60, 0x50, 0x40}, "raw samples: no PNG made of them"},
      {"/Width 8 /Height 1 /ImageMask true /BitsPerComponent 1", "\x0F", {0xF0},
       "stencil: its painted (0) bits set, not a two-colour PNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    orvtest::DecodedImage image;
    ASSERT_TRUE(orvtest::DecodeImageObject(c.entries, c.data, "", image, orvtest::DecoderOutput::Bitmap));
    EXPECT_TRUE(image.decoder.Ready);
    EXPECT_FALSE(image.decoder.EncodedStream);
    ASSERT_TRUE(image.decoder.Bitmap);
    const auto& pixels = image.decoder.Bitmap->Pixels;
    ASSERT_GE(pixels.size(), c.firstRow.size());
    for (size_t i = 0; i < c.firstRow.size(); ++i) EXPECT_NEAR(pixels[i], c.firstRow[i], 3) << "byte " << i;
  }
}

TEST(PdxImagePaths, Jbig2DataWithGlobalsOrDamagedDataEndsInAPicture) {
  using orvtest::jbig2::EncodeMMR;
  orvtest::jbig2::TBitmap region(16, 8);
  for (int x = 0; x < 16; ++x) region.Set(x, x / 2, 1);
  orvtest::jbig2::TSegmentWriter writer;
  writer.PageInformation(16, 8, 0);
  writer.Region(38, region, 0, 0, 0, 1, "", EncodeMMR(region));
  writer.EndOfPage();
  const std::string entries = "/Width 16 /Height 8 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /JBIG2Decode";
  orvtest::DecodedImage image;
  ASSERT_TRUE(orvtest::DecodeImageObject(entries + " /DecodeParms << /JBIG2Globals 6 0 R >>", writer.Data(),
                                         "6 0 obj << /Length 0 >> stream\n\nendstream endobj\n", image));
  ASSERT_TRUE(image.decoder.Ready && image.decoder.Bitmap && image.decoder.Bitmap->Layout == TPDFPixelLayout::OneBit);
  // Black on the diagonal: 0 bits in the grey bitmap.
  EXPECT_EQ(image.decoder.Bitmap->Pixels[0], 0x3F);
  EXPECT_EQ(image.decoder.Bitmap->Pixels[1], 0xFF);

  // The same region cut short inside its data: no exception leaves the load.
  orvtest::DecodedImage damaged;
  const std::string cut = writer.Data().substr(0, writer.Data().size() - 8);
  EXPECT_NO_THROW(orvtest::DecodeImageObject(entries, cut + std::string(40, '\xFF'), "", damaged));
}

// JBIG2 black bits reach the one-bit bitmap whole rows at a time: a stencil
// sets its black (painted) bits unless /Decode inverts them, a grey picture
// its white ones; a width off the byte keeps its last pixels.
TEST(PdxImagePaths, Jbig2BitsReachTheBitmapWithTheirPolarity) {
  using orvtest::jbig2::EncodeMMR;
  constexpr int kWidth = 13, kHeight = 5;
  orvtest::jbig2::TBitmap region(kWidth, kHeight);
  for (int x = 0; x < kWidth; ++x)
    for (int y = 0; y < kHeight; ++y) region.Set(x, y, (x * 7 + y * 3) % 5 < 2 || x == kWidth - 1 ? 1 : 0);
  orvtest::jbig2::TSegmentWriter writer;
  writer.PageInformation(kWidth, kHeight, 0);
  writer.Region(38, region, 0, 0, 0, 1, "", EncodeMMR(region));
  writer.EndOfPage();
  const std::string size = "/Width 13 /Height 5 /Filter /JBIG2Decode ";
  const struct {
    std::string entries;
    bool setWhereBlack;
    const char* why;
  } cases[] = {
      {size + "/ImageMask true", true, "stencil: black paints"},
      {size + "/ImageMask true /Decode [1 0]", false, "stencil, inverted: white paints"},
      {size + "/BitsPerComponent 1 /ColorSpace /DeviceGray", false, "grey: set bits are white"},
      {size + "/BitsPerComponent 1 /ColorSpace /DeviceGray /Decode [1 0]", true, "grey, inverted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    orvtest::DecodedImage image;
    ASSERT_TRUE(orvtest::DecodeImageObject(c.entries, writer.Data(), "", image, orvtest::DecoderOutput::Bitmap));
    ASSERT_TRUE(image.decoder.Ready && image.decoder.Bitmap && image.decoder.Bitmap->Layout == TPDFPixelLayout::OneBit);
    const TPDFSampleBitmap& bits = *image.decoder.Bitmap;
    ASSERT_EQ(bits.Width, kWidth);
    ASSERT_EQ(bits.Height, kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool set = (bits.Pixels[static_cast<size_t>(y * bits.Stride + x / 8)] >> (7 - x % 8)) & 1;
        EXPECT_EQ(set, (region.At(x, y) == 1) == c.setWhereBlack) << x << "," << y;
      }
  }
}

// Each path that keeps going past damaged data counts it in the document's
// report, once per load; intact data counts nothing.
TEST(PdxImagePaths, DamagedDataIsCountedByKindInTheDocumentsReport) {
  std::string cutJpx = Seed("PdxJpeg2000Bitmap/rgb.j2k");
  cutJpx.resize(40);
  const std::string cutJpeg = SmallJpeg().substr(0, 30);
  struct Case {
    std::string entries;
    std::string data;
    TPDFDamageKind kind;
    uint32_t count;
    const char* why;
  };
  const Case cases[] = {
      {"/Width 8 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode", cutJpeg,
       TPDFDamageKind::JpegPicture, 1, "JPEG data cut inside its headers"},
      {"/Width 8 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode", SmallJpeg(),
       TPDFDamageKind::JpegPicture, 0, "intact JPEG data"},
      {"/Width 8 /Height 2 /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K 1 /Columns 8 >>",
       "\xFF\xFF\xFF", TPDFDamageKind::FaxPicture, 1, "two-dimensional fax data without an EOL"},
      {"/Width 16 /Height 8 /BitsPerComponent 1 /Filter /JBIG2Decode", std::string("\0\0\0\0\x3F\0\0\0\0\x10", 10),
       TPDFDamageKind::Jbig2Picture, 1, "a JBIG2 segment of an unknown type"},
      {"/Width 24 /Height 16 /Filter /JPXDecode", cutJpx, TPDFDamageKind::Jpeg2000Picture, 1,
       "a JPEG 2000 codestream cut short"},
      {"/Width 24 /Height 16 /Filter /JPXDecode", "not an image", TPDFDamageKind::Jpeg2000Picture, 1,
       "no JPEG 2000 signature"},
  };
  for (const auto& c : cases) {
    orvtest::DecodedImage image;
    ASSERT_TRUE(orvtest::DecodeImageObject(c.entries, c.data, "", image)) << c.why;
    EXPECT_EQ(image.document.Damage.Count(c.kind), c.count) << c.why;
    TPDFDamageReport others = image.document.Damage;
    others.Clear();
    for (uint32_t n = 0; n < c.count; ++n) others.Record(c.kind);
    EXPECT_EQ(image.document.Damage.Text(), others.Text()) << c.why << ": no other kind counted";
  }
}

}  // namespace
}  // namespace orv::pdx
