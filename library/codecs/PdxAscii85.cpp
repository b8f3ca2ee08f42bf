/*
 * Converts between bytes and ASCII85 or "<hex>" text. Decoding drops characters outside the
 * alphabet, expands each 'z' to a zero group, and reads five base-85 digits into four big-endian
 * bytes. Encoding does the reverse, starting a new line once a line passes 70 characters.
 */
#include "PdxAscii85.h"

#include <algorithm>
#include <cstdint>

namespace orv::pdx {

namespace {

constexpr uint64_t kMaxGroup = 0xFFFFFFFFull;
constexpr size_t kGroupDigits = 5;
constexpr size_t kLineLength = 70;

uint64_t GroupValue(std::string_view digits) {
  uint64_t value = 0;
  // '!' is digit 0 and 'u' is digit 84.
  for (char c : digits) value = value * 85 + static_cast<uint64_t>(c - '!');
  return value;
}

void AppendBytes(std::string& out, uint64_t value, size_t count) {
  // Bytes are taken from the high end, so a count below 4 keeps the leading bytes.
  for (size_t i = 0; i < count; ++i) out += static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

// An upper-case hexadecimal digit's value, -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ASCII85DecodeString(std::string_view data) {
  std::string kept;
  for (char c : data) {
    if (c == 'z') kept += "!!!!!";
    else if ((c >= '!' && c <= 'u') || c == '~') kept += c;
  }
  // The text ends at its "~>"; a "~" without its ">", or anything after the
  // marker, is not data either.
  kept = kept.substr(0, kept.find('~'));
  std::string out;
  out.reserve(kept.size() / kGroupDigits * 4 + 4);
  size_t i = 0;
  for (; i + kGroupDigits <= kept.size(); i += kGroupDigits) {
    const uint64_t value = GroupValue(std::string_view(kept).substr(i, kGroupDigits));
    // Five digits can exceed 2^32 - 1; such a group gives four zero bytes.
    AppendBytes(out, value > kMaxGroup ? 0 : value, 4);
  }
  const size_t rest = kept.size() - i;
  // A single leftover digit gives no byte. Otherwise the group is padded with 'u', and rest - 1
  // bytes are kept, so two digits give one byte.
  if (rest >= 2) {
    std::string group = kept.substr(i);
    group.append(kGroupDigits - rest, 'u');
    const uint64_t value = GroupValue(group);
    AppendBytes(out, value >= kMaxGroup ? 0 : value, rest - 1);
  }
  return out;
}

std::string ASCII85EncodeString(std::string_view data) {
  std::string out;
  std::string line;
  for (size_t i = 0; i < data.size(); i += 4) {
    const size_t n = std::min<size_t>(4, data.size() - i);
    uint32_t value = 0;
    for (size_t k = 0; k < 4; ++k)
      value = (value << 8) | (k < n ? static_cast<uint8_t>(data[i + k]) : 0u);
    // 'z' stands only for a whole group of zeros; a short last group of zeros is written as
    // digits.
    if (n == 4 && value == 0) {
      line += 'z';
    } else {
      char digits[kGroupDigits];
      // Digits fill from the last place; a partial group of n bytes keeps its first n + 1 digits.
      for (size_t k = kGroupDigits; k-- > 0; value /= 85) digits[k] = static_cast<char>('!' + value % 85);
      line.append(digits, n + 1);
    }
    // The check follows the append, so a line can reach 75 characters before its CRLF.
    if (line.size() > kLineLength) {
      out += line + "\r\n";
      line.clear();
    }
  }
  // The last line gets no CRLF before the "~>" marker.
  return out + line + "~>";
}

std::string HexStringToBytes(std::string_view text) {
  if (text.size() < 2 || text.front() != '<' || text.back() != '>') return {};
  std::string digits;
  for (char c : text.substr(1, text.size() - 2))
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) digits += c;
    else if (c >= 'a' && c <= 'z') digits += static_cast<char>(c - 'a' + 'A');
  // An odd count is padded with '0', so "<A>" gives the byte 0xA0.
  if (digits.size() % 2) digits += '0';
  std::string out;
  out.reserve(digits.size() / 2);
  // A pair holding a letter beyond F reads as invalid text, so as 0.
  for (size_t i = 0; i < digits.size(); i += 2) {
    const int high = HexDigit(digits[i]);
    const int low = HexDigit(digits[i + 1]);
    out += static_cast<char>(high < 0 || low < 0 ? 0 : high * 16 + low);
  }
  return out;
}

std::string BytesToHexString(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2 + 2);
  text += '<';
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    // The high nibble is written first.
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text + '>';
}

}  // namespace orv::pdx
