#include "ovPageLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <string>

#include "CodePage1252.h"
#include "ovFormatterTable.h"
#include "ovLayoutText.h"
#include "ovTableGrid.h"

namespace orv {
namespace {

using TLine = TovFormatterTextLine;
using TLines = std::vector<TLine*>;

// Line numbers run to four digits; a line of prose holds a few words, a
// table's cell rarely as many.
constexpr size_t kMaxLineNumberDigits = 4;
constexpr size_t kMinProseLineChars = 30;
// A header row over cells set apart from it has three cells at least;
// fewer are as often the parts of a formula.
constexpr size_t kMinHeaderCells = 3;

// Stable, and safe for comparisons that are not transitive (rounded
// differences), which the standard sorts do not promise.
template <class Iterator, class Less>
void StableInsertionSort(Iterator first, Iterator last, Less less) {
  if (first == last) return;
  for (Iterator i = std::next(first); i != last; ++i) {
    auto item = *i;
    Iterator j = i;
    for (; j != first && less(item, *std::prev(j)); --j) *j = *std::prev(j);
    *j = item;
  }
}

bool RoundedLeftOf(const TLine* x, const TLine* y) { return RoundEven(x->X - y->X) < 0; }

// Left to right by rounded lefts, as the insertion sort orders them. Where
// no two different lefts stand within half a point the rounded comparison
// orders as the lefts do, and a stable sort gives the same order without
// its quadratic cost (a page of a million lines).
void SortLeftToRight(TLines::iterator first, TLines::iterator last) {
  if (std::distance(first, last) < 2) return;
  std::vector<double> lefts;
  for (auto i = first; i != last; ++i) lefts.push_back((*i)->X);
  std::sort(lefts.begin(), lefts.end());
  bool apart = std::all_of(lefts.begin(), lefts.end(), [](double x) { return std::isfinite(x); });
  for (size_t i = 1; apart && i < lefts.size(); ++i)
    apart = lefts[i] == lefts[i - 1] || lefts[i] - lefts[i - 1] > 0.5;
  if (apart)
    std::stable_sort(first, last, [](const TLine* x, const TLine* y) { return x->X < y->X; });
  else
    StableInsertionSort(first, last, RoundedLeftOf);
}

// Top to bottom, then left to right, as the insertion sort by CompareLines
// orders them. Baselines are whole points, so lines move past other
// baselines as in any stable sort and those of one baseline keep the order
// the insertion sort gives them among themselves.
void SortReadingOrder(TLines& lines) {
  const bool wholeBaselines = std::all_of(lines.begin(), lines.end(), [](const TLine* line) {
    return std::isfinite(line->Y) && std::floor(line->Y) == line->Y;
  });
  if (!wholeBaselines) {
    StableInsertionSort(lines.begin(), lines.end(),
                        [](const TLine* a, const TLine* b) { return CompareLines(*a, *b) < 0; });
    return;
  }
  std::stable_sort(lines.begin(), lines.end(), [](const TLine* a, const TLine* b) { return a->Y < b->Y; });
  for (auto first = lines.begin(); first != lines.end();) {
    auto last = std::find_if(first, lines.end(), [&](const TLine* line) { return line->Y != (*first)->Y; });
    SortLeftToRight(first, last);
    first = last;
  }
}

// Like a position search: an empty needle is never found.
bool Occurs(const std::u16string& haystack, const std::u16string& needle) {
  return !needle.empty() && haystack.find(needle) != std::u16string::npos;
}

bool Between(double low, double value, double high) { return low < value && value < high; }

// The lines of a group by baseline and height, which decide alone whether
// two lines stand at different heights: a line is checked against the
// lines of the other bands only, not against every line of a long row.
class TGroupBands {
 public:
  void Add(const TLine& line) {
    auto band = std::find_if(bands_.begin(), bands_.end(),
                             [&](const TBand& b) { return b.Y == line.Y && b.Height == line.Height(); });
    if (band == bands_.end()) band = bands_.insert(bands_.end(), {line.Y, line.Height(), {}});
    band->Lines.push_back(&line);
  }

  // Some line of the group overlaps the line horizontally by more than a
  // point while standing at another height.
  bool Conflict(const TLine& l) const {
    for (const TBand& band : bands_) {
      bool vertical = std::abs(l.Y - band.Y) >= 2 || std::abs((l.Y + l.Height()) - (band.Y + band.Height)) >= 2;
      if (!vertical) continue;
      for (const TLine* m : band.Lines) {
        bool horizontal = (l.X >= m->X && m->Right() - 1 > l.X) ||
                          (m->X + 1 <= l.Right() && m->Right() - 1 > l.Right()) ||
                          (l.X <= m->X && l.Right() - 1 > m->X) || (l.X <= m->Right() && m->Right() < l.Right() - 1);
        if (horizontal) return true;
      }
    }
    return false;
  }

 private:
  struct TBand {
    double Y;
    double Height;
    std::vector<const TLine*> Lines;
  };
  std::vector<TBand> bands_;
};

// The lines from a that stand side by side without conflict; answers the
// index of the last one taken. Absorbed lines extend the group unlisted.
int CollectGroup(const TLines& lines, int a, TLines& group) {
  int last = static_cast<int>(lines.size()) - 1;
  if (a > last) return a;
  TGroupBands bands;
  for (const TLine* line : group) bands.Add(*line);
  group.push_back(lines[static_cast<size_t>(a)]);
  bands.Add(*group.back());
  int k = a;
  while (k < last && IsSideBySide(lines[static_cast<size_t>(k)], lines[static_cast<size_t>(k + 1)], 2) &&
         !bands.Conflict(*lines[static_cast<size_t>(k + 1)])) {
    ++k;
    if (lines[static_cast<size_t>(k)]->Absorbed) continue;
    group.push_back(lines[static_cast<size_t>(k)]);
    bands.Add(*group.back());
  }
  if (k == last) SortLeftToRight(group.begin(), group.end());
  return k;
}

void MarkDuplicates(const TLines& lines, int from, int to) {
  for (int k = from; k < to; ++k)
    if (DuplicateLine(*lines[static_cast<size_t>(k)], *lines[static_cast<size_t>(k + 1)]))
      lines[static_cast<size_t>(k + 1)]->Absorbed = true;
}

// Whether the next group fails to line up with the columns this group makes.
bool BreaksColumnPattern(const TLines& g1, const TLines& g2) {
  std::vector<TovFormatterRect> columns;
  for (const TLine* line : g1)
    if (!line->Absorbed) InsertByLeft(columns, LineBox(*line));
  bool beyond = false;
  std::vector<int> seen;
  for (const TLine* line : g2) {
    int k = line->Absorbed ? 0 : FindColumn(LineBox(*line), columns, beyond);
    if (k == -1 && !beyond) return true;
    if (std::find(seen.begin(), seen.end(), k) != seen.end()) return true;
    seen.push_back(k);
  }
  return false;
}

// A lone list marker (symbol fonts) before its item text.
bool MarkerGroup(const TLines& group) {
  if (group.size() != 2) return false;
  std::string text = LineText(*group[0]);
  std::string_view trimmed = TrimText(text);
  if (trimmed.size() > 1) return false;
  if (trimmed.empty()) return true;
  if (group[0]->Runs.empty() || IsAsciiDigitOrLetter(text.back())) return false;
  static const std::array<std::string, 5> kMarkerFonts = {"Wingdings", "Wingdings 2", "Wingdings 3", "Webdings",
                                                          kWideFallbackFont};
  const std::string& name = group[0]->Runs.front()->Font.Name;
  return std::find(kMarkerFonts.begin(), kMarkerFonts.end(), name) != kMarkerFonts.end();
}

// A manuscript's line number in the left margin beside a line of prose:
// the number belongs to the line, which stays prose and no table row.
bool MarginNumberGroup(const TLines& group) {
  if (group.size() != 2 || group[0]->Right() > group[1]->X) return false;
  std::string number = LineText(*group[0]);
  std::string_view trimmed = TrimText(number);
  if (trimmed.empty() || trimmed.size() > kMaxLineNumberDigits) return false;
  if (!std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return LineText(*group[1]).size() >= kMinProseLineChars;
}

bool IsMarkSymbol(const TLine& line) {
  if (line.Runs.empty()) return false;
  const std::u16string& text = line.Runs.front()->Text;
  return text == u"\u00A9" || text == u"\u00AE" || text == u"TM";
}

void FollowRowFont(TovFormatterHSection& band, const TLine& row) {
  if (!row.Runs.empty()) band.Font = row.Runs.front()->Font;
}

void FollowRow(TovFormatterHSection& band, const TLine& row) {
  FollowRowFont(band, row);
  UnionRect(band.Rect, row.X, row.Y, row.Right(), row.Y + row.Height());
}

void Enclose(TovFormatterRect& rect, const TovFormatterRect& other) {
  rect.Left = std::min(rect.Left, other.Left);
  rect.Top = std::min(rect.Top, other.Top);
  rect.Right = std::max(rect.Right, other.Right);
  rect.Bottom = std::max(rect.Bottom, other.Bottom);
}

// A line wholly in the gap between two columns and centred on it (a page
// number or a caption under both) belongs to neither column.
bool CentredInGap(const TovFormatterRect& g, const std::vector<TovFormatterRect>& columns) {
  for (size_t i = 0; i + 1 < columns.size(); ++i) {
    double gapLeft = columns[i].Right;
    double gapRight = columns[i + 1].Left;
    if (g.Left >= gapLeft && g.Right <= gapRight && std::abs((g.Left + g.Right) - (gapLeft + gapRight)) < 4)
      return true;
  }
  return false;
}

// An amount or a count: digits, no letters.
bool IsFigure(std::string_view text) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  auto letter = [&](char c) { return IsAsciiDigitOrLetter(c) && !digit(c); };
  return std::any_of(text.begin(), text.end(), digit) && std::none_of(text.begin(), text.end(), letter);
}

// The line goes on with the text of the column's last line.
bool WrapsCell(const TLine& line, const TovFormatterColumn& column) {
  return !column.Lines.empty() && WrapsOnto(*column.Lines.back(), line);
}

// Line boxes of a group with the column each fell into (-1 none).
using TPlacedLines = std::vector<std::pair<TovFormatterRect, int>>;

// Finds text columns in the rows from a on; see DetectColumns.
class TovColumnDetector {
 public:
  TovColumnDetector(TovFormatterHSection& band, const TLines& rows) : band_(band), rows_(rows) {}
  // Answers the index of the last row placed (a when none was).
  int Detect(int a);

 private:
  TLine* Row(int i) const { return rows_[static_cast<size_t>(i)]; }
  int LastIndex() const { return static_cast<int>(rows_.size()) - 1; }
  // A column for the rectangle at its place in the column list.
  TovFormatterColumn* AddColumn(const TovFormatterRect& g, bool reuseFirst);
  void Grow(const TLine& row);
  bool FirstRun(int a, int& s);
  bool PlaceGroup(int w, int f);
  bool InFirstColumnBand(int r, int f, const TovFormatterRect& g) const;
  bool ClosesFullRow(int r, int f, const TPlacedLines& placed) const;

  TovFormatterHSection& band_;
  const TLines& rows_;
  std::vector<TovFormatterRect> columns_;
  double spaceHeight_ = 0;
  double maxBottom_ = 0;
  double bottom_ = 0;
  double lastGap_ = 0;
  double rowGap_ = 0;         // above the last group that was no wrapped lines
  bool afterWrap_ = false;  // the last group was lines that cells wrap onto
};

TovFormatterColumn* TovColumnDetector::AddColumn(const TovFormatterRect& g, bool reuseFirst) {
  int at = InsertByLeft(columns_, g);
  TovFormatterColumn* column = nullptr;
  if (reuseFirst && columns_.size() < 2) {
    column = band_.Columns.front();
  } else {
    column = band_.Page().Make<TovFormatterColumn>();
    band_.InsertColumn(column, at == static_cast<int>(columns_.size()) - 1 ? -1 : at);
  }
  column->Rect = g;
  return column;
}

void TovColumnDetector::Grow(const TLine& row) {
  bottom_ = std::max(bottom_, row.Y + row.Height());
  maxBottom_ = std::max(maxBottom_, bottom_);
}

// Rows side by side from a: each opens a column unless it falls into one.
// Answers whether it ended on a pair no longer side by side; s is the last
// row placed (or the first not placed, when none was).
bool TovColumnDetector::FirstRun(int a, int& s) {
  for (s = a; s < LastIndex() && IsSideBySide(Row(s), Row(s + 1), 2); ++s) {
    TLine& row = *Row(s);
    if (!row.Runs.empty()) spaceHeight_ = TextHeightPt(" ", row.Runs.front()->Font);
    TovFormatterRect g{row.X, row.Y - spaceHeight_, row.Right(), row.Y};
    bottom_ = row.Y + row.Height();
    maxBottom_ = std::max(maxBottom_, bottom_);
    FollowRow(band_, row);
    bool beyond = false;
    int k = FindColumn(g, columns_, beyond);
    if (k >= 0) {
      band_.Columns[static_cast<size_t>(k)]->Rect = columns_[static_cast<size_t>(k)];
      band_.Columns[static_cast<size_t>(k)]->AddLine(&row);
      return false;
    }
    AddColumn(g, true)->AddLine(&row);
  }
  return true;
}

// A cell set left starts left of a narrower header centred over its column:
// the first line of a row that has a line for each column is the first
// column's when a cell as wide on the header's other side ends before the
// second column, and the row's next line falls into that.
bool TovColumnDetector::InFirstColumnBand(int r, int f, const TovFormatterRect& g) const {
  if (columns_.size() < kMinHeaderCells || f - r + 1 < static_cast<int>(columns_.size())) return false;
  for (int i = r + 1; i < r + static_cast<int>(columns_.size()); ++i)
    if (Row(i)->Y != Row(r)->Y) return false;
  const TovFormatterRect& first = columns_[0];
  if (g.Left >= first.Left || first.Left + first.Right - g.Left > columns_[1].Left) return false;
  bool beyond = false;
  return FindColumn(LineBox(*Row(r + 1)), columns_, beyond) == 1;
}

// The row's lines before r took the columns but the last, one each in
// order, and r ends the row.
bool TovColumnDetector::ClosesFullRow(int r, int f, const TPlacedLines& placed) const {
  if (columns_.size() < kMinHeaderCells) return false;
  const size_t before = columns_.size() - 1;
  if (placed.size() < before || (r < f && Row(r + 1)->Y == Row(r)->Y)) return false;
  for (size_t i = 0; i < before; ++i) {
    const int at = r - static_cast<int>(before - i);
    if (Row(at)->Y != Row(r)->Y || placed[placed.size() - before + i].second != static_cast<int>(i)) return false;
  }
  return true;
}

// One group of rows joins the columns when every row falls into one and
// no column takes three rows of it; answers false when it does not.
bool TovColumnDetector::PlaceGroup(int w, int f) {
  double prevBottom = bottom_;
  // A table ends where the gap above a row grows: the gap is the group's,
  // from the rows above to its first row, and is compared with the gap above
  // the previous group (evenly spaced rows with padding bands stay one table).
  const double gap = std::abs(maxBottom_ - Row(w)->Y);
  // After the lines that cells wrap onto, which stand closer, the next row
  // is compared with the gap between the rows (none known under a header).
  const bool rowPitch = afterWrap_ && (rowGap_ == 0 || std::abs(gap - rowGap_) <= 5);
  bool failed = !rowPitch && gap - lastGap_ > 5 && lastGap_ > 0 && IsTableLike(band_);
  TPlacedLines placed;
  bool wraps = true;
  for (int r = w; r <= f; ++r) {
    TLine& row = *Row(r);
    TovFormatterRect g = LineBox(row);
    bool beyond = false;
    int k = FindColumn(g, columns_, beyond);
    const int lastColumn = static_cast<int>(columns_.size()) - 1;
    const bool besidePrevious = r > w && Row(r - 1)->Y == row.Y;
    // A figure set right in its cell starts past a narrower header centred
    // over it: when the row's other cells took the columns before, it is the
    // last column's.
    if (k == -1 && !columns_.empty() && g.Left >= columns_.back().Right && IsFigure(LineText(row)) &&
        ClosesFullRow(r, f, placed))
      k = lastColumn;
    if (k == -1 && !besidePrevious && InFirstColumnBand(r, f, g)) k = 0;
    if (k == -1 && r > 0 && Row(r - 1)->Y == row.Y && !columns_.empty() && columns_.back().Right < row.X) {
      AddColumn(g, true);
      k = static_cast<int>(columns_.size()) - 1;
    }
    if (k == -1) failed = true;
    wraps = wraps && k >= 0 && WrapsCell(row, *band_.Columns[static_cast<size_t>(k)]);
    placed.emplace_back(g, k);
    Grow(row);
  }
  lastGap_ = gap;
  if (!wraps) rowGap_ = gap;
  afterWrap_ = wraps;
  if (failed) return false;
  for (size_t i = 0; i + 1 < placed.size(); ++i) {
    if (placed[i].second != placed[i + 1].second) continue;
    if (i + 2 < placed.size() && placed[i + 2].second == placed[i].second) return false;
    if (prevBottom != bottom_ && std::abs(std::abs(prevBottom - bottom_) - std::abs(Row(w)->Y - bottom_)) > 10)
      return false;
  }
  for (size_t i = 0; i < placed.size(); ++i) {
    const auto& [g, k] = placed[i];
    TLine& row = *Row(w + static_cast<int>(i));
    UnionRectWith(band_.Rect, g);
    FollowRowFont(band_, row);
    TovFormatterRect& column = columns_[static_cast<size_t>(k)];
    Enclose(column, g);
    band_.Columns[static_cast<size_t>(k)]->Rect = column;
    band_.Columns[static_cast<size_t>(k)]->AddLine(&row);
  }
  return true;
}

int TovColumnDetector::Detect(int a) {
  int s = a;
  bool endedOnPair = FirstRun(a, s);
  if (endedOnPair) {
    if (s == a) return a;
    if (IsSideBySide(Row(s - 1), Row(s), 2)) {
      TLine& row = *Row(s);
      TovFormatterRect g = LineBox(row);
      Grow(row);
      FollowRow(band_, row);
      AddColumn(g, false)->AddLine(&row);
    } else {
      --s;
    }
  }
  int result = s;
  if (s >= LastIndex()) return result;
  int w = s + 1;
  TLines group;
  int f = CollectGroup(rows_, w, group);
  while (f <= LastIndex()) {
    if (!PlaceGroup(w, f)) return result;
    result = f;
    w = f + 1;
    group.clear();
    f = CollectGroup(rows_, w, group);
  }
  return result;
}

// Columns side by side: each column's width and the space after it, the
// first column widened to start at the left margin and the later ones moved
// to follow it; a closing (0, 0) pair ends the list.
void SetColumnGeometry(TovFormatterHSection& band) {
  double leftMargin = band.Document != nullptr ? band.Document->GetPageSettings().LeftMargin() : 0;
  std::vector<TovSectionColumn>& geometry = band.ColumnGeometry;
  geometry.assign(static_cast<size_t>(band.ColumnCount) + 1, TovSectionColumn{});
  const std::vector<TovFormatterColumn*>& columns = band.Columns;
  double previousRight = 0;
  double previousSpace = 0;
  for (size_t i = 0; i + 1 < columns.size(); ++i) {
    TovFormatterRect& c = columns[i]->Rect;
    double space = columns[i + 1]->Rect.Left - c.Right;
    double width = i == 0 ? c.Right - leftMargin : c.Right - c.Left;
    c.Left = i == 0 ? leftMargin : previousRight + previousSpace;
    c.Right = c.Left + width;
    geometry[i] = {space, width};
    previousRight = c.Right;
    previousSpace = space;
  }
  const TovFormatterRect& last = columns.back()->Rect;
  geometry[columns.size() - 1] = {0, last.Right - last.Left};
}

// Two text columns parted by a gutter that runs the height of both, one
// side sparse: a few display equations beside running text stand between
// the text's lines, so no pair of rows lines up and the column detection
// takes them a pair at a time. The rows of each side are one column.
class TovGutterColumns {
 public:
  explicit TovGutterColumns(const TLines& rows) : rows_(rows) {}
  // The last row of the run of rows from a that stand on either side of
  // one gutter, one side sparse and its rows between the other's; a - 1
  // when they do not. examined is the last row looked at.
  int Find(int a, int& examined);
  // The run's rows as a band of two columns.
  void Fill(TovFormatterHSection& band) const;

 private:
  bool Take(TLine& row);
  bool OneColumnEach() const;
  bool Interleaved() const;

  const TLines& rows_;
  double gutterLeft_ = 0;
  double gutterRight_ = 0;
  TLines left_;
  TLines right_;
};

// A column's gap is some two spaces wide at least; a sparse side has at
// most a third of the other's rows.
constexpr double kMinGutter = 12;
constexpr size_t kSparseShare = 3;
constexpr size_t kMinDenseRows = 3;

bool TovGutterColumns::Take(TLine& row) {
  if (row.Right() + kMinGutter <= gutterRight_) {
    gutterLeft_ = std::max(gutterLeft_, row.Right());
    left_.push_back(&row);
    return true;
  }
  if (row.X >= gutterLeft_ + kMinGutter) {
    gutterRight_ = std::min(gutterRight_, row.X);
    right_.push_back(&row);
    return true;
  }
  return false;
}

// Rows of one side that stand side by side are columns of their own (a
// table's), which this split would join.
bool TovGutterColumns::OneColumnEach() const {
  for (const TLines* side : {&left_, &right_}) {
    for (size_t i = 0; i + 1 < side->size(); ++i)
      if (IsSideBySide((*side)[i], (*side)[i + 1], 2)) return false;
  }
  return true;
}

// The sparse side's rows stand between the dense side's first and last
// (equations beside running text), not above or below them (a date beside
// an address).
bool TovGutterColumns::Interleaved() const {
  const TLines& dense = left_.size() >= right_.size() ? left_ : right_;
  const TLines& sparse = &dense == &left_ ? right_ : left_;
  return std::any_of(sparse.begin(), sparse.end(), [&](const TLine* row) {
    return dense.front()->Y < row->Y && row->Y < dense.back()->Y;
  });
}

int TovGutterColumns::Find(int a, int& examined) {
  examined = a;
  const TLine* first = rows_[static_cast<size_t>(a)];
  const TLine* second = rows_[static_cast<size_t>(a) + 1];
  const TLine* leftRow = first->X <= second->X ? first : second;
  const TLine* rightRow = leftRow == first ? second : first;
  gutterLeft_ = leftRow->Right();
  gutterRight_ = rightRow->X;
  if (gutterRight_ - gutterLeft_ < kMinGutter) return a - 1;
  int e = a;
  while (e < static_cast<int>(rows_.size()) && Take(*rows_[static_cast<size_t>(e)])) ++e;
  examined = e;
  const size_t dense = std::max(left_.size(), right_.size());
  const size_t sparse = std::min(left_.size(), right_.size());
  if (dense < kMinDenseRows || sparse == 0 || sparse * kSparseShare > dense || !OneColumnEach() || !Interleaved())
    return a - 1;
  return e - 1;
}

void TovGutterColumns::Fill(TovFormatterHSection& band) const {
  TovFormatterColumn* columns[] = {band.Columns.front(), band.Page().Make<TovFormatterColumn>()};
  band.InsertColumn(columns[1], -1);
  const TLines* sides[] = {&left_, &right_};
  for (size_t k = 0; k < 2; ++k) {
    for (TLine* row : *sides[k]) {
      FollowRow(band, *row);
      UnionRect(columns[k]->Rect, row->X, row->Y - row->Height(), row->Right(), row->Y);
      columns[k]->AddLine(row);
    }
  }
}

class TovPageLayout {
 public:
  explicit TovPageLayout(TovFormatterPage& page) : page_(page) {}
  void Run();

 private:
  TLine* LineAt(int i) const { return page_.Lines[static_cast<size_t>(i)]; }
  void MarkOverlaps();
  void BuildRows();
  int MergeGroup(int a);
  TLine* MergeLines(const TLines& group);
  void MergeSymbols();
  void OfferRows();
  TovFormatterColumn* NewBand();
  void BuildBandsWithTabs();
  void BuildBands();

  TovFormatterPage& page_;
  bool keptSeparate_ = false;
  TovFormatterHSection* band_ = nullptr;
  TovFormatterColumn* column_ = nullptr;
};

void TovPageLayout::Run() {
  SortReadingOrder(page_.Lines);
  SplitAtColumnGutters(page_, page_.Lines);
  MarkOverlaps();
  if (!page_.Lines.empty()) page_.Lines.front()->FirstOnPage = true;
  BuildRows();
  page_.Sections.clear();
  NewBand();
  if (page_.LayoutMode == 1)
    BuildBandsWithTabs();
  else
    BuildBands();
  for (TovFormatterHSection* band : page_.Sections) band->Format();
}

void TovPageLayout::MarkOverlaps() {
  for (TovFormatterImage* picture : page_.Images) {
    const TovFormatterRect& p = picture->Rect;
    for (const TLine* line : page_.Lines) {
      double top = line->Y - line->Height();
      if (Between(p.Top, top, p.Bottom) || Between(p.Top, line->Y, p.Bottom)) {
        if (Between(p.Left, line->X, p.Right) || Between(p.Left, line->Right(), p.Right)) {
          picture->OverlapsText = true;
          break;
        }
      } else if (top > p.Bottom) {
        break;  // later lines lie lower
      }
    }
  }
}

void TovPageLayout::BuildRows() {
  page_.Rows.clear();
  keptSeparate_ = false;
  int count = static_cast<int>(page_.Lines.size());
  int i = 0;
  for (; i <= count - 2; ++i) {
    if (IsSideBySide(LineAt(i), LineAt(i + 1), 2)) {
      i = MergeGroup(i);
    } else {
      keptSeparate_ = false;
      // A line absorbed as a repeat of an earlier one is dropped below.
      if (!LineAt(i)->Absorbed) page_.Rows.push_back(LineAt(i));
    }
  }
  if (i < count && !LineAt(i)->Absorbed) page_.Rows.push_back(LineAt(i));
  std::erase_if(page_.Lines, [](const TLine* line) { return line->Absorbed; });
  MergeSymbols();
  OfferRows();
}

int TovPageLayout::MergeGroup(int a) {
  TLines g1;
  TLines g2;
  int b = CollectGroup(page_.Lines, a, g1);
  MarkDuplicates(page_.Lines, a, b);
  int e = CollectGroup(page_.Lines, b + 1, g2);
  MarkDuplicates(page_.Lines, b + 1, e);
  bool breaks = BreaksColumnPattern(g1, g2);
  bool lonely = MarkerGroup(g1) || MarginNumberGroup(g1);
  if (page_.LayoutMode == 1 || (breaks && !keptSeparate_) || lonely) {
    if (page_.LayoutMode != 1) keptSeparate_ = false;
    if (TLine* merged = MergeLines(g1)) page_.Rows.push_back(merged);
  } else {
    keptSeparate_ = true;
    for (int k = a; k <= b; ++k)
      if (!LineAt(k)->Absorbed) page_.Rows.push_back(LineAt(k));
  }
  return b;
}

TLine* TovPageLayout::MergeLines(const TLines& group) {
  TLine* merged = page_.Make<TLine>();
  double left = 10000;
  double right = 0;
  // The tab stop each run had in its own line, told apart by that line.
  std::map<const TovFormatterText*, std::pair<const TLine*, int32_t>> stops;
  for (TLine* line : group) {
    if (line->Absorbed) continue;
    line->Absorbed = true;
    if (line == group.front()) merged->Id = line->Id;
    for (TovFormatterText* run : line->Runs) {
      if (TrimText(std::u16string_view(run->Text)).empty()) continue;
      left = std::min(left, line->X);
      right = std::max(right, line->Right());
      merged->Y = line->Y;
      merged->SetHeight(std::max(merged->Height(), line->Height()));
      stops[run] = {line, run->RunIndex};
      merged->InsertRunByX(run);
    }
  }
  if (merged->Runs.empty()) return nullptr;
  // Each line's stops become stops of the row; runs that shared a stop in
  // their line (a change of font, a superscript) go on sharing it.
  int32_t stop = -1;
  const std::pair<const TLine*, int32_t>* previous = nullptr;
  for (TovFormatterText* run : merged->Runs) {
    const auto& own = stops[run];
    if (previous == nullptr || own != *previous) ++stop;
    run->RunIndex = stop;
    previous = &own;
  }
  merged->LastRunIndex = stop;
  merged->X = left;
  merged->SetRight(right);
  return merged;
}

// A copyright, registered or trade mark sign set apart from its line is
// moved into the line it belongs to.
void TovPageLayout::MergeSymbols() {
  TLines& rows = page_.Rows;
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    TLine* row = rows[i];
    if (!IsMarkSymbol(*row) || !IsSideBySide(row, rows[i + 1], 3)) continue;
    for (size_t j = i + 1; j < rows.size(); ++j) {
      TLine* other = rows[j];
      int relation = SizeRelation(*row, *other);
      if (relation == 1) {
        InsertSmallLine(*other, *row);
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
      if (relation == 2) {
        InsertSmallLine(*row, *other);
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(j));
        break;
      }
      if (!IsSideBySide(row, other, 3)) break;
    }
  }
}

// Last row first; after a deletion the walk starts again at the last row.
void TovPageLayout::OfferRows() {
  TLines& rows = page_.Rows;
  for (size_t i = rows.size(); i > 0;) {
    TLine* row = rows[i - 1];
    RemoveDuplicateRuns(*row);
    TovAction action = TovAction::acRetain;
    DoElementDetected(page_, action, *row);
    if (action == TovAction::acDelete) {
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i - 1));
      i = rows.size();
    } else {
      --i;
    }
  }
}

TovFormatterColumn* TovPageLayout::NewBand() {
  band_ = page_.Make<TovFormatterHSection>();
  column_ = band_->Columns.front();
  if (const TovPageSettings* settings = page_.PageSettings)
    column_->Rect.SetRect(settings->LeftMargin(), settings->TopMargin(), settings->Width() - settings->RightMargin(),
                          settings->Height() - settings->BottomMargin());
  page_.Sections.push_back(band_);
  return column_;
}

void TovPageLayout::BuildBandsWithTabs() {
  for (size_t i = 0; i < page_.Rows.size(); ++i) {
    TLine* row = page_.Rows[i];
    column_->AddLine(row);
    if (i + 1 < page_.Rows.size()) FollowRow(*band_, *row);
  }
}

void TovPageLayout::BuildBands() {
  const TLines& rows = page_.Rows;
  int count = static_cast<int>(rows.size());
  bool split = false;
  int i = 0;
  // Rows up to here were looked at for a gutter already: each row once.
  int gutterExamined = -1;
  for (; i <= count - 2; ++i) {
    TLine* row = rows[static_cast<size_t>(i)];
    TovGutterColumns gutter(rows);
    int j = i > gutterExamined ? gutter.Find(i, gutterExamined) : i - 1;
    if (j >= i || IsSideBySide(row, rows[static_cast<size_t>(i + 1)], 2)) {
      TovFormatterHSection* band = page_.Make<TovFormatterHSection>();
      if (j >= i) {
        gutter.Fill(*band);
      } else {
        j = TovColumnDetector(*band, rows).Detect(i);
        if (j == i) column_->AddLine(row);
      }
      i = j;
      page_.Sections.push_back(band);
      band_ = nullptr;
      split = true;
    } else {
      split = false;
      if (band_ == nullptr) NewBand();
      FollowRow(*band_, *row);
      column_->AddLine(row);
    }
  }
  if (i < count) {
    TLine* row = rows[static_cast<size_t>(i)];
    if (split) {
      NewBand();
      UnionRect(band_->Rect, row->X, row->Y, row->Right(), row->Y + row->Height());
    }
    column_->AddLine(row);
  }
}

}  // namespace

int64_t CompareLines(const TovFormatterTextLine& a, const TovFormatterTextLine& b) {
  if (a.Y != b.Y) return RoundEven(a.Y - b.Y);
  return RoundEven(a.X - b.X);
}

bool IsSideBySide(const TovFormatterTextLine* a, const TovFormatterTextLine* b, double tolerance) {
  if (a == nullptr || b == nullptr) return false;
  if (a->Y == b->Y) return true;
  double topA = a->Y - a->Height();
  double baseA = a->Y;
  double topB = b->Y - b->Height() + tolerance;
  double baseB = b->Y;
  bool bandsOverlap = Between(topA, topB, baseA) || Between(topA, baseB, baseA) || Between(topB, topA, baseB) ||
                      Between(topB, baseA, baseB);
  return bandsOverlap && (b->X + 5 > a->Right() || a->X + 5 > b->Right());
}

bool DuplicateLine(TovFormatterTextLine& a, TovFormatterTextLine& b) {
  if (b.Runs.empty()) return false;
  bool result = false;
  for (int k = 0; k < a.RunCount(); ++k) {
    TovFormatterText& ra = *a.Runs[static_cast<size_t>(k)];
    TovFormatterText& rb = *b.Runs[static_cast<size_t>(std::min(k, b.RunCount() - 1))];
    if (ra.X != rb.X) {
      bool overlap = Between(a.X, b.X, a.Right()) || Between(a.X, b.Right(), a.Right()) ||
                     Between(b.X, a.X, b.Right()) || Between(b.X, a.Right(), b.Right());
      // Only text drawn over other text repeats it: a footnote mark "1"
      // beside "2021 estimate" is its own text.
      if (!overlap) return result;
      if (Occurs(ra.Text, rb.Text)) {
        rb.Duplicate = true;
        result = true;
      } else if (Occurs(rb.Text, ra.Text)) {
        ra.Duplicate = true;
      }
      return result;
    }
    if (ra.Text == rb.Text) {
      result = true;
    } else if (ra.Text.size() == rb.Text.size()) {
      return false;
    } else if (ra.Text.size() > rb.Text.size()) {
      if (Occurs(ra.Text, rb.Text)) result = true;
    } else if (Occurs(rb.Text, ra.Text)) {
      ra.Duplicate = true;
    }
  }
  return result;
}

void RemoveDuplicateRuns(TovFormatterTextLine& line) {
  std::vector<TovFormatterText*>& runs = line.Runs;
  for (size_t i = 0; i < runs.size(); ++i) {
    for (size_t j = i + 1; j < runs.size(); ++j) {
      TovFormatterText& ri = *runs[i];
      TovFormatterText& rj = *runs[j];
      if (ri.X != rj.X || rj.Duplicate) continue;
      if (ri.Text == rj.Text) {
        rj.Duplicate = true;
      } else {
        bool iShorter = ri.Text.size() < rj.Text.size();
        TovFormatterText& shorter = iShorter ? ri : rj;
        TovFormatterText& longer = iShorter ? rj : ri;
        if (Occurs(longer.Text, shorter.Text)) shorter.Duplicate = true;
      }
    }
  }
  std::erase_if(runs, [](const TovFormatterText* run) { return run->Duplicate; });
}

int SizeRelation(const TovFormatterTextLine& a, const TovFormatterTextLine& b) {
  double topA = a.Y - a.Height();
  double topB = b.Y - b.Height();
  if (0.75 * a.Height() > b.Height() && topA < topB && topB < a.Y) return 2;
  if (0.75 * b.Height() > a.Height() && topB < topA && topA < b.Y) return 1;
  return 0;
}

void InsertSmallLine(TovFormatterTextLine& target, TovFormatterTextLine& small) {
  if (small.Runs.empty()) return;
  double x = small.X;
  std::vector<TovFormatterText*> moving = std::move(small.Runs);
  small.Runs.clear();
  for (size_t i = 0; i < target.Runs.size(); ++i) {
    TovFormatterText& run = *target.Runs[i];
    if (run.X > x) {
      target.Runs.insert(target.Runs.begin() + static_cast<std::ptrdiff_t>(i), moving.begin(), moving.end());
      return;
    }
    if (x >= run.X + TextWidthPt(ToAnsi(run.Text), run.Font)) continue;
    std::u16string inserted;
    for (const TovFormatterText* piece : moving) inserted += piece->Text;
    size_t at = run.Text.size();
    double right = run.X;
    for (size_t c = 0; c < run.Text.size(); ++c) {
      right += TextWidthPt(std::string(1, cp1252::FromUnicode(run.Text[c])), run.Font);
      if (right > x) {
        at = c;
        break;
      }
    }
    run.Text.insert(at, inserted);
    return;
  }
  // Beyond every run: the small text closes the line.
  target.Runs.insert(target.Runs.end(), moving.begin(), moving.end());
}

int FindColumn(const TovFormatterRect& g, const std::vector<TovFormatterRect>& columns, bool& beyond) {
  auto r = [](double v) { return RoundEven(v); };
  size_t n = columns.size();
  if (n == 0) {
    beyond = true;
    return -1;
  }
  if (CentredInGap(g, columns)) return -1;
  const TovFormatterRect& c0 = columns[0];
  if (n == 1 && r(c0.Left) <= r(g.Left) && r(g.Left) <= r(c0.Right) && r(c0.Left) <= r(g.Right) &&
      r(g.Right) <= r(c0.Right))
    return 0;
  for (size_t i = 0; i + 1 < n; ++i) {
    const TovFormatterRect& ci = columns[i];
    const TovFormatterRect& next = columns[i + 1];
    // Nothing stands left of the first column: a line that reaches into it
    // from the left (a cell under a centred, narrower header) is its own.
    if (i == 0 && next.Left >= g.Right && r(g.Left) <= r(c0.Right) && g.Right >= c0.Left) return 0;
    if (ci.Left <= g.Left && g.Left < next.Left && ci.Left <= g.Right && g.Right < next.Left)
      return static_cast<int>(i);
    if (i == 0) {
      bool overlapsBoth = g.Left <= c0.Right && g.Right >= c0.Left && g.Left <= next.Right && g.Right >= next.Left;
      if (overlapsBoth) return -1;
      if (c0.Left <= g.Left && g.Left < c0.Right && c0.Left <= g.Right && next.Left < g.Right) return -1;
    } else {
      const TovFormatterRect& prev = columns[i - 1];
      if (prev.Right <= g.Left && g.Left < next.Left && prev.Right <= g.Right && g.Right < next.Left)
        return static_cast<int>(i);
    }
  }
  const TovFormatterRect& last = columns[n - 1];
  int lastIndex = static_cast<int>(n) - 1;
  if (last.Left <= g.Left && g.Left <= last.Right) return lastIndex;
  if (last.Right <= g.Left) beyond = true;
  if (n > 1 && columns[n - 2].Right <= g.Left && (last.Right >= g.Right || last.Right >= g.Left)) return lastIndex;
  beyond = true;
  return -1;
}

void TovFormatterPage::Format() {
  TovPageLayout(*this).Run();
  if (Document != nullptr) Emit(*Document);
}

void TovFormatterHSection::Format() {
  Items.clear();
  IsTable = ColumnCount > 1 && IsTableLike(*this);
  if (IsTable) {
    BuildTable(*this);
  } else {
    Items.assign(Columns.begin(), Columns.end());
    if (Items.size() >= 2) SetColumnGeometry(*this);
  }
  for (TovFormatterElement* item : Items) item->Format();
}

}  // namespace orv
