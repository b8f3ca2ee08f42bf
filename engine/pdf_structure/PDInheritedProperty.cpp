/*
 * Works out the inheritable page attributes of one page-tree node at construction: media and crop
 * boxes, rotation and resources. The node's own usable entry wins; otherwise the value comes from
 * the parent record. Because each record reads its parent's results, parents must be built before
 * their children.
 */
#include "PDInheritedProperty.h"

#include <cmath>
#include <cstdint>

#include "PDArray.h"
#include "PDDictionary.h"
#include "PDInteger.h"
#include "PDReal.h"
#include "PDResource.h"

namespace orv {

namespace {

// The value of key in a dictionary node. It is nullptr for a missing node, a non-dictionary or a
// missing key.
TovPDBaseObject* Entry(TovPDBaseObject* node, const char* key) {
  return node && node->IsDictionary() ? static_cast<TovPDDictionary*>(node)->GetValue(key) : nullptr;
}

}  // namespace

TovPDInheritedProperty::TovPDInheritedProperty(TovPDDocument* document, TovPDBaseObject* node,
                                               std::shared_ptr<TovPDInheritedProperty> parent)
    : TovPDElement(node, document, parent.get()), parent_(std::move(parent)) {
  mediaBox_ = OwnOrInheritedBox("MediaBox", parent_ ? parent_->GetMediaBox() : nullptr);
  cropBox_ = OwnOrInheritedBox("CropBox", parent_ ? parent_->GetCropBox() : nullptr);
  // A node's unreadable /Rotate is passed over, as other readers do.
  if (const std::optional<int32_t> angle = Angle(Entry(node, "Rotate"))) rotate_ = *angle;
  else if (parent_) rotate_ = parent_->GetRotate();
  TovPDBaseObject* resources = Entry(node, "Resources");
  if (resources && resources->IsDictionary()) {
    // Own resources are owned here. Inherited ones are borrowed from the ancestor, which the
    // parent_ chain keeps alive.
    ownResources_ = std::make_unique<TovPDResource>(document, resources, this);
    resources_ = ownResources_.get();
  } else if (parent_) {
    resources_ = parent_->GetResources();
  }
}

TovPDInheritedProperty::~TovPDInheritedProperty() = default;

std::optional<int32_t> TovPDInheritedProperty::Angle(const TovPDBaseObject* value) {
  constexpr int32_t kTurn = 360;
  // Turns beyond one are reduced, as other readers do: 810 is 90, -450 is 270.
  auto oneTurn = [](int32_t degrees) { return (degrees % kTurn + kTurn) % kTurn; };
  if (value && value->IsInteger()) return oneTurn(static_cast<const TovPDInteger*>(value)->GetValue());
  if (!value || !value->IsReal()) return std::nullopt;
  const long double angle = static_cast<const TovPDReal*>(value)->GetValue();
  // A fractional real such as 90.5, an infinity or a NaN counts as unreadable.
  if (!std::isfinite(angle) || angle != std::trunc(angle)) return std::nullopt;
  // fmod runs before the cast so that large whole reals fit int32. For example, 1e12 reduces to
  // 280.
  return oneTurn(static_cast<int32_t>(std::fmod(angle, static_cast<long double>(kTurn))));
}

std::optional<TovPDRect> TovPDInheritedProperty::OwnOrInheritedBox(const char* key,
                                                                   const TovPDRect* inherited) const {
  TovPDBaseObject* own = Entry(object_, key);
  if (own && own->IsArray()) return TovPDRect(static_cast<TovPDArray*>(own));
  // An inherited box becomes an unbound copy, so the child holds no binding to the ancestor's
  // array.
  if (inherited) return inherited->Unbound();
  return std::nullopt;
}

}  // namespace orv
