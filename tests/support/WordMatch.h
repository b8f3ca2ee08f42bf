#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvtest {

// The words of a UTF-8 text: runs of letters, digits and '_' (as the C
// library's Unicode locale classes them), lower-cased.
std::vector<std::string> Words(std::string_view utf8);

// Share of the reference's words that occur in got, counted with
// multiplicity (a word twice in the reference needs two in got).
double WordRecall(const std::vector<std::string>& reference, const std::vector<std::string>& got);

// How alike two word sequences are in order: 2 * M / (|a| + |b|), where M
// counts the words of the blocks a longest-common-block matching pairs up
// (the longest block first, then the same on either side of it); 1 when
// both are empty.
double OrderRatio(const std::vector<std::string>& a, const std::vector<std::string>& b);

}  // namespace orvtest
