#pragma once

#include <memory>

#include "FilterStream.h"

namespace orv {

class TovPDArray;

// The "JBIG2Decode" filter only carries what the JBIG2 decoder needs: the
// encoded page (its source), the optional JBIG2Globals data and the polarity
// from the image's Decode array. It is not read byte by byte.
class TovJBIG2Stream : public TovFilterStream {
 public:
  explicit TovJBIG2Stream(std::shared_ptr<TovStream> source);

  int32_t Write(const uint8_t*, int32_t) override { return 0; }
  TovStreamKind GetKind() override { return TovStreamKind::JBIG2; }
  // There is no byte-level decoder: raises ExInvalidStream.
  void Reset() override;

  // A Decode array [1 0] inverts the image; an empty array changes nothing.
  void SetDecodeArray(const TovPDArray& decode);
  bool GetPolarity() const { return polarity_; }
  // The data stream of the JBIG2Globals stream object, shared.
  void SetGlobals(std::shared_ptr<TovStream> globals) { globals_ = std::move(globals); }
  TovStream* GetGlobals() const { return globals_.get(); }

 private:
  std::shared_ptr<TovStream> globals_;
  bool polarity_ = true;
};

}  // namespace orv
