/*
 * Makes RC4 encryption for writing under the standard security handler. The settings constructor
 * picks revision 2 with 5 key bytes or revision 3 with 16, and builds O, P, the file key and U in
 * that order, because the key hashes O and P and U is encrypted with the key. The other
 * constructor copies these values from an opened TovDecrypt, so the saved file keeps its key.
 * SetObject derives the per-object key that Encrypt, Encode and EncodeTo use.
 */
#include "Encrypt.h"

#include <algorithm>
#include <span>
#include <vector>

#include "Decrypt.h"
#include "PDBoolean.h"
#include "PDDictionary.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDString.h"
#include "PDUtils.h"
#include "Stream.h"

namespace orv {

TovEncrypt::TovEncrypt(TovStream* target, int32_t generation, int32_t objectNumber,
                       const TovEncryptionSettings& settings, std::string_view idText)
    : target_(target) {
  const bool wide = settings.GetLevel() == TovPDFEncryptionLevel::el128Bit;
  revision_ = wide ? 3 : 2;
  keyLength_ = wide ? 16 : 5;
  // The file ID is the 16-byte MD5 digest of a fixed name followed by idText.
  TovMD5 id;
  id.Update(std::string_view("Output1.pdf"));
  id.Update(idText);
  const TovMD5::TDigest digest = id.Final();
  fileID_.assign(digest.begin(), digest.end());
  MakeOwnerData(settings.GetOwnerPassword(), settings.GetUserPassword());
  MakePermissionValue(settings.GetUserPermissions());
  MakeFileKey(settings.GetUserPassword());
  MakeUserData();
  SetObject(objectNumber, generation);
}

// Only SetObject sets objectKey_, so this form needs a SetObject call before any encryption.
TovEncrypt::TovEncrypt(TovStream* target, const TovDecrypt& opened)
    : target_(target),
      revision_(opened.GetRevision()),
      keyLength_(opened.GetKeyLength()),
      fileID_(opened.GetFileID()),
      owner_(opened.GetOwnerData()),
      user_(opened.GetUserData()),
      permissionValue_(opened.GetPermissionValue()),
      encryptMetadata_(opened.GetEncryptMetadata()),
      fileKey_(opened.GetFileKey()) {}

void TovEncrypt::MakeOwnerData(const std::string& ownerPassword, const std::string& userPassword) {
  // Algorithm 3: the owner password (the user password when there is none)
  // keys RC4 over the padded user password.
  auto h = TovMD5::Of(PadPassword(ownerPassword.empty() ? userPassword : ownerPassword));
  // Revision 3 hashes the digest fifty more times over its first keyLength_ bytes before it keys
  // the passes over the padded user password.
  if (revision_ >= 3) HashFiftyTimes(h, static_cast<size_t>(keyLength_));
  owner_ = PadPassword(userPassword);
  CryptPasses(std::span(h.data(), static_cast<size_t>(keyLength_)), owner_, revision_, true);
}

void TovEncrypt::MakePermissionValue(TovUserPermissions permissions) {
  using P = TovUserPermissionsType;
  const bool wide = revision_ >= 3;
  // Bits 7 up (40-bit), or 7, 8 and 13 up (128-bit), are set; the granted
  // permissions add theirs.
  permissionValue_ = wide ? -3904 : -64;
  // A 40-bit file that grants print and copy gets -64 + 4 + 16 = -44. The 128-bit base -3904 is
  // -4096 + 192, which sets bits 7 and 8.
  const std::pair<P, int32_t> bits[] = {{P::AllowPrint, 4}, {P::AllowModify, 8}, {P::AllowCopy, 16},
                                        {P::AllowAnnotation, 32}};
  for (const auto& [permission, bit] : bits) {
    if (permissions.Has(permission)) permissionValue_ += bit;
  }
  if (!wide) return;
  const std::pair<P, int32_t> wideBits[] = {
      {P::AllowFormFill, 256}, {P::AllowAccessibility, 512}, {P::AllowDocAssembly, 1024}};
  for (const auto& [permission, bit] : wideBits) {
    if (permissions.Has(permission)) permissionValue_ += bit;
  }
  // High-resolution printing adds 2048 only together with printing.
  if (permissions.Has(P::AllowHighResPrint) && permissions.Has(P::AllowPrint)) permissionValue_ += 2048;
}

void TovEncrypt::MakeFileKey(const std::string& userPassword) {
  // Algorithm 2.
  TovMD5 md5;
  // The key hashes the padded user password, O, P low byte first and the file ID. This constructor
  // makes only revisions 2 and 3, so the four 0xFF bytes of revision 4 are never added.
  md5.Update(PadPassword(userPassword));
  md5.Update(owner_);
  const auto bits = static_cast<uint32_t>(permissionValue_);
  const uint8_t p[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
                        static_cast<uint8_t>(bits >> 24)};
  md5.Update(p);
  md5.Update(fileID_);
  fileKey_ = md5.Final();
  if (revision_ >= 3) HashFiftyTimes(fileKey_, static_cast<size_t>(keyLength_));
  std::fill(fileKey_.begin() + keyLength_, fileKey_.end(), 0);
}

void TovEncrypt::MakeUserData() {
  const std::span<const uint8_t> key(fileKey_.data(), static_cast<size_t>(keyLength_));
  if (revision_ == 2) {
    // Algorithm 4.
    user_ = PadPassword("");
    CryptPasses(key, user_, revision_, true);
    return;
  }
  // Algorithm 5: the digest of the padding and the identifier, then zeros.
  TovMD5 md5;
  md5.Update(PadPassword(""));
  md5.Update(fileID_);
  const auto digest = md5.Final();
  // Only the 16 digest bytes are encrypted; the last 16 stay zero.
  user_.fill(0);
  std::copy(digest.begin(), digest.end(), user_.begin());
  CryptPasses(key, std::span(user_.data(), digest.size()), revision_, true);
}

void TovEncrypt::SetObject(int32_t objectNumber, int32_t generation) {
  object_ = {objectNumber, generation};
  // Each Encrypt call starts a new RC4 from this key, so one string or stream must pass through a
  // single call. Two Encode calls on halves would each restart the keystream.
  objectKey_ = ObjectKey(std::span(fileKey_.data(), static_cast<size_t>(keyLength_)), objectNumber, generation);
}

std::string TovEncrypt::Encrypt(std::string_view data) const {
  std::string out(data);
  TovRC4(objectKey_).Crypt(std::span(reinterpret_cast<uint8_t*>(out.data()), out.size()));
  return out;
}

int32_t TovEncrypt::Encode(const uint8_t* data, int32_t length) {
  // A missing target, a negative length or a null buffer with a positive length writes nothing and
  // answers 0.
  if (!target_ || length < 0 || (!data && length > 0)) return 0;
  try {
    const std::string encrypted = Encrypt(std::string_view(reinterpret_cast<const char*>(data), length));
    return target_->WriteString(encrypted);
  } catch (...) {
    return 0;  // a failing target is reported as nothing written
  }
}

int32_t TovEncrypt::EncodeTo(TovStream& source, int32_t count) {
  if (count < 0) return 0;
  try {
    // Up to count bytes are read, and a negative read counts as none. The result is encrypted in
    // one Encode call.
    std::string data(static_cast<size_t>(count), '\0');
    const int32_t read = source.ReadBuffer(reinterpret_cast<uint8_t*>(data.data()), count);
    data.resize(static_cast<size_t>(std::max(read, 0)));
    return Encode(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int32_t>(data.size()));
  } catch (...) {
    return 0;
  }
}

std::unique_ptr<TovPDDictionary> TovEncrypt::CreateEncryptDictionary(TovPDDocumentIntf* document) const {
  // ISO 32000-1, Table 20: V 1 is the 40-bit key of revision 2, V 2 a longer
  // one; revision 4 names its RC4 crypt filter (V 4).
  const int32_t version = revision_ == 2 ? 1 : revision_ == 3 ? 2 : 4;
  auto dictionary = std::make_unique<TovPDDictionary>(document);
  dictionary->AddValue("Filter", std::make_unique<TovPDName>("Standard"));
  dictionary->AddValue("V", std::make_unique<TovPDInteger>(version));
  dictionary->AddValue("R", std::make_unique<TovPDInteger>(revision_));
  dictionary->AddValue("Length", std::make_unique<TovPDInteger>(GetKeyBits()));
  dictionary->AddValue("O", std::make_unique<TovPDString>(BufferToHex(owner_.data(), 32), true));
  dictionary->AddValue("U", std::make_unique<TovPDString>(BufferToHex(user_.data(), 32), true));
  dictionary->AddValue("P", std::make_unique<TovPDInteger>(permissionValue_));
  // V 4 adds one RC4 crypt filter, StdCF, for both streams and strings, with its Length in bytes.
  // EncryptMetadata is written only when false.
  if (version == 4) {
    auto filter = std::make_unique<TovPDDictionary>(document);
    filter->AddValue("CFM", std::make_unique<TovPDName>("V2"));
    filter->AddValue("AuthEvent", std::make_unique<TovPDName>("DocOpen"));
    filter->AddValue("Length", std::make_unique<TovPDInteger>(keyLength_));
    auto filters = std::make_unique<TovPDDictionary>(document);
    filters->AddValue("StdCF", std::move(filter));
    dictionary->AddValue("CF", std::move(filters));
    dictionary->AddValue("StmF", std::make_unique<TovPDName>("StdCF"));
    dictionary->AddValue("StrF", std::make_unique<TovPDName>("StdCF"));
    if (!encryptMetadata_) dictionary->AddValue("EncryptMetadata", std::make_unique<TovPDBoolean>(false));
  }
  return dictionary;
}

}  // namespace orv
