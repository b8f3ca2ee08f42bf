#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GraphicsTypes.h"
#include "ovRTFElement.h"
#include "ovRTFParagraph.h"
#include "ovWriterClasses.h"

namespace orv {

class TovRTFHeader;

// Border words of one cell side: style, width (pen width as pixels) and
// the words of the sides the frame leaves out. Empty for a clear pen.
std::string BorderWords(const TPen& pen, const TovFrame& frame);

class TovRTFCell : public TovRTFElement {
 public:
  // The header must outlive the cell.
  explicit TovRTFCell(TovRTFHeader& header);

  void SetWidth(double width) { width_ = width; }
  void SetRight(double right) { right_ = right; }
  // Takes the shading and registers its colours, so that the colour table
  // written before the body holds them.
  void SetBrush(const TBrush& brush);
  void SetPen(const TPen& pen) { pen_ = pen; }
  // Index 0 to 4 into "\ql", "\qr", "\qc", nothing, nothing.
  void SetHorizontalAlignment(uint8_t value) { horizontalAlignment_ = value; }
  void SetVerticalAlignment(TovVAlignment value) { verticalAlignment_ = value; }
  void AddParagraph(std::unique_ptr<TovRTFParagraph> paragraph);
  int ParagraphCount() const { return static_cast<int>(paragraphs_.size()); }

  // The cell's row definition words: borders, shading, alignment, \cellx.
  std::string DefinitionText();
  std::string ShadingText();
  std::string WriteTo() override;

 private:
  double width_ = -1;
  uint8_t horizontalAlignment_ = 0;
  TPen pen_;
  TovRTFElements paragraphs_;
  TovFrame frame_;
  TBrush brush_{clWhite, TBrushStyle::bsClear};
  TovRTFHeader* header_;
  double right_ = 0;
  TovVAlignment verticalAlignment_ = TovVAlignment::vaTop;
};

using TovRTFRow = std::vector<std::unique_ptr<TovRTFCell>>;

class TovRTFTableItem : public TovRTFElement {
 public:
  // The header must outlive the table.
  TovRTFTableItem(TovRTFHeader& header, double left, double width);

  // Appends an empty row; answers the row count.
  int AddTableRow(double height);
  void SetRowHeight(int rowIndex, double height);
  void AddCell(int rowIndex, double width);
  // Raises EListError outside the table.
  TovRTFRow& GetRow(int index);
  int RowCount() const { return static_cast<int>(rows_.size()); }

  std::string WriteTo() override;

 private:
  std::vector<TovRTFRow> rows_;
  double left_;
  TovRTFHeader* header_;
  std::vector<double> rowHeights_;
};

}  // namespace orv
