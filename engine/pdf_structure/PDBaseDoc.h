#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EncryptionSettings.h"
#include "EndstreamIndex.h"
#include "PDDocumentIntf.h"
#include "ovObject.h"

namespace orv {

class TStream;
class TovCryptStream;
class TovPDCollection;
class TovPDDictionary;
class TovPDReader;

// The low-level document: reads an input through TovPDReader, keeps the
// trailer, the catalog, encryption and information dictionaries, checks the
// password and resolves references by object number. Every object it hands
// out stays its own until it is destroyed.
class TovPDBaseDoc : public TovObject, public TovPDDocumentIntf {
 public:
  // The Producer text of an information dictionary made in memory.
  static constexpr const char* kProducer = "Orvandel PDF engine";

  TovPDBaseDoc();
  ~TovPDBaseDoc() override;

  // Reads the cross-reference chain and trailer of stream and checks
  // password. Raises the cross-reference exceptions,
  // PDBaseExceptions::ExInvalidPassword and ExUnsupportedEncryption.
  void Load(std::shared_ptr<TStream> stream, const std::string& password);

  TovPDBaseObject* FetchObject(int32_t objectNumber) override;
  bool IsEncrypted() override { return encrypted_; }
  std::shared_ptr<TovStream> MakeDecryptStream(std::shared_ptr<TovStream> data, int32_t objectNumber,
                                               int32_t generationNumber) override;
  // Made on first request from the enabled security settings for writing
  // (the file identifier's text is the information dictionary's
  // CreationDate), else, for a document loaded encrypted, from the values it
  // was loaded with; nullptr for neither.
  TovEncrypt* GetEncrypter() override;
  TovEndstreamIndex* GetEndstreamIndex() override { return &endstreamIndex_; }
  // The settings a write encrypts with when enabled (borrowed; nullptr for none).
  void SetWriteSecurity(const TovEncryptionSettings* settings);

  // Takes object (it must carry an object number) into the document.
  void AddObject(std::unique_ptr<TovPDBaseObject> object);
  // The catalog; raises PDBaseExceptions::ExBadRootObj or ExNoPageTreeObj.
  TovPDDictionary* GetRoot();
  // The encryption dictionary, or nullptr.
  TovPDDictionary* GetEncrypt();
  // The information dictionary; one is made in memory when the file has none.
  TovPDDictionary* GetInfo();
  // The first and second /ID strings as text (hex strings as their digits).
  void GetFileID(std::string& id1, std::string& id2) const;
  bool IsModified(int32_t objectNumber) const;

  TovPDReader* GetReader() const { return reader_.get(); }
  TovPDCollection* GetCollection();
  TovPDDictionary* GetTrailer() const { return trailer_.get(); }
  const std::string& GetPassword() const { return password_; }
  // nullptr for files that are not encrypted.
  const TovEncryptionSettings* GetEncryptionSettings() const { return settings_.get(); }
  const TovEncryptionSettings* GetAuthenticatedSettings() const { return checkSettings_.get(); }
  bool GetOwnerAccess() const { return ownerAccess_; }
  int32_t GetLastObjectNumber() const;

 private:
  bool LoadSecurity();
  TovEncrypt* NewSecurityEncrypter();
  void Authenticate(const std::string& password);
  // Takes object into the fetched list and the cache; answers it.
  TovPDBaseObject* Keep(std::unique_ptr<TovPDBaseObject> object);
  // The trailer's value under key, resolved, when it is a dictionary.
  TovPDDictionary* TrailerDictionary(const char* key) const;

  // Declared first, destroyed last: the crypt streams of fetched objects
  // refer to the settings.
  std::unique_ptr<TovEncryptionSettings> settings_;
  std::unique_ptr<TovEncryptionSettings> checkSettings_;
  std::shared_ptr<TovCryptStream> cryptStream_;
  const TovEncryptionSettings* writeSettings_ = nullptr;
  std::shared_ptr<TovCryptStream> writeCrypt_;
  std::unique_ptr<TovEncrypt> keptEncrypter_;
  std::unique_ptr<TovPDReader> reader_;
  std::unique_ptr<TovPDDictionary> trailer_;
  std::vector<std::unique_ptr<TovPDBaseObject>> fetched_;
  std::unique_ptr<TovPDCollection> collection_;
  std::string password_;
  TovEndstreamIndex endstreamIndex_;
  TovPDDictionary* catalog_ = nullptr;
  TovPDDictionary* encrypt_ = nullptr;
  TovPDDictionary* info_ = nullptr;
  bool encrypted_ = false;
  bool ownerAccess_ = false;
};

}  // namespace orv
