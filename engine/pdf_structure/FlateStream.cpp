/*
 * Builds the Flate filter's decoder and encoder over the same borrowed source. The decoder also
 * gets this stream, so its predictor can read inflated bytes raw.
 */
#include "FlateStream.h"

#include "FlateDecode.h"
#include "FlateEncode.h"

namespace orv {

TovFlateStream::TovFlateStream(std::shared_ptr<TovStream> source, int32_t predictor, int32_t columns,
                               int32_t colors, int32_t bitsPerComponent)
    : TovFilterStream(std::move(source)) {
  decoder_ = std::make_unique<TovFlateDecode>(*this, source_.get(), predictor, columns, colors, bitsPerComponent);
  encoder_ = std::make_unique<TovFlateEncode>(source_.get());
}

}  // namespace orv
