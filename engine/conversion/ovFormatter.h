#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Limits.h"
#include "ovDocumentWriter.h"
#include "ovInLinePlace.h"
#include "ovRecentGlyphs.h"
#include "ovFormatterElements.h"

// The layout formatter: a document writer that collects the positioned
// characters and pictures of a page into text lines, runs and pictures, and
// at the end of the page has the page element rebuild the reading layout and
// write it into the output writer. Does not own that writer. One thread.
namespace orv {

// Same name (case-sensitive), size, style and colour.
bool SameFont(const TFont& a, const TFont& b);
// Whether the line's first run looks like a list marker: a lone symbol, one
// digit 1..9 before a punctuation mark, or one letter before one.
bool IsListItemLine(const TovFormatterTextLine& line);
// One bold run whose text, full stops removed, is a whole number, and a bold font.
bool StartsWithBoldNumber(const TovFormatterTextLine& line, const TFont& font);

class TovFormatter : public TovDocumentWriter {
 public:
  explicit TovFormatter(TovDocumentWriter& document);
  ~TovFormatter() override;

  void SetMeasurementUnit(TovMeasurementUnit unit) override;
  TovMeasurementUnit GetMeasurementUnit() const override { return unit_; }
  TovDocInfo& GetDocInfo() override { return document_.GetDocInfo(); }
  void SetDocInfo(const TovDocInfo& info) override { document_.SetDocInfo(info); }
  TovPageSettings& GetPageSettings() override { return pageSettings_; }
  void SetPageSettings(const TovPageSettings& settings) override;

  void BeginDoc() override;
  void EndDoc() override;
  // Exceptions of the output writer pass through; the page element exists
  // whenever this returns.
  int NewPage() override;
  void EndPage() override;

  void PlaceChar(const TFont& font, const TovRect& box, double x, double y, double advance, bool continuesOperator,
                 bool continuesString, char16_t character, double charSpacing) override;
  void BeginParagraph(const std::string& styleName) override { document_.BeginParagraph(styleName); }
  void EndParagraph() override { document_.EndParagraph(); }
  void StretchDrawImage(const TovRect& rect, const TGraphic& graphic) override;
  void StretchDrawPicture(const TovRect& rect, std::unique_ptr<TGraphic> picture, TovPictureCover cover) override;
  int AddImage(const TGraphic&) override { return 0; }
  // Asks the element handler about a picture without pixels.
  bool DropsPictures() override;
  std::unique_ptr<TGraphic> PackPicture(std::unique_ptr<TGraphic> picture) override {
    return document_.PackPicture(std::move(picture));
  }
  int BeginTable(int, double, double) override { return 0; }
  double AddRow(double) override { return 0.0; }
  double AddAutoHeightRow() override { return 0.0; }

  TovDocumentWriter& Document() const { return document_; }
  int32_t PageCount() const { return pageCount_; }
  int32_t LastRunId() const { return lastRunId_; }
  int32_t CurrentLine() const { return currentLine_; }
  // The page being collected; nullptr between EndPage and the next NewPage.
  TovFormatterPage* Page() const { return page_.get(); }

  const TovOnElementDetected& OnElementDetected() const { return onElementDetected_; }
  void SetOnElementDetected(TovOnElementDetected handler) { onElementDetected_ = std::move(handler); }
  const TovOnFontSubstituting& OnFontSubstituting() const { return onFontSubstituting_; }
  void SetOnFontSubstituting(TovOnFontSubstituting handler) { onFontSubstituting_ = std::move(handler); }

 private:
  struct TChar;

  void AddChar(const TChar& c);
  // A glyph that stands between characters of a line on its baseline takes
  // its place among them, whatever its font and whenever it is drawn.
  bool PlaceInsideLine(const TChar& c, double baseline);
  void PlaceAt(const TChar& c, TovFormatterTextLine& line, const TovInLinePlace& place);
  // The characters of run from index at on, as a run of their own.
  TovFormatterText* SplitRun(TovFormatterText& run, size_t at);
  bool JoinLastRun(const TChar& c, double baseline);
  bool JoinCurrentLine(const TChar& c, double baseline);
  void AppendToRun(const TChar& c, TovFormatterText& run);
  // A space ends the run when the character stands a word gap beyond it.
  void AddWordGap(const TChar& c, TovFormatterText& run);
  void GrowLine(const TChar& c, TovFormatterTextLine& line, bool growHeight);
  TovFormatterText* NewTextRun(const TChar& c, double baseline);
  // A run of the character alone, not numbered.
  TovFormatterText* MakeRun(const TChar& c, double baseline);
  void NewTextLine(const TChar& c, double baseline);
  void ShrinkMargins(const TChar& c, double baseline);
  void ResetMargins();
  void MakePageWhenMissing();

  TovDocumentWriter& document_;
  TovPageSettings pageSettings_;
  TovMeasurementUnit unit_ = TovMeasurementUnit::muPixels;
  double unitFactor_ = 1;
  int32_t pageCount_ = 0;
  int32_t lastRunId_ = 0;
  // The line whose last run is the one numbered lastRunId_.
  TovFormatterTextLine* lastRunLine_ = nullptr;
  TovRecentGlyphs recentGlyphs_;
  // The page's lines by rounded baseline, and what is left of the page's
  // search for places inside them.
  std::unordered_map<int64_t, std::vector<TovFormatterTextLine*>> linesByBaseline_;
  uint64_t inLineBudget_ = limits::kMaxInLineSearchPerPage;
  int32_t nextLineId_ = 0;
  TovFormatterContext context_;
  std::unique_ptr<TovFormatterPage> page_;
  TovOnElementDetected onElementDetected_;
  int32_t currentLine_ = -1;
  TovOnFontSubstituting onFontSubstituting_;
};

}  // namespace orv
