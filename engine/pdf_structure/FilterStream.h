#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "DecodeIntf.h"
#include "EncodeIntf.h"
#include "Stream.h"

namespace orv {

class TovEncryptionSettings;

// A stream that decodes the bytes of its source through a decoder (and can
// encode through an encoder). Reading forwards to the decoder; position,
// base stream, platform stream and Close forward to the source, so GetPos
// reports the position in the source, not in the decoded data.
//
// The filter stream shares ownership of its source: a chain of filters is
// freed from the outside in when its last holder lets go.
class TovFilterStream : public TovStream {
 public:
  int32_t LookChar() override;
  int32_t GetChar() override;
  int32_t ReadBuffer(uint8_t* buffer, int32_t n) override;
  int32_t GetRawChar() override;
  void Reset() override;
  int64_t GetPos() override;
  TovBaseStream* GetBaseStream() override;
  TovStream* GetUnfilteredStream() override;
  TStream* GetStream() override;
  void Close() override;
  // Decoded data cannot be positioned.
  void SetPos(int32_t, TSeekOrigin) override {}
  int32_t GetLength() override { return 0; }
  // Encodes data through the encoder.
  int32_t WriteString(std::string_view data) override;
  int32_t EncodeTo(TovStream& destination, int32_t count) override;
  // True when the password opens the document (the decrypting filter only).
  virtual bool Authenticate(TovEncryptionSettings& settings, const std::string& password);

  // The decoder's output budget; nullptr when it keeps none.
  TovDecodeBudget* GetBudget() { return decoder_ ? decoder_->GetBudget() : nullptr; }
  // The stream whose bytes are decoded (borrowed).
  TovStream* GetSource() const { return source_.get(); }

 protected:
  explicit TovFilterStream(std::shared_ptr<TovStream> source);

  // Declared first so that the source outlives the decoder and encoder that
  // borrow it.
  std::shared_ptr<TovStream> source_;
  std::unique_ptr<TovDecode> decoder_;  // nullptr for filters without one
  std::unique_ptr<TovEncode> encoder_;  // nullptr for filters without one
};

}  // namespace orv
