/*
 * Reads through a parent stream without copying. LookChar, GetChar and GetPos go to the parent,
 * while writes, block reads and sub-streams are refused.
 */
#include "EmbededStream.h"

namespace orv {

TovEmbededStream::TovEmbededStream(std::shared_ptr<TovStream> parent, int32_t count, bool limited)
    : parent_(std::move(parent)), remaining_(count), limited_(limited) {}

int32_t TovEmbededStream::LookChar() { return Exhausted() ? -1 : parent_->LookChar(); }

int32_t TovEmbededStream::GetChar() {
  if (Exhausted()) return -1;
  // remaining_ falls with each call, even when unlimited, but never below 0; consumed_ counts only
  // the bytes actually returned.
  if (remaining_ > 0) --remaining_;
  const int32_t c = parent_->GetChar();
  if (c >= 0) ++consumed_;
  return c;
}

int64_t TovEmbededStream::GetPos() { return parent_->GetPos(); }

int32_t TovEmbededStream::Write(const uint8_t*, int32_t) { return 0; }

int32_t TovEmbededStream::ReadBuffer(uint8_t*, int32_t) { return 0; }

std::shared_ptr<TovStream> TovEmbededStream::MakeSubStream(int32_t, int32_t, bool) { return nullptr; }

}  // namespace orv
