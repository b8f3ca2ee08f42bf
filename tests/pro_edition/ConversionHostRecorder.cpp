/*
 * Implements the recording window and the helpers that the process tests share. Each host call
 * becomes a short line through Note, which also flags any call made off the Qt application's
 * thread and then fires the optional onCall hook. StartBatch and RunBatch build a
 * TConversionProcess against the recorder and drive it, and RowCalls predicts the lines that one
 * row should produce. WriteFakeEngine and EngineCalls write shell-script engines and read back
 * what they logged.
 */
#include "ConversionHostRecorder.h"

#include "ConversionEngine.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <sys/stat.h>

#include "QtTestApp.h"
#include "TestPaths.h"

namespace orvtest {

void TConversionHostRecorder::Note(std::string line) {
  // offUiThread only ever turns true, so a single stray call anywhere in a run is still seen at
  // its end.
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) offUiThread = true;
  calls.push_back(line);
  // The hook runs after the line is stored, so it can already find that line in calls.
  if (onCall) onCall(line);
}

void TConversionHostRecorder::LockUserInterface(int total) { Note("Lock " + std::to_string(total)); }
void TConversionHostRecorder::UnlockUserInterface() { Note("Unlock"); }
void TConversionHostRecorder::ShowCurrentRow(int row) { Note("Row " + std::to_string(row)); }

void TConversionHostRecorder::ShowRowStatus(int row, int rowStatus, bool uncheck, const std::string& reason) {
  // status and reasons keep a row's last values, while unchecked only grows: a row that was
  // unchecked once stays in it.
  status[row] = rowStatus;
  reasons[row] = reason;
  if (uncheck) unchecked.insert(row);
  Note("Status " + std::to_string(row) + " " + std::to_string(rowStatus) + (uncheck ? " uncheck" : ""));
}

void TConversionHostRecorder::ShowCurrentFile(const std::string& path) { Note("File " + path); }
void TConversionHostRecorder::ShowProgress(int started) { Note("Progress " + std::to_string(started)); }

void TConversionHostRecorder::ShowErrorMessage(const std::string& text) {
  errors.push_back(text);
  Note("Error");
}

void TConversionHostRecorder::OpenOutputFolder(const std::string& folder) {
  openedFolders.push_back(folder);
  Note("Open " + folder);
}

void TConversionHostRecorder::ConversionFinished() {
  finished = true;
  Note("Finished");
}

orv::TConversionRow Row(int index, const std::filesystem::path& pdf, const std::string& password,
                        const std::string& pageRange) {
  return {index, pdf.string(), password, pageRange};
}

std::unique_ptr<orv::TConversionProcess> StartBatch(QObject& window, TConversionHostRecorder& host,
                                                    std::vector<orv::TConversionRow> rows,
                                                    orv::TConversionOptions options) {
  // The process is returned so that the caller decides how long it lives; RunBatch's copy is
  // destroyed when RunBatch returns.
  auto process = std::make_unique<orv::TConversionProcess>(&window, host, std::move(rows), std::move(options));
  process->Start();
  return process;
}

void RunBatch(TConversionHostRecorder& host, std::vector<orv::TConversionRow> rows, orv::TConversionOptions options,
              std::chrono::milliseconds timeout) {
  QObject window;
  auto process = StartBatch(window, host, std::move(rows), std::move(options));
  // Events are pumped on this thread until ConversionFinished is recorded, so the thread check
  // below covers every call of the run.
  EXPECT_TRUE(PumpEventsUntil([&] { return host.finished; }, timeout)) << "the run did not end in time";
  EXPECT_FALSE(host.offUiThread) << "a call reached the window off its thread";
}

std::vector<std::string> RowCalls(int index, const std::string& path, int started, int finalStatus) {
  const std::string row = std::to_string(index);
  const bool succeeded = finalStatus == 4 || finalStatus == 5;
  // Status parity carries the password. Finals 4 and 6 pair with converting status 2, and finals 5
  // and 7 pair with 3, since 2 + 4 % 2 = 2 and 2 + 7 % 2 = 3. Only 4 and 5 are successes, and only
  // they uncheck the row.
  const int converting = 2 + finalStatus % 2;
  return {"Row " + row, "Status " + row + " " + std::to_string(converting), "File " + path,
          "Progress " + std::to_string(started),
          "Status " + row + " " + std::to_string(finalStatus) + (succeeded ? " uncheck" : "")};
}

}  // namespace orvtest

namespace orvtest {

void WriteFakeEngine(const std::filesystem::path& folder, const std::string& script) {
  // The prelude takes the third argument, strips its "-o " prefix, creates the parent folder and
  // writes "document" there, so a row converts unless the appended script undoes that.
  const std::filesystem::path program = folder / orv::kEngineProgramName;
  // Quietly: a folder that cannot take the document shows in the row's own check.
  WriteFile(program,
            "#!/bin/sh\n{ d=\"${3#-o }\"; mkdir -p \"${d%/*}\" && printf 'document' > \"$d\"; } 2>/dev/null\n" + script);
  // Mode 0755 makes the script executable so that it can be started as the engine.
  chmod(program.c_str(), 0755);
}

std::vector<std::string> EngineCalls(const std::filesystem::path& folder) {
  std::vector<std::string> lines;
  const std::string log = ReadFile(folder / "calls.log");
  // Splits the log on LF. For "a\nb\n" it yields "a" and "b", then stops when start reaches the
  // size, so a closing newline adds no empty line; a last line without a newline is still taken.
  for (size_t start = 0, end; start < log.size(); start = end + 1) {
    end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    lines.push_back(log.substr(start, end - start));
  }
  return lines;
}

}  // namespace orvtest
