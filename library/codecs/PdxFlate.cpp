#include "PdxFlate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "CheckedMath.h"
#include "Limits.h"
#include "PdxClaimedOutput.h"

namespace orv::pdx {

namespace {

constexpr size_t kBufferStep = 256;
constexpr int kPngFirst = 10;  // predictors from 10 up are PNG rows with a type byte

// One inflate stream over zlib-format data, ended on every path. The header
// is read here and the stream inflated raw: the checksum at the end would
// cost a pass over all the output, which is kept whether or not it matches.
class TInflater {
 public:
  explicit TInflater(std::string_view data) {
    if (!ZlibHeader(data) || inflateInit2(&stream_, -MAX_WBITS) != Z_OK) return;
    ready_ = true;
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data())) + kZlibHeader;
    stream_.avail_in = static_cast<uInt>(data.size() - kZlibHeader);
  }
  ~TInflater() {
    if (ready_) inflateEnd(&stream_);
  }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;
  bool Ready() const { return ready_; }
  z_stream& Stream() { return stream_; }
  // The header and the deflate data inflate has read.
  size_t BytesRead() const { return kZlibHeader + stream_.total_in; }
  static constexpr size_t kChecksum = 4;  // Adler-32, after the deflate data

 private:
  static constexpr size_t kZlibHeader = 2;

  // Deflate with a window zlib can hold, a check that holds and no preset
  // dictionary (we have none to give), within what zlib can count.
  static bool ZlibHeader(std::string_view data) {
    if (data.size() < kZlibHeader || data.size() > UINT_MAX) return false;
    const auto method = static_cast<uint8_t>(data[0]), flags = static_cast<uint8_t>(data[1]);
    constexpr uint8_t kDeflate = 8, kLargestWindow = 7, kPresetDictionary = 0x20;
    constexpr unsigned kCheckModulus = 31;
    return (method & 15) == kDeflate && method >> 4 <= kLargestWindow && (flags & kPresetDictionary) == 0 &&
           (method * 256u + flags) % kCheckModulus == 0;
  }

  z_stream stream_{};
  bool ready_ = false;
};

size_t RoundUp(size_t n, size_t step) { return (n / step + 1) * step; }

// Output of a known size is zeroed this much ahead of inflate: the zeros
// are still in the cache when it writes over them.
constexpr size_t kFilledStep = size_t{1} << 20;

// Output up to this size is measured before the buffer grows; larger output
// grows step by step, as measuring would inflate it twice.
constexpr size_t kMeasuredOutput = 16 << 20;

// The bytes the stream still gives, inflating a copy of it into scratch
// space; nothing past cap or when the copy cannot be made.
std::optional<size_t> RemainingOutput(z_stream& stream, size_t cap) {
  z_stream probe{};
  if (inflateCopy(&probe, &stream) != Z_OK) return std::nullopt;
  std::array<Bytef, 1 << 16> scratch;
  size_t total = 0;
  for (;;) {
    probe.next_out = scratch.data();
    probe.avail_out = static_cast<uInt>(scratch.size());
    const int rc = inflate(&probe, Z_NO_FLUSH);
    total += scratch.size() - probe.avail_out;
    if (total > cap) break;
    if (rc != Z_OK || (probe.avail_in == 0 && probe.avail_out != 0)) {
      inflateEnd(&probe);
      return total;
    }
  }
  inflateEnd(&probe);
  return std::nullopt;
}

constexpr size_t kDeflateWindow = size_t{1} << 15;  // the farthest a match reaches back
constexpr size_t kDeflateChunk = size_t{1} << 16;
constexpr uInt kAdlerChunk = 1u << 30;

uLong Adler(uLong adler, std::span<const uint8_t> bytes) {
  for (size_t at = 0; at < bytes.size(); at += kAdlerChunk)
    adler = adler32(adler, bytes.data() + at, static_cast<uInt>(std::min<size_t>(kAdlerChunk, bytes.size() - at)));
  return adler;
}

// One inflate call into out from written on, which it advances. False
// once the stream gives no more: the end, damage, a preset dictionary we do
// not have, or no way forward; what came out before is kept.
bool InflateStep(z_stream& zs, std::span<char> out, size_t& written, bool& failed) {
  const auto room = static_cast<uInt>(std::min<size_t>(out.size() - written, UINT_MAX));
  zs.next_out = reinterpret_cast<Bytef*>(out.data() + written);
  zs.avail_out = room;
  const int rc = inflate(&zs, Z_NO_FLUSH);
  written += room - zs.avail_out;
  if (rc == Z_STREAM_END || rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_BUF_ERROR) return false;
  failed = rc < 0;
  return !failed && !(zs.avail_in == 0 && zs.avail_out != 0);
}

// Whether the four bytes at the end of the deflate data are its checksum:
// some producers leave it out, and what follows is then no part of the stream.
bool HoldsChecksum(std::string_view data, size_t at, uLong adler) {
  if (data.size() < at + TInflater::kChecksum) return false;
  for (size_t i = 0; i < TInflater::kChecksum; ++i)
    if (static_cast<uint8_t>(data[at + i]) != static_cast<uint8_t>(adler >> (24 - 8 * i))) return false;
  return true;
}

size_t InflateBudget(std::string_view data, size_t limit) {
  return std::min(static_cast<size_t>(limits::DecodeBudget(data.size())), limit);
}

}  // namespace

std::string InflateString(std::string_view data, size_t limit) {
  TInflater inflater(data);
  if (!inflater.Ready()) return {};
  z_stream& zs = inflater.Stream();
  const size_t budget = InflateBudget(data, limit);
  const size_t step = RoundUp(data.size(), kBufferStep);
  std::string out;
  // A caller that knows the size gets one buffer of it, zeroed a piece at a
  // time just ahead of inflate.
  const bool sized = limit != SIZE_MAX;
  if (sized) ReserveClaimed(out, budget);
  else out.resize(std::min(step, budget));
  size_t produced = 0;
  bool measured = sized, failed = false;
  for (;;) {
    if (produced == out.size()) {
      if (out.size() >= budget) break;
      // Without a size, grown once to the size the rest takes where that is
      // moderate: a page's content grown by doubling held three times its
      // size at the last step (the old buffer and one twice as large). Else
      // by half again, so a small stream that expands a lot is not copied
      // once per step.
      const auto rest = measured ? std::nullopt : RemainingOutput(zs, kMeasuredOutput);
      measured = true;
      if (rest && *rest == 0) break;
      const size_t more = sized ? kFilledStep : rest ? *rest : std::max(step, out.size() / 2);
      out.resize(out.size() + std::min(budget - out.size(), more));
    }
    if (!InflateStep(zs, out, produced, failed)) break;
  }
  if (failed) return {};
  out.resize(produced);
  if (sized) TrimClaimed(out);
  return out;
}

std::optional<size_t> ZlibStreamLength(std::string_view data, size_t cap) {
  TInflater inflater(data.substr(0, std::min<size_t>(data.size(), UINT_MAX)));
  if (!inflater.Ready()) return std::nullopt;
  z_stream& zs = inflater.Stream();
  std::array<Bytef, 1 << 14> scratch;
  uLong adler = adler32(0, nullptr, 0);
  const uint64_t budget = std::min<uint64_t>(limits::DecodeBudget(data.size()), cap);
  for (uint64_t produced = 0; produced <= budget;) {
    zs.next_out = scratch.data();
    zs.avail_out = static_cast<uInt>(scratch.size());
    const int rc = inflate(&zs, Z_NO_FLUSH);
    const size_t got = scratch.size() - zs.avail_out;
    adler = adler32(adler, scratch.data(), static_cast<uInt>(got));
    produced += got;
    if (rc == Z_STREAM_END) {
      const size_t end = inflater.BytesRead();
      return end + (HoldsChecksum(data, end, adler) ? TInflater::kChecksum : 0);
    }
    if (rc != Z_OK) break;
  }
  return std::nullopt;
}

struct TInflateReader::TState {
  explicit TState(std::string_view data) : Inflater(data) {}
  TInflater Inflater;
  size_t Left = 0;  // of the budget
  bool Ended = false;
};

TInflateReader::TInflateReader(std::string_view data, size_t limit) : state_(std::make_unique<TState>(data)) {
  state_->Ended = !state_->Inflater.Ready();
  state_->Left = InflateBudget(data, limit);
}

TInflateReader::~TInflateReader() = default;

size_t TInflateReader::Read(std::span<uint8_t> out) {
  const std::span<char> room{reinterpret_cast<char*>(out.data()), std::min(out.size(), state_->Left)};
  size_t written = 0;
  bool failed = false;
  while (!state_->Ended && written < room.size())
    state_->Ended = !InflateStep(state_->Inflater.Stream(), room, written, failed);
  state_->Left -= written;
  return written;
}

std::string DeflateString(std::string_view data, TDeflateEffort effort) {
  if (data.empty() || data.size() > UINT_MAX) return {};
  uLongf length = compressBound(static_cast<uLong>(data.size()));
  std::string out(length, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.data()),
                static_cast<uLong>(data.size()),
                effort == TDeflateEffort::Stored ? Z_NO_COMPRESSION : Z_DEFAULT_COMPRESSION) != Z_OK)
    return {};
  out.resize(length);
  return out;
}

// Raw deflate with the zlib header and checksum written here, so that
// blocks made once can be repeated in the stream.
struct TDeflater::TState {
  z_stream Stream{};
  bool Ready = false;
  bool Failed = false;
  uLong Adler = adler32(0, nullptr, 0);
  std::string Out{"\x78\x9c", 2};  // deflate, 32K window, default level
};

TDeflater::TDeflater() : state_(std::make_unique<TState>()) {
  state_->Ready = deflateInit2(&state_->Stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                               Z_DEFAULT_STRATEGY) == Z_OK;
}

TDeflater::~TDeflater() {
  if (state_->Ready) deflateEnd(&state_->Stream);
}

void TDeflater::Deflate(std::span<const uint8_t> bytes, int flush) {
  if (!state_->Ready || state_->Failed) return;
  z_stream& zs = state_->Stream;
  zs.next_in = const_cast<Bytef*>(bytes.data());
  zs.avail_in = 0;
  size_t left = bytes.size();
  uint8_t buffer[kDeflateChunk];
  for (;;) {
    const auto more = static_cast<uInt>(std::min<size_t>(left, UINT_MAX - zs.avail_in));
    zs.avail_in += more;
    left -= more;
    zs.next_out = buffer;
    zs.avail_out = sizeof buffer;
    const int rc = deflate(&zs, left > 0 ? Z_NO_FLUSH : flush);
    state_->Out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - zs.avail_out);
    if (rc == Z_STREAM_ERROR) state_->Failed = true;
    if (rc == Z_STREAM_END || state_->Failed) return;
    if (left == 0 && zs.avail_in == 0 && zs.avail_out != 0) return;
  }
}

void TDeflater::Write(std::span<const uint8_t> bytes) {
  state_->Adler = Adler(state_->Adler, bytes);
  Deflate(bytes, Z_NO_FLUSH);
}

// A block that follows a window of whole rows and holds whole rows decodes
// to the same bytes after any such window: once one is made (flushed to a
// byte boundary), the rest of the run is copies of it.
void TDeflater::Repeat(std::span<const uint8_t> row, uint64_t times) {
  if (row.empty()) return;
  const uint64_t perStretch = (kDeflateWindow + row.size() - 1) / row.size();
  if (times < 3 * perStretch) {
    for (uint64_t i = 0; i < times; ++i) Write(row);
    return;
  }
  std::vector<uint8_t> stretch;
  stretch.reserve(static_cast<size_t>(perStretch) * row.size());
  for (uint64_t i = 0; i < perStretch; ++i) stretch.insert(stretch.end(), row.begin(), row.end());
  Write(stretch);  // the window now holds whole rows
  Deflate({}, Z_SYNC_FLUSH);
  const size_t blockAt = state_->Out.size();
  state_->Adler = Adler(state_->Adler, stretch);
  Deflate(stretch, Z_SYNC_FLUSH);
  const std::string block = state_->Out.substr(blockAt);
  const uLong stretchAdler = Adler(adler32(0, nullptr, 0), stretch);
  const auto stretchLength = static_cast<z_off_t>(stretch.size());
  const uint64_t rest = times - 2 * perStretch;
  for (uint64_t i = 0; i < rest / perStretch; ++i) {
    state_->Out += block;
    state_->Adler = adler32_combine(state_->Adler, stretchAdler, stretchLength);
  }
  for (uint64_t i = 0; i < rest % perStretch; ++i) Write(row);
}

std::string TDeflater::Finish() {
  Deflate({}, Z_FINISH);
  if (!state_->Ready || state_->Failed) return {};
  std::string out = std::move(state_->Out);
  for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>(state_->Adler >> shift));
  return out;
}

void UndoPngRowFilter(int type, std::span<uint8_t> row, std::span<const uint8_t> up, size_t pixel) {
  for (size_t i = 0; i < row.size(); ++i) {
    const uint8_t left = i >= pixel ? row[i - pixel] : 0;
    const uint8_t above = up[i];
    const uint8_t upLeft = i >= pixel ? up[i - pixel] : 0;
    switch (type) {
      case 1: row[i] = static_cast<uint8_t>(row[i] + left); break;
      case 2: row[i] = static_cast<uint8_t>(row[i] + above); break;
      case 3: row[i] = static_cast<uint8_t>(row[i] + (left + above) / 2); break;
      case 4: row[i] = static_cast<uint8_t>(row[i] + PaethPredictor(left, above, upLeft)); break;
      default: return;
    }
  }
}

uint8_t PaethPredictor(uint8_t left, uint8_t up, uint8_t upLeft) {
  const int p = left + up - upLeft;
  const int pa = std::abs(p - left);
  const int pb = std::abs(p - up);
  const int pc = std::abs(p - upLeft);
  if (pa <= pb && pa <= pc) return left;
  return pb <= pc ? up : upLeft;
}

std::optional<int64_t> PredictorRowBytes(int32_t bitsPerComponent, int32_t colors, int32_t columns) {
  const std::optional<uint64_t> bits = CheckedMul(bitsPerComponent, colors, columns);
  if (!bits) return std::nullopt;
  const uint64_t bytes = (*bits + 7) / 8;
  if (bytes == 0 || bytes > static_cast<uint64_t>(limits::kMaxPredictorRowBytes)) return std::nullopt;
  return static_cast<int64_t>(bytes);
}

std::optional<std::string> InflateWithPredictor(std::string_view data, const TPDFFlateParms& parms, size_t limit) {
  const std::optional<int64_t> rowBytes = PredictorRowBytes(parms.BitsPerComponent, parms.Colors, parms.Columns);
  if (!rowBytes) return std::nullopt;
  const auto width = static_cast<size_t>(*rowBytes);
  const bool png = parms.Predictor >= kPngFirst;
  const size_t stride = png ? width + 1 : width;
  const size_t neededRows = limit / width + (limit % width != 0 ? 1 : 0);
  std::string inflated = InflateString(data, neededRows > SIZE_MAX / stride ? SIZE_MAX : neededRows * stride);
  size_t pixel = std::max<size_t>(1, static_cast<size_t>(parms.BitsPerComponent) * static_cast<size_t>(parms.Colors) / 8);
  // Four-bit RGB steps two bytes back, as the engine always has.
  if (png && parms.BitsPerComponent == 4 && parms.Colors == 3) pixel = 2;
  const size_t rows = inflated.size() / stride;
  const std::vector<uint8_t> zeros(width);  // above the first row
  auto* bytes = reinterpret_cast<uint8_t*>(inflated.data());
  // Undone in place: each row moves down over the type bytes before it,
  // past the row above, which is already undone.
  for (size_t r = 0; r < rows; ++r) {
    const uint8_t* source = bytes + r * stride;
    // TIFF horizontal differencing is the Sub filter on every row.
    const int type = png ? *source++ : (parms.Predictor == 2 ? 1 : 0);
    uint8_t* row = bytes + r * width;
    std::memmove(row, source, width);
    UndoPngRowFilter(type, {row, width}, {r > 0 ? row - width : zeros.data(), width}, pixel);
  }
  inflated.resize(rows * width);
  return inflated;
}

}  // namespace orv::pdx
