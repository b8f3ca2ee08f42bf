#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "PDBaseObject.h"

namespace orv {

// A string. Literal: its bytes, escapes resolved. Hex: the hex digit
// characters as they stood between the angle brackets, white space removed,
// not converted (HexTextToString converts them).
class TovPDString : public TovPDBaseObject {
 public:
  TovPDString(std::string_view text, bool hex) : TovPDString(text, hex, -1, -1) {}
  TovPDString(std::string_view text, bool hex, int32_t objectNumber, int32_t generationNumber)
      : TovPDBaseObject(objectNumber, generationNumber), text_(text), hex_(hex) {}

  bool IsString() const override { return true; }
  std::unique_ptr<TovPDBaseObject> Clone() const override;
  void Assign(const TovPDBaseObject& source) override;
  int32_t WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) override;

  const std::string& GetValue() const { return text_; }
  void SetValue(std::string_view text) { text_ = text; }
  bool IsHex() const { return hex_; }
  // Hex strings store "FEFF" and four hex digits per byte of text; literal
  // strings store text itself.
  void SetText(std::string_view text);

 private:
  std::string text_;
  bool hex_;
};

}  // namespace orv
