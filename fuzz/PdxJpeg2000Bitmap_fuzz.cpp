// links: orv_codecs
// The pro engine's JPEG 2000 bitmap over arbitrary data: a picture within the
// image limits or EJpeg2000Error, and the stream left within its bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "PdxJpeg2000Bitmap.h"
#include "Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  orv::TMemoryStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
  orv::pdx::TJpeg2000Bitmap bitmap;
  try {
    bitmap.LoadFromStream(stream);
    if (bitmap.Pixels.size() != static_cast<size_t>(bitmap.Width) * bitmap.Height * bitmap.BytesPerPixel)
      __builtin_trap();
  } catch (const orv::pdx::EJpeg2000Error&) {
  }
  if (stream.GetPosition() < 0 || stream.GetPosition() > stream.GetSize()) __builtin_trap();
  return 0;
}
