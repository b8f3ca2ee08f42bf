#include "WindowFixture.h"

#include <QAction>
#include <QLineEdit>
#include <chrono>

#include "LocalHttpServer.h"
#include "QtTestApp.h"
#include "TestPaths.h"

namespace orvtest {

namespace {

std::optional<std::string> Next(std::deque<std::optional<std::string>>& script) {
  if (script.empty()) return std::nullopt;
  std::optional<std::string> answer = script.front();
  script.pop_front();
  return answer;
}

orv::TBoxAnswer UnscriptedAnswer(orv::TBoxButtons buttons) {
  switch (buttons) {
    case orv::TBoxButtons::Ok:
      return orv::TBoxAnswer::Ok;
    case orv::TBoxButtons::OkCancel:
      return orv::TBoxAnswer::Cancel;
    case orv::TBoxButtons::YesNo:
      return orv::TBoxAnswer::No;
  }
  return orv::TBoxAnswer::Ok;
}

}  // namespace

orv::TBoxAnswer TDialogScript::ShowMessage(QWidget*, orv::TBoxKind kind, const std::string& text,
                                           orv::TBoxButtons buttons) {
  asked.push_back("box");
  boxes.push_back({kind, text, buttons});
  if (whileShown) whileShown(boxes.back());
  if (answers.empty()) return UnscriptedAnswer(buttons);
  orv::TBoxAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<std::string> TDialogScript::AskPassword(QWidget*, const std::string&, const std::string&) {
  asked.push_back("password");
  return Next(passwords);
}

std::optional<std::string> TDialogScript::ChooseOpenFile(QWidget*, const std::string& filter, const std::string&) {
  asked.push_back("open");
  filters.push_back(filter);
  return Next(openFiles);
}

std::optional<std::string> TDialogScript::ChooseSaveFile(QWidget*, const std::string& filter, const std::string&) {
  asked.push_back("save");
  filters.push_back(filter);
  return Next(saveFiles);
}

std::string TDialogScript::ShowAbout(QWidget*, const orv::TAboutTexts&) {
  asked.push_back("about");
  return {};
}

std::vector<std::string> TDialogScript::Texts() const {
  std::vector<std::string> texts;
  for (const auto& box : boxes) texts.push_back(box.text);
  return texts;
}

std::filesystem::path PrivateFolder(const std::filesystem::path& path) {
  std::filesystem::create_directories(path);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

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
  return PumpEventsUntil([&] { return !window.ConversionUnderWay(); }, std::chrono::minutes(2));
}

}  // namespace orvtest
