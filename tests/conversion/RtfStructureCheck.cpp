/*
 * Checks RTF text in a single pass of a Scanner. Scan follows braces and control words, tracks the
 * group depth and the table destination each group lies in, and collects both the entries the
 * tables define and the references made elsewhere. CheckReferences then matches each reference
 * against those entries. Each public function makes a fresh Scanner, and only RtfStructureProblems
 * runs the check and drops repeated reports.
 */
#include "RtfStructureCheck.h"

#include <cctype>
#include <map>
#include <set>

namespace orvtest {
namespace {

// Destinations whose words define table entries rather than refer to them.
const std::set<std::string> kTables = {"fonttbl", "colortbl", "stylesheet", "listtable", "listoverridetable"};

struct Scanner {
  explicit Scanner(std::string_view text) : rtf(text) {}

  std::string_view rtf;
  size_t pos = 0;
  int depth = 0;
  std::vector<std::string> problems;
  std::vector<RtfWord> words;
  // Per open group: the table destination it belongs to ("" = body).
  std::vector<std::string> tableStack{""};
  std::set<long> fonts, styles, lists;
  int colorEntries = 0;
  std::multiset<long> listIds;
  std::vector<std::pair<std::string, long>> references;

  void Word(const std::string& word, bool hasParam, long param) {
    words.push_back({word, hasParam, param, depth});
    std::string& table = tableStack.back();
    // A table name holds only for its own group and the groups nested in it, because '{' copies
    // the parent's entry and '}' pops it.
    if (kTables.count(word) != 0 && table.empty()) table = word;
    if (!hasParam) return;
    if (table == "fonttbl" && word == "f") {
      fonts.insert(param);
    } else if (table == "stylesheet" && word == "s") {
      styles.insert(param);
    } else if (table == "listtable" && word == "ls") {
      lists.insert(param);
    } else if (table == "listoverridetable" && word == "ls") {
      lists.insert(param);
    } else if (table == "listtable" && word == "listid" && depth == 3) {
      listIds.insert(param);
    } else if (word == "f" || word == "cf" || word == "clcfpat" || word == "clcbpat" || word == "ls" ||
               (word == "s" && table.empty())) {
      // Words inside the font or colour table are not references. An f or cf inside the stylesheet
      // or list tables is still checked.
      if (table != "fonttbl" && table != "colortbl") references.emplace_back(word, param);
    }
  }

  void Scan() {
    while (pos < rtf.size()) {
      char c = rtf[pos++];
      if (c == '{') {
        ++depth;
        tableStack.push_back(tableStack.back());
      } else if (c == '}') {
        // A stray '}' is reported and scanning goes on; the bottom body entry of the stack is
        // never popped.
        if (--depth < 0) problems.push_back("'}' without '{' at offset " + std::to_string(pos - 1));
        if (tableStack.size() > 1) tableStack.pop_back();
      } else if (c == ';' && tableStack.back() == "colortbl") {
        ++colorEntries;
      } else if (c == '\\') {
        ControlWord();
      }
    }
    if (depth > 0) problems.push_back(std::to_string(depth) + " group(s) left open");
  }

  void ControlWord() {
    if (pos >= rtf.size()) return;
    if (!std::isalpha(static_cast<unsigned char>(rtf[pos]))) {
      // \'hh skips the quote and its two hex digits; any other control symbol skips one character.
      pos += rtf[pos] == '\'' ? 3 : 1;  // \'hh or a control symbol
      return;
    }
    std::string word;
    while (pos < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[pos]))) word += rtf[pos++];
    std::string digits;
    if (pos < rtf.size() && (rtf[pos] == '-' || std::isdigit(static_cast<unsigned char>(rtf[pos])))) digits += rtf[pos++];
    while (pos < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[pos]))) digits += rtf[pos++];
    if (pos < rtf.size() && rtf[pos] == ' ') ++pos;
    bool hasParam = !digits.empty() && digits != "-";
    Word(word, hasParam, hasParam ? std::stol(digits) : 0);
  }

  void CheckReferences() {
    for (const auto& [word, index] : references) {
      bool ok = word == "f"    ? fonts.count(index) != 0
                : word == "s"  ? styles.count(index) != 0
                : word == "ls" ? lists.count(index) != 0
                               : index >= 0 && index < colorEntries;
      if (!ok) problems.push_back("\\" + word + std::to_string(index) + " refers past its table");
    }
    for (long id : listIds)
      if (listIds.count(id) > 1) problems.push_back("\\listid" + std::to_string(id) + " used by several lists");
  }
};

}  // namespace

std::vector<std::string> RtfStructureProblems(std::string_view rtf) {
  Scanner scanner(rtf);
  scanner.Scan();
  scanner.CheckReferences();
  // One report per repeated fault is enough.
  std::vector<std::string> unique;
  std::set<std::string> seen;
  for (const std::string& problem : scanner.problems)
    if (seen.insert(problem).second) unique.push_back(problem);
  return unique;
}

std::vector<RtfWord> RtfControlWords(std::string_view rtf) {
  Scanner scanner(rtf);
  scanner.Scan();
  return scanner.words;
}

}  // namespace orvtest
