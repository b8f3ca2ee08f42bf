/*
 * Reads, Reset and Authenticate go to the decoder, and writes go to the encoder. Each answers -1,
 * 0 or false when the subclass set none. Position, Close and the base, unfiltered and platform
 * stream lookups go to the source, so a chain of filters resolves them at its innermost stream.
 */
#include "FilterStream.h"

namespace orv {

TovFilterStream::TovFilterStream(std::shared_ptr<TovStream> source) : source_(std::move(source)) {}

int32_t TovFilterStream::LookChar() { return decoder_ ? decoder_->LookChar() : -1; }

int32_t TovFilterStream::GetChar() { return decoder_ ? decoder_->GetChar() : -1; }

int32_t TovFilterStream::ReadBuffer(uint8_t* buffer, int32_t n) {
  return decoder_ ? decoder_->ReadBuffer(buffer, n) : 0;
}

int32_t TovFilterStream::GetRawChar() { return decoder_ ? decoder_->GetRawChar() : -1; }

void TovFilterStream::Reset() {
  if (decoder_) decoder_->Reset();
}

// This is the source's position, which moves by the bytes the decoder has taken, not by the
// decoded bytes handed out.
int64_t TovFilterStream::GetPos() { return source_->GetPos(); }

TovBaseStream* TovFilterStream::GetBaseStream() { return source_->GetBaseStream(); }

TovStream* TovFilterStream::GetUnfilteredStream() { return source_->GetUnfilteredStream(); }

TStream* TovFilterStream::GetStream() { return source_->GetStream(); }

void TovFilterStream::Close() { source_->Close(); }

int32_t TovFilterStream::WriteString(std::string_view data) {
  if (!encoder_) return 0;
  // Without an encoder nothing is written and 0 is answered.
  return encoder_->Encode(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int32_t>(data.size()));
}

int32_t TovFilterStream::EncodeTo(TovStream& destination, int32_t count) {
  return encoder_ ? encoder_->EncodeTo(destination, count) : 0;
}

bool TovFilterStream::Authenticate(TovEncryptionSettings& settings, const std::string& password) {
  return decoder_ && decoder_->Authenticate(settings, password);
}

}  // namespace orv
