#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DesktopShell.h"
#include "UserDialogs.h"

namespace orvtest {

struct TShownBox {
  orv::TBoxKind kind;
  std::string text;
  orv::TBoxButtons buttons;
  bool closedByWindow = false;  // CloseMessage while it was up
};

// The window's boxes and dialogs, answered from scripts and recorded. A box
// without a scripted answer gets OK, or No / Cancel when it asks a question;
// so does a box the window closes while it is up, which leaves the scripted
// answer for the next box.
class TDialogScript : public orv::TUserDialogs {
 public:
  orv::TBoxAnswer ShowMessage(QWidget* owner, orv::TBoxKind kind, const std::string& text,
                              orv::TBoxButtons buttons) override;
  void CloseMessage(QWidget* owner, const std::string& text) override;
  std::optional<std::string> AskPassword(QWidget* owner, const std::string& caption,
                                         const std::string& prompt) override;
  std::optional<std::string> ChooseOpenFile(QWidget* owner, const std::string& filter,
                                            const std::string& defaultExtension,
                                            const std::string& title = {}) override;
  std::optional<std::string> ChooseSaveFile(QWidget* owner, const std::string& filter,
                                            const std::string& defaultExtension,
                                            const std::string& title = {}) override;
  std::string ShowAbout(QWidget* owner, const orv::TAboutTexts& texts) override;
  std::vector<std::string> ChooseOpenFiles(QWidget* owner, const std::string& filter) override;
  std::optional<std::string> ChooseFolder(QWidget* owner) override;
  std::optional<std::string> AskText(QWidget* owner, const std::string& caption, const std::string& prompt,
                                     const std::string& initialValue) override;

  // The texts of the boxes shown so far, in order.
  std::vector<std::string> Texts() const;

  std::deque<orv::TBoxAnswer> answers;
  std::deque<std::optional<std::string>> passwords;
  std::deque<std::optional<std::string>> openFiles;
  std::deque<std::optional<std::string>> saveFiles;
  std::deque<std::vector<std::string>> openFileSets;
  std::deque<std::optional<std::string>> folders;
  std::deque<std::optional<std::string>> texts;
  // Runs while a box is up, as the user would look at the window then.
  std::function<void(const TShownBox&)> whileShown;

  std::vector<TShownBox> boxes;
  // Every dialog in the order asked: "box", "password", "open", "save",
  // "about", "open files", "folder", "text".
  std::vector<std::string> asked;
  std::vector<std::string> filters;
  std::vector<std::string> titles;  // of file dialogs, in order
  std::vector<std::string> prompts;  // of passwords and texts
  std::vector<orv::TAboutTexts> aboutTexts;

 private:
  std::vector<size_t> openBoxes_;  // indexes in boxes, innermost last
};

class TShellRecorder : public orv::TDesktopShell {
 public:
  void OpenInShell(const std::string& target) override { opened.push_back(target); }
  void StartProgram(const std::string& programPath) override { started.push_back(programPath); }

  std::vector<std::string> opened;
  std::vector<std::string> started;
};

// Makes the folder, open to its owner only (as a runtime folder must be).
std::filesystem::path PrivateFolder(const std::filesystem::path& path);

}  // namespace orvtest
