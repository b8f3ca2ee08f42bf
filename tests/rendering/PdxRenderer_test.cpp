/*
 * Tests a PDF page renderer end to end. The covered areas are the pixel size it picks from page
 * boxes, rotation and resolution; how content operators paint under the graphics state; patterns,
 * forms and annotations; error reporting; how it reuses resources and memory; its other output
 * kinds (HTML canvas, device context, user-space writers, metafiles); and a replay of fuzz inputs.
 * Most tests build a one-page PDF with PagePdf, wrap it in RenderedPage and call Draw with a
 * resolution. They then read pixels, the output size and renderer->ErrorText. Table-driven tests
 * run each case on a fresh page and tag failures with the case's why text. The renderer's
 * OnLookupObject and OnBeforeStreamRead hooks let tests count object reads and sample heap use in
 * the middle of a draw.
 */
#include "PdxRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "EmfRecords.h"
#include "FuzzReplay.h"
#include "HeapInUse.h"
#include "Metafile.h"
#include "PageFixture.h"
#include "JpegImage.h"
#include "Limits.h"
#include "PdfFixture.h"
#include "Streams.h"

namespace {

using orvtest::PagePdf;
using orvtest::RenderedPage;

// Colours are written with red in the low byte and blue in the high byte, as the renderer's pixels
// hold them. So a mix is read right to left: 0x4000BF is 0xBF red, no green and 0x40 blue.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// The colour at a point of a 300 × 200 page drawn at 72 dpi.
uint32_t ColourAt(RenderedPage& page, double x, double y) {
  // Bitmap rows count down from the top while PDF y grows upward, so y is flipped. On a 200-row
  // page, y 0 maps to row 199 and y 100 to row 99.
  return page.Pixel(static_cast<int>(x), page.Height() - 1 - static_cast<int>(y));
}

// Builds a 300 × 200 point page from the given resources, extra page entries and extra numbered
// objects, then draws it at 72 dpi so that one point is one pixel. The page is handed back on the
// heap so callers can read both its pixels and its renderer.
std::unique_ptr<RenderedPage> Draw(std::string_view resources, std::string_view content,
                                   std::string_view extraObjects = "", std::string_view moreEntries = "") {
  auto page = std::make_unique<RenderedPage>(
      PagePdf("/MediaBox [0 0 300 200] /Resources " + std::string(resources) + " " + std::string(moreEntries),
              content, extraObjects));
  page->Draw(72);
  return page;
}

// One size case: entries for the page dictionary, the resolution, the expected width and height in
// pixels, and the reason printed on failure.
struct SizeCase {
  const char* pageEntries;
  double dpi;
  int width, height;
  const char* why;
};

// A side in pixels is the box side in points times dpi / 72, rounded up. For example, 595.28 × 96
// / 72 = 793.7 gives 794, and the default 612 × 792 at 96 dpi gives 816 × 1056. At the 1 dpi
// floor, 200 / 72 = 2.8 gives 3 and 100 / 72 = 1.4 gives 2.
TEST(PdxRenderer, OutputSizeFollowsBoxRotationAndResolution) {
  const SizeCase cases[] = {
      {"", 96, 816, 1056, "no box: a letter page"},
      {"", 100, 850, 1100, "no box at 100 dpi"},
      {"/MediaBox [0 0 595.28 841.89]", 72, 596, 842, "sizes are never rounded down"},
      {"/MediaBox [0 0 595.28 841.89]", 96, 794, 1123, "A4 at 96 dpi"},
      {"/MediaBox [200 100 0 0]", 72, 200, 100, "corners given in any order"},
      {"/MediaBox [0 0 200 100] /CropBox [-50 -50 400 300]", 72, 200, 100, "crop box cut to the media box"},
      {"/MediaBox [0 0 200 100] /CropBox [10 20 110 70]", 72, 100, 50, "crop box rendered"},
      {"/MediaBox [0 0 200 100] /TrimBox [0 0 10 10] /CropBox [0 0 50 50]", 72, 50, 50,
       "the crop box is the default box"},
      {"/MediaBox [0 0 200 100] /Rotate 90", 72, 100, 200, "quarter turn swaps the sides"},
      {"/MediaBox [0 0 200 100] /Rotate -90", 72, 100, 200, "-90 is 270"},
      {"/MediaBox [0 0 200 100] /Rotate 450", 72, 100, 200, "450 is 90"},
      {"/MediaBox [0 0 200 100] /Rotate 45", 72, 200, 100, "45 is no turn"},
      {"/MediaBox [0 0 200 100]", 0, 3, 2, "zero dpi renders at 1 dpi"},
      {"/MediaBox [0 0 200 100]", -300, 3, 2, "negative dpi renders at 1 dpi"},
      {"/MediaBox [0 0 200 100] /CropBox [300 300 400 400]", 72, 1, 1,
       "a crop box outside the media box has no area: one point, not a negative size"},
      {"/MediaBox [0 0 200 100 7]", 72, 200, 100, "extra items are ignored"},
      {"/MediaBox [0 0 200]", 72, 612, 792, "a short box keeps the default"},
      {"/MediaBox [0 0 /A 100]", 72, 612, 792, "a box with a name keeps the default"},
  };
  // Each case gets its own page, and no size, not even one from a malformed box, may leave error
  // text behind.
  for (const auto& c : cases) {
    RenderedPage page(PagePdf(c.pageEntries, ""));
    page.Draw(c.dpi);
    EXPECT_EQ(page.Width(), c.width) << c.why;
    EXPECT_EQ(page.Height(), c.height) << c.why;
    EXPECT_EQ(page.renderer->ErrorText, "") << c.why;
  }
}

// The fourth PagePdf argument carries the box and the turn, which the page must find by walking up
// to its parent. The quarter turn makes a 200 × 100 box come out 100 wide and 200 high.
TEST(PdxRenderer, BoxesAndRotationAreInheritedThroughParents) {
  // The page tree node holds the box and the turn; the page holds neither.
  RenderedPage inherited(PagePdf("", "1 0 0 rg 0 0 20 10 re f", "", "/MediaBox [0 0 200 100] /Rotate 90"));
  inherited.Draw(72);
  EXPECT_EQ(inherited.Width(), 100);
  EXPECT_EQ(inherited.Height(), 200);
  // Turned a quarter clockwise, the box's lower left corner is at the top left.
  EXPECT_EQ(inherited.Pixel(2, 2), kRed);
}

// With no box found, the page is 612 × 792. Pixel row 780 is y = 792 − 1 − 780 = 11 points, inside
// the red 50 × 50 square at the lower left.
TEST(PdxRenderer, LoopingParentChainEndsTheWalk) {
  // The page's /Parent leads to a node whose /Parent is itself and which has
  // no box: the walk stops and the default size stands.
  RenderedPage page(PagePdf("/Resources << >>", "1 0 0 rg 0 0 50 50 re f", "", "/Parent 2 0 R"));
  page.Draw(72);
  EXPECT_EQ(page.Width(), 612);
  EXPECT_EQ(page.Height(), 792);
  EXPECT_EQ(page.Pixel(10, 780), kRed);
}

// At 7200 dpi each side is 14400 × 100 = 1,440,000 pixels. The renderer must refuse that size with
// this exact message instead of trying to allocate it.
TEST(PdxRenderer, PageAbovePixelBudgetReportsAnError) {
  RenderedPage page(PagePdf("/MediaBox [0 0 14400 14400]", "0 g 0 0 100 100 re f"));
  page.Draw(7200);
  EXPECT_EQ(page.renderer->ErrorText, "Page size above the pixel budget");
}

// A page that cannot be found leaves the renderer without one: it draws a
// blank page of the default box, 612 by 792 points.
TEST(PdxRenderer, DrawingWithoutPageDrawsABlankDefaultPage) {
  // A renderer built with a null page still draws. At 36 dpi the default box halves: 612 / 2 = 306
  // by 792 / 2 = 396.
  orv::pdx::TPDFRenderer renderer(nullptr);
  renderer.DPI = 36;
  renderer.DrawPage();
  EXPECT_EQ(renderer.ErrorText, "");
  const orv::TBitmap& page = renderer.WorkBitmap();
  EXPECT_EQ(page.Width(), 306);
  EXPECT_EQ(page.Height(), 396);
  EXPECT_EQ(page.Pixel(150, 200), orv::clWhite);
}

// One paint case: the resources dictionary, the content stream, a point in page coordinates, the
// colour expected there, and the reason.
struct PaintCase {
  const char* resources;
  const char* content;
  double x, y;
  uint32_t expected;
  const char* why;
};

// A Separation space whose type 2 function maps tint 0 to white and tint 1 to green, so "1 scn"
// paints pure green.
constexpr const char* kSeparationGreen =
    "<< /ColorSpace << /CS0 [/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] "
    "/C1 [0 1 0] /N 1 >>] >> >>";

// Shading patterns: an axial one from red to blue; a function shading of
// two inputs, red and green, over domains stretched over the page; the
// axial one at opacity 0; a mesh of one triangle, green, red and blue; an
// axial band of red between x 100 and 200; a radial one of red inside a
// circle of radius 50 about (150, 100); a gradient of grey through white;
// the function shading over its domain alone (2 by 1 at the origin).
constexpr const char* kShadingPatterns =
    "<< /Pattern << /P1 5 0 R /P2 << /PatternType 2 /Shading << /ShadingType 1 /ColorSpace /DeviceRGB "
    "/Domain [0 2 0 1] /Matrix [150 0 0 200 0 0] /Function 9 0 R >> "
    "/ExtGState << /ca 1 >> >> /P3 << /PatternType 2 /Shading 6 0 R /ExtGState << /ca 0 >> >> /P4 7 0 R "
    "/P5 << /PatternType 2 /Shading 10 0 R >> /P6 << /PatternType 2 /Shading 11 0 R >> "
    "/P7 << /PatternType 2 /Shading 12 0 R >> /P8 << /PatternType 2 /Shading << /ShadingType 1 "
    "/ColorSpace /DeviceRGB /Domain [0 2 0 1] /Function 9 0 R >> >> >> /Shading << /Sh1 11 0 R >> >>";
// The objects numbered 5 to 13 that kShadingPatterns refers to. Object 13 is a PostScript function
// computing 1 − 0.8·|t − 0.5|. It is 1 (white) at the middle of the gradient and 0.6 at both ends,
// which is why the fill must not come out white.
constexpr const char* kShadingPatternObjects =
    "5 0 obj\n<< /PatternType 2 /Shading 6 0 R >>\nendobj\n"
    "6 0 obj\n<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 300 0] "
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>\nendobj\n"
    "7 0 obj\n<< /PatternType 2 /Shading 8 0 R >>\nendobj\n"
    "8 0 obj\n<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
    "/BitsPerFlag 8 /Decode [0 300 0 200 0 1 0 1 0 1] /Filter /ASCIIHexDecode /Length 48 >>\nstream\n"
    "00 00 00 00FF00 00 FF 00 FF0000 00 FF FF 0000FF>\nendstream\nendobj\n"
    "9 0 obj\n<< /FunctionType 4 /Domain [0 2 0 1] /Range [0 1 0 1 0 1] /Length 5 >>\nstream\n{ 0 }"
    "\nendstream\nendobj\n"
    "10 0 obj\n<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 0 200 0] "
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [1 0 0] /N 1 >> >>\nendobj\n"
    "11 0 obj\n<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [150 100 0 150 100 50] "
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [1 0 0] /N 1 >> >>\nendobj\n"
    "12 0 obj\n<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 300 0] /Extend [true true] "
    "/Function 13 0 R >>\nendobj\n"
    "13 0 obj\n<< /FunctionType 4 /Domain [0 1] /Range [0 1] /Length 34 >>\nstream\n"
    "{ 0.5 sub abs 0.8 mul 1 exch sub }\nendstream\nendobj\n";

// Tiling patterns: an uncoloured one whose cell fills its step, and a
// coloured one whose red covers a quarter of its cell; a Type 3 font whose
// glyph is a square; an uncoloured hatch covering a quarter of its cell; a
// blue cell a quarter of its step.
constexpr const char* kTilingPatterns =
    "<< /ColorSpace << /CSP [/Pattern /DeviceRGB] >> /Pattern << /P1 5 0 R /P2 6 0 R /P3 9 0 R /P4 10 0 R >> "
    "/Font << /T3 7 0 R >> >>";
// The objects that kTilingPatterns refers to. Object 5's cell fills its whole 8 × 8 step. Object 6
// paints a red 12 × 12 square in a 24 × 24 step. Object 8, the glyph of the Type 3 font 7, fills
// its 1000-unit box, which the font matrix scales to one text-space unit. Object 9 fills 8 × 2 of
// 8 × 8. Object 10 is an 8 × 8 blue cell on a 16 step with a negative YStep.
constexpr const char* kTilingPatternObjects =
    "5 0 obj\n<< /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 /Resources << >> "
    "/Length 12 >>\nstream\n0 0 8 8 re f\nendstream\nendobj\n"
    "6 0 obj\n<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 24 24] /XStep 24 /YStep 24 "
    "/Resources << >> /Length 23 >>\nstream\n1 0 0 rg 0 0 12 12 re f\nendstream\nendobj\n"
    "7 0 obj\n<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
    "/CharProcs << /a 8 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths [1000] >>"
    "\nendobj\n8 0 obj\n<< /Length 42 >>\nstream\n1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f\nendstream\nendobj\n"
    "9 0 obj\n<< /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 /Resources << >> "
    "/Length 12 >>\nstream\n0 0 8 2 re f\nendstream\nendobj\n"
    "10 0 obj\n<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8] /XStep 16 /YStep -16 "
    "/Resources << >> /Length 21 >>\nstream\n0 0 1 rg 0 0 8 8 re f\nendstream\nendobj\n";

// Ten rules of no height, each a subpath begun by m, filled as one path as
// a table's producer writes them; one runs along the middle of the pixel
// row at y 100. Its faint hairline's ink at 72 dpi.
std::string RulesOfOnePath() {
  // Each rule goes right and back on one y and is closed by h, so it has length but no area. A
  // filler that drops zero-area subpaths would paint nothing.
  std::string content = "0 g";
  for (int i = 0; i < 10; ++i) {
    // The rules sit at y = 28.5 + 18i, so i = 4 gives 100.5, the middle of the pixel row the cases
    // sample at y 100.
    const std::string y = std::to_string(28.5 + 18 * i);
    content += " 10 " + y + " m 290 " + y + " l 290 " + y + " l 10 " + y + " l h";
  }
  return content + " f";
}
// Kept as a global string because PaintCase holds only a const char*, and the text must outlive
// the case table that points into it.
const std::string kRulesOfOnePath = RulesOfOnePath();
constexpr uint32_t kRuleInk = 0xE5E5E5;

// Each case paints a full 300 × 200 page at 72 dpi and samples one point. Grey 0.5 is 127.5 of
// 255, which rounds half to even to 128 (0x80). The tiling cases follow coverage. The hatch covers
// a quarter, so red under it keeps 0.75 × 255 = 191 (0xBF) and blue gets 0.25 × 255 ≈ 64 (0x40),
// giving 0x4000BF. P4's blue quarter on white gives 0xFFBFBF.
TEST(PdxRenderer, OperatorsPaintWhatTheStateSays) {
  const PaintCase cases[] = {
      {"<< >>", "1 0 0 rg 0 0 300 200 re f", 150, 100, kRed, "rg fills red"},
      {"<< >>", "1 0 0 rg Q 0 0 300 200 re f", 150, 100, kRed, "Q without q keeps the state"},
      {"<< >>", "q 1 0 0 rg Q 0 0 300 200 re f", 150, 100, kBlack, "Q gives back the colour"},
      {"<< >>", "0.5 g 0 0 300 200 re f", 150, 100, 0x808080, "gray 0.5 rounds half to even: 128"},
      {"<< >>", "0 0 1 RG 20 w 0 100 m 300 100 l S", 150, 100, kBlue, "stroke colour and width"},
      {"<< >>", "2 g 0 0 300 200 re f 0 0 1 rg 0 0 10 10 re f", 150, 100, kWhite,
       "a gray above 1 is clipped, not spilled into other channels"},
      {"<< >>", "1 0 0 rg % q\n0 0 1 rg Q 0 0 300 200 re f", 150, 100, kBlue,
       "a comment is skipped: the q inside one saves nothing"},
      {"<< /ExtGState << /GS0 << /Type /Pattern /ca 0 >> >> >>", "/GS0 gs 1 0 0 rg 0 0 300 200 re f", 150, 100,
       kRed, "a gs dictionary of another type changes nothing"},
      {"<< /ExtGState << /GS0 << /ca 0 >> >> >>", "/GS0 gs 1 0 0 rg 0 0 300 200 re f", 150, 100, kWhite,
       "fill opacity 0 paints nothing"},
      {"<< /Properties << /OC1 << /Type /OCG /Usage << /View << /ViewState /OFF >> >> >> >> >>",
       "/OC /OC1 BDC 1 0 0 rg 0 0 300 200 re f EMC", 150, 100, kWhite, "optional content off paints nothing"},
      {"<< /Properties << /OC1 << /Type /OCG /Usage << /View << /ViewState /OFF >> >> >> >> >>",
       "/OC /OC1 BDC EMC 0 0 1 rg 0 0 300 200 re f", 150, 100, kBlue, "EMC gives back the visibility"},
      {"<< /Properties << /OC1 << /Type /OCG /Usage << /View << /ViewState /OFF >> >> >> >> >>",
       "/O#43 /OC#31 BDC 1 0 0 rg 0 0 300 200 re f EMC", 150, 100, kWhite,
       "the tag and the properties' name written with escapes are /OC and OC1"},
      {kSeparationGreen, "/CS0 cs 1 scn 0 0 300 200 re f", 150, 100, kGreen, "Separation tint through its function"},
      {kShadingPatterns, "/Pattern cs /P1 scn 0 0 300 200 re f", 150, 100, 0x82007D,
       "a shading pattern fills in the mean of its colours, the darker weighing more"},
      {kShadingPatterns, "/Pattern CS /P#31 SCN 20 w 0 100 m 300 100 l S", 150, 100, 0x82007D,
       "a stroke in a shading pattern"},
      {kShadingPatterns, "/Pattern cs /P2 scn 0 0 300 200 re f", 150, 100, 0x0073AA,
       "a function shading over the grid of its domain; the pattern's opacity 1"},
      {kShadingPatterns, "/Pattern cs /P8 scn 0 0 300 200 re f", 150, 100, kWhite,
       "a function shading paints over its domain alone"},
      {kShadingPatterns, "/Pattern cs /P3 scn 0 0 300 200 re f", 150, 100, kWhite,
       "the opacity of the pattern's graphics state"},
      {kShadingPatterns, "/Pattern cs /P4 scn 0 0 300 200 re f", 250, 50, 0x604857,
       "a mesh in the mean of its vertices' colours"},
      {kShadingPatterns, "/Pattern cs /P4 scn 0 0 300 200 re f", 50, 150, kWhite,
       "... inside its triangles alone"},
      {kShadingPatterns, "/Pattern cs /P5 scn 0 0 300 200 re f", 150, 100, kRed, "an axial shading inside its band"},
      {kShadingPatterns, "/Pattern cs /P5 scn 0 0 300 200 re f", 50, 100, kWhite,
       "... and nothing beside it without /Extend"},
      {kShadingPatterns, "/Pattern cs /P6 scn 0 0 300 200 re f", 150, 60, kRed, "a radial shading inside its circle"},
      {kShadingPatterns, "/Pattern cs /P6 scn 0 0 300 200 re f", 150, 40, kWhite, "... and nothing outside it"},
      {kShadingPatterns, "/Pattern cs /P6 scn 0 0 300 200 re f /Pattern cs /P6 scn 100 100 2 2 re f", 150, 40, kWhite,
       "... wherever the pattern is set again"},
      {kShadingPatterns, "1 0 0 RG 10 w /Pattern cs /P6 scn 0 0 300 200 re B", 2, 100, kRed,
       "the stroke of a path whose area is in a shading pattern is kept"},
      {kShadingPatterns, "/Pattern cs /P7 scn 0 0 300 200 re f", 150, 100, 0xC6C6C6,
       "a gradient through white paints grey, not the white of its middle"},
      {kShadingPatterns, "q 0 0 150 200 re W n /Sh1 sh Q", 140, 100, kRed, "sh paints inside the clip"},
      {kShadingPatterns, "q 0 0 150 200 re W n /Sh1 sh Q", 160, 100, kWhite, "... and not outside it"},
      {kShadingPatterns, "q 0 0 150 200 re W n /Sh1 sh Q", 50, 100, kWhite, "... nor outside the shading"},
      {kTilingPatterns, "/CSP cs 0 1 0 /P1 scn 0 0 300 200 re f", 150, 100, kGreen,
       "an uncoloured tiling pattern in the colour of its operands"},
      {kTilingPatterns, "1 0 0 rg 0 0 300 200 re f /CSP cs 0 0 1 /P3 scn 0 0 300 200 re f", 150, 100, 0x4000BF,
       "an uncoloured hatch covering a quarter of its cell lets three quarters of what lies under it show"},
      {kTilingPatterns, "0 0 1 rg 0 0 300 200 re f /Pattern cs /P2 scn 0 0 300 200 re f", 150, 100, 0xBF0040,
       "a coloured tiling pattern paints its cell's mean colour as much as the cell covers"},
      {kTilingPatterns, "/Pattern cs /P4 scn 0 0 300 200 re f", 150, 100, 0xFFBFBF,
       "a cell a quarter of its step covers a quarter"},
      {kTilingPatterns, "1 0 0 RG /Pattern CS /P2 SCN 0 1 0 rg 20 w 0 100 m 300 100 l B", 150, 100, 0xBFBFFF,
       "strokes paint in the pattern too"},
      {kTilingPatterns, "0 0 1 rg /Pattern cs /P2 scn BT /T3 100 Tf 100 50 Td (a) Tj ET", 150, 100, 0xBFBFFF,
       "... and text, a Type 3 glyph's areas too"},
      {kTilingPatterns, "/Pattern cs /P2 scn q 300 0 0 200 0 0 cm BI /W 1 /H 1 /IM true /BPC 1 ID \x7F EI Q", 150, 100,
       0xBFBFFF, "a stencil paints in the pattern as an area does"},
      {"<< >>", "/Pattern cs /P9 scn q 300 0 0 200 0 0 cm BI /W 1 /H 1 /IM true /BPC 1 ID \x7F EI Q", 150, 100,
       kWhite, "a stencil in a pattern not found paints nothing"},
      {"<< >>", "/Pattern cs /P9 scn 20 w 0 100 m 300 100 l S", 150, 100, kBlack,
       "a stroke in a pattern not found is black, which stays readable"},
      {"<< >>", "0 0 1 rg /Pattern cs /P9 scn 0 0 300 200 re f", 150, 100, kWhite,
       "a pattern not found paints no area"},
      {"<< >>", "1 0 0 rg d1 0 0 1 rg 0 0 300 200 re f", 150, 100, kRed, "d1 disables colour changes"},
      {"<< >>", "0 0 1 RG 10 w 1 J [0 16] 0 d 0 100 m 300 100 l S", 144, 100, kBlue,
       "a dash of length zero among gaps is a dot under round caps"},
      {"<< >>", "0 0 1 RG 10 w 1 J [0 16] 0 d 0 100 m 300 100 l S", 152, 100, kWhite, "... and the gaps stay paper"},
      {"<< >>", "0 0 1 RG 10 w 1 J [0 30 0 10] 0 d 0 100 m 300 100 l S", 150, 100, kBlue,
       "... wherever in the array it stands"},
      {"<< >>", "0 0 1 RG 10 w 0 J [0 30 0 10] 0 d 0 100 m 300 100 l S", 150, 100, kWhite,
       "... and nothing under butt caps"},
      {"<< >>", kRulesOfOnePath.c_str(), 150, 100, kRuleInk,
       "a rule of no height begun by m among others of one path is a hairline, not nothing"},
      {"<< >>", "0 g 10 100.5 m 290 100.5 l h 290 60.5 l 10 60.5 l f", 150, 100, kRuleInk,
       "... and one closed by h, after which the path draws on without an m"},
      {"<< >>", "0 g 10 100.5 280 0 re 290 60.5 l 10 60.5 l f", 150, 100, kRuleInk, "... or drawn by re"},
      {"<< >>", "0 0 1 rg 20 20 m 280 20 l 280 30 l h 100 60 l 200 180 l 20 180 l f", 40, 100, kBlue,
       "after h a path draws on from where its subpath began"},
      {"<< >>", "0 0 1 rg 10 10 100 100 re 30 30 40 40 re f*", 50, 50, kWhite, "even-odd leaves the hole"},
      {"<< >>", "0 0 1 rg 10 10 100 100 re 30 30 40 40 re f", 50, 50, kBlue, "nonzero fills the hole"},
      {"<< >>", "q 0 0 50 50 re W n 1 0 0 rg 0 0 300 200 re f Q 0 0 1 rg 100 100 10 10 re f", 150, 100, kWhite,
       "a clip lasts until Q"},
      {"<< >>", "q 0 0 50 50 re W n Q 0 0 1 rg 0 0 300 200 re f", 150, 100, kBlue, "Q gives back the clip"},
      {"<< >>", "2 0 0 2 0 0 cm 1 0 0 rg 100 50 20 20 re f", 230, 110, kRed, "cm scales user space"},
      {"<< >>", "1 0 0 rg 0 0 300 200 re BI /W 2 /H 2 /BPC 8 /CS /G ID \x01\x02 f \x03\nEI f", 150, 100, kRed,
       "inline image data is not read as operators"},
      {"<< /ExtGState << /GS0 << /BM /Multiply >> >> >>",
       "1 1 0 rg 0 0 300 200 re f /GS0 gs 0 1 1 rg 0 0 300 200 re f", 150, 100, kGreen,
       "Multiply: yellow times cyan is green"},
      {"<< /ExtGState << /GS0 << /BM [/Foo /Screen /Multiply] >> >> >>",
       "1 0 0 rg 0 0 300 200 re f /GS0 gs 0 0 1 rg 0 0 300 200 re f", 150, 100, kRed | kBlue,
       "of a /BM array the first mode known: Screen"},
      {"<< /ExtGState << /GS0 << /BM /Luminosity >> >> >>",
       "1 0 0 rg 0 0 300 200 re f /GS0 gs 0 0 1 rg 0 0 300 200 re f", 150, 100, kBlue,
       "a mode not drawn paints over as Normal"},
      {"<< /ExtGState << /GS0 << /BM /Darken >> >> >>",
       "1 0 0 rg 0 0 300 200 re f q /GS0 gs Q 0 0 1 rg 0 0 300 200 re f", 150, 100, kBlue, "Q gives back Normal"},
  };
  // Every case must paint its point and also leave no error text.
  for (const auto& c : cases) {
    const std::string_view resources = c.resources;
    // The extra objects are chosen by comparing resources text, not pointers. A string_view
    // compares by content, so only the two shared pattern dictionaries pull in their objects.
    const char* objects = resources == kShadingPatterns  ? kShadingPatternObjects
                          : resources == kTilingPatterns ? kTilingPatternObjects
                                                         : "";
    auto page = Draw(c.resources, c.content, objects);
    EXPECT_EQ(ColourAt(*page, c.x, c.y), c.expected) << c.why;
    EXPECT_EQ(page->renderer->ErrorText, "") << c.why;
  }
}

// A mesh of more triangles than the renderer keeps: the box of those past
// the bound stands for them, so their area is painted all the same.
TEST(PdxRenderer, MeshPastThePieceBoundPaintsTheBoxOfTheRest) {
  // Each vertex is six bytes, matching BitsPerFlag, BitsPerCoordinate and BitsPerComponent of 8: a
  // flag, x, y, then red, green and blue. Every vertex here is full red.
  std::string mesh;
  const auto vertex = [&](char x, char y) { mesh += {'\0', x, y, '\xFF', '\0', '\0'}; };
  // The first kMaxShadingMeshPieces triangles are crowded into the corner unit square, which fills
  // the renderer's bound with pieces that paint almost nothing.
  for (size_t i = 0; i < orv::limits::kMaxShadingMeshPieces; ++i) {
    vertex(0, 0);
    vertex(1, 0);
    vertex(0, 1);
  }
  // The triangle past the bound. Under Decode [0 255 …] its bytes are points, so it spans x 200 to
  // 255 over y 0 to 200. Only its box being painted can make x 240 red.
  vertex(static_cast<char>(200), 0);
  vertex(static_cast<char>(255), 0);
  vertex(static_cast<char>(255), static_cast<char>(200));
  const std::string objects = orvtest::StreamObject(
      5, "/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
         "/Decode [0 255 0 255 0 1 0 1 0 1]",
      mesh);
  auto page = Draw("<< /Pattern << /P1 << /PatternType 2 /Shading 5 0 R >> >> >>",
                   "/Pattern cs /P1 scn 0 0 300 200 re f", objects);
  EXPECT_EQ(ColourAt(*page, 240, 100), kRed);
  // At x 100 nothing of the mesh lies, so the page stays white there.
  EXPECT_EQ(ColourAt(*page, 100, 100), kWhite);
  EXPECT_EQ(page->renderer->ErrorText, "");
}

TEST(PdxRenderer, OperandsRunOnIntoTheNextContentStream) {
  // "1 0" and "0 rg" are three operands, as the end of a stream ends a
  // word: not "00", which would make rg green.
  // The page's own stream is the first; its /Contents entry is overridden.
  RenderedPage page(PagePdf("/MediaBox [0 0 300 200] /Contents [5 0 R 6 0 R]", "",
                            "5 0 obj\n<< /Length 3 >>\nstream\n1 0\nendstream\nendobj\n"
                            "6 0 obj\n<< /Length 21 >>\nstream\n0 rg 0 0 300 200 re f\nendstream\nendobj\n"));
  page.Draw(72);
  EXPECT_EQ(page.Pixel(150, 100), kRed);
}

// 200000 operands pile up before rg. If the stack is capped, rg must still take its last three
// operands, 1 0 0, and paint red rather than reading stale values or failing.
TEST(PdxRenderer, OperandStackIsCappedAndOperatorsSeeTheirOperands) {
  std::string content;
  for (int i = 0; i < 200000; ++i) content += "7 ";
  content += "1 0 0 rg 0 0 300 200 re f";
  auto page = Draw("<< >>", content);
  EXPECT_EQ(ColourAt(*page, 150, 100), kRed);
}

// Object 5 has a 50 × 50 box but fills the whole page, so its box clips the fill. Object 6 has no
// resources of its own yet names /CS0. Object 7 is moved by 100, 50 and calls /Fm3, which is
// itself.
constexpr const char* kFormObjects =
    "5 0 obj\n<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Length 24 >>\nstream\n"
    "1 0 0 rg 0 0 300 200 re f\nendstream\nendobj\n"
    "6 0 obj\n<< /Subtype /Form /Length 26 >>\nstream\n/CS0 cs 1 scn 0 0 300 200 re f\nendstream\nendobj\n"
    "7 0 obj\n<< /Subtype /Form /BBox [0 0 300 200] /Matrix [1 0 0 1 100 50] /Length 29 >>\nstream\n"
    "1 0 0 rg 0 0 20 20 re f /Fm3 Do\nendstream\nendobj\n";

// The moved form's 20 × 20 square lands at x 100 to 120, y 50 to 70, so the point 110, 60 is red
// and 10, 10 stays white.
TEST(PdxRenderer, FormsClipToTheirBoxAndUseTheCallersResources) {
  const std::string resources =
      "<< /XObject << /Fm1 5 0 R /Fm2 6 0 R /Fm3 7 0 R >> /ColorSpace << /CS0 [/Separation /Spot /DeviceRGB "
      "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 1 0] /N 1 >>] >> >>";
  auto clipped = Draw(resources, "/Fm1 Do", kFormObjects);
  EXPECT_EQ(ColourAt(*clipped, 25, 25), kRed);
  EXPECT_EQ(ColourAt(*clipped, 150, 100), kWhite) << "outside the form's box";
  auto inherited = Draw(resources, "/Fm2 Do", kFormObjects);
  EXPECT_EQ(ColourAt(*inherited, 150, 100), kGreen) << "a form without resources uses its caller's";
  auto moved = Draw(resources, "/Fm3 Do", kFormObjects);
  EXPECT_EQ(ColourAt(*moved, 110, 60), kRed) << "the form matrix moves the content";
  EXPECT_EQ(ColourAt(*moved, 10, 10), kWhite);
  EXPECT_EQ(moved->renderer->ErrorText, "") << "a form that draws itself is stopped quietly";
  auto hidden = Draw("<< /XObject << /Fm1 5 0 R >> /Properties << /OC1 << /Usage << /View << /ViewState /OFF >> >> >> >> >>",
                     "/OC /OC1 BDC /Fm1 Do EMC", kFormObjects);
  EXPECT_EQ(ColourAt(*hidden, 25, 25), kWhite) << "Do inside hidden content draws nothing";
}

// The /Length is taken from the body's size, so the declared stream length always matches the data
// written.
std::string FormObject(int number, const std::string& entries, const std::string& body) {
  return std::to_string(number) + " 0 obj\n<< /Subtype /Form " + entries + " /Length " +
         std::to_string(body.size()) + " >>\nstream\n" + body + "\nendstream\nendobj\n";
}

// A space selected again is the space built the first time, its tint
// transform read once however often cs names it; a form's own /CS0 is its
// own space, though the page's has the same name.
TEST(PdxRenderer, ColourSpacesAreBuiltOncePerSpaceObject) {
  // Three fills take three spaces: the DeviceN space over x 0 to 100, the page's /CS0 over x 100
  // to 200, and the form's own /CS0 over x 200 to 300.
  const std::string resources =
      "<< /XObject << /Fm 5 0 R >> /ColorSpace << /CS0 [/Separation /Spot /DeviceRGB 7 0 R] "
      "/DN [/DeviceN [/Ink] /DeviceRGB 6 0 R] >> >>";
  const std::string objects =
      FormObject(5, "/Resources << /ColorSpace << /CS0 [/Separation /Other /DeviceRGB 8 0 R] >> >>",
                 "/CS0 cs 1 scn 200 0 100 200 re f") +
      "6 0 obj\n<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 1] /N 1 >>\nendobj\n"
      "7 0 obj\n<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 1 0] /N 1 >>\nendobj\n"
      "8 0 obj\n<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>\nendobj\n";
  constexpr int kSelections = 500;
  std::string content = "/CS0 cs 1 scn 100 0 100 200 re f ";
  for (int i = 0; i < kSelections; ++i) content += "/DN cs 1 scn 0 0 100 200 re f ";
  content += "/Fm Do";
  RenderedPage page(PagePdf("/MediaBox [0 0 300 200] /Resources " + resources, content, objects));
  int transformReads = 0;
  // The hook counts lookups of object 6, the DeviceN tint transform. It still returns the resolved
  // object, so drawing goes on as without the hook.
  page.renderer->OnLookupObject = [&](orv::pdx::TPDFObject* object) {
    auto* reference = orv::pdx::PdxCast<orv::pdx::TPDFIndRef>(object);
    if (reference->RefNumber == 6) ++transformReads;
    return reference->ResolveIndRef();
  };
  page.Draw(72);
  // 500 selections of /DN must read the transform only once.
  EXPECT_EQ(transformReads, 1) << kSelections << " selections of one DeviceN space";
  EXPECT_EQ(ColourAt(page, 50, 100), kBlue);
  EXPECT_EQ(ColourAt(page, 150, 100), kGreen) << "the page's /CS0";
  EXPECT_EQ(ColourAt(page, 250, 100), kRed) << "the form's own /CS0";
}

// Nested saves share the dash array they did not change: what the page
// holds at its deepest save does not grow with the saves times the dashes.
TEST(PdxRenderer, SavesShareTheDashArray) {
  // The dash array holds 20000 entries inside 1000 nested saves. If each save copied it, the
  // deepest save would hold about 1000 × 160000 bytes (with 8-byte doubles). The bound allows 20
  // copies, about 3.2 MB.
  constexpr int kDashes = 20000;
  constexpr int kSaves = 1000;
  std::string content = "[";
  for (int i = 0; i < kDashes; ++i) content += "2 ";
  content += "] 0 d ";
  for (int i = 0; i < kSaves; ++i) content += "q ";
  content += "/Fm Do 0 0 1 RG 0 100 m 300 100 l S ";
  for (int i = 0; i < kSaves; ++i) content += "Q ";
  RenderedPage page(PagePdf("/MediaBox [0 0 300 200] /Resources << /XObject << /Fm 5 0 R >> >>", content,
                            FormObject(5, "", "0 0 1 rg 0 0 10 10 re f")));
  const size_t before = orvtest::HeapInUse();
  size_t deepest = 0;
  // The form stream 5 is read only inside all 1000 saves, so the heap sampled here is the peak the
  // nesting reaches.
  page.renderer->OnBeforeStreamRead = [&](orv::pdx::TPDFStream*, orv::pdx::TPDFIndRef* reference) {
    if (reference && reference->RefNumber == 5) deepest = orvtest::HeapInUse();
  };
  page.Draw(72);
  ASSERT_GT(deepest, 0u) << "the form inside the saves is read";
  const size_t oneCopy = kDashes * sizeof(double);
  // std::min keeps the unsigned difference from wrapping if the heap shrank between the two
  // samples.
  EXPECT_LT(deepest - std::min(deepest, before), 20 * oneCopy) << "held at the deepest save";
  // The form's blue square proves it was drawn at the deepest save.
  EXPECT_EQ(ColourAt(page, 5, 5), kBlue);
}

// A drawn JPEG picture lives on as its encoded stream alone: while the
// page goes on, the decoded bitmap it was encoded from takes no room beside
// it (its JPEG data is a few hundred bytes).
TEST(PdxRenderer, DrawnPictureKeepsOnlyItsEncodedStream) {
  // A decoded 24-bit bitmap of the page-sized picture: 300 × 200 × 3 = 180000 bytes.
  constexpr int kWidth = 300, kHeight = 200;
  constexpr size_t kPictureBytes = size_t{kWidth} * kHeight * 3;
  // Encodes a flat grey bitmap as JPEG at quality 90 and wraps it as a DCTDecode image XObject
  // whose /Length is the encoded size.
  auto jpeg = [](int number, int width, int height) {
    orv::TBitmap flat(width, height);
    flat.FillRect(0, 0, width, height, 0x404040);
    const std::vector<uint8_t> bytes = orv::EncodeJpeg(flat, 90);
    return std::to_string(number) + " 0 obj\n<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) +
           " /Height " + std::to_string(height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode" +
           " /Length " + std::to_string(bytes.size()) + " >>\nstream\n" + std::string(bytes.begin(), bytes.end()) +
           "\nendstream\nendobj\n";
  };
  // /Im is scaled over the whole page. /Dot is read only after /Im is drawn, so its read marks the
  // point where /Im's memory is measured.
  RenderedPage page(PagePdf("/MediaBox [0 0 300 200] /Resources << /XObject << /Im 5 0 R /Dot 6 0 R >> >>",
                            "q 300 0 0 200 0 0 cm /Im Do Q /Dot Do", jpeg(5, kWidth, kHeight) + jpeg(6, 1, 1)));
  size_t beforePicture = 0, afterPicture = 0;
  page.renderer->OnBeforeStreamRead = [&](orv::pdx::TPDFStream*, orv::pdx::TPDFIndRef* reference) {
    if (reference && reference->RefNumber == 5) beforePicture = orvtest::HeapInUse();
    if (reference && reference->RefNumber == 6) afterPicture = orvtest::HeapInUse();
  };
  page.Draw(72);
  ASSERT_GT(afterPicture, 0u) << "the second picture is read";
  // The growth since /Im's read must stay under 1.5 × 180000 = 270000 bytes.
  EXPECT_LT(afterPicture - std::min(afterPicture, beforePicture), kPictureBytes * 3 / 2)
      << "held once the picture is drawn: its BMP, not also its bitmap";
  // Only the low (red) byte is checked, allowing ±2 for JPEG loss around the 0x40 grey.
  EXPECT_NEAR(static_cast<int>(ColourAt(page, 150, 100) & 0xFF), 0x40, 2);
}

// Forty forms in a chain, each naming the next as /F in its own resources. Only the last one fills
// red, so red on the page would mean the nesting limit was not applied.
TEST(PdxRenderer, FormsNestedTooDeeplyEndWithAnError) {
  std::string objects;
  const int depth = 40;
  for (int i = 0; i < depth; ++i) {
    const int number = 5 + i;
    const std::string body = i + 1 < depth ? "/F Do" : "1 0 0 rg 0 0 300 200 re f";
    // The last form gets no resources, as it calls nothing.
    const std::string next = i + 1 < depth ? "/Resources << /XObject << /F " + std::to_string(number + 1) + " 0 R >> >> " : "";
    objects += std::to_string(number) + " 0 obj\n<< /Subtype /Form " + next + "/Length " +
               std::to_string(body.size()) + " >>\nstream\n" + body + "\nendstream\nendobj\n";
  }
  // The blue square comes after the nested calls in the page's own content, so it shows whether
  // drawing goes on past the stopped chain.
  auto page = Draw("<< /XObject << /F 5 0 R >> >>", "/F Do 0 0 1 rg 0 0 10 10 re f", objects);
  EXPECT_EQ(ColourAt(*page, 150, 100), kWhite) << "the innermost form is not reached";
  EXPECT_EQ(ColourAt(*page, 5, 5), kBlue) << "the page goes on after the nested error";
}

// Object 5 is a Square annotation with the given /Rect and /F flags, whose normal appearance is
// object 6. Object 6 is a form with the given /BBox and a matrix that would move it by 500, 500 if
// it were applied.
std::string Annotation(const char* rect, const char* bbox, const char* appearance, int flags) {
  const std::string body = appearance;
  return "5 0 obj\n<< /Type /Annot /Subtype /Square /Rect " + std::string(rect) + " /F " + std::to_string(flags) +
         " /AP << /N 6 0 R >> >>\nendobj\n6 0 obj\n<< /Type /XObject /Subtype /Form /BBox " + bbox +
         " /Matrix [1 0 0 1 500 500] /Length " + std::to_string(body.size()) + " >>\nstream\n" + body +
         "\nendstream\nendobj\n";
}

// The appearance's box is mapped onto the Rect. In the first case the 50 × 20 box goes into the
// 100 × 40 Rect at scale 2, so 0..50 lands on 100..200. In the third case the corners of both are
// put in order, so the box corner 10, 10 lands on 100, 100. The 10-point square then covers 100 to
// 120, which makes 110 red and 130 white. Flags 2 and 32 hide the annotation, and a Rect of zero
// width draws nothing.
TEST(PdxRenderer, AnnotationAppearancesFillTheirRect) {
  struct Case {
    const char* rect;
    const char* bbox;
    const char* appearance;
    int flags;
    double x, y;
    uint32_t expected;
    const char* why;
  };
  const Case cases[] = {
      {"[100 100 200 140]", "[0 0 50 20]", "1 0 0 rg 0 0 50 20 re f", 0, 195, 135, kRed,
       "BBox scaled by 2 into the Rect; the appearance matrix is not applied"},
      {"[100 100 200 140]", "[0 0 50 20]", "1 0 0 rg 0 0 300 300 re f", 0, 210, 120, kWhite, "clipped to the Rect"},
      {"[200 140 100 100]", "[10 10 60 30]", "1 0 0 rg 10 10 10 10 re f", 0, 110, 110, kRed,
       "the BBox corner lands on the Rect corner"},
      {"[200 140 100 100]", "[10 10 60 30]", "1 0 0 rg 10 10 10 10 re f", 0, 130, 130, kWhite, "and only there"},
      {"[100 100 200 140]", "[0 0 50 20]", "1 0 0 rg 0 0 50 20 re f", 2, 150, 120, kWhite, "hidden"},
      {"[100 100 200 140]", "[0 0 50 20]", "1 0 0 rg 0 0 50 20 re f", 32, 150, 120, kWhite, "no view"},
      {"[100 100 100 140]", "[0 0 50 20]", "1 0 0 rg 0 0 50 20 re f", 0, 100, 120, kWhite, "zero-width Rect"},
  };
  for (const auto& c : cases) {
    auto page = Draw("<< >>", "", Annotation(c.rect, c.bbox, c.appearance, c.flags), "/Annots [5 0 R]");
    EXPECT_EQ(ColourAt(*page, c.x, c.y), c.expected) << c.why;
  }
}

// A clip the page's content leaves in force, outside any save, inside a
// save it never ends, or before one, does not cut the annotations: they are
// drawn from the page's own state.
TEST(PdxRenderer, AnnotationsAreDrawnOutsideAClipTheContentLeftInForce) {
  // The three contents leave the clip 0 0 50 50 in force at their end: with no save, inside a save
  // never ended, and set before a save never ended. In none of them may it cut the annotation at
  // 150, 120.
  for (const char* content : {"0 0 50 50 re W n", "q 0 0 50 50 re W n 0 0 1 rg 0 0 300 200 re f",
                              "0 0 50 50 re W n q 0 0 1 rg 0 0 300 200 re f"}) {
    auto page = Draw("<< >>", content, Annotation("[100 100 200 140]", "[0 0 50 20]", "1 0 0 rg 0 0 50 20 re f", 0),
                     "/Annots [5 0 R]");
    EXPECT_EQ(ColourAt(*page, 150, 120), kRed) << content;
    EXPECT_EQ(page->renderer->ErrorText, "");
  }
}

// Drawing stops at the first error. What was painted before it stays, the rest of the content and
// the annotations are skipped, and the text starts with the exception prefix and gives the token
// position.
TEST(PdxRenderer, ErrorEndsThePageAndNamesThePosition) {
  // The tint function divides by zero; the annotation is then not drawn.
  const std::string program = "{0 div dup dup}";
  const std::string objects =
      Annotation("[0 0 300 200]", "[0 0 10 10]", "0 0 1 rg 0 0 10 10 re f", 0) + "7 0 obj\n<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1] /Length " +
      std::to_string(program.size()) + " >>\nstream\n" + program + "\nendstream\nendobj\n";
  auto page = Draw("<< /ColorSpace << /CS0 [/Separation /Spot /DeviceRGB 7 0 R] >> >>",
                   "1 0 0 rg 0 0 300 200 re f /CS0 cs 1 scn 0 g 0 0 50 50 re f", objects, "/Annots [5 0 R]");
  EXPECT_EQ(page->renderer->ErrorText.rfind("Rendering exception: ", 0), 0u) << page->renderer->ErrorText;
  EXPECT_NE(page->renderer->ErrorText.find("\r\nToken position 40"), std::string::npos) << page->renderer->ErrorText;
  EXPECT_EQ(ColourAt(*page, 150, 100), kRed) << "what was drawn stays; no annotation over it";
  // The "0 g" square after the failing scn would have made 10, 10 black.
  EXPECT_EQ(ColourAt(*page, 10, 10), kRed) << "nothing after the error";
}

}  // namespace

namespace {

// The HTML5 kind writes canvas script to the given stream, and the script must hold path calls and
// the page's width of 300.
TEST(PdxRendererKinds, HtmlCanvasPageGetsThePaths) {
  RenderedPage page(PagePdf("/MediaBox [0 0 300 200]", "1 0 0 rg 10 10 100 50 re f"));
  orv::TMemoryStream html;
  page.renderer->Kind = orv::pdx::TPDFOutputKind::HTML5;
  page.renderer->SetHTMLStream(&html);
  page.Draw(72);
  const std::string text = html.ToString();
  EXPECT_NE(text.find("ctx.beginPath();"), std::string::npos) << text;
  EXPECT_NE(text.find("300"), std::string::npos) << "the canvas gets the page size";
}

// The device-context kind draws onto a 40 × 30 cairo surface at offset 5, 5, so the 30 × 20 page
// covers x 5 to 35 and y 5 to 25. This holds even with UseGDIPlus off.
TEST(PdxRendererKinds, DeviceContextIsDrawnThroughGdiPlusWhateverTheFlag) {
  RenderedPage page(PagePdf("/MediaBox [0 0 30 20]", "1 0 0 rg 0 0 30 20 re f"));
  orv::pdx::TCairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30));
  page.renderer->Kind = orv::pdx::TPDFOutputKind::DeviceContext;
  page.renderer->GDIPlusSettings.UseGDIPlus = 0;
  page.renderer->DeviceContext = surface.get();
  page.renderer->DeviceOffsetX = 5;
  page.renderer->DeviceOffsetY = 5;
  page.Draw(72);
  cairo_surface_flush(surface.get());
  // Row 15 lies inside the page. Each RGB24 pixel takes four bytes, so byte 4 × 20 is pixel x 20,
  // inside the page, and byte 0 is pixel x 0, left of it.
  const auto* row = cairo_image_surface_get_data(surface.get()) + 15 * cairo_image_surface_get_stride(surface.get());
  uint32_t pixel = 0;
  std::memcpy(&pixel, row + 4 * 20, 4);
  // Read as a native 32-bit word, cairo's RGB24 format holds red in bits 16 to 23, so red reads
  // 0xFF0000.
  EXPECT_EQ(pixel & 0xFFFFFF, 0xFF0000u) << "red (cairo keeps red in the high byte)";
  std::memcpy(&pixel, row, 4);
  EXPECT_EQ(pixel & 0xFFFFFF, 0u) << "outside the offset page nothing is drawn";
}

// A page device that keeps user space, as the output layer's writers do:
// it records what reaches it.
class UserSpaceRecorder : public orv::pdx::TPDFPathlessCanvas {
 public:
  // Writes into the caller's string by reference, so that string must outlive the recorder.
  explicit UserSpaceRecorder(std::string& calls) : calls_(calls) {}
  // Each call is logged as its short name and its values, cut to whole numbers, ending in ';'.
  void MoveTo(double x, double y) override { Add("m", {x, y}); }
  void LineTo(double x, double y) override { Add("l", {x, y}); }
  // The box's corners are logged as given, so the expected line shows the crop box already cut to
  // the media box.
  void BeginUserPage(double x1, double y1, double x2, double y2) override { Add("page", {x1, y1, x2, y2}); }
  void EndUserPage() override { Add("end", {}); }
  bool KeepsUserSpace() const override { return true; }
  void ConcatUserMatrix(const orv::pdx::TPdxMatrix& m) override { Add("cm", {m.begin(), m.end()}); }
  void SaveUserState() override { Add("q", {}); }
  void RestoreUserState() override { Add("Q", {}); }
  // A paint is logged as S or f, followed by the colour text of the colour it uses: the stroke's
  // for S, the fill's for f.
  void PaintUserPath(const orv::pdx::TPdxUserPaint& paint) override {
    Add(paint.Strokes ? "S" : "f", {});
    calls_ += std::string(paint.Strokes ? paint.StrokeColorText : paint.FillColorText) + ";";
  }
  // Reports only the component count, so the log shows "3 components" for the RGB stroke and "1
  // components" for the grey fill.
  std::string DeviceColorText(std::span<const double> components) const override {
    return std::to_string(components.size()) + " components";
  }

 private:
  // Values are truncated by static_cast<int>, so 0.5 would log as 0. Only whole-number values keep
  // the expected strings exact.
  void Add(const char* name, std::vector<double> values) {
    calls_ += name;
    for (double value : values) calls_ += " " + std::to_string(static_cast<int>(value));
    calls_ += ";";
  }
  std::string& calls_;
};

// The writers' kinds see the content in user space whatever the rotation
// and resolution: the device gets the box, the content's own matrices and
// points, and every save the content left open undone at its end.
TEST(PdxRendererKinds, UserSpaceDeviceGetsTheContentAsWritten) {
  // The rotation of 90 and 150 dpi appear nowhere in the expected log, since user space is kept.
  // The outer q and last Q wrap the content. The Q before them undoes the content's unclosed
  // second q, so saves and restores balance.
  const struct {
    orv::pdx::TPDFOutputKind kind;
    bool handOver;
    const char* expected;
  } cases[] = {
      {orv::pdx::TPDFOutputKind::EPS, true,
       "page 10 0 300 200;q;q;cm 2 0 0 2 10 10;m 5 5;l 20 20;S;3 components;Q;q;m 1 2;l 3 4;f;1 components;Q;Q;end;"},
      {orv::pdx::TPDFOutputKind::EPS, false, ""},
      {orv::pdx::TPDFOutputKind::TextExtraction, false, ""},
  };
  for (const auto& row : cases) {
    RenderedPage page(PagePdf("/MediaBox [0 0 300 200] /CropBox [10 0 400 200] /Rotate 90",
                              "q 2 0 0 2 10 10 cm 1 0 0 RG 5 5 m 20 20 l S Q q 0.5 g 1 2 m 3 4 l f"));
    std::string calls;
    // Only when a recorder is handed over does the EPS kind produce a log. Without it, and for
    // text extraction, nothing reaches the string.
    if (row.handOver) page.renderer->SetEPSWriter(std::make_unique<UserSpaceRecorder>(calls));
    page.renderer->Kind = row.kind;
    page.Draw(150);
    EXPECT_EQ(calls, row.expected) << static_cast<int>(row.kind) << " handed over: " << row.handOver;
    EXPECT_EQ(page.renderer->ErrorText, "");
    // With no drawing device, the output bitmap stays 1 pixel wide.
    EXPECT_EQ(page.Width(), 1) << "without a device the page reaches no picture";
  }
}

// Kinds 1 and 2 record the page's drawing, sized by rounding where the
// bitmap takes the ceiling; one renderer drawing both keeps only the last.
// The page is first painted white, as the bitmap is; the rectangle's fill
// bounds are its device pixels: x 10 to 40, y 26 to 46 down from the top,
// the page's foot on the picture's last row (51) as on the bitmap.
TEST(PdxRendererKinds, MetafilesRecordThePageAtTheRoundedSize) {
  struct Row {
    orv::pdx::TPDFOutputKind kind;
    bool enhanced;
    const char* why;
  };
  const Row rows[] = {
      {orv::pdx::TPDFOutputKind::EnhancedMetafile, true, "kind 2: enhanced"},
      {orv::pdx::TPDFOutputKind::Metafile, false, "kind 1: Windows metafile, drawn after kind 2"},
  };
  // 100.4 × 50.6 points rounds to 100 × 51 in the metafile, where the bitmap takes the ceiling,
  // 101. The rectangle spans x 10 to 40, and its y of 5 to 25 flips to 51 − 25 = 26 and 51 − 5 =
  // 46 from the top.
  RenderedPage page(PagePdf("/MediaBox [0 0 100.4 50.6]", "1 0 0 rg 10 5 30 20 re f"));
  // Both kinds run on one renderer, so the second row also checks that the first metafile is not
  // kept beside it.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    page.renderer->Kind = row.kind;
    page.Draw(72);
    const orv::TMetafile& metafile = page.renderer->Metafile();
    EXPECT_EQ(metafile.Width(), 100) << "100.4 rounded, not the ceiling 101";
    EXPECT_EQ(metafile.Height(), 51);
    EXPECT_EQ(metafile.Enhanced(), row.enhanced);
    EXPECT_EQ(metafile.PixelsPerInch(), 72);
    struct Fill {
      uint32_t brush;
      std::vector<int32_t> bounds;  // left, top, right, bottom
    };
    std::vector<Fill> fills;
    int pictures = 0;
    uint32_t brush = 0;
    // The offsets follow the EMF record layout. A CreateBrushIndirect record's colour sits at byte
    // 16, after the header, brush handle and style. A FillPath record's bounds rectangle starts at
    // byte 8. Each fill is paired with the last brush created before it.
    for (const auto& record : orv::emf::ReadRecords(metafile.Records(), 0, orv::emf::TEnd::DataEnd)) {
      const auto type = static_cast<orv::emf::TRecordType>(record.Type);
      // A StretchDIBits record would mean the page was recorded as a picture rather than as paths.
      pictures += type == orv::emf::TRecordType::StretchDIBits;
      if (type == orv::emf::TRecordType::CreateBrushIndirect) brush = record.U32(16);
      if (type == orv::emf::TRecordType::FillPath)
        fills.push_back({brush, {record.I32(8), record.I32(12), record.I32(16), record.I32(20)}});
    }
    ASSERT_EQ(fills.size(), 2u) << "the white page, then the rectangle as a path";
    EXPECT_EQ(fills[0].brush, 0xFFFFFFu) << "white";
    EXPECT_EQ(fills[0].bounds, (std::vector<int32_t>{0, 0, 100, 51})) << "the whole frame";
    EXPECT_EQ(fills[1].brush, 0x0000FFu) << "red";
    EXPECT_EQ(fills[1].bounds, (std::vector<int32_t>{10, 26, 40, 46}));
    EXPECT_EQ(pictures, 0) << "no picture of the page";
  }
  // Switching the same renderer back to the bitmap kind shows the bitmap's size still uses the
  // ceiling.
  page.renderer->Kind = orv::pdx::TPDFOutputKind::Bitmap;
  page.Draw(72);
  EXPECT_EQ(page.Width(), 101) << "the bitmap is never cut";
}

}  // namespace

// The fuzz target, its entry point renamed, replays its seeds and the inputs
// it once failed on.
#define LLVMFuzzerTestOneInput PdxRendererFuzzOne
#include "../../fuzz/PdxRenderer_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

// The replay must report at least four inputs, and none of them may crash the renderer.
TEST(PdxRenderer, FuzzSeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxRenderer", PdxRendererFuzzOne), 4);
}

}  // namespace
