#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GraphicsTypes.h"

namespace orv {

inline constexpr std::string_view kCRLF = "\r\n";

// A node of the RTF document tree; WriteTo builds its text anew each call.
class TovRTFElement {
 public:
  virtual ~TovRTFElement() = default;
  // base 0, header 1, document area 2, section 3, paragraph 4, picture 5,
  // shapes 8, column break 9.
  virtual uint8_t GetElementType() const { return 0; }
  virtual std::string WriteTo() { return {}; }
  // WriteTo's text appended to text; elements that hold pictures write them
  // there in place, so that a page's picture is not copied from part to part.
  virtual void AppendTo(std::string& text) { text += WriteTo(); }
};

using TovRTFElements = std::vector<std::unique_ptr<TovRTFElement>>;

// A length in screen pixels as twips: the nearest integer of
// pixels × 1440 / p, halves to the even neighbour.
long long PixelsToTwips(double pixels);
std::string Twips(double pixels);

// UTF-16 text as RTF: up to the first zero unit; units up to 255 as one
// byte of the ANSI code page with \, { and } escaped and bytes above 127
// as \'hh; others as \uN? with N the signed 16-bit value. The result holds
// no byte above 127.
std::string EscapeRTFText(std::u16string_view text);

// 8-bit text of the ANSI code page (font and style names) escaped the same way.
std::string EscapeRTFBytes(std::string_view text);

// The character-format words of a font style, in the order bold, italic,
// strike-out, underline: "\b0" or " \b", "\i0" or " \i", "" or " \strike",
// "" or " \ul".
std::string FontStyleWords(TFontStyles style);

}  // namespace orv
