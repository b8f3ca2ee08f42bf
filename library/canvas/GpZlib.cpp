/*
 * Inflates and deflates whole buffers into strings with zlib. TZStream owns one zlib state and
 * ends it on scope exit. Pump grows the output in chunks of at most 64 KiB and keeps calling the
 * given step until zlib stops answering Z_OK or the limit is reached. The output so far is
 * returned in every case.
 */
#include "GpZlib.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace orv::pdx {

namespace {

// Owns one inflate or deflate state.
class TZStream {
 public:
  explicit TZStream(bool inflating) : inflating_(inflating) {
    // ok_ records whether initialisation succeeded, so the destructor ends only a state that
    // began.
    ok_ = (inflating ? inflateInit(&z_) : deflateInit(&z_, Z_DEFAULT_COMPRESSION)) == Z_OK;
  }
  ~TZStream() {
    if (!ok_) return;
    if (inflating_) inflateEnd(&z_);
    else deflateEnd(&z_);
  }
  TZStream(const TZStream&) = delete;
  TZStream& operator=(const TZStream&) = delete;

  bool Ok() const { return ok_; }
  z_stream& Get() { return z_; }

 private:
  z_stream z_{};
  bool inflating_;
  bool ok_ = false;
};

constexpr size_t kChunk = 64 * 1024;

// Runs step (inflate or deflate) while it answers Z_OK and out stays below
// limit, appending what it writes.
template <typename Step>
std::string Pump(z_stream& z, size_t limit, Step step) {
  std::string out;
  int status = Z_OK;
  // The loop stops on Z_STREAM_END, on any error or on reaching the limit. Whatever was written
  // before that stays in out, which is how damaged input still yields its leading bytes.
  while (status == Z_OK && out.size() < limit) {
    // With a limit of 100 KiB, the first pass offers 64 KiB and the second 36 KiB, so out never
    // grows past the limit.
    const size_t room = std::min(kChunk, limit - out.size());
    const size_t used = out.size();
    out.resize(used + room);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    z.avail_out = static_cast<uInt>(room);
    status = step(&z);
    // avail_out is the room the step left unused, so this shrinks out to the bytes actually
    // written.
    out.resize(used + room - z.avail_out);
  }
  return out;
}

}  // namespace

std::string GpInflate(std::span<const uint8_t> data, size_t limit) {
  TZStream stream(true);
  // avail_in is a uInt, so input larger than it can count is refused with an empty result rather
  // than cut short.
  if (!stream.Ok() || data.size() > std::numeric_limits<uInt>::max()) return {};
  z_stream& z = stream.Get();
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  return Pump(z, limit, [](z_stream* s) { return inflate(s, Z_NO_FLUSH); });
}

std::string GpDeflate(std::string_view data) {
  TZStream stream(false);
  if (!stream.Ok() || data.size() > std::numeric_limits<uInt>::max()) return {};
  z_stream& z = stream.Get();
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  // Under Z_FINISH, deflate answers Z_OK while it still needs output room and Z_STREAM_END once
  // done. The unlimited limit lets the loop run until the stream is complete.
  return Pump(z, std::numeric_limits<size_t>::max(), [](z_stream* s) { return deflate(s, Z_FINISH); });
}

}  // namespace orv::pdx
