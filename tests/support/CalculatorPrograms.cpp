#include "CalculatorPrograms.h"

namespace orvtest {

std::string LongCalculatorProgram(size_t bytes, const std::string& body) {
  std::string program = "{ ";
  while (program.size() + body.size() + 2 < bytes) program += "0 pop ";
  return program + body + " }";
}

std::string ThreeInkRamps(int side) {
  std::string samples;
  const int last = side - 1;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      samples += {static_cast<char>(x * 255 / last), static_cast<char>(y * 255 / last),
                  static_cast<char>((x + y) * 255 / (2 * last))};
  return samples;
}

std::string FourInkRamps(int side) {
  std::string samples;
  const int last = side - 1;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      samples += {static_cast<char>(x * 255 / last), static_cast<char>(y * 255 / last),
                  static_cast<char>((x + y) * 255 / (2 * last)),
                  static_cast<char>((2 * x + last - y) * 255 / (3 * last))};
  return samples;
}

std::string NineInkQuarters(int side) {
  constexpr char kLow = 64, kHigh = 80, kHalf = static_cast<char>(128);
  std::string samples;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const bool left = x < side / 2, top = y < side / 2;
      samples += {left ? kLow : kHigh, top ? kLow : kHigh, left == top ? kHigh : kLow};
      samples.append(6, kHalf);
    }
  }
  return samples;
}

}  // namespace orvtest
