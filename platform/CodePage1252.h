#pragma once

#include <string>
#include <string_view>

// The ANSI code page of the system: Windows-1252.
namespace orv::cp1252 {

// Unicode of one code-page byte; the five unassigned bytes map to themselves.
char16_t ToUnicode(unsigned char byte);
// Code-page byte of a UTF-16 unit, or '?' when the page has none.
char FromUnicode(char16_t unit);

std::u16string Decode(std::string_view bytes);
std::string Encode(std::u16string_view text);

// Appends a code point as UTF-16: one unit, or a surrogate pair past U+FFFF.
void AppendUtf16(std::u16string& text, char32_t value);

// UTF-8 <-> UTF-16 for file names and test output.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace orv::cp1252
