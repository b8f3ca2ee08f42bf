#include "ovRTFElement.h"

#include "CodePage1252.h"
#include "Rounding.h"
#include "Screen.h"

namespace orv {

long long PixelsToTwips(double pixels) {
  return RoundHalfEven(static_cast<long double>(pixels) * 1440 / ScreenPixelsPerInch());
}

std::string Twips(double pixels) { return std::to_string(PixelsToTwips(pixels)); }

std::string EscapeRTFText(std::u16string_view text) {
  std::string escaped;
  for (char16_t unit : text) {
    if (unit == 0) break;
    if (unit > 255) {
      int value = unit <= 32767 ? unit : unit - 65536;
      escaped += "\\u" + std::to_string(value) + "?";
      continue;
    }
    char byte = cp1252::FromUnicode(unit);
    if (byte == '\\' || byte == '{' || byte == '}') escaped += '\\';
    escaped += byte;
  }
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
