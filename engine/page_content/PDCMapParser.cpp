/*
 * Reads a CMap program into lookup tables. A small PostScript tokenizer pulls tokens from a
 * buffered stream. The parser's constructor scans those tokens up to endcmap and takes the
 * /Registry, /Ordering, /Supplement and /WMode values. It hands each cidchar/bfchar section to
 * ReadCodes and each cidrange/bfrange section to ReadRanges, which turn tokens into numbers
 * through Number or Destination and drop entries that do not parse. CID and bf sections fill the
 * same tables, and Lookup checks single codes before ranges.
 */
#include "PDCMapParser.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "Streams.h"

namespace orv {

namespace {

bool IsWhite(int32_t c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

bool IsDelimiter(int32_t c) {
  return c == '%' || c == '(' || c == ')' || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}';
}

bool IsRegular(int32_t c) { return c >= 0 && !IsWhite(c) && !IsDelimiter(c); }

// Any '<' marks hex, so "<0041>" goes to HexNumber and "65" to DecimalNumber.
bool IsHexToken(const std::string& token) { return token.find('<') != std::string::npos; }

// Hex digits of a "<...>" token; at most maxDigits of them count (a longer
// destination is several UTF-16 units and keeps its first).
std::optional<int32_t> HexNumber(const std::string& token, size_t maxDigits) {
  std::string digits;
  for (char c : token) {
    if (c != '<' && c != '>') digits += c;
  }
  if (digits.empty()) return std::nullopt;
  // Extra digits are cut from the right: with maxDigits 4, <00410042> keeps 0041 and gives 0x41.
  digits.resize(std::min(digits.size(), maxDigits));
  int64_t value = 0;
  for (char c : digits) {
    // Letters are folded to lower case by OR-ing 0x20, so 'A' and 'a' both give 10; any non-hex
    // character rejects the whole token.
    int digit = std::isxdigit(static_cast<unsigned char>(c)) ? (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10) : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
  }
  return static_cast<int32_t>(value);
}

// A destination of several UTF-16 units that spells a Latin ligature (TeX
// fonts map their "fi" glyph to <00660069>) becomes the ligature's own code
// point, so that keeping one unit loses no letter.
std::optional<int32_t> LigatureDestination(const std::string& token) {
  static constexpr std::pair<std::string_view, int32_t> kLigatures[] = {
      {"<00660066>", 0xFB00}, {"<00660069>", 0xFB01}, {"<0066006c>", 0xFB02},
      {"<006600660069>", 0xFB03}, {"<00660066006c>", 0xFB04}, {"<00730074>", 0xFB06}};
  std::string lower = token;
  // Tokens are compared lower-cased, so <0066006C> matches the same entry as <0066006c>.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& [spelling, ligature] : kLigatures)
    if (lower == spelling) return ligature;
  return std::nullopt;
}

std::optional<int32_t> DecimalNumber(const std::string& token) {
  // Ten characters bound the digits so the int64 accumulator cannot overflow; an eleven-character
  // value such as -2147483648 is rejected here.
  if (token.empty() || token.size() > 10) return std::nullopt;
  int64_t value = 0;
  size_t i = token[0] == '-' || token[0] == '+' ? 1 : 0;
  // A lone sign has no digits and is rejected.
  if (i == token.size()) return std::nullopt;
  for (; i < token.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(token[i]))) return std::nullopt;
    value = value * 10 + (token[i] - '0');
  }
  // Example: 4294967295 passes the ten-character check but is rejected here as above INT32_MAX.
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(token[0] == '-' ? -value : value);
}

// Codes and CIDs are 32-bit; eight hex digits are the most a number can hold.
std::optional<int32_t> Number(const std::string& token, size_t maxHexDigits = 8) {
  return IsHexToken(token) ? HexNumber(token, maxHexDigits) : DecimalNumber(token);
}

// A destination's value: its first UTF-16 unit, or the ligature it spells.
std::optional<int32_t> Destination(const std::string& token) {
  // The ligature table is tried first because Number with four digits would keep only the leading
  // 0066 of <00660069>.
  if (auto ligature = LigatureDestination(token)) return ligature;
  return Number(token, 4);
}

void RemoveParentheses(std::string& text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '(' || c == ')'; }), text.end());
}

}  // namespace

TovPSTokenizer::TovPSTokenizer(TStream& stream) : stream_(stream) {}

void TovPSTokenizer::Fill() {
  // A read of zero or less leaves the buffer empty, which PeekChar then reports as -1, end of
  // input.
  int32_t read = stream_.Read(buffer_.data(), static_cast<int32_t>(buffer_.size()));
  count_ = read > 0 ? static_cast<size_t>(read) : 0;
  index_ = 0;
}

int32_t TovPSTokenizer::PeekChar() {
  if (index_ >= count_) Fill();
  return index_ < count_ ? buffer_[index_] : -1;
}

int32_t TovPSTokenizer::GetChar() {
  int32_t c = PeekChar();
  if (c >= 0) ++index_;
  return c;
}

void TovPSTokenizer::Append(std::string& token, int32_t c) const {
  // Characters past kMaxToken are still consumed by the readers but dropped from the token, so an
  // overlong token is truncated, not split.
  if (token.size() < kMaxToken) token += static_cast<char>(c);
}

bool TovPSTokenizer::SkipToToken(int32_t& first) {
  for (int32_t c = GetChar(); c >= 0; c = GetChar()) {
    // A comment runs to the next CR or LF, and the next pass of the loop skips that line break as
    // white space.
    if (c == '%') {
      while (PeekChar() >= 0 && PeekChar() != 13 && PeekChar() != 10) GetChar();
    } else if (!IsWhite(c)) {
      first = c;
      return true;
    }
  }
  return false;
}

void TovPSTokenizer::ReadString(std::string& token) {
  bool escaped = false;
  for (int32_t c = GetChar(); c >= 0; c = GetChar()) {
    Append(token, c);
    // escaped holds only after an unpaired backslash, so \) continues the string while \\) ends
    // it; the parentheses stay in the token and nesting is not counted.
    if (c == ')' && !escaped) return;
    escaped = c == '\\' && !escaped;
  }
}

void TovPSTokenizer::ReadHex(std::string& token) {
  for (int32_t c = GetChar(); c >= 0; c = GetChar()) {
    // White space inside hex is dropped, so "<00 41>" becomes "<0041>"; reading stops once the
    // closing '>' is appended.
    if (!IsWhite(c)) Append(token, c);
    if (c == '>') return;
  }
}

void TovPSTokenizer::ReadRegular(std::string& token) {
  while (IsRegular(PeekChar())) Append(token, GetChar());
}

bool TovPSTokenizer::NextToken(std::string& token) {
  token.clear();
  int32_t first = 0;
  if (!SkipToToken(first)) return false;
  // Brackets are single-character tokens; any other first character is followed by the regular
  // characters after it, so /Registry and begincidrange each come out whole.
  Append(token, first);
  if (first == '(') {
    ReadString(token);
  } else if (first == '<') {
    ReadHex(token);
  } else if (first != '[' && first != ']') {
    ReadRegular(token);
  }
  return true;
}

TovPDCMapParser::TovPDCMapParser(TStream& stream) {
  TovPSTokenizer tokenizer(stream);
  std::string token;
  // Stops at endcmap or at end of input, whichever comes first; tokens outside the known keys and
  // sections are skipped.
  while (tokenizer.NextToken(token) && token != "endcmap") {
    if (token == "/Registry" || token == "/Ordering" || token == "/Supplement") {
      std::string value;
      // The value is the next token as written, such as "(Adobe)"; the parentheses are stripped
      // after the loop.
      tokenizer.NextToken(value);
      (token == "/Registry" ? registry_ : token == "/Ordering" ? ordering_ : supplement_) = value;
    } else if (token == "/WMode") {
      std::string value;
      tokenizer.NextToken(value);
      // A non-decimal value leaves the previous WMode.
      wMode_ = DecimalNumber(value).value_or(wMode_);
    } else if (token == "begincidrange" || token == "beginbfrange") {
      ReadRanges(tokenizer);
    } else if (token == "begincidchar" || token == "beginbfchar") {
      ReadCodes(tokenizer);
    }
  }
  RemoveParentheses(registry_);
  RemoveParentheses(ordering_);
}

void TovPDCMapParser::AddCode(int32_t code, int32_t value) {
  // A repeated code points its index at the newer entry, so the later mapping wins while the older
  // one stays in codes_.
  codeIndex_[code] = static_cast<int32_t>(codes_.size());
  codes_.push_back({value, code});
}

void TovPDCMapParser::ReadCodes(TovPSTokenizer& tokenizer) {
  std::string source, destination;
  while (tokenizer.NextToken(source) && source != "endcidchar" && source != "endbfchar") {
    if (!tokenizer.NextToken(destination)) return;
    // Source codes keep at most four hex digits; destinations also accept the ligature spellings.
    auto code = Number(source, 4);
    auto value = Destination(destination);
    if (code && value) AddCode(*code, *value);
  }
}

void TovPDCMapParser::ReadRanges(TovPSTokenizer& tokenizer) {
  std::string lowToken, highToken, valueToken;
  while (tokenizer.NextToken(lowToken) && lowToken != "endcidrange" && lowToken != "endbfrange") {
    // A section cut short by end of input ends the reading, keeping what was already stored.
    if (!tokenizer.NextToken(highToken) || !tokenizer.NextToken(valueToken)) return;
    auto low = Number(lowToken);
    auto high = Number(highToken);
    // Array form: one destination per code from low upward; high is not consulted, and code
    // advances even past items that fail to parse, so later items keep their own codes.
    if (valueToken == "[") {
      std::string item;
      int32_t code = low.value_or(0);
      while (tokenizer.NextToken(item) && item != "]") {
        auto value = Destination(item);
        if (low && value) ranges_.push_back({code, code, *value});
        ++code;
      }
      continue;
    }
    auto value = Number(valueToken, 4);
    // An entry missing any of its three numbers is dropped.
    if (low && high && value) ranges_.push_back({*high, *low, *value});
  }
}

int32_t TovPDCMapParser::LookupRange(int32_t code) const {
  // Ranges are searched from the newest, so a later range overrides an earlier one it overlaps.
  for (auto range = ranges_.rbegin(); range != ranges_.rend(); ++range) {
    // Example: with Low 0x20 and Value 1, code 0x41 gives 0x41 - 0x20 + 1 = 34.
    if (range->Low <= code && code <= range->High) return code - range->Low + range->Value;
  }
  return -1;
}

int32_t TovPDCMapParser::Lookup(int32_t code) const {
  auto found = codeIndex_.find(code);
  // Single-code entries take precedence over any range that holds the code; -1 from LookupRange
  // means unmapped.
  if (found != codeIndex_.end()) return codes_[static_cast<size_t>(found->second)].Value;
  return LookupRange(code);
}

}  // namespace orv
