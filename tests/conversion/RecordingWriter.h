#pragma once

#include <string>
#include <vector>

#include "ovDocumentWriter.h"

namespace orvtest {

// A document writer that logs every call it receives as one line of text,
// so a layout can be checked by the calls it produces. Lengths print with
// up to four significant decimals; texts as UTF-8 in quotes.
class RecordingWriter : public orv::TovDocumentWriter {
 public:
  RecordingWriter();

  const std::vector<std::string>& Calls() const { return calls_; }
  // The calls whose text starts with the prefix.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
  // Every call, one a line.
  std::string Log() const;
  // The texts of the WriteText calls between BeginParagraph (or
  // BeginCellParagraph) and EndParagraph, one string a paragraph.
  std::vector<std::string> Paragraphs() const;

  void SetMeasurementUnit(orv::TovMeasurementUnit unit) override;
  void BeginDoc() override;
  void EndDoc() override;
  int NewPage() override;
  void EndPage() override;
  void BeginSection(int columnCount, int spacing, std::span<const orv::TovSectionColumn> columns) override;
  void NewColumn() override;
  void SetFont(const orv::TFont& font) override;
  void BeginParagraph(const std::string& styleName) override;
  void BeginCellParagraph(int cellIndex, const std::string& styleName) override;
  void EndParagraph() override;
  int AddNumberedList(uint8_t numberFormat, uint8_t justification, uint8_t follow, int startNumber) override;
  int AddBulletedList(const orv::TFont& bulletFont, char16_t bullet, uint8_t justification, uint8_t follow,
                      int startNumber) override;
  void SetCurrentList(int listIndex) override;
  void EndList() override;
  double WriteText(const std::u16string& text, double charSpacing, double tabPosition) override;
  void StretchDrawImage(const orv::TovRect& rect, const orv::TGraphic& graphic) override;
  int BeginTable(int columnCount, double left, double width) override;
  double AddRow(double height) override;
  void SetCellRight(int cellIndex, double right) override;
  void EndTable() override;

 private:
  void Record(std::string call) { calls_.push_back(std::move(call)); }

  std::vector<std::string> calls_;
  int lists_ = 0;
};

// Formats a length the way the log shows it: "12", "12.5", "-0.25".
std::string Num(double value);

}  // namespace orvtest
