#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CryptPrimitives.h"
#include "EncodeIntf.h"
#include "EncryptionSettings.h"

namespace orv {

class TovDecrypt;
class TovPDDictionary;
class TovPDDocumentIntf;
class TovStream;

// The writing side of the standard security handler in its RC4 forms: makes
// O, U, P, the file identifier and the file key of a new document from
// passwords, a level and permissions (ISO 32000-1, 7.6.3, algorithms 2 to
// 5), or keeps those a document was opened with, and encrypts one object's
// strings and streams at a time.
class TovEncrypt : public TovEncode {
 public:
  // idText completes the text whose digest is the file identifier (the
  // writers pass the document's creation date). target is borrowed and may
  // be nullptr until SetTarget.
  TovEncrypt(TovStream* target, int32_t generation, int32_t objectNumber, const TovEncryptionSettings& settings,
             std::string_view idText);
  // The security of a document opened through opened's password check: its
  // O, U, P, revision, key length and identifier, and the file key the
  // password gave, so that its passwords and permissions stay as they were.
  TovEncrypt(TovStream* target, const TovDecrypt& opened);

  // Encrypts data with the current object's key and writes it to the
  // target; answers the bytes written (0 on failure).
  int32_t Encode(const uint8_t* data, int32_t length) override;
  // Reads count bytes from source (here the argument is what is read),
  // encrypts and writes them to the target; 0 on failure.
  int32_t EncodeTo(TovStream& source, int32_t count) override;
  // data encrypted with the current object's key.
  std::string Encrypt(std::string_view data) const;

  // The object whose key Encode and Encrypt use.
  void SetObject(int32_t objectNumber, int32_t generation);
  // The object number and generation SetObject was last given.
  std::pair<int32_t, int32_t> GetObject() const { return object_; }
  void SetTarget(TovStream* target) { target_ = target; }

  int32_t GetRevision() const { return revision_; }
  // The key length in bits (40 or 128).
  int32_t GetKeyBits() const { return keyLength_ * 8; }
  const TPaddedPassword& GetOwnerData() const { return owner_; }
  const TPaddedPassword& GetUserData() const { return user_; }
  int32_t GetPermissionValue() const { return permissionValue_; }
  const std::vector<uint8_t>& GetFileID() const { return fileID_; }

  // The /Encrypt dictionary a reader needs for these values (direct; the
  // caller makes it indirect when it wants).
  std::unique_ptr<TovPDDictionary> CreateEncryptDictionary(TovPDDocumentIntf* document) const;

 private:
  void MakeOwnerData(const std::string& ownerPassword, const std::string& userPassword);
  void MakePermissionValue(TovUserPermissions permissions);
  void MakeFileKey(const std::string& userPassword);
  void MakeUserData();

  TovStream* target_;
  int32_t revision_;
  int32_t keyLength_;  // bytes
  std::vector<uint8_t> fileID_;
  TPaddedPassword owner_{};
  TPaddedPassword user_{};
  int32_t permissionValue_ = 0;
  bool encryptMetadata_ = true;
  TovMD5::TDigest fileKey_{};
  std::pair<int32_t, int32_t> object_{0, 0};
  std::vector<uint8_t> objectKey_;
};

}  // namespace orv
