// The canvas against Ghostscript: each scene is drawn through the GDI+ back
// end and, with the same geometry, by hand-written PostScript; the pictures
// must agree but for anti-aliased edges.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Bitmap.h"
#include "PdxPicasso.h"
#include "Streams.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

// Side of the square both pictures are drawn in, in pixels; Reference passes it to Ghostscript as
// the -g geometry and OffShare compares kSize × kSize pixels.
constexpr int kSize = 120;
// Edges anti-aliased by two rasterizers may differ by this much in a channel.
constexpr int kEdgeTolerance = 100;
// Share of pixels allowed beyond that tolerance.
constexpr double kMaxOffShare = 0.005;

// One scene: the PostScript body drawn by Ghostscript, the same picture drawn through the canvas,
// and whether the GDI+ back end runs in high quality; every scene listed keeps the default true.
struct TScene {
  const char* name;
  std::string postscript;  // y runs downwards, one unit per pixel
  std::function<void(TPDFPicasso&)> draw;
  bool highQuality = true;
};

// PostScript's arc as four cubic segments, for the canvas.
void Circle(TPDFPicasso& p, double cx, double cy, double r) {
  // Distance of each control point from its end point, as a share of r, that makes one cubic
  // follow a quarter circle; kPsCircle defines the same value so both rasterizers get identical
  // curves.
  constexpr double k = 0.5522847498;
  // Starts at the rightmost point and runs through (cx, cy + r), (cx - r, cy) and (cx, cy - r)
  // back to the start, one quarter per CurveTo; no BeginPath here, so callers start the path
  // themselves.
  p.MoveTo(cx + r, cy);
  p.CurveTo(cx + r, cy + k * r, cx + k * r, cy + r, cx, cy + r);
  p.CurveTo(cx - k * r, cy + r, cx - r, cy + k * r, cx - r, cy);
  p.CurveTo(cx - r, cy - k * r, cx - k * r, cy - r, cx, cy - r);
  p.CurveTo(cx + k * r, cy - r, cx + r, cy - k * r, cx + r, cy);
  p.ClosePath();
}
// Defines circle as taking cx cy r from the stack, popped in reverse into a local three-entry
// dictionary; like Circle it emits no newpath, so each scene writes its own.
const char* kPsCircle = "/circle { 3 dict begin /r exch def /cy exch def /cx exch def\n"
                        " /k 0.5522847498 def cx r add cy moveto\n"
                        " cx r add cy k r mul add cx k r mul add cy r add cx cy r add curveto\n"
                        " cx k r mul sub cy r add cx r sub cy k r mul add cx r sub cy curveto\n"
                        " cx r sub cy k r mul sub cx k r mul sub cy r sub cx cy r sub curveto\n"
                        " cx k r mul add cy r sub cx r add cy k r mul sub cx r add cy curveto closepath end } def\n";

// Five corners on a circle of radius 50 around (60, 62), each 144 degrees past the last, so the
// closed path crosses itself and leaves a centre pentagon wound twice: non-zero fills it, even-odd
// leaves it empty.
void Star(TPDFPicasso& p) {
  p.BeginPath();
  for (int i = 0; i < 5; ++i) {
    // In radians: i = 0 gives -90 degrees, the top with y running down; i = 1 gives 54 degrees;
    // kPsStar computes the same angles in degrees.
    const double a = -M_PI / 2 + i * 4 * M_PI / 5;
    const double x = 60 + 50 * std::cos(a), y = 62 + 50 * std::sin(a);
    if (i == 0) p.MoveTo(x, y);
    else p.LineTo(x, y);
  }
  p.ClosePath();
}
// Ends in closepath and a space so a scene can append its colour and paint operator straight after
// it.
const char* kPsStar = "newpath 0 1 4 { /i exch def -90 i 144 mul add dup cos 50 mul 60 add exch sin 50 mul 62 add"
                      " i 0 eq { moveto } { lineto } ifelse } for closepath ";

// Starts a new path, moves to the first point and draws lines to the rest; the path is left open,
// so callers that need a closed shape add ClosePath. An empty list yields an empty path.
void Polyline(TPDFPicasso& p, std::initializer_list<std::pair<double, double>> points) {
  p.BeginPath();
  bool first = true;
  for (const auto& [x, y] : points) {
    if (first) p.MoveTo(x, y);
    else p.LineTo(x, y);
    first = false;
  }
}

// A 4 × 3 picture as a BMP stream, and as the hex samples of PostScript's
// colorimage (rows top-down, red, green, blue).
constexpr TColor kPicture[3][4] = {{0x0000FF, 0x00FF00, 0xFF0000, 0x000000},
                                   {0x00FFFF, 0xFF00FF, 0xFFFF00, 0x808080},
                                   {0x004080, 0x804000, 0x408000, 0xFFFFFF}};

// Fills a 4 × 3 bitmap from kPicture and wraps its BMP bytes in a stream for DrawImageStream.
TMemoryStream PictureStream() {
  TBitmap bitmap(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) bitmap.SetPixel(x, y, kPicture[y][x]);
  const auto bytes = bitmap.SaveToBytes();
  return TMemoryStream(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The placement matrix maps the unit square onto the picture's parallelogram: "80 0 0 45 10 10"
// sends the origin to (10, 10), the x edge to (90, 10) and the y edge to (10, 55), the three
// corners the images scene passes to DrawImageStream.
std::string PsPicture(const std::string& placement) {
  std::string hex;
  char byte[3];
  for (const auto& row : kPicture)
    for (const TColor c : row)
      for (const int shift : {0, 8, 16}) {
        // Shifts 0, 8 and 16 take red, green and blue out of 0x00BBGGRR, so 0x0000FF becomes
        // "FF0000"; the buffer of three holds two hex digits and the terminating NUL.
        std::snprintf(byte, sizeof byte, "%02X", (c >> shift) & 0xFF);
        hex += byte;
      }
  // 4 3 8 are width, height and bits per sample; [4 0 0 3 0 0] maps the unit square onto the
  // samples, and false with 3 means one interleaved source of three components.
  return "gsave [" + placement + "] concat 4 3 8 [4 0 0 3 0 0] {<" + hex + ">} false 3 colorimage grestore\n";
}

std::vector<TScene> Scenes() {
  return {
      {"non-zero fill", std::string(kPsStar) + "1 0 0 setrgbcolor fill",
       [](TPDFPicasso& p) {
         // 0x0000FF is red in the 0x00BBGGRR layout, matching "1 0 0 setrgbcolor"; 0xFF0000 below
         // is blue.
         p.SetFillColor(0x0000FF);
         Star(p);
         p.Fill();
       }},
      {"even-odd fill", std::string(kPsStar) + "0 0 1 setrgbcolor eofill",
       [](TPDFPicasso& p) {
         p.SetFillRule(TPdxFillRule::EvenOdd);
         p.SetFillColor(0xFF0000);
         Star(p);
         p.Fill();
       }},
      {"joins and caps",
       "12 setlinewidth 0 setlinejoin 0 setlinecap newpath 10 40 moveto 30 10 lineto 50 40 lineto stroke\n"
       "1 setlinejoin 1 setlinecap newpath 60 40 moveto 80 10 lineto 100 40 lineto stroke\n"
       "2 setlinejoin 2 setlinecap newpath 20 100 moveto 50 60 lineto 90 100 lineto stroke\n"
       "0 setlinecap 10 setlinewidth newpath 100 60 moveto 100 110 lineto stroke",
       [](TPDFPicasso& p) {
         p.SetStrokeColor(0);
         p.SetLineWidth(12);
         // Index i pairs the canvas styles with PostScript's join and cap codes 0, 1 and 2 in the
         // same order as the three stroked lines of the script.
         const std::pair<TPdxLineJoin, TPdxLineCap> styles[] = {{TPdxLineJoin::Miter, TPdxLineCap::Butt},
                                                                 {TPdxLineJoin::Round, TPdxLineCap::Round},
                                                                 {TPdxLineJoin::Bevel, TPdxLineCap::Square}};
         const std::initializer_list<std::pair<double, double>> lines[] = {
             {{10, 40}, {30, 10}, {50, 40}}, {{60, 40}, {80, 10}, {100, 40}}, {{20, 100}, {50, 60}, {90, 100}}};
         for (int i = 0; i < 3; ++i) {
           p.SetLineJoin(styles[i].first);
           p.SetLineCap(styles[i].second);
           Polyline(p, lines[i]);
           p.Stroke();
         }
         // Matches "0 setlinecap 10 setlinewidth"; the join stays bevel on both sides, left over
         // from the last pass of the loop.
         p.SetLineCap(TPdxLineCap::Butt);
         p.SetLineWidth(10);
         Polyline(p, {{100, 60}, {100, 110}});
         p.Stroke();
       }},
      {"dashes", "0 0.5 0 setrgbcolor 4 setlinewidth [12 8] 6 setdash newpath 10 20 moveto 110 20 lineto 110 110 lineto stroke\n"
                 "[4 4 12 4] 0 setdash newpath 10 40 moveto 90 100 lineto stroke",
       [](TPDFPicasso& p) {
         p.SetStrokeColor(0x008000);
         p.SetLineWidth(4);
         p.SetDash({3, 2}, 1.5);  // multiples of the width
         Polyline(p, {{10, 20}, {110, 20}, {110, 110}});
         p.Stroke();
         // With width 4 the pattern {1, 1, 3, 1} is 4 4 12 4 units, and the earlier phase 1.5 is
         // 6, as in the script.
         p.SetDash({1, 1, 3, 1}, 0);
         Polyline(p, {{10, 40}, {90, 100}});
         p.Stroke();
       }},
      {"curves", std::string(kPsCircle) + "1 0 1 setrgbcolor newpath 40 40 30 circle fill\n"
                     "0 0 0 setrgbcolor 3 setlinewidth newpath 10 110 moveto 50 50 110 110 110 110 curveto stroke\n"
                     "newpath 60 70 moveto 73.3333 43.3333 86.6667 43.3333 100 70 curveto\n"
                     "106.6667 83.3333 110 96.6667 110 110 curveto stroke",
       [](TPDFPicasso& p) {
         p.SetFillColor(0xFF00FF);
         p.BeginPath();
         Circle(p, 40, 40, 30);
         p.Fill();
         p.SetStrokeColor(0);
         p.SetLineWidth(3);
         p.BeginPath();
         p.MoveTo(10, 110);
         p.CurveTo(50, 50, 110, 110, 110, 110);
         p.Stroke();
         p.BeginPath();
         p.MoveTo(60, 70);
         // From (60, 70) the quadratic with control (80, 30) equals the script's cubic: controls
         // 60 + 2/3 · 20 = 73.33, 70 + 2/3 · (-40) = 43.33 and 100 + 2/3 · (-20) = 86.67, 43.33.
         p.QuadCurveTo(80, 30, 100, 70);
         p.QuadCurveTo(110, 90, 110, 110);
         p.Stroke();
       }},
      {"clip", std::string(kPsCircle) + "newpath 20 20 moveto 100 20 lineto 100 70 lineto 20 70 lineto closepath clip\n"
                                        "newpath 60 60 50 circle 0 0.5 0 setrgbcolor fill\n"
                                        "initclip 0 0 0 setrgbcolor 10 80 100 30 rectfill",
       [](TPDFPicasso& p) {
         // The handle kept here is the clip before the rectangle; restoring it below plays the
         // part of initclip.
         const TPdxClipHandle outer = p.SaveClip();
         Polyline(p, {{20, 20}, {100, 20}, {100, 70}, {20, 70}});
         p.ClosePath();
         // Setting the rule makes the rectangle clip when DiscardPath ends it, as "clip" followed
         // by "newpath" does in the script.
         p.SetClipRule(TPdxFillRule::NonZero);
         p.DiscardPath();
         p.SaveClip();
         p.SetFillColor(0x008000);
         p.BeginPath();
         Circle(p, 60, 60, 50);
         p.Fill();
         p.RestoreClip(outer);
         p.SetFillColor(0);
         Polyline(p, {{10, 80}, {110, 80}, {110, 110}, {10, 110}});
         p.ClosePath();
         p.Fill();
       }},
      {"opacity",
       // Half-opaque red over blue and over white, mixed by hand.
       "0 0 1 setrgbcolor 10 10 60 60 rectfill 1 0.5 0.5 setrgbcolor 50 50 60 60 rectfill\n"
       "0.5 0 0.5 setrgbcolor 50 50 20 20 rectfill",
       [](TPDFPicasso& p) {
         // Opaque blue first, then red at half opacity: over white that mixes to (1, 0.5, 0.5) and
         // over the blue in the overlap 50..70 to (0.5, 0, 0.5), the colours the script paints by
         // hand.
         p.SetFillColor(0xFF0000);
         Polyline(p, {{10, 10}, {70, 10}, {70, 70}, {10, 70}});
         p.Fill();
         p.SetFillColor(0x0000FF);
         p.SetFillOpacity(0.5);
         Polyline(p, {{50, 50}, {110, 50}, {110, 110}, {50, 110}});
         p.Fill();
       }},
      {"images", PsPicture("80 0 0 45 10 10") + PsPicture("80 10 -10 40 20 70"),
       [](TPDFPicasso& p) {
         TMemoryStream picture = PictureStream();
         // The second parallelogram has edges (80, 10) and (-10, 40) from (20, 70), the "80 10 -10
         // 40 20 70" of the script, so the picture is turned and sheared.
         p.DrawImageStream(picture, 10, 10, 90, 10, 10, 55);
         p.DrawImageStream(picture, 20, 70, 100, 80, 10, 110);
       }},
  };
}

// The picture Ghostscript draws, as 0x00BBGGRR per pixel.
std::vector<TColor> Reference(const std::string& body) {
  // The prologue moves the origin to the top and flips y, so PostScript coordinates are the
  // canvas's pixel coordinates; -r72 makes one unit one pixel and GraphicsAlphaBits=4 anti-aliases
  // the edges.
  const auto ps = orvtest::ScratchDir() / "scene.ps";
  const auto ppm = orvtest::ScratchDir() / "scene.ppm";
  orvtest::WriteFile(ps, "%!PS\n0 " + std::to_string(kSize) + " translate 1 -1 scale\n" + body + "\nshowpage\n");
  orvtest::Run({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=ppmraw", "-r72",
                "-g" + std::to_string(kSize) + "x" + std::to_string(kSize), "-dGraphicsAlphaBits=4",
                "-sOutputFile=" + ppm.string(), ps.string()});
  const std::string data = orvtest::ReadFile(ppm);
  // The pixel data fills the end of a raw PPM, so the header is skipped by counting back 120 · 120
  // · 3 = 43200 bytes instead of being parsed.
  const size_t start = data.size() - size_t{kSize} * kSize * 3;
  std::vector<TColor> pixels;
  // Each RGB triple is packed as red | green << 8 | blue << 16, the 0x00BBGGRR layout
  // TBitmap::Pixel returns; the bound stops before a partial triple.
  for (size_t i = start; i + 2 < data.size(); i += 3)
    pixels.push_back(static_cast<uint8_t>(data[i]) | static_cast<uint8_t>(data[i + 1]) << 8 |
                     static_cast<uint8_t>(data[i + 2]) << 16);
  return pixels;
}

// A pixel counts as off when any channel differs by more than kEdgeTolerance, e.g. 255 against 150
// is 105; the break counts such a pixel once however many channels differ.
double OffShare(const TBitmap& drawn, const std::vector<TColor>& reference) {
  int off = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const TColor a = drawn.Pixel(x, y), b = reference[size_t(y) * kSize + x];
      for (const int shift : {0, 8, 16})
        if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > kEdgeTolerance) {
          ++off;
          break;
        }
    }
  }
  return double(off) / (kSize * kSize);
}

TEST(PdxPicasso, ScenesMatchGhostscriptDrawings) {
  if (!orvtest::HaveTool("gs")) GTEST_SKIP() << "Ghostscript missing";
  for (const auto& scene : Scenes()) {
    TBitmap bitmap(kSize, kSize);
    {
      TPDFPicasso p;
      TGDIPlusSettings settings;
      settings.HighQuality = scene.highQuality ? 1 : 0;
      settings.UseGDIPlus = 1;
      p.UseGDIPlus(&bitmap, settings);
      scene.draw(p);
    }
    const auto reference = Reference(scene.postscript);
    // OffShare indexes the reference as kSize × kSize pixels, so a short or failed Ghostscript
    // result has to stop the test here.
    ASSERT_EQ(reference.size(), size_t{kSize} * kSize) << scene.name;
    const double share = OffShare(bitmap, reference);
    std::printf("%-16s %.4f%% of pixels off\n", scene.name, share * 100);
    EXPECT_LE(share, kMaxOffShare) << scene.name;
  }
}

}  // namespace
}  // namespace orv::pdx
