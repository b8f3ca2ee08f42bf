#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "PDBaseObject.h"
#include "PdfSyntax.h"

namespace orv {

// A name, without its slash, escapes decoded.
class TovPDName : public TovPDBaseObject {
 public:
  explicit TovPDName(std::string_view text) : TovPDName(text, -1, -1) {}
  TovPDName(std::string_view text, int32_t objectNumber, int32_t generationNumber)
      : TovPDBaseObject(objectNumber, generationNumber), text_(DecodeNameEscapes(text)) {}

  bool IsName() const override { return true; }
  // Case-sensitive comparison with text, decoded like the constructor decodes.
  bool NameEquals(std::string_view text) const override;
  std::unique_ptr<TovPDBaseObject> Clone() const override;
  void Assign(const TovPDBaseObject& source) override;
  int32_t WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) override;

  const std::string& GetValue() const { return text_; }

 private:
  std::string text_;
};

}  // namespace orv
