#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "GraphicsTypes.h"
#include "ovFormatterElements.h"

// Paragraph building inside one column: where paragraphs start, their
// spacing, alignment and indents, and font-size fitting.
namespace orv {

// 1 bullet, 2 number or letter before a punctuation mark, 0 none.
uint8_t ListMarkerKind(std::string_view word, const TFont& font);

// The size the run's font is written at: text in the wide fallback font
// that measures wider than it was drawn is made smaller, down to 5. Sizes
// are remembered per page; substituted tells whether one was chosen here
// or found remembered.
int FitFontSize(TovFormatterContext& context, const TovFormatterText& run, bool& substituted);

// Fits the run of the line and, when a size was substituted, offers the
// substitution to the handler with sender as element; a handler's answer
// sizes every run of the line. Answers the substitute font when there was
// a substitution.
std::optional<TFont> FitLineFont(TovFormatterElement& sender, TovFormatterTextLine& line,
                                 const TovFormatterText& run);

// The paragraph's alignment and indents; fits the font of its first line.
void ParagraphFormat(TovFormatterParagraph& paragraph, TovDocumentWriter* document);

}  // namespace orv
