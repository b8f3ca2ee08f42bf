/*
 * Extracts from flat OpenDocument XML the text of the office:body and the shape of each table in
 * it. Both public functions cut the body out with Body, then run Scan over it. Scan splits the
 * text on '<' and '>' and calls back with each tag's name and kind, and with the character data
 * between tags. The body text gathers decoded data, with a blank at each word-parting tag and no
 * picture data. The table shapes keep a stack of open tables, so a nested table is counted apart
 * from the one around it.
 */
#include "OpenDocumentText.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "CodePage1252.h"

namespace orvtest {

namespace {

enum class TTagKind { Open, Close, Empty };

struct TTag {
  std::string_view name;
  TTagKind kind;
};

std::string_view Body(std::string_view xml) {
  const size_t start = xml.find("<office:body>");
  const size_t end = xml.find("</office:body>");
  // Without both markers in order the body is empty, and both callers return empty results; the
  // result runs from the opening tag up to, not including, the closing one.
  if (start == std::string_view::npos || end == std::string_view::npos || end < start) return {};
  return xml.substr(start, end - start);
}

// Calls onTag for each element tag and onText for the character data
// between tags; declarations, comments and processing instructions are
// skipped.
void Scan(std::string_view xml, const std::function<void(const TTag&)>& onTag,
          const std::function<void(std::string_view)>& onText) {
  for (size_t at = 0; at < xml.size();) {
    const size_t open = xml.find('<', at);
    // The data before the next '<', or all the rest when there is none; adjacent tags give an
    // empty piece.
    onText(xml.substr(at, open == std::string_view::npos ? std::string_view::npos : open - at));
    if (open == std::string_view::npos) return;
    const size_t close = xml.find('>', open);
    // A '<' never closed ends the scan, and what follows it is dropped.
    if (close == std::string_view::npos) return;
    std::string_view tag = xml.substr(open + 1, close - open - 1);
    at = close + 1;
    // Skips "<?...?>", "<!-- ... -->" and declarations such as "<!DOCTYPE".
    if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
    TTagKind kind = TTagKind::Open;
    if (tag[0] == '/') {
      kind = TTagKind::Close;
      tag.remove_prefix(1);
    } else if (tag.back() == '/') {
      kind = TTagKind::Empty;
      tag.remove_suffix(1);
    }
    // The name ends at the first whitespace, so "<text:p text:style-name=\"P1\">" yields "text:p".
    onTag({tag.substr(0, tag.find_first_of(" \t\r\n")), kind});
  }
}

void AppendCodePoint(std::string& out, unsigned long code) {
  std::u16string unit;
  // Code points above U+FFFF become a surrogate pair: U+1F600 gives 0xF600 after the subtraction,
  // hence 0xD83D and 0xDE00; values past U+10FFFF leave unit empty.
  if (code >= 0x10000 && code <= 0x10FFFF) {
    code -= 0x10000;
    unit = {static_cast<char16_t>(0xD800 + (code >> 10)), static_cast<char16_t>(0xDC00 + (code & 0x3FF))};
  } else if (code < 0x10000) {
    unit = {static_cast<char16_t>(code)};
  }
  out += orv::cp1252::ToUtf8(unit);
}

// Character data with its entity and character references resolved.
void AppendDecoded(std::string& out, std::string_view text) {
  static const std::pair<std::string_view, char> kNamed[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (size_t at = 0; at < text.size();) {
    const size_t amp = text.find('&', at);
    // An '&' with no ';' after it is copied as it stands, with the rest of the text.
    const size_t semicolon = amp == std::string_view::npos ? amp : text.find(';', amp);
    if (semicolon == std::string_view::npos) {
      out.append(text.substr(at));
      return;
    }
    out.append(text.substr(at, amp - at));
    const std::string name(text.substr(amp + 1, semicolon - amp - 1));
    at = semicolon + 1;
    // "&#x41;" is parsed as hex 41, "&#65;" as decimal 65; strtoul stops at the first non-digit,
    // and no digits at all give 0.
    if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      AppendCodePoint(out, std::strtoul(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10));
      continue;
    }
    auto named = std::find_if(std::begin(kNamed), std::end(kNamed), [&](const auto& n) { return n.first == name; });
    // A named entity not in the table is dropped whole.
    if (named != std::end(kNamed)) out.push_back(named->second);
  }
}

// Opening, closing and empty tags all add a blank, so "<text:p>a</text:p><text:p>b</text:p>" gives
// " a  b ".
bool PartsWords(const TTag& tag) {
  if (tag.name == "text:p" || tag.name == "text:h") return true;
  return tag.name == "text:line-break" || tag.name == "text:tab" || tag.name == "text:s";
}

struct TTableCount {
  size_t shape;  // index of its entry in the shapes, which follow the tables' starts
  size_t rows = 0;
  size_t cells = 0;
  size_t mostCells = 0;
};

}  // namespace

std::string OpenDocumentBodyText(std::string_view xml) {
  std::string text;
  bool inPicture = false;  // a flat document holds its pictures as base64 text
  Scan(
      Body(xml),
      [&](const TTag& tag) {
        // An opening tag sets the flag; a closing or empty tag clears it.
        if (tag.name == "office:binary-data") inPicture = tag.kind == TTagKind::Open;
        if (PartsWords(tag)) text.push_back(' ');
      },
      [&](std::string_view data) {
        if (!inPicture) AppendDecoded(text, data);
      });
  return text;
}

std::vector<std::string> OpenDocumentTableShapes(std::string_view xml) {
  std::vector<std::string> shapes;
  std::vector<TTableCount> open;
  auto onTag = [&](const TTag& tag) {
    if (tag.name == "table:table" && tag.kind == TTagKind::Open) {
      // The slot is taken when the table opens and filled when it closes, so an outer table comes
      // before the tables nested in it.
      open.push_back({shapes.size()});
      shapes.emplace_back();
      return;
    }
    // Tags outside every table are ignored, as are all closing tags except table:table; a stray
    // table:table close with nothing open is ignored too.
    if (open.empty() || tag.kind == TTagKind::Close) {
      if (tag.name == "table:table" && !open.empty()) {
        // Rows of 2, 4 and 1 cells give "3x4"; a table still open when the body ends keeps an
        // empty string.
        shapes[open.back().shape] = std::to_string(open.back().rows) + "x" + std::to_string(open.back().mostCells);
        open.pop_back();
      }
      return;
    }
    TTableCount& table = open.back();
    // Only the innermost open table counts; an empty-element cell counts as well, while covered
    // cells, having another name, do not.
    if (tag.name == "table:table-row") {
      ++table.rows;
      table.cells = 0;
    } else if (tag.name == "table:table-cell") {
      table.mostCells = std::max(table.mostCells, ++table.cells);
    }
  };
  Scan(Body(xml), onTag, [](std::string_view) {});
  return shapes;
}

}  // namespace orvtest
