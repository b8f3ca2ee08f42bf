#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "BaseStream.h"

namespace orv {

// Buffered window on a shared platform stream. It seeks before every refill,
// so several windows on one platform stream read independently.
class TovFileStream : public TovBaseStream {
 public:
  static constexpr int32_t kBufferSize = 256;

  // limited: reading ends at start + length.
  TovFileStream(std::shared_ptr<TStream> stream, int32_t start, int32_t length, bool limited);
  ~TovFileStream() override;

  int32_t Write(const uint8_t* buffer, int32_t count) override;
  int32_t LookChar() override;
  int32_t GetChar() override;
  int64_t GetPos() override;
  // The size of the whole platform stream, not the window's length.
  int32_t GetLength() override;
  void Reset() override;
  // Offsets are absolute in the platform stream.
  void SetPos(int32_t offset, TSeekOrigin origin) override;
  int32_t WriteChar(uint8_t c) override;
  TStream* GetStream() override { return stream_.get(); }
  void Close() override;
  TovStreamKind GetKind() override { return TovStreamKind::File; }
  std::shared_ptr<TovStream> MakeSubStream(int32_t start, int32_t length, bool limited) override;
  int32_t GetStart() override { return start_; }
  void MoveStart(int64_t delta) override;

 private:
  bool Refill();
  uint32_t WindowEnd() const;

  std::shared_ptr<TStream> stream_;
  int32_t start_;
  int32_t length_;
  bool limited_;
  std::array<uint8_t, kBufferSize> buffer_{};
  int32_t bufferIndex_ = 0;
  int32_t bufferFill_ = 0;
  int64_t positionedAt_;
  int64_t bufferOffset_;
  int64_t nextReadOffset_;
};

}  // namespace orv
