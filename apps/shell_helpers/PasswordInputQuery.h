#pragma once

#include <optional>
#include <string>

namespace orv {

// The one-line input box a window shows for a password: every character
// typed shows as "*". Runs on the user-interface thread; gives the typed text
// on OK, nothing on Cancel, Escape or the close button.
class TMaskedInputBox {
 public:
  virtual ~TMaskedInputBox() = default;
  virtual std::optional<std::string> Show(const std::string& caption, const std::string& prompt,
                                          const std::string& initialValue) = 0;
};

// The masked password prompt both editions use; one instance per prompt.
class TMyInputQuery {
 public:
  explicit TMyInputQuery(TMaskedInputBox& box) : box_(box) {}

  // True when the user confirmed with OK; value then holds the text typed.
  // On Cancel or close the value stays as it was.
  bool QueryPassword(const std::string& caption, const std::string& prompt, std::string& value);

 private:
  TMaskedInputBox& box_;
};

}  // namespace orv
