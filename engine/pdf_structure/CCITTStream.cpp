/*
 * Builds the CCITTFaxDecode filter stream and passes the fax parameters to a decoder that borrows
 * the wrapped source. The paired encoder writes nothing, so this stream only decodes.
 */
#include "CCITTStream.h"

#include "CCITTDecode.h"
#include "CCITTEncode.h"

namespace orv {

TovCCITTStream::TovCCITTStream(std::shared_ptr<TovStream> source, int32_t k, bool endOfLine,
                               bool encodedByteAlign, int32_t columns, int32_t rows, bool endOfBlock,
                               bool blackIs1)
    : TovFilterStream(std::move(source)) {
  decoder_ = std::make_unique<TovCCITTDecode>(source_.get(), k, endOfLine, encodedByteAlign, columns, rows,
                                              endOfBlock, blackIs1);
  encoder_ = std::make_unique<TovCCITTEncode>(source_.get());
}

}  // namespace orv
