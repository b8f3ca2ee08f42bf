#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvtest {

// Structural faults of an RTF document: unbalanced braces, and font,
// colour, style or list references beyond the tables the header defines,
// and list ids used by more than one list. Empty when the document is sound.
std::vector<std::string> RtfStructureProblems(std::string_view rtf);

// Every RTF test runs this on what it wrote.
#define EXPECT_RTF_SOUND(rtf) EXPECT_EQ(::orvtest::RtfStructureProblems(rtf), std::vector<std::string>{})

// The control words of a document in order, e.g. {"cellx", 1440}.
struct RtfWord {
  std::string word;
  bool hasParameter = false;
  long parameter = 0;
  int depth = 0;  // group nesting at the word
};
std::vector<RtfWord> RtfControlWords(std::string_view rtf);

}  // namespace orvtest
