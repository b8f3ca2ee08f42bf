/*
 * Turns one paragraph's formatting and runs into RTF text. WriteTo builds Opening, which starts
 * the paragraph, names its list when it is a list item and adds alignment plus Properties'
 * indents, line spacing and borders. It then adds RunText for each run: the character format, an
 * optional tab, optional bookmark marks and the escaped text. A run's character format comes from
 * its own font, colour and size when the paragraph has no style (index -1), or else from the
 * header's style. The header is only read, so its lists and styles must already be in place when
 * WriteTo runs.
 */
#include "ovRTFParagraph.h"

#include <cmath>
#include <exception>

#include "ovRTFHeader.h"

namespace orv {

void TovParagraphItem::AddRun(const std::u16string& text, int fontIndex, int colorIndex, TFontStyles style, int size,
                              int charset, double charSpacing, double tabPosition) {
  // A plain run is never bookmarked, so its bookmark name stays empty.
  runs_.push_back({fontIndex, colorIndex, text, style, size, charset, charSpacing, tabPosition, false, {}});
}

void TovParagraphItem::AddBookmarkedRun(const std::u16string& text, int fontIndex, int colorIndex, TFontStyles style,
                                        int size, int charset, double charSpacing, double tabPosition,
                                        const std::u16string& bookmarkName) {
  runs_.push_back({fontIndex, colorIndex, text, style, size, charset, charSpacing, tabPosition, true, bookmarkName});
}

TovRTFParagraph::TovRTFParagraph(TovRTFHeader& header, uint8_t flags, int styleIndex)
    : flags_(flags), header_(&header), styleIndex_(styleIndex) {}

std::string TovRTFParagraph::Properties() const {
  const TovTextFormatting& format = item_.TextFormatting();
  // All four lengths go through Twips and are written even when they are zero.
  std::string text = "\\fi" + Twips(format.FirstIndent()) + "\\li" + Twips(format.LeftIndent()) + "\\ri" +
                     Twips(format.RightIndent()) + "\\sb" + Twips(format.SpaceBefore());
  if (format.LineSpacingSet())
    text += std::string("\\sl") + (format.AtLeast() ? "" : "-") + Twips(std::fabs(format.LineSpacing())) + "\\slmult0";
  const TovParaBorder& border = format.Border();
  // One spacing value is shared by every border side written below.
  std::string spacing = "\\brsp" + Twips(border.Spacing);
  if (border.DrawLeft) text += "\\brdrl" + spacing;
  if (border.DrawRight) text += "\\brdrr" + spacing;
  if (border.DrawTop) text += "\\brdrt" + spacing;
  if (border.DrawBottom) text += "\\brdrb" + spacing;
  // The between-paragraphs border goes in whenever a top or bottom border is drawn.
  if (border.DrawTop || border.DrawBottom) text += "\\brdrbtw" + spacing;
  return text;
}

std::string TovRTFParagraph::Opening() const {
  // Inside a table the paragraph gets no enclosing group before \pard. A brace opens after the
  // properties instead, and WriteTo adds no "\par}".
  std::string text = InTable() ? "\\pard\\intbl" : "{\\pard";
  // List returns nullptr for -1 or any index outside the list table, so no list word is written
  // then.
  const TovRTFList* list = (flags_ & kParagraphListItem) ? header_->List(listIndex_) : nullptr;
  if (list != nullptr) text += "\\" + list->Name();
  // 1 right, 2 centred, 3 justified; any other value falls back to left.
  switch (item_.TextFormatting().Alignment()) {
    case 1: text += "\\qr"; break;
    case 2: text += "\\qc"; break;
    case 3: text += "\\qj"; break;
    default: text += "\\ql"; break;
  }
  text += Properties();
  if (InTable()) text += "{";
  return text;
}

std::string TovRTFParagraph::RunText(const TovTextItem& run) const {
  std::string text;
  TovStyleManager& styles = header_->Styles();
  // \fs counts half points, so a 12-point run writes \fs24.
  if (styleIndex_ == -1) {
    text = "\\f" + std::to_string(run.FontIndex) + "\\cf" + std::to_string(run.ColorIndex) + "\\fs" +
           std::to_string(2 * run.Size) + FontStyleWords(run.Style);
  } else if (styleIndex_ >= 0 && styleIndex_ < styles.Count()) {
    const TovStyle& style = styles.GetStyle(styleIndex_);
    text = " \\" + style.Code + header_->StyleCharacterFormat(style);
  }
  // The trailing space ends the last control word before the text starts.
  text += " \\expndtw" + Twips(run.CharSpacing) + " ";
  if (run.TabPosition > 0) text += "\\tx" + Twips(run.TabPosition) + "\\tab ";
  // Bookmarks are dropped inside tables, but the run's text is still written.
  bool bookmark = run.Bookmarked && !InTable();
  if (bookmark) text += "{\\bkmkstart " + EscapeRTFText(run.BookmarkName) + "}";
  text += EscapeRTFText(run.Text);
  if (bookmark) text += "{\\bkmkend " + EscapeRTFText(run.BookmarkName) + "}";
  return text;
}

std::string TovRTFParagraph::WriteTo() {
  // Any std::exception while building the text drops the whole paragraph rather than writing part
  // of it.
  try {
    std::string text = Opening();
    for (const TovTextItem& run : item_.Runs()) text += RunText(run);
    if (!InTable()) text += "\\par}";
    return std::string(kCRLF) + text + std::string(kCRLF);
  } catch (const std::exception&) {
    // A paragraph that cannot be written is left out; the document goes on.
    return {};
  }
}

}  // namespace orv
