#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DialogScript.h"
#include "MainWindow.h"
#include "ScopedEnv.h"

class QTableWidget;

namespace orvtest {

// The registry text of an installed pro edition.
std::string InstalledProRegistry(const std::string& version = "2.3",
                                 const std::string& website = "http://www.orvandel.example/");

// A PDF of two blank pages: the first 144 x 288 points (upright), the second
// 288 x 144 (lying).
std::string TwoPagePdf();

// Drives the real pro window: a registry file in the test's scratch folder,
// scripted dialogs and a recording shell.
class ProWindowTest : public testing::Test {
 public:
  ProWindowTest();

  // mainHost: where the start-up check asks; a refused port when empty.
  std::unique_ptr<orv::TMainForm> MakeWindow(const std::string& mainHost = {});
  // Adds the files through "Add PDF" and waits until the reading job has ended.
  void AddFiles(orv::TMainForm& window, const std::vector<std::filesystem::path>& files);
  static bool WaitForReadingEnd(const orv::TMainForm& window);
  static bool WaitForRenderingEnd(const orv::TMainForm& window);

  template <typename T>
  static T* Find(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  static QTableWidget& List(const QObject& window);
  // Row texts by column: path, pages, size, range.
  static std::string Cell(const QObject& window, int row, int column);

  std::filesystem::path scratch;
  TDialogScript dialogs;
  TShellRecorder shell;

 private:
  std::unique_ptr<TScopedEnv> registrySetting_;
};

}  // namespace orvtest
