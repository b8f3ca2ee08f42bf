// Every glyph of the installed DejaVu and Liberation fonts, drawn through the
// rasterizer and the canvas, against FreeType's unhinted outline of the
// same glyph filled by the same cairo; advances, "U+" lookups and post names
// against FreeType's.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <filesystem>
#include <optional>

#include "PdxPicasso.h"
#include "PdxTrueTypeRasterizer.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

// A glyph at one size fails when more than this share of its mask pixels are off; 0.005 is half a
// percent, so 14 off pixels in a 53 by 53 mask (about 0.50%) still pass.
constexpr double kMaxOffShare = 0.005;  // pixels off by more than one level
// Blank pixels kept on each side of the glyph's box so antialiased edges stay inside the mask; a
// box 49 pixels wide gives a mask 49 + 2 * 2 = 53 wide.
constexpr int kMargin = 2;

// A missing file is skipped; the first test skips itself only when none of these exists.
const char* kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",          "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",      "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
};

// Deleter that lets a unique_ptr release the FreeType library, including when an ASSERT returns
// early.
struct TLibraryDone {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
// Deleter for faces; each face's unique_ptr is declared after the library's, so the face is
// destroyed first.
struct TFaceDone {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// Font units to pixels through the rasterizer's 1000-unit glyph space, as
// the rasterizer computes it, so that both outlines round alike: glyph units
// per font unit g, pixels per glyph unit k, y turned down, origin (ox, oy).
struct TPlacement {
  // With units_per_EM 2048 and 20 px/em, G = 1000 / 2048 and K = 0.02, so one font unit is about
  // 0.0098 pixel; a point 2048 units up lands 20 pixels above Oy.
  double G, K, Ox, Oy;
  double X(double x) const { return (x * G) * K + Ox; }
  double Y(double y) const { return (y * G) * -K + Oy; }
};

// Curves flattened finely: two flattenings of the same curve at cairo's
// default tolerance (0.1 pixel) may differ by a tenth of a pixel.
constexpr double kFlatness = 0.005;

// FreeType's outline (points, on-curve tags, contour ends, composites
// resolved) as a cairo path. Implied on-curve points are exact midpoints:
// FreeType's own decomposition halves font units in integers.
class TOutlineWalk {
 public:
  // Only adds path segments to the context; the caller picks the fill rule and fills.
  TOutlineWalk(cairo_t* context, const TPlacement& place) : c_(context), place_(place) {}

  // contours[k] is the index of the last point of contour k, and contours follow one another, so
  // contour ends {3, 7} mean points 0..3 and then 4..7.
  void Walk(const FT_Outline& outline) {
    int first = 0;
    for (int k = 0; k < outline.n_contours; ++k) {
      const int last = outline.contours[k];
      Contour(outline, first, last);
      first = last + 1;
    }
  }

 private:
  struct TPt {
    double X, Y;
  };

  // Two off-curve points in a row imply an on-curve point halfway between them.
  static TPt Mid(TPt a, TPt b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

  // Finds an on-curve start. If the first point is on, the walk covers first+1..last. If it is off
  // but the last is on, the walk starts at the last point and covers first..last-1. If both are
  // off, it starts at their midpoint and covers every point. The closing Point(start, true) ends
  // any pending curve at the start and clears control_, so the next contour begins with no control
  // point.
  void Contour(const FT_Outline& o, int first, int last) {
    auto at = [&](int i) { return TPt{place_.X(o.points[i].x), place_.Y(o.points[i].y)}; };
    // Bit 0 of a point's tag marks an on-curve point.
    auto on = [&](int i) { return (o.tags[i] & 1) != 0; };
    int from = first + 1, to = last;
    TPt start = at(first);
    if (!on(first)) {
      from = first;
      if (on(last)) {
        start = at(last);
        to = last - 1;
      } else {
        start = Mid(at(first), at(last));
      }
    }
    cairo_move_to(c_, start.X, start.Y);
    // Quad converts each curve starting from current_, so it has to track the pen.
    current_ = start;
    for (int i = from; i <= to; ++i) Point(at(i), on(i));
    Point(start, true);
    cairo_close_path(c_);
  }

  // An on-curve point ends a line, or a quadratic when a control is pending. An off-curve point
  // that follows another first draws a curve to their midpoint, then becomes the pending control.
  void Point(TPt p, bool onCurve) {
    if (onCurve) {
      if (control_) Quad(*control_, p);
      else cairo_line_to(c_, p.X, p.Y);
      control_.reset();
      current_ = p;
      return;
    }
    if (control_) {
      const TPt end = Mid(*control_, p);
      Quad(*control_, end);
      current_ = end;
    }
    control_ = p;
  }

  // Cairo has only cubics. A quadratic from P0 through C to E is the cubic with controls P0 +
  // 2/3(C − P0) and C + 1/3(E − C); for P0 = (0,0), C = (3,3), E = (6,0) these are (2,2) and
  // (4,2).
  void Quad(TPt c, TPt e) {
    cairo_curve_to(c_, current_.X + 2.0 / 3.0 * (c.X - current_.X), current_.Y + 2.0 / 3.0 * (c.Y - current_.Y),
                   c.X + 1.0 / 3.0 * (e.X - c.X), c.Y + 1.0 / 3.0 * (e.Y - c.Y), e.X, e.Y);
  }

  cairo_t* c_;
  TPlacement place_;
  TPt current_{};
  // The pending off-curve point, if any.
  std::optional<TPt> control_;
};

TCairoSurface NewMask(int w, int h) { return TCairoSurface(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h)); }

// Both surfaces are flushed before their bytes are read. The size and stride come from a alone, so
// both masks must have one size, as NewMask(w, h) makes them. Alphas 200 and 202 count as off; 200
// and 201 do not.
int CountOff(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  const int stride = cairo_image_surface_get_stride(a);
  const unsigned char *pa = cairo_image_surface_get_data(a), *pb = cairo_image_surface_get_data(b);
  int off = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) off += std::abs(pa[y * stride + x] - pb[y * stride + x]) > 1;
  return off;
}

struct TFontReport {
  int glyphs = 0, failed = 0;
  double worst = 0;
};

// One glyph at one size; answers the share of pixels off.
double CompareGlyph(TPDFTrueTypeRasterizer2& rasterizer, FT_Face face, FT_UInt gid, double ppem) {
  // Loads the outline in font units, unhinted and without embedded bitmaps. A load that fails
  // answers 1, every pixel off, which fails the glyph.
  if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 1;
  FT_BBox box;
  // The control box covers every point, off-curve ones included, so the filled outline fits inside
  // it.
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  // Pixels per font unit: at units_per_EM 2048 and 100 px/em, s ≈ 0.0488, so a box 1000 units wide
  // gives ceil(48.83) + 4 = 53 columns.
  const double s = ppem / face->units_per_EM;
  const int w = static_cast<int>(std::ceil((box.xMax - box.xMin) * s)) + 2 * kMargin;
  const int h = static_cast<int>(std::ceil((box.yMax - box.yMin) * s)) + 2 * kMargin;
  const double k = ppem / 1000;
  // Ox moves box.xMin to column kMargin. Oy puts box.yMax on row kMargin, because y grows
  // downward.
  const TPlacement place{1000.0 / face->units_per_EM, k, kMargin - box.xMin * s, kMargin + box.yMax * s};
  const TCairoSurface ours = NewMask(w, h), theirs = NewMask(w, h);
  {
    // Each drawing has its own block, so its context goes out of scope before the masks are
    // compared.
    const TCairoContext context(cairo_create(ours.get()));
    cairo_set_tolerance(context.get(), kFlatness);
    TPDFPicasso canvas;
    canvas.UseCairo(context.get(), L"libcairo.so.2", false);
    canvas.SetFillColor(0);
    canvas.BeginPath();
    // The same k and origin as place, with y flipped. The glyph is named by "GID:" and its index,
    // so no character map is involved.
    rasterizer.DrawGlyph(canvas, {k, 0, 0, -k, place.Ox, place.Oy}, 0, 0, "GID:" + std::to_string(gid));
    canvas.Fill();
  }
  {
    const TCairoContext context(cairo_create(theirs.get()));
    cairo_set_tolerance(context.get(), kFlatness);
    TOutlineWalk(context.get(), place).Walk(face->glyph->outline);
    // Nonzero winding, so overlapping contours, as in composites, fill as their union.
    cairo_set_fill_rule(context.get(), CAIRO_FILL_RULE_WINDING);
    cairo_fill(context.get());
  }
  // For example, 15 pixels off in 53 × 53 = 2809 give about 0.53%, over kMaxOffShare.
  return double(CountOff(ours.get(), theirs.get())) / (w * h);
}

TEST(PdxTrueTypeRasterizer, EveryGlyphMatchesFreeTypesOutline) {
  FT_Library raw = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&raw), 0);
  const std::unique_ptr<std::remove_pointer_t<FT_Library>, TLibraryDone> library(raw);
  int fontsSeen = 0;
  for (const char* path : kFonts) {
    if (!std::filesystem::exists(path)) continue;
    ++fontsSeen;
    FT_Face rawFace = nullptr;
    ASSERT_EQ(FT_New_Face(library.get(), path, 0, &rawFace), 0) << path;
    const std::unique_ptr<std::remove_pointer_t<FT_Face>, TFaceDone> face(rawFace);
    TPDFTrueTypeRasterizer2 rasterizer;
    rasterizer.Parser().LoadFromString(orvtest::ReadFile(path));
    // The counts must agree so that one gid loop covers the same glyphs in both.
    ASSERT_EQ(rasterizer.Parser().GetGlyphCount(), face->num_glyphs) << path;
    TFontReport report;
    for (FT_UInt gid = 0; gid < static_cast<FT_UInt>(face->num_glyphs); ++gid) {
      // Each size is checked on its own, so a glyph can add two to failed but only one to glyphs.
      for (const double ppem : {100.0, 20.0}) {
        const double share = CompareGlyph(rasterizer, face.get(), gid, ppem);
        report.worst = std::max(report.worst, share);
        if (share > kMaxOffShare) {
          ++report.failed;
          ADD_FAILURE() << path << " glyph " << gid << " at " << ppem << " px/em: " << share * 100 << "% off";
        }
      }
      ++report.glyphs;
    }
    std::printf("%s: %d glyphs, worst %.4f%% of pixels off\n", path, report.glyphs, report.worst * 100);
  }
  // Checked after the loop, so a lone installed font is still tested; with none installed the test
  // is skipped instead of passing with nothing checked.
  if (fontsSeen == 0) GTEST_SKIP() << "no DejaVu or Liberation fonts";
}

TEST(PdxTrueTypeRasterizer, AdvancesLookupsAndNamesMatchFreeType) {
  FT_Library raw = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&raw), 0);
  const std::unique_ptr<std::remove_pointer_t<FT_Library>, TLibraryDone> library(raw);
  for (const char* path : kFonts) {
    if (!std::filesystem::exists(path)) continue;
    FT_Face rawFace = nullptr;
    ASSERT_EQ(FT_New_Face(library.get(), path, 0, &rawFace), 0) << path;
    const std::unique_ptr<std::remove_pointer_t<FT_Face>, TFaceDone> face(rawFace);
    TPDFTrueTypeRasterizer2 rasterizer;
    // The reference is taken before loading, but it names the same parser, so it sees the loaded
    // font.
    const TPDFTrueTypeParser& parser = rasterizer.Parser();
    rasterizer.Parser().LoadFromString(orvtest::ReadFile(path));
    int mismatches = 0;
    for (FT_UInt gid = 0; gid < static_cast<FT_UInt>(face->num_glyphs); ++gid) {
      // Unscaled loading leaves advance.x in font units.
      FT_Load_Glyph(face.get(), gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
      // Scaled to 1000 units per em in integers, so 1255 units at 2048 per em gives 612, not
      // 612.8.
      const int32_t advance = static_cast<int32_t>(face->glyph->advance.x * 1000 / face->units_per_EM);
      char name[256] = "";
      // Without glyph names the name stays empty, and the parser must answer empty as well.
      if (FT_HAS_GLYPH_NAMES(face.get())) FT_Get_Glyph_Name(face.get(), gid, name, sizeof name);
      if (parser.GetAdvanceWidth(gid) != advance || parser.Post().GlyphNames[gid] != name) {
        // Every mismatch is counted but only the first four are reported; the U+ loop shares the
        // counter, so it reports until the count reaches 9.
        if (++mismatches < 5)
          ADD_FAILURE() << path << " glyph " << gid << ": advance " << parser.GetAdvanceWidth(gid) << " vs "
                        << advance << ", name " << parser.Post().GlyphNames[gid] << " vs " << name;
      }
    }
    ASSERT_EQ(FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE), 0) << path;
    int codes = 0;
    FT_UInt gid = 0;
    // FreeType answers gid 0 when no character codes remain, which ends the loop.
    for (FT_ULong code = FT_Get_First_Char(face.get(), &gid); gid != 0; code = FT_Get_Next_Char(face.get(), code, &gid)) {
      // Codes come in ascending order, so the first code above 0xFFFF ends the walk; code 0x41 is
      // looked up as "U+0041".
      if (code > 0xFFFF) break;
      char name[16];
      std::snprintf(name, sizeof name, "U+%04lX", code);
      if (rasterizer.FindGlyphIndex(name) != gid && ++mismatches < 10)
        ADD_FAILURE() << path << " " << name << ": " << rasterizer.FindGlyphIndex(name) << " vs " << gid;
      ++codes;
    }
    // One expectation covers mismatches from both loops.
    EXPECT_EQ(mismatches, 0) << path;
    std::printf("%s: %ld advances and names, %d U+ lookups\n", path, face->num_glyphs, codes);
  }
}

}  // namespace
}  // namespace orv::pdx
