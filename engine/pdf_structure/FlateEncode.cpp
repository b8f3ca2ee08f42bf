/*
 * Compresses data into zlib streams at level 1, either from this filter's source into a
 * destination stream (EncodeTo) or from a byte buffer into the source (Encode). Both drive a
 * TDeflater, which owns one z_stream and passes each output chunk of up to 16 KB to a sink lambda.
 * The last call sets last, so deflate finishes the stream and writes its trailer.
 */
#include "FlateEncode.h"

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CheckedMath.h"
#include "Stream.h"
#include "StreamExceptions.h"

namespace orv {

namespace {

constexpr int kFastest = 1;
constexpr size_t kChunk = 16384;

// One zlib deflate stream at the fastest level; its output goes to a sink.
class TDeflater {
 public:
  TDeflater() {
    Check(deflateInit(&z_, kFastest));
    initialised_ = true;
  }
  ~TDeflater() {
    if (initialised_) deflateEnd(&z_);
  }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  // Compresses input (finishing the zlib stream when last is set) and hands
  // every piece of output to sink.
  template <typename TSink>
  void Compress(const uint8_t* input, size_t length, bool last, TSink&& sink) {
    z_.next_in = const_cast<Bytef*>(input);
    z_.avail_in = static_cast<uInt>(length);
    int status = Z_OK;
    do {
      uint8_t out[kChunk];
      z_.next_out = out;
      z_.avail_out = kChunk;
      // Z_FINISH on the last call flushes all pending output and writes the trailer; with
      // Z_NO_FLUSH deflate may keep input buffered for later calls.
      status = deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
      // Z_BUF_ERROR only means deflate could make no progress in this round, so it is not raised.
      if (status != Z_BUF_ERROR) Check(status);
      sink(out, kChunk - z_.avail_out);
    } while (z_.avail_out == 0 || (last && status != Z_STREAM_END));
  }

 private:
  void Check(int status) const {
    // Z_OK, Z_STREAM_END and the other non-negative codes pass; only negative zlib codes raise.
    if (status >= Z_OK) return;
    throw StreamExceptions::ExCompressionError(z_.msg ? z_.msg : zError(status));
  }

  z_stream z_{};
  bool initialised_ = false;
};

}  // namespace

int32_t TovFlateEncode::EncodeTo(TovStream& destination, int32_t) {
  TStream* input = stream_ ? stream_->GetStream() : nullptr;
  TStream* output = destination.GetStream();
  if (!input || !output) throw StreamExceptions::ExInvalidStream();
  input->SetPosition(0);
  TDeflater deflater;
  auto sink = [output](const uint8_t* bytes, size_t n) { output->Write(bytes, static_cast<int32_t>(n)); };
  std::vector<uint8_t> chunk(kChunk);
  for (;;) {
    int32_t n = input->Read(chunk.data(), static_cast<int32_t>(chunk.size()));
    // A read of 0 or less ends the input. It is fed as an empty piece with last set, which
    // finishes the zlib stream.
    deflater.Compress(chunk.data(), static_cast<size_t>(std::max(n, 0)), n <= 0, sink);
    if (n <= 0) break;
  }
  return SaturateCast<int32_t>(output->GetSize());
}

int32_t TovFlateEncode::Encode(const uint8_t* data, int32_t length) {
  if (!stream_) throw StreamExceptions::ExInvalidStream();
  std::string compressed;
  // A negative length is treated as empty input, which still yields a complete, empty zlib stream.
  TDeflater().Compress(data, static_cast<size_t>(std::max(length, 0)), true,
                       [&compressed](const uint8_t* bytes, size_t n) {
                         compressed.append(reinterpret_cast<const char*>(bytes), n);
                       });
  return stream_->WriteString(compressed);
}

}  // namespace orv
