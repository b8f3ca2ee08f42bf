#pragma once

#include "PasswordInputQuery.h"

class QWidget;

namespace orv {

class TUserDialogs;

// The masked input box of the password prompt, shown through the window's
// dialogs so that tests can answer it. The free edition always asks with an
// empty field, so the initial value is not shown.
class TDialogsInputBox : public TMaskedInputBox {
 public:
  TDialogsInputBox(TUserDialogs& dialogs, QWidget* owner) : dialogs_(dialogs), owner_(owner) {}

  std::optional<std::string> Show(const std::string& caption, const std::string& prompt,
                                  const std::string& initialValue) override;

 private:
  TUserDialogs& dialogs_;
  QWidget* owner_;
};

}  // namespace orv
