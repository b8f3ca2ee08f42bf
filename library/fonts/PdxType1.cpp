/*
 * Turns a Type 1 font program embedded in a PDF, or a CFF program, into drawing commands and
 * outlines for each glyph. SplitFontFile and SplitFontData split the program into cleartext,
 * encrypted part and trailer. They use its segment headers, else the stream's lengths, else a
 * search for "eexec". ParseCleartext reads the cleartext as a PDF dictionary to get FontMatrix and
 * Encoding, and ParsePrivate decrypts the rest to collect lenIV, Subrs and CharStrings.
 * GetCommands builds and caches each glyph's commands_ with the Type 2 interpreter or
 * TCharstringRun, and WalkOutline and DrawGlyph turn them into cached shapes. GetCharString sets
 * currentFontDict_, which GlyphMatrix and CurrentLocalSubrs read, so it must run for the glyph
 * before they do.
 */
#include "PdxType1.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "ByteOrder.h"
#include "CheckedMath.h"
#include "Limits.h"
#include "PdfSyntax.h"
#include "PdxAscii85.h"
#include "PdxCFF.h"
#include "PdxExtra.h"
#include "PdxInstalledFontData.h"
#include "PdxStructure.h"
#include "PdxType2.h"

namespace orv::pdx {
namespace {

// Starting value of Decrypt's running key for the encrypted part; ParsePrivate passes it.
constexpr uint16_t kEexecKey = 55665;
// Starting value of the running key for each charstring; PlainCharstring passes it.
constexpr uint16_t kCharstringKey = 4330;
// Plaintext bytes that Decrypt discards at the start of the encrypted part. Charstrings use lenIV_
// instead.
constexpr uint16_t kEexecDrop = 4;
constexpr std::string_view kEexec = "eexec";
// A font file kept in segments starts with a text segment's header.
constexpr std::string_view kSegmentStart = "\x80\x01";
// One marker byte, one kind byte and a four-byte length, as SplitSegments reads them.
constexpr size_t kSegmentHeaderSize = 6;
// The kind byte's values; any other value ends SplitSegments' walk.
enum class TSegmentKind : uint8_t { Text = 1, Binary = 2 };

// Where the encrypted part starts: after the "eexec" that ends the
// cleartext (the last one the stream's /Length1 reaches, else the first) and
// the blanks and line ends after it, which the format keeps out of the
// first cipher byte. Producers count the line end of a program whose lines
// end in CR alone as two bytes, or not at all. npos without "eexec".
size_t EncryptedStart(std::string_view data, size_t cleartextLength) {
  // rfind with a position finds the last "eexec" that starts at or before cleartextLength.
  // Example: Length1 1000 with "eexec" at 990 gives 990, even though the line end after it runs
  // past 1000. If no "eexec" starts by then, the first one anywhere is taken.
  size_t at = data.rfind(kEexec, cleartextLength);
  if (at == std::string_view::npos) at = data.find(kEexec);
  if (at == std::string_view::npos) return at;
  at += kEexec.size();
  while (at < data.size() && std::string_view(" \t\r\n").find(data[at]) != std::string_view::npos) ++at;
  return at;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The whole string must read as an integer: "12" gives 12, while "12a", "1.5" and "" give nullopt.
std::optional<int64_t> ToInteger(std::string_view s) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// The cleartext's tokens as the text of a PDF dictionary: the font directory
// test and the definition operators drop out, "n dict begin" opens a
// dictionary and "end" closes it, procedures become arrays, and an encoding
// built by "dup code /name put" becomes an array of code and name pairs.
std::string CleartextAsDictionary(std::vector<std::string> tokens) {
  // Tokens are rewritten in place. A blanked token is left out of the output and skipped by the
  // main loop and by replaceNext.
  std::vector<bool> blank(tokens.size(), false);
  // Blanks from `from` up to, but not including, the first token that satisfies stop, and returns
  // that token's index (the size if there is none).
  const auto blankUntil = [&](size_t from, auto stop) {
    for (; from < tokens.size() && !stop(tokens[from]); ++from) blank[from] = true;
    return from;
  };
  // Rewrites the first unblanked token at or after `from` that matches; nothing happens when none
  // does.
  const auto replaceNext = [&](size_t from, auto match, const char* with) {
    while (from < tokens.size() && (blank[from] || !match(tokens[from]))) ++from;
    if (from < tokens.size()) tokens[from] = with;
  };
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::string& t = tokens[i];
    if (blank[i]) continue;
    if (t == "/ps:FontDirectory") {
      // The test runs up to "dict" without blanking it, so the dict branch below still handles
      // that token later in the loop.
      blankUntil(i, [](const std::string& u) { return u == "/ps:dict"; });
    } else if (t == "/ps:readonly" || t == "/ps:def" || t == "/ps:currentdict" || t == "/ps:currentfile" ||
               t == "/ps:dup" || t == "/ps:put") {
      blank[i] = true;
    } else if (t == "/ps:end" || t == "{" || t == "}") {
      // Example: "{ 1 2 }" becomes "[ 1 2 ]", and "end" becomes ">>".
      t = t == "/ps:end" ? ">>" : t == "{" ? "[" : "]";
    } else if (t == "/ps:dict") {
      // Example: "/FontInfo 9 /ps:dict /ps:dup /ps:begin" becomes "/FontInfo <<". The count before
      // "dict" is blanked here, and the dup is blanked in its own turn.
      blank[i] = true;
      if (i > 0) blank[i - 1] = true;
      replaceNext(i + 1, [](const std::string& u) { return u == "/ps:begin"; }, "<<");
    } else if (t == "/Encoding" && tokens.size() - i > 2) {
      if (tokens[i + 1] == "/ps:StandardEncoding") {
        tokens[i + 1] = "/StandardEncoding";
      } else if (tokens[i + 2] == "/ps:array") {
        tokens[i + 1] = "[";
        const size_t firstDup = blankUntil(i + 2, [](const std::string& u) { return u == "/ps:dup"; });
        replaceNext(firstDup, [](const std::string& u) { return u == "/ps:def" || u == "/ps:readonly"; }, "]");
      }
    }
  }
  std::string text;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (!blank[i]) text += (text.empty() ? "" : " ") + tokens[i];
  return text;
}

// The PFA form: an encrypted part written as hexadecimal digits.
std::string UnhexIfHex(std::string_view data) {
  size_t start = 0;
  while (start < data.size() && IsPDFWhiteSpace(data[start])) ++start;
  // The form is judged by the first four bytes after leading white space. If they are not all hex
  // digits, the data is returned unchanged as binary.
  if (data.size() - start < 4 || !std::all_of(data.begin() + start, data.begin() + start + 4, IsHexDigit))
    return std::string(data);
  std::string out;
  int high = -1;
  for (size_t i = start; i < data.size(); ++i) {
    const char c = data[i];
    if (IsPDFWhiteSpace(c)) continue;
    // Decoding stops at the first byte that is neither white space nor a hex digit. An odd final
    // digit is dropped.
    if (!IsHexDigit(c)) break;
    // `| 0x20` lowercases A–F, so "8F" and "8f" both give 0x8F.
    const int v = IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

// Splits PostScript text into token strings. Brackets and braces stand as themselves. The font's
// current RD, ND and NP names are returned as written. Other tokens are numbers, strings in
// parentheses, hex strings, "/"-names, or other words prefixed "/ps:" so they cannot clash with
// names. It holds a view of the text and references to the three names, so all four must outlive
// it. Because the names are references, a change to them takes effect on the next token.
class TPSLexer {
 public:
  TPSLexer(std::string_view text, const std::string& rd, const std::string& nd, const std::string& np)
      : t_(text), rd_(rd), nd_(nd), np_(np) {}

  // The next token; none only at the end of the text. A character that
  // starts no token of its own (a stray ">" or ")") is passed over, so what
  // follows it is still read.
  std::optional<std::string> Next() {
    for (SkipBlanks(); p_ < t_.size(); SkipBlanks())
      if (auto token = TokenHere()) return token;
    return std::nullopt;
  }
  // n bytes after the one separator character.
  std::string Binary(int64_t n) {
    // Skips the single separator byte after the RD token. Example: in "5 RD xxxxx", with p_ on the
    // space after RD, this takes the five bytes that follow.
    ++p_;
    // A negative count, or a position past the end, yields an empty string. A count past the end
    // takes only what remains, because substr clamps.
    if (n < 0 || p_ > t_.size()) n = 0;
    const std::string out(t_.substr(std::min(p_, t_.size()), static_cast<size_t>(n)));
    p_ += out.size();
    return out;
  }

 private:
  std::optional<std::string> TokenHere() {
    const char c = t_[p_];
    if (std::string_view("[]{}").find(c) != std::string_view::npos) return std::string(t_.substr(p_++, 1));
    // The learned names are tried before numbers, so a name such as "-|" comes back whole instead
    // of being read as a number that starts with '-'.
    for (const std::string* name : {&rd_, &nd_, &np_})
      if (IsWordAt(*name)) {
        p_ += name->size();
        return *name;
      }
    if (c == '-' || c == '.' || IsDigit(c)) return Number();
    if (c == '(') return String();
    if (c == '<' || c == '>') return Angle();
    if (c == '/') return "/" + Word(p_ + 1);
    // Any other run of regular characters is an operator, as in PostScript.
    if (!IsPDFDelimiter(c)) return "/ps:" + Word(p_);
    // This is a delimiter that starts no token; Next tries again from the next byte.
    ++p_;
    return std::nullopt;
  }
  // A '%' comment runs to the end of its line and is skipped like white space.
  void SkipBlanks() {
    while (p_ < t_.size()) {
      if (IsPDFWhiteSpace(t_[p_])) {
        ++p_;
      } else if (t_[p_] == '%') {
        while (p_ < t_.size() && t_[p_] != '\r' && t_[p_] != '\n') ++p_;
      } else {
        return;
      }
    }
  }
  bool IsWordAt(const std::string& name) const {
    // An empty name never matches. A match must end at white space, a delimiter or the end of the
    // text, so "RD" does not match the start of "RDx".
    if (name.empty() || t_.compare(p_, name.size(), name) != 0) return false;
    const size_t after = p_ + name.size();
    return after >= t_.size() || IsPDFWhiteSpace(t_[after]) || IsPDFDelimiter(t_[after]);
  }
  // A number with an exponent ("4.8828125e-04") is given in plain decimals,
  // the only form the font dictionary's reader takes.
  std::string Number() {
    const size_t start = p_++;
    bool point = t_[start] == '.';
    while (p_ < t_.size() && (IsDigit(t_[p_]) || (t_[p_] == '.' && !point))) point |= t_[p_++] == '.';
    // This indexes the byte just past a possible 'e'.
    size_t digits = p_ + 1;
    if (p_ >= t_.size() || (t_[p_] | 0x20) != 'e') return std::string(t_.substr(start, p_ - start));
    if (digits < t_.size() && (t_[digits] == '-' || t_[digits] == '+')) ++digits;
    // With no digit after "e" or "e-", only the mantissa is returned. p_ stays on the 'e', which
    // then starts the next token.
    if (digits >= t_.size() || !IsDigit(t_[digits])) return std::string(t_.substr(start, p_ - start));
    while (digits < t_.size() && IsDigit(t_[digits])) ++digits;
    p_ = digits;
    // Example: "4.8828125e-04" becomes "0.00048828125".
    return PlainDecimal(t_.substr(start, p_ - start));
  }
  static std::string PlainDecimal(std::string_view number) {
    double value = 0;
    // A number that does not parse, or that does not fit the buffer in fixed form, becomes "0".
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc()) return "0";
    char text[limits::kMaxPlainDecimalLength];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(text, end) : "0";
  }
  std::optional<std::string> String() {
    const size_t start = p_;
    int depth = 0;
    for (; p_ < t_.size(); ++p_) {
      // A backslash skips the next byte, so "\)" does not close the string. Nested parentheses are
      // counted, and the string is kept as written.
      if (t_[p_] == '\\') ++p_;
      else if (t_[p_] == '(') ++depth;
      else if (t_[p_] == ')' && --depth == 0) return std::string(t_.substr(start, ++p_ - start));
    }
    // An unclosed string leaves p_ at the end, so Next then ends the token stream.
    return std::nullopt;
  }
  // "<<" and ">>" delimit a dictionary, as in the font dictionary's own
  // text; "<...>" and "<~...~>" are strings, given in the hexadecimal form
  // that text reads. A lone ">" is none of these.
  std::optional<std::string> Angle() {
    const std::string_view two = t_.substr(p_, 2);
    if (two == "<<" || two == ">>") {
      p_ += 2;
      return std::string(two);
    }
    if (t_[p_] == '>') {
      ++p_;
      return std::nullopt;
    }
    // The ASCII85 data is decoded and then written again as a hex string.
    if (two == "<~") return BytesToHexString(ASCII85DecodeString(Through("~>", 2)));
    // The hex string is kept as written, with its brackets.
    return "<" + std::string(Through(">", 1)) + ">";
  }
  // The text after the opening of length open up to the closing mark, which
  // is passed too (an unclosed one runs to the end of the text).
  std::string_view Through(std::string_view close, size_t open) {
    // Example: on "<~abc~>" with open 2, this returns "abc" and leaves p_ after "~>". When the
    // closing mark is missing, find's npos is clamped to the text's size.
    const size_t from = std::min(p_ + open, t_.size());
    const size_t end = std::min(t_.find(close, from), t_.size());
    p_ = std::min(end + close.size(), t_.size());
    return t_.substr(from, end - from);
  }
  std::string Word(size_t from) {
    // Reads the run of regular characters from `from`. A lone "/" therefore yields the name "/".
    p_ = from;
    while (p_ < t_.size() && !IsPDFWhiteSpace(t_[p_]) && !IsPDFDelimiter(t_[p_])) ++p_;
    return std::string(t_.substr(from, p_ - from));
  }

  std::string_view t_;
  size_t p_ = 0;
  const std::string &rd_, &nd_, &np_;
};

// The Adobe StandardEncoding name of a code, for seac.
std::string StandardName(int64_t code) {
  // The table is built once, on the first call.
  static const TPdxGlyphNames names = [] {
    TPdxGlyphNames n;
    GetEncodingGlyphNames(TPdxEncodingType::Standard, n);
    return n;
  }();
  // A code outside 0–255, or one with no name, gives an empty string; Seac then draws nothing.
  if (code < 0 || code > 255 || names[static_cast<size_t>(code)] == ".notdef") return {};
  return names[static_cast<size_t>(code)];
}

}  // namespace

TPDFType1Decoder::TPDFType1Decoder()
    : structure_(std::make_unique<TPDFStructure>()), fontDictionary_(structure_->NewDictionary()) {
  GetEncodingGlyphNames(TPdxEncodingType::Standard, encodingNames_);
}
TPDFType1Decoder::~TPDFType1Decoder() = default;

bool TPDFType1Decoder::SplitFontFile(const TPDFStream& stream) {
  auto length = [&](std::string_view key) -> int64_t {
    // A missing dictionary, a missing key or a value that is not a number gives 0, which
    // SplitByLengths treats as absent. SaturateCast clamps values that do not fit.
    const auto* n = stream.Dictionary ? PdxCast<TPDFNumeric>(FindObject(stream.Dictionary->GetValue(key))) : nullptr;
    return n ? SaturateCast<int64_t>(n->Value) : 0;
  };
  return SplitFontData(stream.DecodeStreamData(), length("Length1"), length("Length2"), length("Length3"));
}

// A program kept as a font file's segments (0x80, the kind, a 32-bit
// little-endian length, the bytes) says its own parts: the text segments
// before the first binary one are the cleartext, the binary ones after it
// the encrypted part, the rest the trailer. A stream's lengths count the
// headers or not, as its producer had it, so they are not used.
bool TPDFType1Decoder::SplitSegments(std::string_view data) {
  // The comma operator clears all three parts before the walk.
  cleartext_.clear(), encrypted_.clear(), trailer_.clear();
  bool whole = true;
  // The walk stops at a header that does not fit in the data or that does not start with the
  // marker byte.
  for (size_t at = 0; at + kSegmentHeaderSize <= data.size() && data[at] == kSegmentStart[0];) {
    const auto kind = static_cast<TSegmentKind>(data[at + 1]);
    if (kind != TSegmentKind::Text && kind != TSegmentKind::Binary) break;  // the end mark, or damage
    const size_t length = GetLE32(AsBytes(data), at + 2);
    at += kSegmentHeaderSize;
    // substr clamps the length to what remains. A truncated segment makes `whole` false, and it is
    // also the last segment read, because `at` then reaches the end.
    const std::string_view bytes = data.substr(at, length);
    whole = bytes.size() == length;
    at += bytes.size();
    if (kind == TSegmentKind::Binary) encrypted_ += bytes;
    else (encrypted_.empty() ? cleartext_ : trailer_) += bytes;
  }
  return whole && !cleartext_.empty() && !encrypted_.empty();
}

bool TPDFType1Decoder::SplitFontData(std::string_view data, int64_t length1, int64_t length2, int64_t length3) {
  // The first two bytes choose the segment form. Otherwise the stream's lengths are tried, and the
  // "eexec" search is used only when they do not fit.
  if (data.starts_with(kSegmentStart)) return SplitSegments(data);
  return SplitByLengths(data, length1, length2, length3) || SplitAtEexec(data);
}

bool TPDFType1Decoder::SplitByLengths(std::string_view data, int64_t length1, int64_t length2, int64_t length3) {
  // Length1 and Length2 must both be present; Length3 may be missing.
  if (length1 <= 0 || length2 <= 0) return false;
  auto cut = [&](size_t from, int64_t n) {
    // A start at or past the end gives an empty part, and a negative count gives an empty part.
    return from >= data.size() ? std::string() : std::string(data.substr(from, static_cast<size_t>(std::max<int64_t>(n, 0))));
  };
  cleartext_ = cut(0, length1);
  encrypted_ = cut(cleartext_.size(), length2);
  trailer_ = cut(cleartext_.size() + encrypted_.size(), length3);
  // Each part must have been available in full; a Length3 of zero or less counts as zero.
  const bool fits = static_cast<int64_t>(cleartext_.size()) == length1 &&
                    static_cast<int64_t>(encrypted_.size()) == length2 &&
                    static_cast<int64_t>(trailer_.size()) == std::max<int64_t>(length3, 0);
  const size_t end = cleartext_.size() + encrypted_.size();
  // The cleartext's end is taken again from the "eexec" found near Length1. Example: Length1 1000
  // with "eexec\r\n" ending at 1001 moves the boundary to 1001. The end of the encrypted part
  // stays at 1000 plus Length2, and the trailer is not changed.
  const size_t start = EncryptedStart(data, cleartext_.size());
  // npos is never less than end, so a program without "eexec" keeps the cut made by the lengths.
  if (start < end) {
    cleartext_ = data.substr(0, start);
    encrypted_ = data.substr(start, end - start);
  }
  // The result reports only whether the lengths fit, whether or not the boundary was moved.
  return fits;
}

// Producers write lengths far past the data, or none: the program then says
// its own parts, as other readers take them. The cleartext ends after
// "eexec" and the white space after it, the trailer is the run of zeros
// (and "cleartomark") that closes the data.
bool TPDFType1Decoder::SplitAtEexec(std::string_view data) {
  // With position 0, rfind can only find an "eexec" at the start, so in practice the first "eexec"
  // is used.
  const size_t clearEnd = EncryptedStart(data, 0);
  if (clearEnd == std::string_view::npos) return false;
  const size_t mark = data.rfind("cleartomark");
  // A "cleartomark" before the cipher is ignored, and the trailer search then starts at the end of
  // the data.
  size_t trailerStart = mark == std::string_view::npos || mark < clearEnd ? data.size() : mark;
  // Backs over the zeros and white space before the mark. Example: "...cipher\n0000…\ncleartomark"
  // puts trailerStart at the first zero of the run.
  while (trailerStart > clearEnd && (data[trailerStart - 1] == '0' || IsPDFWhiteSpace(data[trailerStart - 1])))
    --trailerStart;
  cleartext_ = data.substr(0, clearEnd);
  encrypted_ = data.substr(clearEnd, trailerStart - clearEnd);
  trailer_ = data.substr(trailerStart);
  return !encrypted_.empty();
}

std::string TPDFType1Decoder::Decrypt(uint16_t key, uint16_t drop, std::string_view data) {
  const size_t eexec = data.find(kEexec);
  // When the data still holds the cleartext, it is cut after "eexec" and the one byte that
  // follows.
  if (eexec != std::string_view::npos) data.remove_prefix(std::min(data.size(), eexec + kEexec.size() + 1));
  uint16_t r = key;
  std::string out;
  out.reserve(data.size());
  for (size_t i = 0; i < data.size(); ++i) {
    const auto c = static_cast<uint8_t>(data[i]);
    // The first `drop` plaintext bytes are discarded, but the key still advances over them.
    // Example: 10 bytes with drop 4 give 6. Empty data gives an empty result.
    if (i >= drop) out.push_back(static_cast<char>(c ^ (r >> 8)));
    // The key advances with the cipher byte c, not with the plain byte, and wraps at 16 bits.
    r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
  }
  return out;
}

std::vector<std::string> TPDFType1Decoder::Tokenize(std::string_view text) {
  // These copies are what the lexer refers to. A new name learned below changes which tokens the
  // lexer returns as written from that point on.
  std::string rd = rdName_, nd = ndName_, np = npName_;
  TPSLexer lexer(text, rd, nd, np);
  std::vector<std::string> tokens;
  bool inPrivate = false, inProc = false, inSubrs = false, inCharStrings = false;
  int64_t announced = 0, subrsRead = 0;
  std::string remembered;
  // Besides the usual spellings, the name learned from the font is accepted.
  auto isRD = [&](const std::string& t) { return t == "-|" || t == "/-|" || t == "RD" || t == "/RD" || t == "/ps:RD" || t == rd; };
  auto isND = [&](const std::string& t) { return t == "|-" || t == "/|-" || t == "ND" || t == "/ND" || t == "/ps:ND" || t == nd; };
  // The token just pushed is the byte count before RD. A token that is not a number gives 0.
  auto previousCount = [&] { return tokens.empty() ? 0 : ToInteger(tokens.back()).value_or(0); };
  int32_t subrNumber = 0;
  while (auto token = lexer.Next()) {
    const std::string& t = *token;
    // Inside Private, the latest literal name is remembered. Within a procedure, readstring makes
    // it the RD name, def the ND name, and put the NP name, which ends the learning. Example: "/RD
    // {string currentfile exch readstring pop} executeonly def" sets rd to "RD".
    if (t == "/Private") inPrivate = true;
    if (inPrivate) {
      if (t == "{") inProc = true;
      else if (t == "}") inProc = false;
      else if (!t.starts_with("/ps:") && t.starts_with("/")) remembered = t.substr(1);
      else if (inProc && t == "/ps:readstring") rd = remembered;
      else if (inProc && t == "/ps:def") nd = remembered;
      else if (inProc && t == "/ps:put") np = remembered, inPrivate = false;
    }
    // The count is read directly. The subroutines that follow go to subroutines_ instead of
    // tokens.
    if (t == "/Subrs") {
      tokens.push_back(t);
      const auto count = lexer.Next();
      announced = count ? ToInteger(*count).value_or(0) : 0;
      if (count) tokens.push_back(*count);
      inSubrs = true, inCharStrings = false, subrsRead = 0;
      continue;
    }
    if (t == "/CharStrings") inCharStrings = true, inSubrs = false;
    if (inSubrs) {
      // In "dup 5 23 RD <bytes> NP", the number after dup is the subroutine's index. An index that
      // does not read is replaced by the count read so far.
      if (t == "/ps:dup") {
        const auto n = lexer.Next();
        subrNumber = static_cast<int32_t>(n ? ToInteger(*n).value_or(subrsRead) : subrsRead);
        continue;
      }
      if (isRD(t)) {
        // Entries are kept in the order read, duplicates included; GetSubr returns the first one
        // with a given number.
        subroutines_.emplace_back(subrNumber, lexer.Binary(previousCount()));
        // An announced count of 0 or less keeps Subrs mode on until an ND token.
        if (announced > 0 && ++subrsRead >= announced) inSubrs = false;
        continue;
      }
      if (isND(t)) inSubrs = false;
    } else if (inCharStrings && isRD(t)) {
      const int64_t n = previousCount();
      tokens.push_back(t);
      tokens.push_back(lexer.Binary(n));
      continue;
    }
    tokens.push_back(t);
  }
  // The learned names carry over to the next Tokenize call.
  rdName_ = rd, ndName_ = nd, npName_ = np;
  return tokens;
}

bool TPDFType1Decoder::ParseCleartext() {
  // The encoding is reset on each call. A font whose Encoding is the StandardEncoding name, not an
  // array, keeps the standard names.
  GetEncodingGlyphNames(TPdxEncodingType::Standard, encodingNames_);
  // Text that does not read as a dictionary makes the parse fail.
  auto* dictionary = PdxCast<TPDFDictionary>(structure_->StringToObject(CleartextAsDictionary(Tokenize(cleartext_))));
  if (!dictionary) return false;
  fontDictionary_ = dictionary;  // an earlier one stays in the arena until the decoder goes
  ReadFontMatrix(*dictionary);
  auto* encoding = PdxCast<TPDFArray>(dictionary->GetValue("Encoding"));
  if (!encoding) return true;
  // An encoding array starts as .notdef everywhere, as the font's own
  // loop makes it; only the codes the font puts are named.
  encodingNames_.fill(".notdef");
  // Each number sets the current code and each name fills it. Example: [65 /A 66 /B] names codes
  // 65 and 66. Names before any number, and codes outside the table, are skipped.
  int64_t code = -1;
  for (int32_t i = 0; i < encoding->GetCount(); ++i) {
    TPDFObject* item = encoding->GetItem(i);
    if (auto* number = PdxCast<TPDFNumeric>(item)) code = number->GetInteger();
    auto* name = PdxCast<TPDFName>(item);
    if (name && code >= 0 && code < static_cast<int64_t>(encodingNames_.size()))
      encodingNames_[static_cast<size_t>(code)] = name->Value;
  }
  return true;
}

bool TPDFType1Decoder::LoadCFF(std::string_view data, std::string_view faceName) {
  TCFFProgram program;
  if (!ReadCFFProgram(data, program, faceName)) return false;
  // The program's glyph tables replace the current ones. glyphIndex_ is cleared so that GlyphIndex
  // rebuilds it from the new names.
  kind_ = TProgramKind::CFF;
  glyphNames_ = std::move(program.GlyphNames);
  charStrings_ = std::move(program.CharStrings);
  cffSubroutines_ = std::move(program.LocalSubrs);
  globalSubroutines_ = std::move(program.GlobalSubrs);
  fontDictSubroutines_ = std::move(program.FontDictSubrs);
  fdSelect_ = std::move(program.FDSelect);
  encodingNames_ = program.EncodingNames;
  glyphScale_ = program.GlyphScale;
  fontMatrix_ = program.FontMatrix;
  fontDictMatrices_ = std::move(program.FontDictMatrices);
  cidKeyed_ = program.CIDKeyed;
  glyphsComplete_ = program.GlyphsFit;
  unicodeGlyphs_ = std::move(program.UnicodeGlyphs);
  glyphIndex_.clear();
  return true;
}

bool TPDFType1Decoder::LoadCFFObject(const TPDFStream& stream) { return LoadCFF(stream.DecodeStreamData()); }

std::unique_ptr<TPDFType1Decoder> LoadStandardCFFFont(int32_t standardFontNumber) {
  std::string data;
  // Only these two font numbers have data; any other number gives nullptr.
  if (standardFontNumber == kSymbolFontNumber) data = GetSymbolFontData();
  else if (standardFontNumber == kDingbatsFontNumber) data = GetDingbatsFontData();
  if (data.empty()) return nullptr;
  auto decoder = std::make_unique<TPDFType1Decoder>();
  // A program that loads but has no glyph names is rejected.
  if (!decoder->LoadCFF(data) || decoder->GlyphNames().empty()) return nullptr;
  return decoder;
}

const std::vector<std::string>* TPDFType1Decoder::CurrentLocalSubrs() const {
  // -1, set when no FDSelect entry applies, selects the top-level local subroutines. An index past
  // the font dictionaries gives nullptr.
  if (currentFontDict_ < 0) return &cffSubroutines_;
  if (static_cast<size_t>(currentFontDict_) >= fontDictSubroutines_.size()) return nullptr;
  return &fontDictSubroutines_[static_cast<size_t>(currentFontDict_)];
}

bool TPDFType1Decoder::BuildCFFCommands(const std::string& glyphName) {
  TType2Interpreter interpreter(globalSubroutines_, [this](const std::string& name) {
    TType2Glyph glyph;
    // GetCharString must run first, because it sets currentFontDict_, which the next line reads.
    glyph.Code = GetCharString(name);
    glyph.LocalSubrs = CurrentLocalSubrs();
    return glyph;
  });
  return interpreter.Build(glyphName, commands_);
}

bool TPDFType1Decoder::ParsePrivate() {
  // The encrypted part is turned from hex into bytes if needed, then decrypted with the first four
  // bytes dropped, then tokenized. Tokenizing also fills subroutines_.
  const std::vector<std::string> tokens = Tokenize(Decrypt(kEexecKey, kEexecDrop, UnhexIfHex(encrypted_)));
  auto find = [&](std::string_view key) {
    return std::find_if(tokens.begin(), tokens.end(), [&](const std::string& t) {
      return t.size() == key.size() && std::equal(t.begin(), t.end(), key.begin(), [](char a, char b) {
               // Keys are compared with their letters folded, so "/LenIV" also matches.
               return (a | 0x20) == (b | 0x20);
             });
    });
  };
  const auto lenIV = find("/lenIV");
  // The default is 4. Values from -1 to 255 are accepted, and -1 makes PlainCharstring return
  // charstrings as stored.
  lenIV_ = 4;
  if (lenIV != tokens.end() && lenIV + 1 != tokens.end()) {
    const auto v = ToInteger(lenIV[1]);
    if (v && *v >= -1 && *v <= 255) lenIV_ = static_cast<int16_t>(*v);
  }
  const auto start = find("/CharStrings");
  // With no CharStrings, or with CharStrings as the first token, the glyph tables are left as they
  // were.
  if (start == tokens.end() || start == tokens.begin()) return true;
  glyphNames_.clear();
  glyphIndex_.clear();
  charStrings_.clear();
  int64_t n = start + 1 != tokens.end() ? ToInteger(start[1]).value_or(0) : 0;
  auto last = start;  // the last glyph's charstring
  // Here i is on a byte count, i[1] on RD, i[-1] on the glyph name and i[2] on the bytes. Example:
  // in "/A 120 RD <bytes>", i is on "120". i[-1] is valid because start is not the first token.
  // The scan stops after the announced count of glyphs, or when fewer than three tokens remain.
  for (auto i = start; n > 0 && tokens.end() - i > 2; ++i) {
    const std::string& next = i[1];
    if (!(next == "-|" || next == "/-|" || next == "RD" || next == "/RD" || next == "/ps:RD" || next == rdName_))
      continue;
    // The name's leading "/" is dropped.
    glyphNames_.push_back(i[-1].substr(std::min<size_t>(1, i[-1].size())));
    charStrings_.push_back(i[2]);
    last = i + 2;
    --n;
  }
  // The dictionary may announce more glyphs than it holds; its "end" tells
  // it was read to its close.
  glyphsComplete_ = std::find(last, tokens.end(), "/ps:end") != tokens.end();
  return true;
}

int64_t TPDFType1Decoder::GlyphIndex(const std::string& glyphName) {
  // The map is built lazily after each clear. For a duplicate name, emplace keeps the first index.
  if (glyphIndex_.empty())
    for (size_t i = 0; i < glyphNames_.size(); ++i) glyphIndex_.emplace(glyphNames_[i], static_cast<int64_t>(i));
  const auto found = glyphIndex_.find(glyphName);
  return found == glyphIndex_.end() ? -1 : found->second;
}

std::string TPDFType1Decoder::GetCharString(const std::string& glyphName) {
  // The reset keeps the previous glyph's font dictionary from carrying over. It is set again only
  // when fdSelect_ covers the index.
  currentFontDict_ = -1;
  int64_t index = GlyphIndex(glyphName);
  constexpr size_t kUnicodeDigits = 4;
  if (index < 0 && glyphName.starts_with("U+") && glyphName.size() == 2 + kUnicodeDigits) {
    // A Unicode name goes through the glyph list, else the OpenType cmap:
    // the URW Symbol program keys its Unicode cmap by Symbol codes, so
    // U+00D7 (multiply) would reach dotmath at code 0xD7.
    uint32_t u = 0;
    const char* digits = glyphName.data() + 2;
    // All four digits must read as hexadecimal. Example: "U+0041" gives 0x41, which is tried first
    // as a glyph-list name and then through unicodeGlyphs_.
    if (std::from_chars(digits, digits + kUnicodeDigits, u, 16).ptr == digits + kUnicodeDigits) {
      index = GlyphIndex(UnicodeToGlyphName(static_cast<uint16_t>(u)));
      const auto mapped = unicodeGlyphs_.find(u);
      if (index < 0 && mapped != unicodeGlyphs_.end()) index = mapped->second;
    }
  }
  if (index < 0 && glyphName.starts_with("GID:")) {
    // Example: "GID:17" first tries the glyph named "CID:17", then index 17 itself.
    index = GlyphIndex("CID:" + glyphName.substr(4));
    // A number that does not read is simply not found.
    if (index < 0) index = ToInteger(glyphName.substr(4)).value_or(-1);
  }
  // An index that is unknown or out of range gives an empty charstring, which BuildType1Commands
  // reports as a failure.
  if (index < 0 || index >= static_cast<int64_t>(charStrings_.size())) return {};
  if (index < static_cast<int64_t>(fdSelect_.size())) currentFontDict_ = fdSelect_[static_cast<size_t>(index)];
  return charStrings_[static_cast<size_t>(index)];
}

const TPdxMatrix& TPDFType1Decoder::GlyphMatrix() const {
  // The font dictionary's matrix is used when the last GetCharString chose one; otherwise the
  // program's matrix is used.
  if (currentFontDict_ >= 0 && static_cast<size_t>(currentFontDict_) < fontDictMatrices_.size())
    return fontDictMatrices_[static_cast<size_t>(currentFontDict_)];
  return fontMatrix_;
}

// A FontMatrix of six numbers replaces the usual thousandth of an em.
void TPDFType1Decoder::ReadFontMatrix(const TPDFDictionary& dictionary) {
  // Identity is the default and stays in place when the array does not hold exactly six numbers.
  fontMatrix_ = {1, 0, 0, 1, 0, 0};
  glyphScale_ = 1.0;
  auto* matrix = PdxCast<TPDFArray>(dictionary.GetValue("FontMatrix"));
  if (!matrix || matrix->GetCount() != 6) return;
  TPdxMatrix m{};
  for (int32_t i = 0; i < 6; ++i) {
    auto* n = PdxCast<TPDFNumeric>(matrix->GetItem(i));
    if (!n) return;
    // Scaling by 1000 makes the usual [0.001 0 0 0.001 0 0] the identity. Example: [0.0005 0 0
    // 0.0005 0 0] becomes 0.5, which also becomes glyphScale_.
    m[static_cast<size_t>(i)] = n->GetValue() * 1000;
  }
  fontMatrix_ = m;
  if (m[0] != 0) glyphScale_ = m[0];
}

void TPDFType1Decoder::ApplyWidths(const TPdxGlyphNames& names, TPdxGlyphWidths& widths) {
  // Widths are applied only for Type 1 programs. A code with no advance keeps its given width.
  if (kind_ != TProgramKind::Type1) return;
  for (size_t code = 0; code < names.size(); ++code)
    if (const auto advance = GlyphAdvance(names[code])) widths[code] = *advance;
}

std::optional<double> TPDFType1Decoder::GlyphAdvance(const std::string& glyphName) {
  if (!GetCommands(glyphName)) return std::nullopt;
  // GetCommands may return cached commands without looking up the charstring, so this call sets
  // the font dictionary that GlyphMatrix reads.
  GetCharString(glyphName);
  const auto width = std::find_if(commands_.begin(), commands_.end(), [](const TType1Op& op) {
    return (op.Kind == TType1OpKind::Hsbw && op.Args.size() == 2) || (op.Kind == TType1OpKind::Sbw && op.Args.size() == 4);
  });
  if (width == commands_.end()) return std::nullopt;
  const bool sbw = width->Kind == TType1OpKind::Sbw;
  // hsbw gives wx as its second operand; sbw gives wx and wy as its third and fourth. Example:
  // hsbw 50 500 with the identity matrix gives 500.
  const double wx = width->Args[sbw ? 2 : 1], wy = sbw ? width->Args[3] : 0;
  const TPdxMatrix& matrix = GlyphMatrix();
  return wx * matrix[0] + wy * matrix[2];
}

std::string TPDFType1Decoder::PlainCharstring(std::string_view stored) const {
  // lenIV -1 means the charstrings are stored plain. Otherwise lenIV_ leading bytes are dropped
  // after decryption.
  if (lenIV_ < 0) return std::string(stored);
  return Decrypt(kCharstringKey, static_cast<uint16_t>(lenIV_), stored);
}

std::string TPDFType1Decoder::GetSubr(int32_t number) const {
  // A linear search returns the first entry with this number. A missing subroutine gives an empty
  // string, so a call to it runs nothing.
  for (const auto& [n, data] : subroutines_)
    if (n == number) return PlainCharstring(data);
  return {};
}

// One glyph's interpretation: the operand stack, the stack other
// subroutines leave values on, the flex state and the budgets.
class TPDFType1Decoder::TCharstringRun {
 public:
  TCharstringRun(TPDFType1Decoder& decoder) : d_(decoder) {}

  // The depth limit bounds nesting through callsubr and seac. Exhausted counts every number and
  // operator across nested runs, so a glyph stops after kMaxType1OpsPerGlyph.
  void Run(std::string_view s) {
    if (depth_ >= limits::kMaxType1RunDepth) return;
    ++depth_;
    for (size_t i = 0; i < s.size() && !Exhausted(); ++i) {
      const auto v = static_cast<uint8_t>(s[i]);
      // Bytes of 32 or more start a number, 12 starts a two-byte escape, and the rest are
      // operators. An escape byte at the very end is ignored.
      if (v >= 32) {
        i = Number(s, i);
      } else if (v == 12) {
        if (++i < s.size()) Escape(static_cast<uint8_t>(s[i]));
      } else {
        Operator(v);
      }
    }
    --depth_;
  }

 private:
  bool Exhausted() { return ++ops_ > limits::kMaxType1OpsPerGlyph; }

  size_t Number(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t v = b(i);
    // 32–246 give -107 to 107. 247–250 give 108 to 1131, for example 247 0 gives 108. 251–254 give
    // -108 to -1131. 255 is followed by four big-endian bytes read as a signed integer. A
    // truncated number returns s.size(), which ends the run.
    if (v <= 246) {
      stack_.push_back(v - 139);
    } else if (v <= 254) {
      if (i + 1 >= s.size()) return s.size();
      const int w = (v - 247 < 4) ? (v - 247) * 256 + b(i + 1) + 108 : -(v - 251) * 256 - b(i + 1) - 108;
      stack_.push_back(w);
      ++i;
    } else {
      if (i + 4 >= s.size()) return s.size();
      stack_.push_back(static_cast<int32_t>(uint32_t(b(i + 1)) << 24 | uint32_t(b(i + 2)) << 16 |
                                            uint32_t(b(i + 3)) << 8 | b(i + 4)));
      i += 4;
    }
    // The index of the number's last byte; Run's ++i moves past it.
    return i;
  }

  double Pop() {
    // An empty stack gives 0, so missing operands read as zeros.
    if (stack_.empty()) return 0;
    const double v = stack_.back();
    stack_.pop_back();
    return v;
  }
  std::vector<double> PopN(size_t n) {
    std::vector<double> args(n);
    // The operands keep their order: a stack of 1 2 3 with PopN(2) gives {2, 3}.
    for (size_t k = n; k > 0; --k) args[k - 1] = Pop();
    return args;
  }
  // Drawing and hint operators clear the operand stack, as the format says.
  void Emit(TType1OpKind kind, std::vector<double> args) {
    d_.commands_.push_back({kind, std::move(args)});
    stack_.clear();
  }
  void Move(double dx, double dy) {
    // In flex mode, the seven moves are stored in flexMoves_ instead of being drawn. Each move is
    // followed by othersubr 2, which advances flexCount_ through slots 0 to 6, so it ends at 7, as
    // OtherSubr 0 requires.
    if (flex_ && flexCount_ >= 0 && flexCount_ < 7) {
      flexMoves_[static_cast<size_t>(flexCount_) * 2] = dx;
      flexMoves_[static_cast<size_t>(flexCount_) * 2 + 1] = dy;
      stack_.clear();
      return;
    }
    Emit(TType1OpKind::RMoveTo, {dx, dy});
  }

  void Operator(uint8_t v) {
    switch (v) {
      // hstem and vstem become a Hint. The remaining cases map vmoveto, rlineto, hlineto, vlineto,
      // rrcurveto, closepath, callsubr, hsbw, endchar, rmoveto, hmoveto, vhcurveto and hvcurveto.
      case 1: case 3: Emit(TType1OpKind::Hint, PopN(2)); break;
      case 4: { const double dy = Pop(); Move(0, dy); break; }
      case 5: Emit(TType1OpKind::RLineTo, PopN(2)); break;
      case 6: Emit(TType1OpKind::RLineTo, {Pop(), 0}); break;
      case 7: { const double dy = Pop(); Emit(TType1OpKind::RLineTo, {0, dy}); break; }
      case 8: Emit(TType1OpKind::RRCurveTo, PopN(6)); break;
      case 9: Emit(TType1OpKind::ClosePath, {}); break;
      // The called subroutine runs on the same operand stack, and return needs no case because the
      // run of that subroutine simply ends.
      case 10: Run(d_.GetSubr(SaturateCast<int32_t>(Pop()))); break;
      case 13: { const auto a = PopN(2); Emit(TType1OpKind::Hsbw, a); break; }
      case 14: Emit(TType1OpKind::EndChar, {}); break;
      case 21: { const auto a = PopN(2); Move(a[0], a[1]); break; }
      case 22: Move(Pop(), 0); break;
      // Example: vhcurveto dy1 dx2 dy2 dx3 becomes rrcurveto 0 dy1 dx2 dy2 dx3 0.
      case 30: { const auto a = PopN(4); Emit(TType1OpKind::RRCurveTo, {0, a[0], a[1], a[2], a[3], 0}); break; }
      case 31: { const auto a = PopN(4); Emit(TType1OpKind::RRCurveTo, {a[0], 0, a[1], a[2], 0, a[3]}); break; }
      default: break;
    }
  }

  void Escape(uint8_t v) {
    switch (v) {
      // dotsection, vstem3 and hstem3 are recorded as a Hint with no operands; Emit still clears
      // the stack.
      case 0: case 1: case 2: Emit(TType1OpKind::Hint, {}); break;
      case 6: Seac(); break;
      case 7: Emit(TType1OpKind::Sbw, PopN(4)); break;
      // div; a zero divisor gives 0.
      case 12: { const auto a = PopN(2); stack_.push_back(a[1] == 0 ? 0 : a[0] / a[1]); break; }
      case 16: OtherSubr(); break;
      case 17:
        // pop moves a value that an othersubr left onto the operand stack, or 0 when there is
        // none.
        stack_.push_back(psStack_.empty() ? 0 : psStack_.back());
        if (!psStack_.empty()) psStack_.pop_back();
        break;
      case 33: Emit(TType1OpKind::SetCurrentPoint, PopN(2)); break;
      default: break;
    }
  }

  void OtherSubr() {
    // The othersubr's number is popped first. The argument count under it is discarded.
    const auto k = SaturateCast<int64_t>(Pop());
    Pop();
    if (k == 0) {
      const auto a = PopN(3);
      if (flexCount_ == 7) d_.commands_.push_back({TType1OpKind::Flex, std::vector<double>(flexMoves_.begin(), flexMoves_.end())});
      flex_ = false, flexCount_ = 0;
      // The end y is pushed and then the end x, so the two pops that follow leave x then y on the
      // operand stack, ready for setcurrentpoint.
      psStack_.push_back(a[2]);
      psStack_.push_back(a[1]);
    } else if (k == 1) {
      flex_ = true, flexCount_ = 0;
    } else if (k == 2) {
      ++flexCount_;
    } else if (k == 3) {
      // Leaves 3 for the following pop. Any othersubr number not handled here leaves its arguments
      // on the operand stack.
      psStack_.push_back(3);
    }
  }

  void Seac() {
    // The base and the accent run in the same run. commands_ gets the base's commands, then a Seac
    // marker holding asb, adx and ady, then the accent's commands. WalkOutline moves the origin at
    // the marker.
    const auto a = PopN(5);  // asb, adx, ady, bchar, achar
    const std::string base = StandardName(SaturateCast<int64_t>(a[3]));
    const std::string accent = StandardName(SaturateCast<int64_t>(a[4]));
    stack_.clear();
    if (base.empty() || accent.empty()) return;
    const std::string baseCode = d_.PlainCharstring(d_.GetCharString(base));
    const std::string accentCode = d_.PlainCharstring(d_.GetCharString(accent));
    Run(baseCode);
    stack_.clear();
    Emit(TType1OpKind::Seac, {a[0], a[1], a[2]});
    Run(accentCode);
  }

  TPDFType1Decoder& d_;
  std::vector<double> stack_, psStack_;
  int depth_ = 0;
  int64_t ops_ = 0;
  bool flex_ = false;
  int flexCount_ = 0;
  std::array<double, 14> flexMoves_{};
};

bool TPDFType1Decoder::BuildType1Commands(const std::string& glyphName) {
  // commands_ is cleared so that the run appends to an empty list. An empty charstring fails and
  // leaves it empty.
  commands_.clear();
  const std::string plain = PlainCharstring(GetCharString(glyphName));
  if (plain.empty()) return false;
  TCharstringRun(*this).Run(plain);
  return true;
}

bool TPDFType1Decoder::GetCommands(const std::string& glyphName) {
  // Results are cached by glyph name, empty ones included, so a glyph is built once.
  if (const auto hit = commandCache_.find(glyphName); hit != commandCache_.end()) {
    commands_ = hit->second;
    return true;
  }
  const bool ok = kind_ == TProgramKind::CFF ? BuildCFFCommands(glyphName) : BuildType1Commands(glyphName);
  commandCache_[glyphName] = commands_;
  return ok;
}

std::string TPDFType1Decoder::CommandsText() const {
  std::string out;
  // Each op's Text joined by single spaces.
  for (const TType1Op& op : commands_) out += (out.empty() ? "" : " ") + op.Text();
  return out;
}

void TPDFType1Decoder::WalkOutline(TPDFGenericShape& shape) const {
  // x and y are the current point. originX and originY move for a seac accent. sbx holds the side
  // bearing of the latest hsbw or sbw.
  double x = 0, y = 0, originX = 0, originY = 0, sbx = 0;
  bool open = false;
  auto close = [&] {
    if (open) shape.ClosePath();
    open = false;
  };
  auto curve = [&](const double* d) {
    const double x1 = x + d[0], y1 = y + d[1], x2 = x1 + d[2], y2 = y1 + d[3];
    x = x2 + d[4], y = y2 + d[5];
    shape.CurveTo(x1, y1, x2, y2, x, y);
  };
  for (const TType1Op& op : commands_) {
    const auto arg = [&](size_t k) { return k < op.Args.size() ? op.Args[k] : 0.0; };
    switch (op.Kind) {
      // hsbw puts the current point at the origin plus the side bearing.
      case TType1OpKind::Hsbw: sbx = arg(0), x = originX + sbx, y = originY; break;
      case TType1OpKind::Sbw: sbx = arg(0), x = originX + sbx, y = originY + arg(1); break;
      case TType1OpKind::RMoveTo:
        // A new moveto first closes the subpath that is still open.
        close();
        x += arg(0), y += arg(1);
        shape.MoveTo(x, y);
        open = true;
        break;
      case TType1OpKind::RLineTo: x += arg(0), y += arg(1), shape.LineTo(x, y); break;
      case TType1OpKind::RRCurveTo: if (op.Args.size() == 6) curve(op.Args.data()); break;
      case TType1OpKind::Flex:
        if (op.Args.size() == 14) {
          // Args 0–1 move to the flex reference point, then 2–7 and 8–13 form the two curves, each
          // as three relative pairs.
          x += op.Args[0], y += op.Args[1];
          curve(op.Args.data() + 2);
          curve(op.Args.data() + 8);
        }
        break;
      case TType1OpKind::T2Flex:
        // CFF flex, as twelve operands for two curves with no reference point.
        if (op.Args.size() >= 12) curve(op.Args.data()), curve(op.Args.data() + 6);
        break;
      case TType1OpKind::SetCurrentPoint: x = arg(0), y = arg(1); break;
      case TType1OpKind::ClosePath: close(); break;
      case TType1OpKind::Seac:
        // The accent's origin: adx from the base's side bearing point, less
        // the accent bearing asb that the accent's own hsbw then adds back.
        close();
        // Example: a base hsbw with sbx 20 and seac with asb 10 and adx 200 give originX 210. The
        // accent's hsbw with sbx 10 then starts at 220, which is the base's sbx plus adx.
        originX = sbx + arg(1) - arg(0), originY = arg(2);
        break;
      case TType1OpKind::EndChar: case TType1OpKind::Hint: break;
    }
  }
  // The last subpath is closed even without closepath.
  close();
}

bool TPDFType1Decoder::DrawGlyph(TPDFGenericCanvas& canvas, const TPdxMatrix& matrix, double x, double y,
                                 const std::string& glyphName) {
  // The origin moves by the glyph scale, which the caller's advances divide
  // out; the outline maps through the program's matrix.
  const TPdxMatrix origin = Compose({1, 0, 0, 1, x * glyphScale_, y * glyphScale_}, matrix);
  if (const auto hit = shapeCache_.find(glyphName); hit != shapeCache_.end()) {
    // A cached shape is drawn with its stored matrix. It reports true without checking for
    // endchar.
    DrawShape(canvas, *hit->second.Shape, Compose(hit->second.Matrix, origin));
    return true;
  }
  // operator[] creates the entry, so this glyph's shape is built only once.
  TGlyphShape& shape = shapeCache_[glyphName];
  shape.Shape = std::make_unique<TPDFGenericShape>();
  GetCommands(glyphName);
  // This sets the font dictionary for GlyphMatrix, because GetCommands may have come from the
  // cache.
  GetCharString(glyphName);
  shape.Matrix = GlyphMatrix();
  WalkOutline(*shape.Shape);
  DrawShape(canvas, *shape.Shape, Compose(shape.Matrix, origin));
  // Reports true only when the commands reached endchar.
  return std::any_of(commands_.begin(), commands_.end(), [](const TType1Op& op) { return op.Kind == TType1OpKind::EndChar; });
}

}  // namespace orv::pdx
