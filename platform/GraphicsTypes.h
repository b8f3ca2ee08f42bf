#pragma once

#include <cstdint>
#include <string>

// Value types for the drawing attributes the writers pass around: colour,
// font, pen and brush. Copying one is its Assign.
namespace orv {

// 0x00BBGGRR (red in the low byte); values with the top bit set name a
// system colour (index in the low byte).
using TColor = int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008u);
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005u);

// The colour as plain 0x00BBGGRR: system colours resolve to the classic
// Windows defaults (there is no desktop theme to ask).
int32_t ColorToRGB(TColor color);
// "clRed" for the named colours, else "$" and eight hexadecimal digits.
std::string ColorToString(TColor color);

// Font style bits: bold 1, italic 2, underline 4, strike-out 8.
using TFontStyles = uint8_t;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;

// Character sets of a font (the Windows charset byte).
inline constexpr uint8_t kAnsiCharset = 0;
inline constexpr uint8_t kDefaultCharset = 1;
inline constexpr uint8_t kSymbolCharset = 2;

struct TFont {
  std::string Name = "Arial";  // 8-bit (ANSI) family name
  int Size = 10;               // points
  TColor Color = clBlack;
  TFontStyles Style = 0;
  uint8_t Charset = kDefaultCharset;

  bool IsBold() const { return (Style & fsBold) != 0; }
  bool IsItalic() const { return (Style & fsItalic) != 0; }
  bool operator==(const TFont&) const = default;
};

enum class TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;  // pixels
  TPenStyle Style = TPenStyle::psSolid;
  bool operator==(const TPen&) const = default;
};

enum class TBrushStyle : uint8_t { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
  bool operator==(const TBrush&) const = default;
};

// Pixel layout of a bitmap.
enum class TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

}  // namespace orv
