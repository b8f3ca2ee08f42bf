/*
 * Checks the EPS writer by reading back its list of lines: the header and bounding box, the
 * procedure set, when colours are written, the custom-colour comments, path and state operators,
 * and image dictionaries defined once per name. It then checks what the renderer's EPS output
 * writes for small PDF pages, comparing the lines after the procedure set with expected lists. The
 * helpers copy the writer's lines into strings, cut off everything up to the set's end marker and
 * the final end-of-file line, and count exact line matches, so every expectation is on whole
 * lines.
 */
#include "PdxEPS.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Bitmap.h"
#include "OutputFixture.h"
#include "Streams.h"

namespace {

using orv::pdx::TPDFEPSExport;

// Copies the writer's lines by index into strings, so the standard algorithms can compare and
// search them.
std::vector<std::string> LinesOf(const TPDFEPSExport& eps) {
  std::vector<std::string> lines;
  for (int32_t i = 0; i < eps.Lines().GetCount(); ++i) lines.push_back(eps.Lines().GetString(i));
  return lines;
}

// The lines after the procedure set, without the end-of-file line.
std::vector<std::string> BodyOf(const TPDFEPSExport& eps) {
  // When the end marker is missing, the whole listing, header included, is taken as the body; only
  // one trailing end-of-file line is dropped.
  auto lines = LinesOf(eps);
  const auto start = std::find(lines.begin(), lines.end(), "%%DirarAVIDivuvev-End");
  std::vector<std::string> body(start == lines.end() ? lines.begin() : start + 1, lines.end());
  if (!body.empty() && body.back() == "%%EOF") body.pop_back();
  return body;
}

// Counts only lines equal to the whole given text, not lines that merely contain it.
int CountOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

TEST(PdxEPS, HeaderBoxIsRoundedAndTheFileEndsWithEof) {
  TPDFEPSExport eps;
  eps.BeginDocument(0, 0, 612.4, 792.5);
  eps.EndDocument();
  const auto lines = LinesOf(eps);
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[0], "%!PS-Adobe-3.0 EPSF-3.0");
  EXPECT_EQ(lines[1], "%%BoundingBox: 0 0 612 792") << "792.5 rounds to the even 792";
  EXPECT_EQ(lines[4], "%%EndComments");
  EXPECT_EQ(lines[5], "%%DirarAVIDivuvev-Start");
  EXPECT_EQ(lines[6], "/c { curveto } def");
  EXPECT_EQ(lines[23], "/W* { eoclip } def");
  EXPECT_EQ(lines.back(), "%%EOF");
  orv::TMemoryStream stream;
  eps.SaveToStream(stream);
  // SaveToStream ends each line with CR LF: the 23-character first line plus those two bytes makes
  // the 25 compared.
  EXPECT_EQ(stream.ToString().substr(0, 25), "%!PS-Adobe-3.0 EPSF-3.0\r\n");
}

TEST(PdxEPS, ColoursAreWrittenWhenTheyChangeAndKeptAcrossSaves) {
  TPDFEPSExport eps;
  eps.BeginDocument(0, 0, 10, 10);
  eps.SetColor("0 1 0 setrgbcolor");  // the first colour is always written, green too
  eps.SetColor("0 1 0 setrgbcolor");
  eps.SaveState();
  eps.SetColor("1 0 0 setrgbcolor");
  eps.RestoreState();
  eps.SetColor("0 1 0 setrgbcolor");  // in force again after Q
  eps.SetColor("0.5 setgray");
  eps.WriteLine("s ");
  // The expected body has green once and red inside q Q. It has no second green after Q, because
  // the restore brings green back. The trailing space passed to WriteLine is not in the written
  // line.
  EXPECT_EQ(BodyOf(eps), (std::vector<std::string>{"0 1 0 setrgbcolor", "q", "1 0 0 setrgbcolor", "Q",
                                                   "0.5 setgray", "s"}));
}

TEST(PdxEPS, CustomColoursAreListedInTheComments) {
  TPDFEPSExport eps;
  eps.BeginDocument(0, 0, 10, 10);
  eps.SetColor("0 0.8 0.9 0 (Spot) findcmykcustomcolor 1 setcustomcolor");
  eps.SetColor("0.5 setgray");
  eps.SetColor("0 0.8 0.9 0 (Spot) findcmykcustomcolor 1 setcustomcolor");
  eps.SetColor("1 0 0 0 (Blue Ink) findcmykcustomcolor 1 setcustomcolor");
  eps.EndDocument();
  const auto lines = LinesOf(eps);
  const std::vector<std::string> comments(lines.begin() + 4, lines.begin() + 9);
  EXPECT_EQ(comments, (std::vector<std::string>{"%%DocumentCustomColors: (Spot)", "%%+ (Blue Ink)",
                                                "%%CMYKCustomColor: 0 0.8 0.9 0 (Spot)", "%%+ 1 0 0 0 (Blue Ink)",
                                                "%%EndComments"}));
}

TEST(PdxEPS, PathOperationsWriteUserSpaceNumbers) {
  TPDFEPSExport eps;
  eps.BeginDocument(0, 0, 10, 10);
  eps.BeginPath();
  eps.MoveTo(1.23456, 2);
  eps.LineTo(3, 4);
  eps.QuadCurveTo(6, 4, 6, 1);  // from (3, 4): controls (5, 4) and (6, 3)
  eps.WriteCurveToV(1, 2, 3, 4);
  eps.WriteCurveToY(1, 2, 3, 4);
  eps.ClosePath();
  eps.Clip(true);
  eps.FillAndStroke();
  eps.ConcatMatrix({2, 0, 0, 2, 10, -5.5});
  eps.SetLineWidth(0.5);
  eps.SetLineCap(1);
  eps.SetLineJoin(2);
  eps.SetMiterLimit(10);
  // Numbers are written to four decimals (1.23456 gives 1.2346). The quadratic becomes a cubic
  // whose controls lie two thirds of the way to (6, 4): (3, 4) + 2/3·(3, 0) = (5, 4) and (6, 1) +
  // 2/3·(0, 3) = (6, 3). The y form repeats its end point (3, 4) as the second control. Clip(true)
  // writes the even-odd W*. FillAndStroke fills inside q Q, so the path is still there for the
  // stroke.
  EXPECT_EQ(BodyOf(eps), (std::vector<std::string>{"n", "1.2346 2 m", "3 4 l", "5 4 6 3 6 1 c", "cp 1 2 3 4 c",
                                                   "1 2 3 4 3 4 c", "h", "W*", "q", "f", "Q", "s",
                                                   "[ 2 0 0 2 10 -5.5 ] cm", "0.5 w", "1 J", "2 j", "10 M"}));
}

TEST(PdxEPS, ImageDataIsWrittenOncePerNameAndMasksAreDoubled) {
  TPDFEPSExport eps;
  eps.BeginDocument(0, 0, 10, 10);
  orv::TBitmap image(10, 5);
  orv::TBitmap mask(10, 5, orv::TPixelFormat::pf8bit);
  eps.WriteImage(image, &mask, "12.0.R");
  eps.WriteImage(image, &mask, "12.0.R");
  eps.WriteImage(image, nullptr, "Inline7");
  const auto body = BodyOf(eps);
  // The data and mask for 12.0.R are defined by the first call only; the second call reuses them
  // and just draws.
  EXPECT_EQ(CountOf(body, "/maskstreamfor12.0.R exch def"), 1);
  EXPECT_EQ(CountOf(body, "/datastreamfor12.0.R exch def"), 1);
  EXPECT_EQ(CountOf(body, "MaskedImageDictionaryfor12.0.R image"), 2);
  EXPECT_EQ(CountOf(body, "/DeviceRGB setcolorspace"), 3)
      << "set with the data and again at the reuse, which may follow a grestore";
  EXPECT_EQ(CountOf(body, "ImageDataDictionaryforInline7 image"), 1);
  // The 10 by 5 mask is written as 20 by 10, hence its matrix [20 0 0 -10 0 10]; the two [10 0 0
  // -5 0 5] matrices are the image's, for 12.0.R and for Inline7.
  EXPECT_EQ(CountOf(body, "/Width 20 def"), 1) << "the mask is written at twice its size";
  EXPECT_EQ(CountOf(body, "/ImageMatrix [ 20 0 0 -10 0 10 ] def"), 1);
  EXPECT_EQ(CountOf(body, "/ImageMatrix [ 10 0 0 -5 0 5 ] def"), 2);
  // WriteImage converts the caller's mask bitmap to 24 bits as a side effect.
  EXPECT_EQ(mask.PixelFormat(), orv::TPixelFormat::pf24bit);
}

TEST(PdxEPS, ANameFirstWrittenWithoutMaskIsDrawnWithoutOne) {
  TPDFEPSExport eps;
  eps.BeginDocument(0, 0, 10, 10);
  orv::TBitmap image(2, 2), mask(2, 2);
  eps.WriteImage(image, nullptr, "Im");
  eps.WriteImage(image, &mask, "Im");
  const auto body = BodyOf(eps);
  // The first call fixes the name as unmasked, so the mask given later is ignored and both draws
  // use the plain data dictionary.
  EXPECT_EQ(CountOf(body, "ImageDataDictionaryforIm image"), 2);
  EXPECT_EQ(CountOf(body, "MaskedImageDictionaryforIm image"), 0) << "no masked dictionary was ever defined";
}

// The renderer's output kind 3 on small pages.
std::vector<std::string> EpsBody(std::string_view pageEntries, std::string_view content,
                                 std::string_view extraObjects = "") {
  orvtest::RenderedPage page(orvtest::PagePdf(pageEntries, content, extraObjects));
  const TPDFEPSExport& eps = orvtest::DrawnAsEPS(page, 72);
  // Each page must draw without an error text; the body is returned either way, so the case still
  // compares its lines.
  EXPECT_EQ(page.renderer->ErrorText, "");
  return BodyOf(eps);
}

// The bounding box is taken from the CropBox, with 400.4 rounded to 400; /Rotate 90 and the
// resolution of 150 leave it unchanged.
TEST(PdxEPSOutput, BoxIsThePagesAndNoRotationApplies) {
  orvtest::RenderedPage page(orvtest::PagePdf("/MediaBox [0 0 612 792] /Rotate 90 /CropBox [10 20 300 400.4]", ""));
  const auto lines = LinesOf(orvtest::DrawnAsEPS(page, 150));
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[1], "%%BoundingBox: 10 20 300 400");
  EXPECT_EQ(lines.back(), "%%EOF");
}

TEST(PdxEPSOutput, FillAndStrokeKeepThePathForTheStroke) {
  struct Case {
    const char* content;
    std::vector<std::string> expected;
    const char* why;
  };
  // Each body opens and closes with the renderer's own q and Q around the content, and re is
  // written as m, three l and h. A paint with no colour set writes 0 setgray first, the default
  // black.
  const Case cases[] = {
      {"1 0 0 rg 0 0 1 RG 10 10 50 50 re B",
       {"q", "n", "10 10 m", "60 10 l", "60 60 l", "10 60 l", "h", "1 0 0 setrgbcolor", "q", "f", "Q",
        "0 0 1 setrgbcolor", "s", "Q"},
       "B fills a copy inside q Q, then strokes"},
      {"0.5 g 10 10 m 50 10 l 30 40 l b*",
       {"q", "n", "10 10 m", "50 10 l", "30 40 l", "h", "0.5 setgray", "q", "f*", "Q", "0 setgray", "s", "Q"},
       "b* closes, fills even-odd, strokes in the default black"},
      {"10 10 m 50 10 l s", {"q", "n", "10 10 m", "50 10 l", "h", "0 setgray", "s", "Q"}, "s closes then strokes"},
      {"10 10 m 50 50 l 10 50 20 10 v 5 5 20 10 y f",
       {"q", "n", "10 10 m", "50 50 l", "cp 10 50 20 10 c", "5 5 20 10 20 10 c", "0 setgray", "f", "Q"},
       "v and y keep their short forms"},
      {"q 2 0 0 2 5 5 cm 0 0 10 10 re W* n 3 w 1 J 2 j 4 M [3] 0 d Q",
       {"q", "q", "[ 2 0 0 2 5 5 ] cm", "n", "0 0 m", "10 0 l", "10 10 l", "0 10 l", "h", "W*", "3 w", "1 J",
        "2 j", "4 M", "Q", "Q"},
       "cm, the clip and the line style are written; n and d write nothing"},
      {"[0 0] 0 d 10 10 50 50 re B",
       {"q", "n", "10 10 m", "60 10 l", "60 60 l", "10 60 l", "h", "0 setgray", "f", "Q"},
       "a dash of zeros strokes nothing, the fill stays"},
      {"Q Q 0 0 1 1 re f", {"q", "n", "0 0 m", "1 0 l", "1 1 l", "0 1 l", "h", "0 setgray", "f", "Q"},
       "a Q without q writes no grestore"},
      {"q q 1 0 0 1 5 5 cm", {"q", "q", "q", "[ 1 0 0 1 5 5 ] cm", "Q", "Q", "Q"},
       "saves left open are closed at the end of the content"},
  };
  // Every case uses the same 100 by 100 page with empty resources, so only the content stream
  // differs.
  for (const auto& c : cases) {
    EXPECT_EQ(EpsBody("/MediaBox [0 0 100 100] /Resources << >>", c.content), c.expected) << c.why;
  }
}

// A pattern is written in the one colour the picture paints it in: a
// shading's mean colour inside the path and the shading's band, then the
// path again for its stroke, which the clip would cut; a tiling pattern's
// cell colour as the paper shows through it; black strokes for a pattern
// not found; sh inside the clip and the band.
TEST(PdxEPSOutput, PatternsAreWrittenInOneColour) {
  struct Case {
    const char* content;
    std::vector<std::string> expected;
    const char* why;
  };
  // In the tiling case the cell is 8 by 8 and its black square 4 by 4, so 16 of 64 units are black
  // and the rest is paper: 1 − 0.25 = 0.75 grey for the fill.
  const Case cases[] = {
      {"/Pattern cs /P1 scn /Pattern CS /P1 SCN 10 10 50 50 re B",
       {"q", "n", "10 10 m", "60 10 l", "60 60 l", "10 60 l", "h", "q", "W", "n", "0 -241.4214 m", "100 -241.4214 l",
        "100 241.4214 l", "0 241.4214 l", "h", "0.49 0 0.51 setrgbcolor", "f", "Q", "n", "10 10 m", "60 10 l",
        "60 60 l", "10 60 l", "h", "0.49 0 0.51 setrgbcolor", "s", "Q"},
       "a shading pattern fills inside the path and its band, then strokes the path in its colour"},
      {"1 0 0 rg 0 0 1 RG /Pattern cs /P2 scn /Pattern CS /P2 SCN 10 10 50 50 re B",
       {"q", "n", "10 10 m", "60 10 l", "60 60 l", "10 60 l", "h", "0.75 0.75 0.75 setrgbcolor", "q", "f", "Q", "s",
        "Q"},
       "a coloured tiling pattern of a black quarter cell paints a quarter grey"},
      {"1 0 0 rg 0 0 1 RG /Pattern cs /P9 scn /Pattern CS /P9 SCN 10 10 50 50 re B",
       {"q", "n", "10 10 m", "60 10 l", "60 60 l", "10 60 l", "h", "0 setgray", "s", "Q"},
       "a pattern not found fills no area and strokes in black"},
      {"q 0 0 50 100 re W n /Sh1 sh Q",
       {"q", "q", "n", "0 0 m", "50 0 l", "50 100 l", "0 100 l", "h", "W", "q", "n", "0 -241.4214 m",
        "100 -241.4214 l", "100 241.4214 l", "0 241.4214 l", "h", "W", "n", "0 0 m", "100 0 l", "100 100 l", "0 100 l",
        "h", "0.49 0 0.51 setrgbcolor", "f", "Q", "Q", "Q"},
       "sh fills the page inside the clip and its band"},
  };
  // Object 5 is a shading pattern with an axial shading from red to blue along x, from 0 to 100.
  // Object 6 is a coloured tiling pattern whose 12-byte stream paints a quarter of its cell.
  // Object 7 is that shading on its own, for sh.
  const std::string objects =
      "5 0 obj\n<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>\nendobj\n"
      "6 0 obj\n<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 "
      "/Resources << >> /Length 12 >>\nstream\n0 0 4 4 re f\nendstream\nendobj\n"
      "7 0 obj\n<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>\nendobj\n";
  for (const auto& c : cases) {
    // The resources name only P1, P2 and Sh1, which makes /P9 the pattern not found.
    EXPECT_EQ(EpsBody("/MediaBox [0 0 100 100] /Resources << /Pattern << /P1 5 0 R /P2 6 0 R >> "
                      "/Shading << /Sh1 7 0 R >> >>",
                      c.content, objects),
              c.expected)
        << c.why;
  }
}

// The line style a graphics state dictionary sets is written as w, J, j
// and M are.
TEST(PdxEPSOutput, LineStyleOfAGraphicsStateIsWritten) {
  const auto body =
      EpsBody("/MediaBox [0 0 100 100] /Resources << /ExtGState << /GS0 << /LW 3 /LC 1 /LJ 2 /ML 4 >> >> >>",
              "/GS0 gs 10 10 m 50 50 l S");
  // body[0] is the renderer's opening q, so the line style of gs takes the next four lines, in the
  // order w, J, j, M.
  const std::vector<std::string> style(body.begin() + 1, body.begin() + 5);
  EXPECT_EQ(style, (std::vector<std::string>{"3 w", "1 J", "2 j", "4 M"}));
}

TEST(PdxEPSOutput, FormMatrixAndAnnotationPlacementAreWritten) {
  // /Length 14 is the byte count of "0 0 10 10 re f".
  const std::string form =
      "5 0 obj\n<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 2 30 40] /Length 14 >>\n"
      "stream\n0 0 10 10 re f\nendstream\nendobj\n";
  const auto formBody = EpsBody("/MediaBox [0 0 100 100] /Resources << /XObject << /Fm 5 0 R >> >>", "/Fm Do", form);
  const auto matrix = std::find(formBody.begin(), formBody.end(), "[ 2 0 0 2 30 40 ] cm");
  ASSERT_NE(matrix, formBody.end()) << "the form's matrix reaches the PostScript";
  EXPECT_LT(matrix - formBody.begin(), std::find(formBody.begin(), formBody.end(), "W") - formBody.begin())
      << "before the box clip, which is in form space";

  const std::string annotation =
      "5 0 obj\n<< /Type /Annot /Subtype /Square /Rect [20 30 60 50] /AP << /N 6 0 R >> >>\nendobj\n"
      "6 0 obj\n<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 14 >>\n"
      "stream\n0 0 10 10 re f\nendstream\nendobj\n";
  const auto annotBody = EpsBody("/MediaBox [0 0 100 100] /Annots [5 0 R]", "", annotation);
  // The 10 by 10 box fits the rectangle from (20, 30) to (60, 50): x scale 40 / 10 = 4, y scale 20
  // / 10 = 2, translation 20 30.
  EXPECT_EQ(CountOf(annotBody, "[ 4 0 0 2 20 30 ] cm"), 1) << "the box is scaled into /Rect";
  EXPECT_EQ(CountOf(annotBody, "q"), CountOf(annotBody, "Q")) << "saves and restores balance";
}

// The size of the picture the EPS output wrote for the page's image: a
// picture larger than its place is reduced to the place's output pixels,
// so the size tells the matrix and the resolution the output drew it with.
std::string PictureSizeWritten(std::string_view content, double dpi) {
  // 400 by 300 RGB samples, every byte 0x40, flate-compressed as object 5.
  const std::string image = orvtest::FlateImageObject(
      5, "/Width 400 /Height 300 /ColorSpace /DeviceRGB /BitsPerComponent 8", std::string(400 * 300 * 3, '\x40'));
  orvtest::RenderedPage page(
      orvtest::PagePdf("/MediaBox [0 0 300 200] /Resources << /XObject << /Im1 5 0 R >> >>", content, image));
  const auto body = BodyOf(orvtest::DrawnAsEPS(page, dpi));
  EXPECT_EQ(page.renderer->ErrorText, "");
  const auto data = std::find_if(body.begin(), body.end(),
                                 [](const std::string& line) { return line.starts_with("/ImageDataDictionaryfor"); });
  // The dictionary's name, begin, type, then "/Width N def" and "/Height N def".
  if (body.end() - data < 5) return "none";
  // Takes the text between the first and the last space, the N in "/Width N def".
  const auto number = [](const std::string& line) { return line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1); };
  return number(data[3]) + "x" + number(data[4]);
}

TEST(PdxEPSOutput, PicturesAreWrittenAtTheirPlacesOutputPixels) {
  // At 72 the 100 by 75 place is 100 by 75 pixels. At 300 it is about 417 by 313, more than the
  // picture has, so all 400 by 300 are kept. In the fourth case the outer 2× scale makes the place
  // 200 by 150 points, about 417 by 313 pixels at 150. In the last case, 50 by 37.5 points at 150
  // is about 104 by 78 pixels, and the picture is written at 134 by 100, a third of 400 by 300
  // rounded up.
  const struct {
    const char* content;
    double dpi;
    const char* size;
    const char* why;
  } cases[] = {
      {"q 100 0 0 75 50 50 cm /Im1 Do Q", 72, "100x75", "reduced to its place at 72 dpi"},
      {"q 100 0 0 75 50 50 cm /Im1 Do Q", 300, "400x300", "at 300 dpi its place takes all its pixels"},
      {"q 0.1 0 0 0.1 0 0 cm Q q 100 0 0 75 50 50 cm /Im1 Do Q", 72, "100x75", "Q took back the cm before it"},
      {"q 2 0 0 2 0 0 cm q 0.1 0 0 0.1 0 0 cm Q 100 0 0 75 0 0 cm /Im1 Do Q", 150, "400x300",
       "the inner Q gives back the outer save's matrix, not the page's"},
      {"q 0.1 0 0 0.1 0 0 cm Q q 50 0 0 37.5 50 50 cm /Im1 Do Q", 150, "134x100",
       "a third of its pixels cover the 105 × 79 of its place at 150 dpi"},
  };
  // A wrong size here means the matrix or resolution used for the picture differs from the one the
  // case expects.
  for (const auto& c : cases) EXPECT_EQ(PictureSizeWritten(c.content, c.dpi), c.size) << c.why;
}

}  // namespace
