#pragma once

#include <string>
#include <vector>

#include "PdfFixture.h"

namespace orvtest {

// One-page PDFs of CJK text in a font not embedded, each with its line as
// pdftotext reads it: the codes of the installed CMaps' single-code lines
// (most ideographs of the Uni*-UTF16 maps), codes of three and four bytes,
// codes past 31 bits (surrogate pairs, four-byte UTF-8), an embedded CMap
// of single codes and one whose lines redefine codes of the CMap it builds
// on, and a ToUnicode map that builds on a collection's installed Unicode
// map.
std::vector<TextFixture> CJKTextPages();

// A line of あいうAB in a font of Adobe-Japan1 through Identity-H, whose
// ToUnicode map has lines for あいう only and names the CMap it uses by
// uses ("/Name usecmap", or nothing); the collection's Unicode map names A
// and B (CIDs 34 and 35).
std::string ToUnicodeUsingPage(const std::string& uses);

}  // namespace orvtest
