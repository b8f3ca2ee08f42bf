#pragma once

#include <cstdint>
#include <memory>

#include "FilterStream.h"

namespace orv {

// Stands in for a filter that cannot be made: LookChar always answers the
// end, while GetChar still passes the source's bytes on.
class TovEOFStream : public TovFilterStream {
 public:
  explicit TovEOFStream(std::shared_ptr<TovStream> source);

  int32_t Write(const uint8_t*, int32_t) override { return 0; }
  int32_t LookChar() override { return -1; }
  int32_t GetChar() override;
  int32_t GetRawChar() override { return -1; }
  void Reset() override;
  int32_t ReadBuffer(uint8_t*, int32_t) override { return 0; }
  int32_t WriteString(std::string_view) override { return 0; }
  int32_t EncodeTo(TovStream&, int32_t) override { return 0; }
  bool Authenticate(TovEncryptionSettings&, const std::string&) override { return false; }
  TovStreamKind GetKind() override { return TovStreamKind::EndOfData; }
};

}  // namespace orv
