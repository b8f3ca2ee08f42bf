#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 and UTF-16 conversions of the pro engine and the encoding of PDF
// text strings. Malformed input becomes U+FFFD; nothing throws.
namespace orv::pdx {

// Byte -> Unicode value of PDFDocEncoding; U+FFFD where a code has no
// character.
const std::array<uint16_t, 256>& PDFDocEncodingTable();

// A U+FEFF that would begin the result is dropped.
std::u16string UTF8ToWideString(std::string_view bytes);
std::string WideStringToUTF8(std::u16string_view w);
// The byte whose PDFDocEncoding value is c, or -1.
int32_t UnicodeToPDFDocByte(char16_t c);
// PDFDocEncoding when every character has a code there (and unicode is not
// forced), else UTF-16BE after the bytes FE FF.
std::string EncodePDFTextString(std::u16string_view w, bool forceUnicode);

}  // namespace orv::pdx
