#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "GraphicsTypes.h"
#include "ovFormatterElements.h"

// Text and measuring helpers shared by the layout stages. Widths and heights
// come from the current text measurer in screen pixels and are answered in
// points.
namespace orv {

inline constexpr const char* kWideFallbackFont = "Arial Unicode MS";

// Nearest whole number, halves to even.
int64_t RoundEven(double value);

// 8-bit (code page) form of a run's text.
std::string ToAnsi(std::u16string_view text);
// Without leading and trailing characters up to the space.
std::string_view TrimText(std::string_view text);
std::u16string_view TrimText(std::u16string_view text);

bool IsAsciiLetter(char c);
bool IsAsciiDigitOrLetter(char c);
// A digit or a letter of code page 1252, accented letters included.
bool IsAnsiLetterOrDigit(char c);
// Ideographs, kana and full-width forms: scripts set without spaces between words.
bool IsSetWithoutSpaces(char16_t c);

double TextWidthPt(std::string_view text, const TFont& font);
double TextHeightPt(std::string_view text, const TFont& font);
double SpaceWidthPt(const TFont& font);
// A gap on the page between two strings wider than this parts two words.
// Judged on the em, never on the space of the installed font that stands
// in for the PDF's: that differs between machines (a CJK fallback's space
// is half an em, a face that cannot be loaded measures nothing).
double WordGapPt(const TFont& font);

// The texts of all runs joined, 8-bit.
std::string LineText(const TovFormatterTextLine& line);
// The first run's text up to its first space, 8-bit; empty without runs.
std::string FirstWord(const TovFormatterTextLine& line);
// The largest measured height of any run's text.
double LineTextHeight(const TovFormatterTextLine& line);
// Left X, top Y, right Right, bottom Y + Height.
TovFormatterRect LineBox(const TovFormatterTextLine& line);

}  // namespace orv
