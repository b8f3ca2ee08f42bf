#pragma once

#include <cstdint>

#include "ovObject.h"

namespace orv {

class TovPDBaseObject;
class TovPDDocument;

// Base of the document model's elements (pages, resources, fonts, colour
// spaces, XObjects, ...). Borrows all three references; whether an element
// owns its PDF object or its owner is each subclass's business.
class TovPDElement : public TovObject {
 public:
  TovPDElement(TovPDBaseObject* object, TovPDDocument* document, TovPDElement* owner)
      : object_(object), document_(document), owner_(owner) {}

  // Brings the element's PDF objects up to date before the document is
  // written; overrides call this one.
  virtual void Update() {}

  TovPDBaseObject* GetObject() const { return object_; }
  TovPDDocument* GetDocument() const { return document_; }
  TovPDElement* GetOwner() const { return owner_; }

 protected:
  TovPDBaseObject* object_;
  TovPDDocument* document_;
  TovPDElement* owner_;
  uint8_t flag_ = 0;
};

}  // namespace orv
