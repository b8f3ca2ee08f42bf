/*
 * Writes no document at all. Each call it receives is appended to calls_ as one line holding the
 * call's name and its arguments, and CallsStartingWith, Log and Paragraphs read that log back.
 * Overrides that must answer a number answer 0, except the list calls, which number lists from 0
 * in the order they are created. SetFont and SetMeasurementUnit also pass the call on to the base
 * writer.
 */
#include "RecordingWriter.h"

#include <cstdio>
#include <sstream>

#include "CodePage1252.h"
#include "Graphic.h"

namespace orvtest {

using namespace orv;

// Prints four decimals, then strips trailing zeros and a bare point: 12.5 prints as "12.5000" and
// becomes "12.5", and 3 becomes "3". A value such as -0.00001 prints as "-0.0000", shrinks to "-0"
// and is turned into "0".
std::string Num(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.4f", value);
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

RecordingWriter::RecordingWriter() : TovDocumentWriter(nullptr) {}

std::vector<std::string> RecordingWriter::CallsStartingWith(const std::string& prefix) const {
  std::vector<std::string> result;
  for (const std::string& call : calls_)
    if (call.rfind(prefix, 0) == 0) result.push_back(call);
  return result;
}

std::string RecordingWriter::Log() const {
  std::string log;
  for (const std::string& call : calls_) log += call + "\n";
  return log;
}

std::vector<std::string> RecordingWriter::Paragraphs() const {
  std::vector<std::string> paragraphs;
  bool open = false;
  for (const std::string& call : calls_) {
    // A new entry starts even when the previous paragraph was never ended. WriteText calls made
    // while no paragraph is open are skipped.
    if (call.rfind("BeginParagraph", 0) == 0 || call.rfind("BeginCellParagraph", 0) == 0) {
      paragraphs.emplace_back();
      open = true;
    } else if (call == "EndParagraph") {
      open = false;
    } else if (open && call.rfind("WriteText \"", 0) == 0) {
      // The text runs from just past the 11 characters of WriteText " up to the last quote. Quotes
      // inside the text are therefore kept, and the spacing= and tab= suffixes, which contain no
      // quotes, are dropped.
      size_t end = call.rfind('"');
      paragraphs.back() += call.substr(11, end - 11);
    }
  }
  return paragraphs;
}

void RecordingWriter::SetMeasurementUnit(TovMeasurementUnit unit) {
  TovDocumentWriter::SetMeasurementUnit(unit);
  // The page and text settings get the same unit factor as the writer.
  GetPageSettings().SetNativeFactor(UnitFactor(unit));
  GetTextFormatting().SetNativeFactor(UnitFactor(unit));
}

void RecordingWriter::BeginDoc() { Record("BeginDoc"); }
void RecordingWriter::EndDoc() { Record("EndDoc"); }

int RecordingWriter::NewPage() {
  Record("NewPage");
  return 0;
}

void RecordingWriter::EndPage() { Record("EndPage"); }

void RecordingWriter::BeginSection(int columnCount, int spacing, std::span<const TovSectionColumn> columns) {
  std::string call = "BeginSection " + std::to_string(columnCount) + " " + std::to_string(spacing);
  for (const TovSectionColumn& column : columns) call += " (" + Num(column.SpaceAfter) + "," + Num(column.Width) + ")";
  Record(call);
}

void RecordingWriter::NewColumn() { Record("NewColumn"); }

void RecordingWriter::SetFont(const TFont& font) {
  // The font is passed to the base first; the log shows only its name and size.
  TovDocumentWriter::SetFont(font);
  Record("SetFont " + font.Name + " " + std::to_string(font.Size));
}

void RecordingWriter::BeginParagraph(const std::string& styleName) {
  const TovTextFormatting& f = GetTextFormatting();
  Record("BeginParagraph" + (styleName.empty() ? "" : " style=" + styleName) + " align=" +
         std::to_string(f.Alignment()) + " left=" + Num(f.LeftIndent()) + " right=" + Num(f.RightIndent()) +
         " before=" + Num(f.SpaceBefore()) + " spacing=" + Num(f.LineSpacing()) + (f.AtLeast() ? " atleast" : ""));
}

void RecordingWriter::BeginCellParagraph(int cellIndex, const std::string&) {
  Record("BeginCellParagraph " + std::to_string(cellIndex) + " valign=" +
         std::to_string(static_cast<int>(GetTableSettings().VAlignment)) + " left=" +
         Num(GetTextFormatting().LeftIndent()));
}

void RecordingWriter::EndParagraph() { Record("EndParagraph"); }

int RecordingWriter::AddNumberedList(uint8_t numberFormat, uint8_t justification, uint8_t follow, int startNumber) {
  Record("AddNumberedList " + std::to_string(numberFormat) + " " + std::to_string(justification) + " " +
         std::to_string(follow) + " " + std::to_string(startNumber));
  // Numbered and bulleted lists share one counter, so their indices run 0, 1, 2 in creation order.
  return lists_++;
}

int RecordingWriter::AddBulletedList(const TFont& bulletFont, char16_t bullet, uint8_t justification, uint8_t follow,
                                     int startNumber) {
  // The single bullet character is logged as UTF-8 through the code page 1252 conversion.
  Record("AddBulletedList " + bulletFont.Name + " \"" + cp1252::ToUtf8(std::u16string(1, bullet)) + "\" " +
         std::to_string(justification) + " " + std::to_string(follow) + " " + std::to_string(startNumber));
  return lists_++;
}

void RecordingWriter::SetCurrentList(int listIndex) { Record("SetCurrentList " + std::to_string(listIndex)); }
void RecordingWriter::EndList() { Record("EndList"); }

double RecordingWriter::WriteText(const std::u16string& text, double charSpacing, double tabPosition) {
  std::string call = "WriteText \"" + cp1252::ToUtf8(text) + "\"";
  // A zero spacing or a zero tab adds no suffix.
  if (charSpacing != 0) call += " spacing=" + Num(charSpacing);
  if (tabPosition != 0) call += " tab=" + Num(tabPosition);
  Record(call);
  return 0;
}

void RecordingWriter::StretchDrawImage(const TovRect& rect, const TGraphic& graphic) {
  Record("StretchDrawImage " + Num(rect.Left) + " " + Num(rect.Top) + " " + Num(rect.Right) + " " +
         Num(rect.Bottom) + " " + std::to_string(graphic.Width()) + "x" + std::to_string(graphic.Height()) +
         (GetImageSettings().BehindText ? " behind" : ""));
}

int RecordingWriter::BeginTable(int columnCount, double left, double width) {
  Record("BeginTable " + std::to_string(columnCount) + " " + Num(left) + " " + Num(width));
  return 0;
}

double RecordingWriter::AddRow(double height) {
  Record("AddRow " + Num(height));
  return 0;
}

void RecordingWriter::SetCellRight(int cellIndex, double right) {
  Record("SetCellRight " + std::to_string(cellIndex) + " " + Num(right));
}

void RecordingWriter::EndTable() { Record("EndTable"); }

}  // namespace orvtest
