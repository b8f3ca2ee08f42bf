#pragma once

#include <memory>
#include <string_view>

#include "FilterStream.h"

namespace orv {

class TovEncryptionSettings;
class TovDecrypt;
class TovEncrypt;

// The filter stream of the standard security handler. The document keeps one
// over nothing to check the password; each encrypted string or stream is read
// through one made from it with MakeObjectStream. Over enabled settings (a
// document being written encrypted) it also encrypts: what is written to it
// goes encrypted to its source.
class TovCryptStream : public TovFilterStream {
 public:
  TovCryptStream(std::shared_ptr<TovStream> source, int32_t generation, int32_t objectNumber,
                 const TovEncryptionSettings& settings, std::string_view idText = {});

  TovStreamKind GetKind() override { return TovStreamKind::Crypt; }
  int32_t Write(const uint8_t* buffer, int32_t count) override;
  bool Authenticate(TovEncryptionSettings& settings, const std::string& password) override;

  // A stream that decrypts data as object (objectNumber, generation) with
  // the file key this stream's password check found.
  std::shared_ptr<TovStream> MakeObjectStream(std::shared_ptr<TovStream> data, int32_t objectNumber,
                                              int32_t generation) const;
  // The writing side, or nullptr when the settings are not enabled.
  TovEncrypt* GetEncrypter() const;
  // The reading side: the password check and the values it was made against.
  const TovDecrypt& GetDecrypter() const { return Decrypter(); }

 private:
  TovDecrypt& Decrypter() const;

  const TovEncryptionSettings& settings_;
};

}  // namespace orv
