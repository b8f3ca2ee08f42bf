/*
 * Reads a batch of PDF files on a worker thread and hands each readable one to the host as a row
 * with its path, page count, size and password. Every host call, dialog and engine open runs on
 * the UI thread through Synchronize. The job locks the host, reads files until it finishes or is
 * stopped, and unlocks. It then shows any exception as an error box and reports that it has
 * finished. For an encrypted file it keeps asking for a password until the file opens, the user
 * cancels or the answer is blank.
 */
#include "ReadingPDFsProcess.h"

#include <cmath>
#include <exception>
#include <filesystem>

#include "BatchList.h"
#include "PdxFacade.h"
#include "TextHelpers.h"

namespace orv {

namespace {

constexpr char kWrongPassword[] = "Wrong password, please try it again!";

bool Blank(const std::string& text) { return TrimBlanks(text).empty(); }

}  // namespace

std::string PasswordPrompt(const std::string& path) {
  return path + "\r\n\r\n" + "This PDF is password protected! Please enter the password:" + "\r\n";
}

TReadingPDFsProcess::TReadingPDFsProcess(QObject* uiContext, QWidget* owner, TReadingHost& host,
                                         TUserDialogs& dialogs, std::vector<std::string> files)
    : owner_(owner), host_(host), dialogs_(dialogs), files_(std::move(files)), worker_(uiContext) {}

void TReadingPDFsProcess::Start() {
  worker_.Start([this] { Execute(); });
}

void TReadingPDFsProcess::Execute() {
  worker_.Synchronize([this] { host_.LockForReading(); });
  std::string error;
  try {
    // An exception from any file ends the whole batch, and the remaining files are skipped.
    for (size_t i = 0; i < files_.size() && !worker_.Stopped(); ++i) ReadFile(i);
  } catch (const std::exception& problem) {
    error = problem.what();
  }
  // The unlock runs even after an exception, before the error box and the finished call.
  worker_.Synchronize([this] { host_.UnlockAfterReading(); });
  if (!error.empty()) ShowBox(TBoxKind::Error, error);
  worker_.Synchronize([this] { host_.ReadingFinished(); });
}

void TReadingPDFsProcess::ReadFile(size_t index) {
  const std::string& path = files_[index];
  if (!HasPdfExtension(path)) return;
  // The index is counted from one. For example, index 2 of 8 files gives 3*100/8 = 37.5, which
  // rounds to 38.
  const int percent = static_cast<int>(std::nearbyint(static_cast<double>(index + 1) * 100.0 / files_.size()));
  worker_.Synchronize([&] { host_.ShowReadingProgress(percent, path); });
  // The metadata, not an opening for writing: a read-only file is read as well.
  // A missing file raises, which ends the job.
  TReadRow row{path, 0, SizeText(std::filesystem::file_size(path)), {}};
  pdx::TPdxFacade engine;
  std::optional<std::string> password = OpenDocument(path, engine);
  // No row is added when the user cancels, the job is stopped or the file cannot be read.
  if (!password) return;
  row.pages = engine.CountPages();
  row.password = *password;
  worker_.Synchronize([&] { host_.AddRow(row); });
}

std::optional<std::string> TReadingPDFsProcess::OpenDocument(const std::string& path, pdx::TPdxLibrary& engine) {
  std::string password;
  while (!worker_.Stopped()) {
    int32_t opened = 0;
    int32_t lastError = pdx::kPdxErrorNone;
    worker_.Synchronize([&] {
      opened = engine.OpenDocumentFile(path, password);
      lastError = engine.LastError();
    });
    if (opened == 1) return password;
    if (lastError == pdx::kPdxErrorPassword) {
      // The first try uses a blank password, so only a failing non-blank one shows the
      // wrong-password box.
      if (!Blank(password)) ShowBox(TBoxKind::Error, kWrongPassword);
      std::optional<std::string> answer = AskPassword(path);
      if (!answer || Blank(*answer)) return std::nullopt;
      password = *answer;
      continue;
    }
    // A failed open without a reason would otherwise list the blank
    // document's page as the file's: it is unreadable too.
    if (lastError == pdx::kPdxErrorUnreadable || lastError == pdx::kPdxErrorNone)
      ShowBox(TBoxKind::Warning, DamagedFileText(path));
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> TReadingPDFsProcess::AskPassword(const std::string& path) {
  std::optional<std::string> answer;
  worker_.Synchronize([&] {
    // Checked on the UI thread, so no dialog appears once a stop has been requested.
    if (worker_.Stopped()) return;
    answer = dialogs_.AskPassword(owner_, "Password needed", PasswordPrompt(path));
  });
  return answer;
}

void TReadingPDFsProcess::ShowBox(TBoxKind kind, const std::string& text) {
  worker_.Synchronize([&] {
    if (!worker_.Stopped()) dialogs_.ShowMessage(owner_, kind, text, TBoxButtons::Ok);
  });
}

}  // namespace orv
