#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PdfSyntax.h"
#include "Streams.h"
#include "StringList.h"

// Small containers and text helpers of the pro engine. Byte strings are
// std::string; text positions given to and answered by the helpers are
// 1-based, as every caller in the engine counts them.
namespace orv::pdx {

using TPdxStringItem = TStringList<void*>::Item;  // the object is borrowed, never freed by the list

// A list of strings, each with a borrowed object, optionally kept sorted: the
// platform's list, with indexes outside the list doing nothing and a sorted
// mode that inserts in order and drops duplicates. Comparisons are the
// platform's byte order (with ASCII case folded unless the list is
// case-sensitive), so sorting, Find and IndexOf always agree.
class TPdxStringList {
 public:
  TPdxStringList() = default;
  virtual ~TPdxStringList() = default;

  int32_t Add(std::string_view s) { return AddObject(s, nullptr); }
  // Sorted: an existing equal string is not added again; its index answers.
  int32_t AddObject(std::string_view s, void* object);
  void AddStrings(const TPdxStringList& other);
  // Inserts at 0..Count even into a sorted list; other indexes do nothing.
  void Insert(int32_t index, std::string_view s) { InsertObject(index, s, nullptr); }
  void InsertObject(int32_t index, std::string_view s, void* object);
  void Delete(int32_t index);
  void Clear() { items_.Clear(); }

  int32_t GetCount() const { return items_.GetCount(); }
  // Callers keep index within 0..Count-1; outside it the answer is "".
  const std::string& GetString(int32_t index) const;
  void SetString(int32_t index, std::string_view s);
  void* GetObject(int32_t index) const { return InRange(index) ? items_.Objects(index) : nullptr; }
  void SetObject(int32_t index, void* object);

  int32_t IndexOf(std::string_view s) const;
  int32_t IndexOfObject(const void* object) const { return items_.IndexOfObject(object); }
  // Items of the form Name=Value.
  int32_t IndexOfName(std::string_view name) const { return items_.IndexOfName(name); }
  std::string GetValue(std::string_view name) const { return items_.GetValue(name); }

  // Every string followed by CR LF.
  std::string GetText() const { return items_.GetText(); }
  void SetText(std::string_view text);
  void SaveToStream(TStream& stream) const { items_.SaveToStream(stream); }

  bool GetSorted() const { return sorted_; }
  void SetSorted(bool value);
  bool GetCaseSensitive() const { return items_.GetCaseSensitive(); }
  // Not stable: equal strings come out in the order the engine's files and
  // font lists have always had.
  void Sort();
  // Binary search of a sorted list: true when found; index is the item or
  // where s would be inserted.
  bool Find(std::string_view s, int32_t& index) const;

 protected:
  explicit TPdxStringList(bool caseSensitive) { items_.SetCaseSensitive(caseSensitive); }

 private:
  int CompareStrings(std::string_view a, std::string_view b) const;
  bool InRange(int32_t index) const { return index >= 0 && index < GetCount(); }
  void QuickSort(int32_t low, int32_t high);

  TStringList<void*> items_;
  bool sorted_ = false;
  bool acceptDuplicates_ = false;
};

class TPdxCaseSensitiveStringList : public TPdxStringList {
 public:
  TPdxCaseSensitiveStringList() : TPdxStringList(true) {}
};

// A set of 32-bit unsigned values, answered in constant time through 64 Ki
// pages of flags made on first use.
class TPdxSortedUniqueIntegerList {
 public:
  // True when value was not yet in the set; it is in the set afterwards.
  bool Add(uint32_t value);
  void Clear() { pages_.clear(); }

 private:
  std::vector<std::vector<bool>> pages_;  // an empty page holds no value yet
};

// Open modes of TPdxWideFileStream: kPdxCreateFile, or an access in the low
// two bits combined with a sharing value in bits 4 to 7.
inline constexpr uint16_t kPdxCreateFile = 0xFFFF;
inline constexpr uint16_t kPdxOpenRead = 0x0000;
inline constexpr uint16_t kPdxOpenWrite = 0x0001;
inline constexpr uint16_t kPdxOpenReadWrite = 0x0002;
inline constexpr uint16_t kPdxShareDenyWrite = 0x0020;
inline constexpr uint16_t kPdxShareDenyNone = 0x0040;

// The platform's file stream opened by a UTF-8 path and a mode word.
// Opening raises EFOpenError "Error"; reads answer 0 bytes on failure.
class TPdxWideFileStream : public TFileStream {
 public:
  TPdxWideFileStream(const std::string& fileName, uint16_t mode);

  int32_t Read(void* buffer, int32_t count) override;
};

std::unique_ptr<TPdxWideFileStream> PdxOpenWideFileStream(const std::string& fileName, uint16_t mode);

// Flags of PdxStringReplace.
enum class TPdxReplaceFlags : uint8_t { None = 0, ReplaceAll = 1, IgnoreCase = 2, ReplaceAllIgnoreCase = 3 };

size_t PdxPos(std::string_view sub, std::string_view s);
// At most count characters from the 1-based index; clamped to s, never throws.
std::string PdxCopy(std::string_view s, int64_t index, int64_t count);
std::string PdxTrim(std::string_view s);
std::string PdxUpperCase(std::string_view s);
// Decimal, or hexadecimal after "$"; PdxStrToInt raises EConvertError.
int32_t PdxStrToInt(std::string_view s);
int32_t PdxStrToIntDef(std::string_view s, int32_t fallback);
int64_t PdxStrToInt64Def(std::string_view s, int64_t fallback);
std::string PdxIntToStr(int64_t n);
std::string PdxIntToHex(int64_t n, int digits);
std::string IntToZeroPaddedStr(int64_t n, int width);
std::string PdxStringReplace(std::string_view s, std::string_view oldText, std::string_view newText,
                             TPdxReplaceFlags flags);
// Up to 15 significant digits with the user locale's decimal separator.
std::string PdxFloatToStr(double x);
// Picture pattern: "0" digit, "#" optional digit, "." the locale's point.
std::string PdxFormatFloat(std::string_view pattern, double x);
// Picture pattern of yyyy, yy, mm, dd, hh, nn, ss (mm after hh is minutes).
std::string PdxFormatDateTime(std::string_view pattern, const std::tm& time);
using orv::FormatPDFNumber;
using orv::IsPDFNumberText;
using orv::PDFStrToFloat;
// The local time as a PDF date: D:yyyymmddhhmmss then Z or +hh'mm'.
std::string NowAsPDFDate();
std::string PdxCopyString(std::string_view s);
int PdxCompareStr(std::string_view a, std::string_view b);
int PdxCompareText(std::string_view a, std::string_view b);
bool PdxFileExistsW(const std::string& name);
bool PdxDeleteFileW(const std::string& name);
// Separators are "/", "\" and ":", so both Linux and drive-letter paths split.
std::string PdxExtractFileNameW(std::string_view path);
std::string PdxExtractFilePathW(std::string_view path);
// Strips a length marker (0xE7xx 0xF8xx) from the front of a wide text.
std::u16string UnwrapWideString(std::u16string_view w);
// Inserts data at position, moving the later bytes up.
void InsertStringIntoStream(TMemoryStream& stream, std::string_view data, int64_t position);
// Eight hexadecimal digits that differ from call to call.
std::string NewRandomTag();

}  // namespace orv::pdx
