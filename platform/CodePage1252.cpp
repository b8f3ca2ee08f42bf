/*
 * Converts between single bytes of the code page and UTF-16 units, and between UTF-8 and UTF-16.
 * Only bytes 0x80..0x9F differ from their own value: the table gives the assigned ones their code
 * units, while every other byte, unassigned ones included, passes through unchanged, so decoding
 * never fails. Encoding reverses this and writes '?' for a unit the page cannot hold. The UTF-8
 * pair works by code point, joining surrogate pairs on the way out and splitting code points past
 * U+FFFF through AppendUtf16 on the way in.
 */
#include "CodePage1252.h"

namespace orv::cp1252 {

namespace {

// 0x80..0x9F; 0 marks a byte the code page leaves unassigned.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

char16_t ToUnicode(unsigned char byte) {
  // Only the assigned bytes of 0x80..0x9F translate; any other byte is the code unit of the same
  // value, so Decode followed by Encode gives back every byte.
  if (byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] != 0) return kHigh[byte - 0x80];
  return byte;
}

char FromUnicode(char16_t unit) {
  // ASCII and 0xA0..0xFF share their values with the page; unit 0 also returns here, before the
  // loop could match one of the table's zero entries.
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == unit) return static_cast<char>(0x80 + i);
  }
  // A unit in 0x80..0x9F whose byte is unassigned maps back to that byte, as ToUnicode does; an
  // assigned one has its Unicode elsewhere and falls through to '?'.
  if (unit >= 0x80 && unit <= 0x9F && kHigh[unit - 0x80] == 0) return static_cast<char>(unit);
  return '?';
}

std::u16string Decode(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (unsigned char b : bytes) text.push_back(ToUnicode(b));
  return text;
}

std::string Encode(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char16_t u : text) bytes.push_back(FromUnicode(u));
  return bytes;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate followed by a low one joins into one code point, e.g. D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; a lone surrogate is written as three bytes of its
    // own value.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    // Byte count by code point: up to 0x7F one byte, up to 0x7FF two, up to 0xFFFF three, else
    // four; each continuation byte carries 6 bits under 0x80.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    // Length comes from the lead byte alone; the bits kept from it are 5, 4 or 3. For example, C3
    // A9 gives extra 1 and c 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // A continuation byte in lead position becomes U+FFFD and consumes only itself; the following
    // bytes are taken as continuations without testing their top bits, and a sequence cut short by
    // the end of text is appended with the bits gathered so far.
    if (b >= 0x80 && b < 0xC0) extra = 0, c = 0xFFFD;
    size_t j = 1;
    for (; j <= static_cast<size_t>(extra) && i + j < text.size(); ++j) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
    }
    // j counts the lead byte plus the continuations consumed, so i moves past the whole sequence.
    i += j;
    AppendUtf16(out, c);
  }
  return out;
}

void AppendUtf16(std::u16string& text, char32_t value) {
  if (value < 0x10000) {
    text += static_cast<char16_t>(value);
    return;
  }
  // Surrogate split, e.g. 0x1F600 - 0x10000 = 0xF600 gives 0xD800 + 0x3D = 0xD83D and 0xDC00 +
  // 0x200 = 0xDE00.
  value -= 0x10000;
  text += static_cast<char16_t>(0xD800 + (value >> 10));
  text += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
}

}  // namespace orv::cp1252
