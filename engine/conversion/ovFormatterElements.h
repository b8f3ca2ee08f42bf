#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GraphicsTypes.h"
#include "ovDocumentWriter.h"
#include "ovWriterClasses.h"

// The element tree from which the formatter rebuilds one page: the page owns
// every element made for it (lines, runs, pictures, bands, columns,
// paragraphs, tables) in one store and frees them together; the lists that
// the layout moves elements between only borrow them.
namespace orv {

class TGraphic;
class TovFormatter;
class TovFormatterPage;

enum class TovElementType : uint8_t {
  etPage = 0,
  etHSection = 1,
  etColumn = 2,
  etParagraph = 3,
  etTextLine = 4,
  etText = 5,
  etImage = 6,
  etTable = 7
};

enum class TovAction : uint8_t { acRetain = 0, acLeaveSpace = 1, acDelete = 2 };

// Left, top, right, bottom; positions in points with y growing downwards.
struct TovFormatterRect {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;

  void SetRect(double left, double top, double right, double bottom) {
    Left = left;
    Top = top;
    Right = right;
    Bottom = bottom;
  }
  bool operator==(const TovFormatterRect&) const = default;
};

// Grows rect to the given edges; a Left or Top of 0 counts as not yet set.
void UnionRect(TovFormatterRect& rect, double left, double top, double right, double bottom);
// As UnionRect, but Left and Top follow the other rectangle whenever it is smaller.
void UnionRectWith(TovFormatterRect& rect, const TovFormatterRect& other);
// Inserts into a list kept in ascending Left order; answers the index.
int InsertByLeft(std::vector<TovFormatterRect>& list, const TovFormatterRect& rect);

// Sizes chosen by font fitting on the current page, keyed by the whole font
// identity (name, style and size) so that a size lowered for one font does
// not shrink text in another.
class TovFontSizeCache {
 public:
  std::optional<int> Find(const TFont& font) const;
  void Add(const TFont& font, int chosenSize);
  void Clear() { entries_.clear(); }

 private:
  struct TEntry {
    std::string Name;
    TFontStyles Style;
    int Size;
    int Chosen;
  };
  std::vector<TEntry> entries_;
};

// State shared by every element of the conversion's pages: the formatter
// whose handlers are raised, the layout mode and the font-size cache. One
// per formatter, so conversions do not see each other's pages.
struct TovFormatterContext {
  TovFormatter* Formatter = nullptr;
  uint8_t LayoutMode = 0;
  TovFontSizeCache FontSizes;
};

class TovFormatterElement {
 public:
  TovFormatterElement(TovFormatterPage& page, TovElementType type);
  virtual ~TovFormatterElement() = default;
  TovFormatterElement(const TovFormatterElement&) = delete;
  TovFormatterElement& operator=(const TovFormatterElement&) = delete;

  virtual void Format() {}
  virtual void Emit(TovDocumentWriter& writer) = 0;

  // Stores the mode here and as the context's layout mode.
  void SetLayoutMode(uint8_t mode);
  void SetPageNumber(int32_t number) { PageNumber = number; }
  TovFormatterPage& Page() const { return *page_; }
  TovFormatterContext& Context() const;

  TovFormatterRect Rect;
  TovDocumentWriter* Document;  // not owned
  int32_t PageNumber = 0;
  TovElementType ElementType;
  uint8_t LayoutMode = 0;

 protected:
  // For the page itself, which is its own page.
  TovFormatterElement(TovFormatterPage* self, TovDocumentWriter* document, TovElementType type);

 private:
  TovFormatterPage* page_;
};

class TovFormatterContent : public TovFormatterElement {
 public:
  using TovFormatterElement::TovFormatterElement;
  double X = 0;
  double Y = 0;  // from the page top
};

// A run of characters in one font; written by its paragraph.
class TovFormatterText : public TovFormatterContent {
 public:
  explicit TovFormatterText(TovFormatterPage& page);
  void Emit(TovDocumentWriter&) override {}

  void AddCharBox(const TovFormatterRect& box) { CharBoxes.push_back(box); }

  std::u16string Text;
  TFont Font;
  std::vector<TovFormatterRect> CharBoxes;  // screen pixels
  int32_t RunIndex = 0;                     // above 0: written at a tab position
  double CharSpacing = 0;
  double Width = 0;
  bool Duplicate = false;
  double EndX = 0;
  int32_t Id = 0;
};

class TovFormatterTextLine : public TovFormatterContent {
 public:
  explicit TovFormatterTextLine(TovFormatterPage& page);
  void Emit(TovDocumentWriter&) override {}

  double Height() const { return height_; }
  // Also moves the bottom of Rect to its top plus the height.
  void SetHeight(double height);
  double Right() const { return right_; }
  // Also sets Width to Right - X.
  void SetRight(double right);
  double Width() const { return width_; }
  int32_t RunCount() const { return static_cast<int32_t>(Runs.size()); }

  void AddRun(TovFormatterText* run) { Runs.push_back(run); }
  void InsertRun(int index, TovFormatterText* run);
  // nullptr when out of range.
  TovFormatterText* GetRun(int index) const;
  // Before the first run whose X is greater; answers the index.
  int InsertRunByX(TovFormatterText* run);
  void SetAllRunSizes(const TFont& font);

  std::vector<TovFormatterText*> Runs;  // left to right
  int32_t ParagraphNo = 0;
  int32_t LastRunIndex = 0;
  bool IsListItem = false;
  bool Absorbed = false;  // merged into another line; dropped
  uint8_t ListMarker = 0;  // 0 none, 1 bullet, 2 number or letter
  bool FirstOnPage = false;
  int32_t RowIndex = 0;
  int32_t Id = 0;

 private:
  double height_ = 0;
  double right_ = 0;
  double width_ = 0;
};

class TovFormatterParagraph : public TovFormatterContent {
 public:
  explicit TovFormatterParagraph(TovFormatterPage& page);
  void Emit(TovDocumentWriter& writer) override;

  void AddLine(TovFormatterTextLine* line) { Lines.push_back(line); }
  int32_t LineCount() const { return static_cast<int32_t>(Lines.size()); }

  std::vector<TovFormatterTextLine*> Lines;
  double LineSpacing = 0;  // points, written as exact spacing
  uint8_t Alignment = 0;   // 0 left, 1 right, 2 centred, 3 justified
  double LeftIndent = 0;
  TovFormatterRect ColumnRect;
  double SpaceBefore = 0;
  bool IsListItem = false;
  uint8_t ListKind = 0;  // 0 none, 1 bulleted, 2 numbered or lettered
  double RightIndent = 0;
};

class TovFormatterColumn : public TovFormatterElement {
 public:
  explicit TovFormatterColumn(TovFormatterPage& page);
  void Format() override;
  void Emit(TovDocumentWriter& writer) override;

  void AddLine(TovFormatterTextLine* line) { Lines.push_back(line); }
  int32_t LineCount() const { return static_cast<int32_t>(Lines.size()); }

  std::vector<TovFormatterTextLine*> Lines;
  std::vector<TovFormatterParagraph*> Paragraphs;
  std::vector<TovFormatterParagraph*> Items;  // blank paragraphs included
};

class TovFormatterHSection : public TovFormatterElement {
 public:
  explicit TovFormatterHSection(TovFormatterPage& page);
  void Format() override;
  void Emit(TovDocumentWriter& writer) override;

  // index -1 appends.
  void InsertColumn(TovFormatterColumn* column, int index);

  std::vector<TovFormatterColumn*> Columns;
  int32_t ColumnCount = 1;
  bool IsTable = false;
  TFont Font;
  std::vector<TovFormatterElement*> Items;  // columns, or the table
  std::vector<TovSectionColumn> ColumnGeometry;
};

class TovFormatterTable : public TovFormatterContent {
 public:
  using TLines = std::vector<TovFormatterTextLine*>;

  TovFormatterTable(TovFormatterPage& page, int32_t columnCount);
  void Format() override;
  void Emit(TovDocumentWriter& writer) override;

  void AddTableRow(double height);
  void AddCellLine(int column, TovFormatterTextLine* line);

  std::vector<std::vector<TLines>> Rows;  // row, column, lines of the cell
  std::vector<TLines> ColumnLines;
  std::vector<TLines> RowLines;
  std::vector<TovVAlignment> CellAlignments;  // row by row
  int32_t ColumnCount;
  int32_t RowCount = 0;
  std::vector<double> ColumnEdges;  // right edges from the left margin
  std::vector<double> RowHeights;
};

class TovFormatterImage : public TovFormatterContent {
 public:
  TovFormatterImage(TovFormatterPage& page, const TGraphic& graphic);
  TovFormatterImage(TovFormatterPage& page, std::unique_ptr<TGraphic> graphic);
  void Emit(TovDocumentWriter& writer) override;

  std::unique_ptr<TGraphic> Graphic;
  TovPictureCover Cover = TovPictureCover::Opaque;
  bool OverlapsText = false;  // written behind the text
  bool FromPageCorner = false;  // Rect is from the page's top left corner, not from the margins'
  int32_t PlacementCode = 0;
};

class TovFormatterPage : public TovFormatterElement {
 public:
  TovFormatterPage(TovFormatterContext& context, TovDocumentWriter* document);
  ~TovFormatterPage() override;

  void Format() override;
  void Emit(TovDocumentWriter& writer) override;

  // Makes an element of this page; it lives as long as the page.
  template <class T, class... Args>
  T* Make(Args&&... args) {
    auto element = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T* result = element.get();
    store_.push_back(std::move(element));
    return result;
  }

  // Also makes the formatter the source of the element handlers.
  void SetFormatter(TovFormatter* formatter);
  void SetPageSettings(TovPageSettings* settings) { PageSettings = settings; }
  TovFormatterContext& PageContext() const { return context_; }

  TovPageSettings* PageSettings = nullptr;  // the formatter's, not owned
  std::vector<TovFormatterTextLine*> Lines;
  std::vector<TovFormatterHSection*> Sections;
  std::vector<TovFormatterTextLine*> Rows;
  TovFormatter* Formatter = nullptr;
  std::vector<TovFormatterImage*> Images;

 private:
  TovFormatterContext& context_;
  std::vector<std::unique_ptr<TovFormatterElement>> store_;
};

class TovFormatterEventArgs {
 public:
  explicit TovFormatterEventArgs(TovFormatterElement* element) : Element(element) {}
  TovFormatterElement* Element;
};

class TovFontSubstitutionEventArgs : public TovFormatterEventArgs {
 public:
  TovFontSubstitutionEventArgs(TovFormatterElement* element, const TFont& source, const TFont& substitute)
      : TovFormatterEventArgs(element), SourceFont(source), SubstituteFont(substitute) {}
  void SetSubstituteFont(const TFont& font) { SubstituteFont = font; }

  TFont SourceFont;
  TFont SubstituteFont;  // a handler may change it
};

using TovOnElementDetected =
    std::function<void(TovFormatterElement* sender, TovFormatterElement* element, TovAction& action)>;
using TovOnFontSubstituting =
    std::function<void(TovFormatterElement* sender, TovFontSubstitutionEventArgs& args)>;

// Asks the context's formatter's handler; action keeps its value without one.
void DoElementDetected(TovFormatterElement& sender, TovAction& action, TovFormatterElement& element);
// True when a handler was there to be asked.
bool DoFontSubstituting(TovFormatterElement& sender, TovFontSubstitutionEventArgs& args);

}  // namespace orv
