#include "RtfInspect.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

#include "CodePage1252.h"

namespace orvtest {
namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Positions of the control word (not a longer word that starts alike).
std::vector<size_t> WordPositions(std::string_view rtf, std::string_view word) {
  std::vector<size_t> found;
  for (size_t at = rtf.find(word); at != std::string_view::npos; at = rtf.find(word, at + 1))
    if (at + word.size() >= rtf.size() || !IsLetter(rtf[at + word.size()])) found.push_back(at);
  return found;
}

// Cell texts follow the row's last cell definition, each closed by \cell.
RtfTableRow CellsOf(std::string_view row) {
  RtfTableRow cells;
  size_t start = row.rfind("\\cellx");
  // Cell text begins after the number of the last \cellx: in "\cellx2000 A\cell" start lands on
  // the space after 2000. It is npos when nothing follows the number.
  start = start == std::string_view::npos ? 0 : row.find_first_not_of("-0123456789", start + 6);
  for (size_t end : WordPositions(row, "\\cell")) {
    // \cell words before that point are skipped. \cellx itself never matches, since "x" is a
    // letter.
    if (start == std::string_view::npos || end < start) continue;
    cells.push_back(RtfParagraphsText(row.substr(start, end - start)));
    // 5 is the length of "\cell".
    start = end + 5;
  }
  return cells;
}

}  // namespace

std::string RtfPlainText(std::string_view rtf) {
  std::string text;
  // UTF-16 units of \uN words, written out together so that a surrogate pair joins.
  std::u16string units;
  for (size_t i = 0; i < rtf.size(); ++i) {
    char c = rtf[i];
    // A backslash before a non-letter is not a control word and falls through to be kept as text.
    if (c == '\\' && i + 1 < rtf.size() && IsLetter(rtf[i + 1])) {
      const size_t word = i + 1;
      ++i;
      while (i + 1 < rtf.size() && (IsLetter(rtf[i + 1]) || rtf[i + 1] == '-' ||
                                    std::isdigit(static_cast<unsigned char>(rtf[i + 1]))))
        ++i;
      const std::string_view control = rtf.substr(word, i + 1 - word);
      // The one space that ends a control word belongs to it, not to the text.
      if (i + 1 < rtf.size() && rtf[i + 1] == ' ') ++i;
      if (control.size() > 1 && control[0] == 'u' && !IsLetter(control[1])) {
        units += static_cast<char16_t>(std::strtol(std::string(control.substr(1)).c_str(), nullptr, 10));
        // The one character a reader without Unicode shows instead.
        if (i + 1 < rtf.size() && rtf[i + 1] == '?') ++i;
        continue;
      }
    } else if (c != '{' && c != '}' && c != '\r' && c != '\n') {
      // Pending units are written out before each plain character. Other control words add
      // nothing.
      text += orv::cp1252::ToUtf8(std::exchange(units, {}));
      text += c;
    }
  }
  return text + orv::cp1252::ToUtf8(units);
}

std::string RtfParagraphsText(std::string_view rtf) {
  std::string text;
  size_t start = 0;
  for (size_t end : WordPositions(rtf, "\\par")) {
    text += RtfPlainText(rtf.substr(start, end - start));
    if (!text.empty() && text.back() != ' ') text += ' ';
    // 4 is the length of "\par".
    start = end + 4;
  }
  text += RtfPlainText(rtf.substr(start));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::optional<std::array<int, 3>> RtfTextColour(std::string_view rtf, std::string_view text) {
  const size_t at = rtf.find(text);
  // Uses the nearest \cf before the first occurrence of the text.
  const size_t word = at == std::string_view::npos ? at : rtf.rfind("\\cf", at);
  const size_t table = rtf.find("{\\colortbl;");
  if (word == std::string_view::npos || table == std::string_view::npos) return std::nullopt;
  // Entry 0 is the empty one before the first ";".
  const long index = std::strtol(std::string(rtf.substr(word + 3, 8)).c_str(), nullptr, 10);
  // 11 is the length of "{\colortbl;", so entry starts at entry 1. For \cf2 the loop skips one ";"
  // to reach entry 2.
  size_t entry = table + 11;
  for (long i = 1; i < index && entry != std::string_view::npos; ++i) entry = rtf.find(';', entry) + 1;
  const size_t end = entry == std::string_view::npos ? entry : rtf.find(';', entry);
  // The entry must close before the table's brace.
  if (end == std::string_view::npos || rtf.find('}', entry) < end) return std::nullopt;
  std::array<int, 3> colour{};
  const char* names[] = {"\\red", "\\green", "\\blue"};
  for (int i = 0; i < 3; ++i) {
    const size_t name = rtf.find(names[i], entry);
    if (name == std::string_view::npos || name > end) return std::nullopt;
    colour[i] = std::atoi(std::string(rtf.substr(name + std::char_traits<char>::length(names[i]), 4)).c_str());
  }
  return colour;
}

int SectionCount(std::string_view rtf) { return static_cast<int>(WordPositions(rtf, "\\sect").size()); }

int PictureCount(std::string_view rtf) {
  int count = 0;
  // Each "{\sn pib}" shape property counts as one picture.
  for (size_t at = rtf.find("{\\sn pib}"); at != std::string_view::npos; at = rtf.find("{\\sn pib}", at + 1)) ++count;
  return count;
}

std::vector<int> PicturesPerPage(std::string_view rtf) {
  std::vector<int> pages;
  for (size_t page = rtf.find("\\pgwsxn"); page != std::string_view::npos;) {
    const size_t next = rtf.find("\\pgwsxn", page + 1);
    pages.push_back(PictureCount(rtf.substr(page, next - page)));  // the last runs to the end
    page = next;
  }
  return pages;
}

int ListItemCount(std::string_view rtf) {
  int count = 0;
  for (size_t at = rtf.find("\\ls"); at != std::string_view::npos; at = rtf.find("\\ls", at + 1)) {
    // Only \ls followed by a digit, directly after \pard or \intbl, counts as an item.
    const bool numbered = at + 3 < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[at + 3]));
    const std::string_view before = rtf.substr(0, at);
    if (numbered && (before.ends_with("\\pard") || before.ends_with("\\intbl"))) ++count;
  }
  return count;
}

std::vector<RtfTableRow> RtfTableRows(std::string_view rtf) {
  std::vector<RtfTableRow> rows;
  const std::vector<size_t> ends = WordPositions(rtf, "\\row");
  size_t next = 0;
  for (size_t begin : WordPositions(rtf, "\\trowd")) {
    while (next < ends.size() && ends[next] < begin) ++next;
    if (next == ends.size()) break;
    rows.push_back(CellsOf(rtf.substr(begin, ends[next] - begin)));
  }
  return rows;
}

}  // namespace orvtest
