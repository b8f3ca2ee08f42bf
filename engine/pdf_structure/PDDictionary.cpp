/*
 * Holds a dictionary's pairs and copies them. TovDict keeps pairs in a string list, and each keyed
 * lookup turns on case sensitivity and sorts the list before searching, so positions read by index
 * can change after one. TovPDDictionary owns a TovDict, marks itself modified when made and on
 * each change, and hands writing to TovPDContainerWriter. Clone copies values through their own
 * Clone, while Assign copies each element with AssignedCopy, which makes a fresh object of the
 * same kind for its Assign to fill.
 */
#include "PDDictionary.h"

#include "PDArray.h"
#include "PDContainerWriter.h"
#include "PDBoolean.h"
#include "PDDocumentIntf.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDNull.h"
#include "PDReal.h"
#include "PDStream.h"
#include "PDString.h"

namespace orv {

namespace {

// A fresh, empty object of the source's kind, for Assign to fill. Kinds that
// carry nothing to assign (null, operator, end of input, error) become a
// copy of the source.
std::unique_ptr<TovPDBaseObject> FreshObjectLike(const TovPDBaseObject& source, TovPDDocumentIntf* document) {
  // Containers get the document so that references inside them resolve through it; scalars start
  // empty.
  switch (source.GetObjectKind()) {
    case TovPDObjectKind::Boolean: return std::make_unique<TovPDBoolean>(false);
    case TovPDObjectKind::Integer: return std::make_unique<TovPDInteger>(0);
    case TovPDObjectKind::Real: return std::make_unique<TovPDReal>(0.0L);
    case TovPDObjectKind::String: return std::make_unique<TovPDString>("", false);
    case TovPDObjectKind::Name: return std::make_unique<TovPDName>("");
    case TovPDObjectKind::Array: return std::make_unique<TovPDArray>(document);
    case TovPDObjectKind::Dictionary: return std::make_unique<TovPDDictionary>(document);
    case TovPDObjectKind::IndirectRef: return std::make_unique<TovPDIndirectRef>(-1, -1);
    case TovPDObjectKind::Stream: return std::make_unique<TovPDStream>(document);
    // The clone still passes through Assign in AssignedCopy.
    default: return source.Clone();
  }
}

}  // namespace

std::unique_ptr<TovPDBaseObject> AssignedCopy(const TovPDBaseObject& source, TovPDDocumentIntf* document) {
  std::unique_ptr<TovPDBaseObject> copy = FreshObjectLike(source, document);
  copy->Assign(source);
  return copy;
}

void TovDict::Add(std::string_view key, std::unique_ptr<TovPDBaseObject> value) {
  keys_.Add(key, std::move(value));
}

// Sorting on every call can move pairs appended since the last lookup, so a key read with
// GetKey(i) before a Find may sit at another index after it.
bool TovDict::Locate(std::string_view key, int32_t& index) {
  keys_.SetCaseSensitive(true);
  keys_.Sort();
  return keys_.Find(key, index);
}

TovPDBaseObject* TovDict::Find(std::string_view key) {
  int32_t index = 0;
  return Locate(key, index) ? keys_.Objects(index).get() : nullptr;
}

TovPDBaseObject* TovDict::GetValue(std::string_view key) { return ResolveReference(Find(key), document_); }

// Index lookups check bounds and never sort; outside 0..GetCount()-1 they answer an empty key or
// nullptr.
std::string TovDict::GetKey(int32_t index) const {
  return index >= 0 && index < GetCount() ? keys_.Strings(index) : std::string();
}

TovPDBaseObject* TovDict::GetValueAt(int32_t index) { return ResolveReference(GetRawValueAt(index), document_); }

TovPDBaseObject* TovDict::GetRawValueAt(int32_t index) const {
  return index >= 0 && index < GetCount() ? keys_.Objects(index).get() : nullptr;
}

// /Type is compared unresolved, so a /Type held as an indirect reference matches only if
// NameEquals says so for the reference object.
bool TovDict::HasType(std::string_view type) {
  TovPDBaseObject* value = Find("Type");
  return value && value->NameEquals(type);
}

void TovDict::Remove(std::string_view key) {
  int32_t index = 0;
  if (Locate(key, index)) keys_.Delete(index);
}

// Pairs are copied in their current order and then sorted, so the copy starts in lookup order; it
// shares this store's document.
std::unique_ptr<TovDict> TovDict::Clone() const {
  auto copy = std::make_unique<TovDict>(document_);
  for (int32_t i = 0; i < GetCount(); ++i) copy->Add(keys_.Strings(i), keys_.Objects(i)->Clone());
  copy->keys_.SetCaseSensitive(true);
  copy->keys_.Sort();
  return copy;
}

TovPDDictionary::TovPDDictionary(int32_t objectNumber, int32_t generationNumber, TovPDDocumentIntf* document)
    : TovPDDictionary(std::make_unique<TovDict>(document), objectNumber, generationNumber) {}

// A new dictionary starts modified, so a write of only modified objects chooses it unless the flag
// is cleared later.
TovPDDictionary::TovPDDictionary(std::unique_ptr<TovDict> store, int32_t objectNumber, int32_t generationNumber)
    : TovPDBaseObject(objectNumber, generationNumber), store_(std::move(store)) {
  SetModified(true);
}

std::unique_ptr<TovPDBaseObject> TovPDDictionary::Clone() const {
  return std::make_unique<TovPDDictionary>(store_->Clone(), GetObjectNumber(), GetGenerationNumber());
}

// Pairs already here are kept and the source's are appended after them; the copies are made for
// this dictionary's document, not the source's.
void TovPDDictionary::Assign(const TovPDBaseObject& source) {
  TovPDBaseObject::Assign(source);
  if (!source.IsDictionary()) return;
  const auto& dictionary = static_cast<const TovPDDictionary&>(source);
  for (int32_t i = 0; i < dictionary.GetCount(); ++i)
    AddValue(dictionary.GetKey(i), AssignedCopy(*dictionary.GetRawValueAt(i), GetDocument()));
}

int32_t TovPDDictionary::WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) {
  return TovPDContainerWriter::WriteWithReferences(*this, GetDocument(), output, onlyModified, xref);
}

void TovPDDictionary::AddValue(std::string_view key, std::unique_ptr<TovPDBaseObject> value) {
  store_->Add(key, std::move(value));
  SetModified(true);
}

// After SetValue the pair sits last until the next keyed lookup sorts it.
void TovPDDictionary::SetValue(std::string_view key, std::unique_ptr<TovPDBaseObject> value) {
  RemoveValue(key);
  AddValue(key, std::move(value));
}

// Removing an absent key leaves the modified flag as it was.
void TovPDDictionary::RemoveValue(std::string_view key) {
  if (!store_->GetRawValue(key)) return;
  store_->Remove(key);
  SetModified(true);
}

// A reference is resolved first, so the copy is of its target; when GetValue answers nullptr the
// caller gets a new null.
std::unique_ptr<TovPDBaseObject> TovPDDictionary::GetValueCopy(std::string_view key) const {
  TovPDBaseObject* value = GetValue(key);
  return value ? value->Clone() : std::make_unique<TovPDNull>();
}

}  // namespace orv
