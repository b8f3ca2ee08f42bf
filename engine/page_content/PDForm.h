#pragma once

#include <cstdint>
#include <memory>

#include "PDXObject.h"

namespace orv {

class TovPDResource;

// A form XObject or an annotation appearance (ISO 32000-1, 8.10). depth
// counts the forms whose resources this one was found in.
class TovPDForm : public TovPDXObject {
 public:
  TovPDForm(TovPDDocument* document, TovPDBaseObject* object, TovPDElement* owner, int32_t depth = 0);
  ~TovPDForm() override;

  // /Resources of the form stream, made once; without them the owner when
  // that is a resource dictionary; nullptr when the object is not a stream.
  TovPDResource* GetResources();
  int32_t GetDepth() const { return depth_; }

 private:
  std::unique_ptr<TovPDResource> resources_;
  bool resourcesRead_ = false;
  int32_t depth_;
};

}  // namespace orv
