#pragma once

#include <optional>
#include <string>
#include <vector>

#include "WindowWorker.h"

class QObject;
class QWidget;

#include "UserDialogs.h"

namespace orv {

namespace pdx {
class TPdxLibrary;
}

// The password query's prompt for the file at path.
std::string PasswordPrompt(const std::string& path);

// A file read into a new row.
struct TReadRow {
  std::string path;
  int pages = 0;
  std::string sizeText;
  std::string password;  // that opened the file; empty for none
};

// What the reading job asks of the window; every call on the window's thread.
class TReadingHost {
 public:
  virtual ~TReadingHost() = default;
  virtual void LockForReading() = 0;
  virtual void UnlockAfterReading() = 0;
  virtual void ShowReadingProgress(int percent, const std::string& path) = 0;
  virtual void AddRow(const TReadRow& row) = 0;
  // The last call of a job: the window may free it.
  virtual void ReadingFinished() = 0;
};

// Reads every listed PDF file on a worker: its size, its opening (on the
// window's thread, with the password asked for as long as the engine wants
// one) in an engine instance of its own, and its page count; each file read
// becomes a row. Create, Start, Stop and destroy on the window's thread;
// destruction stops the job and waits for it.
class TReadingPDFsProcess {
 public:
  TReadingPDFsProcess(QObject* uiContext, QWidget* owner, TReadingHost& host, TUserDialogs& dialogs,
                      std::vector<std::string> files);

  void Start();
  // The remaining files are passed over; the window is unlocked as at a normal end.
  void Stop() { worker_.Stop(); }
  bool Running() const { return worker_.Running(); }

 private:
  void Execute();
  void ReadFile(size_t index);
  // Opens the file in engine, asking for passwords: the password that
  // opened it, or nothing when it was not read.
  std::optional<std::string> OpenDocument(const std::string& path, pdx::TPdxLibrary& engine);
  std::optional<std::string> AskPassword(const std::string& path);
  // Boxes are left out once the job is told to stop: the window is closing.
  void ShowBox(TBoxKind kind, const std::string& text);

  QWidget* owner_;
  TReadingHost& host_;
  TUserDialogs& dialogs_;
  std::vector<std::string> files_;
  TWindowWorker worker_;
};

}  // namespace orv
