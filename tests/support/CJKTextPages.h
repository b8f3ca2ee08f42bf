#pragma once

#include <vector>

#include "PdfFixture.h"

namespace orvtest {

// One-page PDFs of CJK text in a font not embedded, each with its line as
// pdftotext reads it: the codes of the installed CMaps' single-code lines
// (most ideographs of the Uni*-UTF16 maps), codes of three and four bytes,
// an embedded CMap of single codes and one whose lines redefine codes of
// the CMap it builds on, and a ToUnicode map that builds on a collection's
// installed Unicode map.
std::vector<TextFixture> CJKTextPages();

}  // namespace orvtest
