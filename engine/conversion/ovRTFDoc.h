#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "RandomSource.h"
#include "ReplacingFile.h"
#include "ShellOpener.h"
#include "ovDocumentWriter.h"
#include "ovRTFDocArea.h"
#include "ovRTFHeader.h"
#include "ovRTFParagraph.h"
#include "ovRTFSection.h"
#include "ovRTFShapes.h"
#include "ovRTFTextBox.h"
#include "ovRTFTable.h"
#include "ovWriterClasses.h"

namespace orv {

class TovRTFPicture;

// The RTF document writer. It keeps the whole document as an element tree
// in memory; EndDoc writes header, document area and body into the file
// named by FileName. Lengths reach it in the measurement unit and are kept
// as screen pixels. One thread at a time.
class TovRTFDoc : public TovDocumentWriter {
 public:
  // random draws the document's identifiers (list ids, template ids, style
  // revision numbers); without one, a generator seeded once from the clock.
  explicit TovRTFDoc(TovComponent* owner, std::unique_ptr<TRandomSource> random = nullptr);
  ~TovRTFDoc() override;

  void SetMeasurementUnit(TovMeasurementUnit unit) override;
  TovPageSettings& GetPageSettings() override;
  void SetPageSettings(const TovPageSettings& settings) override;

  void BeginDoc() override;
  void EndDoc() override;
  int NewPage() override;
  void BeginSection(int columnCount, int spacing, std::span<const TovSectionColumn> columns) override;
  void EndSection() override;
  void NewColumn() override;
  void BeginParagraph(const std::string& styleName) override;
  void BeginCellParagraph(int cellIndex, const std::string& styleName) override;
  void EndParagraph() override;
  int AddParagraphStyle(const TFont& font, int color, const std::string& name) override;
  int AddNumberedList(uint8_t numberFormat, uint8_t justification, uint8_t follow, int startNumber) override;
  int AddBulletedList(const TFont& bulletFont, char16_t bullet, uint8_t justification, uint8_t follow,
                      int startNumber) override;
  void SetCurrentList(int listIndex) override;
  void EndList() override;
  void WriteCellText(int cellIndex, const std::u16string& text) override;
  double WriteText(const std::u16string& text, double charSpacing, double tabPosition) override;
  double WriteBookmarkedText(const std::u16string& text, const std::u16string& bookmarkName, double charSpacing,
                             double tabPosition) override;

  void BeginTextBox(const TovRect& rect, uint8_t horizontalPosition, int anchor) override;
  void EndTextBox() override;
  // Keeps a copy of the graphic; its index in the picture list, or -1
  // before BeginDoc. Raises EUnsupportedGraphics for other graphic classes.
  int AddImage(const TGraphic& graphic) override;
  void DrawImage(const TGraphic& graphic, double x, double y) override;
  // One picture per rectangle and page: a repeat of the last rectangle is dropped.
  void StretchDrawImage(const TovRect& rect, const TGraphic& graphic) override;
  void StretchDrawPicture(const TovRect& rect, std::unique_ptr<TGraphic> picture, TovPictureCover cover) override;
  // A bitmap whose pixels go into a PNG unchanged is kept as that PNG.
  std::unique_ptr<TGraphic> PackPicture(std::unique_ptr<TGraphic> picture) override;
  void StretchDrawImageIndex(const TovRect& rect, int pictureIndex) override;
  void DrawLine(double x1, double y1, double x2, double y2) override;
  void DrawRectangle(bool filled, double x1, double y1, double x2, double y2) override;
  void DrawRoundRect(bool filled, double x1, double y1, double x2, double y2, double x3, double y3) override;
  void DrawEllipse(bool filled, double x1, double y1, double x2, double y2) override;
  void DrawPolygon(std::span<const TovPoint> points, bool filled) override;
  void DrawPolyline(std::span<const TovPoint> points) override;
  void DrawArc(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override;
  int BeginTable(int columnCount, double left, double width) override;
  // 0, or 1001 when no table is begun.
  double AddRow(double height) override;
  double AddAutoHeightRow() override;
  // Both raise EListError for a cell outside the last row.
  void SetCellWidth(int cellIndex, double width) override;
  void SetCellRight(int cellIndex, double right) override;
  void EndTable() override;
  void BeginHeader() override;
  void EndHeader() override;
  void BeginFooter() override;
  void EndFooter() override;
  int SaveEngineState() override;
  // Raises EInvalidEngineState for an index below -1 or past the saved
  // states, EListError for -1 with none saved.
  void RestoreEngineState(int index) override;
  void ClearEngineStates() override;

  // Replaces how the written document is opened when OpenAfterCreate is set.
  void SetShellOpener(std::shared_ptr<TShellOpener> opener) { opener_ = std::move(opener); }
  const std::string& DefaultExtension() const { return defaultExtension_; }
  int PageNumber() const { return pageNumber_; }
  int PageCount() const { return pageCount_; }
  TovTextEffects& GetTextEffects() { return textEffects_; }

 private:
  int KeepPicture(std::unique_ptr<TGraphic> picture);
  // Opens the document's new file beside fileName; what is there stays until
  // EndDoc. Only a regular file the user may write is replaced.
  void CreateOutputFile(const std::string& fileName);
  void WriteBody(const std::string& text);
  void StartPage();
  // Drops every element of an earlier document and then the pictures they
  // point at; the header's tables stay, as their indexes are the caller's.
  void ClearDocument();
  void FinishDocument();
  // An open table or text box is dropped unplaced; a paragraph ended into it
  // goes with it and takes no more runs.
  void DropOpenTable();
  void DropOpenTextBox();
  void AddRunToParagraph(const std::u16string& text, double charSpacing, double tabPosition,
                         const std::u16string* bookmarkName);
  double AddTableRow(double pixelHeight);
  TovRTFCell& LastRowCell(int cellIndex);
  // The addressed cell of the last row after it took the current brush and
  // pen; nullptr when no table is begun.
  TovRTFCell* CellTakingBrushAndPen(int cellIndex);
  void MakeCurrent(TovRTFSection& section);
  // A picture of a registered graphic in a rectangle of pixels; nullptr for
  // an index of none.
  std::unique_ptr<TovRTFPicture> MakePicture(const TovRect& rect, int pictureIndex);
  void PlacePicture(const TovRect& rect, int pictureIndex);
  void PlaceOverLastPicture(const TovRect& scaled, int pictureIndex, TovPictureCover cover);
  // Whether two registered graphics hold the same picture.
  bool SamePicture(int first, int second) const;
  TovRect Scaled(const TovRect& rect) const;
  void AddShape(TovShapeKind kind, bool filled, std::span<const TovPoint> points);

  std::unique_ptr<TRandomSource> random_;
  std::string defaultExtension_ = "rtf";
  int pageNumber_ = 0;
  int pageCount_ = 0;
  std::vector<TovPageItem> pageRecords_;
  TovTextEffects textEffects_;
  double unitFactor_ = 1;
  bool paragraphOpened_ = false;
  TovPageSettings pageSettings_;
  bool documentStarted_ = false;
  std::vector<TovEngineState> engineStates_;
  // Declared before the document area: its pictures point into this list.
  std::vector<std::unique_ptr<TGraphic>> pictures_;
  // The last picture a stretched drawing placed: its rectangle, where it
  // stands (lists only grow until the page ends) and its registered graphic.
  struct TPlacedPicture {
    TovRect Rect;
    const TovRTFElements* List;
    size_t At;
    int Index;
  };
  std::optional<TPlacedPicture> lastPicture_;
  std::unique_ptr<TovRTFTextbox> openTextBox_;
  bool inTextBox_ = false;
  TovRTFElements* currentList_ = nullptr;
  TovRTFDocArea docArea_;
  TovRTFSection* currentSection_ = nullptr;
  // A begun paragraph is owned here until EndParagraph places it; the
  // current pointer stays on it afterwards, as runs may still follow.
  std::unique_ptr<TovRTFParagraph> openParagraph_;
  TovRTFParagraph* currentParagraph_ = nullptr;
  // The open table or text box EndParagraph placed the current paragraph
  // in; nullptr when it went to an element list.
  const TovRTFElement* paragraphHolder_ = nullptr;
  TovRTFHeader header_;
  std::unique_ptr<TovRTFTableItem> openTable_;
  TovRTFTableItem* currentTable_ = nullptr;
  bool listActive_ = false;
  int currentListIndex_ = 0;
  int tableColumnCount_ = 0;
  bool inTable_ = false;
  int currentCellIndex_ = 0;
  // From BeginDoc to EndDoc; the target is replaced only when EndDoc has
  // written the whole document.
  std::unique_ptr<TReplacingFile> outputFile_;
  std::string bodyText_;
  std::shared_ptr<TShellOpener> opener_;
};

}  // namespace orv
