#pragma once

#include <cstdint>
#include <string>

#include "PdxStructure.h"

// The standard security handler: revisions 2 to 6 over RC4 and AES.
namespace orv::pdx {

enum class TPDFAESKind : uint8_t { None = 0, AES128 = 1, AES256 = 2 };
// Which key rules apply: RC4 with 40-bit rules (revision 2), RC4 with the
// revision 3 rules, AES-128, AES-256.
enum class TPDFKeyMode : uint8_t { RC4Short = 0, RC4Long = 1, AES128 = 2, AES256 = 3 };
enum class TPDFEncryptionState : uint8_t { None = 0, Served = 1, NotServed = 2 };

struct TPDFEncryption {
  bool Present = false;
  bool Loaded = false;
  int32_t KeyBits = 0;
  int32_t Revision = 0;
  int32_t Version = 0;
  std::string O;
  std::string U;
  std::string OE;
  std::string UE;
  std::string Perms;
  int32_t P = 0;
  TPDFAESKind AESKind = TPDFAESKind::None;
  int32_t DictNumber = 0;
  bool EncryptMetadata = true;
};

class TPDFSecurityHandler {
 public:
  void Reset();
  // Reads the trailer's /Encrypt on first use.
  TPDFEncryptionState EncryptionState(const TPDFDictionary& trailer);
  // Tries password (UTF-8) as the user, then as the owner password.
  bool Authenticate(const std::string& password, const TPDFDictionary& trailer);
  bool IsDecrypting(const TPDFDictionary& trailer);
  // The key of one object; "" when nothing of it is to be decrypted.
  std::string ObjectKey(int32_t objNum, int32_t generation) const;
  // Strings and stream data of obj (and of what it holds directly) decrypted.
  void DecryptObjectData(const std::string& key, TPDFObject* obj, int depth = 0) const;

  TPDFEncryption Encryption;
  std::string Password;
  bool UserAccepted = false;
  bool OwnerAccepted = false;
  std::string FileKey;
  std::string WorkKey;
  uint32_t Permissions = 0;
  TPDFKeyMode KeyMode = TPDFKeyMode::RC4Short;
  std::string WorkO;
  std::string WorkU;
  std::string OwnerPasswordBytes;
  std::string UserPasswordBytes;

 private:
  void ReadEncryption(const TPDFDictionary& trailer);
  bool CheckUserPassword(const std::string& password);
  bool CheckOwnerPassword(const std::string& password);
  void ComputeEncryptionValues();
  bool CheckAES256(const std::string& password, bool owner);
  std::string PasswordBytes(const std::string& password) const;
  size_t KeyBytes() const;
  bool MatchesU() const;
  std::string Decrypt(const std::string& key, const std::string& data) const;

  std::string id_;  // the first /ID string, or empty
};

}  // namespace orv::pdx
