#include "PdxInlineImage.h"

#include <array>
#include <utility>

#include "Limits.h"
#include "PdxFlate.h"

namespace orv::pdx {

namespace {

constexpr std::string_view kWhite("\0\t\n\f\r ", 6);
constexpr std::string_view kDelimiters("\0\t\n\f\r (/<[]", 11);
constexpr size_t kMaxTokensPerHeader = 4096;

constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kAbbreviations{{
    {"/W", "/Width"}, {"/H", "/Height"}, {"/BPC", "/BitsPerComponent"}, {"/CS", "/ColorSpace"},
    {"/F", "/Filter"}, {"/DP", "/DecodeParms"}, {"/D", "/Decode"}, {"/IM", "/ImageMask"},
    {"/G", "/DeviceGray"}, {"/RGB", "/DeviceRGB"}, {"/CMYK", "/DeviceCMYK"}, {"/I", "/Indexed"},
    {"/AHx", "/ASCIIHexDecode"}, {"/A85", "/ASCII85Decode"}, {"/LZW", "/LZWDecode"}, {"/Fl", "/FlateDecode"},
    {"/RL", "/RunLengthDecode"}, {"/CCF", "/CCITTFaxDecode"}, {"/DCT", "/DCTDecode"},
}};

bool IsWhite(char c) { return kWhite.find(c) != std::string_view::npos; }

int32_t ToInteger(const std::string& token) {
  try {
    return std::stoi(token);
  } catch (...) {
    return 0;
  }
}

// The value after a key: one token, or an array's tokens joined.
std::string ReadValue(std::string_view text, size_t& position, bool expand) {
  std::string token = ReadInlineImageToken(text, position);
  if (token != "[") return expand ? ExpandInlineImageName(token) : token;
  std::string out = "[ ";
  for (size_t n = 0; n < kMaxTokensPerHeader; ++n) {
    token = ReadInlineImageToken(text, position);
    if (token.empty()) break;
    out += (expand ? ExpandInlineImageName(token) : token) + " ";
    if (token == "]") break;
  }
  out.pop_back();
  return out;
}

size_t SearchEI(std::string_view text, size_t from) {
  for (size_t at = text.find("EI", from); at != std::string_view::npos && at + 2 < text.size();
       at = text.find("EI", at + 1))
    if (IsWhite(text[at + 2])) return at;
  return std::string_view::npos;
}

int64_t ExpectedSize(const TPDFInlineImage& record) {
  int64_t size = (int64_t{record.Width} * record.BitsPerComponent + 7) / 8 * record.Height;
  if (record.ColorSpace == "/DeviceRGB") size *= 3;
  if (record.ColorSpace == "/DeviceCMYK") size *= 4;
  return size;
}

// The "EI" whose preceding Flate data inflates to about the expected size;
// only a bounded number of candidates is tried.
size_t SearchFlateEnd(std::string_view text, size_t start, int64_t expected) {
  size_t at = start;
  for (int tries = 0; tries < limits::kMaxInlineEndCandidates; ++tries) {
    at = SearchEI(text, at);
    if (at == std::string_view::npos) break;
    const auto inflated = static_cast<int64_t>(InflateString(text.substr(start, at + 2 - start)).size());
    if (expected - inflated < 4) return at;
    ++at;
  }
  return std::string_view::npos;
}

}  // namespace

std::string ReadInlineImageToken(std::string_view text, size_t& position) {
  while (position < text.size() && IsWhite(text[position])) ++position;
  if (position >= text.size()) return "";
  const size_t start = position;
  const char first = text[position];
  if (first == '(') {
    int depth = 0;
    for (; position < text.size(); ++position) {
      if (text[position] == '\\') {
        ++position;
      } else if (text[position] == '(') {
        ++depth;
      } else if (text[position] == ')' && --depth == 0) {
        ++position;
        break;
      }
    }
  } else if (first == '<') {
    position = text.find('>', position);
    if (position == std::string_view::npos) position = text.size();
    while (position < text.size() && text[position] == '>') ++position;
  } else if (first == '\'' || first == '[' || first == ']') {
    ++position;
  } else {
    position = text.find_first_of(kDelimiters, position + 1);
    if (position == std::string_view::npos) position = text.size();
  }
  position = std::min(position, text.size());
  return std::string(text.substr(start, position - start));
}

std::string ExpandInlineImageName(std::string_view token) {
  for (const auto& [abbreviated, full] : kAbbreviations)
    if (token == abbreviated) return std::string(full);
  return std::string(token);
}

bool ParseInlineImage(std::string_view text, size_t& position, TPDFInlineImage& record) {
  record = TPDFInlineImage{};
  std::string token;
  for (size_t n = 0; n < kMaxTokensPerHeader; ++n) {
    token = ExpandInlineImageName(ReadInlineImageToken(text, position));
    if (token.empty() || token == "ID") break;
    if (token == "/Width") record.Width = ToInteger(ReadInlineImageToken(text, position));
    if (token == "/Height") record.Height = ToInteger(ReadInlineImageToken(text, position));
    if (token == "/BitsPerComponent") record.BitsPerComponent = ToInteger(ReadInlineImageToken(text, position));
    if (token == "/ImageMask") {
      record.ImageMask = ReadInlineImageToken(text, position) == "true";
      record.ColorSpace = "/DeviceGray";
    }
    if (token == "/ColorSpace") record.ColorSpace = ReadValue(text, position, true);
    if (token == "/Decode") record.Decode = ReadValue(text, position, false);
    if (token == "/Filter") record.Filter = ReadValue(text, position, true);
    if (token == "/DecodeParms") {
      record.DecodeParms = ReadValue(text, position, false);
      if (!record.DecodeParms.starts_with("[")) record.DecodeParms = "[ " + record.DecodeParms + " ]";
    }
  }
  if (token != "ID") return false;
  const size_t start = std::min(position + 1, text.size());
  size_t end = std::string_view::npos;
  size_t dataEnd = std::string_view::npos;
  // Sizes from the header are never trusted to move the position back.
  const int64_t expected = std::max<int64_t>(ExpectedSize(record), 0);
  if (record.Filter == "[ /ASCII85Decode /FlateDecode ]") {
    const size_t tilde = text.find("~>", start);
    if (tilde != std::string_view::npos) {
      dataEnd = tilde + 2;
      size_t after = dataEnd;
      for (std::string t = ReadInlineImageToken(text, after); !t.empty(); t = ReadInlineImageToken(text, after))
        if (t == "EI") {
          end = after;
          break;
        }
    }
  } else if (record.Filter == "/FlateDecode") {
    end = SearchFlateEnd(text, start, expected);
  } else if (record.Filter.empty()) {
    end = SearchEI(text, start + static_cast<size_t>(std::min<int64_t>(expected, text.size() - start)));
  }
  if (end == std::string_view::npos) {
    dataEnd = std::string_view::npos;
    end = SearchEI(text, start);
  }
  if (end == std::string_view::npos) return false;
  const size_t last = dataEnd != std::string_view::npos ? dataEnd : end;
  record.Data = std::string(text.substr(start, last - start));
  record.DataStart = start;
  record.DataEnd = last;
  position = end;
  return true;
}

}  // namespace orv::pdx
