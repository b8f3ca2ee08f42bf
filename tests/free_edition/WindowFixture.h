#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QWidget>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DesktopShell.h"
#include "MainWindow.h"
#include "ScopedEnv.h"
#include "UserDialogs.h"

namespace orvtest {

struct TShownBox {
  orv::TBoxKind kind;
  std::string text;
  orv::TBoxButtons buttons;
};

// The window's boxes and dialogs, answered from scripts and recorded. A box
// without a scripted answer gets OK, or No / Cancel when it asks a question.
class TDialogScript : public orv::TUserDialogs {
 public:
  orv::TBoxAnswer ShowMessage(QWidget* owner, orv::TBoxKind kind, const std::string& text,
                              orv::TBoxButtons buttons) override;
  std::optional<std::string> AskPassword(QWidget* owner, const std::string& caption,
                                         const std::string& prompt) override;
  std::optional<std::string> ChooseOpenFile(QWidget* owner, const std::string& filter,
                                            const std::string& defaultExtension) override;
  std::optional<std::string> ChooseSaveFile(QWidget* owner, const std::string& filter,
                                            const std::string& defaultExtension) override;
  std::string ShowAbout(QWidget* owner, const orv::TAboutTexts& texts) override;

  // The texts of the boxes shown so far, in order.
  std::vector<std::string> Texts() const;

  std::deque<orv::TBoxAnswer> answers;
  std::deque<std::optional<std::string>> passwords;
  std::deque<std::optional<std::string>> openFiles;
  std::deque<std::optional<std::string>> saveFiles;
  // Runs while a box is up, as the user would look at the window then.
  std::function<void(const TShownBox&)> whileShown;

  std::vector<TShownBox> boxes;
  // Every dialog in the order asked: "box", "password", "open", "save", "about".
  std::vector<std::string> asked;
  std::vector<std::string> filters;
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

// The registry text of an installed free edition.
std::string InstalledRegistry(const std::string& version = "1.5",
                              const std::string& website = "http://www.orvandel.example/");

// Drives the real window: a registry file in the test's scratch folder, the
// information tool's archive from the tools build, scripted dialogs and a
// recording shell; the update check goes to a port where nothing listens
// unless a test names a host.
class WindowTest : public testing::Test {
 protected:
  WindowTest();

  void WriteRegistry(const std::string& text);
  std::unique_ptr<orv::TMainForm> MakeWindow(const std::string& mainHost = {});

  template <typename T>
  static T* Find(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // Chooses the input through File > "Input PDF File"; the page count runs.
  static void ChooseInput(orv::TMainForm& window, TDialogScript& dialogs, const std::filesystem::path& pdf);
  static void ChooseOutput(orv::TMainForm& window, TDialogScript& dialogs, const std::filesystem::path& doc);
  static std::string Text(const QObject& window, const char* lineEdit);
  // Waits until no conversion thread is left.
  static bool WaitForConversionEnd(const orv::TMainForm& window);

  std::filesystem::path scratch;
  TDialogScript dialogs;
  TShellRecorder shell;

 private:
  std::unique_ptr<TScopedEnv> registrySetting_;
};

}  // namespace orvtest
