/*
 * Builds the DCTDecode filter stream: the base class keeps the source alive, and the decoder and
 * encoder borrow its raw pointer.
 */
#include "DCTStream.h"

#include "DCTDecode.h"
#include "DCTEncode.h"

namespace orv {

TovDCTStream::TovDCTStream(std::shared_ptr<TovStream> source, int32_t colorTransform,
                           std::optional<uint64_t> claimedPixels)
    : TovFilterStream(std::move(source)) {
  decoder_ = std::make_unique<TovDCTDecode>(source_.get(), colorTransform, claimedPixels);
  encoder_ = std::make_unique<TovDCTEncode>(source_.get());
}

}  // namespace orv
