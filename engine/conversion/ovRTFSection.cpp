/*
 * Writes one RTF section: opening words chosen by the kind, an optional header band, the body
 * elements, an optional footer band, then \sect and a closing brace. Page sections write the page
 * size, orientation, margins, paper bin and header and footer distances. Column sections continue
 * on the same page (\sbknone) and describe each column; any other kind writes a single column.
 * Header and footer lists exist only once GetHeaderList or GetFooterList has been called.
 */
#include "ovRTFSection.h"

namespace orv {
namespace {

void AppendElements(std::string& text, const TovRTFElements& elements) {
  // Each element appends into the same string, so large pictures are not copied through
  // temporaries.
  for (const auto& element : elements) element->AppendTo(text);
}

// A page header or footer group; nothing when the list is missing or empty.
void AppendBand(std::string& text, const std::unique_ptr<TovRTFElements>& band, std::string_view word) {
  // A band with no elements writes no group, so an empty header does not replace the page's
  // header.
  if (!band || band->empty()) return;
  text += "{\\" + std::string(word);
  AppendElements(text, *band);
  text += "}" + std::string(kCRLF);
}

// \sectd sets the text flow back to across: every section of a page whose
// lines run down in columns says so again (lines top to bottom, columns
// right to left).
std::string TextFlowWord(const TovPageSettings& page) {
  return page.TextFlow() == TovTextFlow::DownInColumns ? "\\stextflow1" : "";
}

}  // namespace

TovRTFSection::TovRTFSection(TovRTFSectionKind kind) : kind_(kind) {}

// The spacing argument is ignored; each column's own SpaceAfter gives the gap after it.
TovRTFSection::TovRTFSection(int columnCount, int /*spacing*/, std::span<const TovRTFColumn> columns)
    : columns_(columns.begin(), columns.end()),
      columnCount_(columnCount),
      kind_(TovRTFSectionKind::Column) {}

TovRTFElements& TovRTFSection::GetHeaderList() {
  // The list is created on first request; a section never asked for one writes no header band.
  if (!header_) header_ = std::make_unique<TovRTFElements>();
  return *header_;
}

TovRTFElements& TovRTFSection::GetFooterList() {
  if (!footer_) footer_ = std::make_unique<TovRTFElements>();
  return *footer_;
}

std::string TovRTFSection::PageProperties() const {
  const TovPageSettings page = pageSettings_.Sheet();
  // The brace opened here is closed by the "}" AppendTo writes after \sect.
  std::string text = std::string(kCRLF) + " \\sectd{";
  if (page.Orientation() == TPrinterOrientation::poLandscape) text += "\\lndscpsxn";
  text += TextFlowWord(page);
  text += "\\dntblnsbdb\\pgwsxn" + Twips(page.Width()) + "\\pghsxn" + Twips(page.Height()) + "\\marglsxn" +
          Twips(page.LeftMargin()) + "\\margrsxn" + Twips(page.RightMargin()) + "\\margtsxn" +
          Twips(page.TopMargin()) + "\\margbsxn" + Twips(page.BottomMargin());
  // Bin 0 writes no bin words; otherwise the first page and the other pages both use the same bin.
  if (page.BinNumber() != 0) {
    std::string bin = std::to_string(page.BinNumber());
    text += "\\binfsxn" + bin + "\\binsxn" + bin;
  }
  text += "\\headery" + Twips(page.HeaderHeight()) + "\\footery" + Twips(page.FooterHeight()) + "\\sectdefaultcl";
  return text + std::string(kCRLF);
}

std::string TovRTFSection::ColumnProperties() const {
  const TovPageSettings page = pageSettings_.Sheet();
  // \cols takes columnCount_, while one \colno group is written per column entry, numbered from 1,
  // e.g. \colno1 then \colno2 for two columns.
  std::string text = "\\sectd\\sbknone" + TextFlowWord(page) + "{\\cols" + std::to_string(columnCount_);
  std::string margins = "\\marglsxn" + Twips(page.LeftMargin()) + "\\margrsxn" + Twips(page.RightMargin());
  for (size_t i = 0; i < columns_.size(); ++i)
    text += "\\colno" + std::to_string(i + 1) + "\\colsr" + Twips(columns_[i].SpaceAfter) + "\\colw" +
            Twips(columns_[i].Width) + margins;
  return text;
}

std::string TovRTFSection::Opening() const {
  switch (kind_) {
    case TovRTFSectionKind::Page: return PageProperties();
    case TovRTFSectionKind::Column: return ColumnProperties();
    // This opening, like ColumnProperties, ends with \sbknone so that the section runs on without
    // a page break.
    default: return "\\sectd\\sbknone" + TextFlowWord(pageSettings_) + "\\cols1{";
  }
}

std::string TovRTFSection::WriteTo() {
  std::string text;
  AppendTo(text);
  return text;
}

void TovRTFSection::AppendTo(std::string& text) {
  text += Opening();
  AppendBand(text, header_, "header");
  AppendElements(text, body_);
  AppendBand(text, footer_, "footer");
  // \sect ends the section, and the brace closes the group that Opening started.
  text += "\\sect" + std::string(kCRLF) + "}";
}

}  // namespace orv
