/*
 * Loads a PDF's cross-reference chain and trailer through a reader. If the trailer names an
 * encryption dictionary, it reads that dictionary's settings and checks the password through a
 * crypt stream. Each fetched object is parsed once and owned by fetched_, while the collection
 * maps object numbers to those objects for later lookups. The catalog, encryption and information
 * dictionaries are looked up from the trailer on first request and cached. For writing, the
 * encrypter comes from the new security settings when they are set and enabled, otherwise from the
 * decrypter the file was loaded with.
 */
#include "PDBaseDoc.h"

#include "CryptStream.h"
#include "Decrypt.h"
#include "Encrypt.h"
#include "EncryptionDictionary.h"
#include "MemoryStream.h"
#include "PDArray.h"
#include "PDBaseExceptions.h"
#include "PDCollection.h"
#include "PDDictionary.h"
#include "PDIndirectRef.h"
#include "PDReader.h"
#include "PDString.h"
#include "PDXRef.h"
#include "Streams.h"

namespace orv {

namespace {

// Empty text for a missing or non-string value.
std::string StringText(const TovPDBaseObject* value) {
  return value && value->IsString() ? static_cast<const TovPDString*>(value)->GetValue() : std::string();
}

TovPDDictionary* AsDictionary(TovPDBaseObject* value) {
  return value && value->IsDictionary() ? static_cast<TovPDDictionary*>(value) : nullptr;
}

}  // namespace

TovPDBaseDoc::TovPDBaseDoc() = default;

TovPDBaseDoc::~TovPDBaseDoc() = default;

void TovPDBaseDoc::Load(std::shared_ptr<TStream> stream, const std::string& password) {
  reader_ = std::make_unique<TovPDReader>(this);
  // A chain that ended early still gives a document with the entries read.
  reader_->Open(std::move(stream));
  trailer_ = reader_->GetTrailer();
  // LoadSecurity fills settings_, which Authenticate dereferences, so it must run first.
  encrypted_ = LoadSecurity();
  if (encrypted_) Authenticate(password);
}

bool TovPDBaseDoc::LoadSecurity() {
  const TovPDDictionary* encrypt = GetEncrypt();
  if (!encrypt) return false;
  const TovPDBaseObject* ids = trailer_->GetValue("ID");
  // nullptr when /ID is missing, is not an array, or is empty.
  const TovPDBaseObject* firstID = ids && ids->IsArray() ? static_cast<const TovPDArray*>(ids)->GetItem(0) : nullptr;
  settings_ = std::make_unique<TovEncryptionSettings>(ReadEncryptionDictionary(*encrypt, firstID));
  return true;
}

void TovPDBaseDoc::Authenticate(const std::string& password) {
  // An empty limited window, so this crypt stream reads no data of its own; it is used to
  // authenticate and later to wrap object data through MakeObjectStream.
  auto nothing = std::make_shared<TovMemoryStream>(std::make_shared<TMemoryStream>(), 0, 0, true);
  cryptStream_ = std::make_shared<TovCryptStream>(std::move(nothing), 0, 0, *settings_);
  checkSettings_ = std::make_unique<TovEncryptionSettings>();
  if (!cryptStream_->Authenticate(*checkSettings_, password)) {
    // A failed check leaves password_ and ownerAccess_ as they were.
    checkSettings_.reset();
    throw PDBaseExceptions::ExInvalidPassword();
  }
  ownerAccess_ = checkSettings_->GetOwnerAccess();
  password_ = password;
}

TovPDBaseObject* TovPDBaseDoc::FetchObject(int32_t objectNumber) {
  if (TovPDBaseObject* cached = GetCollection()->Get(objectNumber)) return cached;
  if (!reader_) return nullptr;
  std::unique_ptr<TovPDBaseObject> object = reader_->Fetch(objectNumber);
  if (!object) return nullptr;
  // Catalog, encryption dictionary and all others share one cache: every
  // object is parsed once, whatever its /Type.
  return Keep(std::move(object));
}

TovPDBaseObject* TovPDBaseDoc::Keep(std::unique_ptr<TovPDBaseObject> object) {
  TovPDBaseObject* kept = object.get();
  fetched_.push_back(std::move(object));
  // A negative object number makes the collection raise ExInvalidObject after the object is
  // already held in fetched_. A repeated number replaces the cache entry, while the older object
  // stays owned.
  GetCollection()->Add(kept);
  return kept;
}

std::shared_ptr<TovStream> TovPDBaseDoc::MakeDecryptStream(std::shared_ptr<TovStream> data, int32_t objectNumber,
                                                           int32_t generationNumber) {
  // An unencrypted document answers the data unchanged.
  if (!cryptStream_) return data;
  return cryptStream_->MakeObjectStream(std::move(data), objectNumber, generationNumber);
}

TovEncrypt* TovPDBaseDoc::GetEncrypter() {
  if (writeSettings_ && writeSettings_->GetEnabled()) return NewSecurityEncrypter();
  // Without new settings the document keeps the security it was loaded
  // with: its passwords open the written file and its permissions hold.
  if (!keptEncrypter_ && cryptStream_) {
    // Made once and reused afterwards; SetWriteSecurity does not clear it.
    keptEncrypter_ = std::make_unique<TovEncrypt>(nullptr, cryptStream_->GetDecrypter());
  }
  return keptEncrypter_.get();
}

TovEncrypt* TovPDBaseDoc::NewSecurityEncrypter() {
  if (writeCrypt_) return writeCrypt_->GetEncrypter();
  const TovPDDictionary* info = GetInfo();
  // Calling GetInfo here may add a new information dictionary, with a new object number, to the
  // document.
  const std::string created = info ? StringText(info->GetValue("CreationDate")) : std::string();
  auto nothing = std::make_shared<TovMemoryStream>(std::make_shared<TMemoryStream>(), 0, 0, true);
  writeCrypt_ = std::make_shared<TovCryptStream>(std::move(nothing), 0, 0, *writeSettings_, created);
  return writeCrypt_->GetEncrypter();
}

void TovPDBaseDoc::SetWriteSecurity(const TovEncryptionSettings* settings) {
  writeSettings_ = settings;
  // Dropped so that the next GetEncrypter builds an encrypter from the new settings; nullptr turns
  // write security off.
  writeCrypt_.reset();
}

void TovPDBaseDoc::AddObject(std::unique_ptr<TovPDBaseObject> object) { Keep(std::move(object)); }

TovPDCollection* TovPDBaseDoc::GetCollection() {
  if (!collection_) collection_ = std::make_unique<TovPDCollection>();
  return collection_.get();
}

TovPDDictionary* TovPDBaseDoc::TrailerDictionary(const char* key) const {
  return trailer_ ? AsDictionary(trailer_->GetValue(key)) : nullptr;
}

TovPDDictionary* TovPDBaseDoc::GetRoot() {
  // The lookup repeats while it fails, so a missing catalog raises on every call.
  if (!catalog_) catalog_ = TrailerDictionary("Root");
  if (!catalog_) throw PDBaseExceptions::ExBadRootObj();
  // This /Pages test runs on every call, whether or not the catalog was cached.
  if (!catalog_->GetRawValue("Pages")) throw PDBaseExceptions::ExNoPageTreeObj();
  return catalog_;
}

TovPDDictionary* TovPDBaseDoc::GetEncrypt() {
  if (!encrypt_) encrypt_ = TrailerDictionary("Encrypt");
  return encrypt_;
}

TovPDDictionary* TovPDBaseDoc::GetInfo() {
  if (info_) return info_;
  info_ = TrailerDictionary("Info");
  // Without a trailer, reader or cross-reference table nothing is made and nullptr is answered;
  // the next call tries again.
  if (info_ || !trailer_ || !reader_ || !reader_->GetXRef()) return info_;
  TovPDXRef& xref = *reader_->GetXRef();
  // Takes the next free number. With 41 as the last, the dictionary becomes 42 0 and the trailer's
  // /Info refers to it.
  const int32_t number = xref.GetLastObjectNumber() + 1;
  xref.SetLastObjectNumber(number);
  auto info = std::make_unique<TovPDDictionary>(number, 0, this);
  info->AddValue("Producer", std::make_unique<TovPDString>(kProducer, false));
  info_ = info.get();
  Keep(std::move(info));
  trailer_->SetValue("Info", std::make_unique<TovPDIndirectRef>(number, 0));
  return info_;
}

void TovPDBaseDoc::GetFileID(std::string& id1, std::string& id2) const {
  const TovPDBaseObject* ids = trailer_ ? trailer_->GetValue("ID") : nullptr;
  const auto* array = ids && ids->IsArray() ? static_cast<const TovPDArray*>(ids) : nullptr;
  id1 = array ? StringText(array->GetItem(0)) : std::string();
  id2 = array ? StringText(array->GetItem(1)) : std::string();
}

bool TovPDBaseDoc::IsModified(int32_t objectNumber) const {
  // Only cached objects count, and this does not create the collection.
  const TovPDBaseObject* object = collection_ ? collection_->Get(objectNumber) : nullptr;
  return object && object->GetModified();
}

int32_t TovPDBaseDoc::GetLastObjectNumber() const {
  return reader_ && reader_->GetXRef() ? reader_->GetXRef()->GetLastObjectNumber() : 0;
}

}  // namespace orv
