#include "PdxXRef.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Limits.h"
#include "PdfSyntax.h"
#include "PdxExtra.h"
#include "PdxIndObj.h"
#include "PdxStructure.h"

namespace orv::pdx {

namespace {

constexpr int64_t kSectionProbeBefore = 10;
constexpr int64_t kSectionProbe = 40;
constexpr int64_t kSubsectionHeader = 20;
constexpr int64_t kEntryStep = 18;
constexpr int64_t kTrailerWindow = 2048;
constexpr int64_t kStreamWindow = 20480;
constexpr size_t kEndMarkerTail = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// How much of rest a cross-reference stream's dictionary needs: up to the
// "]" of an /Index array that closes before the first "stream" keyword, or
// up to that keyword, in whole windows; all of rest when neither comes.
// Each search runs once over the file's bytes.
size_t DictionaryWindow(std::string_view rest) {
  constexpr size_t npos = std::string_view::npos;
  const size_t keyword = rest.find("stream");
  size_t needed = keyword == npos ? npos : keyword + 6;
  const size_t open = rest.find("<<");
  const size_t index = open == npos ? npos : rest.find("/Index", open);
  const size_t bracket = index == npos ? npos : rest.find('[', index);
  const size_t close = bracket == npos ? npos : rest.find(']', bracket);
  if (close != npos && close < keyword) needed = close + 1;
  if (needed == npos) return rest.size();
  const auto window = static_cast<size_t>(kStreamWindow);
  return std::min(rest.size(), std::max<size_t>(1, (needed + window - 1) / window) * window);
}

// A big-endian field of a cross-reference stream entry; widths above 4
// keep the low 32 bits, widths outside 1..8 read nothing.
uint32_t ReadXRefField(std::string_view data, size_t& position, int32_t width) {
  if (width < 1 || width > 8) return 0;
  uint64_t value = 0;
  for (int32_t i = 0; i < width; ++i) value = (value << 8) | static_cast<uint8_t>(data[position++]);
  return static_cast<uint32_t>(value);
}

// Line ends and blanks after a table entry.
void SkipEntryBlanks(std::string_view text, size_t& at) {
  while (at < text.size() && (text[at] == '\r' || text[at] == '\n' || text[at] == ' ')) ++at;
}

// What may stand before a table entry: line ends, blanks and comment lines.
void SkipEntryGap(std::string_view text, size_t& at) {
  for (SkipEntryBlanks(text, at); at < text.size() && text[at] == '%'; SkipEntryBlanks(text, at))
    while (at < text.size() && text[at] != '\r' && text[at] != '\n') ++at;
}

// "0000000000 65535 f": the head of the free list, object 0.
bool IsFreeHead(std::string_view entry) {
  return entry[17] == 'f' && PdxStrToInt64Def(entry.substr(0, 10), -1) == 0 && PdxStrToIntDef(entry.substr(11, 5), 0) == 65535;
}

int32_t NumberItem(const TPDFArray* array, int32_t index) {
  auto* number = PdxCast<TPDFNumeric>(array->GetItem(index));
  return number ? number->GetInteger() : 0;
}

int32_t NumberValue(const TPDFDictionary* dictionary, std::string_view key, int32_t fallback) {
  auto* number = PdxCast<TPDFNumeric>(dictionary->GetValue(key));
  return number ? number->GetInteger() : fallback;
}

// Where the "N G obj" header ends by " obj" at keyword of probe (read
// from probeStart) begins: its two numbers and the blanks between them.
int64_t ObjectHeaderStart(std::string_view probe, size_t keyword, int64_t probeStart) {
  size_t at = keyword;
  for (int field = 0; field < 2; ++field) {
    while (at > 0 && IsPDFWhiteSpace(probe[at - 1])) --at;
    while (at > 0 && IsDigit(probe[at - 1])) --at;
  }
  return probeStart + static_cast<int64_t>(at);
}

}  // namespace

std::string TPDFXRefReader::ReadBytes(int64_t offset, int64_t count) {
  const auto size = static_cast<int64_t>(Source.size());
  offset = std::clamp<int64_t>(offset, 0, size);
  if (count <= 0) return {};
  const int64_t taken = std::min(count, size - offset);
  bytesRead_ += taken;
  return std::string(Source.substr(static_cast<size_t>(offset), static_cast<size_t>(taken)));
}

void TPDFXRefReader::Entry(int64_t objNum, int64_t offsetOrStream, char typeChar, int64_t genOrIndex) const {
  if (!OnXRefEntry || objNum < 0 || objNum > INT32_MAX) return;
  OnXRefEntry(static_cast<int32_t>(objNum), static_cast<int32_t>(std::clamp<int64_t>(offsetOrStream, INT32_MIN, INT32_MAX)),
              typeChar, static_cast<int32_t>(std::clamp<int64_t>(genOrIndex, INT32_MIN, INT32_MAX)));
}

size_t TPDFXRefReader::StartXRefKeyword(size_t& endMarker) const {
  // A marker cut to "%%EO" or "%%E" at the very end still ends the file.
  const std::string_view tail = Source.substr(Source.size() - std::min(Source.size(), kEndMarkerTail));
  const size_t cut = tail.find("%%E");
  if (cut != std::string_view::npos && tail.substr(cut, 5) != "%%EOF") endMarker = Source.rfind("%%E");
  else endMarker = Source.rfind("%%EOF");
  if (endMarker == std::string_view::npos) return std::string_view::npos;
  return Source.substr(0, endMarker).rfind("startxref");
}

size_t TPDFXRefReader::StartXRefPosition() const {
  size_t endMarker = 0;
  return StartXRefKeyword(endMarker);
}

int32_t TPDFXRefReader::FindStartXRef() const {
  size_t endMarker = 0;
  const size_t keyword = StartXRefKeyword(endMarker);
  if (keyword == std::string_view::npos) return 0;
  int32_t result = 0;
  TPdxStringList lines;
  lines.SetText(Source.substr(keyword + 9, endMarker - keyword - 9));
  for (int32_t i = 0; i < lines.GetCount(); ++i) {
    std::string text = PdxTrim(lines.GetString(i));
    text = PdxTrim(text.substr(0, text.find('%')));
    const int32_t value = PdxStrToIntDef(text, 0);
    if (value > 0) result = value;
  }
  return result;
}

bool TPDFXRefReader::ReadXRefSection(int32_t offset) {
  // A section met again (a /Prev or /XRefStm loop) ends the chain as a
  // missing one does, so the sections it skipped are scanned for; so does a
  // chain longer than any real file has.
  if (!visited_.insert(offset).second) return false;
  if (visited_.size() > static_cast<size_t>(limits::kMaxXRefSections)) return false;
  const int64_t start = std::max<int64_t>(0, int64_t{offset} - kSectionProbeBefore);
  const std::string probe = ReadBytes(start, kSectionProbe);
  const size_t txref = probe.find("txref");
  size_t xref = probe.find("xref");
  const size_t obj = probe.find(" obj");
  if (xref != std::string::npos && txref != std::string::npos && xref == txref + 1) xref = std::string::npos;
  const bool stream = xref == std::string::npos && obj != std::string::npos;
  const bool table = xref != std::string::npos && (obj == std::string::npos || obj > xref);
  // The section is marked where it was found, not where the offset said: an
  // offset a few bytes early must not cut the object in front of it.
  int64_t found = offset;
  if (stream) found = ObjectHeaderStart(probe, obj, start);
  else if (table) found = start + static_cast<int64_t>(xref);
  const auto mark = static_cast<int32_t>(found);
  if (OnXRefOffset) OnXRefOffset(mark);
  bool result = false;
  if (stream) result = ReadXRefStream(start + static_cast<int64_t>(obj) + 4);
  else if (table) result = ReadXRefTable(start + static_cast<int64_t>(xref) + 4);
  if (!result && OnXRefOffset) OnXRefOffset(-mark);
  return result;
}

// One subsection of a classic table: its header, then Count entries of 19
// or 20 bytes. False when no valid header follows; whole is cleared when an
// entry cannot be read as one (junk in its place, fields of other widths).
bool TPDFXRefReader::ReadTableSubsection(int64_t& position, bool& whole) {
  const std::string header = ReadBytes(position, kSubsectionHeader);
  if (header.substr(0, 3).find('%') != std::string::npos || header.find("trailer") != std::string::npos) return false;
  size_t i = 0;
  auto skipNonDigits = [&] {
    while (i < header.size() && !IsDigit(header[i])) ++i;
  };
  auto digits = [&](int64_t fallback) {
    const size_t from = i;
    while (i < header.size() && IsDigit(header[i])) ++i;
    return i > from ? PdxStrToInt64Def(header.substr(from, i - from), fallback) : fallback;
  };
  skipNonDigits();
  int64_t first = digits(-1);
  if (i < header.size()) ++i;
  skipNonDigits();
  const int64_t count = digits(0);
  skipNonDigits();
  position += static_cast<int64_t>(i);
  if (first < 0 || count <= 0) return false;

  // Entries of 19 or 20 bytes, each from the start of its line; line ends,
  // blanks and comment lines between them are passed over (some producers
  // write "% ..." lines inside a table). Count comes from the file: the
  // entries stop where the file does.
  size_t at = static_cast<size_t>(std::min<int64_t>(position, Source.size()));
  for (int64_t k = 0; k < count; ++k) {
    SkipEntryGap(Source, at);
    if (at + kEntryStep > Source.size()) {
      whole = false;
      break;
    }
    const std::string_view entry = Source.substr(at, kEntryStep);
    if (entry[17] != kInUse && entry[17] != kFree) whole = false;
    // A first section numbered from 1 whose first entry is the free head: the
    // producer counted the head as object 1, so every number is one too high.
    if (k == 0 && first == 1 && IsFreeHead(entry)) first = 0;
    Entry(first + k, PdxStrToInt64Def(entry.substr(0, 10), 0), entry[17], PdxStrToIntDef(entry.substr(11, 5), 0));
    at += kEntryStep;
    SkipEntryBlanks(Source, at);
  }
  position = static_cast<int64_t>(at);
  return true;
}

bool TPDFXRefReader::ReadXRefTable(int64_t position) {
  bool whole = true;
  while (position < static_cast<int64_t>(Source.size()) && ReadTableSubsection(position, whole)) {
  }
  const size_t trailer = Source.find("trailer", static_cast<size_t>(std::min<int64_t>(position, Source.size())));
  const std::string window = ReadBytes(trailer == std::string_view::npos ? Source.size() : trailer, kTrailerWindow);
  const size_t keyword = window.find("trailer");
  if (keyword == std::string::npos) return false;
  const std::string rest = window.substr(keyword + 7);
  if (rest.find("<<") == std::string::npos || rest.find(">>") == std::string::npos) return false;
  TPDFStructure scratch;
  auto* dictionary = PdxCast<TPDFDictionary>(scratch.StringToObject(rest));
  if (!dictionary) return false;
  if (OnXRefTrailer) OnXRefTrailer(dictionary->ToText());
  if (auto* stream = PdxCast<TPDFNumeric>(dictionary->GetValue("XRefStm"))) ReadXRefSection(stream->GetInteger());
  auto* prev = PdxCast<TPDFNumeric>(dictionary->GetValue("Prev"));
  const bool older = prev ? ReadXRefSection(prev->GetInteger()) : true;
  return whole && older;
}

std::optional<std::string> TPDFXRefReader::StreamData(int64_t start, const TPDFNumeric* length) {
  const auto from = static_cast<size_t>(std::clamp<int64_t>(start, 0, Source.size()));
  if (length && EndstreamAfter(Source, from, length->GetInteger())) return ReadBytes(start, length->GetInteger());
  // A /Length short of the data or past them says no more than none: the
  // data run to the first "endstream" (an update read short would lose
  // the objects it replaces to older copies).
  size_t size = 0;
  if (DataBeforeEndstream(Source, from, size)) return ReadBytes(start, static_cast<int64_t>(size));
  if (length) return ReadBytes(start, length->GetInteger());
  return std::nullopt;
}

bool TPDFXRefReader::ReadXRefStream(int64_t position) {
  // The dictionary up to its /Index, or up to a "stream" keyword that shows
  // no /Index comes before the data.
  const std::string_view rest = Source.substr(static_cast<size_t>(std::clamp<int64_t>(position, 0, Source.size())));
  std::string text = ReadBytes(position, static_cast<int64_t>(DictionaryWindow(rest)));
  TPDFStructure scratch;
  int32_t used = 0;
  auto* dictionary = PdxCast<TPDFDictionary>(scratch.ParseObject(text, used));
  auto* type = dictionary ? PdxCast<TPDFName>(dictionary->GetValue("Type")) : nullptr;
  if (!type || type->Value != "XRef" || !PdxCast<TPDFNumeric>(dictionary->GetValue("Size"))) return false;

  std::vector<std::pair<int64_t, int64_t>> sections;
  // Data that cannot be located (no /W, no "stream", no /Length to go by
  // nor "endstream" after them) leave the section unread: the caller's scan
  // finds the objects.
  bool whole = false;
  if (auto* index = PdxCast<TPDFArray>(dictionary->GetValue("Index"))) {
    for (int32_t i = 0; i + 1 < index->GetCount(); i += 2) sections.emplace_back(NumberItem(index, i), NumberItem(index, i + 1));
  } else {
    sections.emplace_back(0, NumberValue(dictionary, "Size", 0));
  }
  const int32_t prev = NumberValue(dictionary, "Prev", 0);
  auto* widths = PdxCast<TPDFArray>(dictionary->GetValue("W"));
  if (widths && widths->GetCount() >= 3) {
    const int32_t w[3] = {NumberItem(widths, 0), NumberItem(widths, 1), NumberItem(widths, 2)};
    std::fill(text.begin(), text.begin() + std::min<size_t>(static_cast<size_t>(used), text.size()), ' ');
    const size_t keyword = text.find("stream");
    const size_t dataStart = keyword == std::string::npos ? std::string::npos : StreamDataStart(text, keyword);
    const std::optional<std::string> raw =
        dataStart == std::string::npos
            ? std::nullopt
            : StreamData(position + static_cast<int64_t>(dataStart), PdxCast<TPDFNumeric>(dictionary->GetValue("Length")));
    if (raw) {
      whole = true;
      TPDFStream* stream = scratch.NewStream("", false);
      stream->SetDictionary(dictionary);
      stream->Data = *raw;
      const std::string data = stream->Data.empty() ? std::string() : stream->DecodeStreamData();
      auto width = [](int32_t v) -> size_t { return v >= 1 && v <= 8 ? static_cast<size_t>(v) : 0; };
      const size_t entrySize = width(w[0]) + width(w[1]) + width(w[2]);
      size_t at = 0;
      // Entries stop where the data does; entries of no bytes give nothing.
      for (auto [first, count] : sections) {
        int64_t n = first;
        for (; entrySize > 0 && n < first + count && at + entrySize <= data.size(); ++n) {
          const uint32_t kind = w[0] == 0 ? 1 : ReadXRefField(data, at, w[0]);
          const uint32_t second = ReadXRefField(data, at, w[1]);
          const uint32_t third = ReadXRefField(data, at, w[2]);
          if (kind == 0) Entry(n, second, kFree, third);
          else if (kind == 1) Entry(n, second, kInUse, third);
          else if (kind == 2) Entry(n, second, kCompressed, third);
          else Entry(n, 0, kOther, 0);
        }
        // Data that end before the entries /Index announces (a filter that
        // failed on damaged bytes, entries cut off) leave the section part
        // read: the caller's scan finds the objects it does not list.
        if (entrySize > 0 && n < first + count) whole = false;
      }
    }
  }
  if (OnXRefTrailer) OnXRefTrailer(dictionary->ToText());
  const bool older = prev > 0 ? ReadXRefSection(prev) : true;
  return whole && older;
}

}  // namespace orv::pdx
