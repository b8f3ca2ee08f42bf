#include "ovTableGrid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Screen.h"
#include "ovFormatterTable.h"
#include "ovLayoutText.h"

namespace orv {
namespace {

using TLine = TovFormatterTextLine;
using TLines = std::vector<TLine*>;

// A gutter is wider than the gap a word space leaves between two words' ink.
constexpr double kGutterSpaces = 1.5;
// Rows farther apart than this many of the block's row pitches are not its rows.
constexpr double kRowReach = 1.5;

// A word of a run: its ink from left to right and its characters [Begin, End).
struct TWord {
  double Left;
  double Right;
  TovFormatterText* Run;
  size_t Begin;
  size_t End;
};

struct TSpan {
  double Left;
  double Right;
};

// The words of the line, placed by their character boxes; a run whose text
// has characters without boxes (raised text joined in) counts as one word.
std::vector<TWord> LineWords(const TLine& line) {
  std::vector<TWord> words;
  const double ppp = PixelsPerPoint();
  for (TovFormatterText* run : line.Runs) {
    const std::u16string& text = run->Text;
    if (run->CharBoxes.size() != text.size() || ppp <= 0) {
      if (!TrimText(std::u16string_view(text)).empty())
        words.push_back({run->X, run->X + run->Width, run, 0, text.size()});
      continue;
    }
    for (size_t i = 0; i < text.size();) {
      if (text[i] == u' ') {
        ++i;
        continue;
      }
      TWord word{run->CharBoxes[i].Left / ppp, run->CharBoxes[i].Right / ppp, run, i, i};
      for (; i < text.size() && text[i] != u' '; ++i) {
        word.Left = std::min(word.Left, run->CharBoxes[i].Left / ppp);
        word.Right = std::max(word.Right, run->CharBoxes[i].Right / ppp);
      }
      word.End = i;
      words.push_back(word);
    }
  }
  return words;
}

// The lines of one baseline.
struct TRow {
  size_t First;  // index into the page's lines
  size_t Count;
  double Y;
  std::vector<TWord> Words;
};

std::vector<TRow> Rows(const TLines& lines) {
  std::vector<TRow> rows;
  for (size_t i = 0; i < lines.size();) {
    TRow row{i, 0, lines[i]->Y, {}};
    for (; i < lines.size() && lines[i]->Y == row.Y; ++i) {
      std::vector<TWord> words = LineWords(*lines[i]);
      row.Words.insert(row.Words.end(), words.begin(), words.end());
      ++row.Count;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Rows of cells already apart: two lines or more with text.
bool StandsApart(const TRow& row, const TLines& lines) {
  int withText = 0;
  for (size_t i = row.First; i < row.First + row.Count; ++i)
    if (!TrimText(LineText(*lines[i])).empty()) ++withText;
  return withText >= 2;
}

// Each line of the row is a cell's text wrapped on from a line of the row
// above.
bool WrapsRowAbove(const TRow& above, const TRow& row, const TLines& lines) {
  for (size_t i = row.First; i < row.First + row.Count; ++i) {
    bool wraps = false;
    for (size_t j = above.First; j < above.First + above.Count && !wraps; ++j)
      wraps = WrapsOnto(*lines[j], *lines[i]);
    if (!wraps) return false;
  }
  return true;
}

// The clear stretches between the words of the rows, as wide as width at least.
std::vector<TSpan> Gutters(const std::vector<const TRow*>& rows, double width) {
  std::vector<TSpan> ink;
  for (const TRow* row : rows)
    for (const TWord& word : row->Words) ink.push_back({word.Left, word.Right});
  std::sort(ink.begin(), ink.end(), [](const TSpan& a, const TSpan& b) { return a.Left < b.Left; });
  std::vector<TSpan> gutters;
  if (ink.empty()) return gutters;
  double reach = ink.front().Right;
  for (const TSpan& span : ink) {
    if (span.Left - reach >= width) gutters.push_back({reach, span.Left});
    reach = std::max(reach, span.Right);
  }
  return gutters;
}

// The row fills none of the block's gutters.
bool FillsNoGutter(const std::vector<const TRow*>& block, const TRow& row, double width) {
  if (row.Words.empty()) return false;
  const std::vector<TSpan> before = Gutters(block, width);
  std::vector<const TRow*> grown = block;
  grown.push_back(&row);
  const std::vector<TSpan> after = Gutters(grown, width);
  if (after.size() < before.size()) return false;
  // Each gutter before still holds one after, so none was filled.
  for (const TSpan& gutter : before) {
    bool kept = std::any_of(after.begin(), after.end(), [&](const TSpan& g) {
      return g.Left >= gutter.Left - 0.01 && g.Right <= gutter.Right + 0.01;
    });
    if (!kept) return false;
  }
  return true;
}

// The row keeps every gutter of the block as wide as it must be, and has
// words on both sides of one of them.
bool KeepsGutters(const std::vector<const TRow*>& block, const TRow& row, double width) {
  if (!FillsNoGutter(block, row, width)) return false;
  const std::vector<TSpan> before = Gutters(block, width);
  double left = row.Words.front().Left;
  double right = row.Words.front().Right;
  for (const TWord& word : row.Words) {
    left = std::min(left, word.Left);
    right = std::max(right, word.Right);
  }
  return std::any_of(before.begin(), before.end(),
                     [&](const TSpan& g) { return left <= g.Left && right >= g.Right; });
}

// The rows with words in column c, the stretch between gutters c - 1 and c
// (no ink crosses a gutter, so a word's middle tells its column).
size_t RowsInColumn(const std::vector<const TRow*>& rows, const std::vector<TSpan>& gutters, size_t c) {
  const double left = c == 0 ? -INFINITY : gutters[c - 1].Right;
  const double right = c == gutters.size() ? INFINITY : gutters[c].Left;
  return static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [&](const TRow* row) {
    return std::any_of(row->Words.begin(), row->Words.end(), [&](const TWord& word) {
      const double middle = (word.Left + word.Right) / 2;
      return left <= middle && middle <= right;
    });
  }));
}

// The gutters that part columns of two rows or more. Words that only one
// row has between two gutters (a title longer than the others above its
// page number) are that row's text, not a column: they stay with the
// column on their left, or the first column with the one on its right.
std::vector<TSpan> ColumnGutters(const std::vector<const TRow*>& rows, std::vector<TSpan> gutters) {
  for (size_t c = 0; c <= gutters.size() && !gutters.empty();) {
    if (RowsInColumn(rows, gutters, c) >= 2) {
      ++c;
    } else if (c == 0) {
      gutters.erase(gutters.begin());
    } else {
      gutters.erase(gutters.begin() + static_cast<std::ptrdiff_t>(c - 1));
      --c;
    }
  }
  return gutters;
}

// The piece of run from character begin to end, its ends trimmed of spaces;
// the run itself when that is all of it, or when its characters have no boxes
// of their own to cut by (it is then one word, all of it).
TovFormatterText* RunPiece(TovFormatterPage& page, TovFormatterText* run, size_t begin, size_t end) {
  const std::u16string& text = run->Text;
  if (run->CharBoxes.size() != text.size()) return run;
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  if (begin == 0 && end == text.size()) return run;
  TovFormatterText* piece = page.Make<TovFormatterText>();
  const double ppp = PixelsPerPoint();
  piece->Text = text.substr(begin, end - begin);
  piece->Font = run->Font;
  piece->CharSpacing = run->CharSpacing;
  piece->Id = run->Id;
  piece->Y = run->Y;
  piece->CharBoxes.assign(run->CharBoxes.begin() + static_cast<std::ptrdiff_t>(begin),
                          run->CharBoxes.begin() + static_cast<std::ptrdiff_t>(end));
  piece->X = begin == 0 ? run->X : piece->CharBoxes.front().Left / ppp;
  double right = piece->CharBoxes.back().Right / ppp;
  piece->Width = std::max(right - piece->X, 0.0);
  piece->EndX = piece->X + piece->Width;
  return piece;
}

// A line of the words [first, last) of the cut line, which it copies.
TLine* LinePiece(TovFormatterPage& page, const TLine& line, const std::vector<TWord>& words, size_t first,
                 size_t last, int32_t id) {
  TLine* piece = page.Make<TLine>();
  piece->Id = line.Id;
  piece->Y = line.Y;
  piece->SetHeight(line.Height());
  for (size_t i = first; i < last;) {
    TovFormatterText* run = words[i].Run;
    size_t j = i;
    while (j + 1 < last && words[j + 1].Run == run) ++j;
    TovFormatterText* part = RunPiece(page, run, words[i].Begin, words[j].End);
    part->RunIndex = piece->Runs.empty() ? 0 : run->RunIndex;
    part->Id = id;
    piece->LastRunIndex = std::max(piece->LastRunIndex, part->RunIndex);
    piece->AddRun(part);
    i = j + 1;
  }
  piece->X = piece->Runs.front()->X;
  piece->SetRight(last == words.size() ? line.Right() : words[last - 1].Right);
  return piece;
}

// The line's pieces between the gutters, in order; the line alone when no
// gutter parts its words.
TLines CutLine(TovFormatterPage& page, TLine* line, const std::vector<TSpan>& gutters, int32_t& lastId) {
  const std::vector<TWord> words = LineWords(*line);
  auto cell = [&](const TWord& word) {
    return std::count_if(gutters.begin(), gutters.end(), [&](const TSpan& g) { return g.Right <= word.Left; });
  };
  TLines pieces;
  size_t first = 0;
  for (size_t i = 1; i <= words.size(); ++i) {
    if (i < words.size() && cell(words[i]) == cell(words[first])) continue;
    if (first == 0 && i == words.size()) return {line};
    // Every cell its own identifier, one apart from any other: a cell that
    // followed another in drawing order would read as its continuation.
    lastId += 2;
    pieces.push_back(LinePiece(page, *line, words, first, i, lastId));
    first = i;
  }
  if (!pieces.empty()) pieces.front()->IsListItem = line->IsListItem;
  return pieces;
}

}  // namespace

void SplitAtColumnGutters(TovFormatterPage& page, TLines& lines) {
  const std::vector<TRow> rows = Rows(lines);
  std::vector<std::vector<TSpan>> cuts(rows.size());  // the gutters to cut each row at
  size_t done = 0;  // rows before this belong to a block already
  for (size_t s = 0; s < rows.size(); ++s) {
    if (s < done || !StandsApart(rows[s], lines)) continue;
    const TovFormatterText* sample = lines[rows[s].First]->GetRun(0);
    const double width = kGutterSpaces * (sample != nullptr ? SpaceWidthPt(sample->Font) : 0);
    std::vector<const TRow*> block{&rows[s]};
    if (width <= 0 || Gutters(block, width).empty()) continue;
    // Down from the first row of cells, then up from it (a header row).
    size_t bottom = s;
    int apart = 1;
    double pitch = 0;
    auto inReach = [&](size_t r) { return pitch == 0 || rows[r].Y - rows[r - 1].Y <= kRowReach * pitch; };
    while (bottom + 1 < rows.size()) {
      // Lines that cells wrap onto (words within one column) are the block's
      // when a row of cells follows them.
      size_t next = bottom + 1;
      while (next + 1 < rows.size() && inReach(next) && WrapsRowAbove(rows[next - 1], rows[next], lines) &&
             !KeepsGutters(block, rows[next], width) &&
             FillsNoGutter(block, rows[next], width))
        ++next;
      if (!inReach(next) || !KeepsGutters(block, rows[next], width)) break;
      while (bottom < next) {
        pitch = std::max(pitch, rows[bottom + 1].Y - rows[bottom].Y);
        block.push_back(&rows[++bottom]);
        if (StandsApart(rows[bottom], lines)) ++apart;
      }
    }
    if (apart < 2) continue;
    size_t top = s;
    while (top > done && rows[top].Y - rows[top - 1].Y <= kRowReach * pitch &&
           KeepsGutters(block, rows[top - 1], width))
      block.push_back(&rows[--top]);
    const std::vector<TSpan> gutters = ColumnGutters(block, Gutters(block, width));
    for (size_t i = top; i <= bottom; ++i) cuts[i] = gutters;
    done = bottom + 1;
    s = bottom;
  }
  int32_t lastId = 0;
  for (const TLine* line : lines)
    for (const TovFormatterText* run : line->Runs) lastId = std::max(lastId, run->Id);
  TLines result;
  result.reserve(lines.size());
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t i = rows[r].First; i < rows[r].First + rows[r].Count; ++i) {
      TLines pieces = cuts[r].empty() ? TLines{lines[i]} : CutLine(page, lines[i], cuts[r], lastId);
      result.insert(result.end(), pieces.begin(), pieces.end());
    }
  lines = std::move(result);
}

}  // namespace orv
