#include "ovFormatterTable.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "IntConvert.h"
#include "ovConvUtils.h"
#include "ovLayoutText.h"
#include "ovPageLayout.h"
#include "ovParagraphBuilder.h"

namespace orv {
namespace {

using TLine = TovFormatterTextLine;

// Baselines closer than this, in points, are one.
constexpr double kSameBaselinePt = 0.5;
// A paragraph's lines follow at some 1.2 times the font size (raised or
// lowered text closer); a table's padded rows farther apart.
constexpr double kWrapPitch = 1.5;

int FontSize(const TLine& line) { return line.Runs.empty() ? 0 : line.Runs.front()->Font.Size; }
int32_t FirstRunId(const TLine& line) { return line.Runs.empty() ? 0 : line.Runs.front()->Id; }
int32_t LastRunId(const TLine& line) { return line.Runs.empty() ? 0 : line.Runs.back()->Id; }

bool IsBlank(const TLine& line) { return TrimText(LineText(line)).empty(); }

// A column of bullets is a list, not a table column.
bool IsMarkerColumn(const TovFormatterColumn& column) {
  if (column.Lines.empty()) return false;
  return std::all_of(column.Lines.begin(), column.Lines.end(), [](const TLine* line) {
    std::string text = LineText(*line);
    std::string_view trimmed = TrimText(text);
    return trimmed.empty() || (trimmed.size() == 1 && !IsAsciiDigitOrLetter(trimmed.front()));
  });
}

// Every line of the column is a number or a short single-run phrase.
bool IsCellColumn(const TovFormatterColumn& column) {
  int32_t number = 0;
  std::string text;
  for (const TLine* line : column.Lines) {
    int groups = 100;
    if (!line->Runs.empty()) {
      text = LineText(*line);
      if (!TryStrToInt(text, number)) number = 0;
      groups = CountSpaceGroups(text);
    }
    if ((number == 0 && text.size() < 3) || (line->RunCount() == 1 && groups > 2) || line->RunCount() > 1)
      return false;
  }
  return column.Lines.size() >= 2;
}

TovFormatterRect Enclosing(const std::vector<TLine*>& lines) {
  if (lines.empty()) return {};
  TovFormatterRect box = LineBox(*lines.front());
  for (const TLine* line : lines) {
    TovFormatterRect other = LineBox(*line);
    box.Left = std::min(box.Left, other.Left);
    box.Top = std::min(box.Top, other.Top);
    box.Right = std::max(box.Right, other.Right);
    box.Bottom = std::max(box.Bottom, other.Bottom);
  }
  return box;
}

TovVAlignment CellAlignment(double above, double below) {
  if (below - above > 6) return TovVAlignment::vaTop;
  if (std::abs(above - below) <= 6) return TovVAlignment::vaCenter;
  if (above - below > 6) return TovVAlignment::vaBottom;
  return TovVAlignment::vaTop;
}

double LeftMargin(const TovFormatterElement& element) {
  return element.Document != nullptr ? element.Document->GetPageSettings().LeftMargin() : 0;
}

// The spaces that stand for the page's gap before a run of a cell. A line
// that goes on beside the last keeps its gap as spaces; within a line the
// formatter has written the word gaps, so a run gets one space only where
// it stands apart (a tab stop's gap, or a start left of the last run's
// end) on the same baseline and no blank parts them: "No 11:55", not
// "No11:55"; a sub- or superscript stays joined ("n0").
size_t SpacesBefore(const TovFormatterText& run, const TovFormatterText* written, char16_t lastWritten,
                    bool continued) {
  // A font that cannot be measured has no space width to pad with.
  double space = SpaceWidthPt(run.Font);
  if (space <= 0) return 0;
  double gap = written != nullptr ? run.X - (written->X + written->Width) : 0;
  int64_t pad = continued ? std::max<int64_t>(RoundEven(gap / space), 0) : 0;
  const bool blank = lastWritten == u' ' || (!run.Text.empty() && run.Text.front() == u' ');
  const bool sameBaseline = written != nullptr && std::abs(written->Y - run.Y) < kSameBaselinePt;
  // Apart by a word gap either way: over-wide advances set a run's start
  // left of the last one's end.
  const bool apart = sameBaseline && std::abs(gap) > WordGapPt(run.Font);
  if (pad == 0 && apart && !blank) pad = 1;
  return static_cast<size_t>(pad);
}

}  // namespace

bool DrawnNext(const TLine& first, const TLine& next) { return LastRunId(first) + 1 == FirstRunId(next); }

bool WrapsOnto(const TLine& above, const TLine& line) {
  const double size = std::max(FontSize(line), FontSize(above));
  const double pitch = line.Y - above.Y;
  return DrawnNext(above, line) && size <= pitch && pitch < kWrapPitch * size;
}

bool IsTableLike(const TovFormatterHSection& band) {
  if (band.Columns.empty() || IsMarkerColumn(*band.Columns.front())) return false;
  const TovFormatterColumn* examined = nullptr;
  for (const TovFormatterColumn* column : band.Columns) {
    examined = column;
    if (column->Lines.size() == 1) return false;
    if (IsCellColumn(*column)) return true;
  }
  if (examined == nullptr || examined->Lines.size() <= 2) return false;
  // Two lines of one column drawn one after the other are running text.
  if (DrawnNext(*examined->Lines[0], *examined->Lines[1])) return false;
  // The first lines of the columns were drawn one right after the other.
  int32_t lastId = 0;
  for (const TovFormatterColumn* column : band.Columns) {
    if (column->Lines.empty()) continue;
    int32_t id = FirstRunId(*column->Lines.front());
    if (column != band.Columns.front() && id != lastId + 1) return false;
    lastId = id;
  }
  return true;
}

int CountSpaceGroups(std::string_view text) {
  std::string trimmed(TrimText(text));
  if (trimmed.empty()) return 0;
  int found = PosFrom(" ", trimmed, 1);
  if (found == 0) return 0;
  int groups = 1;
  for (int next = PosFrom(" ", text, found + 1); next != 0; next = PosFrom(" ", text, next + 1)) {
    if (next != found + 1) ++groups;
    found = next;
  }
  return groups;
}

int InsertRowRect(std::vector<TovFormatterRect>& rows, const TovFormatterRect& box, bool& added) {
  TovFormatterRect probe = box;
  probe.Top += 3;
  added = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TovFormatterRect& row = rows[i];
    bool belongs = (probe.Top >= row.Top && probe.Top < row.Bottom) ||
                   (probe.Bottom >= row.Top && probe.Bottom <= row.Bottom) ||
                   (row.Top >= probe.Top && row.Top < probe.Bottom) ||
                   (row.Bottom >= probe.Top && row.Bottom <= probe.Bottom);
    if (belongs) return static_cast<int>(i);
    if (row.Top > box.Top) {
      rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i), box);
      added = true;
      return static_cast<int>(i);
    }
  }
  rows.push_back(box);
  added = true;
  return static_cast<int>(rows.size()) - 1;
}

void BuildTable(TovFormatterHSection& band) {
  std::vector<TovFormatterRect> rows;
  std::vector<double> baselines;  // one per row, inserted with its row
  std::vector<TLine*> placed;
  int32_t lastId = 0;
  int r = 0;
  for (TovFormatterColumn* column : band.Columns) {
    for (size_t i = 0; i < column->Lines.size(); ++i) {
      TLine& line = *column->Lines[i];
      if (IsBlank(line)) continue;
      TovFormatterRect box{line.X, line.Y - line.Height(), line.Right(), line.Y};
      if (i > 0 && !rows.empty() && FirstRunId(line) == lastId + 1) {
        UnionRectWith(rows[static_cast<size_t>(r)], box);  // continues the previous line's text
      } else {
        bool added = false;
        r = InsertRowRect(rows, box, added);
        size_t at = static_cast<size_t>(r);
        if (!added) {
          if (line.Y < baselines[at] || baselines[at] == 0) baselines[at] = line.Y;
        } else {
          baselines.insert(baselines.begin() + static_cast<std::ptrdiff_t>(at), line.Y);
          // Rows below the new one move down by one.
          for (TLine* earlier : placed)
            if (earlier->RowIndex >= r) ++earlier->RowIndex;
        }
      }
      line.RowIndex = r;
      placed.push_back(&line);
      lastId = LastRunId(line);
    }
  }
  if (rows.empty()) return;
  TovFormatterTable* table = band.Page().Make<TovFormatterTable>(band.ColumnCount);
  table->X = table->Rect.Left = band.Rect.Left = rows.front().Left;
  table->Y = table->Rect.Top = band.Rect.Top = rows.front().Top;
  double leftMargin = LeftMargin(band);
  int columnCount = std::min(table->ColumnCount, static_cast<int32_t>(band.Columns.size()));
  for (size_t p = 0; p < rows.size(); ++p) {
    bool lastRow = p + 1 == rows.size();
    table->AddTableRow(lastRow ? rows[p].Bottom - rows[p].Top + 5 : baselines[p + 1] - baselines[p]);
    for (int k = 0; k < columnCount; ++k) {
      const TovFormatterColumn& column = *band.Columns[static_cast<size_t>(k)];
      for (TLine* line : column.Lines) {
        if (line->RowIndex > static_cast<int32_t>(p)) break;
        if (line->RowIndex != static_cast<int32_t>(p)) continue;
        table->AddCellLine(k, line);
        table->Rect.Right = std::max(table->Rect.Right, line->Right());
        table->Rect.Bottom = std::max(table->Rect.Bottom, line->Y + line->Height());
      }
      bool lastColumn = k + 1 == columnCount;
      table->ColumnEdges[static_cast<size_t>(k)] =
          (lastColumn ? column.Rect.Right : band.Columns[static_cast<size_t>(k) + 1]->Rect.Left) - leftMargin;
    }
  }
  band.Columns.clear();
  band.Rect.Right = table->Rect.Right;
  band.Rect.Bottom = table->Rect.Bottom;
  band.Items = {table};
}

void TovFormatterTable::Format() {
  CellAlignments.assign(static_cast<size_t>(RowCount) * static_cast<size_t>(ColumnCount), TovVAlignment::vaTop);
  double pos = Y;
  for (size_t j = 0; j < Rows.size(); ++j) {
    if (j > 0) pos += RowHeights[j];
    for (size_t k = 0; k < Rows[j].size(); ++k) {
      TovFormatterRect cell = Enclosing(Rows[j][k]);
      double above = pos - cell.Top;
      double below = pos + RowHeights[j] - cell.Bottom;
      CellAlignments[j * static_cast<size_t>(ColumnCount) + k] = CellAlignment(above, below);
    }
  }
}

void TovFormatterTable::Emit(TovDocumentWriter& writer) {
  double leftMargin = LeftMargin(*this);
  writer.GetPen().Width = 0;
  writer.GetPen().Style = TPenStyle::psClear;
  writer.GetBrush().Style = TBrushStyle::bsClear;
  writer.GetTextFormatting().SetSpaceBefore(0);
  writer.BeginTable(ColumnCount, X - leftMargin, Y);
  for (size_t j = 0; j < Rows.size(); ++j) {
    writer.AddRow(RowHeights[j]);
    double cellLeft = X - leftMargin;
    for (size_t k = 0; k < Rows[j].size(); ++k) {
      double& edge = ColumnEdges[k];
      if (cellLeft == edge) edge += 1;  // no cell of zero width
      writer.SetCellRight(static_cast<int>(k), edge);
      const TLine* previous = nullptr;
      const TovFormatterText* written = nullptr;
      char16_t lastWritten = u' ';
      for (TLine* line : Rows[j][k]) {
        bool continued = previous != nullptr && IsSideBySide(previous, line, LineTextHeight(*line) * 0.25);
        if (previous != nullptr && !continued) writer.EndParagraph();
        TovTextFormatting& formatting = writer.GetTextFormatting();
        formatting.SetLineSpacing(0);
        double indent = line->X - leftMargin - cellLeft;
        formatting.SetLeftIndent(indent < -2 ? 0 : indent);
        formatting.SetRightIndent(0);
        if (!continued) {
          size_t cell = j * static_cast<size_t>(ColumnCount) + k;
          // Alignments exist once the table is laid out; top until then.
          writer.GetTableSettings().VAlignment =
              cell < CellAlignments.size() ? CellAlignments[cell] : TovVAlignment::vaTop;
          writer.BeginCellParagraph(static_cast<int>(k), "");
        }
        if (const TovFormatterText* first = line->GetRun(0)) FitLineFont(*this, *line, *first);
        for (const TovFormatterText* run : line->Runs) {
          writer.SetFont(run->Font);
          std::u16string text = run->Text;
          if (continued || run != line->Runs.front()) {
            text.insert(0, SpacesBefore(*run, written, lastWritten, continued), u' ');
          }
          writer.WriteText(text, 0, 0);
          written = run;
          if (!text.empty()) lastWritten = text.back();
        }
        previous = line;
      }
      if (!Rows[j][k].empty()) writer.EndParagraph();
      cellLeft = edge;
    }
  }
  writer.EndTable();
}

}  // namespace orv
