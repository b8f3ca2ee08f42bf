// Pages written as EPS by the renderer, rendered by ghostscript, against the
// renderer's own bitmap of the same page.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "Bitmap.h"
#include "JpegImage.h"
#include "OutputFixture.h"
#include "PdfFixture.h"
#include "PdxEPS.h"
#include "PixelCompare.h"
#include "Streams.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

struct EpsPage {
  std::string name;
  std::string pageEntries;
  std::string content;
  std::string extraObjects = "";
};

constexpr const char* kSpotSpace =
    "5 0 obj\n[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
    "/C1 [0 0.8 0.9 0] /N 1 >>]\nendobj\n";

// A form drawn twice through its matrix, and an annotation whose appearance
// box is scaled into its rectangle.
constexpr const char* kFormAndAnnotation =
    "5 0 obj\n<< /Type /XObject /Subtype /Form /BBox [0 0 40 40] /Matrix [1 0 0 1 20 20] /Length 44 >>\n"
    "stream\n1 0 0 rg 0 0 50 50 re f 0 0 1 rg 10 10 10 10 re f\nendstream\nendobj\n"
    "6 0 obj\n<< /Type /Annot /Subtype /Square /Rect [200 120 280 180] /AP << /N 7 0 R >> >>\nendobj\n"
    "7 0 obj\n<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 45 >>\n"
    "stream\n0 0.6 0 rg 0 0 10 10 re f 1 1 0 RG 1 w 2 2 6 6 re S\nendstream\nendobj\n";

// Text filled, stroked, and both, in an installed face.
constexpr const char* kHelvetica = "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n";

// A 4 × 2 image XObject drawn twice (its data written once) and an inline
// image, in blocks of colour so that scaling shows no seams.
constexpr const char* kImage =
    "5 0 obj\n<< /Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
    "/Filter /ASCIIHexDecode /Length 50 >>\nstream\n"
    "FF0000FF000000FF0000FF00 0000FF0000FFFFFF00FFFF00>\nendstream\nendobj\n";

// A 16 × 8 JPEG in blocks of colour, as hexadecimal text.
std::string JpegHex() {
  orv::TBitmap bitmap(16, 8);
  bitmap.FillRect(0, 0, 8, 4, 0x0000C0);
  bitmap.FillRect(8, 0, 16, 4, 0x00C000);
  bitmap.FillRect(0, 4, 8, 8, 0xC00000);
  bitmap.FillRect(8, 4, 16, 8, 0x00C0C0);
  const auto jpeg = orv::EncodeJpeg(bitmap, 90);
  return orvtest::HexData({reinterpret_cast<const char*>(jpeg.data()), jpeg.size()});
}

// A JPEG image XObject, an inline JPEG and the JPEG with its blue block
// keyed out, on a grey ground: DCT data the decoder otherwise keeps as JPEG
// bytes.
EpsPage DctPage() {
  const std::string hex = JpegHex();
  const std::string entries =
      "/Type /XObject /Subtype /Image /Width 16 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
      "/Filter [/ASCIIHexDecode /DCTDecode]";
  return {"dct-images", "/MediaBox [0 0 300 200] /Resources << /XObject << /Im1 5 0 R /Im2 6 0 R >> >>",
          "0.5 g 0 0 300 200 re f q 160 0 0 80 20 20 cm /Im1 Do Q q 80 0 0 40 200 20 cm /Im1 Do Q\n"
          "q 160 0 0 80 20 110 cm BI /W 16 /H 8 /BPC 8 /CS /RGB /F [/AHx /DCT] ID " + hex + " EI Q\n"
          "q 80 0 0 40 200 130 cm /Im2 Do Q",
          orvtest::StreamObject(5, entries, hex) +
              orvtest::StreamObject(6, entries + " /Mask [0 60 0 60 150 255]", hex)};
}

// Fax images: one our decoder reads, one it refuses, which goes to the TIFF
// fallback (libtiff reads the rows before the damage), on a blue ground.
EpsPage FaxPage() {
  auto image = [](int number, const std::string& data) {
    return orvtest::StreamObject(number,
                                 "/Type /XObject /Subtype /Image /Width 16 /Height 8 /ColorSpace /DeviceGray "
                                 "/BitsPerComponent 1 /Filter [/ASCIIHexDecode /CCITTFaxDecode] "
                                 "/DecodeParms [null << /K -1 /Columns 16 >>]",
                                 orvtest::HexData(data));
  };
  return {"fax-images", "/MediaBox [0 0 300 200] /Resources << /XObject << /Im1 5 0 R /Im2 6 0 R >> >>",
          "q 0 0 1 rg 0 0 300 200 re f Q q 160 0 0 80 20 20 cm /Im1 Do Q q 160 0 0 80 120 110 cm /Im2 Do Q",
          image(5, orvtest::Group4Bar(false)) + image(6, orvtest::Group4Bar(true))};
}

// An 8 × 8 ring as a stencil drawn in two colours, and an inline stencil
// without a depth whose /Decode paints its 1 bits, on a pale ground.
constexpr const char* kStencil =
    "5 0 obj\n<< /Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true /BitsPerComponent 1 "
    "/Filter /ASCIIHexDecode /Length 18 >>\nstream\nFFC3811818 81C3FF>\nendstream\nendobj\n";

// A Type 3 font of pictures, as bitmap fonts are set: two glyphs drawn by
// an inline image mask each (read at the same place of their procedures),
// and one whose procedure scales its square with a cm.
std::string Type3Font() {
  const std::string bitmap = "100 0 0 0 100 100 d1 q 100 0 0 100 0 0 cm BI /W 8 /H 8 /IM true /F /AHx ID ";
  return "5 0 obj\n<< /Type /Font /Subtype /Type3 /FontBBox [0 0 100 100] /FontMatrix [0.01 0 0 0.01 0 0] "
         "/CharProcs << /a 6 0 R /b 7 0 R /c 8 0 R >> /Encoding << /Differences [97 /a /b /c] >> "
         "/FirstChar 97 /LastChar 99 /Widths [110 110 110] /Resources << >> >>\nendobj\n" +
         orvtest::StreamObject(6, "", bitmap + "00FF00FF00FF00FF> EI Q") +
         orvtest::StreamObject(7, "", bitmap + "FF8181818181C3FF> EI Q") +
         orvtest::StreamObject(8, "", "100 0 0 0 100 100 d1 0.5 0 0 0.5 50 0 cm 0 0 100 200 re f");
}

// Two forms holding an inline image at the same place of their content, red
// and blue.
std::string InlineForms() {
  const auto form = [](int number, const char* rgb) {
    return orvtest::StreamObject(number, "/Type /XObject /Subtype /Form /BBox [0 0 1 1]",
                                 std::string("BI /W 1 /H 1 /BPC 8 /CS /RGB /F /AHx ID ") + rgb + "> EI");
  };
  return form(5, "FF0000") + form(6, "0000FF");
}

// A one-bit picture of 8200 × 8200 (black left, white right) with a soft mask
// of its size (its top half shows), far larger than its place.
std::string LargeMaskedImage() {
  const size_t rowBytes = 8200 / 8 + 1;
  std::string rows;
  std::string mask;
  for (size_t y = 0; y < 8200; ++y) {
    rows += std::string(rowBytes / 2, '\0') + std::string(rowBytes - rowBytes / 2, '\xFF');
    mask += std::string(rowBytes, y < 4100 ? '\xFF' : '\0');
  }
  const std::string one = "/Width 8200 /Height 8200 /BitsPerComponent 1 /ColorSpace /DeviceGray";
  return orvtest::FlateImageObject(5, one + " /SMask 6 0 R", rows) + orvtest::FlateImageObject(6, one, mask);
}

// Pages without dashes: the EPS output writes none.
std::vector<EpsPage> Pages() {
  return {
    {"paths", "/MediaBox [0 0 300 200] /Resources << >>",
     "1 0 0 RG 8 w 20 20 m 120 180 l 220 20 l S\n"
     "0 0 1 rg 150 100 m 250 190 280 10 290 100 c 290 150 l 250 180 200 160 v h f\n"
     "0 0.5 0 RG 4 w 1 J 1 j 30 150 m 90 120 l 80 40 60 60 y S\n"
     "0.5 g 10 10 50 30 re B 1 1 0 rg 0 0 1 RG 6 w 200 20 60 40 re b"},
    {"clip-and-even-odd", "/MediaBox [0 0 300 200] /Resources << >>",
     "q 150 100 m 250 100 l 150 190 l h W n 0 0.6 0.2 rg 0 0 300 200 re f Q\n"
     "0 0 0.8 rg 50 20 m 90 180 l 130 20 l 20 120 l 160 120 h f*\n"
     "q 0.5 0 0 0.5 10 100 cm 0 0 200 150 re W* 50 50 100 50 re W* n 1 0 0 rg 0 0 300 300 re f Q"},
    {"cmyk-and-separation", "/MediaBox [0 0 300 200] /Resources << /ColorSpace << /CS0 5 0 R >> >>",
     "0 0 0 0.5 k 10 10 80 80 re f 1 0 0 0 K 6 w 20 120 m 280 120 l S\n"
     "/CS0 cs 1 scn 110 10 80 80 re f 0.4 scn 210 10 80 80 re f\n"
     "/CS0 CS 0.7 SCN 20 160 m 280 180 l S",
     kSpotSpace},
    {"crop-box", "/MediaBox [0 0 400 300] /CropBox [50 40 350 240] /Resources << >>",
     "0 0 1 rg 0 0 400 300 re f 1 1 0 rg 60 50 100 100 re f 1 0 0 RG 5 w 50 40 m 350 240 l S"},
    {"form-and-annotation", "/MediaBox [0 0 300 200] /Resources << /XObject << /Fm 5 0 R >> >> /Annots [6 0 R]",
     "/Fm Do 2 0 0 2 100 0 cm /Fm Do", kFormAndAnnotation},
    {"text", "/MediaBox [0 0 300 200] /Resources << /Font << /F1 5 0 R >> >>",
     "BT /F1 48 Tf 20 130 Td (Text) Tj 1 Tr 0 0 1 RG 2 w 0 -60 Td (Lines) Tj\n"
     "2 Tr 1 0 0 rg 0 -60 Td (Both) Tj ET",
     kHelvetica},
    // Invisible text leaves no outlines for a fill without a path of its own.
    {"invisible-text-then-a-fill", "/MediaBox [0 0 300 200] /Resources << /Font << /F1 5 0 R >> >>",
     "BT 3 Tr /F1 48 Tf 20 80 Td (Text) Tj ET 1 0 0 rg f 0 0 1 rg 20 20 40 40 re f", kHelvetica},
    {"images", "/MediaBox [0 0 300 200] /Resources << /XObject << /Im1 5 0 R >> >>",
     "q 120 0 0 60 20 20 cm /Im1 Do Q q 80 0 0 40 180 20 cm /Im1 Do Q\n"
     "q 100 0 0 100 100 90 cm BI /W 2 /H 2 /BPC 8 /CS /RGB /F /AHx ID 00FF00FF00FF0000FFFFFFFF> EI Q",
     kImage},
    {"stencils", "/MediaBox [0 0 300 200] /Resources << /XObject << /Im1 5 0 R >> >>",
     "0.8 1 0.8 rg 0 0 300 200 re f 1 0 0 rg q 80 0 0 80 20 60 cm /Im1 Do Q 0 0 1 rg q 80 0 0 80 120 60 cm /Im1 Do Q\n"
     "0 0.5 0 rg q 60 0 0 60 220 20 cm BI /W 8 /H 8 /IM true /D [1 0] /F /AHx ID F0F0F0F00F0F0F0F> EI Q",
     kStencil},
    DctPage(),
    FaxPage(),
    // Glyph procedures placed by the text matrix, scaled and turned, their
    // pictures and their cm included.
    {"type3-pictures", "/MediaBox [0 0 300 200] /Resources << /Font << /T3 5 0 R >> >>",
     "0 0 1 rg BT /T3 40 Tf 20 20 Td (abcab) Tj 1 0 0 rg 1.5 0 0 1 20 80 Tm (cba) Tj ET\n"
     "0 0.5 0 rg BT /T3 30 Tf 0 1 -1 0 280 60 Tm (bac) Tj ET",
     Type3Font()},
    {"inline-images-in-forms", "/MediaBox [0 0 300 200] /Resources << /XObject << /Fa 5 0 R /Fb 6 0 R >> >>",
     "q 100 0 0 100 20 50 cm /Fa Do Q q 100 0 0 100 160 50 cm /Fb Do Q", InlineForms()},
    // The clip of text outlines ends with its save; a paint after it is whole.
    {"text-clip", "/MediaBox [0 0 300 200] /Resources << /Font << /F1 5 0 R >> >>",
     "q BT 7 Tr /F1 120 Tf 20 50 Td (HI) Tj ET 1 0 0 rg 0 0 300 200 re f Q\n"
     "q BT 4 Tr 0 1 0 rg /F1 40 Tf 200 150 Td (O) Tj ET 0 0 1 rg 0 0 300 200 re f Q 0 0 0 rg 0 0 300 20 re f",
     kHelvetica},
    // A picture past the page's pixel budget at full size, reduced to its
    // place as the bitmap output reduces it; the square after it is drawn.
    {"large-masked-image", "/MediaBox [0 0 300 200] /Resources << /XObject << /Im1 5 0 R >> >>",
     "q 200 0 0 150 20 20 cm /Im1 Do Q 0 0 1 rg 230 20 50 50 re f", LargeMaskedImage()},
  };
}

orvtest::RgbImage Bitmap(const std::string& pdf) {
  orvtest::RenderedPage page(pdf);
  page.Draw(72);
  EXPECT_EQ(page.renderer->ErrorText, "");
  return orvtest::FromBitmap(page.renderer->WorkBitmap());
}

orvtest::RgbImage ThroughGhostscript(const std::string& pdf, const std::filesystem::path& dir, const std::string& name) {
  orvtest::RenderedPage page(pdf);
  const orv::pdx::TPDFEPSExport& writer = orvtest::DrawnAsEPS(page, 72);
  EXPECT_EQ(page.renderer->ErrorText, "");
  orv::TMemoryStream stream;
  writer.SaveToStream(stream);
  const auto eps = dir / (name + ".eps");
  const auto ppm = dir / (name + ".ppm");
  orvtest::WriteFile(eps, stream.ToString());
  const auto result = orvtest::Run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=ppmraw",
                                    "-r72", "-dGraphicsAlphaBits=4", "-sOutputFile=" + ppm.string(), eps.string()},
                                   true);
  EXPECT_EQ(result.output, "") << name << ": ghostscript complained";
  return orvtest::ReadPpm(ppm);
}

TEST(PdxEPSOutput, GhostscriptDrawsTheEpsLikeTheBitmap) {
  if (!orvtest::HaveTool("gs")) GTEST_SKIP() << "ghostscript missing";
  const auto dir = orvtest::ScratchDir();
  for (const auto& page : Pages()) {
    const std::string pdf = orvtest::PagePdf(page.pageEntries, page.content, page.extraObjects);
    const auto ours = Bitmap(pdf);
    const auto peer = ThroughGhostscript(pdf, dir, page.name);
    ASSERT_GT(peer.width, 0) << page.name << ": ghostscript drew nothing";
    const auto difference = orvtest::ComparePixels(peer, ours);
    std::cout << page.name << ": MAE " << difference.meanAbsoluteError << ", far with tolerance "
              << difference.farShareShifted * 100 << "%\n";
    EXPECT_TRUE(orvtest::MatchesReference(difference))
        << page.name << ": " << peer.width << "x" << peer.height << " vs " << ours.width << "x" << ours.height
        << ", MAE " << difference.meanAbsoluteError << ", far " << difference.farShare * 100
        << "%, far with tolerance " << difference.farShareShifted * 100 << "%";
  }
}

TEST(PdxEPSOutput, MaskedImagesShowOnlyWhereTheMaskIsWhite) {
  if (!orvtest::HaveTool("gs")) GTEST_SKIP() << "ghostscript missing";
  // A red 4 × 4 image whose mask shows its left half, drawn 40 × 40.
  orv::TBitmap image(4, 4);
  image.FillRect(0, 0, 4, 4, 0x0000FF);
  orv::TBitmap mask(4, 4);
  mask.FillRect(0, 0, 4, 4, 0);
  mask.FillRect(0, 0, 2, 4, 0xFFFFFF);
  orv::pdx::TPDFEPSExport eps;
  eps.BeginDocument(0, 0, 40, 40);
  eps.ConcatMatrix({40, 0, 0, 40, 0, 0});
  eps.WriteImage(image, &mask, "Im1");
  eps.EndDocument();
  orv::TMemoryStream stream;
  eps.SaveToStream(stream);
  const auto dir = orvtest::ScratchDir();
  orvtest::WriteFile(dir / "masked.eps", stream.ToString());
  orvtest::Run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=ppmraw", "-r72",
                "-sOutputFile=" + (dir / "masked.ppm").string(), (dir / "masked.eps").string()});
  const auto picture = orvtest::ReadPpm(dir / "masked.ppm");
  ASSERT_EQ(picture.width, 40);
  const auto at = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * 40 + static_cast<size_t>(x)) * 3;
    return std::vector<int>{picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]};
  };
  EXPECT_EQ(at(10, 20), (std::vector<int>{255, 0, 0})) << "shown";
  EXPECT_EQ(at(30, 20), (std::vector<int>{255, 255, 255})) << "masked out";
}

}  // namespace
