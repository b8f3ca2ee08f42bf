#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "PDBaseObject.h"

namespace orv {

class TovPDDocumentIntf;

// List store of an array; owns its items. Clones of an array share one store.
class TovArray : public TovObject {
 public:
  explicit TovArray(TovPDDocumentIntf* document) : document_(document) {}

  void Add(std::unique_ptr<TovPDBaseObject> item) { items_.push_back(std::move(item)); }
  int32_t GetCount() const { return static_cast<int32_t>(items_.size()); }
  TovPDDocumentIntf* GetDocument() const { return document_; }
  // The item at index, a reference resolved through the document; nullptr
  // outside the range.
  TovPDBaseObject* GetItem(int32_t index) const;
  // The item at index, unresolved; nullptr outside the range.
  TovPDBaseObject* GetRawItem(int32_t index) const;

 private:
  TovPDDocumentIntf* document_;
  std::vector<std::unique_ptr<TovPDBaseObject>> items_;
};

// An array. GetItem and GetRawItem borrow; GetItemCopy and Clone hand over
// ownership. A clone shares the items of the array it was made from.
class TovPDArray : public TovPDBaseObject {
 public:
  explicit TovPDArray(TovPDDocumentIntf* document);
  TovPDArray(std::shared_ptr<TovArray> store, int32_t objectNumber, int32_t generationNumber);

  bool IsArray() const override { return true; }
  std::unique_ptr<TovPDBaseObject> Clone() const override;
  // Copies numbers, then appends a fresh copy of each of the source's items.
  void Assign(const TovPDBaseObject& source) override;
  // "[ item ... ]"; strings are encrypted when the document
  // has an encrypter.
  int32_t WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) override;

  void Add(std::unique_ptr<TovPDBaseObject> item);
  TovPDBaseObject* GetItem(int32_t index) const { return store_->GetItem(index); }
  TovPDBaseObject* GetRawItem(int32_t index) const { return store_->GetRawItem(index); }
  // A copy of GetItem(index), or a new null when there is no item.
  std::unique_ptr<TovPDBaseObject> GetItemCopy(int32_t index) const;
  int32_t GetCount() const { return store_->GetCount(); }
  TovPDDocumentIntf* GetDocument() const { return store_->GetDocument(); }

 private:
  std::shared_ptr<TovArray> store_;
};

}  // namespace orv
