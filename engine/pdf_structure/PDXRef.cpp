#include "PDXRef.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "FileStream.h"
#include "Limits.h"
#include "PDArray.h"
#include "PDBaseExceptions.h"
#include "PDDictionary.h"
#include "PDDocumentIntf.h"
#include "PDError.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDLexer.h"
#include "PDParser.h"
#include "PDStream.h"
#include "PdfSyntax.h"
#include "Streams.h"

namespace orv {

namespace {

constexpr std::string_view kStartXRef = "startxref";
constexpr std::string_view kTrailer = "trailer";
constexpr int32_t kInitialEntries = 1024;
constexpr int32_t kMaxFieldWidth = 4;  // a wider field cannot hold an int32 offset

bool AsInteger(const TovPDBaseObject* object, int32_t& value) {
  if (!object || !object->IsInteger()) return false;
  value = static_cast<const TovPDInteger*>(object)->GetValue();
  return true;
}

bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Start of the last "startxref" of text that stands as a whole word (any
// letter case); npos when there is none. The last one counts: an incremental
// update or a linearized file's first-page section puts earlier ones before it.
size_t FindLastStartXRef(std::string_view text) {
  for (size_t at = text.size(); at >= kStartXRef.size();) {
    --at;
    size_t start = at + 1 - kStartXRef.size();
    bool match = std::equal(kStartXRef.begin(), kStartXRef.end(), text.begin() + static_cast<ptrdiff_t>(start),
                            [](char a, char b) { return std::tolower(static_cast<unsigned char>(b)) == a; });
    if (!match) continue;
    bool before = start > 0 && IsAlnum(text[start - 1]);
    bool after = at + 1 < text.size() && IsAlnum(text[at + 1]);
    if (!before && !after) return start;
  }
  return std::string_view::npos;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads "N G" backwards from the "obj" at position at: white space, digits,
// white space, digits, with nothing but white space or a delimiter before.
bool ObjectHeaderBefore(std::string_view text, size_t at, int32_t& number, int32_t& generation, size_t& start) {
  if (at + 3 < text.size() && IsAlnum(text[at + 3])) return false;  // "object", "objstm"
  size_t p = at;
  auto skip = [&](bool (*accept)(char)) {
    const size_t end = p;
    while (p > 0 && accept(text[p - 1])) --p;
    return end - p;
  };
  if (skip(IsSpace) == 0) return false;
  const size_t generationEnd = p;
  if (skip(IsDigit) == 0) return false;
  const size_t generationStart = p;
  if (skip(IsSpace) == 0) return false;
  const size_t numberEnd = p;
  if (skip(IsDigit) == 0) return false;
  if (p > 0 && !IsSpace(text[p - 1]) && text[p - 1] != '>' && text[p - 1] != ']' && text[p - 1] != ')') return false;
  auto parse = [&](size_t begin, size_t end, int32_t& value) {
    auto [last, error] = std::from_chars(text.data() + begin, text.data() + end, value);
    return error == std::errc() && last == text.data() + end;
  };
  start = p;
  return parse(p, numberEnd, number) && parse(generationStart, generationEnd, generation);
}

bool IsLineBreakOrNul(char c) { return c == '\0' || c == '\t' || c == '\n' || c == '\r'; }

// The decimal number after the keyword: blanks and line ends skipped, up to
// the next line end, trimmed; 0 when it is not a number.
int32_t NumberAfter(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size() && (IsLineBreakOrNul(text[begin]) || text[begin] == ' ')) ++begin;
  size_t end = begin;
  while (end < text.size() && !IsLineBreakOrNul(text[end])) ++end;
  while (end > begin && text[end - 1] == ' ') --end;
  int32_t value = 0;
  auto [last, error] = std::from_chars(text.data() + begin, text.data() + end, value);
  return error == std::errc() && last == text.data() + end ? value : 0;
}

std::string ReadPlatformBytes(TStream& stream, int64_t start, int64_t count) {
  std::string bytes(static_cast<size_t>(count), '\0');
  stream.SetPosition(start);
  int32_t read = stream.Read(bytes.data(), static_cast<int32_t>(count));
  bytes.resize(static_cast<size_t>(std::max(read, 0)));
  return bytes;
}

// The decoded data of a stream object.
std::string ReadAll(TovPDStream& stream) {
  std::string data;
  stream.Reset();
  for (int32_t c = stream.GetChar(); c >= 0; c = stream.GetChar()) data.push_back(static_cast<char>(c));
  return data;
}

std::unique_ptr<TovPDParser> MakeParser(std::shared_ptr<TovStream> window, TovPDDocumentIntf* document,
                                        bool allowStreams) {
  return std::make_unique<TovPDParser>(document, std::make_unique<TovPDLexer>(std::move(window)), allowStreams);
}

std::unique_ptr<TovPDBaseObject> Next(TovPDParser& parser) { return parser.GetObject("", 0, 0); }

// Big-endian number of width bytes at position, which advances.
uint32_t ReadField(std::span<const uint8_t> data, size_t& position, int32_t width) {
  uint32_t value = 0;
  for (int32_t i = 0; i < width; ++i) value = (value << 8) | data[position++];
  return value;
}

// Marks one object as being fetched for the lifetime of the mark.
class TFetchMark {
 public:
  TFetchMark(std::set<int32_t>& fetching, int32_t number) : fetching_(fetching), number_(number) {
    fetching_.insert(number);
  }
  ~TFetchMark() { fetching_.erase(number_); }
  TFetchMark(const TFetchMark&) = delete;
  TFetchMark& operator=(const TFetchMark&) = delete;

 private:
  std::set<int32_t>& fetching_;
  int32_t number_;
};

}  // namespace

// ---- TovObjectStream

TovObjectStream::TovObjectStream(TovPDXRef& xref, int32_t streamNumber) : number_(streamNumber) {
  std::unique_ptr<TovPDBaseObject> object = xref.Fetch(streamNumber);
  if (!object->IsStream()) return;
  auto& stream = static_cast<TovPDStream&>(*object);
  const TovPDDictionary* dictionary = stream.GetDictionary();
  int32_t count = 0;
  int32_t first = 0;
  if (!dictionary || !AsInteger(dictionary->GetValue("N"), count) || count <= 0 ||
      !AsInteger(dictionary->GetValue("First"), first) || first < 0) {
    return;
  }
  Parse(ReadAll(stream), count, first, xref.GetDocument());
}

TovObjectStream::~TovObjectStream() = default;

void TovObjectStream::Parse(const std::string& data, int32_t count, int32_t first, TovPDDocumentIntf* document) {
  const auto size = static_cast<int32_t>(data.size());
  auto memory = std::make_shared<TMemoryStream>(data);
  auto window = [&](int64_t start, int64_t end) {
    start = std::clamp<int64_t>(start, 0, size);
    end = std::clamp<int64_t>(end, start, size);
    return std::make_shared<TovFileStream>(memory, static_cast<int32_t>(start),
                                           static_cast<int32_t>(end - start), true);
  };
  // Header: up to N pairs of object number and offset. Producers overstate
  // /N, and some fill the slots they leave unused with "0 0": the header ends
  // at the first pair that is not there or that goes back, and the objects
  // listed before it are read, as other readers read them.
  std::unique_ptr<TovPDParser> header = MakeParser(window(0, first), nullptr, false);
  std::vector<int32_t> numbers;
  std::vector<int32_t> offsets;
  for (int32_t j = 0; j < count; ++j) {
    int32_t number = 0;
    int32_t offset = 0;
    if (!AsInteger(Next(*header).get(), number) || !AsInteger(Next(*header).get(), offset) || number < 0 ||
        offset < 0 || (!offsets.empty() && offset < offsets.back())) {
      break;
    }
    numbers.push_back(number);
    offsets.push_back(offset);
  }
  for (size_t j = 0; j < offsets.size(); ++j) {
    // Each byte is parsed once: a pair at the offset of the one before lists nothing.
    if (j > 0 && offsets[j] == offsets[j - 1]) {
      objects_.push_back(std::make_unique<TovPDError>());
      continue;
    }
    size_t next = j + 1;
    while (next < offsets.size() && offsets[next] == offsets[j]) ++next;
    const int64_t start = int64_t{first} + offsets[j];
    const int64_t end = next < offsets.size() ? int64_t{first} + offsets[next] : size;
    std::unique_ptr<TovPDBaseObject> object = Next(*MakeParser(window(start, end), document, false));
    if (object->IsEOF()) object = std::make_unique<TovPDError>();
    objects_.push_back(std::move(object));
  }
  objectNumbers_ = std::move(numbers);
  IndexNumbers();
}

void TovObjectStream::IndexNumbers() {
  byNumber_.reserve(objectNumbers_.size());
  for (size_t index = 0; index < objectNumbers_.size(); ++index)
    byNumber_.emplace_back(objectNumbers_[index], static_cast<int32_t>(index));
  std::sort(byNumber_.begin(), byNumber_.end());
}

int32_t TovObjectStream::IndexOf(int32_t objectNumber, int32_t index) const {
  if (index >= 0 && index < GetCount() && objectNumbers_[static_cast<size_t>(index)] == objectNumber) return index;
  const auto listed = std::lower_bound(byNumber_.begin(), byNumber_.end(), std::make_pair(objectNumber, INT32_MIN));
  return listed != byNumber_.end() && listed->first == objectNumber ? listed->second : -1;
}

std::unique_ptr<TovPDBaseObject> TovObjectStream::GetObject(int32_t index, int32_t objectNumber) const {
  const int32_t found = IndexOf(objectNumber, index);
  if (found < 0) return std::make_unique<TovPDError>();
  return objects_[static_cast<size_t>(found)]->Clone();
}

// ---- TovScannedObjects

TovScannedObjects::TovScannedObjects(std::string_view text, const std::map<int32_t, TovPDXRefEntry>& scanned)
    : text_(text) {
  headers_.reserve(scanned.size());
  for (const auto& [number, entry] : scanned) headers_.emplace_back(entry.GetOffset(), number);
  std::sort(headers_.begin(), headers_.end());
}

bool TovScannedObjects::Holds(size_t index, std::string_view word) const {
  const size_t start = static_cast<size_t>(headers_[index].first);
  const size_t end = index + 1 < headers_.size() ? static_cast<size_t>(headers_[index + 1].first) : text_.size();
  return text_.substr(start, end - start).find(word) != std::string_view::npos;
}

// ---- TovPDXRef

TovPDXRef::TovPDXRef(TovPDDocumentIntf* document, std::shared_ptr<TovFileStream> stream)
    : stream_(std::move(stream)), document_(document) {}

TovPDXRef::~TovPDXRef() = default;

int64_t TovPDXRef::FileSize() const { return stream_ ? stream_->GetStream()->GetSize() : 0; }

std::string TovPDXRef::FileText() const { return ReadPlatformBytes(*stream_->GetStream(), 0, FileSize()); }

bool TovPDXRef::Read() {
  try {
    int32_t offset = FindStartXRef();
    // Each section once: a /Prev chain that leads back to a section already
    // read ends there as a broken one does, else it would be followed for ever.
    std::set<int32_t> visited;
    for (bool older = true; older;) {
      if (!visited.insert(offset).second || static_cast<int>(visited.size()) > limits::kMaxXRefSections) {
        ok_ = false;
        break;
      }
      older = ReadSection(offset);
    }
  } catch (const PDBaseExceptions::ExStartXrefNotFound&) {
    if (!Rebuild()) throw;
    return false;
  } catch (const PDBaseExceptions::ExImproperCrossRefTableOrStream&) {
    if (!Rebuild()) throw;
    return false;
  }
  // A chain that broke off (a /Prev missing its section or leading back)
  // leaves objects unlisted; other readers find them by scanning the file,
  // and so do we. Objects after the startxref read may be an update the
  // chain does not reach (a download cut inside it, its startxref lost):
  // the file is rebuilt from the scan, as other readers do, unless it is
  // encrypted (its object streams cannot be read before the password is).
  const bool update = !trailer_->GetRawValue("Encrypt") && UpdateFollowsTheStartXRef();
  if (!ok_) ListScannedObjects();
  if (update) RebuildOrKeepTheChain();
  RebuildUnlessTheRootLeads();
  return ok_;
}

bool TovPDXRef::UpdateFollowsTheStartXRef() {
  if (startXRefAt_ < 0 || startXRefAt_ >= FileSize()) return false;
  const std::string tail = ReadPlatformBytes(*stream_->GetStream(), startXRefAt_, FileSize() - startXRefAt_);
  if (ok_ && !UpdateOutrunsTheStartXRef(tail)) return false;
  TObjKeywords keywords(tail);
  for (size_t at = keywords.Next(); at != std::string::npos; at = keywords.Next()) {
    int32_t number = 0;
    int32_t generation = 0;
    size_t start = 0;
    if (ObjectHeaderBefore(tail, at, number, generation, start)) return true;
  }
  return false;
}

int32_t TovPDXRef::FindStartXRef() {
  if (startXRef_ != 0) return startXRef_;
  const int64_t size = FileSize();
  if (size <= 0) throw PDBaseExceptions::ExInvalidPDFFile();
  TStream& file = *stream_->GetStream();
  const int64_t window = std::min<int64_t>(size, limits::kStartXRefWindow);
  std::string text = ReadPlatformBytes(file, size - window, window);
  size_t at = FindLastStartXRef(text);
  int64_t textStart = size - window;
  if (at == std::string::npos && window < size) {
    text = ReadPlatformBytes(file, 0, size);
    at = FindLastStartXRef(text);
    textStart = 0;
  }
  if (at != std::string::npos) startXRefAt_ = textStart + static_cast<int64_t>(at);
  int32_t offset = at == std::string::npos ? 0 : NumberAfter(std::string_view(text).substr(at + kStartXRef.size()));
  if (offset <= 0 || offset >= size) throw PDBaseExceptions::ExStartXrefNotFound();
  startXRef_ = offset;
  return offset;
}

bool TovPDXRef::ReadSection(int32_t& offset) {
  bool result = false;
  if (offset >= 0 && offset < FileSize()) {
    std::unique_ptr<TovPDParser> parser = SectionParser(offset);
    std::unique_ptr<TovPDBaseObject> first = Next(*parser);
    if (first->IsCommand()) {
      result = ReadTable(*parser, offset);
    } else if (first->IsInteger()) {
      std::unique_ptr<TovPDBaseObject> generation = Next(*parser);
      std::unique_ptr<TovPDBaseObject> keyword = Next(*parser);
      std::unique_ptr<TovPDBaseObject> body = generation->IsInteger() && keyword->CommandEquals("obj")
                                                  ? Next(*parser)
                                                  : std::make_unique<TovPDError>();
      if (body->IsStream()) result = ReadXRefStream(static_cast<TovPDStream&>(*body), offset);
      else ok_ = false;
    } else {
      ok_ = false;  // an offset that misses every kind of section
    }
  } else {
    ok_ = false;
  }
  if (!trailer_) throw PDBaseExceptions::ExImproperCrossRefTableOrStream();
  trailer_->SetDocument(document_);
  return result;
}

std::unique_ptr<TovPDParser> TovPDXRef::SectionParser(int32_t offset) const {
  // Without the document: cross-reference streams are never encrypted and
  // their dictionaries hold only direct values.
  std::unique_ptr<TovPDParser> parser = MakeParser(stream_->MakeSubStream(offset, 0, false), nullptr, true);
  parser->SetEndstreamIndex(document_ ? document_->GetEndstreamIndex() : nullptr);
  return parser;
}

bool TovPDXRef::ReadTable(TovPDParser& parser, int32_t& offset) {
  tableFree_.clear();
  for (std::unique_ptr<TovPDBaseObject> object = Next(parser); !object->CommandEquals("trailer");
       object = Next(parser)) {
    int32_t first = 0;
    int32_t count = 0;
    if (!AsInteger(object.get(), first) || !AsInteger(Next(parser).get(), count) || first < 0 || count < 0 ||
        !ReadTableSubsection(parser, first, count)) {
      ok_ = false;
      tableFree_.clear();
      return false;
    }
  }
  bool result = ReadTrailer(parser, offset);
  tableFree_.clear();
  return result;
}

bool TovPDXRef::ReadTableSubsection(TovPDParser& parser, int32_t first, int32_t count) {
  if (!Grow(first, count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t offset = 0;
    int32_t generation = 0;
    if (!AsInteger(Next(parser).get(), offset) || !AsInteger(Next(parser).get(), generation)) return false;
    std::unique_ptr<TovPDBaseObject> kind = Next(parser);
    const bool inUse = kind->CommandEquals("n");
    if (!inUse && !kind->CommandEquals("f")) return false;
    const int32_t number = first + i;
    if (GetEntry(number).IsSet()) continue;
    SetEntry(number, offset, generation, inUse ? TovPDXRefEntry::kInUse : TovPDXRefEntry::kFree);
    if (!inUse) tableFree_.insert(number);
  }
  return true;
}

bool TovPDXRef::ReadTrailer(TovPDParser& parser, int32_t& offset) {
  std::unique_ptr<TovPDBaseObject> object = Next(parser);
  if (!object->IsDictionary()) {
    ok_ = false;
    return false;
  }
  const auto& trailer = static_cast<const TovPDDictionary&>(*object);
  TakeTrailer(trailer);
  int32_t streamOffset = 0;
  if (AsInteger(trailer.GetValue("XRefStm"), streamOffset) && streamOffset >= 0 && streamOffset < FileSize()) {
    // A hybrid file: the stream's entries complete the table; the stream's
    // own /Prev is not followed, the table's is.
    std::unique_ptr<TovPDParser> streamParser = SectionParser(streamOffset);
    std::unique_ptr<TovPDBaseObject> number = Next(*streamParser);
    std::unique_ptr<TovPDBaseObject> generation = Next(*streamParser);
    std::unique_ptr<TovPDBaseObject> keyword = Next(*streamParser);
    std::unique_ptr<TovPDBaseObject> body = Next(*streamParser);
    int32_t ignoredPrev = 0;
    if (!number->IsInteger() || !generation->IsInteger() || !keyword->CommandEquals("obj") || !body->IsStream() ||
        !ReadXRefStream(static_cast<TovPDStream&>(*body), ignoredPrev)) {
      ok_ = false;
    }
  }
  return AsInteger(trailer.GetValue("Prev"), offset);
}

bool TovPDXRef::ReadXRefStream(TovPDStream& stream, int32_t& offset) {
  const TovPDDictionary* dictionary = stream.GetDictionary();
  int32_t size = 0;
  const TovPDBaseObject* w = dictionary ? dictionary->GetValue("W") : nullptr;
  int32_t widths[3] = {0, 0, 0};
  const TovPDBaseObject* index = dictionary ? dictionary->GetValue("Index") : nullptr;
  const bool indexed = index && index->IsArray();
  // A sparse /Index names its own subsections: a /Size past what the file
  // could list is no reason to refuse them.
  bool valid = dictionary && AsInteger(dictionary->GetValue("Size"), size) && size >= 0 && (Grow(0, size) || indexed) &&
               w && w->IsArray() && static_cast<const TovPDArray*>(w)->GetCount() >= 3;
  for (int32_t i = 0; valid && i < 3; ++i) {
    valid = AsInteger(static_cast<const TovPDArray*>(w)->GetItem(i), widths[i]) && widths[i] >= 0 &&
            widths[i] <= kMaxFieldWidth;
  }
  if (!valid) {
    ok_ = false;
    return false;
  }
  const std::string data = ReadAll(stream);
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  size_t position = 0;
  if (indexed) {
    const auto* pairs = static_cast<const TovPDArray*>(index);
    for (int32_t i = 0; valid && i + 1 < pairs->GetCount(); i += 2) {
      int32_t first = 0;
      int32_t count = 0;
      valid = AsInteger(pairs->GetItem(i), first) && AsInteger(pairs->GetItem(i + 1), count) && first >= 0 &&
              count >= 0 && ReadStreamSubsection(bytes, position, widths, first, count);
    }
  } else {
    valid = ReadStreamSubsection(bytes, position, widths, 0, size);
  }
  if (!valid) {
    ok_ = false;
    return false;
  }
  TakeTrailer(*dictionary);
  return AsInteger(dictionary->GetValue("Prev"), offset);
}

bool TovPDXRef::ReadStreamSubsection(std::span<const uint8_t> data, size_t& position, const int32_t (&widths)[3],
                                     int32_t first, int32_t count) {
  if (!Grow(first, count)) return false;
  const size_t entryWidth = static_cast<size_t>(widths[0] + widths[1] + widths[2]);
  for (int32_t i = 0; i < count; ++i) {
    // Data that ends before the entries it announces ends the subsection.
    if (position + entryWidth > data.size()) return false;
    uint32_t type = widths[0] == 0 ? 1 : ReadField(data, position, widths[0]);
    uint32_t second = ReadField(data, position, widths[1]);
    uint32_t third = ReadField(data, position, widths[2]);
    if (type > TovPDXRefEntry::kCompressed || second > std::numeric_limits<int32_t>::max() ||
        third > std::numeric_limits<int32_t>::max()) {
      return false;
    }
    StoreIfUnset(first + i, static_cast<int32_t>(second), static_cast<int32_t>(third), static_cast<uint8_t>(type));
  }
  return true;
}

void TovPDXRef::StoreIfUnset(int32_t index, int32_t offset, int32_t generation, uint8_t type) {
  // Word's hybrid files list objects of object streams as free in the table
  // and as compressed in the /XRefStm (ISO 32000-1, 7.5.8.4).
  if (GetEntry(index).IsSet() && !tableFree_.contains(index)) return;
  tableFree_.erase(index);
  SetEntry(index, offset, generation, type);
}

bool TovPDXRef::Grow(int64_t first, int64_t count) {
  const int64_t needed = first + count;
  // Every entry listed takes some bytes of the file: a count beyond the file
  // size is damage. The numbers themselves may pass the file size and the
  // trailer's /Size, as other readers take them, up to their bound.
  if (count > std::max<int64_t>(FileSize(), kInitialEntries) || needed - 1 > limits::kMaxObjectNumber) return false;
  lastObjectNumber_ = std::max<int64_t>(lastObjectNumber_, needed - 1);
  int64_t size = GetSize();
  if (size >= needed) return true;
  size = size == 0 ? kInitialEntries : size * 2;
  while (size < needed) size *= 2;
  size_ = static_cast<int32_t>(std::min<int64_t>(size, limits::kMaxObjectNumber + 1));
  return true;
}

void TovPDXRef::EnsureSize(int32_t size) { size_ = std::max(size_, size); }

const TovPDXRefEntry& TovPDXRef::GetEntry(int32_t index) const {
  static const TovPDXRefEntry kUnset;
  auto found = entries_.find(index);
  return found == entries_.end() ? kUnset : found->second;
}

void TovPDXRef::SetEntry(int32_t index, int32_t offset, int32_t generation, uint8_t type) {
  if (index < 0) return;
  if (index >= GetSize()) EnsureSize(static_cast<int32_t>(std::min<int64_t>(int64_t{index} + kInitialEntries, INT32_MAX)));
  entries_[index] = TovPDXRefEntry(offset, generation, type);
}

void TovPDXRef::TakeTrailer(const TovPDDictionary& dictionary) {
  if (trailer_) return;
  std::unique_ptr<TovPDBaseObject> copy = dictionary.Clone();
  trailer_.reset(static_cast<TovPDDictionary*>(copy.release()));
}

std::unique_ptr<TovPDBaseObject> TovPDXRef::Fetch(int32_t objectNumber) {
  if (!stream_) throw PDBaseExceptions::ExInvalidStream();
  if (objectNumber < 0 || objectNumber >= GetSize() || fetching_.contains(objectNumber) ||
      static_cast<int>(fetching_.size()) >= limits::kMaxFetchNesting) {
    return std::make_unique<TovPDError>();
  }
  TFetchMark mark(fetching_, objectNumber);
  const TovPDXRefEntry entry = GetEntry(objectNumber);
  std::unique_ptr<TovPDBaseObject> result;
  if (entry.GetType() == TovPDXRefEntry::kInUse) result = FetchUncompressed(objectNumber, entry);
  else if (entry.GetType() == TovPDXRefEntry::kCompressed) result = FetchCompressed(objectNumber, entry);
  else result = std::make_unique<TovPDError>();
  if (result->IsError()) return result;
  result->SetObjectNumber(objectNumber);
  result->SetGenerationNumber(entry.GetGeneration());
  result->SetModified(false);
  if (result->IsStream()) {
    TovPDDictionary* dictionary = static_cast<TovPDStream&>(*result).GetDictionary();
    if (dictionary) dictionary->SetModified(false);
  }
  return result;
}

std::unique_ptr<TovPDBaseObject> TovPDXRef::FetchUncompressed(int32_t objectNumber, const TovPDXRefEntry& entry) {
  std::unique_ptr<TovPDBaseObject> object = ParseAt(entry.GetOffset(), objectNumber, entry.GetGeneration());
  if (!object->IsError()) return object;
  // An offset that misses its object: the object may still be in the file.
  ScanObjects();
  auto found = scanned_.find(objectNumber);
  if (found == scanned_.end() || found->second.GetOffset() == entry.GetOffset()) return object;
  return ParseAt(found->second.GetOffset(), objectNumber, found->second.GetGeneration());
}

std::unique_ptr<TovPDBaseObject> TovPDXRef::ParseAt(int32_t offset, int32_t objectNumber, int32_t generation) {
  if (offset < 0 || offset >= FileSize()) return std::make_unique<TovPDError>();
  std::unique_ptr<TovPDParser> parser = MakeParser(stream_->MakeSubStream(offset, 0, false), document_, true);
  int32_t number = 0;
  int32_t foundGeneration = 0;
  if (!AsInteger(Next(*parser).get(), number) || number != objectNumber ||
      !AsInteger(Next(*parser).get(), foundGeneration) || foundGeneration != generation ||
      !Next(*parser)->CommandEquals("obj")) {
    return std::make_unique<TovPDError>();
  }
  const bool encrypted = document_ && document_->IsEncrypted();
  std::unique_ptr<TovPDBaseObject> object =
      parser->GetObject(encrypted ? TovPDParser::kDecryptMarker : "", objectNumber, generation);
  if (object->IsEOF()) return std::make_unique<TovPDError>();
  return object;
}

void TovPDXRef::ScanObjects() {
  if (scanDone_ || !stream_) return;
  ScanObjectsIn(FileText());
}

void TovPDXRef::ListScannedObjects() {
  const std::string text = FileText();
  if (!scanDone_) ScanObjectsIn(text);
  // An encrypted object stream cannot be read before the password is known.
  if (!trailer_->GetRawValue("Encrypt")) AddObjectStreamEntries(TovScannedObjects(text, scanned_));
}

void TovPDXRef::RebuildUnlessTheRootLeads() {
  // An encrypted file's object streams cannot be read before the password
  // is known, so its root cannot be judged yet.
  if (trailer_->GetRawValue("Encrypt") || HasPageTree(Resolved(trailer_->GetRawValue("Root")).get())) return;
  RebuildOrKeepTheChain();
}

void TovPDXRef::RebuildOrKeepTheChain() {
  std::map<int32_t, TovPDXRefEntry> entries = entries_;
  const int32_t size = size_;
  const int32_t lastObjectNumber = lastObjectNumber_;
  const bool ok = ok_;
  std::unique_ptr<TovPDDictionary> trailer = std::move(trailer_);
  if (Rebuild()) return;
  entries_ = std::move(entries);
  size_ = size;
  lastObjectNumber_ = lastObjectNumber;
  ok_ = ok;
  trailer_ = std::move(trailer);
}

// Stream data are passed over: what they hold is no object of this file.
void TovPDXRef::ScanObjectsIn(const std::string& text) {
  scanDone_ = true;
  TObjKeywords keywords(text);
  for (size_t at = keywords.Next(); at != std::string::npos; at = keywords.Next()) {
    int32_t number = 0;
    int32_t generation = 0;
    size_t start = 0;
    if (ObjectHeaderBefore(text, at, number, generation, start)) {
      scanned_[number] = TovPDXRefEntry(static_cast<int32_t>(start), generation, TovPDXRefEntry::kInUse);
    }
  }
  for (const auto& [number, entry] : scanned_) {
    if (Grow(number, 1) && !GetEntry(number).IsSet()) {
      SetEntry(number, entry.GetOffset(), entry.GetGeneration(), entry.GetType());
      scanFilled_.insert(number);
    }
  }
}

bool TovPDXRef::Rebuild() {
  // What the unreadable sections set may be wrong: the scan starts afresh.
  entries_.clear();
  size_ = 0;
  trailer_.reset();
  ForgetObjectStreams();
  scanned_.clear();
  scanFilled_.clear();
  lastObjectNumber_ = 0;
  ok_ = false;
  const std::string text = FileText();
  ScanObjectsIn(text);
  const TovScannedObjects objects(text, scanned_);
  AddObjectStreamEntries(objects);
  int64_t trailerAt = -1;
  std::unique_ptr<TovPDDictionary> found = LastTrailerDictionary(text, trailerAt);
  for (size_t i = objects.Count(); i-- > 0 && objects.Offset(i) > trailerAt;) {
    if (!objects.Holds(i, "/XRef")) continue;
    std::unique_ptr<TovPDBaseObject> object = Fetch(objects.Number(i));
    const TovPDDictionary* dictionary =
        object->IsStream() ? static_cast<TovPDStream&>(*object).GetDictionary() : nullptr;
    if (dictionary && dictionary->HasType("XRef") && dictionary->GetRawValue("Root")) {
      found.reset(static_cast<TovPDDictionary*>(dictionary->Clone().release()));
      break;
    }
  }
  auto trailer = std::make_unique<TovPDDictionary>(document_);
  for (const char* key : {"Root", "Info", "Encrypt", "ID"}) {
    const TovPDBaseObject* value = found ? found->GetRawValue(key) : nullptr;
    if (value) trailer->AddValue(key, value->Clone());
  }
  if (!HasPageTree(Resolved(trailer->GetRawValue("Root")).get())) {
    trailer->RemoveValue("Root");
    if (const int32_t number = NewestCatalog(objects); number >= 0)
      trailer->AddValue("Root", std::make_unique<TovPDIndirectRef>(number, GetEntry(number).GetGeneration()));
  }
  ForgetObjectStreams();
  if (!trailer->GetRawValue("Root")) return false;
  trailer_ = std::move(trailer);
  return true;
}

void TovPDXRef::AddObjectStreamEntries(const TovScannedObjects& objects) {
  // Newest first, so that an object stream of an update wins over an older one.
  for (size_t i = objects.Count(); i-- > 0;) {
    if (objects.Holds(i, "/ObjStm")) AddObjectStreamEntries(objects.Number(i), objects.Offset(i));
  }
}

void TovPDXRef::AddObjectStreamEntries(int32_t streamNumber, int64_t streamOffset) {
  std::unique_ptr<TovObjectStream> stream;
  try {
    stream = std::make_unique<TovObjectStream>(*this, streamNumber);
  } catch (const EPDFProcessor&) {
    return;  // a stream that cannot be decoded lists nothing; the rest of the scan stands
  }
  const TovObjectStream& objects = *stream;
  for (int32_t i = 0; i < objects.GetCount(); ++i) {
    const int32_t number = objects.GetObjectNumberAt(i);
    // What the sections listed stands; of the copies the scan finds, the
    // later in the file wins, in an object stream or not.
    const TovPDXRefEntry& listed = GetEntry(number);
    const bool superseded = scanFilled_.contains(number) && listed.GetType() == TovPDXRefEntry::kInUse &&
                            listed.GetOffset() < streamOffset;
    if (Grow(number, 1) && (!listed.IsSet() || superseded)) {
      SetEntry(number, streamNumber, i, TovPDXRefEntry::kCompressed);
      scanFilled_.insert(number);
    }
  }
}

int32_t TovPDXRef::NewestCatalog(const TovScannedObjects& objects) {
  std::vector<std::pair<int64_t, int32_t>> candidates;  // where each stands in the file, its number
  for (size_t i = 0; i < objects.Count(); ++i) {
    const int32_t number = objects.Number(i);
    if (objects.Holds(i, "/Catalog") && GetEntry(number).GetType() == TovPDXRefEntry::kInUse)
      candidates.emplace_back(objects.Offset(i), number);
  }
  for (const auto& [number, entry] : entries_) {
    if (entry.GetType() != TovPDXRefEntry::kCompressed) continue;
    const auto stream = scanned_.find(entry.GetOffset());
    candidates.emplace_back(stream == scanned_.end() ? 0 : stream->second.GetOffset(), number);
  }
  std::sort(candidates.rbegin(), candidates.rend());
  for (const auto& [position, number] : candidates)
    if (IsCatalog(number)) return number;
  return -1;
}

std::unique_ptr<TovPDDictionary> TovPDXRef::LastTrailerDictionary(const std::string& text, int64_t& at) {
  size_t end = text.size();
  for (size_t keyword = text.rfind(kTrailer); keyword != std::string::npos;
       end = keyword, keyword = keyword == 0 ? std::string::npos : text.rfind(kTrailer, keyword - 1)) {
    const size_t after = keyword + kTrailer.size();
    if ((keyword > 0 && IsAlnum(text[keyword - 1])) || (after < text.size() && IsAlnum(text[after]))) continue;
    // Only up to the next trailer keyword, so that every byte is parsed once.
    const auto window = stream_->MakeSubStream(static_cast<int32_t>(after), static_cast<int32_t>(end - after), true);
    std::unique_ptr<TovPDBaseObject> object = Next(*MakeParser(window, nullptr, false));
    if (object->IsDictionary() && static_cast<TovPDDictionary&>(*object).GetRawValue("Root")) {
      at = static_cast<int64_t>(keyword);
      return std::unique_ptr<TovPDDictionary>(static_cast<TovPDDictionary*>(object.release()));
    }
  }
  return nullptr;
}

std::unique_ptr<TovPDBaseObject> TovPDXRef::Resolved(const TovPDBaseObject* value) {
  if (!value) return nullptr;
  return value->IsIndirectRef() ? Fetch(value->GetObjectNumber()) : value->Clone();
}

bool TovPDXRef::HasPageTree(const TovPDBaseObject* catalog) {
  if (!catalog || !catalog->IsDictionary()) return false;
  std::unique_ptr<TovPDBaseObject> pages = Resolved(static_cast<const TovPDDictionary*>(catalog)->GetRawValue("Pages"));
  return pages && pages->IsDictionary();
}

bool TovPDXRef::IsCatalog(int32_t number) {
  std::unique_ptr<TovPDBaseObject> object = Fetch(number);
  return object->IsDictionary() && static_cast<const TovPDDictionary&>(*object).HasType("Catalog") &&
         HasPageTree(object.get());
}

std::unique_ptr<TovPDBaseObject> TovPDXRef::FetchCompressed(int32_t objectNumber, const TovPDXRefEntry& entry) {
  return CachedObjectStream(entry.GetOffset()).GetObject(entry.GetGeneration(), objectNumber);
}

const TovObjectStream& TovPDXRef::CachedObjectStream(int32_t streamNumber) {
  auto found = objectStreams_.find(streamNumber);
  if (found != objectStreams_.end()) return *found->second;
  // Built before it is stored: fetches made while it is parsed may fill the
  // cache with other streams, or with an empty one of this number (a stream
  // that lists itself), which this one replaces.
  auto objectStream = std::make_unique<TovObjectStream>(*this, streamNumber);
  ForgetObjectStream(streamNumber);
  const size_t held = HeldObjects(*objectStream);
  while (!objectStreamOrder_.empty() && cachedStreamObjects_ + held > limits::kMaxCachedStreamObjects)
    ForgetObjectStream(objectStreamOrder_.front());
  cachedStreamObjects_ += held;
  objectStreamOrder_.push_back(streamNumber);
  return *(objectStreams_[streamNumber] = std::move(objectStream));
}

void TovPDXRef::ForgetObjectStream(int32_t streamNumber) {
  std::erase(objectStreamOrder_, streamNumber);
  auto found = objectStreams_.find(streamNumber);
  if (found == objectStreams_.end()) return;
  cachedStreamObjects_ -= HeldObjects(*found->second);
  objectStreams_.erase(found);
}

void TovPDXRef::ForgetObjectStreams() {
  objectStreams_.clear();
  objectStreamOrder_.clear();
  cachedStreamObjects_ = 0;
}

// An empty stream still counts, so that streams of nothing cannot grow the cache unbounded.
size_t TovPDXRef::HeldObjects(const TovObjectStream& objectStream) {
  return std::max<size_t>(static_cast<size_t>(objectStream.GetCount()), 1);
}

}  // namespace orv
