/*
 * Helpers for tests that drive the real main window. The constructor writes an installed-edition
 * registry file into the scratch folder and points ORVANDEL_REGISTRY at it. MakeWindow builds the
 * form from the tools folder, host and timeout settings. The menu helpers queue a dialog answer
 * before triggering the action that asks for it.
 */
#include "WindowFixture.h"

#include <QAction>
#include <QLineEdit>
#include <chrono>

#include "LocalHttpServer.h"
#include "QtTestApp.h"
#include "TestPaths.h"

namespace orvtest {

std::string InstalledRegistry(const std::string& version, const std::string& website) {
  return "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Free Orvandel]\n\"Version\"=\"" + version +
         "\"\n\"Website\"=\"" + website + "\"\n";
}

WindowTest::WindowTest() : scratch(ScratchDir()) { WriteRegistry(InstalledRegistry()); }

void WindowTest::WriteRegistry(const std::string& text) {
  WriteFile(scratch / "registry.reg", text);
  // The old setting goes first, or it would put back what it found.
  registrySetting_.reset();
  registrySetting_ = std::make_unique<TScopedEnv>("ORVANDEL_REGISTRY", (scratch / "registry.reg").string());
}

std::unique_ptr<orv::TMainForm> WindowTest::MakeWindow(const std::string& mainHost) {
  orv::TMainFormSettings settings;
  settings.programFolder = ToolsDir();
  settings.hosts = {mainHost.empty() ? RefusedHostAndPort() : mainHost, "www.velmora-soft.example"};
  settings.serviceTimeouts = {std::chrono::milliseconds(2000), std::chrono::milliseconds(10000)};
  return std::make_unique<orv::TMainForm>(dialogs, shell, settings);
}

void WindowTest::ChooseInput(orv::TMainForm& window, TDialogScript& dialogs, const std::filesystem::path& pdf) {
  // The path is queued first because triggering the action opens the scripted file dialog, which
  // answers from openFiles.
  dialogs.openFiles.push_back(pdf.string());
  Find<QAction>(window, "InputPDF")->trigger();
}

void WindowTest::ChooseOutput(orv::TMainForm& window, TDialogScript& dialogs, const std::filesystem::path& doc) {
  dialogs.saveFiles.push_back(doc.string());
  Find<QAction>(window, "OutputWord")->trigger();
}

std::string WindowTest::Text(const QObject& window, const char* lineEdit) {
  return Find<QLineEdit>(window, lineEdit)->text().toStdString();
}

bool WindowTest::WaitForConversionEnd(const orv::TMainForm& window) {
  // Events are pumped while polling, so the window's queued work can run; the wait gives up after
  // two minutes.
  return PumpEventsUntil([&] { return !window.ConversionUnderWay(); }, std::chrono::minutes(2));
}

}  // namespace orvtest
