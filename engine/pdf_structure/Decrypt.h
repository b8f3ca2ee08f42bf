#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "DecodeIntf.h"
#include "EncryptionSettings.h"

namespace orv {

class TovStream;

// The standard security handler in its RC4 forms (ISO 32000-1, 7.6.3):
// checks a password against O and U, derives the file key and decrypts one
// object's string or stream. AES is refused before this is reached.
class TovDecrypt : public TovDecode {
 public:
  using TKey = std::array<uint8_t, 16>;

  // source may be nullptr for the document's checker; it is borrowed.
  TovDecrypt(TovStream* source, int32_t generation, int32_t objectNumber, const TovEncryptionSettings& settings);

  // Owner password first, then user password; on success fills settings
  // with what the password grants and keeps the file key.
  bool Authenticate(TovEncryptionSettings& settings, const std::string& password) override;

  // Decrypts the whole source with the object key.
  void Reset() override;
  int32_t GetChar() override;
  int32_t LookChar() override;
  int64_t GetPos() override { return position_; }

  const TKey& GetFileKey() const { return fileKey_; }
  void SetFileKey(const TKey& key) { fileKey_ = key; }
  bool GetOwnerMatched() const { return ownerMatched_; }

  // The values the check was made against, as the dictionary gave them.
  int32_t GetRevision() const { return revision_; }
  // In bytes, 5..16.
  int32_t GetKeyLength() const { return keyLength_; }
  bool GetEncryptMetadata() const { return encryptMetadata_; }
  const std::array<uint8_t, 32>& GetOwnerData() const { return owner_; }
  const std::array<uint8_t, 32>& GetUserData() const { return user_; }
  int32_t GetPermissionValue() const { return permissionValue_; }
  const std::vector<uint8_t>& GetFileID() const { return fileID_; }

 private:
  void SetOwnerData(const std::string& text);
  void SetUserData(const std::string& text);
  void SetPermissionValue(int32_t value);
  void SetFileID(const std::string& text);

  // The key a padded user password gives, or false when U rejects it.
  bool CheckUser(const std::array<uint8_t, 32>& padded, TKey& key) const;
  // The padded user password hidden in O for an owner password, when it opens.
  bool CheckOwner(std::string_view password, std::array<uint8_t, 32>& userPadded, TKey& key) const;
  TKey ComputeKey(const std::array<uint8_t, 32>& padded) const;
  // RC4 once (revision 2) or twenty times with the key XOR 19..0.
  void DecryptPasses(const uint8_t* key, std::span<uint8_t> data) const;
  TovUserPermissions ReducedPermissions() const;

  int32_t revision_;
  int32_t keyLength_;
  bool encryptMetadata_;
  std::vector<uint8_t> fileID_;
  std::array<uint8_t, 32> owner_{};
  std::array<uint8_t, 32> user_{};
  TKey fileKey_{};
  std::array<uint8_t, 4> permissionBytes_{};
  int32_t permissionValue_ = 0;
  bool ownerMatched_ = false;

  TovStream* source_;
  int32_t objectNumber_;
  int32_t generation_;
  std::vector<uint8_t> data_;
  size_t position_ = 0;
};

}  // namespace orv
