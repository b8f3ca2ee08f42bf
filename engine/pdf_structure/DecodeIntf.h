#pragma once

#include <cstdint>
#include <string>

#include "ovObject.h"

namespace orv {

class TovDecodeBudget;
class TovEncryptionSettings;

// What a filter stream asks of its decoder.
class TovDecodeBase : public TovObject {
 public:
  // Next decoded byte without consuming it.
  virtual int32_t LookChar() = 0;
  // Next decoded byte; -1 at the end of the data.
  virtual int32_t GetChar() = 0;
  // Up to n decoded bytes into buffer; fewer only at the end of the data.
  virtual int32_t ReadBuffer(uint8_t* buffer, int32_t n) = 0;
  virtual int64_t GetPos() = 0;
  // Next byte before a predictor stage.
  virtual int32_t GetRawChar() = 0;
  // Restarts decoding from the beginning of the source.
  virtual void Reset() = 0;
};

// Decoder with the defaults that filters without a feature keep. A decoder
// borrows its source stream: the filter stream that owns the decoder keeps
// the source alive.
class TovDecode : public TovDecodeBase {
 public:
  int32_t LookChar() override { return 0; }
  int32_t GetChar() override { return 0; }
  // Byte by byte through GetChar.
  int32_t ReadBuffer(uint8_t* buffer, int32_t n) override;
  int64_t GetPos() override { return -1; }
  int32_t GetRawChar() override { return -1; }
  void Reset() override {}
  // True when the password opens the document; only the decrypting decoder
  // answers anything but false.
  virtual bool Authenticate(TovEncryptionSettings& settings, const std::string& password);
  // The budget that bounds the decoder's output; nullptr for decoders bound
  // otherwise (pictures by their size).
  virtual TovDecodeBudget* GetBudget() { return nullptr; }
};

}  // namespace orv
