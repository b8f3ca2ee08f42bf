/*
 * Builds, per kind, the list of fonts, XObjects, graphics states and colour spaces that a resource
 * dictionary names, and answers lookups by entry name from those lists. The document's content
 * layer makes each element. A list is built on the first List call for its kind and then kept.
 * Update brings fonts and colour spaces up to date and empties this resource's own lists of them,
 * so the next lookup builds them again from the dictionary. A font list set by UseFonts stands in
 * for this resource's own fonts.
 */
#include "PDResource.h"

#include "Exception.h"
#include "PDContentLayer.h"
#include "PDDictionary.h"
#include "PDDocument.h"

namespace orv {

namespace {

// Subdictionary keys in the order of TovPDResourceKind's values, so Slot(kind) indexes this table,
// lists_ and built_ alike.
constexpr const char* kKeys[] = {"Font", "XObject", "ExtGState", "ColorSpace"};

size_t Slot(TovPDResourceKind kind) { return static_cast<size_t>(kind); }

std::unique_ptr<TovPDElement> Create(TovPDContentLayer& layer, TovPDResourceKind kind, TovPDDocument* document,
                                     TovPDResource* resource, TovPDBaseObject* value, const std::string& name) {
  switch (kind) {
    case TovPDResourceKind::Font: return layer.CreateFont(document, resource, value, name);
    case TovPDResourceKind::XObject: return layer.CreateXObject(document, resource, value, name);
    case TovPDResourceKind::ExtGState: return layer.CreateGState(document, resource, value, name);
    case TovPDResourceKind::ColorSpace: return layer.CreateColorSpace(document, resource, value, name);
  }
  // Reached only for a value outside the four kinds; AddEntry then adds nothing for it.
  return nullptr;
}

}  // namespace

TovPDResource::TovPDResource(TovPDDocument* document, TovPDBaseObject* dictionary, TovPDElement* owner)
    : TovPDElement(dictionary, document, owner) {}

TovPDResource::~TovPDResource() = default;

const TovPDElementList& TovPDResource::List(TovPDResourceKind kind) {
  // A borrowed font list wins even when this resource has /Font entries of its own.
  if (kind == TovPDResourceKind::Font && usedFonts_) return *usedFonts_;
  if (!built_[Slot(kind)]) Build(kind);
  return lists_[Slot(kind)];
}

void TovPDResource::Build(TovPDResourceKind kind) {
  // Marked built before any element is made. A lookup made while the elements are being created
  // sees the partial list instead of starting a second build. A resource without a content layer
  // or a usable dictionary stays empty until Update resets the mark.
  built_[Slot(kind)] = true;
  TovPDContentLayer* layer = document_ ? document_->GetContentLayer() : nullptr;
  if (!layer || !object_ || !object_->IsDictionary()) return;
  TovPDBaseObject* entries = static_cast<TovPDDictionary*>(object_)->GetValue(kKeys[Slot(kind)]);
  if (!entries || !entries->IsDictionary()) return;
  auto& dictionary = static_cast<TovPDDictionary&>(*entries);
  for (int32_t i = 0; i < dictionary.GetCount(); ++i) AddEntry(*layer, kind, dictionary, i);
}

void TovPDResource::AddEntry(TovPDContentLayer& layer, TovPDResourceKind kind, TovPDDictionary& entries,
                             int32_t index) {
  // Each entry under its own guard: one that cannot be read or made (a
  // damaged font, a fax picture wider than the decoder takes) is left out
  // alone. Raising would lose the entries after it, the list being marked
  // built, and end the content that asked.
  try {
    TovPDBaseObject* value = entries.GetValueAt(index);
    if (!value) return;
    std::string name = entries.GetKey(index);
    std::unique_ptr<TovPDElement> element = Create(layer, kind, document_, this, value, name);
    if (element) lists_[Slot(kind)].push_back({std::move(name), std::move(element)});
  } catch (const TException&) {
  }
}

TovPDElement* TovPDResource::Find(TovPDResourceKind kind, std::string_view name) {
  // A linear scan; with two entries of the same name, the one listed first answers.
  for (const TovPDNamedElement& entry : List(kind)) {
    if (entry.name == name) return entry.element.get();
  }
  return nullptr;
}

TovPDBaseObject* TovPDResource::GetProperty(std::string_view name) const {
  if (!object_ || !object_->IsDictionary()) return nullptr;
  TovPDBaseObject* lists = static_cast<TovPDDictionary*>(object_)->GetValue("Properties");
  return lists && lists->IsDictionary() ? static_cast<TovPDDictionary*>(lists)->GetValue(name) : nullptr;
}

int32_t TovPDResource::GetFontCount() { return static_cast<int32_t>(List(TovPDResourceKind::Font).size()); }

const TovPDElementList* TovPDResource::GetFonts() {
  const TovPDElementList& fonts = List(TovPDResourceKind::Font);
  return fonts.empty() ? nullptr : &fonts;
}

void TovPDResource::UseFonts(const TovPDElementList* fonts) { usedFonts_ = fonts; }

void TovPDResource::Update() {
  TovPDElement::Update();
  for (TovPDResourceKind kind : {TovPDResourceKind::Font, TovPDResourceKind::ColorSpace}) {
    const bool borrowed = kind == TovPDResourceKind::Font && usedFonts_;
    for (const TovPDNamedElement& entry : List(kind)) entry.element->Update();
    // The borrowed font list belongs to another resource, so only this resource's own lists are
    // emptied and marked for rebuilding; XObject and graphics-state lists are kept as they are.
    if (!borrowed) {
      lists_[Slot(kind)].clear();
      built_[Slot(kind)] = false;
    }
  }
}

}  // namespace orv
