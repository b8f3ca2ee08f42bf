/*
 * Shared helpers for the RTF elements: converting pixel lengths to twips, escaping text into 7-bit
 * RTF, and writing font-style control words.
 */
#include "ovRTFElement.h"

#include "CodePage1252.h"
#include "Rounding.h"
#include "Screen.h"

namespace orv {

long long PixelsToTwips(double pixels) {
  // The product uses long double before rounding. At 96 pixels per inch, 10.5 pixels gives 157.5,
  // which rounds to the even 158.
  return RoundHalfEven(static_cast<long double>(pixels) * 1440 / ScreenPixelsPerInch());
}

std::string Twips(double pixels) { return std::to_string(PixelsToTwips(pixels)); }

namespace {

void AppendEscapedByte(char byte, std::string& escaped) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  // Converts to unsigned first; a plain char above 127 may be negative and would fail the
  // comparison.
  const auto value = static_cast<unsigned char>(byte);
  if (value > 127) {
    // RTF is 7-bit: a raw high byte makes readers take the file for plain
    // text, so it travels as \'hh of the same code page.
    escaped += "\\'";
    // Lowercase hex, high nibble first: byte 0xE9 becomes \'e9.
    escaped += kHexDigits[value >> 4];
    escaped += kHexDigits[value & 0xF];
    return;
  }
  if (byte == '\\' || byte == '{' || byte == '}') escaped += '\\';
  escaped += byte;
}

}  // namespace

std::string EscapeRTFText(std::u16string_view text) {
  std::string escaped;
  for (char16_t unit : text) {
    // A zero unit ends the text, as with a C string; anything after it is dropped.
    if (unit == 0) break;
    if (unit > 255) {
      int value = unit <= 32767 ? unit : unit - 65536;
      escaped += "\\u" + std::to_string(value) + "?";
      continue;
    }
    AppendEscapedByte(cp1252::FromUnicode(unit), escaped);
  }
  return escaped;
}

std::string EscapeRTFBytes(std::string_view text) {
  std::string escaped;
  for (char byte : text) AppendEscapedByte(byte, escaped);
  return escaped;
}

std::string FontStyleWords(TFontStyles style) {
  std::string words = (style & fsBold) ? " \\b" : "\\b0";
  words += (style & fsItalic) ? " \\i" : "\\i0";
  if (style & fsStrikeOut) words += " \\strike";
  if (style & fsUnderline) words += " \\ul";
  return words;
}

}  // namespace orv
