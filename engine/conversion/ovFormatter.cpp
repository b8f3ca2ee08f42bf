#include "ovFormatter.h"

#include <algorithm>
#include <cmath>

#include "Bitmap.h"
#include "CodePage1252.h"
#include "IntConvert.h"
#include "Screen.h"
#include "ovLayoutText.h"

namespace orv {

struct TovFormatter::TChar {
  const TFont& Font;
  TovFormatterRect Box;  // screen pixels
  double X;
  double Y;  // from the page bottom
  double Advance;
  bool ContinuesOperator;
  bool ContinuesString;
  char16_t Char;
  double CharSpacing;

  double BoxHeightPt() const { return (Box.Bottom - Box.Top) / PixelsPerPoint(); }
  // The wide fallback font's glyph boxes run far taller than its size.
  double LineHeight() const {
    double h = BoxHeightPt();
    if (std::abs(Font.Size) + 3 < h && Font.Name == kWideFallbackFont) h = Font.Size;
    return h;
  }
};

namespace {

// Inside one string the gap comes from character spacing: letter-spaced
// text (tracked up to a fifth of an em) stays one word, while a converter
// that sets "R M" as "RM" with a Tc of the font's own space (Calibri's
// 0.226 em, Times's quarter em, and wider) separates two words. On the em,
// as WordGapPt is.
double InStringWordGapPt(const TFont& font) {
  constexpr double kInStringWordGapEm = 0.21;
  return kInStringWordGapEm * std::abs(font.Size);
}

// Ideographs and kana stand apart from each other for justification or
// emphasis, not to part words: only a gap past half an em does that.
constexpr double kUnspacedWordGapEm = 0.5;

// Baselines closer than this are one baseline.
constexpr double kScriptShift = 0.1;
// The share of a sub- or superscript's size that, after it, makes a word gap.
constexpr double kScriptGapEm = 0.05;

}  // namespace

bool SameFont(const TFont& a, const TFont& b) {
  return a.Name == b.Name && a.Size == b.Size && a.Style == b.Style && a.Color == b.Color;
}

bool IsListItemLine(const TovFormatterTextLine& line) {
  if (line.Runs.empty()) return false;
  std::u16string_view trimmed = TrimText(line.Runs.front()->Text);
  // A marker is one or two characters ("-", "3.", "b)"); asked at every
  // character placed, so a long first run must not be copied each time.
  if (trimmed.size() > 2) return false;
  if (trimmed.size() == 1) {
    if (!IsAnsiLetterOrDigit(cp1252::FromUnicode(trimmed.front()))) return true;
  }
  std::string text = ToAnsi(trimmed);
  if (text.empty() || IsAsciiDigitOrLetter(text.back())) return false;
  std::string prefix = text.substr(0, text.size() - 1);
  int32_t number = 0;
  if (!TryStrToInt(prefix, number)) number = 0;
  return (trimmed.size() <= 2 && number > 0) || (prefix.size() == 1 && IsAsciiLetter(prefix.front()));
}

bool StartsWithBoldNumber(const TovFormatterTextLine& line, const TFont& font) {
  if (line.RunCount() != 1 || !font.IsBold() || !line.Runs.front()->Font.IsBold()) return false;
  std::string text = ToAnsi(line.Runs.front()->Text);
  std::erase(text, '.');
  int32_t number = -1;
  return TryStrToInt(text, number) && number != -1;
}

TovFormatter::TovFormatter(TovDocumentWriter& document)
    : TovDocumentWriter(nullptr, document),
      document_(document),
      page_(std::make_unique<TovFormatterPage>(context_, &document_)) {
  page_->SetLayoutMode(static_cast<uint8_t>(FormattingMode()));
}

TovFormatter::~TovFormatter() = default;

void TovFormatter::SetMeasurementUnit(TovMeasurementUnit unit) {
  unit_ = unit;
  unitFactor_ = UnitFactor(unit);
  pageSettings_.SetNativeFactor(unitFactor_);
  document_.SetMeasurementUnit(unit);
}

void TovFormatter::SetPageSettings(const TovPageSettings& settings) {
  pageSettings_.Assign(settings);
  TovDocumentWriter::SetPageSettings(settings);
}

void TovFormatter::ResetMargins() {
  pageSettings_.SetLeftMargin(72);
  pageSettings_.SetTopMargin(110);
  pageSettings_.SetRightMargin(36);
  pageSettings_.SetBottomMargin(36);
}

void TovFormatter::MakePageWhenMissing() {
  if (!page_) page_ = std::make_unique<TovFormatterPage>(context_, &document_);
}

void TovFormatter::BeginDoc() {
  currentLine_ = -1;
  if (GetOnBeginDoc()) GetOnBeginDoc()(this);
  ResetMargins();
  document_.SetPageSettings(pageSettings_);
  document_.BeginDoc();
}

void TovFormatter::EndDoc() {
  document_.EndDoc();
  if (GetOnEndDoc()) GetOnEndDoc()(this);
}

int TovFormatter::NewPage() {
  currentLine_ = -1;
  ResetMargins();
  document_.NewPage();
  document_.SetPageSettings(pageSettings_);
  ++pageCount_;
  MakePageWhenMissing();
  page_->SetLayoutMode(static_cast<uint8_t>(FormattingMode()));
  lastRunId_ = 0;
  lastRunLine_ = nullptr;
  recentGlyphs_.Clear();
  linesByBaseline_.clear();
  inLineBudget_ = limits::kMaxInLineSearchPerPage;
  return pageCount_;
}

void TovFormatter::EndPage() {
  MakePageWhenMissing();
  page_->SetLayoutMode(static_cast<uint8_t>(FormattingMode()));
  pageSettings_.SetTopMargin(pageSettings_.TopMargin() - 3);
  pageSettings_.SetBottomMargin(pageSettings_.BottomMargin() - 3);
  document_.SetPageSettings(pageSettings_);
  int pageNumber = pageCount_ + 1;
  page_->SetPageSettings(&pageSettings_);
  page_->SetPageNumber(pageNumber);
  page_->SetFormatter(this);
  if (GetOnFormatPage()) GetOnFormatPage()(this, pageNumber);
  page_->Format();
  document_.EndPage();
  page_.reset();
  lastRunLine_ = nullptr;
  linesByBaseline_.clear();
  inLineBudget_ = limits::kMaxInLineSearchPerPage;
  if (GetOnEndPage()) GetOnEndPage()(this, pageNumber);
}

void TovFormatter::PlaceChar(const TFont& font, const TovRect& box, double x, double y, double advance,
                             bool continuesOperator, bool continuesString, char16_t character, double charSpacing) {
  // An unknown glyph arrives as U+0000, which would cut the written text
  // short, or as U+FFFF, a noncharacter no reader can show.
  if (character == 0 || character == 0xFFFF) return;
  MakePageWhenMissing();
  AddChar({font, {box.Left, box.Top, box.Right, box.Bottom}, x, y, advance, continuesOperator, continuesString,
           character, charSpacing});
}

void TovFormatter::StretchDrawImage(const TovRect& rect, const TGraphic& graphic) {
  StretchDrawPicture(rect, graphic.Clone(), TovPictureCover::Opaque);
}

void TovFormatter::StretchDrawPicture(const TovRect& rect, std::unique_ptr<TGraphic> picture, TovPictureCover cover) {
  MakePageWhenMissing();
  TovFormatterImage* image = page_->Make<TovFormatterImage>(std::move(picture));
  image->Cover = cover;
  image->Rect.SetRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
  image->X = rect.Left;
  image->Y = rect.Top;
  page_->Images.push_back(image);
}

bool TovFormatter::DropsPictures() {
  if (!onElementDetected_) return false;
  MakePageWhenMissing();
  const TBitmap none;
  TovFormatterImage probe(*page_, none);
  TovAction action = TovAction::acRetain;
  onElementDetected_(page_.get(), &probe, action);
  return action == TovAction::acDelete;
}

void TovFormatter::AddChar(const TChar& c) {
  if (c.X < 0 || c.Y > pageSettings_.Height()) return;
  // A glyph drawn again over itself is one glyph: "Test" in fake bold is
  // no "TTeeeesssstttt".
  if (c.Char != u' ' && recentGlyphs_.Repeats(c.Char, c.X, c.Y, c.Font.Size, c.Advance)) return;
  double baseline = pageSettings_.Height() - c.Y;
  if (PlaceInsideLine(c, baseline) || JoinLastRun(c, baseline)) {
    ShrinkMargins(c, baseline);
    return;
  }
  if (JoinCurrentLine(c, baseline)) return;
  if (c.Char == u' ') return;
  NewTextLine(c, baseline);
  ShrinkMargins(c, baseline);
}

bool TovFormatter::PlaceInsideLine(const TChar& c, double baseline) {
  // Spaces inside a line come back from the gaps around the glyph.
  if (c.Char == u' ') return false;
  auto found = linesByBaseline_.find(RoundEven(baseline));
  if (found == linesByBaseline_.end()) return false;
  // The newest lines first: the glyph's own line was most likely set last.
  for (auto line = found->second.rbegin(); line != found->second.rend() && inLineBudget_ > 0; ++line) {
    --inLineBudget_;
    if (c.X <= (*line)->X || c.X + c.Advance >= (*line)->Right()) continue;
    const double ppp = PixelsPerPoint();
    if (auto place = FindInLinePlace(**line, c.X * ppp, (c.X + c.Advance) * ppp, inLineBudget_)) {
      PlaceAt(c, **line, *place);
      return true;
    }
  }
  return false;
}

namespace {

// Erases the spaces between the characters on either side of a place (the
// run after it left with its first character at 0); answers how many there were.
size_t EraseSpacesBetween(const TovInLinePlace& place) {
  auto erase = [](TovFormatterText& run, size_t first, size_t last) {
    run.Text.erase(first, last - first);
    run.CharBoxes.erase(run.CharBoxes.begin() + static_cast<std::ptrdiff_t>(first),
                        run.CharBoxes.begin() + static_cast<std::ptrdiff_t>(last));
    return last - first;
  };
  TovFormatterText& before = *place.before;
  const size_t first = place.beforeIndex + 1;
  if (place.after == &before) return erase(before, first, place.afterIndex);
  return erase(before, first, before.Text.size()) + erase(*place.after, 0, place.afterIndex);
}

}  // namespace

void TovFormatter::PlaceAt(const TChar& c, TovFormatterTextLine& line, const TovInLinePlace& place) {
  TovFormatterText& before = *place.before;
  const TovFormatterRect left = before.CharBoxes[place.beforeIndex];
  const TovFormatterRect right = place.after->CharBoxes[place.afterIndex];
  // A glyph set into a word gap parts the words on both sides it stands
  // apart from; elsewhere each side's gap decides as between words.
  const bool inWordGap = EraseSpacesBetween(place) > 0;
  TovFormatterText* after = place.after == &before ? SplitRun(before, place.beforeIndex + 1) : place.after;
  // The glyph's own span is its pen's, exact where its ink box is measured
  // in a stand-in font; its neighbours' ink stands close to their pens.
  const double ppp = PixelsPerPoint();
  const double gap = inWordGap ? 0 : WordGapPt(c.Font) * ppp;
  // Numbered as the run it stands in: the line's last run stays the newest.
  TovFormatterText* run = MakeRun(c, before.Y);
  run->Id = before.Id;
  run->RunIndex = before.RunIndex;
  if (c.X * ppp - left.Right > gap) {
    run->Text.insert(0, 1, u' ');
    run->CharBoxes.insert(run->CharBoxes.begin(), {left.Right, c.Box.Top, c.Box.Left, c.Box.Bottom});
  }
  if (right.Left - (c.X + c.Advance) * ppp > gap) {
    run->Text += u' ';
    run->AddCharBox({c.Box.Right, c.Box.Top, right.Left, c.Box.Bottom});
  }
  auto at = line.Runs.insert(std::next(std::find(line.Runs.begin(), line.Runs.end(), &before)), run);
  if (after != place.after) line.Runs.insert(std::next(at), after);
  GrowLine(c, line, true);
}

TovFormatterText* TovFormatter::SplitRun(TovFormatterText& run, size_t at) {
  TovFormatterText* tail = page_->Make<TovFormatterText>();
  const double ppp = PixelsPerPoint();
  tail->Text = run.Text.substr(at);
  tail->CharBoxes.assign(run.CharBoxes.begin() + static_cast<std::ptrdiff_t>(at), run.CharBoxes.end());
  tail->Font = run.Font;
  tail->CharSpacing = run.CharSpacing;
  tail->RunIndex = run.RunIndex;
  tail->Id = run.Id;
  tail->Y = run.Y;
  tail->X = tail->CharBoxes.empty() ? run.EndX : tail->CharBoxes.front().Left / ppp;
  tail->EndX = run.EndX;
  tail->Width = std::max(run.EndX - tail->X, 0.0);
  run.Text.resize(at);
  run.CharBoxes.resize(at);
  run.EndX = run.CharBoxes.empty() ? run.X : run.CharBoxes.back().Right / ppp;
  run.Width = std::max(run.EndX - run.X, 0.0);
  return tail;
}

// The line holding the most recently created run takes the character when
// it stands on the same rounded baseline. That line is kept rather than
// searched for: a page of a million lines would search them at each character.
bool TovFormatter::JoinLastRun(const TChar& c, double baseline) {
  TovFormatterTextLine* line = lastRunLine_;
  if (!line || line->Y != static_cast<double>(RoundEven(baseline)) || line->Runs.empty() ||
      line->Runs.back()->Id != lastRunId_)
    return false;
  TovFormatterText& last = *line->Runs.back();
  double wWidth = TextWidthPt("W", last.Font);
  double gap = std::abs(c.X - line->Right());
  bool gapBreak = gap > 2 * wWidth && std::abs((c.X - line->Right()) - wWidth) > 2;
  // A marker or a heading number stands close to its text; farther off
  // it is a cell of its own (a table's bold total row). Only a mark that
  // begins the line is one: text drawn left of it is no text after it.
  const bool nearMarker = c.X > line->X && gap <= 8 * SpaceWidthPt(last.Font);
  line->IsListItem = IsListItemLine(*line) && nearMarker;
  bool boldNumber = !c.ContinuesOperator && nearMarker && StartsWithBoldNumber(*line, c.Font);
  // A gap break splits even one show operator: some producers set a whole
  // table row as one string with wide offsets between its cells.
  if ((!SameFont(last.Font, c.Font) && !c.ContinuesOperator) || gapBreak) {
    if (gapBreak && !line->IsListItem && !boldNumber) {
      NewTextLine(c, baseline);
      return true;
    }
    // A gap, or the text after a list marker, opens a new tab stop; any
    // other change of font goes on in the flowing text, its word gap kept
    // as a space.
    const bool newStop = gapBreak || (line->IsListItem && line->RunCount() == 1);
    if (!newStop) AddWordGap(c, last);
    TovFormatterText* run = NewTextRun(c, baseline);
    run->RunIndex = newStop ? ++line->LastRunIndex : line->LastRunIndex;
    line->AddRun(run);
  } else {
    AppendToRun(c, last);
  }
  GrowLine(c, *line, true);
  return true;
}

// A raised or slightly lowered character (a superscript or a subscript)
// close to the end of the current line joins the line: its last run when
// the font is the same, else a run of its own in its font. The text after
// it, back on the line's baseline, then joins the line as well.
bool TovFormatter::JoinCurrentLine(const TChar& c, double baseline) {
  if (currentLine_ < 0 || currentLine_ >= static_cast<int32_t>(page_->Lines.size())) return false;
  TovFormatterTextLine& line = *page_->Lines[static_cast<size_t>(currentLine_)];
  if (line.Runs.empty()) return false;
  TovFormatterText& last = *line.Runs.back();
  // A subscript drops by a fraction of the line's height; the next line
  // stands a whole line lower.
  constexpr double kSubscriptDrop = 0.5;
  const bool raised = baseline != line.Y && line.Y - line.Height() <= baseline && baseline <= line.Y;
  const bool lowered = baseline > line.Y && baseline - line.Y <= kSubscriptDrop * line.Height();
  if ((!raised && !lowered) || 2 * SpaceWidthPt(last.Font) <= std::abs(c.X - line.Right())) return false;
  AddWordGap(c, last);
  if (SameFont(last.Font, c.Font)) {
    last.Text += c.Char;
    last.Width += c.Advance;
    last.EndX = c.X + c.Advance;
  } else {
    TovFormatterText* run = NewTextRun(c, baseline);
    run->RunIndex = line.LastRunIndex;
    line.AddRun(run);
    lastRunLine_ = &line;
  }
  GrowLine(c, line, c.Char != u' ');
  return true;
}

void TovFormatter::AddWordGap(const TChar& c, TovFormatterText& run) {
  if (c.Font.Name == kWideFallbackFont || c.Char == u' ' || (!run.Text.empty() && run.Text.back() == u' ')) return;
  double gap = c.ContinuesString ? InStringWordGapPt(c.Font) : WordGapPt(c.Font);
  // Where a smaller script begins or ends on another baseline, the larger
  // font's kerning decides going in; coming out, any visible gap is a word
  // break, as "T16 to" shows.
  const bool script = std::abs(run.Y - (pageSettings_.Height() - c.Y)) > kScriptShift && run.Font.Size != c.Font.Size;
  if (script && c.Font.Size < run.Font.Size) gap = WordGapPt(run.Font);
  if (script && c.Font.Size > run.Font.Size) gap = kScriptGapEm * std::abs(run.Font.Size);
  if (IsSetWithoutSpaces(c.Char) && !run.Text.empty() && IsSetWithoutSpaces(run.Text.back()))
    gap = std::max(gap, kUnspacedWordGapEm * std::abs(c.Font.Size));
  if (c.X - run.EndX <= gap) return;
  run.Text += u' ';
  run.Width += SpaceWidthPt(c.Font);
  // One box a character, so that the layout finds each word's place.
  run.AddCharBox({run.EndX * PixelsPerPoint(), c.Box.Top, c.X * PixelsPerPoint(), c.Box.Bottom});
}

void TovFormatter::AppendToRun(const TChar& c, TovFormatterText& run) {
  AddWordGap(c, run);
  run.Text += c.Char;
  run.Width += c.Advance;
  run.EndX = c.X + c.Advance;
  run.AddCharBox(c.Box);
}

void TovFormatter::GrowLine(const TChar& c, TovFormatterTextLine& line, bool growHeight) {
  if (c.X + c.Advance > line.Right()) line.SetRight(c.X + c.Advance);
  if (!growHeight || c.BoxHeightPt() <= line.Height()) return;
  line.SetHeight(c.BoxHeightPt());
  if (std::abs(c.Font.Size) + 3 < line.Height() && c.Font.Name == kWideFallbackFont) line.SetHeight(c.Font.Size);
}

TovFormatterText* TovFormatter::NewTextRun(const TChar& c, double baseline) {
  TovFormatterText* run = MakeRun(c, baseline);
  run->Id = ++lastRunId_;
  return run;
}

TovFormatterText* TovFormatter::MakeRun(const TChar& c, double baseline) {
  TovFormatterText* run = page_->Make<TovFormatterText>();
  run->X = c.X;
  run->Y = baseline;
  run->Text = std::u16string(1, c.Char);
  run->Width = c.Advance;
  run->EndX = c.X + c.Advance;
  run->Font = c.Font;
  run->AddCharBox(c.Box);
  run->CharSpacing = c.CharSpacing;
  return run;
}

void TovFormatter::NewTextLine(const TChar& c, double baseline) {
  TovFormatterTextLine* line = page_->Make<TovFormatterTextLine>();
  line->Id = nextLineId_++;
  line->AddRun(NewTextRun(c, baseline));
  line->X = c.X;
  line->Y = static_cast<double>(RoundEven(baseline));
  double height = c.LineHeight();
  if (height > 0) line->SetHeight(height);
  line->SetRight(c.X + c.Advance);
  page_->Lines.push_back(line);
  linesByBaseline_[RoundEven(baseline)].push_back(line);
  lastRunLine_ = line;
  currentLine_ = static_cast<int32_t>(page_->Lines.size()) - 1;
}

// Margins only shrink towards the content, so the page hugs its text.
void TovFormatter::ShrinkMargins(const TChar& c, double baseline) {
  double height = pageSettings_.Height();
  if (pageSettings_.TopMargin() > baseline)
    pageSettings_.SetTopMargin(baseline - std::abs(c.Box.Top - c.Box.Bottom) / PixelsPerPoint());
  if (pageSettings_.BottomMargin() > height - baseline) pageSettings_.SetBottomMargin(height - baseline);
  if (pageSettings_.LeftMargin() > c.X && c.X > 0) pageSettings_.SetLeftMargin(c.X);
  double right = pageSettings_.Width() - (c.X + c.Advance);
  if (right < pageSettings_.RightMargin() && right > 0) pageSettings_.SetRightMargin(right);
}

}  // namespace orv
