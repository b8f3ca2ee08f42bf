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

#include "DialogScript.h"
#include "MainWindow.h"
#include "ScopedEnv.h"
#include "UserDialogs.h"

namespace orvtest {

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
