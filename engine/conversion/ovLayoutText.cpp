#include "ovLayoutText.h"

#include <algorithm>
#include <cmath>

#include "CodePage1252.h"
#include "Rounding.h"
#include "Screen.h"
#include "ovConvUtils.h"

namespace orv {
namespace {

template <class Char>
std::basic_string_view<Char> Trimmed(std::basic_string_view<Char> text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && static_cast<uint32_t>(text[first]) <= 0x20) ++first;
  while (last > first && static_cast<uint32_t>(text[last - 1]) <= 0x20) --last;
  return text.substr(first, last - first);
}

}  // namespace

int64_t RoundEven(double value) { return RoundHalfEven(value); }

std::string ToAnsi(std::u16string_view text) { return cp1252::Encode(text); }

std::string_view TrimText(std::string_view text) { return Trimmed(text); }
std::u16string_view TrimText(std::u16string_view text) { return Trimmed(text); }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsAsciiDigitOrLetter(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

bool IsAnsiLetterOrDigit(char c) {
  auto byte = static_cast<uint8_t>(c);
  if (byte >= 0xC0) return byte != 0xD7 && byte != 0xF7;  // all letters but the multiplication and division signs
  for (uint8_t letter : {0x83, 0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F})
    if (byte == letter) return true;
  return IsAsciiDigitOrLetter(c);
}

bool IsSetWithoutSpaces(char16_t c) {
  // CJK punctuation and kana, the ideographs and their extension A, the
  // compatibility ideographs, and the full- and half-width forms.
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

double TextWidthPt(std::string_view text, const TFont& font) { return TextExtent(text, font).Width / PixelsPerPoint(); }

double TextHeightPt(std::string_view text, const TFont& font) {
  return TextExtent(text, font).Height / PixelsPerPoint();
}

double SpaceWidthPt(const TFont& font) { return TextWidthPt(" ", font); }

// TeX and other typesetters set word gaps as text positioning without a
// space character: kerns stay below a tenth of an em, the tightest word
// gaps above a fifth.
double WordGapPt(const TFont& font) {
  constexpr double kWordGapEm = 0.15;
  return kWordGapEm * std::abs(font.Size);
}

std::string LineText(const TovFormatterTextLine& line) {
  std::string text;
  for (const TovFormatterText* run : line.Runs) text += ToAnsi(run->Text);
  return text;
}

std::string FirstWord(const TovFormatterTextLine& line) {
  if (line.Runs.empty()) return {};
  std::string text = ToAnsi(line.Runs.front()->Text);
  return text.substr(0, text.find(' '));
}

double LineTextHeight(const TovFormatterTextLine& line) {
  double height = 0;
  for (const TovFormatterText* run : line.Runs) height = std::max(height, TextHeightPt(ToAnsi(run->Text), run->Font));
  return height;
}

TovFormatterRect LineBox(const TovFormatterTextLine& line) {
  return {line.X, line.Y, line.Right(), line.Y + line.Height()};
}

}  // namespace orv
