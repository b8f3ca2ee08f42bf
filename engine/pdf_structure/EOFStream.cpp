/*
 * GetChar and Reset pass straight to the source; nothing here decodes or buffers.
 */
#include "EOFStream.h"

namespace orv {

TovEOFStream::TovEOFStream(std::shared_ptr<TovStream> source) : TovFilterStream(std::move(source)) {}

int32_t TovEOFStream::GetChar() { return source_->GetChar(); }

void TovEOFStream::Reset() { source_->Reset(); }

}  // namespace orv
