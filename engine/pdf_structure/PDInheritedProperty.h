#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "PDElement.h"
#include "PDRect.h"

namespace orv {

class TovPDDictionary;
class TovPDResource;

// The inheritable page attributes (ISO 32000-1, 7.7.3.4) as they stand at
// one node of the page tree: the node's own entry, else the nearest
// ancestor's. Records hold their parent alive: a page's record keeps the
// chain up to the root, and the chain goes with the last page.
class TovPDInheritedProperty : public TovPDElement {
 public:
  // node: the Pages node or page dictionary (borrowed); parent may be empty.
  TovPDInheritedProperty(TovPDDocument* document, TovPDBaseObject* node,
                         std::shared_ptr<TovPDInheritedProperty> parent);
  ~TovPDInheritedProperty() override;

  // The box in force here, or nullptr. A box from an ancestor is an unbound
  // copy; the node's own is bound to its array.
  TovPDRect* GetMediaBox() { return mediaBox_ ? &*mediaBox_ : nullptr; }
  TovPDRect* GetCropBox() { return cropBox_ ? &*cropBox_ : nullptr; }
  // The resources in force here (shared with the ancestor they come from), or nullptr.
  TovPDResource* GetResources() const { return resources_; }
  int32_t GetRotate() const { return rotate_; }
  // A /Rotate value in degrees from 0 to 359: an integer, or a whole real
  // (some producers write 90.0), or nothing for any other value.
  static std::optional<int32_t> Angle(const TovPDBaseObject* value);
  const std::shared_ptr<TovPDInheritedProperty>& GetParent() const { return parent_; }

 private:
  std::optional<TovPDRect> OwnOrInheritedBox(const char* key, const TovPDRect* inherited) const;

  std::shared_ptr<TovPDInheritedProperty> parent_;
  std::unique_ptr<TovPDResource> ownResources_;
  TovPDResource* resources_ = nullptr;
  std::optional<TovPDRect> mediaBox_;
  std::optional<TovPDRect> cropBox_;
  int32_t rotate_ = 0;
};

}  // namespace orv
