#pragma once

#include <cstdint>
#include <memory>

#include "BaseStream.h"

namespace orv {

// Unbuffered window on a shared platform stream, for small in-memory data.
// It reads wherever the platform stream currently is, so two windows on one
// platform stream must not be read in alternation.
class TovMemoryStream : public TovBaseStream {
 public:
  TovMemoryStream(std::shared_ptr<TStream> stream, int32_t start, int32_t length, bool limited);
  ~TovMemoryStream() override;

  int32_t Write(const uint8_t* buffer, int32_t count) override;
  int32_t LookChar() override;
  int32_t GetChar() override;
  int64_t GetPos() override;
  int32_t GetLength() override;
  void Reset() override;
  void SetPos(int32_t offset, TSeekOrigin origin) override;
  int32_t WriteChar(uint8_t c) override;
  TStream* GetStream() override { return stream_.get(); }
  void Close() override;
  TovStreamKind GetKind() override { return TovStreamKind::File; }
  std::shared_ptr<TovStream> MakeSubStream(int32_t start, int32_t length, bool limited) override;
  int32_t GetStart() override { return start_; }
  void MoveStart(int64_t delta) override;

 private:
  bool AtWindowEnd();

  std::shared_ptr<TStream> stream_;
  int32_t start_;
  int32_t length_;
  bool limited_;
  bool resetPending_ = false;
};

}  // namespace orv
