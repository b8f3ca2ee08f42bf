/*
 * Holds the JBIG2 filter's settings. Reset always raises, and SetDecodeArray reads only the Decode
 * array's first value to set the polarity.
 */
#include "JBIG2Stream.h"

#include "PDArray.h"
#include "PDInteger.h"
#include "PDReal.h"
#include "StreamExceptions.h"

namespace orv {

TovJBIG2Stream::TovJBIG2Stream(std::shared_ptr<TovStream> source) : TovFilterStream(std::move(source)) {}

void TovJBIG2Stream::Reset() { throw StreamExceptions::ExInvalidStream(); }

void TovJBIG2Stream::SetDecodeArray(const TovPDArray& decode) {
  const TovPDBaseObject* first = decode.GetItem(0);
  if (first == nullptr) return;
  const bool one = (first->IsInteger() && static_cast<const TovPDInteger*>(first)->GetValue() == 1) ||
                   (first->IsReal() && static_cast<const TovPDReal*>(first)->GetValue() == 1);
  // Any other first value leaves the polarity as it was; nothing here sets it back to true.
  if (one) polarity_ = false;
}

}  // namespace orv
