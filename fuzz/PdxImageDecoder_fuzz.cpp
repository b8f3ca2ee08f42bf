// links: orv_images
// The pro engine's image decoder over an arbitrary PDF: every image stream
// of it is decoded with its masks, colour space and filter chain, and every
// "BI" of the bytes is read as an inline image. Hostile sizes, palettes and
// colour spaces that refer to themselves must end within the pixel budget.
#include <cstddef>
#include <cstdint>
#include <string>

#include "PdxDocument.h"
#include "PdxImageDecoder.h"
#include "PdxInlineImage.h"

namespace {

constexpr int64_t kReducedSide = 7;

void DecodeInlineImages(const std::string& text) {
  orv::pdx::TPDFStructure owner;
  for (size_t at = text.find("BI"); at != std::string::npos; at = text.find("BI", at)) {
    size_t position = at + 2;
    orv::pdx::TPDFInlineImage record;
    if (orv::pdx::ParseInlineImage(text, position, record)) {
      orv::pdx::TPDFImageDecoder decoder;
      decoder.LoadFromInlineImage(record, owner);
    }
    if (position <= at || position > text.size()) __builtin_trap();  // the position only moves forward
    at = position;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  DecodeInlineImages(text);
  orv::pdx::TPDFDocument document;
  if (document.OpenFromText(text, "") != orv::pdx::TPDFOpenResult::Opened) return 0;
  for (size_t i = 0; i < document.Objects.size(); ++i) {
    auto* stream = orv::pdx::PdxCast<orv::pdx::TPDFStream>(document.Objects[i]->GetObject());
    if (!stream) continue;
    // Whole, then reduced while it is read (a band at a time), as a page
    // draws a picture far larger than its place.
    for (const int64_t target : {int64_t{0}, kReducedSide}) {
      orv::pdx::TPDFImageDecoder decoder;
      decoder.TargetWidth = decoder.TargetHeight = target;
      decoder.LoadFromObject(stream);
      if (decoder.Bitmap && decoder.Bitmap->Pixels.size() !=
                                static_cast<size_t>(decoder.Bitmap->Stride * decoder.Bitmap->Height))
        __builtin_trap();  // every row of the bitmap is there
    }
  }
  return 0;
}
