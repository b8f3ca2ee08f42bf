/*
 * Builds the LZW filter stream by giving it a decoder over its source, with the predictor values,
 * and an encoder that writes nothing.
 */
#include "LZWStream.h"

#include "LZWDecode.h"
#include "LZWEncode.h"

namespace orv {

TovLZWStream::TovLZWStream(std::shared_ptr<TovStream> source, int32_t predictor, int32_t columns, int32_t colors,
                           int32_t bitsPerComponent, int32_t earlyChange)
    : TovFilterStream(std::move(source)) {
  // Uses source_ because the parameter has already been moved into the base.
  decoder_ = std::make_unique<TovLZWDecode>(*this, source_.get(), predictor, columns, colors, bitsPerComponent,
                                            earlyChange);
  encoder_ = std::make_unique<TovLZWEncode>(source_.get());
}

}  // namespace orv
