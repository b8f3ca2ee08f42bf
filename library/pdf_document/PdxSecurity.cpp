/*
 * Implements the standard security handler for reading. ReadEncryption takes the /Encrypt
 * dictionary and the first /ID string from the trailer, EncryptionState does this once, and
 * Authenticate tries the password first as user and then as owner password. For RC4 and AES-128,
 * ComputeEncryptionValues derives O, the file key and U from the Work* and *PasswordBytes fields,
 * which the check methods set before each call; AES-256 goes through CheckAES256 instead. An
 * accepted key becomes FileKey, from which ObjectKey derives the per-object keys that
 * DecryptObjectData applies to strings and streams.
 */
#include "PdxSecurity.h"

#include <algorithm>
#include <array>

#include "CodePage1252.h"
#include "PdxAES.h"
#include "PdxDigest.h"
#include "Limits.h"
#include "PdxEncrypt.h"

namespace orv::pdx {

namespace {

// ISO 32000-1, 7.6.3.3: the password padding string.
constexpr unsigned char kPadBytes[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                         0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                         0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
const std::string kPad(reinterpret_cast<const char*>(kPadBytes), sizeof kPadBytes);
constexpr size_t kPasswordBytes = 32;
constexpr size_t kMaxUnicodePassword = 127;  // revisions 5 and 6
constexpr int kKeyHashRounds = 50;
constexpr int kExtraRC4Passes = 19;
constexpr size_t kHashBytes = 32;
constexpr size_t kSaltBytes = 8;
constexpr size_t kAES256Key = 32;

std::string Md5(std::string_view data) {
  const auto digest = MD5OfString(data);
  return digest ? MD5DigestToString(*digest) : std::string();
}

std::string Padded(std::string_view password) {
  // Cut to 32 bytes and filled up from the padding string: a 3-byte password gets the first 29
  // padding bytes.
  return (std::string(password.substr(0, kPasswordBytes)) + kPad).substr(0, kPasswordBytes);
}

std::string XorKey(std::string key, int value) {
  for (char& c : key) c = static_cast<char>(static_cast<uint8_t>(c) ^ value);
  return key;
}

// Little-endian: 0x01020304 with count 3 gives the bytes 04 03 02.
std::string LowBytes(uint32_t value, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

std::string StringValue(const TPDFDictionary& dictionary, std::string_view key) {
  auto* value = PdxCast<TPDFString>(dictionary.GetValue(key, true));
  return value ? value->Value : std::string();
}

std::string NameValue(const TPDFDictionary& dictionary, std::string_view key) {
  auto* value = PdxCast<TPDFName>(dictionary.GetValue(key, true));
  return value ? value->Value : std::string();
}

// 8 bytes of value from offset, zeros where value is too short.
std::string Salt(const std::string& value, size_t offset) {
  // CheckAES256 reads the validation salt at offset 32 (bytes 32..39) and the key salt at offset
  // 40 (bytes 40..47).
  std::string salt = value.size() > offset ? value.substr(offset, kSaltBytes) : std::string();
  salt.resize(kSaltBytes, '\0');
  return salt;
}

std::string Sha(int bits, std::string_view data) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  std::array<uint8_t, 64> digest{};
  bool done = false;
  if (bits == 256) done = SHA256Bytes({bytes, data.size()}, std::span<uint8_t, 32>(digest.data(), 32));
  else if (bits == 384) done = SHA384Bytes({bytes, data.size()}, std::span<uint8_t, 48>(digest.data(), 48));
  else done = SHA512Bytes({bytes, data.size()}, std::span<uint8_t, 64>(digest.data(), 64));
  // Returns bits/8 bytes of the 64-byte buffer, or empty when hashing fails; any bits other than
  // 256 or 384 select SHA-512.
  return done ? std::string(reinterpret_cast<const char*>(digest.data()), static_cast<size_t>(bits / 8)) : std::string();
}

// ISO 32000-2 Algorithm 2.B (revision 6); revision 5 is its first SHA-256.
std::string HardenedHash(int revision, const std::string& password, const std::string& salt, const std::string& userKey) {
  std::string k = Sha(256, password + salt + userKey);
  if (revision < 6) return k;
  for (int round = 0;; ++round) {
    std::string k1;
    const std::string block = password + k + userKey;
    // K1 is 64 copies of password, current hash and user key, encrypted with the first 16 bytes of
    // k as AES key and the next 16 as IV.
    for (int i = 0; i < 64; ++i) k1 += block;
    const std::string e = AESCBCEncryptString(k.substr(0, 16), k.substr(16, 16), k1);
    if (e.empty()) return {};
    int sum = 0;
    for (size_t i = 0; i < 16; ++i) sum += static_cast<uint8_t>(e[i]);
    // The first 16 bytes of e, summed modulo 3, choose the next hash: a sum of 300 gives 0 and so
    // SHA-256.
    k = Sha(sum % 3 == 0 ? 256 : (sum % 3 == 1 ? 384 : 512), e);
    // At least 64 rounds run; after that the loop ends once the last byte of e is at most round -
    // 31.
    if (round >= 63 && static_cast<uint8_t>(e.back()) <= round + 1 - 32) break;
  }
  // Cut to 32 bytes, since a SHA-384 or SHA-512 round leaves a longer k.
  return k.substr(0, kHashBytes);
}

}  // namespace

// Resets every field, Loaded included, so the next EncryptionState reads the trailer again.
void TPDFSecurityHandler::Reset() { *this = TPDFSecurityHandler(); }

void TPDFSecurityHandler::ReadEncryption(const TPDFDictionary& trailer) {
  Encryption = TPDFEncryption();
  Encryption.Loaded = true;
  // A missing /ID gives empty bytes: a made-up one could never match.
  auto* ids = PdxCast<TPDFArray>(trailer.GetValue("ID", true));
  auto* first = ids ? PdxCast<TPDFString>(ids->GetItem(0)) : nullptr;
  id_ = first ? first->Value : std::string();
  TPDFObject* value = trailer.GetValue("Encrypt");
  // Present records any /Encrypt entry, even one this handler cannot serve; DictNumber lets
  // ObjectKey leave the dictionary's own object alone.
  Encryption.Present = value != nullptr;
  if (auto* ref = PdxCast<TPDFIndRef>(value)) {
    Encryption.DictNumber = ref->RefNumber;
    value = ref->ResolveIndRef();
  }
  auto* dictionary = PdxCast<TPDFDictionary>(value);
  if (!dictionary || NameValue(*dictionary, "Filter") != "Standard") return;
  const int32_t v = dictionary->GetInteger("V", 0);
  const int32_t r = dictionary->GetInteger("R", 0);
  const int32_t length = dictionary->GetInteger("Length", 0);
  auto* metadata = PdxCast<TPDFBoolean>(dictionary->GetValue("EncryptMetadata", true));
  // A missing /EncryptMetadata counts as true.
  Encryption.EncryptMetadata = !metadata || metadata->Value;
  auto take = [&](int32_t keyBits) {
    Encryption.Version = v;
    Encryption.Revision = r;
    Encryption.O = StringValue(*dictionary, "O");
    Encryption.U = StringValue(*dictionary, "U");
    Encryption.P = dictionary->GetInteger("P", 0);
    Encryption.KeyBits = keyBits;
  };
  // /V 1 or 2 with /R 2 or 3: the key length comes from /Length only with /V 2, otherwise 40 bits.
  // Any combination not taken leaves Version 0, which EncryptionState reports as NotServed.
  if ((v == 1 || v == 2) && (r == 2 || r == 3)) {
    take(v == 2 && length > 0 ? length : 40);
  } else if ((v == 4 && r == 4) || (v == 5 && (r == 5 || r == 6))) {
    auto* filters = PdxCast<TPDFDictionary>(dictionary->GetValue("CF", true));
    auto* standard = filters ? PdxCast<TPDFDictionary>(filters->GetValue("StdCF", true)) : nullptr;
    // Only files whose string and stream filters both name StdCF are taken.
    if (!standard || NameValue(*dictionary, "StrF") != "StdCF" || NameValue(*dictionary, "StmF") != "StdCF") return;
    const std::string method = NameValue(*standard, "CFM");
    auto* bytes = PdxCast<TPDFNumeric>(standard->GetValue("Length", true));
    if (v == 4 && method == "AESV2") {
      // The crypt filter's /Length counts bytes, hence the factor 8: 16 gives 128 bits.
      take(bytes ? 8 * bytes->GetInteger() : 128);
      Encryption.AESKind = TPDFAESKind::AES128;
    } else if (v == 4 && method == "V2") {
      // A crypt filter without its own length keeps the dictionary's.
      take(bytes ? 8 * bytes->GetInteger() : length > 0 ? length : 40);
    } else if (v == 5 && method == "AESV3") {
      take(bytes ? 8 * bytes->GetInteger() : 128);
      Encryption.OE = StringValue(*dictionary, "OE");
      Encryption.UE = StringValue(*dictionary, "UE");
      Encryption.Perms = StringValue(*dictionary, "Perms");
      Encryption.AESKind = TPDFAESKind::AES256;
    }
  }
  // P's bits taken as unsigned, so a P of -4 becomes 0xFFFFFFFC.
  Permissions = static_cast<uint32_t>(Encryption.P);
}

TPDFEncryptionState TPDFSecurityHandler::EncryptionState(const TPDFDictionary& trailer) {
  // The trailer is read only on the first call; later calls reuse Encryption whatever trailer they
  // get.
  if (!Encryption.Loaded) ReadEncryption(trailer);
  if (!Encryption.Present) return TPDFEncryptionState::None;
  return Encryption.Version != 0 ? TPDFEncryptionState::Served : TPDFEncryptionState::NotServed;
}

bool TPDFSecurityHandler::IsDecrypting(const TPDFDictionary& trailer) {
  return EncryptionState(trailer) == TPDFEncryptionState::Served && (UserAccepted || OwnerAccepted);
}

bool TPDFSecurityHandler::Authenticate(const std::string& password, const TPDFDictionary& trailer) {
  if (EncryptionState(trailer) != TPDFEncryptionState::Served) {
    UserAccepted = OwnerAccepted = false;
    return false;
  }
  // The user check runs first and sets KeyMode, which CheckOwnerPassword relies on.
  if (CheckUserPassword(password)) {
    UserAccepted = true;
  } else if (CheckOwnerPassword(password)) {
    OwnerAccepted = true;
  } else {
    UserAccepted = OwnerAccepted = false;
    Password.clear();
    FileKey.clear();
    return false;
  }
  Password = password;
  // WorkKey holds the file key that the successful check derived.
  FileKey = WorkKey;
  return true;
}

// The key rules follow the revision, the key length its /Length: revision 3
// files of 40 or 56 bits use the revision 3 passes with 5 or 7 key bytes.
size_t TPDFSecurityHandler::KeyBytes() const {
  // Example: revision 2 gives 5 bytes; revision 3 with 40 bits gives 5, with 56 bits 7, with 128
  // bits 16; other lengths are clamped to 5..16.
  if (Encryption.Revision < 3) return 5;
  return static_cast<size_t>(std::clamp(Encryption.KeyBits / 8, 5, 16));
}

std::string TPDFSecurityHandler::PasswordBytes(const std::string& password) const {
  // Revisions 5 and 6 take the UTF-8 bytes, cut to 127; older ones are converted to code page 1252
  // first.
  if (Encryption.Revision >= 5) return password.substr(0, kMaxUnicodePassword);
  return cp1252::Encode(cp1252::FromUtf8(password));
}

bool TPDFSecurityHandler::MatchesU() const {
  // Revision 2 compares all 32 bytes of U; later revisions only the first 16, the part Algorithm 5
  // computes.
  const size_t compared = Encryption.Revision < 3 ? kPasswordBytes : 16;
  return WorkU.size() >= compared && Encryption.U.size() >= compared &&
         WorkU.compare(0, compared, Encryption.U, 0, compared) == 0;
}

void TPDFSecurityHandler::ComputeEncryptionValues() {
  const size_t n = KeyBytes();
  // RC4Short (revision 2) skips the 50 extra MD5 rounds and the 19 extra RC4 passes; AES-128 and
  // RC4Long use them.
  const bool longRules = KeyMode != TPDFKeyMode::RC4Short;
  WorkKey.clear();
  if (WorkO.empty()) {
    // Algorithm 3: O from the owner password (or the user's when none).
    std::string digest = Md5(Padded(OwnerPasswordBytes.empty() ? UserPasswordBytes : OwnerPasswordBytes));
    // Each pass hashes the key's n bytes, as in the file key below: with
    // 16 bytes no difference, with 40- and 56-bit revision 3 keys the one
    // producers use.
    if (longRules)
      for (int i = 0; i < kKeyHashRounds; ++i) digest = Md5(digest.substr(0, n));
    const std::string key = digest.substr(0, n);
    // When WorkU is already set, as in the owner check, WorkKey keeps this key and the file key
    // below does not overwrite it.
    if (WorkU.empty()) WorkU = UserPasswordBytes;
    else WorkKey = key;
    WorkO = RC4Crypt(key, Padded(WorkU));
    if (longRules)
      for (int i = 1; i <= kExtraRC4Passes; ++i) WorkO = RC4Crypt(XorKey(key, i), WorkO);
  }
  // Algorithm 2: the file key.
  std::string seed = Padded(UserPasswordBytes) + WorkO + LowBytes(Permissions, 4) + id_;
  // Revision 4 and above with plain metadata add four 0xFF bytes to the seed.
  if (Encryption.Revision >= 4 && !Encryption.EncryptMetadata) seed += std::string(4, '\xFF');
  std::string digest = Md5(seed);
  if (longRules)
    for (int i = 0; i < kKeyHashRounds; ++i) digest = Md5(digest.substr(0, n));
  const std::string key = digest.substr(0, n);
  if (WorkKey.empty()) WorkKey = key;
  if (longRules) {
    // Algorithm 5.
    WorkU = RC4Crypt(key, Md5(kPad + id_));
    for (int i = 1; i <= kExtraRC4Passes; ++i) WorkU = RC4Crypt(XorKey(key, i), WorkU);
    // Pads WorkU to 32 bytes; MatchesU compares only the first 16.
    WorkU += std::string(16, '\0');
  } else {
    WorkU = RC4Crypt(key, kPad);  // Algorithm 4
  }
}

bool TPDFSecurityHandler::CheckAES256(const std::string& password, bool owner) {
  const std::string bytes = PasswordBytes(password);
  const std::string& value = owner ? Encryption.O : Encryption.U;
  // For the owner, the first 48 bytes of U join the hash; the user hash takes none.
  const std::string userKey = owner ? Encryption.U.substr(0, 48) : std::string();
  const std::string hash = HardenedHash(Encryption.Revision, bytes, Salt(value, 32), userKey);
  // The first 32 bytes of U or O must equal the hash of the password with the validation salt.
  if (hash.empty() || value.size() < kHashBytes || value.compare(0, kHashBytes, hash) != 0) return false;
  // A /UE or /OE of another length than one AES-256 key holds no key.
  const std::string& wrapped = owner ? Encryption.OE : Encryption.UE;
  if (wrapped.size() != kAES256Key) return false;
  const std::string key = HardenedHash(Encryption.Revision, bytes, Salt(value, 40), userKey);
  // The key salt gives the key that unwraps /UE or /OE by AES-CBC with a zero IV; any result other
  // than 32 bytes fails.
  WorkKey = AESCBCDecryptString(key, std::string(kAESBlock, '\0'), wrapped);
  return WorkKey.size() == kAES256Key;
}

bool TPDFSecurityHandler::CheckUserPassword(const std::string& password) {
  KeyMode = Encryption.AESKind == TPDFAESKind::AES256   ? TPDFKeyMode::AES256
            : Encryption.AESKind == TPDFAESKind::AES128 ? TPDFKeyMode::AES128
            : Encryption.Revision >= 3                  ? TPDFKeyMode::RC4Long
                                                        : TPDFKeyMode::RC4Short;
  if (KeyMode == TPDFKeyMode::AES256) return CheckAES256(password, false);
  UserPasswordBytes = PasswordBytes(password);
  OwnerPasswordBytes.clear();
  // Starting from the file's O skips Algorithm 3, so only the file key and U are computed.
  WorkO = Encryption.O;
  WorkU.clear();
  ComputeEncryptionValues();
  return MatchesU();
}

bool TPDFSecurityHandler::CheckOwnerPassword(const std::string& password) {
  if (KeyMode == TPDFKeyMode::AES256) return CheckAES256(password, true);
  // Algorithm 7: the owner key opens O, which holds the padded user password.
  OwnerPasswordBytes = UserPasswordBytes = PasswordBytes(password);
  WorkO.clear();
  WorkU = Encryption.U;
  ComputeEncryptionValues();
  const std::string ownerKey = WorkKey;
  std::string user = Encryption.O;
  if (Encryption.Revision < 3) {
    user = RC4Crypt(ownerKey, user);
  } else {
    // Revision 3 and up undo the 20 RC4 passes in reverse, with keys XORed by 19 down to 0.
    for (int i = kExtraRC4Passes; i >= 0; --i) user = RC4Crypt(XorKey(ownerKey, i), user);
  }
  // The recovered padded user password is then checked as a user password would be.
  UserPasswordBytes = user;
  OwnerPasswordBytes.clear();
  WorkO = Encryption.O;
  WorkU.clear();
  ComputeEncryptionValues();
  return MatchesU();
}

std::string TPDFSecurityHandler::ObjectKey(int32_t objNum, int32_t generation) const {
  // The encryption dictionary's own strings get an empty key.
  if (objNum == Encryption.DictNumber) return {};
  if (KeyMode == TPDFKeyMode::AES256) return FileKey;
  // Seed: file key, low 3 bytes of the object number and low 2 of the generation, plus four more
  // bytes for AES-128.
  std::string seed = FileKey + LowBytes(static_cast<uint32_t>(objNum), 3) + LowBytes(static_cast<uint32_t>(generation), 2);
  if (KeyMode == TPDFKeyMode::AES128) seed += "sAlT";
  // Key length is the file key's plus 5, at most 16: a 5-byte key gives 10 bytes, a 16-byte key
  // 16.
  return Md5(seed).substr(0, std::min<size_t>(FileKey.size() + 5, 16));
}

std::string TPDFSecurityHandler::Decrypt(const std::string& key, const std::string& data) const {
  if (KeyMode == TPDFKeyMode::AES128 || KeyMode == TPDFKeyMode::AES256) return AESDecryptString(key, data);
  return RC4Crypt(key, data);
}

void TPDFSecurityHandler::DecryptObjectData(const std::string& key, TPDFObject* obj, int depth) const {
  // Nothing changes before a password was accepted, and nesting deeper than kMaxDecryptDepth is
  // left as it is.
  if (!obj || !(UserAccepted || OwnerAccepted) || depth > limits::kMaxDecryptDepth) return;
  if (auto* text = PdxCast<TPDFString>(obj)) {
    text->Value = Decrypt(key, text->Value);
  } else if (auto* array = PdxCast<TPDFArray>(obj)) {
    for (int32_t i = 0; i < array->GetCount(); ++i) DecryptObjectData(key, array->GetItem(i), depth + 1);
  } else if (auto* dictionary = PdxCast<TPDFDictionary>(obj)) {
    for (const TPDFDictionaryEntry& entry : dictionary->Pairs) DecryptObjectData(key, entry.Value, depth + 1);
  } else if (auto* stream = PdxCast<TPDFStream>(obj)) {
    // With /EncryptMetadata false the metadata streams were written plain.
    const bool plainMetadata = !Encryption.EncryptMetadata && stream->Dictionary->GetTypeName() == "Metadata";
    if (!plainMetadata) stream->Data = Decrypt(key, stream->Data);
    // The stream's dictionary is decrypted too, whether or not its data were.
    DecryptObjectData(key, stream->Dictionary, depth + 1);
  }
}

}  // namespace orv::pdx
