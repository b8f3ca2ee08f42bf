/*
 * Reads and writes bytes straight through a shared platform stream, with start_ as the window's
 * first byte and, when limited_ is set, start_ + length_ as its end. GetChar is the single read
 * path: LookChar reads and steps back, and Reset and Close rewind to start_. Sub-streams are new
 * windows over the same platform stream.
 */
#include "MemoryStream.h"

namespace orv {

TovMemoryStream::TovMemoryStream(std::shared_ptr<TStream> stream, int32_t start, int32_t length, bool limited)
    : stream_(std::move(stream)), start_(start), length_(length), limited_(limited) {
  stream_->SetPosition(start_);
}

TovMemoryStream::~TovMemoryStream() { Close(); }

bool TovMemoryStream::AtWindowEnd() {
  // Summed in 64 bits. With start 10 and length 5, reads stop once the position reaches 15.
  return limited_ && stream_->GetPosition() >= static_cast<int64_t>(start_) + length_;
}

int32_t TovMemoryStream::LookChar() {
  int32_t c = GetChar();
  // Steps back only after a byte was read, so at the end the position stays where it is.
  if (c >= 0) stream_->Seek(-1, TSeekOrigin::Current);
  return c;
}

int32_t TovMemoryStream::GetChar() {
  if (AtWindowEnd()) return -1;
  uint8_t byte = 0;
  return stream_->Read(&byte, 1) == 1 ? byte : -1;
}

int64_t TovMemoryStream::GetPos() { return stream_->GetPosition(); }

int32_t TovMemoryStream::GetLength() { return static_cast<int32_t>(stream_->GetSize()); }

void TovMemoryStream::Reset() {
  stream_->SetPosition(start_);
  resetPending_ = true;
}

void TovMemoryStream::Close() {
  // Rewinds only when a Reset has come since the last Close.
  if (!resetPending_) return;
  stream_->SetPosition(start_);
  resetPending_ = false;
}

void TovMemoryStream::SetPos(int32_t offset, TSeekOrigin origin) { stream_->Seek(offset, origin); }

std::shared_ptr<TovStream> TovMemoryStream::MakeSubStream(int32_t start, int32_t length, bool limited) {
  // The new window's constructor moves the shared platform stream to start, so this stream's read
  // position changes too.
  return std::make_shared<TovMemoryStream>(stream_, start, length, limited);
}

void TovMemoryStream::MoveStart(int64_t delta) {
  // Added modulo 2^32 and converted back, so a negative delta moves the start back: start 100 with
  // delta -20 gives 80.
  start_ = static_cast<int32_t>(static_cast<uint32_t>(start_) + static_cast<uint32_t>(delta));
  stream_->SetPosition(start_);
}

int32_t TovMemoryStream::Write(const uint8_t* buffer, int32_t count) { return stream_->Write(buffer, count); }

int32_t TovMemoryStream::WriteChar(uint8_t c) { return stream_->Write(&c, 1); }

}  // namespace orv
