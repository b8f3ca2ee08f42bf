/*
 * Unit tests for TPDFPicasso on each of its back ends: an HTML canvas script, none at all, GDI+ on
 * a bitmap, on a caller's cairo surface, on a metafile canvas and on an EMF+ metafile stream,
 * plain GDI, and cairo on a caller's context. Colours are passed as 0x00BBGGRR, while the cairo
 * surfaces read back premultiplied ARGB words, so red is written 0x0000FF and read as 0xFFFF0000.
 * Most tests draw inside an inner block because the bitmap or metafile only holds the drawing once
 * the canvas is destroyed. Rectangle, PictureOf, PaintRectangle and TDeviceSurface build the
 * paths, pictures and surfaces the tests share.
 */
#include "PdxPicasso.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "Bitmap.h"
#include "ByteOrder.h"
#include "EmfPlusRecords.h"
#include "EmfRecords.h"
#include "GpPngCodec.h"
#include "Metafile.h"
#include "MetafileCanvas.h"
#include "Streams.h"

namespace orv::pdx {
namespace {

using orvtest::EmfPlusRecords;
using orvtest::TEmfPlusRecord;

constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// GDI+ settings for the tests; UseGDIPlus is always 1 and only the quality varies.
TGDIPlusSettings Settings(bool highQuality) {
  TGDIPlusSettings s;
  s.HighQuality = highQuality ? 1 : 0;
  s.UseGDIPlus = 1;
  return s;
}

// Starts a new closed path through the four corners; nothing is painted, so the caller chooses
// Fill, Stroke, DiscardPath or a clip.
void Rectangle(TPDFPicasso& p, double x0, double y0, double x1, double y1) {
  p.BeginPath();
  p.MoveTo(x0, y0);
  p.LineTo(x1, y0);
  p.LineTo(x1, y1);
  p.LineTo(x0, y1);
  p.ClosePath();
}

// An ARGB32 surface the caller owns, as a device context.
struct TDeviceSurface {
  TCairoSurface Surface;
  // The surface is created by the test and handed to the canvas as a device context, so its pixels
  // can be read after the canvas is gone.
  explicit TDeviceSurface(int w, int h) : Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
  uint32_t At(int x, int y) const {
    // Flushing first makes pending drawing reach the pixel memory; the row is found by the stride,
    // which can exceed four bytes times the width.
    cairo_surface_flush(Surface.get());
    const auto* row = cairo_image_surface_get_data(Surface.get()) + y * cairo_image_surface_get_stride(Surface.get());
    return reinterpret_cast<const uint32_t*>(row)[x];
  }
};

// Numbers are written with at most three decimals, so -4.12345 becomes -4.123 and 0.0004 becomes
// 0, and colours turn from 0x00BBGGRR into #RRGGBB, 0x0A0B0C into #0C0B0A. One beginPath serves
// all three paints: FillAndStroke writes the fill then the stroke, and each stroke writes
// lineWidth and strokeStyle again.
TEST(PdxPicasso, HtmlCanvasWritesTheScriptByteForByte) {
  TMemoryStream stream;
  {
    TPDFPicasso p;
    p.UseHTMLCanvas(stream);
    p.SetFillColor(kRed);
    p.SetStrokeColor(0x0A0B0C);
    p.SetLineWidth(2.5);
    p.BeginPath();
    p.MoveTo(1, 2.5);
    p.LineTo(3.25, -4.12345);
    p.CurveTo(1, 2, 3, 4, 5, 6);
    p.QuadCurveTo(0.0004, 7, 8, 9);
    p.ClosePath();
    p.FillAndStroke();
    p.Stroke();
    p.Fill();
    p.FinishHTMLCanvas(612, 792);
  }
  EXPECT_EQ(stream.ToString(),
            "<!DOCTYPE html><html><head><script type=\"text/javascript\">\r\n"
            "function DirarAVIDivuvevDraw() {\r\n"
            "  var canvas = document.getElementById(\"PdxCanvas\");\r\n"
            "  if (canvas.getContext) {\r\n"
            "    var ctx = canvas.getContext(\"2d\");\r\n"
            "ctx.beginPath();ctx.moveTo(1,2.5);ctx.lineTo(3.25,-4.123);ctx.bezierCurveTo(1,2,3,4,5,6);"
            "ctx.quadraticCurveTo(0,7,8,9);ctx.closePath();"
            "ctx.fillStyle = \"#FF0000\";ctx.fill();ctx.lineWidth = 2.5;ctx.strokeStyle = \"#0C0B0A\";ctx.stroke();"
            "ctx.lineWidth = 2.5;ctx.strokeStyle = \"#0C0B0A\";ctx.stroke();ctx.fillStyle = \"#FF0000\";ctx.fill();"
            "  }\r\n}\r\n</script>\r\n</head><body onload=\"DirarAVIDivuvevDraw()\">\r\n"
            "<canvas id=\"PdxCanvas\" width=\"612\" height=\"792\"></canvas>\r\n</body></html>");
}

TEST(PdxPicasso, CanvasWithoutBackEndDrawsNothingAndSavesNoClip) {
  // With no Use… call the canvas keeps no back end: the fill is ignored and there is no clip to
  // save.
  TPDFPicasso p;
  Rectangle(p, 0, 0, 5, 5);
  p.Fill();
  EXPECT_EQ(p.BackEnd(), TPicassoBackEnd::None);
  EXPECT_EQ(p.SaveClip(), nullptr);
}

// A w × h picture of one colour as a BMP stream.
TMemoryStream PictureOf(TColor color, int w = 2, int h = 2) {
  // The default 2 × 2 is enough because DrawImageStream stretches the picture over whatever
  // parallelogram it is given.
  TBitmap bitmap(w, h);
  bitmap.FillRect(0, 0, w, h, color);
  const auto bytes = bitmap.SaveToBytes();
  return TMemoryStream(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The ways the canvas paints a colour over the rectangle (0, 0)-(w, h): a
// filled path, and a picture, which takes the fill's opacity and mode.
enum class TPaintedAs { Path, Picture };

void PaintRectangle(TPDFPicasso& p, TPaintedAs as, TColor color, double w, double h) {
  if (as == TPaintedAs::Picture) {
    TMemoryStream picture = PictureOf(color);
    // Corners (0, 0), (w, 0) and (0, h) place the picture exactly over the rectangle the path
    // branch fills.
    return p.DrawImageStream(picture, 0, 0, w, 0, 0, h);
  }
  p.SetFillColor(color);
  Rectangle(p, 0, 0, w, h);
  p.Fill();
}

// Opacity becomes the ARGB alpha byte; values outside 0..1 are clamped and
// never spill into the colour bytes. A picture is painted with the fill's.
TEST(PdxPicasso, GdiPlusFillOpacityReachesThePixelAsAlpha) {
  // Expected cairo pixels for red at each opacity: 0.5 gives alpha 0x80 with red premultiplied to
  // 0x80, -0.5 clamps to 0 and paints nothing, and 256 clamps to 1 instead of wrapping to alpha 0.
  const struct {
    double opacity;
    uint32_t pixel;  // premultiplied by cairo
    const char* why;
  } cases[] = {
      {0.5, 0x80800000u, "ARGB 0x80FF0000"},
      {1.5, 0xFFFF0000u, "above 1 is opaque"},
      {-0.5, 0x00000000u, "below 0 paints nothing"},
      {256.0, 0xFFFF0000u, "a value past a byte does not wrap"},
  };
  for (const auto& c : cases) {
    for (const TPaintedAs as : {TPaintedAs::Path, TPaintedAs::Picture}) {
      TDeviceSurface dc(4, 4);
      {
        TPDFPicasso p;
        // The device context is given first and GDI+ then takes nullptr for the bitmap, so it
        // draws straight onto the test's surface.
        p.UseDeviceContext(4, 4, dc.Surface.get());
        p.UseGDIPlus(nullptr, Settings(false));
        ASSERT_EQ(p.BackEnd(), TPicassoBackEnd::GDIPlus);
        p.SetFillOpacity(c.opacity);
        PaintRectangle(p, as, kRed, 4, 4);
      }
      EXPECT_EQ(dc.At(1, 1), c.pixel) << c.why << (as == TPaintedAs::Picture ? ", a picture" : ", a path");
    }
  }
}

// Each separable mode blends by the formula of ISO 32000-1 11.3.5 over an
// opaque ground, whatever paints: a path or a picture on GDI+, a path on
// the cairo back end. Ground (200, 100, 50), paint (100, 150, 250).
TEST(PdxPicasso, PaintsInTheBlendMode) {
  // Ground 0x3264C8 is RGB (200, 100, 50) and paint 0xFA9664 is (100, 150, 250). Multiply's red is
  // 200 · 100 / 255 = 78.4, so 78; hard light's green, with paint 150 above half, screens 100 with
  // 2 · 150 - 255 = 45: 100 + 45 - 100 · 45 / 255 = 127.4, so 127. Each channel may be off by 1.
  constexpr TColor kGround = 0x3264C8, kPaint = 0xFA9664;
  const struct {
    TPdxBlendMode mode;
    std::array<int, 3> rgb;
  } cases[] = {
      {TPdxBlendMode::Normal, {100, 150, 250}},   {TPdxBlendMode::Multiply, {78, 59, 49}},
      {TPdxBlendMode::Screen, {222, 191, 251}},   {TPdxBlendMode::Darken, {100, 100, 50}},
      {TPdxBlendMode::Lighten, {200, 150, 250}},  {TPdxBlendMode::Difference, {100, 50, 200}},
      {TPdxBlendMode::Exclusion, {143, 132, 202}}, {TPdxBlendMode::HardLight, {157, 127, 247}},
  };
  // The GDI+ target draws through the test surface and ignores the cairo context; the cairo target
  // below draws on the context and ignores the surface.
  const auto gdiPlus = [](TPDFPicasso& p, TDeviceSurface& dc, const TCairoContext&) {
    p.UseDeviceContext(4, 4, dc.Surface.get());
    p.UseGDIPlus(nullptr, Settings(true));
  };
  const auto cairo = [](TPDFPicasso& p, TDeviceSurface&, const TCairoContext& context) {
    p.UseCairo(context.get(), L"libcairo.so.2", false);
  };
  const struct {
    const char* name;
    void (*use)(TPDFPicasso&, TDeviceSurface&, const TCairoContext&);
    TPaintedAs as;
  } targets[] = {{"GDI+ path", gdiPlus, TPaintedAs::Path},
                 {"GDI+ picture", gdiPlus, TPaintedAs::Picture},
                 {"cairo path", cairo, TPaintedAs::Path}};
  for (const auto& target : targets) {
    for (const auto& c : cases) {
      TDeviceSurface dc(4, 4);
      // A context is made for every case so both kinds of target take the same arguments; the GDI+
      // targets leave it unused.
      const TCairoContext context(cairo_create(dc.Surface.get()));
      {
        TPDFPicasso p;
        target.use(p, dc, context);
        // The ground is always an opaque path painted in the default mode; only the paint after
        // SetBlendMode takes the target's way of painting.
        PaintRectangle(p, TPaintedAs::Path, kGround, 4, 4);
        p.SetBlendMode(c.mode);
        PaintRectangle(p, target.as, kPaint, 4, 4);
      }
      const uint32_t pixel = dc.At(1, 1);
      // Bits 16–23 of a cairo ARGB32 word are red, so rgb comes out in the same red, green, blue
      // order as the table.
      const std::array<int, 3> rgb{int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
      for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(rgb[i], c.rgb[i], 1) << target.name << ", mode " << static_cast<int>(c.mode) << ", channel " << i;
    }
  }
}

// The bitmap reads white at (5, 5) while the canvas is alive and blue only after its destructor,
// which writes the pixels back.
TEST(PdxPicasso, GdiPlusDrawsIntoTheBitmapWhenDestroyed) {
  TBitmap bitmap(10, 10);
  {
    TPDFPicasso p;
    p.UseGDIPlus(&bitmap, Settings(true));
    p.SetFillColor(kBlue);
    Rectangle(p, 2, 2, 8, 8);
    p.Fill();
    EXPECT_EQ(bitmap.Pixel(5, 5), clWhite) << "pixels go back on destruction";
  }
  EXPECT_EQ(bitmap.Pixel(5, 5), kBlue);
  EXPECT_EQ(bitmap.Pixel(1, 1), clWhite);
}

// A width-2 stroke along y = 5 covers y from 4 to 6, so (5, 5) is red and (5, 8), two pixels
// further, stays white.
TEST(PdxPicasso, OneLinePathIsStrokedAfterPadding) {
  TBitmap bitmap(10, 10);
  {
    TPDFPicasso p;
    p.UseGDIPlus(&bitmap, Settings(false));
    p.SetStrokeColor(kRed);
    p.SetLineWidth(2);
    p.BeginPath();
    p.MoveTo(1, 5);
    p.LineTo(9, 5);
    p.Stroke();
  }
  EXPECT_EQ(bitmap.Pixel(5, 5), kRed);
  EXPECT_EQ(bitmap.Pixel(5, 8), clWhite);
}

// The clip of a q … Q pair: what is painted between them is clipped,
// what follows the restore is not.
TEST(PdxPicasso, ClipAppliesUntilTheSavedClipIsRestored) {
  // The clip is x 0..5; the red fill over the top half shows only there, and the blue fill after
  // RestoreClip covers the whole bottom half.
  TBitmap bitmap(20, 10);
  {
    TPDFPicasso p;
    p.UseGDIPlus(&bitmap, Settings(false));
    const TPdxClipHandle outer = p.SaveClip();
    ASSERT_NE(outer, nullptr);
    Rectangle(p, 0, 0, 5, 10);
    p.SetClipRule(TPdxFillRule::NonZero);
    p.DiscardPath();
    p.SetFillColor(kRed);
    Rectangle(p, 0, 0, 20, 5);
    p.Fill();
    p.RestoreClip(outer);
    p.SetFillColor(kBlue);
    Rectangle(p, 0, 5, 20, 10);
    p.Fill();
  }
  EXPECT_EQ(bitmap.Pixel(2, 2), kRed);
  EXPECT_EQ(bitmap.Pixel(12, 2), clWhite) << "outside the clip";
  EXPECT_EQ(bitmap.Pixel(12, 7), kBlue) << "after the restore";
}

// Saving twice with no change in between gives the same handle; setting a clip rule counts as a
// change even though no path has been built.
TEST(PdxPicasso, SaveClipReturnsTheSameRegionUntilTheClipChanges) {
  TBitmap bitmap(4, 4);
  TPDFPicasso p;
  p.UseGDIPlus(&bitmap, Settings(false));
  const TPdxClipHandle first = p.SaveClip();
  EXPECT_EQ(p.SaveClip(), first);
  p.SetClipRule(TPdxFillRule::EvenOdd);
  EXPECT_NE(p.SaveClip(), first);
}

// q (re W n f Q) repeated: each save after a restore shares the region the
// restore brought back, so blocks cost no copy of the clip and still clip.
TEST(PdxPicasso, SavesAfterARestoreShareTheRestoredClip) {
  // The outer clip is x 0..10. Even blocks clip to x 0..5 and fill red, odd blocks clip to x 5..20
  // and fill blue, and both stay inside the outer clip; each SaveClip must still return the outer
  // handle.
  TBitmap bitmap(20, 10);
  {
    TPDFPicasso p;
    p.UseGDIPlus(&bitmap, Settings(false));
    Rectangle(p, 0, 0, 10, 10);
    p.SetClipRule(TPdxFillRule::NonZero);
    p.DiscardPath();
    const TPdxClipHandle outer = p.SaveClip();
    for (int block = 0; block < 20; ++block) {
      EXPECT_EQ(p.SaveClip(), outer) << "block " << block;
      Rectangle(p, block % 2 == 0 ? 0 : 5, 0, block % 2 == 0 ? 5 : 20, 10);
      p.SetClipRule(TPdxFillRule::NonZero);
      p.DiscardPath();
      p.SetFillColor(block % 2 == 0 ? kRed : kBlue);
      Rectangle(p, 0, 0, 20, 10);
      p.Fill();
      p.RestoreClip(outer);
    }
  }
  EXPECT_EQ(bitmap.Pixel(2, 5), kRed);
  EXPECT_EQ(bitmap.Pixel(7, 5), kBlue);
  EXPECT_EQ(bitmap.Pixel(15, 5), clWhite) << "outside the outer clip";
}

TEST(PdxPicasso, GdiFillsFollowTheFillRule) {
  // Both squares are wound the same way: the inner one, inset by 6, has winding number 2, filled
  // under non-zero, while even-odd treats it as a hole; the band between the squares is filled
  // under both rules.
  for (const auto& [rule, centre, why] : {std::tuple{TPdxFillRule::NonZero, kRed, "nested squares wound alike"},
                                          std::tuple{TPdxFillRule::EvenOdd, clWhite, "the inner square a hole"}}) {
    TBitmap bitmap(20, 20);
    {
      TPDFPicasso p;
      p.UseGDI(&bitmap);
      p.SetFillColor(kRed);
      p.SetFillRule(rule);
      p.BeginPath();
      for (const double inset : {0.0, 6.0}) {
        p.MoveTo(inset, inset);
        p.LineTo(20 - inset, inset);
        p.LineTo(20 - inset, 20 - inset);
        p.LineTo(inset, 20 - inset);
        p.ClosePath();
      }
      p.Fill();
    }
    EXPECT_EQ(bitmap.Pixel(10, 10), centre) << why;
    EXPECT_EQ(bitmap.Pixel(2, 2), kRed) << why;
  }
}

// The DrawImage over the whole bitmap leaves (0, 0) white; only DrawBitmapRect copies pixels, into
// x 2..5 and y 3..6.
TEST(PdxPicasso, GdiCopiesBitmapsButDrawsNoGraphic) {
  TBitmap source(2, 2);
  source.FillRect(0, 0, 2, 2, kBlue);
  TBitmap bitmap(10, 10);
  {
    TPDFPicasso p;
    p.UseGDI(&bitmap);
    p.DrawImage(source, 0, 0, 10, 0, 0, 10);
    p.DrawBitmapRect(source, 2.4, 2.6, 4, 4);  // rounds to 2, 3 .. 6, 7
  }
  EXPECT_EQ(bitmap.Pixel(0, 0), clWhite);
  EXPECT_EQ(bitmap.Pixel(2, 3), kBlue);
  EXPECT_EQ(bitmap.Pixel(5, 6), kBlue);
  EXPECT_EQ(bitmap.Pixel(6, 6), clWhite);
  EXPECT_EQ(bitmap.Pixel(2, 2), clWhite);
}

TEST(PdxPicasso, ColourKeyedImageLeavesKeyedPixelsUndrawn) {
  TBitmap source(2, 1);
  source.SetPixel(0, 0, 0x101010);
  source.SetPixel(1, 0, kRed);
  const auto bytes = source.SaveToBytes();
  TMemoryStream stream(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  TBitmap bitmap(20, 10);
  {
    TPDFPicasso p;
    p.UseGDIPlus(&bitmap, Settings(false));
    // The last two colours bound the key, and 0x101010 lies between 0x000000 and 0x202020, so the
    // left half of the stretched picture stays white while its red half shows.
    p.DrawImageStreamColorKey(stream, 2, 0, 0, 20, 0, 0, 10, 1, 0x000000, 0x202020);
  }
  EXPECT_EQ(bitmap.Pixel(4, 5), clWhite) << "within the key";
  EXPECT_EQ(bitmap.Pixel(15, 5), kRed);
}

// cairo makes no surface past 32767 pixels across: such a picture is drawn
// reduced, not left out.
TEST(PdxPicasso, PictureWiderThanCairosLargestSurfaceIsDrawn) {
  // 40000 pixels across is past cairo's 32767 limit; red and blue halves let the test see that the
  // reduced picture keeps its layout.
  TBitmap source(40000, 2);
  source.FillRect(0, 0, 20000, 2, kRed);
  source.FillRect(20000, 0, 40000, 2, kBlue);
  const auto bytes = source.SaveToBytes();
  TMemoryStream stream(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  TBitmap bitmap(20, 10);
  {
    TPDFPicasso p;
    p.UseGDIPlus(&bitmap, Settings(true));
    p.DrawImageStream(stream, 0, 0, 20, 0, 0, 10);
  }
  EXPECT_EQ(bitmap.Pixel(4, 5), kRed);
  EXPECT_EQ(bitmap.Pixel(15, 5), kBlue);
}

TEST(PdxPicasso, ImageOnAFlatParallelogramDrawsNothingAndDrawingGoesOn) {
  TBitmap source(2, 2);
  source.FillRect(0, 0, 2, 2, kBlue);
  TBitmap bitmap(10, 10);
  {
    TPDFPicasso p;
    p.UseGDIPlus(&bitmap, Settings(true));
    // (0, 0), (10, 10) and (5, 5) lie on one line, and the next call has a NaN corner: neither
    // spans any area, and the red fill afterwards must still reach the bitmap.
    p.DrawGraphic(source, 0, 0, 10, 10, 5, 5);  // three collinear corners
    p.DrawGraphic(source, 0, 0, kNaN, 0, 0, 10);
    p.SetFillColor(kRed);
    Rectangle(p, 0, 0, 4, 4);
    p.Fill();
  }
  EXPECT_EQ(bitmap.Pixel(2, 2), kRed);
  EXPECT_EQ(bitmap.Pixel(7, 7), clWhite);
}

TEST(PdxPicasso, EncodesBmpToPngWithTheEncoderItFound) {
  // A 1-bit 3 × 2 BMP with one pixel set makes the PNG encoder keep a palette image.
  TBitmap source(3, 2, TPixelFormat::pf1bit);
  source.SetPixelIndex(1, 1, 1);
  const auto bytes = source.SaveToBytes();
  TMemoryStream in(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  TMemoryStream png;
  TBitmap canvas(8, 8, TPixelFormat::pf1bit);
  TPDFPicasso p;
  p.UseGDIPlus(&canvas, Settings(true));
  ASSERT_TRUE(p.EncodeImageStream(in, png, p.PngEncoder()));
  const std::string text = png.ToString();
  // 33 bytes hold the 8-byte signature and the whole IHDR chunk; bytes 24 and 25 are its bit depth
  // and colour type.
  ASSERT_GT(text.size(), 33u);
  EXPECT_EQ(text.substr(1, 3), "PNG");
  EXPECT_EQ(text[24], 1) << "bit depth of the palette image";
  EXPECT_EQ(text[25], 3) << "palette colour type";
  TMemoryStream bmp;
  // Decoding back to BMP and comparing every pixel with the source shows the round trip loses
  // nothing.
  ASSERT_TRUE(p.EncodeImageStream(png, bmp, p.BmpEncoder()));
  TBitmap back;
  const std::string bmpText = bmp.ToString();
  back.LoadFromBytes(std::span(reinterpret_cast<const uint8_t*>(bmpText.data()), bmpText.size()));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back.Pixel(x, y), source.Pixel(x, y)) << x << "," << y;
}

// GDI on a metafile canvas records GDI's calls: whole-pixel points, the
// fill under a null pen with the path's rule, a path ended without paint
// dropped; GDI+ on it records the same kinds of records.
TEST(PdxPicasso, MetafileCanvasRecordsTheGdiCalls) {
  for (const bool gdiPlus : {false, true}) {
    SCOPED_TRACE(gdiPlus ? "GDI+" : "GDI");
    TMetafile metafile(10, 10);
    {
      TMetafileCanvas dc(metafile);
      TPDFPicasso p;
      if (gdiPlus) p.UseGDIPlus(dc, Settings(false));
      else p.UseGDI(dc);
      p.SetFillColor(kRed);
      p.SetFillRule(TPdxFillRule::EvenOdd);
      // The left edge at 0.4 is what tells the two back ends apart in the recorded MoveToEx.
      Rectangle(p, 0.4, 0, 3, 4);
      p.Fill();
      Rectangle(p, 0, 0, 1, 1);
      p.DiscardPath();
    }
    std::vector<uint32_t> types;
    int32_t firstX = -1;
    // The fields read lie past each record's 8-byte type-and-size header: the first point of
    // MoveToEx, the mode of SetPolyFillMode and, after the brush index and style, the colour of
    // CreateBrushIndirect, which is itself 0x00BBGGRR.
    for (const auto& record : emf::ReadRecords(metafile.Records(), 0, emf::TEnd::DataEnd)) {
      types.push_back(record.Type);
      if (record.Type == static_cast<uint32_t>(emf::TRecordType::MoveToEx) && firstX < 0) firstX = record.I32(8);
      if (record.Type == static_cast<uint32_t>(emf::TRecordType::SetPolyFillMode)) {
        EXPECT_EQ(record.U32(8), emf::kFillAlternate);
      }
      if (record.Type == static_cast<uint32_t>(emf::TRecordType::CreateBrushIndirect)) {
        EXPECT_EQ(record.U32(16), static_cast<uint32_t>(kRed));
      }
    }
    // Only the first rectangle is filled; the second, ended by DiscardPath, leaves no FillPath,
    // and under GDI it leaves an AbortPath.
    EXPECT_EQ(std::count(types.begin(), types.end(), static_cast<uint32_t>(emf::TRecordType::FillPath)), 1);
    EXPECT_EQ(firstX, gdiPlus ? 6 : 0) << "GDI rounds to whole pixels";
    EXPECT_EQ(std::count(types.begin(), types.end(), static_cast<uint32_t>(emf::TRecordType::AbortPath)),
              gdiPlus ? 0 : 1)
        << "GDI+ keeps its own path";
  }
}

// A picture turned or sheared on a GDI+ metafile device context is
// recorded as its upright box, masked: played back, it lies on its
// parallelogram the right way round, and the picture under it shows around
// it.
TEST(PdxPicasso, MetafileCanvasKeepsATurnedPictureMasked) {
  TBitmap ground(1, 1), source(2, 1);
  ground.SetPixel(0, 0, kBlue);
  source.SetPixel(0, 0, kRed);
  source.SetPixel(1, 0, clLime);
  struct TCase {
    double x1, y1, x2, y2, x3, y3;
    const char* why;
  };
  // Each case gives the picture's origin corner, the corner its first row runs to and the corner
  // its first column runs to; the mirrored case swaps the edges so the determinant is negative.
  const TCase cases[] = {
      {20, 6, 50, 21, 10, 30, "turned"},
      {10, 10, 40, 10, 25, 40, "sheared"},
      {50, 6, 20, 21, 60, 30, "turned and mirrored"},
      {-20, 10, 30, 30, -30, 40, "partly left of the frame"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    TMetafile metafile(64, 48);
    {
      TMetafileCanvas dc(metafile);
      TPDFPicasso p;
      p.UseGDIPlus(dc, Settings(false));
      p.DrawGraphic(ground, 0, 0, 64, 0, 0, 48);
      p.DrawGraphic(source, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);
    }
    const auto pixels = metafile.Rasterize();
    // Pixel centres are turned into coordinates (u, v) along the two edges by Cramer's rule: in
    // the turned case a = (30, 15), b = (-10, 24) and det = 30 · 24 - 15 · (-10) = 870.
    const double ax = c.x2 - c.x1, ay = c.y2 - c.y1, bx = c.x3 - c.x1, by = c.y3 - c.y1, det = ax * by - ay * bx;
    int wrong = 0, inside = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const double px = x + 0.5 - c.x1, py = y + 0.5 - c.y1;
        const double u = (px * by - py * bx) / det, v = (ax * py - ay * px) / det;
        const auto within = [](double t, double from, double to) { return t > from && t < to; };
        const TColor at = pixels->Pixel(x, y);
        // Margins of 0.05 around the edges and the middle leave anti-aliased and resampled pixels
        // unchecked: outside must be the blue ground, the first half in u red, the second lime.
        if (!within(u, -0.05, 1.05) || !within(v, -0.05, 1.05)) wrong += at != kBlue;
        else if (within(v, 0.05, 0.95) && within(u, 0.05, 0.45)) wrong += at != kRed, ++inside;
        else if (within(v, 0.05, 0.95) && within(u, 0.55, 0.95)) wrong += at != clLime, ++inside;
      }
    // At least 100 checked pixels inside keeps a picture drawn much too small from passing.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(wrong, 0);
  }
  // Corners no picture lies on draw nothing; corners far past the frame
  // are sampled within it.
  const TCase hostile[] = {{0, 0, kNaN, 5, 5, 9, "not a number"},
                           {0, 0, 10, 10, 5, 5, "flat"},
                           {-1e300, 0, 1e300, 1, 0, 1e300, "far past the frame"}};
  for (const TCase& c : hostile) {
    SCOPED_TRACE(c.why);
    TMetafile metafile(64, 48);
    {
      TMetafileCanvas dc(metafile);
      TPDFPicasso p;
      p.UseGDIPlus(dc, Settings(false));
      p.DrawGraphic(ground, 0, 0, 64, 0, 0, 48);
      p.DrawGraphic(source, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);
    }
    const TColor centre = metafile.Rasterize()->Pixel(32, 24);
    // The far case is rasterized, but its pixels are left unchecked.
    if (std::string_view(c.why) != "far past the frame") {
      EXPECT_EQ(centre, kBlue);
    }
  }
}

// Kind 7's picture: an EMF+ only metafile of the frame whose records are
// the drawing calls: the path as an object, then its fill in its colour;
// a dashed stroke with its pen, each dash ending round as the stroke does;
// the clip it set; the picture it drew.
TEST(PdxPicasso, MetafileStreamRecordsTheDrawingAsEmfPlus) {
  TMemoryStream stream;
  {
    TPDFPicasso p;
    // The metafile is the 6 × 4 frame given here, as Width and Height read back below.
    p.UseMetafileStream(6, 4, stream);
    p.UseGDIPlus(nullptr, Settings(false));
    p.SetFillColor(kRed);
    Rectangle(p, 0, 0, 3, 4);
    p.Fill();
    p.SetDash({2, 1}, 0);
    p.SetLineWidth(2);
    p.SetLineCap(TPdxLineCap::Round);
    // The rule is set before the rectangle is built, so that path is both stroked and made the
    // clip, which shows as records 8 and 9 after its draw.
    p.SetClipRule(TPdxFillRule::NonZero);
    Rectangle(p, 0, 0, 5, 3);
    p.Stroke();
    p.DrawImage(TBitmap(2, 2), 0, 0, 4, 0, 0, 4);
  }
  const std::string text = stream.ToString();
  TMetafile metafile;
  metafile.LoadFromBytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  EXPECT_EQ(metafile.Width(), 6);
  EXPECT_EQ(metafile.Height(), 4);
  const std::vector<TEmfPlusRecord> records = EmfPlusRecords(text);
  std::vector<uint16_t> types;
  for (const auto& r : records) types.push_back(r.Type);
  EXPECT_EQ(types, (std::vector<uint16_t>{0x4001, 0x4030, 0x402A, 0x4008, 0x4014, 0x4008, 0x4008, 0x4015, 0x4008,
                                          0x4033, 0x4008, 0x401B, 0x4002}))
      << "header, page and world transforms, path and fill, path pen and draw, clip path, image and its "
         "drawing, end";
  ASSERT_EQ(records.size(), types.size());
  EXPECT_EQ(records[0].Flags, 0) << "EMF+ only";
  // The high byte of an object record's flags is the kind of object; the path object's data holds
  // its point count after a version word.
  EXPECT_EQ(records[3].Flags >> 8, 3) << "a path object";
  EXPECT_EQ(GetLE32(records[3].Data, 4), 4u) << "four points";
  // Flag 0x8000 on the fill says the colour travels in the record instead of as a brush object,
  // written as ARGB 0xFFFF0000 for red.
  EXPECT_EQ(records[4].Flags & 0x8000, 0x8000) << "a solid colour";
  EXPECT_EQ(GetLE32(records[4].Data, 0), 0xFFFF0000u) << "opaque red";
  EXPECT_EQ(records[6].Flags >> 8, 2) << "a pen object";
  EXPECT_NE(GetLE32(records[6].Data, 8) & 0x100, 0u) << "with dashes";
  ASSERT_NE(GetLE32(records[6].Data, 8) & 0x40, 0u) << "and their ends";
  EXPECT_EQ(GetLE32(records[6].Data, 40), 2u) << "round: after width, caps, join, miter limit and line style";
  EXPECT_EQ(records[9].Flags >> 8, 1) << "intersected";
  EXPECT_EQ(records[10].Flags >> 8, 5) << "an image object";
  EXPECT_EQ(GetLE32(records[11].Data, 24), 3u) << "three points";
}

// EMF+ has no image opacity to record: the picture's pixels carry it.
TEST(PdxPicasso, MetafileStreamRecordsAPictureAtTheFillOpacity) {
  TMemoryStream stream;
  {
    TPDFPicasso p;
    p.UseMetafileStream(4, 4, stream);
    p.UseGDIPlus(nullptr, Settings(false));
    p.SetFillOpacity(0.5);
    PaintRectangle(p, TPaintedAs::Picture, kRed, 4, 4);
  }
  // The PNG the picture is stored as starts right after this bitmap header inside the image
  // object's data.
  constexpr size_t kBitmapHeader = 28;  // version, type, width, height, stride, format, compression
  const std::vector<TEmfPlusRecord> records = EmfPlusRecords(stream.ToString());
  const auto image = std::find_if(records.begin(), records.end(),
                                  [](const TEmfPlusRecord& r) { return r.Type == 0x4008 && (r.Flags >> 8) == 5; });
  ASSERT_NE(image, records.end());
  ASSERT_GT(image->Data.size(), kBitmapHeader);
  const auto pixels = DecodePng(std::span(image->Data).subspan(kBitmapHeader));
  ASSERT_TRUE(pixels && !pixels->Argb.empty());
  // An alpha byte of 0x80 carries the opacity 0.5 in the picture's own pixels.
  EXPECT_EQ(pixels->Argb[0], 0x80FF0000u) << "half-opaque red";
}

TEST(PdxPicasso, CairoBackEndDrawsOnTheCallersContext) {
  TDeviceSurface dc(10, 10);
  const TCairoContext context(cairo_create(dc.Surface.get()));
  TPDFPicasso p;
  // With true the canvas paints the caller's surface white on taking it, hence 0xFFFFFFFF at (0,
  // 0).
  p.UseCairo(context.get(), L"libcairo.so.2", true);
  ASSERT_EQ(p.BackEnd(), TPicassoBackEnd::Cairo);
  EXPECT_EQ(dc.At(0, 0), 0xFFFFFFFFu) << "painted white";
  p.BeginPath();
  p.MoveTo(0, 0);
  // The quadratic becomes a cubic whose controls are 0 + 2/3 · 3 = 2 and 6 + 2/3 · (3 - 6) = 4
  // across, both 2/3 · 3 = 2 down, read back from the context's own path.
  p.QuadCurveTo(3, 3, 6, 0);
  const TCairoPath path(cairo_copy_path(context.get()));
  // A move takes a header and one point, two entries; a curve takes a header and three points,
  // four entries.
  ASSERT_EQ(path->num_data, 6);  // move (2) and curve (4)
  const cairo_path_data_t* curve = &path->data[2];
  EXPECT_EQ(curve[0].header.type, CAIRO_PATH_CURVE_TO);
  EXPECT_DOUBLE_EQ(curve[1].point.x, 2);
  EXPECT_DOUBLE_EQ(curve[1].point.y, 2);
  EXPECT_DOUBLE_EQ(curve[2].point.x, 4);
  EXPECT_DOUBLE_EQ(curve[2].point.y, 2);
}

TEST(PdxPicasso, CairoWithoutALibraryPathKeepsNoBackEnd) {
  TDeviceSurface dc(4, 4);
  const TCairoContext context(cairo_create(dc.Surface.get()));
  TPDFPicasso p;
  // An empty library path leaves the canvas without a back end, and the surface keeps its
  // transparent zero pixels.
  p.UseCairo(context.get(), L"", true);
  EXPECT_EQ(p.BackEnd(), TPicassoBackEnd::None);
  EXPECT_EQ(dc.At(0, 0), 0u) << "not painted";
}

// cairo's errors are sticky: one bad value would end every later drawing.
TEST(PdxPicasso, BadValuesNeverPutCairoIntoItsErrorState) {
  TDeviceSurface dc(10, 10);
  const TCairoContext context(cairo_create(dc.Surface.get()));
  TPDFPicasso p;
  p.UseCairo(context.get(), L"libcairo.so.2", false);
  p.BeginPath();
  // NaN and infinite points, a negative width, a negative dash, an all-zero dash, a NaN dash phase
  // and a NaN opacity are each values cairo would reject if they reached it.
  p.MoveTo(kNaN, 1);
  p.LineTo(1, INFINITY);
  p.CurveTo(kNaN, 0, 0, 0, 0, 0);
  p.SetLineWidth(-3);
  p.SetDash({-1, 2}, 0);
  p.Stroke();
  p.SetDash({0, 0}, kNaN);
  p.SetFillOpacity(kNaN);
  p.FillAndStroke();
  EXPECT_EQ(cairo_status(context.get()), CAIRO_STATUS_SUCCESS);
  p.SetFillColor(kRed);
  // The NaN opacity set above would otherwise still be in force for this fill.
  p.SetFillOpacity(1);
  Rectangle(p, 0, 0, 10, 10);
  p.Fill();
  EXPECT_EQ(dc.At(5, 5), 0xFFFF0000u);
}

}  // namespace
}  // namespace orv::pdx
