/*
 * Reads a CMap written in PostScript syntax from a stream and answers which CID, or which UTF-16
 * text, a character code maps to. TovPSTokenizer cuts the stream into comment-free tokens through
 * a refilled buffer; the parser's constructor walks them up to endcmap, keeping the system info
 * strings, the writing mode, the code-space ranges that give a code's byte length, single codes
 * with a map from code to entry, and ranges, indexed once at the end. A usecmap name is only
 * remembered; Inherit merges an already parsed CMap in afterwards. Lookups try single codes first
 * and ranges second, giving -1 or no text when neither holds the code.
 */
#include "PDCMapParser.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "Limits.h"
#include "PdfSyntax.h"
#include "Streams.h"

namespace orv {

namespace {

// PDF white space: NUL, tab, line feed, form feed, carriage return and space.
bool IsWhite(int32_t c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

bool IsDelimiter(int32_t c) {
  return c == '%' || c == '(' || c == ')' || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}';
}

// The end-of-input value -1 is not regular, which stops ReadRegular at the end.
bool IsRegular(int32_t c) { return c >= 0 && !IsWhite(c) && !IsDelimiter(c); }

bool IsHexToken(const std::string& token) { return token.find('<') != std::string::npos; }

// Hex digits of a "<...>" token; at most maxDigits (up to 8) of them count.
std::optional<int64_t> HexNumber(const std::string& token, size_t maxDigits) {
  std::string digits;
  for (char c : token) {
    if (c != '<' && c != '>') digits += c;
  }
  if (digits.empty()) return std::nullopt;
  digits.resize(std::min(digits.size(), maxDigits));
  int64_t value = 0;
  for (char c : digits) {
    int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

// A bf destination string as UTF-16 units, four digits a unit; a short last
// group (producers write <41> for A) is one unit of its own. "<>" is no text.
std::optional<std::u16string> HexText(const std::string& token) {
  std::u16string text;
  int digits = 0;
  for (char c : token) {
    if (c == '<' || c == '>') continue;
    int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    // Every fourth digit starts a new unit: <00410042> gives the units 0x0041 and 0x0042, and
    // <004142> gives 0x0041 then 0x42.
    if (digits++ % 4 == 0) text += u'\0';
    text.back() = static_cast<char16_t>(text.back() * 16 + digit);
  }
  return text;
}

std::optional<int32_t> DecimalNumber(const std::string& token) {
  // Ten characters at most keep the 64-bit sum far from overflow; a lone sign, any other character
  // or a magnitude past INT32_MAX gives no number.
  if (token.empty() || token.size() > 10) return std::nullopt;
  int64_t value = 0;
  size_t i = token[0] == '-' || token[0] == '+' ? 1 : 0;
  if (i == token.size()) return std::nullopt;
  for (; i < token.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(token[i]))) return std::nullopt;
    value = value * 10 + (token[i] - '0');
  }
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(token[0] == '-' ? -value : value);
}

// Codes of four bytes are eight hex digits, the most a number can hold; in
// 64 bits, so that counting from one cannot overflow.
std::optional<int64_t> Number(const std::string& token, size_t maxHexDigits = 8) {
  if (IsHexToken(token)) return HexNumber(token, maxHexDigits);
  auto value = DecimalNumber(token);
  return value ? std::optional<int64_t>(*value) : std::nullopt;
}

bool InCodeSpace(int64_t code) { return code >= 0 && code <= limits::kMaxCMapCode; }

// A cid destination is a number. A bf destination string keeps all its
// units (ISO 32000-1, 9.10.3: a glyph may stand for several characters, or
// none); a number there is one unit, as producers that write decimals mean.
std::optional<TovCMapTarget> Destination(const std::string& token, bool bf) {
  // A bf hex destination's Value is its first unit, or -1 for <>; any other destination keeps at
  // most four hex digits and has no text.
  if (bf && IsHexToken(token)) {
    auto text = HexText(token);
    if (!text) return std::nullopt;
    return TovCMapTarget{text->empty() ? -1 : static_cast<int32_t>(text->front()), std::move(*text)};
  }
  auto value = Number(token, 4);
  if (!value) return std::nullopt;
  return TovCMapTarget{static_cast<int32_t>(*value), std::nullopt};
}

// What a range gives code: its number target counted up from its first
// code; none past what a value holds.
std::optional<int32_t> RangeValue(const TovCIDRange& range, uint32_t code) {
  // Example: a range from 0x20 with target 100 gives code 0x25 the value 105. Only the upper limit
  // is checked.
  const int64_t value = int64_t{code} - range.Low + range.Target.Value;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// The text of a range's code: a bf string raises its last unit (in 16 bits,
// as a unit counts), a number is one unit.
std::optional<std::u16string> RangeText(const TovCIDRange& range, uint32_t code) {
  if (!range.Target.Text) {
    auto value = RangeValue(range, code);
    if (!value) return std::nullopt;
    return std::u16string(1, static_cast<char16_t>(*value));
  }
  std::u16string text = *range.Target.Text;
  // Example: a range from 0x20 to 0x22 with destination <0041> gives code 0x22 the unit 0x0043; an
  // empty string stays empty.
  if (!text.empty()) text.back() = static_cast<char16_t>(text.back() + (code - range.Low));
  return text;
}

std::u16string TargetText(const TovCMapTarget& target) {
  // A target without text stands for one unit of its value, cut to 16 bits.
  return target.Text ? *target.Text : std::u16string(1, static_cast<char16_t>(target.Value));
}

void RemoveParentheses(std::string& text) {
  // Strips every parenthesis, so the string token (Identity) keeps just its contents.
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '(' || c == ')'; }), text.end());
}

}  // namespace

TovPSTokenizer::TovPSTokenizer(TStream& stream) : stream_(stream) {}

void TovPSTokenizer::Fill() {
  // A failed or negative read counts as no data, which PeekChar reports as -1; each peek at the
  // end tries the stream again.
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
  // Characters past kMaxCMapToken are consumed but not kept, so a long token is cut short while
  // the scan goes on.
  if (token.size() < limits::kMaxCMapToken) token += static_cast<char>(c);
}

bool TovPSTokenizer::SkipToToken(int32_t& first) {
  for (int32_t c = GetChar(); c >= 0; c = GetChar()) {
    // A comment runs to the next carriage return or line feed, which the loop then skips as white
    // space.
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
  // A backslash escapes the next character, so \) does not end the string while \\) does; input
  // that ends first leaves the token unterminated.
  for (int32_t c = GetChar(); c >= 0; c = GetChar()) {
    Append(token, c);
    if (c == ')' && !escaped) return;
    escaped = c == '\\' && !escaped;
  }
}

void TovPSTokenizer::ReadHex(std::string& token) {
  for (int32_t c = GetChar(); c >= 0; c = GetChar()) {
    // White space inside <...> is dropped, so a hex string broken over lines reads as one run of
    // digits.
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
  std::string token, previous;
  // The token before each one is kept for usecmap, whose operand comes first: /Name usecmap stores
  // Name.
  for (; tokenizer.NextToken(token) && token != "endcmap"; previous = token) {
    if (token == "/Registry" || token == "/Ordering" || token == "/Supplement") {
      std::string value;
      // The value is the next token, whatever it is; string values keep their parentheses until
      // the end of the loop.
      tokenizer.NextToken(value);
      (token == "/Registry" ? registry_ : token == "/Ordering" ? ordering_ : supplement_) = value;
    } else if (token == "/WMode") {
      std::string value;
      tokenizer.NextToken(value);
      wMode_ = DecimalNumber(value).value_or(wMode_);
    } else if (token == "begincodespacerange") {
      ReadCodeSpace(tokenizer);
    } else if (token == "begincidrange" || token == "beginbfrange") {
      (token == "beginbfrange" ? textSections_ : cidSections_) = true;
      ReadRanges(tokenizer, token == "beginbfrange");
    } else if (token == "begincidchar" || token == "beginbfchar") {
      (token == "beginbfchar" ? textSections_ : cidSections_) = true;
      ReadCodes(tokenizer, token == "beginbfchar");
    } else if (token == "usecmap" && previous.size() > 1 && previous[0] == '/') {
      useCMap_ = previous.substr(1);
    }
  }
  // Only registry and ordering are stripped; supplement is kept as its token.
  RemoveParentheses(registry_);
  RemoveParentheses(ordering_);
  // The range index is built once, after all ranges are read; anything that adds ranges must
  // rebuild it, as Inherit does.
  IndexRanges();
}

void TovPDCMapParser::IndexRanges() {
  std::vector<std::pair<int64_t, int64_t>> lastFirst;
  lastFirst.reserve(ranges_.size());
  // The index gets (low, high) pairs in reverse order; FindRange turns the position it answers
  // with back into an index from the front.
  for (auto range = ranges_.rbegin(); range != ranges_.rend(); ++range) lastFirst.emplace_back(range->Low, range->High);
  rangeIndex_ = TovPDRangeIndex(lastFirst);
}

void TovPDCMapParser::Inherit(const TovPDCMapParser& used) {
  // Must follow this CMap's own parsing. Own codes are set aside and added after the used ones;
  // since AddCode points the map at the newest entry for a code, an own code replaces a used one.
  std::vector<TovCIDCode> own = std::move(codes_);
  codes_.clear();
  codeIndex_.clear();
  // Single codes are looked up before ranges: a used code that one of this
  // CMap's own ranges redefines is left out, so that the range wins.
  for (const TovCIDCode& code : used.codes_)
    if (!FindRange(code.Code)) AddCode(code.Code, code.Target);
  for (TovCIDCode& code : own) AddCode(code.Code, std::move(code.Target));
  // The used ranges go in front of this CMap's own, then the index is rebuilt over the merged
  // list.
  ranges_.insert(ranges_.begin(), used.ranges_.begin(), used.ranges_.end());
  IndexRanges();
  codeSpace_.insert(codeSpace_.begin(), used.codeSpace_.begin(), used.codeSpace_.end());
  // The used code space comes first, and the merged list is cut to the cap the reader keeps.
  codeSpace_.resize(std::min(codeSpace_.size(), limits::kMaxCodeSpaceRanges));
  textSections_ = textSections_ || used.textSections_;
  cidSections_ = cidSections_ || used.cidSections_;
  for (auto [mine, theirs] : {std::pair{&registry_, &used.registry_}, {&ordering_, &used.ordering_},
                              {&supplement_, &used.supplement_}})
    if (mine->empty()) *mine = *theirs;
}

void TovPDCMapParser::AddCode(uint32_t code, TovCMapTarget target) {
  // A repeated code keeps its earlier entry in codes_, but lookups reach only the newest.
  codeIndex_[code] = static_cast<int32_t>(codes_.size());
  codes_.push_back({std::move(target), code});
}

void TovPDCMapParser::ReadCodes(TovPSTokenizer& tokenizer, bool bf) {
  std::string source, destination;
  while (tokenizer.NextToken(source) && source != "endcidchar" && source != "endbfchar") {
    // Codes and destinations come in pairs; a pair with an unreadable number, a bad destination or
    // a code outside the code space is skipped, and the end of input ends the section.
    if (!tokenizer.NextToken(destination)) return;
    auto code = Number(source);
    auto target = Destination(destination, bf);
    if (code && target && InCodeSpace(*code)) AddCode(static_cast<uint32_t>(*code), std::move(*target));
  }
}

void TovPDCMapParser::ReadCodeSpace(TovPSTokenizer& tokenizer) {
  std::string lowToken, highToken;
  while (tokenizer.NextToken(lowToken) && lowToken != "endcodespacerange") {
    if (!tokenizer.NextToken(highToken)) return;
    auto low = HexNumber(lowToken, 8);
    auto high = HexNumber(highToken, 8);
    // The code's length is the number of bytes its bounds are written with.
    const size_t digits = std::count_if(lowToken.begin(), lowToken.end(), [](char c) { return HexDigitValue(c) >= 0; });
    const size_t bytes = (digits + 1) / 2;
    // Ranges past the cap, or outside 1 to 4 bytes, are dropped.
    if (low && high && bytes >= 1 && bytes <= 4 && codeSpace_.size() < limits::kMaxCodeSpaceRanges)
      codeSpace_.push_back({static_cast<uint32_t>(*low), static_cast<uint32_t>(*high), bytes});
  }
}

size_t TovPDCMapParser::CodeLength(std::string_view bytes) const {
  if (codeSpace_.empty()) return 0;
  uint32_t value = 0;
  // Bytes are taken one more at a time, and the first length whose value falls in a range of that
  // width wins. Example: with <00>..<80> one byte and <8140>..<FEFE> two, the bytes 81 40 fail at
  // one byte and match at two.
  for (size_t length = 1; length <= std::min<size_t>(bytes.size(), 4); ++length) {
    value = value * 256 + static_cast<uint8_t>(bytes[length - 1]);
    for (const TovCodeSpaceRange& range : codeSpace_)
      if (range.Bytes == length && range.Low <= value && value <= range.High)
        return length;
  }
  // When no range holds the bytes, the narrowest declared width is returned.
  size_t shortest = 4;
  for (const TovCodeSpaceRange& range : codeSpace_) shortest = std::min(shortest, range.Bytes);
  return shortest;
}

void TovPDCMapParser::ReadRanges(TovPSTokenizer& tokenizer, bool bf) {
  std::string lowToken, highToken, valueToken;
  while (tokenizer.NextToken(lowToken) && lowToken != "endcidrange" && lowToken != "endbfrange") {
    if (!tokenizer.NextToken(highToken) || !tokenizer.NextToken(valueToken)) return;
    auto low = Number(lowToken);
    auto high = Number(highToken);
    // An array value gives each code from low on its own destination, one item per code.
    if (valueToken == "[") {
      ReadRangeArray(tokenizer, low, bf);
      continue;
    }
    auto target = Destination(valueToken, bf);
    // A range reaching past the code space keeps the codes inside it.
    if (low && high && target && InCodeSpace(*low))
      ranges_.push_back({static_cast<uint32_t>(std::min(*high, limits::kMaxCMapCode)), static_cast<uint32_t>(*low),
                         std::move(*target)});
  }
}

void TovPDCMapParser::ReadRangeArray(TovPSTokenizer& tokenizer, std::optional<int64_t> low, bool bf) {
  std::string item;
  // With an unreadable low the items are still read up to ], so the section stays in step, but
  // none is kept.
  int64_t code = low.value_or(0);
  for (; tokenizer.NextToken(item) && item != "]"; ++code) {
    auto target = Destination(item, bf);
    if (low && target && InCodeSpace(code))
      ranges_.push_back({static_cast<uint32_t>(code), static_cast<uint32_t>(code), std::move(*target)});
  }
}

const TovCIDRange* TovPDCMapParser::FindRange(uint32_t code) const {
  std::optional<size_t> fromLast = rangeIndex_.Find(code);
  return fromLast ? &ranges_[ranges_.size() - 1 - *fromLast] : nullptr;
}

int32_t TovPDCMapParser::LookupRange(uint32_t code) const {
  const TovCIDRange* range = FindRange(code);
  // No range, or a value past INT32_MAX, gives -1.
  return range ? RangeValue(*range, code).value_or(-1) : -1;
}

int32_t TovPDCMapParser::Lookup(uint32_t code) const {
  auto found = codeIndex_.find(code);
  // For a bf string destination the value is its first unit.
  if (found != codeIndex_.end()) return codes_[static_cast<size_t>(found->second)].Target.Value;
  return LookupRange(code);
}

std::optional<std::u16string> TovPDCMapParser::LookupText(uint32_t code) const {
  auto found = codeIndex_.find(code);
  // A single code's text wins over any range holding the same code.
  if (found != codeIndex_.end()) return TargetText(codes_[static_cast<size_t>(found->second)].Target);
  const TovCIDRange* range = FindRange(code);
  return range ? RangeText(*range, code) : std::nullopt;
}

}  // namespace orv
