/*
 * Text, hex, unit and output-path helpers for the conversion, with page-range parsing.
 * TovPageRange reads its text once into sorted, joined page spans that Admits searches by binary
 * search. A malformed number stops the parse and is kept, so Admits raises its error only for
 * pages the earlier items do not admit. The case-insensitive functions search upper-cased copies
 * that have the same length as the originals, so a position found in a copy is valid in the
 * original text.
 */
#include "ovConvUtils.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "IntConvert.h"
#include "StringList.h"
#include "Screen.h"

namespace orv {
namespace {

// Upper case under the rules of the ANSI code page (Windows-1252).
char16_t UpperChar(char16_t c) {
  // One code unit maps to one, so the length never changes. Example: 'é' (0xE9) becomes 0xC9; 0xF7
  // is excluded from the range.
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
  switch (c) {
    case 0xFF: return 0x178;
    case 0x153: return 0x152;
    case 0x161: return 0x160;
    case 0x17E: return 0x17D;
    default: return c;
  }
}

std::u16string UpperText(std::u16string_view text) {
  std::u16string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), UpperChar);
  return upper;
}

// Only digits and dashes pass; any other item, spaces included, is skipped by the constructor
// rather than raising.
bool IsRangeItem(const std::string& item) { return item.find_first_not_of("0123456789-") == std::string::npos; }

// The pages one item admits, first to last; raises EConvertError for a
// malformed number.
std::pair<int, int> ItemSpan(const std::string& item) {
  size_t dash = item.find('-');
  if (dash == std::string::npos) {
    int page = StrToInt(item);
    return {page, page};
  }
  int first = StrToInt(std::string_view(item).substr(0, dash));
  int last = StrToInt(std::string_view(item).substr(dash + 1));
  return {first, last};
}

void SortAndJoin(std::vector<std::pair<int, int>>& spans) {
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<int, int>> joined;
  for (const auto& span : spans) {
    // Overlapping or touching spans merge: (1,3),(3,4),(5,9) becomes (1,4),(5,9). Spans that are
    // merely adjacent, such as (1,4) and (5,9), stay separate.
    if (!joined.empty() && span.first <= joined.back().second)
      joined.back().second = std::max(joined.back().second, span.second);
    else
      joined.push_back(span);
  }
  spans = std::move(joined);
}

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

}  // namespace

// Points are the base: an inch is 72 points, a millimetre 2.83464 and a twip a twentieth. Pixels
// and any unknown code answer 1.
double UnitFactor(TovMeasurementUnit unit) {
  double k = PixelsPerPoint();
  switch (unit) {
    case TovMeasurementUnit::muInches: return 72 * k;
    case TovMeasurementUnit::muMillimeters: return 2.83464 * k;
    case TovMeasurementUnit::muPoints: return k;
    case TovMeasurementUnit::muTwips: return 0.05 * k;
    default: return 1;
  }
}

TovRect MakeRect(double left, double top, double right, double bottom) { return {left, top, right, bottom}; }

TovPoint MakePoint(double x, double y) { return {x, y}; }

TTextSize TextExtent(std::string_view text, const TFont& font) { return CurrentTextMeasurer().TextExtent(text, font); }

std::string LeftChars(std::string_view text, int n) {
  return std::string(text.substr(0, static_cast<size_t>(std::max(n, 0))));
}

std::string RightChars(std::string_view text, int n) {
  // The count is clamped to the text length, so asking for more characters than exist returns the
  // whole text.
  size_t count = std::min(static_cast<size_t>(std::max(n, 0)), text.size());
  return std::string(text.substr(text.size() - count));
}

int PosFrom(std::string_view sub, std::string_view text, int start) {
  if (sub.empty() || start < 1) return 0;
  // start is 1-based, hence start - 1. A start past the end finds nothing and gives 0. Example:
  // "b" in "abcb" from 3 is found at index 3, returned as 4.
  size_t found = text.find(sub, static_cast<size_t>(start - 1));
  return found == std::string_view::npos ? 0 : static_cast<int>(found + 1);
}

std::u16string ReplaceTextIgnoreCase(std::u16string_view text, std::u16string_view oldText,
                                     std::u16string_view newText) {
  // An empty search text would match without consuming anything.
  if (oldText.empty()) return std::u16string(text);
  std::u16string upper = UpperText(text);
  std::u16string upperOld = UpperText(oldText);
  std::u16string result;
  size_t from = 0;
  // The next search starts after the whole match, so matches never overlap, and the slices are cut
  // from the original text to keep its case.
  for (size_t found; (found = upper.find(upperOld, from)) != std::u16string::npos; from = found + oldText.size()) {
    result.append(text.substr(from, found - from));
    result.append(newText);
  }
  result.append(text.substr(from));
  return result;
}

bool ContainsTextIgnoreCase(std::u16string_view text, std::u16string_view sub) {
  return UpperText(text).find(UpperText(sub)) != std::u16string::npos;
}

std::string BytesToHex(std::span<const uint8_t> bytes) {
  std::string hex;
  AppendHex(hex, bytes);
  return hex;
}

void AppendHex(std::string& text, std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // A piece at a time: a page-sized picture's text is not zeroed first.
  std::array<char, 4096> piece;
  for (size_t at = 0; at < bytes.size();) {
    size_t filled = 0;
    // Each byte fills two cells, and the buffer size is even, so a pair never overruns it.
    for (; filled < piece.size() && at < bytes.size(); ++at) {
      piece[filled++] = kDigits[bytes[at] >> 4];
      piece[filled++] = kDigits[bytes[at] & 0x0F];
    }
    text.append(piece.data(), filled);
  }
}

std::string ReverseHexPairs(std::string_view text) {
  std::string reversed;
  // Pairs are taken from the end, so an odd-length text drops its first character: "A1B2C" gives
  // "2C1B".
  for (size_t end = text.size(); end >= 2; end -= 2) reversed.append(text.substr(end - 2, 2));
  return reversed;
}

TovPageRange::TovPageRange(std::string_view rangeText) : everyPage_(IsBlank(rangeText)) {
  if (everyPage_) return;
  for (const std::string& item : detail::SplitCommaText(rangeText)) {
    // Items that contain other characters are passed over, and items that follow them are still
    // read.
    if (!IsRangeItem(item)) continue;
    try {
      auto span = ItemSpan(item);
      // A reversed span such as "9-5" is dropped without an error.
      if (span.first <= span.second) spans_.push_back(span);
    } catch (const EConvertError&) {
      // Items after it are never reached.
      malformed_ = item;
      break;
    }
  }
  SortAndJoin(spans_);
}

bool TovPageRange::Admits(int pageNumber) const {
  if (everyPage_) return true;
  // upper_bound with INT_MAX finds the first span starting after the page; the span before it is
  // the only one that can hold the page. Example: spans (1,4),(5,9) and page 6 land on (5,9).
  auto after = std::upper_bound(spans_.begin(), spans_.end(), std::make_pair(pageNumber, INT_MAX));
  if (after != spans_.begin() && std::prev(after)->second >= pageNumber) return true;
  // Reached for this page: it raises as it did when the text was read.
  if (malformed_) ItemSpan(*malformed_);
  return false;
}

int TovPageRange::CountIn(int pageCount) const {
  int count = 0;
  // Every page from 1 to pageCount is tested, so a malformed item raises as soon as a page reaches
  // it; a pageCount of zero or less gives 0.
  for (int page = 1; page <= pageCount; ++page)
    if (Admits(page)) ++count;
  return count;
}

bool IsInPageRange(int pageNumber, std::string_view rangeText) { return TovPageRange(rangeText).Admits(pageNumber); }

int CountPagesInRange(std::string_view rangeText, int pageCount) { return TovPageRange(rangeText).CountIn(pageCount); }

TException CannotCreateFile(const std::string& fileName, int error) {
  return CannotCreateFile(fileName, std::strerror(error));
}

TException CannotCreateFile(const std::string& fileName, const std::string& reason) {
  return TException("Cannot create file \"" + fileName + "\". " + reason);
}

void RefuseFolderOutput(const std::string& fileName) {
  std::error_code ignored;
  // A failed status check counts as no folder, so the output is not refused.
  if (std::filesystem::is_directory(fileName, ignored)) throw CannotCreateFile(fileName, EISDIR);
}

void RefuseOutputOverInput(const std::string& inputFile, const std::string& outputFile) {
  namespace fs = std::filesystem;
  std::error_code inputError, outputError, ignored;
  // weakly_canonical resolves links and dot segments even for paths that do not exist yet;
  // equivalent then covers hard links. Its error is ignored, so a missing file counts as
  // different.
  fs::path input = fs::weakly_canonical(inputFile, inputError);
  fs::path output = fs::weakly_canonical(outputFile, outputError);
  bool samePath = !inputError && !outputError && input == output;
  if (samePath || fs::equivalent(inputFile, outputFile, ignored))
    throw CannotCreateFile(outputFile, "It is the input file");
}

}  // namespace orv
