/*
 * Builds the ASCIIHex filter stream from a decoder and an encoder that each borrow the same
 * wrapped source.
 */
#include "ASCIIHexStream.h"

#include "ASCIIHexDecode.h"
#include "ASCIIHexEncode.h"

namespace orv {

TovASCIIHexStream::TovASCIIHexStream(std::shared_ptr<TovStream> source) : TovFilterStream(std::move(source)) {
  decoder_ = std::make_unique<TovASCIIHexDecode>(source_.get());
  encoder_ = std::make_unique<TovASCIIHexEncode>(source_.get());
}

}  // namespace orv
