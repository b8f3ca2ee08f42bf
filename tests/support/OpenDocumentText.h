#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvtest {

// Reading LibreOffice's flat OpenDocument XML (what "--convert-to fodt"
// writes) the way the tests judge a converted document.

// The text of the document body, frames, shapes and tables included, in
// document order: paragraphs, headings, line breaks, tabs and space
// elements part words, other markup (spans, links) does not. Headers and
// footers are not part of the body, the pictures' data is no text.
std::string OpenDocumentBodyText(std::string_view xml);

// "RxC" for each table of the body in document order: its rows, and the
// most cells a row of it has.
std::vector<std::string> OpenDocumentTableShapes(std::string_view xml);

}  // namespace orvtest
