// Times reading a long page range against a document of many pages: the
// range is read once, then asked once per page, as the page loop does.
#include <chrono>
#include <cstdio>
#include <string>

#include "ovConvUtils.h"

int main() {
  constexpr int kPages = 300'000;
  std::string range;
  for (int page = 1; range.size() < 120'000; page += 7)
    range += std::to_string(page) + "-" + std::to_string(page + 2) + ", ";
  range += "1";  // a trailing empty item would be a malformed number
  auto start = std::chrono::steady_clock::now();
  int inRange = orv::CountPagesInRange(range, kPages);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("range of %zu bytes over %d pages: %d pages in range, %.3f s\n", range.size(), kPages, inRange, seconds);
  return 0;
}
