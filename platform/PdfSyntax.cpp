#include "PdfSyntax.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "IntConvert.h"
#include "Limits.h"
#include "Rounding.h"

namespace orv {

namespace {

bool EndsWord(char c) {
  return IsPDFWhiteSpace(c) || c == '(' || c == '/' || c == '<' || c == '[' || c == ']' || c == '%';
}

// Past white space and comments, each of which runs to the end of its line.
void SkipBlanksAndComments(std::string_view text, size_t& pos) {
  while (pos < text.size()) {
    if (text[pos] == '%') {
      while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r') ++pos;
    } else if (IsPDFWhiteSpace(text[pos])) {
      ++pos;
    } else {
      return;
    }
  }
}

bool NeedsNameEscape(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < '!' || byte > '~' || c == '#' || IsPDFDelimiter(c);
}

int64_t Int64OrZero(std::string_view s) {
  int64_t value = 0;
  return TryStrToInt64(s, value) ? value : 0;
}

// The common spelling, an optional minus, digits and at most one point, read
// in place with the general reading's arithmetic (the same double); nullopt
// for anything else (spaces, signs elsewhere, integer parts beyond int64).
std::optional<double> PlainPDFNumber(std::string_view s) {
  constexpr size_t kMaxWholeDigits = 18, kMaxDecimals = 9;
  const bool negative = !s.empty() && s[0] == '-';
  size_t i = negative ? 1 : 0;
  uint64_t whole = 0;
  const size_t wholeStart = i;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) whole = whole * 10 + uint64_t(s[i] - '0');
  const size_t wholeDigits = i - wholeStart;
  if (wholeDigits > kMaxWholeDigits) return std::nullopt;
  if (i == s.size()) {
    if (wholeDigits == 0) return std::nullopt;
    return static_cast<double>(negative ? -static_cast<int64_t>(whole) : static_cast<int64_t>(whole));
  }
  if (s[i] != '.') return std::nullopt;
  uint64_t decimals = 0;
  const size_t decimalStart = ++i;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    if (i - decimalStart < kMaxDecimals) decimals = decimals * 10 + uint64_t(s[i] - '0');
  if (i != s.size()) return std::nullopt;
  double value = static_cast<double>(whole);
  const size_t count = std::min(i - decimalStart, kMaxDecimals);
  // Powers of ten up to 10^9 are exact doubles: the table gives what pow gives.
  static constexpr double kTens[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  static_assert(std::size(kTens) == kMaxDecimals + 1);
  if (count > 0) value += static_cast<double>(decimals) / kTens[count];
  return negative ? -value : value;
}

}  // namespace

std::string TrimControls(std::string_view s) {
  size_t first = 0;
  size_t last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') --last;
  return std::string(s.substr(first, last - first));
}

namespace {

constexpr std::string_view kObj = "obj";
constexpr std::string_view kStream = "stream";
constexpr std::string_view kEndStream = "endstream";
constexpr std::string_view kEndObj = "endobj";
constexpr std::string_view kEndOfFile = "%%EOF";
constexpr std::string_view kPdfHeader = "%PDF-";
constexpr std::string_view kFdfHeader = "%FDF-";
constexpr std::string_view kEmbeddedFile = "/EmbeddedFile";
constexpr std::string_view kStartXRef = "startxref";
constexpr size_t kMaxLengthDigits = 18;
constexpr size_t npos = std::string_view::npos;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsRegular(char c) { return !IsPDFWhiteSpace(c) && !IsPDFDelimiter(c); }

size_t SkipWhiteSpace(std::string_view text, size_t at) {
  while (at < text.size() && IsPDFWhiteSpace(text[at])) ++at;
  return at;
}

size_t SkipDigits(std::string_view text, size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

size_t Past(size_t at, std::string_view keyword) { return at == npos ? npos : at + keyword.size(); }

// Whether "N G obj" starts at at.
bool ObjectHeaderAt(std::string_view text, size_t at) {
  for (int field = 0; field < 2; ++field) {
    const size_t digits = SkipDigits(text, at);
    const size_t next = SkipWhiteSpace(text, digits);
    if (digits == at || next == digits) return false;
    at = next;
  }
  return text.substr(at, kObj.size()) == kObj && (at + kObj.size() >= text.size() || !IsRegular(text[at + kObj.size()]));
}

size_t FindEndstream(std::string_view text, size_t from) { return Past(text.find(kEndStream, from), kEndStream); }

// Past the first "endstream" at or after from that follows an "%%EOF" and
// white space: where an attached PDF's data end, its updates included.
size_t FindAttachedEnd(std::string_view text, size_t from) {
  for (size_t at = text.find(kEndOfFile, from); at != npos; at = text.find(kEndOfFile, at + 1)) {
    const size_t after = SkipWhiteSpace(text, at + kEndOfFile.size());
    if (text.substr(after, kEndStream.size()) == kEndStream) return after + kEndStream.size();
  }
  return npos;
}

// The last /Length of a dictionary's text: its value when it is a direct
// integer, else the number of the object it refers to (-1 for none).
struct TLengthKey {
  int64_t Value = -1;
  int64_t Reference = -1;
};

// Digits read as a number: -1 for none, or for more than kMaxLengthDigits.
int64_t DigitsValue(std::string_view text, size_t from, size_t to) {
  if (to == from || to - from > kMaxLengthDigits) return -1;
  int64_t value = 0;
  for (size_t i = from; i < to; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

TLengthKey LastLength(std::string_view dictionary) {
  constexpr std::string_view kKey = "/Length";
  for (size_t key = dictionary.rfind(kKey); key != npos; key = key == 0 ? npos : dictionary.rfind(kKey, key - 1)) {
    const size_t digits = SkipWhiteSpace(dictionary, key + kKey.size());
    if (digits == key + kKey.size() && digits < dictionary.size() && IsRegular(dictionary[digits])) continue;  // /Length1
    const size_t end = SkipDigits(dictionary, digits);
    const size_t generation = SkipWhiteSpace(dictionary, end);
    const size_t generationEnd = SkipDigits(dictionary, generation);
    const size_t reference = SkipWhiteSpace(dictionary, generationEnd);
    const int64_t value = DigitsValue(dictionary, digits, end);
    if (generation > end && generationEnd > generation && reference > generationEnd &&
        dictionary.substr(reference, 1) == "R")
      return {-1, value};
    return {value, -1};
  }
  return {};
}

// The number of the "N G obj" header whose keyword stands at keyword, -1
// when none does.
int64_t HeaderNumberBefore(std::string_view text, size_t keyword) {
  size_t at = keyword;
  auto back = [&](bool (*accept)(char)) {
    const size_t end = at;
    while (at > 0 && accept(text[at - 1])) --at;
    return end - at;
  };
  if (back(IsPDFWhiteSpace) == 0 || back(IsDigit) == 0 || back(IsPDFWhiteSpace) == 0) return -1;
  const size_t numberEnd = at;
  if (back(IsDigit) == 0 || (at > 0 && IsRegular(text[at - 1]) && !text.substr(0, at).ends_with(kEndObj))) return -1;
  return DigitsValue(text, at, numberEnd);
}

// Whether what stands at at is a whole keyword: no regular character on either side.
bool WholeWordAt(std::string_view text, size_t at, std::string_view word) {
  return text.substr(at, word.size()) == word && (at == 0 || !IsRegular(text[at - 1])) &&
         (at + word.size() >= text.size() || !IsRegular(text[at + word.size()]));
}

// Whether the keyword stands as a whole word in text with one of the
// characters next after it and white space ("trailer" before "<<", "xref"
// before a subsection's first number), not as a word of a string.
bool KeywordBefore(std::string_view text, std::string_view keyword, std::string_view next) {
  for (size_t at = text.find(keyword); at != npos; at = text.find(keyword, at + 1)) {
    const size_t following = SkipWhiteSpace(text, at + keyword.size());
    if (WholeWordAt(text, at, keyword) && following < text.size() && next.find(text[following]) != npos) return true;
  }
  return false;
}

// Whether the name ("/XRef") stands in text, not as the start of a longer one.
bool HoldsName(std::string_view text, std::string_view name) {
  for (size_t at = text.find(name); at != npos; at = text.find(name, at + 1))
    if (at + name.size() >= text.size() || !IsRegular(text[at + name.size()])) return true;
  return false;
}

// Whether the "stream" keyword at keyword closes a dictionary: the last
// character before it other than white space is ">".
bool FollowsDictionary(std::string_view text, size_t keyword) {
  size_t at = keyword;
  while (at > 0 && IsPDFWhiteSpace(text[at - 1])) --at;
  return at > 0 && text[at - 1] == '>';
}

}  // namespace

size_t FindObjectEnd(std::string_view text, size_t from) {
  for (size_t at = text.find(kEndObj, from); at != npos; at = text.find(kEndObj, at + 1))
    if (ObjectHeaderAt(text, SkipWhiteSpace(text, at + kEndObj.size()))) return at + kEndObj.size();
  return npos;
}

bool UpdateOutrunsTheStartXRef(std::string_view tail) {
  if (tail.size() <= static_cast<size_t>(limits::kStartXRefWindow)) return false;
  const std::string_view after = tail.substr(std::min(tail.size(), kStartXRef.size()));
  return KeywordBefore(after, "xref", "0123456789") || KeywordBefore(after, "trailer", "<") ||
         HoldsName(after, "/XRef");
}

size_t ObjectEndAfterData(std::string_view text, size_t at) {
  if (at > text.size()) return npos;
  const std::string_view probe = text.substr(at, limits::kObjectEndProbe);
  // The first "obj" after the data is the end's, and only a keyword stands
  // before it: a wrong /Length inside data that hold objects of their own
  // lands on none, or inside one of them, before its dictionary's end.
  const size_t end = FindObjectEnd(probe, 0);
  const bool first = end != npos && probe.find(kObj) + kObj.size() == end;
  if (!first) return npos;
  const std::string_view before = probe.substr(0, end - kEndObj.size());
  const bool keyword = std::all_of(before.begin(), before.end(), [](char c) {
    return IsPDFWhiteSpace(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
  return keyword && before.find(kEndStream) == npos ? at + end : npos;
}

size_t StreamDataStart(std::string_view text, size_t keyword) {
  size_t at = keyword + kStream.size();
  while (at < text.size() && IsPDFBlank(text[at])) ++at;
  if (at < text.size() && text[at] == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
  if (at < text.size() && text[at] == '\n') return at + 1;
  return npos;
}

bool EndstreamAfter(std::string_view text, size_t start, int64_t length) {
  if (start > text.size() || length < 0 || static_cast<uint64_t>(length) > text.size() - start) return false;
  return text.substr(SkipWhiteSpace(text, start + static_cast<size_t>(length)), kEndStream.size()) == kEndStream;
}

size_t TObjKeywords::TAhead::From(std::string_view text, size_t position) {
  const bool stillAhead = searched_ && searchedFrom_ <= position && (found_ == npos || found_ >= position);
  if (!stillAhead) {
    searched_ = true;
    searchedFrom_ = position;
    found_ = find_(text, position);
  }
  return found_;
}

TObjKeywords::TObjKeywords(std::string_view text)
    : text_(text),
      at_(text.find(kObj)),
      endstream_(FindEndstream),
      objectEnd_(FindObjectEnd),
      attachedEnd_(FindAttachedEnd),
      data_(NextStreamData(0)) {}

size_t TObjKeywords::Next() {
  while (at_ != npos && data_.Begin < at_) {
    if (data_.End == npos) {
      data_.Begin = data_.End;
      break;
    }
    if (data_.End > at_) at_ = text_.find(kObj, data_.End);
    data_ = NextStreamData(data_.End);
  }
  const size_t found = at_;
  if (at_ != npos) at_ = text_.find(kObj, at_ + kObj.size());
  return found;
}

TObjKeywords::TStreamData TObjKeywords::NextStreamData(size_t from) {
  for (size_t at = text_.find(kStream, from); at != npos; at = text_.find(kStream, at + 1)) {
    if (!FollowsDictionary(text_, at)) continue;
    const size_t data = StreamDataStart(text_, at);
    if (data != npos) return {at, DataEnd(from, at, data)};
  }
  return {npos, npos};
}

size_t TObjKeywords::DataEnd(size_t from, size_t keyword, size_t data) {
  const std::string_view before = text_.substr(from, keyword - from);
  const size_t header = before.rfind(kObj);
  const std::string_view dictionary = before.substr(header == npos ? 0 : header);
  const TLengthKey length = LastLength(dictionary);
  if (const size_t end = EndAfterLength(data, length.Value); end != npos) return end;
  if (length.Reference >= 0) {
    // A /Length another object holds: of its copies that land on the end,
    // the longest, as data that hold "endstream" end after it.
    size_t longest = npos;
    const auto [first, last] = IntegerObjects().equal_range(length.Reference);
    for (auto it = first; it != last; ++it) {
      const size_t end = EndAfterLength(data, it->second);
      if (end != npos && (longest == npos || end > longest)) longest = end;
    }
    if (longest != npos) return longest;
  }
  // An attached PDF or FDF holds streams and objects of its own: its data
  // run to its end marker.
  const std::string_view head = text_.substr(SkipWhiteSpace(text_, data), kPdfHeader.size());
  if (head == kPdfHeader || head == kFdfHeader) {
    if (const size_t attached = attachedEnd_.From(text_, data); attached != npos) return attached;
  }
  const size_t endstream = endstream_.From(text_, data);
  // An embedded file's bytes are no objects of this file, whatever they hold.
  if (endstream != npos && HoldsName(dictionary, kEmbeddedFile)) return endstream;
  return std::min(endstream, objectEnd_.From(text_, data));
}

size_t TObjKeywords::EndAfterLength(size_t data, int64_t length) const {
  if (length < 0 || static_cast<uint64_t>(length) > text_.size() - data) return npos;
  const auto end = data + static_cast<size_t>(length);
  if (EndstreamAfter(text_, data, length)) return SkipWhiteSpace(text_, end) + kEndStream.size();
  return ObjectEndAfterData(text_, end);
}

const std::unordered_multimap<int64_t, int64_t>& TObjKeywords::IntegerObjects() {
  if (integers_) return *integers_;
  integers_.emplace();
  for (size_t at = text_.find(kObj); at != npos; at = text_.find(kObj, at + 1)) {
    const size_t digits = SkipWhiteSpace(text_, at + kObj.size());
    if (digits == at + kObj.size()) continue;
    const size_t end = SkipDigits(text_, digits);
    const int64_t value = DigitsValue(text_, digits, end);
    if (value < 0 || text_.substr(SkipWhiteSpace(text_, end), kEndObj.size()) != kEndObj) continue;
    if (const int64_t number = HeaderNumberBefore(text_, at); number >= 0) integers_->emplace(number, value);
  }
  return *integers_;
}

std::string_view NextContentToken(std::string_view text, size_t& pos) {
  SkipBlanksAndComments(text, pos);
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

// Producers write a bare "#" in names now and then: it is kept rather than
// losing the name.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string DecodeNameEscapes(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const int high = text[i] == '#' && i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
    const int low = high < 0 ? -1 : HexDigitValue(text[i + 2]);
    if (low < 0) {
      result += text[i];
      continue;
    }
    result += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return result;
}

std::string EncodeNameEscapes(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (!NeedsNameEscape(c)) {
      result += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    result += {'#', kDigits[byte >> 4], kDigits[byte & 0xF]};
  }
  return result;
}

std::string FormatPDFNumber(double x, int digits) { return FormatPicture(x, 1, 0, digits, '.'); }

bool IsPDFNumberText(std::string_view s) {
  const std::string text = TrimControls(s);
  const size_t minus = text.find('-');
  if (minus != std::string::npos && minus != 0) return false;
  if (text.find_first_not_of("0123456789.-") != std::string::npos) return false;
  const size_t point = text.find('.');
  return point == std::string::npos || text.find('.', point + 1) == std::string::npos;
}

double PDFStrToFloat(std::string_view s) {
  if (const auto plain = PlainPDFNumber(s)) return *plain;
  if (!IsPDFNumberText(s)) return 0;
  const std::string text = TrimControls(s);
  const size_t point = text.find('.');
  if (point == std::string::npos) return static_cast<double>(Int64OrZero(text));
  const int64_t whole = Int64OrZero(text.substr(0, point));
  const std::string decimals = text.substr(point + 1, 9);
  double value = whole == INT64_MIN ? 9223372036854775808.0 : static_cast<double>(whole < 0 ? -whole : whole);
  if (!decimals.empty()) value += static_cast<double>(Int64OrZero(decimals)) / std::pow(10.0, decimals.size());
  return text.find('-') != std::string::npos ? -value : value;
}

}  // namespace orv
