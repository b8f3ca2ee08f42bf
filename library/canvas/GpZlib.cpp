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

}  // namespace

std::string GpInflate(std::span<const uint8_t> data, size_t limit) {
  std::string out;
  TZStream stream(true);
  if (!stream.Ok() || data.size() > std::numeric_limits<uInt>::max()) return out;
  z_stream& z = stream.Get();
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  int status = Z_OK;
  while (status == Z_OK && out.size() < limit) {
    const size_t room = std::min(kChunk, limit - out.size());
    const size_t used = out.size();
    out.resize(used + room);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    z.avail_out = static_cast<uInt>(room);
    status = inflate(&z, Z_NO_FLUSH);
    out.resize(used + room - z.avail_out);
  }
  return out;
}

std::string GpDeflate(std::string_view data) {
  std::string out;
  TZStream stream(false);
  if (!stream.Ok()) return out;
  z_stream& z = stream.Get();
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  int status = Z_OK;
  while (status == Z_OK) {
    const size_t used = out.size();
    out.resize(used + kChunk);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    z.avail_out = static_cast<uInt>(kChunk);
    status = deflate(&z, Z_FINISH);
    out.resize(used + kChunk - z.avail_out);
  }
  return out;
}

}  // namespace orv::pdx
