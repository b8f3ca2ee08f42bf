#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "PDElement.h"

namespace orv {

enum class TovPDXObjectKind : uint8_t { Image = 0, Form = 1, PostScript = 2 };

// An external object of a page (ISO 32000-1, 8.8): images, forms and
// PostScript fragments, named in a resource dictionary's /XObject.
class TovPDXObject : public TovPDElement {
 public:
  // The XObject that object (a stream, resolved) describes by its /Subtype, or
  // nullptr; the caller owns it. An appearance stream without /Subtype is a
  // form. Forms nested deeper than limits::kMaxXObjectDepth are not made.
  static std::unique_ptr<TovPDXObject> CreateXObject(TovPDDocument* document, TovPDElement* owner,
                                                     std::string_view resourceName, TovPDBaseObject* object);

  TovPDXObjectKind GetKind() const { return kind_; }
  void SetKind(TovPDXObjectKind kind) { kind_ = kind; }
  bool IsNamed(std::string_view text) const { return resourceName_ == text; }
  const std::string& GetResourceName() const { return resourceName_; }
  void SetResourceName(std::string_view name) { resourceName_ = name; }

 protected:
  TovPDXObject(TovPDBaseObject* object, TovPDDocument* document, TovPDElement* owner, TovPDXObjectKind kind)
      : TovPDElement(object, document, owner), kind_(kind) {}

 private:
  TovPDXObjectKind kind_;
  std::string resourceName_;
};

}  // namespace orv
