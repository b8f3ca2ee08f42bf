/*
 * Writes RTF tables. A table item holds rows of cells and one height per row, and each cell holds
 * paragraphs, a border pen and frame, a brush, alignments and a right edge. Cells register their
 * colours with the shared header as they are made and shaded, so the colour table written before
 * the body holds them. Writing a row gathers every cell's definition words first and then every
 * cell's contents, the order RTF requires.
 */
#include "ovRTFTable.h"

#include <array>
#include <cmath>

#include "ovConvClasses.h"
#include "ovRTFHeader.h"

namespace orv {
namespace {

// Solid and any other style without its own word write \brdrs.
std::string_view PenStyleWord(TPenStyle style) {
  switch (style) {
    case TPenStyle::psDash: return "\\brdrdash";
    case TPenStyle::psDot: return "\\brdrdot";
    case TPenStyle::psDashDot: return "\\brdrdashd";
    case TPenStyle::psDashDotDot: return "\\brdrdashdd";
    default: return "\\brdrs";
  }
}

std::string_view BrushStyleWord(TBrushStyle style) {
  static constexpr std::array<std::string_view, 8> kWords{
      "\\clshdng10000", "\\clshdng0", "\\clbghoriz", "\\clbgvert",
      "\\clbgfdiag",    "\\clbgbdiag", "\\clbgcross", "\\clbgdcross"};
  // The word is picked by enum value, and a style past the table writes no shading word.
  size_t index = static_cast<size_t>(style);
  return index < kWords.size() ? kWords[index] : std::string_view();
}

std::string_view HorizontalAlignmentWord(uint8_t alignment) {
  static constexpr std::array<std::string_view, 3> kWords{"\\ql", "\\qr", "\\qc"};
  return alignment < kWords.size() ? kWords[alignment] : std::string_view();
}

std::string_view VerticalAlignmentWord(TovVAlignment alignment) {
  static constexpr std::array<std::string_view, 3> kWords{"\\clvertalt", "\\clvertalc", "\\clvertalb"};
  size_t index = static_cast<size_t>(alignment);
  return index < kWords.size() ? kWords[index] : std::string_view();
}

}  // namespace

// After the style and width comes a side word for each side whose frame flag is false. A clear pen
// gives no border words at all.
std::string BorderWords(const TPen& pen, const TovFrame& frame) {
  if (pen.Style == TPenStyle::psClear) return {};
  std::string words(PenStyleWord(pen.Style));
  words += "\\brdrw" + Twips(pen.Width);
  if (!frame.Top) words += "\\brdrt";
  if (!frame.Right) words += "\\brdrr";
  if (!frame.Bottom) words += "\\brdrb";
  if (!frame.Left) words += "\\brdrl";
  return words;
}

TovRTFCell::TovRTFCell(TovRTFHeader& header) : header_(&header) {
  // The shading refers to white even when the cell never takes a brush.
  header_->AddColor(clWhite);
}

void TovRTFCell::SetBrush(const TBrush& brush) {
  brush_ = brush;
  header_->AddColor(brush_.Color);
  header_->AddColor(clWhite);
}

void TovRTFCell::AddParagraph(std::unique_ptr<TovRTFParagraph> paragraph) {
  paragraphs_.push_back(std::move(paragraph));
}

std::string TovRTFCell::ShadingText() {
  // A solid cell also names its colour as the background: LibreOffice fills
  // cells with the \clcbpat colour and ignores a 100% \clcfpat, so a white
  // background there would lose the fill.
  TColor background = brush_.Style == TBrushStyle::bsSolid ? brush_.Color : clWhite;
  // The colour indexes are looked up through AddColor on each write. A brush that is not solid
  // takes white as the background.
  return std::string(BrushStyleWord(brush_.Style)) + "\\clcfpat" + std::to_string(header_->AddColor(brush_.Color)) +
         "\\clcbpat" + std::to_string(header_->AddColor(background));
}

std::string TovRTFCell::DefinitionText() {
  std::string border = BorderWords(pen_, frame_);
  // All four sides get the same border words, and the cell's right edge, not its width, sets
  // \cellx.
  std::string text = "\\clbrdrl" + border + "\\clbrdrt" + border + "\\clbrdrr" + border + "\\clbrdrb" + border;
  text += ShadingText();
  text += VerticalAlignmentWord(verticalAlignment_);
  text += HorizontalAlignmentWord(horizontalAlignment_);
  return text + "\\cellx" + Twips(right_) + std::string(kCRLF);
}

std::string TovRTFCell::WriteTo() {
  std::string text(kCRLF);
  // Every paragraph but the last is ended by \par before its closing brace. A cell with no
  // paragraphs writes only CR LF and \cell.
  for (size_t i = 0; i < paragraphs_.size(); ++i) {
    text += paragraphs_[i]->WriteTo();
    text += i + 1 < paragraphs_.size() ? "\\par}" : "}";
  }
  return text + "\\cell" + std::string(kCRLF);
}

TovRTFTableItem::TovRTFTableItem(TovRTFHeader& header, double left, double /*width*/)
    : left_(left), header_(&header) {}

int TovRTFTableItem::AddTableRow(double height) {
  rows_.emplace_back();
  rowHeights_.push_back(height);
  // Returns the new count, so the new row's index is one less than it.
  return RowCount();
}

void TovRTFTableItem::SetRowHeight(int rowIndex, double height) {
  CheckListIndex(rowIndex, rowHeights_.size());
  rowHeights_[static_cast<size_t>(rowIndex)] = height;
}

void TovRTFTableItem::AddCell(int rowIndex, double width) {
  auto cell = std::make_unique<TovRTFCell>(*header_);
  cell->SetWidth(width);
  GetRow(rowIndex).push_back(std::move(cell));
}

TovRTFRow& TovRTFTableItem::GetRow(int index) {
  CheckListIndex(index, rows_.size());
  return rows_[static_cast<size_t>(index)];
}

std::string TovRTFTableItem::WriteTo() {
  std::string text = "{";
  for (size_t r = 0; r < rows_.size(); ++r) {
    // Every row is written with an exact height, an automatic one (-1) too.
    std::string definition = "\\pard\\trowd\\trql\\trrh-" + Twips(std::fabs(rowHeights_[r])) + "\\trleft" +
                             Twips(left_) + std::string(kCRLF);
    std::string cells;
    for (const auto& cell : rows_[r]) {
      // One pass fills both strings, so the definitions and the contents come in the same cell
      // order.
      definition += cell->DefinitionText();
      cells += cell->WriteTo();
    }
    text += definition + cells + " \\pard\\intbl \\row ";
  }
  return std::string(kCRLF) + text + "\\pard}" + std::string(kCRLF);
}

}  // namespace orv
