/*
 * Declares the Qt implementation of the user dialogs, the one used outside tests. Each method
 * opens a modal box or dialog on its owner and returns the answer in the program's own string
 * forms.
 */
#pragma once

#include "UserDialogs.h"

namespace orv {

// The real boxes and dialogs: QMessageBox, QInputDialog with password echo,
// QFileDialog and the About box, each modal and centred on its owner.
class TQtUserDialogs : public TUserDialogs {
 public:
  TBoxAnswer ShowMessage(QWidget* owner, TBoxKind kind, const std::string& text, TBoxButtons buttons) override;
  void CloseMessage(QWidget* owner, const std::string& text) override;
  // The answer is Windows-1252 program text; nothing when cancelled.
  std::optional<std::string> AskPassword(QWidget* owner, const std::string& caption,
                                         const std::string& prompt) override;
  // The title defaults to empty, which keeps the dialog's own title.
  std::optional<std::string> ChooseOpenFile(QWidget* owner, const std::string& filter,
                                            const std::string& defaultExtension,
                                            const std::string& title = {}) override;
  std::optional<std::string> ChooseSaveFile(QWidget* owner, const std::string& filter,
                                            const std::string& defaultExtension,
                                            const std::string& title = {}) override;
  // Returns the About box's result word.
  std::string ShowAbout(QWidget* owner, const TAboutTexts& texts) override;
  // No default extension and no title; an empty list when cancelled.
  std::vector<std::string> ChooseOpenFiles(QWidget* owner, const std::string& filter) override;
  std::optional<std::string> ChooseFolder(QWidget* owner) override;
  // The initial value and the answer are both Windows-1252 program text.
  std::optional<std::string> AskText(QWidget* owner, const std::string& caption, const std::string& prompt,
                                     const std::string& initialValue) override;
};

}  // namespace orv
