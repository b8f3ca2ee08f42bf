/*
 * Reads a byte window of a shared platform stream through a 256-byte buffer. bufferOffset_ is the
 * platform offset of buffer_[0], bufferIndex_ the next unread byte in the buffer, and
 * nextReadOffset_ where the next refill reads from. Because Refill seeks before each read,
 * sub-streams from MakeSubStream share one platform stream without disturbing each other. Writes
 * bypass the buffer and go straight to the platform stream.
 */
#include "FileStream.h"

#include <algorithm>

namespace orv {

TovFileStream::TovFileStream(std::shared_ptr<TStream> stream, int32_t start, int32_t length, bool limited)
    : stream_(std::move(stream)),
      start_(start),
      length_(length),
      limited_(limited),
      positionedAt_(start),
      bufferOffset_(start),
      nextReadOffset_(start) {
  stream_->SetPosition(start_);
}

TovFileStream::~TovFileStream() { Close(); }

uint32_t TovFileStream::WindowEnd() const {
  // Computed unsigned, so the end is start plus length even when their sum is past INT32_MAX.
  return static_cast<uint32_t>(start_) + static_cast<uint32_t>(length_);
}

bool TovFileStream::Refill() {
  const uint32_t end = WindowEnd();
  // A limited window refuses once either the next read offset or the current read position has
  // reached its end.
  if (limited_ && (static_cast<uint32_t>(nextReadOffset_) >= end ||
                   static_cast<uint32_t>(bufferOffset_ + bufferIndex_) >= end))
    return false;
  int64_t count = kBufferSize;
  // For example, with start 1000 and length 300, a refill at 1256 reads 44 bytes rather than 256.
  if (limited_ && nextReadOffset_ + kBufferSize > static_cast<int64_t>(end))
    count = static_cast<int64_t>(end) - nextReadOffset_;
  stream_->SetPosition(nextReadOffset_);
  int32_t read = stream_->Read(buffer_.data(), static_cast<int32_t>(count));
  // Refill is reached with bufferIndex_ equal to bufferFill_, so this moves bufferOffset_ to the
  // old nextReadOffset_, the platform offset of the new buffer's first byte.
  bufferOffset_ += bufferIndex_;
  nextReadOffset_ += read;
  bufferIndex_ = 0;
  bufferFill_ = read;
  // At end or on a read failure bufferFill_ is 0, so each later LookChar tries a refill again and
  // answers -1.
  return read > 0;
}

int32_t TovFileStream::LookChar() {
  if (bufferIndex_ >= bufferFill_ && !Refill()) return -1;
  return buffer_[static_cast<size_t>(bufferIndex_)];
}

int32_t TovFileStream::GetChar() {
  int32_t c = LookChar();
  if (c >= 0) ++bufferIndex_;
  return c;
}

int64_t TovFileStream::GetPos() {
  // Positioned at 0 with nothing buffered: bytes may have been written through
  // the platform stream, whose position then counts. Once a buffer is held
  // the platform position is the end of that buffer, not ours.
  if (positionedAt_ + bufferIndex_ == 0 && bufferFill_ == 0) return stream_->GetPosition();
  return bufferOffset_ + bufferIndex_;
}

int32_t TovFileStream::GetLength() { return static_cast<int32_t>(stream_->GetSize()); }

void TovFileStream::Reset() {
  stream_->SetPosition(start_);
  bufferIndex_ = 0;
  bufferFill_ = 0;
  bufferOffset_ = nextReadOffset_ = positionedAt_ = start_;
}

void TovFileStream::SetPos(int32_t offset, TSeekOrigin origin) {
  // The position Seek answers becomes the new read offset, and the buffer is dropped. A limited
  // window still ends at start plus length.
  int64_t position = stream_->Seek(offset, origin);
  bufferIndex_ = 0;
  bufferFill_ = 0;
  bufferOffset_ = nextReadOffset_ = positionedAt_ = position;
}

// Close only rewinds the platform stream to the window start. The shared platform stream stays
// held.
void TovFileStream::Close() { stream_->SetPosition(start_); }

std::shared_ptr<TovStream> TovFileStream::MakeSubStream(int32_t start, int32_t length, bool limited) {
  return std::make_shared<TovFileStream>(stream_, start, length, limited);
}

void TovFileStream::MoveStart(int64_t delta) {
  // The window end moves with the start, since WindowEnd is computed from start_.
  start_ = static_cast<int32_t>(static_cast<uint32_t>(start_) + static_cast<uint32_t>(delta));
  bufferIndex_ = 0;
  bufferFill_ = 0;
  bufferOffset_ = positionedAt_ = start_;
}

int32_t TovFileStream::Write(const uint8_t* buffer, int32_t count) { return stream_->Write(buffer, count); }

int32_t TovFileStream::WriteChar(uint8_t c) { return stream_->Write(&c, 1); }

}  // namespace orv
