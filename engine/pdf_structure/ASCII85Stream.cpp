/*
 * Pairs an ASCII85 decoder and encoder on one wrapped source stream to form the filter.
 */
#include "ASCII85Stream.h"

#include "ASCII85Decode.h"
#include "ASCII85Encode.h"

namespace orv {

TovASCII85Stream::TovASCII85Stream(std::shared_ptr<TovStream> source) : TovFilterStream(std::move(source)) {
  decoder_ = std::make_unique<TovASCII85Decode>(source_.get());
  encoder_ = std::make_unique<TovASCII85Encode>(source_.get());
}

}  // namespace orv
