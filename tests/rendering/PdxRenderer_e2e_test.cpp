// Pages rendered through the facade against the pixels of two peer renderers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "Bitmap.h"
#include "CalculatorPrograms.h"
#include "Limits.h"
#include "PageFixture.h"
#include "PdfFixture.h"
#include "PeerRendering.h"
#include "PixelCompare.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

// The peers a page is held to. Where they disagree beyond the tolerance
// (checked below) a page is held to one, pdftoppm: for CMYK, whose
// conversion the colour manager shares, and for strokes thinner than a
// pixel, whose ink it makes follow their width as the renderer does
// (mutool gives them a whole pixel's).
enum class THeldTo { BothPeers, Pdftoppm };

struct VectorPage {
  const char* name;
  const char* pageEntries;
  std::string content;
  std::string extraObjects;
  THeldTo heldTo = THeldTo::BothPeers;
  const char* catalogEntries = "";
};

constexpr const char* kSpotSpace =
    "5 0 obj\n[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
    "/C1 [0 0.8 0.9 0] /N 1 >>]\nendobj\n";

std::string Repeated(std::string_view word, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += word;
  return text;
}

// A grid of rules each drawn as a rectangle of no height or no width, as
// a real page's table draws them, and a diagonal segment filled.
std::string HairlineGrid() {
  std::string content = "0 g";
  for (int i = 0; i < 50; ++i) {
    content += " 10 " + std::to_string(10 + i * 3.6) + " 280 0 re f";
    content += " " + std::to_string(10 + i * 5.6) + " 10 0 180 re f";
  }
  return content + " 0 0 1 rg 10 10 m 290 190 l f";
}

// How a rule's rectangle is written: re, or its corners from an m.
enum class TRuleWriting { Rectangle, Corners };

std::string Rule(double x, double y, double width, double height, TRuleWriting writing) {
  const auto at = [](double u, double v) { return " " + std::to_string(u) + " " + std::to_string(v); };
  if (writing == TRuleWriting::Rectangle) return at(x, y) + at(width, height) + " re";
  return at(x, y) + " m" + at(x + width, y) + " l" + at(x + width, y + height) + " l" + at(x, y + height) + " l h";
}

// Rules of no height drawn as the subpaths of one path, as a table's
// producer writes them, close enough to shade the page as the peers' faint
// hairlines do (on the middles of pixel rows at 72 dpi, pitch points
// apart); a square of area filled in one path with rules of no width.
std::string RulesInOnePath(TRuleWriting writing, int count, int pitch) {
  std::string content = "0 g";
  for (int i = 0; i < count; ++i) content += Rule(10, 20.5 + i * pitch, 280, 0, writing);
  content += " f 0 0 1 rg 20 20 60 60 re";
  for (int i = 0; i < 40; ++i) content += Rule(100 + i * 4.5, 20, 0, 150, writing);
  return content + " f";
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

// A chart as an ECG report draws it: traces of many short strokes of 0.25 w
// under the report's matrix, which shrinks heights 25 times more than
// widths. Each trace is drawn one pixel wide, in the ink of its width
// across (mutool gives it a whole pixel's at either resolution); the
// spikes lie apart, as pdftoppm's thin lines of one pixel column each
// would add up where they met.
std::string ChartTraces() {
  std::string content = "q 0.569 0 0 0.0226 0 0 cm 0.25 w 0 G 20 5000 m";
  for (int i = 0; i <= 60; ++i) content += " " + std::to_string(25 + 8 * i) + (i % 2 ? " 3000 l" : " 8000 l");
  content += " S 20 2000 m";
  for (int i = 0; i <= 240; ++i)
    content += " " + std::to_string(22 + 2 * i) + " " + std::to_string(2000 + i * 37 % 11 * 60) + " l";
  return content + " S Q";
}

// A heart beat's height at time t, as a report samples it.
double HeartBeat(double t) {
  const double b = std::fmod(t, 140);
  const auto bump = [b](double at, double width, double height) {
    return height * std::exp(-((b - at) / width) * ((b - at) / width));
  };
  return bump(30, 6, 90) + bump(52, 1.5, -110) + bump(56, 1.6, 1000) + bump(60, 1.5, -260) + bump(90, 10, 200) +
         15 * std::sin(t / 13);
}

// Ten leads of a heart trace as a report writes them: one path of one
// segment for each sample, at 1 w under a matrix that shrinks heights 25
// times more than widths, so the pen is wide across the spikes and all but
// nothing across the flat stretches. The cap is the report's.
std::string OneSegmentTraces(double xScale, int cap) {
  const double yScale = xScale / 25, stretch = 0.8 / xScale;
  std::string content = "q " + std::to_string(xScale) + " 0 0 " + std::to_string(yScale) + " 10 20 cm " +
                        std::to_string(cap) + " J 1 w 0 G\n";
  for (int lead = 0; lead < 10; ++lead) {
    const double base = (6 + lead * 17) / yScale;
    const auto at = [&](int x) { return std::to_string(base + HeartBeat(x / stretch + 47 * lead) * stretch); };
    for (int x = 1; x < static_cast<int>(350 * stretch); ++x)
      content += std::to_string(x - 1) + " " + at(x - 1) + " m " + std::to_string(x) + " " + at(x) + " l S\n";
  }
  return content + "Q";
}

// The same leads each drawn as one path of many segments, with round joins
// and caps, and ellipses of curves beside them: each piece strokes at the
// pen's width across it, not the path's mean.
std::string SquashedPaths() {
  std::string content = "q 1.2 0 0 0.048 10 20 cm 1 J 1 j 1 w 0 G\n";
  for (int lead = 0; lead < 10; ++lead) {
    const double base = (6 + lead * 17) / 0.048;
    content += "0 " + std::to_string(base + HeartBeat(47 * lead) / 1.5) + " m";
    for (int x = 1; x < 180; ++x)
      content += " " + std::to_string(x) + " " + std::to_string(base + HeartBeat(x * 1.5 + 47 * lead) / 1.5) + " l";
    content += " S\n";
  }
  for (int i = 0; i < 4; ++i) {
    const std::string cx = std::to_string(200 + 10 * (i % 2)), cy = std::to_string(400 + 900 * i);
    content += "q 1 0 0 1 " + cx + " " + cy + " cm 20 0 m 20 331 11 600 0 600 c -11 600 -20 331 -20 0 c "
               "-20 -331 -11 -600 0 -600 c 11 -600 20 -331 20 0 c S Q\n";
  }
  return content + "Q";
}

// Pens thinner than a pixel: a heading set as fill-and-stroke text at 0.5 w,
// hairlines of width -0.1, and dashed strokes under matrices that flatten
// the pen (and the path) to a line, which draw nothing.
std::string ThinPens() {
  std::string content = "BT /Helv 20 Tf 2 Tr 0.5 w 0 G 0.2 g 12 166 Td (Fact sheet heading set bold) Tj "
                        "0 -24 Td (as fill and stroke text) Tj ET -0.1 w 0 G";
  for (int i = 0; i < 4; ++i) content += " 12 " + std::to_string(100 - 8 * i) + " m 288 " + std::to_string(96 - 8 * i) + " l S";
  for (int i = 0; i < 4; ++i)
    content += " q 1 0 0 0 0 " + std::to_string(50 - 10 * i) + " cm 2 w [4 2] 0 d 12 0 m 288 0 l S Q";
  return content;
}

// A clip the page's content leaves in force at its end, outside any save
// (as a real certificate's does) or inside a save it never ends, and
// annotations outside it: a form field with its wording, a square and a
// free text note. Edges lie on whole pixels at both resolutions.
constexpr const char* kClippedPage = "0.9 0.9 1 rg 0 0 300 192 re f 1 0 0 rg 24 24 60 36 re f";
constexpr const char* kAnnotationsPage = "/MediaBox [0 0 300 192] /Annots [5 0 R 7 0 R 10 0 R] /Resources << >>";
constexpr const char* kFormCatalog = "/AcroForm << /Fields [5 0 R] >>";

std::string AnnotationsOutsideTheClip() {
  const std::string font = " /Resources << /Font << /Helv 9 0 R >> >>";
  return "5 0 obj\n<< /Type /Annot /Subtype /Widget /FT /Tx /T (Statement) /F 4 /Rect [156 120 288 180] "
         "/AP << /N 6 0 R >> >>\nendobj\n" +
         orvtest::StreamObject(6, "/Type /XObject /Subtype /Form /BBox [0 0 132 60]" + font,
                               "0.85 0.9 1 rg 0 0 132 60 re f BT /Helv 14 Tf 0 g 8 36 Td (Certified that) Tj "
                               "0 -20 Td (this is drawn) Tj ET") +
         "7 0 obj\n<< /Type /Annot /Subtype /Square /F 4 /Rect [156 24 288 96] /AP << /N 8 0 R >> >>\nendobj\n" +
         orvtest::StreamObject(8, "/Type /XObject /Subtype /Form /BBox [0 0 132 72]",
                               "0 0.6 0 rg 0 0 132 72 re f 1 0.8 0 rg 24 24 84 24 re f") +
         "9 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n"
         "10 0 obj\n<< /Type /Annot /Subtype /FreeText /F 4 /Rect [24 132 144 180] /DA (/Helv 12 Tf 0 g) "
         "/AP << /N 11 0 R >> >>\nendobj\n" +
         orvtest::StreamObject(11, "/Type /XObject /Subtype /Form /BBox [0 0 120 48]" + font,
                               "1 1 0.8 rg 0 0 120 48 re f BT /Helv 12 Tf 0.6 0 0 rg 6 20 Td (A note) Tj ET");
}

// Every separable blend mode in a band over three colours; a stroke, text
// and a picture in Multiply; and a highlight whose appearance multiplies
// over the words it marks.
constexpr const char* kBlendModes[] = {"Multiply",  "Screen",    "Overlay",   "Darken",     "Lighten",   "ColorDodge",
                                       "ColorBurn", "HardLight", "SoftLight", "Difference", "Exclusion"};

std::string BlendModeContent() {
  std::string content =
      "1 0.6 0.1 rg 0 0 144 192 re f 0.1 0.4 0.9 rg 144 0 96 192 re f 0.3 0.8 0.5 rg 240 0 60 192 re f\n";
  for (size_t i = 0; i < std::size(kBlendModes); ++i)
    content +=
        "q /B" + std::to_string(i) + " gs 0.7 0.3 0.8 rg 12 " + std::to_string(168 - 12 * i) + " 276 12 re f Q\n";
  return content +
         "BT /Helv 14 Tf 0 g 18 18 Td (Marked words) Tj ET\n"
         "q /B0 gs 0.2 0.9 0.9 RG 6 w 150 6 m 200 42 l S BT /Helv 14 Tf 0.1 0.5 0.6 rg 180 18 Td (Multiply) Tj ET "
         "q 36 0 0 24 252 12 cm /Im1 Do Q Q";
}

std::string BlendModeObjects() {
  std::string states;
  for (size_t i = 0; i < std::size(kBlendModes); ++i)
    states += "/B" + std::to_string(i) + " << /BM /" + kBlendModes[i] + " >> ";
  return "5 0 obj\n<< " + states + ">>\nendobj\n" +
         orvtest::StreamObject(6, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                                  "/BitsPerComponent 8 /Filter /ASCIIHexDecode",
                               "FF808000FF80 8080FFFFFF00>") +
         "7 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n"
         "8 0 obj\n<< /Type /Annot /Subtype /Highlight /F 4 /Rect [12 12 132 36] /C [1 1 0] "
         "/QuadPoints [12 36 132 36 12 12 132 12] /AP << /N 9 0 R >> >>\nendobj\n" +
         orvtest::StreamObject(9, "/Type /XObject /Subtype /Form /BBox [0 0 120 24] "
                                  "/Resources << /ExtGState << /M << /BM /Multiply >> >> >>",
                               "/M gs 1 1 0 rg 0 0 120 24 re f");
}

// Blend modes a form's own graphics states set, one in a form drawn by
// another, from blank paper onto grey: a red square in Screen and a blue
// one in Difference, red and blue where they lie on the paper.
std::string BlendModesInFormsObjects() {
  return orvtest::StreamObject(5, "/Type /XObject /Subtype /Form /BBox [0 0 300 192] /Resources << /ExtGState "
                                  "<< /S << /BM /Screen >> >> /XObject << /Fm2 6 0 R >> >>",
                               "q /S gs 1 0 0 rg 12 108 276 60 re f Q /Fm2 Do") +
         orvtest::StreamObject(6, "/Type /XObject /Subtype /Form /BBox [0 0 300 192] /Resources << /ExtGState "
                                  "<< /D << /BM /Difference >> >> >>",
                               "/D gs 0 0 1 rg 12 24 276 60 re f");
}

// A band in each mode, Normal first, from blank paper onto a picture: on
// the paper every mode shows the colour painted. Edges lie on whole pixels
// at both resolutions.
std::string BlendModesOnPaperContent() {
  std::string content = "q 150 0 0 192 150 0 cm /Im1 Do Q 0.2 0.5 0.9 rg 12 168 276 12 re f\n";
  for (size_t i = 0; i < std::size(kBlendModes); ++i)
    content += "q /B" + std::to_string(i) + " gs 12 " + std::to_string(156 - 12 * i) + " 276 12 re f Q\n";
  return content;
}

// Pictures at half opacity over two colours: an image, an inline image and
// a stencil in the fill colour.
std::string PictureOpacityObjects() {
  return "5 0 obj\n<< /H << /ca 0.5 >> >>\nendobj\n" +
         orvtest::StreamObject(6, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                                  "/BitsPerComponent 8 /Filter /ASCIIHexDecode",
                               "FF000000FF00 0000FF202020>") +
         orvtest::StreamObject(7, "/Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true "
                                  "/BitsPerComponent 1 /Filter /ASCIIHexDecode",
                               "00FF00FF00FF00FF>");
}

constexpr const char* kPictureOpacityContent =
    "0 0 0.8 rg 0 0 144 192 re f 1 1 0 rg 144 0 156 192 re f /H gs q 204 0 0 72 48 108 cm /Im1 Do Q "
    "q 96 0 0 72 24 12 cm BI /W 2 /H 1 /CS /RGB /BPC 8 /F /AHx ID 00FFFFFF00FF> EI Q "
    "1 0 0 rg q 96 0 0 72 180 12 cm /Im2 Do Q";

// Inline pictures in their own opacity, not the one the picture before them
// was drawn in: an opaque one after a half-transparent image, and a
// half-transparent one after an opaque image.
constexpr const char* kInlinePictureOpacityContent =
    "0 0 0.8 rg 0 0 300 96 re f 1 1 0 rg 0 96 300 96 re f "
    "q /H gs q 96 0 0 72 12 108 cm /Im1 Do Q Q "
    "q 96 0 0 72 156 108 cm BI /W 2 /H 1 /CS /RGB /BPC 8 /F /AHx ID FF000000FF00> EI Q "
    "q 96 0 0 72 12 12 cm /Im1 Do Q "
    "q /H gs 96 0 0 72 156 12 cm BI /W 2 /H 1 /CS /RGB /BPC 8 /F /AHx ID FF000000FF00> EI Q";

// A picture whose soft mask lets half of it through everywhere, over a dark
// ground: its colours not weighted by the mask, it comes out far too light.
std::string HalfMaskedPicture() {
  std::string samples, mask;
  for (int i = 0; i < 16; ++i) {
    samples += i % 4 < 2 ? "\xCF\xE0\xDF" : "\xF0\x60\x20";
    mask += '\x80';
  }
  return orvtest::FlateImageObject(5, "/Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 6 0 R",
                                   samples) +
         orvtest::FlateImageObject(6, "/Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8", mask);
}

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

// Pattern colours where the peers' patterns come out in about one colour:
// a page-wide gradient of little change under black words; text and a
// stroke in a radial one; an uncoloured tiling pattern whose cell fills its
// step; a coloured one of sparse dots over a red box; a mesh of two
// triangles in one colour.
constexpr const char* kPatternResources =
    "/MediaBox [0 0 300 192] /Resources << /Font << /Helv 5 0 R >> /ColorSpace << /CSP [/Pattern /DeviceRGB] >> "
    "/Pattern << /P1 6 0 R /P2 7 0 R /P3 8 0 R /P4 9 0 R /P5 10 0 R >> >>";
constexpr const char* kPatternContent =
    "q /Pattern cs /P1 scn 0 0 300 192 re f Q\n"
    "BT /Helv 12 Tf 0 g 12 172 Td (Black words) Tj ET\n"
    "/Pattern cs /P2 scn BT /Helv 18 Tf 12 128 Td (Pattern) Tj ET\n"
    "/Pattern CS /P2 SCN 8 w 12 108 m 180 108 l S\n"
    "/CSP cs 1 0.5 0 /P3 scn 12 12 80 70 re f\n"
    "/Pattern cs /P5 scn 100 12 84 70 re f\n"
    "1 0 0 rg 204 20 72 56 re f /Pattern cs /P4 scn 196 12 96 84 re f";

std::string PatternObjects() {
  const std::string mesh = "00 4C 00 4D994D 00 AA 00 4D994D 00 AA 85 4D994D 00 4C 00 4D994D 00 AA 85 4D994D "
                           "00 4C 85 4D994D>";
  return "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n"
         "6 0 obj\n<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 300 0] "
         "/Function << /FunctionType 2 /Domain [0 1] /C0 [0.84 0.9 0.96] /C1 [0.88 0.94 1] /N 1 >> "
         "/Extend [true true] >> >>\nendobj\n"
         "7 0 obj\n<< /PatternType 2 /Shading << /ShadingType 3 /ColorSpace /DeviceRGB "
         "/Coords [150 96 0 150 96 200] /Function << /FunctionType 2 /Domain [0 1] /C0 [0.7 0.1 0.1] "
         "/C1 [0.74 0.14 0.14] /N 1 >> /Extend [true true] >> >>\nendobj\n" +
         orvtest::StreamObject(8, "/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 "
                                  "/Resources << >>",
                               "-1 -1 10 10 re f") +
         orvtest::StreamObject(9, "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 24 24] /XStep 24 /YStep 24 "
                                  "/Resources << >>",
                               "0 0 1 rg 11 11 2 2 re f") +
         "10 0 obj\n<< /PatternType 2 /Shading 11 0 R >>\nendobj\n" +
         orvtest::StreamObject(11, "/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                                   "/BitsPerFlag 8 /Decode [0 300 0 192 0 1 0 1 0 1] /Filter /ASCIIHexDecode",
                               mesh);
}

// Shadings of little change that paint part of what they are given: an
// axial band without /Extend across the page, a radial one inside a
// circle, a free-form triangle, a function shading over its mapped domain,
// two Coons patches (the second sharing the first's right side), and two
// shadings shown by sh inside clips.
constexpr const char* kShadingAreaResources =
    "/MediaBox [0 0 300 192] /Resources << /Pattern << /P1 << /PatternType 2 /Shading 5 0 R >> "
    "/P2 << /PatternType 2 /Shading 6 0 R >> /P3 << /PatternType 2 /Shading 7 0 R >> "
    "/P4 << /PatternType 2 /Shading 8 0 R >> /P5 << /PatternType 2 /Shading 10 0 R >> >> "
    "/Shading << /Sh1 5 0 R /Sh2 6 0 R >> >>";

std::string GentleFunction(const char* from, const char* to) {
  return std::string("<< /FunctionType 2 /Domain [0 1] /C0 [") + from + "] /C1 [" + to + "] /N 1 >>";
}

std::string ShadingAreaObjects() {
  const std::string triangle = "00 14 14 4D80CC 00 8C 14 5588D4 00 50 AA 4D80CC>";
  // Corners (170, 140), (170, 180), (210, 180), (210, 140) with straight
  // sides, then a patch of flag 2 on to x 250.
  const std::string patches = "00 AA8C AA99 AAA7 AAB4 B7B4 C5B4 D2B4 D2A7 D299 D28C C58C B78C "
                              "CC6633 CC6633 D46E3B D46E3B "
                              "02 DF8C ED8C FA8C FA99 FAA7 FAB4 EDB4 DFB4 CC6633 D46E3B>";
  return "5 0 obj\n<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 0 160 0] /Function " +
         GentleFunction("0.2 0.5 0.8", "0.25 0.55 0.85") + " >>\nendobj\n" +
         "6 0 obj\n<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [230 96 0 230 96 50] /Function " +
         GentleFunction("0.8 0.3 0.2", "0.85 0.35 0.25") + " >>\nendobj\n" +
         orvtest::StreamObject(7, "/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                                  "/BitsPerFlag 8 /Decode [0 255 0 255 0 1 0 1 0 1] /Filter /ASCIIHexDecode",
                               triangle) +
         "8 0 obj\n<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [100 0 0 60 180 20] "
         "/Function 9 0 R >>\nendobj\n" +
         orvtest::StreamObject(9, "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]",
                               "{ pop 0.1 mul 0.3 add 0.6 0.4 }") +
         orvtest::StreamObject(10, "/ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                                   "/BitsPerFlag 8 /Decode [0 255 0 255 0 1 0 1 0 1] /Filter /ASCIIHexDecode",
                               patches);
}

// A coloured tiling pattern of one colour (and a corner of a near one)
// under white words; a stencil painted in it.
constexpr const char* kTilingAreaResources =
    "/MediaBox [0 0 300 192] /Resources << /Font << /Helv 5 0 R >> /Pattern << /T1 6 0 R >> >>";

std::string TilingAreaObjects() {
  return "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n" +
         orvtest::StreamObject(6, "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 "
                                  "/Resources << >>",
                               "0.1 0.2 0.7 rg 0 0 8 8 re f 0.15 0.25 0.75 rg 0 0 4 4 re f");
}

// A gradient box in a shading pattern with a 20-pt border stroked in the same
// operator, and a closed triangle filled even-odd and stroked: fill, then
// stroke, so the whole border shows.
constexpr const char* kShadingFillAndStrokeResources =
    "/MediaBox [0 0 300 192] /Resources << /Pattern << /P1 << /PatternType 2 /Shading 5 0 R >> >> >>";
constexpr const char* kShadingFillAndStrokeContent =
    "0 G 20 w /Pattern cs /P1 scn 60 48 180 96 re B 1 0 0 RG 6 w 1 j /Pattern cs /P1 scn 12 12 m 48 12 l 30 60 l b*";

std::string AxialShading(int number, const char* coords, const char* extend) {
  return std::to_string(number) + " 0 obj\n<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [" + coords +
         "] /Function " + GentleFunction("0.2 0.4 0.9", "0.25 0.45 0.95") + " /Extend [" + extend + "] >>\nendobj\n";
}

// Radial shadings extended at both ends in four panels: circles of one size
// side by side (a band), growing circles (a cone from where the radius is
// nothing), two circles without size (nothing), and growing circles in a
// pattern whose matrix stretches one axis.
constexpr const char* kExtendedRadialResources =
    "/MediaBox [0 0 300 192] /Resources << /Shading << /S1 5 0 R /S2 6 0 R /S3 7 0 R >> "
    "/Pattern << /P1 << /PatternType 2 /Shading 6 0 R /Matrix [1.6 0 0 0.5 100 10] >> >> >>";
constexpr const char* kExtendedRadialContent =
    "q 0 96 150 96 re W n /S1 sh Q q 150 96 150 96 re W n 1 0 0 1 150 96 cm /S2 sh Q "
    "q 0 0 150 96 re W n /S3 sh Q /Pattern cs /P1 scn 150 0 150 96 re f";

std::string ExtendedRadialObjects() {
  const auto radial = [](int number, const char* coords) {
    return std::to_string(number) + " 0 obj\n<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [" + coords +
           "] /Function " + GentleFunction("0.8 0.3 0.2", "0.85 0.35 0.25") + " /Extend [true true] >>\nendobj\n";
  };
  return radial(5, "50 150 14 100 140 14") + radial(6, "30 48 8 80 48 20") + radial(7, "30 40 0 120 50 0");
}

// 600 small squares, each a tint of its own of a spot colour whose tint
// transform is a 12 KB calculator program, then a blue bar and a line.
std::string SquaresInManyTints() {
  std::string content = "/CS0 cs\n";
  for (int i = 0; i < 600; ++i)
    content += std::to_string((i + 1) / 601.0) + " scn " + std::to_string(i % 30 * 6) + " " +
               std::to_string(i / 30 * 6) + " 6 6 re f\n";
  return content + "0 0 1 rg 210 150 80 40 re f 0 G 4 w 210 20 m 290 100 l S";
}

std::string LongSpotSpace() {
  return "5 0 obj\n[/Separation /Spot /DeviceCMYK 6 0 R]\nendobj\n" +
         orvtest::StreamObject(6, "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]",
                               orvtest::LongCalculatorProgram(12000, "dup 0.8 mul exch 0.9 mul 0 3 1 roll 0"));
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
     kSpotSpace, THeldTo::Pdftoppm},
    {"rotate-90", "/MediaBox [0 0 300 200] /Rotate 90 /Resources << >>",
     "1 0 0 rg 10 10 100 50 re f 0 0 1 rg 200 150 90 40 re f 0 g 4 w 0 0 m 300 200 l S", ""},
    {"crop-box", "/MediaBox [0 0 400 300] /CropBox [50 40 350 240] /Resources << >>",
     "0 0 1 rg 0 0 400 300 re f 1 1 0 rg 60 50 100 100 re f 1 0 0 RG 5 w 50 40 m 350 240 l S", ""},
    {"names-written-with-escapes", kEscapedNamesResources, EscapedNamesContent(), kEscapedNamesObjects},
    {"saves-past-the-depth-limit", "/MediaBox [0 0 200 100] /Resources << >>", SavesPastTheDepthLimit(), ""},
    {"turned-annotation-appearance", "/MediaBox [0 0 300 200] /Annots [5 0 R] /Resources << >>",
     "0.9 g 0 0 300 200 re f", kTurnedAppearance},
    {"chart-traces-under-a-shrinking-matrix", "/MediaBox [0 0 300 192] /Resources << >>", ChartTraces(), "",
     THeldTo::Pdftoppm},
    // Each stroke inks as wide as its pen is across it: the spikes as wide
    // as the pen is long, the flat stretches faintly.
    {"one-segment-traces", "/MediaBox [0 0 300 192] /Resources << >>", OneSegmentTraces(1.2, 0), ""},
    {"traces-and-ellipses-in-paths-of-many-pieces", "/MediaBox [0 0 300 192] /Resources << >>", SquashedPaths(),
     ""},
    {"one-segment-traces-of-a-pen-wide-across-the-spikes", "/MediaBox [0 0 300 192] /Resources << >>",
     OneSegmentTraces(2, 0), ""},
    {"thin-pens", "/MediaBox [0 0 300 192] /Resources << /Font << /Helv 5 0 R >> >>", ThinPens(),
     "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n"},
    {"annotations-after-a-clip-left-open", kAnnotationsPage, std::string(kClippedPage) + " 12 12 96 84 re W n",
     AnnotationsOutsideTheClip(), THeldTo::BothPeers, kFormCatalog},
    {"annotations-after-a-save-left-open", kAnnotationsPage,
     std::string(kClippedPage) + " q 0.5 0 0 0.5 0 0 cm 24 24 192 168 re W n 0 0 1 rg 0 0 48 48 re f",
     AnnotationsOutsideTheClip(), THeldTo::BothPeers, kFormCatalog},
    {"blend-modes",
     "/MediaBox [0 0 300 192] /Annots [8 0 R] /Resources << /ExtGState 5 0 R /XObject << /Im1 6 0 R >> "
     "/Font << /Helv 7 0 R >> >>",
     BlendModeContent(), BlendModeObjects()},
    {"blend-modes-on-paper-and-a-picture",
     "/MediaBox [0 0 300 192] /Resources << /ExtGState 5 0 R /XObject << /Im1 6 0 R >> >>",
     BlendModesOnPaperContent(), BlendModeObjects()},
    {"blend-modes-set-inside-forms", "/MediaBox [0 0 300 192] /Resources << /XObject << /Fm1 5 0 R >> >>",
     "0.5 g 150 0 150 192 re f /Fm1 Do", BlendModesInFormsObjects()},
    {"picture-opacity",
     "/MediaBox [0 0 300 192] /Resources << /ExtGState 5 0 R /XObject << /Im1 6 0 R /Im2 7 0 R >> >>",
     kPictureOpacityContent, PictureOpacityObjects()},
    {"pattern-colours", kPatternResources, kPatternContent, PatternObjects()},
    {"shadings-where-they-paint", kShadingAreaResources,
     "/Pattern cs /P1 scn 0 0 300 192 re f /Pattern cs /P2 scn 170 30 120 132 re f\n"
     "/Pattern cs /P3 scn 10 10 150 172 re f /Pattern cs /P4 scn 170 10 120 80 re f",
     ShadingAreaObjects()},
    {"mesh-patches-and-sh-where-they-paint", kShadingAreaResources,
     "/Pattern cs /P5 scn 150 100 150 92 re f\n"
     "q 10 10 130 172 re W n /Sh1 sh Q q 150 10 140 90 re W n /Sh2 sh Q",
     ShadingAreaObjects()},
    {"coloured-tiling-and-a-stencil-in-it", kTilingAreaResources,
     "/Pattern cs /T1 scn 10 96 280 86 re f 1 g BT /Helv 36 Tf 30 120 Td (White words) Tj ET\n"
     "/Pattern cs /T1 scn q 280 0 0 80 10 10 cm BI /W 8 /H 2 /IM true /BPC 1 ID \x0F\xF0 EI Q",
     TilingAreaObjects()},
    {"shading-fill-then-its-stroke", kShadingFillAndStrokeResources, kShadingFillAndStrokeContent,
     AxialShading(5, "60 0 240 0", "false false")},
    {"radial-shadings-extended-into-cones", kExtendedRadialResources, kExtendedRadialContent,
     ExtendedRadialObjects()},
    {"steps-longer-than-the-page", "/MediaBox [0 0 300 192] /Resources << /Pattern << /P 5 0 R >> >>",
     "/Pattern cs /P scn 0 0 300 192 re f",
     orvtest::StreamObject(5, "/PatternType 1 /PaintType 1 /TilingType 1 /Resources << >> /BBox [0 0 60 48] "
                              "/XStep 1000 /YStep 1000 /Matrix [1 0 0 1 120 72]",
                           "1 0 0 rg 0 0 60 48 re f")},
    {"axial-shading-extended-at-its-start", kShadingFillAndStrokeResources, "/Pattern cs /P1 scn 0 0 300 192 re f",
     AxialShading(5, "100 0 160 0", "true false")},
    {"inline-picture-opacity", "/MediaBox [0 0 300 192] /Resources << /ExtGState 5 0 R /XObject << /Im1 6 0 R >> >>",
     kInlinePictureOpacityContent, PictureOpacityObjects()},
    // A box without area is no box: the MediaBox, else 612 × 792.
    {"media-box-without-area", "/MediaBox [0 0 0 0] /Resources << >>",
     "0 0 1 rg 20 20 200 100 re f 1 0 0 rg 400 700 100 60 re f", ""},
    {"crop-box-without-area", "/MediaBox [0 0 300 200] /CropBox [0 0 0 0] /Resources << >>",
     "0 0 1 rg 20 20 200 100 re f 1 0 0 rg 250 150 40 40 re f", ""},
    // Rules drawn as rectangles of no height (and one of no width) are
    // hairlines, not nothing; a diagonal segment filled too.
    {"fills-without-area", "/MediaBox [0 0 300 200] /Resources << >>", HairlineGrid(), ""},
    {"fills-without-area-in-one-path", "/MediaBox [0 0 300 200] /Resources << >>",
     RulesInOnePath(TRuleWriting::Rectangle, 80, 2), ""},
    // Such rules each begun by m, which mutool leaves out.
    {"fills-without-area-in-one-path-from-m", "/MediaBox [0 0 300 200] /Resources << >>",
     RulesInOnePath(TRuleWriting::Corners, 120, 1), "", THeldTo::Pdftoppm},
    // /D of a graphics state: round dots 183.3 apart, not a bar.
    {"dash-of-a-graphics-state",
     "/MediaBox [0 0 300 200] /Resources << /ExtGState << /GS1 << /D [[0.09 183.3] 0] /LC 1 /LW 10 >> >> >>",
     std::string("0.9 g 0 0 300 200 re f /GS1 gs 0 0 1 RG 20 100 m 290 100 l S") +
         " 20 60 m 290 60 l S 20 140 m 290 140 l S 20 180 m 290 180 l S 20 20 m 290 20 l S",
     ""},
    // A dash of length zero among gaps draws a dot under round caps, from d
    // or /D; a dash array of zeros only draws nothing.
    {"dotted-rules",
     "/MediaBox [0 0 300 200] /Resources << /ExtGState << /GS1 << /D [[0 12] 3] /LC 1 /LW 6 >> >> >>",
     "0 0 1 RG 8 w 1 J [0 12] 0 d 20 180 m 290 180 l S 20 160 m 290 160 l S [0 9 0 3] 0 d 20 140 m 290 140 l S "
     "0 j 20 40 m 150 120 l 280 40 l S /GS1 gs 1 0 0 RG 20 20 m 290 20 l S 20 100 m 100 100 l S",
     ""},
    // A dash array of zeros draws nothing, with round caps too, from d or /D;
    // text stroked under one is drawn as far as it is filled.
    {"dash-of-zeros",
     "/MediaBox [0 0 300 200] /Resources << /Font << /Helv 5 0 R >> /ExtGState << /GS1 << /D [[0 0] 0] >> >> >>",
     "0 0 1 RG 6 w [0 0] 0 d 20 170 m 150 170 l S 1 J 20 140 m 150 140 l S [0 0 0 0] 0 d 20 110 m 150 110 l S "
     "BT /Helv 40 Tf 1 0 0 rg 2 Tr 160 120 Td (Dash) Tj 1 Tr 0 -70 Td (Dash) Tj ET "
     "[] 0 d /GS1 gs 0 J 20 80 m 150 80 l S 1 J 20 50 m 150 50 l S [] 0 d 1 0 0 RG 20 20 m 280 20 l S",
     "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n"},
    // Device spaces written with escapes are those spaces.
    {"device-spaces-written-with-escapes", "/MediaBox [0 0 300 200] /Resources << >>",
     "/Device#47ray cs 0.5 sc 10 10 120 120 re f /Device#43MYK CS 0 0 0 0.8 SCN 8 w 150 100 m 290 100 l S "
     "/Device#52GB cs 1 0 0 sc 150 140 100 40 re f",
     ""},
    // Each stream of a /Contents array ends as white space does: "re f" and
    // "1 0 0 rg" are no "f1", and operands run on into the next stream. The
    // later /Contents entry is the one readers take. Edges lie on whole
    // pixels at both resolutions.
    {"streams-of-a-contents-array", "/MediaBox [0 0 300 192] /Resources << >> /Contents [4 0 R 5 0 R 6 0 R]",
     "0 0 1 rg 24 24 96 96 re f",
     orvtest::StreamObject(5, "", "1 0 0 rg 156 24 96 96 re f 1 0") +
         orvtest::StreamObject(6, "", "0 rg 24 144 252 36 re f")},
    // A transparency group drawn at ca 0.79 whose own state sets ca 1 is
    // drawn at 0.79 over the yellow; a form that is no group, at its own 1.
    {"group-drawn-at-an-opacity-its-state-resets",
     "/MediaBox [0 0 300 192] /Resources << /ExtGState << /H << /ca 0.79 /CA 0.79 >> >> "
     "/XObject << /Fm1 5 0 R /Fm2 6 0 R >> >>",
     "1 1 0 rg 0 0 300 192 re f q /H gs /Fm1 Do Q q 1 0 0 1 150 0 cm /H gs /Fm2 Do Q",
     orvtest::StreamObject(5, "/Type /XObject /Subtype /Form /BBox [0 0 150 192] /Group << /S /Transparency >> "
                              "/Resources << /ExtGState << /G1 << /ca 1 /CA 1 >> >> >>",
                           "/G1 gs 0 0 1 rg 12 12 126 168 re f 1 0 0 RG 6 w 24 24 m 126 168 l S") +
         orvtest::StreamObject(6, "/Type /XObject /Subtype /Form /BBox [0 0 150 192] "
                                  "/Resources << /ExtGState << /G1 << /ca 1 /CA 1 >> >> >>",
                               "/G1 gs 1 0 0 rg 12 12 126 84 re f 0 g 12 96 126 84 re f")},
    {"soft-mask-of-mid-grey", "/MediaBox [0 0 300 192] /Resources << /XObject << /Im1 5 0 R >> >>",
     "0.1 g 0 0 300 192 re f q 264 0 0 168 12 12 cm /Im1 Do Q", HalfMaskedPicture()},
    {"squares-in-many-tints-of-a-long-calculator", "/MediaBox [0 0 300 200] /Resources << /ColorSpace << /CS0 5 0 R >> >>",
     SquaresInManyTints(), LongSpotSpace()},
};

// ScratchDir empties the test's folder on each call: call it once a test.
std::filesystem::path WritePdf(const std::filesystem::path& dir, const VectorPage& page) {
  const auto path = dir / (std::string(page.name) + ".pdf");
  orvtest::WriteFile(path,
                     orvtest::PagePdf(page.pageEntries, page.content, page.extraObjects, "", page.catalogEntries));
  return path;
}

bool HeldTo(const VectorPage& page, std::string_view tool) {
  return page.heldTo == THeldTo::BothPeers || tool == "pdftoppm";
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
    if (page.heldTo != THeldTo::BothPeers) {
      EXPECT_TRUE(orvtest::PeersDisagree(pdf, dpi)) << page.name << ": else hold the page to both";
    }
    for (const char* tool : {"pdftoppm", "mutool"}) {
      if (!HeldTo(page, tool)) continue;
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
  for (const char* tool : {"pdftoppm", "mutool"}) {
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  }
  const auto dir = orvtest::ScratchDir();
  for (const auto& page : kPages) {
    const auto reference = orvtest::PeerPicture("pdftoppm", WritePdf(dir, page), 72);
    ASSERT_GT(reference.width, 0) << page.name;
    orv::TBitmap blank(reference.width, reference.height);
    blank.FillRect(0, 0, reference.width, reference.height, 0xFFFFFF);
    EXPECT_FALSE(orvtest::MatchesReference(orvtest::ComparePixels(orvtest::FromBitmap(blank), reference))) << page.name;
  }
}

// The ink of a vertical line across the rows of the page's middle half, in
// pixels of full ink a row (0.5 is half a pixel's width, or a whole pixel
// at half strength).
double LineInk(const orvtest::RgbImage& picture, double xPoints, int dpi) {
  const double scale = dpi / 72.0;
  const int left = static_cast<int>((xPoints - 10) * scale), right = static_cast<int>((xPoints + 10) * scale);
  double ink = 0;
  int rows = 0;
  for (int y = picture.height * 3 / 10; y < picture.height * 7 / 10; ++y, ++rows) {
    for (int x = std::max(left, 0); x < std::min(right, picture.width); ++x)
      ink += (255 - picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3 + 1]) / 255.0;
  }
  return rows ? ink / rows : 0;
}

// The share of the page's channels' darkness: 1 for black all over.
double PageInk(const orvtest::RgbImage& picture) {
  double ink = 0;
  for (const uint8_t channel : picture.rgb) ink += (255 - channel) / 255.0;
  return picture.rgb.empty() ? 0 : ink / static_cast<double>(picture.rgb.size());
}

// Lines thinner than a pixel keep a visible minimum, as both peers do
// (mutool about a quarter pixel's ink, pdftoppm a whole pixel), and wider
// ones ink as their width: each line's ink lies between the peers'.
TEST(ThinLinesInkBetweenThePeers, AtScreenAndPrintResolutions) {
  for (const char* tool : {"pdftoppm", "mutool"}) {
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  }
  const double widths[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.3, 0.5, 0.75, 1};
  const auto xOf = [](size_t i) { return 20.5 + 30.0 * static_cast<double>(i); };
  std::string content = "0 G";
  for (size_t i = 0; i < std::size(widths); ++i)
    content += " " + std::to_string(widths[i]) + " w " + std::to_string(xOf(i)) + " 20 m " +
               std::to_string(xOf(i)) + " 180 l S";
  const auto pdf = orvtest::ScratchDir() / "thin-lines.pdf";
  orvtest::WriteFile(pdf, orvtest::PagePdf("/MediaBox [0 0 300 200] /Resources << >>", content));
  for (const int dpi : {72, 300}) {
    const auto ours = orvtest::FacadePicture(pdf, dpi);
    const auto poppler = orvtest::PeerPicture("pdftoppm", pdf, dpi);
    const auto mu = orvtest::PeerPicture("mutool", pdf, dpi);
    for (size_t i = 0; i < std::size(widths); ++i) {
      const double ink = LineInk(ours, xOf(i), dpi);
      const double a = LineInk(poppler, xOf(i), dpi), b = LineInk(mu, xOf(i), dpi);
      std::cout << widths[i] << " pt at " << dpi << " dpi: ink " << ink << ", pdftoppm " << a << ", mutool " << b
                << "\n";
      // Some room for anti-aliasing's rounding, more below: mutool gives a
      // 0.3-pt pen at 72 dpi a fifth more ink than its width.
      EXPECT_GE(ink, 0.8 * std::min(a, b)) << widths[i] << " pt at " << dpi << " dpi";
      EXPECT_LE(ink, 1.1 * std::max(a, b)) << widths[i] << " pt at " << dpi << " dpi";
    }
  }
}

// Tiling patterns whose tiles the renderer paints as one tint: the share
// of the page's ink lies between the peers', which draw the tiles. A cell
// whose box is larger than its step; stripes in a long flat cell; hairline
// hatches; steps longer than the page, over the one tile it shows and
// over the whole page round a small tile; a cell larger than the page, of
// which the page shows a dark corner.
struct TilingPage {
  const char* name;
  const char* cell;
  const char* content;
  const char* fill;
};

const TilingPage kTilingPages[] = {
    {"cell-box-larger-than-its-step", "/BBox [0 0 1000 1000] /XStep 10 /YStep 10", "0 g 0 0 5 5 re f",
     "20 20 260 152 re f"},
    {"stripes-in-a-long-flat-cell", "/BBox [0 0 72 4] /XStep 72 /YStep 4", "0 G 1 w 0 2 m 72 2 l S",
     "20 20 260 152 re f"},
    {"hairline-hatches", "/BBox [0 0 4 4] /XStep 4 /YStep 4", "0 G 0 w 0 2 m 4 2 l S", "20 20 260 152 re f"},
    {"steps-longer-than-the-page", "/BBox [0 0 200 150] /XStep 1000 /YStep 1000", "1 0 0 rg 0 0 200 150 re f",
     "0 0 200 150 re f"},
    {"steps-longer-than-the-page-round-a-small-cell", "/BBox [0 0 50 50] /XStep 1000 /YStep 1000",
     "1 0 0 rg 0 0 50 50 re f", "0 0 300 192 re f"},
    {"cell-larger-than-the-page", "/BBox [0 0 700 900] /XStep 700 /YStep 900",
     "0.5 g 0 0 700 900 re f 0 g 0 0 250 150 re f", "0 0 300 192 re f"},
};

// A bar of a gentle gradient faded out to the right by a luminosity soft
// mask, as a slide's fading band is written: shown by sh in a clip, and
// filled in the gradient as a pattern.
constexpr const char* kFadedBarResources =
    "/MediaBox [0 0 300 192] /Resources << /ExtGState << /GS1 5 0 R >> /Shading << /S 8 0 R >> "
    "/Pattern << /P << /PatternType 2 /Shading 8 0 R >> >> >>";

std::string FadedBarObjects() {
  return "5 0 obj\n<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G 6 0 R >> >>\nendobj\n" +
         orvtest::StreamObject(6, "/Type /XObject /Subtype /Form /BBox [0 0 300 192] /Group << /S /Transparency "
                                  "/CS /DeviceGray >> /Resources << /Shading << /M 7 0 R >> >>",
                               "/M sh") +
         "7 0 obj\n<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [20 0 280 0] /Function << /FunctionType 2 "
         "/Domain [0 1] /C0 [1] /C1 [0] /N 1 >> /Extend [true true] >>\nendobj\n"
         "8 0 obj\n<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 20 0 172] /Function " +
         GentleFunction("0.1 0.2 0.6", "0.15 0.3 0.75") + " /Extend [true true] >>\nendobj\n";
}

// The same bar under an alpha mask whose group covers its left half: the
// mask's mean over its box is a half.
std::string HalfMaskedBarObjects() {
  return "5 0 obj\n<< /Type /ExtGState /SMask << /Type /Mask /S /Alpha /G 6 0 R >> >>\nendobj\n" +
         orvtest::StreamObject(6, "/Type /XObject /Subtype /Form /BBox [20 20 280 172] /Group << /S /Transparency >>",
                               "0 g 20 20 130 152 re f") +
         "8 0 obj\n<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 20 0 172] /Function " +
         GentleFunction("0.1 0.2 0.6", "0.15 0.3 0.75") + " /Extend [true true] >>\nendobj\n";
}

// Pages whose peers' pixels cannot be matched, but whose ink can: the
// page's ink lies between theirs.
struct InkPage {
  const char* why;
  const char* pageEntries;
  std::string content;
  std::string extraObjects;
};

const InkPage kInkPages[] = {
    // Heart traces of one-segment strokes, where the peers' anti-aliasing
    // differs too much for their pixels to agree. Round caps reach as far
    // along a flat stretch as the pen's long axis, not a widened pen's.
    {"traces with round caps on strokes about a pixel long", "/MediaBox [0 0 300 192] /Resources << >>",
     OneSegmentTraces(1.2, 1), ""},
    {"traces with round caps on strokes shorter than a pixel", "/MediaBox [0 0 300 192] /Resources << >>",
     OneSegmentTraces(0.5, 1), ""},
    {"traces with butt caps", "/MediaBox [0 0 300 192] /Resources << >>", OneSegmentTraces(1.2, 0), ""},
    // Soft masks are not applied; a shading under one paints no more than
    // the mask's mean opacity, not a solid bar.
    {"a shading shown under a soft mask", kFadedBarResources, "q /GS1 gs 20 20 260 152 re W n /S sh Q",
     FadedBarObjects()},
    {"a shading pattern filled under a soft mask", kFadedBarResources,
     "q /GS1 gs /Pattern cs /P scn 20 20 260 152 re f Q", FadedBarObjects()},
    {"a shading under an alpha mask over half of it", kFadedBarResources, "q /GS1 gs 20 20 260 152 re W n /S sh Q",
     HalfMaskedBarObjects()},
};

// The page's ink at screen and print resolutions lies between the peers':
// no less than `low` of the lesser, no more than a tenth over the greater.
void ExpectInkBetweenThePeers(const std::filesystem::path& pdf, const std::string& name, double low) {
  for (const int dpi : {72, 150}) {
    const double ink = PageInk(orvtest::FacadePicture(pdf, dpi));
    const double a = PageInk(orvtest::PeerPicture("pdftoppm", pdf, dpi));
    const double b = PageInk(orvtest::PeerPicture("mutool", pdf, dpi));
    std::cout << name << " at " << dpi << " dpi: ink " << ink << ", pdftoppm " << a << ", mutool " << b << "\n";
    EXPECT_GE(ink, low * std::min(a, b)) << name << " at " << dpi << " dpi";
    EXPECT_LE(ink, 1.1 * std::max(a, b)) << name << " at " << dpi << " dpi";
  }
}

TEST(TilingInkBetweenThePeers, AtScreenAndPrintResolutions) {
  for (const char* tool : {"pdftoppm", "mutool"}) {
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  }
  const auto dir = orvtest::ScratchDir();
  for (const auto& page : kTilingPages) {
    const auto pdf = dir / (std::string(page.name) + ".pdf");
    orvtest::WriteFile(pdf, orvtest::PagePdf("/MediaBox [0 0 300 192] /Resources << /Pattern << /P 5 0 R >> >>",
                                             std::string("/Pattern cs /P scn ") + page.fill,
                                             orvtest::StreamObject(5,
                                                                   std::string("/PatternType 1 /PaintType 1 "
                                                                               "/TilingType 1 /Resources << >> ") +
                                                                       page.cell,
                                                                   page.content)));
    // A tenth either side for the peers' rounding of tiles to pixels.
    ExpectInkBetweenThePeers(pdf, page.name, 0.9);
  }
}

TEST(InkPagesBetweenThePeers, AtScreenAndPrintResolutions) {
  for (const char* tool : {"pdftoppm", "mutool"}) {
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  }
  const auto dir = orvtest::ScratchDir();
  for (size_t i = 0; i < std::size(kInkPages); ++i) {
    const InkPage& page = kInkPages[i];
    const auto pdf = dir / ("page-" + std::to_string(i) + ".pdf");
    orvtest::WriteFile(pdf, orvtest::PagePdf(page.pageEntries, page.content, page.extraObjects));
    ExpectInkBetweenThePeers(pdf, page.why, 0.8);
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
