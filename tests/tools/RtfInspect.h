#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvtest {

// The text of an RTF document with control words, their parameters and
// braces removed (the font table's names included); characters written as
// \uN are given in UTF-8.
std::string RtfPlainText(std::string_view rtf);
// The plain text with its paragraphs (\par) joined by one space, as a
// reader shows them on lines of their own.
std::string RtfParagraphsText(std::string_view rtf);

// The colour (red, green, blue) of the run that holds text: the colour
// table's entry its last \cf names; none when the text or the entry is
// not there.
std::optional<std::array<int, 3>> RtfTextColour(std::string_view rtf, std::string_view text);

// Counts in the engine's RTF output.
// Sections: every converted page ends its own.
int SectionCount(std::string_view rtf);
// Pictures: the picture-data property of each picture frame.
int PictureCount(std::string_view rtf);
// Pictures of each page, in page order: those after a page's properties
// (its \pgwsxn) and before the next page's.
std::vector<int> PicturesPerPage(std::string_view rtf);
// List items: paragraphs that open with a list reference (\pard\lsN).
int ListItemCount(std::string_view rtf);

// The table rows (\trowd ... \row), each as the plain text of its cells
// (\cell ends a cell; control words and braces dropped, the cell's
// paragraphs joined by a space).
using RtfTableRow = std::vector<std::string>;
std::vector<RtfTableRow> RtfTableRows(std::string_view rtf);

}  // namespace orvtest
