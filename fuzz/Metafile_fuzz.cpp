// links: orv_platform
// Feeds arbitrary bytes to the enhanced-metafile reader, plays back
// whatever loads and saves it in both forms.
#include <cstddef>
#include <cstdint>
#include <span>

#include "Bitmap.h"
#include "Metafile.h"

namespace {
constexpr size_t kMaxInput = 1 << 20;
// Playback allocates the frame; keep the fuzzer within memory.
constexpr int kMaxFramePixels = 1 << 22;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  orv::TMetafile metafile;
  try {
    metafile.LoadFromBytes(std::span(data, size));
    if (static_cast<int64_t>(metafile.Width()) * metafile.Height() <= kMaxFramePixels) metafile.Rasterize();
    orv::TMetafile copy;
    copy.LoadFromBytes(metafile.SaveToBytes());
    metafile.SetEnhanced(false);
    metafile.SaveToBytes();
  } catch (const orv::EInvalidGraphic&) {
  }
  return 0;
}
