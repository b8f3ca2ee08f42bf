#pragma once

#include <string>
#include <string_view>

namespace orvtest {

// Fills in a readable PDF template: "{{xref}}" becomes a cross-reference
// table listing every "N 0 obj" of the text, "{{startxref}}" its offset.
// Objects must be numbered 1..N without gaps.
std::string FillPdfTemplate(std::string_view text);

// A one-page PDF whose page shows the given content stream; extra objects
// (numbered from 5) and page resources may be added.
std::string MakeSimplePdf(std::string_view content, std::string_view resources = "<< >>",
                          std::string_view extraObjects = "");

}  // namespace orvtest
