/*
 * Holds the page element tree's helpers and constructors: growing and ordering rectangles, the
 * per-page font-size cache, placing runs in lines, table row and cell bookkeeping, writing
 * pictures, and the bridges that raise the formatter's handlers. Every element reaches shared
 * state through its page's context, so SetLayoutMode and the handler bridges act on whatever
 * formatter the page was given with SetFormatter. With none, the handlers are skipped. Making a
 * page clears the context's font-size cache, so chosen sizes last only for that page.
 */
#include "ovFormatterElements.h"

#include <algorithm>

#include "Graphic.h"
#include "ovFormatter.h"

namespace orv {

// Because 0 means unset, a real Left of 0 is replaced by any left: Left 0 with left 40 becomes 40.
void UnionRect(TovFormatterRect& rect, double left, double top, double right, double bottom) {
  if (rect.Left == 0 || rect.Left > left) rect.Left = left;
  if (rect.Top == 0 || rect.Top > top) rect.Top = top;
  if (right > rect.Right) rect.Right = right;
  if (bottom > rect.Bottom) rect.Bottom = bottom;
}

void UnionRectWith(TovFormatterRect& rect, const TovFormatterRect& other) {
  // An unset Left takes other.Left even when that is larger, or is 0 too.
  if (rect.Left == 0 || other.Left < rect.Left) rect.Left = other.Left;
  if (rect.Top == 0 || other.Top < rect.Top) rect.Top = other.Top;
  if (other.Right > rect.Right) rect.Right = other.Right;
  if (other.Bottom > rect.Bottom) rect.Bottom = other.Bottom;
}

int InsertByLeft(std::vector<TovFormatterRect>& list, const TovFormatterRect& rect) {
  // Finds the first strictly greater Left, so equal keys keep their order: for lefts 10, 20, 20,
  // 30, a new 20 goes in at index 3.
  auto at = std::find_if(list.begin(), list.end(), [&](const TovFormatterRect& r) { return r.Left > rect.Left; });
  auto index = at - list.begin();
  list.insert(at, rect);
  return static_cast<int>(index);
}

std::optional<int> TovFontSizeCache::Find(const TFont& font) const {
  for (const TEntry& entry : entries_)
    if (entry.Size == font.Size && entry.Style == font.Style && entry.Name == font.Name) return entry.Chosen;
  return std::nullopt;
}

void TovFontSizeCache::Add(const TFont& font, int chosenSize) {
  // Duplicates are not checked, so Find keeps answering the earliest size added for a font.
  entries_.push_back({font.Name, font.Style, font.Size, chosenSize});
}

TovFormatterElement::TovFormatterElement(TovFormatterPage& page, TovElementType type)
    : Document(page.Document), ElementType(type), page_(&page) {}

TovFormatterElement::TovFormatterElement(TovFormatterPage* self, TovDocumentWriter* document, TovElementType type)
    : Document(document), ElementType(type), page_(self) {}

TovFormatterContext& TovFormatterElement::Context() const { return page_->PageContext(); }

void TovFormatterElement::SetLayoutMode(uint8_t mode) {
  LayoutMode = mode;
  // The mode is shared, so it becomes every element's context mode, not just this one's.
  Context().LayoutMode = mode;
}

TovFormatterText::TovFormatterText(TovFormatterPage& page) : TovFormatterContent(page, TovElementType::etText) {}

TovFormatterTextLine::TovFormatterTextLine(TovFormatterPage& page)
    : TovFormatterContent(page, TovElementType::etTextLine) {}

void TovFormatterTextLine::SetHeight(double height) {
  height_ = height;
  // Bottom follows the current Top, so Top must be set before the height.
  Rect.Bottom = Rect.Top + height;
}

void TovFormatterTextLine::SetRight(double right) {
  right_ = right;
  // Width is fixed from X at this moment; moving X later leaves it stale.
  width_ = right - X;
}

void TovFormatterTextLine::InsertRun(int index, TovFormatterText* run) {
  // An index past the end appends and a negative one prepends.
  index = std::clamp(index, 0, RunCount());
  Runs.insert(Runs.begin() + index, run);
}

TovFormatterText* TovFormatterTextLine::GetRun(int index) const {
  return index >= 0 && index < RunCount() ? Runs[static_cast<size_t>(index)] : nullptr;
}

int TovFormatterTextLine::InsertRunByX(TovFormatterText* run) {
  // Runs with an equal X stay before the new one.
  auto at = std::find_if(Runs.begin(), Runs.end(), [&](const TovFormatterText* r) { return r->X > run->X; });
  auto index = at - Runs.begin();
  Runs.insert(at, run);
  return static_cast<int>(index);
}

void TovFormatterTextLine::SetAllRunSizes(const TFont& font) {
  // Only the size is copied; name, style and colour of each run stay.
  for (TovFormatterText* run : Runs) run->Font.Size = font.Size;
}

TovFormatterParagraph::TovFormatterParagraph(TovFormatterPage& page)
    : TovFormatterContent(page, TovElementType::etParagraph) {}

TovFormatterColumn::TovFormatterColumn(TovFormatterPage& page) : TovFormatterElement(page, TovElementType::etColumn) {}

TovFormatterHSection::TovFormatterHSection(TovFormatterPage& page)
    : TovFormatterElement(page, TovElementType::etHSection) {
  // The first column matches ColumnCount's starting value of 1.
  Columns.push_back(page.Make<TovFormatterColumn>());
}

void TovFormatterHSection::InsertColumn(TovFormatterColumn* column, int index) {
  // Any out-of-range index, not only -1, appends; ColumnCount grows on every insert.
  if (index < 0 || index >= static_cast<int>(Columns.size()))
    Columns.push_back(column);
  else
    Columns.insert(Columns.begin() + index, column);
  ++ColumnCount;
}

TovFormatterTable::TovFormatterTable(TovFormatterPage& page, int32_t columnCount)
    : TovFormatterContent(page, TovElementType::etTable),
      ColumnLines(static_cast<size_t>(std::max(columnCount, 0))),
      ColumnCount(std::max(columnCount, 0)),
      ColumnEdges(static_cast<size_t>(std::max(columnCount, 0)), 0.0) {}

void TovFormatterTable::AddTableRow(double height) {
  // Each row starts with ColumnCount empty cells.
  Rows.emplace_back(static_cast<size_t>(ColumnCount));
  RowLines.emplace_back();
  RowHeights.push_back(height);
  ++RowCount;
}

void TovFormatterTable::AddCellLine(int column, TovFormatterTextLine* line) {
  // Needs a row added first and column below ColumnCount; the line is recorded by cell, column and
  // row.
  Rows.back()[static_cast<size_t>(column)].push_back(line);
  ColumnLines[static_cast<size_t>(column)].push_back(line);
  RowLines.back().push_back(line);
}

TovFormatterImage::TovFormatterImage(TovFormatterPage& page, const TGraphic& graphic)
    : TovFormatterImage(page, graphic.Clone()) {}

TovFormatterImage::TovFormatterImage(TovFormatterPage& page, std::unique_ptr<TGraphic> graphic)
    : TovFormatterContent(page, TovElementType::etImage), Graphic(std::move(graphic)) {}

void TovFormatterImage::Emit(TovDocumentWriter& writer) {
  // The image settings change even when there is no graphic to write.
  writer.GetImageSettings().Placement = PlacementCode;
  writer.GetImageSettings().BehindText = OverlapsText;
  writer.GetImageSettings().FromPageCorner = FromPageCorner;
  // A page is emitted once: its picture goes to the writer as it is.
  if (!Graphic) return;
  // Graphic is moved out, so a second Emit writes nothing.
  writer.StretchDrawPicture(MakeRect(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom), std::move(Graphic), Cover);
}

TovFormatterPage::TovFormatterPage(TovFormatterContext& context, TovDocumentWriter* document)
    : TovFormatterElement(this, document, TovElementType::etPage), context_(context) {
  context_.FontSizes.Clear();
}

TovFormatterPage::~TovFormatterPage() = default;

void TovFormatterPage::SetFormatter(TovFormatter* formatter) {
  Formatter = formatter;
  context_.Formatter = formatter;
}

void DoElementDetected(TovFormatterElement& sender, TovAction& action, TovFormatterElement& element) {
  TovFormatter* formatter = sender.Context().Formatter;
  // Without a handler, action keeps the caller's value.
  if (formatter != nullptr && formatter->OnElementDetected()) formatter->OnElementDetected()(&sender, &element, action);
}

bool DoFontSubstituting(TovFormatterElement& sender, TovFontSubstitutionEventArgs& args) {
  TovFormatter* formatter = sender.Context().Formatter;
  if (formatter == nullptr || !formatter->OnFontSubstituting()) return false;
  formatter->OnFontSubstituting()(&sender, args);
  // True once a handler ran, whether or not it changed the substitute font.
  return true;
}

}  // namespace orv
