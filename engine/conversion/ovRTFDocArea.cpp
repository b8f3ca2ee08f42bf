/*
 * Turns the document area into RTF text. Sections are kept in the order they were added, each
 * behind its own pointer. AppendTo first writes the paper size and margins of the area's sheet in
 * twips, then each section's own paper width and height ahead of that section's text. WriteTo only
 * wraps AppendTo.
 */
#include "ovRTFDocArea.h"

namespace orv {

// The returned reference stays valid as sections_ grows, because each section has its own
// allocation; only ClearSections ends it.
TovRTFSection& TovRTFDocArea::AddSection(TovRTFSectionKind kind) {
  sections_.push_back(std::make_unique<TovRTFSection>(kind));
  return *sections_.back();
}

TovRTFSection& TovRTFDocArea::AddColumnSection(int columnCount, int spacing, std::span<const TovRTFColumn> columns) {
  sections_.push_back(std::make_unique<TovRTFSection>(columnCount, spacing, columns));
  return *sections_.back();
}

// Goes through AppendTo, so sections that hold pictures write them straight into text.
std::string TovRTFDocArea::WriteTo() {
  std::string text;
  AppendTo(text);
  return text;
}

void TovRTFDocArea::AppendTo(std::string& text) {
  const TovPageSettings page = pageSettings_.Sheet();
  text += std::string(kCRLF) + "\\paperw" + Twips(page.Width()) + "\\paperh" + Twips(page.Height()) +
                     "\\margl" + Twips(page.LeftMargin()) + "\\margr" + Twips(page.RightMargin()) + "\\margt" +
                     Twips(page.TopMargin()) + "\\margb" + Twips(page.BottomMargin()) + "\\headery" +
                     Twips(page.HeaderHeight()) + "\\footery" + Twips(page.FooterHeight()) +
                     "\\nouicompat\\lnbrkrule";
  for (const auto& section : sections_) {
    // Sections carry their own paper size, so one section's sheet can differ from the
    // document-wide one written above.
    const TovPageSettings sectionPage = section->GetPageSettings().Sheet();
    text += "\\paperw" + Twips(sectionPage.Width()) + "\\paperh" + Twips(sectionPage.Height());
    section->AppendTo(text);
  }
}

}  // namespace orv
