#include "GlyphMaskCache.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "CheckedMath.h"
#include "Limits.h"

namespace orv::pdx {

namespace {

// Positions within a pixel: at 1/16 the moved glyph edges added up to a
// mean error above the peers' own at 72 dpi; 1/32 keeps today's pixels
// within a fraction of a level on average.
constexpr int kSubpixelSteps = 32;
// Farther off (in pixels) no surface reaches, and the steps of the
// position still fit a 64-bit integer.
constexpr double kFarPosition = 1 << 30;
// Room around the outline's box, so antialiased edges are never cut.
constexpr int kMaskMargin = 1;

// The outline as the GDI+ path would take it: its commands, quadratic
// segments as cubics, a segment after a closed figure starting a figure
// where the last one ended, and the box of every point (curves lie inside
// their control points' box).
class TOutlineRecorder final : public TPDFGenericCanvas {
 public:
  void BeginPath() override {}
  void MoveTo(double x, double y) override {
    newFigure_ = false;
    shape_.MoveTo(x, y);
    Take(x, y);
  }
  void LineTo(double x, double y) override {
    StartFigure();
    shape_.LineTo(x, y);
    Take(x, y);
  }
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override {
    StartFigure();
    shape_.CurveTo(x1, y1, x2, y2, x3, y3);
    Take(x1, y1);
    Take(x2, y2);
    Take(x3, y3);
  }
  void QuadCurveTo(double x1, double y1, double x2, double y2) override {
    const auto c = CubicControls(x_, y_, x1, y1, x2, y2);
    CurveTo(c[0], c[1], c[2], c[3], x2, y2);
  }
  void ClosePath() override {
    shape_.ClosePath();
    newFigure_ = true;
  }
  void Stroke() override {}
  void Fill() override {}
  void FillAndStroke() override {}
  void DrawImage(const TGraphic&, double, double, double, double, double, double) override {}

  const TPDFGenericShape& Shape() const { return shape_; }
  bool Finite() const { return finite_; }
  bool Empty() const { return !(minX_ <= maxX_); }
  std::array<double, 4> Box() const { return {minX_, minY_, maxX_, maxY_}; }

 private:
  void StartFigure() {
    if (newFigure_) MoveTo(x_, y_);
  }
  void Take(double x, double y) {
    x_ = x;
    y_ = y;
    if (!std::isfinite(x) || !std::isfinite(y)) {
      finite_ = false;
      return;
    }
    minX_ = std::min(minX_, x);
    minY_ = std::min(minY_, y);
    maxX_ = std::max(maxX_, x);
    maxY_ = std::max(maxY_, y);
  }

  TPDFGenericShape shape_;
  double x_ = 0, y_ = 0;
  bool newFigure_ = false;
  bool finite_ = true;
  double minX_ = std::numeric_limits<double>::infinity(), minY_ = minX_;
  double maxX_ = -minX_, maxY_ = -minX_;
};

// Whole pixels and steps within the pixel of a position.
std::pair<int64_t, int> SplitPosition(double v) {
  const auto steps = static_cast<int64_t>(std::llround(v * kSubpixelSteps));
  const int64_t whole = steps >= 0 ? steps / kSubpixelSteps : -((-steps + kSubpixelSteps - 1) / kSubpixelSteps);
  return {whole, static_cast<int>(steps - whole * kSubpixelSteps)};
}

// Pixels from Left to Right and Top to Bottom, the ends excluded.
struct TBox {
  int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

TBox Union(const TBox& a, const TBox& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

TBox Intersection(const TBox& a, const TBox& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

// A box no union grows from.
constexpr TBox kNoBox{std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min(),
                      std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()};

bool Empty(const TBox& box) { return box.Left >= box.Right || box.Top >= box.Bottom; }

TBox BoxOf(cairo_surface_t* mask, int64_t x, int64_t y) {
  return {x, y, x + cairo_image_surface_get_width(mask), y + cairo_image_surface_get_height(mask)};
}

// The mask at (x, y) added, saturating, to the coverage of the box.
void AddCoverage(cairo_surface_t* coverage, const TBox& box, cairo_surface_t* mask, int64_t x, int64_t y) {
  const TBox part = Intersection(BoxOf(mask, x, y), box);
  if (Empty(part)) return;
  uint8_t* to = cairo_image_surface_get_data(coverage);
  const uint8_t* from = cairo_image_surface_get_data(mask);
  const int64_t toStride = cairo_image_surface_get_stride(coverage);
  const int64_t fromStride = cairo_image_surface_get_stride(mask);
  const int64_t width = part.Right - part.Left;
  for (int64_t row = part.Top; row < part.Bottom; ++row) {
    uint8_t* t = to + (row - box.Top) * toStride + (part.Left - box.Left);
    const uint8_t* f = from + (row - y) * fromStride + (part.Left - x);
    for (int64_t i = 0; i < width; ++i) t[i] = static_cast<uint8_t>(std::min(255, t[i] + f[i]));
  }
}

size_t Mix(size_t seed, size_t value) { return seed ^ (value + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2)); }

}  // namespace

bool TGlyphMaskCache::TKey::operator==(const TKey& other) const {
  return Shape.Program == other.Shape.Program && Shape.Glyph == other.Shape.Glyph && Linear == other.Linear &&
         Subpixel == other.Subpixel && Antialias == other.Antialias && Rule == other.Rule;
}

size_t TGlyphMaskCache::THash::operator()(const TKey& key) const {
  size_t seed = std::hash<std::string>()(key.Shape.Glyph);
  seed = Mix(seed, static_cast<size_t>(key.Shape.Program));
  for (const double v : key.Linear) seed = Mix(seed, std::bit_cast<uint64_t>(v));
  seed = Mix(seed, static_cast<size_t>(key.Subpixel[0] * kSubpixelSteps + key.Subpixel[1]));
  return Mix(seed, static_cast<size_t>(key.Antialias) << 1 | static_cast<size_t>(key.Rule));
}

bool TGlyphMaskCache::Add(cairo_t* context, const TGlyphShape& shape, const TPdxMatrix& placement,
                          const TGlyphOutline& outline) {
  if (cairo_surface_get_type(cairo_get_target(context)) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const double x = placement[4], y = placement[5];
  if (!(std::fabs(x) < kFarPosition) || !(std::fabs(y) < kFarPosition)) return false;
  const auto [wholeX, subX] = SplitPosition(x);
  const auto [wholeY, subY] = SplitPosition(y);
  TKey key{shape, {placement[0], placement[1], placement[2], placement[3]}, {subX, subY},
           cairo_get_antialias(context), cairo_get_fill_rule(context)};
  const TMask* mask = nullptr;
  if (const auto found = masks_.find(key); found != masks_.end()) mask = &found->second;
  else mask = Make(key, outline);
  if (mask == nullptr) return false;
  if (mask->Surface) {
    run_.push_back({TCairoSurface(cairo_surface_reference(mask->Surface.get())), wholeX + mask->Left,
                    wholeY + mask->Top});
  }
  return true;
}

// The run's coverages are added up, saturating, on a mask of the box they
// share on the target.
void TGlyphMaskCache::Paint(cairo_t* context) {
  if (run_.empty()) return;
  cairo_surface_t* target = cairo_get_target(context);
  TBox box{kNoBox.Right, kNoBox.Bottom, kNoBox.Left, kNoBox.Top};
  for (const TPlaced& placed : run_) box = Union(box, BoxOf(placed.Surface.get(), placed.X, placed.Y));
  box = Intersection(box, {0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)});
  if (!Empty(box)) {
    const TCairoSurface coverage(cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(box.Right - box.Left),
                                                            static_cast<int>(box.Bottom - box.Top)));
    if (cairo_surface_status(coverage.get()) == CAIRO_STATUS_SUCCESS) {
      for (const TPlaced& placed : run_) AddCoverage(coverage.get(), box, placed.Surface.get(), placed.X, placed.Y);
      cairo_surface_mark_dirty(coverage.get());
      cairo_mask_surface(context, coverage.get(), static_cast<double>(box.Left), static_cast<double>(box.Top));
    }
  }
  run_.clear();
}

// Rasterized with the glyph's origin at its steps within the pixel; the
// mask's own origin sits at (Left, Top) from the glyph's whole pixel.
const TGlyphMaskCache::TMask* TGlyphMaskCache::Make(const TKey& key, const TGlyphOutline& outline) {
  TOutlineRecorder recorder;
  const auto& m = key.Linear;
  outline(recorder, {m[0], m[1], m[2], m[3], static_cast<double>(key.Subpixel[0]) / kSubpixelSteps,
                     static_cast<double>(key.Subpixel[1]) / kSubpixelSteps});
  if (!recorder.Finite()) return nullptr;
  if (recorder.Empty()) return Keep(key, {}, 0);
  const auto box = recorder.Box();
  if (std::any_of(box.begin(), box.end(), [](double v) { return !(std::fabs(v) < kFarPosition); })) return nullptr;
  const int left = static_cast<int>(std::floor(box[0])) - kMaskMargin;
  const int top = static_cast<int>(std::floor(box[1])) - kMaskMargin;
  const int64_t width = static_cast<int64_t>(std::ceil(box[2])) + kMaskMargin - left;
  const int64_t height = static_cast<int64_t>(std::ceil(box[3])) + kMaskMargin - top;
  const auto pixels = CheckedMul(width, height);
  if (!pixels || *pixels > limits::kMaxGlyphMaskPixels) return nullptr;
  TCairoSurface surface(
      cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(width), static_cast<int>(height)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  const auto rule = key.Rule == CAIRO_FILL_RULE_EVEN_ODD ? TGlyphRasterizer::TRule::EvenOdd
                                                         : TGlyphRasterizer::TRule::NonZero;
  const auto edges = key.Antialias == CAIRO_ANTIALIAS_NONE ? TGlyphRasterizer::TEdges::Hard
                                                           : TGlyphRasterizer::TEdges::AntiAliased;
  if (!rasterizer_.Fill(recorder.Shape(), -left, -top, rule, edges, surface.get())) return nullptr;
  const auto bytes = static_cast<size_t>(cairo_image_surface_get_stride(surface.get())) * static_cast<size_t>(height);
  return Keep(key, {std::move(surface), left, top}, bytes);
}

// A full cache is emptied and filled again: pages that fill it are rare.
const TGlyphMaskCache::TMask* TGlyphMaskCache::Keep(const TKey& key, TMask mask, size_t bytes) {
  if (masks_.size() >= limits::kMaxGlyphMasks || bytes_ + bytes > limits::kMaxGlyphMaskBytes) {
    masks_.clear();
    bytes_ = 0;
  }
  bytes_ += bytes;
  return &masks_.emplace(key, std::move(mask)).first->second;
}

}  // namespace orv::pdx
