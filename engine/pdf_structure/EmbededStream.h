#pragma once

#include <cstdint>
#include <memory>

#include "BaseStream.h"

namespace orv {

// A counted view of another stream from its current position: inline images
// of content streams and the objects inside object streams.
class TovEmbededStream : public TovBaseStream {
 public:
  // limited: reading ends after count bytes.
  TovEmbededStream(std::shared_ptr<TovStream> parent, int32_t count, bool limited);

  int32_t Write(const uint8_t* buffer, int32_t count) override;
  int32_t LookChar() override;
  int32_t GetChar() override;
  int64_t GetPos() override;
  // The bytes that remain.
  int32_t GetLength() override { return remaining_; }
  // The bytes read through this view so far.
  int64_t GetConsumed() const { return consumed_; }
  void Reset() override {}
  void SetPos(int32_t, TSeekOrigin) override {}
  int32_t ReadBuffer(uint8_t* buffer, int32_t n) override;
  TovStreamKind GetKind() override { return TovStreamKind::EndOfData; }
  std::shared_ptr<TovStream> MakeSubStream(int32_t start, int32_t length, bool limited) override;
  int32_t GetStart() override { return 0; }
  void MoveStart(int64_t) override {}

 private:
  bool Exhausted() const { return limited_ && remaining_ <= 0; }

  std::shared_ptr<TovStream> parent_;
  int32_t remaining_;
  bool limited_;
  int64_t consumed_ = 0;
};

}  // namespace orv
