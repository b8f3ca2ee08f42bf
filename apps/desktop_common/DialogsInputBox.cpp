/*
 * Shows the masked password prompt through the user dialogs' AskPassword and ignores the initial
 * value, passing that answer on unchanged.
 */
#include "DialogsInputBox.h"

#include "UserDialogs.h"

namespace orv {

std::optional<std::string> TDialogsInputBox::Show(const std::string& caption, const std::string& prompt,
                                                  const std::string& /*initialValue*/) {
  return dialogs_.AskPassword(owner_, caption, prompt);
}

}  // namespace orv
