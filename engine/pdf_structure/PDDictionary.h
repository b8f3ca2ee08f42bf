#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "PDBaseObject.h"
#include "StringList.h"

namespace orv {

class TovPDDocumentIntf;

// A fresh object of the source's kind with the source assigned to it: the
// element copy of the containers' Assign.
std::unique_ptr<TovPDBaseObject> AssignedCopy(const TovPDBaseObject& source, TovPDDocumentIntf* document);

// Key/value store of a dictionary. Pairs keep their insertion order until the
// first keyed lookup, which sorts them by key (case-sensitive); later pairs
// are appended until the next lookup. Values belong to the store.
class TovDict : public TovObject {
 public:
  explicit TovDict(TovPDDocumentIntf* document) : document_(document) {}

  // Appends the pair; duplicate keys are not checked.
  void Add(std::string_view key, std::unique_ptr<TovPDBaseObject> value);
  // The value under key (sorting first), unresolved; nullptr when absent.
  TovPDBaseObject* Find(std::string_view key);
  // The value under key; a reference is resolved through the document.
  TovPDBaseObject* GetValue(std::string_view key);
  TovPDBaseObject* GetRawValue(std::string_view key) { return Find(key); }
  // The key at index, or "" outside the range.
  std::string GetKey(int32_t index) const;
  int32_t GetCount() const { return keys_.GetCount(); }
  TovPDBaseObject* GetValueAt(int32_t index);
  TovPDBaseObject* GetRawValueAt(int32_t index) const;
  bool HasType(std::string_view type);
  // Frees the value under key and deletes the pair.
  void Remove(std::string_view key);
  // A deep copy, sorted.
  std::unique_ptr<TovDict> Clone() const;

  TovPDDocumentIntf* GetDocument() const { return document_; }
  void SetDocument(TovPDDocumentIntf* document) { document_ = document; }

 private:
  TovPDBaseObject* Resolve(TovPDBaseObject* value) const;
  bool Locate(std::string_view key, int32_t& index);

  TovPDDocumentIntf* document_;
  TStringList<std::unique_ptr<TovPDBaseObject>> keys_;
};

// A dictionary. Plain lookups (GetValue, GetValueAt, GetRawValue) borrow:
// the value stays the dictionary's or the document's. GetValueCopy and Clone
// hand over ownership.
class TovPDDictionary : public TovPDBaseObject {
 public:
  explicit TovPDDictionary(TovPDDocumentIntf* document) : TovPDDictionary(-1, -1, document) {}
  TovPDDictionary(int32_t objectNumber, int32_t generationNumber, TovPDDocumentIntf* document);
  TovPDDictionary(std::unique_ptr<TovDict> store, int32_t objectNumber, int32_t generationNumber);

  bool IsDictionary() const override { return true; }
  bool HasType(std::string_view type) const override { return store_->HasType(type); }
  std::unique_ptr<TovPDBaseObject> Clone() const override;
  // Copies numbers, then appends a fresh copy of each of the source's pairs.
  void Assign(const TovPDBaseObject& source) override;
  // "<</Key value ... >>"; strings are encrypted when the document
  // has an encrypter.
  int32_t WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) override;

  void AddValue(std::string_view key, std::unique_ptr<TovPDBaseObject> value);
  void SetValue(std::string_view key, std::unique_ptr<TovPDBaseObject> value);
  void RemoveValue(std::string_view key);
  TovPDBaseObject* GetValue(std::string_view key) const { return store_->GetValue(key); }
  TovPDBaseObject* GetRawValue(std::string_view key) const { return store_->GetRawValue(key); }
  // A copy of GetValue(key), or a new null when the key is absent.
  std::unique_ptr<TovPDBaseObject> GetValueCopy(std::string_view key) const;
  std::string GetKey(int32_t index) const { return store_->GetKey(index); }
  int32_t GetCount() const { return store_->GetCount(); }
  TovPDBaseObject* GetValueAt(int32_t index) const { return store_->GetValueAt(index); }
  TovPDBaseObject* GetRawValueAt(int32_t index) const { return store_->GetRawValueAt(index); }

  TovPDDocumentIntf* GetDocument() const { return store_->GetDocument(); }
  void SetDocument(TovPDDocumentIntf* document) { store_->SetDocument(document); }

 private:
  // Lookups sort the store: logically const.
  std::unique_ptr<TovDict> store_;
};

}  // namespace orv
