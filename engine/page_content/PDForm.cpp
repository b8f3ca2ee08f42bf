/*
 * Resolves the resource dictionary a form's content uses: its own, made once from the stream's
 * /Resources, or otherwise its owner's.
 */
#include "PDForm.h"

#include "PDResource.h"
#include "PDStream.h"

namespace orv {

TovPDForm::TovPDForm(TovPDDocument* document, TovPDBaseObject* object, TovPDElement* owner, int32_t depth)
    : TovPDXObject(object, document, owner, TovPDXObjectKind::Form), depth_(depth) {}

TovPDForm::~TovPDForm() = default;

TovPDResource* TovPDForm::GetResources() {
  if (!object_ || !object_->IsStream()) return nullptr;
  // Marked as read before building, so a form without /Resources is looked up only once and then
  // falls back on every call.
  if (!resourcesRead_) {
    resourcesRead_ = true;
    TovPDDictionary* dictionary = static_cast<TovPDStream*>(object_)->GetDictionary();
    TovPDBaseObject* value = dictionary ? dictionary->GetValue("Resources") : nullptr;
    if (value) resources_ = std::make_unique<TovPDResource>(document_, value, this);
  }
  if (resources_) return resources_.get();
  // nullptr when the owner is not a resource dictionary.
  return dynamic_cast<TovPDResource*>(owner_);
}

}  // namespace orv
