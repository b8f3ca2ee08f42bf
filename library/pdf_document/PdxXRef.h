#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// Reads the cross-reference data of a PDF held whole in memory and reports
// every entry, trailer and section offset through callbacks, newest section
// first; the document decides what to keep.
namespace orv::pdx {

class TPDFNumeric;

class TPDFXRefReader {
 public:
  // Entry kinds as reported: at a byte offset, inside an object stream,
  // free, or any other cross-reference stream type.
  static constexpr char kInUse = 'n';
  static constexpr char kCompressed = 'c';
  static constexpr char kFree = 'f';
  static constexpr char kOther = ' ';

  using TEntryHandler = std::function<void(int32_t objNum, int32_t offsetOrStream, char typeChar, int32_t genOrIndex)>;
  using TTrailerHandler = std::function<void(const std::string& trailerText)>;
  using TOffsetHandler = std::function<void(int32_t offset)>;

  // source must outlive the reader.
  explicit TPDFXRefReader(std::string_view source) : Source(source) {}

  // The offset that "startxref" names; 0 when there is none.
  int32_t FindStartXRef() const;
  // Where that "startxref" stands; npos when there is none.
  size_t StartXRefPosition() const;
  // Reads the section at offset and every older one through /Prev; true
  // when the whole chain was read, every entry and stream's data included.
  // A section already read in this chain ends it as a missing one does, so
  // /Prev and /XRefStm loops end.
  bool ReadXRefSection(int32_t offset);
  // Up to count bytes from offset, clamped to the file.
  std::string ReadBytes(int64_t offset, int64_t count);
  // The bytes ReadBytes has copied so far: what reading the sections cost.
  int64_t BytesRead() const { return bytesRead_; }

  std::string_view Source;
  TEntryHandler OnXRefEntry;
  TTrailerHandler OnXRefTrailer;
  TOffsetHandler OnXRefOffset;

 private:
  // Where the "startxref" before the last end marker stands, npos when
  // there is none; endMarker is set to that marker.
  size_t StartXRefKeyword(size_t& endMarker) const;
  bool ReadXRefTable(int64_t position);
  bool ReadXRefStream(int64_t position);
  // A stream's raw data from start: length bytes when it is a direct
  // number that ends before "endstream", else up to the first "endstream"
  // (a /Length that is a reference names an object this very section may
  // list); none without either.
  std::optional<std::string> StreamData(int64_t start, const TPDFNumeric* length);
  bool ReadTableSubsection(int64_t& position, bool& whole);
  void Entry(int64_t objNum, int64_t offsetOrStream, char typeChar, int64_t genOrIndex) const;

  std::set<int32_t> visited_;
  int64_t bytesRead_ = 0;
};

}  // namespace orv::pdx
