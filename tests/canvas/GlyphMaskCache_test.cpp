/*
 * Checks the glyph mask cache against plain path fills. Most tests draw the Letter outline on a
 * kSide-pixel page twice: once through TPDFPicasso's AddGlyph and FillGlyphs, and once through
 * DrawShape and Fill. Compare then measures how far the two pages differ. The other tests drive
 * TGlyphMaskCache directly on a cairo surface held by TSurface, checking when Add makes a new
 * mask, which glyphs it declines, and that nothing reaches the page before Paint. Glyphs are
 * always added first and painted together afterwards, by FillGlyphs or by Paint.
 */
#include "GlyphMaskCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>

#include "Bitmap.h"
#include "Limits.h"
#include "PdxPicasso.h"

namespace orv::pdx {
namespace {

// Side of every test page in pixels; Compare and TSurface::Blank walk exactly this square, so a
// bitmap of another size would be read only in part.
constexpr int kSide = 120;
constexpr TColor kInk = 0x204080;

// A letter-like outline in 1000 units an em: a bowl of cubic and quadratic
// segments with a counter wound the other way, and a stem.
TPDFGenericShape Letter() {
  TPDFGenericShape s;
  s.MoveTo(100, 0);
  s.CurveTo(400, -20, 600, 200, 600, 350);
  s.CurveTo(600, 550, 450, 700, 300, 700);
  s.QuadCurveTo(50, 700, 50, 350);
  s.ClosePath();
  s.MoveTo(300, 150);
  s.CurveTo(200, 150, 180, 300, 200, 400);
  s.LineTo(400, 500);
  s.QuadCurveTo(450, 200, 300, 150);
  s.ClosePath();
  s.MoveTo(620, 0);
  s.LineTo(680, 0);
  s.LineTo(680, 720);
  s.LineTo(620, 720);
  s.ClosePath();
  return s;
}

// The callback captures the shape by reference, so the shape must outlive every call of the
// returned outline; each test keeps it in a local that lasts the whole draw.
TGlyphOutline OutlineOf(const TPDFGenericShape& shape) {
  return [&shape](TPDFGenericCanvas& canvas, const TPdxMatrix& m) { DrawShape(canvas, shape, m); };
}

// Both flags are set so that UseGDIPlus takes the GDI+ back end, the only one AddGlyph accepts, as
// OnlyGdiPlusTakesGlyphs shows.
TGDIPlusSettings AntiAliased() {
  TGDIPlusSettings s;
  s.HighQuality = 1;
  s.UseGDIPlus = 1;
  return s;
}

enum class TClip { None, Rectangle, Triangle };

// The path is closed, made the clip under the nonzero rule and then discarded, so no clip shape is
// painted and the page stays white until the glyph fill.
void SetClip(TPDFPicasso& p, TClip clip) {
  if (clip == TClip::None) return;
  p.BeginPath();
  if (clip == TClip::Rectangle) {
    p.MoveTo(0, 0);
    // The right edge at 57.3 cuts through a pixel column, so the mask and path fills must agree on
    // a clip edge that does not lie on the pixel grid.
    p.LineTo(57.3, 0);
    p.LineTo(57.3, kSide);
    p.LineTo(0, kSide);
  } else {
    // A triangle gives slanted clip edges that cross pixels at two different angles.
    p.MoveTo(0, 0);
    p.LineTo(kSide, 20);
    p.LineTo(30, kSide);
  }
  p.ClosePath();
  p.SetClipRule(TPdxFillRule::NonZero);
  p.DiscardPath();
}

// The page the glyphs are filled on, through their masks or as one path.
TBitmap Draw(const TPDFGenericShape& glyph, std::initializer_list<TPdxMatrix> placements, TClip clip, bool masked,
             double opacity = 1) {
  // The canvas lives in an inner block, so the bitmap is returned only after the canvas that drew
  // on it has been destroyed.
  TBitmap bitmap(kSide, kSide);
  {
    TPDFPicasso p;
    p.UseGDIPlus(&bitmap, AntiAliased());
    SetClip(p, clip);
    p.SetFillColor(static_cast<int32_t>(kInk));
    p.SetFillOpacity(opacity);
    p.SetFillRule(TPdxFillRule::NonZero);
    p.BeginPath();
    for (const TPdxMatrix& placement : placements) {
      // Every glyph uses the same key {7, "a"}, and a declined AddGlyph fails the test here rather
      // than showing up later as a blank page.
      if (masked) EXPECT_TRUE(p.AddGlyph({7, "a"}, placement, OutlineOf(glyph)));
      else DrawShape(p, glyph, placement);
    }
    // All added glyphs are painted by one FillGlyphs after the loop, just as the path branch fills
    // all of its outlines with a single Fill.
    if (masked) p.FillGlyphs();
    else p.Fill();
  }
  return bitmap;
}

struct TDifference {
  double Mae = 0;  // over the channels of the pixels either picture inked
  int Largest = 0;
  int Inked = 0;
};

// Pixels that are white in both pictures are skipped, so the blank margin does not dilute the
// mean. Each remaining pixel adds its three channel differences. For example, one inked pixel that
// differs by 30 in one channel gives Inked 1, Largest 30 and Mae 30 / 3 = 10.
TDifference Compare(const TBitmap& a, const TBitmap& b) {
  TDifference d;
  int64_t sum = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const TColor p = a.Pixel(x, y), q = b.Pixel(x, y);
      if (p == clWhite && q == clWhite) continue;
      ++d.Inked;
      for (int shift = 0; shift < 24; shift += 8) {
        const int e = std::abs(static_cast<int>(p >> shift & 0xFF) - static_cast<int>(q >> shift & 0xFF));
        sum += e;
        d.Largest = std::max(d.Largest, e);
      }
    }
  }
  // With nothing inked, Mae stays 0 instead of dividing by zero, which is why the tests also
  // require Inked to be above a floor.
  if (d.Inked > 0) d.Mae = static_cast<double>(sum) / (3.0 * d.Inked);
  return d;
}

// Builds a matrix {a, b, c, d, e, f} that scales, turns and flips y. For scale 0.05 at 30 degrees
// it is about {0.0433, -0.025, -0.025, -0.0433, 40.4, 80.6}, so the glyph point (1000, 0) lands at
// (83.7, 55.6).
TPdxMatrix Turned(double scale, double degrees, double x, double y) {
  const double r = degrees * std::numbers::pi / 180;
  return {scale * std::cos(r), -scale * std::sin(r), -scale * std::sin(r), -scale * std::cos(r), x, y};
}

// The masks are FreeType's exact shares of each pixel, the path fill
// cairo's sampled ones: edge pixels differ by up to an eighth of the range,
// a few levels on average; positions between 1/32 pixel steps move the
// glyph by at most 1/64 pixel. A glyph drawn flipped or a pixel off would
// differ by far more. Errors are over the pixels either picture inked, not
// the page.
TEST(GlyphMaskCache, MaskedGlyphPaintsThePixelsOfItsPathFill) {
  constexpr double kMae = 2.5;
  constexpr int kLargest = 40;
  // Offsets 20.25, 95.3125 and 30.0625 are whole multiples of 1/32 pixel, while 20.37, 10.71 and
  // 95.29 fall between those steps. The last row has a negative a and a positive d, mirroring the
  // glyph on both axes.
  const struct {
    TPdxMatrix placement;
    TClip clip;
    const char* why;
  } rows[] = {
      {{0.016, 0, 0, -0.016, 20.25, 40}, TClip::None, "12 px upright on the grid"},
      {{0.016, 0, 0, -0.016, 20.37, 40}, TClip::None, "12 px upright between steps"},
      {{0.09, 0, 0, -0.09, 10.5, 95.3125}, TClip::Rectangle, "large, a clip edge through it"},
      {{0.09, 0, 0, -0.09, 10.71, 95.29}, TClip::Rectangle, "large, off the grid both ways"},
      {Turned(0.05, 30, 40.4, 80.6), TClip::Triangle, "turned, a slanted clip"},
      {{0.04, 0, 0.012, -0.04, 30.0625, 70.5}, TClip::Triangle, "slanted glyph on the grid"},
      {{-0.03, 0, 0, 0.03, 90.1, 20.2}, TClip::None, "mirrored both ways"},
  };
  const TPDFGenericShape glyph = Letter();
  for (const auto& row : rows) {
    const TDifference d = Compare(Draw(glyph, {row.placement}, row.clip, true),
                                  Draw(glyph, {row.placement}, row.clip, false));
    // Requiring more than 20 inked pixels rules out two blank pages, which would meet both error
    // bounds trivially.
    EXPECT_GT(d.Inked, 20) << row.why;
    EXPECT_LE(d.Mae, kMae) << row.why;
    EXPECT_LE(d.Largest, kLargest) << row.why;
  }
}

// Glyphs of a string that share pixels cover them together, as one fill of
// their outlines does. Overlapping glyphs are painted once, also when the
// fill is translucent; only where their edges cross inside the overlap do
// the coverages add up beyond the union's.
TEST(GlyphMaskCache, GlyphsOfOneRunPaintAsOneFill) {
  // The Letter reaches 680 units wide, which is 34 pixels at scale 0.05. The first glyph at 10.5
  // therefore ends at 44.5, exactly where the first row's second glyph starts, while the glyph at
  // 30.25 overlaps it by about 14 pixels. Only the overlapping rows allow a largest error of 64.
  const struct {
    TPdxMatrix second;
    double opacity;
    double mae;
    int largest;
    const char* why;
  } rows[] = {
      {{0.05, 0, 0, -0.05, 44.5, 60}, 1, 1, 32, "the next glyph shares the edge pixels"},
      {{0.05, 0, 0, -0.05, 30.25, 62}, 1, 1, 64, "the next glyph overlaps"},
      {{0.05, 0, 0, -0.05, 30.25, 62}, 0.5, 1, 64, "overlapping, translucent"},
  };
  const TPDFGenericShape glyph = Letter();
  const TPdxMatrix first{0.05, 0, 0, -0.05, 10.5, 60};
  for (const auto& row : rows) {
    const TDifference d = Compare(Draw(glyph, {first, row.second}, TClip::None, true, row.opacity),
                                  Draw(glyph, {first, row.second}, TClip::None, false, row.opacity));
    EXPECT_LE(d.Mae, row.mae) << row.why;
    EXPECT_LE(d.Largest, row.largest) << row.why;
  }
}

// A context on a white RGB surface of kSide pixels.
struct TSurface {
  // Surface is declared before Context, so it is created first and destroyed last, after the
  // context that draws on it.
  TCairoSurface Surface{cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide)};
  TCairoContext Context{cairo_create(Surface.get())};
  // The page is painted white and the source is left black, so Blank can tell any paint apart from
  // the background.
  TSurface() {
    cairo_set_source_rgb(Context.get(), 1, 1, 1);
    cairo_paint(Context.get());
    cairo_set_source_rgb(Context.get(), 0, 0, 0);
  }
  // The surface is flushed before its data is read directly, and only the low 24 bits are compared
  // because RGB24 leaves the top byte unused.
  bool Blank() {
    cairo_surface_flush(Surface.get());
    const unsigned char* data = cairo_image_surface_get_data(Surface.get());
    const int stride = cairo_image_surface_get_stride(Surface.get());
    for (int y = 0; y < kSide; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
      if (std::any_of(row, row + kSide, [](uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; })) return false;
    }
    return true;
  }
};

// The expected counts show what the cache key holds. A move of whole pixels (10,20 to 47,81) or of
// 0.01 pixel, which stays inside one 1/32 step, reuses mask 1. Half a pixel in x or y, another
// scale, another font number or another glyph name each add a new mask.
TEST(GlyphMaskCache, OneMaskServesAGlyphWhereverItsPixelPositionRecurs) {
  const TPDFGenericShape glyph = Letter();
  TSurface page;
  TGlyphMaskCache cache;
  const struct {
    TGlyphShape shape;
    TPdxMatrix placement;
    size_t count;
    const char* why;
  } rows[] = {
      {{1, "a"}, {0.016, 0, 0, -0.016, 10, 20}, 1, "first"},
      {{1, "a"}, {0.016, 0, 0, -0.016, 47, 81}, 1, "whole pixels away"},
      {{1, "a"}, {0.016, 0, 0, -0.016, 47.01, 81}, 1, "within the same step"},
      {{1, "a"}, {0.016, 0, 0, -0.016, 47.5, 81}, 2, "half a pixel across"},
      {{1, "a"}, {0.016, 0, 0, -0.016, 47, 81.5}, 3, "half a pixel down"},
      {{1, "a"}, {0.02, 0, 0, -0.02, 10, 20}, 4, "another size"},
      {{2, "a"}, {0.016, 0, 0, -0.016, 10, 20}, 5, "another font program"},
      {{1, "b"}, {0.016, 0, 0, -0.016, 10, 20}, 6, "another glyph"},
  };
  for (const auto& row : rows) {
    EXPECT_TRUE(cache.Add(page.Context.get(), row.shape, row.placement, OutlineOf(glyph))) << row.why;
    EXPECT_EQ(cache.Count(), row.count) << row.why;
  }
  EXPECT_TRUE(page.Blank()) << "nothing is painted before the run ends";
  cache.Paint(page.Context.get());
  EXPECT_FALSE(page.Blank());
}

// At scale 1, the 1000-unit Letter would need a mask of about 680 by 720 pixels. The other rows
// hold positions, a box or an outline point that cannot be represented. Each row uses a fresh
// cache and page, so a Count of 0 shows that the declined Add left nothing behind.
TEST(GlyphMaskCache, GlyphsNoMaskCanHoldAreDeclinedUnpainted) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    TPdxMatrix placement;
    bool nanPoint;
    const char* why;
  } rows[] = {
      {{1, 0, 0, -1, 10, 900}, false, "a mask past the pixel budget"},
      {{0.016, 0, 0, -0.016, 1e12, 20}, false, "a position no surface reaches"},
      {{0.016, 0, 0, -0.016, nan, 20}, false, "a position that is no number"},
      {{1e300, 0, 0, -1e300, 10, 20}, false, "a box past any surface"},
      {{0.016, 0, 0, -0.016, 10, 20}, true, "a point that is no number"},
  };
  for (const auto& row : rows) {
    TPDFGenericShape glyph = Letter();
    // Appends a point that is not a number after the outline's last figure, while the placement
    // itself stays ordinary.
    if (row.nanPoint) glyph.LineTo(nan, 5);
    TSurface page;
    TGlyphMaskCache cache;
    EXPECT_FALSE(cache.Add(page.Context.get(), {1, "a"}, row.placement, OutlineOf(glyph))) << row.why;
    cache.Paint(page.Context.get());
    EXPECT_TRUE(page.Blank()) << row.why;
    EXPECT_EQ(cache.Count(), 0u) << row.why;
  }
}

// An empty outline is accepted and counted like any other glyph, but its mask covers nothing.
TEST(GlyphMaskCache, AnEmptyOutlineIsKeptAndPaintsNothing) {
  const TPDFGenericShape space;
  TSurface page;
  TGlyphMaskCache cache;
  EXPECT_TRUE(cache.Add(page.Context.get(), {1, "space"}, {0.016, 0, 0, -0.016, 10, 20}, OutlineOf(space)));
  EXPECT_EQ(cache.Count(), 1u);
  cache.Paint(page.Context.get());
  EXPECT_TRUE(page.Blank());
}

// Adds kMaxGlyphMasks + 1 distinct glyphs, named "0" and upward. The last Add finds the cache
// full, empties it and keeps only itself, so Count is 1, yet Paint still draws the run, including
// masks the cache no longer holds.
TEST(GlyphMaskCache, MasksPastTheCountLimitEmptyTheCache) {
  TPDFGenericShape dot;
  dot.MoveTo(0, 0);
  dot.LineTo(100, 0);
  dot.LineTo(100, 100);
  dot.ClosePath();
  TSurface page;
  TGlyphMaskCache cache;
  for (size_t i = 0; i <= limits::kMaxGlyphMasks; ++i) {
    ASSERT_TRUE(cache.Add(page.Context.get(), {1, std::to_string(i)}, {0.01, 0, 0, -0.01, 5, 5}, OutlineOf(dot)));
    ASSERT_LE(cache.Count(), limits::kMaxGlyphMasks);
  }
  EXPECT_EQ(cache.Count(), 1u) << "the glyph past the limit starts the cache again";
  cache.Paint(page.Context.get());
  EXPECT_FALSE(page.Blank()) << "the run keeps the masks the cache let go";
}

// A page that broke off between a string's glyphs and its fill leaves a
// run in the shared cache: the next canvas drops it unpainted, keeps the
// masks.
TEST(GlyphMaskCache, ASharedCacheDropsTheRunAPageLeft) {
  const TPDFGenericShape glyph = Letter();
  const TPdxMatrix placement{0.05, 0, 0, -0.05, 20, 60};
  TGlyphMaskCache masks;
  TBitmap first(kSide, kSide), second(kSide, kSide);
  {
    TPDFPicasso p;
    p.UseGDIPlus(&first, AntiAliased());
    // The first canvas adds a glyph and is destroyed without FillGlyphs, so its run stays in the
    // shared cache.
    p.ShareGlyphMasks(masks);
    ASSERT_TRUE(p.AddGlyph({1, "a"}, placement, OutlineOf(glyph)));
  }
  {
    TPDFPicasso p;
    p.UseGDIPlus(&second, AntiAliased());
    p.ShareGlyphMasks(masks);
    // This FillGlyphs comes before the second canvas has added anything, so the only run it can
    // meet is the one the first page left behind.
    p.FillGlyphs();
    ASSERT_TRUE(p.AddGlyph({1, "a"}, placement, OutlineOf(glyph)));
    EXPECT_EQ(masks.Count(), 1u) << "the mask is the earlier page's";
    // Dropping the run before this canvas ends means any ink on the second page could only have
    // come from the earlier page's run.
    masks.DropRun();
  }
  // Comparing with a fresh blank bitmap gives Inked 0 only if every pixel of the second page
  // stayed white.
  EXPECT_EQ(Compare(second, TBitmap(kSide, kSide)).Inked, 0) << "the left run is not painted";
}

// AddGlyph returns false with no back end and with GDI, and only turns true once UseGDIPlus has
// been set on the same canvas.
TEST(GlyphMaskCache, OnlyGdiPlusTakesGlyphs) {
  const TPDFGenericShape glyph = Letter();
  const TPdxMatrix placement{0.016, 0, 0, -0.016, 20, 40};
  TBitmap bitmap(kSide, kSide);
  TPDFPicasso p;
  EXPECT_FALSE(p.AddGlyph({1, "a"}, placement, OutlineOf(glyph))) << "no back end";
  p.UseGDI(&bitmap);
  EXPECT_FALSE(p.AddGlyph({1, "a"}, placement, OutlineOf(glyph))) << "GDI";
  p.UseGDIPlus(&bitmap, AntiAliased());
  EXPECT_TRUE(p.AddGlyph({1, "a"}, placement, OutlineOf(glyph)));
}

}  // namespace
}  // namespace orv::pdx
