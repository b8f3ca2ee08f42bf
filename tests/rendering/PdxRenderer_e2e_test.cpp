// Pages rendered through the facade against the pixels of two peer renderers.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "Bitmap.h"
#include "Limits.h"
#include "PageFixture.h"
#include "PeerRendering.h"
#include "PixelCompare.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

struct VectorPage {
  const char* name;
  const char* pageEntries;
  std::string content;
  const char* extraObjects;
  // The two peers convert CMYK differently and disagree beyond the tolerance
  // on this page (checked below): it is held to pdftoppm, whose conversion
  // the colour manager shares.
  bool peersDisagree = false;
};

constexpr const char* kSpotSpace =
    "5 0 obj\n[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
    "/C1 [0 0.8 0.9 0] /N 1 >>]\nendobj\n";

std::string Repeated(std::string_view word, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += word;
  return text;
}

// q nested deeper than the renderer keeps: a green state saved first, blue
// inside the saves, then as many Q. The saves past the limit and their Q
// change nothing, so the squares are blue, green and red.
std::string SavesPastTheDepthLimit() {
  const int depth = orv::limits::kMaxSaveDepth + 903;
  return "1 0 0 rg q 0 1 0 rg " + Repeated("q ", depth) + "0 0 1 rg 10 10 50 50 re f " + Repeated("Q ", depth) +
         "70 10 50 50 re f Q 130 10 50 50 re f";
}

// An appearance turned a quarter by its /Matrix: its box of 50 × 100 turns
// into 100 × 50 and fills its rectangle without being squashed.
constexpr const char* kTurnedAppearance =
    "5 0 obj\n<< /Type /Annot /Subtype /Square /F 4 /Rect [100 60 200 110] /AP << /N 6 0 R >> >>\nendobj\n"
    "6 0 obj\n<< /Type /XObject /Subtype /Form /BBox [0 0 50 100] /Matrix [0 1 -1 0 100 0] /Length 69 >>\n"
    "stream\n1 0 0 rg 0 0 50 30 re f 0 0 1 rg 0 70 20 30 re f 0 g 40 80 10 20 re f\nendstream\nendobj\n";

// Resources under names that the content writes with #xx escapes (ISO
// 32000-1, 7.3.5), a font also under a name of 200 characters.
constexpr const char* kEscapedNamesResources =
    "/MediaBox [0 0 300 200] /Resources << /Font << /F1 5 0 R /"
    "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"
    "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"
    " 5 0 R >> /ColorSpace << /CS 6 0 R /Sp#20ot 6 0 R >> /ExtGState << /GS << /Type /ExtGState /ca 0.3 /CA 0.3 >> "
    ">> /XObject << /Im1 7 0 R >> >>";
constexpr const char* kEscapedNamesObjects =
    "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n"
    "6 0 obj\n[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>]"
    "\nendobj\n"
    "7 0 obj\n<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
    "/Length 6 >>\nstream\n\x01\x01\xff\xff\xff\x01\nendstream\nendobj\n";

// Each operator that names a resource, and the names of inline images (keys,
// abbreviations, a space and a filter), with escapes; the long name written
// with one in its middle.
std::string EscapedNamesContent() {
  return "BT /F#31 24 Tf 10 170 Td (Hello) Tj ET\n"
         "BT /" + Repeated("L", 100) + "#4C" + Repeated("L", 99) + " 24 Tf 10 140 Td (Long) Tj ET\n"
         "/C#53 cs 1 sc 10 10 50 50 re f\n"
         "/Sp#20ot CS 1 SCN 8 w 150 170 m 290 170 l S\n"
         "q /G#53 gs 0 0 1 rg 70 10 50 50 re f 0 1 0 RG 150 140 m 290 140 l S Q\n"
         "q 50 0 0 50 130 10 cm /Im#31 Do Q\n"
         "q 50 0 0 50 190 10 cm BI /W 2 /H 2 /C#53 /R#47B /B#50C 8 /F /A#48x ID 00ff00ff0000 0000ff 00ff00 > EI Q\n"
         "q 50 0 0 50 250 10 cm BI /W 2 /H 1 /CS /Sp#20ot /BPC 8 /F /A#48#78 ID ff80> EI Q\n"
         "q 50 0 0 50 190 70 cm BI /W 2 /H 1 /CS /C#53 /BPC 8 ID \xff\x40 EI Q\n";
}

// pdftoppm snaps strokes to whole pixels, which the renderer does not: the
// horizontal dashed line lies on whole pixels at 72 dpi.
const VectorPage kPages[] = {
    {"paths", "/MediaBox [0 0 300 200] /Resources << >>",
     "1 0 0 RG 8 w 20 20 m 120 180 l 220 20 l S\n"
     "0 0 1 rg 150 100 m 250 190 280 10 290 100 c 290 150 l 250 180 200 160 v h f\n"
     "0 0.5 0 RG 4 w 1 J 1 j 30 150 m 90 120 l 80 40 60 60 y S\n"
     "0.5 g 10 10 50 30 re B",
     ""},
    {"clip-and-dash", "/MediaBox [0 0 300 200] /Resources << >>",
     "q 150 100 m 250 100 l 150 190 l h W n 0 0.6 0.2 rg 0 0 300 200 re f Q\n"
     "0 0 0 RG 3 w [12 6] 0 d 20 20.5 m 280 20.5 l S [9] 3 d 20 40 m 280 60 l S\n"
     "q 0.5 0 0 0.5 10 100 cm 0 0 200 150 re W* 50 50 100 50 re W* n 1 0 0 rg 0 0 300 300 re f Q",
     ""},
    {"even-odd", "/MediaBox [0 0 300 200] /Resources << >>",
     "0 0 0.8 rg 50 20 m 90 180 l 130 20 l 20 120 l 160 120 h f*\n"
     "0.8 0 0 rg 170 20 m 210 180 l 250 20 l 140 120 l 280 120 h f\n"
     "10 10 100 100 re 30 30 40 40 re 0 1 0 rg f*",
     ""},
    {"cmyk-and-separation", "/MediaBox [0 0 300 200] /Resources << /ColorSpace << /CS0 5 0 R >> >>",
     "0 0 0 0.5 k 10 10 80 80 re f 0 0 0 0 K 1 0 0 0 K 6 w 20 120 m 280 120 l S\n"
     "/CS0 cs 1 scn 110 10 80 80 re f 0.4 scn 210 10 80 80 re f\n"
     "/CS0 CS 0.7 SCN 20 160 m 280 180 l S",
     kSpotSpace, true},
    {"rotate-90", "/MediaBox [0 0 300 200] /Rotate 90 /Resources << >>",
     "1 0 0 rg 10 10 100 50 re f 0 0 1 rg 200 150 90 40 re f 0 g 4 w 0 0 m 300 200 l S", ""},
    {"crop-box", "/MediaBox [0 0 400 300] /CropBox [50 40 350 240] /Resources << >>",
     "0 0 1 rg 0 0 400 300 re f 1 1 0 rg 60 50 100 100 re f 1 0 0 RG 5 w 50 40 m 350 240 l S", ""},
    {"names-written-with-escapes", kEscapedNamesResources, EscapedNamesContent(), kEscapedNamesObjects},
    {"saves-past-the-depth-limit", "/MediaBox [0 0 200 100] /Resources << >>", SavesPastTheDepthLimit(), ""},
    {"turned-annotation-appearance", "/MediaBox [0 0 300 200] /Annots [5 0 R] /Resources << >>",
     "0.9 g 0 0 300 200 re f", kTurnedAppearance},
};

// ScratchDir empties the test's folder on each call: call it once a test.
std::filesystem::path WritePdf(const std::filesystem::path& dir, const VectorPage& page) {
  const auto path = dir / (std::string(page.name) + ".pdf");
  orvtest::WriteFile(path, orvtest::PagePdf(page.pageEntries, page.content, page.extraObjects));
  return path;
}

class VectorPagesMatchPeers : public testing::TestWithParam<int> {};

TEST_P(VectorPagesMatchPeers, WithinTheRenderTolerance) {
  const int dpi = GetParam();
  for (const char* tool : {"pdftoppm", "mutool"}) {
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  }
  const auto dir = orvtest::ScratchDir();
  for (const auto& page : kPages) {
    const auto pdf = WritePdf(dir, page);
    const auto ours = orvtest::FacadePicture(pdf, dpi);
    if (page.peersDisagree) {
      EXPECT_TRUE(orvtest::PeersDisagree(pdf, dpi)) << page.name << ": else hold the page to both";
    }
    for (const char* tool : {"pdftoppm", "mutool"}) {
      if (page.peersDisagree && std::string_view(tool) == "mutool") continue;
      const auto reference = orvtest::PeerPicture(tool, pdf, dpi);
      ASSERT_GT(reference.width, 0) << tool << " rendered nothing for " << page.name;
      const auto difference = orvtest::ComparePixels(ours, reference);
      std::cout << page.name << " " << dpi << " dpi vs " << tool << ": MAE " << difference.meanAbsoluteError
                << ", far with tolerance " << difference.farShareShifted * 100 << "%\n";
      EXPECT_TRUE(orvtest::MatchesReference(difference))
          << page.name << " at " << dpi << " dpi against " << tool << ": " << ours.width << "x" << ours.height
          << " vs " << reference.width << "x" << reference.height << ", MAE " << difference.meanAbsoluteError
          << ", far " << difference.farShare * 100 << "%, far with tolerance " << difference.farShareShifted * 100
          << "%";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, VectorPagesMatchPeers, testing::Values(72, 150));

TEST(VectorPagesMatchPeers, BlankPictureFailsTheCheck) {
  if (!orvtest::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
  const auto dir = orvtest::ScratchDir();
  for (const auto& page : kPages) {
    const auto reference = orvtest::PeerPicture("pdftoppm", WritePdf(dir, page), 72);
    ASSERT_GT(reference.width, 0) << page.name;
    orv::TBitmap blank(reference.width, reference.height);
    blank.FillRect(0, 0, reference.width, reference.height, 0xFFFFFF);
    EXPECT_FALSE(orvtest::MatchesReference(orvtest::ComparePixels(orvtest::FromBitmap(blank), reference))) << page.name;
  }
}

// A bitmap font as producers write one: each Type 3 glyph is an inline
// image, here an 8 × 8 stencil painted in the fill colour and a 2 × 2
// picture whose /CS names an indexed space of the font's own resources.
std::filesystem::path WriteImageGlyphPdf(const std::filesystem::path& dir) {
  const auto stream = [](int number, const std::string& data) {
    return std::to_string(number) + " 0 obj\n<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream\nendobj\n";
  };
  const std::string stencil = "\xE7\xDB\xBD\xBD\x81\xBD\xBD\xFF";
  const std::string objects =
      "5 0 obj\n<< /Type /Font /Subtype /Type3 /FontBBox [0 0 800 800] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /a 6 0 R /b 7 0 R >> /Encoding << /Differences [97 /a /b] >> /FirstChar 97 /LastChar 98 "
      "/Widths [900 900] /Resources << /ColorSpace << /Pal 8 0 R >> >> >>\nendobj\n" +
      stream(6, "800 0 0 0 800 800 d1 q 800 0 0 800 0 0 cm BI /W 8 /H 8 /IM true /BPC 1 ID " + stencil + " EI Q") +
      stream(7, "800 0 d0 q 700 0 0 700 50 50 cm BI /W 2 /H 2 /CS /Pal /BPC 8 ID " + std::string("\0\1\2\3", 4) +
                    " EI Q") +
      "8 0 obj\n[/Indexed /DeviceRGB 3 <FF0000 00C000 0000FF FFC000>]\nendobj\n";
  const auto path = dir / "type3-images.pdf";
  orvtest::WriteFile(path, orvtest::PagePdf("/MediaBox [0 0 200 100] /Resources << /Font << /T 5 0 R >> >>",
                                            "0.1 0.2 0.7 rg BT /T 30 Tf 20 40 Td (abab) Tj 1 0 0 rg 0 -30 Td (ba) Tj ET",
                                            objects));
  return path;
}

TEST(Type3ImageGlyphsMatchPdftoppm, WithinTheRenderTolerance) {
  if (!orvtest::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
  const auto pdf = WriteImageGlyphPdf(orvtest::ScratchDir());
  for (int dpi : {72, 150}) {
    const auto reference = orvtest::PeerPicture("pdftoppm", pdf, dpi);
    ASSERT_GT(reference.width, 0);
    const auto difference = orvtest::ComparePixels(orvtest::FacadePicture(pdf, dpi), reference);
    std::cout << "type 3 image glyphs " << dpi << " dpi vs pdftoppm: MAE " << difference.meanAbsoluteError
              << ", far with tolerance " << difference.farShareShifted * 100 << "%\n";
    EXPECT_TRUE(orvtest::MatchesReference(difference)) << dpi << " dpi: MAE " << difference.meanAbsoluteError
                                                       << ", far with tolerance " << difference.farShareShifted * 100
                                                       << "%";
    // The glyphs cover enough of the page that a blank picture fails.
    orv::TBitmap blank(reference.width, reference.height);
    blank.FillRect(0, 0, reference.width, reference.height, 0xFFFFFF);
    EXPECT_FALSE(orvtest::MatchesReference(orvtest::ComparePixels(orvtest::FromBitmap(blank), reference)));
  }
}

}  // namespace
