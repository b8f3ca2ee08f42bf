/*
 * Helpers for reading and writing PDF syntax: a byte class table, line tokens, integer and real
 * formatting, and conversions between hex digit text, bytes and UTF-16. A hex text that starts
 * with FEFF, in any case, is read as UTF-16BE code units. HexTextToString and HexTextToWideString
 * call each other only across that test. A text without the marker therefore goes through bytes
 * and the code page, and one with it goes through code units, so neither recurses twice.
 */
#include "PDUtils.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "CodePage1252.h"
#include "IntConvert.h"

namespace orv {

namespace {

constexpr std::array<int32_t, 256> MakeCharClass() {
  std::array<int32_t, 256> table{};
  // Every other byte keeps the zero of kCharClassRegular from the value-initialized table.
  for (unsigned char c : {0, 9, 10, 12, 13, 32}) table[c] = kCharClassWhiteSpace;
  for (unsigned char c : std::string_view("%()/<>[]{}")) table[c] = kCharClassDelimiter;
  return table;
}

bool IsLineBreakOrTab(char c) { return c == 0 || c == 9 || c == 10 || c == 13; }

bool StartsWithUTF16Marker(std::string_view text) {
  if (text.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != "FEFF"[i]) return false;
  return true;
}

// Byte of a (possibly short or empty) hex text; 0 when it is not hex.
uint8_t HexOrZero(std::string_view text) {
  uint8_t b = 0;
  HexToByte(text, b);
  return b;
}

std::string_view Sub(std::string_view text, size_t pos, size_t count) {
  // Unlike substr, a start past the end gives an empty view instead of throwing; a count past the
  // end is cut short.
  return pos >= text.size() ? std::string_view() : text.substr(pos, count);
}

std::string TrimExponentDigits(const std::string& digits) {
  size_t last = digits.find_last_not_of('0');
  // Strips trailing zeros from the mantissa digits, so 12500000000000 becomes 125; all zeros
  // become 0.
  return last == std::string::npos ? "0" : digits.substr(0, last + 1);
}

}  // namespace

const std::array<int32_t, 256> PDFCharClass = MakeCharClass();

std::mutex FloatFormatLock;

bool IsWhiteSpaceChar(int32_t code) {
  return code >= 0 && code <= 255 && PDFCharClass[static_cast<size_t>(code)] == kCharClassWhiteSpace;
}

std::string GetLineToken(std::string_view text, int32_t p) {
  // Positions are 1-based; the last character (index size - 1) is never taken.
  size_t last = text.empty() ? 0 : text.size() - 1;
  size_t i = p < 1 ? 0 : static_cast<size_t>(p - 1);
  while (i < last && (IsLineBreakOrTab(text[i]) || text[i] == ' ')) ++i;
  size_t j = i;
  while (j < last && !IsLineBreakOrTab(text[j])) ++j;
  return i < j ? std::string(text.substr(i, j - i)) : std::string();
}

int32_t SafeStrToInt(std::string_view text) {
  int32_t value = 0;
  return TryStrToInt(text, value) ? value : 0;
}

std::string SafeIntToStr(int32_t value) { return IntToStr(value); }

std::string FloatToText(long double value) {
  // PDF numbers have no exponent form (ISO 32000-1, 7.3.3) and no
  // non-finite values.
  if (!std::isfinite(value) || value == 0) return "0";
  // 15 significant digits, correctly rounded: d.dddddddddddddde±x.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14Le", std::fabs(value));
  std::string text(buffer);
  size_t ePos = text.find('e');
  // The leading digit plus the 14 after the point, trimmed. For example, 123.45 prints as
  // 1.23450000000000e+02 and gives the digits 12345.
  std::string digits = TrimExponentDigits(text.substr(0, 1) + text.substr(2, ePos - 2));
  // With value = 0.d1d2... × 10^e, the digits after e zeros or before the point.
  const int e = std::atoi(text.c_str() + ePos + 1) + 1;
  std::string result = value < 0 ? "-" : "";
  // For 0.05, one zero follows the point and then 5, giving 0.05; for 0.5, e = 0 gives 0.5.
  if (e <= 0) return result + "0." + std::string(static_cast<size_t>(-e), '0') + digits;
  // For 100, the digits are 1 and e = 3, so two zeros are appended.
  if (static_cast<size_t>(e) >= digits.size()) {
    // Whole text past the 32-bit range would read as an integer that readers
    // clamp or refuse (ISO 32000-1, Annex C): the point keeps it a real.
    const char* point = std::fabs(value) > INT32_MAX ? ".0" : "";
    return result + digits + std::string(e - digits.size(), '0') + point;
  }
  // For 123.45, the first three digits, a point, then 45.
  return result + digits.substr(0, e) + "." + digits.substr(e);
}

bool IsHexText(std::string_view text) {
  for (char c : text)
    if (HexDigitValue(c) < 0) return false;
  return true;
}

bool HexToByte(std::string_view text, uint8_t& b) {
  b = 0;
  // Empty text counts as hex and gives 0 with false. Sums past one byte keep only the low byte, so
  // 1FF gives FF.
  if (!IsHexText(text)) return true;
  unsigned sum = 0;
  for (char c : text) sum = sum * 16 + static_cast<unsigned>(HexDigitValue(c));
  b = static_cast<uint8_t>(sum);
  return false;
}

std::vector<uint8_t> HexTextToBytes(std::string_view text) {
  std::vector<uint8_t> bytes;
  size_t i = 0;
  // Each step finds the next two hex digits and skips any other characters, so 4 1G42 gives 41 and
  // 42. i never passes the size, so the subtraction cannot wrap.
  while (text.size() - i >= 2) {
    size_t high = i;
    while (high < text.size() && HexDigitValue(text[high]) < 0) ++high;
    size_t low = high + 1;
    while (low < text.size() && HexDigitValue(text[low]) < 0) ++low;
    if (low >= text.size()) break;
    bytes.push_back(static_cast<uint8_t>(HexDigitValue(text[high]) * 16 + HexDigitValue(text[low])));
    i = low + 1;
  }
  return bytes;
}

std::string HexTextToString(std::string_view text) {
  if (StartsWithUTF16Marker(text)) return cp1252::Encode(HexTextToWideString(text));
  std::vector<uint8_t> bytes = HexTextToBytes(text);
  return std::string(bytes.begin(), bytes.end());
}

std::u16string HexTextToWideString(std::string_view text) {
  if (!StartsWithUTF16Marker(text)) return cp1252::Decode(HexTextToString(text));
  std::string_view body = Sub(text, 4, 999);
  std::u16string units;
  size_t i = 0;  // 0-based; the last character never starts a step
  while (i + 1 < body.size()) {
    // A dot in the body is kept as a dot, and the step then reads from the next character.
    if (body[i] == '.') {
      units += u'.';
      ++i;
    }
    // A FEFF repeated inside the text is skipped, not read as a unit.
    if (StartsWithUTF16Marker(Sub(body, i, 4))) i += 4;
    // Four digits make one code unit, high byte first, so 00410042 gives A and B. A group that is
    // cut short or not hex reads as 0 in that byte.
    const unsigned high = HexOrZero(Sub(body, i, 2));
    const unsigned low = HexOrZero(Sub(body, i + 2, 2));
    i += 4;
    units += static_cast<char16_t>(high * 256 + low);
  }
  // The result ends at the first NUL unit, so anything after it is dropped.
  return units.substr(0, units.find(u'\0'));
}

std::string HexTextToStringPadded(std::string_view text) {
  if (StartsWithUTF16Marker(text)) return cp1252::Encode(HexTextToWideString(text));
  std::string digits(text);
  // For example, ABC becomes ABC0, giving the bytes AB and C0.
  if (digits.size() % 2 != 0) digits += '0';
  std::string bytes;
  for (size_t i = 0; i < digits.size(); i += 2)
    bytes += static_cast<char>(SafeStrToInt("$" + digits.substr(i, 2)));
  return bytes;
}

std::string BufferToHex(const uint8_t* bytes, int32_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (int32_t i = 0; i < count; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}

std::string StringToHex(std::string_view text) {
  return BufferToHex(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
}

std::string BinaryToHex(std::string_view text) { return StringToHex(text); }

std::string StringToUTF16Hex(std::string_view text) {
  std::string hex = "FEFF";
  // Each byte is zero-extended to one UTF-16 unit, so the byte A gives 0041.
  for (char c : text) hex += "00" + StringToHex(std::string_view(&c, 1));
  return hex;
}

}  // namespace orv
