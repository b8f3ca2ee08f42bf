// The content interpreter: tokens, operands, graphics state, optional content.
#include <cmath>
#include <exception>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "CheckedMath.h"
#include "Limits.h"
#include "PdxExtra.h"
#include "PdxRenderer.h"

namespace orv::pdx {

namespace {

// Annotation flags.
constexpr int32_t kAnnotHidden = 2;
constexpr int32_t kAnnotPrint = 4;
constexpr int32_t kAnnotNoView = 32;

}  // namespace

// Resolves the looked-up value, so an indirect reference comes back as the object it points to; a
// null dictionary gives null without a lookup.
TPDFObject* TPDFRenderer::ResolvedEntry(TPDFDictionary* dictionary, std::string_view key) {
  return dictionary ? ResolveObject(dictionary->GetValue(key)) : nullptr;
}

// Reads from the resources of the content being run, so it is only meaningful while RunContent has
// run_ set.
TPDFDictionary* TPDFRenderer::ResourceCategory(std::string_view category) {
  return PdxCast<TPDFDictionary>(ResolvedEntry(run_->Resources, category));
}

// The operand without its first byte, escapes decoded (ISO 32000-1, 7.3.5):
// /F#31 names the entry F1.
TPDFObject* TPDFRenderer::NamedResource(std::string_view category, std::string_view operand) {
  // An empty operand finds nothing; otherwise substr(1) drops the leading slash, so "/F#31"
  // becomes "F#31" and then "F1" before the lookup.
  TPDFDictionary* entries = operand.empty() ? nullptr : ResourceCategory(category);
  return entries ? entries->GetValue(DecodeNameEscapes(operand.substr(1))) : nullptr;
}

// A dictionary given with its own content text uses only its own Resources, else
// FallbackResources. Without text, the resources are inherited through GetInheritedValue. A stream
// without resources falls back only when its type is empty or XObject; any other type gets null.
TPDFDictionary* TPDFRenderer::ContentResources(TPDFObject* object, bool hasText) {
  if (auto* dictionary = PdxCast<TPDFDictionary>(object)) {
    if (hasText) {
      auto* own = PdxCast<TPDFDictionary>(ResolveObject(dictionary->GetValue("Resources")));
      return own ? own : FallbackResources;
    }
    return PdxCast<TPDFDictionary>(GetInheritedValue(dictionary, "Resources"));
  }
  auto* stream = PdxCast<TPDFStream>(object);
  if (!stream || !stream->Dictionary) return nullptr;
  if (auto* own = PdxCast<TPDFDictionary>(GetInheritedValue(stream->Dictionary, "Resources"))) return own;
  const std::string type = stream->Dictionary->GetTypeName();
  return type.empty() || type == "XObject" ? FallbackResources : nullptr;
}

// The read callbacks fire only for an indirect reference; a non-stream item gives an empty string.
std::string TPDFRenderer::ReadStream(TPDFObject* item) {
  auto* reference = PdxCast<TPDFIndRef>(item);
  auto* stream = PdxCast<TPDFStream>(ResolveObject(item));
  if (!stream) return {};
  if (reference && OnBeforeStreamRead) OnBeforeStreamRead(stream, reference);
  std::string data = stream->DecodeStreamData();
  if (reference && OnAfterStreamRead) OnAfterStreamRead(stream, reference);
  return data;
}

// A page or form dictionary reads /Contents as one stream or as an array of them. A bare stream is
// read only when its reference is known; otherwise the result is empty.
std::string TPDFRenderer::JoinContents(TPDFObject* object, TPDFIndRef* reference) {
  if (auto* dictionary = PdxCast<TPDFDictionary>(object)) {
    TPDFObject* contents = dictionary->GetValue("Contents");
    auto* array = PdxCast<TPDFArray>(ResolveObject(contents));
    if (!array) return ReadStream(contents);
    // Each stream ends as white space does: "re f" and "1 0 0 rg" are no
    // "f1", and operands run on into the next stream.
    std::string joined;
    for (int32_t i = 0; i < array->GetCount(); ++i) {
      joined += ReadStream(array->GetItem(i));
      joined += '\n';
    }
    return joined;
  }
  auto* stream = PdxCast<TPDFStream>(object);
  if (!stream || !reference) return {};
  if (OnBeforeStreamRead) OnBeforeStreamRead(stream, reference);
  std::string data = stream->DecodeStreamData();
  if (OnAfterStreamRead) OnAfterStreamRead(stream, reference);
  return data;
}

void TPDFRenderer::RunContent(TPDFPicasso& canvas, TPDFObject* object, const std::string* contentText,
                              TPDFIndRef* reference) {
  // Cleared first because RunLoop records failures here, and annotations are drawn only when it
  // stays empty.
  ErrorText.clear();
  TContentRun run;
  run.Resources = ContentResources(object, contentText != nullptr);
  if (object) structure_ = object->Owner;
  // inheritState_ is one-shot: it copies the inherited state into this run and is reset at once,
  // so later runs start fresh.
  if (inheritState_ && inheritedState_) run.State = *inheritedState_;
  inheritState_ = false;
  // Text matrices start at identity for each content, while the drawing matrix continues from
  // matrix_.
  run.State.TextMatrix = kIdentityMatrix;
  run.State.TextLineMatrix = kIdentityMatrix;
  run.State.Matrix = matrix_;
  run.PatternSpace = UserToDevice();
  // The caller's run and canvas are put back by TRestore's destructor, so a nested run (a form)
  // hands them back even when an exception leaves it.
  TContentRun* caller = run_;
  TPDFPicasso* callerCanvas = canvas_;
  run_ = &run;
  canvas_ = &canvas;
  struct TRestore {
    TPDFRenderer& r;
    TContentRun* run;
    TPDFPicasso* canvas;
    ~TRestore() {
      r.run_ = run;
      r.canvas_ = canvas;
    }
  } restore{*this, caller, callerCanvas};
  // This first save becomes States.front(): its clip handle is the one restored at the end, and
  // RestoreGraphicsState never pops it.
  SaveGraphicsState();
  run.Text = contentText ? *contentText : JoinContents(object, reference);
  RunLoop();
  // The saves this content left open, and a clip it set outside any, end
  // with it, on the device and on the canvas: what follows (annotations,
  // the caller's content) starts from the state the content started from.
  for (size_t level = 0; level < run.States.size(); ++level) device_->RestoreUserState();
  canvas.RestoreClip(run.States.front().ClipHandle);
  if (ErrorText.empty()) DrawAnnotations(PdxCast<TPDFDictionary>(object));
}

void TPDFRenderer::RunLoop() {
  try {
    uint64_t operators = 0;
    // An empty token marks the end of the text and stops the loop.
    for (std::string token = NextToken(); !token.empty(); token = NextToken()) {
      // A token that names no operator becomes an operand; only dispatched operators count toward
      // kMaxOperatorsPerPage.
      if (!Dispatch(token)) {
        PushOperand(std::move(token));
      } else if (++operators > limits::kMaxOperatorsPerPage) {
        throw std::runtime_error("Too many operators");
      }
    }
  } catch (const std::exception& e) {
    // Position is reported one-based; the exception ends the content, and whatever was drawn
    // before it stays.
    ErrorText = std::string("Rendering exception: ") + e.what() + "\r\nToken position " +
                std::to_string(run_->Position + 1);
  }
}

std::string TPDFRenderer::NextToken() { return std::string(NextContentToken(run_->Text, run_->Position)); }

// The tokens up to "]" are pushed without dispatch, and ArrayCount records how many there were for
// the operator that follows (TJ, d).
void TPDFRenderer::ReadArray() {
  for (std::string token = NextToken(); !token.empty() && token != "]"; token = NextToken()) {
    PushOperand(std::move(token));
    ++run_->ArrayCount;
  }
}

void TPDFRenderer::PushOperand(std::string text) {
  // Empty tokens are dropped, so an empty string never sits on the stack.
  if (text.empty()) return;
  auto& operands = run_->Operands;
  // Operands no operator takes pile up over a page; the oldest half goes
  // when the cap is reached, far below what any operator pops.
  if (operands.size() >= limits::kMaxContentOperands) {
    // With a cap of N, the oldest N/2 operands go and the newest N - N/2 stay, so the operands
    // nearest the next operator survive.
    operands.erase(operands.begin(), operands.begin() + static_cast<std::ptrdiff_t>(operands.size() / 2));
  }
  operands.push_back(std::move(text));
}

double TPDFRenderer::PopNumber() {
  // A missing operand reads as 0. Pops come from the back, so callers take the last operand first.
  if (run_->Operands.empty()) return 0;
  const double value = PDFStrToFloat(run_->Operands.back());
  run_->Operands.pop_back();
  return value;
}

std::string TPDFRenderer::PopString() {
  // A missing operand reads as an empty string, which the resource lookups treat as naming
  // nothing.
  if (run_->Operands.empty()) return {};
  std::string value = std::move(run_->Operands.back());
  run_->Operands.pop_back();
  return value;
}

// Operators by name; a token that names none is an operand.
bool TPDFRenderer::Dispatch(const std::string& token) {
  using TOperator = void (*)(TPDFRenderer&);
  // The lambdas capture nothing, so each one converts to a plain function pointer; the table is
  // built once and shared by every renderer.
  static const std::unordered_map<std::string_view, TOperator> kOperators = {
      {"[", [](TPDFRenderer& r) { r.run_->ArrayCount = 0, r.ReadArray(); }},
      {"BI", [](TPDFRenderer& r) { r.DrawInlineImage(); }},
      {"Do", [](TPDFRenderer& r) { r.DoXObject(r.PopString()); }},
      {"m", [](TPDFRenderer& r) { r.MoveTo(); }},
      {"l", [](TPDFRenderer& r) { r.LineTo(); }},
      {"c", [](TPDFRenderer& r) { r.CurveTo('c'); }},
      {"v", [](TPDFRenderer& r) { r.CurveTo('v'); }},
      {"y", [](TPDFRenderer& r) { r.CurveTo('y'); }},
      {"re", [](TPDFRenderer& r) { r.Rectangle(); }},
      {"h", [](TPDFRenderer& r) { r.ClosePath(); }},
      {"S", [](TPDFRenderer& r) { r.PaintPath(TPaintOp::Stroke); }},
      {"s", [](TPDFRenderer& r) { r.PaintPath(TPaintOp::CloseStroke); }},
      {"f", [](TPDFRenderer& r) { r.PaintPath(TPaintOp::Fill); }},
      {"F", [](TPDFRenderer& r) { r.PaintPath(TPaintOp::Fill); }},
      {"f*", [](TPDFRenderer& r) { r.PaintPath(TPaintOp::FillEvenOdd); }},
      {"B", [](TPDFRenderer& r) { r.PaintPath(TPaintOp::FillStroke); }},
      {"B*", [](TPDFRenderer& r) { r.PaintPath(TPaintOp::FillStrokeEvenOdd); }},
      {"b", [](TPDFRenderer& r) { r.PaintPath(TPaintOp::CloseFillStroke); }},
      {"b*", [](TPDFRenderer& r) { r.PaintPath(TPaintOp::CloseFillStrokeEvenOdd); }},
      {"n", [](TPDFRenderer& r) { r.PaintPath(TPaintOp::EndPath); }},
      {"W", [](TPDFRenderer& r) { r.SetClip(TPdxFillRule::NonZero); }},
      {"W*", [](TPDFRenderer& r) { r.SetClip(TPdxFillRule::EvenOdd); }},
      {"q", [](TPDFRenderer& r) { r.SaveOperator(); }},
      {"Q", [](TPDFRenderer& r) { r.RestoreOperator(); }},
      {"cm", [](TPDFRenderer& r) { r.ConcatMatrix(); }},
      {"gs", [](TPDFRenderer& r) { r.ApplyExtGState(r.PopString()); }},
      {"w", [](TPDFRenderer& r) { r.SetLineWidth(); }},
      {"J", [](TPDFRenderer& r) { r.SetLineStyle('J'); }},
      {"j", [](TPDFRenderer& r) { r.SetLineStyle('j'); }},
      {"M", [](TPDFRenderer& r) { r.SetLineStyle('M'); }},
      {"d", [](TPDFRenderer& r) { r.SetDash(); }},
      {"g", [](TPDFRenderer& r) { r.run_->State.FillColorSpace = "DeviceGray", r.SetFillColor(); }},
      {"rg", [](TPDFRenderer& r) { r.run_->State.FillColorSpace = "DeviceRGB", r.SetFillColor(); }},
      {"k", [](TPDFRenderer& r) { r.run_->State.FillColorSpace = "DeviceCMYK", r.SetFillColor(); }},
      {"G", [](TPDFRenderer& r) { r.run_->State.StrokeColorSpace = "DeviceGray", r.SetStrokeColor(); }},
      {"RG", [](TPDFRenderer& r) { r.run_->State.StrokeColorSpace = "DeviceRGB", r.SetStrokeColor(); }},
      {"K", [](TPDFRenderer& r) { r.run_->State.StrokeColorSpace = "DeviceCMYK", r.SetStrokeColor(); }},
      {"sc", [](TPDFRenderer& r) { r.SetFillColor(); }},
      {"scn", [](TPDFRenderer& r) { r.SetFillColor(); }},
      {"SC", [](TPDFRenderer& r) { r.SetStrokeColor(); }},
      {"SCN", [](TPDFRenderer& r) { r.SetStrokeColor(); }},
      {"cs", [](TPDFRenderer& r) { r.run_->State.FillColorSpace = r.ResolveColorSpace(r.PopString()); }},
      {"CS", [](TPDFRenderer& r) { r.run_->State.StrokeColorSpace = r.ResolveColorSpace(r.PopString()); }},
      {"BDC", [](TPDFRenderer& r) {
         // BDC's properties name is its last operand, so it is popped before the tag.
         std::string properties = r.PopString();
         r.BeginMarkedContent(r.PopString(), properties);
       }},
      {"BMC", [](TPDFRenderer& r) { r.BeginMarkedContent(r.PopString(), {}); }},
      {"EMC", [](TPDFRenderer& r) { r.EndMarkedContent(); }},
      {"d1", [](TPDFRenderer& r) { r.PaintInTextColor(); }},
      {"sh", [](TPDFRenderer& r) { r.ShowShading(r.PopString()); }},
      {"Tf", [](TPDFRenderer& r) { r.SetFont(); }},
      {"BT", [](TPDFRenderer& r) { r.BeginText(); }},
      {"ET", [](TPDFRenderer& r) { r.EndText(); }},
      {"Tc", [](TPDFRenderer& r) { r.run_->State.CharSpacing = r.PopNumber(); }},
      {"Tw", [](TPDFRenderer& r) { r.run_->State.WordSpacing = r.PopNumber(); }},
      {"Tz", [](TPDFRenderer& r) { r.run_->State.HorizontalScaling = r.PopNumber(); }},
      {"TL", [](TPDFRenderer& r) { r.run_->State.Leading = r.PopNumber(); }},
      {"Ts", [](TPDFRenderer& r) { r.run_->State.TextRise = r.PopNumber(); }},
      {"Tr", [](TPDFRenderer& r) { r.run_->State.TextRenderMode = SaturateRound<int32_t>(r.PopNumber()); }},
      {"Tm", [](TPDFRenderer& r) { r.SetTextMatrix(); }},
      {"Td", [](TPDFRenderer& r) { r.MoveTextLine(false); }},
      {"TD", [](TPDFRenderer& r) { r.MoveTextLine(true); }},
      {"T*", [](TPDFRenderer& r) { r.NextTextLine(); }},
      // The showing operators leave their operands on the stack.
      {"Tj", [](TPDFRenderer& r) { r.run_->ArrayCount = 1, r.ShowText(); }},
      {"TJ", [](TPDFRenderer& r) {
         // TJ draws only when the preceding "[" collected at least one element; Tj sets ArrayCount
         // to 1 so ShowText takes one operand.
         if (r.run_->ArrayCount > 0) r.ShowText();
       }},
      {"'", [](TPDFRenderer& r) { r.ShowNextLine(false); }},
      {"\"", [](TPDFRenderer& r) { r.ShowNextLine(true); }},
  };
  const auto found = kOperators.find(token);
  if (found == kOperators.end()) return false;
  found->second(*this);
  return true;
}

// For "/F1 12 Tf" the size 12 is popped first, then the font name "/F1".
void TPDFRenderer::SetFont() {
  auto& state = run_->State;
  state.FontSize = PopNumber();
  state.FontText = PopString();
  SelectFont();
}

void TPDFRenderer::SetTextMatrix() {
  auto& state = run_->State;
  // Operands are popped in reverse, so a is popped last, as the first argument. Both the text
  // matrix and the line matrix take the new value.
  const double f = PopNumber(), e = PopNumber(), d = PopNumber(), c = PopNumber(), b = PopNumber();
  MatrixSet(state.TextMatrix, PopNumber(), b, c, d, e, f);
  state.TextLineMatrix = state.TextMatrix;
}

// TD also sets the leading to -ty: "0 -14 TD" moves down 14 and makes Leading 14, which T* then
// reuses.
void TPDFRenderer::MoveTextLine(bool setLeading) {
  auto& state = run_->State;
  const double ty = PopNumber(), tx = PopNumber();
  if (setLeading) state.Leading = -ty;
  MatrixMultiply(state.TextLineMatrix, {1, 0, 0, 1, tx, ty}, state.TextLineMatrix);
  state.TextMatrix = state.TextLineMatrix;
}

void TPDFRenderer::NextTextLine() {
  auto& state = run_->State;
  // T* is a line move by (0, -Leading), the same step as "0 -TL Td".
  MatrixMultiply(state.TextLineMatrix, {1, 0, 0, 1, 0, -state.Leading}, state.TextLineMatrix);
  state.TextMatrix = state.TextLineMatrix;
}

// A q past the depth limit saves nothing and the Q that pairs with it
// restores nothing: the page goes on in the state it has.
void TPDFRenderer::SaveOperator() {
  auto& run = *run_;
  // Past kMaxSaveDepth the q only counts itself in DroppedSaves.
  if (run.States.size() >= static_cast<size_t>(limits::kMaxSaveDepth)) {
    ++run.DroppedSaves;
    return;
  }
  SaveGraphicsState();
}

void TPDFRenderer::RestoreOperator() {
  auto& run = *run_;
  // Dropped saves are paired with the first Qs that follow, so the Qs that match real saves still
  // restore them.
  if (run.DroppedSaves > 0) {
    --run.DroppedSaves;
    return;
  }
  // Passing true reselects the font, since the restored state may name a different one.
  RestoreGraphicsState(true);
}

// The renderer's own saves (around forms, images and glyph procedures) are
// paired within one operator and bounded by the nesting depth.
void TPDFRenderer::SaveGraphicsState() {
  auto& run = *run_;
  device_->SaveUserState();
  // The clip handle is stored in the state before the push, so the saved copy carries the clip
  // that a restore returns to.
  run.State.ClipHandle = canvas_->SaveClip();
  run.States.push_back(run.State);
}

void TPDFRenderer::RestoreGraphicsState(bool selectFont) {
  auto& run = *run_;
  // The save made when the content started is never undone: a Q without
  // its q keeps the state.
  if (run.States.size() > 1) {
    run.State = std::move(run.States.back());
    run.States.pop_back();
    // Only a save of this content is undone on the device: a stray Q
    // would undo its caller's.
    device_->RestoreUserState();
  }
  // The clip is restored even when nothing was popped, so a stray Q resets the clip to that of the
  // content's first save.
  canvas_->RestoreClip(run.State.ClipHandle);
  if (!device_->KeepsUserSpace()) matrix_ = run.State.Matrix;
  if (selectFont) SelectFont();
}

void TPDFRenderer::ConcatMatrix() {
  // For "1 0 0 1 10 20 cm" the values pop as f=20, e=10, d=1, c=0, b=0 and then a=1.
  const double f = PopNumber(), e = PopNumber(), d = PopNumber(), c = PopNumber(), b = PopNumber();
  const double a = PopNumber();
  ConcatOrPrepend({a, b, c, d, e, f});
}

void TPDFRenderer::ApplyExtGState(const std::string& name) {
  // The name keeps its leading slash here; NamedResource strips it. An entry typed as anything
  // other than ExtGState is ignored.
  if (name.empty()) return;
  auto* dictionary = PdxCast<TPDFDictionary>(ResolveObject(NamedResource("ExtGState", name)));
  if (!dictionary) return;
  const std::string type = dictionary->GetTypeName();
  if (!type.empty() && type != "ExtGState") return;
  auto& state = run_->State;
  // Only entries present and numeric are applied; absent keys leave the state as it was.
  auto number = [&](std::string_view key, auto apply) {
    if (auto* value = PdxCast<TPDFNumeric>(ResolvedEntry(dictionary, key))) apply(value->GetValue());
  };
  // A device in user space keeps its own line style: it is handed these as
  // it is handed w, J, j and M.
  number("LW", [&](double v) {
    device_->UserLineWidth(v);
    state.LineWidth = v;
  });
  number("LC", [&](double v) {
    state.LineCap = SaturateRound<int32_t>(v);
    device_->UserLineCap(state.LineCap);
  });
  number("LJ", [&](double v) {
    state.LineJoin = SaturateRound<int32_t>(v);
    device_->UserLineJoin(state.LineJoin);
  });
  number("ML", [&](double v) {
    device_->UserMiterLimit(v);
    state.MiterLimit = v;
  });
  ApplyDashEntry(ResolvedEntry(dictionary, "D"));
  // Opacities are scaled by the enclosing group's: a group at 0.5 with ca 0.8 fills at 0.4.
  number("CA", [&](double v) { state.StrokeOpacity = v * state.GroupOpacity; });
  number("ca", [&](double v) { state.FillOpacity = v * state.GroupOpacity; });
  if (TPDFObject* mask = ResolvedEntry(dictionary, "SMask")) ApplySoftMask(mask);
  if (TPDFObject* mode = ResolvedEntry(dictionary, "BM")) ApplyBlendMode(mode);
  auto* font = PdxCast<TPDFArray>(ResolvedEntry(dictionary, "Font"));
  // /Font must be a two-element array of a reference and a size; the reference's text becomes
  // FontText for SelectFont to resolve.
  if (font && font->GetCount() == 2) {
    auto* reference = PdxCast<TPDFIndRef>(font->GetItem(0));
    auto* size = PdxCast<TPDFNumeric>(font->GetItem(1));
    if (reference && size) {
      state.FontText = reference->ToText();
      state.FontSize = size->GetValue();
      SelectFont();
    }
  }
}

// /D is [dashArray dashPhase], as the operands of d.
void TPDFRenderer::ApplyDashEntry(TPDFObject* value) {
  auto* entry = PdxCast<TPDFArray>(value);
  // Anything but a two-element array, a numeric array plus a numeric phase, leaves the dash
  // unchanged.
  if (!entry || entry->GetCount() != 2) return;
  auto* elements = PdxCast<TPDFArray>(ResolveObject(entry->GetItem(0)));
  auto* phase = PdxCast<TPDFNumeric>(ResolveObject(entry->GetItem(1)));
  const auto numbers = elements ? elements->ResolvedNumbers() : std::nullopt;
  if (numbers && phase) SetDashPattern(*numbers, phase->GetValue());
}

void TPDFRenderer::ApplyBlendMode(TPDFObject* value) { run_->State.BlendMode = BlendModeOf(value); }

// Content inside hidden content stays hidden, whatever its own groups say.
void TPDFRenderer::BeginMarkedContent(const std::string& tag, const std::string& properties) {
  auto& run = *run_;
  // The visibility before this section is pushed first, so the matching EMC restores it whatever
  // the tag.
  run.MarkedContent.push_back(run.Visible);
  if (DecodeNameEscapes(tag) != "/OC" || properties.empty()) return;
  TPDFObject* entry = ResolveObject(NamedResource("Properties", properties));
  // A hidden group only turns visibility off and never back on, which keeps nested content hidden.
  if (optionalContent_.Hidden(entry)) run.Visible = false;
}

void TPDFRenderer::EndMarkedContent() {
  auto& run = *run_;
  // An EMC with no open section makes the content visible again.
  if (run.MarkedContent.empty()) {
    run.Visible = true;
    return;
  }
  run.Visible = run.MarkedContent.back();
  run.MarkedContent.pop_back();
}

void TPDFRenderer::DrawAnnotations(TPDFDictionary* page) {
  auto* annots = PdxCast<TPDFArray>(ResolvedEntry(page, "Annots"));
  if (!annots) return;
  for (int32_t i = 0; i < annots->GetCount(); ++i) {
    // Only annotations held by indirect reference are drawn; direct dictionaries in /Annots are
    // skipped.
    if (!PdxCast<TPDFIndRef>(annots->GetItem(i))) continue;
    auto* annotation = PdxCast<TPDFDictionary>(ResolveObject(annots->GetItem(i)));
    if (!annotation) continue;
    auto* flagsValue = PdxCast<TPDFNumeric>(ResolvedEntry(annotation, "F"));
    const int32_t flags = flagsValue ? flagsValue->GetInteger() : 0;
    // Each annotation starts from the base matrix, not from whatever the page content left in
    // matrix_.
    matrix_ = baseMatrix_;
    // Flags 36 (Print plus NoView) are shown when printing but not on screen; flags 0 are shown
    // only on screen.
    const bool shown = printing_
                           ? !(flags & kAnnotHidden) && (flags & kAnnotPrint)
                           : !(flags & (kAnnotHidden | kAnnotNoView));
    // The annotation's own /OC can also hide it, through the same optional-content test as marked
    // content.
    if (shown && !optionalContent_.Hidden(ResolvedEntry(annotation, "OC"))) DrawAnnotation(annotation);
  }
}

}  // namespace orv::pdx
