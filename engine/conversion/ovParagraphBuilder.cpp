/*
 * Splits a column's text lines into paragraphs and sets each paragraph's spacing, alignment and
 * indents. TovFormatterColumn::Format runs TovParagraphBuilder, whose four passes must run in
 * order because each reads what the last one wrote. NumberLines gives every line a ParagraphNo,
 * judging by list markers, run counts, leaders, fonts, edges and whether the line above was full.
 * SplitBySpacing renumbers lines where the baseline distance changes. GroupLines gathers runs of
 * equal numbers into TovFormatterParagraph objects, and FinishParagraphs adds spacing and blank
 * paragraphs before ParagraphFormat sets alignment and indents.
 */
#include "ovParagraphBuilder.h"

#include <cmath>
#include <string>

#include "IntConvert.h"
#include "ovLayoutEmit.h"
#include "ovLayoutText.h"

namespace orv {
namespace {

using TLine = TovFormatterTextLine;

// Name, size and style; the colour does not break a paragraph.
bool SameFace(const TFont& a, const TFont& b) { return a.Name == b.Name && a.Size == b.Size && a.Style == b.Style; }

// A list item's text starts at its second run.
const TovFormatterText* TextRun(const TLine& line) {
  if (line.IsListItem && line.RunCount() > 1) return line.Runs[1];
  return line.GetRun(0);
}

// Where a line's text begins: for a list item, the X of the run after its marker, so that the
// marker's position does not count as the paragraph's edge.
double TextStart(const TLine& line) {
  return line.IsListItem && line.RunCount() > 1 ? line.Runs[1]->X : line.X;
}

// Dotted or underlined leaders, as in a table of contents; NumberLines gives each line that has
// them a paragraph of its own.
bool HasLeaders(const std::string& text) {
  for (const char* leader : {" . . . . ", "....", "____"})
    if (text.find(leader) != std::string::npos) return true;
  return false;
}

// Holds the column, a reference to its line list and the last paragraph number given out; it is
// built and run once per column by Format.
class TovParagraphBuilder {
 public:
  explicit TovParagraphBuilder(TovFormatterColumn& column) : column_(column), lines_(column.Lines) {}
  void Run();

 private:
  TLine& LineAt(size_t i) const { return *lines_[i]; }
  bool Centred(const TLine& line) const;
  bool ContinuesParagraph(const TLine& p, const TLine& l, const TLine* q) const;
  void NumberLines();
  void SplitBySpacing();
  void GroupLines();
  void FinishParagraphs();

  TovFormatterColumn& column_;
  std::vector<TLine*>& lines_;
  // The highest ParagraphNo given by NumberLines; numbering starts at 1 because the first line
  // never continues anything.
  int counter_ = 0;
};

void TovParagraphBuilder::Run() {
  NumberLines();
  SplitBySpacing();
  GroupLines();
  FinishParagraphs();
}

// The line counts as centred when its left margin equals the column width minus its right edge
// within 5; with width 500, X 100 and Right 400 the difference is 0.
bool TovParagraphBuilder::Centred(const TLine& line) const {
  double width = column_.Rect.Right - column_.Rect.Left;
  return std::abs(line.X - (width - line.Right())) < 5;
}

// Whether l goes on with p's paragraph: p was full (l's first word would
// not have fitted after it) and, when p ended short, its right edge matches.
bool TovParagraphBuilder::ContinuesParagraph(const TLine& p, const TLine& l, const TLine* q) const {
  // Only a line and predecessor that both have a single run can join, unless the predecessor is a
  // list item.
  if (!((l.LastRunIndex < 1 && p.LastRunIndex < 1) || p.IsListItem)) return false;
  // A line starting more than a quarter of the column right of the next is
  // set apart (a right-aligned date above an address), not indented.
  if (p.X - l.X > 0.25 * (column_.Rect.Right - column_.Rect.Left)) return false;
  // A predecessor ending left of three quarters of the column's right coordinate is short: a lone
  // bold run there is taken as a heading, and otherwise the right edges must agree within 5.
  if (column_.Rect.Right * 0.75 > p.Right()) {
    const TovFormatterText* run = TextRun(p);
    bool boldAlone = run != nullptr && run->Font.Style == fsBold && p.RunCount() == 1;
    if (boldAlone || std::abs(p.Right() - l.Right()) > 5) return false;
  }
  // Fill test: with reference widths 310 and p 300, a 15-wide first word gives 15 + 300 - 310 = 5
  // > -2, so p was full and l continues; a 5-wide word gives -5 and l starts anew.
  std::string word = FirstWord(l);
  if (word.empty()) return false;
  double w = TextWidthPt(word, l.Runs.front()->Font);
  const TLine& reference = q != nullptr ? *q : l;
  return w + (p.Right() - p.X) - (reference.Right() - reference.X) > -2;
}

// Lines are visited top to bottom; prevStart, prevRight, prevFont and prevCentred describe the
// line just numbered.
void TovParagraphBuilder::NumberLines() {
  double prevStart = 0;
  double prevRight = 0;
  TFont prevFont;
  bool prevCentred = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    TLine& line = LineAt(i);
    std::string word = FirstWord(line);
    std::string joined = LineText(line);
    uint8_t kind = 0;
    // A marker is looked for only when text follows the first word, so a line holding just "3." is
    // not a list item.
    if (static_cast<int>(word.size()) < static_cast<int>(joined.size()) - 1)
      kind = ListMarkerKind(word, line.Runs.front()->Font);
    bool marker = kind != 0;
    // A list item, a line with more than one run or a line with leaders always opens a new
    // paragraph.
    if (marker || line.LastRunIndex > 0 || HasLeaders(joined)) {
      line.ParagraphNo = ++counter_;
      line.IsListItem = marker;
      line.ListMarker = kind;
      prevStart = TextStart(line);
      prevRight = line.Right();
      if (const TovFormatterText* run = marker ? TextRun(line) : line.GetRun(0)) prevFont = run->Font;
      continue;
    }
    // A single run must share name, size and style with the previous line's font to be a
    // continuation.
    bool sameFont = line.RunCount() >= 2 || (line.RunCount() == 1 && SameFace(line.Runs.front()->Font, prevFont));
    bool continues = i > 0 && sameFont && line.LastRunIndex < 1 && !line.IsListItem;
    // The second line has no line above its predecessor to measure against, so matching left or
    // right edges or shared centring also lets it continue, and its own width serves as the fill
    // reference.
    if (continues && i == 1)
      continues = std::abs(line.X - prevStart) < 2 || std::abs(line.Right() - prevRight) < 5 ||
                  (Centred(line) && prevCentred) || ContinuesParagraph(LineAt(0), line, nullptr);
    else if (continues)
      continues = ContinuesParagraph(LineAt(i - 1), line, &LineAt(i - 2));
    if (!continues) ++counter_;
    line.ParagraphNo = counter_;
    prevStart = TextStart(line);
    prevRight = line.Right();
    if (!line.Runs.empty()) prevFont = line.Runs.front()->Font;
    prevCentred = Centred(line);
  }
}

// A paragraph whose baseline distances change, or whose second line lies far
// below its first, is split.
void TovParagraphBuilder::SplitBySpacing() {
  // Split-off paragraphs take numbers above counter_, so they never merge with a paragraph
  // NumberLines made.
  int maxNo = counter_;
  double prevY = 0;
  double prevGap = 0;
  for (int p = 0; p <= counter_; ++p) {
    int n = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
      TLine& line = LineAt(i);
      // The gap is measured to the line just before in column order, whichever paragraph it
      // belongs to; the first line's gap is its own Y.
      double gap = std::abs(prevY - line.Y);
      if (line.ParagraphNo == p) {
        ++n;
        // From a paragraph's third line on, a gap differing from the last by more than 2 splits
        // it: with Y 100, 112 and 130 the gaps 12 and 18 move the line at 100 to a new number and
        // keep the other two together.
        if (n > 2 && std::abs(prevGap - gap) > 2) {
          ++maxNo;
          if (prevGap > 0) {
            LineAt(i - 2).ParagraphNo = maxNo;
            --n;
          } else {
            line.ParagraphNo = maxNo;
            n = 1;
          }
        }
        // A second line more than 50 below the first is split off.
        if (n == 2 && gap > 50) line.ParagraphNo = ++maxNo;
      }
      prevY = line.Y;
      prevGap = gap;
    }
  }
}

// Consecutive lines with one number share a paragraph; a number that recurs after another starts a
// new paragraph.
void TovParagraphBuilder::GroupLines() {
  TovFormatterParagraph* paragraph = nullptr;
  int number = 0;
  for (TLine* line : lines_) {
    if (paragraph == nullptr || line->ParagraphNo != number) {
      paragraph = column_.Page().Make<TovFormatterParagraph>();
      paragraph->ColumnRect = column_.Rect;
      paragraph->IsListItem = line->IsListItem;
      paragraph->ListKind = line->ListMarker;
      paragraph->X = line->X;
      paragraph->Y = line->Y;
      // A paragraph's first line adds 2 below its box; later lines do not, and both the
      // paragraph's and the column's rect grow with each line.
      double bottom = line->Y + line->Height() + 2;
      UnionRect(paragraph->Rect, line->X, line->Y, line->Right(), bottom);
      UnionRect(column_.Rect, line->X, line->Y, line->Right(), bottom);
      column_.Paragraphs.push_back(paragraph);
      number = line->ParagraphNo;
    } else {
      double bottom = line->Y + line->Height();
      UnionRect(paragraph->Rect, line->X, line->Y, line->Right(), bottom);
      UnionRect(column_.Rect, line->X, line->Y, line->Right(), bottom);
      paragraph->X = std::min(paragraph->X, line->X);
      paragraph->Y = std::min(paragraph->Y, line->Y);
    }
    paragraph->AddLine(line);
  }
}

void TovParagraphBuilder::FinishParagraphs() {
  const TovPageSettings* settings = column_.Page().PageSettings;
  // Without page settings the top margin counts as 0.
  double topMargin = settings != nullptr ? settings->TopMargin() : 0;
  for (TovFormatterParagraph* paragraph : column_.Paragraphs) {
    double baselineSum = 0;
    for (size_t i = 0; i < paragraph->Lines.size(); ++i) {
      const TLine& line = *paragraph->Lines[i];
      double textTop = line.Y - LineTextHeight(line);
      // A line first on its page whose text top lies more than 20 below the top margin gets blank
      // paragraphs for the distance: margin 72, Y 130 and text height 14 give 116 - 72 = 44.
      if (line.FirstOnPage && textTop - topMargin > 20)
        AddBlankParagraphs(column_.Items, column_.Page(), textTop - topMargin);
      if (i > 0) baselineSum += line.Y - paragraph->Lines[i - 1]->Y;
    }
    if (paragraph->LineCount() > 1) {
      // The mean baseline distance: baselines 100, 114 and 128 give 28 / 2 = 14.
      paragraph->LineSpacing = baselineSum / (paragraph->LineCount() - 1);
    } else if (paragraph->LineCount() == 1) {
      const TLine& line = *paragraph->Lines.front();
      double textHeight = LineTextHeight(line);
      // A single line whose box is at least 2 shorter than its text height takes half a point less
      // than that height.
      bool tight = line.Height() > 2 && line.Height() + 2 <= textHeight;
      paragraph->LineSpacing = textHeight - (tight ? 0.5 : 0);
    }
  }
  const TovFormatterParagraph* previous = nullptr;
  for (TovFormatterParagraph* paragraph : column_.Paragraphs) {
    if (previous != nullptr) {
      double textHeight = LineTextHeight(*paragraph->Lines.front());
      // The gap is this paragraph's top minus the previous one's last baseline, text height and 1:
      // top 220, baseline 200 and height 12 give 7, written as SpaceBefore 6.
      double gap = paragraph->Rect.Top - previous->Lines.back()->Y - textHeight - 1;
      // A gap of 1 or less adds nothing, and one at least the text height becomes blank
      // paragraphs.
      if (1 < gap && gap < textHeight)
        paragraph->SpaceBefore = gap - 1;
      else if (gap > 0)
        AddBlankParagraphs(column_.Items, column_.Page(), gap);
    }
    column_.Items.push_back(paragraph);
    previous = paragraph;
  }
  // Formatting runs over Items, the blank paragraphs included, once all have been placed.
  for (TovFormatterParagraph* item : column_.Items) ParagraphFormat(*item, column_.Document);
}

}  // namespace

// Returns 1 for a one-character marker that is no letter or digit, or is set in a symbol font or
// charset.
uint8_t ListMarkerKind(std::string_view word, const TFont& font) {
  if (word.size() == 1 &&
      (!IsAnsiLetterOrDigit(word.front()) || font.Name == "Symbol" || font.Charset == kSymbolCharset))
    return 1;
  std::string_view trimmed = TrimText(word);
  // Only a stop or a bracket closes an item number: "a," starting a line is a word.
  if (trimmed.empty() || (trimmed.back() != '.' && trimmed.back() != ')')) return 0;
  std::string_view rest = trimmed.substr(0, trimmed.size() - 1);
  int32_t number = 0;
  // A positive integer or one ASCII letter before the closing mark gives 2: "3." and "b)" do,
  // while "0." does not.
  bool numbered = TryStrToInt(rest, number) && number > 0;
  bool lettered = rest.size() == 1 && IsAsciiLetter(rest.front());
  return numbered || lettered ? 2 : 0;
}

int FitFontSize(TovFormatterContext& context, const TovFormatterText& run, bool& substituted) {
  // A remembered size reports substituted even when it equals the font's own.
  if (std::optional<int> cached = context.FontSizes.Find(run.Font)) {
    substituted = true;
    return *cached;
  }
  substituted = false;
  TFont trial = run.Font;
  if (run.Font.Name == kWideFallbackFont) {
    std::string text = ToAnsi(run.Text);
    // Shrinks one point at a time while the text measures wider than it was drawn, and stops at 5.
    while (trial.Size > 5 && run.Width < TextWidthPt(text, trial)) {
      --trial.Size;
      substituted = true;
    }
  }
  // Keyed by the run's original font, so later runs in that font reuse the size found here.
  context.FontSizes.Add(run.Font, trial.Size);
  return trial.Size;
}

std::optional<TFont> FitLineFont(TovFormatterElement& sender, TovFormatterTextLine& line,
                                 const TovFormatterText& run) {
  bool substituted = false;
  int size = FitFontSize(sender.Context(), run, substituted);
  if (!substituted || line.Runs.empty()) return std::nullopt;
  // The substitute is the line's first font at the fitted size.
  TFont substitute = line.Runs.front()->Font;
  substitute.Size = size;
  TovFontSubstitutionEventArgs args(&sender, line.Runs.front()->Font, substitute);
  // The substitute is returned whether or not the handler accepted it, and ParagraphFormat applies
  // it to the paragraph's later lines.
  if (DoFontSubstituting(sender, args)) line.SetAllRunSizes(args.SubstituteFont);
  return args.SubstituteFont;
}

void ParagraphFormat(TovFormatterParagraph& paragraph, TovDocumentWriter* document) {
  // Without a document the page width is 0, and centring is judged against that.
  double pageWidth = document != nullptr ? document->GetPageSettings().Width() : 0;
  auto pageCentred = [&](const TLine& line) { return std::abs(line.X - (pageWidth - line.Right())) < 5; };
  double prevX = 0;
  double prevRight = 0;
  bool prevCentred = false;
  std::optional<TFont> substitute;
  for (size_t i = 0; i < paragraph.Lines.size(); ++i) {
    TLine& line = *paragraph.Lines[i];
    if (i == 0) {
      paragraph.LeftIndent = line.X;
      paragraph.RightIndent = line.Right();
      if (const TovFormatterText* run = TextRun(line)) substitute = FitLineFont(paragraph, line, *run);
    } else {
      double dX = std::abs(line.X - prevX);
      double dR = std::abs(line.Right() - prevRight);
      // LeftIndent keeps the smallest X, and a 0 there counts as unset.
      if (line.X < paragraph.LeftIndent || paragraph.LeftIndent == 0) paragraph.LeftIndent = line.X;
      if (line.Right() > paragraph.RightIndent) paragraph.RightIndent = line.Right();
      bool last = i + 1 == paragraph.Lines.size();
      // Lines share both edges when left edges agree within 2 and right edges within 5; the last
      // line may end short.
      bool flush = dX < 2 && (dR < 5 || last);
      uint8_t& alignment = paragraph.Alignment;
      // The second line sets the first value, giving 3 for shared edges, 2 for page-centred, 0 for
      // a shared left edge and 1 for a shared right edge; later lines may revise it, and a line
      // matching no test leaves it as it was.
      if (i == 1) {
        if (flush)
          alignment = 3;
        else if (pageCentred(line))
          alignment = 2;
        else if (dX < 2)
          alignment = 0;
        else if (dR < 2)
          alignment = 1;
      } else if (pageCentred(line) && prevCentred) {
        alignment = dX < 2 && dR < 5 ? 3 : 2;
      } else if (alignment == 3 && flush) {
        alignment = 3;
      } else if (dX < 2) {
        alignment = 0;
      } else if (dR < 2) {
        alignment = 1;
      }
      if (substitute) line.SetAllRunSizes(*substitute);
    }
    prevX = line.X;
    prevRight = line.Right();
    prevCentred = pageCentred(line);
  }
  // Indents become relative to the column: column right 550 and paragraph right 500 give
  // RightIndent 50.
  paragraph.LeftIndent -= paragraph.ColumnRect.Left;
  bool oneLeftLine = paragraph.LineCount() == 1 && paragraph.Alignment == 0;
  paragraph.RightIndent = oneLeftLine ? 0 : paragraph.ColumnRect.Right - paragraph.Rect.Right;
}

void TovFormatterColumn::Format() {
  // An empty column makes no paragraphs.
  if (Lines.empty()) return;
  TovParagraphBuilder(*this).Run();
}

}  // namespace orv
