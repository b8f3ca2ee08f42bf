#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "AffineMatrix.h"
#include "PDElement.h"
#include "PDState.h"

namespace orv {

struct TovPDCharInfo;

class TovPDDictionary;
class TovPDExportDevice;
class TovPDImage;
class TovPDLexer;
class TovPDParser;
class TovPDRect;
class TovPDResource;
class TovPDStream;
class TovStream;

// Runs one content stream of a page (ISO 32000-1, 7.8.2): reads operands and
// operators, checks the operands against the operator's entry and applies the
// operator to the state and the device. Malformed content is never reported:
// unknown operators and wrong operands are dropped, and any exception ends
// the stream (the page's next stream still runs).
class TovPDContentStream : public TovPDElement {
 public:
  using TOperands = std::span<TovPDBaseObject* const>;
  using THandler = void (TovPDContentStream::*)(TOperands operands);

  // Operand type codes of the operator table.
  enum class TOperandType : uint8_t {
    Boolean = 0,
    Integer = 1,
    Number = 2,
    String = 3,
    Name = 4,
    Array = 5,
    DictionaryOrName = 6,
    NumberOrName = 7,
    None = 8,
  };

  struct TovOperator {
    std::string_view name;
    // n >= 0: exactly n operands; -m: any number from 0 to m.
    int32_t count;
    // The code of every operand position; a negative count repeats the first.
    std::array<TOperandType, 6> types;
    THandler handler;
  };

  static constexpr int32_t kMaxOperands = 32;
  static constexpr size_t kOperatorCount = 73;

  // stream: the content stream (borrowed); owner: the page's contents or nullptr.
  TovPDContentStream(TovPDDocument* document, TovPDBaseObject* stream, TovPDElement* owner);
  ~TovPDContentStream() override;

  // Runs the whole stream on device. Without a state handed in, a fresh one
  // is made for the page. subRect is kept and not used.
  void Run(TovPDExportDevice* device, int32_t pageNumber, const TovPDRect* pageRect, const TovPDRect* subRect,
           int32_t rotation, double resolutionX, double resolutionY);
  // Runs the content of a form XObject with state (already carrying the
  // form's matrix) and the form's resources. The interpreter never does this
  // on its own; a device that wants a form's content calls it from DrawForm.
  // operatorsRun is the page's count of form operators, kept across forms so
  // that forms drawing forms stay within the page's budget.
  void RunForm(TovPDExportDevice* device, std::unique_ptr<TovPDState> state, TovPDResource* resources,
               uint64_t& operatorsRun);

  // The entry for an operator name (exact, case-sensitive), or nullptr.
  static const TovOperator* FindOperator(std::string_view name);
  static std::span<const TovOperator> GetOperatorTable();

  // The state the stream ended with (or was handed), or nullptr.
  TovPDState* GetState() const { return state_.get(); }
  // Starts afresh with state: no held operands, no pending font update, no
  // operators counted for the page, no marked content open.
  void SetState(std::unique_ptr<TovPDState> state);
  // Takes over what previous left behind: its state, held operands, pending
  // font update, open marked content and the page's operator count, so that
  // the pieces of a page's /Contents run as one stream.
  void ContinueFrom(TovPDContentStream& previous);
  int32_t GetOperandCount() const { return static_cast<int32_t>(operands_.size()); }

 private:
  static const TovOperator kOperatorTable[kOperatorCount];

  // Parses and runs the stream's operators; damage ends the stream only.
  void Interpret();
  void ExecuteLoop();
  using TOperandList = std::vector<std::unique_ptr<TovPDBaseObject>>;
  void Execute(const std::string& name, const TOperandList& operands);
  static bool Accepts(TOperandType type, const TovPDBaseObject& operand);
  void ApplyPendingClip();
  TovPDResource* PageResources(int32_t pageNumber) const;

  // Inside marked content whose optional content the document's default
  // configuration hides.
  bool IsHidden() const { return hiddenFrom_ != 0; }

  // Inline images.
  void BeginImage(TOperands operands);
  // nullptr when the content ends before ID.
  std::unique_ptr<TovPDDictionary> ReadInlineImageDictionary();
  // The picture over its data; nullptr when a filter refuses its parameters.
  std::unique_ptr<TovPDStream> InlineImageStream(std::unique_ptr<TovPDDictionary>& dictionary,
                                                 std::shared_ptr<TovStream> data);
  // Past data the device did not read: by its size or its filter's end.
  void SkipUnreadImageData(TovPDImage& image, TovPDStream& stream);
  // Past the first "EI" from where reading stopped.
  void SkipInlineImageData();
  // Past an "EI" that ends data of unknown length.
  void SkipToLikelyImageEnd();

  // Operator handlers.
  void NoOperation(TOperands operands);
  void SaveState(TOperands operands);
  void RestoreState(TOperands operands);
  void ConcatMatrix(TOperands operands);
  void SetLineWidth(TOperands operands);
  void SetLineCap(TOperands operands);
  void SetLineJoin(TOperands operands);
  void SetMiterLimit(TOperands operands);
  void SetFlatness(TOperands operands);
  void SetDash(TOperands operands);
  void SetGState(TOperands operands);
  void MoveTo(TOperands operands);
  void LineTo(TOperands operands);
  void CurveTo(TOperands operands);
  void CurveToV(TOperands operands);
  void CurveToY(TOperands operands);
  void ClosePath(TOperands operands);
  void Rectangle(TOperands operands);
  void PaintS(TOperands operands);
  void Paints(TOperands operands);
  void Paintf(TOperands operands);
  void PaintfStar(TOperands operands);
  void PaintB(TOperands operands);
  void PaintBStar(TOperands operands);
  void Paintb(TOperands operands);
  void PaintbStar(TOperands operands);
  void EndPath(TOperands operands);
  void ClipNonZero(TOperands operands);
  void ClipEvenOdd(TOperands operands);
  void FillGray(TOperands operands);
  void StrokeGray(TOperands operands);
  void FillRGB(TOperands operands);
  void StrokeRGB(TOperands operands);
  void FillCMYK(TOperands operands);
  void StrokeCMYK(TOperands operands);
  void FillColorSpace(TOperands operands);
  void StrokeColorSpace(TOperands operands);
  void FillColor(TOperands operands);
  void StrokeColor(TOperands operands);
  void FillColorN(TOperands operands);
  void StrokeColorN(TOperands operands);
  void BeginText(TOperands operands);
  void EndText(TOperands operands);
  void SetCharSpacing(TOperands operands);
  void SetWordSpacing(TOperands operands);
  void SetRenderMode(TOperands operands);
  void SetRise(TOperands operands);
  void SetHorizontalScaling(TOperands operands);
  void SetLeading(TOperands operands);
  void SetFont(TOperands operands);
  void MoveText(TOperands operands);
  void MoveTextSetLeading(TOperands operands);
  void SetTextMatrix(TOperands operands);
  void NextLine(TOperands operands);
  void ShowString(TOperands operands);
  void NextLineShowString(TOperands operands);
  void SpacingNextLineShowString(TOperands operands);
  void ShowStrings(TOperands operands);
  void DrawXObject(TOperands operands);
  void BeginMarkedContent(TOperands operands);
  void BeginMarkedContentWithProperties(TOperands operands);
  void EndMarkedContent(TOperands operands);

  // Painting: close first, then fill (0 none, 1 nonzero, 2 even-odd), stroke.
  void Paint(bool close, int fill, bool stroke);
  // The colour operators, shared by fill (true) and stroke (false).
  void SetDeviceColor(bool fill, std::unique_ptr<TovPDColorSpace> space, TOperands operands);
  void SetColorSpace(bool fill, TOperands operands);
  void SetColor(bool fill, TOperands operands);
  void SetColorN(bool fill, TOperands operands);
  void StoreColor(bool fill, TOperands operands);
  void ApplyColor(bool fill, const TovPDColor& components);
  void UpdateColorSpace(bool fill);

  // Text showing.
  bool BeginShow();
  void ShowPiece(const TovPDBaseObject& string);
  void ShowHexText(const std::string& digits);
  void ShowText(const std::u32string& text, const std::string& bytes);
  TPointD GlyphMove(const TovPDCharInfo& info, double spacing);
  TPointD AdjustmentMove(double amount) const;

  TovPDExportDevice* device_ = nullptr;
  std::unique_ptr<TovPDState> state_;
  TovPDResource* resources_ = nullptr;
  std::shared_ptr<TovStream> source_;
  std::unique_ptr<TovPDParser> parser_;
  int pendingClip_ = 0;
  TOperandList operands_;
  bool pendingFontUpdate_ = false;
  uint64_t operatorsRun_ = 0;
  uint64_t glyphsShown_ = 0;
  // Marked-content sections open, and the depth of the one whose optional
  // content is off (0 when everything shows).
  uint64_t markedDepth_ = 0;
  uint64_t hiddenFrom_ = 0;
};

}  // namespace orv
