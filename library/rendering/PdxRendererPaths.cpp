// Path construction, painting, clipping, line style and colour operators.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "CheckedMath.h"
#include "Limits.h"
#include "PdxRenderer.h"

namespace orv::pdx {

namespace {

// The space object named by the identifier after the prefix; null when none.
template <typename T>
T* SpaceOf(const std::string& text, size_t prefixLength, const std::vector<std::unique_ptr<T>>& list) {
  size_t index = 0;
  const char* first = text.data() + prefixLength;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, index);
  if (error != std::errc() || end != last || first == last || index >= list.size()) return nullptr;
  return list[index].get();
}

// The pen, in output pixels, of a fill that covers no area: a fraction of a
// pixel's ink, about what the peers' anti-aliasing gives such a fill (a
// table's rules drawn as rectangles of no height show faintly).
constexpr double kAreaLessFillPen = 0.1;

// The least ink a pen thinner than a pixel leaves, in pixels of full ink:
// about mutool's (pdftoppm draws a whole pixel), so a 0.1-pt rule at 72 dpi
// stays visible.
constexpr double kLeastPenInk = 0.25;

// A pen widened to a pixel keeps round and square caps only while they
// reach at least half as far as the true pen's along the path: a flattened
// pen's caps reach next to nothing, and a trace of short strokes drawn with
// a pixel's caps would lay each stroke's ink over its neighbours'.
constexpr double kLeastCapShare = 0.5;

// The state's cap, butt where the pen's caps would reach far past the true
// pen's; reach is the true pen's length along the path, in drawn pen
// widths. A dot of no length, or dashes of no length, keep their caps.
TPdxLineCap CapOf(const TPDFGraphicsState& state, std::optional<double> reach) {
  const auto cap = static_cast<TPdxLineCap>(std::clamp(state.LineCap, 0, 2));
  const bool dots = state.DashArray && std::any_of(state.DashArray->begin(), state.DashArray->end(),
                                                   [](double d) { return d == 0; });
  return reach && *reach < kLeastCapShare && !dots ? TPdxLineCap::Butt : cap;
}

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// How much the matrix stretches lengths: the side of the square whose area
// the unit square's image has. Exact for turns and even scales; a pen
// round in user space becomes an ellipse the devices draw at this width.
double Expansion(const TPdxMatrix& m) { return std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2])); }

// Adds the space to its list; the identifier names it by its place there.
template <typename T>
std::string Kept(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> space, const std::string& prefix) {
  list.push_back(std::move(space));
  return prefix + std::to_string(list.size() - 1);
}

}  // namespace

TPdxPoint TPDFRenderer::PopPoint() {
  const double y = PopNumber();
  const double x = PopNumber();
  return TransformPoint({x, y});
}

void TPDFRenderer::BeginPathOnce() {
  if (run_->PathOpen) return;
  run_->PathOpen = true;
  run_->PathArea.Reset();
  run_->PathCopy.reset();
  if (run_->State.FillPaint.Bounds) run_->PathCopy.emplace();
  run_->PenReach.Reset();
  PathTarget().BeginPath();
}

// A device that keeps user space has the matrix at the identity (it is
// handed the content's matrices), so the points below are user space there.
void TPDFRenderer::MoveTo() {
  const TPdxPoint p = PopPoint();
  BeginPathOnce();
  PathTarget().MoveTo(p.X, p.Y);
  if (run_->PathCopy) run_->PathCopy->MoveTo(p.X, p.Y);
  run_->PathArea.StartSubpath();
  run_->PathArea.Add(p.X, p.Y);
  run_->PenReach.MoveTo(p.X, p.Y);
  run_->State.CurrentPoint = run_->State.SubpathStart = p;
}

void TPDFRenderer::LineTo() {
  const TPdxPoint p = PopPoint();
  PathTarget().LineTo(p.X, p.Y);
  if (run_->PathCopy) run_->PathCopy->LineTo(p.X, p.Y);
  run_->PathArea.Add(p.X, p.Y);
  run_->PenReach.LineTo(p.X, p.Y, matrix_);
  run_->State.CurrentPoint = p;
}

void TPDFRenderer::CurveTo(char form) {
  const TPdxPoint p3 = PopPoint();
  const TPdxPoint p2 = form == 'y' ? p3 : PopPoint();
  const TPdxPoint p1 = form == 'v' ? run_->State.CurrentPoint : PopPoint();
  run_->State.CurrentPoint = p3;
  for (const TPdxPoint& p : {p1, p2, p3}) run_->PathArea.Add(p.X, p.Y);
  if (run_->PathCopy) run_->PathCopy->CurveTo(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y);
  run_->PenReach.CurveTo(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, matrix_);
  TPDFGenericCanvas& target = PathTarget();
  if (form == 'v') return target.CurveToFromCurrent(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y);
  if (form == 'y') return target.CurveToAtEnd(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y);
  target.CurveTo(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y);
}

void TPDFRenderer::ClosePath() {
  PathTarget().ClosePath();
  if (run_->PathCopy) run_->PathCopy->ClosePath();
  run_->PathArea.CloseSubpath();
  run_->PenReach.Close(matrix_);
  run_->State.CurrentPoint = run_->State.SubpathStart;
}

void TPDFRenderer::Rectangle() {
  const double h = PopNumber(), w = PopNumber(), y = PopNumber(), x = PopNumber();
  BeginPathOnce();
  AddQuad({x, y}, {x + w, y}, {x + w, y + h}, {x, y + h});
  run_->State.CurrentPoint = TransformPoint({x, y});
}

void TPDFRenderer::AddQuad(TPdxPoint a, TPdxPoint b, TPdxPoint c, TPdxPoint d) {
  TPDFGenericCanvas& target = PathTarget();
  const TPdxPoint start = TransformPoint(a);
  run_->State.SubpathStart = start;
  target.MoveTo(start.X, start.Y);
  if (run_->PathCopy) run_->PathCopy->MoveTo(start.X, start.Y);
  run_->PathArea.StartSubpath();
  run_->PathArea.Add(start.X, start.Y);
  run_->PenReach.MoveTo(start.X, start.Y);
  for (const TPdxPoint& corner : {b, c, d}) {
    const TPdxPoint p = TransformPoint(corner);
    target.LineTo(p.X, p.Y);
    if (run_->PathCopy) run_->PathCopy->LineTo(p.X, p.Y);
    run_->PathArea.Add(p.X, p.Y);
    run_->PenReach.LineTo(p.X, p.Y, matrix_);
  }
  ClosePath();
}

void TPDFRenderer::PaintPath(TPaintOp op) {
  run_->PathOpen = false;
  const std::optional<TPDFGenericShape> copy = std::exchange(run_->PathCopy, std::nullopt);
  const bool strokes =
      op != TPaintOp::Fill && op != TPaintOp::FillEvenOdd && op != TPaintOp::EndPath && !run_->State.DashOfZeros;
  // An area in a pattern that could not be read keeps what lies under it.
  const bool fills = op != TPaintOp::Stroke && op != TPaintOp::CloseStroke && op != TPaintOp::EndPath &&
                     !run_->State.FillPaint.SparesAreas;
  const bool evenOdd =
      op == TPaintOp::FillEvenOdd || op == TPaintOp::FillStrokeEvenOdd || op == TPaintOp::CloseFillStrokeEvenOdd;
  const bool closes =
      op == TPaintOp::CloseStroke || op == TPaintOp::CloseFillStroke || op == TPaintOp::CloseFillStrokeEvenOdd;
  if (fills && run_->Visible && copy && PaintsInBounds(run_->State.FillPaint))
    return PaintInShading(strokes, evenOdd, closes, *copy);
  // A device in user space paints with the colours' text; the canvas (one
  // without a back end when the page goes to such a device) with the style.
  PaintOnDevice(fills, strokes, evenOdd, closes);
  if (!(fills || strokes) || !run_->Visible) {
    canvas_->DiscardPath();
    return;
  }
  if (strokes && closes) run_->PenReach.Close(matrix_);
  if (strokes) ApplyStrokeStyle();
  if (fills) ApplyFillStyle(evenOdd ? TPdxFillRule::EvenOdd : TPdxFillRule::NonZero);
  if (closes) canvas_->ClosePath();
  const bool dashed = run_->State.DashArray && !run_->State.DashArray->empty();
  const auto groups = strokes && !dashed ? run_->PenReach.Groups() : std::vector<TPdxPenReach::TGroup>{};
  if (groups.size() > 1) {
    fills ? canvas_->Fill() : canvas_->DiscardPath();
    StrokeInGroups(groups);
  } else if (strokes && fills) {
    canvas_->FillAndStroke();
  } else if (strokes) {
    canvas_->Stroke();
  } else {
    FillWithHairlines();
  }
}

// The subpaths with area are filled; each without is drawn along its line
// as a faint hairline, however many others the path holds.
void TPDFRenderer::FillWithHairlines() {
  const std::vector<TPdxPathArea::TSegment> lines = run_->PathArea.LinesWithoutArea();
  run_->PathArea.HasArea() ? canvas_->Fill() : canvas_->DiscardPath();
  if (lines.empty()) return;
  ApplyHairlineStyle();
  canvas_->BeginPath();
  for (const TPdxPathArea::TSegment& line : lines) {
    canvas_->MoveTo(line.X0, line.Y0);
    canvas_->LineTo(line.X1, line.Y1);
  }
  canvas_->Stroke();
}

// Each group of pieces is stroked at its own width across; pieces that
// follow each other in a group stay joined. Dashes would restart in each
// group, so a dashed path is stroked whole.
void TPDFRenderer::StrokeInGroups(const std::vector<TPdxPenReach::TGroup>& groups) {
  for (const TPdxPenReach::TGroup& group : groups) {
    canvas_->BeginPath();
    const TPdxPenReach::TPiece* last = nullptr;
    for (const TPdxPenReach::TPiece& piece : group.Pieces) {
      if (!last || last->X1 != piece.X0 || last->Y1 != piece.Y0) canvas_->MoveTo(piece.X0, piece.Y0);
      canvas_->LineTo(piece.X1, piece.Y1);
      last = &piece;
    }
    ApplyPen(group.Mean);
    canvas_->Stroke();
  }
}

void TPDFRenderer::PaintOnDevice(bool fills, bool strokes, bool evenOdd, bool closes) {
  const auto& state = run_->State;
  device_->PaintUserPath({fills, strokes, evenOdd, closes, run_->Visible, state.FillColorText, state.StrokeColorText});
}

void TPDFRenderer::SetClip(TPdxFillRule rule) {
  // A device in user space clips at once; the canvas when the path is ended.
  device_->ClipUserPath(rule == TPdxFillRule::EvenOdd);
  canvas_->SetClipRule(rule);
}

void TPDFRenderer::ApplyStrokeStyle() { ApplyPen(run_->PenReach.Mean()); }

void TPDFRenderer::ApplyOutlineStrokeStyle() { ApplyPen(std::nullopt); }

// The pen is never thinner than one output pixel: ISO 32000-1 8.4.3.2 has
// width 0 draw the thinnest line the device can, and thinner strokes stay
// visible as they do in the peers (a chart's traces under a matrix that
// shrinks heights 25 times more than widths would vanish). Below a pixel
// the stroke's ink follows its width across the path, as anti-aliasing
// would have it, down to a visible least; a matrix that flattens the pen
// to nothing draws nothing. Without the path's directions the pen is
// measured at its widest.
void TPDFRenderer::ApplyPen(const std::optional<TPdxPenReach::TReach>& path) {
  const auto& state = run_->State;
  const double lineWidth = std::fabs(state.LineWidth);
  const double expansion = Expansion(matrix_);
  const double width = lineWidth * (path ? path->Across : expansion);
  const double trueWidth = path ? width : lineWidth * StretchesOf(matrix_).Longest;
  const double ink = !(expansion > 0) ? 0 : state.LineWidth == 0 ? 1 : std::clamp(trueWidth, kLeastPenInk, 1.0);
  canvas_->SetStrokeOpacity(state.StrokeOpacity * PaintOpacity(state.StrokePaint) * ink);
  canvas_->SetStrokeColor(static_cast<int32_t>(state.StrokeColor));
  canvas_->SetBlendMode(state.BlendMode);
  const double pen = std::max(1.0, width);
  canvas_->SetLineWidth(pen);
  TGPDashArray dashes;
  double phase = 0;
  if (state.DashArray && !state.DashArray->empty()) {
    // The canvas measures dashes in pen widths.
    const double unit = expansion / pen;
    for (double element : *state.DashArray) dashes.push_back(static_cast<float>(element * unit));
    phase = state.DashPhase * unit;
  }
  canvas_->SetDash(dashes, phase);
  canvas_->SetLineJoin(static_cast<TPdxLineJoin>(std::clamp(state.LineJoin, 0, 2)));
  canvas_->SetLineCap(CapOf(state, path ? std::optional(lineWidth * path->Along / pen) : std::nullopt));
  canvas_->SetMiterLimit(state.MiterLimit);
}

void TPDFRenderer::ApplyFillStyle(TPdxFillRule rule) {
  const auto& state = run_->State;
  ApplyPictureStyle();
  canvas_->SetFillOpacity(state.FillOpacity * PaintOpacity(state.FillPaint));
  canvas_->SetFillRule(rule);
  canvas_->SetFillColor(static_cast<int32_t>(state.FillColor));
}

void TPDFRenderer::ApplyPictureStyle() {
  const auto& state = run_->State;
  canvas_->SetFillOpacity(state.FillOpacity);
  canvas_->SetBlendMode(state.BlendMode);
}

void TPDFRenderer::ApplyHairlineStyle() {
  const auto& state = run_->State;
  canvas_->SetStrokeOpacity(state.FillOpacity);
  canvas_->SetStrokeColor(static_cast<int32_t>(state.FillColor));
  canvas_->SetLineWidth(kAreaLessFillPen);
  canvas_->SetDash({}, 0);
  canvas_->SetLineJoin(TPdxLineJoin::Miter);
  canvas_->SetLineCap(TPdxLineCap::Butt);
}

void TPDFRenderer::SetLineWidth() {
  const double width = PopNumber();
  device_->UserLineWidth(width);
  run_->State.LineWidth = width;
}

// J, j and M: a device in user space is handed them, the state keeps them
// for the canvas.
void TPDFRenderer::SetLineStyle(char op) {
  const double value = PopNumber();
  auto& state = run_->State;
  if (op == 'M') {
    device_->UserMiterLimit(value);
    state.MiterLimit = value;
    return;
  }
  const auto rounded = SaturateRound<int32_t>(value);
  op == 'J' ? device_->UserLineCap(rounded) : device_->UserLineJoin(rounded);
  (op == 'J' ? state.LineCap : state.LineJoin) = rounded;
}

void TPDFRenderer::SetDash() {
  const double phase = PopNumber();
  std::vector<double> elements(std::min(run_->ArrayCount, run_->Operands.size()));
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) *it = PopNumber();
  SetDashPattern(std::move(elements), phase);
  run_->ArrayCount = 0;
}

void TPDFRenderer::SetDashPattern(std::vector<double> elements, double phase) {
  auto& state = run_->State;
  state.DashPhase = phase;
  state.DashOfZeros =
      !elements.empty() && std::all_of(elements.begin(), elements.end(), [](double d) { return d == 0; });
  if (elements.size() % 2 == 1) elements.insert(elements.end(), elements.begin(), elements.end());
  state.DashArray = std::make_shared<const std::vector<double>>(std::move(elements));
}

void TPDFRenderer::SetFillColor() {
  auto& state = run_->State;
  SetColor(state.FillColorSpace, state.FillColor, state.FillColorText, state.FillCMYK, state.FillPaint);
}

void TPDFRenderer::SetStrokeColor() {
  auto& state = run_->State;
  SetColor(state.StrokeColorSpace, state.StrokeColor, state.StrokeColorText, nullptr, state.StrokePaint);
}

void TPDFRenderer::PaintInTextColor() {
  auto& state = run_->State;
  state.StrokeColor = state.FillColor;
  state.StrokeColorText = state.FillColorText;
  state.StrokeColorSpace = state.FillColorSpace;
  state.StrokePaint = state.FillPaint;
  run_->ColorDisabled = true;
}

// The device colours' text is for a device that writes colours alone (the
// others never read it), and formatting it costs more than the colour.
void TPDFRenderer::SetColor(const std::string& space, TPDFPackedColor& color, std::string& text, double* cmyk,
                            TPDFColorPaint& paint) {
  if (run_->ColorDisabled) return;
  paint = {};
  if (StartsWith(space, "Pattern")) {
    SetPatternColor(space, color, text, cmyk, paint);
  } else if (space == "DeviceRGB") {
    const double b = PopNumber(), g = PopNumber(), r = PopNumber();
    color = colorManager_.RGBToColor(r, g, b);
    text = device_->DeviceColorText(std::array{r, g, b});
  } else if (space == "DeviceCMYK") {
    const double k = PopNumber(), y = PopNumber(), m = PopNumber(), c = PopNumber();
    double r = 0, g = 0, b = 0;
    colorManager_.CMYKToRGB(c, m, y, k, r, g, b);
    color = colorManager_.RGBToColor(r, g, b);
    text = device_->DeviceColorText(std::array{c, m, y, k});
    if (cmyk) {
      cmyk[0] = c, cmyk[1] = m, cmyk[2] = y, cmyk[3] = k;
    }
  } else if (space == "DeviceGray") {
    // A gray outside 0..1 is clipped; unclipped it would spill into the
    // neighbouring channels of the packed colour.
    const double gray = PopNumber();
    color = PackRGB(gray, gray, gray);
    text = device_->DeviceColorText(std::array{gray});
  } else if (StartsWith(space, "Separation")) {
    if (auto* separation = SpaceOf(space, 10, separations_)) {
      separation->SetTint(PopNumber());
      color = separation->CurrentColor;
      text = separation->CurrentColorText;
    }
  } else if (StartsWith(space, "DeviceN")) {
    if (auto* deviceN = SpaceOf(space, 7, deviceNSpaces_)) {
      TPDFDeviceNColor values(static_cast<size_t>(std::clamp(deviceN->ColorantCount, 0, limits::kMaxColorComponents)));
      for (auto it = values.rbegin(); it != values.rend(); ++it) *it = PopNumber();
      deviceN->SetComponents(values);
      color = deviceN->CurrentColor;
      text = deviceN->CurrentColorText;
    }
  } else if (StartsWith(space, "Lab")) {
    if (auto* lab = SpaceOf(space, 3, labSpaces_)) {
      const double b = PopNumber(), a = PopNumber(), l = PopNumber();
      color = lab->LabToColor(l, a, b, colorManager_);
    }
  }
}

std::string TPDFRenderer::ResolveColorSpace(const std::string& operand) {
  // A device space may be written with escapes (/Device#47ray).
  const std::string name = operand.empty() ? "" : DecodeNameEscapes(std::string_view(operand).substr(1));
  if (name == "DeviceRGB" || name == "DeviceGray" || name == "DeviceCMYK") return name;
  if (name == "Pattern") return name;
  if (operand.empty() || !run_->Resources) return "DeviceRGB";
  return ColorSpaceOf(ResolveObject(NamedResource("ColorSpace", operand)), operand);
}

// A space object: a device or pattern name, or an array.
std::string TPDFRenderer::ColorSpaceOf(TPDFObject* value, const std::string& operand) {
  if (auto* name = PdxCast<TPDFName>(value)) {
    if (name->Value == "DeviceRGB" || name->Value == "DeviceGray" || name->Value == "DeviceCMYK" ||
        name->Value == "Pattern")
      return name->Value;
  }
  if (auto* array = PdxCast<TPDFArray>(value)) return ResolveColorSpaceArray(*array, operand);
  return "DeviceRGB";
}

std::string TPDFRenderer::ResolveColorSpaceArray(TPDFArray& array, const std::string& operand) {
  auto* family = PdxCast<TPDFName>(array.GetItem(0));
  if (!family) return "DeviceRGB";
  // A calibrated grey draws as device grey, as its pictures do: one value,
  // no gamma.
  if (family->Value == "CalGray") return "DeviceGray";
  // An uncoloured pattern's colour is given in the space after the name;
  // a pattern space there (the array itself, in a damaged file) gives none.
  if (family->Value == "Pattern") {
    TPDFObject* base = array.GetCount() > 1 ? ResolveObject(array.GetItem(1)) : nullptr;
    auto* baseArray = PdxCast<TPDFArray>(base);
    auto* baseFamily = baseArray ? PdxCast<TPDFName>(ResolveObject(baseArray->GetItem(0))) : nullptr;
    if (baseFamily && baseFamily->Value == "Pattern") base = nullptr;
    return "Pattern" + (base ? ColorSpaceOf(base, operand) : "");
  }
  if (family->Value == "ICCBased") {
    auto* profile = PdxCast<TPDFStream>(ResolveObject(array.GetItem(1)));
    if (!profile || !profile->Dictionary) return "DeviceRGB";
    if (auto* alternate = PdxCast<TPDFName>(ResolvedEntry(profile->Dictionary, "Alternate"))) {
      return alternate->Value;
    }
    const int32_t n = profile->Dictionary->GetInteger("N", 0);
    return n == 1 ? "DeviceGray" : n == 4 ? "DeviceCMYK" : "DeviceRGB";
  }
  const auto kept = spaceIdentifiers_.find(&array);
  if (kept != spaceIdentifiers_.end()) return kept->second;
  std::string identifier = NewColorSpace(family->Value, array, operand);
  spaceIdentifiers_.emplace(&array, identifier);
  return identifier;
}

std::string TPDFRenderer::NewColorSpace(const std::string& family, TPDFArray& array, const std::string& operand) {
  if (family == "Separation") {
    auto space = std::make_unique<TPDFSeparationColorSpace>(&colorManager_);
    space->OnLookupObject = OnLookupObject;
    space->LoadFromObject(&array, operand);
    return Kept(separations_, std::move(space), "Separation");
  }
  if (family == "Lab") {
    auto space = std::make_unique<TPDFLabColorSpace>();
    space->OnLookupObject = OnLookupObject;
    space->LoadFromObject(&array);
    return Kept(labSpaces_, std::move(space), "Lab");
  }
  if (family == "DeviceN") {
    auto space = std::make_unique<TPDFDeviceNColorSpace>(&colorManager_);
    space->OnLookupObject = OnLookupObject;
    space->LoadFromObject(&array, operand);
    return Kept(deviceNSpaces_, std::move(space), "DeviceN");
  }
  return "DeviceRGB";
}

void TPDFRenderer::ClipToBox(double x0, double y0, double x1, double y1) {
  BeginPathOnce();
  AddQuad({x0, y0}, {x0, y1}, {x1, y1}, {x1, y0});
  SetClip(TPdxFillRule::NonZero);
  canvas_->DiscardPath();
  run_->PathOpen = false;
}

}  // namespace orv::pdx
