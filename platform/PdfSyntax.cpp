#include "PdfSyntax.h"

#include <algorithm>

namespace orv {

namespace {

bool EndsWord(char c) { return IsPDFWhiteSpace(c) || c == '(' || c == '/' || c == '<' || c == '[' || c == ']'; }

}  // namespace

std::string_view NextContentToken(std::string_view text, size_t& pos) {
  while (pos < text.size() && IsPDFWhiteSpace(text[pos])) ++pos;
  if (pos >= text.size()) return {};
  const size_t start = pos;
  const char first = text[pos++];
  if (first == '(') {
    for (int depth = 1; pos < text.size() && depth > 0;) {
      const char c = text[pos++];
      if (c == '\\') {
        ++pos;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      }
    }
    pos = std::min(pos, text.size());
  } else if (first == '<') {
    const size_t close = text.find('>', pos);
    pos = close == std::string_view::npos ? text.size() : close + 1;
  } else if (first != '\'' && first != '[' && first != ']') {
    while (pos < text.size() && !EndsWord(text[pos])) ++pos;
  }
  return text.substr(start, pos - start);
}

}  // namespace orv
