// Pages with images, masks and colour keys rendered by the renderer against
// pdftoppm's pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Bitmap.h"
#include "JpegImage.h"
#include "PageFixture.h"
#include "PdfFixture.h"
#include "PixelCompare.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

// Samples w × h of c bytes a pixel as an ASCIIHex stream object, the value
// of component k at (x, y) from the function.
template <typename F>
std::string HexImage(int number, const std::string& entries, int bytes, F value) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string hex;
  for (int i = 0; i < bytes; ++i) {
    const int v = value(i) & 0xFF;
    hex += kDigits[v >> 4];
    hex += kDigits[v & 15];
  }
  hex += ">";
  return std::to_string(number) + " 0 obj\n<< /Type /XObject /Subtype /Image " + entries +
         " /Filter /ASCIIHexDecode /Length " + std::to_string(hex.size()) + " >>\nstream\n" + hex +
         "\nendstream\nendobj\n";
}

struct ImagePage {
  const char* name;
  std::string content;
  std::string objects;
};

const char* kBackground = "0.8 1 0.8 rg 0 0 200 150 re f ";

std::vector<ImagePage> Pages() {
  // 8 × 8 stencil: a ring (1 bits unpainted by default decode... 0 paints).
  const std::string stencil = HexImage(5, "/Width 8 /Height 8 /ImageMask true /BitsPerComponent 1", 8, [](int y) {
    return y == 0 || y == 7 ? 0x00 : y == 3 || y == 4 ? 0x7E : 0x3C;
  });
  // 4 × 4 Indexed 8-bit with an image mask of the same size cutting the left half.
  const std::string indexed =
      HexImage(5, "/Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 3 <FF0000 0000FF FFFF00 000000>] /Mask 6 0 R",
               16, [](int i) { return (i % 4 + i / 4) % 4; }) +
      HexImage(6, "/Width 4 /Height 4 /ImageMask true /BitsPerComponent 1", 4, [](int) { return 0x3F; });
  // 6 × 4 RGB: black pixels keyed out; a 4-bit grey image keyed on 3..5.
  const std::string keyed =
      HexImage(5, "/Width 6 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask [0 0 0 0 0 0]", 72,
               [](int i) { return (i / 3) % 3 == 0 ? 0 : i * 37; }) +
      HexImage(6, "/Width 8 /Height 2 /BitsPerComponent 4 /ColorSpace /DeviceGray /Mask [3 5]", 8,
               [](int i) { return (i * 2) << 4 | (i * 2 + 1); });
  // 8 × 8 RGB with a 4 × 4 soft mask; and one whose soft mask inverts with /Decode.
  const auto rgb = [](int i) { return (i % 3 == 0) ? (i / 3) * 4 : (i % 3 == 1) ? 255 - (i / 3) * 4 : 128; };
  const std::string halfMask =
      HexImage(5, "/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 6 0 R", 192, rgb) +
      HexImage(6, "/Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray", 16,
               [](int i) { return i % 4 < 2 ? 255 : i / 4 == 0 ? 0 : 128; });
  const std::string decodeMask =
      HexImage(5, "/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 6 0 R", 192, rgb) +
      HexImage(6, "/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [1 0]", 64,
               [](int i) { return i % 8 < 4 ? 255 : 0; });
  // 16 × 16 JPEG of black and light 8 × 8 blocks (no chroma, so the blocks
  // decode flat): the black ones keyed out.
  orv::TBitmap blocks(16, 16);
  blocks.FillRect(0, 0, 16, 16, 0);
  blocks.FillRect(8, 0, 16, 8, 0xE0E0E0);
  blocks.FillRect(0, 8, 8, 16, 0x909090);
  const auto jpeg = orv::EncodeJpeg(blocks, 90);
  const std::string keyedJpeg = orvtest::StreamObject(
      5,
      "/Type /XObject /Subtype /Image /Width 16 /Height 16 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
      "/Mask [0 40 0 40 0 40] /Filter [/ASCIIHexDecode /DCTDecode]",
      orvtest::HexData({reinterpret_cast<const char*>(jpeg.data()), jpeg.size()}));
  // 40000 × 6 RGB, a gradient across (past the widest surface cairo makes),
  // drawn small; and a small picture whose one-bit mask is 20000 pixels
  // wide, drawn in a dozen boxes.
  std::string gradient;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 40000; ++x) gradient += {static_cast<char>(x * 255 / 39999), static_cast<char>(y * 40), '\x80'};
  const std::string wide =
      orvtest::FlateImageObject(5, "/Width 40000 /Height 6 /BitsPerComponent 8 /ColorSpace /DeviceRGB", gradient);
  const std::string hugeMask =
      HexImage(5, "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 6 0 R", 12,
               [](int i) { return i % 3 == 0 || i / 3 == 3 ? 255 : 0; }) +
      orvtest::FlateImageObject(6, "/Width 20000 /Height 1000 /BitsPerComponent 1 /ColorSpace /DeviceGray",
                                orvtest::CheckerBits(20000, 1000));
  std::string boxes;
  for (int i = 0; i < 12; ++i)
    boxes += "q 40 0 0 20 " + std::to_string(10 + i % 4 * 45) + " " + std::to_string(20 + i / 4 * 40) + " cm /Im1 Do Q ";
  // JPEG data cut inside its headers: the codec refuses it, and the
  // picture's place is painted white.
  const std::string refusedJpeg = orvtest::StreamObject(
      5,
      "/Type /XObject /Subtype /Image /Width 16 /Height 16 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
      "/Filter [/ASCIIHexDecode /DCTDecode]",
      orvtest::HexData({reinterpret_cast<const char*>(jpeg.data()), 30}));
  // A 1024 × 768 JPEG of coloured blocks, drawn a quarter and a
  // twenty-fifth of its size: the codec scales it down as it decodes.
  orv::TBitmap photo(1024, 768);
  for (int y = 0; y < 768; y += 64)
    for (int x = 0; x < 1024; x += 128)
      photo.FillRect(x, y, x + 128, y + 64, static_cast<orv::TColor>((x * 255 / 1023) | (y * 255 / 767) << 8 |
                                                                     ((x / 128 + y / 64) % 2 ? 0xC0 : 0x20) << 16));
  const auto photoJpeg = orv::EncodeJpeg(photo, 90);
  const std::string largeJpeg = orvtest::StreamObject(
      5,
      "/Type /XObject /Subtype /Image /Width 1024 /Height 768 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
      "/Filter [/ASCIIHexDecode /DCTDecode]",
      orvtest::HexData({reinterpret_cast<const char*>(photoJpeg.data()), photoJpeg.size()}));
  // Inline Flate data whose producer left the zlib checksum out: its "EI",
  // not the next picture's, ends it, and the square between them is drawn.
  std::string unchecked = orvtest::Deflated(std::string("\xFF\x00\x00\x00\x00\xFF\x00\xFF\x00\xFF\xFF\x00", 12));
  unchecked.resize(unchecked.size() - 4);
  const std::string twoInlineFlate =
      "q 60 0 0 60 10 80 cm BI /W 2 /H 2 /CS /RGB /BPC 8 /F /Fl ID " + unchecked +
      "\nEI Q 1 0 0 rg 80 80 40 40 re f "
      "q 60 0 0 60 130 80 cm BI /W 2 /H 2 /CS /G /BPC 8 /F /Fl ID " +
      orvtest::Deflated(std::string_view("\x00\xFF\x80\x40", 4)) + "\nEI Q";
  // A mask may leave its depth out: its run-length data holds "EI ".
  const std::string maskRuns = std::string("\x07" "EI \xFF\x00\x0F\xF0\x55\x80", 10);
  const std::string undepthedMask =
      "0 0 0.6 rg q 160 0 0 120 20 15 cm BI /W 16 /H 4 /IM true /F /RL ID " + maskRuns + " EI Q 1 0 0 rg 0 0 10 10 re f";
  // JPEG 2000 indices of four bits (opj_compress -F 32,32,1,4,u) in an
  // Indexed space: indices, not samples scaled to eight bits.
  const std::string indexedJpx = orvtest::StreamObject(
      5,
      "/Type /XObject /Subtype /Image /Width 32 /Height 32 /BitsPerComponent 8 "
      "/ColorSpace [/Indexed /DeviceRGB 3 <00008000FFFFFF0000FFFF00>] /Filter /JPXDecode",
      orvtest::ReadFile(orvtest::SourceDir() / "fuzz/seeds/PdxJpeg2000Bitmap/indexed-4bit.j2k"));
  return {
      {"indexed-jpx", "q 160 0 0 120 20 15 cm /Im1 Do Q", indexedJpx},
      {"inline-flate-without-its-checksum", twoInlineFlate, ""},
      {"inline-mask-without-depth", undepthedMask, ""},
      {"large-jpeg-drawn-small", "q 160 0 0 120 20 15 cm /Im1 Do Q q 40 0 0 30 150 110 cm /Im1 Do Q", largeJpeg},
      {"wide-picture", "q 180 0 0 60 10 40 cm /Im1 Do Q", wide},
      {"refused-jpeg", "q 160 0 0 120 20 15 cm /Im1 Do Q", refusedJpeg},
      {"huge-mask-many-times", boxes, hugeMask},
      {"stencil",
       "1 0 0 rg q 80 0 0 80 10 40 cm /Im1 Do Q 0 0 1 rg q 64 0 0 64 110 20 cm /Im1 Do Q "
       "0 0.5 0 rg q 40 0 0 40 150 100 cm BI /W 8 /H 8 /IM true /F /AHx ID F0F0F0F00F0F0F0F> EI Q",  // no depth
       stencil},
      {"indexed-mask", "q 160 0 0 120 20 15 cm /Im1 Do Q", indexed},
      {"colour-key", "q 120 0 0 80 10 60 cm /Im1 Do Q q 160 0 0 40 20 10 cm /Im2 Do Q", keyed},
      {"dct-colour-key", "q 120 0 0 120 40 15 cm /Im1 Do Q", keyedJpeg},
      {"half-size-smask", "q 160 0 0 120 20 15 cm /Im1 Do Q", halfMask},
      {"smask-decode", "q 160 0 0 120 20 15 cm /Im1 Do Q", decodeMask},
      {"inline-and-rotated",
       "q 100 0 0 50 20 80 cm BI /W 4 /H 2 /CS /RGB /BPC 8 /F /AHx ID\n"
       "FF000000FF000000FFFFFF00 00000080808000FFFF00FF00> EI Q "
       "q 0 60 -90 0 180 10 cm /Im1 Do Q",
       HexImage(5, "/Width 3 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray", 6,
                [](int i) { return i * 50; })},
  };
}

std::string Resources() { return "/MediaBox [0 0 200 150] /Resources << /XObject << /Im1 5 0 R /Im2 6 0 R >> >>"; }

TEST(ImagePagesMatchPdftoppm, WithinTheRenderTolerance) {
  if (!orvtest::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
  const auto dir = orvtest::ScratchDir();
  for (const ImagePage& page : Pages()) {
    SCOPED_TRACE(page.name);
    const std::string pdf = orvtest::PagePdf(Resources(), std::string(kBackground) + page.content, page.objects);
    const auto path = dir / (std::string(page.name) + ".pdf");
    orvtest::WriteFile(path, pdf);
    const auto out = dir / page.name;
    orvtest::Run({"pdftoppm", "-r", "72", "-singlefile", path.string(), out.string()});
    const orvtest::RgbImage reference = orvtest::ReadPpm(out.string() + ".ppm");
    ASSERT_GT(reference.width, 0);

    orvtest::RenderedPage ours(pdf);
    ours.Draw(72);
    EXPECT_EQ(ours.renderer->ErrorText, "");
    const orvtest::RgbImage picture = orvtest::FromBitmap(ours.renderer->WorkBitmap());
    const orvtest::PixelDifference difference = orvtest::ComparePixels(picture, reference);
    std::cout << page.name << ": MAE " << difference.meanAbsoluteError << ", far " << difference.farShareShifted * 100
              << "%\n";
    EXPECT_TRUE(orvtest::MatchesReference(difference));
    // The page without its images does not pass: the images are drawn.
    orvtest::RenderedPage blank(orvtest::PagePdf(Resources(), kBackground, page.objects));
    blank.Draw(72);
    EXPECT_FALSE(orvtest::MatchesReference(
        orvtest::ComparePixels(orvtest::FromBitmap(blank.renderer->WorkBitmap()), reference)));
  }
}

// A Group 4 stencil claiming 12000 × 12000 pixels from 700 bytes, which the
// fax decoder refuses: white rows, then codes no row holds. The TIFF reader
// takes its rows a band at a time, reduced to their place, and stops at the
// first it cannot decode: the page keeps within its picture budget, the
// square drawn after the picture is there, and the page is pdftoppm's.
TEST(RefusedFaxPictures, AHugeClaimIsReadReducedAndTheContentAfterItDrawn) {
  if (!orvtest::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
  std::string data(600, '\xFF');
  for (int i = 0; i < 100; ++i) data += static_cast<char>(i);
  const std::string stencil = orvtest::StreamObject(
      5,
      "/Type /XObject /Subtype /Image /Width 12000 /Height 12000 /ImageMask true /Filter /CCITTFaxDecode "
      "/DecodeParms << /K -1 /Columns 12000 /Rows 12000 >>",
      data);
  const std::string pdf =
      orvtest::PagePdf(Resources(), "q 180 0 0 130 10 10 cm /Im1 Do Q 1 0 0 rg 20 20 40 40 re f", stencil);
  orvtest::RenderedPage ours(pdf);
  ours.Draw(72);
  EXPECT_EQ(ours.renderer->ErrorText, "");
  EXPECT_LE(ours.renderer->PagePicturePixels(), 2 * 180 * 2 * 130);
  EXPECT_EQ(ours.Pixel(40, 110), 0x0000FFu);  // the square, red in the low byte

  const auto dir = orvtest::ScratchDir();
  orvtest::WriteFile(dir / "refused-fax.pdf", pdf);
  orvtest::Run({"pdftoppm", "-r", "72", "-singlefile", (dir / "refused-fax.pdf").string(), (dir / "refused-fax").string()});
  EXPECT_TRUE(orvtest::MatchesReference(orvtest::ComparePixels(orvtest::FromBitmap(ours.renderer->WorkBitmap()),
                                                               orvtest::ReadPpm(dir / "refused-fax.ppm"))));
}

}  // namespace
