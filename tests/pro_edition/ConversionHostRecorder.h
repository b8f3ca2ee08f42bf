#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ConversionProcess.h"

namespace orvtest {

// A window stand-in that writes down every call of a conversion run as a
// short line ("Status 2 4 uncheck") and notes a call off the window's thread.
class TConversionHostRecorder : public orv::TConversionHost {
 public:
  void LockUserInterface(int total) override;
  void UnlockUserInterface() override;
  void ShowCurrentRow(int row) override;
  void ShowRowStatus(int row, int status, bool uncheck, const std::string& reason) override;
  void ShowCurrentFile(const std::string& path) override;
  void ShowProgress(int started) override;
  void ShowErrorMessage(const std::string& text) override;
  void OpenOutputFolder(const std::string& folder) override;
  void ConversionFinished() override;

  std::vector<std::string> calls;
  std::map<int, int> status;  // each row's last status
  std::map<int, std::string> reasons;  // each row's last failure text
  std::set<int> unchecked;
  std::vector<std::string> errors;
  std::vector<std::string> openedFolders;
  bool finished = false;
  bool offUiThread = false;
  // Called after each call is written down, with its line.
  std::function<void(const std::string& line)> onCall;

 private:
  void Note(std::string line);
};

orv::TConversionRow Row(int index, const std::filesystem::path& pdf, const std::string& password = "",
                        const std::string& pageRange = "");

// Creates the process for the recorder (a QObject of the caller is its
// window) and starts it.
std::unique_ptr<orv::TConversionProcess> StartBatch(QObject& window, TConversionHostRecorder& host,
                                                    std::vector<orv::TConversionRow> rows,
                                                    orv::TConversionOptions options);

// Starts a batch and processes events until its last call; EXPECTs that it came in time.
void RunBatch(TConversionHostRecorder& host, std::vector<orv::TConversionRow> rows, orv::TConversionOptions options,
              std::chrono::milliseconds timeout = std::chrono::minutes(2));

// The calls of one row, as a run makes them for a row that ends with finalStatus.
std::vector<std::string> RowCalls(int index, const std::string& path, int started, int finalStatus);

// A stand-in engine program in folder: a shell script that writes a small
// document where its "-o" argument says, then runs script.
void WriteFakeEngine(const std::filesystem::path& folder, const std::string& script);

// What a fake engine started with kLogEngineCall wrote: one line per run, its
// arguments each followed by "|", then "stdin=" and what it read there.
inline constexpr char kLogEngineCall[] =
    "{ for a in \"$@\"; do printf '%s|' \"$a\"; done; printf 'stdin=%s\\n' \"$(cat)\"; } >> calls.log\n";
std::vector<std::string> EngineCalls(const std::filesystem::path& folder);

}  // namespace orvtest
