// FreeType's outline filled by cairo beside a rasterizer's, for the e2e
// comparisons of every glyph rasterizer.
#include "FreeTypeOutline.h"

#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "PdxPicasso.h"

namespace orv::pdx {
namespace {

// Blank pixels around each side of the glyph's box, so antialiased edges at the box stay inside
// the mask.
constexpr int kMargin = 2;

// Font units to pixels through the rasterizer's 1000-unit glyph space, as
// the rasterizer computes it, so that both outlines round alike: glyph units
// per font unit g, pixels per glyph unit k, y turned down, origin (ox, oy).
struct TPlacement {
  double G, K, Ox, Oy;
  // With 2048 units per em at 100 px/em, G = 1000/2048 and K = 0.1, so x = 2048 maps to 1000 glyph
  // units, then to 100 px plus Ox.
  double X(double x) const { return (x * G) * K + Ox; }
  double Y(double y) const { return (y * G) * -K + Oy; }
};

// Curves flattened finely: two flattenings of the same curve at cairo's
// default tolerance (0.1 pixel) may differ by a tenth of a pixel.
constexpr double kFlatness = 0.005;

// FreeType's outline (points, on-curve tags, contour ends, composites
// resolved) as a cairo path. Implied on-curve points are exact midpoints:
// FreeType's own decomposition halves font units in integers. Cubic control
// points (PostScript outlines) come in pairs before their end point.
class TOutlineWalk {
 public:
  TOutlineWalk(cairo_t* context, const TPlacement& place) : c_(context), place_(place) {}

  // Each contours entry is the index of its contour's last point, so the next contour starts one
  // past it.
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

  static TPt Mid(TPt a, TPt b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

  void Contour(const FT_Outline& o, int first, int last) {
    auto at = [&](int i) { return TPt{place_.X(o.points[i].x), place_.Y(o.points[i].y)}; };
    auto on = [&](int i) { return (o.tags[i] & 1) != 0; };
    // An off-curve first point cannot start the path. The path starts at the last point when that
    // point is on-curve, and that point is dropped from the loop; otherwise it starts at the
    // implied midpoint of the first and last points. The first point is then walked like the
    // others.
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
    current_ = start;
    for (int i = from; i <= to; ++i) {
      if (FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_CUBIC) cubic_.push_back(at(i));
      else Point(at(i), on(i));
    }
    // Returning to the start flushes any pending quadratic control or cubic pair into a closing
    // curve.
    Point(start, true);
    cairo_close_path(c_);
  }

  // Two buffered cubic controls and an on-curve point make one cubic. Otherwise an on-curve point
  // ends a quadratic or a line. An off-curve point that follows another off-curve point first ends
  // a quadratic at their midpoint.
  void Point(TPt p, bool onCurve) {
    if (onCurve && cubic_.size() == 2) {
      cairo_curve_to(c_, cubic_[0].X, cubic_[0].Y, cubic_[1].X, cubic_[1].Y, p.X, p.Y);
      cubic_.clear();
      current_ = p;
      return;
    }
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

  // Raises the quadratic (current, c, e) to a cubic whose controls lie two thirds of the way from
  // each end toward c. From (0,0) over (3,3) to (6,0), the controls are (2,2) and (4,2).
  void Quad(TPt c, TPt e) {
    cairo_curve_to(c_, current_.X + 2.0 / 3.0 * (c.X - current_.X), current_.Y + 2.0 / 3.0 * (c.Y - current_.Y),
                   c.X + 1.0 / 3.0 * (e.X - c.X), c.Y + 1.0 / 3.0 * (e.Y - c.Y), e.X, e.Y);
  }

  cairo_t* c_;
  TPlacement place_;
  TPt current_{};
  std::optional<TPt> control_;
  std::vector<TPt> cubic_;
};

TCairoSurface NewMask(int w, int h) { return TCairoSurface(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h)); }

// Both masks come from NewMask with the same size, so they share width and stride. Flushing first
// makes cairo's drawing visible in the data. Differences of a single level are not counted.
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

}  // namespace

double CompareGlyphWithFreeType(TPDFFontRasterizer& rasterizer, FT_Face face, FT_UInt gid,
                                const std::string& glyphName, double ppem) {
  // Loads unscaled, unhinted points in font units; a glyph that fails to load counts as every
  // pixel off.
  if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 1;
  FT_BBox box;
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  const double s = ppem / face->units_per_EM;
  const int w = static_cast<int>(std::ceil((box.xMax - box.xMin) * s)) + 2 * kMargin;
  const int h = static_cast<int>(std::ceil((box.yMax - box.yMin) * s)) + 2 * kMargin;
  const double k = ppem / 1000;
  // Ox moves xMin to the left margin and Oy puts yMax at the top margin, since y runs down.
  const TPlacement place{1000.0 / face->units_per_EM, k, kMargin - box.xMin * s, kMargin + box.yMax * s};
  const TCairoSurface ours = NewMask(w, h), theirs = NewMask(w, h);
  {
    const TCairoContext context(cairo_create(ours.get()));
    cairo_set_tolerance(context.get(), kFlatness);
    TPDFPicasso canvas;
    canvas.UseCairo(context.get(), L"libcairo.so.2", false);
    canvas.SetFillColor(0);
    canvas.BeginPath();
    // Uses the same pixels per glyph unit k, the same y flip and the same origin as the placement
    // used for FreeType's outline.
    rasterizer.DrawGlyph(canvas, {k, 0, 0, -k, place.Ox, place.Oy}, 0, 0, glyphName);
    canvas.Fill();
  }
  {
    const TCairoContext context(cairo_create(theirs.get()));
    cairo_set_tolerance(context.get(), kFlatness);
    TOutlineWalk(context.get(), place).Walk(face->glyph->outline);
    cairo_set_fill_rule(context.get(), CAIRO_FILL_RULE_WINDING);
    cairo_fill(context.get());
  }
  // The share of differing pixels over the whole mask, margins included.
  return double(CountOff(ours.get(), theirs.get())) / (w * h);
}

int CompareEveryNamedGlyph(TPDFFontRasterizer& rasterizer, FT_Face face, const std::string& label) {
  double worst = 0;
  for (FT_Long gid = 0; gid < face->num_glyphs; ++gid) {
    char name[256] = "";
    FT_Get_Glyph_Name(face, static_cast<FT_UInt>(gid), name, sizeof name);
    for (const double ppem : {100.0, 20.0}) {
      const double share = CompareGlyphWithFreeType(rasterizer, face, static_cast<FT_UInt>(gid), name, ppem);
      worst = std::max(worst, share);
      EXPECT_LE(share, kMaxOffShare) << label << " glyph " << name << " at " << ppem << " px/em";
    }
  }
  std::printf("%s: %ld glyphs, worst %.4f%% of pixels off\n", label.c_str(), face->num_glyphs, worst * 100);
  return static_cast<int>(face->num_glyphs);
}

TFTLibrary NewFreeTypeLibrary() {
  FT_Library raw = nullptr;
  // A null library when FreeType fails to initialise.
  return TFTLibrary(FT_Init_FreeType(&raw) == 0 ? raw : nullptr);
}

std::vector<std::filesystem::path> FontFilesIn(const std::filesystem::path& folder, std::string_view extension) {
  std::vector<std::filesystem::path> fonts;
  if (!std::filesystem::exists(folder)) return fonts;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == extension) fonts.push_back(entry.path());
  // Sorted so the fonts come in a stable order, which directory_iterator does not give.
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

}  // namespace orv::pdx
