/*
 * Gives TStringList its two string orders and its index error, and turns text into lines or comma
 * items; QuoteCommaItem and SplitCommaText read each other's output back.
 */
#include "StringList.h"

#include <cctype>
#include <string>

namespace orv {

int CompareStr(std::string_view a, std::string_view b) { return a.compare(b); }

// Differing bytes answer the difference of their lowercase forms; otherwise the shorter string
// comes first, so "ab" < "ABC".
int CompareText(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

void RaiseListIndexError(int32_t index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  // Without this the loop would not run and the empty text would have no lines.
  if (text.empty()) return {text};
  std::vector<std::string_view> lines;
  for (size_t p = 0; p < text.size();) {
    const size_t start = p;
    while (p < text.size() && text[p] != '\r' && text[p] != '\n') ++p;
    lines.push_back(text.substr(start, p - start));
    // "a\r\nb" gives "a" and "b"; "a\n\rb" gives "a", "" and "b".
    if (p < text.size() && text[p] == '\r') ++p;
    if (p < text.size() && text[p] == '\n') ++p;
  }
  return lines;
}

namespace detail {

std::string QuoteCommaItem(const std::string& text) {
  // An empty string stays unquoted, so it is written as nothing between two commas.
  bool needsQuotes = text.empty() ? false : text.find_first_of(" ,\"") != std::string::npos;
  if (!needsQuotes) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::vector<std::string> SplitCommaText(std::string_view text) {
  std::vector<std::string> items;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  };
  skipBlanks();
  while (i < text.size()) {
    std::string item;
    if (text[i] == '"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          // A doubled quote inside a quoted item stands for one quote.
          if (i + 1 < text.size() && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < text.size() && text[i] != ',' && static_cast<unsigned char>(text[i]) > ' ') item += text[i++];
    }
    items.push_back(item);
    skipBlanks();
    if (i < text.size() && text[i] == ',') {
      ++i;
      skipBlanks();
      // A final comma makes a last empty item: "a," gives "a" and "".
      if (i == text.size()) items.emplace_back();
    }
  }
  return items;
}

}  // namespace detail
}  // namespace orv
