/*
 * Writes a laid-out page to the document writer: first its pictures, shifted off the margins, then
 * each horizontal band in order, with blank filler paragraphs for large gaps between bands. A band
 * with several text columns opens a multi-column section and moves to a new column after each item
 * but the last. Each column writes its paragraphs through a list writer, which opens, resumes or
 * ends bulleted and numbered lists from each paragraph's marker. A paragraph sets the writer's
 * formatting and joins its lines into one flowing text. The element-detected callback may keep
 * pictures, tables and paragraphs, drop them, or leave blank space in their place.
 */
#include "ovLayoutEmit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "CodePage1252.h"
#include "Limits.h"
#include "ovLayoutText.h"

namespace orv {
namespace {

// Number formats passed as the first argument of the writer's AddNumberedList.
constexpr uint8_t kNumberDecimal = 0;
constexpr uint8_t kNumberUpperLetter = 3;
constexpr uint8_t kNumberLowerLetter = 4;

// Blank filler is written only when it covers at least two lines; a single
// short gap is left to the paragraphs' own spacing.
void EmitBlankSpace(TovFormatterPage& page, TovDocumentWriter& writer, double height) {
  // One paragraph per 10 points plus one for the remainder, so a rounded height of 10 or less
  // yields at most one and nothing is written; 25 gives 10, 10 and 5, and all three are written.
  std::vector<TovFormatterParagraph*> blanks;
  AddBlankParagraphs(blanks, page, height);
  if (blanks.size() < 2) return;
  for (TovFormatterParagraph* blank : blanks) blank->Emit(writer);
}

// ASCII a–z plus the Latin-1 lowercase range from 0xDF to 0xFF, minus 0xF7, the division sign.
bool IsLowercaseLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7); }

bool IsLetter(char16_t c) {
  // Letters are judged by their code page 1252 byte; digits pass IsAnsiLetterOrDigit, so they are
  // excluded.
  char ansi = cp1252::FromUnicode(c);
  return IsAnsiLetterOrDigit(ansi) && (ansi < '0' || ansi > '9');
}

// A word the typesetter hyphenated at the end of the line is one word again
// once the lines flow into one text: the hyphen goes, and no space follows.
bool JoinHyphenated(TovFormatterTextLine& line, const TovFormatterTextLine& next) {
  // The hyphen stays when the next line starts with anything but a lowercase letter: "Anglo-" then
  // "Saxon" keeps it, while "exam-" then "ple" becomes "exam" and the call returns true. A lone
  // "-" is too short to join.
  if (line.Runs.empty() || next.Runs.empty() || next.Runs.front()->Text.empty()) return false;
  std::u16string& text = line.Runs.back()->Text;
  if (text.size() < 2 || !IsLowercaseLetter(next.Runs.front()->Text.front())) return false;
  char16_t hyphen = text.back();
  if ((hyphen != u'-' && hyphen != u'\u00AD' && hyphen != u'\u2010') || !IsLetter(text[text.size() - 2])) return false;
  text.pop_back();
  return true;
}

bool IsMultiColumn(const TovFormatterHSection& band) {
  // Only in layout mode 0, for a band that is not a table and holds more than one item.
  return band.Context().LayoutMode == 0 && !band.IsTable && band.Items.size() > 1;
}

// The open numbered or bulleted list of one column while it is written.
class TovListWriter {
 public:
  explicit TovListWriter(TovDocumentWriter& writer) : writer_(writer) {}
  // Opens, continues or ends lists for the paragraph, whose marker is taken
  // off its first run.
  void Enter(TovFormatterParagraph& paragraph);
  void Leave(uint8_t kind) { prevKind_ = kind; }
  uint8_t PreviousKind() const { return prevKind_; }
  void Close();

 private:
  void EnterBullet(TovFormatterText& run);
  void EnterNumber(TovFormatterText& run);
  bool FollowsLast(int number, const std::u16string& marker) const;

  TovDocumentWriter& writer_;
  // Kind of the last paragraph not deleted: 0 none, 1 bulleted, 2 numbered, as Enter tests it.
  uint8_t prevKind_ = 0;
  bool bulletOpen_ = false;
  bool numberOpen_ = false;
  bool justChanged_ = false;
  bool emptyAfterChange_ = false;
  char16_t lastBullet_ = u' ';
  char16_t lastLetter_ = u' ';
  // -1 until a numbered marker is read.
  int lastNumber_ = -1;
  // Index that AddNumberedList returned for the current list, kept so that list can resume after a
  // blank line; -1 when none.
  int listIndex_ = -1;
};

void TovListWriter::Enter(TovFormatterParagraph& paragraph) {
  uint8_t kind = paragraph.ListKind;
  // A change of kind ends the writer's list whenever the previous kind was a list, whether or not
  // one was actually opened.
  if (kind != prevKind_) {
    if (prevKind_ != 0) writer_.EndList();
    justChanged_ = true;
    bulletOpen_ = false;
    numberOpen_ = false;
  }
  TovFormatterTextLine* first = paragraph.Lines.empty() ? nullptr : paragraph.Lines.front();
  TovFormatterText* run = first != nullptr ? first->GetRun(0) : nullptr;
  if (run != nullptr && kind == 1) EnterBullet(*run);
  if (run != nullptr && kind == 2) EnterNumber(*run);
  // EnterNumber reads emptyAfterChange_ before it is updated here, so it sees the previous
  // paragraph. For item 1, then a blank line, then item 2: the blank sets the flag, item 2 follows
  // 1, and SetCurrentList resumes the first list.
  bool empty = first == nullptr || TrimText(LineText(*first)).empty();
  emptyAfterChange_ = empty && paragraph.LineCount() == 1 && justChanged_;
  justChanged_ = emptyAfterChange_;
}

void TovListWriter::EnterBullet(TovFormatterText& run) {
  // The first character of the trimmed run is the bullet, and the rest of the text stays in the
  // run. A new list starts when none is open or the bullet character changes.
  std::u16string marker(TrimText(std::u16string_view(run.Text)));
  if (marker.empty()) return;
  char16_t bullet = marker.front();
  run.Text = marker.substr(1);
  if (!bulletOpen_ || bullet != lastBullet_) {
    if (bulletOpen_) writer_.EndList();
    writer_.AddBulletedList(run.Font, bullet, 0, 1, 0);
    justChanged_ = true;
  }
  bulletOpen_ = true;
  lastBullet_ = bullet;
}

bool TovListWriter::FollowsLast(int number, const std::u16string& marker) const {
  return number == lastNumber_ + 1 || (!marker.empty() && marker.front() == lastLetter_ + 1);
}

void TovListWriter::EnterNumber(TovFormatterText& run) {
  // The marker is the run text minus its last character, so "12." gives "12".
  std::u16string marker = run.Text.substr(0, run.Text.empty() ? 0 : run.Text.size() - 1);
  size_t digits = 0;
  while (digits < marker.size() && digits < 9 && marker[digits] >= u'0' && marker[digits] <= u'9') ++digits;
  // At most nine digits keep stoi within int range. For "12.", number is 12 and three characters
  // are erased, which leaves the run empty.
  int number = digits == 0 ? -1 : std::stoi(std::string(marker.begin(), marker.begin() + static_cast<long>(digits)));
  run.Text.erase(0, std::min(run.Text.size(), std::to_string(number).size() + 1));
  // An open list goes on only when the number is one more than the last, or the marker's first
  // letter is one after the last letter; "c" after "b" continues.
  if (!numberOpen_ || !FollowsLast(number, marker)) {
    if (numberOpen_) writer_.EndList();
    char16_t first = marker.empty() ? u' ' : marker.front();
    if (emptyAfterChange_ && FollowsLast(number, marker)) {
      // When the marker is neither a number nor a letter, no list is added and listIndex_ keeps
      // its old value.
      if (listIndex_ != -1) writer_.SetCurrentList(listIndex_);  // the list before the gap resumes
    } else if (number != -1) {
      listIndex_ = writer_.AddNumberedList(kNumberDecimal, 0, 0, number);
    } else if (first >= u'a' && first <= u'z') {
      listIndex_ = writer_.AddNumberedList(kNumberLowerLetter, 0, 0, first - u'a' + 1);
    } else if (first >= u'A' && first <= u'Z') {
      listIndex_ = writer_.AddNumberedList(kNumberUpperLetter, 0, 0, first - u'A' + 1);
    }
    justChanged_ = false;
  }
  lastLetter_ = marker.empty() ? u' ' : marker.front();
  lastNumber_ = number;
  numberOpen_ = true;
}

void TovListWriter::Close() {
  if (bulletOpen_ || numberOpen_) writer_.EndList();
}

}  // namespace

void AddBlankParagraphs(std::vector<TovFormatterParagraph*>& list, TovFormatterPage& page, double height) {
  TFont font;
  font.Name = "Times New Roman";
  font.Size = 10;
  auto addBlank = [&](double lineSpacing) {
    TovFormatterParagraph* paragraph = page.Make<TovFormatterParagraph>();
    TovFormatterTextLine* line = page.Make<TovFormatterTextLine>();
    TovFormatterText* run = page.Make<TovFormatterText>();
    run->Text = u" ";
    run->Font = font;
    line->AddRun(run);
    paragraph->AddLine(line);
    paragraph->LineSpacing = lineSpacing;
    list.push_back(paragraph);
  };
  // Whole lines and the rest of the rounded height, so that the filler adds
  // up to it (rounding height / 10 - 0.5 halves to even would drop a line at
  // every odd multiple of 10).
  int64_t total = RoundEven(std::min(height, limits::kMaxBlankFillerPoints));
  if (total <= 0) return;
  for (int64_t i = 0; i < total / 10; ++i) addBlank(10);
  if (total % 10 != 0) addBlank(static_cast<double>(total % 10));
}

void TovFormatterPage::Emit(TovDocumentWriter& writer) {
  double leftMargin = PageSettings != nullptr ? PageSettings->LeftMargin() : 0;
  double topMargin = PageSettings != nullptr ? PageSettings->TopMargin() : 0;
  // A page whose lines run down in columns is laid out as they read; its
  // pictures stand on the sheet as on the page shown, placed from its corner.
  const bool inColumns = PageSettings != nullptr && PageSettings->TextFlow() == TovTextFlow::DownInColumns;
  // With margins zero, the subtractions below leave picture rectangles measured from the page
  // corner.
  if (inColumns) leftMargin = topMargin = 0;
  for (TovFormatterImage* picture : Images) {
    picture->FromPageCorner = inColumns;
    picture->Rect.Top -= topMargin;
    picture->Rect.Bottom -= topMargin;
    picture->Rect.Left -= leftMargin;
    picture->Rect.Right -= leftMargin;
    TovAction action = TovAction::acRetain;
    DoElementDetected(*this, action, *picture);
    if (action == TovAction::acRetain) picture->Emit(writer);
  }
  double prevBottom = 0;
  for (size_t i = 0; i < Sections.size(); ++i) {
    TovFormatterHSection& band = *Sections[i];
    if (i >= 2) {
      TovFormatterHSection& previous = *Sections[i - 1];
      // From the third band on, a one-column section across the writable width begins where a
      // multi-column band is followed by a table or a single-column band; the previous band's
      // ColumnGeometry is overwritten with it.
      if (!previous.IsTable && previous.ColumnCount > 1 && (band.IsTable || band.ColumnCount == 1)) {
        const TovPageSettings& settings = writer.GetPageSettings();
        previous.ColumnGeometry = {{0, settings.Width() - settings.LeftMargin() - settings.RightMargin()}};
        writer.BeginSection(1, 100, previous.ColumnGeometry);
      }
    }
    // The gap less 14 points is offered as filler, skipped when either edge is 0. A bottom of 200
    // and a top of 240 give 26: 10, 10 and 6, so the filler is written.
    if (i > 0 && band.Rect.Top != 0 && prevBottom != 0)
      EmitBlankSpace(*this, writer, band.Rect.Top - prevBottom - 14);
    prevBottom = band.Rect.Bottom;
    band.Emit(writer);
  }
}

void TovFormatterHSection::Emit(TovDocumentWriter& writer) {
  bool multiColumn = IsMultiColumn(*this);
  // One more column than ColumnCount is requested.
  if (multiColumn) writer.BeginSection(ColumnCount + 1, 40, ColumnGeometry);
  for (size_t i = 0; i < Items.size(); ++i) {
    TovFormatterElement& item = *Items[i];
    if (item.ElementType == TovElementType::etTable) {
      TovAction action = TovAction::acRetain;
      DoElementDetected(*this, action, item);
      if (action == TovAction::acDelete) continue;
      // A table left as space becomes filler as tall as its rectangle, and EmitBlankSpace still
      // drops it when that height rounds to 10 or less.
      if (action == TovAction::acLeaveSpace) {
        EmitBlankSpace(Page(), writer, item.Rect.Bottom - item.Rect.Top);
        continue;
      }
    }
    item.Emit(writer);
    if (multiColumn && i + 1 < Items.size()) writer.NewColumn();
  }
}

void TovFormatterColumn::Emit(TovDocumentWriter& writer) {
  TovListWriter lists(writer);
  for (TovFormatterParagraph* paragraph : Items) {
    // Markers are stripped before the callback runs, so a deleted paragraph still affects list
    // state. Deleting it skips Leave, and the next paragraph is compared with the kind before it.
    lists.Enter(*paragraph);
    TovAction action = TovAction::acRetain;
    DoElementDetected(*this, action, *paragraph);
    if (action == TovAction::acRetain)
      paragraph->Emit(writer);
    else if (action == TovAction::acLeaveSpace)
      EmitBlankSpace(Page(), writer, paragraph->Rect.Bottom - paragraph->Rect.Top);
    if (action != TovAction::acDelete) lists.Leave(paragraph->ListKind);
  }
  lists.Close();
}

void TovFormatterParagraph::Emit(TovDocumentWriter& writer) {
  TovTextFormatting& formatting = writer.GetTextFormatting();
  formatting.SetAlignment(Alignment);
  formatting.SetLeftIndent(LeftIndent);
  formatting.SetRightIndent(RightIndent);
  formatting.SetSpaceBefore(SpaceBefore);
  formatting.SetLineSpacing(LineSpacing);
  formatting.SetLineSpacingSet(true);
  formatting.SetAtLeast(false);
  if (!Lines.empty() && !Lines.front()->Runs.empty())
    formatting.SetRightIndent(formatting.RightIndent() - SpaceWidthPt(Lines.front()->Runs.front()->Font) / 2);
  writer.BeginParagraph("");
  std::u16string lastChar;
  double pos = 0;
  bool hyphenated = false;
  for (size_t i = 0; i < Lines.size(); ++i) {
    TovFormatterTextLine& line = *Lines[i];
    // Lines of a paragraph flow into one text.
    if (i > 0 && lastChar != u" " && !hyphenated && !line.Runs.empty()) line.Runs.front()->Text.insert(0, u" ");
    // Joined on the current line before its runs are written, so the hyphen never reaches the
    // writer and the flag stops the space on the next line.
    hyphenated = i + 1 < Lines.size() && JoinHyphenated(line, *Lines[i + 1]);
    const TovFormatterText* previous = nullptr;
    for (TovFormatterText* run : line.Runs) {
      writer.SetFont(run->Font);
      // A run that shares its predecessor's index is a change of font in
      // flowing text: a tab there would open a hole in a justified line.
      bool sameStop = previous != nullptr && previous->RunIndex == run->RunIndex;
      // No tab for run index 0, for a font change within one stop, for a run starting where the
      // last ended (an end at 100.4 and a start at 99.6 both round to 100), or for a list item's
      // third run. Otherwise the tab stands 2 points right of the run's offset from the column.
      bool noTab = run->RunIndex == 0 || sameStop || RoundEven(pos) == RoundEven(run->X) ||
                   (line.IsListItem && run->RunIndex == 2);
      writer.WriteText(run->Text, run->CharSpacing, noTab ? 0 : run->X - ColumnRect.Left + 2);
      pos = run->X + run->Width;
      previous = run;
    }
    // When the line's last run is empty, lastChar keeps the value from an earlier line.
    if (!line.Runs.empty() && !line.Runs.back()->Text.empty()) lastChar = line.Runs.back()->Text.substr(line.Runs.back()->Text.size() - 1);
  }
  writer.EndParagraph();
}

}  // namespace orv
