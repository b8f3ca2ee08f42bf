#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "PDBaseObject.h"

namespace orv {

// A keyword or operator token, or one of the delimiters "[", "]", "<<", ">>".
class TovPDCommand : public TovPDBaseObject {
 public:
  explicit TovPDCommand(std::string_view text) : TovPDBaseObject(0, 0), text_(text) {}

  bool IsCommand() const override { return true; }
  bool CommandEquals(std::string_view text) const override { return text_ == text; }
  std::unique_ptr<TovPDBaseObject> Clone() const override;

  const std::string& GetValue() const { return text_; }

 private:
  std::string text_;
};

}  // namespace orv
