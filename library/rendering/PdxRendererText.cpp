// Text showing: strings to codes, advances, glyph drawing and render modes.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "PdxExtra.h"
#include "PdxFontCollection.h"
#include "PdxRenderer.h"

namespace orv::pdx {

// What one string operator works with while it runs.
struct TPDFRenderer::TTextShow {
  TPDFFontCollectionData* Font = nullptr;
  TPDFType3Rasterizer* Type3 = nullptr;
  double Scale = 1;        // the rasterizer's glyph scale
  double GlyphUnits = 1000;  // glyph units per text unit in the glyph matrix
  // Glyph units per text unit for spacing and advances: a Type 3 font's
  // glyph space is its own, given by its FontMatrix.
  double SpacingUnits = 1000;
  // Glyph units along the line, down the column in vertical writing.
  double Advance = 0;
  // Vertical writing: the font's vertical metrics; null for horizontal.
  const TPDFCIDVerticalMetrics* Vertical = nullptr;
  // Glyphs go to the canvas's masks, filled when the string ends.
  bool Masked = false;
  // Kind 5: the font size in output units, where the pending run starts
  // (glyph units), its text and one advance a character.
  double OutputFontSize = 0;
  double RunStart = 0;
  std::u16string Pending;
  std::vector<double> PendingAdvances;

  // Glyph units of the rasterizer's own: advances are divided by its glyph
  // scale, which its origins are multiplied by again.
  double Unit() const { return Scale != 0 ? Scale : 1; }
};

namespace {

enum class TRenderMode : int32_t { Fill, Stroke, FillStroke, Invisible, FillClip, StrokeClip, FillStrokeClip, Clip };

bool ModeFills(int32_t mode) { return mode == 0 || mode == 2 || mode == 4 || mode == 6; }
bool ModeStrokes(int32_t mode) { return mode == 1 || mode == 2 || mode == 5 || mode == 6; }
bool ModeClips(int32_t mode) { return mode >= 4 && mode <= 7; }

// The mode that paints and clips as the mode does, but strokes nothing.
int32_t WithoutStroke(int32_t mode) {
  switch (static_cast<TRenderMode>(mode)) {
    case TRenderMode::Stroke: return static_cast<int32_t>(TRenderMode::Invisible);
    case TRenderMode::FillStroke: return static_cast<int32_t>(TRenderMode::Fill);
    case TRenderMode::StrokeClip: return static_cast<int32_t>(TRenderMode::Clip);
    case TRenderMode::FillStrokeClip: return static_cast<int32_t>(TRenderMode::FillClip);
    default: return mode;
  }
}

// The glyph number of a CID through a CIDToGIDMap (two bytes a CID).
uint32_t GlyphOfCID(const std::string& map, uint32_t cid) {
  if (map.empty() || map.size() < 2 * static_cast<size_t>(cid) + 2) return cid;
  return static_cast<uint32_t>(static_cast<uint8_t>(map[2 * cid]) << 8 | static_cast<uint8_t>(map[2 * cid + 1]));
}

// Keeps the outlines drawn on it in a shape.
class TOutlineRecorder final : public TPDFPathlessCanvas {
 public:
  explicit TOutlineRecorder(TPDFGenericShape& shape) : shape_(shape) {}
  void MoveTo(double x, double y) override { shape_.MoveTo(x, y); }
  void LineTo(double x, double y) override { shape_.LineTo(x, y); }
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override {
    shape_.CurveTo(x1, y1, x2, y2, x3, y3);
  }
  void QuadCurveTo(double x1, double y1, double x2, double y2) override { shape_.QuadCurveTo(x1, y1, x2, y2); }
  void ClosePath() override { shape_.ClosePath(); }

 private:
  TPDFGenericShape& shape_;
};

}  // namespace

void TPDFRenderer::BeginText() {
  auto& run = *run_;
  run.State.TextMatrix = run.State.TextLineMatrix = kIdentityMatrix;
  run.TextClip = TPDFGenericShape();
}

// The clipping modes clip to the union of the object's glyphs, and only
// once it ends: its own later glyphs are not clipped by its earlier ones.
void TPDFRenderer::EndText() {
  auto& run = *run_;
  if (run.TextClip.Commands().empty()) return;
  // Clipped as W n clips: a device in user space takes the outlines itself.
  PathTarget().BeginPath();
  DrawShape(PathTarget(), run.TextClip, kIdentityMatrix);
  SetClip(TPdxFillRule::NonZero);
  canvas_->DiscardPath();
  run.PathOpen = false;
  run.TextClip = TPDFGenericShape();
}

void TPDFRenderer::SelectFont() {
  if (!fonts_) return;
  const std::string& text = run_->State.FontText;
  if (text.size() > 2 && text.compare(text.size() - 2, 2, " R") == 0 && structure_) {
    if (TPDFObject* parsed = structure_->StringToObject(text)) {
      if (auto* reference = PdxCast<TPDFIndRef>(parsed)) fonts_->SelectFont(*reference);
      parsed->Release();
    }
  }
  if (!run_->Resources || text.empty() || text[0] != '/') return;
  fonts_->OnBeforeStreamData = OnBeforeStreamRead;
  fonts_->OnAfterStreamData = OnAfterStreamRead;
  TPDFObject* value = NamedResource("Font", text);
  if (auto* reference = PdxCast<TPDFIndRef>(value)) {
    fonts_->SelectFont(*reference);
  } else if (auto* dictionary = PdxCast<TPDFDictionary>(value)) {
    fonts_->SelectFontDict(*dictionary);
  }
}

void TPDFRenderer::ShowNextLine(bool setsSpacing) {
  auto& state = run_->State;
  if (setsSpacing) {
    std::string text = PopString();
    state.CharSpacing = PopNumber();
    state.WordSpacing = PopNumber();
    PushOperand(std::move(text));
  }
  NextTextLine();
  run_->ArrayCount = 1;
  ShowText();
}

void TPDFRenderer::ShowText() {
  TPDFFontCollectionData* font = fonts_ ? fonts_->Current() : nullptr;
  auto& state = run_->State;
  if (!font || state.FontSize == 0) return;
  TTextShow show;
  show.Font = font;
  show.Vertical = font->VerticalMetrics.get();
  // A device in user space takes the outlines itself.
  PathTarget().BeginPath();
  if (TPDFFontRasterizer* rasterizer = font->Rasterizer.get()) {
    rasterizer->TextRenderMode = state.TextRenderMode;
    show.Scale = rasterizer->GetGlyphScale();
    show.Type3 = dynamic_cast<TPDFType3Rasterizer*>(rasterizer);
  }
  // Glyph masks are output pixels: a device in user space takes outlines.
  show.Masked = state.TextRenderMode == static_cast<int32_t>(TRenderMode::Fill) && !show.Type3 &&
                !device_->KeepsUserSpace();
  ApplyFillStyle(TPdxFillRule::NonZero);
  ApplyOutlineStrokeStyle();
  ShowInGlyphSpace(show);
  if (show.Masked) canvas_->FillGlyphs();
  // Painted in user space: the line width is the state's.
  PaintText(state.TextRenderMode);
}

void TPDFRenderer::ShowInGlyphSpace(TTextShow& show) {
  auto& state = run_->State;
  struct TKeepMatrix {
    TPdxMatrix& matrix;
    TPdxMatrix kept;
    ~TKeepMatrix() { matrix = kept; }
  } keep{matrix_, matrix_};
  MatrixMultiply(matrix_, state.TextMatrix, matrix_);
  if (show.Type3) {
    show.GlyphUnits = 1;
    MatrixMultiply(matrix_, show.Type3->FontMatrix, matrix_);
    show.Type3->FillColor = state.FillColor;
    const double scale = std::fabs(show.Type3->FontMatrix[0]);
    show.SpacingUnits = scale > 0 ? 1 / scale : 1;
  }
  const double th = state.HorizontalScaling / 100;
  MatrixMultiply(matrix_, {state.FontSize * th / show.GlyphUnits, 0, 0, state.FontSize / show.GlyphUnits, 0, 0},
                 matrix_);
  // One em up the glyph space: a Type 3 font's em is its own spacing unit.
  const TPdxPoint origin = TransformPoint({0, 0});
  const TPdxPoint em = TransformPoint({0, show.SpacingUnits});
  show.OutputFontSize = std::hypot(em.X - origin.X, em.Y - origin.Y);
  ShowOperands(show);
  // Horizontal scaling is applied here once: widths and TJ numbers are in
  // unscaled glyph units; a column goes down unscaled. The size keeps its
  // sign, as it did for the glyphs.
  const double along = state.FontSize * show.Advance * show.Unit() / show.SpacingUnits;
  const TPdxMatrix move = show.Vertical ? TPdxMatrix{1, 0, 0, 1, 0, -along} : TPdxMatrix{1, 0, 0, 1, along * th, 0};
  MatrixMultiply(state.TextMatrix, move, state.TextMatrix);
  run_->ArrayCount = 0;
}

void TPDFRenderer::ShowOperands(TTextShow& show) {
  const auto& operands = run_->Operands;
  const size_t count = std::min(run_->ArrayCount, operands.size());
  for (size_t i = operands.size() - count; i < operands.size(); ++i) {
    const std::string& operand = operands[i];
    if (!operand.empty() && (operand[0] == '(' || operand[0] == '<')) {
      const std::string bytes = operand[0] == '(' ? TPDFStructure::DecodeLiteralString(operand)
                                                  : TPDFStructure::DecodeHexString(operand);
      if (show.Font->Composite) ShowCompositeString(bytes, show);
      else ShowSimpleString(bytes, show);
    } else {
      // A TJ number ends the pending run: what follows is placed apart.
      if (device_->CollectsText() && !show.Pending.empty()) {
        FlushFunnelRun(show);
        device_->JoinNextRun(true);
      }
      // A number moves the pen back along a line, and down a column
      // (ISO 32000-1, 9.4.4).
      if (show.Scale != 0) {
        const double move = PDFStrToFloat(operand) * show.SpacingUnits / 1000 / show.Scale;
        show.Advance += show.Vertical ? move : -move;
        show.RunStart = show.Advance;
      }
    }
  }
  // A lone blank is no run of its own when blanks separate blocks.
  if (device_->CollectsText() && !(show.Pending == u" " && device_->SeparatesAtBlanks())) FlushFunnelRun(show);
  show.Pending.clear();
  show.PendingAdvances.clear();
}

void TPDFRenderer::ShowCompositeString(const std::string& bytes, TTextShow& show) {
  const auto& state = run_->State;
  std::vector<uint32_t> codes;
  fonts_->GetCodes(bytes, codes);
  const TPDFFontCollectionData& font = *show.Font;
  // A string with a code of no readable text gives the funnel nothing.
  std::vector<std::u16string> texts;
  if (device_->CollectsText()) {
    for (uint32_t code : codes) texts.push_back(fonts_->GetUnicode(code));
    if (std::any_of(texts.begin(), texts.end(), [](const std::u16string& text) { return text < u" "; }))
      texts.clear();
  }
  // Character spacing is in text space, word spacing does not apply.
  const double spacing = state.CharSpacing * show.SpacingUnits / state.FontSize;
  for (size_t i = 0; i < codes.size(); ++i) {
    const uint32_t cid = fonts_->GetCID(codes[i]);
    // With no widths a glyph is one em wide, without character spacing.
    const double width = font.CIDWidths ? font.CIDWidths->Of(cid) : show.SpacingUnits;
    double advance = font.CIDWidths ? spacing + width : show.SpacingUnits;
    TPdxPoint origin{show.Advance, 0};
    if (show.Vertical) {
      // The glyph hangs from its vertical origin, which the pen follows
      // down the column (ISO 32000-1, 9.7.4.3).
      const TPDFVerticalMetric metric = show.Vertical->Of(cid, width);
      advance = -metric.Advance - spacing;
      origin = {-metric.OriginX / show.Unit(), -show.Advance - metric.OriginY / show.Unit()};
    }
    // In the rasterizer's glyph units, as simple fonts' advances are.
    if (font.Rasterizer) advance /= show.Unit();
    DrawTextGlyph(show, CompositeGlyphName(font, codes[i], cid, show.Vertical != nullptr), origin);
    if (!texts.empty()) FunnelGlyph(show, texts[i], advance);
    show.Advance += advance;
  }
}

// An installed font stands in for a program that is not embedded: its glyph
// numbers are not the CIDs, so a character the ToUnicode map or the CID
// collection names is drawn through its Unicode value, in a vertical line
// by the face's vertical form of it.
std::string TPDFRenderer::CompositeGlyphName(const TPDFFontCollectionData& font, uint32_t code, uint32_t cid,
                                             bool vertical) const {
  if (font.InstalledProgram && (!font.ToUnicode.empty() || CollectionHasUnicodeMap(font.CIDSystemInfo))) {
    const std::u16string text = fonts_->GetUnicode(code);
    const bool formed = vertical && font.Rasterizer && font.Rasterizer->DrawsVerticalForms();
    if (!text.empty() && text[0] >= u' ')
      return (formed ? std::string(kVerticalFormPrefix) : std::string()) + "U+" + PdxIntToHex(text[0], 4);
  }
  return "GID:" + std::to_string(GlyphOfCID(font.CIDToGIDMap, cid));
}

void TPDFRenderer::ShowSimpleString(const std::string& bytes, TTextShow& show) {
  const auto& state = run_->State;
  const TPDFFontCollectionData& font = *show.Font;
  // Spacing is in text space: over the signed size it keeps its direction
  // when the glyph space, flipped by a negative size, scales it back.
  const double spacingScale = show.SpacingUnits / state.FontSize;
  for (const char byte : bytes) {
    const auto code = static_cast<uint8_t>(byte);
    double advance = font.Widths[code];
    if (font.Rasterizer && show.Scale != 0) advance /= show.Scale;
    advance += state.CharSpacing * spacingScale;
    if (code == ' ') advance += state.WordSpacing * spacingScale;
    DrawTextGlyph(show, font.GlyphNames[code], {show.Advance, 0});
    if (device_->CollectsText()) FunnelGlyph(show, fonts_->GetUnicode(code), advance);
    show.Advance += advance;
  }
}

// The origin is in the rasterizer's glyph units, the rise still to come.
void TPDFRenderer::DrawTextGlyph(TTextShow& show, const std::string& glyphName, TPdxPoint origin) {
  TPDFFontRasterizer* rasterizer = show.Font->Rasterizer.get();
  if (device_->CollectsText() || !run_->Visible || !rasterizer) return;
  const auto& state = run_->State;
  const double x = origin.X;
  const double y = origin.Y + state.TextRise * show.SpacingUnits / state.FontSize / show.Unit();
  if (show.Type3) {
    // Procedures paint as they run: in the modes that neither fill nor
    // stroke they are not run.
    if (ModeFills(state.TextRenderMode) || ModeStrokes(state.TextRenderMode))
      RunType3Glyph(*show.Type3, glyphName, x, y);
  } else {
    // A device in user space places the glyphs itself: no snapping to output pixels.
    const TPdxMatrix matrix = device_->KeepsUserSpace() ? matrix_ : SnappedGlyphMatrix(x * show.Unit(), y * show.Unit());
    if (show.Masked && AddGlyphMask(show, matrix, x, y, glyphName)) return;
    rasterizer->DrawGlyph(PathTarget(), matrix, x, y, glyphName);
    if (ModeClips(state.TextRenderMode)) {
      TOutlineRecorder clip(run_->TextClip);
      rasterizer->DrawGlyph(clip, matrix, x, y, glyphName);
    }
  }
}

bool TPDFRenderer::AddGlyphMask(const TTextShow& show, const TPdxMatrix& matrix, double x, double y,
                                 const std::string& glyphName) {
  TPDFFontRasterizer& rasterizer = *show.Font->Rasterizer;
  // The rasterizer moves its origin in its own glyph space, as DrawGlyph
  // does with x and y.
  TPdxMatrix placement;
  MatrixMultiply(placement, {1, 0, 0, 1, x * show.Unit(), y * show.Unit()}, matrix);
  return canvas_->AddGlyph({GlyphProgram(*show.Font), glyphName}, placement,
                            [&](TPDFGenericCanvas& target, const TPdxMatrix& m) {
                              rasterizer.DrawGlyph(target, m, 0, 0, glyphName);
                            });
}

// A font dictionary of its own names its program on every page of the
// document; a direct one only within the page. Object numbers stay below
// the page scopes, which count from 1 << 32.
uint64_t TPDFRenderer::GlyphProgram(const TPDFFontCollectionData& font) const {
  if (font.ObjectNumber > 0) return static_cast<uint64_t>(font.ObjectNumber);
  return glyphScope_ << 32 | font.Program;
}

// Upright glyphs sit on whole output pixels vertically, so a line of text
// shares one baseline row as the peer renderers draw it.
TPdxMatrix TPDFRenderer::SnappedGlyphMatrix(double x, double y) const {
  TPdxMatrix m = matrix_;
  if (m[1] != 0 || m[2] != 0) return m;
  const TPdxPoint origin = MatrixTransformPoint(m, {x, y});
  m[5] += std::round(origin.Y) - origin.Y;
  return m;
}

void TPDFRenderer::RunType3Glyph(TPDFType3Rasterizer& font, const std::string& glyphName, double x, double y) {
  TPDFDictionary* dictionary = font.FontDictionary();
  // A procedure that shows text in its own font is not run again inside itself.
  if (!dictionary || !EnterNested(dictionary)) return;
  SaveGraphicsState();
  TPDFDictionary* keptFallback = FallbackResources;
  FallbackResources = run_->Resources;
  const TPdxMatrix keptMatrix = matrix_;
  // The glyph's placement is handed over as a matrix, so that a device in
  // user space places the procedure's pictures and its own cm as its paths.
  TPdxMatrix placement;
  MatrixMultiply(placement, {1, 0, 0, 1, x, y}, matrix_);
  matrix_ = kIdentityMatrix;
  ConcatOrPrepend(placement);
  TPDFFontCollectionData* keptFont = fonts_->Current();
  inheritState_ = true;
  inheritedState_ = std::make_unique<TPDFGraphicsState>(run_->State);
  // The procedure's areas are the glyph: text, which a coloured tiling
  // pattern paints black.
  inheritedState_->FillPaint.SparesAreas = false;
  const std::string procedure = font.GetCharProc(glyphName);
  RunContent(*canvas_, dictionary, &procedure, nullptr);
  RestoreGraphicsState(false);
  // The procedure painted its glyph; what it left of a path is not text
  // outline for the string's own painting.
  PathTarget().BeginPath();
  matrix_ = keptMatrix;
  FallbackResources = keptFallback;
  fonts_->Reselect(keptFont);
  LeaveNested(dictionary);
}

void TPDFRenderer::PaintText(int32_t mode) {
  // A dash of zeros strokes nothing, glyphs' outlines included.
  if (run_->State.DashOfZeros) mode = WithoutStroke(mode);
  PaintOnDevice(ModeFills(mode), ModeStrokes(mode), false, false);
  if (ModeStrokes(mode)) ApplyOutlineStrokeStyle();
  if (ModeFills(mode)) ApplyFillStyle(TPdxFillRule::NonZero);
  switch (static_cast<TRenderMode>(mode)) {
    case TRenderMode::Fill:
    case TRenderMode::FillClip:
      canvas_->Fill();
      break;
    case TRenderMode::Stroke:
    case TRenderMode::StrokeClip:
      canvas_->Stroke();
      break;
    case TRenderMode::FillStroke:
    case TRenderMode::FillStrokeClip:
      canvas_->FillAndStroke();
      break;
    case TRenderMode::Clip:
    case TRenderMode::Invisible:
      canvas_->DiscardPath();
      break;
  }
  // Outlines neither filled nor stroked are no path for the next painting
  // operator, on a device in user space too.
  if (!ModeFills(mode) && !ModeStrokes(mode) && device_->KeepsUserSpace()) device_->BeginPath();
}

// One glyph's Unicode text on its way to the funnel: gathered into the
// pending run, or handed over alone when the character spacing spreads the
// glyphs apart; a blank ends the run when blanks separate blocks.
void TPDFRenderer::FunnelGlyph(TTextShow& show, const std::u16string& text, double advance) {
  const bool blank = text == u" ";
  const bool option = device_->SeparatesAtBlanks();
  const bool composite = show.Font->Composite;
  const double next = show.Advance + advance;
  if (blank && option) {
    if (!show.Pending.empty()) {
      if (composite) device_->JoinNextRun(!option);
      FlushFunnelRun(show);
    }
    device_->JoinNextRun(!option);
    show.RunStart = next;
  } else if (run_->State.CharSpacing > 1) {
    if (composite) device_->JoinNextRun(!blank || !option);
    std::vector<double> advances(text.size());
    if (!advances.empty()) advances.back() = advance;
    AddFunnelRun(show, text, advances, show.Advance, advance);
    show.Pending.clear();
    device_->JoinNextRun(!composite || !option);
    show.RunStart = next;
  } else {
    show.Pending += text;
  }
  show.PendingAdvances.resize(show.Pending.size());
  if (!show.PendingAdvances.empty()) show.PendingAdvances.back() = advance;
}

void TPDFRenderer::FlushFunnelRun(TTextShow& show) {
  if (show.Pending.empty()) return;
  AddFunnelRun(show, show.Pending, show.PendingAdvances, show.RunStart, show.Advance - show.RunStart);
  show.Pending.clear();
  show.PendingAdvances.clear();
}

// left and width in glyph units along the baseline; the box spans the
// font's descent to its ascent, raised by the text rise. A column's
// baseline runs down it, the box one em across its middle.
void TPDFRenderer::AddFunnelRun(const TTextShow& show, const std::u16string& text, std::span<const double> advances,
                                double left, double width) {
  const auto& state = run_->State;
  const TPDFFontCollectionData& font = *show.Font;
  const double rise = state.TextRise * show.SpacingUnits / state.FontSize;
  double height = font.Ascent - font.Descent;
  double bottom = font.Descent + rise;
  TPdxMatrix matrix = matrix_;
  if (show.Vertical) {
    height = show.SpacingUnits;
    bottom = -show.SpacingUnits / 2;
    MatrixMultiply(matrix, {0, -1, 1, 0, 0, 0}, matrix_);
  }
  device_->AddTextRun(matrix, text, advances, height, width, bottom, left, show.OutputFontSize, font.BaseFontName,
                      FunnelColorText());
}

// "#" and red, green, blue in hexadecimal; with the CMYK option and a CMYK
// fill, the four inks instead.
std::string TPDFRenderer::FunnelColorText() const {
  const auto& state = run_->State;
  const auto hex = [](long value) { return PdxIntToHex(std::clamp(value, 0L, 255L), 2); };
  if (device_->ColorsRunsInCMYK() && state.FillColorSpace == "DeviceCMYK") {
    std::string text;
    for (const double ink : state.FillCMYK) text += hex(std::lround(ink * 255));
    return text;
  }
  const TPDFPackedColor color = state.FillColor;  // red in the low byte
  return "#" + hex(color & 0xFF) + hex(color >> 8 & 0xFF) + hex(color >> 16 & 0xFF);
}

}  // namespace orv::pdx
