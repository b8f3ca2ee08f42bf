#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "PdfSyntax.h"

namespace orv {

// PDF character classes (ISO 32000-1, 7.2.2).
inline constexpr int32_t kCharClassRegular = 0;
inline constexpr int32_t kCharClassWhiteSpace = 1;
inline constexpr int32_t kCharClassDelimiter = 2;
// Class of every byte: white space (0, 9, 10, 12, 13, 32), delimiter
// (% ( ) / < > [ ] { }) or regular.
extern const std::array<int32_t, 256> PDFCharClass;

// Kept for callers that format reals under a lock; FloatToText itself no
// longer needs it, as it never touches process-wide settings.
extern std::mutex FloatFormatLock;

// True for a code 0..255 of class white space.
bool IsWhiteSpaceChar(int32_t code);
// The token at 1-based position p of a line: leading 0, TAB, LF, CR and blanks
// skipped, up to the next 0, TAB, LF or CR; the text's last character is
// never taken in.
std::string GetLineToken(std::string_view text, int32_t p);
// The platform's integer conversion ("$" marks hex); 0 on any failure.
int32_t SafeStrToInt(std::string_view text);
std::string SafeIntToStr(int32_t value);
// A PDF number: plain decimal, at most 15 significant digits, always "." as
// the decimal separator: 0.5, 100, 0.00001, 150000000000000000000.0 (a
// point wherever the text would read as an integer past 32 bits); 0 for
// values that are not finite.
std::string FloatToText(long double value);

// Frees the object held by holder, after emptying holder.
template <typename T>
void FreeObjectAndNil(std::unique_ptr<T>& holder) {
  std::unique_ptr<T> object = std::move(holder);
  holder = nullptr;
  object.reset();
}

// True when every character is a hex digit (also for the empty text).
bool IsHexText(std::string_view text);
// The hex digits of text as one byte (modulo 256). Answers true on FAILURE
// (text not hex); b is 0 then.
bool HexToByte(std::string_view text, uint8_t& b);
// Pairs of hex digits, other characters skipped; a lone last digit is dropped.
std::vector<uint8_t> HexTextToBytes(std::string_view text);
// As HexTextToBytes; a text starting with "FEFF" is read as UTF-16BE and
// converted to the system code page.
std::string HexTextToString(std::string_view text);
// "FEFF" texts as UTF-16BE code units, others widened from the system code page.
std::u16string HexTextToWideString(std::string_view text);
// As HexTextToString, but a lone last digit counts as followed by 0.
std::string HexTextToStringPadded(std::string_view text);
std::string StringToHex(std::string_view text);
std::string BinaryToHex(std::string_view text);
std::string BufferToHex(const uint8_t* bytes, int32_t count);
// "FEFF" and four upper-case hex digits per byte.
std::string StringToUTF16Hex(std::string_view text);

}  // namespace orv
