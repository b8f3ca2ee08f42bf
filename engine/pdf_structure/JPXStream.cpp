#include "JPXStream.h"

#include <algorithm>

#include "CheckedMath.h"
#include "ImageSize.h"
#include "JPXDecode.h"
#include "Limits.h"
#include "PDDictionary.h"
#include "PDName.h"

namespace orv {

namespace {

// Samples per pixel the image code reads: the device spaces by name; a JPX
// image without a colour space (it carries its own) and every other space
// read as three, as the image code reads them.
int32_t ComponentCount(const TovPDDictionary* dictionary) {
  const TovPDBaseObject* space = dictionary ? dictionary->GetValue("ColorSpace") : nullptr;
  if (space && space->NameEquals("DeviceGray")) return 1;
  if (space && space->NameEquals("DeviceCMYK")) return 4;
  return 3;
}

uint64_t SampleCount(const TovPDDictionary* dictionary) {
  const std::optional<uint64_t> pixels = ClaimedImagePixels(dictionary);
  const auto count = pixels ? CheckedMul(*pixels, ComponentCount(dictionary)) : std::nullopt;
  return count ? std::min(*count, limits::kMaxImagePixels) : 0;
}

}  // namespace

TovJPXStream::TovJPXStream(std::shared_ptr<TovStream> source, const TovPDDictionary* dictionary)
    : TovFilterStream(std::move(source)) {
  decoder_ = std::make_unique<TovJPXDecode>(SampleCount(dictionary));
}

}  // namespace orv
