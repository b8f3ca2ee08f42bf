#include "PdxObjectScan.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "Limits.h"
#include "PdfSyntax.h"
#include "PdxStructure.h"

namespace orv::pdx {

namespace {

constexpr std::string_view kObjKeyword = "obj";
constexpr std::string_view kTrailerKeyword = "trailer";
constexpr size_t kMaxNumberDigits = 10;
constexpr int64_t kMaxGeneration = 65535;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsRegular(char c) { return !IsPDFWhiteSpace(c) && !IsPDFDelimiter(c); }

// A run of 1..10 digits read as a number; -1 when there is none.
int64_t DigitsValue(std::string_view digits) {
  if (digits.empty() || digits.size() > kMaxNumberDigits) return -1;
  int64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

// "N G obj" ends a header only as a whole word ("objstm", "object" do not).
bool EndsHeaderAt(std::string_view text, size_t keyword) {
  if (text.compare(keyword, kObjKeyword.size(), kObjKeyword) != 0) return false;
  const size_t after = keyword + kObjKeyword.size();
  return after >= text.size() || !std::isalnum(static_cast<unsigned char>(text[after]));
}

TPDFDictionary* DictionaryWithRoot(TPDFStructure& scratch, std::string_view text) {
  int32_t used = 0;
  auto* dictionary = PdxCast<TPDFDictionary>(scratch.ParseObject(text, used));
  return dictionary && dictionary->GetValue("Root") ? dictionary : nullptr;
}

}  // namespace

bool TPDFObjectScan::HoldsHeader(int64_t offset, int32_t objNum, int32_t generation) const {
  if (offset < 0 || offset >= static_cast<int64_t>(text_.size())) return false;
  auto at = static_cast<size_t>(offset);
  if (at > 0 && IsDigit(text_[at - 1])) return false;
  auto number = [&](int64_t expected) {
    const size_t from = at;
    while (at < text_.size() && IsDigit(text_[at]) && at - from <= kMaxNumberDigits) ++at;
    return DigitsValue(text_.substr(from, at - from)) == expected;
  };
  auto blanks = [&] {
    const size_t from = at;
    while (at < text_.size() && IsPDFWhiteSpace(text_[at]) && at - from <= kMaxNumberDigits) ++at;
    return at > from;
  };
  return number(objNum) && blanks() && number(generation) && blanks() && EndsHeaderAt(text_, at);
}

int64_t TPDFObjectScan::FindHeaderNear(int64_t offset, int32_t objNum, int32_t generation) const {
  // Nearest first, so a header a line away wins over a copy further off.
  for (int64_t distance = 0; distance <= limits::kMaxObjectOffsetSlip; ++distance) {
    if (HoldsHeader(offset - distance, objNum, generation)) return offset - distance;
    if (HoldsHeader(offset + distance, objNum, generation)) return offset + distance;
  }
  return -1;
}

// Walks back from "obj" over blanks, the generation, blanks and the number;
// each walk stops at the previous keyword, so the scan stays linear.
bool TPDFObjectScan::HeaderBefore(size_t keyword, TPDFObjectHeader& header) const {
  if (!EndsHeaderAt(text_, keyword)) return false;
  size_t p = keyword;
  auto skip = [&](bool (*accept)(char)) {
    const size_t end = p;
    while (p > 0 && accept(text_[p - 1])) --p;
    return text_.substr(p, end - p);
  };
  if (skip(IsPDFWhiteSpace).empty()) return false;
  const int64_t generation = DigitsValue(skip(IsDigit));
  if (skip(IsPDFWhiteSpace).empty()) return false;
  const int64_t number = DigitsValue(skip(IsDigit));
  // Some producers write the next header right after "endobj".
  if (p > 0 && IsRegular(text_[p - 1]) && !text_.substr(0, p).ends_with("endobj")) return false;
  if (number < 0 || number > INT32_MAX || generation < 0 || generation > kMaxGeneration) return false;
  header = {static_cast<int32_t>(number), static_cast<int32_t>(generation), static_cast<int64_t>(p)};
  return true;
}

// Stream data are passed over: what they hold is no object of this file.
const std::vector<TPDFObjectHeader>& TPDFObjectScan::Headers() {
  if (scanned_) return headers_;
  scanned_ = true;
  TObjKeywords keywords(text_);
  for (size_t at = keywords.Next(); at != std::string_view::npos && headers_.size() < limits::kMaxScannedObjects;
       at = keywords.Next()) {
    TPDFObjectHeader header;
    if (!HeaderBefore(at, header)) continue;
    newest_[header.ObjNum] = headers_.size();
    headers_.push_back(header);
  }
  return headers_;
}

const TPDFObjectHeader* TPDFObjectScan::Newest(int32_t objNum) {
  Headers();
  const auto found = newest_.find(objNum);
  return found == newest_.end() ? nullptr : &headers_[found->second];
}

int64_t TPDFObjectScan::EndOf(size_t headerIndex) {
  const auto& headers = Headers();
  return headerIndex + 1 < headers.size() ? headers[headerIndex + 1].Offset : static_cast<int64_t>(text_.size());
}

// Each candidate is parsed only up to the next "trailer", so every byte is
// parsed once however many keywords the file holds.
std::string TPDFObjectScan::LastTrailerKeywordText(int64_t& at) const {
  size_t end = text_.size();
  for (size_t keyword = text_.rfind(kTrailerKeyword); keyword != std::string_view::npos;
       end = keyword, keyword = keyword == 0 ? std::string_view::npos : text_.rfind(kTrailerKeyword, keyword - 1)) {
    const size_t after = keyword + kTrailerKeyword.size();
    if ((keyword > 0 && IsRegular(text_[keyword - 1])) || (after < text_.size() && IsRegular(text_[after]))) continue;
    TPDFStructure scratch;
    if (auto* dictionary = DictionaryWithRoot(scratch, text_.substr(after, end - after))) {
      at = static_cast<int64_t>(keyword);
      return dictionary->ToText();
    }
  }
  return {};
}

std::string TPDFObjectScan::LastTrailerText() {
  int64_t trailerAt = -1;
  std::string found = LastTrailerKeywordText(trailerAt);
  const auto& headers = Headers();
  // A cross-reference stream written after the last trailer is newer.
  for (size_t i = headers.size(); i-- > 0 && headers[i].Offset > trailerAt;) {
    const auto start = static_cast<size_t>(headers[i].Offset);
    const std::string_view object = text_.substr(start, static_cast<size_t>(EndOf(i)) - start);
    if (object.find("/XRef") == std::string_view::npos) continue;
    TPDFStructure scratch;
    auto* dictionary = DictionaryWithRoot(scratch, object.substr(object.find(kObjKeyword) + kObjKeyword.size()));
    if (dictionary && dictionary->GetTypeName() == "XRef") return dictionary->ToText();
  }
  return found;
}

}  // namespace orv::pdx
