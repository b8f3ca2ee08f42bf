#include "PDImage.h"

#include "PDDictionary.h"
#include "PDInteger.h"
#include "PDStream.h"

namespace orv {

TovPDImage::TovPDImage(TovPDDocument* document, TovPDBaseObject* object, TovPDElement* owner)
    : TovPDXObject(object, document, owner, TovPDXObjectKind::Image) {}

TovPDDictionary* TovPDImage::Dictionary() const {
  return object_ && object_->IsStream() ? static_cast<TovPDStream*>(object_)->GetDictionary() : nullptr;
}

bool TovPDImage::ReadInteger(const char* key, const char* abbreviation, int32_t& value) const {
  TovPDDictionary* dictionary = Dictionary();
  if (!dictionary) return false;
  TovPDBaseObject* entry = dictionary->GetValue(key);
  if (!entry) entry = dictionary->GetValue(abbreviation);
  if (!entry || !entry->IsInteger()) return false;
  value = static_cast<TovPDInteger*>(entry)->GetValue();
  return true;
}

int32_t TovPDImage::GetWidth() {
  if (!Dictionary()) return -1;
  int32_t width = 0;
  return ReadInteger("Width", "W", width) ? width : 0;
}

int32_t TovPDImage::GetHeight() {
  int32_t height = -1;
  return ReadInteger("Height", "H", height) ? height : -1;
}

}  // namespace orv
