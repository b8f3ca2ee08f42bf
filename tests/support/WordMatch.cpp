/*
 * Turns text into lower-cased words and scores two word lists against each other. WordRecall
 * counts a multiset overlap, and OrderRatio counts the words a block matching of the two sequences
 * pairs up. Words decodes UTF-8 to UTF-16, joins surrogate pairs into code points, then classifies
 * and lower-cases each code point in one fixed C.UTF-8 locale before re-encoding each word.
 * OrderRatio numbers the words of both lists from one table and hands them to TBlockMatcher. The
 * matcher finds the longest common run, then repeats the search on either side of it.
 */
#include "WordMatch.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "CodePage1252.h"

namespace orvtest {

namespace {

// Classes and case of all of Unicode, whatever locale the test set.
locale_t UnicodeLocale() {
  // Created once, on first use, and used for every character whatever locale the process has set.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

bool IsWordChar(char32_t c) { return c == U'_' || iswalnum_l(static_cast<wint_t>(c), UnicodeLocale()); }

void Append(std::u16string& word, char32_t c) {
  // Code points below 0x10000 fit in one UTF-16 unit.
  if (c < 0x10000) {
    word.push_back(static_cast<char16_t>(c));
    return;
  }
  // For example, U+1F600 minus 0x10000 is 0xF600; the high unit is 0xD800 + 0x3D = 0xD83D and the
  // low unit is 0xDC00 + 0x200 = 0xDE00.
  c -= 0x10000;
  word.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
  word.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

// Each word as a small number, so that matching compares integers.
std::pair<std::vector<size_t>, std::vector<size_t>> Numbered(const std::vector<std::string>& a,
                                                             const std::vector<std::string>& b, size_t& distinct) {
  std::unordered_map<std::string, size_t> numbers;
  auto number = [&](const std::vector<std::string>& words) {
    std::vector<size_t> out;
    out.reserve(words.size());
    // try_emplace keeps an existing number; a new word gets the current table size. Numbers
    // therefore run from 0 to distinct-1 in first-seen order over a, then b.
    for (const std::string& word : words) out.push_back(numbers.try_emplace(word, numbers.size()).first->second);
    return out;
  };
  auto first = number(a);
  auto second = number(b);
  distinct = numbers.size();
  return {std::move(first), std::move(second)};
}

struct TRange {
  size_t aLo, aHi, bLo, bHi;
};

struct TBlock {
  size_t a = 0, b = 0, size = 0;
};

class TBlockMatcher {
 public:
  TBlockMatcher(std::vector<size_t> a, std::vector<size_t> b, size_t distinct)
      : a_(std::move(a)), b_(std::move(b)), places_(distinct) {
    // Positions are pushed in increasing j, so each list is ascending, which lets Longest stop at
    // the range's bHi.
    for (size_t j = 0; j < b_.size(); ++j) places_[b_[j]].push_back(j);
  }

  // Words in all blocks: the longest block of the whole range, then the
  // longest blocks left and right of it, and so on.
  size_t MatchedWords() const {
    size_t matched = 0;
    // An explicit stack stands in for recursion. The total does not depend on which sub-range is
    // taken first, because the sub-ranges never overlap.
    std::vector<TRange> pending{{0, a_.size(), 0, b_.size()}};
    while (!pending.empty()) {
      const TRange range = pending.back();
      pending.pop_back();
      const TBlock block = Longest(range);
      if (block.size == 0) continue;
      matched += block.size;
      pending.push_back({range.aLo, block.a, range.bLo, block.b});
      // Both sub-ranges exclude the block itself, so no word is matched twice.
      pending.push_back({block.a + block.size, range.aHi, block.b + block.size, range.bHi});
    }
    return matched;
  }

 private:
  // The longest common run; among equals the one starting first in a, then
  // first in b.
  TBlock Longest(const TRange& range) const {
    // An empty range, or one with no common word, returns size 0, which ends that branch in
    // MatchedWords.
    TBlock best{range.aLo, range.bLo, 0};
    // runEndingAt holds the run length ending at each b position for row i-1, and next builds row
    // i. Only matching positions are stored, so memory follows the number of matches.
    std::unordered_map<size_t, size_t> runEndingAt, next;  // b position -> run length
    for (size_t i = range.aLo; i < range.aHi; ++i) {
      next.clear();
      for (size_t j : places_[a_[i]]) {
        if (j < range.bLo) continue;
        if (j >= range.bHi) break;
        // A run at j extends the run that ended at j-1 in the previous row. Positions before bLo
        // are never stored, so no run crosses into the range from outside.
        auto before = j > 0 ? runEndingAt.find(j - 1) : runEndingAt.end();
        const size_t run = (before == runEndingAt.end() ? 0 : before->second) + 1;
        next[j] = run;
        // The strict > keeps the earliest of equal runs. For a = x y z and b = y z x, the search
        // first finds (0,2,1), and then z at j=1 extends y's run to give (1,0,2). Both sides of
        // that block are then empty, so M=2 and OrderRatio = 4/6.
        if (run > best.size) best = {i + 1 - run, j + 1 - run, run};
      }
      runEndingAt.swap(next);
    }
    return best;
  }

  std::vector<size_t> a_, b_;
  std::vector<std::vector<size_t>> places_;  // word -> its positions in b, ascending
};

}  // namespace

std::vector<std::string> Words(std::string_view utf8) {
  const std::u16string text = orv::cp1252::FromUtf8(utf8);
  std::vector<std::string> words;
  std::u16string word;
  // The pass at i == size feeds one space, so a word at the end of the text is still flushed.
  for (size_t i = 0; i <= text.size(); ++i) {
    char32_t c = i < text.size() ? text[i] : U' ';
    // Only a well-formed high/low pair is joined; a lone surrogate passes through as its own unit
    // value.
    const bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
    if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (IsWordChar(c)) {
      Append(word, static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), UnicodeLocale())));
    } else if (!word.empty()) {
      words.push_back(orv::cp1252::ToUtf8(word));
      word.clear();
    }
  }
  return words;
}

double WordRecall(const std::vector<std::string>& reference, const std::vector<std::string>& got) {
  std::unordered_map<std::string, size_t> available;
  for (const std::string& word : got) ++available[word];
  size_t found = 0;
  for (const std::string& word : reference) {
    auto it = available.find(word);
    if (it != available.end() && it->second > 0) {
      --it->second;
      ++found;
    }
  }
  // max(1, ...) keeps the denominator nonzero, so an empty reference scores 0.0.
  return static_cast<double>(found) / static_cast<double>(std::max<size_t>(1, reference.size()));
}

double OrderRatio(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // When only one side is empty, M is 0 and the ratio comes out 0.
  if (a.empty() && b.empty()) return 1.0;
  size_t distinct = 0;
  auto [first, second] = Numbered(a, b, distinct);
  const size_t matched = TBlockMatcher(std::move(first), std::move(second), distinct).MatchedWords();
  return 2.0 * static_cast<double>(matched) / static_cast<double>(a.size() + b.size());
}

}  // namespace orvtest
