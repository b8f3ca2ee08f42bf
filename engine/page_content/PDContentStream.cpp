/*
 * Interprets a PDF content stream: a parser hands out objects one at a time, non-operator objects
 * pile up as operands, and each operator is looked up by name in a sorted table that gives its
 * operand count, operand types and member handler. Handlers change the shared TovPDState and pass
 * each change on to the export device. Run prepares the state for a page, RunForm runs a form with
 * a given state, resources and running operator count, and ContinueFrom carries the state, pending
 * operands and counters over from a previous stream. The marked-content depth and the depth at
 * which optional content began hiding decide what reaches the device, while hidden text still
 * moves the pen. Inline images are read from the same source between BI and EI, and per-page
 * budgets on operators and glyphs bound the work.
 */
#include "PDContentStream.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Exception.h"
#include "Limits.h"
#include "PDArray.h"
#include "PDCIDFont.h"
#include "PDCommand.h"
#include "PDBaseDoc.h"
#include "PDCatalog.h"
#include "PDContents.h"
#include "PDDeviceCMYKColorSpace.h"
#include "PDDeviceGrayColorSpace.h"
#include "PDDeviceRGBColorSpace.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "EmbededStream.h"
#include "PDExportDevice.h"
#include "PDFilterManager.h"
#include "PDFont.h"
#include "PDForm.h"
#include "PDGState.h"
#include "PDImage.h"
#include "PDInteger.h"
#include "PDLexer.h"
#include "PDName.h"
#include "PDOptionalContent.h"
#include "PDPage.h"
#include "PDParser.h"
#include "PDPatternColorSpace.h"
#include "PDRect.h"
#include "PDResource.h"
#include "PDStream.h"
#include "PDString.h"
#include "PDUtils.h"
#include "PDValues.h"
#include "Stream.h"

namespace orv {

namespace {

using T = TovPDContentStream::TOperandType;
using C = TovPDContentStream;

// Operand type rows for kOperatorTable, six slots each; an entry with a negative count is checked
// only against its first slot, so kNumbers serves every fixed count up to six. Operators mapped to
// NoOperation still consume their operands and count against the operator budget, and F shares the
// handler of f.
constexpr std::array<T, 6> kNone{T::None};
constexpr std::array<T, 6> kNumbers{T::Number, T::Number, T::Number, T::Number, T::Number, T::Number};
constexpr std::array<T, 6> kName{T::Name};
constexpr std::array<T, 6> kString{T::String};
constexpr std::array<T, 6> kInteger{T::Integer};

}  // namespace

// Sorted by byte value, which the lookup relies on.
const TovPDContentStream::TovOperator TovPDContentStream::kOperatorTable[kOperatorCount] = {
    {"\"", 3, {T::Number, T::Number, T::String}, &C::SpacingNextLineShowString},
    {"'", 1, kString, &C::NextLineShowString},
    {"B", 0, kNone, &C::PaintB},
    {"B*", 0, kNone, &C::PaintBStar},
    {"BDC", 2, {T::Name, T::DictionaryOrName}, &C::BeginMarkedContentWithProperties},
    {"BI", 0, kNone, &C::BeginImage},
    {"BMC", 1, kName, &C::BeginMarkedContent},
    {"BT", 0, kNone, &C::BeginText},
    {"BX", 0, kNone, &C::NoOperation},
    {"CS", 1, kName, &C::StrokeColorSpace},
    {"DP", 2, {T::Name, T::DictionaryOrName}, &C::NoOperation},
    {"Do", 1, kName, &C::DrawXObject},
    {"EI", 0, kNone, &C::NoOperation},
    {"EMC", 0, kNone, &C::EndMarkedContent},
    {"ET", 0, kNone, &C::EndText},
    {"EX", 0, kNone, &C::NoOperation},
    {"F", 0, kNone, &C::Paintf},
    {"G", 1, kNumbers, &C::StrokeGray},
    {"ID", 0, kNone, &C::NoOperation},
    {"J", 1, kInteger, &C::SetLineCap},
    {"K", 4, kNumbers, &C::StrokeCMYK},
    {"M", 1, kNumbers, &C::SetMiterLimit},
    {"MP", 1, kName, &C::NoOperation},
    {"Q", 0, kNone, &C::RestoreState},
    {"RG", 3, kNumbers, &C::StrokeRGB},
    {"S", 0, kNone, &C::PaintS},
    {"SC", -4, kNumbers, &C::StrokeColor},
    {"SCN", -33, {T::NumberOrName}, &C::StrokeColorN},
    {"T*", 0, kNone, &C::NextLine},
    {"TD", 2, kNumbers, &C::MoveTextSetLeading},
    {"TJ", 1, {T::Array}, &C::ShowStrings},
    {"TL", 1, kNumbers, &C::SetLeading},
    {"Tc", 1, kNumbers, &C::SetCharSpacing},
    {"Td", 2, kNumbers, &C::MoveText},
    {"Tf", 2, {T::Name, T::Number}, &C::SetFont},
    {"Tj", 1, kString, &C::ShowString},
    {"Tm", 6, kNumbers, &C::SetTextMatrix},
    {"Tr", 1, kInteger, &C::SetRenderMode},
    {"Ts", 1, kNumbers, &C::SetRise},
    {"Tw", 1, kNumbers, &C::SetWordSpacing},
    {"Tz", 1, kNumbers, &C::SetHorizontalScaling},
    {"W", 0, kNone, &C::ClipNonZero},
    {"W*", 0, kNone, &C::ClipEvenOdd},
    {"b", 0, kNone, &C::Paintb},
    {"b*", 0, kNone, &C::PaintbStar},
    {"c", 6, kNumbers, &C::CurveTo},
    {"cm", 6, kNumbers, &C::ConcatMatrix},
    {"cs", 1, kName, &C::FillColorSpace},
    {"d", 2, {T::Array, T::Number}, &C::SetDash},
    {"d0", 2, kNumbers, &C::NoOperation},
    {"d1", 6, kNumbers, &C::NoOperation},
    {"f", 0, kNone, &C::Paintf},
    {"f*", 0, kNone, &C::PaintfStar},
    {"g", 1, kNumbers, &C::FillGray},
    {"gs", 1, kName, &C::SetGState},
    {"h", 0, kNone, &C::ClosePath},
    {"i", 1, kNumbers, &C::SetFlatness},
    {"j", 1, kInteger, &C::SetLineJoin},
    {"k", 4, kNumbers, &C::FillCMYK},
    {"l", 2, kNumbers, &C::LineTo},
    {"m", 2, kNumbers, &C::MoveTo},
    {"n", 0, kNone, &C::EndPath},
    {"q", 0, kNone, &C::SaveState},
    {"re", 4, kNumbers, &C::Rectangle},
    {"rg", 3, kNumbers, &C::FillRGB},
    {"ri", 1, kName, &C::NoOperation},
    {"s", 0, kNone, &C::Paints},
    {"sc", -4, kNumbers, &C::FillColor},
    {"scn", -33, {T::NumberOrName}, &C::FillColorN},
    {"sh", 1, kName, &C::NoOperation},
    {"v", 4, kNumbers, &C::CurveToV},
    {"w", 1, kNumbers, &C::SetLineWidth},
    {"y", 4, kNumbers, &C::CurveToY},
};

namespace {

// Anything that is not a number reads as 0.0, which is how a name among colour components or a
// non-numeric dash item becomes 0.
double Number(const TovPDBaseObject* operand) { return NumberOf(operand).value_or(0.0); }

// The cast is unchecked: callers pass only operands that Execute has already checked as names, or
// keys that ReadInlineImageDictionary has tested with IsName.
const std::string& NameOf(const TovPDBaseObject* operand) { return static_cast<const TovPDName*>(operand)->GetValue(); }

// 16.16 components: integers exactly, reals rounded half to even.
void ComponentsOf(TovPDContentStream::TOperands operands, TovPDColor& components) {
  // Slots with no operand stay 0, and operands beyond the colour's slots are dropped; "0.5 g"
  // stores half of kFixedOne in the first slot and zeros elsewhere.
  components.fill(0);
  for (size_t i = 0; i < operands.size() && i < components.size(); ++i)
    components[i] = RoundFixed(Number(operands[i]) * kFixedOne);
}

// The hex digits of a show string; anything else is skipped, as the lexer
// tolerates damage elsewhere, so one bad digit no longer ends the stream.
std::vector<uint8_t> HexDigitValues(std::string_view digits) {
  std::vector<uint8_t> values;
  // The digit count is an upper bound, because skipped characters only shrink the result.
  values.reserve(digits.size());
  for (char digit : digits)
    if (int value = HexDigitValue(digit); value >= 0) values.push_back(static_cast<uint8_t>(value));
  return values;
}

// The codes of a literal show string in a composite font, one a character,
// each as many bytes long as the font's code-space ranges give it.
// A code is at most four bytes (ISO 32000-1, 9.7.6.2).
constexpr size_t kMaxCodeBytes = 4;

// At each position the font is asked how many bytes the code takes, given up to four leading
// bytes. The answer is clamped to at least 1 so the loop always advances, and to the bytes left so
// a cut-off last code uses what remains. The bytes are then packed high byte first: bytes 0x82
// 0xA0 with a two-byte range give the code 0x82A0.
std::u32string CodesByCMap(const TovPDFont& font, std::string_view bytes) {
  std::u32string codes;
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = std::clamp<size_t>(font.HexCodeBytes(bytes.substr(at, kMaxCodeBytes)), 1, bytes.size() - at);
    uint32_t code = 0;
    for (size_t i = 0; i < length; ++i) code = code << 8 | static_cast<uint8_t>(bytes[at + i]);
    codes.push_back(static_cast<char32_t>(code));
    at += length;
  }
  return codes;
}

}  // namespace

TovPDContentStream::TovPDContentStream(TovPDDocument* document, TovPDBaseObject* stream, TovPDElement* owner)
    : TovPDElement(stream, document, owner) {}

TovPDContentStream::~TovPDContentStream() = default;

// Exposes the same sorted table, in the same order, that FindOperator searches.
std::span<const TovPDContentStream::TovOperator> TovPDContentStream::GetOperatorTable() { return kOperatorTable; }

// Binary search over the table, comparing names bytewise, so the table order must match that
// comparison: "B" before "B*" before "BDC". An unknown name yields nullptr, and Execute then drops
// the operator together with its operands.
const TovPDContentStream::TovOperator* TovPDContentStream::FindOperator(std::string_view name) {
  const auto* end = std::end(kOperatorTable);
  const auto* found = std::lower_bound(std::begin(kOperatorTable), end, name,
                                       [](const TovOperator& entry, std::string_view wanted) { return entry.name < wanted; });
  return found != end && found->name == name ? found : nullptr;
}

// Installs a new state and clears pending operands, the operator and glyph counts, the
// marked-content depth and the hidden depth; RunForm overrides the operator count and the font
// flag straight afterwards.
void TovPDContentStream::SetState(std::unique_ptr<TovPDState> state) {
  state_ = std::move(state);
  operands_.clear();
  pendingFontUpdate_ = false;
  operatorsRun_ = 0;
  glyphsShown_ = 0;
  markedDepth_ = 0;
  hiddenFrom_ = 0;
}

// Takes over the previous stream's state and counters, so budgets and open marked sections run
// across streams; operands left without an operator at the end of that stream are handed to the
// first operator here. The previous stream's operands are cleared explicitly because a moved-from
// vector is not guaranteed empty.
void TovPDContentStream::ContinueFrom(TovPDContentStream& previous) {
  state_ = std::move(previous.state_);
  // The carried-over last glyph width is zeroed so nothing from the previous stream reads it as a
  // glyph of this one.
  if (state_) state_->LastGlyphWidth = 0;
  operands_ = std::move(previous.operands_);
  previous.operands_.clear();
  pendingFontUpdate_ = previous.pendingFontUpdate_;
  previous.pendingFontUpdate_ = false;
  operatorsRun_ = previous.operatorsRun_;
  glyphsShown_ = previous.glyphsShown_;
  markedDepth_ = previous.markedDepth_;
  hiddenFrom_ = previous.hiddenFrom_;
}

// Null when there is no document or no such page.
TovPDResource* TovPDContentStream::PageResources(int32_t pageNumber) const {
  TovPDPage* page = document_ ? document_->GetPage(pageNumber) : nullptr;
  return page ? page->GetResources() : nullptr;
}

void TovPDContentStream::Run(TovPDExportDevice* device, int32_t pageNumber, const TovPDRect* pageRect,
                             const TovPDRect*, int32_t rotation, double resolutionX, double resolutionY) {
  // The fourth rectangle parameter is unused; resources_ is only replaced when a document is
  // present.
  device_ = device;
  if (document_) resources_ = PageResources(pageNumber);
  // A state left by ContinueFrom is kept; only a first stream builds one from the rotation,
  // resolutions and optional page rectangle.
  if (!state_) {
    std::optional<TovPDPageRect> rect;
    if (pageRect)
      rect = TovPDPageRect{pageRect->GetLeft(), pageRect->GetBottom(), pageRect->GetRight(), pageRect->GetTop()};
    state_ = std::make_unique<TovPDState>(rotation, resolutionX, resolutionY, rect);
  }
  state_->PageNumber = pageNumber;
  try {
    // If the device rejects the default matrix or the initial state, Run returns before any
    // operator is interpreted.
    device_->SetDefaultMatrix(state_->CTM);
    device_->UpdateAll(*state_);
  } catch (const std::exception&) {
    return;  // as damaged content: nothing of this stream runs
  }
  Interpret();
}

void TovPDContentStream::RunForm(TovPDExportDevice* device, std::unique_ptr<TovPDState> state,
                                 TovPDResource* resources, uint64_t& operatorsRun) {
  // operatorsRun is read and written back, so a form's operators draw on the same budget as the
  // stream that drew it.
  device_ = device;
  resources_ = resources;
  SetState(std::move(state));
  operatorsRun_ = operatorsRun;
  // The form may show text without a Tf of its own, in the font it was drawn with.
  pendingFontUpdate_ = true;
  Interpret();
  operatorsRun = operatorsRun_;
}

void TovPDContentStream::Interpret() {
  try {
    // Only a stream object is interpreted; anything else leaves source_ null and nothing runs.
    auto* stream = object_ && object_->IsStream() ? static_cast<TovPDStream*>(object_) : nullptr;
    source_ = stream ? stream->GetStream() : nullptr;
    if (source_) {
      TovPDDocumentIntf* lookup = document_ ? document_->GetBaseDoc() : nullptr;
      parser_ = std::make_unique<TovPDParser>(lookup, std::make_unique<TovPDLexer>(source_), false);
      ExecuteLoop();
    }
  } catch (const std::exception&) {
    // Damaged content ends this stream only; the state stays as it was.
  }
  // Parser and source live only while the loop runs; BeginImage and the skip helpers depend on
  // source_ being set and are only reached from inside ExecuteLoop.
  parser_.reset();
  source_.reset();
}

void TovPDContentStream::ExecuteLoop() {
  // Operands beyond kMaxOperands are silently dropped, so an operator after an overlong run sees
  // only the first kMaxOperands.
  for (;;) {
    std::unique_ptr<TovPDBaseObject> object = parser_->GetObject("", 0, 0);
    if (object->IsEOF()) return;
    if (object->IsCommand()) {
      // A page that never ends (or a content bomb) stops at the shared budget.
      if (++operatorsRun_ > limits::kMaxOperatorsPerPage) return;
      // The operands go with the operator, whatever it does with them.
      const auto held = std::move(operands_);
      // The list is moved out first so a handler that reads the parser itself, as BeginImage does,
      // starts the next operator with empty operands.
      operands_.clear();
      Execute(static_cast<TovPDCommand*>(object.get())->GetValue(), held);
    } else if (operands_.size() < kMaxOperands) {
      operands_.push_back(std::move(object));
    }
  }
}

bool TovPDContentStream::Accepts(TOperandType type, const TovPDBaseObject& operand) {
  switch (type) {
    case T::Boolean: return operand.IsBoolean();
    case T::Integer: return operand.IsInteger();
    case T::Number: return operand.IsNumber();
    case T::String: return operand.IsString();
    case T::Name: return operand.IsName();
    case T::Array: return operand.IsArray();
    case T::DictionaryOrName: return operand.IsDictionary() || operand.IsName();
    case T::NumberOrName: return operand.IsNumber() || operand.IsName();
    // No operator with a fixed count of 0 checks any operand, so None is never consulted in
    // practice.
    case T::None: return false;
  }
  return false;
}

// For a fixed count, too few operands drop the operator, while extra operands are ignored and the
// first ones are used: "0 0 1 0 0 rg" sets the colour from 0 0 1. A negative count is a maximum,
// so "SC" takes zero to four numbers and drops five. An operand of the wrong type drops the whole
// operator, and the handler receives pointers that stay owned by the operand list for the length
// of the call.
void TovPDContentStream::Execute(const std::string& name, const TOperandList& operands) {
  const TovOperator* entry = FindOperator(name);
  if (!entry) return;
  size_t count = operands.size();
  if (entry->count >= 0) {
    if (count < static_cast<size_t>(entry->count)) return;
    count = static_cast<size_t>(entry->count);  // the oldest operands are the ones used
  } else if (count > static_cast<size_t>(-entry->count)) {
    return;
  }
  std::vector<TovPDBaseObject*> passed(count);
  for (size_t i = 0; i < count; ++i) {
    // A variable-length entry keeps its single type in the first slot, which every operand is
    // checked against.
    const TOperandType type = entry->count < 0 ? entry->types[0] : entry->types[i];
    if (!Accepts(type, *operands[i])) return;
    passed[i] = operands[i].get();
  }
  (this->*entry->handler)(passed);
}

// pendingClip_ is 1 for nonzero winding and 2 for even-odd. The path and the clip request are
// always cleared, even without a path, so a W followed by n on an empty path does nothing.
void TovPDContentStream::ApplyPendingClip() {
  if (state_->HasPath() && pendingClip_ == 1) device_->Clip(*state_);
  if (state_->HasPath() && pendingClip_ == 2) device_->EOClip(*state_);
  pendingClip_ = 0;
  state_->NewPath();
}

// --- General graphics state ---

void TovPDContentStream::NoOperation(TOperands) {}

// Past kMaxSaveDepth a q is only counted in DroppedSaves on the current state; RestoreState
// consumes those counts first, so each Q still pairs with its q. The device is told before the
// push and sees the state as saved.
void TovPDContentStream::SaveState(TOperands) {
  if (state_->SaveDepth() >= limits::kMaxSaveDepth) {
    ++state_->DroppedSaves;
    return;
  }
  device_->SaveState(*state_);
  state_ = TovPDState::Save(std::move(state_));
}

// The device is told after the pop, so it sees the restored state.
void TovPDContentStream::RestoreState(TOperands) {
  if (state_->DroppedSaves > 0) {
    --state_->DroppedSaves;
    return;
  }
  state_ = TovPDState::Restore(std::move(state_));
  device_->RestoreState(*state_);
}

// The matrix is concatenated to the state before the device is told of it, and the font is marked
// for re-sending because the text rendering depends on the transformation.
void TovPDContentStream::ConcatMatrix(TOperands o) {
  const TovPDMatrix matrix(Number(o[0]), Number(o[1]), Number(o[2]), Number(o[3]), Number(o[4]), Number(o[5]));
  state_->ConcatMatrix(matrix);
  device_->UpdateCTM(*state_, matrix);
  pendingFontUpdate_ = true;
}

void TovPDContentStream::SetLineWidth(TOperands o) {
  state_->LineWidth = Number(o[0]);
  device_->UpdateLineWidth(*state_);
}

void TovPDContentStream::SetLineCap(TOperands o) {
  // Execute has already required an integer; the fallback only covers an integer value that cannot
  // be read.
  state_->LineCap = IntegerOf(o[0]).value_or(0);
  device_->UpdateLineCap(*state_);
}

void TovPDContentStream::SetLineJoin(TOperands o) {
  state_->LineJoin = IntegerOf(o[0]).value_or(0);
  device_->UpdateLineJoin(*state_);
}

void TovPDContentStream::SetMiterLimit(TOperands o) {
  state_->MiterLimit = Number(o[0]);
  device_->UpdateMiterLimit(*state_);
}

void TovPDContentStream::SetFlatness(TOperands o) {
  state_->Flatness = Number(o[0]);
  device_->UpdateFlatness(*state_);
}

void TovPDContentStream::SetDash(TOperands o) {
  // Execute has already checked that the first operand is an array, so the cast holds; the array
  // may be empty, giving an empty dash pattern.
  const auto* array = static_cast<const TovPDArray*>(o[0]);
  TovDashArray dashes(static_cast<size_t>(array->GetCount()));
  // An item that is not a number counts as 0.
  for (int32_t i = 0; i < array->GetCount(); ++i) dashes[i] = static_cast<float>(Number(array->GetItem(i)));
  state_->SetDash(std::move(dashes), array->GetCount(), Number(o[1]));
  device_->UpdateLineDash(*state_);
}

// Only the stroke and fill alpha of the named ExtGState are used. A value of -1 keeps the current
// alpha, yet the device is updated either way; an unknown name changes nothing.
void TovPDContentStream::SetGState(TOperands o) {
  TovPDGState* parameters = resources_ ? resources_->GetExtGState(NameOf(o[0])) : nullptr;
  if (!parameters) return;
  const double stroke = parameters->GetStrokeAlpha();
  if (stroke != -1) state_->StrokeAlpha = stroke;
  device_->UpdateStrokeOpacity(*state_);
  const double fill = parameters->GetFillAlpha();
  if (fill != -1) state_->FillAlpha = fill;
  device_->UpdateFillOpacity(*state_);
}

// --- Path construction ---

void TovPDContentStream::MoveTo(TOperands o) { state_->MoveTo(Number(o[0]), Number(o[1])); }

void TovPDContentStream::LineTo(TOperands o) { state_->LineTo(Number(o[0]), Number(o[1])); }

void TovPDContentStream::CurveTo(TOperands o) {
  state_->CurveTo(Number(o[0]), Number(o[1]), Number(o[2]), Number(o[3]), Number(o[4]), Number(o[5]));
}

// For v, the first control point is the current point.
void TovPDContentStream::CurveToV(TOperands o) {
  state_->CurveTo(state_->CurrentX, state_->CurrentY, Number(o[0]), Number(o[1]), Number(o[2]), Number(o[3]));
}

void TovPDContentStream::CurveToY(TOperands o) {
  // For y, the second control point repeats the end point.
  state_->CurveTo(Number(o[0]), Number(o[1]), Number(o[2]), Number(o[3]), Number(o[2]), Number(o[3]));
}

// h with no current path is ignored.
void TovPDContentStream::ClosePath(TOperands) {
  if (state_->HasPath()) state_->ClosePath();
}

void TovPDContentStream::Rectangle(TOperands o) {
  // Lays out the four corners counterclockwise from the origin corner: "10 20 30 40 re" gives
  // (10,20), (40,20), (40,60), (10,60), then closes. A negative width or height simply runs the
  // corners the other way.
  const double x = Number(o[0]), y = Number(o[1]), w = Number(o[2]), h = Number(o[3]);
  state_->MoveTo(x, y);
  state_->LineTo(x + w, y);
  state_->LineTo(x + w, y + h);
  state_->LineTo(x, y + h);
  state_->ClosePath();
}

// --- Path painting and clipping ---

void TovPDContentStream::Paint(bool close, int fill, bool stroke) {
  if (!state_->HasPath()) return;
  if (state_->HasSubPaths()) {
    if (close) state_->ClosePath();
    // Pattern colour spaces are not painted because the pattern itself is never resolved.
    auto isPattern = [](const TovPDColorSpace* space) {
      return space && space->GetKind() == TovPDColorSpaceKind::Pattern;
    };
    // Hidden optional content paints nothing, but its clip still holds (ISO 32000-1, 8.11.3.1).
    if (fill != 0 && !IsHidden() && !isPattern(state_->GetFillColorSpace())) {
      if (fill == 1) device_->Fill(*state_);
      else device_->EOFill(*state_);
    }
    if (stroke && !IsHidden() && !isPattern(state_->GetStrokeColorSpace())) device_->Stroke(*state_);
  }
  ApplyPendingClip();
}

// S strokes and s closes first; f and F fill nonzero and f* even-odd; B and B* fill then stroke; b
// and b* close, fill and stroke. n only applies a pending clip, and W and W* only request one for
// the next painting operator or n.
void TovPDContentStream::PaintS(TOperands) { Paint(false, 0, true); }
void TovPDContentStream::Paints(TOperands) { Paint(true, 0, true); }
void TovPDContentStream::Paintf(TOperands) { Paint(false, 1, false); }
void TovPDContentStream::PaintfStar(TOperands) { Paint(false, 2, false); }
void TovPDContentStream::PaintB(TOperands) { Paint(false, 1, true); }
void TovPDContentStream::PaintBStar(TOperands) { Paint(false, 2, true); }
void TovPDContentStream::Paintb(TOperands) { Paint(true, 1, true); }
void TovPDContentStream::PaintbStar(TOperands) { Paint(true, 2, true); }
void TovPDContentStream::EndPath(TOperands) { ApplyPendingClip(); }
void TovPDContentStream::ClipNonZero(TOperands) { pendingClip_ = 1; }
void TovPDContentStream::ClipEvenOdd(TOperands) { pendingClip_ = 2; }

// --- Colour ---

void TovPDContentStream::UpdateColorSpace(bool fill) {
  if (fill) device_->UpdateFillColorSpace(*state_);
  else device_->UpdateStrokeColorSpace(*state_);
}

// Operands go through the 16.16 conversion before reaching the state and the device.
void TovPDContentStream::StoreColor(bool fill, TOperands operands) {
  TovPDColor components;
  ComponentsOf(operands, components);
  ApplyColor(fill, components);
}

void TovPDContentStream::ApplyColor(bool fill, const TovPDColor& components) {
  if (fill) {
    state_->SetFillColor(components);
    device_->UpdateFillColor(*state_);
  } else {
    state_->SetStrokeColor(components);
    device_->UpdateStrokeColor(*state_);
  }
}

// The space is set and announced before the colour, so the device interprets the new colour in the
// new space.
void TovPDContentStream::SetDeviceColor(bool fill, std::unique_ptr<TovPDColorSpace> space, TOperands operands) {
  if (fill) state_->SetFillColorSpace(std::move(space));
  else state_->SetStrokeColorSpace(std::move(space));
  UpdateColorSpace(fill);
  StoreColor(fill, operands);
}

void TovPDContentStream::FillGray(TOperands o) {
  SetDeviceColor(true, std::make_unique<TovPDDeviceGrayColorSpace>(), o);
}
void TovPDContentStream::StrokeGray(TOperands o) {
  SetDeviceColor(false, std::make_unique<TovPDDeviceGrayColorSpace>(), o);
}
void TovPDContentStream::FillRGB(TOperands o) { SetDeviceColor(true, std::make_unique<TovPDDeviceRGBColorSpace>(), o); }
void TovPDContentStream::StrokeRGB(TOperands o) {
  SetDeviceColor(false, std::make_unique<TovPDDeviceRGBColorSpace>(), o);
}
void TovPDContentStream::FillCMYK(TOperands o) {
  SetDeviceColor(true, std::make_unique<TovPDDeviceCMYKColorSpace>(), o);
}
void TovPDContentStream::StrokeCMYK(TOperands o) {
  SetDeviceColor(false, std::make_unique<TovPDDeviceCMYKColorSpace>(), o);
}

// A resource of that name wins over the built-in families. Failing both, the operator is ignored
// and the current space and colour stay.
void TovPDContentStream::SetColorSpace(bool fill, TOperands o) {
  const std::string& name = NameOf(o[0]);
  TovPDColorSpace* space = resources_ ? resources_->GetColorSpace(name) : nullptr;
  std::unique_ptr<TovPDColorSpace> made;
  if (!space) {
    if (name == "DeviceRGB") made = std::make_unique<TovPDDeviceRGBColorSpace>();
    else if (name == "DeviceGray") made = std::make_unique<TovPDDeviceGrayColorSpace>();
    else if (name == "DeviceCMYK") made = std::make_unique<TovPDDeviceCMYKColorSpace>();
    else if (name == "Pattern") made = std::make_unique<TovPDPatternColorSpace>();
    else return;
    space = made.get();
  }
  // The colour is reset to the space's default, as selecting a space requires; the state owns a
  // built-in space, while a resource space is passed by pointer and stays owned by the resources.
  TovPDColor components{};
  space->GetDefaultColor(components);
  if (made) {
    if (fill) state_->SetFillColorSpace(std::move(made));
    else state_->SetStrokeColorSpace(std::move(made));
  } else {
    if (fill) state_->SetFillColorSpace(space);
    else state_->SetStrokeColorSpace(space);
  }
  UpdateColorSpace(fill);
  ApplyColor(fill, components);
}

void TovPDContentStream::FillColorSpace(TOperands o) { SetColorSpace(true, o); }
void TovPDContentStream::StrokeColorSpace(TOperands o) { SetColorSpace(false, o); }
void TovPDContentStream::FillColor(TOperands o) { StoreColor(true, o); }
void TovPDContentStream::StrokeColor(TOperands o) { StoreColor(false, o); }

// The component count must match the space exactly or the operator is ignored. With a pattern
// space, the last operand is the pattern name and is dropped, and the rest must match the base
// space: "0.2 0.4 0.6 /P1 scn" over an RGB base stores 0.2 0.4 0.6. A pattern without a base, or a
// lone name, sets nothing.
void TovPDContentStream::SetColorN(bool fill, TOperands o) {
  const TovPDColorSpace* space = fill ? state_->GetFillColorSpace() : state_->GetStrokeColorSpace();
  if (!space) return;
  if (space->GetKind() == TovPDColorSpaceKind::Pattern) {
    // The last operand names the pattern, which is not resolved.
    if (o.size() <= 1) return;
    const TovPDColorSpace* base = static_cast<const TovPDPatternColorSpace*>(space)->GetBase();
    if (!base || base->GetComponentCount() != static_cast<int32_t>(o.size()) - 1) return;
    // Only the component operands stay; the pattern name is dropped.
    o = o.first(o.size() - 1);
  } else if (space->GetComponentCount() != static_cast<int32_t>(o.size())) {
    return;
  }
  // A name among the components counts as 0.
  StoreColor(fill, o);
}

void TovPDContentStream::FillColorN(TOperands o) { SetColorN(true, o); }
void TovPDContentStream::StrokeColorN(TOperands o) { SetColorN(false, o); }

// --- Text objects and text state ---

void TovPDContentStream::BeginText(TOperands) {
  state_->TextMatrix = TovPDMatrix();
  state_->SetTextPosition(0, 0);
  device_->UpdateTextMatrix(*state_);
  device_->UpdateTextPosition(*state_);
  pendingFontUpdate_ = true;
}

// Only the device is told; the text matrix and position stay as they are.
void TovPDContentStream::EndText(TOperands) { device_->EndTextObject(*state_); }

void TovPDContentStream::SetCharSpacing(TOperands o) {
  state_->CharSpacing = Number(o[0]);
  device_->UpdateCharSpacing(*state_);
}

void TovPDContentStream::SetWordSpacing(TOperands o) {
  state_->WordSpacing = Number(o[0]);
  device_->UpdateWordSpacing(*state_);
}

void TovPDContentStream::SetRenderMode(TOperands o) {
  state_->RenderMode = IntegerOf(o[0]).value_or(0);
  device_->UpdateRenderMode(*state_);
}

void TovPDContentStream::SetRise(TOperands o) {
  state_->Rise = Number(o[0]);
  device_->UpdateRise(*state_);
}

void TovPDContentStream::SetHorizontalScaling(TOperands o) {
  // Stored as a fraction: 100 becomes 1.0 and 50 becomes 0.5.
  state_->HorizontalScaling = Number(o[0]) / 100.0;
  device_->UpdateHorizontalScaling(*state_);
  pendingFontUpdate_ = true;
}

// Leading is only stored; the device sees it through the positions that T*, ' and " compute from
// it.
void TovPDContentStream::SetLeading(TOperands o) { state_->Leading = Number(o[0]); }

// An unknown font name leaves both the font and the size unchanged. The device gets the font at
// the next show, through BeginShow.
void TovPDContentStream::SetFont(TOperands o) {
  TovPDFont* font = resources_ ? resources_->GetFont(NameOf(o[0])) : nullptr;
  if (!font) return;
  state_->Font = font;
  state_->FontSize = Number(o[1]);
  pendingFontUpdate_ = true;
}

void TovPDContentStream::MoveText(TOperands o) {
  // The move is from the start of the current line, not from where the last glyph left the pen: a
  // line at (100,700) with "0 -14 Td" starts at (100,686).
  state_->SetTextPosition(state_->LineX + Number(o[0]), state_->LineY + Number(o[1]));
  device_->UpdateTextPosition(*state_);
}

void TovPDContentStream::MoveTextSetLeading(TOperands o) {
  // The leading is set before the move, from the same operand: "0 -14 TD" sets the leading to 14
  // and then moves down by 14.
  state_->Leading = -Number(o[1]);
  MoveText(o);
}

void TovPDContentStream::SetTextMatrix(TOperands o) {
  // The matrix is replaced, not concatenated.
  state_->TextMatrix.SetValues(Number(o[0]), Number(o[1]), Number(o[2]), Number(o[3]), Number(o[4]), Number(o[5]));
  state_->SetTextPosition(0, 0);
  device_->UpdateTextMatrix(*state_);
  device_->UpdateTextPosition(*state_);
  pendingFontUpdate_ = true;
}

void TovPDContentStream::NextLine(TOperands) {
  // With a line start of (100,686) and leading 14, the next line starts at (100,672).
  state_->SetTextPosition(state_->LineX, state_->LineY - state_->Leading);
  device_->UpdateTextPosition(*state_);
}

// --- Text showing ---

bool TovPDContentStream::BeginShow() {
  // With no font selected, every show operator returns here, before ' or " has moved to the next
  // line and before " has set its spacings.
  if (!state_->Font) return false;
  if (pendingFontUpdate_) {
    device_->UpdateFont(*state_);
    pendingFontUpdate_ = false;
  }
  return true;
}

void TovPDContentStream::ShowString(TOperands o) {
  if (!BeginShow()) return;
  device_->BeginString(*state_);
  ShowPiece(*o[0]);
  device_->EndString(*state_);
}

void TovPDContentStream::NextLineShowString(TOperands o) {
  if (!BeginShow()) return;
  // NextLine ignores its operands, so an empty list is enough.
  NextLine({});
  device_->BeginString(*state_);
  ShowPiece(*o[0]);
  device_->EndString(*state_);
}

void TovPDContentStream::SpacingNextLineShowString(TOperands o) {
  if (!BeginShow()) return;
  // The first operand is the word spacing and the second the character spacing.
  state_->WordSpacing = Number(o[0]);
  state_->CharSpacing = Number(o[1]);
  state_->SetTextPosition(state_->LineX, state_->LineY - state_->Leading);
  device_->UpdateWordSpacing(*state_);
  device_->UpdateCharSpacing(*state_);
  device_->UpdateTextPosition(*state_);
  device_->BeginString(*state_);
  ShowPiece(*o[2]);
  device_->EndString(*state_);
}

// The whole array is one device string. Numbers move the pen through AdjustmentMove and reach the
// device as the raw amount; strings are shown; other items are skipped.
void TovPDContentStream::ShowStrings(TOperands o) {
  if (!BeginShow()) return;
  const auto* array = static_cast<const TovPDArray*>(o[0]);
  device_->BeginString(*state_);
  for (int32_t i = 0; i < array->GetCount(); ++i) {
    const TovPDBaseObject* item = array->GetItem(i);
    if (!item) continue;
    if (item->IsNumber()) {
      const double amount = Number(item);
      const TPointD move = AdjustmentMove(amount);
      state_->AdjustTextPosition(move.X, move.Y);
      device_->TextAdjust(*state_, amount);
    } else if (item->IsString()) {
      ShowPiece(*item);
    }
  }
  device_->EndString(*state_);
}

// The full byte string still goes to the device for whole-string drawing; only the codes are cut
// to the budget. With 10 glyphs left, at most 40 bytes are widened.
void TovPDContentStream::ShowPiece(const TovPDBaseObject& string) {
  const auto& text = static_cast<const TovPDString&>(string);
  if (text.IsHex()) {
    ShowHexText(text.GetValue());
    return;
  }
  // Each byte is one character of the show string, as the file gives it.
  // Only what the page's glyph budget can still show is widened (a code is
  // at most four bytes): a string may hold tens of millions.
  const std::string& bytes = text.GetValue();
  // glyphsShown_ can pass the maximum by one, because the check in ShowText increments before
  // comparing, so the min keeps the subtraction from wrapping.
  const uint64_t glyphsLeft = limits::kMaxGlyphsPerPage - std::min(glyphsShown_, limits::kMaxGlyphsPerPage);
  const size_t widened = static_cast<size_t>(std::min<uint64_t>(bytes.size(), glyphsLeft * kMaxCodeBytes));
  // A CMap program reads codes of one to four bytes (a predefined CMap such
  // as 90ms-RKSJ-H or UniJIS-UTF8-H): each character then holds one code, as
  // for a hex string.
  if (const auto* composite = dynamic_cast<const TovPDCIDFont*>(state_->Font); composite && composite->HasCMapProgram()) {
    ShowText(CodesByCMap(*composite, std::string_view(bytes).substr(0, widened)), bytes);
    return;
  }
  std::u32string wide(widened, U'\0');
  std::transform(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(widened), wide.begin(),
                 [](char byte) { return static_cast<char32_t>(static_cast<uint8_t>(byte)); });
  ShowText(wide, bytes);
}

// For a simple font asking for one byte, "4142" gives the codes 0x41 and 0x42, each shown on its
// own; a composite font asking for two bytes turns "82A0" into the single code 0x82A0. The device
// bytes are rebuilt from the code, codeBytes of them, high byte first.
void TovPDContentStream::ShowHexText(const std::string& text) {
  // A simple font takes two digits a code; a composite font as many as its
  // code-space ranges give the code's bytes (ISO 32000-1, 9.4.3, 9.7.6.2),
  // four where it names none. A short last group is padded on the left.
  const TovPDFont& font = *state_->Font;
  const std::vector<uint8_t> digits = HexDigitValues(text);
  for (size_t start = 0; start < digits.size();) {
    std::string lead;
    // Up to four bytes are assembled from digit pairs so the font can judge the code length from
    // its leading bytes.
    for (size_t i = start; i < digits.size() && lead.size() < kMaxCodeBytes; i += 2)
      lead.push_back(static_cast<char>(i + 1 < digits.size() ? digits[i] * 16 + digits[i + 1] : digits[i]));
    const size_t codeBytes = font.HexCodeBytes(lead);
    const size_t end = std::min(digits.size(), start + 2 * codeBytes);
    uint32_t code = 0;
    for (size_t i = start; i < end; ++i) code = code * 16 + digits[i];
    std::string bytes;
    for (size_t k = codeBytes; k-- > 0;) bytes.push_back(static_cast<char>(code >> (8 * k) & 0xFF));
    ShowText(std::u32string(1, static_cast<char32_t>(code)), bytes);
    start = end;
  }
}

// Sets the glyph's advance and origin on the state and answers where the pen
// moves after it: along the line, or down the column in vertical writing,
// where horizontal scaling does not apply (ISO 32000-1, 9.4.4).
TPointD TovPDContentStream::GlyphMove(const TovPDCharInfo& info, double spacing) {
  // With width 0.5, size 12, spacing 1 and scaling 1, the pen moves 7 along the line. In vertical
  // writing, an advance of -1 at size 10 with no spacing moves it by (0,-10) and records a width
  // of 10.
  TovPDState& state = *state_;
  if (!info.vertical) {
    state.LastGlyphWidth = info.width * state.FontSize;
    state.LastGlyphOriginX = state.LastGlyphOriginY = 0;
    return {(info.width * state.FontSize + spacing) * state.HorizontalScaling, 0};
  }
  state.LastGlyphWidth = -info.vertical->advance * state.FontSize;
  state.LastGlyphOriginX = -info.vertical->originX * state.FontSize * state.HorizontalScaling;
  state.LastGlyphOriginY = -info.vertical->originY * state.FontSize;
  return {0, info.vertical->advance * state.FontSize + spacing};
}

// Where a TJ number moves the pen: thousandths of the font size (ISO
// 32000-1, 9.4.4) back along a line, scaled as the glyphs' advance is (a
// negative size or horizontal scaling runs it leftwards), or down a column
// in vertical writing, unscaled, a positive number further down.
TPointD TovPDContentStream::AdjustmentMove(double amount) const {
  // An amount of 250 at size 12 gives a shift of -3: (-3,0) along a line with scaling 1, or (0,-3)
  // in writing mode 1.
  const double shift = -amount / 1000.0 * state_->FontSize;
  if (state_->Font->GetWritingMode() == 1) return {0, shift};
  return {shift * state_->HorizontalScaling, 0};
}

// In single-character mode, each glyph is decoded, positioned and handed over with its move, and
// the pen advances whether or not it is drawn. Otherwise, the raw bytes go to DrawString, and
// neither the pen nor the glyph count moves here. Type 3 text the device asks to skip neither
// draws nor advances the pen, though the begin and end calls still reach the device.
void TovPDContentStream::ShowText(const std::u32string& text, const std::string& bytes) {
  // Hidden text still moves the text position for what follows.
  const bool shown = !IsHidden();
  const bool single = device_->GetSingleChars();
  const TovPDFont& font = *state_->Font;
  const bool skip = font.GetKind() == TovPDFontKind::Type3 && device_->GetSkipType3Text();
  if (single && shown) device_->BeginShowText(*state_, bytes);
  if (!skip && single) {
    size_t position = 0;
    // One string may hold millions of characters: the page's glyph budget ends it.
    while (position < text.size() && ++glyphsShown_ <= limits::kMaxGlyphsPerPage) {
      TovPDCharInfo info;
      font.GetNextChar(text, position, info);
      // A font that consumes nothing would never reach the end of the string.
      position += static_cast<size_t>(std::max(info.advance, 1));
      // Word spacing applies when the decoded text is a single space, whatever the code that
      // produced it.
      const double spacing = state_->CharSpacing + (info.text == u" " ? state_->WordSpacing : 0);
      const TPointD move = GlyphMove(info, spacing);
      if (shown)
        device_->DrawChar(*state_, info.text, state_->CurrentX, state_->CurrentY, move.X, move.Y, info.glyphName);
      state_->AdvanceTextPosition(move.X, move.Y);
    }
  } else if (!skip && shown) {
    device_->DrawString(*state_, bytes, state_->CurrentX, state_->CurrentY);
  }
  if (single && shown) device_->EndShowText(*state_);
}

// --- Marked content and optional content ---

void TovPDContentStream::BeginMarkedContent(TOperands) { ++markedDepth_; }

// The depth rises before any check, so the matching EMC always lowers it. Only an OC tag is
// consulted, and inside a hidden section nested sections are not looked at, so the outermost
// hiding section decides. Example: a hiding BDC sets hiddenFrom_ to 1, a BMC raises the depth to
// 2, its EMC leaves hiding on, and the next EMC clears it.
void TovPDContentStream::BeginMarkedContentWithProperties(TOperands o) {
  ++markedDepth_;
  if (IsHidden() || !o[0]->NameEquals("OC")) return;
  TovPDCatalog* catalog = document_ ? document_->GetCatalog() : nullptr;
  if (!catalog) return;
  // The group or membership dictionary is named in /Properties, or stands
  // inline, freed after this operator.
  const bool named = o[1]->IsName();
  // A name missing from /Properties, or missing resources, passes a null entry to the
  // optional-content check.
  TovPDBaseObject* entry = named ? (resources_ ? resources_->GetProperty(NameOf(o[1])) : nullptr) : o[1];
  const TovOCEntryOwner owner = named ? TovOCEntryOwner::Document : TovOCEntryOwner::Operator;
  if (catalog->GetOptionalContent().IsHidden(entry, owner)) hiddenFrom_ = markedDepth_;
}

void TovPDContentStream::EndMarkedContent(TOperands) {
  // An EMC with no section open is dropped.
  if (markedDepth_ == 0) return;
  // Hiding ends only when the section that started it closes.
  if (hiddenFrom_ == markedDepth_) hiddenFrom_ = 0;
  --markedDepth_;
}

// --- XObjects and inline images ---

void TovPDContentStream::DrawXObject(TOperands o) {
  // Under hidden content the XObject is not even looked up.
  if (IsHidden()) return;
  TovPDXObject* xobject = resources_ ? resources_->GetXObject(NameOf(o[0])) : nullptr;
  // An XObject its own /OC hides is never decoded.
  if (!xobject || HiddenByOptionalContent(document_, xobject->GetObject())) return;
  // Kinds other than image and form are ignored.
  if (xobject->GetKind() == TovPDXObjectKind::Image) device_->DrawImage(*state_, static_cast<TovPDImage&>(*xobject));
  else if (xobject->GetKind() == TovPDXObjectKind::Form) device_->DrawForm(*state_, static_cast<TovPDForm&>(*xobject));
}

void TovPDContentStream::BeginImage(TOperands) {
  // An inline image dictionary that never reaches ID ends the image with nothing drawn and nothing
  // skipped.
  std::unique_ptr<TovPDDictionary> dictionary = ReadInlineImageDictionary();
  if (!dictionary) return;
  // The picture's own view of the content counts what the device reads: the
  // position of a filtered content stream is its source's, which stands still
  // while the picture comes out of data already inflated.
  auto data = std::make_shared<TovEmbededStream>(source_, 0, false);
  // The filtered stream reads from source_, the same stream the lexer reads, so whatever the
  // device consumes is gone from the content.
  std::unique_ptr<TovPDStream> stream = InlineImageStream(dictionary, data);
  // Filters that cannot be applied leave nothing to draw; the data is still skipped.
  if (!stream) return SkipToLikelyImageEnd();
  TovPDElement* owner = owner_;
  // When the owner is a contents element, the image is owned by that element's owner instead.
  if (auto* contents = dynamic_cast<TovPDContents*>(owner)) owner = contents->GetOwner();
  TovPDImage image(document_, stream.get(), owner);
  image.SetInline(true);
  if (!IsHidden()) device_->DrawImage(*state_, image);
  // If the device read no data, the samples are skipped by their known size; otherwise the scan
  // for EI resumes where the device stopped.
  if (data->GetConsumed() == 0) SkipUnreadImageData(image, *stream);
  else SkipInlineImageData();
}

// Keys that are not names are skipped. The ID keyword ends the dictionary, and the data starts
// right after it in the source.
std::unique_ptr<TovPDDictionary> TovPDContentStream::ReadInlineImageDictionary() {
  TovPDDocumentIntf* lookup = document_ ? document_->GetBaseDoc() : nullptr;
  auto dictionary = std::make_unique<TovPDDictionary>(lookup);
  for (;;) {
    std::unique_ptr<TovPDBaseObject> key = parser_->GetObject("", 0, 0);
    if (key->IsEOF()) return nullptr;
    if (key->CommandEquals("ID")) break;
    if (!key->IsName()) continue;
    std::unique_ptr<TovPDBaseObject> value = parser_->GetObject("", 0, 0);
    if (value->IsEOF()) return nullptr;
    // A broken value, or ID where a value belongs, ends the dictionary there.
    if (value->IsError() || value->CommandEquals("ID")) break;
    dictionary->AddValue(NameOf(key.get()), std::move(value));
  }
  return dictionary;
}

// Only TException is caught here; any other exception reaches Interpret and ends the whole stream.
std::unique_ptr<TovPDStream> TovPDContentStream::InlineImageStream(std::unique_ptr<TovPDDictionary>& dictionary,
                                                                   std::shared_ptr<TovStream> data) {
  try {
    return TovPDFilterManager::CreateStream(dictionary, std::move(data));
  } catch (const TException&) {
    // A filter that refuses its parameters (a fax row wider than the decoder
    // takes) loses this picture only.
    return nullptr;
  }
}

void TovPDContentStream::SkipUnreadImageData(TovPDImage& image, TovPDStream& stream) {
  // Samples may hold "EI": the data ends where its size or its filter says,
  // as when the picture is read.
  const std::optional<uint64_t> size = image.GetSampleBytes();
  if (!size) return SkipToLikelyImageEnd();
  TovStream& data = *stream.GetStream();
  // The filtered stream is rewound and read for the sample size, or until it ends, which pulls the
  // encoded data through source_ before the scan for EI.
  data.Reset();
  uint64_t read = 0;
  while (read < *size && data.GetChar() >= 0) ++read;
  SkipInlineImageData();
}

void TovPDContentStream::SkipInlineImageData() {
  // The image data ends at the first "EI" after where the device stopped reading.
  int32_t previous = -1;
  for (int32_t byte = source_->GetChar(); byte >= 0; byte = source_->GetChar()) {
    if (previous == 'E' && byte == 'I') return;
    previous = byte;
  }
}

// Each EI is tested by what follows it. Right at the end of the source it is accepted; followed
// directly by a non-space character, as in "EIQ", the scan continues. After white space, the end
// of the source or a printable character from 0x21 to 0x7E accepts it, as in "EI\nQ", while any
// other byte resumes the scan, with that white space already consumed.
void TovPDContentStream::SkipToLikelyImageEnd() {
  // Data of unknown length: its end is an "EI" that white space and then the
  // start of a token follow, not one that the samples happen to hold.
  for (;;) {
    SkipInlineImageData();
    if (source_->LookChar() < 0) return;
    if (!IsWhiteSpaceChar(source_->LookChar())) continue;
    while (IsWhiteSpaceChar(source_->LookChar())) source_->GetChar();
    const int32_t next = source_->LookChar();
    if (next < 0 || (next > ' ' && next < 0x7F)) return;
  }
}

}  // namespace orv
