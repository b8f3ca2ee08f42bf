#include "PdxIndObj.h"

#include <algorithm>
#include <cmath>

#include "CheckedMath.h"
#include "Limits.h"
#include "PdxExtra.h"

namespace orv::pdx {

namespace {

// Counts objects whose loading waits on one another (a /Length, an object
// stream), so a long chain of them ends instead of the stack.
class TFetchGuard {
 public:
  explicit TFetchGuard(TPDFObjectSource& source) : source_(source) { ++source_.FetchNesting; }
  ~TFetchGuard() { --source_.FetchNesting; }
  TFetchGuard(const TFetchGuard&) = delete;
  TFetchGuard& operator=(const TFetchGuard&) = delete;
  bool TooDeep() const { return source_.FetchNesting > limits::kMaxFetchNesting; }

 private:
  TPDFObjectSource& source_;
};

constexpr std::string_view kNumberChars = "0123456789.";
constexpr std::string_view kEndStream = "endstream";
constexpr size_t kMinStreamText = 13;

void SkipDelimiters(std::string& text) {
  size_t n = 0;
  while (n + 1 < text.size() && IsPDFWhiteSpace(text[n])) ++n;
  text.erase(0, n);
}

bool OnlyWhiteSpace(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return IsPDFWhiteSpace(c); });
}

// Where data that run up to the "endstream" at keyword end: before its end
// of line.
size_t EndBeforeKeyword(std::string_view text, size_t dataStart, size_t keyword) {
  size_t stop = keyword;
  if (stop > dataStart && text[stop - 1] == '\n') --stop;
  if (stop > dataStart && text[stop - 1] == '\r') --stop;
  return stop;
}

}  // namespace

bool DataBeforeEndstream(std::string_view text, size_t dataStart, size_t& dataLength) {
  const size_t keyword = text.find(kEndStream, dataStart);
  if (keyword == std::string_view::npos) return false;
  dataLength = EndBeforeKeyword(text, dataStart, keyword) - dataStart;
  return true;
}

std::string ReadHeaderNumber(std::string& text) {
  size_t drop = 0;
  while (text.size() - drop > 1 && kNumberChars.find(text[drop]) == std::string_view::npos) ++drop;
  text.erase(0, drop);
  if (text.size() <= 1) return {};
  size_t n = 0;
  while (n + 1 < text.size() && kNumberChars.find(text[n]) != std::string_view::npos) ++n;
  std::string token = text.substr(0, n);
  text.erase(0, n);
  return token;
}

std::string ReadHeaderKeyword(std::string& text) {
  if (text.size() <= 1) return {};
  SkipDelimiters(text);
  std::string token;
  for (std::string_view glued : {"obj(", "obj<<", "obj[", "obj/"})
    if (text.starts_with(glued)) token = "obj";
  if (token.empty()) {
    const auto delimiter = std::find_if(text.begin(), text.end(), IsPDFWhiteSpace);
    if (delimiter != text.end()) token = std::string(text.begin(), delimiter);
  }
  text.erase(0, token.size());
  SkipDelimiters(text);
  return token;
}

TPDFObject* TPDFIndObj::GetObject() {
  if (!Loaded) Load();
  if (!Decrypted) Decrypt();
  return Obj;
}

void TPDFIndObj::Decrypt() {
  if (Obj && !Decrypted) Decrypted = Document->DecryptIndirectObject(*this);
}

void TPDFIndObj::Load() {
  Loaded = true;
  TFetchGuard guard(*Document);
  TPDFStructure& structure = Document->ObjectStructure();
  std::string text = guard.TooDeep() ? std::string() : Document->GetObjectText(*this);
  // An object stream was decrypted as a whole.
  if (Compressed) Decrypted = true;
  const int32_t number = PdxStrToIntDef(ReadHeaderNumber(text), 0);
  const int32_t generation = PdxStrToIntDef(ReadHeaderNumber(text), 0);
  const std::string keyword = ReadHeaderKeyword(text);
  TPDFObject* object = nullptr;
  if (number == ObjNum && generation == Generation && keyword == "obj") {
    object = structure.StringToObject(text);
    size_t dataStart = 0;
    size_t dataLength = 0;
    if (auto* dictionary = PdxCast<TPDFDictionary>(object); dictionary && FindStreamData(text, dataStart, dataLength)) {
      TPDFStream* stream = structure.NewStream(std::string_view(text).substr(dataStart, dataLength), false);
      stream->Dictionary->Assign(*dictionary);
      stream->Dictionary->SetValue("Length", structure.NewNumeric(static_cast<double>(stream->Data.size())));
      object = stream;
    }
  } else {
    object = structure.NewNull();
  }
  object->SetIndirect(number, generation);
  Obj = object;
}

int64_t TPDFIndObj::StreamLength(const TPDFDictionary& dictionary) {
  TPDFObject* length = dictionary.GetValue("Length");
  if (auto* ref = PdxCast<TPDFIndRef>(length)) {
    TPDFIndObj* target = Document->FindIndObj(ref->RefNumber);
    length = target ? target->GetObject() : nullptr;
  }
  auto* number = PdxCast<TPDFNumeric>(length);
  if (!number) return -1;
  return std::max<int64_t>(0, SaturateCast<int32_t>(std::nearbyint(number->Value)));
}

bool TPDFIndObj::FindStreamData(std::string_view text, size_t& dataStart, size_t& dataLength) {
  if (text.find("stream") == std::string_view::npos) return false;
  TPDFStructure scratch;
  int32_t used = 0;
  auto* dictionary = PdxCast<TPDFDictionary>(scratch.ParseObject(text, used));
  const auto from = static_cast<size_t>(used);
  if (!dictionary || text.size() < from + 1 + kMinStreamText) return false;
  const size_t keyword = text.find("stream", from);
  if (keyword == std::string_view::npos) return false;
  size_t p = keyword + 6;
  while (p < text.size() && IsPDFBlank(text[p])) ++p;
  if (p < text.size() && text[p] == '\r') p += p + 1 < text.size() && text[p + 1] == '\n' ? 2 : 1;
  else if (p < text.size() && text[p] == '\n') ++p;
  else return false;
  dataStart = p;
  const int64_t length = StreamLength(*dictionary);
  // A /Length that cannot be used, or that reaches past the object: the
  // data run up to the first "endstream" after them. Then only a keyword
  // right after the dictionary makes a stream: a dictionary followed by
  // the text of other objects (an offset out of step) stays a dictionary.
  if (length < 0 || static_cast<int64_t>(dataStart) + length > static_cast<int64_t>(text.size()))
    return OnlyWhiteSpace(text.substr(from, keyword - from)) && DataBeforeEndstream(text, dataStart, dataLength);
  const int64_t end = static_cast<int64_t>(dataStart) + length;
  // A /Length a few bytes too long reaches into the keyword: the data end
  // before it (and before its end of line) instead of taking part of it.
  const size_t overshoot = end > 0 ? text.rfind(kEndStream, static_cast<size_t>(end) - 1) : std::string_view::npos;
  if (overshoot != std::string_view::npos && overshoot >= dataStart &&
      overshoot + kEndStream.size() + 2 > static_cast<size_t>(end)) {
    dataLength = EndBeforeKeyword(text, dataStart, overshoot) - dataStart;
    return true;
  }
  auto at = static_cast<size_t>(end);
  if (at < text.size() && IsPDFBlank(text[at])) ++at;
  if (at < text.size() && text[at] == 'n' && at > 0) --at;
  if (at < text.size() && text[at] == '\r') ++at;
  if (at < text.size() && text[at] == '\n') ++at;
  const size_t found = text.find(kEndStream, at);
  if (found == std::string_view::npos) {
    // No keyword after the /Length: it overshot, past an "endstream" further back.
    if (DataBeforeEndstream(text, dataStart, dataLength)) return true;
    // No keyword at all (a misspelt one): the /Length, direct or held by
    // another object, still says where the data end.
    dataLength = static_cast<size_t>(length);
    return true;
  }
  dataLength = static_cast<size_t>(length) + (found - at);
  dataLength = std::min(dataLength, text.size() - dataStart);
  return true;
}

int32_t TPDFObjectStream::Pairs() const {
  return Offsets ? std::clamp<int32_t>(Offsets->GetCount() / 2, 0, std::max(Count, 0)) : 0;
}

int32_t TPDFObjectStream::NumberAt(int32_t pair) const {
  auto* number = PdxCast<TPDFNumeric>(Offsets->GetItem(2 * pair));
  return number ? number->GetInteger() : -1;
}

int32_t TPDFObjectStream::PairOf(int32_t objNum, int32_t listedIndex) {
  const int32_t pairs = Pairs();
  if (listedIndex >= 0 && listedIndex < pairs && NumberAt(listedIndex) == objNum) return listedIndex;
  if (byNumber_.empty()) {
    for (int32_t pair = 0; pair < pairs; ++pair) byNumber_.emplace_back(NumberAt(pair), pair);
    std::sort(byNumber_.begin(), byNumber_.end());
  }
  const auto listed = std::lower_bound(byNumber_.begin(), byNumber_.end(), std::make_pair(objNum, INT32_MIN));
  return listed != byNumber_.end() && listed->first == objNum ? listed->second : -1;
}

}  // namespace orv::pdx
