/*
 * Generates DeviceN image fixtures with PostScript calculator tint transforms. Samples are raw
 * 8-bit bytes, wrapped with the transform as PDF objects 5 and 6 by StreamObject; separately, a
 * transform program can be padded to a length.
 */
#include "CalculatorPrograms.h"

#include "PdfFixture.h"

namespace orvtest {

namespace {

std::string NineInkQuarters(int side) {
  constexpr char kLow = 64, kHigh = 80, kHalf = static_cast<char>(128);
  std::string samples;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const bool left = x < side / 2, top = y < side / 2;
      // The third ink is high where left equals top, so the quarters read (64,64,80) top left,
      // (80,64,64) top right, (64,80,64) bottom left and (80,80,80) bottom right.
      samples += {left ? kLow : kHigh, top ? kLow : kHigh, left == top ? kHigh : kLow};
      samples.append(6, kHalf);
    }
  }
  return samples;
}

}  // namespace

std::string LongCalculatorProgram(size_t bytes, const std::string& body) {
  // Each "0 pop " pushes and drops a number. The loop stops once the whole program reaches bytes.
  // Example: bytes 20 and body "add" start at 7, and three steps give 25.
  std::string program = "{ ";
  while (program.size() + body.size() + 2 < bytes) program += "0 pop ";
  return program + body + " }";
}

std::string InkRamps(int side, int inks) {
  std::string samples;
  const int last = side - 1;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // x*255/last runs from 0 to 255 across; the third ink divides x+y by twice last, so it
      // reaches 255 only at the far corner.
      samples += {static_cast<char>(x * 255 / last), static_cast<char>(y * 255 / last),
                  static_cast<char>((x + y) * 255 / (2 * last))};
      if (inks == 4) samples += static_cast<char>((2 * x + last - y) * 255 / (3 * last));
    }
  }
  return samples;
}

std::string InkRampsPicture(int inks, std::string_view program) {
  std::string names, domain;
  for (int i = 0; i < inks; ++i) {
    names += " /Ink" + std::string(1, static_cast<char>('A' + i));
    domain += " 0 1";
  }
  return StreamObject(5, "/Type /XObject /Subtype /Image /Width 288 /Height 288 /BitsPerComponent 8 "
                         "/ColorSpace [/DeviceN [" + names + "] /DeviceRGB 6 0 R]",
                      InkRamps(288, inks)) +
         StreamObject(6, "/FunctionType 4 /Domain [" + domain + "] /Range [0 1 0 1 0 1]", program);
}

std::string NineInkQuartersPicture(std::string_view program) {
  return StreamObject(5, "/Type /XObject /Subtype /Image /Width 288 /Height 288 /BitsPerComponent 8 "
                         "/ColorSpace [/DeviceN [/A /B /C /D /E /F /G /H /I] /DeviceRGB 6 0 R]",
                      NineInkQuarters(288)) +
         StreamObject(6, "/FunctionType 4 /Domain [0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1]", program);
}

}  // namespace orvtest
