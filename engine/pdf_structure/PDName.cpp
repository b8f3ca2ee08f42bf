/*
 * Compares, copies and writes a name whose text_ holds the decoded form; an argument to NameEquals
 * is decoded the same way before comparing, and output re-encodes escapes after a slash.
 */
#include "PDName.h"

namespace orv {

bool TovPDName::NameEquals(std::string_view text) const { return text_ == DecodeNameEscapes(text); }

std::unique_ptr<TovPDBaseObject> TovPDName::Clone() const {
  // Built from empty text and then given text_ directly, because passing text_ to the constructor
  // would decode it a second time.
  auto copy = std::make_unique<TovPDName>("", GetObjectNumber(), GetGenerationNumber());
  copy->text_ = text_;
  copy->SetModified(GetModified());
  return copy;
}

void TovPDName::Assign(const TovPDBaseObject& source) {
  TovPDBaseObject::Assign(source);
  if (source.IsName()) text_ = static_cast<const TovPDName&>(source).text_;
}

int32_t TovPDName::WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) {
  return WriteFramed(output, onlyModified, xref, "/" + EncodeNameEscapes(text_));
}

}  // namespace orv
