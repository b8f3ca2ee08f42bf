#pragma once

#include <cstdint>
#include <string>

namespace orv {

enum class TovPDFEncryptionLevel : int32_t { el40Bit = 0, el128Bit = 1 };

enum class TovUserPermissionsType : int32_t {
  AllowCopy = 0,
  AllowModify = 1,
  AllowPrint = 2,
  AllowAnnotation = 3,
  AllowFormFill = 4,
  AllowAccessibility = 5,
  AllowDocAssembly = 6,
  AllowHighResPrint = 7,
};

// A set of TovUserPermissionsType, one bit each.
class TovUserPermissions {
 public:
  static TovUserPermissions All() { return TovUserPermissions(0xFF); }
  TovUserPermissions() = default;
  bool Has(TovUserPermissionsType p) const { return bits_ & Bit(p); }
  void Add(TovUserPermissionsType p) { bits_ = static_cast<uint8_t>(bits_ | Bit(p)); }
  void Remove(TovUserPermissionsType p) { bits_ = static_cast<uint8_t>(bits_ & ~Bit(p)); }
  bool operator==(const TovUserPermissions&) const = default;

 private:
  explicit TovUserPermissions(uint8_t bits) : bits_(bits) {}
  static uint8_t Bit(TovUserPermissionsType p) { return static_cast<uint8_t>(1u << static_cast<int32_t>(p)); }
  uint8_t bits_ = 0;
};

// The values of an encryption dictionary, or the result of a password check.
// O and U hold their PDF text form: hex digits between "<" and ">", or raw
// bytes between "(" and ")"; so does the file identifier.
class TovEncryptionSettings {
 public:
  bool GetOwnerAccess() const { return ownerAccess_; }
  void SetOwnerAccess(bool value) { ownerAccess_ = value; }
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  TovPDFEncryptionLevel GetLevel() const { return level_; }
  void SetLevel(TovPDFEncryptionLevel value) { level_ = value; }
  const std::string& GetOwnerPassword() const { return ownerPassword_; }
  void SetOwnerPassword(const std::string& value) { ownerPassword_ = value; }
  const std::string& GetUserPassword() const { return userPassword_; }
  void SetUserPassword(const std::string& value) { userPassword_ = value; }
  TovUserPermissions GetUserPermissions() const { return userPermissions_; }
  void SetUserPermissions(TovUserPermissions value) { userPermissions_ = value; }
  const std::string& GetFileID() const { return fileID_; }
  void SetFileID(const std::string& value) { fileID_ = value; }
  int32_t GetPermissionValue() const { return permissionValue_; }
  void SetPermissionValue(int32_t value) { permissionValue_ = value; }

  // ISO 32000-1 Table 21: R picks the key algorithm, Length the key size.
  // Revision 0 means "by level" (2 for 40 bits, 3 for 128).
  int32_t GetRevision() const { return revision_; }
  void SetRevision(int32_t value) { revision_ = value; }
  // Key length in bytes, 5..16; 0 means "by level".
  int32_t GetKeyLength() const { return keyLength_; }
  void SetKeyLength(int32_t value) { keyLength_ = value; }
  // Revision 4: metadata left in clear changes the key.
  bool GetEncryptMetadata() const { return encryptMetadata_; }
  void SetEncryptMetadata(bool value) { encryptMetadata_ = value; }

 private:
  bool ownerAccess_ = true;
  bool enabled_ = false;
  TovPDFEncryptionLevel level_ = TovPDFEncryptionLevel::el128Bit;
  std::string ownerPassword_;
  std::string userPassword_;
  TovUserPermissions userPermissions_;
  std::string fileID_;
  int32_t permissionValue_ = 0;
  int32_t revision_ = 0;
  int32_t keyLength_ = 0;
  bool encryptMetadata_ = true;
};

}  // namespace orv
