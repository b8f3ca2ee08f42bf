#pragma once

#include <cstdint>
#include <memory>

#include "PDBaseObject.h"

namespace orv {

class TovEncrypt;
class TovEndstreamIndex;
class TovStream;

// What dictionaries, arrays and the parser need from the document that
// holds them: reference resolution and decryption. The base document
// implements it; tests implement it with a table of objects.
class TovPDDocumentIntf {
 public:
  virtual ~TovPDDocumentIntf() = default;
  // The indirect object with that number; the document keeps ownership.
  // nullptr when it cannot be had.
  virtual TovPDBaseObject* FetchObject(int32_t objectNumber) = 0;
  // True when the file was loaded encrypted.
  virtual bool IsEncrypted() = 0;
  // data wrapped in a stream that decrypts it with the key of the indirect
  // object (objectNumber, generationNumber), authenticated with the password
  // the document was opened with.
  virtual std::shared_ptr<TovStream> MakeDecryptStream(std::shared_ptr<TovStream> data, int32_t objectNumber,
                                                       int32_t generationNumber) = 0;
  // What the serialisers encrypt strings and streams with: the document was
  // loaded encrypted or carries enabled security settings. nullptr writes
  // them in clear.
  virtual TovEncrypt* GetEncrypter() { return nullptr; }
  // Where streams whose /Length misses "endstream" find their end (borrowed);
  // nullptr reads such a stream to a fixed slack past its /Length.
  virtual TovEndstreamIndex* GetEndstreamIndex() { return nullptr; }
};

// value, or the object it refers to when it is a reference and there is a
// document to fetch from (by object number only). Borrowed either way.
inline TovPDBaseObject* ResolveReference(TovPDBaseObject* value, TovPDDocumentIntf* document) {
  if (value && value->IsIndirectRef() && document) return document->FetchObject(value->GetObjectNumber());
  return value;
}

}  // namespace orv
