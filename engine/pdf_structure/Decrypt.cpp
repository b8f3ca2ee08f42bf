/*
 * Checks passwords for the RC4 standard security handler and decrypts one object's data. The
 * constructor settles the revision and key length and turns the dictionary's O, U, P and ID texts
 * into bytes. Authenticate tries the password first as owner, by decrypting O into a padded user
 * password, and then as user, and it keeps the file key it gets. Reset decrypts the whole source
 * with the key for this object number and generation. GetChar and LookChar then serve the result,
 * so the file key must be set before Reset.
 */
#include "Decrypt.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>

#include "CryptPrimitives.h"
#include "PDUtils.h"
#include "Stream.h"

namespace orv {

namespace {

// The body of a "<hex>" or "(raw)" text as bytes.
std::vector<uint8_t> TextBytes(const std::string& text) {
  // Texts shorter than two characters give no bytes. Otherwise the first and last characters are
  // dropped as delimiters, so "(ab)" gives the bytes a and b, and only a leading '<' makes the
  // body hex.
  if (text.size() < 2) return {};
  std::string_view body(text.data() + 1, text.size() - 2);
  if (text.front() == '<') return HexTextToBytes(body);
  return std::vector<uint8_t>(body.begin(), body.end());
}

std::array<uint8_t, 32> First32(const std::vector<uint8_t>& bytes) {
  std::array<uint8_t, 32> out{};
  std::copy_n(bytes.begin(), std::min<size_t>(32, bytes.size()), out.begin());
  return out;
}

// Owner password a user-password opening hands to writers; never stored.
std::string BuiltOwnerPassword() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[16];
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
  std::mt19937 random(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return std::string("Orvandel") + stamp + std::to_string(random() % 2147483647u);
}

}  // namespace

TovDecrypt::TovDecrypt(TovStream* source, int32_t generation, int32_t objectNumber,
                       const TovEncryptionSettings& settings)
    : source_(source), objectNumber_(objectNumber), generation_(generation) {
  bool wide = settings.GetLevel() == TovPDFEncryptionLevel::el128Bit;
  // A revision of 0 follows the level: 3 for 128-bit, else 2. Revision 2 always uses 5 key bytes.
  // Later revisions take the given length, or 16 or 5 by level, clamped so 20 becomes 16 and 3
  // becomes 5.
  revision_ = settings.GetRevision() ? settings.GetRevision() : wide ? 3 : 2;
  keyLength_ = revision_ == 2 ? 5 : settings.GetKeyLength() ? settings.GetKeyLength() : wide ? 16 : 5;
  keyLength_ = std::clamp(keyLength_, 5, 16);
  encryptMetadata_ = settings.GetEncryptMetadata();
  SetOwnerData(settings.GetOwnerPassword());
  SetUserData(settings.GetUserPassword());
  SetPermissionValue(settings.GetPermissionValue());
  SetFileID(settings.GetFileID());
}

void TovDecrypt::SetOwnerData(const std::string& text) { owner_ = First32(TextBytes(text)); }

void TovDecrypt::SetUserData(const std::string& text) { user_ = First32(TextBytes(text)); }

void TovDecrypt::SetPermissionValue(int32_t value) {
  // All four bytes of P, low byte first (ISO 32000-1, Algorithm 2 step d).
  permissionValue_ = value;
  auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) permissionBytes_[i] = static_cast<uint8_t>(bits >> (8 * i));
}

void TovDecrypt::SetFileID(const std::string& text) {
  // Producers write identifiers of any length; the digest takes them whole.
  fileID_ = TextBytes(text);
}

TovDecrypt::TKey TovDecrypt::ComputeKey(const std::array<uint8_t, 32>& padded) const {
  TovMD5 md5;
  md5.Update(padded);
  md5.Update(owner_);
  md5.Update(permissionBytes_);
  md5.Update(fileID_);
  if (revision_ >= 4 && !encryptMetadata_) md5.Update(std::string_view("\xff\xff\xff\xff", 4));
  TKey key = md5.Final();
  // From revision 3 the digest is hashed fifty more times over its first keyLength_ bytes. Bytes
  // past the key length are then zeroed, so a 5-byte key leaves bytes 5 to 15 at 0.
  if (revision_ >= 3) HashFiftyTimes(key, static_cast<size_t>(keyLength_));
  std::fill(key.begin() + keyLength_, key.end(), 0);
  return key;
}

void TovDecrypt::DecryptPasses(const uint8_t* key, std::span<uint8_t> data) const {
  CryptPasses(std::span(key, static_cast<size_t>(keyLength_)), data, revision_, false);
}

bool TovDecrypt::CheckUser(const std::array<uint8_t, 32>& padded, TKey& key) const {
  // The candidate key decrypts U. Revision 2 accepts only when all 32 bytes come back as the
  // padding; later revisions accept when the first 16 equal the MD5 of the padding and file ID,
  // and the rest are ignored.
  key = ComputeKey(padded);
  std::array<uint8_t, 32> check = user_;
  DecryptPasses(key.data(), check);
  const TPaddedPassword padding = PadPassword("");
  if (revision_ == 2) return check == padding;
  TovMD5 md5;
  md5.Update(padding);
  md5.Update(fileID_);
  auto expected = md5.Final();
  return std::equal(expected.begin(), expected.end(), check.begin());
}

bool TovDecrypt::CheckOwner(std::string_view password, std::array<uint8_t, 32>& userPadded, TKey& key) const {
  // The owner password's digest keys the RC4 passes over O, which yields the padded user password.
  // That is then checked as a user password, which also gives the file key.
  TKey h = TovMD5::Of(PadPassword(password));
  // As for the file key, each pass hashes the first key-length bytes;
  // 40- and 56-bit revision 3 files need it.
  if (revision_ >= 3) HashFiftyTimes(h, static_cast<size_t>(keyLength_));
  userPadded = owner_;
  DecryptPasses(h.data(), userPadded);
  return CheckUser(userPadded, key);
}

TovUserPermissions TovDecrypt::ReducedPermissions() const {
  struct TBit {
    TovUserPermissionsType permission;
    int32_t bit;
    bool wideOnly;
  };
  static constexpr TBit kBits[] = {
      {TovUserPermissionsType::AllowPrint, 4, false},          {TovUserPermissionsType::AllowModify, 8, false},
      {TovUserPermissionsType::AllowCopy, 16, false},          {TovUserPermissionsType::AllowAnnotation, 32, false},
      {TovUserPermissionsType::AllowFormFill, 256, true},      {TovUserPermissionsType::AllowAccessibility, 512, true},
      {TovUserPermissionsType::AllowDocAssembly, 1024, true},  {TovUserPermissionsType::AllowHighResPrint, 2048, true},
  };
  // Every permission whose P bit is clear is removed; the four wide-only bits count only from
  // revision 3. P = -44 keeps print and copy, and its set high bits keep the wide permissions.
  TovUserPermissions permissions = TovUserPermissions::All();
  for (const auto& b : kBits) {
    if ((permissionValue_ & b.bit) == 0 && (revision_ >= 3 || !b.wideOnly)) permissions.Remove(b.permission);
  }
  return permissions;
}

bool TovDecrypt::Authenticate(TovEncryptionSettings& settings, const std::string& password) {
  TovPDFEncryptionLevel level = revision_ == 2 ? TovPDFEncryptionLevel::el40Bit : TovPDFEncryptionLevel::el128Bit;
  std::array<uint8_t, 32> userPadded{};
  TKey key{};
  if (CheckOwner(password, userPadded, key)) {
    ownerMatched_ = true;
    fileKey_ = key;
    settings.SetEnabled(true);
    settings.SetOwnerPassword(password);
    // The user password is stored as the 32 padded bytes recovered from O, not as typed text.
    settings.SetUserPassword(std::string(userPadded.begin(), userPadded.end()));
    settings.SetUserPermissions(TovUserPermissions::All());
    settings.SetLevel(level);
    return true;
  }
  if (!CheckUser(PadPassword(password), key)) return false;
  fileKey_ = key;
  settings.SetEnabled(true);
  settings.SetUserPassword(password);
  settings.SetOwnerPassword(BuiltOwnerPassword());
  settings.SetUserPermissions(ReducedPermissions());
  settings.SetLevel(level);
  settings.SetOwnerAccess(false);
  return true;
}

void TovDecrypt::Reset() {
  // Clearing first lets Reset run again without appending. With no source the data stays empty,
  // and reads answer -1.
  data_.clear();
  position_ = 0;
  if (!source_) return;
  source_->Reset();
  for (int32_t c = source_->GetChar(); c >= 0; c = source_->GetChar()) data_.push_back(static_cast<uint8_t>(c));
  // A fresh RC4 keyed for this object decrypts the buffer in one go, so each Reset starts the
  // keystream anew.
  const auto objectKey = ObjectKey(std::span(fileKey_.data(), static_cast<size_t>(keyLength_)), objectNumber_,
                                   generation_);
  TovRC4(objectKey).Crypt(data_);
}

int32_t TovDecrypt::GetChar() {
  if (position_ >= data_.size()) return -1;
  return data_[position_++];
}

int32_t TovDecrypt::LookChar() { return position_ < data_.size() ? data_[position_] : -1; }

}  // namespace orv
