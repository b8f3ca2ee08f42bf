#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// zlib glue of the pro engine and the PNG and TIFF predictors.
namespace orv::pdx {

struct TPDFFlateParms {
  int32_t Predictor = 1;
  int32_t Colors = 1;
  int32_t BitsPerComponent = 8;
  int32_t Columns = 1;
};

// zlib-format data inflated. Damage, a preset-dictionary request, the
// decode budget or limit ends it with the bytes produced so far; a failure
// that produces nothing gives "".
std::string InflateString(std::string_view data, size_t limit = SIZE_MAX);
// Bytes the zlib stream at the start of data takes, its checksum included
// only where the four bytes after the deflate data are it; inflated into
// scratch space within the decode budget, and stopped once the output
// passes cap. Nothing where the stream does not end: damage, a preset
// dictionary, data cut short or the budget or cap passed first.
std::optional<size_t> ZlibStreamLength(std::string_view data, size_t cap = SIZE_MAX);
// zlib-format data inflated a piece at a time, for a reader that never
// holds the whole output; the budget and limit of InflateString, and damage
// ends it after the bytes before it.
class TInflateReader {
 public:
  explicit TInflateReader(std::string_view data, size_t limit = SIZE_MAX);
  ~TInflateReader();
  TInflateReader(const TInflateReader&) = delete;
  TInflateReader& operator=(const TInflateReader&) = delete;

  // Fills out; fewer bytes only where the stream ends.
  size_t Read(std::span<uint8_t> out);

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};
// How hard deflate tries: the default level, or none at all (stored
// blocks) for data that is inflated again at once and never written out.
enum class TDeflateEffort : uint8_t { Default, Stored };
// zlib-format data; "" for empty data or a failure.
std::string DeflateString(std::string_view data, TDeflateEffort effort = TDeflateEffort::Default);
// zlib-format data written a piece at a time, at the default level. A row
// repeated many times costs about one stretch of it deflated, not the whole.
class TDeflater {
 public:
  TDeflater();
  ~TDeflater();
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  void Write(std::span<const uint8_t> bytes);
  void Repeat(std::span<const uint8_t> row, uint64_t times);
  // The whole stream; "" when zlib failed. Nothing may be written after.
  std::string Finish();

 private:
  void Deflate(std::span<const uint8_t> bytes, int flush);

  struct TState;
  std::unique_ptr<TState> state_;
};

// Inflated, then the predictor undone; no more rows are inflated than
// limit bytes of output need. Empty when the parameters give rows of no
// bytes (or of more than the row limit).
std::optional<std::string> InflateWithPredictor(std::string_view data, const TPDFFlateParms& parms,
                                                size_t limit = SIZE_MAX);
uint8_t PaethPredictor(uint8_t left, uint8_t up, uint8_t upLeft);
// Undoes one PNG row filter (1 Sub, 2 Up, 3 Average, 4 Paeth; any other
// type leaves the row) in place; up is the row above, unfiltered, of the
// same length, pixel the bytes the filter steps back.
void UndoPngRowFilter(int type, std::span<uint8_t> row, std::span<const uint8_t> up, size_t pixel);
// Bytes of one predictor row, or empty when it has none or too many.
std::optional<int64_t> PredictorRowBytes(int32_t bitsPerComponent, int32_t colors, int32_t columns);

}  // namespace orv::pdx
