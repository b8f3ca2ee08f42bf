/*
 * Shared setup for Pro main-window tests: each fixture writes a registry file marking the Pro
 * edition installed and points ORVANDEL_REGISTRY at it, then builds windows that use a scripted
 * dialog and a recording shell. Tests queue file choices for the next open dialog and trigger
 * adding PDFs. They then pump the Qt event loop until reading or rendering ends, and only after
 * that read cells of the PDF list table.
 */
#include "ProWindowFixture.h"

#include <QTableWidget>
#include <chrono>

#include "LocalHttpServer.h"
#include "PdfFixture.h"
#include "QtTestApp.h"
#include "TestPaths.h"

namespace orvtest {

// Builds REGEDIT4 text holding the Version and Website string values under the Pro key.
std::string InstalledProRegistry(const std::string& version, const std::string& website) {
  return "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Quenzor Orvandel Pro]\n\"Version\"=\"" + version +
         "\"\n\"Website\"=\"" + website + "\"\n";
}

// One tall page (144 by 288 points), then one wide page (288 by 144); the xref table and startxref
// offset are placeholders for FillPdfTemplate to fill.
std::string TwoPagePdf() {
  return FillPdfTemplate(
      "%PDF-1.4\n"
      "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >> endobj\n"
      "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 144 288] /Resources << >> >> endobj\n"
      "4 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 288 144] /Resources << >> >> endobj\n"
      "{{xref}}"
      "trailer << /Size 5 /Root 1 0 R >>\n"
      "startxref\n{{startxref}}\n%%EOF\n");
}

ProWindowTest::ProWindowTest() : scratch(ScratchDir()) {
  WriteFile(scratch / "registry.reg", InstalledProRegistry());
  // Held in a member so the setting lasts as long as the fixture.
  registrySetting_ = std::make_unique<TScopedEnv>("ORVANDEL_REGISTRY", (scratch / "registry.reg").string());
}

std::unique_ptr<orv::TMainForm> ProWindowTest::MakeWindow(const std::string& mainHost) {
  orv::TProFormSettings settings;
  settings.programFolder = scratch;
  // The service is asked at the main host: a refused port unless a test
  // serves it. The website names the second host, so the status bar and the
  // help texts show "www.orvandel.example" either way.
  settings.hosts = {mainHost.empty() ? RefusedHostAndPort() : mainHost, "www.orvandel.example"};
  settings.serviceTimeouts = {std::chrono::milliseconds(2000), std::chrono::milliseconds(10000)};
  return std::make_unique<orv::TMainForm>(dialogs, shell, settings);
}

void ProWindowTest::AddFiles(orv::TMainForm& window, const std::vector<std::filesystem::path>& files) {
  std::vector<std::string> paths;
  for (const auto& file : files) paths.push_back(file.string());
  // Queued before the click so the add button's open-file dialog takes this list.
  dialogs.openFileSets.push_back(paths);
  window.sBitBtnAddPDFClick();
  EXPECT_TRUE(WaitForReadingEnd(window));
}

bool ProWindowTest::WaitForReadingEnd(const orv::TMainForm& window) {
  return PumpEventsUntil([&] { return !window.Reading(); }, std::chrono::minutes(1));
}

bool ProWindowTest::WaitForRenderingEnd(const orv::TMainForm& window) {
  return PumpEventsUntil([&] { return !window.Rendering(); }, std::chrono::minutes(1));
}

QTableWidget& ProWindowTest::List(const QObject& window) { return *Find<QTableWidget>(window, "sListViewPDF"); }

std::string ProWindowTest::Cell(const QObject& window, int row, int column) {
  QTableWidgetItem* item = List(window).item(row, column);
  return item == nullptr ? std::string("<none>") : item->text().toStdString();
}

}  // namespace orvtest
