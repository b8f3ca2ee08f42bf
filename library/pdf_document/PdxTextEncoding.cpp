/*
 * Converts between UTF-8, UTF-16 and the bytes of PDF text strings, one code point at a time.
 * DecodeUTF8 and DecodeUTF16 each return a value and the number of units they consumed, so every
 * loop advances by Used and never stalls. Malformed or forbidden values become U+FFFD through
 * Valid. EncodePDFTextString tries PDFDocEncoding through AsPDFDoc and UnicodeToPDFDocByte before
 * it falls back to big-endian UTF-16.
 */
#include "PdxTextEncoding.h"

#include <optional>

#include "CodePage1252.h"
#include "PdfDocEncoding.h"
#include "PdxExtra.h"

namespace orv::pdx {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

struct TDecoded {
  char32_t Value;
  size_t Used;
};

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Surrogates, the noncharacters U+FDD0..U+FDEF and ...FFFE/...FFFF, and
// U+FFFD itself all come out as U+FFFD.
char32_t Valid(char32_t c) {
  // (c & 0xFFFE) == 0xFFFE catches the last two code points of every plane, such as U+1FFFE and
  // U+1FFFF.
  const bool bad = c > kMaxCodePoint || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFDD0 && c <= 0xFDEF) ||
                   (c & 0xFFFE) == 0xFFFE;
  return bad ? kReplacement : c;
}

uint8_t At(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

// One sequence of well-formed UTF-8 (Unicode, table 3-7); a malformed one
// consumes the bytes up to the first that does not fit.
TDecoded DecodeUTF8(std::string_view s, size_t i) {
  const uint8_t lead = At(s, i);
  const size_t left = s.size() - i - 1;
  if (lead < 0x80) return {lead, 1};
  if (lead < 0xC2 || lead > 0xF4) return {kReplacement, 1};
  size_t extra = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  // A sequence cut short by the end of the text gives one replacement. It consumes 1 byte, or 2
  // bytes for a four-byte lead with two bytes left.
  if (left < extra) return {kReplacement, extra == 3 && left == 2 ? 2u : 1u};
  // The second byte's range narrows after four leads: E0 and F0 reject overlong forms, ED rejects
  // surrogates, and F4 rejects values above U+10FFFF.
  uint8_t low = 0x80, high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  else if (lead == 0xED) high = 0x9F;
  else if (lead == 0xF0) low = 0x90;
  else if (lead == 0xF4) high = 0x8F;
  const uint8_t second = At(s, i + 1);
  if (second < low || second > high) return {kReplacement, 2};
  // Worked: for E2 82 AC, extra is 2, so value starts as E2 & 0x0F = 2, becomes 0x82 after the
  // second byte and 0x20AC after the third.
  char32_t value = lead & (0x3F >> extra);
  value = value << 6 | (second & 0x3F);
  for (size_t k = 2; k <= extra; ++k) {
    if (!IsContinuation(At(s, i + k))) return {kReplacement, k + 1};
    value = value << 6 | (At(s, i + k) & 0x3F);
  }
  return {Valid(value), extra + 1};
}

TDecoded DecodeUTF16(std::u16string_view w, size_t i) {
  const char16_t unit = w[i];
  // A lone low surrogate gives U+FFFD. So does a high surrogate at the end of the text, or one
  // followed by a unit that is not a low surrogate.
  if (unit >= 0xDC00 && unit <= 0xDFFF) return {kReplacement, 1};
  if (unit < 0xD800 || unit > 0xDBFF) return {Valid(unit), 1};
  if (i + 1 >= w.size()) return {kReplacement, 1};
  const char16_t next = w[i + 1];
  if (next < 0xDC00 || next > 0xDFFF) return {kReplacement, 2};
  // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  return {Valid(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (next - 0xDC00)), 2};
}

void AppendUTF8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUTF16BE(std::string& out, char32_t c) {
  std::u16string units;
  cp1252::AppendUtf16(units, c);
  for (const char16_t u : units) {
    out += static_cast<char>(u >> 8);
    out += static_cast<char>(u & 0xFF);
  }
}

std::optional<std::string> AsPDFDoc(std::u16string_view w) {
  std::string bytes;
  for (const char16_t c : w) {
    const int32_t b = UnicodeToPDFDocByte(c);
    if (b < 0) return std::nullopt;
    bytes += static_cast<char>(b);
  }
  return bytes;
}

}  // namespace

const std::array<uint16_t, 256>& PDFDocEncodingTable() { return pdfdoc::Table(); }

std::u16string UTF8ToWideString(std::string_view bytes) {
  std::u16string out;
  for (size_t i = 0; i < bytes.size();) {
    const TDecoded d = DecodeUTF8(bytes, i);
    i += d.Used;
    // A BOM is dropped only when it would be the first output; later ones are kept.
    if (!(out.empty() && d.Value == kByteOrderMark)) cp1252::AppendUtf16(out, d.Value);
  }
  return out;
}

std::string WideStringToUTF8(std::u16string_view w) {
  const std::u16string unwrapped = UnwrapWideString(w);
  std::string out;
  for (size_t i = 0; i < unwrapped.size();) {
    const TDecoded d = DecodeUTF16(unwrapped, i);
    i += d.Used;
    if (!(out.empty() && d.Value == kByteOrderMark)) AppendUTF8(out, d.Value);
  }
  return out;
}

int32_t UnicodeToPDFDocByte(char16_t c) {
  const std::array<uint16_t, 256>& table = pdfdoc::Table();
  // The fast path applies when the table maps c's low byte back to c. Otherwise a full scan
  // returns the lowest byte whose entry equals c.
  if (table[c & 0xFF] == c) return c & 0xFF;
  for (int32_t b = 0; b < 256; ++b)
    if (table[b] == c) return b;
  return -1;
}

std::string EncodePDFTextString(std::u16string_view w, bool forceUnicode) {
  const std::u16string text = UnwrapWideString(w);
  // Empty text gives an empty string, with no FE FF marker.
  if (text.empty()) return {};
  if (!forceUnicode)
    if (auto bytes = AsPDFDoc(text)) return *bytes;
  std::string out = "\xFE\xFF";
  for (size_t i = 0; i < text.size();) {
    const TDecoded d = DecodeUTF16(text, i);
    i += d.Used;
    AppendUTF16BE(out, d.Value);
  }
  return out;
}

}  // namespace orv::pdx
