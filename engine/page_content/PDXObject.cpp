/*
 * Makes the XObject that a resource names, choosing the class by /Subtype: Image, Form or Ps; any
 * other subtype gives nullptr. The nesting depth of a form comes from its owner: a resource held
 * by a form sits one level below that form, which bounds chains of forms reached through
 * resources.
 */
#include "PDXObject.h"

#include "Limits.h"
#include "PDAppearanceStream.h"
#include "PDDictionary.h"
#include "PDForm.h"
#include "PDImage.h"
#include "PDName.h"
#include "PDPostScript.h"
#include "PDResource.h"
#include "PDStream.h"

namespace orv {

namespace {

TovPDBaseObject* SubtypeOf(TovPDBaseObject* object) {
  // A stream's subtype sits in its dictionary; a bare dictionary is read directly.
  if (object->IsStream()) {
    TovPDDictionary* dictionary = static_cast<TovPDStream*>(object)->GetDictionary();
    return dictionary ? dictionary->GetValue("Subtype") : nullptr;
  }
  return object->IsDictionary() ? static_cast<TovPDDictionary*>(object)->GetValue("Subtype") : nullptr;
}

// Forms found in a form's resources sit one level below that form.
int32_t FormDepth(TovPDElement* owner) {
  // Only a resource owned directly by a form adds a level; any other owner gives depth 0.
  TovPDElement* holder = dynamic_cast<TovPDResource*>(owner) ? owner->GetOwner() : nullptr;
  auto* form = dynamic_cast<TovPDForm*>(holder);
  return form ? form->GetDepth() + 1 : 0;
}

}  // namespace

std::unique_ptr<TovPDXObject> TovPDXObject::CreateXObject(TovPDDocument* document, TovPDElement* owner,
                                                          std::string_view resourceName, TovPDBaseObject* object) {
  // SubtypeOf dereferences object, so null is refused first.
  if (!object) return nullptr;
  TovPDBaseObject* subtype = SubtypeOf(object);
  const int32_t depth = FormDepth(owner);
  std::unique_ptr<TovPDXObject> result;
  // This early return sets no resource name and skips the depth check.
  if (!subtype && dynamic_cast<TovPDAppearanceStream*>(owner)) return std::make_unique<TovPDForm>(document, object, owner);
  if (!subtype || !subtype->IsName()) return nullptr;
  const std::string& name = static_cast<TovPDName*>(subtype)->GetValue();
  if (name == "Image") {
    result = std::make_unique<TovPDImage>(document, object, owner);
  } else if (name == "Form") {
    // Forms whose resources name forms without end (or in a cycle) stop here.
    if (depth > limits::kMaxXObjectDepth) return nullptr;
    result = std::make_unique<TovPDForm>(document, object, owner, depth);
  } else if (name == "Ps") {
    // The PostScript object is made without the document, object or owner.
    result = std::make_unique<TovPDPostScript>();
  } else {
    return nullptr;
  }
  result->SetResourceName(resourceName);
  return result;
}

}  // namespace orv
