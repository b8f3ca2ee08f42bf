/*
 * Shows the masked box with the current value filled in and takes the typed text only on OK.
 */
#include "PasswordInputQuery.h"

namespace orv {

bool TMyInputQuery::QueryPassword(const std::string& caption, const std::string& prompt, std::string& value) {
  std::optional<std::string> typed = box_.Show(caption, prompt, value);
  if (!typed) return false;
  value = std::move(*typed);
  return true;
}

}  // namespace orv
