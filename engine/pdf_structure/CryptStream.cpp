/*
 * Wraps a source stream in a decrypter for one object and, only when the settings are enabled, an
 * encrypter as well. Writes go through the encrypter; reads and the password check go through the
 * decrypter. MakeObjectStream builds a stream per object that refers to the same settings object
 * and takes the file key this stream's check found.
 */
#include "CryptStream.h"

#include "Decrypt.h"
#include "Encrypt.h"

namespace orv {

TovCryptStream::TovCryptStream(std::shared_ptr<TovStream> source, int32_t generation, int32_t objectNumber,
                               const TovEncryptionSettings& settings, std::string_view idText)
    : TovFilterStream(std::move(source)), settings_(settings) {
  decoder_ = std::make_unique<TovDecrypt>(source_.get(), generation, objectNumber, settings);
  // Settings read from a file hold O and U, not passwords: nothing to encrypt with.
  if (settings.GetEnabled()) {
    encoder_ = std::make_unique<TovEncrypt>(source_.get(), generation, objectNumber, settings, idText);
  }
}

// With disabled settings there is no encrypter, so nothing is written and 0 is returned.
int32_t TovCryptStream::Write(const uint8_t* buffer, int32_t count) {
  return encoder_ ? encoder_->Encode(buffer, count) : 0;
}

TovEncrypt* TovCryptStream::GetEncrypter() const { return static_cast<TovEncrypt*>(encoder_.get()); }

TovDecrypt& TovCryptStream::Decrypter() const { return static_cast<TovDecrypt&>(*decoder_); }

bool TovCryptStream::Authenticate(TovEncryptionSettings& settings, const std::string& password) {
  return Decrypter().Authenticate(settings, password);
}

std::shared_ptr<TovStream> TovCryptStream::MakeObjectStream(std::shared_ptr<TovStream> data, int32_t objectNumber,
                                                            int32_t generation) const {
  auto stream = std::make_shared<TovCryptStream>(std::move(data), generation, objectNumber, settings_);
  // The new stream is never authenticated itself, so it decrypts with whatever key this stream's
  // check left.
  stream->Decrypter().SetFileKey(Decrypter().GetFileKey());
  return stream;
}

}  // namespace orv
