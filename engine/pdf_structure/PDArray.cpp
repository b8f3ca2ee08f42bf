/*
 * Keeps array items in a store that TovPDArray wraps. Clones share the store, so items added
 * through either one are seen by both. Reads go through GetRawItem's range check, and GetItem also
 * resolves references through the store's document.
 */
#include "PDArray.h"

#include "PDContainerWriter.h"
#include "PDDictionary.h"
#include "PDDocumentIntf.h"
#include "PDNull.h"

namespace orv {

TovPDBaseObject* TovArray::GetItem(int32_t index) const { return ResolveReference(GetRawItem(index), document_); }

TovPDBaseObject* TovArray::GetRawItem(int32_t index) const {
  return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

// A direct array (numbers -1) with an empty store of its own.
TovPDArray::TovPDArray(TovPDDocumentIntf* document) : TovPDArray(std::make_shared<TovArray>(document), -1, -1) {}

TovPDArray::TovPDArray(std::shared_ptr<TovArray> store, int32_t objectNumber, int32_t generationNumber)
    : TovPDBaseObject(objectNumber, generationNumber), store_(std::move(store)) {}

std::unique_ptr<TovPDBaseObject> TovPDArray::Clone() const {
  auto copy = std::make_unique<TovPDArray>(store_, GetObjectNumber(), GetGenerationNumber());
  copy->SetModified(GetModified());
  return copy;
}

void TovPDArray::Assign(const TovPDBaseObject& source) {
  TovPDBaseObject::Assign(source);
  if (!source.IsArray()) return;
  const auto& array = static_cast<const TovPDArray&>(source);
  // Appends after any items already held rather than replacing them; a source that is not an array
  // copies numbers only.
  for (int32_t i = 0; i < array.GetCount(); ++i) Add(AssignedCopy(*array.GetRawItem(i), GetDocument()));
}

int32_t TovPDArray::WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) {
  return TovPDContainerWriter::WriteWithReferences(*this, GetDocument(), output, onlyModified, xref);
}

void TovPDArray::Add(std::unique_ptr<TovPDBaseObject> item) {
  store_->Add(std::move(item));
  // Marks only this wrapper modified, although the store may be shared with clones.
  SetModified(true);
}

std::unique_ptr<TovPDBaseObject> TovPDArray::GetItemCopy(int32_t index) const {
  TovPDBaseObject* item = GetItem(index);
  return item ? item->Clone() : std::make_unique<TovPDNull>();
}

}  // namespace orv
