#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QObject;

namespace orv {

// One checked row, copied from the list on the window's thread before the
// run starts: the worker never reads a widget.
struct TConversionRow {
  int index = 0;          // the row's place in the list
  std::string path;       // the PDF file
  std::string password;   // as typed; trimmed by the run
  std::string pageRange;  // as typed; trimmed by the run
};

struct TConversionOptions {
  std::string outputFolder;  // empty: each document next to its PDF
  bool formattedWithTabs = false;
  bool includeImages = true;
  bool stopOnError = false;
  bool openOutputFolder = false;
  std::string programFolder;  // where the engine program lives; its working folder
};

// The document a row is converted into: the PDF's name with ".doc", in the
// output folder or else beside the PDF.
std::string RowDocumentPath(const TConversionRow& row, const TConversionOptions& options);

// Why a row was not converted though the engine printed nothing: its
// document was written from an earlier row of the batch, or is missing or
// empty (MissingDocumentText is empty for a document that is there).
std::string AlreadyWrittenText(const std::string& document, const std::string& earlierPdf);
std::string MissingDocumentText(const std::string& document);
// The box that ends a batch at a failed row ("Stop on error").
std::string FailedRowText(const std::string& pdf, const std::string& failure);

// What the run asks of the window. Every call arrives on the window's
// thread, posted in order.
class TConversionHost {
 public:
  virtual ~TConversionHost() = default;
  virtual void LockUserInterface(int total) = 0;
  virtual void UnlockUserInterface() = 0;
  virtual void ShowCurrentRow(int row) = 0;
  // status is an ItemStatus; a successful row is also unchecked. reason: why
  // the row failed (the engine's printed text); empty otherwise.
  virtual void ShowRowStatus(int row, int status, bool uncheck, const std::string& reason) = 0;
  virtual void ShowCurrentFile(const std::string& path) = 0;
  virtual void ShowProgress(int started) = 0;
  virtual void ShowErrorMessage(const std::string& text) = 0;
  virtual void OpenOutputFolder(const std::string& folder) = 0;
  // The last call of a run: the window may free the process.
  virtual void ConversionFinished() = 0;
};

// Converts the checked rows one after another through the engine program on
// a worker thread. Create, Start, Stop and destroy on the window's thread.
class TConversionProcess {
 public:
  TConversionProcess(QObject* uiContext, TConversionHost& host, std::vector<TConversionRow> rows,
                     TConversionOptions options);
  // Stops after the current document and waits; no call reaches the host after it returns.
  ~TConversionProcess();
  TConversionProcess(const TConversionProcess&) = delete;
  TConversionProcess& operator=(const TConversionProcess&) = delete;

  void Start();
  // Takes effect between rows: the running engine finishes its document.
  void Stop() { stopped_ = true; }
  // From Start until the end of the run reaches the window (UnlockUserInterface).
  bool Running() const { return running_; }

 private:
  void Execute();
  void Post(std::function<void()> call) const;

  QObject* uiContext_;
  TConversionHost& host_;
  std::vector<TConversionRow> rows_;
  TConversionOptions options_;
  std::atomic<bool> stopped_{false};
  std::atomic<bool> running_{false};
  // False once the process is destroyed: calls posted before then are
  // dropped instead of reaching the host. Read and written on the window's
  // thread only.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::thread worker_;
};

}  // namespace orv
