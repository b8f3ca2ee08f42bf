// Patterns and shadings are not drawn as such: each paints in the one colour
// that stands for it, where it paints.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "Bitmap.h"
#include "Limits.h"
#include "PdxFunctions.h"
#include "PdxRenderer.h"

namespace orv::pdx {

namespace {

constexpr int32_t kTilingPattern = 1;
constexpr int32_t kShadingPattern = 2;
constexpr int32_t kUncolouredTiling = 2;  // /PaintType
// A sample's weight is this plus its ink (one minus its luminance): a
// gradient through white stands for its darker colours more than for the
// paper, and text painted in it stays visible.
constexpr double kPaperWeight = 1;

std::string OperandText(double value) {
  std::array<char, 32> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return error == std::errc() ? std::string(buffer.data(), end) : "0";
}

std::array<double, 3> Channels(TPDFPackedColor color) {
  return {(color & 0xFF) / 255.0, (color >> 8 & 0xFF) / 255.0, (color >> 16 & 0xFF) / 255.0};
}

std::optional<TPdxMatrix> Inverted(const TPdxMatrix& m) {
  const double det = m[0] * m[3] - m[1] * m[2];
  if (!(std::fabs(det) > 0) || !std::isfinite(det)) return std::nullopt;
  return TPdxMatrix{m[3] / det,  -m[1] / det, -m[2] / det, m[0] / det, (m[2] * m[5] - m[3] * m[4]) / det,
                    (m[1] * m[4] - m[0] * m[5]) / det};
}

TPdxMatrix PatternMatrix(TPDFDictionary& pattern) {
  auto* array = PdxCast<TPDFArray>(pattern.GetValue("Matrix", true));
  const auto numbers = array ? array->ResolvedNumbers() : std::nullopt;
  if (!numbers || numbers->size() != 6) return kIdentityMatrix;
  const auto& n = *numbers;
  return {n[0], n[1], n[2], n[3], n[4], n[5]};
}

// The functions of a shading: one, or one for each colour component.
std::vector<std::unique_ptr<TPDFFunction>> ShadingFunctions(TPDFObject* function,
                                                            const std::function<TPDFObject*(TPDFObject*)>& resolve) {
  std::vector<std::unique_ptr<TPDFFunction>> functions;
  auto* list = PdxCast<TPDFArray>(function);
  for (int32_t i = 0; function && i < (list ? std::min(list->GetCount(), limits::kMaxColorComponents) : 1); ++i) {
    auto made = TPDFFunction::CreateFromObject(list ? resolve(list->GetItem(i)) : function);
    if (!made) return {};
    functions.push_back(std::move(made));
  }
  return functions;
}

// The numbers k of the cells from cellLow + k step to cellHigh + k step
// that meet low to high, along one side; the last few where a box larger
// than its step makes many meet.
std::vector<double> CellsMeeting(double low, double high, double cellLow, double cellHigh, double step) {
  const double last = std::ceil((high - cellLow) / step) - 1;
  const double first = std::max(std::floor((low - cellHigh) / step) + 1, last - limits::kMaxTilingCellCopies + 1);
  std::vector<double> cells;
  if (!std::isfinite(first) || !std::isfinite(last)) return cells;
  for (int n = 0; n < limits::kMaxTilingCellCopies && first + n <= last; ++n) cells.push_back(first + n);
  return cells;
}

}  // namespace

// A shading pattern paints in its shading's colour where the shading
// paints, in the opacity of its graphics state; a tiling pattern in the
// mean colour of its cell (an uncoloured one in its operands' colour) as
// much as the cell covers; a pattern that cannot be read paints no area,
// and black text and strokes, which stay readable.
void TPDFRenderer::SetPatternColor(const std::string& space, TPDFPackedColor& color, std::string& text, double* cmyk,
                                   TPDFColorPaint& paint) {
  TPDFObject* entry = NamedResource("Pattern", PopString());
  TPDFObject* object = ResolveObject(entry);
  TPDFDictionary* pattern = DictionaryOf(object);
  const int32_t type = pattern ? pattern->GetInteger("PatternType", 0) : 0;
  auto* stream = PdxCast<TPDFStream>(object);
  auto* reference = PdxCast<TPDFIndRef>(entry);
  const bool set = type == kTilingPattern && stream
                       ? SetTilingPattern(*stream, reference, space.substr(7), color, text, cmyk, paint)
                       : type == kShadingPattern && SetShadingPattern(*pattern, color, text, paint);
  // A device that writes colours has no opacity: it is given the colour
  // the paper shows through the pattern.
  if (set && paint.Opacity < 1) {
    const auto rgb = Channels(color);
    const auto over = [&](double channel) { return 1 - paint.Opacity * (1 - channel); };
    text = device_->DeviceColorText(std::array{over(rgb[0]), over(rgb[1]), over(rgb[2])});
  }
  if (set) return;
  color = PackRGB(0, 0, 0);
  text = device_->DeviceColorText(std::array{0.0});
  paint = {};
  paint.SparesAreas = true;
}

bool TPDFRenderer::SetTilingPattern(TPDFStream& pattern, TPDFIndRef* reference, const std::string& base,
                                    TPDFPackedColor& color, std::string& text, double* cmyk, TPDFColorPaint& paint) {
  if (!pattern.Dictionary) return false;
  const bool uncoloured = pattern.Dictionary->GetInteger("PaintType", 0) == kUncolouredTiling;
  const bool hasBase = !base.empty() && base.rfind("Pattern", 0) != 0;
  if (uncoloured && !hasBase) return false;
  const std::optional<TCellInk> ink = CellInkOf(pattern, reference);
  if (uncoloured) SetColor(base, color, text, cmyk, paint);
  else if (ink) SetRgbColor(ink->Rgb, color, text);
  else return false;
  if (!ink) return true;
  paint.Opacity = ink->Coverage;
  paint.Bounds = ink->Tiles;
  paint.BoundsMatrix = ink->TilesMatrix;
  return true;
}

bool TPDFRenderer::SetShadingPattern(TPDFDictionary& pattern, TPDFPackedColor& color, std::string& text,
                                     TPDFColorPaint& paint) {
  const TShadingPaint* shading = ShadingPaintOf(ResolvedEntry(&pattern, "Shading"));
  if (!shading || !shading->Rgb) return false;
  SetRgbColor(*shading->Rgb, color, text);
  auto* state = PdxCast<TPDFDictionary>(ResolvedEntry(&pattern, "ExtGState"));
  auto* opacity = PdxCast<TPDFNumeric>(ResolvedEntry(state, &paint == &run_->State.FillPaint ? "ca" : "CA"));
  if (opacity) paint.Opacity = std::clamp(opacity->GetValue(), 0.0, 1.0);
  paint.IsShading = true;
  MatrixMultiply(paint.BoundsMatrix, PatternMatrix(pattern), run_->PatternSpace);
  auto bounds = shading->Area.Bounds(PageCornersIn(paint.BoundsMatrix));
  if (!bounds.empty()) paint.Bounds = std::make_shared<const std::vector<TPDFGenericShape>>(std::move(bounds));
  return true;
}

void TPDFRenderer::SetRgbColor(const std::array<double, 3>& rgb, TPDFPackedColor& color, std::string& text) {
  color = colorManager_.RGBToColor(rgb[0], rgb[1], rgb[2]);
  text = device_->DeviceColorText(rgb);
}

const TPDFRenderer::TShadingPaint* TPDFRenderer::ShadingPaintOf(TPDFObject* shading) {
  if (!DictionaryOf(shading)) return nullptr;
  // A pattern is set again and again: its shading is read once a page.
  auto kept = shadings_.find(shading);
  if (kept == shadings_.end()) {
    TPdxShadingArea area(shading, [this](TPDFObject* object) { return ResolveObject(object); });
    auto rgb = MeanShadingColor(shading, area);
    kept = shadings_.emplace(shading, TShadingPaint{std::move(area), rgb}).first;
  }
  return &kept->second;
}

// Each sample goes through the shading's function and space as the
// operands of a colour would through sc.
std::optional<std::array<double, 3>> TPDFRenderer::MeanShadingColor(TPDFObject* shading,
                                                                     const TPdxShadingArea& area) {
  TPDFDictionary& entries = *DictionaryOf(shading);
  const std::string space = ColorSpaceOf(ResolvedEntry(&entries, "ColorSpace"), "");
  if (space.rfind("Pattern", 0) == 0 || area.Samples().empty()) return std::nullopt;
  TPDFObject* function = ResolvedEntry(&entries, "Function");
  const auto functions = ShadingFunctions(function, [this](TPDFObject* object) { return ResolveObject(object); });
  if (function && functions.empty()) return std::nullopt;
  const bool disabled = run_->ColorDisabled;
  run_->ColorDisabled = false;
  std::array<double, 3> sum{};
  double weights = 0;
  try {
    for (const TPdxDoubleArray& sample : area.Samples()) {
      TPdxDoubleArray values = functions.empty() ? sample : TPdxDoubleArray{};
      for (const auto& f : functions) {
        TPdxDoubleArray in = sample, out;
        f->Evaluate(in, out);
        values.insert(values.end(), out.begin(), out.end());
      }
      for (const double value : values) PushOperand(OperandText(value));
      TPDFPackedColor packed = 0;
      std::string text;
      TPDFColorPaint paint;
      SetColor(space, packed, text, nullptr, paint);
      const auto rgb = Channels(packed);
      const double weight = kPaperWeight + 1 - (0.3 * rgb[0] + 0.59 * rgb[1] + 0.11 * rgb[2]);
      for (size_t i = 0; i < 3; ++i) sum[i] += weight * rgb[i];
      weights += weight;
    }
  } catch (const EDecodeError&) {
    weights = 0;  // a function that fails to run gives no colour
  }
  run_->ColorDisabled = disabled;
  if (!(weights > 0)) return std::nullopt;
  return std::array{sum[0] / weights, sum[1] / weights, sum[2] / weights};
}

std::optional<TPDFRenderer::TCellInk> TPDFRenderer::CellInkOf(TPDFStream& pattern, TPDFIndRef* reference) {
  auto kept = cells_.find(&pattern);
  if (kept != cells_.end()) return kept->second;
  // A cell that paints itself is measured as nothing.
  if (!EnterNested(&pattern)) return std::nullopt;
  struct TLeave {
    TPDFRenderer& r;
    const TPDFObject* pattern;
    ~TLeave() { r.LeaveNested(pattern); }
  } leave{*this, &pattern};
  return cells_[&pattern] = MeasureCell(pattern, reference);
}

// The tiles that meet the window drawn once on white and once on black:
// where they differ the tiles let the paper through. The picture is at the
// device's scale along each side of the cell, so that pens keep the width
// the page gives them.
std::optional<TPDFRenderer::TCellInk> TPDFRenderer::MeasureCell(TPDFStream& pattern, TPDFIndRef* reference) {
  TPdxBox box;
  if (!ReadBox(ResolvedEntry(pattern.Dictionary, "BBox"), false, box)) return std::nullopt;
  const auto step = [&](std::string_view key) {
    auto* number = PdxCast<TPDFNumeric>(ResolvedEntry(pattern.Dictionary, key));
    return number ? std::fabs(number->GetValue()) : 0.0;
  };
  const double xStep = step("XStep"), yStep = step("YStep");
  if (!(box.Urx > box.Llx && box.Ury > box.Lly && xStep > 0 && yStep > 0)) return std::nullopt;
  TPdxMatrix toDevice;
  MatrixMultiply(toDevice, PatternMatrix(*pattern.Dictionary), run_->PatternSpace);
  TTilingView view = TilingWindow(box, xStep, yStep, toDevice);
  const TPdxBox& window = view.Window;
  const double width = window.Urx - window.Llx, height = window.Ury - window.Lly;
  const auto side = [](double length, double scale) {
    const double pixels = std::round(length * scale);
    return pixels >= 1 ? static_cast<int>(std::min<double>(pixels, limits::kMaxTilingPictureSide)) : 1;
  };
  const int w = side(width, std::hypot(toDevice[0], toDevice[1])), h = side(height, std::hypot(toDevice[2], toDevice[3]));
  if (!std::isfinite(width * height) || !(width > 0 && height > 0)) return std::nullopt;
  TBitmap onWhite(w, h), onBlack(w, h);
  onBlack.FillRect(0, 0, w, h, 0);
  const double sx = w / width, sy = h / height;
  for (const double i : CellsMeeting(window.Llx, window.Urx, box.Llx, box.Urx, xStep)) {
    for (const double j : CellsMeeting(window.Lly, window.Ury, box.Lly, box.Ury, yStep)) {
      const TPdxMatrix toPicture{sx, 0, 0, -sy, (i * xStep - window.Llx) * sx, (window.Ury - j * yStep) * sy};
      DrawCell(pattern, reference, box, toPicture, onWhite);
      DrawCell(pattern, reference, box, toPicture, onBlack);
    }
  }
  double alpha = 0;
  std::array<double, 3> premultiplied{};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const auto white = Channels(onWhite.Pixel(x, y)), black = Channels(onBlack.Pixel(x, y));
      for (size_t i = 0; i < 3; ++i) premultiplied[i] += black[i];
      alpha += 1 - ((white[0] - black[0]) + (white[1] - black[1]) + (white[2] - black[2])) / 3;
    }
  }
  TCellInk ink{{1, 1, 1}, std::clamp(alpha / (double{1} * w * h), 0.0, 1.0), nullptr, toDevice};
  if (view.Tiles)
    ink.Tiles = std::make_shared<const std::vector<TPDFGenericShape>>(1, std::move(*view.Tiles));
  if (alpha > 0)
    for (size_t i = 0; i < 3; ++i) ink.Rgb[i] = std::clamp(premultiplied[i] / alpha, 0.0, 1.0);
  return ink;
}

TPDFRenderer::TTilingView TPDFRenderer::TilingWindow(const TPdxBox& box, double xStep, double yStep,
                                                     const TPdxMatrix& toDevice) const {
  const std::vector<TPointD> corners = PageCornersIn(toDevice);
  TTilingView view{{box.Llx, box.Lly, box.Llx + xStep, box.Lly + yStep}, std::nullopt};
  if (corners.empty()) return view;
  TPdxBox page{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const TPointD& c : corners) {
    page.Llx = std::min(page.Llx, c.X), page.Urx = std::max(page.Urx, c.X);
    page.Lly = std::min(page.Lly, c.Y), page.Ury = std::max(page.Ury, c.Y);
  }
  // Along a side where the step is longer than the page, the window is the
  // cell that holds the page's middle (or the nearest before it), and the
  // page shows at most two cells; along the others, every place has tiles.
  struct TSpan {
    bool Long = false;
    std::vector<std::pair<double, double>> Cells;
  };
  const auto shown = [](double& low, double& high, double pageLow, double pageHigh, double cellLow, double cellHigh,
                        double step) {
    TSpan span;
    if (!(step > pageHigh - pageLow)) return span;
    span.Long = true;
    const double offset = std::floor(((pageLow + pageHigh) / 2 - cellLow) / step) * step;
    low = std::max(pageLow, cellLow + offset), high = std::min(pageHigh, cellHigh + offset);
    if (!(high > low)) low = pageLow, high = pageHigh;
    for (const double k : CellsMeeting(pageLow, pageHigh, cellLow, cellHigh, step))
      span.Cells.emplace_back(cellLow + k * step, cellHigh + k * step);
    return span;
  };
  TSpan across = shown(view.Window.Llx, view.Window.Urx, page.Llx, page.Urx, box.Llx, box.Urx, xStep);
  TSpan down = shown(view.Window.Lly, view.Window.Ury, page.Lly, page.Ury, box.Lly, box.Ury, yStep);
  if (!across.Long && !down.Long) return view;
  if (!across.Long) across.Cells = {{page.Llx, page.Urx}};
  if (!down.Long) down.Cells = {{page.Lly, page.Ury}};
  view.Tiles.emplace();
  for (const auto& [left, right] : across.Cells)
    for (const auto& [bottom, top] : down.Cells)
      AddPolygon(*view.Tiles,
                 std::array{TPointD{left, bottom}, TPointD{right, bottom}, TPointD{right, top}, TPointD{left, top}});
  return view;
}

// The cell's content on a canvas of its own over the picture. What goes
// wrong inside it stays inside: the page's error is kept.
void TPDFRenderer::DrawCell(TPDFStream& pattern, TPDFIndRef* reference, const TPdxBox& box,
                            const TPdxMatrix& toPicture, TBitmap& cell) {
  const std::string keptError = ErrorText;
  TPDFGenericCanvas* keptDevice = device_;
  const TPdxMatrix keptMatrix = matrix_, keptBase = baseMatrix_;
  const TPdxBox keptBox = pageBox_;
  {
    TPDFPicasso canvas;
    TGDIPlusSettings settings = GDIPlusSettings;
    settings.HighQuality = 1;  // coverage wants anti-aliased edges
    canvas.UseGDIPlus(&cell, settings);
    device_ = &canvas;
    matrix_ = baseMatrix_ = toPicture;
    pageBox_ = box;
    struct TPutBack {
      TPDFRenderer& r;
      TPDFGenericCanvas* device;
      TPdxMatrix matrix, base;
      TPdxBox box;
      ~TPutBack() {
        r.device_ = device;
        r.matrix_ = matrix;
        r.baseMatrix_ = base;
        r.pageBox_ = box;
      }
    } putBack{*this, keptDevice, keptMatrix, keptBase, keptBox};
    TPDFGenericShape clip;
    AddPolygon(clip, std::array{TPointD{box.Llx, box.Lly}, TPointD{box.Urx, box.Lly}, TPointD{box.Urx, box.Ury},
                                TPointD{box.Llx, box.Ury}});
    canvas.BeginPath();
    DrawShape(canvas, clip, toPicture);
    canvas.SetClipRule(TPdxFillRule::NonZero);
    canvas.DiscardPath();
    RunContent(canvas, &pattern, nullptr, reference);
  }
  ErrorText = keptError;
}

bool TPDFRenderer::PaintsInBounds(const TPDFColorPaint& paint) const {
  if (!paint.Bounds) return false;
  // A device that cannot clip paints the whole path, as before.
  return device_->KeepsUserSpace() || canvas_->Clips();
}

// Fill, then stroke, as every paint does: the shading's bounds are filled
// inside the path's clip, and the stroke, outside that clip, covers the
// fill's edge.
void TPDFRenderer::PaintInShading(bool strokes, bool evenOdd, bool closes, const TPDFGenericShape& path) {
  SaveGraphicsState();
  SetClip(evenOdd ? TPdxFillRule::EvenOdd : TPdxFillRule::NonZero);
  PaintOnDevice(false, false, evenOdd, closes);
  canvas_->DiscardPath();
  FillBounds(*run_->State.FillPaint.Bounds, run_->State.FillPaint.BoundsMatrix);
  RestoreGraphicsState(false);
  if (!strokes) return;
  PathTarget().BeginPath();
  DrawShape(PathTarget(), path, kIdentityMatrix);
  PaintOnDevice(false, true, evenOdd, closes);
  ApplyStrokeStyle();
  if (closes) canvas_->ClosePath();
  canvas_->Stroke();
}

void TPDFRenderer::FillBounds(const std::vector<TPDFGenericShape>& bounds, const TPdxMatrix& toDevice) {
  if (bounds.empty() || std::any_of(bounds.begin(), bounds.end(), [](const auto& s) { return s.Commands().empty(); }))
    return;
  TPdxMatrix handed = toDevice;
  if (device_->KeepsUserSpace()) {
    const auto back = Inverted(UserToDevice());
    if (!back) return;
    MatrixMultiply(handed, toDevice, *back);
    MatrixMultiply(handed, handed, matrix_);
  }
  for (size_t i = 0; i < bounds.size(); ++i) {
    PathTarget().BeginPath();
    DrawShape(PathTarget(), bounds[i], handed);
    if (i + 1 < bounds.size()) {
      SetClip(TPdxFillRule::NonZero);
      PaintOnDevice(false, false, false, false);
      canvas_->DiscardPath();
    }
  }
  PaintOnDevice(true, false, false, false);
  ApplyFillStyle(TPdxFillRule::NonZero);
  canvas_->Fill();
}

// The shading's space is user space; one without bounds fills the page,
// which the clip cuts down. A device that cannot clip is spared it.
void TPDFRenderer::ShowShading(const std::string& name) {
  if (!run_->Visible || name.empty()) return;
  const TShadingPaint* shading = ShadingPaintOf(ResolveObject(NamedResource("Shading", name)));
  if (!shading || !shading->Rgb || !(device_->KeepsUserSpace() || canvas_->Clips())) return;
  const TPdxMatrix toDevice = UserToDevice();
  const std::vector<TPointD> corners = PageCornersIn(toDevice);
  std::vector<TPDFGenericShape> bounds = shading->Area.Bounds(corners);
  if (corners.empty()) return;
  bounds.emplace_back();
  AddPolygon(bounds.back(), corners);
  SaveGraphicsState();
  auto& state = run_->State;
  SetRgbColor(*shading->Rgb, state.FillColor, state.FillColorText);
  state.FillPaint = {};
  state.FillPaint.IsShading = true;
  FillBounds(bounds, toDevice);
  RestoreGraphicsState(false);
}

TPdxMatrix TPDFRenderer::UserToDevice() const {
  if (!device_ || !device_->KeepsUserSpace()) return matrix_;
  TPdxMatrix full;
  MatrixMultiply(full, device_->UserMatrix(), matrix_);
  return full;
}

std::vector<TPointD> TPDFRenderer::PageCornersIn(const TPdxMatrix& toDevice) const {
  const auto back = Inverted(toDevice);
  if (!back) return {};
  TPdxMatrix pageToSpace;
  MatrixMultiply(pageToSpace, baseMatrix_, *back);
  std::vector<TPointD> corners;
  for (const auto& [x, y] : {std::pair{pageBox_.Llx, pageBox_.Lly}, {pageBox_.Urx, pageBox_.Lly},
                             {pageBox_.Urx, pageBox_.Ury}, {pageBox_.Llx, pageBox_.Ury}})
    corners.push_back(Transform(pageToSpace, x, y));
  return corners;
}

}  // namespace orv::pdx
