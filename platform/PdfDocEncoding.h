#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// PDFDocEncoding, the 8-bit encoding of PDF text strings that do not start
// with a byte order mark (ISO 32000-1, Annex D.2). Both engines read it.
namespace orv::pdfdoc {

// Byte -> Unicode value; U+FFFD where a code has no character.
const std::array<uint16_t, 256>& Table();

std::u16string Decode(std::string_view bytes);

}  // namespace orv::pdfdoc
