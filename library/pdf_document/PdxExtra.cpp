/*
 * Implements the engine's string list, integer set, file stream and text helpers on the platform's
 * containers, streams and conversions. Helpers that take or return text positions convert between
 * callers' 1-based positions and 0-based std::string offsets. While sorted_ is set, the string
 * list routes AddObject and IndexOf through the binary Find, and Sort orders items with the same
 * CompareStrings, so insertion, lookup and order agree. The file stream converts its mode word
 * before the base constructor runs, so a refused mode fails exactly like a failed open.
 */
#include "PdxExtra.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>

#include "Exception.h"
#include "IntConvert.h"
#include "PdxDigest.h"
#include "Rounding.h"
#include "StringList.h"

namespace orv::pdx {

namespace {

// Each integer-set page covers 2^16 values: the high 16 bits of a value choose the page and the
// low 16 bits the slot.
constexpr size_t kPageBits = 16;
constexpr size_t kPageSize = size_t{1} << kPageBits;
// InsertStringIntoStream moves bytes 64 KiB at a time, so one fixed buffer serves a stream of any
// length.
constexpr int64_t kStreamMoveBlock = 64 << 10;
// Days from the date-time epoch (30 December 1899) to the Unix epoch.
constexpr double kUnixEpochDays = 25569.0;

// Falls back to '.' when the locale reports no decimal point or an empty one.
char LocaleDecimalPoint() {
  const std::lconv* conventions = std::localeconv();
  return conventions && conventions->decimal_point && conventions->decimal_point[0] ? conventions->decimal_point[0]
                                                                                    : '.';
}

// Requires equal lengths as well as a zero result from CompareText.
bool EqualIgnoringCase(std::string_view a, std::string_view b) { return CompareText(a, b) == 0 && a.size() == b.size(); }

// The case-insensitive branch tries every start position whose window still fits inside s. The
// case-sensitive branch is plain find.
size_t FindText(std::string_view s, std::string_view sub, size_t from, bool ignoreCase) {
  if (!ignoreCase) return s.find(sub, from);
  for (size_t i = from; i + sub.size() <= s.size(); ++i)
    if (EqualIgnoringCase(s.substr(i, sub.size()), sub)) return i;
  return std::string_view::npos;
}

bool IsPathSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

// kPdxCreateFile is tested first because its all-ones value would fail the sharing check: (0xFFFF
// >> 4) & 0x0F is 15. kPdxShareDenyWrite (0x20) gives a sharing value of 2 and passes; access bits
// of 3 throw.
TFileMode FileModeOf(uint16_t mode) {
  if (mode == kPdxCreateFile) return TFileMode::Create;
  // Linux has no share modes to enforce; the values are still checked so a
  // mode the system would refuse is refused here too.
  if (((mode >> 4) & 0x0F) > 4) throw EFOpenError("Error");
  switch (mode & 3) {
    case 0: return TFileMode::OpenRead;
    case 1: return TFileMode::OpenWrite;
    case 2: return TFileMode::OpenReadWrite;
    default: throw EFOpenError("Error");
  }
}

}  // namespace

// ---- TPdxStringList

int TPdxStringList::CompareStrings(std::string_view a, std::string_view b) const {
  return GetCaseSensitive() ? PdxCompareStr(a, b) : PdxCompareText(a, b);
}

// index starts at Count, so an unsorted list appends. In a sorted list, Find replaces index with
// the match or the insertion point, and an equal string is returned rather than added unless
// duplicates are accepted.
int32_t TPdxStringList::AddObject(std::string_view s, void* object) {
  int32_t index = GetCount();
  if (sorted_ && Find(s, index) && !acceptDuplicates_) return index;
  items_.Insert(index, s, object);
  return index;
}

// Each string goes through AddObject, so a sorted target keeps its order and skips strings it
// already holds.
void TPdxStringList::AddStrings(const TPdxStringList& other) {
  for (int32_t i = 0; i < other.GetCount(); ++i) AddObject(other.GetString(i), other.GetObject(i));
}

void TPdxStringList::InsertObject(int32_t index, std::string_view s, void* object) {
  if (index >= 0 && index <= GetCount()) items_.Insert(index, s, object);
}

void TPdxStringList::Delete(int32_t index) {
  if (InRange(index)) items_.Delete(index);
}

const std::string& TPdxStringList::GetString(int32_t index) const {
  // The static empty string lets an out-of-range index still return a reference that outlives the
  // call.
  static const std::string kNone;
  return InRange(index) ? items_.Strings(index) : kNone;
}

void TPdxStringList::SetString(int32_t index, std::string_view s) {
  if (InRange(index)) items_.SetString(index, s);
}

void TPdxStringList::SetObject(int32_t index, void* object) {
  if (InRange(index)) items_.Objects(index) = object;
}

int32_t TPdxStringList::IndexOf(std::string_view s) const {
  // Only a sorted list uses the binary Find; an unsorted one falls back to the platform's linear
  // IndexOf.
  if (!sorted_) return items_.IndexOf(s);
  int32_t index = 0;
  return Find(s, index) ? index : -1;
}

void TPdxStringList::SetText(std::string_view text) {
  // Clearing first makes the list hold exactly the lines of text. Each line goes through Add, so a
  // sorted list orders them and drops duplicates.
  Clear();
  for (const std::string_view line : SplitLines(text)) Add(line);
}

void TPdxStringList::SetSorted(bool value) {
  if (value == sorted_) return;
  // Sorting happens before the flag is set, so Find never runs on an unsorted list that is marked
  // sorted. Turning sorting off leaves the current order as it is.
  if (value) Sort();
  sorted_ = value;
}

void TPdxStringList::Sort() {
  if (GetCount() > 1) QuickSort(0, GetCount() - 1);
}

// Hoare partitioning around the middle item, following the pivot when it is
// swapped; recursion on the left part, a loop on the right.
void TPdxStringList::QuickSort(int32_t low, int32_t high) {
  int32_t i = 0;
  do {
    i = low;
    int32_t j = high;
    // The pivot is tracked as an index, not a copied string, so it has to follow its item whenever
    // Exchange moves it.
    int32_t pivot = low + (high - low) / 2;
    do {
      while (CompareStrings(items_.Strings(i), items_.Strings(pivot)) < 0) ++i;
      while (CompareStrings(items_.Strings(j), items_.Strings(pivot)) > 0) --j;
      if (i <= j) {
        if (i != j) items_.Exchange(i, j);
        // After a swap involving the pivot, its string sits at the other end of the swap;
        // following it keeps every comparison against the same string.
        if (pivot == i) pivot = j;
        else if (pivot == j) pivot = i;
        ++i;
        --j;
      }
    } while (i <= j);
    // Only the left part [low, j] is sorted by recursion; setting low to i lets the outer loop
    // handle the right part [i, high].
    if (low < j) QuickSort(low, j);
    low = i;
  } while (i < high);
}

// Binary search over [low, high]. Example: searching "bb" in [a, c] moves low to 1 past "a", then
// high to 0 before "c", leaving index 1 as the insertion point.
bool TPdxStringList::Find(std::string_view s, int32_t& index) const {
  int32_t low = 0;
  int32_t high = GetCount() - 1;
  bool found = false;
  while (low <= high) {
    const int32_t mid = low + (high - low) / 2;
    const int c = CompareStrings(items_.Strings(mid), s);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        found = true;
        // Without duplicates the first match ends the search: high is already mid - 1, so raising
        // low to mid exits the loop with index on the match. With duplicates the search keeps
        // moving left toward the first equal item.
        if (!acceptDuplicates_) low = mid;
      }
    }
  }
  // low is either the match or the first item greater than s, which is also where s would be
  // inserted.
  index = low;
  return found;
}

// ---- TPdxSortedUniqueIntegerList

bool TPdxSortedUniqueIntegerList::Add(uint32_t value) {
  // Example: 70000 lies on page 1 (70000 >> 16) at slot 4464 (70000 & 65535).
  const size_t page = value >> kPageBits;
  // Pages below the needed one are created empty, and only a page that is written gets its 65536
  // flags, so a few large values cost little.
  if (pages_.size() <= page) pages_.resize(page + 1);
  std::vector<bool>& absent = pages_[page];
  // Flags start true, meaning absent, so a new page holds no values.
  if (absent.empty()) absent.assign(kPageSize, true);
  const size_t slot = value & (kPageSize - 1);
  // The flag is read before it is cleared, so a second Add of the same value returns false.
  const bool fresh = absent[slot];
  absent[slot] = false;
  return fresh;
}

// ---- TPdxWideFileStream

// A function-try-block: a refused mode and the platform's own open failure
// both answer the engine's one message.
TPdxWideFileStream::TPdxWideFileStream(const std::string& fileName, uint16_t mode) try
    : TFileStream(fileName, FileModeOf(mode)) {
} catch (const EFOpenError&) {
  throw EFOpenError("Error");
}

// Stream errors are caught and answered as 0 bytes read, so a caller cannot tell a failed read
// from the end of the file.
int32_t TPdxWideFileStream::Read(void* buffer, int32_t count) {
  try {
    return TFileStream::Read(buffer, count);
  } catch (const EStreamError&) {
    return 0;
  }
}

std::unique_ptr<TPdxWideFileStream> PdxOpenWideFileStream(const std::string& fileName, uint16_t mode) {
  return std::make_unique<TPdxWideFileStream>(fileName, mode);
}

// ---- text helpers

size_t PdxPos(std::string_view sub, std::string_view s) {
  // Returns the 1-based position, or 0 when sub is not found; for example, "b" in "abc" gives 2.
  const size_t at = s.find(sub);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string PdxCopy(std::string_view s, int64_t index, int64_t count) {
  // An index below 1 is raised to 1, and count is cut to what remains. PdxCopy("hello", 4, 10)
  // gives "lo"; an index past the end or a non-positive count gives "".
  if (index < 1) index = 1;
  if (count <= 0 || index > static_cast<int64_t>(s.size())) return {};
  const auto start = static_cast<size_t>(index - 1);
  return std::string(s.substr(start, static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(s.size() - start)))));
}

std::string PdxTrim(std::string_view s) { return TrimControls(s); }

std::string PdxUpperCase(std::string_view s) {
  std::string result(s);
  // Only ASCII a to z change, so bytes of other encodings pass through unchanged.
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

int32_t PdxStrToInt(std::string_view s) { return StrToInt(s); }

int32_t PdxStrToIntDef(std::string_view s, int32_t fallback) {
  int32_t value = 0;
  return TryStrToInt(s, value) ? value : fallback;
}

int64_t PdxStrToInt64Def(std::string_view s, int64_t fallback) {
  int64_t value = 0;
  return TryStrToInt64(s, value) ? value : fallback;
}

std::string PdxIntToStr(int64_t n) { return std::to_string(n); }

std::string PdxIntToHex(int64_t n, int digits) {
  // A negative 32-bit value shows its 32 bits, as the engine's callers expect.
  const uint64_t bits = n < 0 && n >= INT32_MIN ? static_cast<uint32_t>(n) : static_cast<uint64_t>(n);
  std::array<char, 20> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%llX", static_cast<unsigned long long>(bits));
  std::string text = buffer.data();
  // Pads with zeros to at least digits but never shortens longer text; a negative digits value
  // means no padding.
  if (text.size() < static_cast<size_t>(std::max(digits, 0))) text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
  return text;
}

std::string IntToZeroPaddedStr(int64_t n, int width) {
  const size_t w = static_cast<size_t>(std::max(width, 0));
  // A negative number gives width zeros rather than a sign.
  if (n < 0) return std::string(w, '0');
  std::string text = std::to_string(n);
  if (text.size() < w) text.insert(0, w - text.size(), '0');
  return text;
}

std::string PdxStringReplace(std::string_view s, std::string_view oldText, std::string_view newText,
                             TPdxReplaceFlags flags) {
  const auto bits = static_cast<uint8_t>(flags);
  const bool all = (bits & static_cast<uint8_t>(TPdxReplaceFlags::ReplaceAll)) != 0;
  const bool ignoreCase = (bits & static_cast<uint8_t>(TPdxReplaceFlags::IgnoreCase)) != 0;
  // An empty oldText returns s unchanged, which also keeps the loop from matching an empty string
  // forever.
  if (oldText.empty()) return std::string(s);
  std::string result;
  size_t from = 0;
  // Each search starts after the previous match, so inserted newText is never searched again.
  // Without ReplaceAll the loop stops after the first replacement.
  for (size_t at = FindText(s, oldText, 0, ignoreCase); at != std::string_view::npos;
       at = FindText(s, oldText, from, ignoreCase)) {
    result.append(s.substr(from, at - from));
    result.append(newText);
    from = at + oldText.size();
    if (!all) break;
  }
  result.append(s.substr(from));
  return result;
}

std::string PdxFloatToStr(double x) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
  std::array<char, 40> buffer{};
  // %.15G keeps at most 15 significant digits and switches to exponent form for very large or very
  // small values.
  std::snprintf(buffer.data(), buffer.size(), "%.15G", x);
  std::string text = buffer.data();
  // "1.5E-07" becomes "1.5E-7" and "1E+15" becomes "1E15".
  const size_t e = text.find('E');
  if (e != std::string::npos) {
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent[0] == '-';
    // An exponent of all zeros keeps its last digit, so E+00 becomes E0.
    exponent = exponent.substr(exponent.find_first_not_of("+-0") == std::string::npos ? exponent.size() - 1
                                                                                       : exponent.find_first_not_of("+-0"));
    text = text.substr(0, e + 1) + (negative ? "-" : "") + exponent;
  }
  std::replace(text.begin(), text.end(), '.', LocaleDecimalPoint());
  return text;
}

std::string PdxFormatFloat(std::string_view pattern, double x) {
  const size_t point = pattern.find('.');
  const std::string_view integer = pattern.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
  // Only '0' and '#' are counted. Zeros before the point set the minimum integer digits, zeros
  // after it the minimum fraction digits, and zeros plus hashes after it the maximum; for example,
  // "0.00##" gives 1, 2 and 4.
  const auto minInteger = static_cast<int>(std::count(integer.begin(), integer.end(), '0'));
  const auto minFraction = static_cast<int>(std::count(fraction.begin(), fraction.end(), '0'));
  const auto maxFraction = minFraction + static_cast<int>(std::count(fraction.begin(), fraction.end(), '#'));
  return FormatPicture(x, minInteger, minFraction, maxFraction, LocaleDecimalPoint());
}

std::string PdxFormatDateTime(std::string_view pattern, const std::tm& time) {
  std::string text;
  bool afterHour = false;
  for (size_t i = 0; i < pattern.size();) {
    const std::string_view rest = pattern.substr(i);
    auto take = [&](size_t length, int value, int width) {
      text += IntToZeroPaddedStr(value, width);
      i += length;
    };
    const bool hour = rest.starts_with("hh");
    // Longer tokens are tested first, so "yyyy" is never read as two "yy" tokens; any character
    // that starts no token is copied as is.
    if (rest.starts_with("yyyy")) take(4, time.tm_year + 1900, 4);
    else if (rest.starts_with("yy")) take(2, (time.tm_year + 1900) % 100, 2);
    else if (rest.starts_with("mm")) take(2, afterHour ? time.tm_min : time.tm_mon + 1, 2);
    else if (rest.starts_with("dd")) take(2, time.tm_mday, 2);
    else if (hour) take(2, time.tm_hour, 2);
    else if (rest.starts_with("nn")) take(2, time.tm_min, 2);
    else if (rest.starts_with("ss")) take(2, time.tm_sec, 2);
    else text += pattern[i++];
    // afterHour holds only for the token right after "hh". "hhmm" gives the hour and then minutes,
    // but "hh:mm" gives the hour and then the month, because ':' clears the flag.
    afterHour = hour;
  }
  return text;
}

std::string NowAsPDFDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff is in seconds east of UTC. Example: +5:30 gives an offset of 330 minutes and the
  // zone "+05'30'".
  const long offset = local.tm_gmtoff / 60;
  std::string zone = "Z";
  if (offset != 0) {
    const long magnitude = offset < 0 ? -offset : offset;
    zone = (offset > 0 ? "+" : "-") + IntToZeroPaddedStr(magnitude / 60, 2) + "'" +
           IntToZeroPaddedStr(magnitude % 60, 2) + "'";
  }
  return "D:" + PdxFormatDateTime("yyyymmdd", local) + PdxFormatDateTime("hhmmss", local) + zone;
}

std::string PdxCopyString(std::string_view s) { return std::string(s); }

int PdxCompareStr(std::string_view a, std::string_view b) { return CompareStr(a, b); }

int PdxCompareText(std::string_view a, std::string_view b) { return CompareText(a, b); }

bool PdxFileExistsW(const std::string& name) {
  std::error_code error;
  // The error_code overload makes a missing file or bad path answer false instead of throwing.
  return std::filesystem::is_regular_file(name, error);
}

bool PdxDeleteFileW(const std::string& name) { return ::unlink(name.c_str()) == 0; }

std::string PdxExtractFileNameW(std::string_view path) {
  size_t i = path.size();
  while (i > 0 && !IsPathSeparator(path[i - 1])) --i;
  return std::string(path.substr(i));
}

std::string PdxExtractFilePathW(std::string_view path) {
  size_t i = path.size();
  while (i > 0 && !IsPathSeparator(path[i - 1])) --i;
  // The directory part keeps its trailing separator: "dir/a.pdf" gives "dir/".
  return std::string(path.substr(0, i));
}

std::u16string UnwrapWideString(std::u16string_view w) {
  if (w.size() >= 2 && (w[0] >> 8) == 0xE7 && (w[1] >> 8) == 0xF8) {
    // The length comes from the low bytes, with w[1] as the high byte: 0xE705, 0xF801 gives 261.
    // The length is cut to the units that follow the marker.
    const size_t length = std::min<size_t>((w[1] & 0xFFu) * 256u + (w[0] & 0xFFu), w.size() - 2);
    return std::u16string(w.substr(2, length));
  }
  return std::u16string(w);
}

void InsertStringIntoStream(TMemoryStream& stream, std::string_view data, int64_t position) {
  if (data.empty()) return;
  const int64_t remembered = stream.GetPosition();
  const int64_t oldEnd = stream.GetSize();
  position = std::clamp<int64_t>(position, 0, oldEnd);
  const auto length = static_cast<int64_t>(data.size());
  // Appending data first grows the stream by length, so the block moves below never write past its
  // end.
  stream.Seek(0, TSeekOrigin::End);
  stream.WriteAll(data);
  std::vector<char> block(static_cast<size_t>(kStreamMoveBlock));
  // Blocks move from the end downward so that no block overwrites bytes not yet moved. Example:
  // inserting 3 bytes at 2 into 10 bytes copies bytes 2 to 9 up to 5 to 12.
  for (int64_t end = oldEnd; end > position;) {
    const int64_t piece = std::min(kStreamMoveBlock, end - position);
    const int64_t start = end - piece;
    stream.SetPosition(start);
    stream.Read(block.data(), static_cast<int32_t>(piece));
    stream.SetPosition(start + length);
    stream.Write(block.data(), static_cast<int32_t>(piece));
    end = start;
  }
  stream.SetPosition(position);
  stream.WriteAll(data);
  // A remembered position at or after the insertion point moves up with the shifted bytes.
  stream.SetPosition(remembered >= position ? remembered + length : remembered);
}

std::string NewRandomTag() {
  std::random_device device;
  std::string seed;
  // The seed joins four random_device words with the current time in days, then MD5 hashes it; the
  // first 8 hex digits of the digest are the tag.
  for (int i = 0; i < 4; ++i) {
    const uint32_t word = device();
    seed.append(reinterpret_cast<const char*>(&word), sizeof word);
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Example: the Unix epoch itself gives 25569.0 days.
  const double days = std::chrono::duration<double>(now).count() / 86400.0 + kUnixEpochDays;
  seed += PdxFloatToStr(days);
  const std::optional<TPdxMD5Digest> digest = MD5OfString(seed);
  // Without a digest the seed's own bytes still differ from call to call.
  return digest ? MD5DigestToHex(*digest).substr(0, 8) : PdxIntToHex(static_cast<uint32_t>(device()), 8);
}

}  // namespace orv::pdx
