#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvtest {

// One-page PDFs that show a Shift-JIS line in HeiseiKakuGo-W5 (not
// embedded) over an embedded CMap of no lines of its own, which builds on
// 90ms-RKSJ-H in each way a CMap names the one it uses.
struct UsedCMapPage {
  std::string name;
  std::string pdf;
};
std::vector<UsedCMapPage> UsedCMapPages();

// The line, マーケット, as pdftotext reads it (UTF-8).
inline constexpr std::string_view kUsedCMapLine = "\xE3\x83\x9E\xE3\x83\xBC\xE3\x82\xB1\xE3\x83\x83\xE3\x83\x88";

}  // namespace orvtest
