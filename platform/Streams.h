#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "RawBytes.h"

namespace orv {

// Origin of a seek: the values match the stream positioning codes of the PDF
// reader (0 from the beginning, 1 from the current position, 2 from the end).
enum class TSeekOrigin : int32_t { Beginning = 0, Current = 1, End = 2 };

// A seekable byte store. Reads past the end answer fewer bytes, never throw;
// failures of the medium raise EStreamError descendants.
class TStream {
 public:
  virtual ~TStream() = default;
  // Copies up to count bytes at the position into buffer; answers the count read.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  // Writes count bytes at the position; answers the count written.
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  // Moves the position; answers the new position.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t GetSize();
  // Writes bytes in pieces a count can carry; stops at the first short write.
  void WriteAll(std::string_view bytes);

  int64_t GetPosition() { return Seek(0, TSeekOrigin::Current); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::Beginning); }
};

// Bytes held in memory. The position may lie beyond the end; reading there
// answers nothing, writing there fills the gap with zero bytes.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string_view bytes);

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(data_.size()); }

  void SetSize(int64_t size);
  void Clear();
  // Takes the bytes over without copying them; the position goes to 0.
  void Assign(TRawBytes bytes);
  const uint8_t* Memory() const { return data_.data(); }
  std::string ToString() const { return std::string(data_.begin(), data_.end()); }

 private:
  TRawBytes data_;
  int64_t position_ = 0;
};

enum class TFileMode { OpenRead, OpenWrite, OpenReadWrite, Create };

// A file on disk, close-on-exec. Opening raises EFOpenError with the
// system's reason; OpenRead takes only a regular file (a FIFO or a device
// would block or never end).
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& fileName, TFileMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // Ends the file at size and moves the position there; raises EStreamError
  // when the system refuses.
  void SetSize(int64_t size);
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  std::FILE* file_ = nullptr;
};

}  // namespace orv
