/*
 * Wires a RunLength decoder and encoder to the inner source held by the filter base.
 */
#include "RunLengthStream.h"

#include "RunLengthDecode.h"
#include "RunLengthEncode.h"

namespace orv {

TovRunLengthStream::TovRunLengthStream(std::shared_ptr<TovStream> source) : TovFilterStream(std::move(source)) {
  decoder_ = std::make_unique<TovRunLengthDecode>(source_.get());
  encoder_ = std::make_unique<TovRunLengthEncode>(source_.get());
}

}  // namespace orv
